// The bio and spectrum trend graphs' numbers and texts, and the distribution tables.
#include "biotexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "libs/breathkit/events/lists.h"
#include "platform/movable.h"
#include "libs/breathkit/figures/reportwork.h"
#include "graphview.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::view {

using fmt::Format;

// The unit follows the slot's mode; the channel's own source text stands in as the unit for bio
// signals and for the belt sum.
std::string TrendUnit(const RespTrendSlot& s) {
  // Bounding the length by the array size keeps the read inside sourceText1 when no terminator
  // fits in it.
  const std::string channel(s.sourceText1, strnlen(s.sourceText1, sizeof s.sourceText1));
  switch (s.mode) {
    case RESPTRACE_SAO2: return "%";
    case RESPTRACE_CPAP: return "cm";
    case RESPTRACE_HR: return "bpm";
    case RESPTRACE_BIOSIGNAL: return channel;
    case RESPTRACE_RESPCORRELATE:
      // 0 the sum of the two belts, 1 the effort index, 2 and 3 the regression and correlation
      // coefficients in thousandths, shown at a hundredth.
      if (s.analyType == 0) return channel;
      if (s.analyType == 1) return "index";
      if (s.analyType == 2 || s.analyType == 3) return "coef. x10";
      return "";
    default: return "";
  }
}

// Physical units per raw step of the slot's first source. A zero span on either side gives 0
// instead of a division, and PhysicalValue then returns physMin whatever the raw point is, or 0
// for an amplitude trace.
double TrendRatio(const RespTrendSlot& s) {
  const RespTrendSource& m = s.sources[0];
  if (m.physSpan == 0 || m.digSpan == 0) return 0.0;
  return double(m.physSpan) / double(m.digSpan);
}

double PhysicalValue(const RespTrendSlot& s, int32_t raw) {
  // Heart rate is stored in hundredths and bypasses the source calibration: raw 7250 is 72.5 bpm.
  if (s.mode == RESPTRACE_HR) return raw * 0.01;
  const double ratio = TrendRatio(s);
  // Amplitudes have no zero offset, so they take the ratio alone. The condition must stay the same
  // as the one in AmplitudeTrace.
  if (s.mode == RESPTRACE_BIOSIGNAL && (s.analyType == 3 || s.analyType == 6)) return raw * ratio;
  // With digMin 0, digSpan 1000, physMin -50 and physSpan 100, raw 700 gives 700 * 0.1 - 50 = 20.
  return (double(raw) - s.sources[0].digMin) * ratio + s.sources[0].physMin;
}

// The inverse of PhysicalValue's linear case at physical 0. With digMin 0, digSpan 1000, physMin
// -50 and physSpan 100 it gives 0 - 1000 * -50 / 100 = 500. A zero physSpan cannot be divided by,
// so digMin is returned.
int16_t RawOfZero(const RespTrendSlot& s) {
  const RespTrendSource& m = s.sources[0];
  if (m.physSpan == 0) return int16_t(m.digMin);
  return int16_t(int64_t(m.digMin) - int64_t(m.digSpan) * m.physMin / m.physSpan);
}

// Turns two selected seconds, in either order, into a run of points. With 500 ms a point, seconds
// 20 and 10 start at point 10 * 1000 / 500 = 20. A start outside the points in use returns the
// default span.
PointSpan SelectionPoints(int32_t selStart, int32_t selEnd, int32_t divTime, int64_t pointsInUse) {
  PointSpan p;
  if (divTime <= 0 || pointsInUse <= 0) return p;
  const int64_t from = std::min(selStart, selEnd);
  const int64_t first = from * 1000 / divTime;
  if (first < 0 || first >= pointsInUse) return p;
  // The +1 counts the last selected second too: seconds 10 to 20 are 11 seconds, or 22 points at
  // 500 ms. The next lines trim the run to the points left after first.
  const int64_t n = (std::llabs(int64_t(selEnd) - selStart) + 1) * 1000 / divTime;
  p.first = first;
  p.count = std::min(n, pointsInUse - first);
  return p;
}

