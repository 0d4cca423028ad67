// Leg movements: an adaptive threshold on each leg's 200-ms slices, the detections cleaned by
// length and joined across short gaps, then written as left, right and bilateral events.
#include <algorithm>
#include <new>
#include <vector>

#include "libs/airscan_engine/detect.h"

namespace airscan {

namespace {

constexpr int32_t kSliceMs = 200;

bool Detected(const LegCodes& codes, int64_t k, int32_t side) { return (codes.Get(size_t(k), side) & 0x0F) != 0; }

// One side's codes through the block's raw bytes: the detection's state is held in locals over a
// run, which stores through a typed pointer would make the compiler reload at every store.
struct SideBits {
  uint8_t* bits;
  int32_t side;
  bool Detected(int64_t k) const { return (bits[size_t(k) / 4] & LegCodes::Bit(size_t(k), side)) != 0; }
  void Set(int64_t k, bool on) const {
    uint8_t& b = bits[size_t(k) / 4];
    const uint8_t bit = LegCodes::Bit(size_t(k), side);
    b = uint8_t(on ? b | bit : b & ~bit);
  }
};

// Length and joining of slice k: its code is final once the detection has taken in the slice
// after it (which may clear it), and the joining writes only slices up to the one it is given,
// so it follows the detection one slice behind.
inline void JoinSlice(LegDetect& d, const SideBits& codes, int64_t k) {
  enum { IDLE, EVENT, GAP };
  const bool det = codes.Detected(k);
  switch (d.joinState) {
    case IDLE:
      if (det) d.start = d.end = k, d.joinState = EVENT;
      break;
    case EVENT:
      if (det) d.end = k;
      else d.gap = 1, d.end = k - 1, d.joinState = GAP;
      break;
    default:
      if (!det) {
        ++d.gap;
      } else if (d.gap > d.join) {
        const int64_t length = d.end - d.start + 1;
        if (length > d.maxSlices || length < d.minSlices)
          for (int64_t j = d.start; j <= d.end; ++j) codes.Set(j, false);
        d.start = d.end = k, d.joinState = EVENT;
      } else {
        for (int64_t j = d.start; j <= k; ++j) codes.Set(j, true);
        d.end = k, d.joinState = EVENT;
      }
      break;
  }
}

}  // namespace

void LegDetectStart(LegDetect& d, const RespEngineState& s, int32_t side, int32_t channel) {
  d = LegDetect{};
  if (channel < 0 || channel >= s.channelCount || channel >= kMaxChannels) return;
  const RespAnalyChannel& c = s.channels[size_t(channel)];
  // The leg level has no A/D value without a calibration: the side is skipped.
  if (c.calEU == 0 || c.calVU == 0) return;
  const int64_t level = int64_t(side == 0 ? s.legLevel1 : s.legLevel2) * c.calVU / c.calEU;
  d.on = true;
  d.side = side;
  d.level = std::clamp<int64_t>(level, INT32_MIN / 8, INT32_MAX / 8);
  d.minSlices = s.cond.legMinDuration / kSliceMs, d.maxSlices = s.cond.legMaxDuration / kSliceMs;
  d.join = s.cond.legLCombineInterval / kSliceMs;
  d.t = d.level;
}

void LegDetectRun(LegDetect& state, LegCodes& codes, const LegSliceRecord* slices, size_t step, int64_t count) {
  if (!state.on || state.finished) return;
  count = std::min<int64_t>(count, int64_t(codes.size()) - state.next);
  if (count <= 0) return;
  LegDetect d = state;
  const SideBits bits{codes.data(), d.side};
  const int64_t L = d.level;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t k = d.next + i;
    const LegSliceRecord& r = slices[size_t(i) * step];
    // Detection: an adaptive threshold over the slices' peak-to-peak values.
    bits.Set(k, false);
    const int64_t amp = d.side == 0 ? r.leftMean : r.rightMean;
    const int64_t pp = d.side == 0 ? r.leftPP : r.rightPP;
    d.sum += amp - d.ring[d.ringNext];
    d.ring[d.ringNext] = amp;
    d.ringNext = (d.ringNext + 1) % 50;
    ++d.filled;
    int64_t base = d.filled <= 50 ? 0 : d.sum / 50;
    base = std::min(base, 5 * L);
    if (d.run == 0) d.base0 = base, d.t0 = d.t;
    const int64_t threshold = d.base0 + (d.run == 0 ? 6 : 2) * d.t0;
    if (pp >= threshold) {
      bits.Set(k, true);
      ++d.run;
      d.t = (amp / 2 + L) / 2;
    } else {
      if (d.run < 2 && k > 0) bits.Set(k - 1, false);  // a single slice is no movement
      d.run = 0;
      d.t = (d.t + L + amp) / 3;
    }
    d.t = std::min(d.t, 4 * L);
    if (d.filled > 50) d.filled = 51;
    if (k > 0) JoinSlice(d, bits, k - 1);
  }
  d.next += count;
  state = d;
}

