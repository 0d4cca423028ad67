// The report texts: layout goldens in both languages, every time mode and separator, the
// topic table, single values and the caller's block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "sleepchart_fixtures.h"

using namespace sleepchart_test;

namespace {

// A short night starting at 22:00:00 with a scored range from epoch 10, a sleep onset at 20,
// two REM periods, some wake after onset and topics on a few epochs.
void TextNight(HHYPINFO h) {
  // The runs sum to 243 epochs, counted from 0: scored from 10 to 237, asleep from 20 to 227
  // except the wake run at 195 to 197, REM at 125 to 144 and 208 to 225. With epochs of 30
  // seconds, the 228 scored epochs give 1:54:00 and the 205 sleep epochs 1:42:30. Changing a run
  // shifts the expected values below as well as the goldens.
  Score(h, Runs({{'0', 10}, {'W', 10}, {'1', 5}, {'2', 60}, {'3', 10}, {'4', 10}, {'2', 20}, {'R', 20}, {'2', 50},
                 {'W', 3}, {'2', 10}, {'R', 18}, {'1', 2}, {'W', 10}, {'0', 5}}));
  const int32_t start[6] = {2026, 5, 1, 22, 0, 0};
  for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, start[i]);
  // Epochs 40 to 45 are already stage 2 and 130 to 132 already REM, so these calls change only the
  // topic marks: bit 0 on six epochs, bit 1 on three.
  for (int32_t e = 40; e < 46; ++e) NSLEEPCHARTSetStageInfo(h, e, HYPSTAGE_S2, 1, 0);
  for (int32_t e = 130; e < 133; ++e) NSLEEPCHARTSetStageInfo(h, e, HYPSTAGE_REM, 2, 0);
  // The report is calculated after stages, start time and topics are set. Tests that need a
  // special report value overwrite it after this call.
  NSLEEPCHARTCalculateSleepReport(h, 0);
}

// The layout index counts from 0, so 0 is the layout that the goldens call 1. The block's text is
// copied out even when the call returns 0, which lets a test check what a refused call left
// behind.
int32_t Layout(HHYPINFO h, int layout, int language, int separator, std::string& text, size_t size = 65536) {
  TextBlock block(size);
  const int32_t lines = NSLEEPCHARTCreateSleepReportTextType(h, layout, language, block, separator);
  text = block.Text();
  return lines;
}

// Steps over both characters of a match, so an empty line counts by itself: "\r\n\r\n" gives 2. A
// lone CR or LF is not counted.
size_t CrLfs(const std::string& s) {
  size_t n = 0;
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++n;
  return n;
}

// Works on its own copy, so the caller's comma text stays intact for the next separator.
std::string Replace(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

// Returns the text from the first match of the label to the end of its line, without the line
// break. The label need not start the line, and a missing label gives an empty string, which fails
// the comparison instead of throwing.
std::string LineWith(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find("\r\n", at) - at);
}

}  // namespace

// Layouts 1-3 in English and Japanese for ReportTimeMode 0-2 against goldens written with
// commas; a blank or a TAB gives the same text with its own separator (no value holds a comma).
TEST(ReportText, LayoutGoldens) {
  Record r;
  TextNight(r);
  const char* const kLanguages[2] = {"en", "ja"};
  for (int mode = 0; mode < 3; ++mode) {
    NSLEEPCHARTSetInfo(r, HYPINFO_REPORTTIMEMODE, 0, mode);
    for (int language = 0; language < 2; ++language)
      for (int layout = 0; layout < 3; ++layout) {
        std::string comma;
        const int32_t lines = Layout(r, layout, language, 0, comma);
        // The returned line count must equal the number of line breaks, so the last line has to
        // end in one too.
        EXPECT_EQ(size_t(lines), CrLfs(comma));
        // Layout index 0, English and mode 0 read report-layout1-en-mode0.txt.
        ExpectGolden(std::string("report-layout") + char('1' + layout) + "-" + kLanguages[language] + "-mode" +
                         char('0' + mode) + ".txt",
                     comma);
        // Separator 7 is none of the known codes and is expected to give commas, as 0 does.
        for (auto [separator, c] : {std::pair{1, ' '}, std::pair{2, '\t'}, std::pair{7, ','}}) {
          std::string other;
          EXPECT_EQ(Layout(r, layout, language, separator, other), lines);
          EXPECT_EQ(other, Replace(comma, ',', c)) << "separator " << separator;
        }
      }
  }
}

