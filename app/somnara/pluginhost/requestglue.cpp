/*
 * Carries plug-in requests between the main window and the code that answers them.
 * PlateOnPluginRequest copies the record's settings into its RequestState, lets PluginAnswer work
 * on that state through a HubViewer, and then writes the changeable fields back to the record.
 * HubViewer mostly forwards its calls to RECORDHUB, the monitor child window or the main window;
 * calls that need the main record or the database do nothing, or fall back to the hub, when that
 * pointer is null.
 */
#include "app/somnara/pluginhost/requestglue.h"

#include "app/somnara/link/linkglue.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/pluginhost/requests.h"
#include "app/somnara/viewer.h"
#include "brainwatch.h"

#include <cstring>

namespace somnara {

namespace {

constexpr int kMonitorControl = 1022;
constexpr UINT_PTR kPageTimer = 802;

}  // namespace

HWND HubViewer::MonitorHandle() { return GetDlgItem(main_, kMonitorControl); }
uintptr_t HubViewer::Hub() { return reinterpret_cast<uintptr_t>(hub_); }
int32_t HubViewer::Info(int item, int index) { return RECORDHUBGetInfo(hub_, item, index); }
void HubViewer::SetInfo(int item, int index, int32_t value) { RECORDHUBSetInfo(hub_, item, index, value); }
int32_t HubViewer::ChInfo(int item, int c) { return RECORDHUBGetChInfo(hub_, item, c); }
void HubViewer::SetChInfo(int item, int c, int32_t value) { RECORDHUBSetChInfo(hub_, item, c, value); }
void HubViewer::ChText(int item, int c, char* buffer) {
  buffer[0] = 0;
  RECORDHUBGetChText(hub_, item, c, buffer);
}
uintptr_t HubViewer::EventLog() { return reinterpret_cast<uintptr_t>(RECORDHUBGetEventLogHandle(hub_)); }
bool HubViewer::EventInfo(int index, int32_t* code, char* name) {
  name[0] = 0;
  return RECORDHUBGetEventInfo(hub_, index, code, name) != 0;
}
bool HubViewer::PageControl(int code) { return RECORDHUBPageControl(hub_, code) > 0; }
bool HubViewer::JumpTime(int32_t s) { return RECORDHUBJumpTimeControl(hub_, s) > 0; }
void HubViewer::RebuildPageBuffers() { RECORDHUBCreateWaveBuffer(hub_, RECORDHUBGetInfo(hub_, RHINFO_SECTION, 0), 1); }
void HubViewer::AddManualEvent(int32_t code, int32_t point) { RECORDHUBAddManualEvent(hub_, code, point); }
int32_t HubViewer::FindManualEvent(int32_t point, int32_t tolerance) {
  return RECORDHUBFindManualEventID(hub_, point, tolerance);
}
void HubViewer::DeleteManualEvent(int32_t index) { RECORDHUBDeleteManualEvent(hub_, index); }
uintptr_t HubViewer::MonitorWindow() { return reinterpret_cast<uintptr_t>(MonitorHandle()); }
// Without the monitor child the answer is 0, which callers cannot tell from a property that is 0.
intptr_t HubViewer::Monitor(uint32_t msg, uintptr_t wp, intptr_t lp) {
  HWND m = MonitorHandle();
  return m ? SendMessageA(m, msg, wp, lp) : 0;
}
// Posted, not sent: the call returns at once and the command runs when the message loop takes it,
// not inside this call.
void HubViewer::PostCommand(int id) { PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(id), 0); }
void HubViewer::PostClose() { PostMessageA(main_, WM_CLOSE, 0, 0); }
// Without the main record (a test's own window) the page RECORDHUB holds is reported by its
// position and nothing is drawn.
int32_t HubViewer::FeedPage() {
  if (rec_) return PlatePageRefresh(main_, rec_);
  return RECORDHUBGetInfo(hub_, RHINFO_OPEN_MODE, 0) ? RECORDHUBGetInfo(hub_, RHINFO_POSITION, 0) : -1;
}
// SetTimer with the same window and id replaces the running timer, so requests in quick succession
// restart one wait instead of stacking up.
void HubViewer::StartPageTimer() { SetTimer(main_, kPageTimer, pageRequestTime_, nullptr); }
void HubViewer::SetEpochRange(int32_t last) {
  // SIF_RANGE makes Windows take just the range and ignore the zeros for page and position.
  // Callers pass the epoch count minus 1, so a count of 0 arrives as -1 and becomes the range 0 to
  // 0.
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, last < 0 ? 0 : last, 0, 0, 0};
  if (HWND bar = GetDlgItem(main_, kEpochScrollBar)) SetScrollInfo(bar, SB_CTL, &si, TRUE);
}
void HubViewer::RefreshBars() {
  if (rec_) PagePositionShow(main_, rec_);
}
void HubViewer::ShowStatus(bool error, const char* text) {
  if (rec_) StatusShowMessage(main_, error ? kStatusError : kStatusNote, text);
}
void HubViewer::TellLinked(int32_t seconds) {
  if (rec_) PlateTellLinksPage(main_, rec_, seconds);
}
void HubViewer::SetImageDelete() {
  if (db_) ARCHIVISTSetInfo(db_, DBI_IMAGEDELETE, 0, 1);
}

