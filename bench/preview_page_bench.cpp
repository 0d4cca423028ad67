// One repaint of a report preview's page frame (the page handler's WM_DRAWITEM): an A4 page at
// 150 dots an inch, ruled like a report's tables, into the frame the stager's portrait preview
// has on a 1024 by 768 screen and into the landscape frame of the respiration report, beside
// the goal of 50 ms a repaint (a resize or an uncovered preview redraws at once).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/clock.h"
#include "platform/winskel/dib.h"
#include "platform/winskel/winskel.h"

int main() {
  constexpr double kGoal = 0.050;
  struct Case {
    const char* name;
    int pageW, pageH, frameW, frameH;
  };
  const Case cases[] = {{"portrait page into 540 x 690", 1240, 1753, 540, 690},
                        {"landscape page into 960 x 640", 1753, 1240, 960, 640}};
  bool met = true;
  std::printf("report preview page repaint (median of 9)\n");
  for (const Case& c : cases) {
    HDC page = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = winskel::CreateTopDown32(page, c.pageW, c.pageH, nullptr);
    HGDIOBJ old = SelectObject(page, bitmap);
    PatBlt(page, 0, 0, c.pageW, c.pageH, WHITENESS);
    for (int y = 100; y < c.pageH - 100; y += 23) PatBlt(page, 80, y, c.pageW - 160, 1, BLACKNESS);
    for (int x = 80; x < c.pageW - 80; x += 130) PatBlt(page, x, 100, 1, c.pageH - 200, BLACKNESS);
    HDC frame = CreateCompatibleDC(nullptr);
    HBITMAP picture = winskel::CreateTopDown32(frame, c.frameW, c.frameH, nullptr);
    HGDIOBJ frameOld = SelectObject(frame, picture);
    DRAWITEMSTRUCT d{};
    d.hDC = frame;
    d.rcItem = RECT{0, 0, c.frameW, c.frameH};
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
      const double t0 = bench::Now();
      winskel::PaintPreviewPage(d, page, c.pageW, c.pageH);
      GdiFlush();
      times.push_back(bench::Now() - t0);
    }
    std::sort(times.begin(), times.end());
    const double t = times[times.size() / 2];
    met = met && t <= kGoal;
    std::printf("  %-32s %7.1f ms   goal %4.0f ms  %s\n", c.name, t * 1e3, kGoal * 1e3, t <= kGoal ? "met" : "MISSED");
    SelectObject(frame, frameOld);
    DeleteObject(picture);
    DeleteDC(frame);
    SelectObject(page, old);
    DeleteObject(bitmap);
    DeleteDC(page);
  }
  return met ? 0 : 1;
}
