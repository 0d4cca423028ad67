// The main tables of the respiratory report: the respiratory events and the indexes of one body
// position, the oxygenation and desaturation summaries, the sleep disruption (arousal) and the
// Cheyne-Stokes summaries. Each prints the figures the last report run left in the record.
#include "summarytext.h"

#include <cstring>

#include "libs/breathkit/events/lists.h"
#include "platform/movable.h"

namespace breathkit {

// Only the low 16 bits of the choice count, so 65537 reads as 1 and gives a blank. 0 and unlisted
// values fall to the comma.
char SeparatorOf(int32_t separator) {
  switch (uint16_t(separator)) {
    case 1: return ' ';
    case 2: return '\t';
    default: return ',';
  }
}

// Hands the finished text over whole or not at all. The terminator needs a byte of its own, so a
// text of 99 characters needs a size of 100, and a text as long as the block is refused. A refused
// text leaves an empty string in the block, so the caller does not read a table cut short.
int32_t SummaryTable::Deliver(char* bytes, size_t size) const {
  if (!bytes || size == 0) return 0;
  if (text_.size() >= size) {
    bytes[0] = '\0';
    return 0;
  }
  std::memcpy(bytes, text_.data(), text_.size());
  bytes[text_.size()] = '\0';
  return lines_;
}

namespace {

constexpr int32_t kPositions = 6;  // the position blocks: whole night and five classes
// The position's name in the titles, by block.
constexpr Label kPositionName[kPositions] = {Label::WholeNight, Label::Supine, Label::Left,
                                             Label::Right,      Label::Prone,  Label::Other};

// The second format of each pair carries the same kind of leading mark and trailing blanks as the
// literals the tables put when layout() is true; keep the two in step when a column changes.
constexpr CellFormat kCount{"%i", ">%i  "};

// Mode 0 puts the figures on TST, any other value on SPT. The desaturation table does not ask
// here, it has a mode field of its own.
bool PerTst(const RESPINFO& r) { return r.reportIndexMode == 0; }
// Titles and shares both take a position's time from here, so the minutes shown and the
// percentages stay on the same base.
int32_t TimeOf(const RESPINFO& r, const RespPosBlock& b) { return PerTst(r) ? b.sleepSeconds : b.periodSeconds; }

// The tables of one body position need the respiration list, and for a single position the
// position times of its head (supine or non-supine above 0).
bool PositionServed(const RESPINFO& r, int32_t position) {
  // Cutting to 16 bits turns -1 into 65535, which the range check then refuses. The tables make
  // the same cut before they index, so both sides must agree on it.
  const int32_t p = uint16_t(position);
  if (p >= kPositions) return false;
  EventList list(r.lists[RESPLIST_RESP]);
  if (!list) return false;
  return p == 0 || list.head().positionSeconds[0] > 0 || list.head().positionSeconds[1] > 0;
}

// Indexes the position blocks and names without a check of its own, so PositionServed must have
// accepted the position first. In each group, entries 0, 1 and 2 of the stats are obstructive,
// central and mixed, in the order of the headings.
void RespEventTable(const RESPINFO& r, SummaryTable& t, int32_t position) {
  const int32_t p = uint16_t(position);
  const RespPosBlock& b = r.report.positions[p];
  t.Put(Label::RespEventTitle);
  // Only a single position gets its name and time in the title. The minutes are cut, not rounded:
  // 5399 seconds print as 89min.
  if (p > 0) t.Put(kPositionName[p]).Put(fmt::Format("[%imin]", {TimeOf(r, b) / 60}));
  t.End();
  // Each type's name over the middle of its three columns.
  t.Put(Label::Classification).Sep(2).Put(Label::Obstructive).Sep(3).Put(Label::Central).Sep(3).Put(Label::Mixed).End();
  t.Sep();
  for (int k = 0; k < 3; ++k)
    t.Heading(Label::Count).Sep().Heading(Label::MeanDur).Sep().Heading(Label::RangeDur).Sep();
  t.End();
  struct Group {
    Label label;
    const RespEventStats* stats;
  };
  const Group groups[] = {{Label::ApneasTotal, b.apnea},       {Label::ApneasNrem, b.nremApnea},
                          {Label::ApneasRem, b.remApnea},      {Label::HypopneasTotal, b.hypopnea},
                          {Label::HypopneasNrem, b.nremHypopnea}, {Label::HypopneasRem, b.remHypopnea}};
  for (const Group& g : groups) {
    t.Cell(g.label);
    for (int k = 0; k < 3; ++k) {
      const RespEventStats& s = g.stats[k];
      t.Number(kCount, {s.count}).Sep();
      // In the layout form a type without events shows dashes for its durations, while the plain
      // form prints the stored numbers. Both ways write three separators per type, so the columns
      // after it keep their place.
      if (t.layout() && s.count == 0) {
        t.Put(">---   ").Sep().Put("@---").Sep();
        continue;
      }
      // Durations are held in milliseconds: a mean of 12340 prints as 12.3 seconds.
      t.Number({"%2.1f", ">%2.1f   "}, {float(s.meanMs) * 0.001f}).Sep();
      t.Number({"%2.1f-%2.1f", "@%2.1f-%2.1f"}, {float(s.shortestMs) * 0.001f, float(s.longestMs) * 0.001f}).Sep();
    }
    t.End();
  }
}

// Relies on PositionServed for the range of the position, as the event table does. The basis
// chosen once at the top decides the suffixes, the rows read and the time base together; changing
// one alone would label figures with the wrong base.
void IndexTable(const RESPINFO& r, SummaryTable& t, int32_t position) {
  const int32_t p = uint16_t(position);
  const RespPosBlock& b = r.report.positions[p];
  const bool tst = PerTst(r);
  const char* basis = tst ? "(%TST)" : "(%SPT)";
  const char* spacedBasis = tst ? " %TST" : " %SPT";
  constexpr CellFormat kIndex{"%3.1f", ">%3.1f        "}, kShare{"%3.2f", ">%3.2f        "};
  t.Put(Label::IndexTitle).Put(kPositionName[p]).Put(spacedBasis).End();
  // The whole night has no position time or share, so its table is two lines shorter than that of
  // a single position.
  if (p != 0) {
    const int32_t time = TimeOf(r, b);
    t.Cell(Label::PositionTime).Number(kIndex, {float(time) * (1.0f / 60.0f)}).End();
    // The share of the four single positions' time, whichever block is shown.
    int64_t four = 0;
    // Blocks 1 to 4 are supine, left, right and prone, so their shares add up to 100. The block of
    // other positions is left out of the sum but is measured against it too.
    for (int k = 1; k <= 4; ++k) four += TimeOf(r, r.report.positions[k]);
    t.Put(Label::PositionShare).Put(spacedBasis).Sep();
    // With no time in the four positions there is nothing to divide by, and dashes stand in.
    // Otherwise 7200 of 28800 seconds print as 25.00.
    if (four > 0) t.Number(kShare, {float(double(time) * 100.0 / double(four))});
    else t.Put("---");
    t.End();
  }
  const int aRow = tst ? RESPROW_APNEA_SLEEP : RESPROW_APNEA_PERIOD;
  const int hRow = tst ? RESPROW_HYPOPNEA_SLEEP : RESPROW_HYPOPNEA_PERIOD;
  // Column 0 of a row is the total over the types, so the combined index is the sum of the two
  // totals.
  t.Put(Label::AhIndex).Put(basis).Sep().Number(kIndex, {b.rows[hRow][0] + b.rows[aRow][0]}).End();
  // Seconds in apneas and hypopneas over the whole night's time base, also for one position.
  float eventSeconds = 0.0f;
  // Count times mean gives back the total duration: 20 events of 15000 ms add 300 seconds. The
  // NREM and REM groups are parts of these two and must not be added again.
  for (const RespEventStats* group : {b.apnea, b.hypopnea})
    for (int k = 0; k < 3; ++k)
      eventSeconds = float(double(eventSeconds) + double(group[k].count) * double(group[k].meanMs) * 0.001);
  // The base is in seconds like the sum above: 300 seconds of events over 24000 give 1.25 per
  // cent.
  const int32_t base = tst ? r.reportTimeBases[0] : r.reportTimeBases[1];
  t.Put(Label::AhTime).Put(basis).Sep();
  if (base > 0) t.Number(kShare, {eventSeconds * 100.0f / float(base)});
  else t.Put(t.layout() ? ">  --      " : "  --  ");
  t.End();
  t.Put(" ").Sep().Heading(Label::Total).Sep().Heading(Label::Obstructive).Sep().Heading(Label::Central).Sep();
  t.Heading(Label::Mixed).End();
  // The basis flag marks the rows that switch with the index mode and so need the suffix. The NREM
  // and REM rows read the same figures in either mode.
  struct Row {
    Label label;
    bool basis;
    int row;
  };
  const Row rows[] = {{Label::ApneaIndex, true, aRow},
                      {Label::ApneaIndexNrem, false, RESPROW_NREMAPNEA_NREM},
                      {Label::ApneaIndexRem, false, RESPROW_REMAPNEA_REM},
                      {Label::HypopneaIndex, true, hRow},
                      {Label::HypopneaIndexNrem, false, RESPROW_NREMHYPOPNEA_NREM},
                      {Label::HypopneaIndexRem, false, RESPROW_REMHYPOPNEA_REM}};
  for (const Row& row : rows) {
    t.Put(row.label).Put(row.basis ? basis : "").Sep();
    // The four columns follow the heading line: total, obstructive, central, mixed.
    for (int c = 0; c < 4; ++c) t.Number(kIndex, {b.rows[row.row][c]}).Sep();
    t.End();
  }
}

// Every group of three here runs total, NREM, REM, so the arrays must list their fields in the
// order of the headings.
void OxygenTable(const RESPINFO& r, SummaryTable& t, int32_t) {
  const RespSaO2TrendFigures& f = r.report.sao2Trend;
  constexpr CellFormat kSat{"%3.1f", ">%3.1f  "};
  t.Put(Label::OxygenTitle).End();
  t.Cell(Label::OximetryStatics).Heading(Label::Total).Sep().Heading(Label::Nrem).Sep().Heading(Label::Rem).End();
  t.Cell(Label::SaO2MeanWake).Number(kSat, {f.preOnsetMean}).Sep().End();
  const float lows[3] = {f.lowest, f.nremLowest, f.remLowest}, highs[3] = {f.highest, f.nremHighest, f.remHighest};
  const float means[3] = {f.mean, f.nremMean, f.remMean};
  t.Cell(Label::SaO2RangeSleep);
  for (int g = 0; g < 3; ++g) t.Number({"%3.1f-%3.1f", ">%3.1f-%3.1f  "}, {lows[g], highs[g]}).Sep();
  t.End();
  t.Cell(Label::SaO2MeanSleep);
  for (int g = 0; g < 3; ++g) t.Number(kSat, {means[g]}).Sep();
  t.End();
  // Each group takes two columns below, a time and a percentage, hence the double separators
  // between the group names.
  t.Cell(Label::SaO2Times).Heading(Label::Total).Sep(2).Heading(Label::Nrem).Sep(2).Heading(Label::Rem).Sep().End();
  // Mode 2 prints seconds and any other value minutes; the Cheyne-Stokes table follows the same
  // field.
  const bool inSeconds = r.reportTimeMode == 2;
  t.Sep();
  for (int g = 0; g < 3; ++g) t.Heading(inSeconds ? Label::TimeSec : Label::TimeMin).Sep().Heading(Label::Percent).Sep();
  t.End();
  // Band points become seconds by the slot's own point time.
  const int64_t pointMs = f.trendInterval > 0 ? f.trendInterval : 1000;
  const int32_t* points[3] = {f.bandPoints, f.nremBandPoints, f.remBandPoints};
  const float* shares[3] = {f.bandShare, f.nremBandShare, f.remBandShare};
  // Prints one line for the bands from `from` to `to`, both included, adding their points and
  // shares for each group. Captures the unit and the point time, so they must be settled before it
  // is called.
  auto band = [&](const char* label, int from, int to) {
    t.Cell(label);
    for (int g = 0; g < 3; ++g) {
      int64_t n = 0;
      float share = 0.0f;
      for (int k = from; k <= to; ++k) n += points[g][k], share += shares[g][k];
      // The product is taken in 64 bits, as 3000000 points of 1000 ms already pass the 32-bit
      // range. Fractions are dropped: 150 points of 500 ms are 75 seconds, shown as 1 in minutes.
      const int64_t seconds = n * pointMs / 1000;
      if (inSeconds) t.Number({"%5i", from == 0 ? ">%3i  " : ">%5i  "}, {seconds});
      else t.Number({"%3i", ">%3i    "}, {seconds / 60});
      t.Sep().Number({"%3.1f", ">%3.1f   "}, {share}).Sep();
    }
    t.End();
  };
  static const char* const kBands[8] = {"  90-100 %", "  80-89.9%", "  70-79.9%", "  60-69.9%",
                                        "  50-59.9%", "  40-49.9%", "  30-39.9%", "     <30 %"};
  // Joined, bands 0 to 4 print singly and 5 to 7 add up to one line below 50 %, six lines in place
  // of eight.
  const bool joined = r.sao2TableMode == 1;
  for (int k = 0; k < (joined ? 5 : 8); ++k) band(kBands[k], k, k);
  if (joined) band("     <50 %", 5, 7);
}

void ArousalTable(const RESPINFO& r, SummaryTable& t, int32_t) {
  const bool tst = PerTst(r);
  t.Put(Label::ArousalTitle).Put(tst ? " (%TST)" : " (%SPT)").End();
  struct Row {
    Label label;
    // An index into the record's arousal figures, not the row's place in the table.
    int group;
  };
  // The respiratory row second and the independent one last, whatever the figures' order.
  static constexpr Row kRows[] = {{Label::ArousalsTotal, 0},
                                  {Label::ArousalsResp, 2},
                                  {Label::ArousalsPlm, 3},
                                  {Label::ArousalsCsr, 4},
                                  {Label::ArousalsIndepend, 1}};
  for (const Row& row : kRows) {
    const RespArousalFigures& g = r.report.arousals[row.group];
    t.Cell(row.label).Number(kCount, {g.count}).Sep();
    // The count is the same on either basis; only the hourly rate switches with the title.
    t.Number({"%3.1f", ">%3.1f  "}, {tst ? g.perTstHour : g.perSptHour}).Sep().End();
  }
}

void DesaturationTable(const RESPINFO& r, SummaryTable& t, int32_t) {
  const RespSaO2ReportFigures& f = r.report.sao2;
  // This table's basis is set apart from the other tables', so it may print per TST while they
  // print per SPT.
  const bool tst = r.reportSaO2IndexMode == 0;
  const int32_t level = r.desaturationLevel;  // tenths of a per cent
  t.Put(Label::DesatTitle).Put(tst ? "(TST)" : "(SPT)").End();
  t.Put(Label::DesatCount);
  // A level of 30 prints as [3.0%]. The closing part is put as plain text, which keeps its percent
  // sign out of the format string. Without a level the bracket is left out whole.
  if (level > 0) t.Put(fmt::Format(" [%2.1f", {level * 0.1})).Put("%]");
  t.Sep().Number(kCount, {f.desaturations}).Sep().End();
  // Entries 0, 1 and 2 belong to the 2, 3 and 4 per cent lines.
  const float* perHour = tst ? f.perTstHour : f.perSptHour;
  constexpr CellFormat kIndex{"%3.1f", ">%3.1f"};
  // A list made for falls above 2 % holds no 2 % figure worth a line.
  if (level <= 20) t.Cell(Label::DesatIndex2).Number(kIndex, {perHour[0]}).Sep().End();
  t.Cell(Label::DesatIndex3).Number(kIndex, {perHour[1]}).Sep().End();
  t.Cell(Label::DesatIndex4).Number(kIndex, {perHour[2]}).Sep().End();
  t.Cell(Label::DesatMean).Number({"%2.2f", ">%2.2f"}, {f.meanFall}).Sep().End();
  // The smallest and largest falls are held in hundredths of a per cent, 430 printing as 4.3,
  // while the mean and summed falls are printed unscaled.
  t.Cell(Label::DesatMin).Number(kIndex, {float(f.smallestFall) * 0.01f}).Sep().End();
  t.Cell(Label::DesatMax).Number(kIndex, {float(f.largestFall) * 0.01f}).Sep().End();
  t.Cell(Label::DesatDownSum).Number({"%6.1f", ">%6.1f"}, {f.summedFall}).Sep().End();
  t.Cell(Label::DesatDownIndex).Number({"%4.1f", ">%4.1f"}, {tst ? f.fallPerTstHour : f.fallPerSptHour}).Sep().End();
}

// The Cheyne-Stokes summary exists for the whole night only.
bool WholeNightOnly(const RESPINFO&, int32_t position) { return position == 0; }

void CheyneStokesTable(const RESPINFO& r, SummaryTable& t, int32_t) {
  const RespCsrFigures& f = r.report.csr;
  const bool tst = PerTst(r);
  t.Put(Label::CsrTitle).End();
  t.Put(Label::CsrCount).Put(tst ? "(%TST)" : "(%SPT)").Sep().Number(kCount, {f.events}).Sep();
  t.Number({"%3.1f", ">%3.1f  "}, {tst ? f.perTstHour : f.perSptHour}).End();
  t.Cell(Label::CsrInterval).Number({"%3.1f", ">%3.1f  "}, {f.meanInterval}).Sep();
  t.Number({"%3.2f", ">%3.2f  "}, {f.sdInterval}).End();
  t.Cell(Label::CsrGroups).Number({"%3i", ">%3i   "}, {f.periods}).End();
  const bool inSeconds = r.reportTimeMode == 2;
  t.Put(Label::CsrTime).Put(inSeconds ? "(sec," : "(min,").Put(tst ? "%TST)" : "%SPT)").Sep();
  // Period time is held in tenths of a second: 18000 prints as 1800.0 seconds or, divided by 600,
  // as 30.0 minutes.
  if (inSeconds) t.Number({"%6.1f", ">%6.1f   "}, {f.periodTenths * 0.1});
  else t.Number({"%4.1f", ">%4.1f   "}, {float(f.periodTenths) * (1.0f / 600.0f)});
  t.Sep().Number({"%3.2f", ">%3.2f   "}, {tst ? f.periodShareTst : f.periodShareSpt}).End();
}

using Precondition = bool (*)(const RESPINFO& r, int32_t position);
using Table = void (*)(const RESPINFO& r, SummaryTable& t, int32_t position);

// The frame every table shares: a live record, the table's own precondition, a block that
// locks, a served language; then the table is written whole or not at all.
int32_t WriteTable(HRESPINFO h, int32_t option, int32_t language, HRESPBLOCK block, int32_t separator,
                   int32_t position, Precondition served, Table table) {
  const RESPINFO* r = Lock(h);
  if (!r) return 0;
  const int32_t lang = uint16_t(language);
  // One label serves as the probe for the language: if it has no text, the call is refused before
  // anything is written.
  if (LabelText(lang, Label::Total) == nullptr) return 0;
  if (served && !served(*r, position)) return 0;
  // Refusals up to here leave the caller's block as it was, whereas a text too long for it empties
  // the block in Deliver. Both return 0.
  plat::MovableLockGuard<char> bytes(block);
  if (!bytes) return 0;
  // The table is built in its own memory first, so the block's size matters only at delivery. Any
  // option with a bit set in its low 16 bits turns the layout form on.
  SummaryTable t(lang, uint16_t(option) != 0, SeparatorOf(separator));
  table(*r, t, position);
  return t.Deliver(bytes.get(), plat::MovableSize(block));
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateRespReportText(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                         int32_t separator, int32_t position) {
  // The event table must stay paired with PositionServed, which keeps its indexing in range.
  return WriteTable(info, option, language, text, separator, position, PositionServed, RespEventTable);
}
int32_t WINAPI BRKITCreateRespIndexText(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                        int32_t separator, int32_t position) {
  return WriteTable(info, option, language, text, separator, position, PositionServed, IndexTable);
}
int32_t WINAPI BRKITCreateRespOxygenText(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                         int32_t separator) {
  // No precondition is passed, so this table is written even when the record has no respiration
  // list.
  return WriteTable(info, option, language, text, separator, 0, nullptr, OxygenTable);
}
int32_t WINAPI BRKITCreateRespArousalText(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                          int32_t separator) {
  return WriteTable(info, option, language, text, separator, 0, nullptr, ArousalTable);
}
int32_t WINAPI BRKITCreateRespSaO2Text(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                       int32_t separator) {
  return WriteTable(info, option, language, text, separator, 0, nullptr, DesaturationTable);
}
int32_t WINAPI BRKITCreateRespCHSText(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                      int32_t separator, int32_t position) {
  // The position serves the precondition alone: anything but 0 returns 0 and leaves the block
  // untouched.
  return WriteTable(info, option, language, text, separator, position, WholeNightOnly, CheyneStokesTable);
}

}  // extern "C"
