// The monitor window procedure: the life cycle of the state record, the property and string
// messages, and the page feed. Each handler works on the window's record and draws through
// draw.cpp; the portable rules live in properties.cpp, layout.cpp and feed.cpp.
#include <windowsx.h>

#include <atomic>
#include <cstring>
#include <new>

#include "baseline.h"
#include "gesture.h"
#include "input.h"
#include "measure_wnd.h"
#include "menu.h"
#include "metafile.h"
#include "monitor.h"
#include "paneutil.h"
#include "panel_wnd.h"
#include "tables.h"
#include "sweep.h"
#include "sweep_draw.h"
#include "platform/winskel/winskel.h"

namespace brainwatch::win {

namespace {

// The payload length that a 64-bit caller puts above the packed low 32 bits of wParam.
size_t Avail(WPARAM wp) { return size_t(uint64_t(wp) >> 32); }

// The screen's height, as the strips' scale takes it. Asking the system checks the display
// settings each time (under Wine a read of the registry), and every page and paint needs it:
// it is taken when a monitor is made and whenever one is resized (a change of the display
// resizes the viewer's windows), and kept between.
std::atomic<int32_t> g_screenHeight{0};

void TakeScreenHeight() { g_screenHeight.store(GetSystemMetrics(SM_CYSCREEN)); }

Monitor* CreateMonitor(HWND w) {
  auto* m = new (std::nothrow) Monitor;
  if (!m) return nullptr;
  m->self = w;
  m->st.hwndSelf = w;
  InitState(m->st);
  TakeScreenHeight();
  m->captionFont = PaneUtilCreateFont(32, "ＭＳ 明朝", 400, 0);
  m->annotationFont = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 0));
  MakeColorTools(*m);
  return m;
}

void FreeMonitor(Monitor* m) {
  DiscardLayers(*m);
  FreeLayerDc(*m);
  FreeColorTools(*m);
  if (m->captionFont) DeleteObject(m->captionFont);
  if (m->valueFont) DeleteObject(m->valueFont);  // the annotation font is the library's shared one
  delete m;
}

void Rebuild(Monitor& m) {
  DiscardLayers(m);
  MakeTraceLayer(m);
  InvalidateRect(m.self, nullptr, FALSE);
}

void OnSize(Monitor& m) {
  TakeScreenHeight();
  MakeColorTools(m);
  RECT cr;
  GetClientRect(m.self, &cr);
  const int inset = FrameInset(uint32_t(GetWindowLongA(m.self, GWL_STYLE)));
  for (int p = 0; p < 5; ++p) {
    MonitorPanel& panel = m.st.panels[p];
    if (!panel.hwndPanel) continue;
    int top, height;
    if (panel.heightPercent) {
      top = cr.bottom * panel.positionPercent / 100;
      height = panel.heightPercent * cr.bottom / 100;
    } else {
      height = m.st.lineHeight * 4 / 3;
      top = panel.positionPercent <= 50 ? cr.top + 2 : cr.bottom - height - 2;
    }
    panel.panelTop = top;
    panel.panelHeight = height;
    MoveWindow(static_cast<HWND>(panel.hwndPanel), inset, top, cr.right - 2 * inset, height, TRUE);
  }
  DiscardLayers(m);
  PostNotify(m, BWN_RESIZED);
}

// The line height and character width of the window's font (the stock GUI font for none).
void MeasureFont(Monitor& m, HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  m.st.lineHeight = uint16_t(tm.tmHeight + 4);
  m.st.charWidth = uint16_t(tm.tmAveCharWidth);
}

void OnSetProperty(Monitor& m, WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == BWP_CURSORMODE) EraseCursor(m);  // the old mode's cursor, before the mode changes
  const uint32_t act = SetProperty(m.st, LOWORD(wp), HIWORD(wp), int32_t(lp));
  if (act & kActCursorMode) PostNotify(m, BWN_MODECHANGED);
  if (act & kActValueFont) {
    if (m.valueFont) DeleteObject(m.valueFont);
    m.valueFont = m.st.valueFontSize >= 4 ? PaneUtilCreateFont(m.st.valueFontSize & 0xFFFF, "Arial", 400, 0) : nullptr;
  }
}

