// The stager's views under Wine, beside their goals:
//   the analysis of one 30-s epoch of eight 200 Hz channels plus the rebuild of the five
//   information graphs' pictures (under 10 ms),
//   the rebuild of one trend graph over a night of 28,800 bio-signal points (under 50 ms).
// Run from build/win64/bin (bench/stagewise-views-bench). Medians over repeated rebuilds.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "paneutil.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/epoch.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/settings.h"
#include "plugins/stagewise/engine/slots.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewswin.h"
#include "plugins/stagewise/window/graphmsgs.h"

namespace {

using namespace stagewise;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string Folder() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string p = exe;
  return p.substr(0, p.rfind('\\'));
}

// Eight channels of a stage 2 epoch: EEG with theta, spindles and a slow wave, two EOGs, chin.
void Channels(AUTOSTAGEINFO& info) {
  struct Ch { const char* label; int16_t type; };
  const Ch ch[8] = {{"C3-A2", 4}, {"C4-A1", 4}, {"O1-A2", 4}, {"O2-A1", 4}, {"LOC-A2", 5}, {"ROC-A1", 5}, {"Chin", 6}, {"Resp", 9}};
  info.channelCount = 8, info.sampleRate = 200, info.pageTime = 30, info.epochTime = 30;
  const double pi = 3.14159265358979;
  for (int c = 0; c < 8; ++c) {
    AUTOSTAGECHANNEL& k = info.channel[c];
    std::snprintf(k.Label, kLabelSize, "%s", ch[c].label);
    k.SignalType = ch[c].type, k.Rate = 200, k.CalEU = 1, k.CalVU = 1, k.Sensitivity = 10000, k.Shown = 1;
    k.Page.assign(6000, 0);
    k.PageSamples = 6000;
    uint32_t seed = 12345u + uint32_t(c);
    for (int i = 0; i < 6000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double t = i / 200.0, noise = (double(seed >> 8) / 16777216.0 - 0.5) * 10;
      double v = noise;
      if (ch[c].type == 4)
        v += 25 * std::sin(2 * pi * 5.5 * t) + (std::fmod(t, 7.0) < 1 ? 20 * std::sin(2 * pi * 13 * t) : 0) +
             (std::fmod(t, 11.0) < 1.5 ? 90 * std::sin(2 * pi * 0.8 * t) : 0);
      else if (ch[c].type == 5)
        v += 40 * std::sin(2 * pi * 0.3 * t) * (c == 4 ? 1 : -1);
      else if (ch[c].type == 6)
        v = noise * 1.5;
      k.Page[size_t(i)] = int16_t(std::lround(v));
    }
  }
  for (int s = 0; s < 7; ++s) std::snprintf(info.slot[s].Label, kLabelSize, "%s", ch[s == 2 ? 2 : s == 3 ? 3 : s].label);
}

}  // namespace

