// The analysis panel: its children, their layout, the buttons' enabling and check marks, the
// trend view's scroll bar, the index fields and the notifications of the children.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brainwatch.h"
#include "libs/airscan_engine/roles.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/panels/chpanel.h"
#include "plugins/airscan/panels/conddialogs.h"
#include "plugins/airscan/debug/debugwndwin.h"
#include "plugins/airscan/events/eventpanel.h"
#include "plugins/airscan/window/tables.h"
#include "plugins/airscan/trends/trendwin.h"
#include "plugins/airscan/trends/trendwinlogic.h"
#include "resources/airscan/airscan_res.h"
#include "widgetry.h"

using namespace plugbase;

namespace airscan_plug {

namespace {

// A missing window answers 0, so callers can pass p.Child(...) or a stored handle without testing
// it first.
LRESULT SendTo(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return w ? SendMessageA(w, msg, wp, lp) : 0; }

// The 10 x 10 size at the origin is provisional; RespAnalyLayout gives the child its real place.
// For a child window the HMENU argument carries the control id, which is how p.w tells its
// children apart.
HWND Make(Plugin& p, const char* cls, const char* text, DWORD style, int id) {
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, p.w,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Module(), nullptr);
}

// Sizes below zero, which a small window can produce, become 0. SWP_SHOWWINDOW brings back a child
// that an earlier layout hid, and stacking order and activation stay as they are.
void Place(HWND c, const Box& b) {
  if (!c) return;
  if (b.shown) SetWindowPos(c, nullptr, b.x, b.y, std::max(b.cx, 0), std::max(b.cy, 0),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  else ShowWindow(c, SW_HIDE);
}

void Check(HWND b, bool on) { SendTo(b, BM_SETCHECK, on ? 1 : 0, 0); InvalidateRect(b, nullptr, FALSE); }

void OpenTrendWindow(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (r.trendWindow) return;
  // The factory place is beside the stager's trend window (100, 50, 500 x 600) where the work
  // area holds both, else a caption lower and further right: never over it.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // If the call fails, work keeps the full screen size set above. The place is computed relative
  // to the work area, so its left and top are added when the window is created; a taskbar on the
  // left or top would otherwise be covered.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // It is as tall as its traces want (the stage strip every row's label, each graph a line of
  // plot), within the work area.
  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  const TrendPlace place = FactoryTrendPlace(work.right - work.left, work.bottom - work.top, GetSystemMetrics(SM_CYCAPTION),
                                             TrendWindowHeightWanted(r, p.font, kStyle));
  // Shown only when its graphs are made, placed and filled: it paints at once, and whole.
  HWND t = CreateWindowExA(0, kTrendClass, "Trend Graph Report", kStyle,
                           work.left + place.x, work.top + place.y, place.cx, place.cy, p.w, nullptr, Module(), nullptr);
  if (!t) return;
  r.trendWindow = t;
  SendMessageA(t, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), 0);
  SendMessageA(t, RVW_SETOWNER, reinterpret_cast<WPARAM>(p.w), ID_TRENDWINDOW);
  // This window is given the panel's RespAnalyInfo, whereas the child graphs made in
  // CreateChildren are given r.respInfo. Font, owner and info come before ShowWindow, so the first
  // paint has its data.
  SendMessageA(t, RVW_SETINFO, 0, reinterpret_cast<LPARAM>(&r));
  ShowWindow(t, SW_SHOWNORMAL);
  UpdateWindow(t);
}

// others is a mask of the views to move along, and the caller leaves out the one that sent the
// cursor. During a run the click is refused with a beep and the current point stays.
void CursorFromGraph(Plugin& p, HWND graph, int others) {
  RespAnalyInfo& r = p.info;
  if (r.engine.runMode != airscan::RUN_IDLE) {
    MessageBeep(0);
    return;
  }
  r.currentPoint = static_cast<int32_t>(SendTo(graph, RVW_GETCURSOR));
  BRKITSetInfo(p.Resp(), RESPINFO_CURSOR, 0, r.currentPoint);
  // Maps each child id to its refresh bit. From the respiration graph, REFRESH_LOG | REFRESH_PLM
  // moves the table and the PLM graph and sends nothing back to the sender.
  for (int id : {ID_LOG, ID_RESPGRAPH, ID_PLMGRAPH})
    if (others & (id == ID_LOG ? REFRESH_LOG : id == ID_RESPGRAPH ? REFRESH_RESP : REFRESH_PLM))
      SendTo(p.Child(id), RVW_SETCURSOR, 0, r.currentPoint);
  NotifyHostPostW12(p.w, OPTN_JUMPTOME);
}

// The event table's cursor: the selected event's start, or with Shift or Ctrl held its end
// put in the middle of the monitor's page.
void CursorFromLog(Plugin& p, HWND log) {
  RespAnalyInfo& r = p.info;
  if (r.engine.runMode != airscan::RUN_IDLE) {
    MessageBeep(0);
    return;
  }
  int32_t t = static_cast<int32_t>(SendTo(log, RVW_GETCURSOR));
  // A negative key state means that the key is down. Half a page is then taken off so that the
  // time lands in mid-page: 1000 with a span of 30 gives 985, and 10 gives 0, not -5. Without a
  // monitor the span is 0 and the time is unchanged.
  if (plat::KeyState(VK_SHIFT) < 0 || plat::KeyState(VK_CONTROL) < 0) {
    const int32_t span = static_cast<int32_t>(SendTo(p.Monitor(), BWM_GETPROPERTY, MAKEWPARAM(BWP_PAGESPAN, 0), 0));
    t = std::max(t - std::max(span, 0) / 2, 0);
  }
  // A time before the epoch offset is ignored before anything is changed, so the graphs, the trend
  // window and the current point stay together.
  if (t < r.epochOffset) return;
  r.currentPoint = t;
  for (int id : {ID_RESPGRAPH, ID_PLMGRAPH}) SendTo(p.Child(id), RVW_SETCURSOR, 0, t);
  SendTo(static_cast<HWND>(r.trendWindow), RVW_SETCURSOR, 0, t);
  NotifyHostPostW12(p.w, OPTN_JUMPTOME);
}

// The events the user edited in the table, by the family it shows.
void EventsEditedInLog(Plugin& p) {
  RespAnalyInfo& r = p.info;
  HRESPINFO info = p.Resp();
  // logKind says which family of events the table shows, and only the figures derived from that
  // family are rebuilt. The host page and the trend window are refreshed afterwards in each case.
  switch (r.logKind) {
    case 0:
      BRKITRestructSectionResp(info);
      RespAnalyPositionsFromRecords(p);
      RefreshTargets(p, REFRESH_RESP | REFRESH_LOG);
      RespAnalyRecalcReport(p);
      break;
    case 1:
      BRKITRestructSectionResp(info);
      RefreshTargets(p, REFRESH_RESP);
      RespAnalyRecalcReport(p);
      break;
    case 2:
      // The grouping runs first, with the count and interval limits now in force, because the
      // sections rebuilt next and the PLM graph must reflect the edited groups.
      BRKITCalculatePLMsGroup(info, r.engine.cond.legGroupCount, r.engine.cond.legMinInterval, r.engine.cond.legMaxInterval);
      BRKITRestructSectionPLMs(info);
      RefreshTargets(p, REFRESH_PLM);
      break;
    default: break;
  }
  NotifyHostPostW12(p.w, OPTN_REFRESHPAGE);
  RefreshTargets(p, REFRESH_TREND);
}

}  // namespace

