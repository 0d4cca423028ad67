// Leg movements: an adaptive threshold on each leg's 200-ms slices, the detections cleaned by
// length and joined across short gaps, then written as left, right and bilateral events.
#include <algorithm>
#include <new>
#include <vector>

#include "libs/airscan_engine/detect.h"

namespace airscan {

namespace {

constexpr int32_t kSliceMs = 200;

void SetCode(LegSliceRecord& r, int32_t side, uint16_t code) { SetLegCode(r, side, code); }
bool Detected(const LegSliceRecord& r, int32_t side) { return (LegCode(r, side) & 0x0F) != 0; }

}  // namespace

int32_t PlmDetectSide(RespEngineState& s, int32_t side, int32_t channel) {
  if (channel < 0 || channel >= s.channelCount || channel >= kMaxChannels) return 0;
  const RespAnalyChannel& c = s.channels[size_t(channel)];
  // The leg level has no A/D value without a calibration: the side is skipped.
  if (c.calEU == 0 || c.calVU == 0) return 0;
  std::vector<LegSliceRecord>& slices = s.sliceBlock;
  const int64_t level = int64_t(side == 0 ? s.legLevel1 : s.legLevel2) * c.calVU / c.calEU;
  const int64_t L = std::clamp<int64_t>(level, INT32_MIN / 8, INT32_MAX / 8);
  // Length and joining, slice by slice: a slice's code is final once the detection has taken
  // in the slice after it (which may clear it), and the joining writes only slices up to the
  // one it is given, so it follows the detection one slice behind in the same pass.
  const int64_t minSlices = s.cond.legMinDuration / kSliceMs, maxSlices = s.cond.legMaxDuration / kSliceMs;
  const int64_t join = s.cond.legLCombineInterval / kSliceMs;
  enum { IDLE, EVENT, GAP } state = IDLE;
  int64_t start = 0, end = 0, gap = 0;
  auto joinSlice = [&](int64_t k) {
    const bool det = Detected(slices[size_t(k)], side);
    switch (state) {
      case IDLE:
        if (det) start = end = k, state = EVENT;
        break;
      case EVENT:
        if (det) end = k;
        else gap = 1, end = k - 1, state = GAP;
        break;
      case GAP:
        if (!det) {
          ++gap;
        } else if (gap > join) {
          const int64_t length = end - start + 1;
          if (length > maxSlices || length < minSlices)
            for (int64_t j = start; j <= end; ++j) SetCode(slices[size_t(j)], side, 0);
          start = end = k, state = EVENT;
        } else {
          for (int64_t j = start; j <= k; ++j) SetCode(slices[size_t(j)], side, 0x101);
          end = k, state = EVENT;
        }
        break;
    }
  };
  // Detection: an adaptive threshold over the slices' peak-to-peak values.
  int64_t ring[50] = {};
  int32_t next = 0, filled = 0;
  int64_t sum = 0, t = L, base0 = 0, t0 = 0;
  int32_t run = 0;
  for (size_t k = 0; k < slices.size(); ++k) {
    LegSliceRecord& r = slices[k];
    SetCode(r, side, 0);
    const int64_t amp = side == 0 ? r.leftMean : r.rightMean;
    const int64_t pp = side == 0 ? r.leftPP : r.rightPP;
    sum += amp - ring[next];
    ring[next] = amp;
    next = (next + 1) % 50;
    ++filled;
    int64_t base = filled <= 50 ? 0 : sum / 50;
    base = std::min(base, 5 * L);
    if (run == 0) base0 = base, t0 = t;
    const int64_t threshold = base0 + (run == 0 ? 6 : 2) * t0;
    if (pp >= threshold) {
      SetCode(r, side, 0x101);
      ++run;
      t = (amp / 2 + L) / 2;
    } else {
      if (run < 2 && k > 0) SetCode(slices[k - 1], side, 0);  // a single slice is no movement
      run = 0;
      t = (t + L + amp) / 3;
    }
    t = std::min(t, 4 * L);
    if (filled > 50) filled = 51;
    if (k > 0) joinSlice(int64_t(k) - 1);
  }
  if (!slices.empty()) joinSlice(int64_t(slices.size()) - 1);
  return 0;
}

int32_t PlmWriteEvents(RespEngineState& s, RespPort& resp) {
  const std::vector<LegSliceRecord>& slices = s.sliceBlock;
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
  for (int64_t k = 0; k < int64_t(slices.size()); ++k) {
    const LegSliceRecord& r = slices[size_t(k)];
    for (int32_t lead = 0; lead < 2; ++lead) {
      Lead& l = leads[lead];
      const int32_t other = 1 - lead;
      if (!l.open) {
        if (Detected(r, lead))
          l.open = true, l.start = k, l.code = Detected(r, other) ? 0x300 : lead == 0 ? 0x100 : 0x200;
      } else if (Detected(r, lead)) {
        if (Detected(r, other)) l.code = 0x300;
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
    for (int64_t k = 0; k < int64_t(slices.size()); ++k) {
      const LegSliceRecord& r = slices[size_t(k)];
      if (!l.open) {
        if (Detected(r, 1)) l.open = true, l.start = k, l.code = Detected(r, 0) ? 0x300 : 0x200;
      } else if (Detected(r, 1)) {
        if (Detected(r, 0)) l.code = 0x300;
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