int main() {
  HMODULE lib = LoadLibraryA("STAGEWISE.dll");
  LoadLibraryA("WIDGETRY.dll");
  if (!lib) return std::printf("STAGEWISE.dll not found\n"), 1;
  SetStageViewsModule(lib);
  auto info = AllocAutoStageInfo(nullptr);
  std::snprintf(info->settingsFolder, kPathSize, "%s\\COND\\DEFAULT\\", Folder().c_str());
  std::snprintf(info->stagewiseIni, kPathSize, "%s\\COND\\DEFAULT\\STAGEWISE.INI", Folder().c_str());
  ReadStageSettings(*info);
  ReadAnalysisCondition(*info, kCondEverything);
  ReadTrendSettings(*info);
  info->stagewiseIni[0] = 0;  // nothing is written back
  Channels(*info);
  info->recordOpen = 1;
  WaveSieveBank filters;
  SpectraPlotSpectrum spectrum;
  const AnalysisLibraries libs{&filters, &spectrum, nullptr, nullptr};
  BuildAnalysisSlots(*info, libs);
  SetupSlotFilters(*info, libs);

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VIEWSBENCH";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "VIEWSBENCH", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 800, nullptr, nullptr,
                                wc.hInstance, nullptr);
  const struct { const char* cls; int id; } graphs[5] = {{kPageGraphClass, 1001}, {kRemsGraphClass, 1002}, {kEmgGraphClass, 1003},
                                                         {kFftGraphClass, 1004}, {kScoreGraphClass, 1005}};
  std::vector<HWND> g;
  for (int i = 0; i < 5; ++i) {
    HWND w = CreateWindowExA(0, graphs[i].cls, "", 0x50800202, (i % 3) * 320, (i / 3) * 250, 310, 240, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(graphs[i].id)), lib, nullptr);
    SendMessageA(w, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, graphs[i].id == 1005 ? 14 : 0), 0);
    ConfigureInfoGraph(w, parent, graphs[i].id, info.get());
    g.push_back(w);
  }
  // The pictures are rebuilt where the screen needs them: at the paint.
  const auto rebuild = [&] {
    for (HWND w : g) SendMessageA(w, SGM_UPDATE, 0, 0);
    for (HWND w : g) UpdateWindow(w);
  };
  AnalyseEpoch(*info, libs);
  rebuild();
  std::vector<double> epoch, analysis;
  for (int k = 0; k < 40; ++k) {
    const double t0 = bench::Now();
    AnalyseEpoch(*info, libs);
    const double t1 = bench::Now();
    rebuild();
    const double t2 = bench::Now();
    epoch.push_back((t2 - t0) * 1000), analysis.push_back((t1 - t0) * 1000);
  }
  int bound = 0;
  for (const AUTOSTAGESLOT& s : info->slot) bound += s.ChannelIndex >= 0;
  uint32_t events = 0;
  for (const AUTOSTAGEEVENTLIST& l : info->pageEvents.List) events += l.EventCount;
  std::printf("%i slots bound, %u events on the page, EEG level %.1f uV\n", bound, events, info->epoch.EEGLevel);
  std::printf("epoch analysis + five graph rebuilds: %.2f ms (analysis %.2f ms)   goal < 10 ms\n", Median(epoch),
              Median(analysis));

  // One trend graph over a whole night of bio-signal points, one a second.
  AUTOSTAGETREND& t = info->trend[0];
  t.Mode = TREND_BIOSIGNAL, t.AnalyType = 2, t.ChannelIndex = 6, t.DivTime = 1000;
  t.MinScale[2] = 0, t.MaxScale[2] = 100;
  t.Points.assign(28800, TrendPoint{});
  for (int i = 0; i < 28800; ++i) {
    const int16_t a = int16_t(10 + 8 * std::sin(i * 0.001) + (i % 7));
    t.Points[size_t(i)] = TrendPoint{int16_t(a / 4), a, int16_t(-a), a};
  }
  t.PointCount = 28800;
  info->recordSeconds = 28800, info->trendViewTime = 480, info->trendViewStart = 0;
  HWND trend = CreateWindowExA(0, kBioGraphClass, "", 0x50000101, 0, 500, 980, 160, parent, reinterpret_cast<HMENU>(1450),
                               lib, nullptr);
  SendMessageA(trend, TGM_SETINFO, 0, reinterpret_cast<LPARAM>(info.get()));
  SendMessageA(trend, WM_SIZE, 0, MAKELPARAM(980, 160));
  std::vector<double> rebuilds;
  for (int k = 0; k < 30; ++k) {
    const double t0 = bench::Now();
    SendMessageA(trend, TGM_REFRESH, 0, 0);
    UpdateWindow(trend);
    rebuilds.push_back((bench::Now() - t0) * 1000);
  }
  std::printf("trend graph rebuild, 28,800 bio points: %.2f ms   goal < 50 ms\n", Median(rebuilds));
  DestroyWindow(parent);
  return 0;
}