// Pixels above the plot's lower edge: 95 on a scale of 80 to 100 in a plot 200 high gives 15 * 200
// / 20 = 150. Values off the scale are clamped to the edges, and an empty scale gives 0.
int32_t ValueHeight(double v, int32_t minScale, int32_t maxScale, int32_t plotHeight) {
  if (maxScale == minScale || plotHeight <= 0) return 0;
  const double h = std::trunc((v - minScale) * plotHeight / (double(maxScale) - minScale));
  return int32_t(std::clamp(h, 0.0, double(plotHeight)));
}

// Label at k quarters of the scale. Small scales get one decimal, so 80 to 100 at k = 1 reads
// 85.0; the others are cut to whole numbers, so 0 to 250 at k = 1 reads 62.
std::string QuarterLabel(int32_t minScale, int32_t maxScale, int k) {
  const int64_t span = int64_t(maxScale) - minScale;
  if (minScale < 100 && span < 200) return Format("%3.1f ", {minScale + double(span) * k / 4.0});
  return Format("%i ", {int32_t(minScale + span * k / 4)});
}

// Spans the lows of the position levels, widened on both sides by the largest high. Lows of 0 and
// 300 with a largest high of 50 and a ratio of 0.1 give -5 to 35. The ratio is applied without the
// calibration's offset.
bool PositionScale(const RespTrendSlot& s, int32_t* minScale, int32_t* maxScale) {
  // The count is capped at 8 before it indexes the level arrays; without levels the outputs stay
  // untouched.
  const int n = std::clamp<int>(s.levelCount, 0, 8);
  if (n == 0) return false;
  int32_t lowMax = -32767, lowMin = 32767, highMax = 0;
  for (int i = 0; i < n; ++i) {
    lowMax = std::max(lowMax, s.levelLow[i]);
    lowMin = std::min(lowMin, s.levelLow[i]);
    highMax = std::max(highMax, s.levelHigh[i]);
  }
  const double ratio = TrendRatio(s);
  *minScale = int32_t(std::trunc((double(lowMin) - highMax) * ratio));
  *maxScale = int32_t(std::trunc((double(lowMax) + highMax) * ratio));
  return true;
}

// Builds the scale from the points themselves, with one unit of room on both sides. Physical
// values from 1.2 to 4.6 round outward to 1 and 5, so the scale is 0 to 6 and the codes are 1 to
// 5.
bool PositionCodeScale(const RespTrendSlot& s, const int16_t* points, int64_t n, int32_t* minScale,
                       int32_t* maxScale, std::vector<int32_t>* codes) {
  codes->clear();
  if (!points || n <= 0) return false;
  int16_t low = points[0], high = points[0];
  for (int64_t i = 1; i < n; ++i) low = std::min(low, points[i]), high = std::max(high, points[i]);
  const double a = PhysicalValue(s, low), b = PhysicalValue(s, high);
  // A calibration with a negative ratio turns the lowest raw point into the highest value, so the
  // two ends are ordered again here.
  const double first = std::floor(std::min(a, b)), last = std::ceil(std::max(a, b));
  // This check has to come before the casts below, which would be undefined for values beyond
  // int32.
  if (last - first > 1e6) return false;  // no codes: a calibration far from the points
  *minScale = int32_t(first) - 1;
  *maxScale = int32_t(last) + 1;
  // A difference below 8 means at most 8 codes; a wider range keeps its scale but leaves the list
  // empty.
  if (last - first < 8)
    for (int32_t c = int32_t(first); c <= int32_t(last); ++c) codes->push_back(c);
  return true;
}

bool AmplitudeTrace(const RespTrendSlot& s) {
  return s.mode == RESPTRACE_BIOSIGNAL && (s.analyType == 3 || s.analyType == 6);
}

// Gathers the values that fall on one pixel column as a sum and a count. Only the last column is
// compared, so callers must add points in x order; an x that comes back later would open a second
// column.
void AddToColumn(std::vector<TraceColumn>& columns, int32_t x, double v) {
  if (!columns.empty() && columns.back().x == x) {
    columns.back().sum += v;
    ++columns.back().count;
  } else {
    columns.push_back(TraceColumn{x, v, 1});
  }
}

