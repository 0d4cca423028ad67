// SLEEPSCORER: the manual hypnogram plug-in. Its window NVIEWHYPNOLOG keeps the scores of the
// open recording (scorebook.h), shows the current one in SLEEPCHART's stage panel, score log
// and hypnogram, and scores the current epoch from the viewer's keypad.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/winskel/panescroll.h"
#include "plugins/plugbase/plugskeleton.h"
#include "plugins/sleepscorer/reportprint.h"
#include "plugins/sleepscorer/scorebook.h"
#include "plugins/sleepscorer/scoredialogs.h"
#include "plugins/sleepscorer/scorerlayout.h"
#include "plugins/sleepscorer/scorerwindow.h"
#include "paneutil.h"
#include "sleepchart.h"
#include "widgetry.h"

using namespace plugbase;
using namespace sleepscorer;

namespace {

// DllMain registers and unregisters the window class under this name, and the viewer test finds
// the plug-in's window by the same text, so the spelling has to stay.
constexpr char kClassName[] = "NVIEWHYPNOLOG";
// Works as a one-shot: OnOpenRecord starts it, the first tick in OnTimer kills it, and
// FreeOnDestroy kills it if the window goes earlier.
constexpr UINT_PTR kTimerLastEpoch = 801;

// The handlers test the result for null before they use it, since a message can arrive while the
// window has no record.
HypnoLogInfo* Info(HWND w) { return PlugRecordAs<HypnoLogInfo>(w); }
HWND Child(HWND w, int id) { return GetDlgItem(w, id); }
HHYPINFO Current(HypnoLogInfo* r) { return CurrentRecord(r->book); }

// Takes void* so that it fits the untyped callback in ScoreHost, through which the score book
// sends requests without handling window types itself.
void SendRequest(void* w, int code) { NotifyHostSendW12(static_cast<HWND>(w), code); }
ScoreHost HostOf(HWND w) { return ScoreHost{w, SendRequest}; }

void Redraw(HWND w, int id, WPARAM kind = 0) { SendMessageA(Child(w, id), HYPM_REFRESH, kind, 0); }

// Must run after each change of openState, writeProtect, readOnly or the current slot, because
// buttons and text are set from those fields only here. Write protection wins over read-only when
// both are set.
void UpdateStatus(HWND w, HypnoLogInfo* r) {
  const BOOL open = r->book.openState != kScoreNone;
  for (int id : {kReport, kImport, kExport, kSlotBtn}) EnableWindow(Child(w, id), open);
  EnableWindow(Child(w, kNew), open && !r->book.writeProtect);
  HWND status = Child(w, kStatus);
  // "read only", "writing forbidden", "editable"
  const char* text = "修正可能";
  COLORREF colour = RGB(0, 0, 0);
  if (r->book.writeProtect) text = "読み出し専用", colour = RGB(0, 0, 255);
  else if (r->book.readOnly) text = "書き込み禁止", colour = RGB(255, 0, 0);
  SendMessageA(status, CST_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour));
  SetWindowTextA(status, text);
  // The slot index counts from zero and the button from one: slot 0 shows "1".
  if (r->book.multiScore) {
    char n[8];
    std::snprintf(n, sizeof n, "%i", r->book.current + 1);
    SetWindowTextA(Child(w, kSlotBtn), n);
  }
}

// Hands the record to the three views again before redrawing, because the current slot may be
// another one by now. A null record is passed on as well, so that no view keeps a former one.
void RefreshChildren(HWND w, HypnoLogInfo* r, WPARAM kind = 0) {
  HHYPINFO h = Current(r);
  if (h) NSLEEPCHARTSetInfo(h, HYPINFO_SHOWUPDATEMARK, 0, r->set.showUpdateMark);
  for (int id : {kPanel, kLog, kGraph}) {
    SendMessageA(Child(w, id), HYPM_SETINFO, 0, reinterpret_cast<LPARAM>(h));
    Redraw(w, id, kind);
  }
  UpdateStatus(w, r);
}

