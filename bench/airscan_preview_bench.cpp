// The respiratory report page rendered as the preview renders it (the virtual printer's preview
// job, its page bitmap in a memory context, every block of the page kind with the trace windows
// drawing their graphs), for each page kind of the factory layout on the analysed demo night,
// beside its goal of 0.5 s.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "inkpress.h"
#include "plugins/airscan/report/report_night.h"
#include "plugins/airscan/report/reportprint.h"

using namespace airscan_plug;

int main(int argc, char** argv) {
  if (argc < 3) return std::puts("usage: airscan_preview_bench RSP HYP"), 2;
  char here[MAX_PATH];
  GetCurrentDirectoryA(sizeof here, here);
  const std::string dir = std::string(here) + "\\airscan-preview-bench";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string ini = dir + "\\SOMNARA.INI";
  WritePrivateProfileStringA("INKPRESS", "PrintFolder", (dir + "\\PRINTS").c_str(), ini.c_str());
  if (INKPRESSStart(ini.c_str()) != 1) return std::puts("no virtual printer"), 1;
  ReportNight night(dir, argv[1], argv[2]);
  auto* info = new RespAnalyInfo{};
  if (!night.ok() || !night.Lend(*info)) return std::printf("the demo night's result did not open: %s\n", argv[1]), 1;
  std::snprintf(info->layoutFilePath, sizeof info->layoutFilePath, "%s\\COND\\RESPREPT.INF", here);
  info->layoutFileFound = 1;
  const ReportSource source{info, nullptr, GetModuleHandleA(nullptr), nullptr, nullptr, nullptr};
  const ink::InkCalls& ink = ink::InstalledInkCalls();
  std::printf("airscan report preview render, one page (median of 5)\n");
  bool met = true;
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
    info->sleepReportPage = uint16_t(kind);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
      const double t0 = bench::Now();
      HDC printer = INKPRESSGetPrinterDC(nullptr);
      HINKJOB job = INKPRESSCreatePreviewJob(nullptr, printer, 0, info->layoutFilePath, 0, 0);
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      ReleaseDC(nullptr, screen);
      HGDIOBJ old = SelectObject(memory, INKPRESSGetPreviewBitmap(job));
      RespReportDrawPage(memory, job, source, RespReportPageArea(ink, job), kind, true);
      GdiFlush();
      SelectObject(memory, old);
      DeleteDC(memory);
      INKPRESSFreeJob(job);
      times.push_back(bench::Now() - t0);
    }
    std::sort(times.begin(), times.end());
    const double s = times[2];
    met &= s < 0.5;
    std::printf("  page kind %i: %.3f s   goal < 0.5 s  %s\n", int(kind), s, s < 0.5 ? "met" : "MISSED");
  }
  delete info;
  return met ? 0 : 2;
}
