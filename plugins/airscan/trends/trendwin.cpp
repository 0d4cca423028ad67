// NVIEWRESPTREND: the procedure dispatches; trendwinlogic.h places the traces and orders the
// report text, tables.h does the scroll arithmetic shared with the panel's bar.
#include "plugins/airscan/trends/trendwin.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "breathkit.h"
#include "inkpress.h"
#include "paneutil.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "platform/plugsupport/plugsupport.h"
#include "platform/winskel/winskel.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/window/tables.h"
#include "plugins/airscan/trends/trendwinlogic.h"
#include "resources/airscan/airscan_res.h"
#include "sleepchart.h"
#include "widgetry.h"

namespace airscan_plug {

namespace {

// Places: long 0 the instance record, long 8 the owner, long 16 the font, word 26 the id.
constexpr int kPlaceFont = 16;
constexpr int kExtra = 32;
constexpr char kPlacement[] = "GRAPHINFO";
// The shared font the traces draw in.
constexpr int kGraphFont = 14;

enum MenuId : int {
  IDM_CLOSE = 4001, IDM_PRINTSETUP = 4002, IDM_HELP = 4005, IDM_COPYTEXT = 4007, IDM_ENGLISH = 4010,
  IDM_JAPANESE = 4011, IDM_SAO2FILE = 4012, IDM_PRINT = 1115
};

HINSTANCE g_module = nullptr;

RespAnalyInfo* InfoOf(HWND w) { return reinterpret_cast<RespAnalyInfo*>(GetWindowLongPtrA(w, plugsupport::kLongRecord)); }
Plugin* PlugOf(const RespAnalyInfo& r) { return PluginOf(static_cast<HWND>(r.window)); }
HRESPINFO Resp(const RespAnalyInfo& r) { return static_cast<HRESPINFO>(r.respInfo); }
HHYPINFO Hypno(const RespAnalyInfo& r) { return static_cast<HHYPINFO>(r.hypnoHandle); }
// The count comes from the record and indexes traces, so it is held within the slots that can have
// a window.
int Used(const RespAnalyInfo& r) { return std::clamp<int>(r.trend.useTrend, 0, kUserTraces); }
// The record keeps only a 0 or 1 flag for each window; the handle itself is looked up by control
// id, which is the first trace id plus the index.
HWND TraceWindow(HWND w, const RespAnalyInfo& r, int k) {
  return r.trend.traces[k].window ? GetDlgItem(w, kTrendFirstTraceId + k) : nullptr;
}
HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kPlaceFont)); }

// Seconds per epoch: the hypnogram's figure, else the record's, else 30. The result is above zero
// in each case, which the divisions by it rely on.
int32_t EpochLength(const RespAnalyInfo& r) {
  const int32_t e = Hypno(r) ? NSLEEPCHARTGetInfo(Hypno(r), HYPINFO_EPOCHTIME, 0) : 0;
  return e > 0 ? e : (r.epochTime > 0 ? r.epochTime : 30);
}

void Notify(HWND w, int code) { plugsupport::NotifyHostPost(w, code); }

// ---- the traces -------------------------------------------------------------------------------

