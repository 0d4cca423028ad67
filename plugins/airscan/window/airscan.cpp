// AIRSCAN: the module and the protocol. The viewer creates NVIEWRESPANALY hidden in a B slot
// and speaks to it only by OPTM_* messages; OPTM_SETPATH 0 reads the settings, makes the
// scoring record and the panel; every page of a run goes to the engine through the run control.
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/automation/ddeml.h"
#include "plugins/airscan/debug/debugwndwin.h"
#include "plugins/airscan/trends/trendgridwin.h"
#include "plugins/airscan/trends/trendwin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "brainwatch.h"
#include "libs/airscan_engine/roles.h"
#include "paneutil.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "platform/winskel/panescroll.h"
#include "plugins/airscan/window/settings.h"
#include "plugins/airscan/window/tables.h"
#include "resources/airscan/airscan_res.h"
#include "widgetry.h"

using namespace plugbase;

namespace airscan_plug {

namespace {

// Set once in DllMain when the process attaches; Module() and the string loading in OnSetValue
// read it, because the resources belong to this DLL and not to the host program.
HINSTANCE g_module = nullptr;

// A null window yields 0 and nothing is sent, so callers may address a child, the monitor or the
// trend window without first testing that it exists.
LRESULT SendTo(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return w ? SendMessageA(w, msg, wp, lp) : 0; }
// The property number travels in the low word of wParam, the index in the high word and the value
// in lParam.
void Monitor(Plugin& p, int property, int index, int32_t value) {
  SendTo(p.Monitor(), BWM_SETPROPERTY, MAKEWPARAM(property, index), value);
}

// ---- settings folder, scoring records, children ----------------------------------------------

void DeleteInfo(void*& h) {
  // The handle comes in by reference and is nulled after the delete, so calling this twice on one
  // field does nothing the second time.
  if (h) BRKITDeleteInfo(static_cast<HRESPINFO>(h));
  h = nullptr;
}

// May run again on a window already set up, so each step either replaces what it finds or keeps
// it. The settings are read first because dolvenEnable, scoreOption and layoutFileFound are tested
// further down.
void SetUp(Plugin& p, const char* folder) {
  RespAnalyInfo& r = p.info;
  if (!SetSettingsFolder(r, folder)) return;  // a folder too long for the paths is refused
  ReadSettings(r);
  if (r.dolvenEnable) RespDdeStart(p.w);
  // The scoring records are made afresh; the children of a first call are kept and given the
  // new record before the old one goes.
  void* old = r.respInfo;
  // From here until the old record is deleted near the end, two main records exist side by side:
  // the children still point to the old one while the new one is being wired in.
  r.respInfo = BRKITCreateInfo(p.w, r.respLogIniPath);
  // The two extra records are not handed to the children here, so they can go at once. With
  // scoreOption at 0 both fields simply stay null.
  DeleteInfo(r.respInfo2);
  DeleteInfo(r.respInfo3);
  if (r.scoreOption > 0) {
    r.respInfo2 = BRKITCreateInfo(p.w, r.respLogIniPath);
    r.respInfo3 = BRKITCreateInfo(p.w, r.respLogIniPath);
  }
  // Has to follow the creation of the new record and precede the deletion of the old one, since
  // the wrapper and the run control still refer to the old handle until this replaces them.
  p.Rebind();
  NotifyHostPostW12(p.w, OPTN_OFFERHANDLE2);
  const bool small = GetSystemMetrics(SM_CXSCREEN) <= 1024;
  p.childFont = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 14));
  // The font is asked for twice. On a screen at most 1024 wide the window itself gets size 14
  // through WM_SETFONT, but p.font ends as the size 0 font; on a wider screen both requests are
  // the same.
  p.font = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, small ? 14 : 0));
  SendMessageA(p.w, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), 0);
  p.font = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 0));
  if (!r.childrenMade) CreateChildren(p);
  else
    for (int id : {ID_RESPGRAPH, ID_PLMGRAPH, ID_LOG})
      SendTo(p.Child(id), RVW_SETINFO, id == ID_RESPGRAPH ? 16 : id == ID_PLMGRAPH ? 17 : 0,
             reinterpret_cast<LPARAM>(r.respInfo));
  DeleteInfo(old);
  r.sleepReportPage = 0;
  if (r.layoutFileFound) RespAnalySleepReportTitle(p);
  NotifyHostPostW12(p.w, OPTN_WANTHANDLE1);
  NotifyHostSendW12(p.w, OPTN_WANTSETTINGS);
  NotifyHostPostW12(p.w, OPTN_SETHOSTFLAG);
  RespAnalyRefresh(p, 0);
}

// The order carries the meaning: users of the record go first, then its display choices are copied
// back, then the settings are written, and the record itself is deleted last.
void SaveSettingsAndFree(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (r.runTimerActive) KillTimer(p.w, kPageTimer), r.runTimerActive = 0;
  // The debug window reads the record: it goes before the record does.
  RespDebugClose(p);
  RespDdeStop(p.w);
  DeleteInfo(r.respInfo2);
  DeleteInfo(r.respInfo3);
  if (HWND t = static_cast<HWND>(r.trendWindow)) DestroyWindow(t), r.trendWindow = nullptr;
  // The children borrow the record: they go first.
  for (int id : {ID_RESPGRAPH, ID_PLMGRAPH, ID_LOG})
    if (HWND c = p.Child(id)) DestroyWindow(c);
  // While the scoring record lives it holds the current trend type, trend colour and display
  // switches. They must be read back into info before WriteSettings below, or the file would get
  // the values info last held.
  if (HRESPINFO info = p.Resp()) {
    r.respTrendType = uint16_t(BRKITGetInfo(info, RESPINFO_RESPTRENDTYPE, 0));
    r.respTrendColor = uint16_t(BRKITGetInfo(info, RESPINFO_RESPTRENDCOLOR, 0));
    BRKITSaveBaseInfo(info, nullptr);
    r.showArousal = uint16_t(BRKITGetInfo(info, RESPINFO_SHOWAROUSAL, 0));
    r.showPes = uint16_t(BRKITGetInfo(info, RESPINFO_SHOWPES, 0));
    r.showChs = uint16_t(BRKITGetInfo(info, RESPINFO_SHOWCHS, 0));
    r.showInvChs = uint16_t(BRKITGetInfo(info, RESPINFO_SHOWINVCHS, 0));
  }
  // Released while the filters and the wrappers still exist; the object itself is destroyed only
  // at the reset below.
  if (p.control) p.control->Release();
  for (airscan::FilterHandle& f : r.engine.roleFilter) {
    if (f) p.filters.Delete(f);
    f = nullptr;
  }
  // Nothing is written by a window that never had its settings folder.
  WriteSettings(r);
  // The control was built on the ports, and resp wraps the raw handle, so both are destroyed
  // before DeleteInfo frees what they refer to.
  p.control.reset();
  p.resp.reset();
  DeleteInfo(r.respInfo);
}

