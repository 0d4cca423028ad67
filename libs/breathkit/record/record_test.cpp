// The record: item widths and access, computed items, item 25, texts past their field, and a
// record made without settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

TEST(Record, VersionAndARecordWithoutSettings) {
  EXPECT_EQ(BRKITGetVersion(), 100);
  Record r(nullptr);
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(r.fields().sizeStamp, 94708u);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_DIVTIME, 0), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_EPOCHTIME, 0), 20);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_CHANNEL, 0), 0);
}

// DivTime 0 makes every conversion of seconds or positions into points impossible: each such
// call answers its failure and leaves its outputs alone.
TEST(Record, WithoutSettingsEveryConvertingCallIsRefused) {
  Record r(nullptr);
  EXPECT_EQ(BRKITCreateRespBuffer(r, 10), 0);
  uint16_t hms[3] = {7, 7, 7};
  EXPECT_EQ(BRKITGetTimeToPoint(r, 500, hms), 0);
  EXPECT_EQ(hms[0], 7);
  uint16_t duration[4] = {7, 7, 7, 7};
  BRKITGetDurationTimeToPoint(r, 51, duration);
  EXPECT_EQ(duration[2], 7);
  uint16_t codes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(BRKITSetRespData(r, codes, 0, 1), 0);
  EXPECT_EQ(BRKITGetRespData(r, codes, 0, 1), 0);
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(BRKITSetRespContData(r, 10, 0, 20, 512), 0);
  EXPECT_EQ(BRKITSetArousalContData(r, 10, 0, 20, 256), 0);
  EXPECT_EQ(BRKITCheckRespContData(r, 10, 0, 20, 0), 0);
  EXPECT_EQ(BRKITSetRespContDataNoSection(r, 10, 0, 20, 512, 0), 0);
  int32_t end = 99;
  EXPECT_EQ(BRKITCheckRespEndData(r, 0, 10, 0x200, &end), -1);
  EXPECT_EQ(end, 99);
  EXPECT_EQ(BRKITDeleteRespAreaData(r, 0, 1), 0);
  EXPECT_EQ(BRKITClearRespData(r), 0);
  // The settings bring a DivTime, and with it the conversions.
  EXPECT_EQ(BRKITSetInfo(r, RESPINFO_DIVTIME, 0, 200), 1);
  EXPECT_EQ(BRKITCreateRespBuffer(r, 10), 1);
  EXPECT_EQ(BRKITGetTimeToPoint(r, 500, hms), 100);
}

