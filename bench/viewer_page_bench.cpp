// The viewer's page moves on 30-s pages of every channel of a recording (default the demo
// night): the time from a move to the monitor's finished redraw. Under Wine the main window
// runs in this process: one-page moves, fast-scrolling ticks (one second each) and a whole-night
// continuous run, then a held Page Down key: key repeats every 25 ms through the viewer's own
// message loop, with the lag from each key to its page on the screen. Natively the portable part
// of the same path runs: RECORDHUB's page move and the page build into a monitor that only takes
// the messages. Goal: a move under 8 ms, so that fast scrolling and key repeats (25 ms apart)
// never fall behind.
//
//   viewer_page_bench [PATH.DAT] [moves] [keys]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "app/somnara/recording/channels.h"
#include "app/somnara/recording/opening.h"
#include "app/somnara/recording/pagecontrol.h"

#ifdef _WIN32
#include <windows.h>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#endif

namespace {

struct Times {
  std::vector<double> ms;
  void Print(const char* what) {
    if (ms.empty()) {
      std::printf("%-28s no moves\n", what);
      return;
    }
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s) sum += v;
    std::printf("%-28s %6zu moves  mean %6.2f ms  median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", what, s.size(),
                sum / double(s.size()), s[s.size() / 2], s[s.size() * 95 / 100], s.back());
  }
};

}  // namespace

