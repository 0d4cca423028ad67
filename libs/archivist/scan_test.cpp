// The folder scan over folders written by the test: which files become entries, what the
// entries hold, and the order of the list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_folder.h"
#include "linked_readers.h"
#include "scan.h"
#include "scratch.h"

namespace {

using namespace archivist_test;
using archivist::DBaseEntry;
using archivist::DBaseInfo;

const Patient kKeller{"P-17", "Maria Keller", "", "F", "38Y", "1986/09/30", "Lakeside", "Sleep clinic", "J. Hart"};
const Patient kYamada{"P-18", "山田 太郎", "ﾔﾏﾀﾞ ﾀﾛｳ", "M", "54Y", "1970/02/11", "北浜", "睡眠外来", "佐藤"};

class Scan : public ::testing::Test {
 protected:
  void SetUp() override { BindLinkedReaders(); }
  void TearDown() override { UnbindLinkedReaders(); }
  int32_t Run(const Scratch& dir, uint16_t fileTypes = DBFT_EDF | DBFT_REC) {
    info_.fileTypes = fileTypes;
    plat_copy(info_.dataFolders[0], dir.path());
    return archivist::ScanDataFolder(info_, dir.path().c_str());
  }
  static void plat_copy(char (&field)[archivist::kTextSize], const std::string& s) {
    std::snprintf(field, sizeof field, "%s", s.c_str());
  }
  // Names and extensions in list order.
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (int32_t p = 1; const DBaseEntry* e = archivist::EntryAt(info_, p); ++p)
      out.push_back(std::string(e->name) + "|" + e->extension);
    return out;
  }
  const DBaseEntry& Named(const char* name) const {
    for (const DBaseEntry& e : info_.entries)
      if (!std::strcmp(e.name, name)) return e;
    static DBaseEntry none{};
    ADD_FAILURE() << "no entry " << name;
    return none;
  }
  DBaseInfo info_{};
};

