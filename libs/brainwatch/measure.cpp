/*
 * Measures levels, pulse heights and single samples of a channel, for calibration. Every channel
 * measurement reads the channel's pageCopy: page measurements take it as it stands, ring
 * measurements first overwrite it through UnrollRing, and it stays overwritten afterwards. In an
 * unrolled copy index 0 is the frame at sweepPos, so cursor positions have sweepPos subtracted and
 * are wrapped into the page. Window then picks the sample range and the Range functions,
 * FindExtrema or FindStepLevels reduce it. CalPulse and CalStep store their results in the
 * channel, while the other measurements return theirs, with 0 also standing for no data.
 */
#include "measure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace brainwatch {

namespace {

// Saturates instead of wrapping, so products formed in 64 bits can be stored in the 32-bit state
// fields.
int32_t Narrow(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t AbsDiff(int32_t a, int32_t b) { return Narrow(std::llabs(int64_t(a) - b)); }

// v brought into 0..p-1 (p > 0), however far outside it lies.
int32_t Wrap(int64_t v, int32_t p) { return int32_t(((v % p) + p) % p); }

// The index is tested before the array is read, so callers may pass a channel number straight from
// a message.
bool Shown(const MonitorState& s, int channel) {
  return channel >= 0 && channel < kChannels && s.channels[channel].shown;
}

// The measurement window of a channel, first and last sample inclusive; false when it is empty.
bool Window(const MonitorState& s, const MonitorChannel& c, int32_t lengthMs, bool ring, int32_t& f, int32_t& h) {
  const int32_t n = int32_t(c.pageCopy.size());
  if (n <= 0 || s.baseRate2 <= 0) return false;
  if (ring) {
    if (s.pageSamples <= 0) return false;
    // The end is cut at the page's last sample rather than wrapped: the copy is in time order, and
    // going round would mix the newest samples with the oldest.
    const int64_t start = Wrap(int64_t(s.cursorPos) - s.sweepPos, s.pageSamples);
    const int64_t end = std::min<int64_t>(start + int64_t(s.baseRate2) * lengthMs / 1000, s.pageSamples - 1);
    f = int32_t(start);
    h = Narrow(std::min<int64_t>(end, n - 1));
  } else {
    // The cursor counts base-rate samples but the copy has the channel's own rate, so the position
    // goes through milliseconds. Cursor 400 at base rate 200 is 2000 ms, which is sample 200 of a
    // 100 Hz channel; a length of 100 ms then ends at sample 210, eleven samples in all.
    const int64_t t = int64_t(s.cursorPos) * 1000 / s.baseRate2;
    const int64_t start = std::max<int64_t>(0, t * c.rate / 1000);
    const int64_t end = std::min<int64_t>((t + lengthMs) * c.rate / 1000, n - 1);
    if (start > n - 1) return false;
    f = int32_t(start);
    h = Narrow(end);
  }
  return h >= f;
}

// Mean of the samples lo..hi that lie inside a..b (at least one does when called).
int32_t ClippedMean(const int16_t* x, int32_t a, int32_t b, int64_t lo, int64_t hi) {
  int32_t m = 0;
  RangeMean(x, int32_t(std::max<int64_t>(a, lo)), int32_t(std::min<int64_t>(b, hi)), m);
  return m;
}

// Word 1 holds the capacity, word 2 the count, and (position, value) pairs follow from word 3. The
// Extremum accessors in the header rely on these offsets.
std::vector<int32_t> NewPeakTable() {
  // Room for 233 pairs behind the three head words, as the table has always had; 200 are used.
  std::vector<int32_t> t(3 + 2 * 233, 0);
  t[1] = kPeakCapacity;
  return t;
}

// Counts a live pulse must exceed. Page copies derive their threshold from their own swing
// instead; here it depends only on the converter, and widths other than 14 and 16 bits get 102.
int32_t RingThreshold(int adBits) { return adBits == 14 ? 51 : adBits == 16 ? 204 : 102; }

}  // namespace

int32_t PeakToPeak(const int16_t* x, int32_t n) { return n > 0 ? RangePeakToPeak(x, 0, n - 1) : 0; }

int32_t MeanOf(const int16_t* x, int32_t n) {
  int32_t m = 0;
  return n > 0 && RangeMean(x, 0, n - 1, m) ? m : 0;
}

int32_t RangePeakToPeak(const int16_t* x, int32_t a, int32_t b) {
  int32_t mn, mx;
  return RangeMinMax(x, a, b, mn, mx) ? mx - mn : 0;
}

// The quotient truncates toward zero, so 3 and -7 give -2, and so would a sum of -5 over two
// samples. An empty range leaves mean as it was.
bool RangeMean(const int16_t* x, int32_t a, int32_t b, int32_t& mean) {
  if (b < a) return false;
  int64_t sum = 0;
  for (int32_t i = a; i <= b; ++i) sum += x[i];
  mean = int32_t(sum / (int64_t(b) - a + 1));
  return true;
}

bool RangeMinMax(const int16_t* x, int32_t a, int32_t b, int32_t& mn, int32_t& mx) {
  if (b < a) return false;
  mn = INT32_MAX;
  mx = INT32_MIN;
  for (int32_t i = a; i <= b; ++i) {
    mn = std::min<int32_t>(mn, x[i]);
    mx = std::max<int32_t>(mx, x[i]);
  }
  return true;
}

// An extremum is stored only once the signal has turned back from it by more than t, so smaller
// ripples are ignored and the last, unconfirmed extremum is left out. Maxima and minima therefore
// alternate. The comparisons are strict, so a flat signal with t = 0 stores nothing.
int32_t FindExtrema(const int16_t* x, int32_t n, int32_t t, std::vector<int32_t>& table) {
  table = NewPeakTable();
  int32_t count = 0, cur = 0, pos = 0;
  int looking = 0;  // 1 for a maximum, -1 for a minimum, 0 before the first sample beyond t
  auto store = [&] {
    table[3 + 2 * size_t(count)] = pos;
    table[4 + 2 * size_t(count)] = cur;
    ++count;
  };
  for (int32_t i = 0; i < n && count < kPeakCapacity; ++i) {
    const int32_t v = x[i];
    if (looking == 0) {
      if (v >= t) looking = 1, cur = v, pos = i;
      else if (v <= -t) looking = -1, cur = v, pos = i;
    } else if (looking == 1) {
      if (v > cur) {
        cur = v, pos = i;
      } else if (int64_t(v) < int64_t(cur) - t) {
        store();
        // The confirming sample becomes the first candidate of the opposite search, entered with
        // position i + 1; any further sample beyond it replaces both value and position.
        looking = -1, cur = v, pos = i + 1;
      }
    } else {
      if (v < cur) {
        cur = v, pos = i;
      } else if (int64_t(v) > int64_t(cur) + t) {
        store();
        looking = 1, cur = v, pos = i + 1;
      }
    }
  }
  table[2] = count;
  return count;
}

StepLevels FindStepLevels(const int16_t* x, int32_t a, int32_t b, int32_t baseRate2) {
  if (b < a) return {0, 0};
  if (a == b) return {x[a], x[a]};
  // m is 100 ms in samples, 20 at 200 Hz. The jumps within m of each end serve as the noise
  // estimate, and a step must reach 2.5 times the largest of them: noise of 4 counts asks for a
  // jump of 10.
  const int64_t m = std::max<int64_t>(0, int64_t(baseRate2) * 100 / 1000);
  // The largest jump among the first and the last m differences of the range, never beyond it.
  int32_t j1 = 0, j2 = 0;
  for (int64_t i = a; i < std::min<int64_t>(int64_t(a) + m, b); ++i) j1 = std::max(j1, AbsDiff(x[i + 1], x[i]));
  for (int64_t i = b; i > std::max<int64_t>(int64_t(b) - m, a); --i) j2 = std::max(j2, AbsDiff(x[i], x[i - 1]));
  const int64_t t1 = 5 * int64_t(j1) / 2, t2 = 5 * int64_t(j2) / 2;
  // A step is a jump of at least the threshold; over a flat stretch the threshold is 0, and an
  // unchanged sample is no step.
  StepLevels r{0, 0};
  for (int32_t i = a; i < b; ++i) {
    const int32_t d = AbsDiff(x[i + 1], x[i]);
    if (int64_t(i) - a > m && d >= t1 && d > 0) {
      // Averages up to eight samples lying about m before the jump, clear of its slope. The
      // earliest jump accepted, i = a + m + 1, would start the stretch 4 samples before a, hence
      // the clipping.
      r.before = ClippedMean(x, a, b, i - m - 5, i - m + 2);
      break;
    }
  }
  // The same search backwards from the end, so with several steps the level after belongs to the
  // last one. It averages the eight samples from just behind the jump; k > 10 keeps them inside
  // the range.
  for (int64_t k = 0; int64_t(b) - 1 - k >= a; ++k) {
    const int32_t d = AbsDiff(x[b - 1 - k], x[b - k]);
    if (k > 10 && d >= t2 && d > 0) {
      r.after = ClippedMean(x, a, b, b - k, b - k + 7);
      break;
    }
  }
  // Zero doubles as the mark for a level not found, so the pair is kept only when both are
  // non-zero and a caller never gets half a step.
  if (r.before == 0 || r.after == 0) r = {0, 0};
  return r;
}

RingView RingOf(const MonitorState& s) { return {s.ringBuffer.data(), s.ringBuffer.size(), s.frameBytes}; }

bool UnrollRing(MonitorState& s, const RingView& ring, int channel) {
  const int32_t p = s.pageSamples, sp = s.sweepPos, fb = ring.frameBytes;
  if (channel < 0 || channel >= kChannels || !ring.frames || p <= 0 || fb <= 0 || sp < 0 || sp > p) return false;
  const int64_t word = channel + (s.markChannels ? 1 : 0);
  // With a mark word in front, channel 2 is word 3 and fills bytes 6 and 7 of an 8-byte frame;
  // channel 3 would need 10 bytes and is refused. The size product is taken in 64 bits so that it
  // cannot overflow.
  if (word * 2 + 2 > fb || uint64_t(p) * uint64_t(fb) > ring.size) return false;
  std::vector<int16_t> copy(static_cast<size_t>(p));
  for (int32_t j = 0; j < p; ++j) {
    // With sweepPos 50 and 200 frames, j = 149 reads frame 199 and j = 150 goes on at frame 0.
    const int64_t frame = (int64_t(sp) + j) % p;
    std::memcpy(&copy[size_t(j)], ring.frames + size_t(frame) * size_t(fb) + size_t(word) * 2, sizeof(int16_t));
  }
  s.channels[channel].pageCopy.swap(copy);
  return true;
}

uint16_t BeginRingMeasure(MonitorState& s) {
  const uint16_t saved = s.sweepMode;
  s.sweepMode = 2;
  if (s.sweepPos >= s.pageSamples) s.sweepPos = 0;
  return saved;
}

void SetMeasureWindow(MonitorState& s, int32_t lengthMs, int32_t offsetMs) {
  // Converted with the base rate of this moment and truncated: 10 ms at 256 per second is 2
  // samples. CopyChannel uses the stored counts.
  s.measureLength = Narrow(int64_t(lengthMs) * s.baseRate2 / 1000);
  s.measureOffset = Narrow(int64_t(offsetMs) * s.baseRate2 / 1000);
}

void CalPulse(MonitorState& s, int kind, bool ring, const RingView& view) {
  if (kind != 1 && kind != 2) return;
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown || c.calMethod != kind) continue;
    if (ring && !UnrollRing(s, view, i)) continue;
    // Taken only after UnrollRing, which swaps the vector's storage and would leave an earlier
    // pointer dangling.
    const int16_t* x = c.pageCopy.data();
    const int32_t n = int32_t(c.pageCopy.size());
    if (n <= 0) continue;
    const int32_t t = ring ? RingThreshold(s.adBits) : PeakToPeak(x, n) / (kind == 1 ? 8 : 5);
    const int32_t count = FindExtrema(x, n, t, c.peakTable);
    // Two extrema are the least that make a swing, and the division by count - 1 below depends on
    // it. calVU keeps its former value when nothing is measured.
    if (count < 2) {
      c.calMeasured = 0;
      continue;
    }
    if (kind == 1) {
      // Each pulse's height over the short stretch that leads to its extremum; only heights
      // that reach the threshold are pulses.
      const int64_t w = int64_t(c.rate) * (ring ? 50 : 60) / 1000;
      int32_t lo = INT32_MAX, hi = INT32_MIN;
      for (int32_t j = 0; j < count; ++j) {
        const int32_t p = std::min(ExtremumPos(c.peakTable, j), n - 1);
        const int32_t amp = RangePeakToPeak(x, int32_t(std::max<int64_t>(0, p - w)), p);
        if (amp < t) continue;
        lo = std::min(lo, amp);
        hi = std::max(hi, amp);
      }
      if (lo > hi) {  // no pulse reached the threshold: nothing was measured
        c.calMeasured = 0;
        continue;
      }
      // The midpoint of the smallest and largest pulse, not the mean of all of them.
      c.calVU = int32_t((int64_t(lo) + hi) / 2);
    } else {
      int64_t swing = 0;
      for (int32_t j = 0; j + 1 < count; ++j)
        swing += AbsDiff(ExtremumValue(c.peakTable, j), ExtremumValue(c.peakTable, j + 1));
      // Mean height between neighbouring extrema: a sine of amplitude 400 gives 800.
      c.calVU = Narrow(swing / (count - 1));
    }
    c.calMeasured = 1;
  }
}

