#include "plugins/stagewise/views/infograph.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "platform/textfmt.h"

namespace stagewise {

namespace {

using plat::fmt::Format;
using plat::fmt::Ties;

std::string Int(int64_t v) { return Format(Ties::AwayFromZero, "%i", {static_cast<long long>(v)}); }
std::string Real(const char* f, double v) { return Format(Ties::AwayFromZero, f, {v}); }

constexpr uint32_t kPlotBack = Rgb(255, 242, 233), kBlue = Rgb(0, 0, 255), kMagenta = Rgb(255, 0, 255);

int32_t Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<int32_t>(std::trunc(v));
}

bool Serves(InfoGraphKind kind, int32_t item) {
  switch (item) {
    case INFO_ITEM_COLOR:
    case INFO_ITEM_POPUP: return true;
    case INFO_ITEM_XMIN:
    case INFO_ITEM_XMAX:
    case INFO_ITEM_RANKLINES: return kind == INFO_PAGE || kind == INFO_REMS || kind == INFO_EMG;
    case INFO_ITEM_YMIN:
    case INFO_ITEM_YMAX: return kind != INFO_SCORE;
    case INFO_ITEM_SHOWCOMP: return kind != INFO_FFT;
    case INFO_ITEM_SHOWSLOT: return kind == INFO_REMS || kind == INFO_EMG || kind == INFO_SCORE;
  }
  return false;
}

}  // namespace

INFOGRAPHSTATE InitialInfoGraphState(InfoGraphKind kind) {
  INFOGRAPHSTATE s{};
  s.Colour[0] = kPlotBack, s.Colour[1] = kBlue, s.Colour[2] = kMagenta, s.Colour[3] = kMagenta;
  const uint32_t remsColours[4] = {Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 255, 255)};
  switch (kind) {
    case INFO_PAGE: {
      s.XDiv = 4, s.YDiv = 4, s.XMax = 20, s.YMax = 100;
      const uint32_t c[4] = {Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(255, 0, 255), Rgb(0, 255, 255)};
      std::memcpy(&s.Colour[4], c, sizeof c);
      break;
    }
    case INFO_REMS:
      s.XDiv = 4, s.YDiv = 4, s.XMax = 400, s.YMax = 400;
      std::memcpy(&s.Colour[4], remsColours, sizeof remsColours);
      break;
    case INFO_EMG:
      s.XDiv = 4, s.YDiv = 5, s.XMax = 20, s.YMax = 50;
      std::memcpy(&s.Colour[4], remsColours, sizeof remsColours);
      break;
    case INFO_FFT: {
      s.XDiv = 5, s.YDiv = 5, s.XMax = 5, s.YMax = 100, s.Popup = 1, s.DisplayKind = 2;
      const uint32_t c[5] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0), Rgb(255, 0, 255)};
      std::memcpy(&s.Colour[4], c, sizeof c);
      break;
    }
    case INFO_SCORE: {
      const uint32_t c[4] = {Rgb(255, 242, 233), Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
      std::memcpy(&s.Colour[4], c, sizeof c);
      const char* rows[8] = {"W", "REM", "1R", "ST1", "ST2", "ST3", "ST4", "MT"};
      for (int r = 0; r < 8; ++r) std::strncpy(s.RowLabel[r], rows[r], 31);
      break;
    }
    default: break;
  }
  return s;
}

void SetInfoItem(INFOGRAPHSTATE& s, InfoGraphKind kind, int32_t item, int32_t index, int32_t value) {
  if (!Serves(kind, item)) return;
  switch (item) {
    case INFO_ITEM_COLOR:
      if (index >= 0 && index < kInfoColours) s.Colour[index] = static_cast<uint32_t>(value);
      return;
    case INFO_ITEM_XMIN: s.XMin = value; return;
    case INFO_ITEM_XMAX: s.XMax = value; return;
    case INFO_ITEM_YMIN: s.YMin = value; return;
    case INFO_ITEM_YMAX: s.YMax = value; return;
    case INFO_ITEM_SHOWCOMP:
      if (index >= 0 && index < kInfoFlags) s.ShowComp[index] = static_cast<int16_t>(value);
      return;
    case INFO_ITEM_SHOWSLOT:
      if (index >= 0 && index < kInfoFlags) s.ShowSlot[index] = static_cast<int16_t>(value);
      return;
    case INFO_ITEM_RANKLINES: s.RankLines = static_cast<uint16_t>(value); return;
    case INFO_ITEM_POPUP: s.Popup = static_cast<uint16_t>(value); return;
  }
}

