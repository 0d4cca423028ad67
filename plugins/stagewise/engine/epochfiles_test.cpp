// The epoch parameter file byte for byte, its delimiters and its save, and the hypnogram copy
// beside a wave cut-out: its path, its epochs and when the viewer's report leads to it, on a
// fake hypnogram and on the hypnogram library itself.
#include "plugins/stagewise/engine/epochfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failingsteps.h"
#include "plugins/stagewise/engine/nullhypno.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/stagecode.h"
#include "plugins/stagewise/engine/testfolder.h"
#include "sleepchart.h"

namespace stagewise {
namespace {

using stagewise_test::ReadFile;
using stagewise_test::TestFolder;
using stagewise_test::WriteFile;

// The expected header is spelled out here rather than taken from the writer, so a renamed, dropped
// or reordered column fails the tests. The last name is followed by a delimiter too, which makes
// 15 delimiters for 15 columns.
const std::string kHeader =
    "Epoch,Time,Stage,Judge(%),%TIME(\x83\xbf),%TIME(\x83\xc2),%TIME(\x83\xc6),SpindleCount,K-ComplexCount,"
    "REMs Count,EEG-EMG Level,EEG-EMG %TIME,EMG Level,EMG %Time,Hi-EMG %Time,\n";

// A record whose result store holds `epochs` analysed epochs of 30 s.
std::unique_ptr<AUTOSTAGEINFO> Stored(int32_t epochs) {
  // The store gets four records more than the high-water count. A row count taken from the store's
  // size instead of epochHighWater would therefore print extra rows.
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = 30;
  info->epochResults.assign(size_t(epochs) + 4, AUTOSTAGEEPOCH{});
  info->epochCapacity = info->epochHighWater = info->epochNext = epochs;
  return info;
}

// The start is 23:59:40, or 86380 seconds. Epoch 1 adds 30 to give 86410, and the remainder by
// 86400 is 10, hence 00:00:10 in the second row.
TEST(EpochParamFile, GoldenBytesInClockTime) {
  auto info = Stored(2);
  info->timeMode = 0;
  info->startClock[3] = 23, info->startClock[4] = 59, info->startClock[5] = 40;
  AUTOSTAGEEPOCH& a = info->epochResults[0];
  a.Stage = STAGE_S2;
  // Judge is the largest entry of Score, wherever it stands: 87 here, not the first or last value
  // that is set.
  a.Score[1] = 12, a.Score[4] = 87, a.Score[9] = 40;
  a.AlphaTime = 3, a.DeltaTime = 25, a.ThetaTime = 11;
  a.SpindleCount = 4, a.KCompCount = 2, a.REMsCount = 0;
  a.EEGEMGAmp = 12.345f, a.EEGEMGTime = 7;  // 12.3450002...: 12.35
  a.EMGAmp = 0.125f, a.EMGTime = 60, a.HiEMGTime = 1;  // exactly half-way: away from zero
  AUTOSTAGEEPOCH& b = info->epochResults[1];
  b.Stage = STAGE_NONE;  // no hypnogram stage: "-"
  b.Score[0] = -5;       // no score above 0: Judge 0
  // The 3 in the level format is a minimum width, so 1234.50 is printed in full. A small negative
  // level rounds to zero but keeps its sign, as -0.00.
  b.EEGEMGAmp = 1234.5f, b.EMGAmp = -0.004f;
  const std::string expected = kHeader +
                               "0,23:59:40,2,87,3,25,11,4,2,0,12.35,7,0.13,60,1,\n"
                               "1,00:00:10,-,0,0,0,0,0,0,0,1234.50,0,-0.00,0,0,\n";
  EXPECT_EQ(EpochParamText(*info, CSV_COMMA), expected);
  TestFolder dir;
  const std::string path = dir.file("night.CSV");
  ASSERT_EQ(WriteEpochParamCSV(*info, CSV_COMMA, path.c_str()), 1);
  // Reading the file back compares the bytes on disk, so a write that turned LF into CR LF would
  // fail here even though the text in memory matches.
  EXPECT_EQ(ReadFile(path), expected) << "Shift-JIS, every field ended by the delimiter, LF only";
}

TEST(EpochParamFile, ElapsedTimeStartsAgainAfterADay) {
  // A day holds 86400 / 30 = 2880 epochs, numbered 0 to 2879. The 2881st record is the first one
  // whose time wraps.
  auto info = Stored(2881);
  info->timeMode = 1;
  info->startClock[3] = 22;  // not added in elapsed time
  const std::string text = EpochParamText(*info, CSV_COMMA);
  EXPECT_NE(text.find("\n2,00:01:00,-,"), std::string::npos);
  EXPECT_NE(text.find("\n2879,23:59:30,"), std::string::npos);
  EXPECT_NE(text.find("\n2880,00:00:00,"), std::string::npos) << "after 24 hours the hours start again";
  // One line feed for the header and one for each of the 2881 records.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2882);
}

TEST(EpochParamFile, StagesAndDelimiters) {
  auto info = Stored(10);
  for (int i = 0; i < 10; ++i) info->epochResults[size_t(i)].Stage = uint16_t(i);
  // Code 9 is replaced by 40, a value far outside the stage codes, which must still print as "-"
  // rather than index past the text table.
  info->epochResults[9].Stage = 40;
  // Stored codes 0-9 through the hypnogram's stage indices.
  const char* const kStage[] = {"-", "W", "R", "1R", "1", "2", "3", "4", "M", "-"};
  const std::string comma = EpochParamText(*info, CSV_COMMA);
  // Each row's time is worked out from 30-second epochs counted from midnight: epoch 5 starts at
  // 150 seconds, so its row begins 5,00:02:30. The search starts at the line feed and ends at the
  // delimiter after the stage, so "1" cannot match "1R".
  for (int i = 0; i < 10; ++i)
    EXPECT_NE(comma.find("\n" + std::to_string(i) + ",00:0" + std::to_string(i * 30 / 60) + ":" +
                         (i % 2 ? "30" : "00") + "," + kStage[i] + ","),
              std::string::npos)
        << i;
  // The values 7 and -1 are no listed choice and must fall back to the comma.
  const struct {
    int32_t choice;
    char delimiter;
  } cases[] = {{CSV_BLANK, ' '}, {CSV_TAB, '\t'}, {CSV_COMMA, ','}, {7, ','}, {-1, ','}};
  for (const auto& c : cases) {
    const std::string text = EpochParamText(*info, c.choice);
    // Swapping every comma gives the right header only while no column name contains a comma
    // itself.
    std::string header = kHeader;
    for (char& ch : header)
      if (ch == ',') ch = c.delimiter;
    EXPECT_EQ(text.substr(0, header.size()), header) << c.choice;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Six column names contain a blank of their own, so with the blank delimiter the count is 165
    // + 6 = 171. The data rows add none, since no field in them is padded or holds a blank.
    const size_t blanks = std::count(kHeader.begin(), kHeader.end(), ' ');
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), c.delimiter)), 15 * 11 + (c.delimiter == ' ' ? blanks : 0))
        << "15 fields on each of 11 lines";
    EXPECT_EQ(text.substr(text.size() - 2), std::string(1, c.delimiter) + "\n");
  }
}

