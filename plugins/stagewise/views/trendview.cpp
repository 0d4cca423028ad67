#include "plugins/stagewise/views/trendview.h"

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/textfmt.h"

namespace stagewise {

namespace {

using plat::fmt::Format;
using plat::fmt::Ties;

int32_t Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -1e9, 1e9));
}

std::string F(const char* f, double v) { return Format(Ties::AwayFromZero, f, {v}); }
std::string I(const char* f, int64_t v) { return Format(Ties::AwayFromZero, f, {static_cast<long long>(v)}); }

double ChannelScale(const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t) {
  if (t.ChannelIndex < 0 || t.ChannelIndex >= kChannels) return 0;
  const AUTOSTAGECHANNEL& c = info.channel[t.ChannelIndex];
  return c.CalVU != 0 ? static_cast<double>(c.CalEU) / c.CalVU : 0;
}

bool HasBioData(const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t) {
  return t.ChannelIndex >= 0 && t.ChannelIndex < kChannels && t.PointCount > 0 && !t.Points.empty() &&
         t.DivTime > 0 && ChannelScale(info, t) != 0;
}

int32_t PointCount(const AUTOSTAGETREND& t) { return std::min<int32_t>(t.PointCount, static_cast<int32_t>(t.Points.size())); }

}  // namespace

// ---- the trend window ---------------------------------------------------------------------

TrendBand TrendBandOf(int32_t i, int32_t n, int32_t cx, int32_t cy, int32_t h) {
  n = std::clamp(n, 1, kTrendWindowGraphs);
  const int32_t H = cy - h - 4;
  return TrendBand{1, 2 + (i * H) / n, cx - 5, H / n - 1};
}

TrendBand TrendScrollBarOf(int32_t cx, int32_t cy, int32_t h) { return TrendBand{2, cy - h - 3, cx - 4, h}; }

TrendBand TrendHypnogramBandOf(const TrendBand& band, int32_t cw) {
  const int32_t LM = cw * 8 + 2, M = kHypnogramLabelChars * cw;
  return TrendBand{band.x + LM - M, band.y, band.cx + 2 + M - LM, band.cy};
}

TrendScroll TrendScrollOf(int32_t T, int32_t spanMinutes, int32_t viewStart) {
  const int64_t S = int64_t{spanMinutes} * 60;
  if (T < S) return TrendScroll{false, 0};
  const int64_t p = int64_t{viewStart} * 1000 / (T - S + 1);
  return TrendScroll{true, static_cast<int32_t>(std::clamp<int64_t>(p, 0, 1000))};
}

int32_t TrendScrollTo(int32_t code, int32_t position, int32_t thumb) {
  int32_t p;
  switch (code) {
    case 0: p = position - 1; break;
    case 1: p = position + 1; break;
    case 2: p = position - 20; break;
    case 3: p = position + 20; break;
    case 4: p = thumb; break;
    case 5: p = thumb; break;
    default: return -1;
  }
  return std::clamp(p, 0, 1000);
}

int32_t TrendWholeMinutes(const AUTOSTAGEINFO& info) {
  if (info.recordSeconds <= 0) return info.trendViewTime;
  return static_cast<int32_t>((int64_t{info.recordSeconds} + 59) / 60);
}

int32_t TrendStartOf(int32_t T, int32_t spanMinutes, int32_t p, int32_t keep) {
  const int64_t S = int64_t{spanMinutes} * 60;
  if (T <= S) return keep;
  return static_cast<int32_t>((T - S + 1) * int64_t{p} / 1000);
}

// ---- a trend graph ------------------------------------------------------------------------

TrendAxes TrendScreenAxes(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t LM, int32_t TM, int32_t BM) {
  TrendAxes a{};
  a.x0 = LM;
  a.y0 = TM;
  a.W = (right - left + 1) - LM;
  a.H = bottom - BM - TM - top - 1;
  a.right = right;
  return a;
}

bool TrendX(const TrendAxes& a, int32_t viewStart, int32_t spanMinutes, double t, int32_t* x) {
  if (spanMinutes <= 0) return false;
  *x = a.x0 + Trunc((t - viewStart) * a.W / (spanMinutes * 60.0));
  return true;
}

int32_t TrendY(const TrendAxes& a, double min, double max, double v) {
  if (max == min) return a.y0 + a.H;
  const int32_t d = std::clamp(Trunc((v - min) * a.H / (max - min)), 0, std::max(a.H, 0));
  return a.y0 + a.H - d;
}