HWND MakeTrace(HWND w, RespAnalyInfo& r, int k) {
  const RespTrendTrace& t = r.trend.traces[k];
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTrendFirstTraceId + k));
  const HFONT font = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, kGraphFont));
  // The slot number given with the handle must be the trace's index, because RespTrendPushTraces
  // filled the slots in that order. Position and size here are provisional; Layout sets the real
  // ones.
  auto graph = [&](const char* cls) {
    HWND c = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | 0x2A1, 2, 12, 100, 20, w, id, g_module, nullptr);
    if (!c) return c;
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(c, RVW_SETOWNER, reinterpret_cast<WPARAM>(w), kTrendFirstTraceId + k);
    SendMessageA(c, RVW_SETINFO, WPARAM(k), reinterpret_cast<LPARAM>(r.respInfo));
    SendMessageA(c, RVW_REFRESH, 0, 0);
    return c;
  };
  auto text = [&](const char* caption, bool red) {
    HWND c = CreateWindowExA(0, WIDGETRY_STATIC, caption, WS_CHILD | WS_VISIBLE | 0x1A3, 2, 12, 100, 20, w, id, g_module, nullptr);
    if (c && red) {
      SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      SendMessageA(c, CST_SETTEXTCOLOR, 0, RGB(255, 0, 0));
    }
    return c;
  };
  // Traces without a graph still get a caption window, so they take their place in the layout like
  // the others. The kind depends on the DSA set-up as well as on the mode.
  switch (TraceWindowOf(t.mode, r.dsaSetupEnable != 0)) {
    case TraceWindowKind::Static: return text("Trend", false);
    case TraceWindowKind::NoTrend: return text("No Trend Function", true);
    case TraceWindowKind::BioGraph: return graph(RESPWNDCLASS_BIOGRAPH);
    case TraceWindowKind::RespGraph: return graph(RESPWNDCLASS_RESPGRAPH);
    case TraceWindowKind::PlmGraph: return graph(RESPWNDCLASS_PLMSGRAPH);
    case TraceWindowKind::DsaGraph: return graph(RESPWNDCLASS_DSAGRAPH);
    case TraceWindowKind::Hypnogram: {
      HWND c = CreateWindowExA(0, HYPCLASS_HYPNOGRAPH, "", WS_CHILD | WS_VISIBLE | 0x101, 2, 12, 100, 20, w, id, g_module, nullptr);
      if (!c) return c;
      SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      if (Hypno(r)) SendMessageA(c, HYPM_SETINFO, 1, reinterpret_cast<LPARAM>(r.hypnoHandle));
      SendMessageA(c, HYPM_SETOWNER, reinterpret_cast<WPARAM>(w), 0);
      return c;
    }
  }
  return nullptr;
}

void BuildTraces(HWND w, RespAnalyInfo& r) {
  // Goes over every possible trace, not just those in use: when the count drops from 3 to 2, the
  // third window has to go as well. The ids must be free before the new windows take them.
  for (int k = 0; k < kUserTraces; ++k) {
    if (HWND c = GetDlgItem(w, kTrendFirstTraceId + k)) {
      SendMessageA(c, WM_CLOSE, 0, 0);
      // WM_CLOSE usually destroys the child by itself; DestroyWindow is for one that does not.
      if (IsWindow(c)) DestroyWindow(c);
    }
    r.trend.traces[k].window = 0;
  }
  for (int k = 0; k < Used(r); ++k) r.trend.traces[k].window = MakeTrace(w, r, k) ? 1 : 0;
}

int FontHeight(HWND w) {
  TEXTMETRICA tm{};
  return winskel::FontMetrics(w, FontOf(w), &tm) ? tm.tmHeight : 16;
}

// What each used trace wants and keeps, in the graphs' font; the stage strip's rows are the
// hypnogram's labelled stages and its topics.
std::vector<TraceNeed> Needs(const RespAnalyInfo& r) {
  const int font = static_cast<int>(PaneUtilSharedFont(PANEFONT_HEIGHT, kGraphFont));
  const int stages = Hypno(r) ? NSLEEPCHARTGetInfo(Hypno(r), HYPINFO_MAXSTAGE, 0) : 7;
  const int topics = Hypno(r) ? NSLEEPCHARTGetInfo(Hypno(r), HYPINFO_TOPICENABLE, 0) : 0;
  std::vector<TraceNeed> needs;
  for (int k = 0; k < Used(r); ++k)
    needs.push_back(TraceNeedOf(r.trend.traces[k].mode, r.dsaSetupEnable != 0, font, stages, topics));
  return needs;
}