TEST_F(Scan, GeneratedFolderGivesTheEntriesNewestFirstWithTiesInScanOrder) {
  Scratch dir("scan");
  ASSERT_TRUE(WriteNativeRecording(dir / "A.B.DAT", {2024, 5, 1, 22, 0, 0}, kKeller, 90));
  ASSERT_TRUE(WriteNativeRecording(dir / "night.dat", {2024, 5, 3, 21, 30, 59}, kYamada, 60));
  // A double-byte name whose second byte is '\' (ソ is 0x83 0x5C).
  ASSERT_TRUE(WriteNativeRecording(dir / "ソ検査.DAT", {2024, 5, 2, 23, 0, 0}, kYamada, 60, true));
  ASSERT_TRUE(WriteEdfRecording(dir / "HOME.EDF", {2024, 5, 3, 21, 30, 0}, 120));
  ASSERT_TRUE(WriteSideFile(dir / "HOME.INF", kKeller, 0, 1720, 68000));
  ASSERT_TRUE(WriteEdfRecording(dir / "LAB.REC", {2024, 5, 3, 21, 30, 10}, 30));
  ASSERT_TRUE(WriteNativeRecording(dir / "OLD.DAT", {1899, 12, 31, 23, 0, 0}, kKeller, 10));
  ASSERT_TRUE(Touch(dir / "broken.DAT"));  // not a recording: skipped
  ASSERT_TRUE(Touch(dir / "A.B.HYP"));     // a side file: never an entry
  // A name that fits the file system but not the 260-character path field.
  std::string longName(259 - dir.path().size() - 3, 'L');
  // The recording library refuses such a path itself, so the recording is written short and renamed.
  ASSERT_TRUE(WriteNativeRecording(dir / "long.DAT", {2030, 1, 1, 0, 0, 0}, kKeller, 10));
  ASSERT_EQ(std::rename((dir / "long.DAT").c_str(), (dir / (longName + ".DAT")).c_str()), 0);

  EXPECT_EQ(Run(dir), 6);
  EXPECT_EQ(info_.listAlloc, 8);  // every *.DAT, *.EDF and *.REC was counted
  // night.dat, HOME.EDF and LAB.REC start in the same minute: native files first, then EDF,
  // then REC. A date before 1900 wraps to the largest key.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"OLD|DAT", "night|DAT", "HOME|EDF", "LAB|REC", "ソ検査|DAT",
                                                "A.B|DAT"}));
  // The over-long name is skipped, not cut.
  for (const DBaseEntry& e : info_.entries) EXPECT_NE(std::strlen(e.name), longName.size());

  const DBaseEntry& native = Named("A.B");
  EXPECT_EQ(native.format, archivist::kFormatNative);
  EXPECT_EQ(native.kind, archivist::kKindChannel);
  EXPECT_EQ(native.sections, 1);
  EXPECT_EQ(native.channels, 2);
  EXPECT_EQ(native.totalFrames, 90);
  EXPECT_EQ(native.frameSeconds, 1);
  EXPECT_EQ(native.frameMilliseconds, 1000);
  EXPECT_STREQ(native.date, "2024/05/01");
  EXPECT_STREQ(native.time, "22:00:00");
  EXPECT_STREQ(native.id, "P-17");
  EXPECT_STREQ(native.name1, "Maria Keller");
  EXPECT_STREQ(native.department, "Sleep clinic");
  EXPECT_STREQ(native.technician, "J. Hart");

  EXPECT_STREQ(Named("night").extension, "DAT");  // the pattern's word, not the file's case
  const DBaseEntry& element = Named("ソ検査");
  EXPECT_EQ(element.kind, archivist::kKindElement);
  EXPECT_STREQ(element.name1, "山田 太郎");
  EXPECT_STREQ(element.name2, "ﾔﾏﾀﾞ ﾀﾛｳ");

  const DBaseEntry& edf = Named("HOME");
  EXPECT_EQ(edf.format, archivist::kFormatEdf);
  EXPECT_EQ(edf.totalFrames, 120);
  EXPECT_EQ(edf.samplingRate, 10);
  EXPECT_EQ(edf.frameMilliseconds, 1000);
  EXPECT_STREQ(edf.date, "2024/05/03");
  EXPECT_STREQ(edf.time, "21:30:00");
  EXPECT_STREQ(edf.name1, "Maria Keller");
  EXPECT_STREQ(edf.height, "172.0");
  EXPECT_STREQ(edf.weight, "68.0");
  EXPECT_STREQ(Named("LAB").id, "");  // no side file, no patient data
  EXPECT_EQ(info_.list.anchor, 0);
  EXPECT_EQ(info_.autoScan, 0);
}

TEST_F(Scan, SideFileCountsOnlyWithCreateAplZeroOrMore) {
  Scratch dir("side");
  struct Case {
    const char* name;
    int createApl;
    bool writeSide;
    const char* id;
  } cases[] = {{"ZERO", 0, true, "P-17"}, {"FIVE", 5, true, "P-17"}, {"NEG", -1, true, ""}, {"NONE", 0, false, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteEdfRecording(dir / (std::string(c.name) + ".EDF"), {2024, 1, 1, 0, 0, 0}, 5));
    if (c.writeSide) {
      ASSERT_TRUE(WriteSideFile(dir / (std::string(c.name) + ".INF"), kKeller, c.createApl));
    }
  }
  ASSERT_EQ(Run(dir), 4);
  for (const Case& c : cases) EXPECT_STREQ(Named(c.name).id, c.id) << c.name;
  // A key missing from the side file empties its field.
  EXPECT_STREQ(Named("ZERO").readingDoctor, "");
  EXPECT_STREQ(Named("ZERO").height, "");
}

