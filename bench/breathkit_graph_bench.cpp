// The respiration graph under Wine with 1,000 respiratory events over an eight-hour night (and
// 300 arousals in their strip): a full redraw of its cached picture (refresh level 0 and paint)
// and one cursor move; the PLM graph and the event table beside it.
// Goals: a full redraw under 30 ms, a cursor move under 2 ms. Run from build/win64/bin.
//
//   breathkit_graph_bench [repeats]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/clock.h"
#include "bench/paint.h"
#include "breathkit.h"

namespace {

constexpr int32_t kSeconds = 8 * 3600;
constexpr int32_t kPps = 5;

HRESPINFO Night() {
  if (FILE* f = std::fopen("breathkit-graph-bench.ini", "wb")) std::fclose(f);
  HRESPINFO h = BRKITCreateInfo(nullptr, "breathkit-graph-bench.ini");
  BRKITSetInfo(h, RESPINFO_DIVTIME, 0, 1000 / kPps);
  BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, 30);
  BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, kSeconds);
  BRKITSetInfo(h, RESPINFO_STARTTIME, 3, 22);
  BRKITCreateRespBuffer(h, kSeconds / 30);
  BRKITCreateRespIndexData(h, 0);
  BRKITCreateArousalIndexData(h, 0);
  BRKITCreatePLMsIndexData(h, 0);
  static const int32_t kCodes[] = {513, 514, 515, 257, 258, 259, 512, 256};
  BRKITSetInfo(h, RESPINFO_INDEXCOUNT, RESPFAMILY_RESP, 1000);
  for (int32_t i = 0; i < 1000; ++i)
    BRKITSetRespIndexData(h, i, kCodes[i % 8], (60 + i * 28) * kPps, (10 + i % 40) * kPps, 0);
  BRKITSetInfo(h, RESPINFO_INDEXCOUNT, RESPFAMILY_AROUSAL, 300);
  for (int32_t i = 0; i < 300; ++i) BRKITSetArousalIndexData(h, i, 0x0101, (90 + i * 95) * kPps, 5 * kPps, 0);
  BRKITSetInfo(h, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS, 600);
  for (int32_t i = 0; i < 600; ++i)
    BRKITSetPLMsIndexData(h, i, 0x100 * (1 + i % 3) + i % 4, (30 + i * 47) * kPps, 2 * kPps, 1 + i / 40);
  RESPINFO& r = *reinterpret_cast<RESPINFO*>(h);
  r.onsetSecond = 0;
  r.sleepEndSecond = kSeconds;
  r.viewMinutes = 480;
  r.showArousal = 1;
  r.showCursor = 3;
  return h;
}

HWND Make(const char* cls, HWND host, HRESPINFO h, int slot, int height) {
  HWND w = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | 0x201, 0, 0, 1000, height, host,
                           reinterpret_cast<HMENU>(INT_PTR(1104)), nullptr, nullptr);
  SendMessageA(w, RVW_SETOWNER, reinterpret_cast<WPARAM>(host), 1104);
  SendMessageA(w, RVW_SETINFO, slot, reinterpret_cast<LPARAM>(h));
  SendMessageA(w, RVW_SETKIND, RESPFAMILY_RESP, 0);
  SendMessageA(w, RVW_REFRESH, 0, 0);
  return w;
}

struct Figures {
  double redraw, cursor;
};

Figures Measure(HWND w, int repeats, bool cursor) {
  Figures f{bench::RefreshAndPaintMs(w, repeats, RVW_REFRESH), 0};
  if (cursor) {
    const double t0 = bench::Now();
    for (int i = 0; i < repeats * 10; ++i) SendMessageA(w, RVW_SETCURSOR, 0, (i * 977) % kSeconds);
    GdiFlush();
    f.cursor = (bench::Now() - t0) / (repeats * 10) * 1e3;
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  if (!LoadLibraryA("BREATHKIT.dll")) return 1;
  HRESPINFO h = Night();
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1000, 800, nullptr, nullptr, nullptr, nullptr);
  HWND resp = Make(RESPWNDCLASS_RESPGRAPH, host, h, 16, 300);
  Figures f = Measure(resp, repeats, true);
  std::printf("respiration graph, 1000 events: full redraw %.3f ms (goal < 30 ms), cursor move %.4f ms (goal < 2 ms)\n",
              f.redraw, f.cursor);
  SendMessageA(resp, WM_COMMAND, 1161, 0);
  f = Measure(resp, repeats, false);
  std::printf("respiration graph, Separate layout: full redraw %.3f ms (goal < 30 ms)\n", f.redraw);
  HWND plm = Make(RESPWNDCLASS_PLMSGRAPH, host, h, 17, 200);
  f = Measure(plm, repeats, true);
  std::printf("PLM graph, 600 movements: full redraw %.3f ms, cursor move %.4f ms\n", f.redraw, f.cursor);
  HWND log = Make(RESPWNDCLASS_RESPLOG, host, h, 0, 300);
  f = Measure(log, repeats, false);
  std::printf("event table, a page of 1000 events: repaint %.3f ms\n", f.redraw);
  DestroyWindow(host);
  BRKITDeleteInfo(h);
  return 0;
}
