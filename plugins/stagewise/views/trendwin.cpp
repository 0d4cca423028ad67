// NAUTOTRENDGRAPH, the "Trend Graph Report" window: the hypnogram and one trend graph per trend
// record, stacked in equal bands above a scroll bar that moves their common view. It keeps the
// graphs on one view start, span and cursor, tells its owner (the plug-in window) of the
// user's changes, remembers where it was closed, and carries the report menu.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "inkpress.h"
#include "paneutil.h"
#include "plugin.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/views/reportprint.h"
#include "plugins/stagewise/views/trendview.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewsreg.h"
#include "plugins/stagewise/views/viewsupport.h"
#include "plugins/stagewise/views/viewswin.h"
#include "resources/stagewise/views_res.h"
#include "sleepchart.h"

namespace stagewise {

namespace {

using namespace views;

AUTOSTAGEINFO* InfoOf(HWND w) { return winskel::StateOf<AUTOSTAGEINFO>(w); }
HWND Bar(HWND w) { return GetDlgItem(w, kTrendScrollId); }
int32_t Count(const AUTOSTAGEINFO& info) { return std::clamp<int32_t>(info.UseTrend, 0, kTrendWindowGraphs); }
bool IsGraph(int16_t kind) { return kind >= TREND_BIOSIGNAL && kind <= TREND_KCOMPLEX; }

int32_t EpochLength(AUTOSTAGEINFO& info) {
  if (info.hypnogram) {
    const int32_t e = NSLEEPCHARTGetInfo(info.hypnogram, HYPINFO_EPOCHTIME, 0);
    if (e > 0) info.epochTime = e;
  }
  return info.epochTime;
}

void EachGraph(AUTOSTAGEINFO& info, UINT msg, WPARAM wp, LPARAM lp) {
  for (int i = 0; i < Count(info); ++i)
    if (IsGraph(info.trend[i].Mode) && info.trend[i].Window) SendMessageA(info.trend[i].Window, msg, wp, lp);
}

HWND Hypnogram(const AUTOSTAGEINFO& info) {
  for (int i = 0; i < Count(info); ++i)
    if (info.trend[i].Mode == TREND_HYPNOGRAM && info.trend[i].Window) return info.trend[i].Window;
  return nullptr;
}

void UpdateScrollBar(HWND w, const AUTOSTAGEINFO& info) {
  HWND bar = Bar(w);
  if (!bar) return;
  const TrendScroll s = TrendScrollOf(info.recordSeconds, info.trendViewTime, info.trendViewStart);
  EnableWindow(bar, s.enabled);
  if (!s.enabled) return;
  SetScrollRange(bar, SB_CTL, 0, 1000, FALSE);
  SetScrollPos(bar, SB_CTL, s.position, TRUE);
}

void HypnogramSpan(AUTOSTAGEINFO& info) {
  HWND h = Hypnogram(info);
  const int32_t e = EpochLength(info);
  if (h && info.hypnogram && e > 0) NSLEEPCHARTSetInfo(info.hypnogram, HYPINFO_VIEWEPOCH, 0, info.trendViewTime * 60 / e);
  if (h) SendMessageA(h, HYPM_REFRESH, 0, 0);
}

void RefreshAll(HWND w, AUTOSTAGEINFO& info) {
  HypnogramSpan(info);
  EachGraph(info, TGM_REFRESH, 0, 0);
  UpdateScrollBar(w, info);
}

void ShareCursor(AUTOSTAGEINFO& info) {
  if (HWND h = Hypnogram(info)) SendMessageA(h, HYPM_SETTIME, 0, info.trendPosition - info.epochOffsetSeconds);
  EachGraph(info, TGM_SETCURSOR, 0, info.trendPosition);
}

// The average character width of the font the trend window gives its graphs.
int32_t GraphCharWidth(HWND w) {
  TEXTMETRICA tm{};
  winskel::FontMetrics(w, reinterpret_cast<HGDIOBJ>(PaneUtilSharedFont(PANEFONT_HANDLE, 14)), &tm);
  return tm.tmAveCharWidth;
}

void Layout(HWND w, AUTOSTAGEINFO* info, int cx, int cy) {
  TEXTMETRICA tm{};
  winskel::FontMetrics(w, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT), &tm);
  const int h = tm.tmHeight;
  const TrendBand bar = TrendScrollBarOf(cx, cy, h);
  if (HWND b = Bar(w)) MoveWindow(b, bar.x, bar.y, bar.cx, bar.cy, TRUE);
  if (!info) return;
  const int32_t n = Count(*info);
  for (int i = 0; i < n; ++i) {
    if (!info->trend[i].Window) continue;
    TrendBand band = TrendBandOf(i, n, cx, cy, h);
    // The hypnogram's label column is narrower than a trend graph's left margin: its band
    // moves so that both plots start at one x and an epoch is one x in every graph.
    if (info->trend[i].Mode == TREND_HYPNOGRAM) band = TrendHypnogramBandOf(band, GraphCharWidth(w));
    MoveWindow(info->trend[i].Window, band.x, band.y, band.cx, band.cy, TRUE);
  }
}

void LayoutNow(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  Layout(w, InfoOf(w), rc.right, rc.bottom);
}

constexpr WPARAM kTrendHypnogramView = 2;

void CreateTrendGraphs(HWND w, AUTOSTAGEINFO& info) {
  for (AUTOSTAGETREND& t : info.trend)
    if (t.Window) {
      if (IsWindow(t.Window)) SendMessageA(t.Window, WM_CLOSE, 0, 0);
      t.Window = nullptr;
    }
  HINSTANCE module = StageViewsModule();
  for (int i = 0; i < Count(info); ++i) {
    AUTOSTAGETREND& t = info.trend[i];
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTrendChildFirstId + i));
    HWND c = nullptr;
    if (t.Mode == TREND_NONE) {
      c = CreateWindowExA(0, "WIDGETRYSTATIC32", "Trend", 0x500001A3, 2, 12, 100, 20, w, id, module, nullptr);
    } else if (t.Mode == TREND_HYPNOGRAM) {
      c = CreateWindowExA(0, HYPCLASS_HYPNOGRAPH, "", 0x50000101, 2, 12, 100, 20, w, id, module, nullptr);
      if (c) {
        SendMessageA(c, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, 14), 0);
        // The hypnogram keeps its layout and picture per view of the record: the respiration
        // plug-in's trend window shows the same record in view 1 at its own size, so this
        // window takes a view of its own, and neither draws in the other's picture.
        if (info.hypnogram) SendMessageA(c, HYPM_SETINFO, kTrendHypnogramView, reinterpret_cast<LPARAM>(info.hypnogram));
        SendMessageA(c, HYPM_SETOWNER, reinterpret_cast<WPARAM>(w), 0);
      }
    } else if (IsGraph(t.Mode)) {
      c = CreateWindowExA(0, kBioGraphClass, "", 0x50000101, 2, 12, 100, 20, w, id, module, nullptr);
      if (c) {
        SendMessageA(c, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, 14), 0);
        SendMessageA(c, TGM_SETOWNER, reinterpret_cast<WPARAM>(w), kTrendChildFirstId + i);
        SendMessageA(c, TGM_SETINFO, i, reinterpret_cast<LPARAM>(&info));
        SendMessageA(c, TGM_REFRESH, 0, 0);
      }
    }
    t.Window = c;
  }
  PaneUtilRestoreWindowPos(w, "TRENDGRAPH", info.stagewiseIni, 1);
  LayoutNow(w);
  // The layout ends with a refresh: the hypnogram takes the shared view span from it.
  RefreshAll(w, info);
}

