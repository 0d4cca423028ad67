// The report item texts and the report summary tables: item texts case by case over every
// group, the form every table shares (line count, line ends, separators, a block too small),
// each table's own rules, the Japanese labels against a conversion of their UTF-8 text, and the
// texts of the known-answer night against the committed goldens (the same bytes in both builds).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "golden_text.h"
#include "libs/breathkit/figures/known_night.h"
#include "platform/movable.h"
#include "reportlabels.h"
#include "trend_fixture.h"
#include "trendtexts.h"

using namespace breathkit_test;

namespace {

// ---- helpers ----------------------------------------------------------------------------------

struct ItemResult {
  // The return value and the text are kept together, because a lookup can return 0 and still write
  // text: item 401 of a fresh record gives 0 with three dashes.
  int32_t result;
  std::string text;
};
// Both halves must match, so a right text with a wrong length still fails. EXPECT_EQ finds this
// operator, and the stream operator below it makes a failure print both halves in place of raw
// bytes.
bool operator==(const ItemResult& a, const ItemResult& b) { return a.result == b.result && a.text == b.text; }
std::ostream& operator<<(std::ostream& o, const ItemResult& r) { return o << r.result << " \"" << r.text << '"'; }

// Runs the plain lookup on a buffer full of 'x'. An empty text in the result therefore means that
// the call ended the string itself, also for a null record or an item that isn't served; a call
// that wrote nothing would come back as a run of x.
ItemResult Item(HRESPINFO h, int32_t item, int32_t position = 0) {
  char buffer[BRKIT_ITEMTEXT_CAP + 16];
  std::memset(buffer, 'x', sizeof buffer);
  const int32_t n = BRKITGetReportItemText(h, nullptr, position, item, buffer);
  // The buffer is 16 bytes longer than the cap, and the first byte past the cap must still be 'x'.
  // The check runs on each lookup, so every test that goes through here guards the cap too.
  EXPECT_EQ(buffer[BRKIT_ITEMTEXT_CAP], 'x') << "item " << item << " wrote past the cap";
  // strnlen bounds the read at the cap, so a text without its NUL is cut there and the guard bytes
  // don't enter the string.
  return {n, std::string(buffer, strnlen(buffer, BRKIT_ITEMTEXT_CAP))};
}
// The same for the extended lookup, which takes a bin besides; the position is fixed at the whole
// night. The buffer starts as "x", so a call that leaves it alone shows up as "x" and not as
// kEmpty.
ItemResult Cell(HRESPINFO h, int32_t item, int32_t bin) {
  char buffer[BRKIT_ITEMTEXT_CAP] = "x";
  const int32_t n = BRKITGetReportItemTextEx(h, nullptr, 0, item, bin, buffer);
  return {n, buffer};
}
// Builds the usual expectation, in which the return value is the byte length of the text:
// Text("0.0") is {3, "0.0"}. Results that break this pairing have to be spelled out, as {0, "---"}
// is.
ItemResult Text(const char* t) { return {int32_t(std::strlen(t)), t}; }
const ItemResult kEmpty{0, ""};

// A movable block for the tables; freed at the end of the scope.
class Block {
 public:
  // The object owns the handle and frees it once; copying is deleted because a second owner would
  // free it again.
  explicit Block(size_t size) : h_(plat::MovableAlloc(size)) {}
  ~Block() { plat::MovableFree(h_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  HRESPBLOCK get() const { return h_; }
  // Returns the whole block as plat::MovableSize reports it, which may be more than was asked for,
  // so that tests can look past the NUL. The guard holds the lock until the copy is made.
  std::string Bytes() const {
    plat::MovableLockGuard<char> p(h_);
    return std::string(p.get(), plat::MovableSize(h_));
  }
  // Without a NUL, find gives npos and substr returns the whole block, so an unterminated table
  // shows as an overlong text.
  std::string Text() const {
    const std::string b = Bytes();
    return b.substr(0, b.find('\0'));
  }

 private:
  HRESPBLOCK h_;
};

// The tables behind one call shape: (info, option, language, block, separator, position).
struct Table {
  const char* name;
  // The signature is the widest that any table needs. The wrappers for tables without a position
  // leave the last argument unnamed and drop it, which lets one loop run over all of them.
  std::function<int32_t(HRESPINFO, int32_t, int32_t, HRESPBLOCK, int32_t, int32_t)> build;
};
// The names also form the golden file names and are looked up by TableNamed, so renaming an entry
// means renaming its goldens and the calls that use it. The two CPAP entries share one function
// and differ only in the 0 or 1 after the option.
const Table kTables[] = {
    {"resp-events", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t p) {
       return BRKITCreateRespReportText(h, nullptr, o, l, b, s, p);
     }},
    {"resp-indexes", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t p) {
       return BRKITCreateRespIndexText(h, nullptr, o, l, b, s, p);
     }},
    {"oxygenation", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateRespOxygenText(h, nullptr, o, l, b, s);
     }},
    {"sleep-disruption", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateRespArousalText(h, nullptr, o, l, b, s);
     }},
    {"desaturation", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateRespSaO2Text(h, nullptr, o, l, b, s);
     }},
    {"cheyne-stokes", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t p) {
       return BRKITCreateRespCHSText(h, nullptr, o, l, b, s, p);
     }},
    {"leg-movements", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateRespPLMsText(h, nullptr, o, l, b, s);
     }},
    {"heart-rate", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return breathkit::HrTrendText(h, FactoryStageLabels(), o, l, b, s);
     }},
    {"cpap-respiration", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateCPAPTrendText(h, nullptr, o, 0, l, b, s);
     }},
    {"cpap-stages", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateCPAPTrendText(h, nullptr, o, 1, l, b, s);
     }},
    {"emg-inhibition", [](HRESPINFO h, int32_t o, int32_t l, HRESPBLOCK b, int32_t s, int32_t) {
       return BRKITCreateEMGTrendText(h, nullptr, o, 0, l, b, s);
     }},
};
const Table& TableNamed(const char* name) {
  for (const Table& t : kTables)
    if (std::strcmp(t.name, name) == 0) return t;
  // An unknown name falls back to the first entry, so a name passed here has to match its entry
  // exactly or the test will be reading the respiratory events table.
  return kTables[0];
}

// The returned line count stays beside the text, so tests can hold it against the CR LF pairs that
// were really written, or see the 0 of a table that is not served.
struct Built {
  int32_t lines;
  std::string text;
};
// Builds into a fresh 64 KiB block, so that size plays no part except in the test that picks its
// own block sizes. The text is copied out before the block is freed.
Built Build(const Table& t, HRESPINFO h, int32_t option, int32_t language, int32_t separator, int32_t position = 0) {
  Block b(64 * 1024);
  const int32_t n = t.build(h, option, language, b.get(), separator, position);
  return {n, b.Text()};
}
// Shorthand for option 0, English and commas. Layout, below, is option 1, English and TABs; it is
// the form whose cells carry '>' or '@' marks and padding.
Built Plain(const char* table, HRESPINFO h, int32_t position = 0) { return Build(TableNamed(table), h, 0, 0, 0, position); }
Built Layout(const char* table, HRESPINFO h, int32_t position = 0) { return Build(TableNamed(table), h, 1, 0, 2, position); }
// Line k (from 0) of a text, without its CR LF.
std::string Line(const std::string& text, int k) {
  size_t at = 0;
  for (int i = 0; i < k && at != std::string::npos; ++i) at = text.find("\r\n", at), at = at == std::string::npos ? at : at + 2;
  if (at == std::string::npos) return std::string();
  // If no further CR LF follows, npos minus at is still a huge count, and substr clamps it to the
  // rest of the text.
  return text.substr(at, text.find("\r\n", at) - at);
}
int CrLfPairs(const std::string& t) {
  int n = 0;
  // Resuming two bytes on means each pair is counted once; a lone CR or LF is not counted, so it
  // would make the count disagree with the returned lines.
  for (size_t at = t.find("\r\n"); at != std::string::npos; at = t.find("\r\n", at + 2)) ++n;
  return n;
}

