#include "app/somnara/setup/possetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/inifile.h"

namespace somnara {
namespace {

TEST(PosSetup, MillivoltRoundTripOfTheExample) {
  const PosConversion mv{true, 1000, 2048};
  int32_t stored = 0;
  ASSERT_TRUE(PosParseEntry(mv, "100", false, &stored));
  EXPECT_EQ(stored, 205);
  char text[16];
  PosValueText(mv, stored, text, sizeof text);
  EXPECT_STREQ(text, "  100");
}

TEST(PosSetup, EntryLimitsPerModeAndKind) {
  const PosConversion mv{true, 1000, 2048}, ad{false, 1000, 2048};
  struct Case {
    const PosConversion* c;
    const char* text;
    bool width, ok;
    int32_t stored;
  } cases[] = {
      {&mv, "2500", false, true, 5121},  {&mv, "2501", false, false, 0}, {&mv, "-2500", false, true, -5119},
      {&mv, "-2501", false, false, 0},   {&mv, "0", true, true, 1},      {&mv, "-1", true, false, 0},
      {&mv, "2500", true, true, 5121},   {&ad, "32767", false, true, 32767}, {&ad, "-32767", false, true, -32767},
      {&ad, "-1", true, false, 0},       {&ad, "0", true, true, 0},      {&ad, "x", false, false, 0},
      {&ad, "", false, false, 0},        {&ad, "12 ", false, true, 12},  {&ad, "123456", false, false, 0},
      {&ad, "32768", false, false, 0},   {&mv, "abc", false, false, 0},  {&ad, "1e3", false, false, 0},    {&ad, "-", false, false, 0},
      {&ad, " -12 ", false, true, -12},  {&ad, "--12", false, false, 0},
  };
  for (const Case& c : cases) {
    int32_t stored = -99;
    EXPECT_EQ(PosParseEntry(*c.c, c.text, c.width, &stored), c.ok) << c.text;
    EXPECT_EQ(stored, c.ok ? c.stored : -99) << c.text;
  }
}

TEST(PosSetup, ZeroCalibrationIsNeverDividedBy) {
  char text[16];
  int32_t stored = 7;
  for (const PosConversion c : {PosConversion{true, 0, 2048}, PosConversion{true, 1000, 0}, PosConversion{true, 1000, -5}}) {
    EXPECT_FALSE(PosParseEntry(c, "100", false, &stored));
    EXPECT_EQ(stored, 7);
    PosValueText(c, 205, text, sizeof text);
    EXPECT_STREQ(text, c.vu <= 0 ? "---" : "    0");
  }
  // A conversion that would leave the converter range is refused too.
  EXPECT_FALSE(PosParseEntry(PosConversion{true, 1, 32767}, "2", false, &stored));
  PosValueText(PosConversion{false, 0, 0}, -123, text, sizeof text);
  EXPECT_STREQ(text, "-123");
}

TEST(PosSetup, ChannelsOfTypePosition) {
  auto v = std::make_unique<RecordingView>();
  v->displayChannels = 4;
  EXPECT_EQ(FirstPositionChannel(*v), -1);
  v->patterns[0][1].type = 15;
  v->patterns[0][3].type = 15;
  EXPECT_EQ(FirstPositionChannel(*v), 1);
  EXPECT_EQ(LastPositionChannel(*v), 3);
  v->displayChannels = 3;
  EXPECT_EQ(LastPositionChannel(*v), 1);
}

TEST(PosSetup, WorkingCopyToAndFromTheChannel) {
  ViewChannel c{};
  c.bandCount = 3;
  c.bandCentre[2] = -40;
  c.bandWidth[2] = 9;
  std::memset(c.bandLabel[0], 'L', sizeof c.bandLabel[0]);  // 32 characters, no terminator
  std::strcpy(c.bandLabel[1], "Supine");
  PosTable t{};
  PosTableFromChannel(&t, c);
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.centre[2], -40);
  EXPECT_EQ(std::strlen(t.label[0]), static_cast<size_t>(kPosLabelChars));
  EXPECT_STREQ(t.label[1], "Supine");
  c.bandCount = 99;
  PosTableFromChannel(&t, c);
  EXPECT_EQ(t.count, 8);
  PosSetLabel(&t, 1, "A label that is longer than nineteen");
  EXPECT_STREQ(t.label[1], "A label that is lon");
  PosSetLabel(&t, 8, "ignored");
  t.count = 2;
  ViewChannel back{};
  PosTableToChannel(t, &back);
  EXPECT_EQ(back.bandCount, 2);
  EXPECT_STREQ(back.bandLabel[1], "A label that is lon");
  EXPECT_EQ(PosCountEntry(0), 0);
  EXPECT_EQ(PosCountEntry(3), 2);
  EXPECT_EQ(PosCountEntry(8), 7);
}

std::string Key(const std::string& path, const char* key) {
  char out[256] = {};
  plat::IniGetString("POSCALINFO", key, "<none>", out, sizeof out, path.c_str());
  return out;
}

TEST(PosSetup, DefaultStoreWritesTheCountsValuesAndLabels) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/possetup-defaults.ini";
  std::remove(path.c_str());
  ASSERT_TRUE(plat::IniWriteString("POSCALINFO", "PosLabel5", "old", path.c_str()));
  PosTable t{};
  t.count = 3;
  const int32_t centres[] = {100, -200, 300}, widths[] = {10, 20, 30};
  for (int k = 0; k < 3; ++k) {
    t.centre[k] = centres[k];
    t.width[k] = widths[k];
    std::snprintf(t.label[k], sizeof t.label[k], "Band %i", k + 1);
  }
  ViewerSettings s{};
  SettingsDefaults(&s);
  ASSERT_TRUE(PosStoreDefaults(t, &s, path.c_str()));
  EXPECT_EQ(Key(path, "PosLevelN"), "3");
  EXPECT_EQ(Key(path, "PosCenter"), "100,-200,300,");
  EXPECT_EQ(Key(path, "PosWidth"), "10,20,30,");
  EXPECT_EQ(Key(path, "PosLabel1"), "Band 1");
  EXPECT_EQ(Key(path, "PosLabel3"), "Band 3");
  EXPECT_EQ(Key(path, "PosLabel4"), "<none>");
  EXPECT_EQ(Key(path, "PosLabel5"), "old");
  EXPECT_EQ(s.posLevelN, 3);
  EXPECT_EQ(s.posCenter[1], -200);
  PosTable back{};
  PosTableFromDefaults(&back, s);
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.width[2], 30);
  EXPECT_STREQ(back.label[2], "Band 3");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace somnara