int32_t TrendXToTime(const TrendAxes& a, const AUTOSTAGEINFO& info, int32_t x) {
  const int32_t base = info.epochOffsetSeconds + info.trendViewStart;
  if (a.W <= 0) return base;
  return Trunc(info.trendViewTime * 60.0 * (x - a.x0) / a.W) + base;
}

std::string HourTickLabel(const HourTick& t) {
  char text[16];
  if (t.minute == 0) std::snprintf(text, sizeof text, "%i", static_cast<int>(t.hour));
  else std::snprintf(text, sizeof text, "%i:%02i", static_cast<int>(t.hour), static_cast<int>(t.minute));
  return text;
}

std::vector<HourTick> TrendHourTicks(const TrendAxes& a, const AUTOSTAGEINFO& info) {
  std::vector<HourTick> out;
  const int32_t span = info.trendViewTime;
  if (span <= 0 || a.W <= 0) return out;
  const bool clock = info.timeMode == 0;
  const int64_t base = info.trendViewStart +
                       (clock ? int64_t{info.startClock[3]} * 3600 + int64_t{info.startClock[4]} * 60 + info.startClock[5] : 0);
  // Seconds between ticks: 6 hours from 36 hours of span, else hours, and 15 minutes under 3
  // hours (5 under 40 minutes), so that a short view has times to read by.
  const int64_t step = span >= 2160 ? 21600 : span >= 180 ? 3600 : span >= 40 ? 900 : 300;
  for (int64_t t = (base / step + 1) * step; out.size() < 10000; t += step) {
    const int64_t d = t - base;
    // A tick past the end of the recording ends the axis.
    if (d + info.trendViewStart >= info.recordSeconds) break;
    const int64_t x = a.x0 + ((d / 60) * a.W) / span;
    if (x >= a.x0 + a.W) break;
    if (x < a.x0) continue;
    const int64_t hour = t / 3600;
    out.push_back(HourTick{static_cast<int32_t>(x), static_cast<int32_t>(clock ? hour % 24 : hour),
                           static_cast<int32_t>(t / 60 % 60)});
  }
  return out;
}

std::vector<ValueLabel> TrendValueLabels(const TrendAxes& a, int32_t min, int32_t max) {
  std::vector<ValueLabel> out;
  const bool fine = min < 100 && int64_t{max} - min < 200;
  for (int k = 1; k <= 4; ++k) {
    const int32_t y = a.y0 + a.H - k * a.H / 4;
    out.push_back({y, fine ? F("%3.1f ", min + (static_cast<double>(max) - min) * k * 0.25)
                           : I("%i ", min + (int64_t{max} - min) * k / 4)});
  }
  return out;
}

std::string TrendTitle(const AUTOSTAGETREND& t, bool print) {
  static const char* kSuffix[11] = {"Mean)", "AbsMean)", "(P-P)/2)", "Min)", "Max)", "FFT Power)",
                                    "Count)", "%TIME)", "Mean Amp)", "Mean Freq)", "---)"};
  std::string title(t.Label, strnlen(t.Label, kLabelSize - 1));
  const char* suffix = t.AnalyType >= 0 && t.AnalyType <= 10 ? kSuffix[t.AnalyType] : "---)";
  if (print && t.AnalyType == 2) suffix = "P-P";
  if (print && t.AnalyType == 10) suffix = "Mean Dur.)";
  return title + " (" + suffix;
}

std::vector<MenuItem> TrendAnalysisItems(int16_t kind) {
  static const char* kText[11] = {"   Mean ",  " ABS Mean ", " P-P Amp. ", " Min Amp. ",  " Max Amp. ", " FFT Power ",
                                  " Count ",   " %TIME ",    " Mean Amp. ", " Mean Freq ", " Mean Dur. "};
  std::vector<int32_t> types;
  switch (kind) {
    case TREND_BIOSIGNAL: types = {0, 1, 2, 3, 4}; break;
    case TREND_ALPHA:
    case TREND_DELTA:
    case TREND_SPINDLE:
    case TREND_THETA: types = {5, 6, 7, 8, 9}; break;
    case TREND_EMG: types = {8}; break;
    case TREND_REMS: types = {6, 8, 10}; break;
    case TREND_KCOMPLEX: types = {6, 7, 8, 10}; break;
    default: break;
  }
  std::vector<MenuItem> out;
  for (int32_t t : types) out.push_back({kAnalysisFirstId + t, kText[t], t});
  return out;
}