void Layout(HWND w, const RespAnalyInfo& r) {
  RECT rc;
  GetClientRect(w, &rc);
  const int h = FontHeight(w);
  const TrendBox bar = TrendScrollBox(rc.right, rc.bottom, h);
  MoveWindow(GetDlgItem(w, kTrendScrollId), bar.x, bar.y, bar.cx, bar.cy, TRUE);
  // The boxes are in trace order, index for index with the traces in use. The needs are measured
  // in the graphs' font, while h is the height of the window's own.
  const std::vector<TrendBox> boxes = TrendTraceBoxes(Needs(r), rc.right, rc.bottom, h);
  for (int k = 0; k < Used(r) && k < int(boxes.size()); ++k)
    if (HWND c = TraceWindow(w, r, k)) {
      const TrendBox& b = boxes[size_t(k)];
      MoveWindow(c, b.x, b.y, std::max(b.cx, 0), std::max(b.cy, 0), TRUE);
    }
}

}  // namespace

// Works before the window exists, so the font is passed in. AdjustWindowRectEx moves the top above
// zero by the caption and menu: a client height of 300 that becomes -50 to 308 gives 358. The
// width of 100 plays no part in the result.
int TrendWindowHeightWanted(const RespAnalyInfo& r, HFONT font, DWORD style) {
  TEXTMETRICA tm{};
  const int h = winskel::FontMetrics(nullptr, font, &tm) ? tm.tmHeight : 16;
  RECT rc{0, 0, 100, TrendClientHeight(Needs(r), h)};
  AdjustWindowRectEx(&rc, style, TRUE, 0);
  return rc.bottom - rc.top;
}