// A record whose respiration list head carries position times, so that single positions serve.
void GivePositionTimes(ReportNight& n, int32_t supine, int32_t nonSupine) {
  // The list head lies in a movable block, so its pointer holds only while the guard has it
  // locked.
  plat::MovableLockGuard<RespIndexListHead> head(n.fields().lists[RESPLIST_RESP]);
  head.get()->positionSeconds[0] = supine;
  head.get()->positionSeconds[1] = nonSupine;
}

// Period seconds supine 19,560, left 25,320, right 31,080 and prone 36,840, per SPT hour.
struct FourPositions : ReportNight {
  // The four periods add up to 112,800 s, and the non-supine time given here, 93,240 s, is the sum
  // of the last three. Index mode 1 selects the SPT figures; the position shares expected from
  // this record rest on these sums, so change them together.
  FourPositions() : ReportNight(100, 30) {
    GivePositionTimes(*this, 19560, 93240);
    const int32_t period[5] = {0, 19560, 25320, 31080, 36840};
    for (int k = 1; k <= 4; ++k) fields().report.positions[k].periodSeconds = period[k];
    fields().reportIndexMode = 1;
  }
};

// ---- item texts ------------------------------------------------------------------------------

TEST(ReportItems, AFreshRecord) {
  ReportNight n(100, 30);
  struct Case {
    int32_t item;
    ItemResult want;
  };
  // A fresh record has several forms of "nothing": zeros in the format of the item, dashes, and an
  // empty text. Item 401 is the one row where text and return value disagree, since it writes
  // "---" but returns 0.
  const Case cases[] = {
      {10, Text("0.0")},  {13, Text("0")},     {200, Text("---")}, {206, Text("---")}, {203, Text("0.0")},
      {450, kEmpty},      {600, kEmpty},       {4, Text("  0")},   {150, Text("   0")}, {340, Text("    0")},
      {401, {0, "---"}},  {400, Text("0.00")}, {500, kEmpty},      {9, kEmpty},        {109, kEmpty},
      {639, kEmpty},      {7000, kEmpty},      {169, kEmpty},      {336, Text("0.0")}, {162, Text("0.0")},
  };
  for (const Case& c : cases) EXPECT_EQ(Item(n, c.item), c.want) << "item " << c.item;
  EXPECT_EQ(BRKITGetRespIndexValue(n, nullptr, 0, 7), 0.0f);
  EXPECT_EQ(BRKITGetRespIndexValue(n, nullptr, 0, 2), 0.0f);
  EXPECT_EQ(Item(nullptr, 10), kEmpty);
  // With no buffer there is nothing to write to, and the call must return 0. It can't go through
  // Item, which always passes one.
  EXPECT_EQ(BRKITGetReportItemText(n, nullptr, 0, 10, nullptr), 0);
}

TEST(ReportItems, WithoutTheRespirationListNothingIsServed) {
  DefaultRecord r;
  EXPECT_EQ(Item(r, 10), kEmpty);
  EXPECT_EQ(Item(r, 600), kEmpty);
}

TEST(ReportItems, TimeBasesByTimeMode) {
  ReportNight n(100, 30);
  // Entry 1 is the SPT base and entry 0 the TST base, both in seconds. 125 s is 2 whole minutes
  // and 7,325 s is 122, as minutes are cut and not rounded. Time mode 2 gives the seconds
  // themselves, five wide, and mode 3 gives no text.
  n.fields().reportTimeBases[1] = 125;
  n.fields().reportTimeBases[0] = 7325;
  const struct {
    int16_t mode;
    ItemResult spt, tst;
  } cases[] = {{0, Text("  2"), Text("122")}, {1, Text("  2"), Text("122")}, {2, Text("  125"), Text(" 7325")},
               {3, kEmpty, kEmpty}};
  for (const auto& c : cases) {
    n.fields().reportTimeMode = c.mode;
    EXPECT_EQ(Item(n, RESPITEM_SPT), c.spt) << "mode " << c.mode;
    EXPECT_EQ(Item(n, RESPITEM_TST), c.tst) << "mode " << c.mode;
  }
}

TEST(ReportItems, SinglePositionsNeedPositionTimes) {
  ReportNight n(100, 30);
  // Without position times each item number below 700 has to be empty for a single position.
  // ASSERT stops at the first one that isn't, which saves hundreds of repeated failures.
  for (int32_t item = 0; item < 700; ++item) ASSERT_EQ(Item(n, item, 2), kEmpty) << "item " << item;
  // Only the supine time is set, yet position 2 is served afterwards: one non-zero time in the
  // list head opens the single positions, not just the position it belongs to.
  GivePositionTimes(n, 600, 0);
  EXPECT_EQ(Item(n, 300, 2), Text("0.0"));
  EXPECT_EQ(Item(n, 10, 2), Text("0.0"));
  // Beyond the six position blocks there is no figure, and no headline value.
  n.fields().report.positions[0].rows[RESPROW_APNEA_SLEEP][0] = 4.0f;
  for (int32_t position : {6, 7, 65535, -1}) {
    EXPECT_EQ(Item(n, 10, position), kEmpty) << position;
    EXPECT_EQ(Item(n, 300, position), kEmpty) << position;
    EXPECT_EQ(BRKITGetRespIndexValue(n, nullptr, position, 1), 0.0f) << position;
  }
  // The counterpart to the loop above: the same value read at position 0 gives 4.0, so the zeros
  // there come from the position and not from an empty record.
  EXPECT_EQ(BRKITGetRespIndexValue(n, nullptr, 0, 1), 4.0f);
}