int32_t GetInfoItem(const INFOGRAPHSTATE& s, InfoGraphKind kind, int32_t item, int32_t index) {
  if (!Serves(kind, item)) return 0;
  switch (item) {
    case INFO_ITEM_COLOR: return index >= 0 && index < kInfoColours ? static_cast<int32_t>(s.Colour[index]) : 0;
    case INFO_ITEM_XMIN: return s.XMin;
    case INFO_ITEM_XMAX: return s.XMax;
    case INFO_ITEM_YMIN: return s.YMin;
    case INFO_ITEM_YMAX: return s.YMax;
    case INFO_ITEM_SHOWCOMP: return index >= 0 && index < kInfoFlags ? s.ShowComp[index] : 0;
    case INFO_ITEM_SHOWSLOT: return index >= 0 && index < kInfoFlags ? s.ShowSlot[index] : 0;
    case INFO_ITEM_RANKLINES: return s.RankLines;
    case INFO_ITEM_POPUP: return s.Popup;
  }
  return 0;
}

void SetInfoMargins(INFOGRAPHSTATE& s, InfoGraphKind kind, int32_t cw, int32_t ch) {
  s.CharWidth = cw, s.CharHeight = ch;
  if (kind == INFO_SCORE) {
    s.MarginLeft = s.MarginRight = s.MarginTop = s.MarginBottom = 3;
    return;
  }
  s.MarginLeft = 4 * cw;
  s.MarginRight = kind == INFO_PAGE ? (5 * cw) / 2 : 2 * cw;
  s.MarginTop = (4 * ch) / 3;
  s.MarginBottom = (6 * ch) / 3;
}

InfoRect InfoGraphRect(int32_t cx, int32_t cy, uint32_t style) {
  InfoRect r{0, 0, cx, cy};
  if (style & 3) {
    const int32_t b = static_cast<int32_t>((style >> 8) & 15);
    r.left += b, r.top += b, r.right -= b, r.bottom -= b;
  }
  return r;
}

InfoPlot InfoPlotOf(const InfoRect& g, const INFOGRAPHSTATE& s) {
  InfoPlot p{};
  p.L = g.left + s.MarginLeft;
  p.T = g.top + s.MarginTop;
  p.R = g.right - s.MarginRight;
  p.B = g.bottom - s.MarginBottom;
  p.W = p.R - p.L + 1;
  p.H = p.B - p.T + 1;
  return p;
}

bool InfoX(const InfoPlot& p, double min, double max, double v, int32_t* x) {
  if (max == min) return *x = p.L, false;
  *x = Trunc(p.L + (v - min) * p.W / (max - min));
  return true;
}

bool InfoY(const InfoPlot& p, double min, double max, double v, int32_t* y) {
  if (max == min) return *y = p.B, false;
  *y = Trunc(p.B - (v - min) * p.H / (max - min));
  return true;
}

// Every division labelled, the grid inside.
template <class Label>
AxisMarks Divisions(const InfoPlot& p, int32_t n, Label label) {
  AxisMarks m;
  if (n <= 0) return m;
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t x = p.L + i * p.W / n;
    if (i > 0 && i < n) m.grid.push_back(x);
    m.labels.push_back({x, label(i)});
  }
  return m;
}

AxisMarks PageInfoXAxis(const InfoPlot& p, const INFOGRAPHSTATE& s) {
  return Divisions(p, s.XDiv, [&](int32_t i) { return Real("%2.1f", s.XMin + i * (static_cast<double>(s.XMax) - s.XMin) / s.XDiv); });
}

AxisMarks PageInfoYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s) {
  AxisMarks m;
  const int32_t n = s.YDiv;
  for (int32_t j = 1; j < n; ++j) {
    const int32_t y = p.B - j * p.H / n;
    m.grid.push_back(y);
    m.labels.push_back({y, Int(s.YMin + j * (int64_t{s.YMax} - s.YMin) / n)});
  }
  return m;
}

AxisMarks RemsXAxis(const InfoPlot& p, const INFOGRAPHSTATE& s) {
  return Divisions(p, s.XDiv, [&](int32_t i) { return Int(s.XMin + (int64_t{s.XMax} - s.XMin) * i / s.XDiv); });
}

