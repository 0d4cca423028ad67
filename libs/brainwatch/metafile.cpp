#include "metafile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "monitor.h"
#include "printout.h"

namespace brainwatch::win {

namespace {

constexpr UINT kPanelGetArea = 1170;  // BWPM_GETAREA of the event panels

// A printout draws every trace from its own first value: nothing of the screen's last point.
// The segment values stay those of the last page drawn on the screen.
bool DrawChannel(Monitor& m, HDC dc, MonitorChannel& c) {
  const int32_t n = int32_t(c.pageCopy.size());
  if (n <= 0) return false;
  float segValue[kSegments];
  int32_t segY[kSegments];
  std::memcpy(segValue, c.segValue, sizeof segValue);
  std::memcpy(segY, c.segY, sizeof segY);
  c.lastX = 0;
  c.lastY = SampleY(c, c.pageCopy[0], BaselineRef(c, c.pageCopy.data(), n));
  const bool drawn = DrawPageTrace(m, dc, 8, c, c.pageCopy.data(), n, 0);
  std::memcpy(c.segValue, segValue, sizeof segValue);
  std::memcpy(c.segY, segY, sizeof segY);
  if (drawn && m.st.valueDivision > 0 && m.st.menuValueDivision) DrawSegmentValues(m, dc, c);
  return drawn;
}

// The point buffer holds the largest page copy of the shown channels (a channel faster than
// the page rate has more samples than the page), so every copy is drawn whole.
bool ReservePoints(Monitor& m) {
  size_t largest = size_t(std::max(m.st.pageSamples, 0));
  for (int i = 0; i < UsedChannels(m.st); ++i)
    if (m.st.channels[i].shown) largest = std::max(largest, m.st.channels[i].pageCopy.size());
  try {
    m.points.reserve(largest + 2);
    m.polyline.reserve(largest + 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Draws the page into dc at size w x h; answers the channels drawn. The screen's geometry is
// back in place when it returns, whatever happened while drawing.
int DrawPrintout(Monitor& m, HDC dc, int32_t w, int32_t h, bool printScale, int penChoice) {
  MonitorState& s = m.st;
  const ScreenGeometry screen = SaveGeometry(s);
  int drawn = 0;
  try {
    LayoutPrintout(s, w, h, printScale);
    if (ReservePoints(m)) {
      DrawBackground(m, dc, 8, penChoice);
      for (int i = 0; i < UsedChannels(s); ++i)
        if (s.channels[i].shown && DrawChannel(m, dc, s.channels[i])) ++drawn;
    }
  } catch (...) {
    RestoreGeometry(s, screen);
    throw;
  }
  RestoreGeometry(s, screen);
  return drawn;
}

}  // namespace

LRESULT OnGetMetafile(Monitor& m, WPARAM wp, LPARAM lp) {
  const int kind = LOWORD(wp);
  if (kind != 0 && kind != 1) return 0;
  const PrintSize size = PrintoutSize(m.st, LOWORD(lp), HIWORD(lp));
  HDC dc = nullptr;
  if (kind == 1) {
    HDC ref = GetDC(m.self);
    dc = CreateEnhMetaFileA(ref, nullptr, nullptr, nullptr);
    ReleaseDC(m.self, ref);
  } else {
    dc = CreateMetaFileA(nullptr);
  }
  if (!dc) return 0;
  try {
    DrawPrintout(m, dc, size.w, size.h, true, HIWORD(wp) == 1 ? 1 : 0);
  } catch (...) {
    // An incomplete picture is still closed and handed over: the caller owns what was drawn.
  }
  if (kind == 1) return reinterpret_cast<LRESULT>(CloseEnhMetaFile(dc));
  return reinterpret_cast<LRESULT>(CloseMetaFile(dc));
}

LRESULT OnDrawPageToDc(Monitor& m, HDC dc, LPARAM lp) {
  if (!dc) return 0;
  const PrintSize size = PrintoutSize(m.st, LOWORD(lp), HIWORD(lp));
  return DrawPrintout(m, dc, size.w, size.h, false, 0);
}

void DrawPrintedCalBar(Monitor& m, HDC dc) {
  PrintedBar b{};
  if (!PrintedCalBar(m.st, ScreenHeight(), b)) return;
  MoveToEx(dc, b.left, b.bottom, nullptr);
  LineTo(dc, b.right, b.bottom);
  LineTo(dc, b.right, b.top);
}

LRESULT OnGetPanelArea(Monitor& m, WPARAM wp, LPARAM lp) {
  if (wp > 4) return -1;
  HWND panel = static_cast<HWND>(m.st.panels[wp].hwndPanel);
  // Shown means the panel's own flag: a monitor inside a hidden parent still has its panels.
  if (!panel || !m.st.panels[wp].panelShown) return -1;
  return SendMessageA(panel, kPanelGetArea, wp, LOWORD(lp));
}

LRESULT WndNullHandler(HWND w, WPARAM, LPARAM) {
  // The state is plain memory owned by the window: there is nothing to lock around a no-op.
  (void)GetWindowLongPtrA(w, 0);
  return 0;
}

}  // namespace brainwatch::win
