// What the view tests share: STAGEWISE.dll loaded (its classes registered), a parent window, a
// record with the factory conditions, graphs made as the plug-in window makes them, epochs that
// look like the stages of a night, and pixels read through WM_PRINTCLIENT.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "paneutil.h"
#include "sleepchart.h"
#include "platform/winskel/canvas.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/settings.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "plugins/stagewise/views/infograph.h"
#include "plugins/stagewise/views/viewswin.h"

namespace stagewise::views_testing {

enum DemoEpoch { kDemoWake, kDemoS2, kDemoS4, kDemoREM };

inline void ClearEpoch(AUTOSTAGEINFO& info) {
  info.epoch = AUTOSTAGEEPOCH{};
  info.pageEvents = AUTOSTAGEPAGEEVENTS{};
  for (AUTOSTAGESLOT& s : info.slot)
    for (int c = 0; c < kComponentPlaces; ++c) s.CompCount[c] = 0, s.CompLevel[c].clear();
}

inline void AddEvent(AUTOSTAGEINFO& info, int comp, float freqOrDur, float amp, uint16_t artefact = 0) {
  AUTOSTAGEEVENTLIST& l = info.pageEvents.List[comp];
  if (l.EventCount >= uint32_t(kEventCapacity)) return;
  AUTOSTAGEEVENT& e = l.Events[l.EventCount++];
  e = AUTOSTAGEEVENT{};
  e.FreqOrDur = freqOrDur, e.Amplitude = amp, e.Artifact = artefact;
}

inline void Levels(AUTOSTAGEINFO& info, int slot, int comp, double base, double spread, int seed) {
  AUTOSTAGESLOT& s = info.slot[slot];
  s.ChannelIndex = slot, s.CalEU = 1, s.CalVU = 1;
  s.CompLevel[comp].assign(size_t(info.pageTime), AUTOSTAGELEVEL{});
  for (int i = 0; i < info.pageTime; ++i)
    s.CompLevel[comp][size_t(i)].Mean = int32_t(base + spread * std::sin(0.9 * i + seed));
  s.CompCount[comp] = info.pageTime;
}

// A deterministic epoch of the kind: waves in the components' bands, eye movements, chin levels,
// FFT bands and ranks as the analysis finds them on such an epoch.
inline void FillEpoch(AUTOSTAGEINFO& info, DemoEpoch kind) {
  ClearEpoch(info);
  info.FFTScoreSw = 1;
  AUTOSTAGEEPOCH& e = info.epoch;
  const auto waves = [&](int comp, int n, float f0, float f1, float a0, float a1) {
    for (int i = 0; i < n; ++i) {
      const float u = float((i * 37) % 100) / 100.0f, v = float((i * 61) % 100) / 100.0f;
      AddEvent(info, comp, f0 + (f1 - f0) * u, a0 + (a1 - a0) * v, i == 3 ? 1 : 0);
    }
  };
  const auto rems = [&](int pairs, float amp) {
    for (int i = 0; i < pairs; ++i) {
      const float d = 120.0f + 25.0f * float(i % 5), a = amp * (0.8f + 0.1f * float(i % 4));
      AddEvent(info, COMP_REMS, d, a);
      AddEvent(info, COMP_REMS, d + 10, -a * 0.9f);
    }
  };
  const float fft[4][6] = {{120, 20, 18, 45, 12, 8}, {180, 40, 35, 20, 40, 10}, {420, 300, 60, 25, 15, 8}, {150, 35, 50, 30, 10, 8}};
  const float ratio[4][5] = {{0.4f, 0.9f, 1.9f, 0.6f, 0.3f}, {1.1f, 1.2f, 0.7f, 1.4f, 0.5f},
                             {2.1f, 1.8f, 0.5f, 0.6f, 0.8f}, {0.9f, 1.3f, 1.0f, 0.8f, 0.6f}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 6; ++k) e.SlotFFT[r][k] = fft[kind][k] * (1.0f - 0.08f * float(r));
  for (int k = 0; k < 5; ++k) e.BandRatio[k] = ratio[kind][k];
  e.SpectrumTriple[0] = -0.912f + 0.05f * float(kind), e.SpectrumTriple[1] = 1.874f - 0.2f * float(kind);
  switch (kind) {
    case kDemoWake:
      waves(COMP_ALPHA, 28, 8.5f, 11.5f, 20, 55), waves(COMP_THETA, 4, 4.5f, 7.0f, 15, 30);
      rems(3, 90);
      Levels(info, 6, COMP_EMG, 24, 6, 1), Levels(info, 0, COMP_EEGEMG, 9, 3, 2), Levels(info, 1, COMP_EEGEMG, 8, 3, 3);
      e.Stage = 1, e.CmpStage = 1, e.EEGLevel = 28.4f, e.EMGAmp = 23.6f, e.EOGEMGAmp = 41.2f, e.EdgeFreq = 21.5f;
      e.AlphaRank = 3, e.EEGEMGRank = 2, e.EMGRank = 2, e.REMsRank = 2, e.DeltaRank = 0, e.ThetaRank = 1;
      e.Score[1] = 310, e.Score[2] = 120, e.Score[4] = 90;
      break;
    case kDemoS2:
      waves(COMP_SPINDLE, 6, 12.0f, 14.0f, 15, 35), waves(COMP_THETA, 14, 4.2f, 7.5f, 20, 45),
          waves(COMP_DELTA, 7, 0.8f, 1.9f, 75, 110);
      Levels(info, 6, COMP_EMG, 9, 2, 4), Levels(info, 0, COMP_EEGEMG, 4, 1, 5), Levels(info, 1, COMP_EEGEMG, 4, 1, 6);
      e.Stage = 5, e.CmpStage = 5, e.EEGLevel = 34.9f, e.EMGAmp = 8.7f, e.EOGEMGAmp = 12.1f, e.EdgeFreq = 14.2f;
      e.SpindleRank = 2, e.ThetaRank = 2, e.DeltaRank = 1, e.EMGRank = 1, e.KCompRank = 1, e.EEGEMGRank = 1;
      e.Score[5] = 280, e.Score[4] = 140, e.Score[6] = 60;
      break;
    case kDemoS4:
      waves(COMP_DELTA, 26, 0.6f, 1.8f, 80, 140), waves(COMP_THETA, 5, 4.0f, 6.0f, 25, 45);
      Levels(info, 6, COMP_EMG, 7, 2, 7), Levels(info, 0, COMP_EEGEMG, 3, 1, 8), Levels(info, 1, COMP_EEGEMG, 3, 1, 9);
      e.Stage = 7, e.CmpStage = 7, e.EEGLevel = 82.3f, e.EMGAmp = 6.9f, e.EOGEMGAmp = 9.8f, e.EdgeFreq = 6.4f;
      e.DeltaRank = 3, e.ThetaRank = 1, e.EMGRank = 1, e.EEGEMGRank = 1;
      e.Score[7] = 340, e.Score[6] = 180;
      break;
    case kDemoREM:
      waves(COMP_THETA, 18, 4.5f, 7.5f, 15, 40), waves(COMP_ALPHA, 5, 8.2f, 10.0f, 12, 25);
      rems(8, 110);
      Levels(info, 6, COMP_EMG, 3, 1, 10), Levels(info, 0, COMP_EEGEMG, 3, 1, 11), Levels(info, 1, COMP_EEGEMG, 3, 1, 12);
      e.Stage = 2, e.CmpStage = 2, e.EEGLevel = 24.1f, e.EMGAmp = 2.9f, e.EOGEMGAmp = 64.5f, e.EdgeFreq = 16.8f;
      e.REMsRank = 3, e.ThetaRank = 2, e.EMGRank = 0, e.AlphaRank = 1, e.EEGEMGRank = 1;
      e.Score[2] = 320, e.Score[1] = 110, e.Score[4] = 70;
      break;
  }
}

inline std::string ProgramFolder();

// The stage of epoch e of an eight-hour night: four and a half cycles of sleep with REM
// growing towards the morning (hypnogram stage codes).
inline int16_t NightStage(int e) {
  if (e < 20) return 1;
  const int c = (e - 20) % 200, cycle = (e - 20) / 200;
  const int rem = 20 + 10 * cycle;
  if (c < 10) return 3;
  if (c < 70) return 4;
  if (c < 120 - 10 * cycle) return cycle < 2 ? 6 : 5;
  if (c < 200 - rem) return 4;
  if (c == 200 - rem) return 1;
  return 2;
}

// The demo night's score (the native build writes it beside the tests; one row per epoch:
// epoch, start, stage name) as hypnogram stage codes; empty when it is not there or is not
// the eight-hour night.
inline std::vector<int16_t> DemoNightStages() {
  static const char* const names[] = {"W", "REM", "S1", "S2", "S3", "S4", "MT"};
  std::vector<int16_t> stages;
  std::ifstream in("demo-night.stages.csv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string epoch, start, stage;
    std::getline(row, epoch, ',');
    std::getline(row, start, ',');
    std::getline(row, stage, ',');
    if (!stage.empty() && stage.back() == '\r') stage.pop_back();
    int16_t code = 0;
    for (int i = 0; i < 7; ++i)
      if (stage == names[i]) code = int16_t(i + 1);
    stages.push_back(code);
  }
  if (stages.size() != 960) stages.clear();
  return stages;
}

// A whole night: the hypnogram's stages, one epoch record per epoch with the values of its
// stage, and the chin's points (one a second) kept in the spare trend record 17. Given the
// stages of a recorded night (960 epochs), the night is that one, from 22:30 as the demo
// night's pages show it; otherwise the made-up night from 23:10.
inline void Night(AUTOSTAGEINFO& info, HHYPINFO hyp, const std::vector<int16_t>& recorded = {}) {
  const bool demo = recorded.size() == 960;
  char keep[kPathSize];
  std::memcpy(keep, info.stagewiseIni, kPathSize);
  std::snprintf(info.stagewiseIni, kPathSize, "%s\\COND\\DEFAULT\\STAGEWISE.INI", ProgramFolder().c_str());
  ReadTrendSettings(info);
  std::memcpy(info.stagewiseIni, keep, kPathSize);
  info.epochTime = 30, info.recordSeconds = 28800, info.sampleRate = 200, info.trendViewTime = 480;
  info.trendViewStart = 0, info.timeMode = 0, info.startClock[3] = demo ? 22 : 23;
  info.startClock[4] = demo ? 30 : 10;
  // The scoring plug-in gives the hypnogram the viewer's time mode and start clock, as the
  // viewer gives them to the stager.
  if (hyp) {
    NSLEEPCHARTSetInfo(hyp, HYPINFO_TIMEMODE, 0, info.timeMode);
    for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(hyp, HYPINFO_STARTTIME, i, info.startClock[i]);
  }
  info.channelCount = 8;
  AUTOSTAGECHANNEL& chin = info.channel[6];
  chin.CalEU = 1, chin.CalVU = 1, chin.SignalType = 6, chin.Rate = 200;
  std::snprintf(chin.Label, kLabelSize, "Chin");
  const char* slots[4] = {"C3-A2", "C4-A1", "O1-A2", "O2-A1"};
  for (int i = 0; i < 4; ++i) std::snprintf(info.slot[i].Label, kLabelSize, "%s", slots[i]);
  info.epochResults.assign(960, AUTOSTAGEEPOCH{});
  AUTOSTAGETREND& points = info.trend[17];
  points.Points.assign(28800, TrendPoint{});
  points.PointCount = 28800;
  for (int e = 0; e < 960; ++e) {
    const int16_t st = demo ? recorded[size_t(e)] : NightStage(e);
    if (hyp) NSLEEPCHARTSetStageInfo(hyp, e, st, 0, 0);
    const DemoEpoch kind = st == 1 || st == 7 ? kDemoWake : st == 2 ? kDemoREM : st >= 5 ? kDemoS4 : kDemoS2;
    const double j = 0.75 + 0.5 * std::fabs(std::sin(e * 0.37));
    AUTOSTAGEEPOCH r{};
    const uint32_t alpha = kind == kDemoWake ? 28 : kind == kDemoREM ? 5 : 1;
    const uint32_t delta = kind == kDemoS4 ? 26 : kind == kDemoS2 ? 7 : 0;
    r.AlphaCount = uint32_t(alpha * j), r.AlphaTime = int32_t(alpha * 2.4 * j), r.AlphaAmp = float(30 * j), r.AlphaFreq = float(9.8 + j);
    r.DeltaCount = uint32_t(delta * j), r.DeltaTime = int32_t(delta * 3.1 * j), r.DeltaAmp = float(delta ? 95 * j : 0);
    r.DeltaFreq = float(delta ? 1.2 * j : 0);
    r.SpindleCount = kind == kDemoS2 ? uint32_t(6 * j) : 0, r.ThetaCount = uint32_t((kind == kDemoREM ? 18 : 8) * j);
    r.KCompCount = kind == kDemoS2 ? uint32_t(3 * j) : 0, r.KCompTime = int32_t(r.KCompCount * 2), r.KCompAmp = float(r.KCompCount ? 120 * j : 0);
    r.REMsCount = kind == kDemoREM ? int32_t(8 * j) : kind == kDemoWake ? int32_t(3 * j) : 0;
    r.REMsAmp = float(r.REMsCount ? 95 * j : 0), r.REMsDur = float(r.REMsCount ? 140 * j : 0);
    r.EMGAmp = float((kind == kDemoWake ? 24 : kind == kDemoREM ? 3 : kind == kDemoS2 ? 9 : 7) * j);
    for (int sl = 0; sl < 4; ++sl)
      for (int b = 0; b < 4; ++b) r.SlotFFT[sl][1 + b] = float((kind == kDemoS4 && b == 0 ? 300 : 40) * j * (1 - 0.1 * sl));
    r.Stage = uint16_t(st);
    info.epochResults[size_t(e)] = r;
    for (int s = 0; s < 30; ++s) {
      TrendPoint& p = points.Points[size_t(e * 30 + s)];
      const int level = int(r.EMGAmp * (0.8 + 0.4 * std::fabs(std::sin(0.7 * s + e))));
      p.MeanAbs = int16_t(level), p.Mean = int16_t(level / 8), p.Min = int16_t(-2 * level), p.Max = int16_t(2 * level);
    }
  }
}

inline std::string ProgramFolder() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string p = exe;
  return p.substr(0, p.rfind('\\'));
}