TEST(Record, ItemWidthAndAccess) {
  struct Case {
    int32_t item, index, value;
    int32_t setResult, readBack;
  } cases[] = {
      {RESPINFO_FILESTATE, 0, -1, 1, 65535},        // 16-bit items read back zero-extended
      {RESPINFO_TIMEMODE, 0, 0x12345, 1, 0x2345},   // only the low word is kept
      {RESPINFO_CURSOR, 0, -5, 1, -5},              // 32-bit items keep the whole value
      {RESPINFO_EPOCHCOUNT, 0, 70000, 1, 70000},
      {RESPINFO_STARTTIME, 5, 59, 1, 59},
      {RESPINFO_STARTTIME, 6, 59, 0, 0},            // index 0-5
      {RESPINFO_STARTTIME, 0x10003, 22, 1, 22},     // indexes are taken as 16-bit
      {RESPINFO_CHANNEL, 15, 7, 1, 7},
      {RESPINFO_CHANNEL, 16, 7, 0, 0},
      {RESPINFO_CHANNEL, -1, 7, 0, 0},
      {RESPINFO_POSLEVELLOW, 7, -300, 1, -300},
      {RESPINFO_POSLEVELHIGH, 8, 1, 0, 0},
      {RESPINFO_POSVALUE, 4, 9, 1, 9},
      {RESPINFO_POSVALUE, 5, 9, 0, 0},
      {RESPINFO_PANELMODE, 0, 3, 1, 0},             // set only: get answers 0
      {RESPINFO_SAO2TABLEMODE, 0, 1, 1, 0},
      {RESPINFO_PESAREAMODE, 0, 2, 1, 0},
      {RESPINFO_ONSETSECOND, 0, 600, 0, 0},         // get only
      {RESPINFO_ANALYSISEND, 0, 600, 0, 0},
      {RESPINFO_HYPOSAO2DOWN, 0, 30, 0, 0},
      {RESPINFO_REPORTDONE, 0, 1, 0, 0},
      {RESPINFO_REPORTDONE + 1, 0, 1, 0, 0},
      {RESPINFO_REPORTDONE + 2, 0, 1, 0, 0},
      {RESPINFO_UPDATETIMERESP, 0, 2026, 0, 0},
      {RESPINFO_UPDATETIMEPLMS, 0, 2026, 0, 0},
      {RESPINFO_POSLEVELCOUNT, 0, 7, 1, 7},
      {RESPINFO_POSLEVELCOUNT, 0, 8, 0, 0},         // refused, field unchanged
      {RESPINFO_POSLEVELCOUNT, 0, -1, 0, 0},
      {RESPINFO_DIVTIME, 0, 1000, 1, 1000},
      {RESPINFO_DIVTIME, 0, 1, 1, 1},
      {RESPINFO_DIVTIME, 0, 0, 0, 200},             // outside 1-1000: refused, 200 kept
      {RESPINFO_DIVTIME, 0, 1001, 0, 200},
      {RESPINFO_DIVTIME, 0, -200, 0, 200},
      {RESPINFO_INDEXCOUNT, 3, 1, 0, 0},            // the desaturation list has no count item
      {RESPINFO_INDEXCOUNT, 0, 1, 0, 0},            // no respiration list yet
      {19, 0, 1, 0, 0},                             // not an item
      {1, 0, 1, 0, 0},
      {106, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    DefaultRecord r;
    SCOPED_TRACE(testing::Message() << "item " << c.item << " index " << c.index);
    EXPECT_EQ(BRKITSetInfo(r, c.item, c.index, c.value), c.setResult);
    EXPECT_EQ(BRKITGetInfo(r, c.item, c.index), c.readBack);
  }
  EXPECT_EQ(BRKITSetInfo(nullptr, RESPINFO_CURSOR, 0, 1), 0);
  EXPECT_EQ(BRKITGetInfo(nullptr, RESPINFO_DIVTIME, 0), 0);
}

// The end of the analysis falls back to the recording's seconds when the sleep end is not a
// usable end of the night.
TEST(Record, AnalysisEndFallsBackToTheRecordingSeconds) {
  struct Case {
    int32_t onset, end, expected;
  } cases[] = {{600, 900, 900}, {0, 40, 28800}, {0, 41, 41}, {600, 600, 28800}, {600, 500, 28800}};
  for (const Case& c : cases) {
    DefaultRecord r;
    SCOPED_TRACE(testing::Message() << c.onset << " " << c.end);
    ASSERT_EQ(BRKITSetInfo(r, RESPINFO_RECORDSECONDS, 0, 28800), 1);
    r.fields().onsetSecond = c.onset;
    r.fields().sleepEndSecond = c.end;
    EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ANALYSISEND, 0), c.expected);
    EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ONSETSECOND, 0), c.onset);
  }
}

// Item 25 reads and overwrites a list's entry count, but never beyond what the list holds.
TEST(Record, IndexCountStaysWithinTheListCapacity) {
  DefaultRecord r;
  HRESPBLOCK list = plat::MovableAlloc(sizeof(RespIndexListHead) + 14 * 16 + 1024);
  ASSERT_NE(list, nullptr);
  {
    plat::MovableLockGuard<RespIndexListHead> head(list);
    head.get()->blockSize = 14 * 16;
    head.get()->capacity = 10;
  }
  r.fields().lists[RESPLIST_PLMS] = list;  // freed with the record
  EXPECT_EQ(BRKITSetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS, 10), 1);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS), 10);
  EXPECT_EQ(BRKITSetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS, 11), 0);
  EXPECT_EQ(BRKITSetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS, -1), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS), 10);
  EXPECT_EQ(BRKITSetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS, 0), 1);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_RESP), 0);
  // Clearing the family's buffer leaves its list empty.
  ASSERT_EQ(BRKITCreateRespBuffer(r, 3), 1);
  BRKITSetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS, 4);
  EXPECT_EQ(BRKITClearPLMsData(r), 5 * (60 + 1200));
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, RESPFAMILY_PLMS), 0);
}