const std::vector<MenuItem>& TrendViewTimeItems() {
  static const std::vector<MenuItem> items = {
      {1630, " 15min", 15},   {1631, " 30min", 30},   {1632, "  1hour", 60},   {1633, "  2hour", 120},
      {1634, "  3hour", 180}, {1635, "  4hour", 240}, {1636, "  5hour", 300},  {1637, "  6hour", 360},
      {1638, "  7hour", 420}, {1639, "  8hour", 480}, {1640, "  9hour", 540},  {1641, " 10hour", 600},
      {1642, " 12hour", 720}, {1643, " 18hour", 1080}, {1644, " 24hour", 1440}, {1645, " 36hour", 2160},
      {1646, " 48hour", 2880}, {1647, " 60hour", 3600}, {1648, " 72hour", 4320}, {1649, " 84hour", 5040},
      {1650, " 96hour", 5760}};
  return items;
}

const std::vector<int32_t>& TrendScaleValues() {
  static const std::vector<int32_t> values = [] {
    std::vector<int32_t> v;
    for (int32_t x = -1000; x <= -150; x += 50) v.push_back(x);
    for (int32_t x = -100; x <= 90; x += 10) v.push_back(x);
    for (int32_t x = 100; x <= 1000; x += 50) v.push_back(x);
    return v;
  }();
  return values;
}

std::string TrendScaleText(int32_t value) { return I(" %4i ", value); }

std::vector<TrendPointXY> TrendBioPoints(const TrendAxes& a, const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t) {
  std::vector<TrendPointXY> out;
  if (t.Mode != TREND_BIOSIGNAL || !HasBioData(info, t) || info.trendViewTime <= 0) return out;
  const int16_t type = t.AnalyType;
  if (type < 0 || type >= kTrendScales) return out;
  const double scale = ChannelScale(info, t);
  const double min = t.MinScale[type], max = t.MaxScale[type];
  const int64_t first = (int64_t{info.epochOffsetSeconds} + info.trendViewStart) * 1000 / t.DivTime;
  const int32_t n = PointCount(t);
  for (int64_t i = std::max<int64_t>(first, 0); i < n; ++i) {
    const double seconds = static_cast<double>(i) * t.DivTime / 1000.0 - info.epochOffsetSeconds;
    int32_t x = 0;
    TrendX(a, info.trendViewStart, info.trendViewTime, seconds, &x);
    if (x >= a.right) break;
    if (x < a.x0) continue;
    const TrendPoint& p = t.Points[size_t(i)];
    double v = 0;
    switch (type) {
      case 0: v = p.Mean; break;
      case 1: v = p.MeanAbs; break;
      case 2: v = double(p.Max) - p.Min; break;
      case 3: v = p.Min; break;
      case 4: v = p.Max; break;
      default: v = 0; break;
    }
    out.push_back({x, TrendY(a, min, max, v * scale)});
  }
  return out;
}

bool TrendEpochValue(const AUTOSTAGEEPOCH& e, int16_t kind, int16_t type, int32_t series, double* v) {
  // FFT bands 1-4 (delta, theta, alpha, spindle) follow the slot's total in SlotFFT.
  const auto fft = [&](int band) {
    if (series < 0 || series > 3) return false;
    *v = e.SlotFFT[series][1 + band];
    return true;
  };
  // A wave train (alpha, delta, spindle, theta): its band, then count, time, amplitude and frequency.
  const auto train = [&](int band, double count, double time, double amp, double freq) {
    switch (type) {
      case 5: return fft(band);
      case 6: return *v = count, true;
      case 7: return *v = time, true;
      case 8: return *v = amp, true;
      case 9: return *v = freq, true;
    }
    return false;
  };
  switch (kind) {
    case TREND_ALPHA: return train(2, e.AlphaCount, e.AlphaTime, e.AlphaAmp, e.AlphaFreq);
    case TREND_DELTA: return train(0, e.DeltaCount, e.DeltaTime, e.DeltaAmp, e.DeltaFreq);
    case TREND_SPINDLE: return train(3, e.SpindleCount, e.SpindleTime, e.SpindleAmp, e.SpindleFreq);
    case TREND_THETA: return train(1, e.ThetaCount, e.ThetaTime, e.ThetaAmp, e.ThetaFreq);
    case TREND_EMG:
      if (type == 8) return *v = e.EMGAmp, true;
      return false;
    case TREND_REMS:
      switch (type) {
        case 6: return *v = e.REMsCount, true;
        case 8: return *v = e.REMsAmp, true;
        case 10: return *v = e.REMsDur, true;
      }
      return false;
    case TREND_KCOMPLEX:
      switch (type) {
        case 6: return *v = e.KCompCount, true;
        case 7: return *v = e.KCompTime, true;
        case 8: return *v = e.KCompAmp, true;
        case 10: return *v = e.KCompDur, true;
      }
      return false;
  }
  return false;
}