// Measures twice. The first client height decides whether the window needs its own bar; showing
// the bar takes width, so the client is read again before the places are computed. Called again
// after each change of size, scroll position, splitter share or record.
void Layout(HWND w, HypnoLogInfo* r) {
  RECT rc;
  GetClientRect(w, &rc);
  HHYPINFO h = Current(r);
  const int strip = h ? NSLEEPCHARTGetInfo(h, HYPINFO_PANELSTRIP, 0) : 20;
  // A line height of 4 or less counts as not yet known, and 20 pixels stand in for it.
  const int line = r->base.lineHeight > 4 ? r->base.lineHeight : 20, screen = GetSystemMetrics(SM_CYSCREEN);
  // A window lower than the layout needs lays its children out at that height and scrolls them
  // with its own bar (the bar takes its width from the client; the height stays).
  const int need = ScorerMinHeight(rc.bottom, line, screen, r->set, r->book.writeProtect != 0);
  const bool scroll = rc.bottom > 0 && rc.bottom < need;
  // The range ends at need - 1 and a page is the client height, so the last position is need minus
  // the client height. With need 500 and a client of 300 the range is 0 to 499 and the position
  // reaches 200. Without scrolling both are zero.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, scroll ? need - 1 : 0, UINT(scroll ? rc.bottom : 0), 0, 0};
  SetScrollInfo(w, SB_VERT, &si, FALSE);
  ShowScrollBar(w, SB_VERT, scroll);
  GetClientRect(w, &rc);
  // top is how many pixels the children move up. The clamp keeps it within the present overhang,
  // which shrinks when the window grows.
  const int top = scroll ? std::clamp<int>(GetScrollPos(w, SB_VERT), 0, std::max<int>(need - rc.bottom, 0)) : 0;
  if (scroll) SetScrollPos(w, SB_VERT, top, TRUE);
  const ScorerGeometry g = ComputeLayout(rc.right, scroll ? need : rc.bottom, line, screen, r->set,
                                         r->book.writeProtect != 0, r->book.multiScore != 0, strip);
  if (h) NSLEEPCHARTSetInfo(h, HYPINFO_COMPACTPANEL, 0, g.compact ? 1 : 0);
  for (const ScorerPlace& p : g.places) {
    HWND c = Child(w, p.id);
    // A child that could not be created is skipped; the others still get their places.
    if (!c) continue;
    // A hidden child keeps its old rectangle, as only shown ones are moved.
    if (p.shown) MoveWindow(c, p.x, p.y - top, p.cx, p.cy, TRUE);
    ShowWindow(c, p.shown ? SW_SHOW : SW_HIDE);
  }
  SendMessageA(Child(w, kVBar), CBD_SETLIMITS, 0, MAKELPARAM(g.vMin, g.vMax));
  // The geometry counts from the top of the full layout, but the splitter moves in client
  // coordinates, so the scrolled part is taken off. OnCommand adds it back when the splitter is
  // dropped. The vertical border needs no shift, as only rows scroll.
  SendMessageA(Child(w, kHBar), CBD_SETLIMITS, 0, MAKELPARAM(g.hMin - top, g.hMax - top));
}

// Turns a zero-based epoch into a sample position: with offset 0, 200 samples a second and 30 s
// epochs, epoch 10 starts at sample 60000. The sum is made in 64 bits and checked against the
// recording before it is narrowed. An epoch outside the recording gives a beep and no request.
void JumpToEpoch(HWND w, HypnoLogInfo* r, int32_t e) {
  const int64_t p = int64_t(r->book.epochOffset) + int64_t(r->book.rate) * r->book.epochTime * e;
  if (p >= r->book.totalPoints || p < 0) {
    MessageBeep(0);
    return;
  }
  // Stored before the request is posted, because OnGetPosition answers from this field when the
  // host asks where to go.
  r->jumpPosition = static_cast<int32_t>(p);
  NotifyHostPostW12(w, OPTN_JUMPTOTIME);
}

// After a failed automatic write the score stays in memory; the user learns it from a beep and
// the status field, and can save again.
void AutoUpdate(HWND w, HypnoLogInfo* r, int32_t epoch) {
  if (!AutoUpdateScore(r->book, r->set.autoUpdateFile != 0, epoch)) {
    MessageBeep(MB_ICONHAND);
    // This text stands only until the next UpdateStatus, which writes the status field anew.
    SetWindowTextA(Child(w, kStatus), "保存できません");  // "cannot be saved"
  }
}

// The viewer's shared fonts by index: larger ones on screens taller than 768 pixels.
struct ScorerFonts { int window, panel, buttons, log; };
ScorerFonts FontsForScreen() {
  return GetSystemMetrics(SM_CYSCREEN) > 768 ? ScorerFonts{0, 1, 0, 14} : ScorerFonts{14, 0, 14, 13};
}
HFONT SharedFont(int n) { return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, n)); }

