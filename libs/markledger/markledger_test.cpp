// The event list through its exports: the same tests run on the core natively and on
// MARKLEDGER.dll under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "markledger.h"

namespace {

struct ListGuard {
  explicit ListGuard(int32_t capacity) : h(MARKLEDGERCreateInfo(capacity)) {}
  ~ListGuard() { MARKLEDGERDeleteInfo(h); }
  operator HMARKLEDGER() const { return h; }
  HMARKLEDGER h;
};

std::vector<int32_t> Times(HMARKLEDGER h) {
  std::vector<int32_t> t;
  for (int32_t i = 0; i < MARKLEDGERGetEventLogCount(h); ++i) t.push_back(MARKLEDGERGetEventItem(h, i, MLITEM_TIME));
  return t;
}

int32_t Add(HMARKLEDGER h, int16_t type, int32_t time, const char* text = "", int32_t value = 0) {
  return MARKLEDGERAddEventItem(h, type, 0, value, 0, 0, time, text);
}

}  // namespace

TEST(MarkLedger, CreateRefusesCapacityAboveTheLimit) {
  EXPECT_EQ(MARKLEDGERGetVersion(), 100);
  HMARKLEDGER big = MARKLEDGERCreateInfo(81920);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(MARKLEDGERGetInfo(big, MLINFO_CAPACITY, 0), 81920);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(big), 0);
  EXPECT_EQ(MARKLEDGERDeleteInfo(big), nullptr);
  EXPECT_EQ(MARKLEDGERCreateInfo(81921), nullptr);
  EXPECT_EQ(MARKLEDGERCreateInfo(-1), nullptr);
}

TEST(MarkLedger, DeadAndNullHandlesAnswerTheFailureResult) {
  HMARKLEDGER dead = MARKLEDGERCreateInfo(4);
  MARKLEDGERDeleteInfo(dead);
  char buf[260] = "x";
  for (HMARKLEDGER h : {HMARKLEDGER(nullptr), dead}) {
    EXPECT_EQ(MARKLEDGERSetInfo(h, MLINFO_COUNT, 0, 0), 0);
    EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_CAPACITY, 0), 0);
    EXPECT_EQ(MARKLEDGERGetEventLogCount(h), 0);
    EXPECT_EQ(MARKLEDGERClearEventItem(h), -1);
    EXPECT_EQ(Add(h, 3, 5), -1);
    EXPECT_EQ(MARKLEDGERInsEventItem(h, 3, 0, 0, 0, 0, 5, ""), -1);
    EXPECT_EQ(MARKLEDGERDeleteEventItem(h, 0), -1);
    EXPECT_EQ(MARKLEDGERSetEventItem(h, 0, MLITEM_CODE, 1), -1);
    EXPECT_EQ(MARKLEDGERGetEventItemText(h, 0, MLITEM_TEXT, buf), -1);
    EXPECT_EQ(MARKLEDGERFindEventItem(h, 0, 10), -1);
    EXPECT_EQ(MARKLEDGERFindEventItemEx(h, 3, 0, 0, 10), -1);
    EXPECT_EQ(MARKLEDGERGetTextInfo(h, MLTEXT_PATH, 0, buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(MARKLEDGERSaveEventFile(h, "x.REF"), -1);
    EXPECT_EQ(MARKLEDGERLoadEventFile(h, "x.REF"), -1);
    EXPECT_EQ(MARKLEDGERUpdateEventFile(h), -1);
  }
  EXPECT_EQ(MARKLEDGERDeleteInfo(dead), nullptr) << "a second delete does nothing";
}

TEST(MarkLedger, OrderedInsertKeepsEqualTimesInInsertOrder) {
  struct Case {
    std::vector<int32_t> times;
    std::vector<int32_t> results;
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      {{5, 3, 5, 4}, {0, 0, 2, 1}, {3, 4, 5, 5}},
      {{1, 2, 3}, {0, 1, 2}, {1, 2, 3}},
      {{3, 2, 1}, {0, 0, 0}, {1, 2, 3}},
      {{7, 7, 7}, {0, 1, 2}, {7, 7, 7}},
      {{0, -5, 10, 0}, {0, 0, 2, 2}, {-5, 0, 0, 10}},
  };
  for (const Case& c : cases) {
    ListGuard h(16);
    for (size_t i = 0; i < c.times.size(); ++i) {
      std::string label = "insert " + std::to_string(i);
      EXPECT_EQ(MARKLEDGERInsEventItem(h, 3, int16_t(i), 0, 0, 0, c.times[i], label.c_str()), c.results[i]);
    }
    EXPECT_EQ(Times(h), c.order);
  }
  // Among the equal times of the first case the later insert comes last.
  ListGuard h(8);
  for (int32_t t : {5, 3, 5, 4}) MARKLEDGERInsEventItem(h, 3, int16_t(t), 0, 0, 0, t, "");
  MARKLEDGERInsEventItem(h, 3, 99, 0, 0, 0, 5, "last five");
  char text[128];
  ASSERT_EQ(MARKLEDGERGetEventItemText(h, 4, MLITEM_TEXT, text), 9);
  EXPECT_STREQ(text, "last five");
  EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_MODIFIED, 0), 1);
}