TEST(Record, UpdateTimesAreZeroUntilStampedThenLocalCalendarParts) {
  DefaultRecord r;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATETIMERESP, i), 0) << i;
  BRKITSetScoreUpdateInfo(r, RESPFAMILY_RESP, 1);
  EXPECT_GE(BRKITGetInfo(r, RESPINFO_UPDATETIMERESP, 0), 2026);
  EXPECT_LE(BRKITGetInfo(r, RESPINFO_UPDATETIMERESP, 0), 9999);
  EXPECT_GE(BRKITGetInfo(r, RESPINFO_UPDATETIMERESP, 1), 1);
  EXPECT_LE(BRKITGetInfo(r, RESPINFO_UPDATETIMERESP, 1), 12);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATETIMERESP, 6), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATETIMEAROUSAL, 0), 0);  // another family
}

TEST(Record, TextsPastTheirFieldAreCutAtACharacterAndPathsRefused) {
  DefaultRecord r;
  char out[300];
  // 63 bytes fit the trend title: a double-byte character across the end is left out whole.
  const std::string title = std::string(62, 'a') + "\x93\xfa" + "bc";
  EXPECT_EQ(BRKITSetTextInfo(r, RESPTEXT_TRENDTITLE, 0, title.c_str()), 1);
  EXPECT_EQ(BRKITGetTextInfo(r, RESPTEXT_TRENDTITLE, 0, out), 62);
  EXPECT_EQ(std::string(out), std::string(62, 'a'));
  EXPECT_EQ(BRKITSetTextInfo(r, RESPTEXT_POSLABEL, 7, std::string(40, 'x').c_str()), 1);
  EXPECT_EQ(BRKITGetTextInfo(r, RESPTEXT_POSLABEL, 7, out), 31);
  EXPECT_EQ(BRKITSetTextInfo(r, RESPTEXT_POSNAME, 4, "Supine"), 1);
  EXPECT_EQ(BRKITGetTextInfo(r, RESPTEXT_POSNAME, 4, out), 6);
  EXPECT_STREQ(out, "Supine");
  EXPECT_EQ(BRKITSetTextInfo(r, RESPTEXT_POSNAME, 5, "x"), 0);
  std::strcpy(out, "left over");
  EXPECT_EQ(BRKITGetTextInfo(r, RESPTEXT_POSLABEL, 8, out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(BRKITGetTextInfo(r, 3, 0, out), 0);
  // A path is refused rather than cut into another file's name.
  const std::string longest(259, 'p'), tooLong(260, 'p');
  EXPECT_EQ(BRKITSetTextInfo(r, RESPTEXT_RSPPATH, 0, longest.c_str()), 1);
  EXPECT_EQ(BRKITSetTextInfo(r, RESPTEXT_RSPPATH, 0, tooLong.c_str()), 0);
  EXPECT_EQ(BRKITGetTextInfo(r, RESPTEXT_RSPPATH, 0, out), 259);
  EXPECT_EQ(BRKITCreateInfo(nullptr, tooLong.c_str()), nullptr);
  EXPECT_EQ(BRKITSetTextInfo(nullptr, RESPTEXT_RSPPATH, 0, "x"), 0);
  EXPECT_EQ(BRKITGetTextInfo(r, RESPTEXT_RSPPATH, 0, nullptr), 0);
}

TEST(Record, DeletingANullOrDeadHandleDoesNothing) {
  EXPECT_EQ(BRKITDeleteInfo(nullptr), nullptr);
  HRESPINFO h = BRKITCreateInfo(nullptr, nullptr);
  EXPECT_EQ(BRKITDeleteInfo(h), nullptr);
  EXPECT_EQ(BRKITGetInfo(h, RESPINFO_EPOCHTIME, 0), 0);  // a dead handle is not locked
  EXPECT_EQ(BRKITDeleteInfo(h), nullptr);
}

// The list and report calls on a record with nothing in it: no entry (its outputs zeroed), no
// list block, an empty item text and a headline value of 0.
TEST(Record, ListAndReportCallsOnAnEmptyRecordAnswerNothing) {
  DefaultRecord r;
  int32_t start = 5, duration = 5, extra = 5;
  EXPECT_EQ(BRKITGetRespIndexData(r, 0, &start, &duration, &extra), 0);
  EXPECT_EQ(start + duration + extra, 0);
  char text[32] = "old";
  EXPECT_EQ(BRKITGetReportItemText(r, nullptr, 0, 10, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(BRKITFindRespIndexTime(r, 0), -1);
  EXPECT_EQ(BRKITGetIndexDataHandle(r, 0), nullptr);
  EXPECT_EQ(BRKITGetRespIndexValue(r, nullptr, 0, 1), 0.0f);
}