// The 10 by 10 size is a placeholder until Layout runs. The slot button is created without
// WS_VISIBLE, so it stays hidden unless Layout shows it.
void CreateChildren(HWND w, HypnoLogInfo* r) {
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  struct Row { int id; const char* cls; const char* text; DWORD style; };
  const DWORD btn = WS_CHILD | WS_VISIBLE | 0x41A0;
  const Row rows[] = {
      {kVBar, WIDGETRY_VBORDER, "", WS_CHILD | WS_VISIBLE},
      {kPanel, HYPCLASS_STAGEPANEL, "Control Panel", WS_CHILD | WS_VISIBLE | 0x41A3},
      {kHBar, WIDGETRY_HBORDER, "", WS_CHILD | WS_VISIBLE},
      {kLog, HYPCLASS_SCORELOG, "ScoreLog", WS_CHILD | WS_VISIBLE | WS_BORDER | 2},
      {kGraph, HYPCLASS_HYPNOGRAPH, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | 1},
      {kNew, WIDGETRY_TEXTBTN, "New", btn}, {kSetup, WIDGETRY_TEXTBTN, "Setup", btn},
      {kHelp, WIDGETRY_TEXTBTN, "?", btn}, {kVer, WIDGETRY_TEXTBTN, "Ver", btn},
      {kImport, WIDGETRY_TEXTBTN, "Import", btn}, {kReport, WIDGETRY_TEXTBTN, "Report", btn},
      {kExport, WIDGETRY_TEXTBTN, "Export", btn},
      {kStatus, WIDGETRY_STATIC, "Write Protected", WS_CHILD | WS_VISIBLE | 0xA0},
      {kSlotBtn, WIDGETRY_TEXTBTN, "1", WS_CHILD | 0x41A0},
  };
  const ScorerFonts fonts = FontsForScreen();
  for (const Row& row : rows) {
    HWND c = CreateWindowExA(0, row.cls, row.text, row.style, 0, 0, 10, 10, w,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), inst, nullptr);
    if (!c) continue;
    if (!std::strcmp(row.cls, WIDGETRY_TEXTBTN)) {
      SendMessageA(c, CBTN_SETFACECOLOR, 0, RGB(160, 200, 240));
      SendMessageA(c, CBTN_SETFACECOLOR, 1, RGB(255, 255, 0));
    }
    if (row.id == kPanel || row.id == kLog || row.id == kGraph) {
      // The views borrow this pointer, so the slots must be filled before the children are
      // created, and Free destroys the views before it deletes the records.
      SendMessageA(c, HYPM_SETINFO, 0, reinterpret_cast<LPARAM>(Current(r)));
      SendMessageA(c, HYPM_SETOWNER, reinterpret_cast<WPARAM>(w), 0);
    }
    // The status field shows Japanese: it keeps its own font, the shared ones are Western faces.
    const int font = row.id == kPanel ? fonts.panel : row.id == kLog ? fonts.log : fonts.buttons;
    if (row.id != kGraph && row.id != kStatus) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(font)), 0);
  }
  SendMessageA(Child(w, kStatus), CST_SETTEXTCOLOR, 0, RGB(255, 0, 0));
}

void Initialise(HWND w, HypnoLogInfo* r, const char* folder) {
  // Stands before the guard, so the font is set on every call, while the rest of the set-up is
  // done once.
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(FontsForScreen().window)), 0);
  // The 16 spare characters hold the settings file names: the longest built here, SCORELOAD.INF,
  // takes 14 with its terminator. The names are appended directly, so the folder has to end in a
  // backslash.
  if (r->initialised || !folder || std::strlen(folder) + 16 >= kPathSize) return;
  std::strcpy(r->settingsFolder, folder);
  auto build = [&](char* out, const char* name) { std::snprintf(out, kPathSize, "%s%s", folder, name); };
  auto restore = [&](const char* path, const char* name) {
    // A file that exists is the user's own and is kept; only a missing one is copied from the
    // DEFAULT subfolder. A failed copy is passed over.
    if (plat::FileExists(path)) return;
    char factory[kPathSize];
    std::snprintf(factory, sizeof factory, "%sDEFAULT\\%s", folder, name);
    CopyFileA(factory, path, TRUE);
  };
  build(r->hypnoLogIni, "HYPNOLOG.INI");
  build(r->nhypview, "NHYPVIEW.INF");
  build(r->hypnoOptIni, "HYPNOOPT.INI");
  build(r->scoreLoadInf, "SCORELOAD.INF");
  restore(r->hypnoLogIni, "HYPNOLOG.INI");
  restore(r->nhypview, "NHYPVIEW.INF");
  ScoreBook& b = r->book;
  // Read ahead of the other settings because it decides how many standards are prepared and how
  // many records are created below.
  b.multiScore = ReadMultiScore(r->hypnoOptIni) ? 1 : 0;
  // With a single score, entry 0 is the one standard that is set. In multi-score mode the loop
  // below writes over it.
  std::strcpy(b.standardPaths[0], r->nhypview);
  if (b.multiScore) {
    for (int t = 0; t < kStandards; ++t) {
      build(b.standardPaths[t], StandardFile(t));
      restore(b.standardPaths[t], StandardFile(t));
      // Tested after the restore, so a standard is marked present if it was there already or its
      // factory copy arrived.
      b.standardFlags[t] = plat::FileExists(b.standardPaths[t]) ? 1 : 0;
    }
  }
  // Follows the restore, so that a new settings folder is read with the factory values in place.
  ReadScorerSettings(r->set, r->hypnoLogIni, r->scoreLoadInf);
  b.epochTime = r->set.epochTime;
  b.initScoreType = r->set.initScoreType;
  b.nonScoreSpt = r->set.nonScoreSpt;
  b.writeMaskOff = r->set.writeMaskOff;
  // A single-score set-up gets a record in slot 0 alone. CreateChildren hands the current record
  // to the views, so this loop has to come first.
  for (int i = 0; i < (b.multiScore ? kSlots : 1); ++i) b.slots[i] = NSLEEPCHARTCreateInfo(w, r->nhypview);
  CreateChildren(w, r);
  ReportSetLayoutFile(r->hypnoLogIni);
  // Set before the host is notified: a sent request can be answered while it is still running, and
  // OnOpenRecord and OnSize ignore everything until this flag is true.
  r->initialised = true;
  // Posted, so the host handles it after this call has returned; the request for the settings is
  // sent and is dealt with before the next line.
  NotifyHostPostW12(w, OPTN_OFFERHANDLE1);
  NotifyHostSendW12(w, OPTN_WANTSETTINGS);
  // Sizes that arrived before the flag was set were ignored by OnSize, so the first layout is made
  // here.
  Layout(w, r);
  UpdateStatus(w, r);
}