namespace {

// Every trace that follows the view (the DSA trace only with the DSA set-up).
template <class F>
void EachTrace(HWND w, const RespAnalyInfo& r, F f) {
  for (int k = 0; k < Used(r); ++k)
    if (HWND c = TraceWindow(w, r, k); c && TraceFollows(r.trend.traces[k].mode, r.dsaSetupEnable != 0))
      f(c, r.trend.traces[k].mode == TRACE_HYPNOGRAM);
}

// The bar runs from 0 to 1000 whatever the recording's length, so positions are thousandths. With
// nothing to scroll the view goes back to the start, as a disabled bar could not bring it there.
void UpdateScroll(HWND w, RespAnalyInfo& r) {
  HWND bar = GetDlgItem(w, kTrendScrollId);
  const ScrollState s = TrendScroll(r);
  if (!s.enabled) {
    r.graphViewStart = 0;
    EnableWindow(bar, FALSE);
    return;
  }
  EnableWindow(bar, TRUE);
  SetScrollRange(bar, SB_CTL, 0, 1000, FALSE);
  SetScrollPos(bar, SB_CTL, s.position, TRUE);
}

void RedrawAll(HWND w, RespAnalyInfo& r) {
  const int32_t e = EpochLength(r);
  EachTrace(w, r, [&](HWND c, bool hypnogram) {
    // The hypnogram counts its view in epochs: 60 minutes at 30 seconds each are 60 * 60 / 30 =
    // 120. It has to be set before the redraw.
    if (hypnogram && Hypno(r)) NSLEEPCHARTSetInfo(Hypno(r), HYPINFO_VIEWEPOCH, 0, r.graphViewTime * 60 / e);
    SendMessageA(c, RVW_REFRESH, 0, 0);
  });
}

// The view settings go into the scoring and hypnogram handles first, because the graphs were given
// those handles and draw from them. UpdateScroll comes last and sets the bar from the same record.
void Refresh(HWND w, RespAnalyInfo& r) {
  HRESPINFO info = Resp(r);
  BRKITSetInfo(info, RESPINFO_VIEWMINUTES, 0, r.graphViewTime);
  BRKITSetInfo(info, RESPINFO_VIEWSTART, 0, r.graphViewStart);
  BRKITSetInfo(info, RESPINFO_SHOWCURSOR, 0, r.showCursor);
  BRKITSetInfo(info, RESPINFO_SHOWAROUSAL, 0, r.showArousal);
  BRKITSetInfo(info, RESPINFO_RESPTRENDTYPE, 0, r.respTrendType);
  if (Hypno(r)) {
    r.epochTime = EpochLength(r);
    NSLEEPCHARTSetInfo(Hypno(r), HYPINFO_VIEWEPOCH, 0, r.graphViewTime * 60 / r.epochTime);
  }
  EachTrace(w, r, [](HWND c, bool) { SendMessageA(c, RVW_REFRESH, 0, 0); });
  UpdateScroll(w, r);
}

// Moves the cursor in every following trace without telling the owner; FromTrace adds the notice
// for a move made in a trace.
void SetCursor(HWND w, RespAnalyInfo& r, int32_t seconds) {
  r.currentPoint = seconds;
  EachTrace(w, r, [&](HWND c, bool hypnogram) {
    if (!hypnogram) return void(SendMessageA(c, RVW_SETCURSOR, 0, seconds));
    // The record counts from the start of the recording, the hypnogram from its first epoch: at an
    // offset of 10, second 100 is its second 90.
    SendMessageA(c, HYPM_SETTIME, 0, seconds - r.epochOffset);
    SendMessageA(c, HYPM_REFRESH, 0, 0);
  });
}

// A new view span: the start rule, the redraws, the bar, and the owner told.
void SpanChanged(HWND w, RespAnalyInfo& r) {
  // A recording shorter than the view is shown from its start: 3000 seconds against 60 minutes, or
  // 3600, sets the start to 0. The product is taken in 64 bits so a large span cannot overflow.
  if (int64_t(r.totalSeconds) < int64_t(r.graphViewTime) * 60) {
    r.graphViewStart = 0;
    BRKITSetInfo(Resp(r), RESPINFO_VIEWSTART, 0, 0);
  }
  RedrawAll(w, r);
  UpdateScroll(w, r);
  Notify(w, 35);
}

// Carries a change made in one trace to the record, the handles and the other traces. The
// hypnogram is dealt with apart, since it has its own codes and counts in epochs.
void FromTrace(HWND w, RespAnalyInfo& r, int k, int code) {
  if (k < 0 || k >= Used(r) || !TraceWindow(w, r, k)) return;
  HWND sender = TraceWindow(w, r, k);
  const int16_t mode = r.trend.traces[k].mode;
  if (mode == TRACE_HYPNOGRAM) {
    if (code == HYPN_CURSORSET) {
      const LRESULT epoch = SendMessageA(sender, HYPM_GETEPOCH, 0, 0);
      if (epoch < 0) return;
      // Epoch 12 of 30 seconds with an offset of 10 gives 30 * 12 + 10 = 370, the reverse of the
      // subtraction in SetCursor.
      const int32_t point = int32_t(EpochLength(r) * epoch + r.epochOffset);
      // The owner reads the cursor back from the scoring record.
      BRKITSetInfo(Resp(r), RESPINFO_CURSOR, 0, point);
      SetCursor(w, r, point);
      Notify(w, 32);
    } else if (code == HYPN_RANGE) {
      SendMessageA(sender, HYPM_REFRESH, 0, 0);
      // Whole minutes only: 5 epochs of 30 seconds are 150 seconds and become 2 minutes, and
      // RedrawAll then sets the hypnogram to 4 epochs to match.
      r.graphViewTime = NSLEEPCHARTGetInfo(Hypno(r), HYPINFO_VIEWEPOCH, 0) * EpochLength(r) / 60;
      BRKITSetInfo(Resp(r), RESPINFO_VIEWMINUTES, 0, r.graphViewTime);
      SpanChanged(w, r);
    }
    return;
  }
  if (!TraceFollows(mode, r.dsaSetupEnable != 0)) return;
  if (code == RVWN_CURSOR) {
    const int32_t point = int32_t(SendMessageA(sender, RVW_GETCURSOR, 0, 0));
    BRKITSetInfo(Resp(r), RESPINFO_CURSOR, 0, point);
    SetCursor(w, r, point);
    Notify(w, 32);
  } else if (code == RVWN_VIEWTIME) {
    r.graphViewTime = BRKITGetInfo(Resp(r), RESPINFO_VIEWMINUTES, 0);
    SpanChanged(w, r);
  }
}

void Scroll(HWND w, RespAnalyInfo& r, WPARAM wp) {
  HWND bar = GetDlgItem(w, kTrendScrollId);
  const ScrollMove m = ScrollCode(LOWORD(wp), static_cast<int16_t>(HIWORD(wp)), GetScrollPos(bar, SB_CTL));
  // ScrollTo has to accept the position before anything is sent on; it works out the new start in
  // the record, in seconds. The hypnogram takes it in epochs, so 3600 seconds at 30 become 120.
  if (m.apply && ScrollTo(r, m.position)) {
    BRKITSetInfo(Resp(r), RESPINFO_VIEWSTART, 0, r.graphViewStart);
    if (Hypno(r)) NSLEEPCHARTSetInfo(Hypno(r), HYPINFO_VIEWSTART, 0, r.graphViewStart / EpochLength(r));
    EachTrace(w, r, [](HWND c, bool) { SendMessageA(c, RVW_REFRESH, 0, 0); });
    SetScrollPos(bar, SB_CTL, m.position, TRUE);
    Notify(w, 166);
    return;
  }
  // The bar alone moves, as the scroll code asked for no change of view. If a change was asked for
  // and ScrollTo turned it down, the bar stays where it is.
  if (m.moveBar && !m.apply) SetScrollPos(bar, SB_CTL, m.position, TRUE);
}

// ---- the menu -----------------------------------------------------------------------------------

void ReportFigures(const RespAnalyInfo& r) {
  if (Hypno(r)) NSLEEPCHARTCalculateSleepReport(Hypno(r), 0);
  BRKITCalculateRespReportInfo(Resp(r), Hypno(r), 0);
  BRKITCalculatePLMsReportInfo(Resp(r), Hypno(r), r.engine.cond.legMinInterval, r.engine.cond.legMaxInterval);
}

// One piece of the report text made in a work block of its own.
ReportPiece MakePiece(const RespAnalyInfo& r, const ReportPieceSpec& s) {
  ReportPiece piece{"", 0};
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kReportPieceBlock);
  if (!block) return piece;
  HRESPINFO info = Resp(r);
  HHYPINFO hyp = Hypno(r);
  const int32_t lang = r.reportLanguage ? 1 : 0;
  switch (s.kind) {
    case ReportPieceKind::Resp: piece.lines = BRKITCreateRespReportText(info, hyp, 0, lang, block, 2, s.variant); break;
    case ReportPieceKind::Index: piece.lines = BRKITCreateRespIndexText(info, hyp, 0, lang, block, 2, s.variant); break;
    case ReportPieceKind::Arousal: piece.lines = BRKITCreateRespArousalText(info, hyp, 0, lang, block, 2); break;
    case ReportPieceKind::Oxygen: piece.lines = BRKITCreateRespOxygenText(info, hyp, 0, lang, block, 2); break;
    case ReportPieceKind::SaO2: piece.lines = BRKITCreateRespSaO2Text(info, hyp, 0, lang, block, 2); break;
    case ReportPieceKind::PLMs:
      BRKITCalculatePLMsReportInfo(info, hyp, r.engine.cond.legMinInterval, r.engine.cond.legMaxInterval);
      piece.lines = BRKITCreateRespPLMsText(info, hyp, 0, lang, block, 2);
      break;
  }
  if (const char* text = static_cast<const char*>(GlobalLock(block))) {
    // The text is copied out because the block is freed below; strnlen keeps the read inside the
    // block even without an ending zero.
    piece.text.assign(text, strnlen(text, kReportPieceBlock));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return piece;
}

void CopyReportText(HWND w, const RespAnalyInfo& r) {
  // The figures must be fresh before any piece is made from them. The pieces are then joined in
  // the order of ReportTextPlan.
  ReportFigures(r);
  std::vector<ReportPiece> pieces;
  for (const ReportPieceSpec& s : ReportTextPlan()) pieces.push_back(MakePiece(r, s));
  const std::string text = AssembleReportText(pieces, kReportTextBlock);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kReportTextBlock);
  if (!block) return;
  if (char* out = static_cast<char*>(GlobalLock(block))) {
    // No ending zero is copied; the one CF_TEXT needs is left over from the zeroed block, so the
    // text must be shorter than kReportTextBlock.
    std::memcpy(out, text.data(), text.size());
    GlobalUnlock(block);
  }
  winskel::PutOnClipboard(w, CF_TEXT, block);
}

