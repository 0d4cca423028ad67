/*
 * Turns one figure of a report record into the text of a cell. FormatReportItem checks its
 * arguments, wraps the caller's buffer in a Cell and either marks it not available or hands it to
 * Write. Write looks the item number up in two tables, then in number ranges, then in a switch,
 * and the first match writes the text and returns. The Cell carries the flag that such a branch
 * may raise, and at the end its Result measures the buffer and turns text and flag into the signed
 * length.
 */
#include "plugins/stagewise/views/reportitems.h"

#include <cstdio>
#include <cstring>

#include "platform/debugsink.h"

namespace stagewise {
namespace {

// Each of these must fit its own kind: Format renders the fallback without looking at the result,
// so one that did not fit would leave the cell empty.
constexpr const char* kMinutes = "%4.1f";
constexpr const char* kPercent = "%3.1f";
constexpr const char* kCount = "%i";
constexpr const char* kClock = "%2i:%02i:%02i";
constexpr const char* kDate = "%04i/%02i/%02i";

// One cell being written.
class Cell {
 public:
  // Emptying the buffer first is what makes an item without a branch, or one that returns early,
  // come out as "" with length 0.
  Cell(const AUTOSTAGEINFO& info, const char* format, char* out) : info_(info), format_(format), out_(out) {
    out_[0] = '\0';
  }
  // Raises the flag, unlike NotApplicable: with error colouring on, "N/A" answers -3 while "--"
  // answers 2.
  void NotAvailable() {
    Text("N/A");
    flagged_ = true;
  }
  void NotApplicable() { Text("--"); }
  void Text(const char* t) { std::snprintf(out_, kCellTextSize, "%s", t); }
  // Seconds as minutes, by the single-precision sixtieth the reports have always used.
  void Minutes(int64_t seconds) { FormatReal(out_, kCellTextSize, format_, SecondsToMinutes(seconds), kMinutes); }
  // Minutes, or N/A below 0.
  void MinutesOrNA(int32_t seconds) { seconds < 0 ? NotAvailable() : Minutes(seconds); }
  // The base must not be 0, so callers test it first. For 45 of 480 the value is 9.375, printed
  // "9.4" with the default format.
  void Percent(double value, double base) { FormatReal(out_, kCellTextSize, format_, value * 100.0 / base, kPercent); }
  void Count(int32_t n) { FormatInteger(out_, kCellTextSize, format_, n, kCount); }
  void CountOrNA(int32_t n) { n < 0 ? NotAvailable() : Count(n); }
  // A time t seconds after the recording start: clock time in clock mode, else elapsed time.
  void Clock(int64_t t) {
    // With a start of 22:30:00 and t = 9000, clock mode gives 81000 + 9000 = 90000 s, hour 25,
    // printed " 1:00:00"; otherwise the same t prints " 2:30:00".
    const bool clockMode = info_.timeMode == 0;
    if (clockMode) t += int64_t(info_.startClock[3]) * 3600 + int64_t(info_.startClock[4]) * 60 + info_.startClock[5];
    int64_t h = t / 3600;
    const int64_t m = (t - h * 3600) / 60;
    const int64_t s = t - h * 3600 - m * 60;
    // Wrapped only after minutes and seconds are taken, since both subtract the full hours from t.
    // Elapsed time keeps hours above 23.
    if (clockMode) h %= 24;
    const int32_t v[3] = {int32_t(h), int32_t(m), int32_t(s)};
    FormatTriple(out_, kCellTextSize, format_, v, kClock);
  }
  void Triple(const int32_t v[3], const char* fallback) { FormatTriple(out_, kCellTextSize, format_, v, fallback); }
  void Flag() { flagged_ = true; }
  // Length is read back from the buffer, so it counts what was really stored after any cut. An
  // empty cell answers 0 even when flagged.
  int32_t Result() const {
    const auto n = static_cast<int32_t>(std::strlen(out_));
    return flagged_ && info_.reportErrorColor > 0 ? -n : n;
  }

