// The record: item widths and access, text fields, patient slots, clocks and the epoch jump.
#include <gtest/gtest.h>

#include <string>

#include "sleepchart_fixtures.h"

using namespace sleepchart_test;

// Exercises the record through its exported calls, from creation to item and text access, patient
// slots, clocks and epoch jumps. The tests build their own Record fixture, which stands in for the
// handle, so no state passes between them. The table-driven tests go further and take a new record
// for each case. Most checks write through one call and read back through its counterpart,
// covering both the accepted limit and the first value beyond it.
TEST(Record, VersionAndDefaultsWithoutSettings) {
  EXPECT_EQ(NSLEEPCHARTGetVersion(), 100);
  Record r(nullptr);
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 1440);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 20);
  char label[16] = "x";
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_STAGELABEL, 0, label), 0);
  EXPECT_STREQ(label, "");
}

TEST(Record, RefusesOverlongSettingsPath) {
  const std::string path(300, 'a');
  EXPECT_EQ(NSLEEPCHARTCreateInfo(nullptr, path.c_str()), nullptr);
}

TEST(Record, ItemWidthAndAccess) {
  struct Case {
    int32_t item, index, value;
    int32_t setResult, readBack;
  } cases[] = {
      {HYPINFO_WAVELINK, 0, -1, 1, 65535},           // 16-bit items read back zero-extended
      {HYPINFO_MAXSTAGE, 0, 0x12345, 1, 0x2345},     // only the low word is kept
      {HYPINFO_EPOCHTIME, 0, 70000, 1, 70000},       // 32-bit items keep the whole value
      {HYPINFO_CURRENTEPOCH, 0, -5, 1, -5},
      {HYPINFO_STARTTIME, 5, 59, 1, 59},
      {HYPINFO_STARTTIME, 6, 59, 0, 0},              // index below 6
      {HYPINFO_UPDATETIME, 0x10003, 7, 1, 7},        // indexes are taken as 16-bit
      {HYPINFO_USERDATA, 7, -123456, 1, -123456},
      {HYPINFO_USERDATA, 8, 1, 0, 0},                // index below 8
      {HYPINFO_USERDATA, -1, 1, 0, 0},
      {HYPINFO_PANELSTRIP, 0, 5, 0, 20},             // get only
      {7, 0, 5, 0, 0},                               // not an item
      {HYPINFO_FLAG43, 0, 1, 1, 1},
      {HYPINFO_NONSCORESPT, 0, 2, 1, 2},
  };
  // A fresh record per case keeps one write from showing up in the next case's reading.
  for (const Case& c : cases) {
    Record r;
    SCOPED_TRACE(testing::Message() << "item " << c.item << " index " << c.index);
    EXPECT_EQ(NSLEEPCHARTSetInfo(r, c.item, c.index, c.value), c.setResult);
    // Read back after refused writes too: index 6 of the start time is refused by both calls and
    // gives 0, while the panel strip still answers its constant 20.
    EXPECT_EQ(NSLEEPCHARTGetInfo(r, c.item, c.index), c.readBack);
  }
  EXPECT_EQ(NSLEEPCHARTSetInfo(nullptr, HYPINFO_WAVELINK, 0, 1), 0);
  // The handle is checked before the row's constant is returned, so a null handle gives 0 and not
  // 20.
  EXPECT_EQ(NSLEEPCHARTGetInfo(nullptr, HYPINFO_PANELSTRIP, 0), 0);
}

TEST(Record, EpochCountAnswersPreStagesDuringTemporaryScore) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 100), 1);
  // Writing a pre-stage at epoch 4 makes the pre-stage count 5, one past the highest epoch
  // written.
  NSLEEPCHARTSetPreStageInfo(r, 4, HYPSTAGE_WAKE, 0, 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 100);
  NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 5);
}

