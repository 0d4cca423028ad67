// The report texts byte by byte: the special layouts of the report layout file, the sleep
// parameter summary, the choice by form, and saves that fail or would overrun the block.
#include "plugins/stagewise/views/reporttext.h"

#include <gtest/gtest.h>

#include <string>

#include "plugins/stagewise/engine/testfolder.h"
#include "plugins/stagewise/views/reporttest.h"

namespace stagewise {
namespace {

using stagewise_test::FakeNight;
using stagewise_test::ReadFile;
using stagewise_test::Repeat;
using stagewise_test::TestFolder;
using stagewise_test::WriteFile;

// Ties a layout file in a test folder to an instance record and a fake night. A non-empty stages
// string, one letter per epoch, also gets a full report record.
struct Export {
  TestFolder dir;
  std::unique_ptr<AUTOSTAGEINFO> info = AllocAutoStageInfo(nullptr);
  // Has to stay declared after info: members are initialised in declaration order and this
  // reference reads through info.
  StageReports& reports = info->reports;  // the instance record's
  FakeNight night;
  explicit Export(const std::string& layout, const std::string& stages = "") : night(stages) {
    info->epochTime = 30;
    info->sampleRate = 100;
    // 3000 samples are one epoch, 30 s at 100 Hz, so the full report finds as many epochs as there
    // are letters.
    info->totalPoints = int32_t(stages.size()) * 3000;
    std::snprintf(info->reportLayoutFile, kPathSize, "%s", dir.file("ASTAGERPTX.INF").c_str());
    WriteFile(info->reportLayoutFile, layout);
    if (!stages.empty()) {
      info->reportKind = 2;
      reports.ReportCheckOff = 1;
      ComputeStageReport(*info, &night);
    }
  }
  std::string path() const { return dir.file("report.csv"); }
  // The file written by layout, or "<none>" when nothing was written.
  std::string Write(int32_t layout, int32_t* lines = nullptr, int32_t separator = 0) {
    // The third argument is the language, 0 here. A return of 0 lines means failure, and the file
    // is then not read, so an older one cannot pass for the result.
    const int32_t n = WriteReportText(*info, night, 0, layout, separator, path().c_str());
    if (lines) *lines = n;
    return n > 0 ? ReadFile(path()) : "<none>";
  }
};

// Built from a count and a character, since a string made from the literal "\0" would stop at the
// NUL and be empty.
const std::string kNul(1, '\0');

// Layout 2 reads SPECIALTXOUT3, as the section number is one higher. The night is 960 epochs of 30
// s, which makes 28,800 s or 480.0 minutes in bed.
TEST(ReportText, ATibCell) {
  Export e("[SPECIALTXOUT3]\r\nBaseColumn0=2\r\nBaseRow0=1\r\nBaseTitle0-0-0=TIB\r\nBaseSel0-1-0=13\r\n"
           "BaseForm0-1-0=%4.1f\r\n",
           "W" + Repeat("2", 959));
  int32_t lines = 0;
  EXPECT_EQ(e.Write(2, &lines), "\r\nTIB,480.0\r\n\r\n" + Repeat("\r\n", 19) + kNul);
  EXPECT_EQ(lines, 22);
  // With blanks and TABs.
  EXPECT_EQ(e.Write(2, nullptr, 1), "\r\nTIB 480.0\r\n\r\n" + Repeat("\r\n", 19) + kNul);
  EXPECT_EQ(e.Write(2, nullptr, 2), "\r\nTIB\t480.0\r\n\r\n" + Repeat("\r\n", 19) + kNul);
}

// A cell that gives no text must give no separator either: the missing item in column 0 leaves no
// comma before S2. The 959 S2 epochs of half a minute each give 479.5.
TEST(ReportText, HeadAndEmptyCells) {
  Export e("[SPECIALTXOUT6]\r\nSleepReportTitle=Night report\r\nDateItem=Date\r\nIDItem=ID\r\n"
           "CommentItem1=Note\r\nCommentItem5=Last\r\n"
           "StageColumn15=3\r\nStageRow15=2\r\n"
           "StageSel15-0-0=20\r\nStageForm15-0-0=%i\r\n"          // no such item: no cell, no separator
           "StageTitle15-1-0=S2\r\nStageSel15-2-0=54\r\nStageForm15-2-0=%4.1f\r\n"
           "StageSel15-0-1=24\r\nStageForm15-0-1=\r\n",           // no format: no cell, an empty row
           "W" + Repeat("2", 959));
  e.night.info[50] = 2026, e.night.info[51] = 12, e.night.info[52] = 5;
  e.night.texts[11] = "P-0042";
  e.night.texts[301] = "first";
  e.night.texts[305] = "fifth";
  int32_t lines = 0;
  EXPECT_EQ(e.Write(5, &lines), "Night report\r\nDate,2026/12/05\r\nID,P-0042\r\nNote,first\r\nLast,fifth\r\n\r\n" +
                                    Repeat("\r\n", 19) + "S2,479.5\r\n\r\n" + kNul);
  EXPECT_EQ(lines, 5 + 1 + 19 + 1 + 1);
}

// The first twenty S2 epochs make exactly 600 s, so sustained sleep starts at epoch 0 and all
// three wake runs count. They begin at epochs 20, 23 and 27, last 2, 3 and 2 epochs, and are each
// closed by an S2.
TEST(ReportText, WakeList) {
  const std::string night = Repeat("2", 20) + "WW2" + "WWW2" + "WW2" + Repeat("2", 10);
  const std::string keys = "[SPECIALTXOUT2]\r\nCommentItem4=C4\r\nCommentItem5=never\r\nWakeRow=1\r\n"
                           "WakeListTitle=Wake episodes\r\nWakeNo=31\r\nWakeStart=32\r\nWakeCount=33\r\n";
  Export e(keys, night);
  ASSERT_EQ(e.reports.record[0].WakeEpisodes, 3);
  e.night.texts[304] = "four";
  e.night.texts[305] = "five";
  int32_t lines = 0;
  EXPECT_EQ(e.Write(1, &lines), "C4,four\r\n\r\n\r\n\r\nWake episodes\r\nNo.,開始Epoch,Epoch数\r\n1,20,2\r\n2,23,3\r\n3,27,2\r\n" + kNul);
  EXPECT_EQ(lines, 9);
  // WakeNo 0 keeps the heading line but lists no episode, and without WakeListTitle there is no
  // title line.
  Export none("[SPECIALTXOUT2]\r\nWakeRow=1\r\nWakeNo=0\r\nWakeStart=32\r\n", night);
  EXPECT_EQ(none.Write(1), "\r\n\r\n\r\nNo.,開始Epoch,Epoch数\r\n" + kNul);
  Export off("[SPECIALTXOUT2]\r\nWakeRow=0\r\nWakeNo=31\r\n", night);
  EXPECT_EQ(off.Write(1), "\r\n\r\n\r\n" + kNul);
}

// The figures are set in the fake, not computed from a night, so each can be checked by itself:
// 490 epochs of 30 s give 245.0 minutes, 441 of 504 give 87.5 percent and 341 of 490 give 69.6.
TEST(ReportText, SleepParameterSummary) {
  Export e("");
  FakeNight& n = e.night;
  n.report[{1, HYPREPORT_SLEEPONSET}] = 10;
  n.report[{0, HYPREPORT_SLEEPONSET}] = 4;
  n.report[{0, HYPREPORT_SLEEPOFFSET}] = 500;  // under 300 minutes after the onset
  n.report[{0, HYPREPORT_FIRSTEPOCH}] = 6;
  n.report[{0, HYPREPORT_ENDEPOCH}] = 510;
  n.report[{0, HYPREPORT_SPT}] = 490;
  n.report[{0, HYPREPORT_TST}] = 441;
  n.report[{0, HYPREPORT_TIB}] = 504;
  n.report[{0, HYPREPORT_WASOSECONDS}] = 49 * 30;
  n.report[{0, HYPREPORT_AWAKENINGS}] = 7;
  n.report[{0, kHypReportStageSpt}] = 49;    // W
  n.report[{1, kHypReportStageSpt}] = 100;   // REM
  n.report[{3, kHypReportStageSpt}] = 341;   // S2
  // An area's rates divide by its own epoch count: 91 S2 epochs of 190 give 47.9. Area 2 has no
  // epochs, so its rates print as two hyphens.
  n.areaCounts = {{0, 300}, {1, 190}, {2, 0}, {3, 300}};
  n.areaStages[{0, 3}] = 250;
  n.areaStages[{0, 0}] = 50;
  n.areaStages[{1, 3}] = 91;
  n.areaStages[{1, 1}] = 99;
  n.areaStages[{3, 3}] = 240;
  n.texts[303] = "third";
  int32_t lines = 0;
  const std::string text = e.Write(0, &lines);
  EXPECT_EQ(lines, 31);
  // 150 minutes are 300 epochs, so area 0 runs from onset epoch 10 to 309. Area 2 would start at
  // 610 but ends at 499, the epoch before the offset, and is empty. Area 3 starts at the first
  // epoch, 6.
  EXPECT_EQ(n.areas[0], std::make_pair(10, 309));
  EXPECT_EQ(n.areas[1], std::make_pair(310, 609));
  EXPECT_EQ(n.areas[2], std::make_pair(610, 499));
  EXPECT_EQ(n.areas[3], std::make_pair(6, 305));
  const std::string golden =
      "Sleep Parameter Summary\r\n\r\n"
      "Comment1,\r\nComment2,\r\nComment3,third\r\nComment4,\r\nComment5,\r\n\r\n"
      "睡眠時間（分）,245.0\r\n睡眠後覚醒時間（分）,24.5\r\n総睡眠時間（分）,220.5\r\n睡眠後覚醒回数（回）,7\r\n"
      "睡眠潜時（分）, 2.0\r\n離床潜時（分）, 5.0\r\n睡眠効率（％）,87.5\r\n\r\n"
      "睡眠段階, ,終夜,0-150分,150-300分,300分-最終覚醒,服薬後150分,\r\n"
      "St.W,時間(分),24.5,25.0, 0.0, 0.0, 0.0,\r\n  ,率(％),10.0,16.7,0.0,--,0.0,\r\n"
      "St.1,時間(分), 0.0, 0.0, 0.0, 0.0, 0.0,\r\n  ,率(％),0.0,0.0,0.0,--,0.0,\r\n"
      "St.2,時間(分),170.5,125.0,45.5, 0.0,120.0,\r\n  ,率(％),69.6,83.3,47.9,--,80.0,\r\n"
      "St.3,時間(分), 0.0, 0.0, 0.0, 0.0, 0.0,\r\n  ,率(％),0.0,0.0,0.0,--,0.0,\r\n"
      "St.4,時間(分), 0.0, 0.0, 0.0, 0.0, 0.0,\r\n  ,率(％),0.0,0.0,0.0,--,0.0,\r\n"
      "NREM,時間(分),170.5,125.0,45.5, 0.0,120.0,\r\n  ,率(％),69.6,83.3,47.9,--,80.0,\r\n"
      "REM,時間(分),50.0, 0.0,49.5, 0.0, 0.0,\r\n  ,率(％),20.4,0.0,52.1,--,0.0,\r\n";
  EXPECT_EQ(text, golden + kNul);
  // Japanese: only the title and the comment labels change.
  WriteReportText(*e.info, n, 1, 0, 0, e.path().c_str());
  const std::string jp = ReadFile(e.path());
  EXPECT_EQ(jp.rfind("睡眠パラメータ表\r\n\r\nコメント１,\r\n", 0), 0u);
  EXPECT_NE(jp.find("コメント３,third\r\n"), std::string::npos);
  // Counting scored epochs only: the areas end after k150 scored epochs.
  e.info->nonScoredSPT = 1;
  e.Write(0);
  EXPECT_EQ(n.areas[0], std::make_pair(10, 309));  // the fake counts every epoch as scored
  EXPECT_EQ(n.areas[2], std::make_pair(610, 499));
}

// Forms 14, 15, 16 and 19 are written as report text, and the other forms tried go to the night's
// own save. Either way the path has to end up in CSVFile.
TEST(ReportText, FormsAndThePathKept) {
  Export e("[SPECIALTXOUT3]\r\nBaseColumn0=1\r\nBaseRow0=1\r\nBaseTitle0-0-0=x\r\n");
  const struct {
    int16_t form;
    bool library;
  } cases[] = {{0, true}, {1, true}, {10, true}, {13, true}, {14, false}, {15, false}, {16, false}, {19, false}, {20, true}};
  for (const auto& c : cases) {
    e.info->reportForm = c.form;
    // Cleared each time, or a path left by an earlier form would look like a new library save.
    e.night.savedPath.clear();
    EXPECT_TRUE(SaveReportText(*e.info, e.night, e.path().c_str())) << c.form;
    EXPECT_EQ(!e.night.savedPath.empty(), c.library) << c.form;
    if (c.library) {
      EXPECT_EQ(e.night.savedLanguage, 0);
      EXPECT_EQ(e.night.savedSeparator, 0);
    }
    EXPECT_STREQ(e.info->CSVFile, e.path().c_str());
  }
  e.info->reportForm = 16;
  SaveReportText(*e.info, e.night, e.path().c_str());
  EXPECT_EQ(ReadFile(e.path()), "\r\nx\r\n\r\n" + Repeat("\r\n", 19) + kNul);
}

// A refused save must not touch the file already there, so the text has to be complete before the
// old content is replaced.
TEST(ReportText, AFailedSaveLeavesThePreviousFile) {
  Export e("[SPECIALTXOUT3]\r\nBaseColumn0=1\r\nBaseRow0=1\r\nBaseTitle0-0-0=x\r\n");
  WriteFile(e.path(), "previous");
  EXPECT_EQ(e.Write(6), "<none>");  // no such layout
  EXPECT_EQ(e.Write(-1), "<none>");
  EXPECT_EQ(ReadFile(e.path()), "previous");
  e.info->epochTime = 0;  // the summary cannot count its periods
  EXPECT_EQ(e.Write(0), "<none>");
  EXPECT_EQ(ReadFile(e.path()), "previous");
  EXPECT_EQ(WriteReportText(*e.info, e.night, 0, 2, 0, e.dir.file("gone/report.csv").c_str()), 0);
}

// A row is 5 x 250 characters, 4 commas and CR LF, 1,256 bytes, and 64 rows come to 80,384. About
// 52 of them fit, so the cut falls inside the grid.
TEST(ReportText, TheBlockIsNeverOverrun) {
  // 16 stage blocks of 5 x 4 cells of 250 characters: 80 KB, more than the 64 KB block.
  std::string layout = "[SPECIALTXOUT4]\r\n";
  const std::string cell(250, 'x');
  for (int k = 0; k < 16; ++k) {
    layout += "StageColumn" + std::to_string(k) + "=5\r\nStageRow" + std::to_string(k) + "=4\r\n";
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 4; ++r)
        layout += "StageTitle" + std::to_string(k) + "-" + std::to_string(c) + "-" + std::to_string(r) + "=" + cell + "\r\n";
  }
  Export e(layout);
  int32_t lines = 0;
  const std::string text = e.Write(3, &lines);
  ASSERT_NE(text, "<none>");
  EXPECT_LE(text.size(), kReportTextBlock - 1);
  EXPECT_EQ(text.back(), '\0');
  EXPECT_EQ(text.substr(text.size() - 3), "\r\n" + kNul);  // cut after a whole line
}

// Indexes count from 0, so column 63 and row 199 are the last ones inside the limit, and 64 and
// 200 the first outside. Finding "last" alone on its line shows that empty cells add no commas.
TEST(ReportText, AMistypedGridCountIsHeld) {
  // 100000 x 100000 cells would read keys for hours: the grid is held at 64 columns, 200 rows.
  Export e("[SPECIALTXOUT5]\r\nBaseColumn1=100000\r\nBaseRow1=100000\r\nBaseTitle1-63-199=last\r\n"
           "BaseTitle1-64-0=beyond\r\nBaseTitle1-0-200=below\r\n");
  const std::string text = e.Write(4);
  EXPECT_NE(text.find("\r\nlast\r\n"), std::string::npos);
  EXPECT_EQ(text.find("beyond"), std::string::npos);
  EXPECT_EQ(text.find("below"), std::string::npos);
}

}  // namespace
}  // namespace stagewise