TEST(EpochParamFile, NoStoreOrAFailedWriteKeepsTheOldFile) {
  TestFolder dir;
  const std::string path = dir.file("night.CSV");
  WriteFile(path, "the previous file");
  auto empty = AllocAutoStageInfo(nullptr);
  EXPECT_EQ(WriteEpochParamCSV(*empty, CSV_COMMA, path.c_str()), 0);
  auto info = Stored(3);
  // The parent folder does not exist here, and in the next call the file name is 300 characters
  // long; both must answer 0.
  EXPECT_EQ(WriteEpochParamCSV(*info, CSV_COMMA, dir.file("gone/night.CSV").c_str()), 0);
  EXPECT_EQ(WriteEpochParamCSV(*info, CSV_COMMA, (dir.folder() + "/" + std::string(300, 'x')).c_str()), 0);
  int steps = 0;
  const bool last = plat::WithEachFileStepFailed(
      [&] { return WriteEpochParamCSV(*info, CSV_COMMA, path.c_str()) == 1; },
      [&](int n, bool answer) {
        // A write with a failed step must report 0 and leave the earlier bytes in place. This also
        // covers the calls above, which must not have touched the file.
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(ReadFile(path), "the previous file") << "step " << n;
      },
      &steps);
  EXPECT_TRUE(last);
  // Guards against a run in which the callback's checks were hardly exercised.
  EXPECT_GT(steps, 1);
  EXPECT_EQ(ReadFile(path), EpochParamText(*info, CSV_COMMA));
}

