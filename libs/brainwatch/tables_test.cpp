#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "layout.h"
#include "tables.h"
#include "state_testing.h"

namespace brainwatch {
namespace {

TEST(Tables, BandsAsTheViewerFillsThem) {
  auto s = Fresh();
  SetLevelTable(*s, 4, 0, 0);
  SetLevelTable(*s, 4, 3 + 2 * 3, 40);  // band 3 before the count was set: ignored
  SetLevelTable(*s, 4, 0, 4);
  const MonitorChannel& c = s->channels[4];
  EXPECT_EQ(c.bandWidth[3], 0);
  const int32_t centres[4] = {-1000, 0, 1000, 2001};
  const char* labels[4] = {"Supine", "Left", "Right", "Prone"};
  for (int j = 0; j < 4; ++j) {
    SetLevelTable(*s, 4, 2 + 2 * j, centres[j]);
    SetLevelTable(*s, 4, 3 + 2 * j, 401);
    SetLevelLabel(*s, 4, j, labels[j]);
  }
  SetLevelTable(*s, 4, 1, 77);  // item 1 changes nothing
  EXPECT_EQ(c.bandsOn, 1);
  EXPECT_EQ(c.bandCount, 4);
  struct {
    int32_t v;
    const char* label;
  } cases[] = {{-1200, "Supine"}, {-800, "Supine"}, {-799, nullptr}, {-201, nullptr}, {-200, "Left"},
               {200, "Left"},     {1100, "Right"},  {1801, "Prone"},  {2201, "Prone"}, {2202, nullptr}};
  for (const auto& k : cases) {
    const char* got = BandLabel(c, k.v);
    if (!k.label) {
      EXPECT_EQ(got, nullptr) << k.v;
    } else {
      ASSERT_NE(got, nullptr) << k.v;
      EXPECT_STREQ(got, k.label) << k.v;
    }
  }
  SetLevelLabel(*s, 4, 4, "Upright");  // beyond the count
  EXPECT_STREQ(c.bandLabel[4], "");
  SetLevelTable(*s, 4, 0, 0);
  EXPECT_EQ(c.bandsOn, 0);
  EXPECT_EQ(BandLabel(c, 0), nullptr);
}

TEST(Tables, PositionSegmentsShowTheirBand) {
  auto s = Fresh();
  MonitorChannel& c = s->channels[0];
  c.valueMode = 6 << 4;
  c.calEU = 10, c.calVU = 100, c.offsetCal = 5;
  SetLevelTable(*s, 0, 0, 2);
  SetLevelTable(*s, 0, 2, 0), SetLevelTable(*s, 0, 3, 100), SetLevelLabel(*s, 0, 0, "Supine");
  SetLevelTable(*s, 0, 4, 500), SetLevelTable(*s, 0, 5, 100), SetLevelLabel(*s, 0, 1, "Left");
  struct {
    float value;
    const char* text;
  } cases[] = {{5.0f, "Supine"}, {9.9f, "Supine"}, {55.0f, "Left"}, {30.0f, ""}};  // counts 0, 48, 500, 250
  for (const auto& k : cases) {
    c.segValue[0] = k.value;
    char text[32] = "x";
    SegmentText(c, 0, text, sizeof text);
    EXPECT_STREQ(text, k.text) << k.value;
  }
  c.valueMode = 1 << 4;  // the mean mode shows the number
  char text[32];
  SegmentText(c, 0, text, sizeof text);
  EXPECT_STREQ(text, " 30.0");
}

TEST(Tables, MoreThanEightBandsAreClamped) {
  auto s = Fresh();
  SetLevelTable(*s, 0, 0, 12);
  const MonitorChannel& c = s->channels[0];
  EXPECT_EQ(c.bandCount, kBands);
  EXPECT_EQ(c.bandsOn, 1);
  SetLevelTable(*s, 0, 2 + 2 * 7, 55);  // band 7, the last one
  EXPECT_EQ(c.bandCentre[7], 55);
  const int32_t label0 = c.bandLabel[0][0];
  SetLevelTable(*s, 0, 2 + 2 * 8, 99);  // band 8 does not exist
  SetLevelLabel(*s, 0, 8, "x");
  EXPECT_EQ(c.bandLabel[0][0], label0);
  EXPECT_EQ(s->channels[1].bandCentre[0], 0);
  SetLevelTable(*s, kChannels, 0, 3);  // channel 512 or more changes nothing
  SetLevelLabel(*s, kChannels, 0, "x");
}

TEST(Tables, CaptionsAndEventItems) {
  auto s = Fresh();
  SetCaption(*s, 0x0003, "Night 1");
  SetCaption(*s, 0x0102, "second");
  EXPECT_EQ(s->captionCodes[0], 3);
  EXPECT_STREQ(s->captionTexts[0], "Night 1");
  EXPECT_EQ(s->captionCodes[1], 0x0102);
  EXPECT_STREQ(s->captionTexts[1], "second");
  SetCaption(*s, 1280, "ignored");
  SetCaption(*s, 0x04FF, nullptr);
  EXPECT_EQ(s->captionCodes[4], 0x04FF);
  EXPECT_STREQ(s->captionTexts[4], "");
  const std::string longText(100, 'c');
  SetCaption(*s, 0x0001, longText.c_str());
  EXPECT_EQ(std::strlen(s->captionTexts[0]), 63u);

  SetEventItem(*s, 99, 0x21, "Arousal");
  EXPECT_EQ(s->eventItems[99].code, 0x21);
  EXPECT_STREQ(s->eventItems[99].name, "Arousal");
  SetEventItem(*s, 100, 0x22, "beyond");
  // A name cut at its slot never ends inside a double-byte character: 30 ASCII bytes, then a
  // two-byte character that would straddle the 31-byte limit.
  std::string name(30, 'a');
  name += "\x82\xa0\x82\xa0";
  SetEventItem(*s, 0, 1, name.c_str());
  EXPECT_EQ(std::strlen(s->eventItems[0].name), 30u);
}

}  // namespace
}  // namespace brainwatch