TEST(ReportItems, EventsByPositionSetAndStage) {
  ReportNight n(100, 30);
  GivePositionTimes(n, 600, 600);
  RespPosBlock& b = n.fields().report.positions[3];
  // The fields are count, mean, shortest and longest, with durations in milliseconds. Item 13
  // counts 4 + 2 + 3 = 9 events, and item 200 weights the means by count: (4 x 12 + 2 x 15 + 3 x
  // 20) / 9 = 138 / 9, shown as 15.3.
  b.apnea[0] = {4, 12000, 10000, 30000};
  b.apnea[1] = {2, 15000, 11000, 19000};
  b.hypopnea[2] = {3, 20000, 20000, 20000};
  b.remApnea[0] = {1, 10000, 10000, 10000};
  b.nremHypopnea[2] = {3, 20000, 20000, 20000};
  // The sleep rows and the period rows get different values, so that reading the wrong one shows:
  // 6.0 + 3.0 gives the 9.0 of item 16, and 5.0 + 2.5 the 7.5 of item 17.
  b.rows[RESPROW_APNEA_SLEEP][0] = 6.0f, b.rows[RESPROW_APNEA_SLEEP][1] = 4.0f;
  b.rows[RESPROW_HYPOPNEA_SLEEP][0] = 3.0f;
  b.rows[RESPROW_APNEA_PERIOD][0] = 5.0f, b.rows[RESPROW_HYPOPNEA_PERIOD][0] = 2.5f;
  const struct {
    int32_t item;
    const char* want;
  } cases[] = {
      {10, "9.0"}, {13, "9"},  {16, "9.0"},   {17, "7.5"},   {20, "6.0"},   {23, "6"},    {30, "3.0"},
      {33, "3"},   {40, "4.0"}, {43, "4"},    {44, "1"},     {63, "3"},     {65, "3"},    {100, "4"},
      {101, "1"},  {103, "2"}, {128, "3"},    {126, "3"},    {200, "15.3"}, {201, "10.0"}, {202, "20.0"},
      {203, "30.0"}, {206, "10.0"}, {207, "10.0"}, {208, "20.0"}, {205, "20.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Item(n, c.item, 3), Text(c.want)) << "item " << c.item;
  // Item 10 follows the index mode and moves from 9.0 to 7.5, while item 16 keeps its per-sleep
  // value whatever the mode.
  n.fields().reportIndexMode = 1;
  EXPECT_EQ(Item(n, 10, 3), Text("7.5"));
  EXPECT_EQ(Item(n, 16, 3), Text("9.0"));
  // The headline AHI and the share of time in events, the latter summed in double.
  EXPECT_EQ(BRKITGetRespIndexValue(n, nullptr, 3, RESPVALUE_AHI), 7.5f);
  // In index mode 1 the share is taken of entry 1, the SPT base. The events last 138 s in all, so
  // of 3,600 s they take about 3.83 percent.
  n.fields().reportTimeBases[1] = 3600;
  EXPECT_FLOAT_EQ(BRKITGetRespIndexValue(n, nullptr, 3, RESPVALUE_EVENTTIMESHARE),
                  float((4 * 12.0 + 2 * 15.0 + 3 * 20.0) * 100 / 3600));
}

TEST(ReportItems, ArousalsLimbMovementsAndOximetry) {
  ReportNight n(100, 30);
  RespReportResults& rep = n.fields().report;
  // 1.25 has an exact binary form, so one decimal is a true tie; the expected "1.2" shows that it
  // goes to the even digit. In the same way the 3.75 of item 335 becomes "3.8".
  rep.arousals[2] = {10, 1.25f, 1.0f, 0, 0, 0};
  rep.plms.counts[0][1] = 10, rep.plms.counts[0][2] = 4, rep.plms.counts[0][3] = 7, rep.plms.counts[0][4] = 6;
  rep.plms.meanInterval[0][1] = 20.0f, rep.plms.meanInterval[0][2] = 30.0f, rep.plms.meanInterval[0][4] = 40.0f;
  rep.plms.rows[0][4] = 2.5f, rep.plms.rows[7][4] = 8.0f, rep.plms.rows[8][2] = 1.5f, rep.plms.rows[7][2] = 9.0f;
  // With points 1,000 ms apart, 48,720 points are 812 minutes and 59 points are 0. Item 317 adds
  // the points before it converts them: 48,779 s is still 812 whole minutes.
  rep.sao2Trend.bandPoints[1] = 48720, rep.sao2Trend.bandPoints[7] = 59, rep.sao2Trend.trendInterval = 1000;
  rep.sao2Trend.bandShare[6] = 1.25f, rep.sao2Trend.bandShare[7] = 2.5f;
  rep.sao2.perTstHour[0] = 3.0f, rep.sao2.perSptHour[0] = 2.0f;
  const struct {
    int32_t item;
    const char* want;
  } cases[] = {
      {154, "  10"}, {155, "1.2"}, {214, "1.2"}, {215, "1.0"},
      // The "-resp" column: its index by index mode, and its REM index per REM hour.
      {191, "2.5"}, {194, "8.0"}, {190, "   6"}, {192, "40.0"}, {172, "30.0"}, {182, "0.0"},
      // The "-arousal" series gives its REM index per TST hour.
      {174, "1.5"}, {226, "2.5"},
      {160, "  10"}, {162, "20.0"}, {311, "812"}, {317, "812"}, {316, "  0"}, {335, "3.8"}, {336, "2.5"},
      {350, "3.0"}, {353, "3.0"}, {356, "2.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Item(n, c.item), Text(c.want)) << "item " << c.item;
  n.fields().reportTimeMode = 2;
  EXPECT_EQ(Item(n, 311), Text("48720"));
  // A slot of 2-s points: the band time is twice the points.
  rep.sao2Trend.trendInterval = 2000;
  // 48,779 points of 2 s each make 97,558 s.
  EXPECT_EQ(Item(n, 317), Text("97558"));
  // The selected series sums the plain column with the chosen ones and weights their means.
  BRKITSetInfo(n, RESPINFO_PLMSELECTPATTERN, 0, 5);
  // Pattern 5 adds columns 2 and 4 to the plain column 1: 10 + 4 + 6 = 20. Column 3, with its 7,
  // stays out, which is why it was given a count of its own.
  EXPECT_EQ(Item(n, 160), Text("  20"));
  // Each mean weighs as much as its count: (10 x 20 + 4 x 30 + 6 x 40) / 20 = 28.0. A plain
  // average of the three means would give 30.0.
  EXPECT_EQ(Item(n, 162), Text("28.0"));
  EXPECT_EQ(Item(n, 221), Text("0.0"));
  n.fields().reportSaO2IndexMode = 1;
  // The oximetry indexes have their own mode: item 350 goes from the TST value 3.0 to the SPT
  // value 2.0, although reportIndexMode was not touched.
  EXPECT_EQ(Item(n, 350), Text("2.0"));
}

TEST(ReportItems, PositionTimeAndShare) {
  FourPositions n;
  // 31,080 s is 518 minutes, and 31,080 of 112,800 s is 27.55 percent. Position 5 has no period of
  // its own in this record, yet it serves the 93,240 s of the three non-supine positions as
  // 1554.00 minutes.
  EXPECT_EQ(Item(n, 400, 3), Text("518.00"));
  EXPECT_EQ(Item(n, 401, 3), Text("27.55"));
  EXPECT_EQ(Item(n, 401, 0), Text("100.00"));
  EXPECT_EQ(Item(n, 400, 5), Text("1554.00"));
}

TEST(ReportItems, HeartRateEmgAndCpapCells) {
  ReportNight n(100, 30);
  RespReportResults& rep = n.fields().report;
  rep.hrTrendDone = 1;
  rep.hr.means[8] = 61.5f, rep.hr.sds[8] = 2.125f, rep.hr.preOnsetMean = 70.0f;
  EXPECT_EQ(Item(n, 450), Text("70.00"));
  EXPECT_EQ(Item(n, 472), Text("61.50"));
  EXPECT_EQ(Item(n, 473), Text("2.125"));
  RespEmgFigures& e = rep.emg;
  e.done = 1, e.trendInterval = 1000;
  // At 1,000 ms a point, 1,200 REM points are 20.0 minutes and the 300 inhibited ones are 5.0. The
  // stage cells are shares of their own points: 10 of 40 is 25.00 and 45 of 50 is 90.00.
  e.remPoints = 1200, e.remInhibited = 300, e.remMean = 4.5f;
  e.stagePoints[8] = 40, e.stageInhibited[8] = 10, e.stagePoints[9] = 50, e.stageInhibited[9] = 45;
  EXPECT_EQ(Item(n, 601), Item(n, 602));
  EXPECT_EQ(Item(n, 601), Text("20.0"));
  EXPECT_EQ(Item(n, 611), Text(" 5.0"));
  EXPECT_EQ(Item(n, 627), Text("25.00"));
  EXPECT_EQ(Item(n, 628), Text("90.00"));
  // This stage has no points, so there is nothing to divide by and the cell shows two dashes
  // instead of a zero share.
  EXPECT_EQ(Item(n, 623), Text("--"));
  EXPECT_EQ(Item(n, 631), Text("4.500"));
  n.fields().reportTimeMode = 2;
  EXPECT_EQ(Item(n, 601), Text("1200.0"));
  // The CPAP cells: only the extended lookup, a computed table and a bin of 0-40.
  rep.cpap.binPoints[3] = 1800, rep.cpap.binEvents[3][0] = 6, rep.cpap.binSaO2Lowest[3] = 88.0f;
  // Bin 3 holds 1,800 s, half an hour, so its 6 events make 12.00 an hour. Bin 4 has as many
  // events in 59 s, which would be several hundred an hour; the expected cell is 0.00.
  rep.cpap.binPoints[4] = 59, rep.cpap.binEvents[4][0] = 6;
  rep.trendInterval = 1000;
  // The bins are filled already, but the cells stay empty until cpapTrendDone is set. Even then
  // the plain lookup has nothing for them, as it takes no bin.
  EXPECT_EQ(Cell(n, 510, 3), kEmpty);
  rep.cpapTrendDone = 1;
  EXPECT_EQ(Item(n, 510), kEmpty);
  EXPECT_EQ(Cell(n, 510, 3), Text("12.00"));
  EXPECT_EQ(Cell(n, 510, 4), Text("0.00"));
  EXPECT_EQ(Cell(n, 531, 3), Text("88.0"));
  EXPECT_EQ(Cell(n, 500, 3), Text("  1800"));
  for (int32_t bin : {41, -1, 1000}) {
    EXPECT_EQ(Cell(n, 500, bin), kEmpty) << bin;
    EXPECT_EQ(Cell(n, 531, bin), kEmpty) << bin;
  }
  // Item 601 is no CPAP cell, so the extended lookup serves it with a bin outside 0-40, and below
  // also with cpapTrendDone cleared. Item 10 isn't served by the extended lookup at all.
  EXPECT_EQ(Cell(n, 601, 41), Text("1200.0"));
  EXPECT_EQ(Cell(n, 10, 3), kEmpty);
  rep.cpapTrendDone = 0;
  EXPECT_EQ(Cell(n, 601, 3), Text("1200.0"));
}

TEST(ReportItems, HugeFiguresStayWithinTheCap) {
  ReportNight n(100, 30);
  // Fills the whole-night rows with numbers of some 30 digits and a few fields with FLT_MAX. Two
  // FLT_MAX values that are added exceed the float range, so sums are tried as well as single
  // fields.
  RespReportResults& rep = n.fields().report;
  for (auto& row : rep.positions[0].rows)
    for (float& v : row) v = 1e30f;
  rep.sao2Trend.mean = FLT_MAX;
  rep.positions[0].rows[RESPROW_APNEA_SLEEP][0] = FLT_MAX;
  rep.positions[0].rows[RESPROW_HYPOPNEA_SLEEP][0] = FLT_MAX;
  for (int32_t item = 0; item < 700; ++item) {
    const ItemResult r = Item(n, item);
    EXPECT_LT(r.text.size(), size_t(BRKIT_ITEMTEXT_CAP)) << item;
    // The length is compared only for positive results, because a text such as the dashes of item
    // 401 comes with a return value of 0.
    if (r.result > 0) {
      EXPECT_EQ(size_t(r.result), r.text.size()) << item;
    }
  }
  EXPECT_EQ(Item(n, 21).text.substr(0, 8), "10000000");
  // FLT_MAX has 39 digits before the point; with the point and one decimal that makes 41
  // characters, so the figure is neither cut nor written with an exponent.
  EXPECT_EQ(Item(n, 301).text.size(), 41u);
}

// ---- the form every table shares -------------------------------------------------------------

TEST(ReportTables, TheFormOfEveryTable) {
  KnownNight night;
  night.Run();
  ReportNight& n = night.night;
  for (const Table& t : kTables) {
    for (int32_t language : {0, 1}) {
      for (int32_t option : {0, 1}) {
        SCOPED_TRACE(std::string(t.name) + " language " + std::to_string(language) + " option " + std::to_string(option));
        // The comma text is the reference for this language and option; the other separators and
        // the block sizes below are held against it.
        const Built comma = Build(t, n, option, language, 0);
        ASSERT_GT(comma.lines, 0);
        EXPECT_EQ(comma.lines, CrLfPairs(comma.text));
        EXPECT_EQ(comma.text.substr(comma.text.size() - 2), "\r\n");
        EXPECT_EQ(comma.text.find('\t'), std::string::npos);
        // The separators differ only where the cells end: no label holds a TAB.
        const Built tab = Build(t, n, option, language, 2), blank = Build(t, n, option, language, 1);
        // Only the TAB text shows where cells end, since commas or blanks may also stand inside a
        // label. Turning its TABs into commas or blanks must give the other two texts byte for
        // byte.
        std::string tabAsComma = tab.text, tabAsBlank = tab.text;
        for (size_t i = 0; i < tab.text.size(); ++i)
          if (tab.text[i] == '\t') tabAsComma[i] = ',', tabAsBlank[i] = ' ';
        EXPECT_EQ(tabAsComma, comma.text);
        EXPECT_EQ(tabAsBlank, blank.text);
        EXPECT_EQ(tab.lines, comma.lines);
        EXPECT_EQ(Build(t, n, option, language, 7).text, comma.text);
        EXPECT_EQ(Build(t, n, option, language, 0x10002).text, tab.text);
        // The text and its NUL are written whole or not at all.
        const size_t need = comma.text.size() + 1;
        {
          Block exact(need);
          // The allocator may round the size up, so the block is only required to hold at least
          // the text and its NUL.
          ASSERT_GE(plat::MovableSize(exact.get()), need);
          EXPECT_EQ(t.build(n, option, language, exact.get(), 0, 0), comma.lines);
          const std::string bytes = exact.Bytes();
          EXPECT_EQ(bytes.substr(0, need), comma.text + '\0');
        }
        {
          Block small(need - 1);
          {
            // The inner scope releases the lock before the table is built into the same block. The
            // x pattern then tells bytes the table wrote from bytes it left alone.
            plat::MovableLockGuard<char> p(small.get());
            std::memset(p.get(), 'x', plat::MovableSize(small.get()));
          }
          // Rounding up can make the block large enough after all; the table would then rightly be
          // written, so the refusal is checked only if the block is truly too small.
          if (plat::MovableSize(small.get()) < need) {
            EXPECT_EQ(t.build(n, option, language, small.get(), 0, 0), 0);
            // A refused table leaves an empty string and nothing more: byte 0 is the NUL, and byte
            // 1 still holds the pattern, so no partial text was written first.
            EXPECT_EQ(small.Bytes()[0], '\0');
            EXPECT_EQ(small.Bytes()[1], 'x');
          }
        }
        EXPECT_EQ(t.build(n, option, language, nullptr, 0, 0), 0);
        // The temporary block lives until the end of the full expression, so its handle is valid
        // throughout the call.
        EXPECT_EQ(t.build(nullptr, option, language, Block(64).get(), 0, 0), 0);
        // Languages beyond Japanese are not served; the block stays as it was.
        Block other(4096);
        EXPECT_EQ(t.build(n, option, 2, other.get(), 0, 0), 0);
        // A new block is expected to be all zeros. An empty string written by the call would look
        // the same here; what the comparison rules out is any non-zero byte.
        EXPECT_EQ(other.Bytes(), std::string(other.Bytes().size(), '\0'));
      }
    }
  }
}

TEST(ReportTables, ThePositionTablesNeedTheListAndPositionTimes) {
  ReportNight n(100, 30);
  for (const char* name : {"resp-events", "resp-indexes"}) {
    // The whole night needs no position times, so position 0 is served on a fresh record while 2
    // and 6 give no lines.
    EXPECT_EQ(Plain(name, n, 0).lines, std::strcmp(name, "resp-events") == 0 ? 9 : 10) << name;
    EXPECT_EQ(Plain(name, n, 2).lines, 0) << name;
    EXPECT_EQ(Plain(name, n, 6).lines, 0) << name;
  }
  GivePositionTimes(n, 0, 200);
  EXPECT_EQ(Plain("resp-events", n, 2).lines, 9);
  // A single position has two lines more than the whole night's ten, its time and its share. The
  // supine time is 0 here; the 200 s of the other positions are enough for it to be served.
  EXPECT_EQ(Plain("resp-indexes", n, 1).lines, 12);
  for (int32_t position : {6, 65535, -1}) {
    EXPECT_EQ(Plain("resp-events", n, position).lines, 0) << position;
    EXPECT_EQ(Plain("resp-indexes", n, position).lines, 0) << position;
  }
  DefaultRecord bare;
  EXPECT_EQ(Plain("resp-events", bare).lines, 0);
  // This table doesn't depend on the respiration list: a record without one still gives the title
  // and five lines.
  EXPECT_EQ(Plain("sleep-disruption", bare).lines, 6);
}

// ---- each table's rules ------------------------------------------------------------------------

TEST(ReportTables, RespiratoryEvents) {
  ReportNight n(100, 30);
  GivePositionTimes(n, 19520, 0);
  RespPosBlock& supine = n.fields().report.positions[1];
  // The title shows whole minutes of the base that the index mode selects: 19,520 s of sleep is
  // 325, 21,000 s of the period is 350. For the whole night neither position nor minutes are
  // added.
  supine.sleepSeconds = 19520, supine.periodSeconds = 21000;
  EXPECT_EQ(Line(Plain("resp-events", n, 1).text, 0), "Respiratory Event (supine)[325min]");
  n.fields().reportIndexMode = 1;
  EXPECT_EQ(Line(Plain("resp-events", n, 1).text, 0), "Respiratory Event (supine)[350min]");
  EXPECT_EQ(Line(Plain("resp-events", n, 0).text, 0), "Respiratory Event");
  EXPECT_EQ(Line(Build(TableNamed("resp-events"), n, 0, 0, 1).text, 1), "  Classification  Obstructive   Central   Mixed");
  EXPECT_EQ(Line(Plain("resp-events", n).text, 2),
            ",Count,Mean Dur.,Range Dur.,Count,Mean Dur.,Range Dur.,Count,Mean Dur.,Range Dur.,");
  n.fields().report.positions[0].apnea[0] = {1, 12345, 12345, 12345};
  EXPECT_EQ(Line(Plain("resp-events", n).text, 3), "Apneas(Total),1,12.3,12.3-12.3,0,0.0,0.0-0.0,0,0.0,0.0-0.0,");
  // The layout text differs from the plain one in more than its marks: for a class without events
  // it shows dashes where the plain text has 0.0 and 0.0-0.0.
  EXPECT_EQ(Line(Layout("resp-events", n).text, 3),
            "Apneas(Total)\t>1  \t>12.3   \t@12.3-12.3\t>0  \t>---   \t@---\t>0  \t>---   \t@---\t");
  EXPECT_EQ(Line(Layout("resp-events", n).text, 2), "\t@Count\t@Mean Dur.\t@Range Dur.\t@Count\t@Mean Dur.\t@Range Dur.\t"
                                                    "@Count\t@Mean Dur.\t@Range Dur.\t");
}

TEST(ReportTables, RespiratoryIndexes) {
  FourPositions n;
  const Built right = Plain("resp-indexes", n, 3);
  EXPECT_EQ(right.lines, 12);
  EXPECT_EQ(Line(right.text, 0), "Respiratory indexes (right) %SPT");
  EXPECT_EQ(Line(right.text, 1), "Position Time(min),518.0");
  EXPECT_EQ(Line(right.text, 2), "Position(%) %SPT,27.55");
  EXPECT_EQ(Line(Layout("resp-indexes", n, 3).text, 2), "Position(%) %SPT\t>27.55        ");
  // The other positions' share is of the four single positions, not of itself and supine.
  n.fields().report.positions[5].periodSeconds = 93240;
  // 93,240 of the four positions' 112,800 s is 82.66 percent. If block 5 were added to that total,
  // its seconds would count twice and the share would drop to 45.25.
  EXPECT_EQ(Line(Plain("resp-indexes", n, 5).text, 2), "Position(%) %SPT,82.66");
  n.fields().reportIndexMode = 0;
  // Index mode 0 asks for sleep seconds, and this record has period seconds only. The total is 0,
  // so the share is dashes and no division takes place.
  EXPECT_EQ(Line(Plain("resp-indexes", n, 3).text, 2), "Position(%) %TST,---");
  RespPosBlock& b = n.fields().report.positions[0];
  // 12.25 + 3.5 = 15.75 is shown as 15.8, and 12.25 alone as 12.2. Both are exact ties that go to
  // the even digit, so values like these catch a change in rounding.
  b.rows[RESPROW_APNEA_SLEEP][0] = 12.25f, b.rows[RESPROW_HYPOPNEA_SLEEP][0] = 3.5f;
  const Built whole = Plain("resp-indexes", n, 0);
  EXPECT_EQ(whole.lines, 10);
  EXPECT_EQ(Line(whole.text, 0), "Respiratory indexes (total) %TST");
  EXPECT_EQ(Line(whole.text, 1), "Apnea+Hypopnea index(%TST),15.8");
  // No total sleep time: the time share has its dash mark, the indexes their stored values.
  EXPECT_EQ(Line(whole.text, 2), "Apnea+Hypopnea %Time(%TST),  --  ");
  EXPECT_EQ(Line(Layout("resp-indexes", n).text, 2), "Apnea+Hypopnea %Time(%TST)\t>  --      ");
  EXPECT_EQ(Line(whole.text, 3), " ,Total,Obstructive,Central,Mixed");
  EXPECT_EQ(Line(whole.text, 4), "Apnea Index(%TST),12.2,0.0,0.0,0.0,");
  // Six events of 20 s are 120 s, which is 3.33 percent of the 3,600 s of sleep set in the next
  // line. With that base in place the dashes give way to a figure.
  b.apnea[0] = {6, 20000, 20000, 20000};
  n.fields().reportTimeBases[0] = 3600;
  EXPECT_EQ(Line(Plain("resp-indexes", n).text, 2), "Apnea+Hypopnea %Time(%TST),3.33");
}

TEST(ReportTables, Oxygenation) {
  ReportNight n(100, 30);
  RespSaO2TrendFigures& f = n.fields().report.sao2Trend;
  f.trendInterval = 1000;
  // The points are chosen to be easy to follow in minutes: 48,720 s is 812. The last three bands
  // add up to 146,880 s, or 2,448 minutes, the value expected once they are joined.
  f.bandPoints[0] = 48720, f.bandPoints[5] = 48920, f.bandPoints[6] = 48960, f.bandPoints[7] = 49000;
  f.nremBandPoints[0] = 59;
  f.lowest = 85.0f, f.highest = 99.5f;
  const Built eight = Plain("oxygenation", n);
  EXPECT_EQ(eight.lines, 15);
  EXPECT_EQ(Line(eight.text, 14).substr(0, 10), "     <30 %");
  EXPECT_EQ(Line(eight.text, 7), "  90-100 %,812,0.0,  0,0.0,  0,0.0,");
  EXPECT_EQ(Line(eight.text, 1), "Oximetry Statics,Total,NREM,REM");
  EXPECT_EQ(Line(eight.text, 3), "SaO2 Range(Sleep),85.0-99.5,0.0-0.0,0.0-0.0,");
  EXPECT_EQ(Line(eight.text, 5), "SaO2 Times,Total,,NREM,,REM,");
  EXPECT_EQ(Line(eight.text, 6), ",Time(min),Percent(%),Time(min),Percent(%),Time(min),Percent(%),");
  // Table mode 1 joins the three lowest bands into one "<50 %" line, which takes the table from 15
  // lines to 13.
  BRKITSetInfo(n, RESPINFO_SAO2TABLEMODE, 0, 1);
  const Built joined = Plain("oxygenation", n);
  EXPECT_EQ(joined.lines, 13);
  EXPECT_EQ(Line(joined.text, 12), "     <50 %,2448,0.0,  0,0.0,  0,0.0,");
  n.fields().reportTimeMode = 2;
  EXPECT_EQ(Line(Plain("oxygenation", n).text, 7), "  90-100 %,48720,0.0,   59,0.0,    0,0.0,");
  EXPECT_EQ(Line(Layout("oxygenation", n).text, 7), "  90-100 %\t>48720  \t>0.0   \t> 59  \t>0.0   \t>  0  \t>0.0   \t");
  // In the layout text with seconds, the cells of the first band are padded to three characters
  // and those of this band to five. The widths are part of the expected bytes, so they have to
  // survive any tidying of the formats.
  EXPECT_EQ(Line(Layout("oxygenation", n).text, 8), "  80-89.9%\t>    0  \t>0.0   \t>    0  \t>0.0   \t>    0  \t>0.0   \t");
  EXPECT_EQ(Line(Build(TableNamed("oxygenation"), n, 1, 1, 2).text, 1), "酸素飽和度情報\t@全体\t@Non-REM\t@REM");
  EXPECT_EQ(Line(Build(TableNamed("oxygenation"), n, 1, 1, 2).text, 6),
            "\t@時間(sec)\t@ﾊﾟｰｾﾝﾄ(%)\t@時間(sec)\t@ﾊﾟｰｾﾝﾄ(%)\t@時間(sec)\t@ﾊﾟｰｾﾝﾄ(%)\t");
}

TEST(ReportTables, SleepDisruption) {
  ReportNight n(100, 30);
  const Built fresh = Build(TableNamed("sleep-disruption"), n, 0, 0, 2);
  EXPECT_EQ(fresh.lines, 6);
  EXPECT_EQ(fresh.text,
            "Sleep Disruption Event (%TST)\r\n"
            "Arousals Count/Index(Total)\t0\t0.0\t\r\n"
            "Arousals Count/Index(Resp)\t0\t0.0\t\r\n"
            "Arousals Count/Index(PLM)\t0\t0.0\t\r\n"
            "Arousals Count/Index(CSR)\t0\t0.0\t\r\n"
            "Arousals Count/Index(Independ)\t0\t0.0\t\r\n");
  // Entry 1 feeds the last line of the table. Its two indexes differ, 2.0 and 1.5, so the 1.5
  // below shows that index mode 1 picks the second one.
  n.fields().report.arousals[1] = {7, 2.0f, 1.5f, 0, 0, 0};
  n.fields().reportIndexMode = 1;
  const Built spt = Layout("sleep-disruption", n);
  EXPECT_EQ(Line(spt.text, 0), "Sleep Disruption Event (%SPT)");
  EXPECT_EQ(Line(spt.text, 5), "Arousals Count/Index(Independ)\t>7  \t>1.5  \t");
}

TEST(ReportTables, Desaturations) {
  ReportNight n(100, 30);
  RespSaO2ReportFigures& f = n.fields().report.sao2;
  // The largest fall is held in hundredths of a percent, so 1,250 is shown as 12.5, while the mean
  // fall is a plain percentage with two decimals.
  f.largestFall = 1250, f.meanFall = 7.5f, f.desaturations = 12, f.perTstHour[0] = 1.0f, f.perSptHour[0] = 0.5f;
  f.summedFall = 90.0f;
  const struct {
    int32_t level;
    int32_t lines;
    const char* countLine;
  } cases[] = {{20, 10, "Total Desaturation Count [2.0%],12,"},
               {21, 9, "Total Desaturation Count [2.1%],12,"},
               {30, 9, "Total Desaturation Count [3.0%],12,"},
               {0, 10, "Total Desaturation Count,12,"},
               {-5, 10, "Total Desaturation Count,12,"}};
  for (const auto& c : cases) {
    // The level is in tenths of a percent. At 20 or at 0 and below the table has its 2 percent
    // line and ten lines; at 21 and 30 that line is gone. A level of 0 or less also leaves the
    // bracket out of the count line.
    n.fields().desaturationLevel = c.level;
    const Built b = Plain("desaturation", n);
    EXPECT_EQ(b.lines, c.lines) << c.level;
    EXPECT_EQ(Line(b.text, 1), c.countLine) << c.level;
    EXPECT_EQ(b.text.find("(2%)") != std::string::npos, c.lines == 10) << c.level;
    EXPECT_NE(b.text.find("Desaturation Index (4%)"), std::string::npos);
  }
  n.fields().desaturationLevel = 20;
  const Built b = Plain("desaturation", n);
  EXPECT_EQ(Line(b.text, 0), "Desaturation Summary(TST)");
  EXPECT_EQ(Line(b.text, 2), "Desaturation Index (2%),1.0,");
  EXPECT_EQ(Line(b.text, 5), "Desaturation Level (Mean),7.50,");
  EXPECT_EQ(Line(b.text, 7), "Desaturation Level (Max),12.5,");
  EXPECT_EQ(Line(Layout("desaturation", n).text, 8), "Desaturation Down Sum (%)\t>  90.0\t");
  n.fields().reportSaO2IndexMode = 1;
  EXPECT_EQ(Line(Plain("desaturation", n).text, 0), "Desaturation Summary(SPT)");
  EXPECT_EQ(Line(Plain("desaturation", n).text, 2), "Desaturation Index (2%),0.5,");
}

TEST(ReportTables, CheyneStokes) {
  ReportNight n(100, 30);
  RespCsrFigures& f = n.fields().report.csr;
  // The period is in tenths of a second: 3,000 is 300.0 s, or 5.0 minutes. Only the SPT index is
  // set, so the count line reads 0.0 in index mode 0 and 1.0 in mode 1.
  f.periodTenths = 3000, f.events = 8, f.periods = 2, f.meanInterval = 45.5f, f.perSptHour = 1.0f;
  const Built minutes = Plain("cheyne-stokes", n);
  EXPECT_EQ(minutes.lines, 5);
  EXPECT_EQ(Line(minutes.text, 4), "Time(min,%TST), 5.0,0.00");
  EXPECT_EQ(Line(minutes.text, 1), "Cheyne-Stokes Count/Index(%TST),8,0.0");
  EXPECT_EQ(Line(minutes.text, 3), "Group Number,  2");
  n.fields().reportTimeMode = 2;
  n.fields().reportIndexMode = 1;
  EXPECT_EQ(Line(Plain("cheyne-stokes", n).text, 4), "Time(sec,%SPT), 300.0,0.00");
  EXPECT_EQ(Line(Layout("cheyne-stokes", n).text, 1), "Cheyne-Stokes Count/Index(%SPT)\t>8  \t>1.0  ");
  // Position 1 writes nothing: the block keeps what it held.
  Block b(4096);
  {
    plat::MovableLockGuard<char> p(b.get());
    // Five bytes, so that the NUL goes along and Text() stops right after the word.
    std::memcpy(p.get(), "kept", 5);
  }
  EXPECT_EQ(BRKITCreateRespCHSText(n, nullptr, 0, 0, b.get(), 0, 1), 0);
  EXPECT_EQ(b.Text(), "kept");
}

// ---- the Japanese labels -----------------------------------------------------------------------

#ifndef _WIN32
std::string To932(const char* utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP932 conversion)";
  // A UTF-8 character takes at least one byte and a code page 932 character at most two, so twice
  // the input length is always room enough.
  std::string in(utf8), out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const size_t done = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  // Failures come back as readable ASCII texts and not as an empty string, so the label comparison
  // fails and its message names the reason.
  if (done == size_t(-1)) return "(not convertible)";
  // iconv lowers room by the bytes it writes; what is left is the unused tail, and without this
  // cut its NULs would count in the comparison.
  out.resize(out.size() - room);
  return out;
}
// In C++20 u8 literals are made of char8_t, which doesn't convert to char by itself. Reading the
// same bytes through a char pointer is allowed.
const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The labels of the report tables, in UTF-8 as the report defines them.
TEST(ReportLabels, JapaneseAreTheCodePage932BytesOfTheirText) {
  using breathkit::Label;
  const struct {
    Label id;
    const char* english;
    const char8_t* japanese;
  } labels[] = {
      {Label::PesDuration, "Duration(sec)", u8"持続時間(sec)"},
      {Label::PesCount, "Pes Count", u8"呼吸数"},
      {Label::PesNadirAmp, "Nadir Amp (cm)", u8"最低圧 (cm)"},
      {Label::PesNadirPP, "nadir P-P Amp (cm)", u8"最低振幅圧 (cm)"},
      {Label::PesRatio, "Ratio (cm/sec)", u8"傾き (cm/sec)"},
      {Label::PesRatioIndex, "Ratio Index ", u8"傾き指数 "},
      {Label::PesCycle, "Pes Cycle (sec)", u8"間隔 (sec)"},
      {Label::PesAreaBoth, "Area (+/-) (cm*sec)", u8"面積（絶対値）(cm*sec)"},
      {Label::PesAreaBelow, "Area (-) (cm*sec)", u8"面積（ﾍﾞｰｽﾗｲﾝ以下）(cm*sec)"},
      {Label::PesAreaAbove, "Area (+) (cm*sec)", u8"面積（ﾍﾞｰｽﾗｲﾝ以上）(cm*sec)"},
      {Label::PesTitle, "Pes", u8"食道内圧イベント"},
      {Label::PesArousalTitle, "Pes-Arousal", u8"食道内圧イベント(Arousal)"},
      {Label::PesPreNadirTitle, "Pes-PreNadir", u8"食道内圧イベント(PreNadir)"},
      {Label::PesPostNadirTitle, "Pes-PostNadir", u8"食道内圧イベント(PostNadir)"},
      {Label::RespEventTitle, "Respiratory Event", u8"呼吸イベントサマリ"},
      {Label::Supine, " (supine)", u8" (仰臥位)"},
      {Label::Left, " (left)", u8" (左側臥位)"},
      {Label::Right, " (right)", u8" (右側臥位)"},
      {Label::Prone, " (prone)", u8" (腹臥位)"},
      {Label::Other, " (other)", u8" (その他)"},
      {Label::Classification, "  Classification", u8"  分類"},
      {Label::Obstructive, "Obstructive", u8"閉塞型"},
      {Label::Central, "Central", u8"中枢型"},
      {Label::Mixed, "Mixed", u8"混合型"},
      {Label::Count, "Count", u8"回数"},
      {Label::MeanDur, "Mean Dur.", u8"平均持続時間"},
      {Label::RangeDur, "Range Dur.", u8"持続時間範囲"},
      {Label::ApneasTotal, "Apneas(Total)", u8"無呼吸(全体)"},
      {Label::ApneasNrem, "Apneas(NREM)", u8"無呼吸(Non-REM)"},
      {Label::ApneasRem, "Apneas(REM)", u8"無呼吸(REM)"},
      {Label::HypopneasTotal, "Hypopneas(Total)", u8"低呼吸(全体)"},
      {Label::HypopneasNrem, "Hypopneas(NREM)", u8"低呼吸(Non-REM)"},
      {Label::HypopneasRem, "Hypopneas(REM)", u8"低呼吸(REM)"},
      {Label::IndexTitle, "Respiratory indexes", u8"呼吸指数"},
      {Label::WholeNight, " (total)", u8" (全体)"},
      {Label::PositionTime, "Position Time(min)", u8"体位占有時間(min)"},
      {Label::PositionShare, "Position(%)", u8"体位占有割合"},
      {Label::AhIndex, "Apnea+Hypopnea index", u8"無呼吸+低呼吸指数"},
      {Label::AhTime, "Apnea+Hypopnea %Time", u8"無呼吸+低呼吸 占有割合"},
      {Label::Total, "Total", u8"全体"},
      {Label::ApneaIndex, "Apnea Index", u8"無呼吸指数"},
      {Label::ApneaIndexNrem, "Apnea Index(NREM)", u8"無呼吸指数(Non-REM)"},
      {Label::ApneaIndexRem, "Apnea Index(REM)", u8"無呼吸指数(REM)"},
      {Label::HypopneaIndex, "Hypopnea Index", u8"低呼吸指数"},
      {Label::HypopneaIndexNrem, "Hypopnea Index(NREM)", u8"低呼吸指数(Non-REM)"},
      {Label::HypopneaIndexRem, "Hypopnea Index(REM)", u8"低呼吸指数(REM)"},
      {Label::OxygenTitle, "Oxygenation Summary", u8"呼吸酸素飽和度サマリ"},
      {Label::OximetryStatics, "Oximetry Statics", u8"酸素飽和度情報"},
      {Label::Nrem, "NREM", u8"Non-REM"},
      {Label::Rem, "REM", u8"REM"},
      {Label::SaO2MeanWake, "SaO2 Mean(Wake)", u8"酸素飽和度平均(覚醒時)"},
      {Label::SaO2RangeSleep, "SaO2 Range(Sleep)", u8"酸素飽和度範囲(睡眠時)"},
      {Label::SaO2MeanSleep, "SaO2 Mean(Sleep)", u8"酸素飽和度平均(睡眠時)"},
      {Label::SaO2Times, "SaO2 Times", u8"酸素飽和度時間"},
      {Label::TimeMin, "Time(min)", u8"時間(min)"},
      {Label::TimeSec, "Time(sec)", u8"時間(sec)"},
      {Label::Percent, "Percent(%)", u8"ﾊﾟｰｾﾝﾄ(%)"},
      {Label::ArousalTitle, "Sleep Disruption Event", u8"睡眠分断イベントサマリ"},
      {Label::ArousalsTotal, "Arousals Count/Index(Total)", u8"覚醒回数・指数(全体)"},
      {Label::ArousalsResp, "Arousals Count/Index(Resp)", u8"覚醒回数・指数(呼吸関連)"},
      {Label::ArousalsPlm, "Arousals Count/Index(PLM)", u8"覚醒回数・指数(PLM関連)"},
      {Label::ArousalsCsr, "Arousals Count/Index(CSR)", u8"覚醒回数・指数(CSR関連)"},
      {Label::ArousalsIndepend, "Arousals Count/Index(Independ)", u8"覚醒回数・指数(独立)"},
      {Label::DesatTitle, "Desaturation Summary", u8"低下酸素飽和度サマリ"},
      {Label::DesatCount, "Total Desaturation Count", u8"低下酸素飽和度回数(全体)"},
      {Label::DesatIndex2, "Desaturation Index (2%)", u8"低下酸素飽和度指数 (2%)"},
      {Label::DesatIndex3, "Desaturation Index (3%)", u8"低下酸素飽和度指数 (3%)"},
      {Label::DesatIndex4, "Desaturation Index (4%)", u8"低下酸素飽和度指数 (4%)"},
      {Label::DesatMean, "Desaturation Level (Mean)", u8"低下酸素飽和度レベル (平均)"},
      {Label::DesatMin, "Desaturation Level (Min)", u8"低下酸素飽和度レベル (最小)"},
      {Label::DesatMax, "Desaturation Level (Max)", u8"低下酸素飽和度レベル (最大)"},
      {Label::DesatDownSum, "Desaturation Down Sum (%)", u8"酸素飽和度低下総和値(%)"},
      {Label::DesatDownIndex, "Desaturation Down Index (%/h)", u8"酸素飽和度低下指数(%/h)"},
      {Label::PlmTitle, "Leg Movement", u8"周期性四肢不随意運動"},
      {Label::PlmGroupCount, "Group Count", u8"グループ数"},
      {Label::PlmCount, "PLMs Count", u8"PLMs頻度"},
      {Label::PlmIndex, "Index", u8"指数"},
      {Label::PlmInterval, "Interval", u8"間隔"},
      {Label::PlmAlone, "PLMs(alone)", u8"PLMs(単独N)"},
      {Label::PlmArousal, "PLMs(arousal)", u8"PLMs(覚醒反応A)"},
      {Label::PlmAwaking, "PLMs(awaking)", u8"PLMs(中途覚醒W)"},
      {Label::PlmResp, "PLMs(resp)", u8"PLMs(呼吸ｲﾍﾞﾝﾄR)"},
      {Label::PlmIsolated, "Isolated", u8"分離"},
      {Label::HrTitle, "HR Summary", u8"心拍変動サマリ"},
      {Label::SleepStatus, "Sleep Status", u8"睡眠状態"},
      {Label::HrShare, "Time(%SPT)", u8"占有時間(%)"},
      {Label::HrMean, "Mean(bpm)", u8"平均(bpm)"},
      {Label::HrSd, "SD(bpm)", u8"分散(bpm)"},
      {Label::Awaking, "Awaking", u8"入眠前覚醒時"},
      {Label::HrNrem, "Non-REM", u8"Non-REM全体"},
      {Label::HrRem, "REM", u8"REM全体"},
      {Label::CpapRespTitle, "CPAP Titration Respiration Report", u8"CPAPタイトレーション呼吸レポート"},
      {Label::CpapStageTitle, "CPAP Titration Stage Report", u8"CPAPタイトレーション睡眠ステージレポート"},
      {Label::CpapPressure, "CPAP(cm)", u8"CPAP圧(cm)"},
      {Label::CpapTime, "Time", u8"区間"},
      {Label::CpapAhi, "AHI", u8"AHI(全体)"},
      {Label::CpapSaO2Mean, "SaO2(Mean)", u8"SaO2(平均)"},
      {Label::CpapSaO2Low, "SaO2(Low)", u8"SaO2(最低値)"},
      {Label::CpapNone, "No CPAP pressure trace in this recording: no titration to report.",
       u8"この記録にはCPAP圧のトレンドがないため、タイトレーションの集計はありません。"},
      {Label::EmgTitle, "EMG Inhibitation Report", u8"筋電抑制レポート"},
      {Label::EmgReject, " (Arousal Event Reject)", u8" (Arousalイベントを除いて集計)"},
      {Label::EmgTotal, "TOTAL Inhibitation(%)", u8"TOTAL抑制割合(%)"},
      {Label::EmgNrem, "NREM Inhibitation(%)", u8"NREM抑制割合(%)"},
      {Label::EmgRem, "REM Inhibitation(%)", u8"REM抑制割合(%)"},
      {Label::StageTable, "Stage Table", u8"ｽﾃｰｼﾞﾃｰﾌﾞﾙ"},
      {Label::EmgStage, "Stage", u8"ｽﾃｰｼﾞ"},
      {Label::StageTime, "Stage Time", u8"ｽﾃｰｼﾞ時間"},
      {Label::EmgLevel, "EMG Level", u8"EMGﾚﾍﾞﾙ"},
      {Label::EmgInhibit, "Inihibit", u8"抑制時間"},
      {Label::EmgInhibitLayout, "Time", u8"抑制時間"},
      {Label::CsrTitle, "Cheyne-Stokes Respiration Event", u8"チェーンストーク呼吸イベントサマリ"},
      {Label::CsrCount, "Cheyne-Stokes Count/Index", u8"ﾁｪｰﾝｽﾄｰｸｽ呼吸回数・指数"},
      {Label::CsrInterval, "Interval Mean/SD", u8"インターバル時間（平均・SD）"},
      {Label::CsrGroups, "Group Number", u8"グループ数"},
      {Label::CsrTime, "Time", u8"占有時間"},
  };
  // Ties the table to the Label enumeration: a label added there without a row here stops the test
  // before any text is compared.
  ASSERT_EQ(std::size(labels), size_t(Label::kEnd));
  for (const auto& l : labels) {
    EXPECT_STREQ(breathkit::LabelText(0, l.id), l.english);
    EXPECT_EQ(std::string(breathkit::LabelText(1, l.id)), To932(U8(l.japanese))) << l.english;
  }
  // Half-width katakana are single bytes of code page 932.
  EXPECT_EQ(std::string(breathkit::LabelText(1, Label::Percent)).substr(0, 2), "\xCA\xDF");
  // Only languages 0 and 1 have texts; for any other a caller must be ready for a null pointer.
  EXPECT_EQ(breathkit::LabelText(2, Label::Total), nullptr);
}
#endif

// ---- the known-answer night against its goldens --------------------------------------------------

// The night of the figure goldens with a CPAP slot besides: 4, 8 and 12 cmH2O in thirds.
struct GoldenNight : KnownNight {
  GoldenNight() {
    // The trace starts as 4 throughout, then everything from one third on becomes 8, and from two
    // thirds on 12. The fills overlap, so their order matters: the other way round the 8 would
    // wipe out the 12.
    std::vector<int16_t> cpap(size_t(kEpochs * kEpoch), 4);
    std::fill(cpap.begin() + kEpochs * kEpoch / 3, cpap.end(), int16_t(8));
    std::fill(cpap.begin() + 2 * kEpochs * kEpoch / 3, cpap.end(), int16_t(12));
    RespTrendSlot& slot = night.Slot(4, RESPTRACE_CPAP, 1000, cpap);
    slot.minScale = 2, slot.maxScale = 14;
    // The base class leaves the run to its user, so the CPAP slot is complete, scale included,
    // before the figures are computed.
    Run();
  }
};

// Every served item at the whole night, supine and right: "position item result text".
std::string ItemDump(HRESPINFO h) {
  std::string out;
  for (int32_t position : {0, 1, 3}) {
    for (int32_t item = 0; item < 640; ++item) {
      const ItemResult r = Item(h, item, position);
      // Keeps an item if either half says something, so that a text with a return value of 0 stays
      // in the golden. Wholly empty items are left out; one that begins to be served appears as a
      // new line.
      if (r.result != 0 || !r.text.empty())
        out += std::to_string(position) + "\t" + std::to_string(item) + "\t" + std::to_string(r.result) + "\t" + r.text + "\r\n";
    }
  }
  // These bins are the three pressures of the GoldenNight trace. The CPAP cells need the extended
  // lookup, since the plain one above leaves them empty.
  for (int32_t bin : {4, 8, 12}) {
    for (int32_t item = 500; item <= 531; ++item) {
      const ItemResult r = Cell(h, item, bin);
      if (r.result != 0)
        out += "bin " + std::to_string(bin) + "\t" + std::to_string(item) + "\t" + std::to_string(r.result) + "\t" + r.text + "\r\n";
    }
  }
  return out;
}

// Each table in both languages, plain with separators 0, 1 and 2 and as layout text; the
// position tables also for the supine position. Set BREATHKIT_TEXT_GOLDEN_OUT to a folder to
// write the texts there.
TEST(ReportTexts, TheKnownNightMatchesItsGoldens) {
  GoldenNight n;
  const char* out = std::getenv("BREATHKIT_TEXT_GOLDEN_OUT");
  auto check = [&](const std::string& name, const std::string& text) {
    // The text is written before it is compared, so the folder fills up even when goldens differ.
    // Binary mode keeps CR LF as it is on every platform.
    if (out) std::ofstream(std::string(out) + "/" + name, std::ios::binary) << text;
    const std::string golden = ReadGolden(name);
    if (text == golden) return;
    // The first line that differs, not the whole text.
    size_t at = 0;
    while (at < text.size() && at < golden.size() && text[at] == golden[at]) ++at;
    // Goes back to the start of the line that holds the first difference. The two texts agree
    // before that byte, so a line start found ahead of it in one is also a line start in the
    // other.
    const size_t from = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    ADD_FAILURE() << name << " differs from its golden at byte " << at << ": \""
                  << text.substr(from, text.find('\r', from) - from) << "\" against \""
                  << golden.substr(from, golden.find('\r', from) - from) << "\"";
  };
  check("items.txt", ItemDump(n.night));
  struct Variant {
    const char* name;
    int32_t option, separator, position;
  };
  const Variant variants[] = {{"comma", 0, 0, 0}, {"blank", 0, 1, 0}, {"tab", 0, 2, 0}, {"layout", 1, 2, 0},
                              {"supine-layout", 1, 2, 1}};
  for (const Table& t : kTables) {
    for (int32_t language : {0, 1}) {
      for (const Variant& v : variants) {
        const bool positional = std::strcmp(t.name, "resp-events") == 0 || std::strcmp(t.name, "resp-indexes") == 0;
        // The other tables have no supine variant: most take no position, and the Cheyne-Stokes
        // table writes nothing for position 1. That makes 11 x 2 x 4 + 2 x 2 = 92 table goldens
        // besides items.txt.
        if (v.position != 0 && !positional) continue;
        const Built b = Build(t, n.night, v.option, language, v.separator, v.position);
        EXPECT_GT(b.lines, 0) << t.name;
        // A name is made of table, language and variant, such as "resp-events-JP-comma.txt". A new
        // table or variant needs goldens under names built the same way.
        check(std::string(t.name) + (language ? "-JP-" : "-EG-") + v.name + ".txt", b.text);
      }
    }
  }
}

}  // namespace