TEST(CutOutCopy, HypnogramPathOfTheCutOut) {
  const struct {
    const char* cut;
    const char* hyp;  // nullptr: no copy
  } cases[] = {
      {"C:\\REC\\night.DAT", "C:\\REC\\night.HYP"},
      {"C:\\REC\\night.cut.DAT", "C:\\REC\\night.cut.HYP"},
      {"C:\\REC\\night", "C:\\REC\\night.HYP"},
      {"D:\\night.01\\cut", "D:\\night.01\\cut.HYP"},  // a dot in a folder name is no extension
      {"D:\\\x95\x5c.d\\cut", "D:\\\x95\x5c.d\\cut.HYP"},  // nor a folder whose trail byte is '\'
      {"ab.x", nullptr},  // 4 characters or fewer: nothing
      {"", nullptr},
      {"a.DAT", "a.DAT.HYP"},  // no dot is looked for before the third character
      {"ab.DAT", "ab.HYP"},
  };
  for (const auto& c : cases) {
    // The buffer starts with known text, so a refused path also proves that nothing was written to
    // it.
    char out[kPathSize] = "untouched";
    EXPECT_EQ(CutOutHypnoPath(c.cut, out), c.hyp != nullptr) << c.cut;
    EXPECT_STREQ(out, c.hyp ? c.hyp : "untouched") << c.cut;
  }
  char out[kPathSize];
  // The limit includes the terminating zero: 255 + 4 + 1 = 260 bytes fill the field exactly, and
  // one more character is refused. With ".DAT" the input is 259 characters, but the extension is
  // dropped before the new one is added, so the result fits again.
  const std::string longest = "C:\\" + std::string(252, 'n');  // 255 characters and ".HYP": 259
  ASSERT_TRUE(CutOutHypnoPath(longest.c_str(), out));
  EXPECT_EQ(std::string(out), longest + ".HYP");
  EXPECT_FALSE(CutOutHypnoPath((longest + "n").c_str(), out)) << "260 characters do not fit a path field";
  ASSERT_TRUE(CutOutHypnoPath((longest + ".DAT").c_str(), out)) << "259 characters with an extension";
  EXPECT_EQ(std::string(out), longest + ".HYP");
}

// The hypnogram copies the viewer's report leads to.
class CopyWatch : public NullHypno {
 public:
  struct Copy {
    std::string path;
    int32_t first, end;
  };
  std::vector<Copy> copies;
  // The path is kept as a string of its own because the caller passes the record's cutPath buffer,
  // which may change later.
  int32_t CopyHypnoData(const char* path, int32_t first, int32_t end) override {
    copies.push_back({path, first, end});
    return 1;
  }
};

// A record as the viewer leaves it after a cut-out of 600-1200 s through "Data Copy..".
std::unique_ptr<AUTOSTAGEINFO> CutOut(const char* path = "C:\\REC\\cut.DAT") {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = 30;
  info->cutPending = 1;
  info->recordOpen = 1;
  // The pointer does not lead to a real hypnogram. CutOutDone only compares it with null, and no
  // code run on this record may read through it.
  info->hypnogram = reinterpret_cast<HYPINFO__*>(&info);  // only its being there counts
  info->cutStart = 600;
  info->cutEnd = 1200;
  std::snprintf(info->cutPath, kPathSize, "%s", path);
  return info;
}