std::vector<HourMark> BioHourMarks(const RESPINFO& r, int32_t plotWidth) {
  std::vector<HourMark> marks;
  const int32_t minutes = r.viewMinutes;
  if (plotWidth <= 0 || minutes <= 0) return marks;
  int64_t t0 = r.viewStart;
  // Without timeMode viewStart counts from the recording start, so the start's time of day is
  // added to put the marks on round clock times.
  if (!r.timeMode) t0 += int64_t(r.startTime[3]) * 3600 + r.startTime[4] * 60 + r.startTime[5];
  // Seconds between marks: the graphs' common ticks, at the hypnogram strip's times in a short
  // view.
  const int64_t step = TickSeconds(minutes);
  // The first mark lies strictly after the view start. With a step of 3600 and a start at 81000
  // (22:30), 81000 / 3600 + 1 = 23, so it falls at 82800 (23:00).
  for (int64_t t = (t0 / step + 1) * step;; t += step) {
    // The distance is cut to whole minutes before scaling: 30 minutes into a 480-minute view 960
    // wide is x = 60. A mark exactly on the right edge is still kept.
    const int64_t x = (t - t0) / 60 * plotWidth / minutes;
    if (x > plotWidth) break;
    const int64_t hour = t / 3600;
    // Hours wrap at 24 without timeMode; with it they keep counting upwards.
    marks.push_back({int32_t(x), int32_t(r.timeMode ? hour : hour % 24), int32_t(t / 60 % 60)});
  }
  return marks;
}

// Expands a stage per epoch into a stage per second, so that a second can index the table
// directly. Entries without a known stage stay 0, for which StageLetter gives an empty text.
std::vector<uint16_t> SecondStages(const RESPINFO& r, int32_t epochs, uint32_t (*stageOf)(void*, int32_t),
                                   void* ctx) {
  std::vector<uint16_t> table;
  const int32_t len = r.epochTime;
  if (len <= 0 || epochs < 0) return table;
  const int32_t known = epochs;
  // When the epochs end before the sleep period does, the table is lengthened past it. With 100
  // epochs of 30 s and a sleep end at 3600, 3600 / 30 + 10 = 130 epochs, or 3900 entries.
  if (int64_t(epochs) * len < r.sleepEndSecond) epochs = r.sleepEndSecond / len + 10;
  if (epochs <= 0) return table;
  table.assign(size_t(epochs) * size_t(len), 0);
  // The callback is asked about the original epochs alone; the added ones keep their 0.
  for (int32_t e = 0; e < known && stageOf; ++e) {
    const uint16_t st = uint16_t(stageOf(ctx, e) & 0xFFFF);
    std::fill(table.begin() + int64_t(e) * len, table.begin() + int64_t(e + 1) * len, st);
  }
  return table;
}

const char* StageLetter(uint16_t stage) {
  static const char* const kLetters[] = {"W", "R", "1", "2", "3", "4", "MT", "1R", "AD"};
  // Stages count from 1, hence the -1; 0 and values above 9 give an empty text.
  return stage >= 1 && stage <= 9 ? kLetters[stage - 1] : "";
}

// The menu's lower limits, with a finer step near zero: -2500 to -1500 by 500, -1000 to -150 by
// 50, -100 to 90 by 10, then from 100 by 50. The 0 for an index out of range is also the value of
// entry 31, so it does not signal an error.
int32_t MinScaleEntry(int i) {
  if (i < 0 || i >= kScaleEntries) return 0;
  if (i < 3) return -2500 + 500 * i;
  if (i < 21) return -1000 + 50 * (i - 3);
  if (i < 41) return -100 + 10 * (i - 21);
  return 100 + 50 * (i - 41);
}

// Like MinScaleEntry, but it starts at -1000 and ends in steps of 500 from 1000. The same index
// therefore gives different values: entry 18 is -100 here and -250 there.
int32_t MaxScaleEntry(int i) {
  if (i < 0 || i >= kScaleEntries) return 0;
  if (i < 18) return -1000 + 50 * i;
  if (i < 38) return -100 + 10 * (i - 18);
  if (i < 56) return 100 + 50 * (i - 38);
  return 1000 + 500 * (i - 56);
}