// WM_DESTROY: the windows that borrow the records go first, then the records.
void Free(HWND w, HypnoLogInfo* r) {
  for (int id : {kPanel, kLog, kGraph}) {
    HWND c = Child(w, id);
    if (c) DestroyWindow(c);
  }
  for (HHYPINFO& h : r->book.slots)
    if (h) h = NSLEEPCHARTDeleteInfo(h);
  // The settings paths are built in Initialise; a window that never got its folder has nowhere to
  // write and no settings that were read.
  if (r->initialised) {
    // The host can change the epoch length in the book through OPTI_EPOCHTIME, so the book's value
    // is taken back into the settings before they are written.
    r->set.epochTime = r->book.epochTime;
    WriteScorerSettings(r->set, r->hypnoLogIni, r->scoreLoadInf);
  }
}

// ---- host messages ----------------------------------------------------------------------

LRESULT OnSetPath(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  const char* path = reinterpret_cast<const char*>(lp);
  if (!r || !path) return 0;
  // wParam selects the path: 0 is the settings folder and starts the plug-in, 1 the host's
  // settings file, 2 the program folder, stored with a backslash added. Paths too long for their
  // buffer are ignored.
  if (wp == 0) Initialise(w, r, path);
  else if (wp == 1 && std::strlen(path) < kPathSize) std::strcpy(r->hostIni, path);
  else if (wp == 2 && std::strlen(path) + 1 < kPathSize) std::snprintf(r->programFolder, kPathSize, "%s\\", path);
  return 0;
}

LRESULT OnRequest(HWND w, UINT, WPARAM, LPARAM lp) {
  if (Info(w)) NotifyHostPostW12(w, static_cast<int>(lp));
  return 0;
}

LRESULT OnGetHandle(HWND w, UINT, WPARAM wp, LPARAM) {
  HypnoLogInfo* r = Info(w);
  // The caller only borrows the record. It may be a different one after a change of slot, and it
  // is deleted when this window is destroyed.
  return r && wp == OPTH_HYPNOGRAM ? reinterpret_cast<LRESULT>(Current(r)) : 0;
}

LRESULT OnOpenRecord(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  // The records that a recording is opened into exist only after Initialise.
  if (!r || !r->initialised) return 0;
  OpenRecording(r->book, static_cast<int32_t>(wp), reinterpret_cast<const char*>(lp), HostOf(w));
  // The move to the last scored epoch is left to the timer, so it happens after this handler has
  // returned. Other open states start no timer.
  if (r->book.openState == kScoreOpened) SetTimer(w, kTimerLastEpoch, 500, nullptr);
  // The views get the record before the requests go out, because the host may answer at once
  // through OnSetValue, which redraws the graph.
  for (int id : {kPanel, kLog, kGraph}) SendMessageA(Child(w, id), HYPM_SETINFO, 0, reinterpret_cast<LPARAM>(Current(r)));
  NotifyHostSendW12(w, OPTN_VIEWSPAN);
  NotifyHostSendW12(w, OPTN_EPOCHTIME);
  if (r->book.multiScore) NotifyHostSendW12(w, OPTN_SCORESELECT);
  RefreshChildren(w, r);
  // The panel strip comes from the record and the rows depend on write protection, both of which
  // may differ from the recording before.
  Layout(w, r);
  return 0;
}

LRESULT OnCloseRecord(HWND w, UINT, WPARAM, LPARAM) {
  HypnoLogInfo* r = Info(w);
  if (!r) return 0;
  CloseRecording(r->book);
  RefreshChildren(w, r);
  return 0;
}

LRESULT OnSaveResult(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  if (!r || !Current(r)) return -1;
  const int32_t result = SaveResult(r->book, static_cast<int>(wp), reinterpret_cast<const char*>(lp), HostOf(w));
  if (result == 0) RefreshChildren(w, r);
  UpdateStatus(w, r);
  return result;
}