LRESULT OnSetString(Monitor& m, WPARAM wp, const char* text) {
  const int kind = LOWORD(wp), index = HIWORD(wp);
  MonitorState& s = m.st;
  if (kind != 1 && kind != 2 && kind != 10 && kind != 20) return 0;  // no such string: nothing changes
  s.changed = 1;
  if (!text) return 0;
  if ((kind == 1 || kind == 2) && index < kChannels)
    CopyText(kind == 1 ? s.channels[index].label : s.channels[index].unit, 32, text);
  else if (kind == 10)
    CopyText(s.annotEditText, sizeof s.annotEditText, text);
  else if (kind == 20 && index < 8)
    CopyText(s.areaMenuTexts[index], sizeof s.areaMenuTexts[index], text);
  return 0;
}

LRESULT OnGetString(Monitor& m, WPARAM wp, char* out) {
  const int kind = LOWORD(wp), index = HIWORD(wp);
  const MonitorState& s = m.st;
  if (!out) return 0;
  const char* src = nullptr;
  if ((kind == 1 || kind == 2) && index < kChannels) src = kind == 1 ? s.channels[index].label : s.channels[index].unit;
  else if (kind == 10) src = s.annotEditText;
  // Labels and units fit the 32 characters a caller's buffer holds for them.
  return CopyText(out, kind == 10 ? 128 : 32, src ? src : "");
}

void OnClearTraces(Monitor& m) {
  MonitorState& s = m.st;
  if (!m.traceBitmap) MakeTraceLayer(m);
  if (m.traceBitmap && m.backBitmap) {
    TraceDc t(m);
    ClearTraceLayer(m);
    if (s.epochSec > 0 && s.baseRate2 > 0) DrawEpochGrid(m, t.get(), s.pageStart / s.baseRate2);
    DrawCaption(m, t.get());
  }
  if (s.panelSync) {
    for (int code : {BWN_RESPPANELDATA, BWN_PLMPANELDATA, BWN_SNOREPANELDATA, BWN_PESPANELDATA}) SendNotify(m, code);
  } else {
    if (s.panels[0].hwndPanel || s.panels[1].hwndPanel) PostNotify(m, BWN_RESPPANELDATA);
    if (s.panels[2].hwndPanel) PostNotify(m, BWN_PLMPANELDATA);
    if (s.panels[3].hwndPanel) PostNotify(m, BWN_SNOREPANELDATA);
    if (s.panels[4].hwndPanel) PostNotify(m, BWN_PESPANELDATA);
  }
  s.sweepPos = 0;
  s.valueCounter = 0;
}

void OnPageWave(Monitor& m, WPARAM wp, const int16_t* samples) {
  MonitorState& s = m.st;
  const int ch = LOWORD(wp);
  if (ch >= kChannels || !s.channels[ch].shown) return;
  MonitorChannel& c = s.channels[ch];
  const int32_t n = CopyPage(s, ch, HIWORD(wp), samples, samples ? Avail(wp) : 0);
  if (n < 0) return;
  AutoSensitivity(s, c, ScreenHeight);
  c.levelShift = LevelShift(c);
  TraceDc t(m);
  if (!m.traceBitmap) return;
  DrawPanelOverlay(m, t.get(), c, 0);
  if (s.menuAmpGrid && c.ampGrid > 0) DrawAmpGrid(m, t.get(), c, c.ampGrid / 2);
  // The page starts at the left edge with its own first value, not a stroke from the last page's.
  c.lastX = s.traceRect.left;
  if (n > 0) c.lastY = SampleY(c, c.pageCopy[0], BaselineRef(c, c.pageCopy.data(), n));
  if (!DrawPageTrace(m, t.get(), 1, c, c.pageCopy.data(), n, 0)) return;
  if (s.valueDivision > 0 && s.menuValueDivision) DrawSegmentValues(m, t.get(), c);
  DrawPanelOverlay(m, t.get(), c, 1);
}

void OnPageMarks(Monitor& m, WPARAM wp, const uint16_t* words) {
  MarkPage page = CopyMarks(m.st, HIWORD(wp), words, words ? Avail(wp) : 0);
  TraceDc t(m);
  if (!m.traceBitmap) return;
  DrawPageMarks(m, t.get(), m.st.markCopy.data(), page.count, page.step);
}

void OnMarkBlock(Monitor& m, WPARAM wp, const uint16_t* words) {
  const int32_t n = int32_t(std::min<uint64_t>(uint64_t(wp), 1u << 24));
  MarkPage page = CopyMarkBlock(m.st, n, words);
  TraceDc t(m);
  if (!m.traceBitmap) return;
  DrawPageMarks(m, t.get(), m.st.markCopy.data(), page.count, page.step);
}

