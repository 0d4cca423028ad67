// The hypnogram's picture as numbers: axis, ticks, rows, bars, transitions, marks, cursor,
// clicks, scrolling and the range menu.
#include "hypgraph_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/seams.h"
#include "platform/rows.h"

namespace sleepchart {
namespace {

int32_t Seconds(const HypInfo& r) { return r.epochSeconds > 0 ? r.epochSeconds : kDefaultEpochSeconds; }

// The epochs a scan may read: the buffer's slots bound every count.
int32_t ScanCount(const HypInfo& r, bool pre) {
  const int32_t n = pre ? r.preStageCount : r.epochCount;
  return r.stageBuffer ? std::min(n, r.slots) : 0;
}

int16_t SourceStage(const HypInfo& r, bool pre, int32_t e) {
  const HypStageRec& s = r.stageBuffer[e];
  return pre ? s.preStage : s.stageCopy;
}
uint16_t SourceTopics(const HypInfo& r, bool pre, int32_t e) {
  const HypStageRec& s = r.stageBuffer[e];
  return pre ? s.preTopics : s.topics;
}
int16_t TypeOf(const HypInfo& r, int stage) { return stage >= 1 && stage <= kStages ? r.stages[stage - 1].type : 0; }

void MinuteLabel(const HypInfo& r, int64_t t, char* out) {
  int64_t hour = t / 3600;
  const int minute = int((t % 3600) / 60);
  if (r.timeMode != 0 && hour == 0) {
    std::snprintf(out, sizeof(HypTick::label), "%i", minute);
    return;
  }
  if (r.timeMode == 0 && hour >= 24) hour %= 24;
  std::snprintf(out, sizeof(HypTick::label), "%i:%02i", int(hour), minute);
}

}  // namespace

int32_t ViewSpan(const HypInfo& r) {
  if (r.viewEpochs > 0) return r.viewEpochs;
  return r.epochCount > 0 ? r.epochCount : 1;
}

int32_t CursorSpan(const HypInfo& r) { return ViewSpan(r); }

int32_t WholeSpan(const HypInfo& r) { return std::max({r.epochCount, r.recordEpochs, int32_t(1)}); }

std::vector<HypTick> TimeTicks(const HypInfo& r, const HypAxis& axis, int32_t xMin, int32_t xEnd) {
  std::vector<HypTick> ticks;
  const int64_t et = Seconds(r);
  const int64_t span = et * axis.epochs;
  const int64_t c0 =
      r.timeMode == 0 ? int64_t(r.startTime[3]) * 3600 + int64_t(r.startTime[4]) * 60 + r.startTime[5] : 0;
  const int64_t v = int64_t(axis.start) * et;
  const int64_t s = c0 + r.report.item1 + v;
  auto xAt = [&](int64_t offsetSeconds) {
    return int32_t(axis.left + (offsetSeconds / et) * axis.width / std::max(axis.epochs, 1));
  };
  // false once the run has reached the right end
  auto add = [&](int32_t x, const char* label) {
    if (x >= xEnd) return false;
    if (x < xMin) return true;
    HypTick t{x, {}};
    std::snprintf(t.label, sizeof t.label, "%s", label);
    ticks.push_back(t);
    return true;
  };
  // Up to an hour, minutes are ticked; up to 3 hours, every 5 minutes labelled every 15, so
  // that a view of a little over an hour (the part epoch at a recording's end) still reads by
  // its minutes and not by a single hour label.
  if (span < 10800) {
    const int64_t step = span < 1800 ? 60 : 300;
    const int every = span < 1800 ? 4 : span <= 3600 ? 10 : 15;
    const int64_t first = s / step * step;
    for (int64_t t = first; t < first + 2 * span; t += step) {
      char label[12] = "";
      if (((t % 3600) / 60) % every == 0) MinuteLabel(r, t, label);
      if (!add(xAt(t - c0 - v), label)) break;
    }
    return ticks;
  }
  const bool hourly = span < 129600;
  const int64_t step = hourly ? 3600 : 21600;
  int64_t c = hourly ? s / 3600 + 1 : (s / 3600 / 6 + 1) * 6;
  for (int64_t o = c * 3600 - s; o < 2 * span; o += step, c += hourly ? 1 : 6) {
    char label[12];
    std::snprintf(label, sizeof label, "%i", int(r.timeMode == 0 ? c % 24 : c));
    if (!add(xAt(o), label)) break;
  }
  return ticks;
}

int32_t StageRowY(const HypFrame& f, int k, const HypInfo& r) {
  return f.rowTop + int32_t(int64_t(r.stages[k].pos) * f.rowHeight / 90);
}

int32_t TopicRowY(const HypFrame& f, int topics, int u) {
  return f.topicBase - f.topicBand + (u + 1) * f.topicBand / (topics + 1);
}

int32_t SmallestRowLabel(int32_t dpi) {
  const int64_t scaled = (int64_t(kSmallestRowLabel) * std::clamp(dpi, 0, 9600) + 48) / 96;
  return std::max<int32_t>(kSmallestRowLabel, int32_t(scaled));
}

int32_t TopicBand(const HypInfo& r, int32_t H, int topics, int32_t lineHeight, int32_t share, int32_t smallest) {
  const int32_t own = std::max<int32_t>(share > 0 ? H / share : 0, 0);
  if (topics <= 0) return own;
  // t rows stand band / (t + 1) apart, and as far from the band's top and from its base.
  // The stages come first: the band grows only while the labelled stage rows above it keep a
  // line apart; a graph too low for both keeps the band's own share.
  int32_t gap = 90;  // the closest two labelled stage positions
  int32_t last = -1, pos[kStages];
  int n = 0;
  for (int k = 0; k < kStages && k < r.maxStage; ++k)
    if (r.stages[k].type != 0) pos[n++] = r.stages[k].pos;
  std::sort(pos, pos + n);
  for (int i = 0; i < n; ++i) {
    if (last >= 0 && pos[i] > last) gap = std::min<int32_t>(gap, pos[i] - last);
    last = pos[i];
  }
  const int32_t full = std::max<int32_t>(lineHeight, 0);
  const int32_t least = std::max<int32_t>(smallest, 1);
  for (const int32_t line : {full, std::min(full, least)}) {
    const int32_t needed = (topics + 1) * line;
    if (needed <= own) return own;
    if (needed <= H / 2 && int64_t(H - needed) * gap / 90 >= line) return needed;
    if (line != full) continue;
    // The topic rows band / (t + 1) apart and the stage rows (H - band) * gap / 90 apart are
    // as far apart as each other at band = H (t + 1) gap / (90 + (t + 1) gap).
    const int64_t weight = int64_t(topics + 1) * gap;
    const int32_t band = std::min<int32_t>(int32_t(int64_t(std::max(H, 0)) * weight / (90 + weight)), H / 2);
    if (band / (topics + 1) >= least && int64_t(H - band) * gap / 90 >= least) return std::max(band, own);
  }
  return own;
}

void BuildScene(const HypInfo& r, const HypFrame& f, HypScene& out) {
  out.transitions.clear();
  out.bars.clear();
  out.marks.clear();
  const bool pre = f.preStages;
  const int32_t count = ScanCount(r, pre);
  const int32_t start = std::max(f.axis.start, 0);
  const int32_t end = std::min<int64_t>(int64_t(f.axis.start) + f.axis.epochs, count);
  const int topics = std::clamp<int>(r.topicEnable, 0, kTopics);
  int32_t rowY[kStages + 1] = {};
  int32_t barH[kStages + 1] = {};
  for (int k = 0; k < kStages; ++k) {
    rowY[k + 1] = StageRowY(f, k, r);
    barH[k + 1] = f.barDen > 0 ? r.stages[k].width * f.barNum / f.barDen : r.stages[k].width;
  }
  int32_t topicY[kTopics];
  for (int u = 0; u < topics; ++u) topicY[u] = TopicRowY(f, topics, u);

  int p = start < count ? SourceStage(r, pre, start) : 0;
  if (p < 1 || p > kStages) p = 1;
  int run = 0;  // stage of the open Type 1 run
  int32_t runStart = 0;
  auto closeRun = [&](int32_t e) {
    if (run) out.bars.push_back({f.axis.X(runStart), rowY[run], f.axis.X(e), rowY[run] + barH[run], r.stages[run - 1].color});
    run = 0;
  };
  for (int32_t e = start; e < end; ++e) {
    const int s = SourceStage(r, pre, e);
    const int type = TypeOf(r, s);
    const int32_t x = f.axis.X(e);
    if (s > 0 && s != p && type == 1) {
      if (x >= f.xMin && x < f.xEnd) out.transitions.push_back({x, rowY[p], rowY[s]});
      p = s;
    }
    if (run != (type == 1 ? s : 0)) {
      closeRun(e);
      if (type == 1) run = s, runStart = e;
    }
    if (type == 2) out.bars.push_back({x, rowY[s], x + 1, rowY[s] + barH[s], r.stages[s - 1].color});
    if (const uint16_t bits = topics ? SourceTopics(r, pre, e) : 0)
      for (int j = 0; j < topics; ++j)
        if (bits & (1u << j)) out.marks.push_back({x, topicY[j] - f.markHalf, x + 1, topicY[j] + f.markHalf, 1});
  }
  closeRun(end > start ? end : start);
  std::stable_sort(out.bars.begin(), out.bars.end(), [](const HypBox& a, const HypBox& b) { return a.color < b.color; });
}

bool SleepPeriodX(const HypInfo& r, const HypAxis& axis, int32_t* xa, int32_t* xb) {
  const int64_t lo = axis.start, hi = int64_t(axis.start) + axis.epochs;
  auto bring = [&](int64_t e) { return e < lo ? lo : (e >= hi ? hi : e); };
  const int64_t a = bring(r.report.sleepOnset), b = bring(r.report.sleepOffset);
  if (a >= b) return false;
  *xa = axis.X(int32_t(a));
  *xb = axis.X(int32_t(b));
  return true;
}

DrawnLayout DrawnHypLayout(const HypInfo& r, int32_t L, int32_t T, int32_t R, int32_t B, int32_t th, int32_t cw,
                           int32_t smallest) {
  DrawnLayout d{};
  const int32_t M = r.leftSpaceChrN * cw;
  const int32_t below = 3 * th / 2;
  const int32_t H = B - T - (th + 2) - below + 1;
  const int32_t W = R - L - M - 1;
  const int32_t G = T + th + 2;
  const int t = std::clamp<int>(r.topicEnable, 0, kTopics);
  HypFrame& f = d.frame;
  // A report shows the whole night, whatever part of it the windows show.
  f.axis = {L + M, W, WholeSpan(r), 0};
  f.rowTop = G;
  // The topic rows take a sixth of the graph, more when their labels would overlap: on a
  // strip too low for a line between all rows, the topic and stage rows share the graph alike,
  // so that no label is drawn smaller than the others need.
  f.topicBand = TopicBand(r, H, t, th, 6, smallest);
  f.rowHeight = t > 0 ? H - f.topicBand : H;
  f.topicBase = G + H;
  f.markHalf = H / ((t + 1) * 6) / 2;
  if (f.markHalf <= 0) f.markHalf = 4;
  f.barNum = th;
  f.barDen = 10;
  f.xMin = L + M;
  f.xEnd = R - 1;
  f.preStages = false;
  d.labelWidth = M;
  d.graphTop = G;
  d.frameBottom = B - below;
  // Three tenths of a line high, as the bar always was, ending a tenth of a line above the
  // frame's top line.
  d.barTop = G - 4 * th / 10;
  d.barBottom = G - th / 10;
  return d;
}

int32_t CursorX(const HypInfo& r, int32_t left, int32_t width) {
  return left + int32_t(double(r.currentEpoch - r.viewStart) * width / CursorSpan(r));
}

int32_t EpochAtX(const HypInfo& r, int32_t x, int32_t left, int32_t width) {
  if (width <= 0) return -1;
  const double e = r.viewStart + std::trunc(double(x - left) * CursorSpan(r) / width);
  if (e < 0) return -1;
  const int32_t count = r.tempScore ? r.preStageCount : r.epochCount;
  const double last = count > 0 ? count - 1 : 0;
  return int32_t(std::min(e, last));
}

bool ReleaseIsClick(uint32_t downTick) { return IsClick(downTick, plat::TickCount()); }

int32_t UpdateScrollMax(HypInfo& r) {
  int32_t max = r.viewEpochs ? r.epochCount - r.viewEpochs : 0;
  if (r.viewEpochs == 0 || max <= 0) {
    max = 0;
    r.viewStart = 0;
  }
  return max;
}

bool ScrollViewStart(HypInfo& r, int code, int32_t position) {
  const int32_t max = std::max(r.viewEpochs ? r.epochCount - r.viewEpochs : 0, 0);
  switch (code) {
    case 0: if (r.viewStart <= 0) return false; r.viewStart -= 1; break;   // SB_LINELEFT
    case 1: r.viewStart += 1; break;                                         // SB_LINERIGHT
    case 2: r.viewStart = std::max(r.viewStart - 30, 0); break;            // SB_PAGELEFT
    case 3: r.viewStart += 30; break;                                        // SB_PAGERIGHT
    case 4: r.viewStart = position; break;                                   // SB_THUMBPOSITION
    default: return false;
  }
  r.viewStart = std::clamp(r.viewStart, 0, max);
  return true;
}

const HypRange kRanges[kRangeCount] = {
    {1199, " TOTAL", 0},       {1200, " 15min", 900},     {1201, " 20min", 1200},    {1202, " 30min", 1800},
    {1203, " 40min", 2400},    {1204, "  1hour", 3600},   {1205, "  2hour", 7200},   {1206, "  3hour", 10800},
    {1207, "  4hour", 14400},  {1208, "  5hour", 18000},  {1209, "  6hour", 21600},  {1210, "  7hour", 25200},
    {1211, "  8hour", 28800},  {1212, "  9hour", 32400},  {1213, " 10hour", 36000},  {1214, " 11hour", 39600},
    {1215, " 12hour", 43200},  {1216, " 13hour", 46800},  {1217, " 14hour", 50400},  {1218, " 16hour", 57600},
    {1219, " 18hour", 64800},  {1220, " 20hour", 72000},  {1221, " 22hour", 79200},  {1222, " 24hour", 86400},
    {1223, " 36hour", 129600}, {1224, " 48hour", 172800}, {1225, " 60hour", 216000}, {1226, " 72hour", 259200},
    {1227, " 84hour", 302400}, {1228, " 96hour", 345600},
};

const HypRange* FindRange(uint16_t id) { return plat::FindRow(kRanges, &HypRange::id, id); }

uint16_t CheckedRange(const HypInfo& r) {
  const int64_t seconds = int64_t(r.viewEpochs) * r.epochSeconds;
  for (const HypRange& range : kRanges)
    if (range.seconds == seconds) return range.id;
  return 0;
}

void ApplyRange(HypInfo& r, const HypRange& range) { r.viewEpochs = range.seconds / Seconds(r); }

}  // namespace sleepchart
