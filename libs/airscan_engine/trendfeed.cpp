// The trend traces' share of each fed page: the scoring record reduces the samples of every
// trace's source channel to the trace's points (one per its point time), and makes the Resp
// Correlate points from the chest and abdomen pages once the page is complete. The record keeps
// the points, the trend graphs draw them and the trend file stores them.
#include <algorithm>

#include "libs/airscan_engine/engine.h"

namespace airscan {

namespace {

enum TraceKind : int16_t { BIOSIGNAL = 1, SAO2 = 4, POSITION = 5, RESPCORRELATE = 7, HR = 8, DSA = 9, CPAP = 10 };

// The kinds whose points the record reduces from one channel's page.
bool Divided(int16_t kind, bool dsa) {
  return kind == BIOSIGNAL || kind == SAO2 || kind == POSITION || kind == HR || kind == CPAP || (kind == DSA && dsa);
}

int32_t Used(const RespEngineState& s) { return std::clamp<int32_t>(s.traceCount, 0, kTrendTraces); }

}  // namespace

void Engine::TrendPage(int32_t channel, const int16_t* samples, int32_t count) {
  for (int32_t k = 0; k < Used(s_); ++k) {
    const TrendTraceUse& t = s_.traces[size_t(k)];
    if (Divided(t.kind, s_.dsaTrend != 0) && t.channel == channel)
      ports_.resp->MakeTrendDivData(k, s_.trendEpochOffset, samples, count);
    if (t.kind != RESPCORRELATE) continue;
    for (int32_t source = 0; source < 2; ++source)
      if (t.effort[source] == channel) ports_.resp->SetTrendRespEffortData(k, source, samples, count);
  }
}

void Engine::TrendPageDone() {
  for (int32_t k = 0; k < Used(s_); ++k)
    if (s_.traces[size_t(k)].kind == RESPCORRELATE) ports_.resp->MakeTrendDivDataEx(k, s_.trendEpochOffset);
}

}  // namespace airscan