int32_t TrendSeries(const AUTOSTAGETREND& t) {
  if (t.Mode < TREND_ALPHA || t.Mode > TREND_KCOMPLEX) return 0;
  if (t.AnalyType == 5) return t.Mode <= TREND_THETA ? 4 : 0;
  AUTOSTAGEEPOCH probe{};
  double v;
  return TrendEpochValue(probe, t.Mode, t.AnalyType, 0, &v) ? 1 : 0;
}

std::vector<TrendPointXY> TrendComponentMarks(const TrendAxes& a, const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t,
                                              int32_t series) {
  std::vector<TrendPointXY> out;
  if (info.epochResults.empty() || info.trendViewTime <= 0 || t.AnalyType < 0 || t.AnalyType >= kTrendScales) return out;
  const double min = t.MinScale[t.AnalyType], max = t.MaxScale[t.AnalyType];
  for (size_t e = 0; e < info.epochResults.size(); ++e) {
    int32_t x = 0;
    TrendX(a, info.trendViewStart, info.trendViewTime, static_cast<double>(e) * info.epochTime, &x);
    if (x >= a.right) break;
    if (x < a.x0) continue;
    double v = 0;
    if (!TrendEpochValue(info.epochResults[e], t.Mode, t.AnalyType, series, &v)) return out;
    if (v == 0 || !std::isfinite(v)) continue;
    out.push_back({x, TrendY(a, min, max, v)});
  }
  return out;
}

bool TrendHasLegend(const AUTOSTAGETREND& t) {
  return t.AnalyType == 5 && ((t.Mode >= TREND_ALPHA && t.Mode <= TREND_THETA) || t.Mode == TREND_KCOMPLEX);
}

bool TrendCursorX(const TrendAxes& a, const AUTOSTAGEINFO& info, int32_t* x) {
  if (info.sampleRate <= 0) return false;
  return TrendX(a, info.trendViewStart, info.trendViewTime,
                static_cast<double>(info.trendPosition) - info.epochOffsetSeconds, x);
}

bool HitTrendCursor(const TrendAxes& a, int32_t top, int32_t bottom, int32_t TM, int32_t BM, int32_t column, int32_t x,
                    int32_t y) {
  const bool inPlot = x >= a.x0 && x < a.right && y >= top + TM + 1 && y < bottom - BM - 1;
  return inPlot && x >= column - 2 && x < column + 2;
}

// ---- the text copy ------------------------------------------------------------------------

namespace {

// Appends that would pass the block's end (its terminator kept) are cut there.
class BoundedText {
 public:
  explicit BoundedText(size_t block) : limit_(block > 0 ? block - 1 : 0) {}
  void Add(const std::string& s) {
    if (text_.size() >= limit_) return;
    text_.append(s, 0, std::min(s.size(), limit_ - text_.size()));
  }
  std::string Take() { return std::move(text_); }

 private:
  size_t limit_;
  std::string text_;
};

}  // namespace