// The low word of wParam names the item and the high word an index within it, here used for the
// six parts of the recording's start.
LRESULT OnSetValue(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  if (!r) return 0;
  ScoreBook& b = r->book;
  HHYPINFO h = Current(r);
  const int item = LOWORD(wp), index = HIWORD(wp);
  const int32_t v = static_cast<int32_t>(lp);
  switch (item) {
    case OPTI_SAMPLERATE: b.rate = v; break;
    case OPTI_TOTALPOINTS: b.totalPoints = v; break;
    case OPTI_RECSTART: if (index < 6) b.recStart[index] = v; break;
    case OPTI_PRIVATEMASK: r->privateMask = static_cast<int16_t>(v); break;
    case OPTI_EPOCHTIME: b.epochTime = v; break;
    case OPTI_EPOCHOFFSET:
      // The offset arrives in seconds and is kept in samples: 10 s at 200 samples a second become
      // 2000. The sample rate must therefore be set first, and a later change of rate does not
      // convert the stored offset.
      b.epochOffset = v * b.rate;
      if (h) NSLEEPCHARTSetInfo(h, HYPINFO_STARTOFFSET, 0, b.epochOffset);
      break;
    case OPTI_VIEWSPAN:
    case OPTI_VIEWSTART:
      if (h && b.epochTime > 0) {
        // The host gives the view in seconds and the record holds whole epochs, rounded down: 3600
        // s in 30 s epochs are 120. The test above keeps a zero epoch length out of the division.
        NSLEEPCHARTSetInfo(h, item == OPTI_VIEWSPAN ? HYPINFO_VIEWEPOCH : HYPINFO_VIEWSTART, 0, v / b.epochTime);
        Redraw(w, kGraph);
      }
      break;
    case OPTI_TIMEMODE:
      // Kept here as well as in the record, because OnSetPosition writes it into whichever record
      // is current by then.
      r->timeMode = static_cast<int16_t>(v);
      if (h) NSLEEPCHARTSetInfo(h, HYPINFO_TIMEMODE, 0, v);
      Redraw(w, kGraph);
      break;
    case OPTI_TIMEMODESET: Redraw(w, kGraph); Redraw(w, kLog); break;
    case OPTI_READONLY:
      b.writeProtect = v ? 1 : 0;
      UpdateStatus(w, r);
      break;
  }
  return 0;
}

// Answers in the units OnSetValue takes, so samples and epochs are turned back into seconds: an
// offset of 2000 samples at 200 a second is returned as 10.
LRESULT OnGetValue(HWND w, UINT, WPARAM wp, LPARAM) {
  HypnoLogInfo* r = Info(w);
  if (!r) return 0;
  const ScoreBook& b = r->book;
  HHYPINFO h = Current(r);
  const int index = HIWORD(wp);
  switch (LOWORD(wp)) {
    case OPTI_SAMPLERATE: return b.rate;
    case OPTI_TOTALPOINTS: return b.totalPoints;
    case OPTI_RECSTART: return index < 6 ? b.recStart[index] : 0;
    case OPTI_EPOCHTIME: return b.epochTime;
    case OPTI_EPOCHOFFSET: return b.rate > 0 ? b.epochOffset / b.rate : 0;
    case OPTI_VIEWSPAN: {
      // A view of 0 epochs shows the whole record: the others get the seconds it shows.
      int32_t shown = h ? NSLEEPCHARTGetInfo(h, HYPINFO_VIEWEPOCH, 0) : 0;
      if (h && shown <= 0) shown = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
      return shown * b.epochTime;
    }
    case OPTI_VIEWSTART: return h ? NSLEEPCHARTGetInfo(h, HYPINFO_VIEWSTART, 0) * b.epochTime : 0;
    // Index 0 gives the stage scored last and index 1 its zero-based epoch. OPTN_HYPNORANGE tells
    // the host that the pair has changed.
    case OPTI_HYPNORANGE: return index == 0 ? b.lastStage : index == 1 ? b.lastEpoch : 0;
    case OPTI_SCOREINDEX: return b.current;
  }
  return 0;
}

LRESULT OnSetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  if (r && lp && LOWORD(wp) == OPTT_PATIENT && Current(r))
    NSLEEPCHARTSetPatientText(Current(r), HIWORD(wp), reinterpret_cast<const char*>(lp));
  return 0;
}

LRESULT OnGetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  char* out = reinterpret_cast<char*>(lp);
  if (!out) return 0;
  // Emptied before the tests, so each early return below leaves the caller a valid empty string.
  out[0] = 0;
  HypnoLogInfo* r = Info(w);
  if (!r || LOWORD(wp) != OPTT_PATIENT || !Current(r)) return 0;
  char text[160] = {};
  NSLEEPCHARTGetPatientText(Current(r), HIWORD(wp), text);
  // Cuts the text to the size agreed with the caller before the unbounded copy; the smaller of the
  // two limits applies.
  text[OPT_GETTEXT_SIZE - 1 < sizeof text ? OPT_GETTEXT_SIZE - 1 : sizeof text - 1] = 0;
  std::strcpy(out, text);
  return static_cast<LRESULT>(std::strlen(out));
}

LRESULT OnRefresh(HWND w, UINT, WPARAM wp, LPARAM) {
  HypnoLogInfo* r = Info(w);
  if (!r) return 0;
  // Only repaints what the views already hold, with wParam passed on as the kind. OnReloadInfo is
  // the message that hands them the record again.
  for (int id : {kGraph, kPanel, kLog}) Redraw(w, id, wp);
  UpdateStatus(w, r);
  return 0;
}