TEST(MarkLedger, AddAndInsertRefuseTypeZeroAndAFullList) {
  ListGuard h(2);
  EXPECT_EQ(Add(h, 1, 10), 1);
  EXPECT_EQ(Add(h, 0, 11), -1);
  EXPECT_EQ(MARKLEDGERInsEventItem(h, 0, 0, 0, 0, 0, 1, ""), -1);
  EXPECT_EQ(MARKLEDGERInsEventItem(h, 2, 0, 0, 0, 0, 5, ""), 0);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(h), 2);
  EXPECT_EQ(Add(h, 1, 30), -1);
  EXPECT_EQ(MARKLEDGERInsEventItem(h, 1, 0, 0, 0, 0, 1, ""), -1);
  EXPECT_EQ(Times(h), (std::vector<int32_t>{5, 10}));

  ListGuard g(8);
  Add(g, 1, 10);
  Add(g, 1, 20);
  EXPECT_EQ(Add(g, 1, 30), 3) << "the new count";
  EXPECT_EQ(MARKLEDGERInsEventItem(g, 1, 0, 0, 0, 0, 15, ""), 1) << "the new item's index";
}

TEST(MarkLedger, FieldsRoundTripAndSixteenBitFieldsReadZeroExtended) {
  ListGuard h(4);
  ASSERT_EQ(MARKLEDGERAddEventItem(h, 3, int16_t(0xFFFF), -7, 11, 22, 1234, "label"), 1);
  struct Field {
    int16_t code;
    int32_t added;
    int32_t set;
    int32_t read;
  };
  const Field fields[] = {
      {MLITEM_TYPE, 3, 10, 10},       {MLITEM_CODE, 65535, 0x1120, 0x1120}, {MLITEM_VALUE, -7, 0x0B010000, 0x0B010000},
      {MLITEM_TIME, 1234, -1, -1},    {MLITEM_AUX3, 0, -2, 65534},         {MLITEM_AUX4, 0, 300, 300},
      {MLITEM_AUX1, 11, 0x12345, 0x2345}, {MLITEM_AUX2, 22, -32768, 32768},
  };
  for (const Field& f : fields) EXPECT_EQ(MARKLEDGERGetEventItem(h, 0, f.code), f.added) << f.code;
  for (const Field& f : fields) {
    MARKLEDGERSetInfo(h, MLINFO_MODIFIED, 0, 0);
    EXPECT_EQ(MARKLEDGERSetEventItem(h, 0, f.code, f.set), 0) << f.code;
    EXPECT_EQ(MARKLEDGERGetEventItem(h, 0, f.code), f.read) << f.code;
    EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_MODIFIED, 0), 1);
  }
  for (int16_t bad : {0, 9, 10, -1}) {
    EXPECT_EQ(MARKLEDGERSetEventItem(h, 0, bad, 1), -1) << bad;
    EXPECT_EQ(MARKLEDGERGetEventItem(h, 0, bad), 0) << bad;
  }
  for (int32_t bad : {-1, 1, 100}) {
    EXPECT_EQ(MARKLEDGERSetEventItem(h, bad, MLITEM_TIME, 1), -1) << bad;
    EXPECT_EQ(MARKLEDGERGetEventItem(h, bad, MLITEM_TIME), 0) << bad;
    EXPECT_EQ(MARKLEDGERSetEventItemText(h, bad, MLITEM_TEXT, "x"), -1) << bad;
    EXPECT_EQ(MARKLEDGERDeleteEventItem(h, bad), -1) << bad;
  }
}

