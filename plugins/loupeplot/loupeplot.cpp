// LOUPEPLOT: the zoom-scale plug-in. Its window NVIEWZOOMSCALEPLAY subscribes to the area the
// user selects on the viewer's monitor and to the page feed, keeps each channel's page, and on
// every area runs the wave detection of its bands in the zoomed wave view, plots the waves in the
// frequency/amplitude graph and shows the main component in its set-up panel.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "paneutil.h"
#include "platform/file.h"
#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/loupeplot.h"
#include "widgetry.h"

using namespace plugbase;

namespace loupe {

namespace {

constexpr char kClassName[] = "NVIEWZOOMSCALEPLAY";
constexpr UINT_PTR kRefreshTimer = 800;
// Set in DllMain before any window of the plug-in can exist. Creating child windows and loading
// strings both depend on it.
HINSTANCE g_module = nullptr;

// The patient text ids in the order of the record's slots.
constexpr int kPatientIds[kPatientTexts] = {11,  13,  14,  21,  22,  23,  104, 105, 106, 107, 201, 101,
                                            24,  25,  301, 302, 303, 304, 305, 306, 307, 308, 309, 310};

HWND Child(HWND w, int id) { return GetDlgItem(w, id); }
LRESULT Send(HWND w, int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(Child(w, id), msg, wp, lp); }
// A null text counts as an empty one. Text longer than the target is cut, and the result is always
// terminated.
void Copy(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

void EnableReport(HWND w, const ZoomPlayInfo& r) { EnableWindow(Child(w, kIdReport), r.recordingState != 0); }
void RefreshPanel(const ZoomPlayInfo& r) {
  if (r.panel) SendMessageA(r.panel, ZSP_REFRESH, 0, 0);
}

// The area channel's calibration into the record and both views; on a refresh the rate is
// not sent again.
void SelectAreaChannel(HWND w, ZoomPlayInfo& r, bool refresh) {
  // A channel of -1 means that no area is selected. Any number outside the table leaves the record
  // and both views as they were.
  if (r.areaChannel < 0 || r.areaChannel >= kMaxChannels) return;
  const ZoomChannel& c = r.channels[r.areaChannel];
  r.areaRate = c.rate;
  r.areaSens = c.sensitivity;
  const AreaCalibration cal = CalibrateArea(c.calEU, c.calVU, c.sensitivity);
  r.areaCalEU = cal.calEU, r.areaCalVU = cal.calVU, r.areaScaled = cal.scaled;
  if (!refresh) {
    Send(w, kIdWave, ZWV_SETPROP, 8, r.areaRate);
    Send(w, kIdGraph, ZGR_SETPROP, 8, r.areaRate);
  }
  Send(w, kIdWave, ZWV_SETPROP, 21, r.areaCalEU);
  // The two views take different values under property 20: the wave view the scaled one, with the
  // sensitivity beside it in 22, the graph the plain areaCalVU, which it divides by when it works
  // out amplitudes.
  Send(w, kIdWave, ZWV_SETPROP, 20, r.areaScaled);
  Send(w, kIdWave, ZWV_SETPROP, 22, r.areaSens);
  Send(w, kIdGraph, ZGR_SETPROP, 21, r.areaCalEU);
  Send(w, kIdGraph, ZGR_SETPROP, 20, r.areaCalVU);
}

// Pointer and sample count are cleared together, because OnPageWave compares the count to decide
// whether a page can be used again.
void FreePages(ZoomPlayInfo& r) {
  for (ZoomChannel& c : r.channels) {
    delete[] c.page;
    c.page = nullptr;
    c.samples = 0;
  }
}

// Drops everything that belongs to the current area and page but keeps settings and recording
// state. Both views are cleared before they are asked to redraw, so that they paint the empty
// state.
void Reset(HWND w, ZoomPlayInfo& r) {
  FreePages(r);
  r.areaChannel = -1;
  r.areaStart = r.areaEnd = 0;
  Send(w, kIdWave, ZWV_CLEAR);
  Send(w, kIdWave, ZWV_REDRAW);
  Send(w, kIdGraph, ZGR_CLEAR);
  Send(w, kIdGraph, ZGR_REDRAW);
  for (ZoomBand& b : r.set.bands) b.waveCount = 0;
}

// The page and area feeds are turned off before the data goes, so the host stops sending first.
// With recordingState at 0, page waves and area values that still arrive are ignored. The analysis
// then runs on the emptied record, and the button and panel follow the new state.
void Close(HWND w, ZoomPlayInfo& r) {
  NotifyHostSendW12(w, OPTN_PAGEDATAOFF);
  NotifyHostSendW12(w, OPTN_AREAOFF);
  Reset(w, r);
  r.recordingState = 0;
  r.mainBand = -1;
  r.areaChannel = -1;
  ZoomPlayAnalyze(w, r);
  EnableReport(w, r);
  RefreshPanel(r);
}

// An open recording is closed first, so its pages and area do not carry over. The host's values
// are asked for next, then the state is set and the settings are pushed. The feeds come last,
// since OnPageWave and the area items of OnSetValue do nothing while recordingState is 0.
void Open(HWND w, ZoomPlayInfo& r) {
  if (r.recordingState) Close(w, r);
  for (int code : {OPTN_WANTVALUE(OPTI_SAMPLERATE), OPTN_WANTVALUE(OPTI_TOTALPOINTS), OPTN_WANTVALUE(OPTI_MARKCHANNELS),
                   OPTN_WANTVALUE(OPTI_RECSTART), OPTN_WANTVALUE(OPTI_CHANNELS), int(OPTN_WANTCHANNELS),
                   int(OPTN_WANTSETTINGS), int(OPTN_WANTEVENTNAMES)})
    NotifyHostSendW12(w, code);
  r.recordingState = 2;
  r.mainBand = -1;
  RefreshPanel(r);
  EnableReport(w, r);
  ZoomPlayPushSettings(w, r);
  NotifyHostSendW12(w, OPTN_PAGEDATAON);
  NotifyHostSendW12(w, OPTN_AREAON);
}

// Asks again only for what may change during a recording and leaves the sampling rate alone.
// Without a recording just the panel, the calibration of a selected area and the button are
// brought up to date.
void Refresh(HWND w, ZoomPlayInfo& r) {
  if (r.recordingState) {
    for (int code : {OPTN_WANTVALUE(OPTI_RECSTART), OPTN_WANTVALUE(OPTI_CHANNELS), int(OPTN_WANTCHANNELS),
                     int(OPTN_WANTSETTINGS)})
      NotifyHostSendW12(w, code);
  }
  RefreshPanel(r);
  if (r.areaChannel >= 0) SelectAreaChannel(w, r, true);
  EnableReport(w, r);
}

HWND MakeChild(HWND w, const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, int id) {
  // For a child window the menu parameter carries its id, which Child later uses to find it and
  // OnCommand to tell the senders apart.
  return CreateWindowExA(0, cls, text, style, x, y, cx, cy, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         g_module, nullptr);
}

// Runs once per window, when the host sends the settings folder. The folder must end in a
// backslash, because the file name is put directly behind it. Settings are read before the child
// windows are made, as these get their start values from them.
void SetUp(HWND w, ZoomPlayInfo& r, const char* folder) {
  Copy(r.settingsFolder, sizeof r.settingsFolder, folder);
  std::snprintf(r.settingsFile, sizeof r.settingsFile, "%sLOUPEPLOT.INI", r.settingsFolder);
  // On a first run there is no settings file yet, so the one in the DEFAULT folder is copied and
  // then read like any other.
  if (!plat::FileExists(r.settingsFile)) {
    char factory[kPathSize];
    std::snprintf(factory, sizeof factory, "%sDEFAULT\\LOUPEPLOT.INI", r.settingsFolder);
    CopyFileA(factory, r.settingsFile, FALSE);
  }
  r.set = ReadZoomSettings(r.settingsFile);
  r.bandTable.bandCount = r.set.maxBand;
  r.panel = CreateSetupPanel(w);
  // Gives the panel the id under which OnCommand expects its notifications.
  if (r.panel) SetWindowLongPtrA(r.panel, GWLP_ID, kIdPanel);
  MakeChild(w, WIDGETRY_HBORDER, "", WS_CHILD | WS_VISIBLE, 1, 50, 100, 4, kIdSplitter);
  HFONT font = SharedFont(0);
  if (HWND v = MakeChild(w, "NVIEWZOOMSCALEWAVECLASS", "---", WS_CHILD | WS_VISIBLE | 1, 1, 1, 100, 100, kIdWave)) {
    // Attaching comes first, so the view knows its owner and id before it gets a font and values.
    // The sizes given at creation are only a start; the layout at the end of this method sets the
    // real ones.
    SendMessageA(v, ZWV_ATTACH, reinterpret_cast<WPARAM>(w), kIdWave);
    SendMessageA(v, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(v, ZWV_SETPROP, 36, r.set.meanSDType);
  }
  if (HWND g = MakeChild(w, "NVIEWZOOMSCALEGRAPHCLASS", "Freq/Amp", WS_CHILD | WS_VISIBLE | 1, 0, 0, 100, 100, kIdGraph)) {
    SendMessageA(g, ZGR_ATTACH, reinterpret_cast<WPARAM>(w), kIdGraph);
    SendMessageA(g, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // Properties 50 and 51 are the graph's axis ranges. The user can change them in its menu, so
    // SaveSettings reads them back from the graph and not from the record.
    SendMessageA(g, ZGR_SETPROP, 50, r.set.freqMaxScale);
    SendMessageA(g, ZGR_SETPROP, 51, r.set.ampMaxScale);
    SendMessageA(g, ZGR_SETPROP, 36, r.set.meanSDType);
  }
  if (HWND b = MakeChild(w, WIDGETRY_TEXTBTN, "Report...", WS_CHILD | WS_VISIBLE | 0x41A0, 2, 12, 100, 80, kIdReport)) {
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(b, CBTN_SETFACECOLOR, 0, RGB(160, 200, 240));
    SendMessageA(b, CBTN_SETFACECOLOR, 1, RGB(255, 255, 0));
  }
  // Set once the child windows have been created. OnSize does no layout and SaveSettings writes no
  // file before this.
  r.initialised = true;
  Refresh(w, r);
  RECT rc;
  GetClientRect(w, &rc);
  // Sizes that came before the set-up were ignored by OnSize, so the first layout has to be
  // started here with the present client area.
  ZoomPlayLayout(w, r, rc.right, rc.bottom);
}

// Must run while the graph window still exists, because the ranges and the mean type are read from
// it. A missing window would answer 0 for each. Reset may come first, since clearing the graph
// leaves these three values in place.
void SaveSettings(HWND w, ZoomPlayInfo& r) {
  if (r.timerRunning) KillTimer(w, kRefreshTimer), r.timerRunning = 0;
  if (r.helpFile[0] && plat::FileExists(r.helpFile)) WinHelpA(w, r.helpFile, HELP_QUIT, 0);
  Reset(w, r);
  // Without SetUp there is no settings file name and nothing was read, so there is nothing worth
  // writing.
  if (!r.initialised) return;
  r.set.freqMaxScale = static_cast<int32_t>(Send(w, kIdGraph, ZGR_GETPROP, 50));
  r.set.ampMaxScale = static_cast<int32_t>(Send(w, kIdGraph, ZGR_GETPROP, 51));
  r.set.meanSDType = static_cast<int32_t>(Send(w, kIdGraph, ZGR_GETPROP, 36));
  WriteZoomSettings(r.settingsFile, r.set);
}

// ---- the message rows ---------------------------------------------------------------------------

ZoomPlayInfo* Info(HWND w) { return PlugRecordAs<ZoomPlayInfo>(w); }

LRESULT OnSetPath(HWND w, UINT, WPARAM wp, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  const char* path = reinterpret_cast<const char*>(lp);
  // The reserve leaves room for the longest name added later: DEFAULT\LOUPEPLOT.INI has 21
  // characters. The longest accepted path is kPathSize - 25, and with name and terminator it needs
  // kPathSize - 3.
  if (!r || !path || std::strlen(path) >= kPathSize - 24) return 0;
  if (wp == 0 && !r->initialised) SetUp(w, *r, path);
  else if (wp == 1) Copy(r->hostSettings, sizeof r->hostSettings, path);
  else if (wp == 2) {
    // Unlike the settings folder, this path comes without a closing backslash, so one is added
    // here.
    std::snprintf(r->programFolder, sizeof r->programFolder, "%s\\", path);
    std::snprintf(r->helpFile, sizeof r->helpFile, "%sHELP\\LOUPEPLOT.HLP", r->programFolder);
    std::snprintf(r->manualFile, sizeof r->manualFile, "%sHELP\\LOUPEPLOT.PDF", r->programFolder);
    // An empty manual name is the sign for ZoomPlayShowHelp to turn to the help file instead.
    if (!plat::FileExists(r->manualFile)) r->manualFile[0] = 0;
  }
  return 0;
}

LRESULT OnRequest(HWND w, UINT, WPARAM, LPARAM lp) {
  if (Info(w)) NotifyHostSendW12(w, static_cast<int>(lp));
  return 0;
}

LRESULT OnOpen(HWND w, UINT, WPARAM, LPARAM) {
  if (ZoomPlayInfo* r = Info(w)) Open(w, *r);
  return 0;
}
LRESULT OnClose(HWND w, UINT, WPARAM, LPARAM) {
  if (ZoomPlayInfo* r = Info(w)) Close(w, *r);
  return 0;
}
LRESULT OnRefresh(HWND w, UINT, WPARAM, LPARAM) {
  if (ZoomPlayInfo* r = Info(w)) Refresh(w, *r);
  return 0;
}

// Returns null for an index outside the table, so callers have to test before they use the
// channel.
ZoomChannel* ChannelAt(ZoomPlayInfo& r, int index) { return index >= 0 && index < kMaxChannels ? &r.channels[index] : nullptr; }

// Takes one value from the host, with the item in the low word and a channel or block index in the
// high word. Plain values are stored at any time. Data kind and the area items count only while a
// recording is open.
LRESULT OnSetValue(HWND w, UINT, WPARAM wp, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  if (!r) return 0;
  const int item = LOWORD(wp), index = HIWORD(wp);
  const int32_t v = static_cast<int32_t>(lp);
  ZoomChannel* c = ChannelAt(*r, index);
  switch (item) {
    case OPTI_DATAKIND:
      if (!r->recordingState) break;
      if (v == 2) {
        // The text is stored before the host is notified, because the host fetches it through
        // OnStatusText.
        LoadStringA(g_module, 8, r->status, sizeof r->status);
        NotifyHostSendW12(w, OPTN_STATUSERROR);
      } else {
        Copy(r->status, sizeof r->status, " ");
        NotifyHostSendW12(w, OPTN_STATUSTEXT);
      }
      break;
    // A count that is negative or too large becomes kMaxChannels, so loops up to channelCount stay
    // inside the channel table.
    case OPTI_CHANNELS: r->channelCount = v < 0 || v > kMaxChannels ? kMaxChannels : v; break;
    case OPTI_SAMPLERATE: r->baseRate = v; break;
    case OPTI_TOTALPOINTS: r->totalPoints = v; break;
    case OPTI_RECSTART: if (index < 8) r->recStart[index] = v; break;
    case OPTI_STARTCLOCK: if (index < 8) r->startClock[index] = v; break;
    case OPTI_PRIVATEMASK: r->privateMask = static_cast<uint16_t>(v); break;
    case OPTI_PAGETIME: r->pageTime = v; break;
    // Kept multiplied by the base rate: 30 at a rate of 200 is stored as 6000, and OnGetValue
    // divides it back to 30. The rate held at this moment is used, so it has to arrive before the
    // offset.
    case OPTI_EPOCHOFFSET: r->epochOffset = static_cast<int32_t>(int64_t(v) * r->baseRate); break;
    case OPTI_AREACHANNEL:
      if (!r->recordingState) break;
      r->areaChannel = v;
      SelectAreaChannel(w, *r, false);
      break;
    case OPTI_AREASTART: if (r->recordingState) r->areaStart = v; break;
    case OPTI_AREAEND:
      if (!r->recordingState) break;
      // The end value completes an area and starts the work, so channel and start must have been
      // sent before it. The analysis runs first, then its results are shown.
      r->areaEnd = v;
      ZoomPlayAnalyze(w, *r);
      ZoomPlayShowResults(w, *r, true);
      break;
    case OPTI_MAG1: r->mag1 = v; break;
    case OPTI_MAG2: r->mag2 = v; break;
    default: plugsupport::SetChannelValue<ZoomChannelFields>(c, item, v); break;
  }
  return 0;
}

LRESULT OnGetValue(HWND w, UINT, WPARAM wp, LPARAM) {
  ZoomPlayInfo* r = Info(w);
  if (!r) return 0;
  const int item = LOWORD(wp), index = HIWORD(wp);
  const ZoomChannel* c = ChannelAt(*r, index);
  switch (item) {
    case OPTI_SAMPLERATE: return r->baseRate;
    case OPTI_TOTALPOINTS: return r->totalPoints;
    case OPTI_RECSTART: return index < 8 ? r->recStart[index] : 0;
    case OPTI_STARTCLOCK: return index < 8 ? r->startClock[index] : 0;
    case OPTI_PAGETIME: return r->pageTime;
    // Before a base rate is known the division would fail, so 0 is returned.
    case OPTI_EPOCHOFFSET: return r->baseRate ? r->epochOffset / r->baseRate : 0;
    default: return plugsupport::ChannelValue<ZoomChannelFields>(c, item);
  }
}

LRESULT OnSetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  const char* text = reinterpret_cast<const char*>(lp);
  if (!r || !text) return 0;
  const int item = LOWORD(wp), index = HIWORD(wp);
  if (item == OPTT_PATIENT) {
    // For patient texts the index is a text id and not a slot. The table gives the slot: id 13 is
    // second in the table and goes to slot 1. Ids that are not listed are ignored.
    for (int i = 0; i < kPatientTexts; ++i)
      if (kPatientIds[i] == index) Copy(r->patient[i], sizeof r->patient[i], text);
  } else if (ZoomChannel* c = ChannelAt(*r, index)) {
    if (item == OPTT_CHLABEL) Copy(c->label, sizeof c->label, text);
    if (item == OPTT_CHUNIT) Copy(c->unit, sizeof c->unit, text);
  }
  return 0;
}

LRESULT OnGetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  char* out = reinterpret_cast<char*>(lp);
  if (!r || !out) return 0;
  const int item = LOWORD(wp), index = HIWORD(wp);
  // Emptied first, so an unknown item or channel gives an empty text and a length of 0. The
  // caller's buffer has to hold OPT_GETTEXT_SIZE characters.
  out[0] = 0;
  if (const ZoomChannel* c = ChannelAt(*r, index)) {
    if (item == OPTT_CHLABEL) Copy(out, OPT_GETTEXT_SIZE, c->label);
    if (item == OPTT_CHUNIT) Copy(out, OPT_GETTEXT_SIZE, c->unit);
  }
  return static_cast<LRESULT>(std::strlen(out));
}

// Stores one channel's page of samples. The length is the page time times the high word of wp, so
// a page time of 10 with 200 gives 2000 samples. The page time must therefore be known before the
// waves arrive.
LRESULT OnPageWave(HWND w, UINT, WPARAM wp, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  const auto* samples = reinterpret_cast<const int16_t*>(lp);
  if (!r || !r->recordingState || !samples) return 0;
  ZoomChannel* c = ChannelAt(*r, LOWORD(wp));
  if (!c) return 0;
  const int64_t n64 = int64_t(r->pageTime) * HIWORD(wp);
  // The product is made in 64 bits and bounded before it is narrowed, so neither a missing page
  // time nor a huge one reaches the allocation. The upper bound is 16777216 samples.
  if (n64 <= 0 || n64 > 16 * 1024 * 1024) return 0;
  const int32_t n = static_cast<int32_t>(n64);
  // A buffer of the same length is used again for the next page. Only a change of length frees it,
  // and the count goes to 0 with it.
  if (c->page && c->samples != n) {
    delete[] c->page;
    c->page = nullptr;
    c->samples = 0;
  }
  if (!c->page) {
    // The buffer has 128 zeroed samples beyond the page, which are not part of the stored count.
    // If memory runs out, the channel is left without a page and the count stays 0, so the two
    // agree.
    c->page = new (std::nothrow) int16_t[size_t(n) + 128]();
    if (!c->page) return 0;
    c->samples = n;
  }
  // The record keeps its own copy, because the samples are needed for later analyses, long after
  // this message has returned.
  std::memcpy(c->page, samples, size_t(n) * sizeof(int16_t));
  return 0;
}

LRESULT OnPageDone(HWND w, UINT, WPARAM, LPARAM) {
  if (ZoomPlayInfo* r = Info(w); r && r->recordingState) ZoomPlayPushSettings(w, *r);
  return 0;
}

LRESULT OnStatusText(HWND w, UINT, WPARAM, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  char* out = reinterpret_cast<char*>(lp);
  if (!r || !out) return 0;
  Copy(out, OPT_STATUSTEXT_SIZE, r->status);
  return static_cast<LRESULT>(std::strlen(out));
}

LRESULT OnTimer(HWND w, UINT, WPARAM wp, LPARAM) {
  ZoomPlayInfo* r = Info(w);
  if (!r || wp != kRefreshTimer) return 0;
  // A Windows timer repeats until it is killed, so this makes it fire once. Clearing the flag lets
  // the next band change start it again.
  KillTimer(w, kRefreshTimer);
  r->timerRunning = 0;
  NotifyHostPostW12(w, OPTN_REFRESHPAGE);
  return 0;
}

// GetKeyState puts "down" in the top bit, which makes the 16-bit result negative.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

void ReportToClipboard(HWND w, ZoomPlayInfo& r) {
  winskel::PutOnClipboard(w, CF_ENHMETAFILE, ZoomReportMetafile(w, r));
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM lp) {
  ZoomPlayInfo* r = Info(w);
  if (!r) return 0;
  const int id = LOWORD(wp), code = HIWORD(wp);
  switch (id) {
    case kIdPanel:
      if (code != ZSN_BANDSCHANGED) break;
      // The new band settings go to the views before the analysis, which runs at once for each
      // change. Only the request to the host for a new page is delayed.
      ZoomPlayPushSettings(w, *r);
      // A running timer is not restarted, so several changes within 250 ms lead to one page
      // refresh. If the timer cannot be made, the flag stays 0 and the next change tries again.
      if (!r->timerRunning) r->timerRunning = SetTimer(w, kRefreshTimer, 250, nullptr) ? 1 : 0;
      ZoomPlayAnalyze(w, *r);
      break;
    case kIdSplitter: {
      if (code != CBDN_DROPPED) break;
      RECT rc;
      GetClientRect(w, &rc);
      // For this notification lp is the splitter's window. Its position is turned into the height
      // kept in the settings, and the layout then places all children from that height, the
      // splitter included.
      const int pos = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lp), CBD_GETPOS, 0, 0));
      r->set.trendHeight = TrendHeightFromDrop(pos, rc.bottom);
      ZoomPlayLayout(w, *r, rc.right, rc.bottom);
      InvalidateRect(w, nullptr, TRUE);
      break;
    }
    case kIdReport:
      if (!r->recordingState) break;
      if (ShiftDown()) ReportToClipboard(w, *r);
      else ZoomReportPreview(w, *r);
      break;
    case kIdWave:
      // The magnification is changed inside the wave view, so it is read back here to be part of
      // the settings saved at the end.
      if (code == ZWN_MAGCHANGED) r->set.mag = static_cast<int32_t>(Send(w, kIdWave, ZWV_GETPROP, 15));
      break;
    case kIdGraph:
      if (code != ZGN_MEANSDTYPE) break;
      // The type was chosen in the graph's menu, and the graph has already dropped its old
      // picture. The wave view and the panel still have to follow, so the value is read back and
      // passed on.
      r->set.meanSDType = static_cast<int32_t>(Send(w, kIdGraph, ZGR_GETPROP, 36));
      Send(w, kIdWave, ZWV_SETPROP, 36, r->set.meanSDType);
      Send(w, kIdWave, ZWV_REDRAW, 0);
      RefreshPanel(*r);
      break;
    default: break;
  }
  return 0;
}