AxisMarks RemsYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s) {
  AxisMarks m;
  const int32_t n = s.YDiv;
  if (n <= 0) return m;
  const int32_t C = (p.T + p.B) / 2;
  const auto value = [&](int32_t j) { return Int(s.YMin + (int64_t{s.YMax} - s.YMin) * j / (2 * n)); };
  for (int32_t j = 0; j <= n; ++j) {
    const int32_t y = C - j * p.H / (2 * n);
    if (j > 0 && j < n) m.grid.push_back(y);
    m.labels.push_back({y, value(j)});
  }
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t y = C + j * p.H / (2 * n);
    if (j < n) m.grid.push_back(y);
    m.labels.push_back({y, value(j)});
  }
  return m;
}

AxisMarks EmgXAxis(const InfoPlot& p, int32_t P) {
  AxisMarks m;
  if (P <= 0) return m;
  for (int32_t i = 0; i <= P; ++i) {
    const int32_t x = p.L + i * p.W / P;
    if (i > 0 && i < P) m.grid.push_back(x);
    if (i % 5 == 0) m.labels.push_back({x, Int(i)});
  }
  return m;
}

AxisMarks EmgYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s) {
  AxisMarks m;
  const int32_t n = s.YDiv;
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t y = p.B - j * p.H / n;
    m.grid.push_back(y);
    m.labels.push_back({y, Int(s.YMin + (int64_t{s.YMax} - s.YMin) * j / n)});
  }
  return m;
}

AxisMarks FftYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s) {
  AxisMarks m;
  if (s.DisplayKind == 0) return EmgYAxis(p, s);  // the same linear scale
  const double base = s.DisplayKind == 1 ? 0.0 : 0.2;
  for (int32_t j = 0; j <= 4; ++j) {
    const int32_t y = p.B - j * p.H / 4;
    if (j > 0 && j < 4) m.grid.push_back(y);
    m.labels.push_back({y, Real("%1.2f", base + 0.5 * j)});
  }
  return m;
}

std::vector<int32_t> PageInfoColourIndex(const INFOGRAPHSTATE& s) {
  std::vector<int32_t> out(16, -1);
  int32_t k = 0;
  for (int32_t c = 0; c < 16; ++c)
    if (s.ShowComp[c]) out[size_t(c)] = 4 + k++;
  return out;
}

uint32_t InfoColour(const INFOGRAPHSTATE& s, int32_t index) {
  return index >= 0 && index < kInfoColours ? s.Colour[index] : 0;
}

std::vector<RemsPair> RemsPairs(uint32_t events) {
  std::vector<RemsPair> out;
  if (events > static_cast<uint32_t>(kEventCapacity)) events = kEventCapacity;
  for (uint32_t n = 0; n < events; n += 2)
    out.push_back({static_cast<int32_t>(n), n + 1 < events ? static_cast<int32_t>(n + 1) : -1});
  return out;
}

int32_t RemsY(const InfoPlot& p, const INFOGRAPHSTATE& s, double amplitude) {
  const int32_t C = (p.T + p.B) / 2;
  int32_t y = C;
  if (s.YMax != s.YMin) y = Trunc(C - (amplitude - s.YMin) * p.H / (static_cast<double>(s.YMax) - s.YMin));
  if (y <= p.T) y = p.T + 1;
  if (y >= p.B) y = p.B - 1;
  return y;
}

std::vector<int32_t> FftMarks(const InfoPlot& p, const INFOGRAPHSTATE& s, const AUTOSTAGEINFO& info, int32_t b) {
  std::vector<int32_t> out;
  if (!info.FFTScoreSw || b < 0 || b > 4) return out;
  const AUTOSTAGEEPOCH& e = info.epoch;
  const auto clampY = [&](double y) {
    int32_t v = Trunc(y);
    if (v < p.T + 1) v = p.T + 1;
    if (v > p.B - 1) v = p.B - 1;
    return v;
  };
  if (s.DisplayKind == 0 || s.DisplayKind == 1) {
    for (int r = 0; r < 4; ++r) {
      const double total = e.SlotFFT[r][0], value = e.SlotFFT[r][1 + b];
      if (!(total > 0) || !(value > 0)) continue;
      if (s.DisplayKind == 0) {
        const double range = static_cast<double>(s.YMax) - s.YMin;
        if (range == 0) continue;
        out.push_back(clampY(p.B - (value - s.YMin) * p.H / range));
      } else {
        out.push_back(clampY(p.B - (value / total) * p.H / 2.0));
      }
    }
  } else if (s.DisplayKind == 2) {
    // In the ratio's own 32-bit precision, so that a ratio of 1.20 lies at the middle height.
    const float ratio = e.BandRatio[b];
    const float above = ratio - 0.2f;
    if (ratio > 0 && std::isfinite(ratio)) out.push_back(clampY(p.B - double(above) * p.H / 2.0));
  }
  return out;
}

