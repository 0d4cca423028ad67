#include <algorithm>

#include "platform/textfmt.h"
#include "plugins/airscan/debug/debugwnd.h"

namespace airscan_plug {

namespace {

using plat::fmt::Format;
constexpr auto kTies = plat::fmt::Ties::ToEven;

}  // namespace

std::string RespDebugLine(int32_t i, const RespSecondRecord& rec) {
  const RespSecondRecord r = rec;  // the record is packed: its fields are read from a copy
  auto b = [&r](int k) { return double(r.arousalBases[k]); };
  using namespace airscan;
  std::string s = Format(kTies, "%3i ", {int(i)});
  s += Format(kTies, "%03x ", {int(r.arousalWord)});
  s += Format(kTies, "ST%i[%2i] ", {int(r.stage), int(r.arousalScore)});
  s += Format(kTies, "E%2.2f(%2.2f - %2.2f) ", {b(EDGE_HOLD), b(EDGE_BASE), b(RESERVED_A)});
  s += Format(kTies, "M%2.2f(%2.2f) ", {b(FREQ_HOLD), b(FREQ_BASE)});
  s += Format(kTies, "EMG%2.2f(%2.2f) ", {double(r.emgMean), b(EMG_BASE)});
  s += Format(kTies, "HR%3.1f(%3.1f - %3.1f) ", {r.heartRate * 0.01, r.hrBefore * 0.01, r.hrAhead * 0.01});
  s += Format(kTies, "α%2.1f(%2.1f) ", {b(ALPHA_SMOOTH), b(ALPHA_BASE)});
  s += Format(kTies, "θ%2.1f(%2.1f) ", {b(THETA_SMOOTH), b(THETA_BASE)});
  const float alpha = r.fftAlpha[0] + r.fftAlpha[1], sws = r.fftSws[0] + r.fftSws[1];
  s += Format(kTies, "Pw(%2.2f %2.2f %3.2f) ", {b(TOTAL_BASE) * 0.01, alpha * 0.005, sws * 0.005});
  return s;
}

std::vector<std::string> RespDebugBaselines(const float baseline[4]) {
  std::vector<std::string> out;
  for (int k = 0; k < 4; ++k) out.push_back(Format(kTies, "%4.2f", {double(baseline[k])}));
  return out;
}

std::vector<std::string> RespDebugLines(const RespAnalyInfo& r) {
  std::vector<std::string> out;
  const airscan::RespEngineState& s = r.engine;
  const int64_t count = std::min<int64_t>(s.secondCount, int64_t(s.secondBlock.size()));
  if (count <= 0 || s.sampleRate <= 0 || r.pageStartPoint < 0) return out;
  const int64_t first = r.pageStartPoint / s.sampleRate;
  for (int64_t i = 0; i < r.pageTime && first + i < count; ++i)
    out.push_back(RespDebugLine(int32_t(i), s.secondBlock[size_t(first + i)]));
  return out;
}

}  // namespace airscan_plug