void Scroll(HWND w, AUTOSTAGEINFO& info, WPARAM wp) {
  HWND bar = Bar(w);
  const int code = LOWORD(wp);
  const int32_t p = TrendScrollTo(code, GetScrollPos(bar, SB_CTL), static_cast<int16_t>(HIWORD(wp)));
  if (p < 0) return;
  if (code == SB_THUMBTRACK) {
    SetScrollPos(bar, SB_CTL, p, TRUE);
    return;
  }
  const int64_t S = int64_t{info.trendViewTime} * 60;
  if (info.recordSeconds > S) {
    info.trendViewStart = TrendStartOf(info.recordSeconds, info.trendViewTime, p, info.trendViewStart);
    const int32_t e = EpochLength(info);
    if (HWND h = Hypnogram(info)) {
      if (info.hypnogram && e > 0) NSLEEPCHARTSetInfo(info.hypnogram, HYPINFO_VIEWSTART, 0, info.trendViewStart / e);
      SendMessageA(h, HYPM_REFRESH, 0, 0);
    }
    EachGraph(info, TGM_REFRESH, 0, 0);
    SetScrollPos(bar, SB_CTL, p, TRUE);
    NotifyOwner(w, TGN_STARTCHANGED, true);
  }
  if (code <= SB_PAGERIGHT) SetScrollPos(bar, SB_CTL, p, TRUE);
}