// Steps of 10 up to 90, of 100 up to 900, then of 500 from 1000.
int32_t PowerEntry(int i) {
  if (i < 0 || i >= kPowerEntries) return 0;
  if (i < 9) return 10 + 10 * i;
  if (i < 18) return 100 + 100 * (i - 9);
  return 1000 + 500 * (i - 18);
}

int32_t FreqEntry(int i) { return i >= 0 && i < kFreqEntries ? 10 + 5 * i : 0; }

namespace {

bool SlotOk(int slot) { return slot >= 0 && slot < RESPTREND_SLOTS; }

// View time, colour and the scale entries: what the bio and the spectrum graph share.
bool SharedCommand(RESPINFO& r, RespTrendSlot& s, uint32_t id, BioEffect& e) {
  if (const Choice* c = ViewTimeChoices().Find(id)) {
    r.viewMinutes = c->value;
    e = {true, false, 0, RVWN_VIEWTIME, false};
    return true;
  }
  if (id >= 1300 && id <= 1303) {
    s.bioColor = int32_t(id - 1300);
    e = {true, true, 0, 0, false};
    return true;
  }
  if (id == 1154) {
    e = {true, false, -1, 0, true};
    return true;
  }
  return false;
}

// A scale entry of a menu (first + index): the field takes the entry's value, the graph redraws.
template <class T>
bool ScaleEntry(uint32_t id, uint32_t first, int entries, T& field, int32_t (*value)(int), BioEffect& e) {
  // The id's distance from first is the entry's index, so menu order and value table must agree.
  // In the bio graph 3201 is maximum entry 0, or -1000; in the spectrum graph, whose range starts
  // at 3200, it is power entry 1, or 20.
  if (id < first || id >= first + uint32_t(entries)) return false;
  field = value(int(id - first));
  e = {true, true, 0, 0, false};
  return true;
}

}  // namespace

BioEffect BioGraphCommand(RESPINFO& r, int slot, uint32_t id, bool shift) {
  BioEffect e;
  if (!SlotOk(slot)) return e;
  RespTrendSlot& s = r.slots[slot];
  // The chain stops at the first handler that takes the id. Its body is empty because that handler
  // has already set the field and the effect.
  if (SharedCommand(r, s, id, e) || ScaleEntry(id, 3001, kScaleEntries, s.minScale, MinScaleEntry, e) ||
      ScaleEntry(id, 3201, kScaleEntries, s.maxScale, MaxScaleEntry, e)) {
  } else if (id == 1120) {
    // Stored as the slot index plus one.
    r.emgTrendSlot = slot + 1;
    e = {true, false, -1, RVWN_SETTING, false};
  } else if (id == 1122) {
    // Switches between 0 and 1; a stored value above 1 also goes back to 0.
    r.emgAwakeReject = r.emgAwakeReject + 1 > 1 ? 0 : r.emgAwakeReject + 1;
    e = {true, false, -1, RVWN_SETTING, false};
  } else if (id == 1157) {
    // Shift selects 2 directly. Without it the marker switches between 0 and 1, and from 2 it
    // returns to 0.
    s.detectMarker = int16_t(shift ? 2 : (s.detectMarker + 1 > 1 ? 0 : s.detectMarker + 1));
    e = {true, false, 1, 0, false};
  }
  if (e.modified) r.modified = 1;
  return e;
}

BioEffect DsaGraphCommand(RESPINFO& r, int slot, uint32_t id) {
  BioEffect e;
  if (!SlotOk(slot)) return e;
  RespTrendSlot& s = r.slots[slot];
  // The maximum belongs to this slot, while the frequency limit sits in the RESPINFO and so
  // applies beyond it. The last ScaleEntry's result can be dropped, since an unknown id leaves e
  // at its defaults.
  if (!SharedCommand(r, s, id, e) && !ScaleEntry(id, 3200, kPowerEntries, s.maxScale, PowerEntry, e))
    ScaleEntry(id, 3400, kFreqEntries, r.fftScaleFreq, FreqEntry, e);
  if (e.modified) r.modified = 1;
  return e;
}