void RespAnalyOpenTrendWindow(Plugin& p) { OpenTrendWindow(p); }

void RespAnalyPositionsFromRecords(Plugin& p) {
  // Needs at least one stored second, a non-empty block and a channel assigned to the position
  // role, where a negative number means none. Otherwise the positions are left as they are.
  const airscan::RespEngineState& s = p.info.engine;
  if (s.secondCursor >= 1 && !s.secondBlock.empty() && s.roleChannel[airscan::ROLE_POSITION] >= 0)
    BRKITCalculateRespPosInfo(p.Resp(), s.secondBlock.data());
}

// Makes the children once, in any size, and ends with a layout that places them. The channel panel
// has to exist by then, since RespAnalyLayout reads its width from the window.
void CreateChildren(Plugin& p) {
  RespAnalyInfo& r = p.info;
  Make(p, WIDGETRY_HBORDER, "", 0, ID_SPLITTER);
  // Font, owner, record and, for the event table, the kind are set before RVW_REFRESH, so the
  // first refresh already works on complete settings.
  auto graph = [&](const char* cls, const char* caption, DWORD style, int id, int slot, bool log) {
    HWND c = Make(p, cls, caption, style, id);
    if (!c) return;  // a child that cannot be made is skipped
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(p.childFont), 0);
    SendMessageA(c, RVW_SETOWNER, reinterpret_cast<WPARAM>(p.w), id);
    SendMessageA(c, RVW_SETINFO, slot, reinterpret_cast<LPARAM>(r.respInfo));
    if (log) SendMessageA(c, RVW_SETKIND, r.logKind, 0);
    SendMessageA(c, RVW_REFRESH, 0, 0);
  };
  graph(RESPWNDCLASS_RESPGRAPH, "Resp Trend", 0x2A1, ID_RESPGRAPH, 16, false);
  graph(RESPWNDCLASS_PLMSGRAPH, "PLMs Trend", 0x2A1, ID_PLMGRAPH, 17, false);
  Make(p, "SCROLLBAR", "", SBS_HORZ, ID_SCROLL);
  graph(RESPWNDCLASS_RESPLOG, "Resp Log", WS_VSCROLL | 0x2A1, ID_LOG, 0, true);
  // Labels and values are numbered ID_INDEXLABEL + k and ID_INDEXVALUE + k, so each base needs
  // four consecutive ids. The layout and RespAnalyRecalcReport count through the same range.
  for (int k = 0; k < 4; ++k) {
    if (HWND c = Make(p, WIDGETRY_STATIC, "Index", 0xB0, ID_INDEXLABEL + k)) {
      SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), 0);
      SendMessageA(c, CST_SETBKCOLOR, 0, RGB(192, 192, 192));
    }
    if (HWND c = Make(p, WIDGETRY_STATIC, "", 0x1B1, ID_INDEXVALUE + k))
      SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), 0);
  }
  r.chPanelWindow = CreateChannelPanel(p);
  struct Button {
    int id;
    const char* caption;
    DWORD style;
  };
  const Button buttons[] = {{ID_PLMSBUTTON, "PLMs Graph", 0x42A1}, {ID_SETUP, "Auto Setup", 0x41A0},
                            {ID_PHYSIOCAL, "Physio CAL", 0x41A1}, {ID_ANALYSIS, "Analysis", 0x41A1},
                            {ID_TREND, "Trend", 0x41A1},          {ID_REPORT, "Report", 0x41A0}};
  for (const Button& b : buttons) {
    HWND c = Make(p, WIDGETRY_TEXTBTN, b.caption, b.style, b.id);
    if (!c) continue;
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), 0);
    SendMessageA(c, CBTN_SETFACECOLOR, 0, RGB(160, 200, 240));
    SendMessageA(c, CBTN_SETFACECOLOR, 1, RGB(255, 255, 0));
  }
  r.childrenMade = true;
  RECT rc;
  GetClientRect(p.w, &rc);
  RespAnalyLayout(p, rc.right, rc.bottom);
}

