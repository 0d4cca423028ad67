// One trend graph's settings and points. The record holds 18; the first 16 are stored in
// "STAGEWISE.INI" as sections GRAPH1..GRAPH16, and the trend window shows the first UseTrend.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/stagewise/engine/condrecords.h"
#include "sysabi.h"

namespace stagewise {

constexpr int kTrends = 18;
constexpr int kStoredTrends = 16;
constexpr int kTrendScales = 12;  // one scale per analysis type
constexpr int kTrendColours = 8;

// Graph kinds (key Mode).
enum TrendKind : int16_t {
  TREND_NONE = 0,
  TREND_HYPNOGRAM = 1,
  TREND_BIOSIGNAL = 2,
  TREND_ALPHA = 3,
  TREND_DELTA = 4,
  TREND_SPINDLE = 5,
  TREND_THETA = 6,
  TREND_EMG = 7,
  TREND_REMS = 8,
  TREND_KCOMPLEX = 9,
};
constexpr int16_t kLastTrendKind = TREND_KCOMPLEX;
constexpr int16_t kLastAnalysisType = 10;

// A bio-signal point: one division of the channel as 16-bit signed A/D values.
struct TrendPoint {
  int16_t Mean;
  int16_t MeanAbs;
  int16_t Min;
  int16_t Max;
};

struct AUTOSTAGETREND {
  int16_t Mode;       // TrendKind
  int16_t AnalyType;  // 0..10
  HWND Window;        // the graph's window in the trend window
  int16_t SelSignal;  // SIGNALTYPE of a bio-signal trend
  int32_t ChannelIndex;  // -1 = none
  int32_t DivTime;       // ms per point of a bio-signal trend
  char SelLabel[kLabelSize];
  char Label[kLabelSize];
  int32_t PlotRect[4];
  int32_t MinScale[kTrendScales];
  int32_t MaxScale[kTrendScales];
  uint32_t Colour[kTrendColours];  // COLORREF
  int32_t PointCapacity;
  int32_t PointCount;
  int32_t CalEU;
  int32_t CalVU;
  std::vector<TrendPoint> Points;
};

}  // namespace stagewise