// "SaO2 Analysis File Output..": a refused export says why instead of asking for a file.
void SaveSaO2File(HWND w, RespAnalyInfo& r) {
  Plugin* p = PlugOf(r);
  if (!p) return;
  const int result = RespReportSaveSaO2Text(*p, w);
  if (result >= 0) return;
  int sao2 = -1, hr = -1;
  // A result of -2 has a message of its own; for any other negative one SaO2ExportRefusal names
  // the string.
  const int why = result == -2 ? IDS_SAO2NOTEXT : SaO2ExportRefusal(r, &sao2, &hr);
  const UINT offset = r.language ? 0 : IDS_ENGLISH;
  char text[256] = {}, caption[128] = {};
  LoadStringA(g_module, UINT(why) + offset, text, sizeof text);
  LoadStringA(g_module, UINT(IDS_SAO2CAPTION) + offset, caption, sizeof caption);
  MessageBoxA(w, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void SetReportLanguage(RespAnalyInfo& r, uint16_t language) {
  // The choice counts at once and is also written to the layout file. Without a layout file it
  // lasts only as long as the record.
  r.reportLanguage = language;
  if (!r.layoutFilePath[0]) return;
  char value[8];
  std::snprintf(value, sizeof value, "%i", language);
  WritePrivateProfileStringA("INITIAL", "ReportLanguage", value, r.layoutFilePath);
}

void MenuCommand(HWND w, RespAnalyInfo& r, int id) {
  switch (id) {
    case IDM_SAO2FILE: SaveSaO2File(w, r); break;
    case IDM_PRINTSETUP: INKPRESSSetupPrinter(w); break;
    case IDM_PRINT:
      // Figures first: the message is only posted, so the owner handles it after this returns and
      // finds them ready.
      ReportFigures(r);
      // The report print is the plug-in window's "Report".
      if (HWND owner = static_cast<HWND>(r.window)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(ID_REPORT, 0), 0);
      break;
    case IDM_CLOSE: PostMessageA(w, WM_CLOSE, 0, 0); break;
    case IDM_COPYTEXT: CopyReportText(w, r); break;
    case IDM_ENGLISH: SetReportLanguage(r, 0); break;
    case IDM_JAPANESE: SetReportLanguage(r, 1); break;
    case IDM_HELP:
    default: break;
  }
}

void MenuEnabling(HMENU m, const RespAnalyInfo& r) {
  const UINT state = r.recordState && !r.runActive ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(m, IDM_COPYTEXT, MF_BYCOMMAND | state);
  if (!r.readOnly) EnableMenuItem(m, IDM_SAO2FILE, MF_BYCOMMAND | state);
  CheckMenuItem(m, IDM_ENGLISH, MF_BYCOMMAND | (r.reportLanguage ? MF_UNCHECKED : MF_CHECKED));
  CheckMenuItem(m, IDM_JAPANESE, MF_BYCOMMAND | (r.reportLanguage ? MF_CHECKED : MF_UNCHECKED));
}

// The menu resource is the Japanese one; an English viewer gets its texts in English.
void EnglishMenu(HWND w) {
  HMENU bar = GetMenu(w);
  if (!bar) return;
  struct Item {
    int id;
    const char* text;
  };
  static const Item items[] = {{IDM_SAO2FILE, "  SaO2 Analysis File Output.."}, {IDM_PRINTSETUP, "  Printer Setup..."},
                               {IDM_PRINT, "  Report &Print..."},                {IDM_CLOSE, "  &Close"},
                               {IDM_COPYTEXT, "  Report Information (Text)"},     {IDM_ENGLISH, "  English"},
                               {IDM_JAPANESE, "  Japanese"},                       {IDM_HELP, "&Help..."}};
  // Replacing an item also resets its grey and check state, which MenuEnabling sets again when a
  // menu opens.
  for (const Item& i : items) ModifyMenuA(bar, UINT(i.id), MF_BYCOMMAND | MF_STRING, UINT_PTR(i.id), i.text);
  static const char* const tops[] = {"&File", "&Edit", "&Setup", "&Help"};
  for (int k = 0; k < 4; ++k) {
    HMENU sub = GetSubMenu(bar, k);
    // The submenu's handle goes back in with the new title, or the entry would no longer open it.
    if (sub) ModifyMenuA(bar, UINT(k), MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), tops[k]);
  }
  static const char* const inner[] = {"  Clipboard Copy", "  Report Language"};
  // The Edit and Setup menus hold a nested menu as their first item; its title is changed the same
  // way, taking inner[0] and inner[1].
  for (int k = 1; k <= 2; ++k)
    if (HMENU sub = GetSubMenu(bar, k); sub && GetSubMenu(sub, 0))
      ModifyMenuA(sub, 0, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(GetSubMenu(sub, 0)), inner[k - 1]);
  DrawMenuBar(w);
}

void SavePlacement(HWND w, const RespAnalyInfo& r) {
  // A maximised or minimised window keeps the placement it had before.
  if (IsZoomed(w) || IsIconic(w) || !r.respLogIniPath[0]) return;
  RECT rc;
  GetWindowRect(w, &rc);
  const int values[4] = {int(rc.left), int(rc.top), int(rc.right - rc.left), int(rc.bottom - rc.top)};
  const char* keys[4] = {"PosX", "PosY", "Width", "Height"};
  for (int i = 0; i < 4; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", values[i]);
    WritePrivateProfileStringA(kPlacement, keys[i], text, r.respLogIniPath);
  }
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongPtrA(w, plugsupport::kLongRecord, 0);
  SetWindowLongPtrA(w, plugsupport::kLongOwner, 0);
  SetWindowLongPtrA(w, kPlaceFont, LONG_PTR(PaneUtilSharedFont(PANEFONT_HANDLE, 0)));
  CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 10, 10, w,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTrendScrollId)), g_module, nullptr);
  return 0;
}

LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) {
  // The host is told while the record is still attached and the child windows still exist.
  plugsupport::NotifyHostSend(w, 10);
  if (RespAnalyInfo* r = InfoOf(w)) {
    SavePlacement(w, *r);
    // The record outlives the window, and the children go with it, so no flag may still claim a
    // window.
    for (RespTrendTrace& t : r->trend.traces) t.window = 0;
    // Only if it still names this window; another may have taken the place.
    if (r->trendWindow == w) r->trendWindow = nullptr;
  }
  SetWindowLongPtrA(w, plugsupport::kLongRecord, 0);
  return 0;
}

LRESULT OnSetOwner(HWND w, UINT, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, plugsupport::kLongOwner, LONG_PTR(wp));
  SetWindowWord(w, plugsupport::kWordId14, WORD(lp));
  return 0;
}

LRESULT OnSetInfo(HWND w, UINT, WPARAM, LPARAM lp) {
  auto* r = reinterpret_cast<RespAnalyInfo*>(lp);
  SetWindowLongPtrA(w, plugsupport::kLongRecord, LONG_PTR(r));
  if (!r) return 1;
  if (r->language == 0) EnglishMenu(w);
  // Order matters: the traces must exist before the restored position can cause a WM_SIZE, which
  // lays them out through the record stored above. Layout runs again regardless, since a restore
  // that leaves the size as it was sends no WM_SIZE.
  BuildTraces(w, *r);
  PaneUtilRestoreWindowPos(w, kPlacement, r->respLogIniPath, 1);
  Layout(w, *r);
  Refresh(w, *r);
  return 1;
}

