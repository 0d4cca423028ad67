// The sleep report: scored range, sleep onset and offset, TIB, SPT, TST, WASO, awakenings,
// per-stage epochs and latencies, topic counts, REM periods, and the epoch-range (area)
// reports of the stager. Stages play their roles by their score labels and the ScoreMode,
// never by their numbers.
#include <algorithm>
#include <cstring>

#include "record.h"

namespace sleepchart {
namespace {

enum Role : unsigned {
  kWake = 1,
  kSleep = 2,     // ends the sleep latency
  kLatency = 4,   // has a latency of its own
  kNrem = 8,
  kRem = 16,
  kTst = 32,
  kTstNoS1 = 64,
};

struct RoleRow {
  Role role;
  const char* labels[4][9];  // by ScoreMode 0-3
};

const RoleRow kRoles[] = {
    {kWake, {{"W"}, {"W"}, {"W"}, {"W"}}},
    {kSleep,
     {{"1", "2", "3", "4", "R", "S", "A"},
      {"1", "2", "3", "4", "R", "S", "A"},
      {"1", "2", "3", "N", "R", "S", "A"},
      {"I", "Q", "A"}}},
    {kLatency,
     {{"1", "2", "3", "4", "R", "S"}, {"1", "2", "3", "4", "R", "S"}, {"1", "2", "3", "N", "R", "S"}, {"I", "Q", "A"}}},
    {kNrem, {{"1", "2", "3", "4", "A"}, {"1", "2", "3", "4", "A"}, {"1", "2", "3", "N", "A"}, {"I", "Q"}}},
    {kRem, {{"R", "S"}, {"R", "S"}, {"R", "S"}, {"A"}}},
    {kTst,
     {{"1", "2", "3", "4", "R", "S", "A"},
      {"1", "2", "3", "4", "R", "S", "A"},
      {"1", "2", "3", "4", "N", "R", "S", "A"},
      {"I", "Q", "A"}}},
    {kTstNoS1,
     {{"2", "3", "4", "R", "S", "A"},
      {"2", "3", "4", "R", "S", "A"},
      {"2", "3", "4", "N", "R", "S", "A"},
      {"Q", "A"}}},
};

// The roles of every stage code 0-9 (0, not scored, has none).
struct Roles {
  unsigned of[kStages + 1] = {};
  bool any(unsigned role) const {
    for (unsigned r : of)
      if (r & role) return true;
    return false;
  }
};

Roles RolesOf(const HypInfo& r) {
  Roles roles;
  if (r.scoreMode < 0 || r.scoreMode > 3) return roles;
  for (const RoleRow& row : kRoles)
    for (const char* label : row.labels[r.scoreMode])
      if (label)
        if (int k = StageWithScoreLabel(r, label)) roles.of[k] |= row.role;
  return roles;
}

// The last table entry whose score label is label, 0 when none.
int LastStageWithScoreLabel(const HypInfo& r, const char* label) {
  for (int k = kStages; k >= 1; --k)
    if (std::strcmp(r.stages[k - 1].scoreLabel, label) == 0) return k;
  return 0;
}

// Epochs the buffer really holds.
int32_t Held(const HypInfo& r) { return std::clamp(r.epochCount, 0, r.slots); }

struct Classify {
  const HypInfo& r;
  const Roles& roles;
  unsigned of(int32_t e) const {
    const int16_t s = StageAt(r, e);
    return s >= 1 && s <= kStages ? roles.of[s] : 0;
  }
};

int32_t CountIf(const HypInfo& r, int32_t from, int32_t to, bool (*keep)(int16_t, const void*), const void* arg) {
  int32_t n = 0;
  for (int32_t e = std::max(from, 0); e < to && e < Held(r); ++e)
    if (keep(r.stageBuffer[e].stage, arg)) ++n;
  return n;
}

bool IsScored(int16_t s, const void*) { return s != 0; }
bool IsStage(int16_t s, const void* k) { return s == *static_cast<const int*>(k); }
int32_t Scored(const HypInfo& r, int32_t from, int32_t to) { return CountIf(r, from, to, IsScored, nullptr); }
int32_t OfStage(const HypInfo& r, int k, int32_t from, int32_t to) { return CountIf(r, from, to, IsStage, &k); }

// Steps 1 to 12: the range, onset and offset, the times and the counts.
void CalculateNight(HypInfo& r, const Roles& roles) {
  HypReport& p = r.report;
  const Classify is{r, roles};
  const int32_t held = Held(r);
  int32_t first = r.epochCount, end = 0;
  for (int32_t e = 0; e < held; ++e)
    if (r.stageBuffer[e].stage != 0) {
      if (first > e) first = e;
      end = e + 1;
    }
  p.firstEpoch = first, p.endEpoch = end;
  r.loadedEpochs = end - first;

  // The onset search leaves the loaded-epoch count alone: it stays the scored range, which the
  // report texts show as the recording period when the recording's epochs are not known.
  if (p.sleepOnset == 0)
    for (int32_t e = first; e < held; ++e) {
      if (is.of(e) & kSleep) {
        p.sleepOnset = e;
        break;
      }
    }
  if (p.sleepOffset == 0) {
    int32_t e = end - 1;
    while (e >= 1 && (StageAt(r, e) == 0 || (is.of(e) & kWake))) --e;
    p.sleepOffset = end > 0 ? e + 1 : 0;
  }
  if (p.sleepOnset < first) p.sleepOnset = first;
  if (p.sleepOffset > end) p.sleepOffset = end;
  const int32_t onset = p.sleepOnset, offset = p.sleepOffset;

  p.waso = 0;
  if (r.nonScoreSpt) {
    p.tib = Scored(r, first, end);
    p.spt = Scored(r, onset, offset);
  } else {
    p.tib = end - first > 0 ? end - first : r.recordEpochs;
    p.spt = offset - onset;
  }
  // A night without a sleep epoch has no sleep period, not a negative one.
  if (p.spt <= 0) {
    p.spt = 0;
    return;
  }

  for (int32_t e = onset; e < offset; ++e)
    if (is.of(e) & kWake) ++p.waso;
  p.tst = p.tstNoS1 = 0;
  bool inUse = false;
  // Each stage's epochs in the sleep period and in the scored range, counted in one pass each.
  int32_t inSpt[kStages + 1] = {}, inScored[kStages + 1] = {};
  auto countStages = [&](int32_t from, int32_t to, int32_t* counts) {
    for (int32_t e = std::max(from, 0); e < to && e < held; ++e) {
      const int16_t stage = r.stageBuffer[e].stage;
      if (stage >= 1 && stage <= kStages) ++counts[stage];
    }
  };
  countStages(onset, offset, inSpt);
  countStages(first, end, inScored);
  for (int k = 1; k <= kStages; ++k) {
    HYPSTAGEDEF& d = r.stages[k - 1];
    if (d.type == 0) continue;
    inUse = true;
    d.sptEpochs = inSpt[k];
    if (roles.of[k] & kTst) p.tst += d.sptEpochs;
    if (roles.of[k] & kTstNoS1) p.tstNoS1 += d.sptEpochs;
    d.scoredEpochs = inScored[k];
  }
  if (p.tst == 0 && !inUse) p.tst = offset - onset;
  if (p.tstNoS1 == 0 && !inUse) p.tstNoS1 = offset - onset;

  std::fill(std::begin(p.latency), std::end(p.latency), -1);
  for (int32_t e = onset; e < held; ++e) {
    const int16_t s = r.stageBuffer[e].stage;
    if (s >= 1 && s <= kStages && (roles.of[s] & kLatency) && p.latency[s - 1] < 0) p.latency[s - 1] = e - onset;
  }

  std::memset(p.topicCount, 0, sizeof p.topicCount);
  p.nremEpochs = p.remEpochs = 0;
  const int topics = std::clamp<int>(r.topicEnable, 0, kTopics);
  for (int32_t e = onset; e < end && e < held && topics > 0; ++e) {
    const unsigned role = is.of(e);
    const uint16_t bits = r.stageBuffer[e].topics;
    if (role & kNrem) ++p.nremEpochs;
    if (role & kRem) ++p.remEpochs;
    for (int v = 0; v < topics; ++v) {
      if (!(bits >> v & 1)) continue;
      ++p.topicCount[0][v];
      if (role & kNrem) ++p.topicCount[1][v];
      if (role & kRem) ++p.topicCount[2][v];
    }
  }

  p.awakenings = 0;
  for (int32_t e = onset; e < end; ++e)
    if ((is.of(e) & kWake) && (e == onset || !(is.of(e - 1) & kWake))) ++p.awakenings;
}

// Step 13: REM periods. A period starts at a REM epoch, is confirmed by a REM epoch a third
// of RemDetectEpochs or more later, and ends where RemDetectEpochs non-REM epochs follow its
// last REM epoch; periods shorter than three minutes are dropped. A period that was never
// confirmed ends after the same gap, unrecorded: a lone REM epoch must not stay open for hours
// and swallow the non-REM sleep up to the next REM run. A confirmed period still open at the
// sleep offset is kept (it ends there), also one that starts at epoch 0.
void CalculateRemPeriods(HypInfo& r) {
  HypReport& p = r.report;
  if (r.epochSeconds <= 0 || r.scoreMode < 0 || r.scoreMode > 3) return;
  const int rem = LastStageWithScoreLabel(r, r.scoreMode == 3 ? "A" : "R");
  const int s1rem = r.scoreMode == 3 ? 0 : LastStageWithScoreLabel(r, "S");
  if (!rem || !r.stageBuffer) return;
  const int32_t minimum = 180 / r.epochSeconds, detect = r.remDetectEpochs;
  const int32_t onset = p.sleepOnset, stop = std::min(p.sleepOffset, Held(r));

  int32_t count = 0, s = -1, g = -1, f = -1;
  bool confirmed = false;
  auto record = [&](int32_t start, int32_t duration) {
    p.remStart[count] = start;
    p.remDuration[count] = duration;
    ++count;
  };
  for (int32_t e = std::max(onset, 0); e < stop && count < kRemPeriods; ++e) {
    const bool isRem = r.stageBuffer[e].stage == rem;
    if (s < 0) {
      if (isRem) s = e, f = f < 0 ? e : f;
    } else if (!confirmed) {
      if (isRem) {
        g = -1;
        if (e - s >= detect / 3) confirmed = true;
      } else {
        if (g < 0) g = e;
        if (e - g >= detect) s = g = -1;
      }
    } else if (isRem) {
      g = -1;
    } else {
      if (g < 0) g = e;
      if (e - g >= detect) {
        if (g - s >= minimum) record(s, g - s);
        s = g = -1;
        confirmed = false;
      }
    }
  }
  if (s >= 0 && confirmed && count < kRemPeriods) record(s, (g >= 0 ? g : stop) - s);
  for (int32_t i = count; i < kRemPeriods; ++i) p.remStart[i] = p.remDuration[i] = p.remCycle[i] = p.remInterval[i] = 0;
  p.remCount = count;

  int32_t s1 = -1;
  for (int32_t e = std::max(onset, 0); s1rem && e < stop && s1 < 0; ++e)
    if (r.stageBuffer[e].stage == s1rem) s1 = e;
  p.firstS1Rem = s1 < 0 ? 0 : s1;

  if (count == 0) {
    p.remMeanCycle = p.remMeanDuration = 0;
    p.remLatency = (f < 0 ? 0 : f) - onset;
    return;
  }
  p.remLatency = (s1 >= 0 && s1 <= f ? s1 : f) - onset;
  const int64_t seconds = r.epochSeconds;
  p.remMeanCycle = count == 1 ? 0 : int32_t((p.remStart[count - 1] - p.remStart[0]) * seconds / (count - 1));
  int64_t total = 0;
  int32_t previousEnd = onset;
  for (int32_t i = 0; i < count; ++i) {
    total += p.remDuration[i];
    const int32_t periodEnd = p.remStart[i] + p.remDuration[i];
    p.remCycle[i] = periodEnd - previousEnd;
    p.remInterval[i] = p.remStart[i] - previousEnd;
    previousEnd = periodEnd;
  }
  p.remMeanDuration = int32_t(total * seconds / count);
}

// Where a report item keeps its value (index already checked), nullptr for items computed on read.
struct ReportRow {
  int16_t item;
  int16_t count;  // indexes served; kAnyIndex: the index is not read
  bool settable;
  int32_t* (*field)(HypInfo&, int index);
};

constexpr int16_t kAnyIndex = -1;

#define AT(expr) [](HypInfo& r, int i) -> int32_t* { (void)i; return &(expr); }
const ReportRow kReport[] = {
    {1, 1, true, AT(r.report.item1)},
    {2, 2, true, AT(r.report.sleepOnset)},
    {3, kAnyIndex, true, AT(r.report.sleepOffset)},  // callers ask with index 0 or 1 alike
    {4, 1, true, AT(r.report.tib)},
    {5, 1, true, AT(r.report.spt)},
    {6, 1, true, AT(r.report.tst)},
    {7, 1, true, AT(r.report.waso)},
    {8, 1, true, AT(r.report.remLatency)},
    {9, 1, true, AT(r.report.tstNoS1)},
    {10, 1, true, AT(r.remDetectEpochs)},
    {11, 1, true, AT(r.report.remCount)},
    {12, 1, true, AT(r.report.remMeanCycle)},
    {13, 1, true, AT(r.report.remMeanDuration)},
    {14, kRemPeriods, true, AT(r.report.remStart[i])},
    {15, kRemPeriods, true, AT(r.report.remDuration[i])},
    {16, kRemPeriods, true, AT(r.report.remCycle[i])},
    {17, kRemPeriods, true, AT(r.report.remInterval[i])},
    {20, kStages, true, AT(r.stages[i].sptEpochs)},
    {21, kTopics, true, AT(r.report.topicCount[0][i])},
    {22, kStages, false, AT(r.stages[i].sptEpochs)},
    {23, kStages, false, AT(r.stages[i].scoredEpochs)},
    {24, 1, false, AT(r.report.nremEpochs)},
    {25, 1, false, AT(r.report.remEpochs)},
    {26, kTopics, false, AT(r.report.topicCount[1][i])},
    {27, kTopics, false, AT(r.report.topicCount[2][i])},
    {30, 1, false, nullptr},
    {31, 1, false, AT(r.report.awakenings)},
    {32, 1, false, AT(r.report.firstEpoch)},
    {33, 1, false, AT(r.report.endEpoch)},
};
#undef AT

const ReportRow* FindReport(int32_t item, int32_t index) {
  for (const ReportRow& row : kReport)
    if (row.item == item) return row.count == kAnyIndex || (index >= 0 && index < row.count) ? &row : nullptr;
  return nullptr;
}

}  // namespace

void CalculateSleepReport(HypInfo& r) {
  const Roles roles = RolesOf(r);
  if (r.stageBuffer && roles.any(kWake)) CalculateNight(r, roles);
  CalculateRemPeriods(r);
}

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

int32_t WINAPI NSLEEPCHARTCalculateSleepReport(HHYPINFO h, int32_t) {
  if (HypInfo* r = Lock(h)) CalculateSleepReport(*r);
  return 0;
}

int32_t WINAPI NSLEEPCHARTGetStageReport(HHYPINFO h, int32_t index, int32_t item) {
  HypInfo* r = Lock(h);
  const ReportRow* row = FindReport(item, index);
  if (!r || !row) return 0;
  if (item == 2) return index == 1 ? r->report.sleepOnset : r->report.sleepOnset - r->report.firstEpoch;
  if (item == 30) return int32_t(int64_t(r->report.waso) * EpochSeconds(*r));
  return *row->field(*r, index);
}

int32_t WINAPI NSLEEPCHARTSetStageReport(HHYPINFO h, int32_t item, int32_t index, int32_t value) {
  HypInfo* r = Lock(h);
  const ReportRow* row = FindReport(item, index);
  if (!r || !row || !row->settable) return 0;
  HypReport& p = r->report;
  switch (item) {
    case 1:
      // The epoch count is the capacity less the value: a value outside the buffer is refused.
      if (value < 0 || value > r->capacity) return 0;
      r->epochCount = r->capacity - value;
      break;
    case 2:
      if (value >= p.sleepOffset) p.sleepOffset = value + 1;
      break;
    case 3:
      if (value <= 0) p.sleepOnset = 1, p.sleepOffset = 2;
      else if (value <= p.sleepOnset) p.sleepOnset = value - 1;
      if (value <= 0) return 1;
      break;
  }
  *row->field(*r, index) = value;
  return 1;
}

int32_t WINAPI NSLEEPCHARTCalculateAreaSleepReport(HHYPINFO h, int32_t, int32_t area, int32_t first, int32_t last) {
  HypInfo* r = Lock(h);
  if (!r || area < 0 || area >= 8) return 0;
  HypArea& a = r->areas[area];
  a = HypArea{};
  a.first = first, a.last = last;
  if (first < r->report.firstEpoch || last >= r->report.endEpoch || !RolesOf(*r).any(kWake) || !r->stageBuffer)
    return 0;
  a.epochs = r->nonScoreSpt ? Scored(*r, first, last + 1) : last - first + 1;
  if (a.epochs > 0)
    for (int k = 1; k <= kStages; ++k)
      if (r->stages[k - 1].type) a.stageEpochs[k - 1] = OfStage(*r, k, first, last + 1);
  return a.epochs > 0 ? a.epochs : 0;
}

int32_t WINAPI NSLEEPCHARTGetAreaStageReport(HHYPINFO h, int32_t item, int32_t area, int32_t stage) {
  HypInfo* r = Lock(h);
  if (!r || area < 0 || area >= 8) return 0;
  const HypArea& a = r->areas[area];
  switch (item) {
    case 50: return a.epochs;
    case 51: return a.first;
    case 52: return a.last;
    case 53: return stage >= 0 && stage < kStages ? a.stageEpochs[stage] : 0;
  }
  return 0;
}

int32_t WINAPI NSLEEPCHARTGetEnableEpochCount(HHYPINFO h, int32_t, int32_t start, int32_t n) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer || start >= r->epochCount) return -1;
  if (n <= 0) return 0;
  int32_t seen = 0;
  for (int32_t e = std::max(start, 0); e < r->epochCount; ++e)
    if (StageAt(*r, e) != 0 && ++seen == n) return e + 1;
  return 0;
}

}  // extern "C"