// Takes the client size, settles first whether the window scrolls, then computes the boxes and
// moves the children. It can be called again at any time, as sizes, visibility and captions are
// set afresh.
void RespAnalyLayout(Plugin& p, int w, int h) {
  RespAnalyInfo& r = p.info;
  int pw = 0;
  if (HWND panel = static_cast<HWND>(r.chPanelWindow)) {
    RECT pc;
    GetWindowRect(panel, &pc);
    pw = pc.right - pc.left;
  }
  // A window lower than the layout needs lays its children out at that height and scrolls them
  // with its own bar (the bar takes its width from the client; the height stays).
  const int screen = GetSystemMetrics(SM_CYSCREEN), need = PanelMinHeight(r, h, screen);
  // The test for h > 0 keeps a window without height, such as a minimised one, from getting a
  // scroll bar.
  const bool scroll = h > 0 && h < need;
  const bool had = (GetWindowLongA(p.w, GWL_STYLE) & WS_VSCROLL) != 0;
  // The range ends at need - 1 and the page is h, so the furthest position is need - h: with 600
  // needed and 400 available it runs from 0 to 200. OnChildNotify relies on this and takes nMax +
  // 1 as the laid-out height.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, scroll ? need - 1 : 0, UINT(scroll ? h : 0), 0, 0};
  SetScrollInfo(p.w, SB_VERT, &si, FALSE);
  ShowScrollBar(p.w, SB_VERT, scroll);
  RECT rc;
  GetClientRect(p.w, &rc);
  // Showing or hiding the bar changes the client width, so the width passed in is out of date
  // exactly when the state has flipped.
  if (had != scroll) w = rc.right;
  int top = 0;
  if (scroll) {
    // The previous position is kept but limited to the new range, so enlarging the window cannot
    // leave the children scrolled beyond the end.
    top = std::clamp<int>(GetScrollPos(p.w, SB_VERT), 0, std::max(need - h, 0));
    SetScrollPos(p.w, SB_VERT, top, TRUE);
  }
  PanelLayout l = LayoutPanel(r, w, scroll ? need : h, pw, screen);
  ShiftPanel(l, top);
  // A read-only recording hides the channel panel whatever the layout says, in line with the
  // reduced setup dialog that leaves out the role labels.
  if (r.readOnly) ShowWindow(static_cast<HWND>(r.chPanelWindow), SW_HIDE);
  else Place(static_cast<HWND>(r.chPanelWindow), l.chPanel);
  Place(p.Child(ID_SPLITTER), l.splitter);
  Place(p.Child(ID_LOG), l.log);
  Place(p.Child(ID_SCROLL), l.scroll);
  if (l.splitter.shown) SendTo(p.Child(ID_SPLITTER), CBD_SETLIMITS, 0, MAKELPARAM(l.splitMin, l.splitMax));
  for (int k = 0; k < 4; ++k) {
    Place(p.Child(ID_INDEXLABEL + k), l.labels[k]);
    Place(p.Child(ID_INDEXVALUE + k), l.values[k]);
    SetWindowTextA(p.Child(ID_INDEXLABEL + k), IndexLabel(r.showIndexMode[k]));
  }
  Place(p.Child(ID_RESPGRAPH), l.respGraph);
  Place(p.Child(ID_PLMGRAPH), l.plmGraph);
  // This order must match the order of l.buttons in LayoutPanel; it differs from the order in
  // which CreateChildren makes the buttons.
  const int order[6] = {ID_SETUP, ID_PHYSIOCAL, ID_ANALYSIS, ID_TREND, ID_REPORT, ID_PLMSBUTTON};
  for (int k = 0; k < 6; ++k) Place(p.Child(order[k]), l.buttons[k]);
  SetWindowTextA(p.Child(ID_SETUP), l.setupRelabelled ? "Setup" : "Auto Setup");
}

