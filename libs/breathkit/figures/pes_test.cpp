// The Pes report: its figures by kind, respiratory column and sleep class (window, kinds,
// columns, classes, means, per-hour figures, DivTime), its tables' form and cell rules, and the
// tables of a six-event night against the committed goldens (the same bytes in both builds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libs/breathkit/texts/golden_text.h"
#include "pesreport.h"
#include "platform/movable.h"
#include "report_fixture.h"

using namespace breathkit_test;

namespace {

// Drives the Pes figures and then the tables that print them, on nights whose events are written
// by hand. A test fills the Pes list through PesNight, has the figures recalculated into the
// record, and reads either the figures or the text built from them. Figure arrays are flat, at
// kind * 8 + column: kind 0 is codes with a subtype, 1 plain codes, 2 to 4 the single subtypes,
// and column 0 takes every event of its kind. Table text reads the stored figures, so a test that
// sets events has to call Run before it builds a table.
constexpr int32_t kOA = RESPCLASS_APNEA | 1, kCA = RESPCLASS_APNEA | 2, kMA = RESPCLASS_APNEA | 3;
constexpr int32_t kOH = RESPCLASS_HYPOPNEA | 1;

// One event in list units: start and duration are points of DivTime ms, not seconds. The third
// mean is b[0] - b[7], and b[1] to b[6] feed the six after it, so the position of a value in b
// decides which row it reaches.
struct PesEvent {
  int32_t code, start, duration, context;
  int32_t count = 0;
  float b[8] = {};
};

// A night of 200 epochs of 30 s with a Pes list, the analysis window [onset, end) and the
// report time bases set as a respiratory report run leaves them.
struct PesNight {
  ReportNight night;
  explicit PesNight(int32_t divTime = 200) : night(200, 30, divTime) {
    RESPINFO& r = night.fields();
    r.pesEnable = 1;
    BRKITCreatePesIndexData(night, 64);
    Window(0, 6000);
    Bases(5400, 6000, 3600, 1800);
    // Stages not named below stay in class 0, so wake events count in the whole-period figures but
    // in neither NREM (1) nor REM (2).
    for (int s = 0; s < 10; ++s) r.stageClass[s] = 0;
    r.stageClass[HYPSTAGE_REM] = 2;
    for (int s : {HYPSTAGE_S1, HYPSTAGE_S2, HYPSTAGE_S3, HYPSTAGE_S4}) r.stageClass[s] = 1;
  }
  // The figures take these seconds from the record and not from a hypnogram, so a test moves the
  // window simply by writing them.
  void Window(int32_t onset, int32_t end) {
    night.fields().onsetSecond = onset;
    night.fields().sleepEndSecond = end;
  }
  void Bases(int32_t tst, int32_t spt, int32_t nrem, int32_t rem) {
    // The Pes figures read only the first four entries, in this order: TST, SPT, NREM and REM
    // seconds.
    const int32_t b[6] = {tst, spt, nrem, rem, spt, tst};
    std::memcpy(night.fields().reportTimeBases, b, sizeof b);
  }
  // Replaces the whole list. Each record is zeroed before it is filled, so nothing of an earlier
  // event survives in fields the test leaves out. The list's capacity is not checked here, so
  // callers must stay within the size the constructor asked for.
  void Set(const std::vector<PesEvent>& events) {
    breathkit::PesList l(night.fields().lists[RESPLIST_PES]);
    l.SetCount(0);
    for (const PesEvent& e : events) {
      PesIndexRecord& p = l.records()[l.count()];
      p = PesIndexRecord{};
      p.code = e.code, p.start = e.start, p.duration = e.duration;
      p.a[0] = e.count, p.a[3] = e.context;
      std::memcpy(p.b, e.b, sizeof p.b);
      l.SetCount(l.count() + 1);
    }
  }
  // The calculation ignores its hypnogram argument, hence the null. The returned reference is the
  // record's own storage: the next Run overwrites it, so check the old values first.
  const PesReportFigures& Run() {
    EXPECT_EQ(BRKITCalculatePesReportInfo(night, nullptr), 0);
    return night.fields().pes;
  }
};

// The calculation takes the stage from the upper 16 bits and the respiration class from the lower
// 16; a resp of 0 lands in column 1, no single typed event.
int32_t Context(int32_t stage, int32_t resp) { return stage << 16 | resp; }

TEST(PesFigures, TheAnalysisWindowAndTheEventSecond) {
  PesNight n;
  // At 200 ms a point, 500 x 200 / 1000 is second 100 and 999 gives 199, while 499 falls to 99.
  // The onset is inclusive and the end exclusive.
  n.Window(100, 200);
  // Seconds 100 (counted), 200 (not), 99 (not), 199 (counted).
  n.Set({{PESCODE_PLAIN, 500, 5, 0}, {PESCODE_PLAIN, 1000, 5, 0}, {PESCODE_PLAIN, 499, 5, 0}, {PESCODE_PLAIN, 999, 5, 0}});
  EXPECT_EQ(n.Run().count[8], 2);
  // Starts -1 to -4 are second 0, -5 second -1.
  n.Window(0, 200);
  // Integer division truncates toward zero: -4 x 200 / 1000 is 0, inside the window, and only -5
  // reaches -1.
  n.Set({{PESCODE_PLAIN, -1, 5, 0}, {PESCODE_PLAIN, -4, 5, 0}, {PESCODE_PLAIN, -5, 5, 0}});
  EXPECT_EQ(n.Run().count[8], 2);
}

TEST(PesFigures, KindsAndColumns) {
  PesNight n;
  // The codes 0x00FF and 0x0104 lie just outside the accepted range at either end, so they must
  // appear in no kind at all.
  n.Set({{PESCODE_PLAIN, 100, 5, Context(HYPSTAGE_S2, kOA)},
         {PESCODE_AROUSAL, 200, 5, Context(HYPSTAGE_S2, kCA)},
         {PESCODE_PRENADIR | 0xF000, 300, 5, Context(HYPSTAGE_S2, kMA)},  // upper bits ignored
         {PESCODE_POSTNADIR, 400, 5, Context(HYPSTAGE_S2, kOH)},
         {0x00FF, 500, 5, 0},
         {0x0104, 600, 5, 0},
         {PESCODE_AROUSAL, 700, 5, 0},                                     // no respiration event
         {PESCODE_AROUSAL, 800, 5, Context(HYPSTAGE_S2, kOA | kOH)}});     // two joined
  const PesReportFigures& f = n.Run();
  // Columns 1 to 7 split column 0, so each row's first number is the sum of the rest: 5 = 2 + 1 +
  // 1 + 1 in the first. That row is also the sum of the last three rows, as each subtype is
  // counted again in kind 0.
  const int32_t expected[5][8] = {{5, 2, 0, 1, 1, 1, 0, 0},   // 257-259
                                  {1, 0, 1, 0, 0, 0, 0, 0},   // 256
                                  {3, 2, 0, 1, 0, 0, 0, 0},   // 257
                                  {1, 0, 0, 0, 1, 0, 0, 0},   // 258
                                  {1, 0, 0, 0, 0, 1, 0, 0}};  // 259
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(f.count[k * 8 + c], expected[k][c]) << "kind " << k << " column " << c;
}

TEST(PesFigures, SleepClassesMeansAndRates) {
  PesNight n;
  // Both arousal events share stage and column, so every mean is a plain average of two, found at
  // index 16 (kind 2, column 0) and again at 18.
  PesEvent a{PESCODE_AROUSAL, 100, 50, Context(HYPSTAGE_REM, kOA), 6, {-12.0f, 20.0f, 1.5f, 0.5f, 3000.0f, 10.0f, 2.0f, 1.0f}};
  PesEvent b{PESCODE_AROUSAL, 400, 25, Context(HYPSTAGE_REM, kOA), 4, {-10.0f, 10.0f, 0.5f, 0.5f, 4000.0f, 6.0f, 4.0f, 0.0f}};
  PesEvent wake{PESCODE_PLAIN, 800, 10, Context(HYPSTAGE_WAKE, 0)};
  PesEvent beyond{PESCODE_PLAIN, 900, 10, Context(12, 0)};  // a stage index past the table: no class
  PesEvent nrem{PESCODE_PLAIN, 1000, 10, Context(HYPSTAGE_S3, 0)};
  n.Set({a, b, wake, beyond, nrem});
  const PesReportFigures& f = n.Run();
  EXPECT_EQ(f.rem.count[16], 2);
  EXPECT_FLOAT_EQ(f.rem.means[0][16], 7500.0f);  // (50 + 25) x 200 ms / 2
  EXPECT_FLOAT_EQ(f.means[0][16], 7500.0f);
  EXPECT_FLOAT_EQ(f.means[0][18], 7500.0f);       // column 2, obstructive apnea
  EXPECT_FLOAT_EQ(f.means[1][16], 5.0f);          // A[0]
  // Each event gives its own difference before averaging: -12 - 1 = -13 and -10 - 0 = -10, whose
  // mean is -11.5.
  EXPECT_FLOAT_EQ(f.means[2][16], -11.5f);        // B[0] - B[7]
  EXPECT_FLOAT_EQ(f.means[3][16], 15.0f);
  EXPECT_FLOAT_EQ(f.means[6][16], 3500.0f);
  EXPECT_EQ(f.nrem.count[16], 0);
  // Two events over 5,400 s give 1.33 an hour; the same two over the 1,800 s of REM give 4 below.
  EXPECT_FLOAT_EQ(f.perTstHour[16], 2 * 3600.0f / 5400.0f);
  EXPECT_FLOAT_EQ(f.perSptHour[16], 2 * 3600.0f / 6000.0f);
  EXPECT_FLOAT_EQ(f.rem.perHour[16], 2 * 3600.0f / 1800.0f);
  // The wake event and the one with stage 12 still count here; only the S3 event also reaches the
  // NREM figures.
  EXPECT_EQ(f.count[8], 3);
  EXPECT_EQ(f.nrem.count[8], 1);
  EXPECT_EQ(f.rem.count[8], 0);
  // A time base of 0 keeps its figures at 0.
  n.Bases(0, 6000, 0, 1800);
  // g refers to the same storage as f, which is why all checks on the first run come before this
  // call.
  const PesReportFigures& g = n.Run();
  EXPECT_EQ(g.perTstHour[16], 0.0f);
  EXPECT_EQ(g.nrem.perHour[8], 0.0f);
  EXPECT_GT(g.perSptHour[16], 0.0f);
}

TEST(PesFigures, DurationsFollowDivTime) {
  PesNight n(100);
  // At 100 ms a point, point 1,000 is second 100 and the durations 5 and 2.5 s.
  n.Window(100, 200);
  // With 200 ms points these starts would be seconds 200 and 300, past the window, so the count of
  // 2 depends on DivTime as much as the mean does.
  n.Set({{PESCODE_AROUSAL, 1000, 50, Context(HYPSTAGE_REM, kOA)}, {PESCODE_AROUSAL, 1500, 25, Context(HYPSTAGE_REM, kOA)}});
  const PesReportFigures& f = n.Run();
  EXPECT_EQ(f.rem.count[16], 2);
  EXPECT_FLOAT_EQ(f.rem.means[0][16], 3750.0f);
}

TEST(PesFigures, EveryRunStartsFromZero) {
  PesNight n;
  n.Set({{PESCODE_PLAIN, 100, 5, Context(HYPSTAGE_S2, 0)}});
  EXPECT_EQ(n.Run().count[8], 1);
  // The figures are cleared before the enable flag is tested, so switching the analysis off wipes
  // the earlier count instead of leaving it stale.
  n.night.fields().pesEnable = 0;
  const PesReportFigures& f = n.Run();
  const PesReportFigures zero{};
  EXPECT_EQ(std::memcmp(&f, &zero, sizeof f), 0);
  EXPECT_EQ(BRKITCalculatePesReportInfo(nullptr, nullptr), 0);
}

// ---- the tables -------------------------------------------------------------------------------------

struct Built {
  int32_t lines;
  std::string text;
};

// Fills the block with 'x' first, so an empty result proves that a NUL was written and text
// running past its end would show. The read is bounded by size in case no NUL is there. Each lock
// ends with its scope, before the block is passed on or freed.
Built Table(HRESPINFO h, int32_t option, int32_t language, int32_t separator, int32_t selector, size_t size = 16384) {
  HRESPBLOCK block = plat::MovableAlloc(size);
  {
    plat::MovableLockGuard<char> p(block);
    std::memset(p.get(), 'x', size);
  }
  Built b{BRKITCreateRespPesText(h, option, language, block, separator, selector), {}};
  {
    plat::MovableLockGuard<char> p(block);
    b.text.assign(p.get(), strnlen(p.get(), size));
  }
  plat::MovableFree(block);
  return b;
}

// Counts line ends, to be held against the line count the table function returns.
int32_t CrLf(const std::string& text) {
  int32_t n = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

TEST(PesText, AFreshRecordsOverview) {
  PesNight n;
  n.Bases(0, 0, 0, 0);
  // Seven lines: title, column heads, two rows for each of the two sections, and the closing blank
  // line, which is counted too.
  const Built b = Table(n.night, 0, 0, 0, 0);
  EXPECT_EQ(b.lines, 7);
  EXPECT_EQ(b.text,
            "Pes (Total),,0.00min\r\n"
            "  ,  ,OAH+MAH(+),CAH(+),AH(-)\r\n"
            "Pes(+),Count,0,0,0\r\n"
            "  ,Index(%TST),0.00,0.00,0.00\r\n"
            "Pes(-),Count,0,0,0\r\n"
            "  ,Index(%TST),0.00,0.00,0.00\r\n"
            "\r\n");
}

TEST(PesText, AFreshRecordsDetailInLayout) {
  PesNight n;
  // Selector 12 is the detailed table for REM, so its time cell is the 1,800 s REM base, 30
  // minutes. Option 1 puts a '>' before the count and index cells.
  const Built b = Table(n.night, 1, 0, 0, 12);
  EXPECT_EQ(b.lines, 17);
  EXPECT_EQ(CrLf(b.text), 17);
  std::istringstream in(b.text);
  std::vector<std::string> l;
  // getline splits at the line feed, so the carriage return left at the end is cut off; the
  // closing blank line becomes an empty string.
  for (std::string s; std::getline(in, s);) l.push_back(s.substr(0, s.size() - 1));
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[0], "Pes (REM),,30.00min");
  EXPECT_EQ(l[1], "  ,  ,OA(+),OH(+),MA(+),MH(+),CA(+),CH(+),AH(-)");
  EXPECT_EQ(l[2], "Pes(+),Count,>0,>0,>0,>0,>0,>0,>0");
  EXPECT_EQ(l[3], "  ,Index(%TST),>0.00,>0.00,>0.00,>0.00,>0.00,>0.00,>0.00");
  // Cuts each row after its label and compares the rest, so all seven cells must be blank whatever
  // the row is called.
  for (int k = 4; k <= 11; ++k) EXPECT_EQ(l[size_t(k)].substr(l[size_t(k)].find(",  ,")), ",  ,  ,  ,  ,  ,  ,  ") << k;
  EXPECT_EQ(l[11], "  ,Area (+/-) (cm*sec),  ,  ,  ,  ,  ,  ,  ");
  EXPECT_EQ(l[12], "Pes(-),Count,>0,>0,>0,>0,>0,>0,>0");
  EXPECT_EQ(l[16], "");
  // No area lines in either section for a mode beyond 2.
  BRKITSetInfo(n.night, RESPINFO_PESAREAMODE, 0, 3);
  // Each section loses one row, so 17 lines become 15.
  const Built c = Table(n.night, 1, 0, 0, 12);
  EXPECT_EQ(c.lines, 15);
  EXPECT_EQ(c.text.find("Area"), std::string::npos);
}

TEST(PesText, SelectorsLanguagesAndBlocks) {
  PesNight n;
  // Accepted selectors have a tens digit of 0 to 4 and a units digit of 0 to 2; these values break
  // one limit or the other.
  for (int32_t selector : {3, 9, 13, 43, 50, 0xFFFF}) {
    const Built b = Table(n.night, 0, 0, 0, selector);
    EXPECT_EQ(b.lines, 0) << selector;
    EXPECT_EQ(b.text, "") << selector;
  }
  EXPECT_EQ(Table(n.night, 0, 0, 0, 0x10000 | 41).lines, 17);  // the low 16 bits
  EXPECT_EQ(Table(n.night, 0, 2, 0, 0).lines, 0);
  EXPECT_EQ(Table(nullptr, 0, 0, 0, 0).lines, 0);
  // A block too small for the table and its NUL keeps only a NUL.
  const Built whole = Table(n.night, 0, 0, 0, 10);
  // The exact fit is the text plus one byte for the NUL; one byte less, as below, gives no table
  // rather than a cut one.
  const Built tight = Table(n.night, 0, 0, 0, 10, whole.text.size() + 1);
  EXPECT_EQ(tight.lines, 17);
  EXPECT_EQ(tight.text, whole.text);
  const Built small = Table(n.night, 0, 0, 0, 10, whole.text.size());
  EXPECT_EQ(small.lines, 0);
  EXPECT_EQ(small.text, "");
  // The time cell: 5,400 s of TST, or the SPT with index mode 1, whose label follows in every class.
  EXPECT_EQ(whole.text.substr(0, whole.text.find("\r\n")), "Pes (Total),,90.00min");
  BRKITSetInfo(n.night, RESPINFO_REPORTINDEXMODE, 0, 1);
  // Index mode 1 changes the label, but the time cell of the NREM table stays the NREM base: 3,600
  // s, 60 minutes.
  const Built spt = Table(n.night, 0, 0, 2, 1);
  EXPECT_EQ(spt.text.substr(0, spt.text.find("\r\n")), "Pes (NREM)\t\t60.00min");
  EXPECT_NE(spt.text.find("\tIndex(%SPT)\t"), std::string::npos);
}

TEST(PesText, CellRules) {
  PesNight n;
  // Two identical events make each mean equal to the single value, so the expected cells follow
  // directly from the inputs, such as 15 points x 200 ms = 3.0 s.
  n.Set({{PESCODE_POSTNADIR, 100, 15, Context(HYPSTAGE_S2, kOA), 3, {-12.5f, 2.0f, 0.0f, -0.25f, 2000.0f, 1.0f, 0.5f, -1.0f}},
         {PESCODE_POSTNADIR, 200, 15, Context(HYPSTAGE_S2, kOA), 3, {-12.5f, 2.0f, 0.0f, -0.25f, 2000.0f, 1.0f, 0.5f, -1.0f}},
         {PESCODE_PRENADIR, 300, 15, Context(HYPSTAGE_S2, kCA), 2, {}}});
  n.Run();
  std::istringstream in(Table(n.night, 0, 0, 0, 40).text);
  std::vector<std::string> l;
  for (std::string s; std::getline(in, s);) l.push_back(s.substr(0, s.size() - 1));
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[0], "Pes-PostNadir (Total),,90.00min");
  EXPECT_EQ(l[2], "Pes(+),Count,2,0,0,0,0,0,0");
  EXPECT_EQ(l[4], "  ,Duration(sec), 3.0,  ,  ,  ,  ,  ,  ");  // 3,000 ms with "%4.1f"
  EXPECT_EQ(l[6], "  ,Nadir Amp (cm),-11.50,  ,  ,  ,  ,  ,  ");
  EXPECT_EQ(l[8], "  ,Ratio (cm/sec),  ,  ,  ,  ,  ,  ,  ");     // a ratio of 0
  EXPECT_EQ(l[9], "  ,Ratio Index ,-0.250,  ,  ,  ,  ,  ,  ");   // shown when not 0
  EXPECT_EQ(l[10], "  ,Pes Cycle (sec),  2.0,  ,  ,  ,  ,  ,  ");
  // The default area cell adds b[5] and b[6], 1.0 + 0.5; mode 2 below shows b[6] alone.
  EXPECT_EQ(l[11], "  ,Area (+/-) (cm*sec),   1.5,  ,  ,  ,  ,  ,  ");
  BRKITSetInfo(n.night, RESPINFO_PESAREAMODE, 0, 2);
  const std::string above = Table(n.night, 0, 0, 0, 40).text;
  EXPECT_NE(above.find("  ,Area (+) (cm*sec),   0.5,"), std::string::npos);
  // Selector 31 shows the pre-nadir event in its Pes(+) section, under CA(+).
  const std::string pre = Table(n.night, 0, 0, 0, 31).text;
  // Table columns are not in figure order: CA(+) is the fifth cell but figure column 3.
  EXPECT_NE(pre.find("Pes(+),Count,0,0,0,0,1,0,0\r\n"), std::string::npos);
  // A mean duration of 3,020.5 ms is " 3.0".
  n.night.fields().pes.means[0][8 + 1] = 3020.5f;
  EXPECT_NE(Table(n.night, 0, 0, 0, 10).text.find("  ,Duration(sec),  ,  ,  ,  ,  ,  , 3.0\r\n"), std::string::npos);
}