void SubjectPatientTexts(const Subject& j, PluginPatientText (&out)[kPatientTextCount]) {
  // The entries hold pointers to the subject's texts, not copies, so those texts must stay valid
  // for as long as the filled array is used.
  const PluginPatientText table[kPatientTextCount] = {
      {11, j.id}, {13, j.name1}, {14, j.name2}, {21, j.sex}, {23, j.age}, {22, j.birth}, {24, j.height},
      {25, j.weight}, {104, j.department}, {105, j.reqDoctor}, {106, j.technician}, {107, j.readerDoctor},
      {201, j.medication}, {301, j.comment[0]}, {302, j.comment[1]}, {303, j.comment[2]}, {304, j.comment[3]},
      {305, j.comment[4]}};
  std::memcpy(out, table, sizeof table);
}

namespace {

int depth = 0;  // requests made while a broadcast of another request runs

// The viewer's copies the answers read, taken when the outermost request starts; nested
// requests see the outer one's changes in the same state.
void TakeCopies(PlateRecord* rec, RequestState& s) {
  const ViewerSettings& v = rec->s;
  s.pageSeconds = rec->pageLength;
  s.epochSeconds = rec->epochLength;
  s.mag1 = v.mag1;
  s.mag2 = v.mag2;
  s.crtHeight = v.crtHeight;
  s.calSize = v.calSize;
  s.fontSize = v.fontSize;
  s.privateMask = v.privateMask;
  s.language = TheViewer().language;
  s.viewerType = v.viewerType;
  s.layout = v.layoutType;
  s.maxChannels = v.maxCh;
  s.readOnly = v.reader;
  s.epochOffset = rec->epochOffset;
  s.recordPath = rec->dataFile;
  const RecordingView& view = rec->view;
  s.notchFrequency = view.mainsFrequency;
  s.height = view.subject.height10;
  s.weight = view.subject.weight1000;
  s.age[0] = view.subject.ageYears;
  s.age[1] = view.subject.ageMonths;
  s.timeMode = rec->s.pageTimeMode;
  // Static because the state keeps a pointer to the array after this function has returned; the
  // next outermost request refills it.
  static RequestPatientText texts[kPatientTextCount];
  SubjectPatientTexts(view.subject, texts);
  s.patientTexts = texts;
  s.patientTextCount = kPatientTextCount;
  s.recordPath = view.path;
  for (int k = 0; k < 6; ++k) s.startClock[k] = view.start[k];
  // No channel index equals -1, so ChannelTable sends no levels unless a valid position channel is
  // found below.
  s.levelChannel = -1;
  if (view.ValidDisplay(view.positionChannel)) {
    const ViewChannel& c = view.Pattern()[view.positionChannel];
    static RequestLevels levels;
    levels = RequestLevels{};
    levels.count = c.bandCount;
    for (int b = 0; b < kBands; ++b) {
      levels.centre[b] = c.bandCentre[b];
      levels.width[b] = c.bandWidth[b];
      std::memcpy(levels.label[b], c.bandLabel[b], sizeof levels.label[b]);
    }
    s.levels = &levels;
    s.levelChannel = view.positionChannel;
  }
  for (int t = 0; t < kSignalTypes; ++t) s.autoBase[t] = v.autoBase[t];
  // The opening clears the display words and the closing the video flag: the record's copies lead.
  for (int t = 0; t < 5; ++t) s.typeWords[t] = static_cast<int16_t>(view.typeWord[4 + t]);
  s.video = rec->videoFlag;
}

// Writes back the copied fields that requests can change. A further changeable field needs a line
// here as well as in TakeCopies, or the next outermost request overwrites the change with the
// record's old value. Handles and the event list need none, as they live on in the state itself.
void GiveBack(PlateRecord* rec, const RequestState& s) {
  rec->pageLength = s.pageSeconds;
  rec->epochLength = s.epochSeconds;
  rec->s.mag1 = s.mag1;
  rec->s.mag2 = s.mag2;
  rec->epochOffset = s.epochOffset;
  rec->videoFlag = s.video;
  for (int t = 0; t < kSignalTypes; ++t) rec->s.autoBase[t] = s.autoBase[t];
  for (int t = 0; t < 5; ++t) rec->view.typeWord[4 + t] = s.typeWords[t];
}

}  // namespace

void PlateOnPluginRequest(HWND w, PlateRecord* rec, int controlId, int code, HWND requester) {
  // A broadcast inside an answer can bring in another request before GiveBack has run. Copying
  // again at that point would put the record's old values over the outer request's changes, for
  // example a new epoch length that EpochTime has just broadcast.
  if (depth++ == 0) TakeCopies(rec, rec->requests);
  HubViewer viewer(w, rec->hub, rec->db, static_cast<UINT>(rec->s.pageRequestTime), rec);
  PluginAnswer(&rec->plugins.host, &viewer, &rec->requests, controlId, code, requester);
  GiveBack(rec, rec->requests);
  --depth;
}

}  // namespace somnara