// Overwrites the selected points in place and returns how many were changed. Ids 1180 to 1187
// write the low value of position level 0 to 7, and 1190 writes the raw value of physical zero.
// The old points are not kept here.
int64_t SelectionEdit(RESPINFO& r, int slot, uint32_t id, int32_t selStart, int32_t selEnd) {
  if (!SlotOk(slot)) return 0;
  RespTrendSlot& s = r.slots[slot];
  const bool position = id >= 1180 && id <= 1187;
  if (!position && id != 1190) return 0;
  // A level beyond the slot's own count is refused: with 4 levels, 1184 and above change nothing.
  if (position && (s.levelCount <= 0 || int(id - 1180) >= std::min<int>(s.levelCount, 8))) return 0;
  if (!s.data) return 0;
  int16_t* p = static_cast<int16_t*>(plat::MovableLock(s.data));
  if (!p) return 0;
  // The stored count is limited to what the block really holds, so the fill cannot run past its
  // end.
  const int64_t inUse = std::min<int64_t>(s.pointsInUse, int64_t(plat::MovableSize(s.data) / sizeof(int16_t)));
  const PointSpan span = SelectionPoints(selStart, selEnd, s.divTime, inUse);
  const int16_t v = position ? int16_t(s.levelLow[id - 1180] & 0xFFFF) : RawOfZero(s);
  std::fill(p + span.first, p + span.first + span.count, v);
  plat::MovableUnlock(s.data);
  // An empty span writes nothing and must not mark the recording as changed.
  if (span.count > 0) r.modified = 1;
  return span.count;
}

namespace {

// Recording start plus the offset, without a wrap at midnight: a start at 23:00 with an offset of
// 7200 reads 25:00:00. TimeOfDay is the variant that wraps.
std::string ClockOf(const RESPINFO& r, int64_t second) {
  const int64_t t = int64_t(r.startTime[3]) * 3600 + r.startTime[4] * 60 + r.startTime[5] + second;
  return Format("%2i:%02i:%02i", {int32_t(t / 3600), int32_t(t / 60 % 60), int32_t(t % 60)});
}

// The trend's int16 points, bounded by the block that holds them.
std::vector<int16_t> Points(const RespTrendSlot& s) {
  std::vector<int16_t> v;
  if (!s.data || s.pointsInUse <= 0) return v;
  const void* p = plat::MovableLock(s.data);
  if (!p) return v;
  // The smaller of the two counts wins: 10 points in use in a 12-byte block give 6. The copy lets
  // the block be unlocked before the caller works on the values.
  const size_t n = std::min<size_t>(size_t(s.pointsInUse), plat::MovableSize(s.data) / sizeof(int16_t));
  v.assign(static_cast<const int16_t*>(p), static_cast<const int16_t*>(p) + n);
  plat::MovableUnlock(s.data);
  return v;
}

}  // namespace

std::string TrendDataText(const RESPINFO& r, const RespTrendSlot& s, bool withStage,
                          const std::vector<uint16_t>& stages) {
  if (s.divTime <= 0) return {};
  const std::vector<int16_t> pts = Points(s);
  std::string t(s.label, strnlen(s.label, sizeof s.label));
  t += "\r\n\r\n";
  t += withStage ? "Epoch\tTime\tStage\tValue\r\n" : "Epoch\tTime\tValue\r\n";
  for (size_t i = 0; i < pts.size(); ++i) {
    // Multiplied in 64 bits before the division, so fractions of a second are cut per point and do
    // not add up: point 3 at 2500 ms is second 7.
    const int64_t sec = int64_t(i) * s.divTime / 1000;
    t += Format("%i\t", {int32_t(i + 1)});
    t += ClockOf(r, r.viewStart + sec);
    t += '\t';
    if (withStage) {
      if (sec >= 0 && size_t(sec) < stages.size()) t += StageLetter(stages[size_t(sec)]);
      t += '\t';
    }
    t += Format("%5.2f\r\n", {PhysicalValue(s, pts[i])});
  }
  return t;
}