// ---- the record's handlers ----------------------------------------------------------------------

struct Held {
  // Finds the plug-in of a window and locks its record for as long as the handler's scope lasts.
  // Member order matters: p is declared before lock, whose initialiser reads it. The object tests
  // false when the window has no plug-in, and handlers must check that before using p. SetUp sends
  // WM_SETFONT to its own window, whose font handler makes a second Held on the same thread, so
  // the lock has to allow nesting.
  explicit Held(HWND w) : p(PluginOf(w)), lock(p ? &p->info : nullptr) {}
  Plugin* p;
  RespAnalyLock lock;
  explicit operator bool() const { return p != nullptr; }
};

// The low word of wParam chooses the path: 0 is the settings folder and runs the whole set-up, 1
// the host's ini file, 2 the program folder. A null path changes nothing.
LRESULT OnSetPath(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  const char* path = reinterpret_cast<const char*>(lp);
  if (!h || !path) return 0;
  RespAnalyInfo& r = h.p->info;
  switch (LOWORD(wp)) {
    case 0: SetUp(*h.p, path); break;
    case 1:
      // A path longer than kMaxPath is dropped whole rather than cut, leaving the earlier
      // hostIniPath in place.
      if (std::strlen(path) <= plat::kMaxPath) plat::CopyText932(r.hostIniPath, sizeof r.hostIniPath, path);
      break;
    case 2: SetProgramFolder(r, path); break;
    default: break;
  }
  return 0;
}

LRESULT OnRequest(HWND w, UINT, WPARAM, LPARAM lp) {
  // The notification code to send back is simply lParam; the record stays locked while the host
  // handles it.
  if (Held h(w); h) NotifyHostSendW12(w, static_cast<int>(lp));
  return 0;
}

// Takes only the hypnogram handle, which may be null. Rebind runs first so that the wrappers use
// the new handle, then the scoring record is given the same one. Rebind also replaces the run
// control, so no pointer to the old control may be kept across this message.
LRESULT OnSetHandle(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  if (!h || wp != OPTH_HYPNOGRAM) return 0;
  Plugin& p = *h.p;
  p.info.hypnoHandle = reinterpret_cast<void*>(lp);
  p.Rebind();
  BRKITSetStageTrendHandle(p.Resp(), p.Hypno());
  NotifyHostPostW12(w, OPTN_WANTMONITOR);
  if (p.info.viewPanelAutoOpen) {
    NotifyHostPostW12(w, OPTN_SHOWRESPPANEL);
    // The flag is set together with the notification because OnDisplayToggle relies on it to know
    // whether the panel is already open.
    p.info.respPanelShown = 1;
  }
  return 0;
}

// The caller only borrows this handle: the window still owns it, and a later OPTM_SETPATH 0
// deletes it and makes another.
LRESULT OnGetHandle(HWND w, UINT, WPARAM wp, LPARAM) {
  Held h(w);
  return h && wp == OPTH_RESPDATA ? reinterpret_cast<LRESULT>(h.p->info.respInfo) : 0;
}

void CloseRecord(Plugin& p);

// A recording without result files keeps none until it has a result: events, or changes.
bool HoldsResults(HRESPINFO h) {
  if (BRKITGetInfo(h, RESPINFO_MODIFIED, 0) != 0) return true;
  // These are the values of the Family enum further down: respiration, arousals, limb movements
  // and PES. There is no family 3. One event in one family is enough.
  for (int family : {0, 1, 2, 4})
    if (BRKITGetInfo(h, RESPINFO_INDEXCOUNT, family) > 0) return true;
  return false;
}

// recordState decides how a save is done: 0 means no recording is open, 1 means the result files
// must still be named, 2 means they exist and the library is called without names. A read-only
// recording or a damaged result is left as it is.
void SaveResults(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (!p.Resp() || r.readOnly || r.recordState == 0 || r.resultDamaged) return;
  // Nothing analysed and nothing changed: a close writes no .RSP and no .RTD beside the
  // recording (one in a read-only or archive folder must not gain files).
  if (r.recordState == 1 && !HoldsResults(p.Resp())) return;
  if (r.recordState == 1) BRKITSaveRespData(p.Resp(), r.rspName, r.rtdName);
  else BRKITSaveRespData(p.Resp(), nullptr, nullptr);
  // The state after the save is the library's own answer, held within 0 to 2. An answer of 0
  // becomes 1 because the recording is still open here: a 0 would make CloseRecord return at once
  // and skip the closing, and would block later saves.
  r.recordState = uint16_t(std::clamp<int32_t>(BRKITGetInfo(p.Resp(), RESPINFO_FILESTATE, 0), 0, 2));
  if (r.recordState == 0) r.recordState = 1;
}

// Does nothing when no recording is open, so it can be called freely. Results are saved before the
// data is closed, and the state drops to 0 before the views are brought up to date.
void CloseRecord(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (r.recordState == 0) return;
  if (p.Resp()) {
    SaveResults(p);
    BRKITCloseRespData(p.Resp());
  }
  r.recordState = 0;
  BRKITDeleteTrendBuffer(p.Resp());
  // The control is released but kept, ready for the next recording; only Rebind and the final
  // teardown replace or destroy it.
  if (p.control) p.control->Release();
  r.engine.respCalDone = r.engine.arousalCalDone = r.engine.legCalDone = 0;
  r.graphViewStart = 0;
  RespAnalyUpdateScroll(p);
  if (HWND m = p.Monitor()) {
    for (int panel = 0; panel < 4; ++panel) SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(65, panel), 0);
    SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(95, 0), 0);
  }
  // The close is posted, so the trend window is still there for a while after this returns. The
  // pointer is cleared straight away so that nothing more is sent to it through info.
  if (HWND t = static_cast<HWND>(r.trendWindow)) PostMessageA(t, WM_CLOSE, 0, 0);
  r.trendWindow = nullptr;
  RefreshChannelPanel(p);
  NotifyHostSendW12(p.w, OPTN_PAGEDATAOFF);
  r.trendDataPending = 0;
  RespAnalyRecalcReport(p);
}