LRESULT OnReloadInfo(HWND w, UINT, WPARAM, LPARAM) {
  if (HypnoLogInfo* r = Info(w)) RefreshChildren(w, r);
  return 0;
}

LRESULT OnSetPosition(HWND w, UINT, WPARAM, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  if (!r) return 0;
  HHYPINFO h = Current(r);
  const ScoreBook& b = r->book;
  if (!h || b.rate <= 0 || b.epochTime <= 0) return 0;
  // The host gives seconds. With 200 samples a second, 30 s epochs and an offset of 2000 samples,
  // 100 s become 20000 - 2000 = 18000, and 18000 / 6000 is epoch 3. No jump is requested in
  // return, so host and plug-in do not keep moving each other.
  const int64_t p = int64_t(static_cast<int32_t>(lp)) * b.rate - b.epochOffset;
  // A time before the first epoch has to stop here, as integer division rounds towards zero and
  // would turn a small negative distance into epoch 0.
  if (p < 0) return 0;
  const int32_t e = static_cast<int32_t>(p / (int64_t(b.rate) * b.epochTime));
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, e);
  NSLEEPCHARTSetInfo(h, HYPINFO_TIMEMODE, 0, r->timeMode);
  // The score log counts epochs from one and the record from zero, hence the + 1 here and wherever
  // HYPM_SETEPOCH is sent.
  SendMessageA(Child(w, kLog), HYPM_SETEPOCH, 0, e + 1);
  Redraw(w, kGraph);
  Redraw(w, kPanel);
  return 0;
}

LRESULT OnGetPosition(HWND w, UINT, WPARAM, LPARAM) {
  HypnoLogInfo* r = Info(w);
  if (!r || r->book.rate <= 0) return -1;
  // Samples back to seconds, the unit the host works in; after JumpToEpoch stored 60000 at 200 a
  // second this gives 300.
  return r->jumpPosition / r->book.rate;
}

LRESULT OnEpochLabel(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  char* out = reinterpret_cast<char*>(lp);
  if (!r || !out) return 0;
  return EpochLabel(r->book, static_cast<int32_t>(wp), out);
}

// The note of the last format import, asked for after it posted OPTN_STATUSTEXT.
LRESULT OnStatusText(HWND w, UINT, WPARAM, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  char* out = reinterpret_cast<char*>(lp);
  if (!r || !out) return 0;
  return ImportSkippedText(r->import.skipped, out, OPT_STATUSTEXT_SIZE);
}

LRESULT OnKeyCommand(HWND w, UINT, WPARAM wp, LPARAM) {
  HypnoLogInfo* r = Info(w);
  // A key that scores nothing, such as 9 or the decimal point, ends here, so it neither saves nor
  // turns the page.
  if (!r || !ScoreKey(r->book, LOWORD(wp), HIWORD(wp))) return 0;
  NotifyHostPostW12(w, OPTN_HYPNORANGE);
  // A keypad score is an edit like any other: with the automatic update the file holds it at
  // once, so that a night scored from the keypad survives a crash of the viewer.
  AutoUpdate(w, r, NSLEEPCHARTGetInfo(Current(r), HYPINFO_CURRENTEPOCH, 0));
  Redraw(w, kGraph);
  // Posted last, so the page turns after the score has been written and the graph redrawn.
  NotifyHostPostW12(w, OPTN_NEXTPAGE);
  return 0;
}

LRESULT OnTimer(HWND w, UINT, WPARAM wp, LPARAM) {
  HypnoLogInfo* r = Info(w);
  if (wp != kTimerLastEpoch) return 0;
  // Windows timers repeat; without this the view would be pulled back to the last epoch every half
  // second.
  KillTimer(w, kTimerLastEpoch);
  // The record is looked up again because the state may have changed since the timer was started.
  HHYPINFO h = r ? Current(r) : nullptr;
  if (!h || !r->set.lastChgEpoch) return 0;
  const int32_t e = r->book.lastEpoch;
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, e);
  r->jumpPosition = r->book.epochOffset + r->book.rate * r->book.epochTime * e;
  SendMessageA(Child(w, kLog), HYPM_SETEPOCH, 0, e + 1);
  Redraw(w, kGraph);
  Redraw(w, kPanel);
  NotifyHostPostW12(w, OPTN_JUMPTOTIME);
  return 0;
}

// ---- the children's notifications ---------------------------------------------------------