LRESULT OnSize(HWND w, UINT, WPARAM, LPARAM lp) {
  if (ZoomPlayInfo* r = Info(w); r && r->initialised) ZoomPlayLayout(w, *r, LOWORD(lp), HIWORD(lp));
  return 0;
}

void SaveOnDestroy(HWND w) {
  if (ZoomPlayInfo* r = Info(w)) SaveSettings(w, *r);
}

// Has no message rows of its own: the host's messages reach the methods above through the protocol
// slots. A new handler needs an entry here to be called.
const PlugClass kPlay{.rows = nullptr, .rowCount = 0, .record = RecordSpecOf<ZoomPlayInfo>(),
                      .onAttach = PlugPostAttached, .onDestroy = SaveOnDestroy,
                      .protocol = {.size = OnSize, .command = OnCommand, .timer = OnTimer, .setPath = OnSetPath,
                                   .request = OnRequest, .openRecord = OnOpen, .closeRecord = OnClose,
                                   .setValue = OnSetValue, .getValue = OnGetValue, .setText = OnSetText,
                                   .getText = OnGetText, .refresh = OnRefresh, .pageDone = OnPageDone,
                                   .pageWave = OnPageWave, .statusText = OnStatusText}};

LRESULT CALLBACK ZoomPlayWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return PlugDispatch(kPlay, w, msg, wp, lp); }

}  // namespace

