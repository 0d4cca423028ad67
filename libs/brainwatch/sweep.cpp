#include "sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "tables.h"

namespace brainwatch {

namespace {

// A ring larger than this is not a live page of this system but a set-up gone wrong.
constexpr int64_t kMaxRingBytes = int64_t(1) << 30;

int32_t Trunc(double v) { return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

uint16_t ReadWord(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

bool Within(int32_t v) { return v >= -32766 && v <= 32766; }

// A sample freed of an A/D offset that the owner may set to anything.
int32_t Diff(int32_t sample, int32_t offset) {
  return int32_t(std::clamp<int64_t>(int64_t(sample) - offset, INT32_MIN, INT32_MAX));
}

}  // namespace

int64_t RingBytes(const MonitorState& s) {
  if (s.baseRate2 <= 0) return -1;
  const int64_t bytes = (int64_t(s.markChannels) + UsedChannels(s) + 1) * s.baseRate2 * 2400 + 256;
  return bytes <= kMaxRingBytes ? bytes : -1;
}

int32_t SweepDecimation(const MonitorState& s) {
  // A page rate above the frame rate would give no decimation at all: every frame is kept.
  if (s.baseRate2 <= 0) return 1;
  return std::max<int32_t>(1, s.baseRate / s.baseRate2);
}

bool AllocSweep(MonitorState& s) {
  s.sweepPos = 0;
  s.sweepAccum = 0;
  s.decimation = SweepDecimation(s);
  const int64_t bytes = RingBytes(s);
  // A ring of the same size or one a little smaller keeps its memory (a new set-up often asks
  // for the same ring again); a much smaller one gives the rest back.
  if (bytes < 0 || size_t(bytes) < s.ringBuffer.capacity() / 2) std::vector<uint8_t>().swap(s.ringBuffer);
  if (bytes < 0) return false;
  try {
    s.ringBuffer.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    std::vector<uint8_t>().swap(s.ringBuffer);
    return false;
  }
  return true;
}

void ResetSweep(MonitorState& s) {
  s.sweepPos = 0;
  s.valueCounter = 0;
  s.sweepAccum = 0;
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    c.runMax = c.runMin = c.lastDiff;
    c.lastX = s.traceRect.left;
    c.runCount = 0;
    c.runSum = c.runAbsSum = 0;
  }
}

void SweepPageSpan(MonitorState& s) {
  s.decimation = SweepDecimation(s);
  s.valueInterval = s.valueDivision > 0 ? s.pageSamples / s.valueDivision : 0;
  ResetSweep(s);
}

void SetSweepFlag(MonitorState& s, uint64_t flag) {
  switch (flag) {
    case 0:
      s.sweepMode = 1;
      s.stopAtSweepEnd = 0;
      break;
    case 1: s.stopAtSweepEnd = 0; break;
    case 2: s.stopAtSweepEnd = 1; break;
    case 3:
      ResetSweep(s);
      s.stopAtSweepEnd = 1;
      break;
    default: break;
  }
}

int32_t FrameWordsNeeded(const MonitorState& s) { return (s.markChannels ? 1 : 0) + UsedChannels(s); }

uint16_t RingWord(const MonitorState& s, int32_t frame, int word) {
  return ReadWord(s.ringBuffer.data() + size_t(frame) * size_t(s.frameBytes) + size_t(word) * 2);
}

bool MarkerQueue::Push(uint16_t w) {
  if (count_ == kMarkerQueue) return false;
  words_[(read_ + count_) % kMarkerQueue] = w;
  ++count_;
  return true;
}

uint16_t MarkerQueue::Pop() {
  if (count_ == 0) return 0;
  const uint16_t w = words_[read_];
  read_ = (read_ + 1) % kMarkerQueue;
  --count_;
  return w;
}

int32_t StoreSweepBlock(MonitorState& s, const void* frames, uint64_t n, uint64_t availWords, SweepBlock& b) {
  if (s.sweepMode != 1) return -1;
  if (s.ringBuffer.empty()) return -2;
  const int64_t fb = s.frameBytes;
  if (s.pageSamples <= 0 || fb <= 0 || fb < 2 * int64_t(FrameWordsNeeded(s))) return -1;
  if (n > 0 && !frames) return -1;
  if (availWords && availWords * 2 < n * uint64_t(fb)) return -1;
  const int32_t d = std::max<int32_t>(1, s.decimation);
  const int64_t pos = s.sweepPos >= s.pageSamples ? 0 : s.sweepPos;
  if (n > uint64_t(INT32_MAX)) return -1;
  const int64_t stored = (int64_t(n) + d - 1) / d;
  // The ring has room for more than one page; a block that would run past its end is refused
  // whole rather than written over the memory behind it.
  if ((pos + stored) * fb > int64_t(s.ringBuffer.size())) return -1;
  if (s.sweepPos >= s.pageSamples) {
    s.sweepPos = 0;
    s.valueCounter = 0;
  }
  b.start = s.sweepPos;
  b.frames = int32_t(n);
  b.stored = int32_t(stored);
  b.advance = int32_t(int64_t(n) / d);
  b.d = d;
  const auto* in = static_cast<const uint8_t*>(frames);
  uint8_t* ring = s.ringBuffer.data();
  for (int64_t k = 0; k < int64_t(n); k += d)
    std::memcpy(ring + size_t(pos + k / d) * size_t(fb), in + size_t(k) * size_t(fb), size_t(fb));
  if (s.markChannels) {
    // A mark that arrived on a frame that is not kept moves on to the next kept frame, so
    // that decimation loses no marks that the block has room for.
    MarkerQueue queue;
    int64_t next = 0;
    for (int64_t i = 0; i < int64_t(n); ++i) {
      const uint16_t w = ReadWord(in + size_t(i) * size_t(fb));
      if (w) queue.Push(w);
      if ((i + 1) % d == 0 && next < stored) {
        const uint16_t out = queue.Pop();
        std::memcpy(ring + size_t(pos + next) * size_t(fb), &out, 2);
        ++next;
      }
    }
  }
  return 0;
}

int32_t SweepBlockMean(const MonitorState& s, const SweepBlock& b, int channel) {
  if (b.stored <= 0) return 0;
  int64_t sum = 0;
  const int word = ColumnWord(s, channel);
  for (int32_t k = 0; k < b.stored; ++k) sum += int16_t(RingWord(s, b.start + k, word));
  return int32_t(sum / b.stored);
}

SweepColumns SweepBlockColumns(const MonitorState& s, const SweepBlock& b) {
  const float w = float(TraceWidth(s)), page = float(s.pageSamples);
  const int32_t left = s.traceRect.left;
  SweepColumns c{};
  c.x0 = b.start == 0 ? left : left + 1 + Trunc(double(b.start) * w / page);
  c.x1 = left + 2 + Trunc(double(w) * (double(b.start) + b.frames / b.d) / page);
  // The last column of the trace rectangle, also inside a framed window.
  if (c.x1 >= left + TraceWidth(s)) c.x1 = left + TraceWidth(s) - 1;
  c.showLeft = std::max(0, Trunc(double(b.start) * w / page) - 6);
  return c;
}

void SweepChannelPoints(MonitorState& s, const SweepBlock& b, int channel, std::vector<Point>& out) {
  MonitorChannel& c = s.channels[channel];
  const int word = ColumnWord(s, channel);
  if (b.start == 0) {
    c.lastX = s.traceRect.left;
    if (c.autoBase == 1) c.baseline = Diff(SweepBlockMean(s, b, channel), c.offsetAD);
  }
  if (s.baselineRequest == 1 || (s.baselineRequest == 10 && channel == s.baselineChannel))
    c.baseline = Diff(SweepBlockMean(s, b, channel), c.offsetAD);
  int32_t lo = s.traceRect.top + 1, hi = s.traceRect.bottom - 1;
  const uint16_t clip = s.clipByType[c.signalType < 32 ? c.signalType : 0];
  if (s.clipTraces && clip) {
    const int32_t band = (s.traceRect.bottom - s.traceRect.top) / 8;
    lo = c.centreY - band;
    hi = c.centreY + band;
  }
  const int32_t m = c.autoBase ? c.baseline : 0;
  auto diffAt = [&](int32_t k) { return Diff(int16_t(RingWord(s, b.start + k, word)), c.offsetAD); };
  auto yOf = [&](int32_t diff) {
    const int64_t y = int64_t(c.offsetY) + c.levelShift + c.centreY - Trunc((double(diff) - m) * double(c.scale));
    return int32_t(std::clamp<int64_t>(y, lo, std::max(lo, hi)));
  };
  // A sweep starts at the left edge with its own first value, not with a stroke down from
  // where the last one ended (as a page does).
  if (b.start == 0 && b.stored > 0) c.lastY = yOf(diffAt(0));
  out.clear();
  out.reserve(size_t(b.stored) + 1);
  out.push_back({c.lastX, c.lastY});
  for (int32_t k = 0; k < b.stored; ++k) {
    const int32_t diff = diffAt(k);
    out.push_back({SampleX(s, int64_t(b.start) + k), yOf(diff)});
    c.runSum += diff;
    c.runAbsSum += std::abs(int64_t(diff));
    c.runMax = std::max(c.runMax, diff);
    c.runMin = std::min(c.runMin, diff);
    ++c.runCount;
    c.lastDiff = diff;
  }
  c.lastX = out.back().x;
  c.lastY = out.back().y;
}

int SweepBaselineDone(MonitorState& s) {
  if (s.baselineRequest == 1) {
    s.baselineRequest = 0;
    return 12;
  }
  if (s.baselineRequest == 10) {
    s.baselineRequest = 0;
    return 20;
  }
  return 0;
}

SweepAdvance AdvanceSweep(MonitorState& s, const SweepBlock& b) {
  SweepAdvance a;
  s.sweepPos += b.advance;
  if (s.sweepPos >= s.pageSamples) {
    s.sweepPos = 0;
    s.sweepAccum = 0;
    a.wrapped = true;
    if (s.stopAtSweepEnd) {
      s.sweepMode = 0;
      a.stopped = true;
    }
    a.wrapNotify = s.wrapNotify != 0;
  }
  s.valueCounter += b.advance;
  if (s.valueCounter >= s.valueInterval) a.refreshValues = true;
  return a;
}

double SweepPhysical(const MonitorChannel& c, int64_t diff) {
  // The statistics are already freed of the A/D offset: only the unit and the offsets of the
  // physical scale remain to be applied.
  double v = double(diff) * c.unitsPerCount + c.offsetCal;
  if (c.valueOffsetScale != 0 && c.valueOffsetDivisor > 0)
    v += double(c.valueOffset) * c.valueOffsetScale / c.valueOffsetDivisor;
  return v;
}

bool RunningValueText(MonitorChannel& c) {
  if (c.runCount <= 0) return false;
  char* out = c.valueText;
  const size_t cap = sizeof c.valueText;
  CopyText(out, int(cap), "OVER");
  const bool fine = c.sens < 10000;
  const char* f = fine ? "%4.2f" : "%4.1f";
  const int64_t mean = c.runSum / c.runCount, absMean = c.runAbsSum / c.runCount;
  switch (TextMode(c)) {
    case 1:
    case 2: {
      const int64_t a = TextMode(c) == 1 ? mean : absMean;
      if (a >= -32766 && a <= 32766) std::snprintf(out, cap, f, SweepPhysical(c, a));
      return true;
    }
    case 3: {
      char lo[16], hi[16];
      if (Within(c.runMin)) std::snprintf(lo, sizeof lo, fine ? "%4.2f/" : "%4.1f/", SweepPhysical(c, c.runMin));
      else CopyText(lo, sizeof lo, "OVER/");
      if (Within(c.runMax)) std::snprintf(hi, sizeof hi, f, SweepPhysical(c, c.runMax));
      else CopyText(hi, sizeof hi, "OVER");
      std::snprintf(out, cap, "%s%s", lo, hi);
      return true;
    }
    case 4:
      if (Within(c.runMax) && Within(c.runMin))
        std::snprintf(out, cap, fine ? "%5.2f" : "%5.1f", double(c.runMax - c.runMin) * c.unitsPerCount);
      return true;
    case 5: {
      if (mean < -32766 || mean > 32766) return true;  // "OVER"
      const char* band = BandLabel(c, int32_t(mean));
      if (!band) return false;  // no band holds the mean: nothing is drawn
      CopyText(out, int(cap), band);
      return true;
    }
    default: return false;
  }
}

void PlaceValueText(const MonitorState& s, MonitorChannel& c, int32_t x1, int32_t charWidth, int32_t textHeight) {
  const int32_t len = int32_t(strnlen(c.valueText, sizeof c.valueText));
  c.valueTextX = x1 - (len + 2) * charWidth;
  c.valueTextY = TextMode(c) == 2 ? c.offsetY + c.centreY - s.lineHeight / 2
                                  : c.offsetY + c.centreY - (textHeight + 4) / 2;
}

void EndValueRefresh(MonitorChannel& c) {
  c.runCount = 0;
  c.runSum = c.runAbsSum = 0;
  c.runMax = c.runMin = c.lastDiff;
}

int NextSweepGlyph(MonitorState& s) {
  int glyph = s.blinkIndex & 1;
  if (s.blinkCountdown > 0) {
    glyph += 2;
    --s.blinkCountdown;
  }
  s.blinkIndex = s.blinkIndex ? 0 : 1;
  return glyph;
}

namespace {

// The four cursor glyphs, 28 x 16, dark where a bit is set (bit 27 is the left column): a
// caret pointing at the sweep position, solid and open for the steady blink, and a wider
// bracketed one for the blocks right after a value refresh.
constexpr uint32_t Row(const char* r) {
  if (r[27] == 0 || r[28] != 0) throw "a glyph row is 28 pixels";  // stops the build, never runs
  uint32_t v = 0;
  for (int i = 0; i < 28; ++i) v = (v << 1) | (r[i] == '#' ? 1u : 0u);
  return v;
}

#define G(r) Row(r)
constexpr uint32_t kGlyphs[4][kSweepGlyphHeight] = {
    {G("............................"), G("............................"), G("##.........................."),
     G("####........................"), G("######......................"), G("########...................."),
     G("##########.................."), G("############................"), G("############................"),
     G("##########.................."), G("########...................."), G("######......................"),
     G("####........................"), G("##.........................."), G("............................"),
     G("............................")},
    {G("............................"), G("............................"), G("##.........................."),
     G("#.##........................"), G("#...##......................"), G("#.....##...................."),
     G("#.......##.................."), G("#.........##................"), G("#.........##................"),
     G("#.......##.................."), G("#.....##...................."), G("#...##......................"),
     G("#.##........................"), G("##.........................."), G("............................"),
     G("............................")},
    {G("##########################.."), G("#..........................."), G("#.##........................"),
     G("#.####......................"), G("#.######...................."), G("#.########.................."),
     G("#.##########................"), G("#.############.............."), G("#.############.............."),
     G("#.##########................"), G("#.########.................."), G("#.######...................."),
     G("#.####......................"), G("#.##........................"), G("#..........................."),
     G("##########################..")},
    {G("##########################.."), G("#..........................."), G("#.##........................"),
     G("#.#.##......................"), G("#.#...##...................."), G("#.#.....##.................."),
     G("#.#.......##................"), G("#.#.........##.............."), G("#.#.........##.............."),
     G("#.#.......##................"), G("#.#.....##.................."), G("#.#...##...................."),
     G("#.#.##......................"), G("#.##........................"), G("#..........................."),
     G("##########################..")},
};
#undef G

}  // namespace

const uint32_t* SweepGlyphRows(int glyph) { return kGlyphs[std::clamp(glyph, 0, 3)]; }

std::vector<uint16_t> SweepMarkWords(const MonitorState& s) {
  std::vector<uint16_t> words;
  if (!s.markChannels || s.ringBuffer.empty() || s.frameBytes < 2) return words;
  const int64_t frames = std::min<int64_t>(s.sweepPos, int64_t(s.ringBuffer.size()) / s.frameBytes);
  words.resize(size_t(std::max<int64_t>(0, frames)));
  for (size_t k = 0; k < words.size(); ++k) words[k] = RingWord(s, int32_t(k), 0);
  return words;
}

bool UnrollRing(const MonitorState& s, int channel, std::vector<int16_t>& out) {
  out.clear();
  const int64_t fb = s.frameBytes;
  if (s.ringBuffer.empty() || s.pageSamples <= 0 || channel < 0 || channel >= UsedChannels(s)) return false;
  if (fb < 2 * int64_t(FrameWordsNeeded(s)) || int64_t(s.pageSamples) * fb > int64_t(s.ringBuffer.size()))
    return false;
  const int32_t pos = std::clamp(s.sweepPos, 0, s.pageSamples);
  const int word = ColumnWord(s, channel);
  out.resize(size_t(s.pageSamples));
  size_t at = 0;
  for (int32_t k = pos; k < s.pageSamples; ++k) out[at++] = int16_t(RingWord(s, k, word));
  for (int32_t k = 0; k < pos; ++k) out[at++] = int16_t(RingWord(s, k, word));
  return true;
}

}  // namespace brainwatch
