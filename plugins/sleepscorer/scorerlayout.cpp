#include "plugins/sleepscorer/scorerlayout.h"

namespace sleepscorer {

ScorerGeometry ComputeLayout(int W, int H, int h, int screenHeight, const ScorerSettings& s, bool writeProtect,
                             bool multiScore, int strip) {
  ScorerGeometry g{};
  const int r = h + 4, L = W * s.trendWidth / 100;
  g.vMin = 80, g.vMax = W - 80;
  g.places.push_back({1000, L + 2, 1, 4, H - 2, true});
  g.compact = (H < screenHeight / 5 && s.autoPanelHide) || writeProtect;
  if (g.compact) {
    g.places.push_back({1001, 0, 0, 0, 0, false});
    g.places.push_back({1004, 1, 1, L, H - strip - 4, true});
    g.places.push_back({1002, 1, H - strip - 2, L, strip + 2, true});
  } else {
    const int T = H * s.trendHeight / 100;
    g.places.push_back({1002, 1, T + 6, L, H - T - 8, true});
    g.places.push_back({1001, 1, T + 2, L, 4, true});
    g.hMin = 80, g.hMax = H - 80;
    g.places.push_back({1004, 1, 1, L, T, true});
  }
  const int x = L + 8, R = W - x - 1;
  if (multiScore) {
    const int sw = R * 70 / 100 - 1;
    g.places.push_back({1017, x, h + 5, sw, r, true});
    g.places.push_back({1018, x + sw + 1, h + 5, R - sw - 1, r, true});
  } else {
    g.places.push_back({1017, x, h + 5, R, r, true});
    g.places.push_back({1018, 0, 0, 0, 0, false});
  }
  g.places.push_back({1003, x, 2 * h + 10, R, writeProtect ? H - 2 * r - 3 : H - 3 * r - 4, true});
  g.places.push_back({1010, x, 1, R / 3 - 1, r, true});
  g.places.push_back({1011, x + 2 * R / 6, 1, R / 3 - 1, r, true});
  g.places.push_back({1012, x + 4 * R / 6, 1, R / 6 - 1, r, true});
  g.places.push_back({1013, x + 5 * R / 6, 1, R / 6 - 1, r, true});
  const int y = H - r;
  g.places.push_back({1015, x, y, R / 3 - 1, r, !writeProtect});
  g.places.push_back({1014, x + R / 3, y, R / 3 - 1, r, !writeProtect});
  g.places.push_back({1016, x + 2 * R / 3, y, R / 3 - 1, r, !writeProtect});
  // A window too small for its children still gives each a size of at least one pixel: the
  // children measure their pictures from it.
  for (ScorerPlace& p : g.places) {
    if (p.cx < 1) p.cx = 1;
    if (p.cy < 1) p.cy = 1;
  }
  return g;
}

int ScorerMinHeight(int H, int h, int screenHeight, const ScorerSettings& s, bool writeProtect) {
  if ((H < screenHeight / 5 && s.autoPanelHide) || writeProtect) return 0;
  h = h > 4 ? h : 20;
  const int t = s.trendHeight < 30 ? 30 : s.trendHeight > 70 ? 70 : s.trendHeight;
  // The panel's right half has six rows of (height - 32) / 6 - 2 below its strip; the panel
  // takes what the hypnogram and the splitter (8 pixels) leave.
  const int panel = 6 * (h + 2) + 32 + 6 + 8, graph = 5 * h;
  const int fromPanel = (panel * 100 + (100 - t) - 1) / (100 - t) + 1, fromGraph = (graph * 100 + t - 1) / t + 1;
  // The right column: the buttons' row, the score field, the log's header and three rows, the
  // foot row.
  const int r = h + 4, column = 3 * r + 4 + 4 * h + 4;
  const int need = fromPanel > fromGraph ? fromPanel : fromGraph;
  return need > column ? need : column;
}

void SplitterDropped(ScorerSettings& s, bool vertical, int pos, int extent) {
  if (extent <= 0) return;
  (vertical ? s.trendWidth : s.trendHeight) = pos * 100 / extent;
}

}  // namespace sleepscorer
