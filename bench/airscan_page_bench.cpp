// The respiration plug-in's handling of each page of an analysis run over the eight-hour demo
// night in the viewer, under Wine: the viewer's main window in this process with its factory
// slots (the scoring plug-in, AIRSCAN in B slot 3) and 30-s pages through the display filters;
// "Physio CAL" over the first 300 s, then "Analysis" with every detection. The plug-in window's
// procedure is wrapped, so that the time of each page (its OPTM_PAGEWAVE messages and its
// OPTM_PAGEDONE) and of the run's end (OPTM_RUNENDED: the detections and the save) is measured
// where the plug-in spends it. Run from build/win64/bin. Goal: under 10 ms a page.
//
//   airscan_page_bench [PATH.DAT]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "plugin.h"
#include "widgetry.h"

namespace {

WNDPROC g_inner = nullptr;
LARGE_INTEGER g_frequency;
double g_page = 0, g_runEnd = 0;
std::vector<double> g_pages;
bool g_analysing = false;

double Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(g_frequency.QuadPart);
}

LRESULT CALLBACK Timed(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  const double start = Now();
  const LRESULT answer = CallWindowProcA(g_inner, w, msg, wp, lp);
  const double spent = Now() - start;
  if (msg == OPTM_PAGEWAVE) g_page += spent;
  if (msg == OPTM_PAGEDONE) {
    if (g_analysing) g_pages.push_back(g_page + spent);
    g_page = 0;
  }
  if (msg == OPTM_RUNENDED) g_runEnd = spent;
  return answer;
}

using somnara::testing::FindClass;

bool Checked(HWND b) { return GetWindowWord(b, CBTN_STATE) != 0; }
bool WaitFor(HWND b, bool checked, DWORD limit) {
  const DWORD start = GetTickCount();
  while (Checked(b) != checked && GetTickCount() - start < limit) somnara::testing::PumpAsViewer(200);
  return Checked(b) == checked;
}

// The start dialog (every detection on) and the calibration's result, each answered OK.
void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND d = FindWindowA(nullptr, "Auto Start Select"); d && IsWindowVisible(d)) {
    for (int box : {1516, 1517, 1518}) CheckDlgButton(d, box, BST_CHECKED);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  }
  if (HWND d = FindWindowA(nullptr, "Physiological Calibration Result"); d && IsWindowVisible(d))
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace somnara;
  QueryPerformanceFrequency(&g_frequency);
  const std::string source = argc > 1 ? argv[1] : "demo-night.DAT";
  char full[MAX_PATH];
  if (!GetFullPathNameA(source.c_str(), sizeof full, full, nullptr) ||
      GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "airscan_page_bench: %s: no such night\n", source.c_str());
    return 1;
  }
  testing::ProgramFolder folder("airscan-bench", true);
  const std::string cond = folder.Path() + "\\COND", ini = cond + "\\SOMNARA.INI";
  CopyFileA((cond + "\\DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE);
  WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", ini.c_str());
  WritePrivateProfileStringA("PLAYINFO", "PageTime", "30", ini.c_str());
  WritePrivateProfileStringA("INITIAL", "InitFilterON", "1", ini.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  const std::string night = folder.Path() + "\\NIGHT1.DAT";
  CopyFileA(full, night.c_str(), FALSE);
  std::string truth = full;
  if (truth.size() > 4) truth.replace(truth.size() - 4, 4, ".truth.HYP");
  CopyFileA(truth.c_str(), (folder.Path() + "\\NIGHT1.HYP").c_str(), FALSE);

  HWND w = testing::OpenMainWindow(folder.Path(), 1);
  auto* rec = w ? reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)) : nullptr;
  if (!rec || ViewOpenRecord(w, rec, night.c_str()) != 1) {
    std::fprintf(stderr, "airscan_page_bench: the viewer did not open the night\n");
    return 1;
  }
  testing::PumpAsViewer(1000);
  HWND resp = FindClass(w, "NVIEWRESPANALY");
  if (!resp) {
    std::fprintf(stderr, "airscan_page_bench: no respiration plug-in in the viewer\n");
    return 1;
  }
  g_inner = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(resp, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Timed)));
  HWND cal = GetDlgItem(resp, 1112), analysis = GetDlgItem(resp, 1113);
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerDialogs);
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1112, BN_CLICKED), reinterpret_cast<LPARAM>(cal));
  if (!WaitFor(cal, true, 5000) || !WaitFor(cal, false, 120000)) {
    std::fprintf(stderr, "airscan_page_bench: the calibration did not run\n");
    return 1;
  }
  g_analysing = true;
  const double start = Now();
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1113, BN_CLICKED), reinterpret_cast<LPARAM>(analysis));
  const bool started = WaitFor(analysis, true, 10000);
  KillTimer(nullptr, timer);
  if (!started || !WaitFor(analysis, false, 900000)) {
    std::fprintf(stderr, "airscan_page_bench: the run did not start or end\n");
    return 1;
  }
  const double whole = Now() - start;
  g_analysing = false;
  SetWindowLongPtrA(resp, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_inner));
  std::vector<double> pages = g_pages;
  std::sort(pages.begin(), pages.end());
  double sum = 0;
  for (double p : pages) sum += p;
  const double mean = pages.empty() ? 0 : sum / double(pages.size()) * 1000.0;
  const double median = pages.empty() ? 0 : pages[pages.size() / 2] * 1000.0;
  const double p99 = pages.empty() ? 0 : pages[std::min(pages.size() - 1, pages.size() * 99 / 100)] * 1000.0;
  std::printf("pages: %zu, the run in the viewer: %.1f s\n", pages.size(), whole);
  std::printf("page handling: mean %.2f ms, median %.2f ms, 99th percentile %.2f ms, longest %.2f ms (goal: under 10 ms)\n",
              mean, median, p99, pages.empty() ? 0 : pages.back() * 1000.0);
  std::printf("run end (detections and save): %.1f ms\n", g_runEnd * 1000.0);
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  return 0;
}