// ---- six events against the goldens --------------------------------------------------------------

TEST(PesText, SixEventsMatchTheirGoldens) {
  PesNight n;
  // Together these cover every kind, all three sleep classes and several columns. The last event
  // joins two respiration classes while awake, so it goes to column 1 and to neither NREM nor REM.
  n.Set({{PESCODE_AROUSAL, 500, 50, Context(HYPSTAGE_S2, kOA), 7, {-14.5f, 22.25f, 1.75f, 0.625f, 3125.0f, 15.5f, 4.25f, -2.0f}},
         {PESCODE_PRENADIR, 1500, 35, Context(HYPSTAGE_REM, kOH), 5, {-9.0f, 12.5f, 0.875f, 0.25f, 2875.0f, 9.0f, 1.5f, 0.0f}},
         {PESCODE_POSTNADIR, 2500, 40, Context(HYPSTAGE_S3, kCA), 6, {-11.0f, 16.0f, 1.25f, 0.5f, 3500.0f, 12.0f, 3.0f, -1.0f}},
         {PESCODE_PLAIN, 3500, 30, Context(HYPSTAGE_S2, 0), 4, {-6.0f, 8.0f, 0.5f, 0.125f, 2500.0f, 4.5f, 0.5f, 0.0f}},
         {PESCODE_PLAIN, 4500, 45, Context(HYPSTAGE_REM, kMA), 6, {-8.5f, 10.0f, 0.75f, 0.375f, 3250.0f, 7.0f, 2.0f, -0.5f}},
         {PESCODE_AROUSAL, 5500, 25, Context(HYPSTAGE_WAKE, kOA | kOH), 3, {-5.0f, 6.0f, 0.25f, 0.0f, 2250.0f, 2.0f, 1.0f, 0.0f}}});
  n.Run();
  for (int32_t language : {0, 1}) {
    for (int32_t option : {0, 1}) {
      std::string all;
      // Every accepted selector, with the units digit choosing whole period, NREM or REM and the
      // tens digit the table: 0 the short overview, 1 to 4 the detailed ones.
      for (int32_t selector : {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}) {
        // Option and separator change together, so the layout goldens are tab separated and the
        // others use commas.
        const Built b = Table(n.night, option, language, option ? 2 : 0, selector);
        EXPECT_EQ(b.lines, 7 + (selector >= 10 ? 10 : 0)) << selector;
        EXPECT_EQ(CrLf(b.text), b.lines);
        // The selector heading keeps the fifteen tables apart within one golden, so a mismatch can
        // be traced to its table.
        all += "[selector " + std::to_string(selector) + "]\r\n" + b.text;
      }
      const std::string name = std::string("pes-") + (language ? "JP-" : "EG-") + (option ? "layout" : "comma") + ".txt";
      OfferGolden(name, all);
      EXPECT_EQ(all, ReadGolden(name)) << name;
    }
  }
}

}  // namespace
