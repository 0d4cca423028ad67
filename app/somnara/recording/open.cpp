// The road from a file name to a recording on screen: RECORDHUB opens it, the viewer copies
// what it keeps, sets up the monitor, tells the plug-ins and titles the window. Closing is in
// closing.cpp, the page on the screen in pagedisplay.cpp.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/somnara/recording/channels.h"
#include "app/somnara/recording/opening.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/commands.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"
#include "libs/recordhub/viewersetup.h"
#include "markledger.h"
#include "platform/mbcs.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

OpenDialogCall gOpenDialog = GetOpenFileNameA;

// The open-recording dialog; false when cancelled.
bool AskRecordingPath(HWND w, PlateRecord* rec, char* path) {
  plat::FileDialogRecord& d = ViewerDialogRecord();
  plat::InitOpenFileNameDefaults(d, w, 0);
  // EDF and EDF+ recordings open whatever the settings say: the dialog always offers them.
  char filter[300] = "Wave File(*.DAT)|*.DAT|EDF File(*.EDF)|*.EDF|";
  if (rec->s.optLoadFile & 1) std::strcat(filter, "Sandman EDF File(*.REC)|*.REC|");
  std::strcat(filter, "All Files(*.*)|*.*|");
  size_t n = std::strlen(filter);
  if (n >= plat::kDialogFilterSize) n = plat::kDialogFilterSize - 1;
  std::memset(d.filter, 0, sizeof d.filter);
  for (size_t i = 0; i < n && i < 260; ++i) d.filter[i] = filter[i] == '|' ? '\0' : filter[i];
  if (TheViewer().language == 0) std::snprintf(d.title, sizeof d.title, "PSG File Select");
  else if (TheViewer().language == 1) std::snprintf(d.title, sizeof d.title, "PSGファイル選択");
  const char* remembered = rec->view.path;
  if (std::strlen(remembered) < 4 || GetKeyState(VK_SHIFT) < 0) {
    d.file[0] = 0;
    d.initialFolder[0] = 0;
  } else {
    plat::CopyText932(d.file, sizeof d.file, remembered);
    plat::CopyText932(d.initialFolder, sizeof d.initialFolder, remembered);
  }
  if (rec->view.readerKind == 0 || rec->view.readerKind == 1) std::snprintf(d.defaultExtension, sizeof d.defaultExtension, "DAT");
  else if (rec->view.readerKind == 2) std::snprintf(d.defaultExtension, sizeof d.defaultExtension, "EDF");
  d.ofn.hwndOwner = w;
  d.ofn.Flags = OFN_SHAREAWARE | OFN_HIDEREADONLY;
  if (!gOpenDialog(&d.ofn)) return false;
  plat::CopyText932(path, RECORDHUB_PATH_SIZE, d.file);
  return true;
}

// The side panel follows the new recording: the montage table is made again so that it
// attaches to it; the events panel (an event log or the maker, by the recording's event file)
// gives its place to the subject panel.
void SwitchSidePanel(HWND w, PlateRecord* rec) {
  if (rec->sidePanel == 1) {
    SidePanelSelect(w, rec, 1);  // the shown tab again: closes it
    SidePanelSelect(w, rec, 1);
  } else if (rec->sidePanel == 2) {
    SidePanelSelect(w, rec, 0);
  }
}

// The panels on show refresh; in the full view none is shown, and none is told.
void RefreshShownPanels(HWND w, PlateRecord* rec) {
  if (rec->fullView) return;
  SidePanelRefresh(w, rec, 0);
  AnalysisPanelRefresh(w, rec, 0);
}

}  // namespace

void FileListShowRecording(PlateRecord* rec, const char* text) {
  ARCHIVISTSetTextInfo(rec->db, DBT_SELECTED, 0, text);
  ARCHIVISTSetTextInfo(rec->db, DBT_ITEM11, 0, text);
}

plat::FileDialogRecord& ViewerDialogRecord() {
  static plat::FileDialogRecord record(".\\", "DAT");
  return record;
}

void SetOpenDialogCall(OpenDialogCall call) { gOpenDialog = call ? call : GetOpenFileNameA; }

