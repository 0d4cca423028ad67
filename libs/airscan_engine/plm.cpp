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

// Length and joining of slice k: its code is final once the detection has taken in the slice
// after it (which may clear it), and the joining writes only slices up to the one it is given,
// so it follows the detection one slice behind.
void JoinSlice(LegDetect& d, LegCodes& codes, int64_t k) {
  enum { IDLE, EVENT, GAP };
  const bool det = Detected(codes, k, d.side);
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
          for (int64_t j = d.start; j <= d.end; ++j) codes.Set(size_t(j), d.side, 0);
        d.start = d.end = k, d.joinState = EVENT;
      } else {
        for (int64_t j = d.start; j <= k; ++j) codes.Set(size_t(j), d.side, 0x101);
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

void LegDetectStep(LegDetect& d, LegCodes& codes, const LegSliceRecord& r) {
  const int64_t k = d.next;
  if (!d.on || d.finished || k >= int64_t(codes.size())) return;
  const int64_t L = d.level;
  // Detection: an adaptive threshold over the slices' peak-to-peak values.
  codes.Set(size_t(k), d.side, 0);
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
    codes.Set(size_t(k), d.side, 0x101);
    ++d.run;
    d.t = (amp / 2 + L) / 2;
  } else {
    if (d.run < 2 && k > 0) codes.Set(size_t(k - 1), d.side, 0);  // a single slice is no movement
    d.run = 0;
    d.t = (d.t + L + amp) / 3;
  }
  d.t = std::min(d.t, 4 * L);
  if (d.filled > 50) d.filled = 51;
  if (k > 0) JoinSlice(d, codes, k - 1);
  ++d.next;
}

void LegDetectFinish(LegDetect& d, LegCodes& codes) {
  if (!d.on || d.finished) return;
  if (d.next > 0) JoinSlice(d, codes, d.next - 1);
  d.finished = true;
}

int32_t PlmDetectSide(RespEngineState& s, int32_t side, int32_t channel) {
  LegDetect d;
  LegDetectStart(d, s, side, channel);
  if (!d.on) return 0;
  for (const LegSliceRecord& r : s.sliceBlock) LegDetectStep(d, s.sliceCodes, r);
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