void OnDrawBlock(Monitor& m, WPARAM wp, const int16_t* block) {
  MonitorState& s = m.st;
  const int32_t n = int32_t(std::min<uint64_t>(uint64_t(wp), 1u << 24));
  if (!block || n <= 0) return;
  TraceDc t(m);
  if (!m.traceBitmap) return;
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown || !CopyBlockColumn(s, i, block, n)) continue;
    c.lastX = s.traceRect.left;
    if (!DrawPageTrace(m, t.get(), 1, c, c.pageCopy.data(), n, 1)) return;
    if (s.valueDivision > 0 && s.menuValueDivision) DrawSegmentValues(m, t.get(), c);
  }
}

void OnDrawRecord(Monitor& m, const BRAINWATCHDRAWRECORD* r) {
  MonitorState& s = m.st;
  if (!r || r->divisorRate <= 0 || s.baseRate2 <= 0) return;
  s.sweepPos = int32_t(int64_t(s.baseRate2) * r->start / r->divisorRate);
  TraceDc t(m);
  if (!m.traceBitmap) return;
  const int count = std::min(UsedChannels(s), 128);  // the record has room for 128 channels
  for (int i = 0; i < count; ++i) {
    MonitorChannel& c = s.channels[i];
    const int32_t rate = r->rates[i];
    HGLOBAL h = static_cast<HGLOBAL>(r->blocks[i]);
    if (!c.shown || rate <= 0 || !h) continue;
    const int64_t b = int64_t(rate) * r->start / s.baseRate2, e = int64_t(rate) * r->end / s.baseRate2;
    const int32_t step = s.baseRate2 / rate;
    // A block must hold every sample the record names.
    if (b < 0 || e < b || step <= 0 || uint64_t(e) * sizeof(int16_t) > GlobalSize(h)) continue;
    const auto* x = static_cast<const int16_t*>(GlobalLock(h));
    if (!x) continue;
    c.rate = rate;
    if (b == 0) c.lastX = s.traceRect.left;
    const bool ok = DrawPageTrace(m, t.get(), 1, c, x + b, int32_t(e - b), step);
    GlobalUnlock(h);
    if (!ok && e > b) break;
  }
  s.baselineRequest = 0;
}

void OnMenuCommand(Monitor& m, int id) {
  if (id >= 820 && id <= 827) {  // an area popup item goes on to the window the owner named
    HWND target = reinterpret_cast<HWND>(intptr_t(m.st.areaMenuTarget));
    if (target) PostMessageA(target, WM_COMMAND, MAKEWPARAM(m.st.areaMenuId, id - 700), LPARAM(m.self));
    return;
  }
  std::vector<MenuEffect> fx;
  if (!ApplyMenuCommand(m.st, id, fx)) return;
  for (const MenuEffect& e : fx) {
    if (e.kind == MenuEffect::kNotify) {
      PostNotify(m, e.value);
    } else if (e.kind == MenuEffect::kRedrawBack || e.kind == MenuEffect::kRebuild) {
      Rebuild(m);
    } else {
      InvalidateRect(m.self, nullptr, FALSE);  // the cursor layer is the trace layer shown again
    }
  }
}

void OnRButtonDown(Monitor& m, int x, int y) {
  MonitorState& s = m.st;
  ReleaseCapture();
  POINT pt{x, y};
  ClientToScreen(m.self, &pt);
  const Rect& f = s.fixScaleFrame;
  const bool onScale = s.showFixScale && x >= f.left && x < f.right && y >= f.top && y < f.bottom;
  if (!onScale) s.selChannel = ChannelAt(s, x, y);
  HMENU menu = MakePopup(onScale ? BuildScaleMenu() : BuildMainMenu(s));
  if (!menu) return;
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m.self, nullptr);
  DestroyMenu(menu);  // destroys the submenus with it
}