HINSTANCE Module() { return g_module; }
ZoomPlayInfo* PlayInfo(HWND plugin) { return Info(plugin); }
HFONT SharedFont(int n) { return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, n)); }

void ZoomPlayShowHelp(ZoomPlayInfo& r, int context) {
  // The manual comes first when OnSetPath found one. An empty name is shorter than four characters
  // and leads on to the help file.
  if (std::strlen(r.manualFile) >= 4) {
    ShellExecuteA(nullptr, nullptr, r.manualFile, nullptr, nullptr, SW_SHOWDEFAULT);
    return;
  }
  // No help file shipped: nothing opens (rather than the help program's own error box).
  if (!r.helpFile[0] || !plat::FileExists(r.helpFile)) return;
  // A context of 0 opens the contents page, any other number the topic with that number.
  WinHelpA(r.base.own, r.helpFile, context ? HELP_CONTEXT : HELP_CONTENTS, static_cast<ULONG_PTR>(context));
}

// Measures the font, lets LayoutZoom work out the boxes and then moves the children. Called after
// set-up, on a new size and when the splitter is dropped.
void ZoomPlayLayout(HWND w, ZoomPlayInfo& r, int width, int height) {
  // Both sides must be large enough for the larger font: 1280 by 700 still takes the small one.
  const bool large = width >= 1024 && height >= 768;
  HFONT font = reinterpret_cast<HFONT>(PaneUtilSharedFont(0, large ? 1 : 0));
  // Used when no DC or no metrics can be had, so the layout still gets a usable line height.
  int textHeight = 16;
  if (HDC dc = GetDC(w)) {
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) textHeight = tm.tmHeight;
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
  }
  int panelWidth = 0;
  if (r.panel) {
    RECT pc;
    GetClientRect(r.panel, &pc);
    panelWidth = pc.right;
  }
  // The text height is enlarged by a fifth in whole numbers: 16 becomes 19.
  const ZoomLayout l = LayoutZoom(width, height, panelWidth, textHeight * 120 / 100, GetSystemMetrics(SM_CYSCREEN),
                                  r.set.autoGraphHide != 0, r.set.trendHeight);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  auto place = [&](HWND c, const Box& b) {
    if (!c) return;
    if (b.shown) SetWindowPos(c, nullptr, b.x, b.y, b.cx, b.cy, flags | SWP_SHOWWINDOW);
    else ShowWindow(c, SW_HIDE);
  };
  // Without a panel in the layout, panel and report button are not touched at all, while the other
  // children are placed or hidden in every case.
  if (l.hasPanel) {
    place(r.panel, l.panel);
    place(Child(w, kIdReport), l.button);
  }
  place(Child(w, kIdSplitter), l.splitter);
  place(Child(w, kIdWave), l.wave);
  place(Child(w, kIdGraph), l.graph);
  // The drag limits depend on the window's size, so they are sent again with each layout that
  // shows the splitter.
  if (l.splitter.shown) Send(w, kIdSplitter, CBD_SETLIMITS, 0, MAKELPARAM(l.splitMin, l.splitMax));
}

}  // namespace loupe

extern "C" uint16_t WINAPI NOptionGetVersion() { return OPT_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Kept before the classes are registered, so the handle is there for the first window made
    // from them.
    loupe::g_module = instance;
    PlugRegisterClass(instance, loupe::kClassName, loupe::ZoomPlayWndProc);
    loupe::RegisterWaveView(instance);
    loupe::RegisterGraphView(instance);
    loupe::RegisterBandTable(instance);
    loupe::RegisterResultTable(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // Every class goes with the code behind it: a window made after the library left would
    // otherwise run code that is no longer loaded.
    UnregisterClassA(loupe::kClassName, instance);
    loupe::UnregisterChildClasses(instance);
  }
  return TRUE;
}