 private:
  const AUTOSTAGEINFO& info_;
  const char* format_;
  char* out_;
  bool flagged_ = false;
};

// Items that print one field in minutes, N/A below 0.
struct MinuteItem {
  REPORTITEM item;
  int32_t AUTOSTAGEREPORT::*field;
};
// Items 19 and 121 print the same field. An item listed here never reaches the ranges or the
// switch of Write.
const MinuteItem kMinuteItems[] = {
    {15, &AUTOSTAGEREPORT::SleepLatencySec},        {18, &AUTOSTAGEREPORT::RemLatencySec},
    {19, &AUTOSTAGEREPORT::RemLatencyOnsetSec},     {121, &AUTOSTAGEREPORT::RemLatencyOnsetSec},
    {23, &AUTOSTAGEREPORT::WakeAfterSustainedSec},  {25, &AUTOSTAGEREPORT::WakeAfterOnsetSec},
    {27, &AUTOSTAGEREPORT::WakeAfterSleepSec},      {103, &AUTOSTAGEREPORT::TstRecordSec},
    {106, &AUTOSTAGEREPORT::SustainedLatencySec},   {107, &AUTOSTAGEREPORT::OnsetLatencySec},
    {108, &AUTOSTAGEREPORT::WakeEpisodeSec},        {109, &AUTOSTAGEREPORT::RemLatencySustainedSec},
    {114, &AUTOSTAGEREPORT::WakeSustainedSptSec},   {301, &AUTOSTAGEREPORT::RemLatencyBedSec},
};

// Array items: first item, count, the array, its kind.
enum class Kind { Minutes, Count };
// Item first + k prints element k of the array that field returns. Returning a plain pointer lets
// one type serve arrays of any length and start part way in.
struct ArrayItem {
  REPORTITEM first;
  int32_t count;
  const int32_t* (*field)(const AUTOSTAGEREPORT&);
  Kind kind;
};
// Item 181 starts at ShiftsFrom[2], so 185 reads ShiftsFrom[6]; items 191-195 in Write use the
// same five entries.
const ArrayItem kArrayItems[] = {
    {122, 4, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.StageLatencyOnsetSec; }, Kind::Minutes},
    {141, 4, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.WakePer2hSec; }, Kind::Minutes},
    {151, 8, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.WakePerHourSec; }, Kind::Minutes},
    {161, 4, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.EpisodesPer2h; }, Kind::Count},
    {171, 8, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.EpisodesPerHour; }, Kind::Count},
    {181, 5, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.ShiftsFrom + 2; }, Kind::Count},
    {302, 4, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.StageLatencyBedSec; }, Kind::Minutes},
    {321, 4, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.EpisodeSecPer2h; }, Kind::Minutes},
    {331, 8, [](const AUTOSTAGEREPORT& r) -> const int32_t* { return r.EpisodeSecPerHour; }, Kind::Minutes},
};

// Items whose figures only the full computation makes: a basic record holds 0 there, which is
// no figure of the night (a stage latency of 0.0 minutes, no wake in any hour), so they are
// not available in it. Item 119 needs nothing: it is empty while its sum is 0.
bool FullComputationOnly(REPORTITEM item) {
  // Both ends belong to the range.
  struct Range {
    REPORTITEM first, last;
  };
  static constexpr Range kRanges[] = {{27, 27},   {101, 105}, {108, 109}, {114, 114}, {122, 125}, {132, 135},
                                      {141, 144}, {151, 158}, {161, 164}, {171, 178}, {181, 185}, {191, 195},
                                      {301, 305}, {311, 315}, {321, 324}, {331, 338}};
  for (const Range& r : kRanges)
    if (item >= r.first && item <= r.last) return true;
  // The stage times per 2-hour period: tens 20-28, ones 1-8.
  return item >= 201 && item <= 288 && item % 10 >= 1 && item % 10 <= 8;
}

// The recording end that item 6 prints: the full computation's, else the one of the opening.
int32_t RecordEnd(const AUTOSTAGEINFO& info, const StageReports& reports) {
  // Without the flag, recordEndSeconds is not used and the length held in info stands in.
  return reports.recordEndKnown ? reports.recordEndSeconds : info.recordSeconds;
}