void FromGraph(HWND w, AUTOSTAGEINFO& info, int code) {
  if (code == TGN_CURSORSET) {
    ShareCursor(info);
    NotifyOwner(w, TGN_CURSORSET, true);
  } else if (code == TGN_SPANCHANGED) {
    HypnogramSpan(info);
    EachGraph(info, TGM_REFRESH, 0, 0);
    UpdateScrollBar(w, info);
    NotifyOwner(w, TGN_SPANCHANGED, true);
  }
}

void FromHypnogram(HWND w, AUTOSTAGEINFO& info, HWND h, int code) {
  if (code == HYPN_CURSORSET) {
    const int32_t e = static_cast<int32_t>(SendMessageA(h, HYPM_GETEPOCH, 0, 0));
    if (e < 0) return;
    info.trendPosition = EpochLength(info) * e + info.epochOffsetSeconds;
    ShareCursor(info);
    NotifyOwner(w, TGN_CURSORSET, true);
  } else if (code == HYPN_RANGE) {
    SendMessageA(h, HYPM_REFRESH, 0, 0);
    const int32_t e = EpochLength(info);
    const int32_t epochs = info.hypnogram ? NSLEEPCHARTGetInfo(info.hypnogram, HYPINFO_VIEWEPOCH, 0) : 0;
    info.trendViewTime = e * epochs / 60;
    EachGraph(info, TGM_REFRESH, 0, 0);
    UpdateScrollBar(w, info);
    NotifyOwner(w, TGN_SPANCHANGED, true);
  }
}

// The hypnogram library's sleep report text (TAB) on the clipboard.
void CopyReportText(HWND w, AUTOSTAGEINFO& info) {
  if (!info.hypnogram) return;
  char temp[MAX_PATH], path[MAX_PATH];
  if (!GetTempPathA(sizeof temp, temp) || !GetTempFileNameA(temp, "STW", 0, path)) return;
  NSLEEPCHARTCalculateSleepReport(info.hypnogram, 0);
  if (NSLEEPCHARTSaveReportTextFile(info.hypnogram, info.reportLanguage, 2, path) > 0) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    in.close();
    ClipboardText(w, text);
  }
  DeleteFileA(path);
}

void SetReportLanguage(AUTOSTAGEINFO& info, int16_t language) {
  info.reportLanguage = language;
  if (info.reportLayoutFile[0])
    WritePrivateProfileStringA("INITIAL", "ReportLanguage", language ? "1" : "0", info.reportLayoutFile);
}

