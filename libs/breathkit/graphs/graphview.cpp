/*
 * Computes the places, colours and state changes behind the trend graphs and leaves drawing and
 * messages to the caller. An event list goes from ReadEntries into WalkMarks, which asks MarkColor
 * about each entry against the range from SleepWindow and returns x places with indexes back into
 * the list. The mouse functions pass one Pointer from Press through Move to Release, and the popup
 * functions write the choice straight into RESPINFO; both report what is left to do in an effect
 * struct. ViewMinutesForDrawing has to come before the time-based functions, since they give no
 * mapping, marks or ticks for a view of no minutes.
 */
#include "graphview.h"

#include <cstdio>

#include <algorithm>
#include <cmath>

#include "libs/breathkit/record/record.h"

namespace breathkit::view {

// ---- time and pixels --------------------------------------------------------------------------

bool SecondToX(const TimeAxis& a, int32_t second, int32_t* x) {
  if (!a.Valid()) return false;
  const double offset = double(second) - double(a.epochOffset) - double(a.viewStart);
  // Truncation is toward zero, so a second less than one pixel left of the view still lands on
  // leftMargin. The bound below keeps the cast to int32_t in range.
  const double v = std::trunc(offset * a.plotWidth / (double(a.viewMinutes) * 60.0));
  if (v < -1e9 || v > 1e9) return false;
  *x = a.leftMargin + int32_t(v);
  return true;
}

bool XToSecond(const TimeAxis& a, int32_t x, int32_t* second) {
  if (!a.Valid()) return false;
  // Only the part inside the view is truncated, then the offsets are added. With 60 minutes over
  // 800 pixels, 3 pixels past the margin is 13.5 and gives second 13, which SecondToX puts back at
  // pixel 2: a round trip can lose a pixel.
  const double v = std::trunc(double(a.viewMinutes) * 60.0 * double(x - a.leftMargin) / a.plotWidth) +
                   double(a.epochOffset) + double(a.viewStart);
  if (v < 0 || v > 2e9) return false;
  *second = int32_t(v);
  return true;
}

// ---- press, drag and release --------------------------------------------------------------------

PointerEffect Press(Pointer& p, const TimeAxis& a, const Box& plot, int32_t x, int32_t y, uint32_t tick,
                    bool keepsSelection) {
  PointerEffect e;
  // Cleared before the mapping is tried, so a press that maps to no second can't leave an earlier
  // drag running.
  p.dragState = 0;
  int32_t s;
  if (!XToSecond(a, x, &s)) return e;
  p.pressTick = tick;
  // The range collapses to the pressed second; Release moves only its end, so the end may lie
  // before the start after a drag to the left.
  if (keepsSelection) p.selStart = p.selEnd = s;
  // cursorX is only read here, so the caller has to keep it at the x where the line was last drawn
  // or the grab zone is off.
  if (plot.Holds(x, y) && x >= p.cursorX - kDragReach && x <= p.cursorX + kDragReach) {
    p.dragState = 1;
    e.redrawCursor = true;
    e.capture = true;
  }
  return e;
}

PointerEffect Move(Pointer& p, const TimeAxis& a, int32_t x) {
  PointerEffect e;
  int32_t s;
  if (p.dragState != 1 || !XToSecond(a, x, &s)) return e;
  p.cursorSecond = s;
  e.redrawCursor = true;
  return e;
}

PointerEffect Release(Pointer& p, const TimeAxis& a, int32_t x, uint32_t tick, bool keepsSelection) {
  PointerEffect e;
  // Read before dragState is cleared: it decides both whether the capture is given back and
  // whether the hold time counts.
  const bool dragging = p.dragState == 1;
  p.dragState = 0;
  // Set ahead of the mapping check, so that a drag released where no second maps still gives up
  // the capture.
  e.releaseCapture = dragging;
  int32_t s;
  if (!XToSecond(a, x, &s)) return e;
  // Unsigned subtraction stays right when the tick counter wraps: pressed at 0xFFFFFFF0 and
  // released at 0x50 is 96 ms, a short click that changes nothing more. A drag counts however
  // short it was.
  if (!dragging && tick - p.pressTick < kClickHoldMs) return e;
  if (keepsSelection) p.selEnd = s;
  p.cursorSecond = s;
  e.redrawCursor = true;
  e.postCursor = true;
  return e;
}

// ---- popup tables -------------------------------------------------------------------------------

namespace {

const Choice kViewTimes[] = {
    {1200, " 15min", 15},    {1201, " 20min", 20},    {1202, " 30min", 30},    {1203, " 40min", 40},
    {1204, "  1hour", 60},   {1205, "  2hour", 120},  {1206, "  3hour", 180},  {1207, "  4hour", 240},
    {1208, "  5hour", 300},  {1209, "  6hour", 360},  {1210, "  7hour", 420},  {1211, "  8hour", 480},
    {1212, "  9hour", 540},  {1213, " 10hour", 600},  {1214, " 11hour", 660},  {1215, " 12hour", 720},
    {1216, " 13hour", 780},  {1217, " 14hour", 840},  {1218, " 16hour", 960},  {1219, " 18hour", 1080},
    {1220, " 20hour", 1200}, {1221, " 22hour", 1320}, {1222, " 24hour", 1440}, {1223, " 36hour", 2160},
    {1224, " 48hour", 2880}, {1225, " 60hour", 3600}, {1226, " 72hour", 4320}, {1227, " 84hour", 5040},
    {1228, " 96hour", 5760},
};
const Choice kRespScales[] = {
    {1250, " 10sec", 10},  {1251, " 20sec", 20},  {1252, " 30sec", 30},   {1253, " 40sec", 40},
    {1254, " 50sec", 50},  {1255, " 60sec", 60},  {1256, " 80sec", 80},   {1257, "100sec", 100},
    {1258, "120sec", 120}, {1259, "140sec", 140}, {1260, "160sec", 160}, {1261, "180sec", 180},
};
const Choice kPlmScales[] = {
    {1270, "  2sec", 2},  {1271, "  4sec", 4},  {1272, "  6sec", 6},  {1273, "  8sec", 8},
    {1274, " 10sec", 10}, {1275, " 16sec", 16}, {1276, " 20sec", 20},
};

// The row count comes from the array's type, so a row added to a table needs no count changed
// elsewhere.
template <size_t N>
constexpr Choices Of(const Choice (&rows)[N]) {
  return Choices{rows, N};
}

// A display switch: 0 becomes 1, anything else 0.
void Toggle(int16_t& v) { v = v == 0 ? 1 : 0; }

// Gives nullptr for a slot outside the record's array, which callers must test.
RespTrendSlot* SlotOf(RESPINFO& r, int slot) {
  return slot >= 0 && slot < RESPTREND_SLOTS ? &r.slots[slot] : nullptr;
}

// The scale and view entries that every graph's popup has.
bool CommonCommand(RESPINFO& r, int slot, const Choices& scales, uint32_t id, CommandEffect* e) {
  // The ids of the view table, the scale tables and the single commands don't overlap, so the
  // order of these tests doesn't matter. A view time belongs to the record and needs no valid
  // slot.
  if (const Choice* c = ViewTimeChoices().Find(id)) {
    r.viewMinutes = c->value;
    *e = {true, true, RVWN_VIEWTIME, false};
    return true;
  }
  if (const Choice* c = scales.Find(id)) {
    RespTrendSlot* s = SlotOf(r, slot);
    // The id is recognised but has no slot to act on: true stops the caller from looking further,
    // and the untouched effect says that nothing was done.
    if (!s) return true;
    s->minScale = 0;
    s->maxScale = c->value;
    r.modified = 1;
    *e = {true, true, RVWN_SCALE, false};
    return true;
  }
  if (id == 1154) {
    *e = {true, false, 0, true};
    return true;
  }
  return false;
}

}  // namespace

const Choice* Choices::Find(uint32_t id) const {
  for (const Choice& c : *this)
    if (c.id == id) return &c;
  return nullptr;
}

// The returned Choices only points at the static table, so it stays valid for the whole run and
// owns nothing.
Choices ViewTimeChoices() { return Of(kViewTimes); }
Choices RespScaleChoices() { return Of(kRespScales); }
Choices PlmScaleChoices() { return Of(kPlmScales); }

CommandEffect RespGraphCommand(RESPINFO& r, int slot, uint16_t* layout, uint32_t id) {
  CommandEffect e;
  // Shared entries come first; an id that neither part knows falls through to the default effect,
  // with acted false.
  if (CommonCommand(r, slot, RespScaleChoices(), id, &e)) return e;
  switch (id) {
    case 1150: Toggle(r.showArousal); return {true, true, 0, false};
    case 1151: Toggle(r.showPes); return {true, true, 0, false};
    case 1152: Toggle(r.showChs); return {true, true, 0, false};
    case 1153: Toggle(r.showInvChs); return {true, true, 0, false};
    case 1160:
    case 1161:
      // The id's distance from 1160 is the stored value, so 1161 stores 1. The record and the
      // window's layout word get the same number, and a null layout skips the second.
      r.respTrendType = int16_t(id - 1160);
      if (layout) *layout = uint16_t(id - 1160);
      return {true, true, RVWN_SETTING, false};
    case 1185:
    case 1186: r.respTrendColor = int16_t(id - 1185); return {true, true, RVWN_SETTING, false};
  }
  return e;
}

CommandEffect PlmGraphCommand(RESPINFO& r, int slot, uint32_t id) {
  CommandEffect e;
  // The result can be ignored because e keeps its default, acted false, when the id isn't known.
  CommonCommand(r, slot, PlmScaleChoices(), id, &e);
  return e;
}

// ---- events and their marks ---------------------------------------------------------------------

std::vector<Entry> ReadEntries(HRESPINFO h, int family) {
  std::vector<Entry> list;
  int32_t n = 0;
  switch (family) {
    case RESPFAMILY_RESP: n = BRKITGetRespIndexCount(h); break;
    case RESPFAMILY_AROUSAL: n = BRKITGetArousalIndexCount(h); break;
    case RESPFAMILY_PLMS: n = BRKITGetPLMsIndexCount(h); break;
    case RESPFAMILY_PES: n = BRKITGetPesIndexCount(h); break;
    default: return list;
  }
  // A negative count from the library is treated like an empty list, before it could become a huge
  // size_t in reserve.
  if (n <= 0) return list;
  list.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    Entry e{};
    int32_t a[9] = {};
    float b[8] = {};
    switch (family) {
      // The position and the report's stage marks do not change what a respiration mark is.
      case RESPFAMILY_RESP: e.code = BRKITGetRespIndexData(h, i, &e.start, &e.duration, &e.extra) & 0x0FFF; break;
      // Arousals keep 16 bits where the other families keep 12. MarkColor compares the whole code,
      // so an arousal with any of bits 12 to 15 set takes no mark.
      case RESPFAMILY_AROUSAL:
        e.code = BRKITGetArousalIndexData(h, i, &e.start, &e.duration, &e.extra) & 0xFFFF;
        break;
      case RESPFAMILY_PLMS: e.code = BRKITGetPLMsIndexData(h, i, &e.start, &e.duration, &e.extra) & 0x0FFF; break;
      // The call needs both arrays to write into, but their values are dropped; extra stays 0 for
      // this family.
      case RESPFAMILY_PES: e.code = BRKITGetPesIndexData(h, i, &e.start, &e.duration, a, b) & 0x0FFF; break;
    }
    list.push_back(e);
  }
  return list;
}