TEST(MarkLedger, DeleteMovesLaterItemsDownAndZeroesTheLastRecord) {
  ListGuard h(4);
  Add(h, 3, 7, "only");
  EXPECT_EQ(MARKLEDGERDeleteEventItem(h, 0), 0);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(h), 0);
  // The freed record is zero: a count raised over it shows an empty record.
  ASSERT_EQ(MARKLEDGERSetInfo(h, MLINFO_COUNT, 0, 1), 1);
  EXPECT_EQ(MARKLEDGERGetEventItem(h, 0, MLITEM_TYPE), 0);
  EXPECT_EQ(MARKLEDGERGetEventItem(h, 0, MLITEM_TIME), 0);
  char text[128];
  EXPECT_EQ(MARKLEDGERGetEventItemText(h, 0, MLITEM_TEXT, text), 0);
  MARKLEDGERClearEventItem(h);
  for (int32_t t : {10, 20, 30}) Add(h, 3, t);
  EXPECT_EQ(MARKLEDGERDeleteEventItem(h, 1), 2);
  EXPECT_EQ(Times(h), (std::vector<int32_t>{10, 30}));
}

TEST(MarkLedger, TextsAreCutToTheFieldAtAWholeCharacter) {
  ListGuard h(4);
  std::string longText(200, 'a');
  Add(h, 3, 1, longText.c_str());
  char text[128];
  EXPECT_EQ(MARKLEDGERGetEventItemText(h, 0, MLITEM_TEXT, text), 127);
  EXPECT_EQ(std::string(text), longText.substr(0, 127));
  // 126 ASCII bytes then a double-byte character: it would not fit whole, so it is left out.
  std::string dbcs = std::string(126, 'b') + "\x82\xA0" + "c";
  EXPECT_EQ(MARKLEDGERSetEventItemText(h, 0, MLITEM_TEXT, dbcs.c_str()), 0);
  EXPECT_EQ(MARKLEDGERGetEventItemText(h, 0, MLITEM_TEXT, text), 126);
  EXPECT_EQ(MARKLEDGERSetEventItemText(h, 0, MLITEM_AUX1, "x"), -1);
  EXPECT_EQ(MARKLEDGERSetEventItemText(h, 0, MLITEM_TEXT, nullptr), -1);
  EXPECT_EQ(MARKLEDGERGetEventItemText(h, 0, MLITEM_TEXT, nullptr), -1);
  EXPECT_EQ(MARKLEDGERGetEventItemText(h, 0, MLITEM_TYPE, text), -1);
}

TEST(MarkLedger, TextFilterAnswersOnlyTheItemsItNames) {
  ListGuard h(8);
  struct Row {
    int16_t type;
    int32_t value;
    bool answers;
  };
  const Row rows[] = {
      {1, 11 << 24, true}, {1, 0, false},          {2, 12 << 24 | 0x10005, true}, {2, 1 << 24, false},
      {3, 0, true},        {10, 0, true},          {5, 11 << 24, false},
  };
  for (const Row& r : rows) MARKLEDGERAddEventItem(h, r.type, 0, r.value, 0, 0, 0, "t");
  char text[128];
  for (int i = 0; i < int(std::size(rows)); ++i) EXPECT_EQ(MARKLEDGERGetEventItemText(h, i, MLITEM_TEXT, text), 1);
  ASSERT_EQ(MARKLEDGERSetInfo(h, MLINFO_TEXT_FILTER, 0, 1), 1);
  for (int i = 0; i < int(std::size(rows)); ++i)
    EXPECT_EQ(MARKLEDGERGetEventItemText(h, i, MLITEM_TEXT, text), rows[i].answers ? 1 : -1) << i;
  // The text by time is not filtered.
  EXPECT_EQ(MARKLEDGERGetEventItemTextEx(h, 0, 0, text), 1);
}

