#include "plugins/airscan/trends/trendwinlogic.h"

#include <algorithm>
#include <cstdint>

#include "platform/mbcs.h"

namespace airscan_plug {

TrendPlace FactoryTrendPlace(int workWidth, int workHeight, int captionHeight, int wantHeight) {
  constexpr int kStagerX = 100, kStagerY = 50, kWidth = 500, kHeight = 600, kGap = 8;
  TrendPlace p{kStagerX + kWidth + kGap, kStagerY, kWidth, kHeight};
  if (kStagerX + 2 * kWidth + kGap > workWidth) {
    const int step = std::max(captionHeight, 0) + kGap;
    p = {kStagerX + step, kStagerY + step, kWidth, kHeight};
  }
  // Taller where the traces want it, down to a gap above the work area's foot.
  p.cy = std::clamp(wantHeight, kHeight, std::max(kHeight, workHeight - p.y - kGap));
  return p;
}

TrendBox TrendScrollBox(int w, int h, int fontHeight) { return {2, h - fontHeight - 3, w - 4, fontHeight}; }

TrendBox TrendTraceBox(int k, int used, int w, int h, int fontHeight) {
  if (used <= 0) return {};
  const int span = h - fontHeight - 4;
  return {2, k * span / used + 2, w - 4, span / used - 2};
}

namespace {
// A row label of the hypnogram reads from about 8 pixels a row: 7-pixel capitals and a pixel
// between them (its labels shrink where rows stand closer than a line, down to 6 pixels).
constexpr int kRowPitch = 8;
// Each box is 2 pixels lower than its pitch: the gap to the next.
constexpr int kGap = 2;
}  // namespace

TraceNeed StageStripNeed(int fontHeight, int stages, int topics) {
  // The hypnogram window's title and time bands are a line and 2 pixels (13 at the least) each,
  // inside its 1-pixel frame. Its stage rows stand like the factory ones, one (stages + 1)th of
  // the graph apart, the topic rows in a band of their own under them.
  const int band = std::max(13, fontHeight + 2);
  const int frame = 2 + 2 * band;
  const int rows = kRowPitch * (std::clamp(stages, 1, 9) + 1) + (topics > 0 ? kRowPitch * (std::min(topics, 16) + 1) : 0);
  return {frame + rows, frame + kRowPitch, true};
}

TraceNeed GraphNeed(int fontHeight) {
  // The frame's border, the title band (a line and a half), the plot and the hour labels.
  const int h = std::max(fontHeight, 1);
  const int bands = 2 + h * 3 / 2 + (h + 1) + 1;
  return {bands + h, bands + h / 2, false};
}

TraceNeed TextTraceNeed(int fontHeight) {
  const int line = std::max(fontHeight, 1) + 6;
  return {line, line, false, true};
}

std::vector<TrendBox> TrendTraceBoxes(const std::vector<TraceNeed>& needs, int w, int h, int fontHeight) {
  const int n = int(needs.size());
  std::vector<TrendBox> boxes;
  if (n == 0) return boxes;
  const int span = h - fontHeight - 4;
  const int share = span / n;  // the even pitch of a trace
  auto wants = [&](const TraceNeed& t) { return t.takes && t.want + kGap > share; };
  int wanting = 0, wanted = 0, kept = 0;
  for (const TraceNeed& t : needs) {
    if (wants(t)) ++wanting, wanted += t.want + kGap;
    else kept += std::max(t.least, 0) + kGap;
  }
  // What the wanting traces may take: all that leaves the others their least.
  const int room = span - kept;
  if (wanting == 0 || wanting == n || room <= wanting * share) {
    for (int k = 0; k < n; ++k) boxes.push_back(TrendTraceBox(k, n, w, h, fontHeight));
    return boxes;
  }
  std::vector<int> pitch(size_t(n), 0);
  int taken = 0;
  for (int k = 0; k < n; ++k)
    if (wants(needs[size_t(k)])) {
      const int want = needs[size_t(k)].want + kGap;
      pitch[size_t(k)] = room >= wanted ? want : std::min(want, room / wanting);
      taken += pitch[size_t(k)];
    }
  // The others share the rest evenly, a trace whose least is more than its share keeping its
  // least, a text its line where its share is more, and the rest shared among the others again.
  std::vector<bool> fixed(size_t(n), false);
  for (int k = 0; k < n; ++k) fixed[size_t(k)] = wants(needs[size_t(k)]);
  for (bool again = true; again;) {
    again = false;
    int rest = span - taken, others = 0;
    for (int k = 0; k < n; ++k) others += !fixed[size_t(k)];
    if (others == 0) break;
    for (int k = 0, j = 0; k < n; ++k)
      if (!fixed[size_t(k)]) {
        pitch[size_t(k)] = (j + 1) * rest / others - j * rest / others;
        ++j;
      }
    // The texts over their line first (that leaves more to the others), then those under
    // their least.
    for (const bool over : {true, false}) {
      for (int k = 0; k < n; ++k) {
        const TraceNeed& t = needs[size_t(k)];
        if (fixed[size_t(k)]) continue;
        const int bound = over ? (t.capped ? std::max(t.want, t.least) + kGap : INT32_MAX) : t.least + kGap;
        if (over ? pitch[size_t(k)] <= bound : pitch[size_t(k)] >= bound) continue;
        fixed[size_t(k)] = again = true;
        pitch[size_t(k)] = bound;
        taken += bound;
      }
      if (again) break;
    }
  }
  for (int k = 0, y = 0; k < n; y += pitch[size_t(k)], ++k) boxes.push_back({2, y + 2, w - 4, pitch[size_t(k)] - kGap});
  return boxes;
}

int TrendClientHeight(const std::vector<TraceNeed>& needs, int fontHeight) {
  // The traces that take height get their want, the others an even share that is the most any
  // of them wants.
  int span = 0, most = 0, others = 0;
  for (const TraceNeed& t : needs) {
    if (t.takes) span += std::max(t.want, t.least) + kGap;
    else most = std::max(most, std::max(t.want, t.least) + kGap), ++others;
  }
  return span + others * most + fontHeight + 4;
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

TraceNeed TraceNeedOf(int16_t mode, bool dsaEnabled, int graphFontHeight, int stages, int topics) {
  switch (TraceWindowOf(mode, dsaEnabled)) {
    case TraceWindowKind::Hypnogram: return StageStripNeed(graphFontHeight, stages, topics);
    case TraceWindowKind::Static:
    case TraceWindowKind::NoTrend: return TextTraceNeed(graphFontHeight);
    default: return GraphNeed(graphFontHeight);
  }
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
