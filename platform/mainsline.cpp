#include "mainsline.h"

#include <cctype>
#include <cstring>

#include "file.h"
#include "fpmath.h"

namespace mainsline {

namespace {

// Goertzel power of a windowed block at whole hertz f (N = rate samples, so f is a bin).
double BinPower(const std::vector<double>& block, int32_t f, int32_t rate) {
  double sine = 0.0, cosine = 0.0;
  fpmath::SinCosOfTurn(f, rate, &sine, &cosine);
  const double k = 2.0 * cosine;
  double s1 = 0.0, s2 = 0.0;
  for (double x : block) {
    const double s = x + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double p = s1 * s1 + s2 * s2 - k * s1 * s2;
  return p > 0.0 ? p : 0.0;
}

// Whether a line and its upper neighbours lie below the channel's Nyquist frequency.
bool Measurable(int32_t line, int32_t rate) { return int64_t{line + kNeighbourTo} * 2 < int64_t{rate}; }

struct LinePower {
  double line = 0.0, neighbours = 0.0;  // summed over the blocks; neighbours as their mean
};

double Ratio(const LinePower& p) {
  if (p.neighbours > 0.0) return p.line / p.neighbours;
  return p.line > 0.0 ? kLineOverNeighbours * kLineOverOther * 1e6 : 0.0;  // a line over silence
}

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '/'; }

}  // namespace

int32_t PrefilterNotch(const std::string& prefiltering) {
  std::string t;
  t.reserve(prefiltering.size());
  for (char c : prefiltering) t += char(std::toupper(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < t.size(); ++i) {
    if (i > 0 && !IsSeparator(t[i - 1])) continue;  // a word's start only
    size_t at = 0;
    if (t.compare(i, 2, "N:") == 0) at = i + 2;
    else if (t.compare(i, 5, "NOTCH") == 0) at = i + 5;
    else continue;
    while (at < t.size() && (t[at] == ':' || t[at] == '=' || t[at] == ' ')) ++at;
    if (t.compare(at, 3, "OFF") == 0 || t.compare(at, 4, "NONE") == 0) return 0;
    int64_t hz = 0;
    size_t digits = 0;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9' && digits < 6) hz = hz * 10 + (t[at++] - '0'), ++digits;
    if (digits == 0) return -1;  // a notch, its frequency not said
    return hz == 0 ? 0 : int32_t(hz);
  }
  return 0;
}

LineRatios MeasureLines(const Sample& s) {
  LineRatios r;
  if (s.rate <= 0 || s.rate > 100000) return r;
  const size_t n = size_t(s.rate);
  const bool with50 = Measurable(kMains50, s.rate), with60 = Measurable(kMains60, s.rate);
  if (!with50 && !with60) return r;
  // The Hann window of one block, w[j] = (1 - cos(2 pi j / N)) / 2.
  std::vector<double> window(n), block(n);
  for (size_t j = 0; j < n; ++j) {
    double sine = 0.0, cosine = 0.0;
    fpmath::SinCosOfTurn(int64_t(j), s.rate, &sine, &cosine);
    window[j] = 0.5 - 0.5 * cosine;
  }
  LinePower p50, p60;
  const auto add = [&](int32_t line, LinePower* p) {
    p->line += BinPower(block, line, s.rate);
    double sum = 0.0;
    for (int32_t d = kNeighbourFrom; d <= kNeighbourTo; ++d)
      sum += BinPower(block, line - d, s.rate) + BinPower(block, line + d, s.rate);
    p->neighbours += sum / double(2 * (kNeighbourTo - kNeighbourFrom + 1));
  };
  for (size_t start = 0; start + n <= s.samples.size(); start += n) {
    // The block's mean out first: an offset would only leak into the low bins, but a large one
    // costs precision.
    double mean = 0.0;
    for (size_t j = 0; j < n; ++j) mean += s.samples[start + j];
    mean /= double(n);
    for (size_t j = 0; j < n; ++j) block[j] = (double(s.samples[start + j]) - mean) * window[j];
    if (with50) add(kMains50, &p50);
    if (with60) add(kMains60, &p60);
    ++r.blocks;
  }
  if (r.blocks == 0) return r;
  r.ratio50 = with50 ? Ratio(p50) : 0.0;
  r.ratio60 = with60 ? Ratio(p60) : 0.0;
  if (r.ratio50 >= kLineOverNeighbours && r.ratio50 >= kLineOverOther * r.ratio60) r.vote = kMains50;
  else if (r.ratio60 >= kLineOverNeighbours && r.ratio60 >= kLineOverOther * r.ratio50) r.vote = kMains60;
  return r;
}

int32_t DetectMains(const std::vector<Sample>& channels) {
  int32_t votes50 = 0, votes60 = 0;
  for (const Sample& s : channels) {
    if (PrefilterNotch(s.prefiltering) != 0) continue;
    const int32_t v = MeasureLines(s).vote;
    votes50 += v == kMains50;
    votes60 += v == kMains60;
  }
  if (votes50 > votes60) return kMains50;
  if (votes60 > votes50) return kMains60;
  return 0;
}

bool ReadEdfPrefilters(const std::string& path, std::vector<std::string>* texts) {
  texts->clear();
  constexpr int64_t kFixed = 256, kMaxSignals = 384;
  // Per signal before its prefiltering: label 16, transducer 80, dimension 8, four limits of 8.
  constexpr int64_t kBeforePrefilter = 16 + 80 + 8 + 4 * 8, kPrefilter = 80, kPerSignal = 256;
  plat::File f;
  if (!f.Open(path.c_str(), plat::OpenMode::Read)) return false;
  char fixed[kFixed];
  if (!f.ReadAt(0, fixed, sizeof fixed) || fixed[0] != '0') return false;  // not EDF (a BDF starts with 0xFF)
  const auto number = [&](size_t at, size_t width, int64_t* out) {
    int64_t v = 0;
    size_t digits = 0, i = at;
    while (i < at + width && fixed[i] == ' ') ++i;
    for (; i < at + width && fixed[i] >= '0' && fixed[i] <= '9' && digits < 9; ++i, ++digits) v = v * 10 + (fixed[i] - '0');
    for (; i < at + width; ++i)
      if (fixed[i] != ' ') return false;
    *out = v;
    return digits > 0;
  };
  int64_t headerBytes = 0, signals = 0;
  if (!number(184, 8, &headerBytes) || !number(252, 4, &signals)) return false;
  if (signals < 1 || signals > kMaxSignals || headerBytes < kFixed + kPerSignal * signals) return false;
  if (f.Size() < kFixed + kPerSignal * signals) return false;
  std::vector<char> block(size_t(signals * kPrefilter));
  if (!f.ReadAt(kFixed + kBeforePrefilter * signals, block.data(), block.size())) return false;
  for (int64_t i = 0; i < signals; ++i) {
    const char* field = block.data() + i * kPrefilter;
    size_t length = kPrefilter;
    while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == 0)) --length;
    size_t from = 0;
    while (from < length && field[from] == ' ') ++from;
    texts->emplace_back(field + from, length - from);
  }
  return true;
}

}  // namespace mainsline