TEST_F(Scan, WithoutExchangerNoEdfOrRecIsCountedOrListed) {
  UnbindLinkedReaders();
  BindLinkedReaders(false);
  Scratch dir("noedf");
  ASSERT_TRUE(WriteNativeRecording(dir / "A.DAT", {2024, 5, 1, 22, 0, 0}, kKeller, 10));
  ASSERT_TRUE(WriteEdfRecording(dir / "B.EDF", {2024, 5, 1, 22, 0, 0}, 10));
  ASSERT_TRUE(WriteEdfRecording(dir / "C.REC", {2024, 5, 1, 22, 0, 0}, 10));
  EXPECT_EQ(Run(dir, DBFT_EDF | DBFT_REC), 1);
  EXPECT_EQ(info_.listAlloc, 1);
  EXPECT_EQ(Listed(), std::vector<std::string>{"A|DAT"});
}

TEST_F(Scan, FileTypesChooseThePatterns) {
  Scratch dir("types");
  ASSERT_TRUE(WriteNativeRecording(dir / "A.DAT", {2024, 5, 1, 22, 0, 0}, kKeller, 10));
  ASSERT_TRUE(WriteEdfRecording(dir / "B.EDF", {2024, 5, 1, 21, 0, 0}, 10));
  ASSERT_TRUE(WriteEdfRecording(dir / "C.REC", {2024, 5, 1, 20, 0, 0}, 10));
  EXPECT_EQ(Run(dir, 0), 1);
  EXPECT_EQ(Run(dir, DBFT_REC), 2);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A|DAT", "C|REC"}));
}

TEST_F(Scan, EmptyFolderGivesNoBlocksAndClearsTheSelection) {
  Scratch dir("empty");
  info_.list.anchor = 2;
  info_.list.end = 3;
  info_.autoScan = 1;
  EXPECT_EQ(Run(dir), 0);
  EXPECT_TRUE(info_.entries.empty());
  EXPECT_TRUE(info_.order.empty());
  EXPECT_EQ(info_.listAlloc, 0);
  EXPECT_EQ(info_.list.anchor + info_.list.end + info_.autoScan, 0);
}

TEST(SortKey, CountsMinutesOnTheListCalendar) {
  struct Case {
    int16_t start[6];
    uint32_t key;
  } cases[] = {
      {{1900, 1, 1, 0, 0, 0}, 0},
      {{1900, 1, 1, 0, 1, 59}, 1},              // seconds do not count
      {{1900, 1, 2, 0, 0, 0}, 1440},
      {{1900, 2, 1, 0, 0, 0}, 31 * 1440},
      {{1901, 1, 1, 0, 0, 0}, 377 * 1440},
      // 1 January 1900 is day 32 of the year on this calendar: the last day of 1899 lies 6 days
      // before it, and its key wraps to the top (listed first).
      {{1899, 12, 31, 23, 59, 0}, 0xFFFFFFFFu - 7200u},
  };
  for (const Case& c : cases) EXPECT_EQ(archivist::SortKey(c.start), c.key) << c.start[0] << "-" << c.start[1];
}

TEST(FrameMilliseconds, HoldsADamagedLengthToTheRange) {
  const struct {
    int64_t seconds;
    int32_t ms;
  } cases[] = {{0, 0}, {1, 1000}, {30, 30000}, {-2, -2000}, {2147483, 2147483000},
               {2147484, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(archivist::FrameMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(SortListEntries, KeysOfZeroAreNeverPlaced) {
  DBaseInfo info{};
  info.entries.assign(4, DBaseEntry{});
  info.order.assign(3 + 32, 7);
  info.listAlloc = info.listCount = 3;
  info.entries[0].sortKey = 5;
  info.entries[1].sortKey = 0;
  info.entries[2].sortKey = 5;
  archivist::SortListEntries(info);
  EXPECT_EQ(info.order[0], 1);
  EXPECT_EQ(info.order[1], 3);
  EXPECT_EQ(info.order[2], 0);
  EXPECT_EQ(archivist::EntryAt(info, 3), nullptr);
}

}  // namespace