TEST(ReportText, TopicTableGoldens) {
  Record r;
  TextNight(r);
  const char* const kLanguages[2] = {"en", "ja"};
  for (int language = 0; language < 2; ++language) {
    TextBlock block(4096);
    EXPECT_EQ(NSLEEPCHARTCreateSleepTopicText(r, language, block, 0), 3);
    // The golden is compared before the second call, because that call makes the text in the same
    // block longer.
    ExpectGolden(std::string("topics-") + kLanguages[language] + ".txt", block.Text());
    EXPECT_EQ(NSLEEPCHARTCreateSleepTopicText(r, language, block, 2), 3) << "appended after the text";
    EXPECT_EQ(CrLfs(block.Text()), 6u);
  }
}

TEST(ReportText, StartAndSleepLatencyLines) {
  Record r;
  TextNight(r);
  std::string text;
  Layout(r, 0, 0, 0, text);
  // Epoch 10 starts 10 * 30 s after 22:00:00, at 22:05:00; sleep begins ten epochs later, at
  // 22:10:00.
  EXPECT_EQ(LineWith(text, "Start time (in bed)"), "Start time (in bed),22:05:00");
  EXPECT_EQ(LineWith(text, "Sleep latency"), "Sleep latency,  5:00,( 22:10:00 )");
  EXPECT_EQ(text.substr(0, 17), "Sleep Summary\r\n\r\n");
}

TEST(ReportText, WithoutTibTheEfficienciesAreLeftOut) {
  Record r;
  TextNight(r);
  // Time in bed is the divisor of the sleep efficiency, so a stored 0 leaves nothing to divide by.
  NSLEEPCHARTSetStageReport(r, HYPREPORT_TIB, 0, 0);
  for (int layout = 0; layout < 3; ++layout) {
    std::string text;
    Layout(r, layout, 0, 0, text);
    EXPECT_EQ(text.find("Sleep efficiency"), std::string::npos) << "layout " << layout + 1;
    if (layout < 2) {
      // The empty line must follow the total sleep time directly, which shows that the efficiency
      // line is gone and not merely blank. The first two layouts label the total differently.
      const char* tst = layout == 0 ? "Total sleep time (TST), 1:42:30\r\n\r\n" : "Total sleep time, 1:42:30\r\n\r\n";
      EXPECT_NE(text.find(tst), std::string::npos) << text;
    }
  }
}

TEST(ReportText, NegativeRemLatency) {
  Record r;
  TextNight(r);
  // The first layout shows only dashes for a negative latency, while the other two add a
  // placeholder for the clock time.
  NSLEEPCHARTSetStageReport(r, HYPREPORT_REMLATENCY, 0, -20);
  std::string text;
  Layout(r, 0, 0, 0, text);
  EXPECT_EQ(LineWith(text, "REM latency"), "REM latency, -- ");
  for (int layout = 1; layout < 3; ++layout) {
    Layout(r, layout, 0, 0, text);
    EXPECT_EQ(LineWith(text, "REM latency"), "REM latency, -- ,( XX:XX:XX )");
  }
}