// Without the instance record the window's own messages answer 0, the others the default
// procedure.
LRESULT Unrecorded(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return !InfoOf(w) && msg >= WM_USER ? 0 : DefWindowProcA(w, msg, wp, lp);
}
using WithRecordBody = LRESULT (*)(HWND w, RespAnalyInfo& r, WPARAM wp, LPARAM lp);
// Turns a body that wants the record into a plain handler; with no record the message goes to
// Unrecorded, so the bodies need no null test.
template <WithRecordBody Body>
constexpr winskel::Handler WithRecord = winskel::WithState<RespAnalyInfo, Body, Unrecorded, plugsupport::kLongRecord>;

LRESULT OnSize(HWND w, RespAnalyInfo& r, WPARAM, LPARAM) {
  Layout(w, r);
  Refresh(w, r);
  return 0;
}
LRESULT OnCommand(HWND w, RespAnalyInfo& r, WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp);
  // A child's notice carries its handle in lParam, a menu choice carries 0, so the two cannot be
  // mixed up even with equal ids. Notices from controls outside the trace range are dropped.
  if (id >= kTrendFirstTraceId && id < kTrendFirstTraceId + kUserTraces && lp)
    FromTrace(w, r, id - kTrendFirstTraceId, HIWORD(wp));
  else if (!lp)
    MenuCommand(w, r, id);
  return 0;
}
LRESULT OnHScroll(HWND w, RespAnalyInfo& r, WPARAM wp, LPARAM lp) {
  if (reinterpret_cast<HWND>(lp) == GetDlgItem(w, kTrendScrollId)) Scroll(w, r, wp);
  return 0;
}
LRESULT OnInitMenuPopup(HWND, RespAnalyInfo& r, WPARAM wp, LPARAM lp) {
  // The high word is set for the system menu, which has none of these items.
  if (!HIWORD(lp)) MenuEnabling(reinterpret_cast<HMENU>(wp), r);
  return 0;
}
LRESULT OnRefresh(HWND w, RespAnalyInfo& r, WPARAM wp, LPARAM) {
  if (wp == 0 || wp == 1) Refresh(w, r);
  return 0;
}
// Sends no notice back, so an owner that sets the cursor is not told of its own change.
LRESULT OnSetCursor(HWND w, RespAnalyInfo& r, WPARAM, LPARAM lp) { return SetCursor(w, r, static_cast<int32_t>(lp)), 0; }
LRESULT OnGetCursor(HWND, RespAnalyInfo& r, WPARAM, LPARAM) { return r.currentPoint; }