TEST(CutOutCopy, ACutOf600To1200SecondsCopiesEpochs20To39) {
  // 600 / 30 = 20 and 1200 / 30 = 40, a range whose end is left out.
  auto info = CutOut();
  CopyWatch hypno;
  CutOutDone(*info, &hypno);
  ASSERT_EQ(hypno.copies.size(), 1u);
  EXPECT_EQ(hypno.copies[0].path, "C:\\REC\\cut.HYP");
  EXPECT_EQ(hypno.copies[0].first, 20);
  EXPECT_EQ(hypno.copies[0].end, 40) << "the end epoch is not included";
  EXPECT_STREQ(info->cutPath, "C:\\REC\\cut.HYP");
  EXPECT_EQ(info->cutPending, 0);
  // The first report cleared cutPending, so a repeated report finds nothing to do.
  CutOutDone(*info, &hypno);
  EXPECT_EQ(hypno.copies.size(), 1u) << "one copy per cut-out";
}

TEST(CutOutCopy, OnlyWhenPendingOpenWithoutPreScoreAndWritable) {
  // Each row spoils one condition of a record that otherwise copies, and the first row proves that
  // it does. The last three rows pass the checks in CutOutDone and are stopped later, by the epoch
  // range (300 / 30 = 10 lies before 20) or by the path's length.
  const struct {
    const char* name;
    void (*change)(AUTOSTAGEINFO&);
    bool copies;
  } cases[] = {
      {"all hold", [](AUTOSTAGEINFO&) {}, true},
      {"no cut-out pending", [](AUTOSTAGEINFO& i) { i.cutPending = 0; }, false},
      {"no recording", [](AUTOSTAGEINFO& i) { i.recordOpen = 0; }, false},
      {"a pre-score held", [](AUTOSTAGEINFO& i) { i.preScore = 1; }, false},
      {"hypnogram read only", [](AUTOSTAGEINFO& i) { i.hypReadOnly = 1; }, false},
      {"no hypnogram", [](AUTOSTAGEINFO& i) { i.hypnogram = nullptr; }, false},
      {"no epoch length", [](AUTOSTAGEINFO& i) { i.epochTime = 0; }, false},
      {"end before start", [](AUTOSTAGEINFO& i) { i.cutEnd = 300; }, false},
      {"short path", [](AUTOSTAGEINFO& i) { std::snprintf(i.cutPath, kPathSize, "a.DA"); }, false},
  };
  for (const auto& c : cases) {
    auto info = CutOut();
    c.change(*info);
    CopyWatch hypno;
    CutOutDone(*info, &hypno);
    EXPECT_EQ(hypno.copies.size(), c.copies ? 1u : 0u) << c.name;
    EXPECT_EQ(info->cutPending, 0) << c.name << ": the flag is cleared in every case";
  }
  auto info = CutOut();
  // The record still holds a hypnogram pointer here, so only the check of the argument prevents a
  // null dereference.
  CutOutDone(*info, nullptr);
  EXPECT_EQ(info->cutPending, 0);
}

TEST(CutOutCopy, TheHypnogramLibraryWritesTheRange) {
  TestFolder dir;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, 120), 1);
  // The stages repeat every 6 epochs and 20 is not a multiple of 6, so a copy taken from epoch 0
  // would show: epoch 20 holds 3, epoch 0 holds 1.
  for (int32_t e = 0; e < 120; ++e) NSLEEPCHARTSetStageInfo(h, e, 1 + e % 6, 0, 0);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  const std::string cut = dir.file("cut.DAT");
  auto info = CutOut(cut.c_str());
  SleepChartHypno hypno(h);
  CutOutDone(*info, &hypno);
  const std::string copy = dir.file("cut.HYP");
  EXPECT_STREQ(info->cutPath, copy.c_str());
  // A second handle opens the copy, so the stages compared come from the file and not from the
  // source's memory.
  HHYPINFO c = NSLEEPCHARTCreateInfo(nullptr, nullptr);
  ASSERT_EQ(NSLEEPCHARTOpenHypnoData(c, copy.c_str()), 1);
  for (int32_t e = 0; e < 20; ++e) EXPECT_EQ(NSLEEPCHARTGetStageInfo(c, e) & 0xFFFF, 1 + (20 + e) % 6) << e;
  // Place 20 of the copy would be source epoch 40, whose stage is 5; reading 0 shows that the
  // range stopped before it.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(c, 20) & 0xFFFF, 0) << "epoch 40 is not copied";
  NSLEEPCHARTDeleteInfo(c);
  NSLEEPCHARTDeleteInfo(h);
}

}  // namespace
}  // namespace stagewise