int32_t ViewOpenRecord(HWND w, PlateRecord* rec, const char* given) {
  RecordingView& v = rec->view;
  char path[RECORDHUB_PATH_SIZE] = {};
  if (!given || !given[0]) {
    if (!AskRecordingPath(w, rec, path)) return 0;
  } else if (std::strlen(given) >= sizeof path) {
    return -1;
  } else {
    // The title and the file list name the recording by its full path.
    const DWORD n = GetFullPathNameA(given, sizeof path, path, nullptr);
    if (n == 0 || n >= sizeof path) std::memcpy(path, given, std::strlen(given) + 1);
  }
  std::memcpy(v.path, path, sizeof path);
  // The name is shown before the opening starts (and stays when it fails, beside the report).
  const char* sep = plat::LastPathSeparator(path);
  SetWindowTextA(GetDlgItem(w, IDC_RECORDNAME), sep ? sep + 1 : path);
  UpdateWindow(w);
  ViewCloseRecord(w, rec);
  HRECORDHUB hub = rec->hub;
  if (!RECORDHUBOpenPSGFile(hub, path)) {
    const int32_t version = RECORDHUBGetInfo(hub, RHINFO_FILE_VERSION, 0) & 0xFFFF;
    const int32_t sub = RECORDHUBGetInfo(hub, RHINFO_FILE_SUBVERSION, 0) & 0xFFFF;
    return version != 0 && sub == 1 ? -2 : -1;
  }
  // A recording that states no mains frequency, where the settings give none either
  // (DefaultHumFreq 0): the line is taken from its signal, as the engine runners take it.
  if (RECORDHUBGetInfo(hub, RHINFO_MAINS_FREQUENCY, 0) <= 0) {
    std::vector<bool> notched;
    viewersetup::TakeLine(hub, viewersetup::LineFromSignal(hub, path, &notched), notched);
  }
  BaseNameOf(path, v.baseName, sizeof v.baseName);
  FileListShowRecording(rec, path);
  v.selPattern = 0;
  rec->s.selPattern = 0;
  if (!ReadRecordItems(hub, v, rec->s.maxCh)) {
    // Refused for too many channels: the hub's file is closed again and the file list no
    // longer protects a recording the viewer does not hold.
    RECORDHUBClosePSGFile(hub);
    FileListShowRecording(rec, " ");
    v.openMode = 0;
    return -1;
  }
  rec->eventChannels = v.eventChannels;
  rec->channels = v.channels;
  ReadPositionChannel(hub, v, &rec->s);
  ReadSubject(hub, v.subject);
  // What the header row shows of the recording: its start date, the subject's first name part
  // and the data file.
  rec->startYear = v.start[0], rec->startMonth = v.start[1], rec->startDay = v.start[2];
  plat::CopyText932(rec->firstName, sizeof rec->firstName, v.subject.name1);
  plat::CopyText932(rec->dataFile, sizeof rec->dataFile, path);
  // A recording that stores no sensitivity would draw at the monitor's raw scale.
  ApplyDefaultSensitivities(hub, v);
  char title[RECORDHUB_PATH_SIZE + 200];
  WindowTitle(rec->s.viewerType, rec->s.reader, rec->s.viewTitle, path, title, sizeof title);
  SetWindowTextA(w, title);
  EpochScrollSetRange(w, v.epochs);
  v.openMode = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_OPEN_MODE, 0));
  v.eventFileState = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_EVENT_FILE_STATE, 0));
  rec->openMode = v.openMode ? v.openMode : 2;
  v.openMode = rec->openMode;
  rec->eventFileState = v.eventFileState;
  WindowMonitor m(w);
  m.Set(BWP_SHOWFIXSCALE, 0, rec->s.showFixScale);
  m.Set(BWP_FIXSCALETIME, 0, rec->s.fixScaleTime);
  m.Set(BWP_FIXSCALEAMP, 0, rec->s.fixScaleAmp);
  m.Send(kBwmClearChValues, 0, 0);
  if (v.eventFileState) {
    m.Set(kBwpEventFile, 0, kEventFileMessage);
    v.eventList = RECORDHUBGetEventLogHandle(hub);
  } else {
    m.Set(kBwpEventFile, 0, 0);
    v.eventList = nullptr;
  }
  PluginBroadcastOpenRecord(w, v.epochs, path);
  if (rec->s.initFilterOn) {
    RECORDHUBSetInfo(hub, RHINFO_DIGITAL_FILTER, 0, 1);
    CheckDlgButton(w, IDC_FILTER, BST_CHECKED);
  }
  v.eventList = RECORDHUBGetEventLogHandle(hub);
  if (v.eventList) MARKLEDGERSetInfo(static_cast<HMARKLEDGER>(v.eventList), MLINFO_TIME_MODE, 0, rec->s.pageTimeMode);
  v.pendingPageCommand = false;
  for (int32_t i = 0; i < v.displayChannels; ++i) {
    const int32_t c = v.HubChannel(i);
    const int32_t t = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c);
    const int16_t base = t >= 0 && t < kSignalTypes ? rec->s.autoBase[t] : 0;
    RECORDHUBSetChInfo(hub, RHCH_VIEW_VALUE, c, base);
    m.Set(BWP_CHAUTOBASE, i, base);
  }
  m.Set(kBwpP51, 0, 1);
  v.pageSeconds = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  PlateSetupChannels(w, rec);
  SwitchSidePanel(w, rec);
  RefreshShownPanels(w, rec);
  if (RECORDHUBPageControl(hub, RHPAGE_RELOAD))
    SetTimer(w, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
  PlateShowHeader(w, rec);
  return 1;
}

int32_t ViewSaveResults(HWND w, PlateRecord* rec) {
  if (!rec->view.openMode) return 0;
  return PluginBroadcastSaveResult(w);
}

void ViewOpenAndReport(HWND w, PlateRecord* rec, const char* path) {
  const OpenReport r = OpenReportFor(ViewOpenRecord(w, rec, path));
  if (r.kind) StatusShowString(w, r.kind, r.japanese, r.english);
}

}  // namespace somnara