TEST(ReportText, DurationsByTimeMode) {
  Record r;
  TextNight(r);
  // Report values are counted in epochs: 960 * 30 s is 28800 s, 480 minutes or 8 hours.
  NSLEEPCHARTSetStageReport(r, HYPREPORT_TIB, 0, 960);
  const char* const kTib[3] = {"Time in bed (TIB), 8:00:00", "Time in bed (min),480.00", "Time in bed (sec), 28800"};
  for (int mode = 0; mode < 3; ++mode) {
    // The report is not calculated again here, so the mode must take effect while the text is
    // built.
    NSLEEPCHARTSetInfo(r, HYPINFO_REPORTTIMEMODE, 0, mode);
    std::string text;
    Layout(r, 0, 0, 0, text);
    EXPECT_EQ(LineWith(text, "Time in bed"), kTib[mode]);
  }
  // Another time mode writes neither the timed labels nor the durations.
  NSLEEPCHARTSetInfo(r, HYPINFO_REPORTTIMEMODE, 0, 3);
  std::string text;
  Layout(r, 0, 0, 0, text);
  EXPECT_EQ(text.find("Time in bed"), std::string::npos);
  EXPECT_NE(text.find("\r\n,\r\n"), std::string::npos) << "an empty label and an empty value";
}

// A cell whose base is 0 is written empty, so that the later cells keep their columns.
TEST(ReportText, TopicCellsKeepTheirColumns) {
  Record r;
  TextNight(r);
  NSLEEPCHARTSetStageReport(r, HYPREPORT_SPT, 0, 0);
  TextBlock block(4096);
  ASSERT_EQ(NSLEEPCHARTCreateSleepTopicText(r, 0, block, 0), 3);
  const std::string text = block.Text();
  // The six marks give 6/205 = 2.9 % of total sleep, an empty cell for the zeroed base, 6/167 =
  // 3.6 % of non-REM and 0/38 of REM. The artifact row has 3/205 = 1.5 % and 3/38 = 7.9 %.
  EXPECT_EQ(LineWith(text, " ,Arousal mark"), " ,Arousal mark,   6,2.9,,3.6,0.0,");
  EXPECT_EQ(LineWith(text, " ,Artifact"), " ,Artifact,   3,1.5,,0.0,7.9,");
}

TEST(ReportText, BlockBounds) {
  Record r;
  TextNight(r);
  std::string whole;
  const int32_t lines = Layout(r, 0, 1, 2, whole);
  ASSERT_GT(lines, 0);
  std::string text;
  EXPECT_EQ(Layout(r, 0, 1, 2, text, whole.size() + 1), lines) << "the text and its NUL fit exactly";
  EXPECT_EQ(text, whole);
  EXPECT_EQ(Layout(r, 0, 1, 2, text, whole.size()), 0) << "one byte short: nothing is written";
  EXPECT_EQ(text, "");
  // The topic table appends only when it fits after the text already there.
  TextBlock block(whole.size() + 8);
  // The call without a layout argument must give the same text as layout index 0. The 8 spare
  // bytes include the NUL, so the topic table cannot fit and the text has to stay as it was.
  ASSERT_EQ(NSLEEPCHARTCreateSleepReportText(r, 1, block, 2), lines);
  EXPECT_EQ(NSLEEPCHARTCreateSleepTopicText(r, 1, block, 2), 0);
  EXPECT_EQ(block.Text(), whole);
  // A null record, a null block and a layout index past the last one each give 0.
  EXPECT_EQ(NSLEEPCHARTCreateSleepReportText(nullptr, 1, block, 2), 0);
  EXPECT_EQ(NSLEEPCHARTCreateSleepReportText(r, 1, nullptr, 2), 0);
  EXPECT_EQ(NSLEEPCHARTCreateSleepReportTextType(r, 3, 1, block, 2), 0);
}

