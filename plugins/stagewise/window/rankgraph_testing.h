// What the stager's window tests read off a rank-table graph as the user sees it: the pixels of
// its two data colours strictly inside the plot area (the frame, title and labels lie outside,
// the grid and rank lines have colours of their own), so a graph whose slots hold results must
// show some.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "capture.h"
#include "plugins/stagewise/window/compograph.h"

namespace stagewise_testing {

// The metrics of a font as a window's device context gives them.
inline TEXTMETRICA FontMetricsIn(HWND w, HFONT font) {
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  return tm;
}

// The graph's plot area as it draws it: its client rectangle inside the border, less the margins
// of its font.
inline stagewise::PlotArea RankGraphPlotArea(HWND graph) {
  const TEXTMETRICA tm = FontMetricsIn(graph, reinterpret_cast<HFONT>(SendMessageA(graph, WM_GETFONT, 0, 0)));
  RECT rc;
  GetClientRect(graph, &rc);
  const LONG style = GetWindowLongA(graph, GWL_STYLE);
  if (style & 3) InflateRect(&rc, -((style >> 8) & 15), -((style >> 8) & 15));
  return stagewise::PlotAreaOf(rc.left, rc.top, rc.right, rc.bottom, tm.tmAveCharWidth, tm.tmHeight);
}

inline int RankGraphPointPixels(HWND graph) {
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(graph, &w, &h);
  if (rgb.empty()) return -1;
  const stagewise::PlotArea a = RankGraphPlotArea(graph);
  int points = 0;
  for (int y = a.top + 1; y < a.bottom && y < h; ++y)
    for (int x = a.left + 1; x < a.right && x < w; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      points += (p[0] == 0 && p[1] == 0 && p[2] == 255) || (p[0] == 255 && p[1] == 0 && p[2] == 0);
    }
  return points;
}

}  // namespace stagewise_testing