// The codes 256 and 512 have no row here, though MarkColor still gives them a DurationBar.
int SeparateRow(int32_t code) {
  switch (code & 0x0FFF) {
    case 513: return 0;
    case 514: return 1;
    case 515: return 2;
    case 257: return 3;
    case 258: return 4;
    case 259: return 5;
  }
  return -1;
}

int PlmRow(int32_t code) {
  // The side sits in bits 8 to 11: code 0x0203 has side 2 and goes to row 1.
  switch ((code >> 8) & 15) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
  }
  return -1;
}

int MarkColor(Mark m, const Entry& e, int colorType, bool inSleep) {
  const int32_t c = e.code;
  const bool apneaOrHypopnea = (c >= 256 && c <= 259) || (c >= 512 && c <= 515);
  const bool cheyneStokes = c >= 768 && c <= 771;
  // Colour type 0 takes the group from bits 8 to 11, other types the low three bits: code 513
  // (0x201) gives 2 or 1.
  const int byKind = colorType == 0 ? (c >> 8) & 15 : c & 7;
  switch (m) {
    case Mark::DurationBar: return apneaOrHypopnea && inSleep ? byKind : -1;
    case Mark::SeparateRow: return SeparateRow(c) >= 0 && inSleep ? byKind : -1;
    case Mark::InverseBar: return cheyneStokes ? 6 : -1;
    case Mark::CheyneStokes: return cheyneStokes ? 2 : -1;
    case Mark::Arousal: return c >= 256 && c <= 259 && inSleep ? 2 : -1;
    case Mark::Pes: return c >= 256 && c <= 259 && inSleep ? c - 255 : -1;
    case Mark::Plm: {
      if (!inSleep || PlmRow(c) < 0) return -1;
      if ((e.extra & 0xFFFF) == 0) return 0;  // outside a series: grey, whatever its association
      // Associations 0 to 3 take colours 2 to 5, so code 0x0102 inside a series gives 4; higher
      // ones are not drawn.
      const int assoc = c & 0xFF;
      return assoc <= 3 ? 2 + assoc : -1;
    }
  }
  return -1;
}