LRESULT Dispatch(Monitor& m, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  MonitorState& s = m.st;
  if (IsMeasureMessage(msg)) return OnMeasureMessage(m, msg, wp, lp);
  switch (msg) {
    case BWM_ATTACH:
      SetWindowLongPtrA(w, kLongOwner, LONG_PTR(wp));
      s.hwndOwner = reinterpret_cast<void*>(wp);
      PostNotify(m, BWN_MODECHANGED);
      return 0;
    case BWM_SETPROPERTY: OnSetProperty(m, wp, lp); return 0;
    case BWM_GETPROPERTY: return GetProperty(s, LOWORD(wp), HIWORD(wp));
    case BWM_SETCHWORDS: SetChannelWord(s, LOWORD(wp), HIWORD(wp), int32_t(lp)); return 0;
    case BWM_SETSTRING: return OnSetString(m, wp, reinterpret_cast<const char*>(lp));
    case BWM_GETSTRING: return OnGetString(m, wp, reinterpret_cast<char*>(lp));
    case BWM_REBUILD:
    case BWM_REBUILDBACK:
    case BWM_REDRAWBACK: Rebuild(m); return 0;
    case BWM_SETDRAWWORD:
      s.scaleMode = uint16_t(wp);
      Rebuild(m);
      return 0;
    case BWM_NOTIFYOWNER: PostNotify(m, int(wp)); return 0;
    case BWM_BASELINE: {
      const BaselineAnswer a = BaselineRequest(s, uint32_t(wp));
      if (a.redrawBack) Rebuild(m);
      if (a.notify) PostNotify(m, a.notify);
      return 0;
    }
    case BWM_TAKECHVALUE: return TakeChannelValue(s, uint32_t(wp));
    case BWM_CENTERCHANNEL: CenterChannel(s, uint32_t(wp)); return 0;
    case BWM_SETSWEEPMODE: s.sweepMode = uint16_t(wp); return 0;
    case BWM_GETSWEEPMODE: return s.sweepMode;
    case BWM_SETPAGESPAN:
      if (SetPageSpan(s, LOWORD(lp))) SweepPageSpan(s), DiscardLayers(m);
      return 0;
    case BWM_RESETSWEEP:
      ResetSweep(s);
      for (MonitorChannel& c : s.channels) c.lastX = s.traceRect.left, c.lastY = c.centreY;
      return 0;
    case BWM_ALLOCSWEEP: return OnAllocSweep(m);
    case BWM_SETSWEEPFLAG: OnSetSweepFlag(m, wp); return 0;
    case BWM_SETCURSORMODE: OnSetCursorMode(m, int(wp)); return 0;
    case BWM_CLEARTRACES: OnClearTraces(m); return 0;
    case BWM_PAGEWAVE: OnPageWave(m, wp, reinterpret_cast<const int16_t*>(lp)); return 0;
    case BWM_PAGEMARKS: OnPageMarks(m, wp, reinterpret_cast<const uint16_t*>(lp)); return 0;
    case BWM_PAGEDONE: ShowPage(m); return 0;
    case BWM_DRAWBLOCK: OnDrawBlock(m, wp, reinterpret_cast<const int16_t*>(lp)); return 0;
    case BWM_MARKBLOCK: OnMarkBlock(m, wp, reinterpret_cast<const uint16_t*>(lp)); return 0;
    case BWM_DRAWRECORD: OnDrawRecord(m, reinterpret_cast<const BRAINWATCHDRAWRECORD*>(lp)); return -1;
    case BWM_EPOCHLABEL: SetEpochLabel(s, LOWORD(wp), HIWORD(wp), reinterpret_cast<const char*>(lp)); return 0;
    case BWM_ADDANNOTATION: AddAnnotation(s, reinterpret_cast<const void*>(wp), reinterpret_cast<const char*>(lp)); return -1;
    case BWM_CLEARANNOTATIONS: ClearAnnotations(s); return 0;
    case BWM_SETEVENTITEM: SetEventItem(s, LOWORD(wp), HIWORD(wp), reinterpret_cast<const char*>(lp)); return 0;
    case BWM_SETCAPTION: SetCaption(s, LOWORD(wp), reinterpret_cast<const char*>(lp)); return 0;
    case BWM_SETLEVELTABLE: SetLevelTable(s, HIWORD(wp), LOWORD(wp), int32_t(lp)); return 0;
    case BWM_SETLEVELLABEL: SetLevelLabel(s, HIWORD(wp), LOWORD(wp), reinterpret_cast<const char*>(lp)); return 0;
    case BWM_GETMETAFILE: return OnGetMetafile(m, wp, lp);
    case BWM_DRAWPAGETODC: return OnDrawPageToDc(m, reinterpret_cast<HDC>(wp), lp);
    case BWM_NULL151:
    case BWM_NULL151 + 1: return WndNullHandler(w, wp, lp);
    case BWM_SETCURSORPOINT: OnSetCursorPoint(m, int32_t(wp)); return 0;
    case BWM_CLEARMARKS: ClearTimeMarks(s); return 0;
    case BWM_CLEAROFFSETS:
      for (MonitorChannel& c : s.channels) c.offsetY = c.labelOffsetY = 0;
      if (wp) {
        Rebuild(m);
        PostNotify(m, BWN_REDRAW);
      }
      return 0;
    case BWM_FEEDBLOCK: return OnFeedBlock(m, wp, reinterpret_cast<const void*>(lp));
    case BWM_DRAWOVERLAYITEMS: OnDrawOverlayItems(m, wp, reinterpret_cast<const void*>(lp)); return -1;
    case BWM_SHOWPANEL: return ShowPanel(m, wp);
    case BWM_HIDEPANEL: return HidePanel(m, wp);
    case BWM_SETPANELEVENTS: return SetPanelEventsMessage(m, wp, lp);
    case BWM_GETPANELEVENTS: return GetPanelEventsMessage(m, wp, lp);
    case BWM_GETPANELAREA: return OnGetPanelArea(m, wp, lp);
  }
  return 0;
}