void OnPanel(HWND w, HypnoLogInfo* r, int code, int32_t e) {
  // OnCommand calls this only with a current record, so h is not null here. e is the current
  // epoch, read after the panel acted on the button.
  HHYPINFO h = Current(r);
  if (code > HYPN_STAGE && code <= HYPN_STAGE + 9) {
    if (e >= 0) {
      if (e > 0) {
        // The panel has already moved on, so the epoch just scored is the one before e: after a
        // score for epoch 4, e is 5 and stage and epoch are taken from 4. The stage is the low 16
        // bits. At e = 0 there is no epoch before it to report.
        r->book.lastStage = static_cast<int16_t>(NSLEEPCHARTGetStageInfo(h, e - 1) & 0xFFFF);
        r->book.lastEpoch = e - 1;
        NotifyHostPostW12(w, OPTN_HYPNORANGE);
      }
      SendMessageA(Child(w, kLog), HYPM_SETEPOCH, 0, e + 1);
      Redraw(w, kGraph);
      Redraw(w, kLog);
      JumpToEpoch(w, r, e);
    }
    AutoUpdate(w, r, e);
    NotifyHostPostW12(w, OPTN_HYPNOCHANGED);
    return;
  }
  switch (code) {
    // These codes only move the position: log, graph and host follow, but nothing is saved and no
    // change is reported.
    case HYPN_WAVELINK: case HYPN_CURSORSET: case HYPN_BUTTON10: case HYPN_BUTTON11:
      if (e >= 0) {
        SendMessageA(Child(w, kLog), HYPM_SETEPOCH, 0, e + 1);
        Redraw(w, kGraph);
        Redraw(w, kLog);
        JumpToEpoch(w, r, e);
      }
      break;
    case HYPN_OUTOFRANGE: MessageBeep(0); break;
    case HYPN_SLEEPONSET: case HYPN_SLEEPOFFSET: case HYPN_LIGHTS: case HYPN_TOPICS:
      // A topic notification without a valid epoch skips the redraw, but the save and the notice
      // to the host below still take place.
      if (code != HYPN_TOPICS || e >= 0) {
        Redraw(w, kGraph);
        Redraw(w, kLog);
      }
      AutoUpdate(w, r, e);
      NotifyHostPostW12(w, OPTN_HYPNOCHANGED);
      break;
  }
}

// Set once in DllMain and passed to the report as its module instance.
HINSTANCE g_module;

// "Save CSV File.." of the report preview, owned by the preview while it is the active window.
void SaveReportCsv(const ReportSource& source) {
  HWND owner = GetActiveWindow();
  ReportTextExportFile(owner ? owner : source.window, Info(source.window));
}

// help: a buffer of kPathSize that lives as long as the report runs.
ReportSource ReportSourceOf(HWND w, HypnoLogInfo* r, char* help) {
  // Without a program folder the help path stays empty instead of becoming a relative one.
  std::snprintf(help, kPathSize, "%s%s", r->programFolder, r->programFolder[0] ? "HELP\\SLEEPSCORER.HLP" : "");
  // The result holds pointers into the record and the help buffer and copies nothing from them, so
  // it must not outlive either.
  return ReportSource{w, g_module, Current(r), r->privateMask, r->set.reportTextMode, r->hypnoLogIni, r->hostIni,
                      help, nullptr, SaveReportCsv};
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  if (!r) return 0;
  const int id = LOWORD(wp), code = HIWORD(wp);
  HHYPINFO h = Current(r);
  const int32_t e = h ? NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0) : -1;
  if ((id == kVBar || id == kHBar) && code == CBDN_DROPPED) {
    RECT rc;
    GetClientRect(w, &rc);
    const int pos = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lp), CBD_GETPOS, 0, 0));
    // A scrolled window: the row share is of the height its children are laid out at.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    const bool scrolled = id == kHBar && (GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(w, SB_VERT, &si) &&
                          si.nMax > 0;
    // Layout sets nMax to need - 1, so nMax + 1 is the full layout height. A drop at client row
    // 200 with the window scrolled by 120 is row 320 of, say, 500; measured against the client
    // alone the stored share would be wrong.
    if (scrolled) SplitterDropped(r->set, false, pos + si.nPos, si.nMax + 1);
    else SplitterDropped(r->set, id == kVBar, pos, id == kVBar ? rc.right : rc.bottom);
    Layout(w, r);
    return 0;
  }
  // Splitters and buttons are handled ahead of the record test below, so they also work while
  // there is no record.
  if (ScorerButton(w, r, id, code)) return 0;
  if (!h) return 0;
  if (id == kReport) {
    // The plug-in's own score state learns of the fix too, as after an export.
    if (!FixTemporaryScoreFirst(w, r)) return 0;
    char help[kPathSize];
    HypnoLogReport(ReportSourceOf(w, r, help));
    return 0;
  }
  if (id == kPanel) OnPanel(w, r, code, e);
  else if (id == kGraph && code == HYPN_CURSORSET) {
    const int32_t x = static_cast<int32_t>(SendMessageA(Child(w, kGraph), HYPM_GETEPOCH, 0, 0));
    // A negative answer means that the graph has no epoch to give, and the position stays as it
    // is.
    if (x >= 0) {
      NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, x);
      SendMessageA(Child(w, kLog), HYPM_SETEPOCH, 0, x + 1);
      Redraw(w, kPanel);
      JumpToEpoch(w, r, x);
    }
  } else if (id == kGraph && code == HYPN_SCROLLED) NotifyHostSendW12(w, OPTN_VIEWSTART);
  else if (id == kGraph && code == HYPN_RANGE) {
    Redraw(w, kGraph);
    // Sent after a range change so that the host can take over the new span; scrolling reports the
    // start of the view in the same way.
    NotifyHostSendW12(w, OPTN_VIEWSPAN);
  } else if (id == kLog && code == HYPN_LOGSELECT) {
    const int32_t l = static_cast<int32_t>(SendMessageA(Child(w, kLog), HYPM_GETEPOCH, 0, 0));
    // The log answers with a one-based epoch, so anything below 1 is no selection and row 5 stands
    // for epoch 4 of the record.
    if (l >= 1) {
      NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, l - 1);
      Redraw(w, kPanel);
      Redraw(w, kGraph);
      JumpToEpoch(w, r, l - 1);
    }
  } else if (id == kLog && code == HYPN_LOGEDIT) {
    Redraw(w, kGraph);
    Redraw(w, kPanel);
    Redraw(w, kLog, 2);
    AutoUpdate(w, r, static_cast<int32_t>(SendMessageA(Child(w, kLog), HYPM_GETEPOCH, 0, 0)));
    NotifyHostPostW12(w, OPTN_HYPNOCHANGED);
  }
  return 0;
}

