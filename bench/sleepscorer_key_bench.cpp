// One keypad score as the technician gives it, under Wine: a key message to the viewer's main
// window goes through its accelerators (keypad digits are commands 4350-4359) to the hypnogram
// plug-in of the factory slots, which scores the current epoch, saves the .HYP of the eight-hour
// demo night and reads it back (AutoUpdateFile on), and asks the viewer for the next page. The
// time runs from the key message to the moment the viewer's queue is empty with the epoch scored
// and the page moved; the page's redraw (timer 802, viewer_page_bench) is not in it. Run from
// build/win64/bin. Goal: under 30 ms per key.
//
//   sleepscorer_key_bench [PATH.DAT] [keys] [AutoUpdateFile, default 1]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_testing.h"
#include "bench/clock.h"
#include "plugin.h"
#include "recordhub.h"
#include "sleepchart.h"

namespace {

BOOL CALLBACK FindScorer(HWND c, LPARAM out) {
  char cls[32] = {};
  GetClassNameA(c, cls, sizeof cls);
  if (std::string(cls) != "NVIEWHYPNOLOG") return TRUE;
  *reinterpret_cast<HWND*>(out) = c;
  return FALSE;
}

// Dispatches through the viewer's own loop step until `done` holds and the queue is empty, or a
// second has passed; false on the time-out.
template <class Done>
bool RunUntil(Done done) {
  const double t0 = bench::Now();
  for (;;) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message != WM_QUIT && !somnara::ViewerPreTranslate(&m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      continue;
    }
    if (done()) return true;
    if (bench::Now() - t0 > 1.0) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace somnara;
  char source[MAX_PATH] = {};
  GetFullPathNameA(argc > 1 ? argv[1] : "demo-night.DAT", sizeof source, source, nullptr);
  const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  const int autoUpdate = argc > 3 ? std::atoi(argv[3]) : 1;
  testing::ProgramFolder folder("keybench", true);
  const std::string night = folder.Path() + "\\NIGHT1.DAT";
  if (!CopyFileA(source, night.c_str(), FALSE)) {
    std::fprintf(stderr, "%s cannot be copied\n", source);
    return 1;
  }
  const std::string ini = folder.Cond("SOMNARA.INI");
  CopyFileA(folder.Cond("DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE);
  WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", ini.c_str());
  WritePrivateProfileStringA("INITIAL", "EpochTime", "30", folder.Cond("HYPNOLOG.INI").c_str());
  WritePrivateProfileStringA("INITIAL", "AutoUpdateFile", autoUpdate ? "1" : "0", folder.Cond("HYPNOLOG.INI").c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  HWND w = testing::OpenMainWindow(folder.Path(), 1);
  if (!w) return 1;
  auto* rec = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0));
  if (ViewOpenRecord(w, rec, night.c_str()) != 1) {
    std::fprintf(stderr, "%s does not open\n", night.c_str());
    return 1;
  }
  testing::PumpAsViewer(800);
  HWND scorer = nullptr;
  EnumChildWindows(w, FindScorer, reinterpret_cast<LPARAM>(&scorer));
  auto h = scorer ? reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0)) : nullptr;
  if (!h) {
    std::fprintf(stderr, "no hypnogram plug-in in the factory slots\n");
    return 1;
  }
  const int32_t epochs = NSLEEPCHARTGetInfo(h, HYPINFO_RECORDEPOCHS, 0);
  std::vector<double> ms;
  int lost = 0;
  for (int k = 0; k < keys; ++k) {
    const int32_t e = NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0);
    const int32_t page = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0);
    const UINT vk = VK_NUMPAD0 + static_cast<UINT>(k % 6);
    const double t0 = bench::Now();
    PostMessageA(w, WM_KEYDOWN, vk, 1);
    const bool done = RunUntil([&] {
      return NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0) == e + 1 &&
             RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0) != page;
    });
    ms.push_back(1000.0 * (bench::Now() - t0));
    if (!done) ++lost;
    PostMessageA(w, WM_KEYUP, vk, 0xC0000001);
    testing::PumpAsViewer(rec->s.pageRequestTime + 30);  // the page is drawn before the next key
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : sorted) sum += v;
  std::printf("keypad score through the viewer, AutoUpdateFile %s, %i-epoch night: %i keys  mean %.2f ms  "
              "median %.2f ms  p95 %.2f ms  max %.2f ms (goal < 30 ms)\n",
              autoUpdate ? "on" : "off", epochs, keys, sum / double(keys), sorted[sorted.size() / 2],
              sorted[sorted.size() * 95 / 100],
              sorted.back());
  if (lost) std::printf("%i keys did not score or page within a second\n", lost);
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(100);
  return lost ? 2 : 0;
}