PointRange SleepWindow(const RESPINFO& r) {
  // Both ends get the same trendEpochOffset and are scaled to points, the unit in which WalkMarks
  // compares entry starts. The products are 64-bit so that long recordings don't overflow.
  const int32_t p = PointsPerSecond(r);
  const int32_t end = BRKITGetInfo(Handle(const_cast<RESPINFO*>(&r)), RESPINFO_ANALYSISEND, 0);
  return PointRange{(int64_t(r.onsetSecond) + r.trendEpochOffset) * p, (int64_t(end) + r.trendEpochOffset) * p};
}

std::vector<Placed> WalkMarks(const std::vector<Entry>& list, const Walk& w, Mark m, int colorType,
                              const PointRange& sleep) {
  std::vector<Placed> out;
  if (w.pointsPerSecond <= 0 || w.width <= 0 || w.viewMinutes <= 0) return out;
  const double span = double(w.viewMinutes) * 60.0;
  // The list must ascend by start, because the walk stops at the first coloured entry past the
  // edge. Entries without a colour are passed over first and can't end it.
  for (size_t i = 0; i < list.size(); ++i) {
    const Entry& e = list[i];
    if (e.start < w.origin) continue;
    const int color = MarkColor(m, e, colorType, sleep.Holds(e.start));
    if (color < 0) continue;
    // Points become seconds, then pixels: at 10 points per second, 3000 points past the origin are
    // 300 s, which is x 300 in a 10 minute view 600 pixels wide.
    const double xd = std::trunc((double(e.start - w.origin) / w.pointsPerSecond) * w.width / span);
    if (xd > w.width || (w.stopAtEdge && xd >= w.width)) break;
    out.push_back(Placed{i, int32_t(xd), color});
  }
  return out;
}