void LegDetectFinish(LegDetect& d, LegCodes& codes) {
  if (!d.on || d.finished) return;
  if (d.next > 0) JoinSlice(d, SideBits{codes.data(), d.side}, d.next - 1);
  d.finished = true;
}

int32_t PlmDetectSide(RespEngineState& s, int32_t side, int32_t channel) {
  LegDetect d;
  LegDetectStart(d, s, side, channel);
  if (!d.on) return 0;
  LegDetectRun(d, s.sliceCodes, s.sliceBlock.data(), 1, int64_t(s.sliceBlock.size()));
  LegDetectFinish(d, s.sliceCodes);
  return 0;
}

int32_t PlmWriteEvents(RespEngineState& s, RespPort& resp) {
  const LegCodes& codes = s.sliceCodes;
  const int64_t minSlices = s.cond.legMinDuration / kSliceMs, maxSlices = s.cond.legMaxDuration / kSliceMs;
  // The movements led by the left leg are written first, then those led by the right: one pass
  // finds both, and the right's wait in a short list (a movement is at least one slice and a
  // gap, so a night holds at most half its slices of them).
  struct Lead {
    bool open = false;
    int32_t code = 0;
    int64_t start = 0;
  } leads[2];
  struct Movement {
    int32_t start, end, code;
  };
  std::vector<Movement> right;
  bool listed = true;
  for (int64_t k = 0; k < int64_t(codes.size()); ++k) {
    for (int32_t lead = 0; lead < 2; ++lead) {
      Lead& l = leads[lead];
      const int32_t other = 1 - lead;
      if (!l.open) {
        if (Detected(codes, k, lead))
          l.open = true, l.start = k, l.code = Detected(codes, k, other) ? 0x300 : lead == 0 ? 0x100 : 0x200;
      } else if (Detected(codes, k, lead)) {
        if (Detected(codes, k, other)) l.code = 0x300;
      } else {
        const int64_t end = k - 1, length = end - l.start + 1;
        if (minSlices <= length && length <= maxSlices) {
          if (lead == 0) {
            resp.SetPLMsContData(5, int32_t(l.start), int32_t(end), l.code);
          } else if (listed) {
            try {
              right.push_back({int32_t(l.start), int32_t(end), l.code});
            } catch (const std::bad_alloc&) {
              listed = false;
            }
          }
        }
        l.open = false, l.code = 0, l.start = 0;
      }
    }
  }
  if (listed) {
    for (const Movement& m : right) resp.SetPLMsContData(5, m.start, m.end, m.code);
  } else {
    // Without the memory for the list, a second pass for the right leg.
    Lead l;
    for (int64_t k = 0; k < int64_t(codes.size()); ++k) {
      if (!l.open) {
        if (Detected(codes, k, 1)) l.open = true, l.start = k, l.code = Detected(codes, k, 0) ? 0x300 : 0x200;
      } else if (Detected(codes, k, 1)) {
        if (Detected(codes, k, 0)) l.code = 0x300;
      } else {
        const int64_t end = k - 1, length = end - l.start + 1;
        if (minSlices <= length && length <= maxSlices) resp.SetPLMsContData(5, int32_t(l.start), int32_t(end), l.code);
        l.open = false, l.code = 0, l.start = 0;
      }
    }
  }
  resp.CheckAutoPLMsDuration(s.cond.legMinDuration, s.cond.legMaxDuration, s.cond.legLCombineInterval);
  return 0;
}

}  // namespace airscan