TEST(MarkLedger, FindRangesAsATable) {
  ListGuard h(8);
  for (int32_t t : {50, 250, 120, 400}) Add(h, 3, t);
  struct Case {
    int32_t time, tolerance, found;
  };
  const Case cases[] = {
      {100, 200, 0},    // 0..300: the list order decides, so 50 before 250 and 120
      {120, 0, 2},      {119, 0, -1},    {400, 0, 3},  {300, 100, 1},  {500, 99, -1},
      {0, 49, -1},      {0, 50, 0},      {-100, 150, 0}, {10, -5, -1}, {2147483647, 2147483647, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MARKLEDGERFindEventItem(h, c.time, c.tolerance), c.found) << c.time << "+-" << c.tolerance;
  ListGuard empty(4);
  EXPECT_EQ(MARKLEDGERFindEventItem(empty, 0, 100), -1);
}

TEST(MarkLedger, FindByTypeStopsAtTheFirstItemOfTheTypeBeyondTheRange) {
  ListGuard h(16);
  // Type 3 at 10, 50, 90; type 1 between them.
  const struct { int16_t type; int32_t time; } items[] = {{3, 10}, {1, 30}, {3, 50}, {1, 60}, {3, 90}};
  for (auto& it : items) Add(h, it.type, it.time);
  struct Case {
    int16_t type;
    int32_t from, lo, hi, found;
  };
  const Case cases[] = {
      {3, 0, 20, 40, -1},  // the item at 50 ends the scan
      {3, 0, 20, 60, 2},  {3, 0, 0, 100, 0},  {3, 1, 0, 100, 2},  {3, 3, 60, 100, 4},
      {1, 0, 25, 35, 1},  {1, 0, 31, 100, 3}, {1, 2, 0, 100, 3},  {7, 0, 0, 100, -1},
      {3, -1, 0, 100, -1}, {3, 5, 0, 100, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MARKLEDGERFindEventItemEx(h, c.type, c.from, c.lo, c.hi), c.found)
        << c.type << " from " << c.from << " " << c.lo << "-" << c.hi;
}

TEST(MarkLedger, InfoItemsAsATable) {
  ListGuard h(10);
  struct Case {
    int16_t item;
    uint16_t index;
    int32_t value;
    int32_t setResult;
    int32_t read;
  };
  const Case cases[] = {
      {MLINFO_CAPACITY, 0, 5, 0, 10},     {MLINFO_COUNT, 0, 3, 1, 3},          {MLINFO_COUNT, 0, 11, 0, 3},
      {MLINFO_COUNT, 0, -1, 0, 3},         {MLINFO_MODIFIED, 0, -1, 1, 65535},  {MLINFO_FILE_STATE, 0, 2, 1, 2},
      {MLINFO_START_TIME, 0, 2026, 1, 2026}, {MLINFO_START_TIME, 5, 59, 1, 59}, {MLINFO_START_TIME, 6, 1, 0, 0},
      {MLINFO_SAMPLE_RATE, 0, 500, 1, 500}, {MLINFO_TIME_MODE, 0, 1, 1, 1},    {MLINFO_TEXT_FILTER, 0, 1, 1, 1},
      {MLINFO_SELECTED_ROW, 0, 4, 1, 4},   {MLINFO_ANALYSIS_MODE, 0, 1, 1, 1}, {7, 0, 1, 0, 0},
      {0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MARKLEDGERSetInfo(h, c.item, c.index, c.value), c.setResult) << c.item << "/" << c.index;
    EXPECT_EQ(MARKLEDGERGetInfo(h, c.item, c.index), c.read) << c.item << "/" << c.index;
  }
}

TEST(MarkLedger, PathTextItemRefusesOtherItemsAndOverlongPaths) {
  ListGuard h(4);
  char buf[260] = "junk";
  EXPECT_EQ(MARKLEDGERSetTextInfo(h, MLTEXT_PATH, 0, "C:\\DATA\\N1.REF"), 1);
  EXPECT_EQ(MARKLEDGERGetTextInfo(h, MLTEXT_PATH, 0, buf), 14);
  EXPECT_STREQ(buf, "C:\\DATA\\N1.REF");
  EXPECT_EQ(MARKLEDGERGetTextInfo(h, 2, 0, buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(MARKLEDGERGetTextInfo(h, MLTEXT_PATH, 0, nullptr), 0);
  EXPECT_EQ(MARKLEDGERSetTextInfo(h, 2, 0, "x"), 0);
  std::string longest(259, 'p'), tooLong(260, 'p');
  EXPECT_EQ(MARKLEDGERSetTextInfo(h, MLTEXT_PATH, 0, tooLong.c_str()), 0);
  EXPECT_EQ(MARKLEDGERSetTextInfo(h, MLTEXT_PATH, 0, longest.c_str()), 1);
  EXPECT_EQ(MARKLEDGERGetTextInfo(h, MLTEXT_PATH, 0, buf), 259);
}

TEST(MarkLedger, ClearKeepsFileStatePathRateAndStartTime) {
  ListGuard h(4);
  MARKLEDGERSetInfo(h, MLINFO_SAMPLE_RATE, 0, 250);
  MARKLEDGERSetInfo(h, MLINFO_START_TIME, 3, 22);
  MARKLEDGERSetInfo(h, MLINFO_FILE_STATE, 0, 2);
  MARKLEDGERSetTextInfo(h, MLTEXT_PATH, 0, "a.REF");
  Add(h, 3, 1);
  Add(h, 3, 2);
  EXPECT_EQ(MARKLEDGERClearEventItem(h), 0);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(h), 0);
  EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_MODIFIED, 0), 0);
  EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_SAMPLE_RATE, 0), 250);
  EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_START_TIME, 3), 22);
  EXPECT_EQ(MARKLEDGERGetInfo(h, MLINFO_FILE_STATE, 0), 2);
  char buf[260];
  EXPECT_EQ(MARKLEDGERGetTextInfo(h, MLTEXT_PATH, 0, buf), 5);
  MARKLEDGERSetInfo(h, MLINFO_COUNT, 0, 2);
  EXPECT_EQ(MARKLEDGERGetEventItem(h, 1, MLITEM_TIME), 0) << "cleared records are zero";
}