int32_t DurationHeight(int32_t points, int32_t pointsPerSecond, int32_t height, int32_t minScale, int32_t maxScale,
                       int32_t limit) {
  if (maxScale <= minScale || pointsPerSecond <= 0 || height <= 0) return 0;
  // 300 points at 10 per second are 30 s, so a 0 to 60 scale over 80 pixels gives 40. The limit is
  // compared as a double, before the cast could overflow.
  const double v = std::trunc((double(points) / pointsPerSecond) * height / double(maxScale - minScale));
  if (v <= 0) return 0;
  return v >= limit ? limit : int32_t(v);
}

PlmBands PlmGraphBands(int32_t height, int32_t lineHeight, int32_t topBand, int32_t bottomBand) {
  auto rowOf = [&](int32_t top, int32_t bottom) { return (height - top - bottom) / 3; };
  // A row's marks stand 3 pixels below its top; its two duration labels need a line each.
  const int32_t marks = rowOf(topBand, bottomBand) - 3;
  // The bands give way in steps. With a line of 12 and both bands 20, a height of 130 leaves 27
  // pixels for marks and keeps everything; 100 leaves 17 and drops the scale; 60 drops the title
  // too but has rows of 14 with the hour numbers; 40 drops those as well.
  if (marks >= lineHeight) return PlmBands{topBand, bottomBand, true, marks >= 2 * lineHeight, true};
  constexpr int32_t kEdge = 2;  // the first row's top line clear of the window's edge
  const int32_t numbers = lineHeight + 2;  // the hour numbers stand 2 pixels under the baseline
  if (rowOf(kEdge, numbers) >= lineHeight) return PlmBands{kEdge, numbers, false, false, true};
  return PlmBands{kEdge, kEdge, false, false, false};
}

