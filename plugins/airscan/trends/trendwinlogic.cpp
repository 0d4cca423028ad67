#include "plugins/airscan/trends/trendwinlogic.h"

#include <algorithm>

#include "platform/mbcs.h"

namespace airscan_plug {

TrendPlace FactoryTrendPlace(int workWidth, int captionHeight) {
  constexpr int kStagerX = 100, kStagerY = 50, kWidth = 500, kHeight = 600, kGap = 8;
  if (kStagerX + 2 * kWidth + kGap <= workWidth) return {kStagerX + kWidth + kGap, kStagerY, kWidth, kHeight};
  const int step = std::max(captionHeight, 0) + kGap;
  return {kStagerX + step, kStagerY + step, kWidth, kHeight};
}

TrendBox TrendScrollBox(int w, int h, int fontHeight) { return {2, h - fontHeight - 3, w - 4, fontHeight}; }

TrendBox TrendTraceBox(int k, int used, int w, int h, int fontHeight) {
  if (used <= 0) return {};
  const int span = h - fontHeight - 4;
  return {2, k * span / used + 2, w - 4, span / used - 2};
}

TraceWindowKind TraceWindowOf(int16_t mode, bool dsaEnabled) {
  switch (mode) {
    case TRACE_BIOSIGNAL:
    case TRACE_SAO2:
    case TRACE_POSITION:
    case TRACE_RESPCORRELATE:
    case TRACE_HR:
    case TRACE_CPAP: return TraceWindowKind::BioGraph;
    case TRACE_HYPNOGRAM: return TraceWindowKind::Hypnogram;
    case TRACE_RESPIRATION: return TraceWindowKind::RespGraph;
    case TRACE_PLMS: return TraceWindowKind::PlmGraph;
    case TRACE_DSA: return dsaEnabled ? TraceWindowKind::DsaGraph : TraceWindowKind::NoTrend;
    default: return TraceWindowKind::Static;
  }
}

bool TraceFollows(int16_t mode, bool dsaEnabled) {
  const TraceWindowKind k = TraceWindowOf(mode, dsaEnabled);
  return k != TraceWindowKind::Static && k != TraceWindowKind::NoTrend;
}

const std::vector<ReportPieceSpec>& ReportTextPlan() {
  using K = ReportPieceKind;
  static const std::vector<ReportPieceSpec> plan = {
      {K::Resp, 0, 2, false},  {K::Resp, 1, 2, false},  {K::Resp, 5, 2, false},
      {K::Index, 0, 2, true},  {K::Index, 1, 2, false}, {K::Index, 5, 2, false},
      {K::Arousal, 0, 1, true}, {K::Oxygen, 0, 1, true}, {K::SaO2, 0, 1, false},
      {K::PLMs, 0, 1, true},
  };
  return plan;
}

std::string AssembleReportText(const std::vector<ReportPiece>& pieces, size_t cap) {
  const std::vector<ReportPieceSpec>& plan = ReportTextPlan();
  std::string out;
  for (size_t i = 0; i < plan.size() && i < pieces.size(); ++i) {
    if (pieces[i].lines <= 0 && !plan[i].always) continue;
    out += pieces[i].text;
    for (int b = 0; b < plan[i].breaks; ++b) out += "\r\n";
  }
  if (cap && out.size() > cap - 1) out.resize(plat::BoundedLength932(out.c_str(), cap - 1));
  return out;
}

}  // namespace airscan_plug
