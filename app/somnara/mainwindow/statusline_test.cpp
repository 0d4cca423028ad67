#include "app/somnara/mainwindow/statusline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/seams.h"

namespace somnara {
namespace {

uint32_t g_tick = 0;
uint32_t FakeTick() { return g_tick; }

class StatusKinds : public ::testing::Test {
 protected:
  StatusKinds() {
    g_tick = 0xFFFFF000u;  // near the tick count's wrap
    plat::SetTickSource(FakeTick);
  }
  ~StatusKinds() override { plat::SetTickSource(nullptr); }
  StatusLine line;
};

TEST_F(StatusKinds, EffectOfEachKind) {
  struct Case {
    int16_t kind;
    int part;
    bool field, beep, killClear, startClear;
    uint32_t colour;
  } const cases[] = {
      {kStatusClock, 0, false, false, false, false, 0},
      {kStatusOpenMode, 1, false, false, false, false, 0},
      {kStatusNote, -1, true, false, true, false, kNoteColour},
      {kStatusError, -1, true, true, true, true, kErrorColour},
      {3, -1, false, false, false, false, 0},
      {4, -1, false, false, false, false, 0},
      {-1, -1, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    StatusLine fresh;
    const StatusEffect e = fresh.Show(c.kind, "text");
    EXPECT_EQ(e.part, c.part) << c.kind;
    EXPECT_EQ(e.field, c.field) << c.kind;
    EXPECT_EQ(e.beep, c.beep) << c.kind;
    EXPECT_EQ(e.killClear, c.killClear) << c.kind;
    EXPECT_EQ(e.startClear, c.startClear) << c.kind;
    if (c.field) {
      EXPECT_EQ(e.colour, c.colour) << c.kind;
    }
    EXPECT_STREQ(fresh.Text(), c.field ? "text" : "") << c.kind;
  }
}

TEST_F(StatusKinds, AnErrorClearsAfterTwentySecondsANoteDoesNot) {
  line.Show(kStatusError, "no disk");
  EXPECT_EQ(line.Colour(), kErrorColour);
  g_tick += kErrorClearMs - 1;  // across the wrap
  EXPECT_FALSE(line.ClearDue());
  g_tick += 1;
  EXPECT_TRUE(line.ClearDue());
  // A note within the 20 seconds replaces the error and stays.
  StatusLine other;
  other.Show(kStatusError, "no disk");
  g_tick += 5000;
  other.Show(kStatusNote, "page 3");
  EXPECT_EQ(other.Colour(), kNoteColour);
  g_tick += 60000;
  EXPECT_FALSE(other.ClearDue());
  EXPECT_STREQ(other.Text(), "page 3");
}

TEST_F(StatusKinds, TwoErrorsTenSecondsApartClearTwentySecondsAfterTheSecond) {
  line.Show(kStatusError, "first");
  g_tick += 10000;
  line.Show(kStatusError, "second");
  g_tick += 10000;
  EXPECT_FALSE(line.ClearDue()) << "twenty seconds after the first only";
  g_tick += 10000;
  EXPECT_TRUE(line.ClearDue());
}

TEST_F(StatusKinds, LongTextsAreBounded) {
  const std::string text(1000, 'x');
  line.Show(kStatusNote, text.c_str());
  EXPECT_EQ(std::string(line.Text()).size(), 255u);
  line.Show(kStatusNote, nullptr);
  EXPECT_STREQ(line.Text(), "");
}

void SetUtc() {
#ifdef _WIN32
  _putenv_s("TZ", "UTC");
  _tzset();
#else
  setenv("TZ", "UTC", 1);
  tzset();
#endif
}

TEST(WideLocalTime, InstantsAfter2037InUtc) {
  SetUtc();
  struct Case {
    uint32_t t;
    int year, month, day, hour, minute, second;
  } const cases[] = {
      {0u, 1970, 1, 1, 0, 0, 0},
      {2147483647u, 2038, 1, 19, 3, 14, 7},
      {2147483648u, 2038, 1, 19, 3, 14, 8},
      {2145916800u, 2038, 1, 1, 0, 0, 0},
      {4102444799u, 2099, 12, 31, 23, 59, 59},
      {4102444800u, 2100, 1, 1, 0, 0, 0},
      {4107542400u, 2100, 3, 1, 0, 0, 0},   // 2100 is no leap year
      {4133980800u, 2101, 1, 1, 0, 0, 0},
      {4294967295u, 2106, 2, 7, 6, 28, 15},
  };
  for (const Case& c : cases) {
    const std::tm* tm = WideLocalTime(&c.t);
    ASSERT_NE(tm, nullptr) << c.t;
    EXPECT_EQ(tm->tm_year + 1900, c.year) << c.t;
    EXPECT_EQ(tm->tm_mon + 1, c.month) << c.t;
    EXPECT_EQ(tm->tm_mday, c.day) << c.t;
    EXPECT_EQ(tm->tm_hour, c.hour) << c.t;
    EXPECT_EQ(tm->tm_min, c.minute) << c.t;
    EXPECT_EQ(tm->tm_sec, c.second) << c.t;
  }
  EXPECT_EQ(WideLocalTime(nullptr), nullptr);
  char text[16];
  ASSERT_TRUE(ClockText(2147483648u, text, sizeof text));
  EXPECT_STREQ(text, "03:14:08");
  EXPECT_FALSE(ClockText(0, text, 0));
}

}  // namespace
}  // namespace somnara
