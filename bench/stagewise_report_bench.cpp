// The stager's report page rendered as the preview renders it (the virtual printer's preview
// job, its page bitmap in a memory context, every block of the form), for each form of the
// factory layout on the demo night's score, beside its goal of 0.5 s.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "inkpress.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/views/reportprint.h"
#include "plugins/stagewise/views/stagereport.h"
#include "sleepchart.h"

using namespace stagewise;

namespace {

std::vector<int> Stages() {
  static const char* const names[] = {"W", "REM", "S1", "S2", "S3", "S4", "MT"};
  std::vector<int> out;
  std::ifstream in("demo-night.stages.csv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string epoch, start, stage;
    std::getline(row, epoch, ',');
    std::getline(row, start, ',');
    std::getline(row, stage, ',');
    int code = 0;
    for (int i = 0; i < 7; ++i)
      if (stage == names[i]) code = i + 1;
    out.push_back(code);
  }
  return out;
}

}  // namespace

int main() {
  char here[MAX_PATH];
  GetCurrentDirectoryA(sizeof here, here);
  const std::string dir = std::string(here) + "\\stagewise-report-bench";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string ini = dir + "\\SOMNARA.INI";
  WritePrivateProfileStringA("INKPRESS", "PrintFolder", (dir + "\\PRINTS").c_str(), ini.c_str());
  WritePrivateProfileStringA("INKPRESS", "ColorKind", "2", ini.c_str());
  if (INKPRESSStart(ini.c_str()) != 1) return std::puts("no virtual printer"), 1;
  const std::vector<int> stages = Stages();
  if (stages.size() < 100) return std::puts("no demo-night.stages.csv beside the bench"), 1;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
  NSLEEPCHARTCreateStageBuffer(h, int32_t(stages.size()));
  for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTCalculateSleepReport(h, 0);
  auto info = AllocAutoStageInfo(nullptr);
  info->hypnogram = h;
  info->epochTime = 30;
  info->sampleRate = 200;
  info->totalPoints = int32_t(stages.size()) * 30 * 200;
  info->reportKind = 1;
  std::snprintf(info->reportLayoutFile, sizeof info->reportLayoutFile, "%s\\COND\\ASTAGERPTX.INF", here);
  INKPRESSSetSettingsFile(info->reportLayoutFile);
  SleepChartHypno chart(h);
  ComputeStageReport(*info, &chart);
  std::printf("stagewise report preview render, %zu epochs (median of 5)\n", stages.size());
  bool met = true;
  for (int form : {0, 10, 14, 15, 16, 17, 18, 19}) {
    info->reportForm = static_cast<int16_t>(form);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
      const double t0 = bench::Now();
      HDC printer = INKPRESSGetPrinterDC(nullptr);
      HINKJOB job = INKPRESSCreatePreviewJob(nullptr, printer, 0, info->reportLayoutFile, 0, 0);
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      ReleaseDC(nullptr, screen);
      HGDIOBJ old = SelectObject(memory, INKPRESSGetPreviewBitmap(job));
      DrawStageReportPage(memory, job, *info);
      SelectObject(memory, old);
      DeleteDC(memory);
      INKPRESSFreeJob(job);
      times.push_back(bench::Now() - t0);
    }
    std::sort(times.begin(), times.end());
    const double s = times[2];
    met &= s < 0.5;
    std::printf("  form %2i: %.3f s   goal < 0.5 s  %s\n", form, s, s < 0.5 ? "met" : "MISSED");
  }
  NSLEEPCHARTDeleteInfo(h);
  return met ? 0 : 2;
}
