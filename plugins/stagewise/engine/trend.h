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

// Whether an epoch trend of a kind has values of an analysis type: the wave trains (alpha,
// delta, spindle, theta) their FFT band, count, time, amplitude and frequency (5-9), the EMG its
// amplitude (8), the REMs their count, amplitude and duration (6, 8, 10), the K-complexes their
// count, time, amplitude and duration (6-8, 10). Other kinds take any type.
constexpr bool TrendKindHasType(int16_t kind, int16_t type) {
  switch (kind) {
    case TREND_ALPHA: case TREND_DELTA: case TREND_SPINDLE: case TREND_THETA: return type >= 5 && type <= 9;
    case TREND_EMG: return type == 8;
    case TREND_REMS: return type == 6 || type == 8 || type == 10;
    case TREND_KCOMPLEX: return (type >= 6 && type <= 8) || type == 10;
    default: return true;
  }
}
// The type a graph is drawn with: its own where its kind has values of it, else the kind's
// first measure (the trains' time in the epoch, the spindles', REMs' and K-complexes' count, the
// EMG's amplitude), so that a settings file naming a bio-signal type ("Mean") for an epoch
// trend still shows the night.
constexpr int16_t TrendTypeWithValues(int16_t kind, int16_t type) {
  if (TrendKindHasType(kind, type)) return type;
  switch (kind) {
    case TREND_SPINDLE: case TREND_REMS: case TREND_KCOMPLEX: return 6;
    case TREND_EMG: return 8;
    default: return 7;
  }
}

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