// The cases come in pairs around each field's size: a 16-byte label takes 15 characters, a 4-byte
// one takes 3 and a path takes 259. The rest cover an index past the table, a derived text and an
// unknown type.
TEST(Record, TextFitsItsFieldOrIsRefused) {
  struct Case {
    int32_t type, index;
    size_t length;
    int32_t accepted;
  } cases[] = {
      {HYPTEXT_STAGELABEL, 0, 15, 1}, {HYPTEXT_STAGELABEL, 0, 16, 0}, {HYPTEXT_STAGESHORT, 8, 3, 1},
      {HYPTEXT_STAGESHORT, 8, 4, 0},  {HYPTEXT_TOPICLABEL, 15, 15, 1}, {HYPTEXT_TOPICLABEL, 15, 16, 0},
      {HYPTEXT_TOPICSHORT, 0, 3, 1},  {HYPTEXT_TOPICSHORT, 0, 4, 0},  {HYPTEXT_SCORELABEL, 2, 3, 1},
      {HYPTEXT_SCORELABEL, 2, 4, 0},  {HYPTEXT_SETTINGSPATH, 0, 259, 1}, {HYPTEXT_SETTINGSPATH, 0, 260, 0},
      {HYPTEXT_DATAPATH, 0, 259, 1},  {HYPTEXT_DATAPATH, 0, 400, 0},  {HYPTEXT_STAGELABEL, 9, 1, 0},
      {HYPTEXT_TOPICLABEL, 16, 1, 0}, {HYPTEXT_STANDARDNAME, 0, 1, 0}, {3, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Record r;
    SCOPED_TRACE(testing::Message() << "type " << c.type << " length " << c.length);
    char before[300], after[300];
    // Kept to compare with the text after a refusal. Types or indexes that cannot be read give an
    // empty string both times.
    NSLEEPCHARTGetTextInfo(r, c.type, c.index, before);
    const std::string text(c.length, 'x');
    EXPECT_EQ(NSLEEPCHARTSetTextInfo(r, c.type, c.index, text.c_str()), c.accepted);
    const int32_t n = NSLEEPCHARTGetTextInfo(r, c.type, c.index, after);
    if (c.accepted) {
      EXPECT_EQ(n, int32_t(c.length));
      EXPECT_EQ(after, text);
    } else {
      EXPECT_STREQ(after, before) << "a refused text keeps the old one";
    }
  }
}

TEST(Record, DerivedTexts) {
  Record r;
  char out[64];
  // Index 16 is the combined label, which needs score mode 0; the change to mode 1 below makes the
  // same request return 0 and an empty string.
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_STAGELABEL, 16, out), 3);
  EXPECT_STREQ(out, "SWS");
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_STAGESHORT, 16, out), 1);
  EXPECT_STREQ(out, "S");
  NSLEEPCHARTSetInfo(r, HYPINFO_SCOREMODE, 0, 1);
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_STAGELABEL, 16, out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_SCORESTANDARD, 0, out), 15);
  EXPECT_STREQ(out, "AASM2007(ADULT)");
  const char* names[] = {"R&K Standard", "AASM2007(ADULT)", "AASM2007(BABY)", "BABY Standard"};
  for (int i = 0; i < 4; ++i) {
    NSLEEPCHARTGetTextInfo(r, HYPTEXT_STANDARDNAME, i, out);
    EXPECT_STREQ(out, names[i]);
  }
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_STANDARDNAME, 4, out), 0);
  EXPECT_EQ(NSLEEPCHARTGetTextInfo(r, HYPTEXT_STAGELABEL, 0, nullptr), 0);
}