const char* FftTitle(int32_t kind) {
  return kind == 0 ? "Absolute Band Power" : kind == 1 ? "Relative Band Power" : "Relative Band Parameter";
}

namespace {

std::string Range(int32_t a, int32_t b) {
  return Format(Ties::AwayFromZero, "%2i-%2i", {static_cast<long long>(a), static_cast<long long>(b)});
}
std::string From(int32_t a, const char* tail) {
  return Format(Ties::AwayFromZero, "%2i", {static_cast<long long>(a)}) + tail;
}
// The first row of a box whose first two thresholds may leave a single value.
std::string FirstRange(int32_t a, int32_t b) {
  if (a < b - 1) return Range(a, b - 1);
  return Format(Ties::AwayFromZero, "%2i", {static_cast<long long>(a)});
}

}  // namespace

std::vector<ScoreBox> ScoreBoxes(const AUTOSTAGEINFO& info) {
  const auto& th = info.judge.Threshold;
  const AUTOSTAGEEPOCH& e = info.epoch;
  const auto T = [&](int row, int k) { return th[row][k]; };
  std::vector<ScoreBox> b;
  b.push_back({"EEG-EMG", 1, 11, 20, 4, 7, {5, 6}, e.EEGEMGRank,
               {{Range(T(TH_MT, 0), T(TH_MT, 1) - 1), 1, 5}, {Range(T(TH_MT, 1), T(TH_MT, 2) - 1), 2, 5},
                {From(T(TH_MT, 2), "-100"), 3, 6}}});
  b.push_back({"Alpha", 1, 11, 20, 0, 3, {1, 2}, e.AlphaRank,
               {{Range(T(TH_ALPHA, 0), T(TH_ALPHA, 1) - 1), 1, 5}, {Range(T(TH_ALPHA, 1), T(TH_ALPHA, 2) - 1), 2, 5},
                {From(T(TH_ALPHA, 2), "-100"), 3, 6}}});
  b.push_back({"Theta", 21, 31, 40, 4, 6, {5}, e.ThetaRank,
               {{Range(T(TH_THETA, 0), T(TH_THETA, 1) - 1), 1, 5}, {From(T(TH_THETA, 1), "-100"), 2, 6}}});
  b.push_back({"Delta", 21, 31, 40, 0, 3, {1, 2}, e.DeltaRank,
               {{Range(T(TH_DELTA, 0), T(TH_DELTA, 1) - 1), 1, 5}, {Range(T(TH_DELTA, 1), T(TH_DELTA, 2) - 1), 2, 6},
                {From(T(TH_DELTA, 2), "-100"), 3, 6}}});
  b.push_back({"REMs", 41, 51, 60, 0, 3, {1, 2}, e.REMsRank,
               {{FirstRange(T(TH_REMS, 0), T(TH_REMS, 1)), 1, 5}, {Range(T(TH_REMS, 1), T(TH_REMS, 2) - 1), 2, 5},
                {From(T(TH_REMS, 2), "-N"), 3, 6}}});
  b.push_back({"Spindle", 41, 51, 60, 4, 7, {5, 6}, e.SpindleRank,
               {{FirstRange(T(TH_SPINDLE, 0), T(TH_SPINDLE, 1)), 1, 5},
                {Range(T(TH_SPINDLE, 1), T(TH_SPINDLE, 2) - 1), 2, 5}, {From(T(TH_SPINDLE, 2), "-N"), 3, 6}}});
  const int32_t e1 = T(TH_EMG, 0);
  b.push_back({"Low-EMG", 61, 71, 80, 0, 3, {1, 2}, e.EMGRank,
               {{e1 >= 2 ? Format(Ties::AwayFromZero, " 0-%2i", {static_cast<long long>(e1 - 1)}) : std::string(" 0"), 0, 6},
                {Range(e1, T(TH_EMG, 1) - 1), 1, 5}, {From(T(TH_EMG, 1), "-100"), 2, 5}}});
  b.push_back({"Hi-EMG", 61, 71, 80, 3, 5, {4}, e.HiEMGRank,
               {{Range(T(TH_HIEMG, 0), T(TH_HIEMG, 1) - 1), 1, 5}, {From(T(TH_HIEMG, 1), "-100"), 2, 5}}});
  b.push_back({"K-Comp", 61, 71, 80, 5, 7, {6}, e.KCompRank,
               {{Range(T(TH_KCOMP, 0), T(TH_KCOMP, 1) - 1), 1, 5}, {From(T(TH_KCOMP, 1), "-100"), 2, 6}}});
  return b;
}