std::string MakeTrendDataText(const AUTOSTAGEINFO& info, int32_t index, int32_t separator) {
  if (index < 0 || index >= kTrends) return {};
  const AUTOSTAGETREND& t = info.trend[index];
  const size_t epochs = info.epochResults.size();
  BoundedText out((epochs + 2) * 512);
  const std::string sep = separator == 1 ? " " : separator == 2 ? "\t" : ",";
  static const char* kKind[8] = {"Bio (", "Alpha (", "Delta (", "Spindle (", "Theta (", "EMG (", "REMs (", "K-Complex ("};
  const bool known = t.Mode >= TREND_BIOSIGNAL && t.Mode <= TREND_KCOMPLEX;
  out.Add(std::string(known ? kKind[t.Mode - TREND_BIOSIGNAL] : "None (") +
          std::string(t.Label, strnlen(t.Label, kLabelSize - 1)) + ")\r\n\r\n");
  std::vector<const char*> cols;
  switch (t.Mode) {
    case TREND_BIOSIGNAL: cols = {"Mean Amp", "Abs Mean Amp", "P-P Amp", "Min Amp", "Max Amp"}; break;
    case TREND_ALPHA:
    case TREND_DELTA:
    case TREND_SPINDLE:
    case TREND_THETA:
      cols = {"Power(EEGCh1)", "Power(EEGCh2)", "Power(AlphaCh1)", "Power(AlphaCh2)", "Count", "%TIME", "Mean Amp",
              "Mean Freq"};
      break;
    case TREND_EMG: cols = {"Mean Amp"}; break;
    case TREND_REMS: cols = {"Count", "Mean Amp", "Mean Dur."}; break;
    case TREND_KCOMPLEX: cols = {"Count", "%TIME", "Mean Amp", "Mean Dur."}; break;
    default: break;
  }
  std::string header = "Epoch" + sep + "Time" + sep;
  for (const char* c : cols) header += std::string(c) + sep;
  out.Add(header + "\r\n");
  if (!known || info.epochTime <= 0) return out.Take();
  const auto row = [&](size_t e, const std::string& values) {
    int16_t h = 0, m = 0, s = 0;
    EpochClockTime(info, static_cast<int32_t>(e) * info.epochTime, &h, &m, &s);
    out.Add(I("%i", static_cast<int64_t>(e) + 1) + sep +
            Format(Ties::AwayFromZero, "%2i:%02i:%02i", {static_cast<long long>(h), static_cast<long long>(m),
                                                         static_cast<long long>(s)}) +
            sep + values + "\r\n");
  };
  if (t.Mode == TREND_BIOSIGNAL) {
    if (!HasBioData(info, t)) return out.Take();
    const int64_t n = int64_t{info.epochTime} * 1000 / t.DivTime;
    const int32_t count = PointCount(t);
    if (n <= 0) return out.Take();
    const double scale = ChannelScale(info, t);
    for (size_t e = 0; e < epochs; ++e) {
      const int64_t from = static_cast<int64_t>(e) * n;
      if (from + n > count) break;  // the rows stop at the last whole epoch
      double sum = 0, sumAbs = 0;
      int32_t lo = INT32_MAX, hi = INT32_MIN;
      for (int64_t i = from; i < from + n; ++i) {
        const TrendPoint& p = t.Points[size_t(i)];
        sum += p.Mean, sumAbs += p.MeanAbs;
        lo = std::min<int32_t>(lo, p.Min), hi = std::max<int32_t>(hi, p.Max);
      }
      row(e, F("%5.1f", sum * scale / n) + sep + F("%5.1f", sumAbs * scale / n) + sep +
                 F("%5.1f", (double(hi) - lo) * scale) + sep + F("%5.1f", lo * scale) + sep + F("%5.1f", hi * scale) + sep);
    }
    return out.Take();
  }
  for (size_t e = 0; e < epochs; ++e) {
    const AUTOSTAGEEPOCH& r = info.epochResults[e];
    std::string v;
    double x = 0;
    const auto val = [&](int16_t type, const char* f, int32_t series = 0) {
      TrendEpochValue(r, t.Mode, type, series, &x);
      v += (f[1] == 'i' ? I(f, static_cast<int64_t>(x)) : F(f, x)) + sep;
    };
    switch (t.Mode) {
      case TREND_EMG: val(8, "%5.1f"); break;
      case TREND_REMS: val(6, "%i"), val(8, "%5.1f"), val(10, "%5.1f"); break;
      case TREND_KCOMPLEX: val(6, "%i"), val(7, "%i"), val(8, "%4.1f"), val(10, "%4.1f"); break;
      default:
        for (int s = 0; s < 4; ++s) val(5, "%6.1f", s);
        val(6, "%i"), val(7, "%i"), val(8, "%4.1f"), val(9, "%2.2f");
        break;
    }
    row(e, v);
  }
  return out.Take();
}

}  // namespace stagewise