void ReportPrint(HWND w, AUTOSTAGEINFO& info) {
  if (!info.hypnogram) return;
  if (NSLEEPCHARTGetInfo(info.hypnogram, HYPINFO_TEMPSCORE, 0)) {
    MessageBeep(MB_OK);
    const int32_t answer = PaneUtilNumberedDialog(w, StageViewsModule(), info.language == 0 ? 122 : 102);
    if (answer == 1) {
      NSLEEPCHARTDeterminatePreStage(info.hypnogram);
    } else if (answer == 7) {
      NSLEEPCHARTClearStageData(info.hypnogram, 2);
      info.preScore = 0;
      NSLEEPCHARTSetInfo(info.hypnogram, HYPINFO_TEMPSCORE, 0, 0);
      // The viewer reloads the page, asked in the plug-in window's name.
      if (info.hostWindow)
        PostMessageA(info.hostWindow, WM_COMMAND, MAKEWPARAM(info.controlId, OPTN_REFRESHPAGE),
                     reinterpret_cast<LPARAM>(info.window));
    } else {
      return;
    }
  }
  NSLEEPCHARTCalculateSleepReport(info.hypnogram, 0);
  // The report as it stands (form and options kept): the plug-in window's print of the form in
  // force, which owns the report's dialogs and help.
  info.nonScoredSPT = static_cast<int16_t>(NSLEEPCHARTGetInfo(info.hypnogram, HYPINFO_NONSCORESPT, 0));
  if (info.window) SendMessageA(info.window, WM_COMMAND, kReportFormCommandId, 0);
}

void Command(HWND w, AUTOSTAGEINFO& info, WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id >= kTrendChildFirstId && id < kTrendChildFirstId + kTrendWindowGraphs) {
    const int i = id - kTrendChildFirstId;
    if (i >= Count(info)) return;
    if (IsGraph(info.trend[i].Mode)) FromGraph(w, info, code);
    else if (info.trend[i].Mode == TREND_HYPNOGRAM) FromHypnogram(w, info, reinterpret_cast<HWND>(lp), code);
    return;
  }
  switch (id) {
    case IDM_TREND_CLOSE: PostMessageA(w, WM_CLOSE, 0, 0); break;
    case IDM_TREND_PRINTSETUP: INKPRESSSetupPrinter(w); break;
    case IDM_TREND_PRINT: ReportPrint(w, info); break;
    case IDM_TREND_HELP: WinHelpA(w, info.helpFile, HELP_CONTEXT, 10012); break;
    case IDM_TREND_REPORTTEXT: CopyReportText(w, info); break;
    case IDM_TREND_ENGLISH: SetReportLanguage(info, 0); break;
    case IDM_TREND_JAPANESE: SetReportLanguage(info, 1); break;
  }
}

void Destroy(HWND w) {
  AUTOSTAGEINFO* info = InfoOf(w);
  NotifyOwner(w, TGN_CLOSED, false);
  StageInfoLock lock(info);
  if (!lock) return;
  if (!IsZoomed(w) && !IsIconic(w) && info->stagewiseIni[0]) {
    RECT r;
    GetWindowRect(w, &r);
    const auto put = [&](const char* key, long v) {
      char s[16];
      std::snprintf(s, sizeof s, "%ld", v);
      WritePrivateProfileStringA("TRENDGRAPH", key, s, info->stagewiseIni);
    };
    put("PosX", r.left), put("PosY", r.top), put("Width", r.right - r.left), put("Height", r.bottom - r.top);
  }
  if (info->trendWindow == w) info->trendWindow = nullptr;
  for (AUTOSTAGETREND& t : info->trend) t.Window = nullptr;  // the children go with the window
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  winskel::BindState(w, nullptr);
  SetWindowLongPtrA(w, kPlaceOwner, 0);
  SetWindowLongPtrA(w, kPlaceFont, PaneUtilSharedFont(PANEFONT_HANDLE, 0));
  CreateWindowExA(0, "SCROLLBAR", "", 0x50000000 | SBS_HORZ, 2, 12, 20, 20, w,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTrendScrollId)), StageViewsModule(), nullptr);
  return 0;
}

LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) { return Destroy(w), 0; }

// The screen shows the border alone; the graphs are children.
LRESULT OnPaint(HWND w, UINT, WPARAM, LPARAM) { return PaintWindowBorder(w), 0; }

LRESULT OnSetInfo(HWND w, UINT, WPARAM, LPARAM lp) {
  winskel::BindState(w, reinterpret_cast<AUTOSTAGEINFO*>(lp));
  StageInfoLock lock(reinterpret_cast<AUTOSTAGEINFO*>(lp));
  if (lock) CreateTrendGraphs(w, *lock);
  return 1;
}