void CalStep(MonitorState& s, int step, int32_t lengthMs, bool ring, const RingView& view) {
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown) continue;
    if (ring && !UnrollRing(s, view, i)) continue;
    int32_t f, h, mean;
    if (!Window(s, c, lengthMs, ring, f, h) || !RangeMean(c.pageCopy.data(), f, h, mean)) continue;
    // Each step works against the other level as last stored, so the two can come in either order
    // and calVU is final after the second. Which step halves depends on the method: with levels
    // 800 and 200, method 3 gives 600 after step 0 and 300 after step 1, method 4 the reverse.
    if (step == 0) {
      c.level1 = mean;
      if (c.calMethod == 3) c.calVU = AbsDiff(mean, c.level2), c.calMeasured = 1;
      if (c.calMethod == 4) c.calVU = AbsDiff(mean, c.level2) / 2, c.calMeasured = 1;
    } else if (step == 1) {
      c.level2 = mean;
      if (c.calMethod == 3) c.calVU = AbsDiff(c.level1, mean) / 2, c.calMeasured = 1;
      if (c.calMethod == 4) c.calVU = AbsDiff(c.level1, mean), c.calMeasured = 1;
    } else if (step == 2) {
      if (c.calMethod == 5) c.offsetAD = mean;
    }
    if (ring && (step == 0 || step == 1)) {
      if (c.calMethod == 5) {
        const StepLevels l = FindStepLevels(c.pageCopy.data(), f, h, s.baseRate2);
        // Method 5 stores the levels in time order, before and after the step; method 7 below
        // stores the true minimum and maximum.
        c.stepMin = l.before, c.stepMax = l.after, c.calMeasured = 1;
      } else if (c.calMethod == 7) {
        RangeMinMax(c.pageCopy.data(), f, h, c.stepMin, c.stepMax);
        c.calMeasured = 1;
      }
    }
  }
}