#ifdef _WIN32
namespace {

constexpr double kRepeatSeconds = 0.025;  // the keyboard's repeat: 40 keys a second

// The held key: a thread of its own posts one Page Down key message every 25 ms on the clock
// (a repeat after the first, as the keyboard sends them), whether or not the viewer has taken
// the ones before; it keeps the time of each.
struct KeyRepeats {
  HWND window;
  int keys;
  double start;
  std::vector<double> posted;
};

DWORD WINAPI HoldPageDown(void* param) {
  auto* k = static_cast<KeyRepeats*>(param);
  const LPARAM scan = LPARAM(MapVirtualKeyA(VK_NEXT, MAPVK_VK_TO_VSC)) << 16 | (LPARAM(1) << 24);
  for (int i = 0; i < k->keys; ++i) {
    const double due = k->start + i * kRepeatSeconds;
    while (bench::Now() < due) Sleep(due - bench::Now() > 0.002 ? 1 : 0);
    PostMessageA(k->window, WM_KEYDOWN, VK_NEXT, scan | 1 | (i > 0 ? LPARAM(1) << 30 : 0));
    k->posted[size_t(i)] = bench::Now();
  }
  PostMessageA(k->window, WM_KEYUP, VK_NEXT, scan | 1 | LPARAM(1) << 30 | LPARAM(1) << 31);
  return 0;
}

// Holds Page Down for keys repeats while this thread runs the viewer's message loop (its
// accelerators turn each key into the page command). A page counts as on the screen once the
// page start has moved and the monitor has nothing left to paint. Prints the lag from each key
// to its page and how many keys waited at most.
void KeyRepeatRound(HWND w, HWND monitor, somnara::PlateRecord* rec, int keys) {
  using namespace somnara;
  const int32_t pageSeconds = 30;
  const int32_t first = EpochStartSeconds(rec->page.hub);
  KeyRepeats k{w, keys, bench::Now() + 0.1, std::vector<double>(size_t(keys), 0)};
  std::vector<double> shown;
  HANDLE feeder = CreateThread(nullptr, 0, HoldPageDown, &k, 0, nullptr);
  if (!feeder) return;
  const double deadline = k.start + keys * kRepeatSeconds + 10.0;
  int32_t reached = first;
  while (int(shown.size()) < keys && bench::Now() < deadline) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!ViewerPreTranslate(&m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    const int32_t at = EpochStartSeconds(rec->page.hub);
    if (at != reached && !GetUpdateRect(monitor, nullptr, FALSE)) {
      const double now = bench::Now();
      for (int32_t p = (reached - first) / pageSeconds; p < (at - first) / pageSeconds; ++p) shown.push_back(now);
      reached = at;
    }
  }
  WaitForSingleObject(feeder, INFINITE);
  CloseHandle(feeder);
  testing::PumpAsViewer(100);  // the key-up
  Times lag;
  int behind = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    lag.ms.push_back((shown[i] - k.posted[i]) * 1000.0);
    // the keys posted by the time key i's page showed, less the pages shown by then
    const int posted = int(std::upper_bound(k.posted.begin(), k.posted.end(), shown[i]) - k.posted.begin());
    behind = std::max(behind, posted - int(i) - 1);
  }
  lag.Print("key repeats, key to screen");
  const bool kept = int(shown.size()) == keys && behind == 0;
  std::printf("key repeats every %.0f ms: %d keys, %zu pages shown, at most %d key(s) waiting; %s (goal: no key behind)\n",
              kRepeatSeconds * 1000, keys, shown.size(), behind, kept ? "keeps up" : "falls behind");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace somnara;
  char full[MAX_PATH] = {};
  GetFullPathNameA(argc > 1 ? argv[1] : "demo-night.DAT", sizeof full, full, nullptr);
  const int moves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  const int keys = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
  testing::ProgramFolder folder("bench", false);
  HINSTANCE inst = GetModuleHandleA(nullptr);
  if (!PrepareFoldersAt(inst, folder.Path().c_str())) return 1;
  WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", TheViewer().paths.ini);
  WritePrivateProfileStringA("PLAYINFO", "IntervalTime", "0", TheViewer().paths.ini);
  ReadStartupSwitches();
  PlateRegisterClass(inst);
  StartLibraries();
  HWND w = PlateCreateWindow(inst, SW_SHOWMAXIMIZED);
  if (!w) return 1;
  testing::Pump(1200);
  auto* rec = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0));
  if (ViewOpenRecord(w, rec, full) != 1) {
    std::fprintf(stderr, "%s does not open\n", full);
    return 1;
  }
  rec->fullView = true;
  RECT cr;
  GetClientRect(w, &cr);
  SendMessageA(w, WM_SIZE, 0, MAKELPARAM(cr.right, cr.bottom));
  testing::Pump(600);
  HWND monitor = GetDlgItem(w, kMonitorId);
  RECT mr;
  GetClientRect(monitor, &mr);
  std::printf("%s: %i display channels, 30-s pages, monitor %li x %li\n", full, rec->view.displayChannels, mr.right, mr.bottom);
  auto timed = [&](Times& t, auto move) {
    const double a = bench::Now();
    move();
    UpdateWindow(monitor);
    t.ms.push_back((bench::Now() - a) * 1000.0);
  };
  Times pages, fast, run;
  // The marks let bench/viewer-page-bench count the server requests of the moves between them
  // (WINEDEBUG=+server,+debugstr); with the debug channels off they cost nothing.
  OutputDebugStringA("viewer_page_bench: one-page moves begin");
  for (int i = 0; i < moves; ++i) timed(pages, [&] { SendMessageA(w, WM_COMMAND, 1154, 0); });
  OutputDebugStringA("viewer_page_bench: one-page moves end");
  pages.Print("one-page moves");
  // The same moves with everything they leave to paint painted at once (the page clock, epoch
  // and cursor fields, the scroll bar): a move as the screen shows it when the next key waits.
  Times painted;
  OutputDebugStringA("viewer_page_bench: painted moves begin");
  for (int i = 0; i < moves; ++i)
    timed(painted, [&] {
      SendMessageA(w, WM_COMMAND, 1154, 0);
      RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
  OutputDebugStringA("viewer_page_bench: painted moves end");
  painted.Print("one-page moves, all painted");
  KeyRepeatRound(w, monitor, rec, keys);
  SendMessageA(w, WM_COMMAND, 1157, 0);
  SendMessageA(w, WM_COMMAND, 4521, 0);
  for (int i = 0; i < moves; ++i) timed(fast, [&] { RecordingTimer(w, rec, kFastForwardTimer); });
  SendMessageA(w, WM_COMMAND, 4521, 0);
  fast.Print("fast-scrolling ticks");
  SendMessageA(w, WM_COMMAND, 1157, 0);
  SendMessageA(w, WM_COMMAND, 1156, 0);
  const double start = bench::Now();
  MSG m;
  while (rec->page.runState == kRunContinuous) {
    rec->page.nextTick = 0;  // every tick pages: the run's own delay is left out
    timed(run, [&] { RecordingTimer(w, rec, kRunTimer); });
    if (PeekMessageA(&m, w, WM_COMMAND, WM_COMMAND, PM_REMOVE)) DispatchMessageA(&m);
  }
  run.Print("whole-night continuous run");
  std::printf("whole night: %.2f s for %zu pages\n", bench::Now() - start, run.ms.size());
  DestroyWindow(w);
  return 0;
}
#else
namespace {

class NullMonitor : public somnara::MonitorPort {
 public:
  int64_t Send(uint32_t, uint64_t, int64_t) override { return 0; }
};
class NullFeed : public somnara::FeedPort {
 public:
  bool QueryEpochLabel(int32_t, char* label, size_t size) override {
    if (size) label[0] = 0;
    return false;
  }
  void PageWave(int32_t, int32_t, const int16_t* samples, int32_t count, int32_t) override {
    for (int32_t i = 0; i < count; i += 64) sink += samples[i];
  }
  void PageMarks(int32_t, const int16_t*, int32_t) override {}
  void PageDone(int32_t) override {}
  void PositionShow() override {}
  int64_t sink = 0;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace somnara;
  const char* path = argc > 1 ? argv[1] : SOMNARA_DEMO_NIGHT;
  const int moves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(hub, RHINFO_CHANNEL_SLOTS, 0, 128);
  RECORDHUBSetInfo(hub, RHINFO_EPOCH_SECONDS, 0, 30);
  RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, 30);
  if (!RECORDHUBOpenPSGFile(hub, path)) {
    std::fprintf(stderr, "%s does not open\n", path);
    return 1;
  }
  auto v = std::make_unique<RecordingView>();
  ReadRecordItems(hub, *v, 128);
  v->openMode = 1;
  ViewerSettings s{};
  SettingsDefaults(&s);
  NullMonitor m;
  NullFeed feed;
  MonitorSetupChannels(m, hub, *v, s, SetupFlags{});
  std::printf("%s: %i display channels, 30-s pages (portable part)\n", path, v->displayChannels);
  Times pages, fast;
  for (int code : {RHPAGE_NEXT, RHPAGE_NEXT_SECOND}) {
    Times& t = code == RHPAGE_NEXT ? pages : fast;
    RECORDHUBPageControl(hub, RHPAGE_FIRST);
    for (int i = 0; i < (code == RHPAGE_NEXT ? 100000 : moves); ++i) {
      const double a = bench::Now();
      if (!RECORDHUBPageControl(hub, code)) break;
      PageRefresh(m, feed, hub, *v);
      t.ms.push_back((bench::Now() - a) * 1000.0);
    }
  }
  pages.Print("whole night, page by page");
  fast.Print("one-second steps");
  RECORDHUBDeleteInfo(hub);
  return feed.sink == 42 ? 2 : 0;
}
#endif