LRESULT OnOpenRecord(HWND w, UINT, WPARAM, LPARAM lp) {
  Held h(w);
  const char* path = reinterpret_cast<const char*>(lp);
  if (!h || !path) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  // The open recording is closed before the new path's length is checked, so a path that is too
  // long leaves no recording open. A null path has already returned above and leaves the current
  // one untouched.
  if (r.recordState > 0) CloseRecord(p);
  if (std::strlen(path) > plat::kMaxPath) return 0;  // a path too long for the record is refused
  // CloseRecord clears these too, but it was skipped if nothing was open, so a first recording
  // depends on this line.
  r.engine.respCalDone = r.engine.arousalCalDone = r.engine.legCalDone = 0;
  plat::CopyText932(r.recordPath, sizeof r.recordPath, path);
  RespAnalyOpenResultFiles(p, 0, r.scoreSet, r.recordPath);
  if (r.scoreOption > 0) RefreshScoreSetFlags(p);
  RespAnalyUpdateButtons(p);
  return 0;
}

LRESULT OnCloseRecord(HWND w, UINT, WPARAM, LPARAM) {
  if (Held h(w); h) {
    CloseRecord(*h.p);
    RespDebugClose(*h.p);
    RespAnalyUpdateButtons(*h.p);
  }
  return 0;
}

// Returns 0 when handled and -1 when refused: no scoring record, a read-only recording, an unknown
// wParam, or a null or overlong path. With wParam 0 the answer is 0 even if SaveResults finds
// nothing worth writing.
LRESULT OnSaveResult(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  if (!h || !h.p->Resp() || h.p->info.readOnly) return -1;
  RespAnalyInfo& r = h.p->info;
  if (wp == 0) {
    SaveResults(*h.p);
    return 0;
  }
  const char* path = reinterpret_cast<const char*>(lp);
  if (wp != 1 || !path || std::strlen(path) > plat::kMaxPath) return -1;
  BRKITSaveRespData(h.p->Resp(), path, nullptr);
  // The new name is remembered so that a later save that still has to name its files, in state 1,
  // uses this one.
  plat::CopyText932(r.rspName, sizeof r.rspName, path);
  return 0;
}

void RefreshViews(Plugin& p) { RefreshTargets(p, REFRESH_RESP | REFRESH_PLM | REFRESH_TREND); }

// Total time is epoch length times epoch count: epochs of 30 and a count of 960 give 28,800. The
// product is formed in 64 bits before it is narrowed. Without a hypnogram both figures become 0,
// and the report is recalculated either way.
void HypnoCounts(Plugin& p) {
  RespAnalyInfo& r = p.info;
  r.epochCount = p.Hypno() ? NSLEEPCHARTGetInfo(p.Hypno(), HYPINFO_EPOCHCOUNT, 0) : 0;
  r.totalSeconds = int32_t(int64_t(r.epochTime) * r.epochCount);
  RespAnalyRecalcReport(p);
}

// SetValueItem stores the value in info and returns which follow-up it calls for; this switch then
// passes the change on to the hypnogram, the scoring record, the host or the views. The item is in
// the low word of wParam and the index in the high word.
LRESULT OnSetValue(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  if (!h) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  const int item = LOWORD(wp), index = HIWORD(wp);
  const int32_t v = static_cast<int32_t>(lp);
  switch (SetValueItem(r, item, index, v)) {
    case SetEffect::None: break;
    case SetEffect::DataKindStatus:
      if (v == 2) {
        // Each text has two string ids: the plain one when language is not 0, and the same id plus
        // IDS_ENGLISH when it is 0.
        LoadStringA(g_module, r.language ? IDS_ELECTRODEDATA : IDS_ENGLISH + IDS_ELECTRODEDATA, r.statusText,
                    sizeof r.statusText);
        NotifyHostSendW12(w, OPTN_STATUSERROR);
      } else {
        std::snprintf(r.statusText, sizeof r.statusText, " ");
        NotifyHostSendW12(w, OPTN_STATUSTEXT);
      }
      break;
    case SetEffect::RecStartToHypno:
      if (p.Hypno()) NSLEEPCHARTSetInfo(p.Hypno(), HYPINFO_STARTTIME, index, v);
      break;
    case SetEffect::StartClockToResp: BRKITSetInfo(p.Resp(), RESPINFO_STARTTIME, index, v); break;
    case SetEffect::EpochTimeToResp: BRKITSetInfo(p.Resp(), RESPINFO_EPOCHTIME, 0, v); break;
    case SetEffect::EpochOffsetToHypno:
      if (p.Hypno()) NSLEEPCHARTSetInfo(p.Hypno(), HYPINFO_STARTOFFSET, 0, r.epochOffsetPoints);
      break;
    case SetEffect::ChannelsRematched: {
      const int32_t c = r.engine.roleChannel[airscan::ROLE_POSITION];
      // The range check guards the channel table, as the position role may have no channel, shown
      // by a negative number. The label is copied before MatchRoles runs so that the matching
      // starts from the current label.
      if (c >= 0 && c < kMaxChannels)
        plat::CopyText932(r.engine.roleLabel[airscan::ROLE_POSITION], kLabelSize, r.engine.channels[size_t(c)].label);
      p.run.MatchRoles();
      break;
    }
    case SetEffect::TrendViewChanged:
      // One effect serves two items, so the item number picks the property. The figure sent is the
      // one stored in info, not the raw message value, which keeps the record and info equal.
      BRKITSetInfo(p.Resp(), item == OPTI_VIEWSPAN ? RESPINFO_VIEWMINUTES : RESPINFO_VIEWSTART, 0,
                   item == OPTI_VIEWSPAN ? r.graphViewTime : r.graphViewStart);
      RefreshViews(p);
      break;
    case SetEffect::TimeModeToResp: BRKITSetInfo(p.Resp(), RESPINFO_TIMEMODE, 0, r.timeMode); break;
    case SetEffect::TimeModeSet:
      if (p.Hypno()) NSLEEPCHARTSetInfo(p.Hypno(), HYPINFO_TIMEMODE, 0, r.timeMode);
      BRKITSetInfo(p.Resp(), RESPINFO_TIMEMODE, 0, r.timeMode);
      RefreshTargets(p, REFRESH_RESP | REFRESH_PLM | REFRESH_LOG | REFRESH_TREND);
      break;
    // A changed hypnogram must be attached to the scoring record again and the views redrawn;
    // HypnoCounted below needs only the counts and the report.
    case SetEffect::HypnoChanged:
      BRKITSetStageTrendHandle(p.Resp(), p.Hypno());
      HypnoCounts(p);
      RefreshViews(p);
      break;
    case SetEffect::HypnoCounted: HypnoCounts(p); break;
    case SetEffect::EventRecheck:
      // The stage just scored: the arousals and limb movements of its epoch go as the
      // switches say; not while a run feeds pages, nor on a write-protected recording.
      if (!r.readOnly && !r.runActive && r.engine.runMode == airscan::RUN_IDLE && r.recordState > 0 && p.resp)
        airscan::RespStageRecheck(r.engine, p.Ports(), r.hypnoRangeStart, r.hypnoRangeEnd);
      break;
    case SetEffect::ScoreIndex:
      // Sent before p.Hypno() is read, so a handle the host gives in reply through OnSetHandle is
      // already the one used on the next line.
      NotifyHostSendW12(w, OPTN_WANTHANDLE1);
      BRKITSetStageTrendHandle(p.Resp(), p.Hypno());
      if (r.recordState > 0) HypnoCounts(p);
      RefreshViews(p);
      break;
  }
  return 0;
}