struct Plot {
  int L, T, R, B, W, H;
};

class ViewsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetry_ = LoadLibraryA("WIDGETRY.dll");
    lib_ = LoadLibraryA("STAGEWISE.dll");
    ASSERT_NE(lib_, nullptr);
    SetStageViewsModule(lib_);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VIEWSTESTPARENT";
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, "VIEWSTESTPARENT", "", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 800, nullptr, nullptr,
                              wc.hInstance, nullptr);
    info_ = AllocAutoStageInfo(parent_);
    ASSERT_NE(info_, nullptr);
    std::snprintf(info_->settingsFolder, kPathSize, "%s\\COND\\DEFAULT\\", ProgramFolder().c_str());
    ReadAnalysisCondition(*info_, kCondEverything);
    info_->pageTime = 30, info_->epochTime = 30;
  }
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
    if (parent_) DestroyWindow(parent_);
    info_.reset();
    UnregisterClassA("VIEWSTESTPARENT", GetModuleHandleA(nullptr));
    if (lib_) FreeLibrary(lib_);
    if (widgetry_) FreeLibrary(widgetry_);
  }
  // A graph made, configured and updated as the plug-in window does it.
  HWND MakeGraph(const char* cls, int id, int cx = 300, int cy = 220) {
    HWND g = CreateWindowExA(0, cls, "", 0x50800202, 1, 30, cx, cy, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), lib_, nullptr);
    EXPECT_NE(g, nullptr) << cls;
    made_.push_back(g);
    SendMessageA(g, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, id == 1005 ? 14 : 0), 0);
    ConfigureInfoGraph(g, parent_, id, info_.get());
    return g;
  }
  static std::vector<uint32_t> Print(HWND w) {
    RECT rc;
    GetClientRect(w, &rc);
    winskel::Canvas c(rc.right, rc.bottom);
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), PRF_CLIENT);
    std::vector<uint32_t> px = c.Pixels();
    for (uint32_t& p : px) p &= 0xFFFFFFu;
    return px;
  }
  static uint32_t Pixel(const std::vector<uint32_t>& px, HWND w, int x, int y) {
    RECT rc;
    GetClientRect(w, &rc);
    if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return 0xFFFFFFFFu;
    return px[size_t(y) * size_t(rc.right) + size_t(x)];
  }
  // The plot area of an information graph, as the graph computes it from its font.
  static Plot PlotOf(HWND w) {
    RECT rc;
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(w, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    INFOGRAPHSTATE s{};
    char cls[40] = {};
    GetClassNameA(w, cls, sizeof cls);
    const InfoGraphKind k = std::strcmp(cls, "NAUTOSTAGEPAGEGRAPH") == 0 ? INFO_PAGE : INFO_FFT;
    SetInfoMargins(s, k, tm.tmAveCharWidth, tm.tmHeight);
    const InfoPlot p = InfoPlotOf(InfoGraphRect(rc.right, rc.bottom, uint32_t(GetWindowLongA(w, GWL_STYLE))), s);
    return Plot{p.L, p.T, p.R, p.B, p.W, p.H};
  }
  HMODULE lib_ = nullptr, widgetry_ = nullptr;
  HWND parent_ = nullptr;
  std::unique_ptr<AUTOSTAGEINFO> info_;
  std::vector<HWND> made_;
};

}  // namespace stagewise::views_testing