int32_t ReviewedWidth(int32_t level, int32_t viewStart, int32_t width, int32_t viewMinutes) {
  if (level <= 0 || viewMinutes <= 0) return 0;
  // Seconds are cut to whole minutes before scaling, so the shading grows a minute at a time:
  // level 150 from 0 counts as 2 minutes, 20 pixels in a 60 minute view of 600.
  const int64_t x = int64_t((level - viewStart) / 60) * width / viewMinutes;
  return x > 0 && x < width ? int32_t(x) : 0;
}

int64_t TickSeconds(int32_t viewMinutes) {
  return viewMinutes >= 2160 ? 6 * 3600 : viewMinutes >= 180 ? 3600 : viewMinutes > 60 ? 900 : viewMinutes >= 30 ? 600 : 240;
}

std::vector<HourTick> HourTicks(int32_t viewStart, bool clockMode, int32_t startHour, int32_t startMinute,
                                int32_t startSecond, int32_t width, int32_t viewMinutes) {
  std::vector<HourTick> ticks;
  if (width <= 0 || viewMinutes <= 0) return ticks;
  int64_t base = viewStart;
  if (clockMode) base += int64_t(startHour) * 3600 + startMinute * 60 + startSecond;
  const int64_t step = TickSeconds(viewMinutes);
  // Finds the first multiple of step strictly after base. A start at 22:30 is 81000, which gives
  // 82800, or 23:00. Division truncates toward zero, so negative bases need their own form, and
  // one lying exactly on a multiple is moved on by the next line.
  int64_t first = base >= 0 ? (base / step + 1) * step : -((-base) / step) * step;
  if (first <= base) first += step;
  for (int64_t t = first;; t += step) {
    const int64_t x = ((t - base) / 60) * width / viewMinutes;
    if (x >= width) break;
    if (x < 0) continue;
    int64_t hour = t / 3600;
    // Wraps past midnight, so 86400 is labelled 0 and not 24; without clock mode the hours keep
    // counting up.
    if (clockMode) hour %= 24;
    ticks.push_back(HourTick{int32_t(x), int32_t(hour), int32_t(t / 60 % 60)});
  }
  return ticks;
}

std::string HourTickLabel(const HourTick& t) {
  char text[16];
  if (t.minute == 0) std::snprintf(text, sizeof text, "%i", int(t.hour));
  else std::snprintf(text, sizeof text, "%i:%02i", int(t.hour), int(t.minute));
  return text;
}