LRESULT OnGetValue(HWND w, UINT, WPARAM wp, LPARAM) {
  Held h(w);
  return h ? GetValueItem(h.p->info, LOWORD(wp), HIWORD(wp)) : 0;
}

LRESULT OnSetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  const char* text = reinterpret_cast<const char*>(lp);
  if (!h || !text) return 0;
  // Patient text is kept by the hypnogram, not by info; with no hypnogram attached it is dropped.
  if (LOWORD(wp) == OPTT_PATIENT) {
    if (h.p->Hypno()) NSLEEPCHARTSetPatientText(h.p->Hypno(), HIWORD(wp), text);
    return 0;
  }
  SetChannelText(h.p->info, LOWORD(wp), HIWORD(wp), text);
  return 0;
}

LRESULT OnGetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  if (!h) return 0;
  // The message carries no length, so the caller's buffer must hold OPT_GETTEXT_SIZE bytes. The
  // result is cut to its low 16 bits.
  return static_cast<uint16_t>(GetChannelText(h.p->info, LOWORD(wp), HIWORD(wp), reinterpret_cast<char*>(lp),
                                              OPT_GETTEXT_SIZE));
}

LRESULT OnRefresh(HWND w, UINT, WPARAM wp, LPARAM) {
  if (Held h(w); h) RespAnalyRefresh(*h.p, int(wp));
  return 0;
}

// Ignored until there is a hypnogram and a sample rate above 0. The position is kept for
// OnGetPosition and then passed unchanged to the three children and the trend window, which share
// one cursor.
LRESULT OnSetPosition(HWND w, UINT, WPARAM, LPARAM lp) {
  Held h(w);
  if (!h || !h.p->Hypno() || h.p->info.engine.sampleRate <= 0) return 0;
  h.p->info.currentPoint = static_cast<int32_t>(lp);
  for (int id : {ID_LOG, ID_RESPGRAPH, ID_PLMGRAPH}) SendTo(h.p->Child(id), RVW_SETCURSOR, 0, lp);
  SendTo(static_cast<HWND>(h.p->info.trendWindow), RVW_SETCURSOR, 0, lp);
  return 0;
}

LRESULT OnGetPosition(HWND w, UINT, WPARAM, LPARAM) {
  Held h(w);
  return h ? h.p->info.currentPoint : -1;
}

LRESULT OnRunEnded(HWND w, UINT, WPARAM, LPARAM) {
  if (Held h(w); h && h.p->control) h.p->control->RunEnded();
  return 0;
}

LRESULT OnSetMonitor(HWND w, UINT, WPARAM wp, LPARAM) {
  Held h(w);
  if (!h) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  // Stored before the rows go out, because the Monitor helper sends to whatever window p.Monitor()
  // gives.
  r.monitorWindow = reinterpret_cast<void*>(wp);
  // Each row is property, index, value. The row 63, 2, 2000 goes out as wParam 0x2003F, with the
  // index in the high word, and lParam 2000. The table is built on every call because several
  // values come from the current settings.
  const int32_t rows[][3] = {{60, 0, r.viewRespPanelPos}, {61, 0, 0}, {62, 0, r.viewPanelMenu},
                             {60, 1, r.viewArousalPanelPos}, {61, 1, 0}, {63, 1, r.viewArousalFixPntTime},
                             {60, 2, r.viewRespPanelPos}, {61, 2, 0}, {63, 2, 2000},
                             {60, 3, r.viewRespPanelPos}, {61, 3, 0}, {60, 4, r.viewRespPanelPos},
                             {61, 4, 0}, {88, 0, 2}, {94, 0, r.showAmpGridSw}, {123, 0, 1}};
  for (const auto& row : rows) Monitor(p, row[0], row[1], row[2]);
  return 0;
}

// ---- the monitor's event panels -----------------------------------------------------------------

enum Family : int { FAMILY_RESP = 0, FAMILY_AROUSAL = 1, FAMILY_PLM = 2, FAMILY_PES = 4 };
using GetData = int32_t(WINAPI*)(HRESPINFO, uint16_t*, int32_t, int32_t);
using SetData = int32_t(WINAPI*)(HRESPINFO, const uint16_t*, int32_t, int32_t);
// Ties a panel number of the monitor to an event family and its pair of library calls, so that
// FillPanel and TakePanel need no code per family. Both compare these objects by address, as in &b
// == &kPes, so the constants below must be passed themselves and never as copies.
struct PanelFamily {
  int panel, family;
  GetData get;
  SetData set;
};
const PanelFamily kResp{0, FAMILY_RESP, BRKITGetRespData, BRKITSetRespData};
const PanelFamily kArousal{1, FAMILY_AROUSAL, BRKITGetArousalData, BRKITSetArousalData};
const PanelFamily kPlm{2, FAMILY_PLM, BRKITGetPLMsData, BRKITSetPLMsData};
const PanelFamily kPes{4, FAMILY_PES, BRKITGetPesData, BRKITSetPesData};

