// The automatic stager's run over the eight-hour demo night in the viewer, under Wine: the
// viewer's main window in this process with its factory slots (the hypnogram plug-in in A slot
// 2, the stager in B slot 1) and 30-s pages; the Analysis button, then the viewer's own message
// loop until the night is judged. Beside the whole run, the longest wait of a queued message:
// a second thread posts a stamped message every 50 ms, and the wait is the time from its post
// to its dispatch (the longest a user's click would wait behind the run). Run from
// build/win64/bin. Goals: the night under 60 s, no message waiting longer than 100 ms.
//
//   stagewise_viewer_bench [PATH.DAT]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "bench/clock.h"
#include "paneutil.h"
#include "plugin.h"
#include "plugins/stagewise/window/protocol.h"
#include "plugins/stagewise/window/stagertesting.h"

namespace {

constexpr UINT kProbe = WM_APP + 7;
std::atomic<bool> g_probing{true};
double g_longestWait = 0, g_waitSum = 0;
int g_waits = 0;
stagewise::AUTOSTAGEINFO* g_stager = nullptr;

LRESULT CALLBACK ProbeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kProbe) return DefWindowProcA(w, msg, wp, lp);
  LARGE_INTEGER f, now;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&now);
  const double wait = double(now.QuadPart - static_cast<LONGLONG>(lp)) / double(f.QuadPart);
  g_longestWait = std::max(g_longestWait, wait);
  g_waitSum += wait;
  ++g_waits;
  if (g_stager && g_stager->runState == 0) PostQuitMessage(0);
  return 0;
}

DWORD WINAPI Poster(void* window) {
  while (g_probing) {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    PostMessageA(static_cast<HWND>(window), kProbe, 0, static_cast<LPARAM>(t.QuadPart));
    Sleep(50);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace somnara;
  char full[MAX_PATH] = {};
  GetFullPathNameA(argc > 1 ? argv[1] : "demo-night.DAT", sizeof full, full, nullptr);
  testing::ProgramFolder folder("stagebench", true);
  const std::string night = folder.Path() + "\\NIGHT1.DAT";
  if (!CopyFileA(full, night.c_str(), FALSE)) return std::fprintf(stderr, "%s: no such night\n", full), 1;
  stagewise_testing::StagingSettings(folder.Path() + "\\COND");
  HWND w = testing::OpenMainWindow(folder.Path(), 0);
  if (!w) return std::fprintf(stderr, "the viewer did not start\n"), 1;
  auto* rec = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0));
  if (ViewOpenRecord(w, rec, night.c_str()) != 1) return std::fprintf(stderr, "%s does not open\n", full), 1;
  testing::PumpAsViewer(1000);
  HWND stager = stagewise_testing::FindClass(w, "NVIEWAUTOSTAGE");
  g_stager = stagewise_testing::StagerOf(stager);
  if (!g_stager) return std::fprintf(stderr, "no stager in B slot 1\n"), 1;

  WNDCLASSA wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "STAGEBENCHPROBE";
  RegisterClassA(&wc);
  HWND probe = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);

  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(stagewise::kStartFirst);
  const double start = bench::Now();
  PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kAnalysisId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(stager, stagewise::kAnalysisId)));
  HANDLE poster = CreateThread(nullptr, 0, Poster, probe, 0, nullptr);
  MSG m;
  bool started = false;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (ViewerPreTranslate(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
    started = started || g_stager->runState == 1;
    if (bench::Now() - start > 900) break;
  }
  const double seconds = bench::Now() - start;
  g_probing = false;
  WaitForSingleObject(poster, 1000);
  CloseHandle(poster);
  std::printf("%s: %i epochs staged, %i judged\n", full, g_stager->epochCount, g_stager->epochNext);
  std::printf("whole night in the viewer: %6.1f s    goal: under 60 s\n", seconds);
  std::printf("per epoch:                 %6.1f ms   (the run's own 30-ms step included)\n",
              g_stager->epochNext > 0 ? seconds * 1000 / g_stager->epochNext : 0.0);
  std::printf("longest wait of a queued message: %6.1f ms (mean %.1f ms over %i)    goal: under 100 ms (a click answered at once)\n",
              g_longestWait * 1000, g_waits ? g_waitSum * 1000 / g_waits : 0.0, g_waits);
  std::printf("status: %s\n", g_stager->status);
  ViewCloseRecord(w, rec);
  DestroyWindow(probe);
  DestroyWindow(w);
  return started ? 0 : 1;
}