TEST(ReportText, ItemTexts) {
  Record r;
  TextNight(r);
  const struct {
    int32_t item;
    const char* text;
  } kItems[] = {
      {10, "22:05:00"}, {27, "23:59:00"}, {12, " 1:54:00"}, {13, " 1:54:00"}, {14, " 1:42:30"}, {15, "89.9"},
      {16, "86.8"},     {17, " 1:44:00"}, {18, "98.6"},     {20, "2"},        {21, " 0:01:30"}, {22, " 0:05:00"},
      {28, " 0:52:30"}, {30, "  1:30"},   {33, " 70:00"},   {41, "18.5"},     {50, "1.4"},      {70, "22:10:00"},
      {71, "23:54:00"},
  };
  for (const auto& item : kItems) {
    // The buffer starts with other text, so a call that writes nothing cannot pass. The result is
    // the length without the NUL.
    char out[64] = "x";
    EXPECT_EQ(NSLEEPCHARTGetSleepReportItemText(r, item.item, out), int32_t(std::strlen(item.text))) << item.item;
    EXPECT_STREQ(out, item.text) << item.item;
  }
  char out[64] = "kept";
  // Two kinds of 0 are kept apart: item 40 empties the buffer, while the unknown item 99 below
  // leaves it alone.
  EXPECT_EQ(NSLEEPCHARTGetSleepReportItemText(r, 40, out), 0);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "kept");
  NSLEEPCHARTSetInfo(r, HYPINFO_SCOREMODE, 0, 0);
  ASSERT_EQ(NSLEEPCHARTSetTextInfo(r, HYPTEXT_SCORELABEL, 1, "R"), 1);
  EXPECT_EQ(NSLEEPCHARTGetSleepReportItemText(r, 99, out), 0);
  EXPECT_STREQ(out, "kept");
  // A negative REM latency keeps the sign in every part: -100 s.
  NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHTIME, 0, 20);
  NSLEEPCHARTSetStageReport(r, HYPREPORT_REMLATENCY, 0, -5);
  // Division truncates toward zero, so -100 s splits into -1 minute and -40 seconds, nine
  // characters with the leading blank.
  EXPECT_EQ(NSLEEPCHARTGetSleepReportItemText(r, 28, out), 9);
  EXPECT_STREQ(out, " 0:-1:-40");
}

TEST(ReportText, ItemOfAStageNotInUseLeavesTheBuffer) {
  Record settings;
  const std::string inf = Scratch("two-stages.inf");
  // Type2=0 takes the second stage out of use although it has a score label; the first and fourth
  // stay in use.
  WriteText(inf, "[BASEINFO]\r\nEpochTime=30\r\nMaxStage=2\r\n[STAGEINFO]\r\nType1=1\r\nLabel1=Wake\r\nScoreLabel1=W\r\n"
                 "Type2=0\r\nScoreLabel2=R\r\nType3=0\r\nType4=1\r\nLabel4=Stage 2\r\nScoreLabel4=2\r\n");
  Record r(inf.c_str());
  Score(r, Runs({{'W', 5}, {'2', 20}}));
  NSLEEPCHARTCalculateSleepReport(r, 0);
  char out[16] = "kept";
  EXPECT_EQ(NSLEEPCHARTGetSleepReportItemText(r, 41, out), 0) << "stage 2 (REM) is not in use";
  EXPECT_STREQ(out, "kept");
  // The item is 40 plus the stage's index from 0, so 43 is the fourth stage. All 20 sleep epochs
  // have it, hence 100.0.
  EXPECT_EQ(NSLEEPCHARTGetSleepReportItemText(r, 43, out), 5);
  EXPECT_STREQ(out, "100.0");
}

TEST(ReportText, JapaneseLabelsAreCp932) {
  Record r;
  TextNight(r);
  std::string text;
  // Each of these characters takes two bytes in CP932, so ten bytes compare the five characters of
  // the title.
  Layout(r, 0, 1, 0, text);
  // 睡眠サマリ
  EXPECT_EQ(text.substr(0, 10), "\x90\x87\x96\xb0\x83\x54\x83\x7d\x83\x8a");
  // Another language writes no labels.
  Layout(r, 0, 2, 0, text);
  // The title is empty but its line and the blank line after it remain.
  EXPECT_EQ(text.substr(0, 4), "\r\n\r\n");
}