// The scratch array of one page of a panel: (1000 / step) x span codes, 256 bytes spare.
struct PanelPage {
  int32_t seconds = 0, span = 0, step = 0;
  std::vector<uint16_t> codes;
  // Prepares one page and returns false if the step or span is out of range. The caller must have
  // checked that sampleRate is above 0, as it divides here. With a rate of 200, a page start of
  // 6000 is second 30. A step of 100 and a span of 30 give 10 codes a second, so 300, plus 128
  // spare.
  bool Make(Plugin& p, HWND monitor, int32_t pageStart) {
    RespAnalyInfo& r = p.info;
    seconds = pageStart / r.engine.sampleRate;
    // A side effect callers count on: filling or taking a page also moves the current position to
    // that page's first second, even if the checks below then fail.
    r.currentPoint = seconds;
    step = BRKITGetInfo(p.Resp(), RESPINFO_DIVTIME, 0);
    span = static_cast<int32_t>(SendMessageA(monitor, BWM_GETPROPERTY, MAKEWPARAM(BWP_PAGESPAN, 0), 0));
    // A step above 1000 would give no codes per second at all, and the limit of 24 hours on the
    // span bounds the size of the array.
    if (step <= 0 || step > 1000 || span <= 0 || span > 24 * 3600) return false;
    codes.assign(size_t(1000 / step) * size_t(span) + 128, 0);
    return true;
  }
  // Leaves out the 128 spare codes. Valid only after Make returned true; on an empty array the
  // subtraction would wrap round to a huge number.
  size_t Capacity() const { return codes.size() - 128; }
};

// Copies the events of one page from the scoring record to the monitor, for two families at a
// time. The window in wParam is preferred; with 0 the monitor given by OnSetMonitor is used. The
// panel properties are sent before the events.
LRESULT FillPanel(HWND w, LPARAM lp, WPARAM monitorWp, const PanelFamily& a, const PanelFamily& b, bool resp) {
  Held h(w);
  if (!h || h.p->info.engine.sampleRate <= 0) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  HWND monitor = monitorWp ? reinterpret_cast<HWND>(monitorWp) : p.Monitor();
  if (&b == &kPes && !r.pesEnabled) return 0;
  auto prop = [&](int property, int index, int32_t value) {
    SendMessageA(monitor, BWM_SETPROPERTY, MAKEWPARAM(property, index), value);
  };
  if (resp) {
    prop(97, 0, r.respTrendColor), prop(83, 0, 1);
    // Durations are multiplied by 1000 for the monitor, so a setting of 10 is sent as 10,000.
    prop(64, 0, r.engine.cond.apneaDuration * 1000), prop(64, 1, r.engine.cond.arousalMinDur * 1000);
    for (int k = 0; k < 2; ++k) {
      const int32_t c = r.engine.roleChannel[airscan::ROLE_LEGLEFT + k];
      // A role without a channel is negative; the monitor is sent 0 in its place.
      prop(126, k, c >= 0 ? c : 0);
    }
  } else {
    prop(83, 0, 1), prop(64, 0, 500);
  }
  PanelPage page;
  if (!page.Make(p, monitor, static_cast<int32_t>(lp))) return 0;
  for (const PanelFamily* f : {&a, &b}) {
    // One array serves both families, so it is zeroed in between; otherwise codes of the first
    // would show up in the second.
    std::fill(page.codes.begin(), page.codes.end(), uint16_t(0));
    if (f->get(p.Resp(), page.codes.data(), page.seconds, page.span) > 0)
      SendMessageA(monitor, BWM_SETPANELEVENTS, MAKEWPARAM(f->panel, page.step),
                   reinterpret_cast<LPARAM>(page.codes.data()));
  }
  return 0;
}

void RespIndex(Plugin& p) {
  const airscan::RespAutoCondition& k = p.info.engine.cond;
  BRKITCalculateRespIndex(p.Resp(), 0, -1, nullptr, k.hypoSaO2DownLevel, k.hypoSaO2Delay, 0, 0, 0, 0,
                          p.info.engine.secondCursor);
}
void PlmGroup(Plugin& p) {
  const airscan::RespAutoCondition& k = p.info.engine.cond;
  BRKITCalculatePLMsGroup(p.Resp(), k.legGroupCount, k.legMinInterval, k.legMaxInterval);
}
// Without second-by-second records the library is given a null block. With records but no position
// channel nothing is calculated, and the earlier figures stay.
void PositionFigures(Plugin& p) {
  const airscan::RespEngineState& s = p.info.engine;
  const bool records = s.secondCursor >= 1 && !s.secondBlock.empty();
  if (!records) BRKITCalculateRespPosInfo(p.Resp(), nullptr);
  else if (s.roleChannel[airscan::ROLE_POSITION] >= 0) BRKITCalculateRespPosInfo(p.Resp(), s.secondBlock.data());
}

// The way back from FillPanel: events edited on the monitor replace those of the page in the
// scoring record. Both families are stored first, and then only the figures of those actually
// taken are recalculated. The views are refreshed even if nothing was taken.
LRESULT TakePanel(HWND w, WPARAM monitorWp, LPARAM lp, const PanelFamily& a, const PanelFamily& b) {
  Held h(w);
  if (!h || h.p->info.engine.sampleRate <= 0) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  HWND monitor = monitorWp ? reinterpret_cast<HWND>(monitorWp) : p.Monitor();
  PanelPage page;
  // Indexed by family number, whose highest value is 4; entry 3 is never set.
  bool taken[5] = {};
  if (page.Make(p, monitor, static_cast<int32_t>(lp))) {
    const int32_t end = page.seconds + page.span;
    for (const PanelFamily* f : {&a, &b}) {
      // These flags are raised by WindowHost::EventsEdited and last for one take. Respiration and
      // PES have none, so they are always asked for.
      uint16_t* skip = f->family == FAMILY_AROUSAL ? &r.skipArousalTake : f->family == FAMILY_PLM ? &r.skipPlmTake : nullptr;
      if (skip && *skip) {
        *skip = 0;  // the re-check rewrote these events: the monitor's copy is older
        continue;
      }
      // The capacity travels in the high word of wParam, which holds 16 bits. A step of 10 with a
      // span of 900 has room for 90,000 codes, and the monitor is told 65,535.
      const size_t cap = std::min<size_t>(page.Capacity(), 0xFFFF);
      const LRESULT n = SendMessageA(monitor, BWM_GETPANELEVENTS, MAKEWPARAM(f->panel, cap),
                                     reinterpret_cast<LPARAM>(page.codes.data()));
      // With no answer from the monitor the record keeps its events for this page, and the
      // family's figures are not touched.
      if (n <= 0) continue;
      f->set(p.Resp(), page.codes.data(), page.seconds, page.span);
      BRKITSetScoreUpdateInfo(p.Resp(), f->family, end);
      taken[f->family] = true;
    }
    if (taken[FAMILY_RESP]) RespIndex(p);
    if (taken[FAMILY_AROUSAL]) {
      BRKITCalculateArousalIndex(p.Resp());
      BRKITCheckAutoArousalPattern(p.Resp(), 0, 0, r.totalSeconds);
    }
    if (taken[FAMILY_RESP]) {
      PositionFigures(p);
      if (r.pesEnabled) BRKITCheckPesStageResp(p.Resp(), p.Hypno());
    }
    if (taken[FAMILY_PLM]) {
      BRKITCalculatePLMsIndex(p.Resp());
      if (r.engine.cond.plmAutoDetectPattern) {
        // A negative key state means Shift is held down: the pattern check then covers the whole
        // recording, from 0 to totalSeconds, instead of this page alone.
        const bool whole = plat::KeyState(VK_SHIFT) < 0;
        BRKITCheckAutoPLMsPattern(p.Resp(), p.Hypno(), 1, whole ? 0 : page.seconds, whole ? r.totalSeconds : end);
        BRKITRestructSectionPLMs(p.Resp());
      }
      PlmGroup(p);
      // The pattern check may have changed the events just taken, so the host is asked to draw the
      // page again from the record.
      if (r.engine.cond.plmAutoDetectPattern) NotifyHostPostW12(w, OPTN_REFRESHPAGE);
    }
    if (taken[FAMILY_PES]) {
      BRKITCalculatePesIndex(p.Resp());
      BRKITCheckPesStageResp(p.Resp(), p.Hypno());
    }
  }
  if (&a == &kResp) {
    RefreshTargets(p, REFRESH_GRAPHS);
    RespAnalyRecalcReport(p);
  } else if (&b == &kPlm) {
    RefreshTargets(p, REFRESH_GRAPHS);
  } else {
    RefreshTargets(p, REFRESH_LOG | REFRESH_RESP);
  }
  return 0;
}