int32_t ScoreNameHeight(int32_t fontHeight, int32_t textWidth, int32_t boxWidth, int32_t boxHeight) {
  int64_t h = fontHeight;
  const int64_t room = int64_t(boxWidth) - 2;
  if (textWidth > 0 && textWidth > room) h = std::min<int64_t>(h, int64_t(fontHeight) * std::max<int64_t>(room, 0) / textWidth);
  h = std::min<int64_t>(h, int64_t(boxHeight) - 2);
  return static_cast<int32_t>(std::max<int64_t>(h, 6));
}

int32_t ScoreContentHeight(int32_t fontHeight, int32_t margins, int32_t frame) {
  const int32_t row = std::max<int32_t>(fontHeight * 2 / 3, 10) + 2;
  return 8 * row + std::max<int32_t>(margins, 0) + std::max<int32_t>(frame, 0) + 1;
}

std::string ScoreText(int32_t score) {
  if (score < 1) return "--";
  return Real("%2.1f", score * 0.01);
}

std::vector<AxisLabel> ThinLabels(const std::vector<AxisLabel>& labels, int32_t gap) {
  std::vector<AxisLabel> kept;
  for (const AxisLabel& l : labels) {
    bool near = false;
    for (const AxisLabel& k : kept) near = near || std::abs(l.at - k.at) < gap;
    if (!near) kept.push_back(l);
  }
  return kept;
}

InfoRect InfoTextRect(const InfoTextBox& t, int32_t ch) { return InfoRect{t.x, t.y, t.x + t.w, t.y + ch}; }

