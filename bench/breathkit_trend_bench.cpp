// The bio trend graph under Wine with 86,400 trend points (a 24-hour SpO2 trend at one point a
// second, the whole night across the graph): a full redraw of its cached picture (refresh level
// 0 and paint), the same into a metafile through RVW_DRAW (the polyline in pieces), and the
// spectrum map of a 24-hour DSA trend; with a result and trend file also the analysed demo
// night's own SpO2 and spectrum traces. Goal: a full redraw under 30 ms. Run from build/win64/bin.
//
//   breathkit_trend_bench [repeats [NIGHT.RSP NIGHT.RTD]]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/clock.h"
#include "bench/paint.h"
#include "breathkit.h"

namespace {

constexpr int32_t kSeconds = 24 * 3600;

HRESPINFO Night() {
  if (FILE* f = std::fopen("breathkit-trend-bench.ini", "wb")) std::fclose(f);
  HRESPINFO h = BRKITCreateInfo(nullptr, "breathkit-trend-bench.ini");
  BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, 30);
  BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, kSeconds);
  BRKITSetInfo(h, RESPINFO_STARTTIME, 3, 22);
  RESPINFO& r = *reinterpret_cast<RESPINFO*>(h);
  r.onsetSecond = 0, r.sleepEndSecond = kSeconds, r.viewMinutes = 1440, r.viewStart = 0, r.showCursor = 1;
  RespTrendSlot& s = r.slots[0];
  s.mode = RESPTRACE_SAO2, s.divTime = 1000, s.minScale = 50, s.maxScale = 100, s.channel0 = 0;
  s.sources[0].physSpan = 100, s.sources[0].digSpan = 1000;
  std::strcpy(s.label, "SpO2");
  s.colors[2] = RGB(0, 0, 255);
  s.data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kSeconds * 2 + 256);
  auto* p = static_cast<int16_t*>(GlobalLock(s.data));
  for (int32_t i = 0; i < kSeconds; ++i) p[i] = int16_t(955 + 20 * std::sin(i * 0.01) - (i % 173 < 20 ? 60 : 0));
  GlobalUnlock(s.data);
  s.capacity = s.pointsInUse = kSeconds;
  RespTrendSlot& d = r.slots[1];
  d.mode = RESPTRACE_DSA, d.divTime = 30000, d.minScale = 0, d.maxScale = 10, d.channel0 = 0;
  std::strcpy(d.label, "EEG DSA");
  const int32_t points = kSeconds / 30;
  d.data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(points) * 64 * sizeof(float));
  auto* q = static_cast<float*>(GlobalLock(d.data));
  for (int32_t i = 0; i < points * 64; ++i) q[i] = float((i * 37) % 160);
  GlobalUnlock(d.data);
  d.capacity = d.pointsInUse = points;
  r.fftScaleFreq = 30;
  return h;
}

HWND Make(const char* cls, HWND host, HRESPINFO h, int slot) {
  HWND w = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | 0x201, 0, 0, 1000, 250, host,
                           reinterpret_cast<HMENU>(INT_PTR(1106)), nullptr, nullptr);
  SendMessageA(w, RVW_SETOWNER, reinterpret_cast<WPARAM>(host), 1106);
  SendMessageA(w, RVW_SETINFO, slot, reinterpret_cast<LPARAM>(h));
  SendMessageA(w, RVW_REFRESH, 0, 0);
  return w;
}

double Redraw(HWND w, int repeats) { return bench::RefreshAndPaintMs(w, repeats, RVW_REFRESH); }

double IntoMetafile(HWND w, int repeats) {
  HDC screen = GetDC(nullptr);
  const RECT rc{0, 0, 1000, 250};
  const double t0 = bench::Now();
  for (int i = 0; i < repeats; ++i) {
    HDC emf = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
    SendMessageA(w, RVW_DRAW, reinterpret_cast<WPARAM>(emf), reinterpret_cast<LPARAM>(&rc));
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
  }
  ReleaseDC(nullptr, screen);
  return (bench::Now() - t0) / repeats * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  if (!LoadLibraryA("BREATHKIT.dll")) return 1;
  HRESPINFO h = Night();
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1000, 600, nullptr, nullptr, nullptr, nullptr);
  HWND bio = Make(RESPWNDCLASS_BIOGRAPH, host, h, 0);
  std::printf("bio graph, 86400 trend points: full redraw %.3f ms (goal < 30 ms)\n", Redraw(bio, repeats));
  std::printf("bio graph, 86400 trend points into a metafile (pieces of 16000): %.3f ms\n", IntoMetafile(bio, repeats));
  HWND dsa = Make(RESPWNDCLASS_DSAGRAPH, host, h, 1);
  std::printf("spectrum graph, 2880 points x 60 rows: full redraw %.3f ms\n", Redraw(dsa, std::max(1, repeats / 5)));
  // The analysed demo night's own trend file, when given: its SpO2 and spectrum traces as the
  // runner reduced them (8 hours, one point a second; one spectrum every 30 s).
  if (argc > 3) {
    HRESPINFO demo = BRKITCreateInfo(nullptr, "breathkit-trend-bench.ini");
    BRKITSetInfo(demo, RESPINFO_EPOCHTIME, 0, 30);
    BRKITCreateRespBuffer(demo, 2 * 1440);
    if (BRKITOpenRespData(demo, argv[2], argv[3]) == 1 && BRKITGetTrendInfo(demo, RESPTREND_SLOTCOUNT, 0, 0) > 9) {
      RESPINFO& r = *reinterpret_cast<RESPINFO*>(demo);
      r.viewMinutes = 480, r.viewStart = 0, r.showCursor = 1, r.fftScaleFreq = 30;
      r.slots[2].sources[0].physSpan = 100, r.slots[2].sources[0].digSpan = 1000;  // the channel's span
      for (int slot : {2, 9}) r.slots[slot].channel0 = slot;
      HWND real = Make(RESPWNDCLASS_BIOGRAPH, host, demo, 2);
      std::printf("demo night's SpO2 trace, %d points: full redraw %.3f ms (goal < 30 ms)\n",
                  int(r.slots[2].pointsInUse), Redraw(real, repeats));
      HWND realDsa = Make(RESPWNDCLASS_DSAGRAPH, host, demo, 9);
      std::printf("demo night's spectrum trace, %d points x 60 rows: full redraw %.3f ms\n",
                  int(r.slots[9].pointsInUse), Redraw(realDsa, std::max(1, repeats / 5)));
      DestroyWindow(real);
      DestroyWindow(realDsa);
    } else {
      std::printf("%s: no trend file with the factory traces\n", argv[3]);
    }
    BRKITCloseRespData(demo);
    BRKITDeleteInfo(demo);
  }
  DestroyWindow(host);
  BRKITDeleteInfo(h);
  return 0;
}