// Arousals take part in all three panels: as the second family beside respiration, and as the
// first beside limb movements and PES. Each take handler must name the same pair as its fill
// handler.
LRESULT OnFillResp(HWND w, UINT, WPARAM wp, LPARAM lp) { return FillPanel(w, lp, wp, kResp, kArousal, true); }
LRESULT OnFillPlm(HWND w, UINT, WPARAM wp, LPARAM lp) { return FillPanel(w, lp, wp, kArousal, kPlm, false); }
LRESULT OnFillPes(HWND w, UINT, WPARAM wp, LPARAM lp) { return FillPanel(w, lp, wp, kArousal, kPes, false); }
LRESULT OnTakeResp(HWND w, UINT, WPARAM wp, LPARAM lp) { return TakePanel(w, wp, lp, kResp, kArousal); }
LRESULT OnTakePlm(HWND w, UINT, WPARAM wp, LPARAM lp) { return TakePanel(w, wp, lp, kArousal, kPlm); }
LRESULT OnTakePes(HWND w, UINT, WPARAM wp, LPARAM lp) { return TakePanel(w, wp, lp, kArousal, kPes); }

LRESULT DeleteArea(HWND w, WPARAM wp, LPARAM lp, int panel) {
  Held h(w);
  if (!h || h.p->info.engine.sampleRate <= 0) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  HWND monitor = wp ? reinterpret_cast<HWND>(wp) : p.Monitor();
  const int32_t seconds = static_cast<int32_t>(lp) / r.engine.sampleRate;
  // The monitor gives the marked area relative to the page, so the page's first second is added.
  // At a rate of 200, an lParam of 6000 is second 30, and an area from 4 to 9 becomes 34 to 39.
  const int32_t start = static_cast<int32_t>(SendMessageA(monitor, BWM_GETPANELAREA, panel, 0)) + seconds;
  const int32_t end = static_cast<int32_t>(SendMessageA(monitor, BWM_GETPANELAREA, panel, 1)) + seconds;
  HRESPINFO info = p.Resp();
  // Each case deletes the events, recalculates that family's figures from what is left and marks
  // the score as updated up to the end of the area. Here the panel number also serves as the
  // family number.
  switch (panel) {
    case 0: BRKITDeleteRespAreaData(info, start, end), RespIndex(p), BRKITSetScoreUpdateInfo(info, 0, end); break;
    case 1:
      BRKITDeleteArousalAreaData(info, start, end), BRKITCalculateArousalIndex(info);
      BRKITCheckAutoArousalPattern(info, 0, 0, r.totalSeconds), BRKITSetScoreUpdateInfo(info, 1, end);
      break;
    case 2:
      BRKITDeletePLMsAreaData(info, start, end), BRKITCalculatePLMsIndex(info), PlmGroup(p);
      BRKITSetScoreUpdateInfo(info, 2, end);
      break;
    default: BRKITDeletePesAreaData(info, start, end), BRKITCalculatePesIndex(info), BRKITSetScoreUpdateInfo(info, 4, end);
  }
  if (panel != 4) {
    RefreshTargets(p, REFRESH_RESP | REFRESH_LOG);
    RespAnalyRecalcReport(p);
  }
  NotifyHostPostW12(w, OPTN_REFRESHPAGE);
  return 0;
}
LRESULT OnDelResp(HWND w, UINT, WPARAM wp, LPARAM lp) { return DeleteArea(w, wp, lp, 0); }
LRESULT OnDelArousal(HWND w, UINT, WPARAM wp, LPARAM lp) { return DeleteArea(w, wp, lp, 1); }
LRESULT OnDelPlm(HWND w, UINT, WPARAM wp, LPARAM lp) { return DeleteArea(w, wp, lp, 2); }
LRESULT OnDelPes(HWND w, UINT, WPARAM wp, LPARAM lp) { return DeleteArea(w, wp, lp, 4); }