int32_t ViewMinutesForDrawing(RESPINFO& r) {
  // 3600 minutes is the 60 hour row of the view table. Writing it back lets later readers of the
  // record work with the same span.
  if (r.viewMinutes <= 0) r.viewMinutes = 3600;
  return r.viewMinutes;
}

int32_t WholeRecordMinutes(const RESPINFO& r) {
  if (r.recordSeconds <= 0) return r.viewMinutes;
  // Adding 59 rounds up, so 3601 seconds make 61 minutes; the sum is 64-bit because a length near
  // the int32_t limit would overflow.
  return int32_t((int64_t(r.recordSeconds) + 59) / 60);
}

std::vector<bool> ScaleLabelsShown(const std::vector<int32_t>& ys, const std::vector<bool>& hasLabel,
                                   int32_t lineHeight) {
  std::vector<bool> shown(ys.size(), false);
  std::vector<size_t> order;
  for (size_t i = 0; i < ys.size(); ++i)
    if (i < hasLabel.size() && hasLabel[i]) order.push_back(i);
  // At equal heights the stable sort keeps the earlier index first, so that one gets the label.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ys[a] < ys[b]; });
  bool any = false;
  int64_t last = 0;
  for (size_t i : order) {
    // The distance is taken from the last label kept, not the last line seen: for 10, 18 and 25
    // with a line of 12, 18 is dropped and 25 stays.
    if (any && int64_t(ys[i]) - last < lineHeight) continue;
    shown[i] = true;
    any = true;
    last = ys[i];
  }
  return shown;
}

std::vector<int32_t> LevelLabelPlaces(const std::vector<int32_t>& ys, const std::vector<bool>& hasLabel,
                                      int32_t lineHeight, int32_t top, int32_t bottom) {
  std::vector<int32_t> at(ys.size(), kNoLabel);
  std::vector<bool> keep(ys.size(), false);
  size_t labelled = 0;
  for (size_t i = 0; i < ys.size(); ++i) labelled += keep[i] = i < hasLabel.size() && hasLabel[i];
  const int64_t step = std::max<int32_t>(lineHeight, 0);
  if (bottom < top) bottom = top;
  // Counts label middles, both ends included: a band from 10 to 50 with a line of 12 holds 4. A
  // line height of 0 sets no limit.
  const int64_t room = step > 0 ? (int64_t(bottom) - top) / step + 1 : int64_t(labelled);
  if (int64_t(labelled) > room) {
    // More names than the band holds: as many as it holds, spread over the rows from the
    // lowest to the highest (the lowest alone when only one fits).
    std::vector<size_t> named;
    for (size_t i = 0; i < ys.size(); ++i)
      if (keep[i]) named.push_back(i);
    std::stable_sort(named.begin(), named.end(), [&](size_t a, size_t b) { return ys[a] > ys[b]; });
    std::fill(keep.begin(), keep.end(), false);
    const int64_t n = int64_t(named.size());
    // Rounds k * (n - 1) / (room - 1) to the nearest index: 5 names in room for 3 keep indexes 0,
    // 2 and 4. With more names than room the steps exceed 1, so no index is picked twice.
    for (int64_t k = 0; k < room; ++k)
      keep[named[size_t(room > 1 ? (k * (n - 1) * 2 + (room - 1)) / (2 * (room - 1)) : 0)]] = true;
  }
  std::vector<size_t> rows;
  for (size_t i = 0; i < ys.size(); ++i)
    if (keep[i]) rows.push_back(i);
  std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return ys[a] < ys[b]; });
  if (rows.empty()) return at;
  // Labels that would overlap move as one block of lines a text line apart, centred on where
  // their rows are (the block's first line at the mean of each row's place less its offset in
  // the block) and kept inside the band; a block that then reaches the one before joins it.
  struct Block {
    size_t first, count;
    int64_t sum;  // of each member's row less its offset in the block
    int64_t start;
  };
  const int64_t lastStart = bottom;
  std::vector<Block> blocks;
  for (size_t k = 0; k < rows.size(); ++k) {
    blocks.push_back(Block{k, 1, ys[rows[k]], 0});
    for (;;) {
      Block& b = blocks.back();
      const int64_t n = int64_t(b.count);
      const double mean = double(b.sum) / double(n);
      // The inner max keeps the upper bound from falling below top, which std::clamp requires.
      b.start = std::clamp<int64_t>(std::llround(mean), top, std::max<int64_t>(top, lastStart - (n - 1) * step));
      if (blocks.size() < 2) break;
      Block& before = blocks[blocks.size() - 2];
      if (before.start + int64_t(before.count) * step <= b.start) break;
      // Join: the later block's members follow the earlier ones.
      before.sum += b.sum - int64_t(before.count) * step * n;
      before.count += b.count;
      // This ends the life of b, so the loop takes a fresh reference and tests the joined block
      // against the one now before it.
      blocks.pop_back();
    }
  }
  for (const Block& b : blocks)
    for (size_t k = 0; k < b.count; ++k)
      at[rows[b.first + k]] = int32_t(std::clamp<int64_t>(b.start + int64_t(k) * step, top, bottom));
  return at;
}

