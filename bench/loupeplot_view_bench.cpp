// LOUPEPLOT's zoomed wave view under Wine with ten seconds of a 10 Hz alpha at 200 samples a
// second, its waves marked and labelled and the band's mean shown: a full redraw (redraw level
// 0 and paint) and one cursor move as the user drags it (a mouse move with the button held and
// the paint that follows); the frequency/amplitude graph's full redraw beside it.
// Goals: a cursor move under 2 ms. Run from build/win64/bin.
//
//   loupeplot_view_bench [repeats]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/clock.h"
#include "plugins/loupeplot/loupeplot.h"

namespace {

constexpr int kRate = 200, kSeconds = 10, kWidth = 1000, kHeight = 320;

void Prop(HWND w, UINT msg, int prop, int32_t value) { SendMessageA(w, msg, MAKEWPARAM(prop, 0), value); }

HWND WaveView(HWND host, std::vector<int16_t>& segment) {
  HWND v = CreateWindowExA(0, "NVIEWZOOMSCALEWAVECLASS", "", WS_CHILD | WS_VISIBLE | 1, 0, 0, kWidth, kHeight, host,
                           reinterpret_cast<HMENU>(INT_PTR(1010)), nullptr, nullptr);
  SendMessageA(v, ZWV_ATTACH, reinterpret_cast<WPARAM>(host), 1010);
  SendMessageA(v, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  const int32_t props[][2] = {{8, kRate}, {20, 200}, {21, 50}, {22, 10000}, {31, 1}, {32, 1},
                              {33, 1},    {34, 1},   {40, 71}, {41, 142},   {5, int32_t(segment.size())}};
  for (const auto& p : props) Prop(v, ZWV_SETPROP, p[0], p[1]);
  SendMessageA(v, ZWV_SETLABEL, MAKEWPARAM(10, 0), reinterpret_cast<LPARAM>("Alpha"));
  SendMessageA(v, ZWV_SETSEGMENT, reinterpret_cast<WPARAM>(segment.data()), LPARAM(segment.size()));
  SendMessageA(v, ZWV_SELECTBAND, 0, 0);
  SendMessageA(v, ZWV_DETECT, MAKEWPARAM(0, 4), 400);
  SendMessageA(v, ZWV_REDRAW, 0, 0);
  UpdateWindow(v);
  return v;
}



// Cursor 1 grabbed where it stands (at the view's left edge) and dragged across the view, each
// move painted before the next.
// The figures of one kind of change: wall-clock milliseconds a round, and the processor time
// of the bench's thread a round (what the machine's other work does not lengthen).
struct Figure {
  double wall, thread;
};

Figure FullRedraw(HWND w, UINT redraw, int repeats) {
  const double t0 = bench::Now(), c0 = bench::ThreadTime();
  for (int i = 0; i < repeats; ++i) {
    SendMessageA(w, redraw, 0, 0);
    UpdateWindow(w);
  }
  GdiFlush();
  return {(bench::Now() - t0) / repeats * 1e3, (bench::ThreadTime() - c0) / repeats * 1e3};
}

Figure CursorMove(HWND w, int repeats) {
  RECT rc;
  GetClientRect(w, &rc);
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 20));
  UpdateWindow(w);
  const int moves = repeats * 10;
  const double t0 = bench::Now(), c0 = bench::ThreadTime();
  for (int i = 0; i < moves; ++i) {
    const int x = 2 + (i * 37) % (rc.right - 4);
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 20));
    UpdateWindow(w);
  }
  GdiFlush();
  const Figure f{(bench::Now() - t0) / moves * 1e3, (bench::ThreadTime() - c0) / moves * 1e3};
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(2, 20));
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  if (!LoadLibraryA("LOUPEPLOT.dll")) return 1;
  std::vector<int16_t> segment(size_t(kRate * kSeconds));
  for (size_t i = 0; i < segment.size(); ++i) {
    const double t = double(i) / kRate;
    segment[i] = int16_t(std::lround(200 * std::sin(2 * 3.14159265358979 * 10.0 * t) + 40 * std::sin(2 * 3.14159265358979 * 1.3 * t)));
  }
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, 2 * kHeight, nullptr, nullptr, nullptr, nullptr);
  HWND wave = WaveView(host, segment);
  const int32_t waves = int32_t(SendMessageA(wave, ZWV_GETCOUNT, 0, 0));
  const Figure full = FullRedraw(wave, ZWV_REDRAW, repeats), cursor = CursorMove(wave, repeats);
  std::printf("wave view, %d s at %d/s, %d waves marked: full redraw %.3f ms (thread %.3f ms), cursor move %.4f ms "
              "(thread %.4f ms; goal < 2 ms)\n",
              kSeconds, kRate, int(waves), full.wall, full.thread, cursor.wall, cursor.thread);
  HWND graph = CreateWindowExA(0, "NVIEWZOOMSCALEGRAPHCLASS", "Freq/Amp", WS_CHILD | WS_VISIBLE | 1, 0, kHeight, kWidth,
                               kHeight, host, reinterpret_cast<HMENU>(INT_PTR(1011)), nullptr, nullptr);
  SendMessageA(graph, ZGR_ATTACH, reinterpret_cast<WPARAM>(host), 1011);
  SendMessageA(graph, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  Prop(graph, ZGR_SETPROP, 8, kRate);
  Prop(graph, ZGR_SETPROP, 34, 1);
  SendMessageA(graph, ZGR_SELECTBAND, 0, 0);
  SendMessageA(graph, ZGR_SETCOUNT, WPARAM(waves), 0);
  for (int32_t i = 0; i < waves; ++i) {
    loupe::ZoomWaveRecord z{};
    if (SendMessageA(wave, ZWV_GETWAVE, WPARAM(i), reinterpret_cast<LPARAM>(&z))) SendMessageA(graph, ZGR_SETPOINT, WPARAM(i), reinterpret_cast<LPARAM>(&z));
  }
  const Figure graphFull = FullRedraw(graph, ZGR_REDRAW, repeats);
  std::printf("frequency/amplitude graph, %d points: full redraw %.3f ms (thread %.3f ms)\n", int(waves), graphFull.wall,
              graphFull.thread);
  DestroyWindow(host);
  return 0;
}