void OnSize(HWND w, int cx, int cy) {
  Layout(w, InfoOf(w), cx, cy);
  SendMessageA(w, TGM_REFRESH, 0, 0);
}

// The messages below need the record held; without it the window's own messages, WM_COMMAND
// and WM_HSCROLL answer 0, the others the default procedure.
using HeldBody = LRESULT (*)(HWND w, AUTOSTAGEINFO& info, WPARAM wp, LPARAM lp);
template <HeldBody Body>
LRESULT Held(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  StageInfoLock lock(InfoOf(w));
  if (!lock) return UnheldAnswer(w, msg, wp, lp, {WM_COMMAND, WM_HSCROLL});
  return Body(w, *lock, wp, lp);
}

LRESULT OnCommand(HWND w, AUTOSTAGEINFO& info, WPARAM wp, LPARAM lp) { return Command(w, info, wp, lp), 0; }
LRESULT OnScroll(HWND w, AUTOSTAGEINFO& info, WPARAM wp, LPARAM lp) {
  if (reinterpret_cast<HWND>(lp) == Bar(w)) Scroll(w, info, wp);
  return 0;
}
LRESULT OnPopup(HWND w, AUTOSTAGEINFO&, WPARAM, LPARAM lp) { return EmptyPopup(w, lp), 0; }
LRESULT OnRefresh(HWND w, AUTOSTAGEINFO& info, WPARAM wp, LPARAM) {
  if (wp <= 1) RefreshAll(w, info);
  return 0;
}
LRESULT OnSetCursor(HWND, AUTOSTAGEINFO& info, WPARAM, LPARAM lp) {
  info.trendPosition = static_cast<int32_t>(lp);
  ShareCursor(info);
  return 0;
}
LRESULT OnGetCursor(HWND, AUTOSTAGEINFO& info, WPARAM, LPARAM) { return info.trendPosition; }

const winskel::Row kRows[] = {
    {WM_PAINT, WM_PAINT, OnPaint}, {WM_INITMENUPOPUP, WM_INITMENUPOPUP, winskel::Ignore},
    {TGM_SETOWNER, TGM_SETOWNER, ViewOnSetOwner}, {TGM_SETINFO, TGM_SETINFO, OnSetInfo},
    {WM_COMMAND, WM_COMMAND, Held<OnCommand>}, {WM_HSCROLL, WM_HSCROLL, Held<OnScroll>},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, Held<OnPopup>}, {TGM_REFRESH, TGM_REFRESH, Held<OnRefresh>},
    {TGM_SETCURSOR, TGM_SETCURSOR, Held<OnSetCursor>}, {TGM_GETCURSOR, TGM_GETCURSOR, Held<OnGetCursor>},
};
// The record behind the window is borrowed: nothing of it is freed with the window.
const winskel::WindowClass kTrendWnd = winskel::WithRows(
    kRows, {.fontPlace = kPlaceFont, .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .onSize = OnSize,
            .onCreate = OnCreate, .onDestroy = OnDestroy, .onKillFocus = winskel::Ignore});

LRESULT CALLBACK TrendWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kTrendWnd, w, msg, wp, lp); }

}  // namespace

void RegisterBioGraph(HINSTANCE module);
void UnregisterBioGraph(HINSTANCE module);

void RegisterTrendWindows(HINSTANCE module) {
  winskel::RegisterWindowClass(module,
                               winskel::ClassSpec{kTrendWndClass, 0x400B, kViewExtra, IDC_ARROW,
                                                  static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), nullptr,
                                                  MAKEINTRESOURCEA(IDR_TRENDMENU_EG)},
                               TrendWndProc);
  RegisterBioGraph(module);
}

void UnregisterTrendWindows(HINSTANCE module) {
  UnregisterClassA(kTrendWndClass, module);
  UnregisterBioGraph(module);
}

}  // namespace stagewise