void RespAnalyUpdateButtons(Plugin& p) {
  const RespAnalyInfo& r = p.info;
  // Analysis stays enabled during a run so that it can be pressed again, while setup and
  // calibration wait for idle, which keeps the conditions from being edited under a running
  // analysis.
  const bool open = r.recordState > 0, idle = open && !r.runActive;
  EnableWindow(p.Child(ID_ANALYSIS), open);
  Check(p.Child(ID_ANALYSIS), r.runActive != 0);
  Check(p.Child(ID_TREND), r.trendWindow != nullptr);
  Check(p.Child(ID_PHYSIOCAL), r.engine.runMode == airscan::RUN_CALIBRATION);
  Check(p.Child(ID_PLMSBUTTON), r.showPLMsTrend != 0);
  EnableWindow(p.Child(ID_SETUP), idle);
  EnableWindow(p.Child(ID_PHYSIOCAL), idle);
  for (int id : {ID_PLMSBUTTON, ID_TREND, ID_REPORT}) EnableWindow(p.Child(id), open);
}

void RespAnalyUpdateScroll(Plugin& p) {
  HWND bar = p.Child(ID_SCROLL);
  if (!bar) return;
  const ScrollState s = TrendScroll(p.info);
  EnableWindow(bar, s.enabled);
  if (!s.enabled) return;
  // The bar works in thousandths and not in minutes, so its range does not depend on the length of
  // the night.
  SetScrollRange(bar, SB_CTL, 0, 1000, FALSE);
  SetScrollPos(bar, SB_CTL, s.position, TRUE);
}