TEST(Record, PatientSlots) {
  Record r;
  const int32_t ids[] = {11, 13, 14, 21, 22, 23, 104, 105, 106, 107, 201, 101, 24, 25, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310};
  // All ids are written before any is read, so two ids sharing a slot would show up as an
  // overwritten text.
  for (int32_t id : ids) EXPECT_EQ(NSLEEPCHARTSetPatientText(r, id, std::to_string(id).c_str()), 1) << id;
  // Exactly one slot: 131 characters and the terminator, which the cut text below fills
  // completely.
  char out[132];
  for (int32_t id : ids) {
    EXPECT_EQ(NSLEEPCHARTGetPatientText(r, id, out), int32_t(std::to_string(id).size()));
    EXPECT_EQ(out, std::to_string(id));
  }
  // Id 12 falls in a gap between known ids, so it has no slot.
  EXPECT_EQ(NSLEEPCHARTSetPatientText(r, 12, "x"), 0);
  EXPECT_EQ(NSLEEPCHARTSetPatientText(r, 11, nullptr), 0);
  EXPECT_EQ(NSLEEPCHARTGetPatientText(r, 12, out), 0);
  EXPECT_STREQ(out, "");
  // A text longer than the slot is cut to its 131 characters.
  const std::string longText(400, 'p');
  EXPECT_EQ(NSLEEPCHARTSetPatientText(r, 305, longText.c_str()), 1);
  EXPECT_EQ(NSLEEPCHARTGetPatientText(r, 305, out), 131);
  EXPECT_EQ(NSLEEPCHARTClearPatientText(r), 1);
  // Id 11 was filled by the first loop, so a length of 0 here shows that clearing reached it.
  EXPECT_EQ(NSLEEPCHARTGetPatientText(r, 11, out), 0);
}

TEST(Record, ClockOfAnEpoch) {
  Record r;
  const int32_t start[6] = {2026, 3, 1, 23, 30, 0};
  for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(r, HYPINFO_STARTTIME, i, start[i]);
  NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHTIME, 0, 30);
  HYPCLOCK c{};
  // 120 epochs of 30 s make 3600 s, which carries 23:30 past midnight to 0:30. The return value
  // stays the elapsed seconds.
  EXPECT_EQ(NSLEEPCHARTGetEpochToClock(r, 120, &c), 3600);
  EXPECT_EQ(c.hour, 0);
  EXPECT_EQ(c.minute, 30);
  EXPECT_EQ(c.second, 0);
  EXPECT_EQ(NSLEEPCHARTGetTimeToClock(r, 61, &c), 61);
  EXPECT_EQ(c.hour, 23);
  EXPECT_EQ(c.minute, 31);
  EXPECT_EQ(c.second, 1);
  NSLEEPCHARTSetInfo(r, HYPINFO_TIMEMODE, 0, 1);  // elapsed time
  // 121 epochs are 3630 s, read as 1:00:30 because the start time is no longer added.
  NSLEEPCHARTGetEpochToClock(r, 121, &c);
  EXPECT_EQ(c.hour, 1);
  EXPECT_EQ(c.minute, 0);
  EXPECT_EQ(c.second, 30);
}

TEST(Record, EpochLengthZeroBecomesThirty) {
  Record r;
  NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHTIME, 0, 0);
  HYPCLOCK c{};
  // Two epochs at the substituted 30 s give 60. This call also stores the 30, so the item has to
  // be read after it.
  EXPECT_EQ(NSLEEPCHARTGetEpochToClock(r, 2, &c), 60);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 30);
}

TEST(Record, RelativeJumpStaysWithinTheEpochs) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 50), 1);
  EXPECT_EQ(NSLEEPCHARTRelativeJumpEpoch(r, 10), 10);
  // 10 + 1000 lies past the end and stops at 49, the last of 50 epochs.
  EXPECT_EQ(NSLEEPCHARTRelativeJumpEpoch(r, 1000), 49);
  EXPECT_EQ(NSLEEPCHARTRelativeJumpEpoch(r, INT32_MIN), 0);
  // With no epochs there is no last one to stop at, and the jump settles on 0 instead of -1.
  NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHCOUNT, 0, 0);
  EXPECT_EQ(NSLEEPCHARTRelativeJumpEpoch(r, 5), 0);
  EXPECT_EQ(NSLEEPCHARTRelativeJumpEpoch(nullptr, 5), 0);
}