// An item that matches nothing leaves the cell as the constructor made it. Table and range tests
// come before the switch, so a case added there for a number they already cover would not be
// reached.
void Write(Cell& c, const AUTOSTAGEINFO& info, const StageReports& reports, const AUTOSTAGEREPORT& r,
           REPORTITEM item, int32_t listIndex) {
  // Held in 64 bits so that epoch number times epoch length is multiplied in 64 bits too.
  const int64_t ep = info.epochTime;
  for (const MinuteItem& m : kMinuteItems)
    if (m.item == item) return c.MinutesOrNA(r.*m.field);
  for (const ArrayItem& a : kArrayItems)
    if (item >= a.first && item < a.first + a.count) {
      const int32_t v = a.field(r)[item - a.first];
      return a.kind == Kind::Minutes ? c.MinutesOrNA(v) : c.CountOrNA(v);
    }
  // The tens pick the figure and the ones the stage: 43 reads StageSecBed[3]. Entry 0 is not
  // printed by these ranges.
  if (item >= 41 && item <= 49) return c.Minutes(r.StageSecBed[item - 40]);
  if (item >= 51 && item <= 59) return c.Minutes(r.StageSecSpt[item - 50]);
  // A base below 1 would divide by zero or give a meaningless share. Here and for 71-79 it prints
  // "--" unflagged, but for 81-89 a flagged "N/A".
  if (item >= 61 && item <= 69)
    return r.TibSec < 1 ? c.NotApplicable() : c.Percent(r.StageSecBed[item - 60], r.TibSec);
  if (item >= 71 && item <= 79)
    return r.SptSec < 1 ? c.NotApplicable() : c.Percent(r.StageSecSpt[item - 70], r.SptSec);
  if (item >= 81 && item <= 89)
    return r.TstSptSec < 1 ? c.NotAvailable() : c.Percent(r.StageSecSpt[item - 80], r.TstSptSec);
  // These latencies count from sleep onset, so the onset is added to the first scored epoch. With
  // epoch 10 of 30 s, onset 900 and latency 1200, the time is 300 + 900 + 1200 = 2400 s.
  if (item >= 132 && item <= 135) {
    const int32_t latency = r.StageLatencyOnsetSec[item - 132];
    return latency < 0 ? c.NotAvailable() : c.Clock(r.FirstScored * ep + r.OnsetLatencySec + latency);
  }
  // For 16 shifts in 28800 s this is 960 * 100 / 28800, printed "3.3". The product is taken in
  // double, so a large count cannot overflow.
  if (item >= 191 && item <= 195) {
    const int32_t n = r.ShiftsFrom[item - 189];
    return n < 0 || r.CheckTibSec < 1 ? c.NotAvailable() : c.Percent(double(n) * 60.0, r.CheckTibSec);
  }
  if (item >= 201 && item <= 288) {
    // Item 237 gives stage 23 - 19 = 4 and place 7, hence period (7 - 1) % 4 = 2. Item 233 reads
    // the same entry but prints it as minutes, since places 1-4 are minutes and 5-8 percentages.
    const int32_t stage = item / 10 - 19, place = item % 10;
    // Numbers ending in 0 or 9, such as 210, have no period and leave the cell empty.
    if (stage < 1 || stage > 9 || place < 1 || place > 8) return;
    const int32_t v = r.StageSecPeriod[(place - 1) % 4][stage];
    if (place <= 4) return c.MinutesOrNA(v);
    return v < 0 || r.TstRecordSec < 1 ? c.NotAvailable() : c.Percent(v, r.TstRecordSec);
  }
  // Counted from the first scored epoch, so no onset is added, unlike items 132-135.
  if (item >= 312 && item <= 315) {
    const int32_t latency = r.StageLatencyBedSec[item - 312];
    return latency < 0 ? c.NotAvailable() : c.Clock(r.FirstScored * ep + latency);
  }
  switch (item) {
    case 1: {
      const int32_t v[3] = {info.startClock[0], info.startClock[1], info.startClock[2]};
      return c.Triple(v, kDate);
    }
    case 2: {
      const int32_t v[3] = {info.startClock[3], info.startClock[4], info.startClock[5]};
      return c.Triple(v, kClock);
    }
    case 3: return c.Clock(r.InBedSec);
    case 4: return c.Clock(r.OutBedSec);
    case 5: return r.FirstSleep < 0 ? c.NotAvailable() : c.Clock(r.FirstSleep * ep);
    case 6: return c.Clock(RecordEnd(info, reports));
    // Epoch numbers are subtracted before scaling: first sleep 34, first scored 10 and 30 s epochs
    // give 720 s, printed "12.0".
    case 11: return r.FirstSleep < 0 ? c.NotAvailable() : c.Minutes((r.FirstSleep - r.FirstScored) * ep);
    case 12: return r.SustainedSleep < 0 ? c.NotAvailable() : c.Minutes((r.SustainedSleep - r.FirstScored) * ep);
    case 13: return c.Minutes(r.TibSec);
    case 14: return c.Minutes(r.SptSec);
    // A missing latency prints the whole time in bed here and in item 17, while items 107 and 106
    // print "N/A" for the same two fields.
    case 16: return c.Minutes(r.OnsetLatencySec < 0 ? r.TibSec : r.OnsetLatencySec);
    case 17: return c.Minutes(r.SustainedLatencySec < 0 ? r.TibSec : r.SustainedLatencySec);
    // Sleep in bed, 0 when sustained sleep starts at lights-off; the record stays as computed.
    case 21: return c.Minutes(r.SustainedLatencySec == 0 ? 0 : r.TstBedSec);
    case 22: {
      // Nine characters of label, at most eleven of number and the NUL fit in 32.
      char line[32];
      std::snprintf(line, sizeof line, "TSTONSPT=%i", r.TstSptSec);
      plat::DebugText(line);
      return c.Minutes(r.TstSptSec);
    }
    case 24: return c.CountOrNA(r.WakeEpisodes);
    case 26: return c.CountOrNA(r.Awakenings);
    case 31:
    case 32:
    case 33: {
      // Bounded by the episodes found and by the room in the list, as there can be more episodes
      // than stored entries. A negative count also ends here, because any valid index is above it.
      if (listIndex < 0 || listIndex >= r.WakeEpisodes || listIndex >= kListedEpisodes) return c.NotApplicable();
      return c.Count(item == 31   ? listIndex + 1
                     : item == 32 ? r.EpisodeStart[listIndex]
                                  : r.EpisodeLength[listIndex]);
    }
    case 101: return c.Minutes(r.RecordSec);
    case 102:
      // The limit is 8 hours in seconds. At 28799 s the cell still reads "480.0" but is flagged,
      // because the test uses seconds and not the rounded text.
      if (r.CheckTibSec < 28800) c.Flag();
      return c.Minutes(r.CheckTibSec);
    case 104:
      return r.TstRecordSec < 1 || r.RecordSec < 1 ? c.NotAvailable() : c.Percent(r.TstRecordSec, r.RecordSec);
    case 105:
      return r.TstRecordSec < 1 || r.CheckTibSec < 1 ? c.NotAvailable() : c.Percent(r.TstRecordSec, r.CheckTibSec);
    case 110:
      // Widened before adding, so the sum cannot overflow 32 bits.
      return r.SustainedLatencySec < 0 ? c.NotAvailable() : c.Clock(int64_t(r.InBedSec) + r.SustainedLatencySec);
    case 111: return r.RemLatencySec < 0 ? c.NotAvailable() : c.Clock(r.FirstSleep * ep + r.RemLatencySec);
    case 112:
    case 131:
      // Both items print the same time, but a latency of 0 is "N/A" for 112 and a valid time for
      // 131.
      if (item == 112 ? r.RemLatencyOnsetSec < 1 : r.RemLatencyOnsetSec < 0) return c.NotAvailable();
      return c.Clock(r.FirstScored * ep + r.OnsetLatencySec + r.RemLatencyOnsetSec);
    case 113:
      return r.SleepLatencySec < 0 ? c.NotAvailable() : c.Clock(int64_t(r.InBedSec) + r.SleepLatencySec);
    case 119:
      // Returns before the comparison, so an absent sum is neither printed nor flagged.
      if (r.CheckSumSec <= 0) return;
      if (r.CheckSumSec != r.CheckTibSec) c.Flag();
      return c.Minutes(r.CheckSumSec);
    case 311: return r.RemLatencyBedSec < 0 ? c.NotAvailable() : c.Clock(r.FirstScored * ep + r.RemLatencyBedSec);
    default: return;
  }
}

}  // namespace

int32_t FormatReportItem(const AUTOSTAGEINFO& info, int32_t record, REPORTITEM item,
                         int32_t listIndex, const char* format, char* out) {
  // Has to come before the Cell is made, because its constructor already writes to out.
  if (record < 0 || record >= kReportRecords || !format || !out) return 0;
  Cell c(info, format, out);
  // Tested before Write, which cannot tell a 0 that was never computed from a real one.
  if (info.reports.basic[record] && FullComputationOnly(item)) c.NotAvailable();
  else Write(c, info, info.reports, info.reports.record[record], item, listIndex);
  return c.Result();
}

}  // namespace stagewise