void RespAnalyScrollTo(Plugin& p, int position) {
  RespAnalyInfo& r = p.info;
  // ScrollTo updates the view in r and returns false when there is nothing to do. The new span and
  // start are then written to the record before the views are refreshed, and the host is told
  // last.
  if (!ScrollTo(r, position)) return;
  BRKITSetInfo(p.Resp(), RESPINFO_VIEWMINUTES, 0, r.graphViewTime);
  BRKITSetInfo(p.Resp(), RESPINFO_VIEWSTART, 0, r.graphViewStart);
  RefreshTargets(p, REFRESH_RESP | REFRESH_PLM | REFRESH_TREND);
  SetScrollPos(p.Child(ID_SCROLL), SB_CTL, std::clamp(position, 0, 1000), TRUE);
  NotifyHostPostW12(p.w, OPTN_VIEWSTART);
}

// targets is a sum of REFRESH_ bits, and a view that does not exist is skipped. The trend window
// is reached through its stored handle because it is not one of the panel's numbered children.
void RefreshTargets(Plugin& p, int targets) {
  if (targets & REFRESH_LOG) SendTo(p.Child(ID_LOG), RVW_REFRESH);
  if (targets & REFRESH_RESP) SendTo(p.Child(ID_RESPGRAPH), RVW_REFRESH);
  if (targets & REFRESH_PLM) SendTo(p.Child(ID_PLMGRAPH), RVW_REFRESH);
  if (targets & REFRESH_TREND) SendTo(static_cast<HWND>(p.info.trendWindow), RVW_REFRESH);
  if (targets & REFRESH_CHPANEL) RefreshChannelPanel(p);
}

void RefreshChannelPanel(Plugin& p) { SendTo(static_cast<HWND>(p.info.chPanelWindow), RVW_REFRESH); }

void RespAnalyRefresh(Plugin& p, int kind) {
  // The chart gets the current start offset before the views are refreshed. The trend window and
  // the channel panel are not part of this refresh; RefreshTargets reaches them.
  if (p.Hypno()) NSLEEPCHARTSetInfo(p.Hypno(), HYPINFO_STARTOFFSET, 0, p.info.epochOffsetPoints);
  for (int id : {ID_LOG, ID_RESPGRAPH, ID_PLMGRAPH}) SendTo(p.Child(id), RVW_REFRESH, kind);
  RespAnalyUpdateScroll(p);
  RespAnalyUpdateButtons(p);
}