// Picks the number of divisions that suits the limit: 20 gives 4, 30 gives 5, and no frequency
// gives 0.
int DsaDivisions(int32_t freq) { return freq <= 0 ? 0 : (freq % 4 ? 5 : 4); }

void DsaRowSpan(int r, int32_t bottom, int32_t plotHeight, int32_t freq, int32_t* top, int32_t* rowBottom) {
  // A unit of frequency takes two rows. At height 200 and frequency 10 a row is 10 pixels, so row
  // 0 spans 190 to 200 when bottom is 200. A row's bottom uses the same formula as the top of the
  // row below it, so no gap opens between them.
  const double per = freq > 0 ? double(plotHeight) / (2.0 * freq) : 0.0;
  *top = int32_t(std::trunc(bottom - (r + 1) * per));
  *rowBottom = int32_t(std::trunc(bottom - r * per));
}

// Counts rows from the bottom until one would start above the plot. At height 200 and frequency
// 10, row 19 starts at 0 and row 20 at -10, so 20 rows fit unless kDsaRows ends the count sooner.
int DsaVisibleRows(int32_t plotHeight, int32_t freq) {
  if (plotHeight <= 0 || freq <= 0) return 0;
  int rows = 0;
  for (int r = 0; r < kDsaRows; ++r, ++rows) {
    int32_t top, bottom;
    DsaRowSpan(r, plotHeight, plotHeight, freq, &top, &bottom);
    if (top < 0) break;
  }
  return rows;
}

int DsaColorIndex(float power, int32_t minScale, int32_t maxScale) {
  if (maxScale == minScale || !std::isfinite(power)) return 0;
  const double i = std::trunc((double(power) - minScale) / (double(maxScale) - minScale));
  return int(std::clamp(i, 0.0, 15.0));
}

std::string DsaDataText(const RESPINFO& r, const RespTrendSlot& s) {
  if (s.divTime <= 0 || !s.data || s.pointsInUse <= 0) return {};
  const float* p = static_cast<const float*>(plat::MovableLock(s.data));
  if (!p) return {};
  // A point here is a record of kDsaFloats floats, not one int16, so the block's size is divided
  // by the whole record.
  const size_t n = std::min<size_t>(size_t(s.pointsInUse), plat::MovableSize(s.data) / (kDsaFloats * sizeof(float)));
  std::string t(s.label, strnlen(s.label, sizeof s.label));
  t += "\r\n\r\nEpoch\tTime\tValue\r\n";
  for (size_t i = 0; i < n; ++i) {
    double total = 0;
    // Float 0 of the record stays out of the total; the rows start at float 1. The sum covers
    // kDsaRows rows, however many the graph displays.
    for (int k = 1; k <= kDsaRows; ++k) total += p[i * kDsaFloats + size_t(k)];
    t += Format("%i\t", {int32_t(i + 1)});
    t += ClockOf(r, r.viewStart + int64_t(i) * s.divTime / 1000);
    t += Format("\t%5.2f\r\n", {total});
  }
  plat::MovableUnlock(s.data);
  return t;
}