LRESULT OnDisplayToggle(HWND w, UINT, WPARAM wp, LPARAM) {
  Held h(w);
  if (!h) return 0;
  RespAnalyInfo& r = h.p->info;
  // Three cases: panel 0 hides the selected panel; mode 0 selects a panel, and asking again leaves
  // it open; any other mode toggles it. Toggling panel 2 while only panel 1 is open hides 1, shows
  // 2 and sets inputPanelSelect to 2.
  const int mode = LOWORD(wp), panel = HIWORD(wp);
  struct Shown {
    int panel;
    uint16_t* flag;
    int show, hide;
  };
  // The flags are pointers into info, so hide and show below change the stored state directly.
  Shown all[3] = {{1, &r.respPanelShown, OPTN_SHOWRESPPANEL, OPTN_HIDERESPPANEL},
                  {2, &r.plmPanelShown, OPTN_SHOWPLMPANEL, OPTN_HIDEPLMPANEL},
                  {4, &r.pesPanelShown, OPTN_SHOWPESPANEL, OPTN_HIDEPESPANEL}};
  // Gives null for a number not in the table, including the 0 that means no selection; hide and
  // show both accept that.
  auto of = [&](int n) -> Shown* {
    for (Shown& s : all)
      if (s.panel == n) return &s;
    return nullptr;
  };
  auto hide = [&](Shown* s) {
    // The flag is tested first so that the host is notified only when the state really changes.
    if (s && *s->flag) NotifyHostPostW12(w, s->hide), *s->flag = 0;
  };
  auto show = [&](Shown* s) {
    if (s && !*s->flag) NotifyHostPostW12(w, s->show), *s->flag = 1;
  };
  Shown* p = of(panel);
  if (panel == 0) {
    hide(of(r.inputPanelSelect));
    r.inputPanelSelect = 0;
  } else if (p && mode == 0) {
    if (r.inputPanelSelect != panel) hide(of(r.inputPanelSelect));
    show(p);
    r.inputPanelSelect = uint16_t(panel);
  } else if (p) {
    if (*p->flag) {
      hide(p);
      r.inputPanelSelect = 0;
    } else {
      // Opening panel 1 hides panel 2; opening 2 or 4 hides panel 1.
      hide(of(panel == 1 ? 2 : 1));
      show(p);
      r.inputPanelSelect = uint16_t(panel);
    }
  }
  RefreshChannelPanel(*h.p);
  return 0;
}

// ---- the page feed --------------------------------------------------------------------------

LRESULT OnPageWave(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  const auto* samples = reinterpret_cast<const int16_t*>(lp);
  if (!h || !samples || !h.p->control) return 0;
  Plugin& p = *h.p;
  RespAnalyInfo& r = p.info;
  const int rate = HIWORD(wp);
  // The message carries a rate but no sample count, so the count is page time times rate: 30 at
  // 200 makes 6000, and the caller's buffer must hold that many. The product is 64 bits wide so
  // that it cannot overflow before the limit below is applied, and that limit makes the later
  // narrowing to 32 bits lossless.
  const int64_t n = int64_t(r.pageTime) * rate;
  if (n <= 0 || n > 16 * 1024 * 1024) return 0;
  // The engine reduces the page for the trend traces too (their points, then its records).
  p.control->PageWave(uint32_t(wp), samples, int32_t(n));
  return 0;
}

LRESULT OnPageDone(HWND w, UINT, WPARAM, LPARAM lp) {
  Held h(w);
  if (!h || !h.p->control) return 0;
  h.p->control->PageDone(static_cast<int32_t>(lp));
  // During a run the debug window is left alone; it follows only pages that arrive outside one.
  if (!h.p->info.runActive) RespDebugRefresh(*h.p);
  return 0;
}

LRESULT OnStatusText(HWND w, UINT, WPARAM, LPARAM lp) {
  Held h(w);
  if (!h) return 0;
  // As with OnGetText, no length is passed: the caller's buffer must hold OPT_STATUSTEXT_SIZE
  // bytes.
  return static_cast<uint16_t>(CopyStatusText(h.p->info, reinterpret_cast<char*>(lp), OPT_STATUSTEXT_SIZE));
}

LRESULT OnNull(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return PlugIgnoreMessage(w, msg, wp, lp); }

// ---- window messages ------------------------------------------------------------------------

LRESULT OnSize(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Sizes that arrive before SetUp has made the children are not laid out here.
  if (Held h(w); h && h.p->info.childrenMade) {
    RespAnalyLayout(*h.p, static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp)));
    RespAnalyUpdateButtons(*h.p);
  }
  return DefWindowProcA(w, msg, wp, lp), 0;
}

// After the skeleton has stored the font: the panel's line height follows it.
void OnFont(HWND w, HFONT font) {
  Held h(w);
  if (!h) return;
  TEXTMETRICA tm{};
  if (winskel::FontMetrics(nullptr, font, &tm)) h.p->info.lineHeight = tm.tmHeight + 4;
}

LRESULT OnTimer(HWND w, UINT, WPARAM wp, LPARAM) {
  Held h(w);
  if (h && wp == kPageTimer && h.p->control) h.p->control->Timer();
  return 0;
}

LRESULT OnHScroll(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  HWND bar = reinterpret_cast<HWND>(lp);
  if (!h || !bar || GetDlgCtrlID(bar) != ID_SCROLL) return 0;
  // ScrollCode returns two separate decisions, so the view may follow without the bar being moved,
  // or the other way round. The bar's present position is the starting point for relative moves.
  const ScrollMove m = ScrollCode(LOWORD(wp), HIWORD(wp), GetScrollPos(bar, SB_CTL));
  if (m.apply) RespAnalyScrollTo(*h.p, m.position);
  if (m.moveBar) SetScrollPos(bar, SB_CTL, m.position, TRUE);
  return 0;
}

// The window's own bar (a window lower than its layout): lines of the font's height, pages of
// the client.
LRESULT OnVScroll(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  // lParam is 0 only when the message comes from the window's own bar; a scroll bar control passes
  // its handle there.
  if (!h || lp || !h.p->info.childrenMade) return 0;
  // The line step is at least 8, which covers the time before a font has set lineHeight. The
  // layout is redone only if the call reports a move.
  if (!winskel::ScrollPaneBar(w, wp, std::max<int>(h.p->info.lineHeight, 8))) return 0;
  RECT rc;
  GetClientRect(w, &rc);
  RespAnalyLayout(*h.p, rc.right, rc.bottom);
  return 0;
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM lp) {
  Held h(w);
  // The DDE side sees each command first; only those it does not claim reach the children's
  // handler.
  if (h && !RespDdeCommand(*h.p, LOWORD(wp))) OnChildNotify(*h.p, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
  return 0;
}

// Declared ahead because of a circle: kRows needs this function, kAnaly needs kRows, and the
// function's body needs kAnaly.
LRESULT OnDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp);