// The monitor's own messages (brainwatch.h), run by number; the numbers between the runs are
// not the monitor's.
bool IsMonitorMessage(UINT msg) {
  struct Run {
    UINT first, last;
  };
  static constexpr Run kRuns[] = {
      {BWM_ATTACH, BWM_ATTACH},
      {BWM_SETPROPERTY, BWM_NOTIFYOWNER},
      {BWM_SETSWEEPMODE, BWM_GETPANELEVENTS},
      {BWM_GETPANELAREA, BWM_GETPANELAREA},
      {BWM_DRAWBLOCK, BWM_COPYCHANNEL},  // BWM_NULL151's second number (1176) among them
      {BWM_SETLEVELTABLE, BWM_SETLEVELLABEL},
      {BWM_CLEAROFFSETS, BWM_CLEARANNOTATIONS},
      {BWM_DRAWOVERLAYITEMS, BWM_SETCHWORDS},
  };
  for (const Run& r : kRuns)
    if (msg >= r.first && msg <= r.last) return true;
  return false;
}

}  // namespace

HMENU MakePopup(const std::vector<MenuEntry>& entries) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (const MenuEntry& e : entries) {
    if (e.separator) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!e.sub.empty()) {
      HMENU sub = MakePopup(e.sub);
      if (sub) AppendMenuA(menu, MF_POPUP | (e.grayed ? MF_GRAYED : 0), UINT_PTR(sub), e.text.c_str());
    } else {
      AppendMenuA(menu, MF_STRING | (e.checked ? MF_CHECKED : 0) | (e.grayed ? MF_GRAYED : 0), UINT_PTR(e.id),
                  e.text.c_str());
    }
  }
  return menu;
}

Monitor* MonitorOf(HWND w) { return reinterpret_cast<Monitor*>(GetWindowLongPtrA(w, kLongState)); }

int32_t ScreenHeight() {
  if (g_screenHeight.load() <= 0) TakeScreenHeight();
  return g_screenHeight.load();
}

void PostNotify(Monitor& m, int code) {
  HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(m.self, kLongOwner));
  if (owner)
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m.self), code), reinterpret_cast<LPARAM>(m.self));
}

void SendNotify(Monitor& m, int code) {
  HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(m.self, kLongOwner));
  if (owner)
    SendMessageA(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m.self), code), reinterpret_cast<LPARAM>(m.self));
}

namespace {

LRESULT OnCreate(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, kLongState, reinterpret_cast<LONG_PTR>(CreateMonitor(w)));
  SetWindowLongPtrA(w, kLongFont, LONG_PTR(SendMessageA(w, WM_GETFONT, 0, 0)));
  return DefWindowProcA(w, msg, wp, lp);
}

// The monitor frees its state at WM_DESTROY, while its panels and measure window still live.
LRESULT OnDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (Monitor* m = MonitorOf(w)) FreeMonitor(m);
  SetWindowLongPtrA(w, kLongState, 0);
  return DefWindowProcA(w, msg, wp, lp);
}