int32_t ChannelMean(MonitorState& s, int channel, int32_t lengthMs, bool ring, const RingView& view) {
  if (!Shown(s, channel)) return 0;
  if (ring && !UnrollRing(s, view, channel)) return 0;
  const MonitorChannel& c = s.channels[channel];
  int32_t f, h, mean = 0;
  if (!Window(s, c, lengthMs, ring, f, h)) return 0;
  RangeMean(c.pageCopy.data(), f, h, mean);
  return mean;
}

int32_t MeasureValue(MonitorState& s, int channel, int kind, int32_t lengthMs) {
  if (!Shown(s, channel) || kind < 0 || kind > 2) return 0;
  const MonitorChannel& c = s.channels[channel];
  int32_t f, h;
  if (!Window(s, c, lengthMs, false, f, h)) return 0;
  const StepLevels l = FindStepLevels(c.pageCopy.data(), f, h, s.baseRate2);
  return kind == 0 ? l.before : kind == 1 ? l.after : l.after - l.before;
}

int32_t OffsetPoint(MonitorState& s, int channel, int32_t offsetMs, const RingView& view) {
  if (!Shown(s, channel) || !UnrollRing(s, view, channel)) return 0;
  // Cursor 60, 20 samples of offset and sweepPos 50 give index 30. Wrap brings any offset into the
  // page, and the successful unroll guarantees a copy of pageSamples samples.
  const int64_t k = int64_t(s.cursorPos) + int64_t(offsetMs) * s.baseRate2 / 1000 - s.sweepPos;
  return s.channels[channel].pageCopy[size_t(Wrap(k, s.pageSamples))];
}

int32_t CopyChannel(MonitorState& s, int channel, int16_t* out, size_t cap, const RingView& view) {
  if (s.measureLength <= 0 || !view.frames || !out || !Shown(s, channel) || !UnrollRing(s, view, channel)) return 0;
  const std::vector<int16_t>& x = s.channels[channel].pageCopy;
  const int32_t p = s.pageSamples;
  const int32_t d = Wrap(int64_t(s.cursorPos) + s.measureOffset - s.sweepPos, p);
  const int32_t n = int32_t(std::min<size_t>(size_t(s.measureLength), cap));
  // The index wraps at the page end, unlike Window, so a length beyond the page repeats it.
  for (int32_t j = 0; j < n; ++j) out[j] = x[size_t((int64_t(d) + j) % p)];
  return n;
}

}  // namespace brainwatch