TEST(MarkLedger, OptionLabelsAsATable) {
  auto code = [](int kind, int item, int value) { return int32_t(uint32_t(kind) << 24 | uint32_t(item) << 16 | uint32_t(value)); };
  char expectSens[64], expectHz[64];
  std::snprintf(expectSens, sizeof expectSens, "Amp Sens ( %4iuV )[ ALL ]", 10);
  std::snprintf(expectHz, sizeof expectHz, "PS START ( %2.1fHz )", 1.0);
  struct Case {
    int32_t code;
    int16_t first, last;
    std::string label;
  };
  const Case cases[] = {
      {code(3, 5, 100), 0, 0, expectSens},
      {code(11, 1, 10), 0, 0, expectHz},
      {code(13, 0, 0), 0, 0, ""},
      {code(0, 1, 1), 0, 0, ""},
      {code(5, 1, 1), 0, 0, ""},
      {code(1, 0, 0), 0, 0, "Monatge (Free)"},
      {code(1, 0, 4), 0, 0, "Monatge ( 4 )"},
      {code(2, 0, 0), 0, 0, "Reference ( STD )"},
      {code(2, 0, 5), 0, 0, "Reference ( >A2 )"},
      {code(2, 0, 6), 0, 0, "Reference ( Others )"},
      {code(3, 1, 10), 1, 8, "Amp Signal ( Presuure )[  1- 8 ]"},
      {code(3, 1, 16), 0, 0, "Amp Signal ( --- )[ ALL ]"},
      {code(3, 2, 2), 3, 12, "Amp Device ( ELECTRODE )[  3-12 ]"},
      {code(3, 2, 8), 0, 0, "Amp Device [ ALL ]"},
      {code(3, 3, 1009), 0, 0, "Amp G1 ( O1 )[ ALL ]"},
      {code(3, 4, 5002), 0, 0, "Amp G2 ( AV )[ ALL ]"},
      {code(3, 4, 355), 0, 0, "Amp G2 ( 255 )[ ALL ]"},
      {code(3, 3, 99), 0, 0, "Amp G1 [ ALL ]"},
      {code(3, 5, 55), 0, 0, "Amp Sens (  5.5uV )[ ALL ]"},
      {code(3, 6, 300), 0, 0, "Amp TC ( 0.30sec )[ ALL ]"},
      {code(3, 6, 0), 0, 0, "Amp TC ( OFF )[ ALL ]"},
      {code(3, 7, 5000), 0, 0, "Amp LFF ( 50.00Hz )[ ALL ]"},
      {code(3, 8, 60), 0, 0, "Amp HFF (  60Hz )[ ALL ]"},
      {code(3, 9, 50), 0, 0, "Amp CAL (   50uV )[ ALL ]"},
      {code(3, 10, 3), 0, 0, "Amp Color ( Color3 )[ ALL ]"},
      {code(3, 11, 1), 0, 0, "Amp Notch ( ON )[ ALL ]"},
      {code(3, 11, 2), 0, 0, "Amp Notch [ ALL ]"},
      {code(3, 12, 2), 0, 0, "Amp [ ALL ]"},
      {code(11, 0, 0), 0, 0, "PS STOP"},
      {code(11, 1, 0), 0, 0, "PS START ( Single )"},
      {code(11, 2, 0), 0, 0, ""},
      {code(12, 0, 0), 0, 0, "HV STOP"},
      {code(12, 1, 0), 0, 0, "HV START "},
      {code(12, 2, 0), 0, 0, "After HV START "},
      {code(12, 3, 180), 0, 0, "HV ( 180sec )"},
      {code(12, 4, 60), 0, 0, "After HV ( 60sec )"},
      {code(12, 5, 60), 0, 0, ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(MARKLEDGERGetOptionEventLabel(c.code, c.first, c.last, buf), -1);
    EXPECT_EQ(std::string(buf), c.label) << std::hex << c.code;
  }
  EXPECT_EQ(MARKLEDGERGetOptionEventLabel(code(1, 0, 0), 0, 0, nullptr), -1);
}