// The monitor's own messages (BWM_*); the numbers between them that are not its own go to the
// default procedure. Without a state each answers its failure value.
LRESULT OnMonitorMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!IsMonitorMessage(msg)) return DefWindowProcA(w, msg, wp, lp);
  Monitor* m = MonitorOf(w);
  if (!m) return msg == BWM_ALLOCSWEEP ? 1 : (msg == BWM_FEEDBLOCK || msg == BWM_DRAWRECORD || msg == BWM_GETPANELAREA) ? -1 : 0;
  return Dispatch(*m, w, msg, wp, lp);
}

// The system's messages that need the state: without one, the default procedure.
using MonitorHandler = LRESULT (*)(Monitor& m, UINT msg, WPARAM wp, LPARAM lp);
template <MonitorHandler H>
LRESULT WithMonitor(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Monitor* m = MonitorOf(w);
  return m ? H(*m, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

LRESULT OnSizeRow(Monitor& m, UINT msg, WPARAM wp, LPARAM lp) {
  OnSize(m);
  return DefWindowProcA(m.self, msg, wp, lp);
}
// After WM_SETFONT has stored the font (only while the monitor has its state).
void OnFont(HWND w, HFONT font) {
  if (Monitor* m = MonitorOf(w)) MeasureFont(*m, font);
}
LRESULT Nothing(Monitor&, UINT, WPARAM, LPARAM) { return 0; }
LRESULT NoErase(Monitor&, UINT, WPARAM, LPARAM) { return 1; }  // the layers cover the window
LRESULT OnCommandRow(Monitor& m, UINT, WPARAM wp, LPARAM lp) {
  if (!OnInputCommand(m, wp, lp)) OnMenuCommand(m, LOWORD(wp));
  return 0;
}
LRESULT OnCharRow(Monitor& m, UINT, WPARAM wp, LPARAM) {
  OnChar(m, unsigned(wp));
  return 0;
}
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_RBUTTONDOWN.
LRESULT OnMouseRow(Monitor& m, UINT msg, WPARAM wp, LPARAM lp) {
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_RBUTTONDOWN: OnRButtonDown(m, x, y); break;
    case WM_LBUTTONDOWN: OnLButtonDown(m, x, y, wp); break;
    case WM_MOUSEMOVE: OnMouseMove(m, x, y, wp); break;
    case WM_LBUTTONUP: OnLButtonUp(m, x, y, wp); break;
    default: OnDoubleClick(m, x, y, wp); break;
  }
  return 0;
}
LRESULT OnWheelRow(Monitor& m, UINT, WPARAM wp, LPARAM) {
  const short delta = short(HIWORD(wp));
  if (m.st.wheelNotify && delta != 0) PostNotify(m, delta > 0 ? BWN_WHEELBACK : BWN_WHEELFORWARD);
  return 0;
}
LRESULT OnExitMenuLoopRow(Monitor& m, UINT, WPARAM wp, LPARAM) {
  OnExitMenuLoop(m, wp != 0);
  return 0;
}
LRESULT OnTimerRow(Monitor& m, UINT, WPARAM wp, LPARAM) {
  OnTimer(m, UINT_PTR(wp));
  return 0;
}

void PaintMonitor(HWND w, HDC dc) {
  if (Monitor* m = MonitorOf(w)) PaintLayers(*m, dc);
}

const winskel::Row kRows[] = {
    {1124, 1215, OnMonitorMessage},
    {WM_SIZE, WM_SIZE, WithMonitor<OnSizeRow>},
    {WM_KILLFOCUS, WM_KILLFOCUS, WithMonitor<Nothing>},
    {WM_ERASEBKGND, WM_ERASEBKGND, WithMonitor<NoErase>},
    {WM_COMMAND, WM_COMMAND, WithMonitor<OnCommandRow>},
    {WM_CHAR, WM_CHAR, WithMonitor<OnCharRow>},
    {WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WithMonitor<OnMouseRow>},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, WithMonitor<OnMouseRow>},
    {WM_MOUSEWHEEL, WM_MOUSEWHEEL, WithMonitor<OnWheelRow>},
    {WM_EXITMENULOOP, WM_EXITMENULOOP, WithMonitor<OnExitMenuLoopRow>},
    {WM_TIMER, WM_TIMER, WithMonitor<OnTimerRow>},
};

const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = kLongState, .fontPlace = kLongFont,
    .fontRule = winskel::kFontNeedsState, .onFont = OnFont, .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS,
    .paint = PaintMonitor, .onCreate = OnCreate, .onDestroy = OnDestroy});

}  // namespace

LRESULT CALLBACK MonitorWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, msg, wp, lp); }

}  // namespace brainwatch::win
