// The hypnogram window over a whole night under Wine: the rebuild of its cached picture
// (refresh and paint) and one cursor move, for 960 and 2880 epochs.
// Goals: a rebuild under 10 ms, a cursor move under 1 ms. Run from build/win64/bin.
//
//   hypnogram_bench [repeats]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "bench/clock.h"
#include "bench/paint.h"
#include "sleepchart.h"

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1200, 400, nullptr, nullptr, nullptr, nullptr);
  for (int epochs : {960, 2880}) {
    HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
    NSLEEPCHARTCreateStageBuffer(h, epochs);
    for (int e = 0; e < epochs; ++e) NSLEEPCHARTSetStageInfo(h, e, 1 + (e * 7 / 13) % 6, e % 17 == 0 ? 1 : 0, 0);
    NSLEEPCHARTSetInfo(h, HYPINFO_VIEWEPOCH, 0, 0);
    HWND g = CreateWindowExA(0, HYPCLASS_HYPNOGRAPH, "", WS_CHILD | WS_VISIBLE, 0, 0, 1200, 300, host,
                             reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SendMessageA(g, HYPM_SETINFO, 0, reinterpret_cast<LPARAM>(h));
    SendMessageA(g, HYPM_REFRESH, 0, 0);
    const double rebuild = bench::RefreshAndPaintMs(g, repeats, HYPM_REFRESH, 1);
    const double t0 = bench::Now();
    for (int i = 0; i < repeats * 10; ++i) SendMessageA(g, HYPM_SETEPOCH, 0, (i * 37) % epochs);
    GdiFlush();
    const double cursor = (bench::Now() - t0) / (repeats * 10) * 1e3;
    std::printf("%4d epochs: rebuild %.3f ms (goal < 10 ms), cursor move %.4f ms (goal < 1 ms)\n", epochs, rebuild,
                cursor);
    DestroyWindow(g);
    NSLEEPCHARTDeleteInfo(h);
  }
  DestroyWindow(host);
  return 0;
}