// The sleep report comes first and the onset times are then handed to the respiratory record,
// before the respiratory, PLM and SaO2 figures are calculated. The four index fields are filled
// last, since they read those results.
void RespAnalyRecalcReport(Plugin& p) {
  RespAnalyInfo& r = p.info;
  HRESPINFO info = p.Resp();
  HHYPINFO hyp = p.Hypno();
  if (hyp) NSLEEPCHARTCalculateSleepReport(hyp, 0);
  if (info && hyp) {
    BRKITSetOnsetTimeInfo(info, hyp);
    // The respiratory figures come from the event lists alone: a night opened with its stored
    // results shows their indices before any run.
    if (r.recordState > 0 || !r.engine.secondBlock.empty()) BRKITCalculateRespReportInfo(info, hyp, 0);
    BRKITCalculatePLMsReportInfo(info, hyp, r.engine.cond.legMinInterval, r.engine.cond.legMaxInterval);
    BRKITCalculateSaO2ReportInfo(info, hyp);
    // The EMG inhibition page reads these figures: without them it prints its title alone.
    if (r.emgTrendEnable) BRKITCalculateEMGTrendReportInfo(info, hyp);
  }
  for (int k = 0; k < 4; ++k) {
    IndexField f;
    // Mode 0 shows the BMI and modes 1 to 3 an index of the record. In other cases, including no
    // open record, the default IndexField is written, so a figure from an earlier record does not
    // remain.
    if (r.recordState > 0) {
      const int mode = r.showIndexMode[k];
      if (mode == 0) f = BmiField(r.height, r.weight);
      else if (mode >= 1 && mode <= 3 && info && hyp) f = IndexValueField(mode, BRKITGetRespIndexValue(info, hyp, 0, mode));
    }
    HWND field = p.Child(ID_INDEXVALUE + k);
    const COLORREF colour = f.colour == IndexColour::Blue ? RGB(0, 0, 255) : f.colour == IndexColour::Red ? RGB(255, 0, 0) : RGB(0, 0, 0);
    SendTo(field, CST_SETTEXTCOLOR, 0, colour);
    SetWindowTextA(field, f.text.c_str());
  }
}