const PlugMessageRow kRows[] = {
    {WM_DESTROY, WM_DESTROY, OnDestroy},
    {WM_HSCROLL, WM_HSCROLL, OnHScroll},
    {WM_VSCROLL, WM_VSCROLL, OnVScroll},
    {OPTM_FILLRESPPANEL, OPTM_FILLRESPPANEL, OnFillResp},
    {OPTM_TAKERESPPANEL, OPTM_TAKERESPPANEL, OnTakeResp},
    {OPTM_FILLPLMPANEL, OPTM_FILLPLMPANEL, OnFillPlm},
    {OPTM_TAKEPLMPANEL, OPTM_TAKEPLMPANEL, OnTakePlm},
    {OPTM_FILLPESPANEL, OPTM_FILLPESPANEL, OnFillPes},
    {OPTM_TAKEPESPANEL, OPTM_TAKEPESPANEL, OnTakePes},
    {OPTM_DISPLAYTOGGLE, OPTM_DISPLAYTOGGLE, OnDisplayToggle},
    {OPTM_DELRESPAREA, OPTM_DELRESPAREA, OnDelResp},
    {OPTM_DELAROUSALAREA, OPTM_DELAROUSALAREA, OnDelArousal},
    {OPTM_DELPLMAREA, OPTM_DELPLMAREA, OnDelPlm},
    {OPTM_DELSNOREAREA, OPTM_DELSNOREAREA, PlugIgnoreMessage},
    {OPTM_DELPESAREA, OPTM_DELPESAREA, OnDelPes},
};

void Attached(HWND w) {
  if (Held h(w); h) {
    h.p->info.hostWindow = PlugHost(w);
    h.p->info.controlId = PlugControlId(w);
  }
  NotifyHostPostW12(w, OPTN_ATTACHED);
}

// The skeleton's record; the plug-in behind it is made at WM_CREATE.
void* MakeRecord() {
  // Value-initialised, so plugin is null until WM_CREATE fills it and PluginOf gives null until
  // then. A failed allocation returns null instead of throwing into the window code.
  auto* r = new (std::nothrow) AirscanRecord{};
  return r;
}
void FreeRecord(void* v) {
  auto* r = static_cast<AirscanRecord*>(v);
  if (!r) return;
  // The record owns the plug-in; deleting a null one is allowed, so a window whose plug-in was
  // never made is covered.
  delete r->plugin;
  delete r;
}

const PlugClass kAnaly{.rows = kRows, .rowCount = std::size(kRows),
                       .record = PlugRecordSpec{sizeof(AirscanRecord), MakeRecord, FreeRecord}, .onAttach = Attached,
                       .onFont = OnFont,
                       .protocol = {.size = OnSize, .paint = plugsupport::PlugPaintNothing, .command = OnCommand,
                                    .timer = OnTimer, .setPath = OnSetPath, .request = OnRequest,
                                    .setHandle = OnSetHandle, .getHandle = OnGetHandle, .openRecord = OnOpenRecord,
                                    .closeRecord = OnCloseRecord, .saveResult = OnSaveResult, .setValue = OnSetValue,
                                    .getValue = OnGetValue, .setText = OnSetText, .getText = OnGetText,
                                    .refresh = OnRefresh, .setPosition = OnSetPosition, .getPosition = OnGetPosition,
                                    .runEnded = OnRunEnded, .setMonitor = OnSetMonitor, .pageDone = OnPageDone,
                                    .pageMarks = OnNull, .pageWave = OnPageWave, .statusText = OnStatusText}};

LRESULT OnDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Held lives only for this statement, so the lock inside the plug-in's info is released before
  // the skeleton handles the message and may free the record holding it.
  if (Held h(w); h) SaveSettingsAndFree(*h.p);
  return PlugBaseDispatch(kAnaly, w, msg, wp, lp);
}

LRESULT CALLBACK RespAnalyWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    // The skeleton must see WM_CREATE first, as its record has to exist before the plug-in can be
    // hung on it.
    const LRESULT made = PlugBaseDispatch(kAnaly, w, msg, wp, lp);
    // The record behind the skeleton's: made here, so that a failed allocation leaves the
    // window inert rather than unmade.
    if (auto* r = PlugRecordAs<AirscanRecord>(w)) {
      NSLEEPCHARTGetVersion();
      r->plugin = new (std::nothrow) Plugin(w);
    }
    return made;
  }
  return PlugDispatch(kAnaly, w, msg, wp, lp);
}

void Register(HINSTANCE instance, const char* name, WNDPROC proc, HBRUSH background, const char* menu) {
  WNDCLASSA wc{};
  wc.style = kClassStyle;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kWindowExtra;  // the protocol's places, each long 8 bytes wide here
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

HINSTANCE Module() { return g_module; }

// Null both for a window without a record and for one whose plug-in is not made; Held turns that
// into its false state.
Plugin* PluginOf(HWND w) {
  auto* r = PlugRecordAs<AirscanRecord>(w);
  return r ? r->plugin : nullptr;
}

// Rebuilds everything that wraps the two raw handles, and must be called whenever either of them
// changes. The old control is released before the objects it works on are replaced, and the new
// one is made last so that Ports() sees the new resp and hypno.
void Plugin::Rebind() {
  if (control) control->Release();
  resp = std::make_unique<airscan::BreathKitRecord>(Resp());
  resp->SetHypnogram(Hypno());
  hypno = Hypno() ? std::make_unique<airscan::SleepChartHypno>(Hypno()) : nullptr;
  control = std::make_unique<RunControl>(info, run, Ports());
}

void WindowHost::Send(int32_t request) { NotifyHostSendW12(p_.w, request); }
// Posted to the plug-in's own window, so the command reaches OnCommand later, after the caller has
// returned, with notification code 0 and no child window.
void WindowHost::PostCommand(int32_t command) { PostMessageA(p_.w, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
void WindowHost::EventsEdited(int32_t family) {
  // The record now holds newer events than the monitor. The flag makes the next TakePanel skip
  // this family once; without it the monitor's older copy would overwrite the edit.
  if (family & airscan::EDITED_AROUSALS) p_.info.skipArousalTake = 1;
  if (family & airscan::EDITED_PLMS) p_.info.skipPlmTake = 1;
  RefreshTargets(p_, REFRESH_RESP | REFRESH_LOG);
  RespAnalyRecalcReport(p_);
}

}  // namespace airscan_plug

extern "C" uint16_t WINAPI NOptionGetVersion() { return airscan_plug::kVersion; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  using namespace airscan_plug;
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // A system colour used as a class background has to be given as its index plus 1.
    Register(instance, kClassName, RespAnalyWndProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    RegisterTrendWindow(instance);
    RegisterTrendGrid(instance);
    BRKITGetVersion();
  } else if (reason == DLL_PROCESS_DETACH) {
    // Windows does not remove a DLL's window classes when the DLL is unloaded, so they are
    // unregistered here; a class left behind would point to a window procedure that is gone.
    UnregisterClassA(kClassName, instance);
    UnregisterTrendWindow(instance);
    UnregisterTrendGrid(instance);
  }
  return TRUE;
}