// The first two handlers are used bare, since they must work before a record is attached.
const winskel::Row kRows[] = {
    {RVW_SETOWNER, RVW_SETOWNER, OnSetOwner},
    {RVW_SETINFO, RVW_SETINFO, OnSetInfo},
    {WM_SIZE, WM_SIZE, WithRecord<OnSize>},
    {WM_COMMAND, WM_COMMAND, WithRecord<OnCommand>},
    {WM_HSCROLL, WM_HSCROLL, WithRecord<OnHScroll>},
    {WM_INITMENUPOPUP, WM_INITMENUPOPUP, WithRecord<OnInitMenuPopup>},
    {RVW_REFRESH, RVW_REFRESH, WithRecord<OnRefresh>},
    {RVW_SETCURSOR, RVW_SETCURSOR, WithRecord<OnSetCursor>},
    {RVW_GETCURSOR, RVW_GETCURSOR, WithRecord<OnGetCursor>},
};
// The record is the plug-in's, lent: the window keeps no state of its own. WM_GETFONT is left
// to the default procedure.
const winskel::WindowClass kTrend = winskel::WithRows(
    kRows, {.statePlace = winskel::kNoPlace, .fontPlace = kPlaceFont, .fontRule = winskel::kFontNotAnswered,
            .redrawOnEnable = true, .eraseOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .onCreate = OnCreate,
            .onDestroy = OnDestroy, .onKillFocus = winskel::Ignore, .fallback = Unrecorded});

LRESULT CALLBACK TrendProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kTrend, w, msg, wp, lp); }

}  // namespace

void RegisterTrendWindow(HINSTANCE module) {
  // Must be set before any window is made, as OnCreate already uses it for the scroll bar.
  g_module = module;
  winskel::RegisterWindowClass(module,
                               winskel::ClassSpec{kTrendClass, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kExtra,
                                                  IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr,
                                                  MAKEINTRESOURCEA(IDM_TREND)},
                               TrendProc);
}

// Windows refuses this while a window of the class still exists, so they have to be destroyed
// first.
void UnregisterTrendWindow(HINSTANCE module) { UnregisterClassA(kTrendClass, module); }

}  // namespace airscan_plug