// The id selects the child and code is read per child, so the same number can mean different
// things for two ids. Unknown ids and codes are ignored.
void OnChildNotify(Plugin& p, int id, int code, HWND sender) {
  RespAnalyInfo& r = p.info;
  switch (id) {
    case ID_REFRESH: RespAnalyRefresh(p, 0); break;
    case ID_SPLITTER: {
      if (code != CBDN_DROPPED) break;
      RECT rc;
      GetClientRect(p.w, &rc);
      const int y = static_cast<int>(SendTo(sender, CBD_GETPOS));
      // A scrolled window: the drop is a share of the height its children are laid out at.
      SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
      // With the window scrolled, a drop at y 250 with position 100 and nMax 599 counts as 350 of
      // 600. Unscrolled, it is measured against the client height.
      const bool scrolled = (GetWindowLongA(p.w, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(p.w, SB_VERT, &si) && si.nMax > 0;
      r.trendHeight = scrolled ? TrendHeightFromDrop(y + si.nPos, si.nMax + 1, r.trendHeight)
                               : TrendHeightFromDrop(y, rc.bottom, r.trendHeight);
      RespAnalyLayout(p, rc.right - rc.left + 1, rc.bottom - rc.top + 1);
      break;
    }
    case ID_RESPGRAPH:
      if (code == RVWN_CURSOR) {
        CursorFromGraph(p, sender, REFRESH_LOG | REFRESH_PLM);
        int32_t epoch = 0;
        // CursorFromGraph has already updated currentPoint, or left it alone during a run. The
        // chart's epoch is set only if EpochOfSecond can convert that second.
        if (p.Hypno() && EpochOfSecond(r.currentPoint, NSLEEPCHARTGetInfo(p.Hypno(), HYPINFO_EPOCHTIME, 0), &epoch))
          NSLEEPCHARTSetInfo(p.Hypno(), HYPINFO_CURRENTEPOCH, 0, epoch);
      } else if (code == RVWN_SETTING) {
        // The graph keeps its type and colour in the record, so they are read back into r, which
        // is what the trend window was given, before that window is refreshed.
        r.respTrendType = uint16_t(BRKITGetInfo(p.Resp(), RESPINFO_RESPTRENDTYPE, 0));
        r.respTrendColor = uint16_t(BRKITGetInfo(p.Resp(), RESPINFO_RESPTRENDCOLOR, 0));
        RefreshTargets(p, REFRESH_TREND);
      } else if (code == RVWN_VIEWTIME) {
        r.graphViewTime = BRKITGetInfo(p.Resp(), RESPINFO_VIEWMINUTES, 0);
        // When the whole night fits into the view the start returns to 0: 480 minutes are 28800 s,
        // more than a night of 27000 s. The 64-bit product avoids overflow, and both assignments
        // after the if belong to it.
        if (r.totalSeconds < int64_t(r.graphViewTime) * 60) r.graphViewStart = 0, BRKITSetInfo(p.Resp(), RESPINFO_VIEWSTART, 0, 0);
        RefreshTargets(p, REFRESH_TREND | REFRESH_PLM);
        RespAnalyUpdateScroll(p);
        NotifyHostPostW12(p.w, OPTN_VIEWSPAN);
      }
      break;
    case ID_PLMGRAPH:
      if (code == RVWN_CURSOR) CursorFromGraph(p, sender, REFRESH_LOG | REFRESH_RESP);
      break;
    case ID_LOG:
      if (code == RVWN_CURSOR) {
        CursorFromLog(p, sender);
      } else if (code == RVWN_EVENTEDIT) {
        EventsEditedInLog(p);
      } else if (code == RVWN_POSITIONEDIT) {
        if (r.logKind == 0) RefreshTargets(p, REFRESH_RESP | REFRESH_LOG);
        RefreshTargets(p, REFRESH_TREND);
      }
      break;
    case ID_PLMSBUTTON: {
      // Showing or hiding the PLM graph shifts the other children, so a full layout follows, and
      // then the button's check mark.
      r.showPLMsTrend = r.showPLMsTrend ? 0 : 1;
      RECT rc;
      GetClientRect(p.w, &rc);
      RespAnalyLayout(p, rc.right, rc.bottom);
      RespAnalyUpdateButtons(p);
      break;
    }
    case ID_SETUP: RespAnalyAutoSetup(p); break;
    case ID_PHYSIOCAL:
      if (p.control) p.control->PressPhysioCal();
      break;
    case ID_CALRESULT:
      RespCalResultDialog(p);
      RespAnalyUpdateButtons(p);
      break;
    case ID_ANALYSIS:
      if (code != 0) break;
      if (plat::KeyState(VK_SHIFT) < 0) RespDebugWindow(p);  // with Shift: the debug window
      else if (p.control) p.control->PressAnalysis();
      break;
    case ID_TREND:
      // The close is posted, so the window goes away later; clearing the handle now lets
      // RespAnalyUpdateButtons drop the check mark at once and stops further messages to it.
      if (!r.trendWindow) OpenTrendWindow(p);
      else PostMessageA(static_cast<HWND>(r.trendWindow), WM_CLOSE, 0, 0), r.trendWindow = nullptr;
      RespAnalyUpdateButtons(p);
      break;
    case ID_REPORT: RespAnalyReport(p, code == 1); break;  // 1: the preview chose another page
    case ID_TRENDWINDOW:
      // Code 10 clears the handle, so the next press of Trend opens a new window; this also covers
      // a window the user closed by its own caption.
      if (code == 10) r.trendWindow = nullptr, RespAnalyUpdateButtons(p);
      if (code == RVWN_CURSOR) {
        // The point is read from the record rather than asked of the sender, and all three child
        // views follow because the sender is none of them.
        r.currentPoint = BRKITGetInfo(p.Resp(), RESPINFO_CURSOR, 0);
        for (int id : {ID_RESPGRAPH, ID_PLMGRAPH, ID_LOG}) SendTo(p.Child(id), RVW_SETCURSOR, 0, r.currentPoint);
        NotifyHostPostW12(p.w, OPTN_JUMPTOME);
      } else if (code == OPTN_VIEWSPAN || code == OPTN_VIEWSTART) {
        // A changed span or start in the trend window also moves the graphs and the scroll bar,
        // and the same code is passed on to the host.
        RefreshTargets(p, REFRESH_RESP | REFRESH_PLM);
        RespAnalyUpdateScroll(p);
        NotifyHostPostW12(p.w, code);
      }
      break;
    default: break;
  }
}

}  // namespace airscan_plug