LRESULT OnSize(HWND w, UINT, WPARAM, LPARAM) {
  // Before Initialise there are no children to place; Initialise makes the first layout itself.
  if (HypnoLogInfo* r = Info(w); r && r->initialised) Layout(w, r);
  return 0;
}

// The window's own bar (a window lower than its layout): lines of the font's height, pages of
// the client.
LRESULT OnVScroll(HWND w, UINT, WPARAM wp, LPARAM lp) {
  HypnoLogInfo* r = Info(w);
  // A nonzero lParam is the handle of a scroll bar control; the window's own bar sends zero.
  if (!r || !r->initialised || lp) return 0;
  // Scrolling only changes the bar's position. Layout then reads it and moves the children. The
  // minimum of 8 keeps the line step usable while the font height is unknown.
  if (winskel::ScrollPaneBar(w, wp, std::max<int>(r->base.lineHeight, 8))) Layout(w, r);
  return 0;
}

// WM_VSCROLL is not among the protocol handlers listed in kScorer, so it gets a row of its own.
const PlugMessageRow kScorerRows[] = {{WM_VSCROLL, WM_VSCROLL, OnVScroll}};

LRESULT OnPaint(HWND w, UINT, WPARAM, LPARAM) {
  ValidateRect(w, nullptr);  // the children cover the window: no frame of its own
  return 0;
}

void FreeOnDestroy(HWND w) {
  // Stopped before the records are deleted. During WM_DESTROY the child windows still exist, so
  // Free can find them by their identifiers.
  KillTimer(w, kTimerLastEpoch);
  if (HypnoLogInfo* r = Info(w)) Free(w, r);
}

// PlugDispatch finds the handler for a message in this table. A new handler has no effect until it
// is entered here.
const PlugClass kScorer{.rows = kScorerRows, .rowCount = std::size(kScorerRows), .record = RecordSpecOf<HypnoLogInfo>(),
                        .onAttach = PlugPostAttached, .onDestroy = FreeOnDestroy,
                        .protocol = {.size = OnSize, .paint = OnPaint, .command = OnCommand, .timer = OnTimer,
                                     .setPath = OnSetPath, .request = OnRequest, .setHandle = PlugAnswerZero,
                                     .getHandle = OnGetHandle, .openRecord = OnOpenRecord,
                                     .closeRecord = OnCloseRecord, .saveResult = OnSaveResult,
                                     .reloadInfo = OnReloadInfo, .setValue = OnSetValue, .getValue = OnGetValue,
                                     .setText = OnSetText, .getText = OnGetText, .refresh = OnRefresh,
                                     .setPosition = OnSetPosition, .getPosition = OnGetPosition,
                                     .epochLabel = OnEpochLabel, .keyCommand = OnKeyCommand,
                                     .statusText = OnStatusText}};

LRESULT CALLBACK ScorerWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return PlugDispatch(kScorer, w, msg, wp, lp); }

}  // namespace

namespace sleepscorer {
// These three make functions of the unnamed namespace callable from the plug-in's other source
// files.
HypnoLogInfo* ScorerInfo(HWND w) { return Info(w); }
void ScorerRefreshChildren(HWND w, HypnoLogInfo* r) { RefreshChildren(w, r); }
void ScorerUpdateStatus(HWND w, HypnoLogInfo* r) { UpdateStatus(w, r); }
}  // namespace sleepscorer

extern "C" uint16_t WINAPI NOptionGetVersion() { return OPT_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The instance is stored before the class is registered, since windows can be created from then
  // on. Windows does not remove a DLL's classes when it is unloaded, so the detach branch does,
  // and a later load can register the name again.
  if (reason == DLL_PROCESS_ATTACH) g_module = instance, PlugRegisterClass(instance, kClassName, ScorerWndProc);
  else if (reason == DLL_PROCESS_DETACH) UnregisterClassA(kClassName, instance);
  return TRUE;
}