// Reads a number into hundredths: "12.5" becomes 1250. Values from 0 to 100 are accepted, text
// after the number is ignored, and a refusal leaves *level unchanged.
bool ReadEmgLevel(const char* text, int32_t* level) {
  if (!text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  const double x = std::trunc(v * 100.0);
  if (x < 0 || x > 10000) return false;
  *level = int32_t(x);
  return true;
}

std::string EmgLevelText(int32_t level) { return Format("%3.2f", {level * 0.01}); }

bool ReadScaleValue(const char* text, int32_t* value) {
  if (!text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The magnitude is checked before the cast because converting a double outside int32 is
  // undefined. Fractions are then cut towards zero: -3.9 becomes -3.
  if (end == text || !std::isfinite(v) || std::fabs(v) > 2147483647.0) return false;
  *value = int32_t(std::trunc(v));
  return true;
}

bool OrderScale(int32_t a, int32_t b, int32_t* minScale, int32_t* maxScale) {
  // Equal limits would leave a scale without height, for which ValueHeight can give nothing but 0.
  if (a == b) return false;
  *minScale = std::min(a, b), *maxScale = std::max(a, b);
  return true;
}

bool InAnalysisRange(const RESPINFO& r, int64_t second) {
  // The onset second counts as inside, the clipped end does not.
  return second >= r.onsetSecond && second < ClippedEnd(r, r.onsetSecond, r.sleepEndSecond);
}

bool ReadDesaturations(const RESPINFO& r, std::vector<SaO2IndexRecord>* out) {
  SaO2List list(r.lists[RESPLIST_SAO2]);
  if (!list || list.count() == 0) return false;
  out->assign(list.records(), list.records() + list.count());
  return true;
}

bool ReadHrRises(const RESPINFO& r, int32_t* cutoff, std::vector<HrRise>* out) {
  // The memcpy below fills an HrRise from the first 8 words of a 12-word record, so its size must
  // stay 32 bytes.
  static_assert(sizeof(HrRise) == 32, "HrRise layout");
  HRESPBLOCK h = r.lists[RESPLIST_SAO2WORK];
  if (!h) return false;
  const int32_t* p = static_cast<const int32_t*>(plat::MovableLock(h));
  if (!p) return false;
  const size_t bytes = plat::MovableSize(h);
  // A head of 12 int32, then 12 int32 a record; the count in the third word.
  const int64_t room = bytes > 48 ? int64_t((bytes - 48) / 48) : 0;
  // The stored count is held to the records that fit: a block of 248 bytes has room for (248 - 48)
  // / 48 = 4.
  const int64_t n = std::clamp<int64_t>(p[2], 0, room);
  *cutoff = p[3];
  out->clear();
  for (int64_t i = 0; i < n; ++i) {
    HrRise e;
    // Records lie 12 words apart and the first follows the 12-word head; the last 4 words of a
    // record are not read.
    std::memcpy(&e, p + 12 + i * 12, sizeof e);
    out->push_back(e);
  }
  plat::MovableUnlock(h);
  // With no records the result is false, yet the cutoff has been set and the list emptied.
  return n > 0;
}

namespace {

// Kind 1 is a space and 2 a tab; other kinds give a comma.
char Separator(int kind) { return kind == 1 ? ' ' : kind == 2 ? '\t' : ','; }

std::string TimeOfDay(const RESPINFO& r, int64_t second) {
  int64_t t = second;
  if (!r.timeMode) t += int64_t(r.startTime[3]) * 3600 + r.startTime[4] * 60 + r.startTime[5];
  // The second modulo brings negative seconds into the day: -10 becomes 86390, or 23:59:50.
  t = ((t % 86400) + 86400) % 86400;
  return Format("%02u:%02u:%02u", {unsigned(t / 3600), unsigned(t / 60 % 60), unsigned(t % 60)});
}

// Fields joined by the separator, each followed by it when trailing is set.
std::string Line(char sep, std::initializer_list<std::string> fields, bool trailing) {
  std::string t;
  size_t i = 0;
  for (const std::string& f : fields) {
    if (i++ && !trailing) t += sep;
    t += f;
    if (trailing) t += sep;
  }
  return t + "\r\n";
}

std::string F1(double v) { return Format("%3.1f", {v}); }

}  // namespace

// Joins two sources: the heading's means and SDs come from the stored report figures, the rows
// from the desaturation list. The figures must therefore be calculated before this is called.
// Without desaturations the text is empty.
std::string DesatDistributionText(const RESPINFO& r, int sepKind) {
  std::vector<SaO2IndexRecord> d;
  if (!ReadDesaturations(r, &d)) return {};
  const char S = Separator(sepKind);
  const RespSaO2ReportFigures& f = r.report.sao2;
  std::string t = "Desaturation Destribution Table\r\n";
  t += Line(S, {"Max Recovery Cutoff(sec)", Format("%i", {r.sao2DevTimeout})}, false);
  // The cutoff is kept in tenths of a percent: 40 prints as 4.0.
  t += Line(S, {"Low SaO2 Cutoff(%)", Format("%2.1f", {r.sao2DevLowcut * 0.1})}, false);
  t += "\r\n";
  t += Line(S, {"SaO2 Down Level Mean(SD)", Format("%2.2f", {double(f.largeFallMean)}), Format("%2.3f", {double(f.largeFallSd)})}, false);
  t += Line(S, {"SaO2 Recovery Time Mean(SD)", Format("%2.2f", {double(f.recoveryMean)}), Format("%2.3f", {double(f.recoverySd)})}, false);
  t += "\r\n\r\n";
  t += Line(S, {"No", "Time", "Down Level(%)", "Lower Level(%)", "Recovery Time(s)"}, true);
  int32_t no = 0;
  for (const SaO2IndexRecord& e : d) {
    // The recovery second decides whether a row belongs to the analysis. Skipped events use up no
    // number, so the rows stay consecutive.
    if (!InAnalysisRange(r, e.recoverySecond)) continue;
    // Levels are in hundredths: a reference of 9650 and a nadir of 9100 print a fall of 5.5 and a
    // low of 91.0.
    t += Line(S, {Format("%i", {++no}), TimeOfDay(r, e.nadirSecond), F1((double(e.reference) - e.atNadir) * 0.01),
                  F1(e.atNadir * 0.01), F1(double(e.recoverySecond) - e.nadirSecond)}, true);
  }
  return t;
}

std::string HrDistributionText(const RESPINFO& r, int sepKind) {
  std::vector<HrRise> d;
  int32_t cutoff = 0;
  if (!ReadHrRises(r, &cutoff, &d)) return {};
  const char S = Separator(sepKind);
  const RespSaO2ReportFigures& f = r.report.sao2;
  std::string t = "HR Destribution Table\r\n";
  t += Line(S, {"Low HR Cutoff (bpm)", Format("%2.1f", {cutoff * 0.01})}, false);
  t += "\r\n";
  t += Line(S, {"HR Upper Level Mean(SD)", Format("%2.2f", {double(f.hrRiseMean)}), Format("%2.3f", {double(f.hrRiseSd)})}, false);
  t += "\r\n\r\n";
  t += Line(S, {"No", "Time", "Upper Level(bpm)", "Top Level(bpm)", "Top-SaO2 Delay(sec)", "SaO2 Down Level(%)",
                "SaO2 Lower Level(%)", "SaO2 Recovery Time(s)"}, true);
  int32_t no = 0;
  for (const HrRise& e : d) {
    // A rise without a positive peak has no level to print and is left out, again without using up
    // a number.
    if (!InAnalysisRange(r, e.recoverySecond) || e.peak <= 0) continue;
    // The delay runs from the heart-rate peak to the SaO2 nadir, so it is negative when the peak
    // comes after the nadir.
    t += Line(S, {Format("%i", {++no}), TimeOfDay(r, e.nadirSecond), F1((double(e.peak) - e.base) * 0.01), F1(e.peak * 0.01),
                  F1(double(e.nadirSecond) - e.peakSecond), F1((double(e.reference) - e.atNadir) * 0.01),
                  F1(e.atNadir * 0.01), F1(double(e.recoverySecond) - e.nadirSecond)}, true);
  }
  return t;
}

// Hands the text over in a movable block that the caller owns. Empty text or a failed allocation
// or lock gives null, and after a failed lock the block is freed first.
HRESPBLOCK TextBlock(const std::string& text, int64_t records) {
  if (text.empty()) return nullptr;
  // Reserves 256 bytes a record plus four more such lines, or the text with its terminator if that
  // is longer: 10 records give at least 14 * 256 = 3584 bytes.
  const size_t size = std::max<size_t>(text.size() + 1, size_t(std::max<int64_t>(records, 0) + 4) * 256);
  HRESPBLOCK h = plat::MovableAlloc(size);
  if (!h) return nullptr;
  char* p = static_cast<char*>(plat::MovableLock(h));
  if (!p) {
    plat::MovableFree(h);
    return nullptr;
  }
  // Clearing the whole block also supplies the terminator, since the copy below leaves it out.
  std::memset(p, 0, size);
  std::memcpy(p, text.data(), text.size());
  plat::MovableUnlock(h);
  return h;
}

}  // namespace breathkit::view