namespace {

bool Meet(const InfoRect& a, const InfoRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The texts placed so far; a new one is kept only when it lies within the graph (the y labels
// may reach into the border, as wide as the left margin) and meets none of them.
struct Placed {
  int32_t cw, ch;
  InfoRect g;
  const InfoTextInput& in;
  std::vector<InfoRect> rects;
  bool put(InfoTextBox& t) {
    t.shown = false;
    if (t.text.empty()) return false;
    t.w = in.width ? in.width(t.text) : static_cast<int32_t>(t.text.size()) * cw;
    const InfoRect r = InfoTextRect(t, ch);
    if (r.top < g.top || r.bottom > g.bottom || r.left < g.left - 2 || r.right > g.right) return false;
    for (const InfoRect& o : rects)
      if (Meet(r, o)) return false;
    rects.push_back(r);
    return t.shown = true;
  }
};

int32_t Len(const std::string& t) { return static_cast<int32_t>(t.size()); }

int32_t WidestGap(const AxisMarks& m, int32_t cw) {  // the widest label and a character
  size_t n = 0;
  for (const AxisLabel& l : m.labels) n = std::max(n, l.text.size());
  return static_cast<int32_t>(n + 1) * cw;
}

}  // namespace

InfoGraphLayout LayOutInfoGraph(InfoGraphKind kind, const InfoRect& g, const INFOGRAPHSTATE& s, const InfoTextInput& in) {
  InfoGraphLayout o{};
  const int32_t cw = std::max<int32_t>(s.CharWidth, 1), ch = std::max<int32_t>(s.CharHeight, 1);
  const int32_t gh = g.bottom - g.top;
  // The x labels hang this far below the plot.
  const int32_t drop = kind == INFO_PAGE || kind == INFO_REMS ? 2 : 1;
  bool top = true, axisTitle = true, xLabels = true;
  int32_t mt = s.MarginTop, mb = s.MarginBottom;
  const auto fits = [&] { return mt + mb + ch <= gh; };  // at least a line of plot
  if (!fits()) axisTitle = false, mb = std::min(mb, drop + ch);
  if (!fits()) xLabels = false, mb = std::min(mb, 1);
  if (!fits()) top = false, mt = std::min(mt, 1);
  INFOGRAPHSTATE m = s;
  m.MarginTop = mt, m.MarginBottom = mb;
  InfoPlot& p = o.plot;
  p = InfoPlotOf(g, m);
  if (p.B < p.T) p.B = p.T, p.H = 1;
  if (p.R < p.L) p.R = p.L, p.W = 1;

  // The axes and their labels as each graph has them, thinned as the font asks.
  std::vector<AxisLabel> xs, ys;
  switch (kind) {
    case INFO_PAGE:
      o.x = PageInfoXAxis(p, s), o.y = PageInfoYAxis(p, s);
      break;
    case INFO_REMS:
      o.x = RemsXAxis(p, s), o.y = RemsYAxis(p, s);
      break;
    case INFO_EMG:
      o.x = EmgXAxis(p, in.pageSeconds), o.y = EmgYAxis(p, s);
      break;
    case INFO_FFT:
      for (size_t b = 0; b < in.bands.size(); ++b)
        o.x.labels.push_back({p.L + static_cast<int32_t>(2 * b + 1) * p.W / 10, in.bands[b]});
      o.y = FftYAxis(p, s);
      break;
    default: return o;
  }
  xs = kind == INFO_FFT ? o.x.labels : ThinLabels(o.x.labels, WidestGap(o.x, cw));
  ys = ThinLabels(o.y.labels, ch);

  Placed placed{cw, ch, g, in, {}};
  // The top row: the epoch's value first, the title where it leaves room.
  o.value = {false, 0, g.top, in.value, 0};
  if (kind == INFO_PAGE) o.value.x = (p.L + p.R) / 2 + g.left;
  else if (kind == INFO_REMS) o.value.x = (p.L + p.R) / 2, o.value.y = g.top + 1;
  else if (kind == INFO_EMG) o.value.x = (g.left + g.right) / 2, o.value.y = g.top + 1;
  else o.value.x = g.right - Len(in.value) * cw - 4;
  {  // a value that would run off the right edge moves left to end there
    const int32_t w = in.width ? in.width(in.value) : Len(in.value) * cw;
    o.value.x = std::min(o.value.x, g.right - w);
  }
  o.title = {false, g.left + cw / 2, g.top, in.title, 0};
  if (top) placed.put(o.value), placed.put(o.title);
  // The bottom rows: the axis title on the last line, the x labels right above it.
  // The x labels and the axis title are centred by their drawn widths: a proportional face's
  // digits are wider than its average character, and a label centred by its character count
  // would stand off its line and, at the right end, past the graph.
  const auto width = [&](const std::string& t) { return in.width ? in.width(t) : Len(t) * cw; };
  o.axisTitle = {false, (p.L + p.R) / 2 - width(in.axisTitle) / 2, g.bottom - ch, in.axisTitle, 0};
  if (axisTitle) placed.put(o.axisTitle);
  int32_t xy = p.B + drop;
  if (axisTitle && xy + ch > o.axisTitle.y) xy = o.axisTitle.y - ch;
  if (xLabels)
    for (const AxisLabel& l : xs) {
      // The last one moves left to end at the graph's edge rather than be left out.
      InfoTextBox t{false, std::min(l.at - width(l.text) / 2, g.right - width(l.text)), xy, l.text, 0};
      if (placed.put(t)) o.xLabels.push_back(t);
    }
  // The y labels centred on their lines, moved by at most half a line off the rows above and
  // below them.
  const int32_t lo = o.title.shown ? o.title.y + ch : g.top;
  const int32_t hi = (xLabels ? xy : axisTitle ? o.axisTitle.y : g.bottom) - ch;
  for (const AxisLabel& l : ys) {
    InfoTextBox t{false, p.L - Len(l.text) * cw - 1, l.at - ch / 2, l.text, 0};
    if (t.y < lo && lo - t.y <= (ch + 1) / 2) t.y = lo;
    if (t.y > hi && t.y - hi <= (ch + 1) / 2) t.y = hi;
    if (placed.put(t)) o.yLabels.push_back(t);
  }
  // The fit-curve lines inside the plot, the second only below the first.
  if (kind == INFO_PAGE)
    for (int k = 0; k < 2; ++k) {
      InfoTextBox& t = o.fit[k];
      t = {false, (p.L + p.R) / 2 + g.left, p.T + 1 + k * ch, in.fit[k], 0};
      if ((k == 0 || o.fit[0].shown) && t.y + ch <= p.B) placed.put(t);
    }
  return o;
}

}  // namespace stagewise