std::vector<int32_t> LaneLabelPlaces(const std::vector<int32_t>& ys, int32_t lineHeight, int32_t top, int32_t bottom) {
  std::vector<int32_t> at(ys.size(), kNoLabel);
  if (ys.empty()) return at;
  if (bottom < top) std::swap(top, bottom);
  // Half a line is rounded up, so an odd height such as 13 keeps 7 pixels clear at each edge.
  const int64_t h = std::max<int32_t>(lineHeight, 0), half = (h + 1) / 2;
  const int64_t first = int64_t(top) + half, last = int64_t(bottom) - half;
  std::vector<size_t> order(ys.size());
  for (size_t i = 0; i < ys.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ys[a] < ys[b]; });
  if (first > last) {
    at[order.front()] = int32_t((int64_t(top) + bottom) / 2);
    return at;
  }
  bool any = false;
  int64_t kept = 0;
  for (size_t i : order) {
    // Lines are moved in before the spacing test, so the test sees where labels really stand. In a
    // lane from 0 to 40 with a line of 12, lines at 0, 15 and 40 become 6, 15 and 34; 15 is
    // dropped, being only 9 below 6.
    const int64_t y = std::clamp<int64_t>(ys[i], first, last);
    if (any && y - kept < h) continue;
    at[i] = int32_t(y);
    any = true;
    kept = y;
  }
  return at;
}

std::vector<LegendPlace> PlaceLegend(int32_t left, int32_t width, int32_t titleEnd, int32_t gap,
                                     const std::vector<LegendSpec>& entries) {
  std::vector<LegendPlace> out;
  if (width <= 0) return out;
  int64_t from = int64_t(titleEnd) + gap;
  for (const LegendSpec& e : entries) {
    // With left 0, width 600, a title ending at 200 and gap 10, an entry at 30 per cent would
    // start at 180 and is pushed to 210. With wordAt 5 and a 50 pixel word, the word runs from 240
    // to 290 and the next entry can't start before 300.
    const int64_t line = std::max<int64_t>(left + int64_t(width) * e.at / 100, from);
    const int64_t word = line + int64_t(width) * e.wordAt / 100;
    const int64_t end = word + e.wordWidth;
    if (end > int64_t(left) + width) break;
    out.push_back(LegendPlace{int32_t(line), int32_t(line + int64_t(width) * e.lineLength / 100), int32_t(word)});
    from = end + gap;
  }
  return out;
}

UnitPlace PrintedUnitPlace(int32_t left, int32_t top, int32_t titleWidth, int32_t charWidth) {
  // charWidth is the space between title and unit: left 10, a title of 80 and a character of 8 put
  // the unit at x 100.
  return UnitPlace{left + 2 + titleWidth + charWidth, top + 1};
}

}  // namespace breathkit::view
