#include <gtest/gtest.h>

#include <string>

#include "app/somnara/printing/printpage.h"

namespace somnara {
namespace {

TEST(PrintPage, HeaderTexts) {
  const int32_t clock[3] = {23, 5, 9}, elapsed[3] = {1, 2, 3};
  EXPECT_EQ(PageTimeText(12, 0, clock, elapsed), "Epoch 12 [ 23:05:09 ] ");
  EXPECT_EQ(PageTimeText(12, 1, clock, elapsed), "Epoch 12 [ 01:02:03 ] ");
  EXPECT_EQ(PageTimeText(7, 5, clock, elapsed), "Epoch 7 [ 07:07:07 ] ");
  EXPECT_EQ(ImageTimeText(0, clock, elapsed), " 23:05:09");
  EXPECT_EQ(ImageTimeText(1, clock, elapsed), " 01:02:03");
  EXPECT_EQ(DateText(2026, 3, 4), "2026/03/04");
  EXPECT_FALSE(CaptionUsable("ID"));
  EXPECT_FALSE(CaptionUsable(nullptr));
  EXPECT_TRUE(CaptionUsable("ID:"));
  EXPECT_EQ(CaptionText("Name:", "Hanako", true), "Name: ******");
  EXPECT_EQ(CaptionText("Name:", "Hanako", false), "Name: Hanako");
  EXPECT_EQ(CaptionText("氏名", "山田", true), "氏名 **") << "a double-byte character is one asterisk";
  EXPECT_EQ(CaptionText("Name:", "", true), "Name: ");
  size_t n = 0;
  const HeaderElement* e = HeaderElements(&n);
  ASSERT_EQ(n, 8u);
  EXPECT_STREQ(e[0].positionKey, "PageTimePos");
  EXPECT_EQ(e[0].captionKey, nullptr);
  EXPECT_TRUE(e[3].masked);
  EXPECT_TRUE(e[4].masked);
  EXPECT_FALSE(e[2].masked);
}

// The printed age is the age on the night, from the birth date, not a stored text that was
// typed some other day.
TEST(PrintPage, AgeOnTheRecordingDate) {
  const struct {
    const char* birth;
    const char* stored;
    int32_t year, month;
    const char* printed;
  } cases[] = {
      {"1970.01.01", "52Y0M", 2026, 12, "56Y11M"},  // the stored text is years old
      {"1970.12.31", "", 2026, 12, "56Y0M"},        // the day is not counted, as on the panel
      {"1960.03.01", "", 2020, 2, "59Y11M"},
      {"2027.01.01", "3Y", 2026, 12, "3Y"},         // born after the night: the stored text
      {"", "41Y2M", 2026, 12, "41Y2M"},             // no birth date
      {"1970", "41Y2M", 2026, 12, "41Y2M"},         // no month
      {"1970.13.01", "41Y2M", 2026, 12, "41Y2M"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrintedAgeText(c.birth, c.stored, c.year, c.month), c.printed) << c.birth;
}

TEST(PrintPage, GridOnTheEpochPhase) {
  struct Case {
    int32_t rate, epoch, point, first;
  } cases[] = {
      {200, 30, 0, 6000},      // a page on an epoch boundary: the first line one epoch on
      {200, 30, 6000, 6000},
      {200, 30, 6001, 5999},
      {200, 30, 5999, 1},
      {200, 0, 100, 0},        // no epoch length: no epoch grid, no division
      {0, 30, 100, 0},
      {200, 30, -5, 6000},
  };
  for (const Case& c : cases) EXPECT_EQ(EpochGridFirst(c.rate, c.epoch, c.point), c.first) << c.point;
  EXPECT_EQ(TimeGridStep(200, 30), 200);
  EXPECT_EQ(TimeGridStep(200, 60), 2000);
  EXPECT_FALSE(TenSecondScale(30));
  EXPECT_TRUE(TenSecondScale(60));
  EXPECT_EQ(ModesOfColourKind(2).a, 0);
  EXPECT_EQ(ModesOfColourKind(2).b, 2);
  EXPECT_EQ(ModesOfColourKind(1).a, 1);
  EXPECT_EQ(ModesOfColourKind(7).b, 1);
}

TEST(PrintPage, ScaleItemsWithoutDivisionByZero) {
  EXPECT_EQ(ScaleItem(2100, 1000, 1240), 50000 / ((2100 * 1000) / 1240));
  EXPECT_EQ(ScaleItem(2100, 1000, 0), 0);
  EXPECT_EQ(ScaleItem(1, 10, 1240), 0) << "inner quotient 0";
  EXPECT_EQ(ConverterUnitsPerMm(50, 2048, 500), 1);  // 50 x 2048 x 5 / 500000 = 1.024
  EXPECT_EQ(ConverterUnitsPerMm(1000, 4096, 100), 204);
  EXPECT_EQ(ConverterUnitsPerMm(1000, 4096, 0), 0);
  EXPECT_EQ(ConverterUnitsPerMm(-1000, 4096, 100), -204) << "truncated toward zero";
}

TEST(PrintPage, SampleValuesByType) {
  struct Case {
    int32_t type, sample, vuOff, eu, vu, euOff;
    const char* text;
  } cases[] = {
      {4, 100, 0, 500, 1000, 0, "50.0"},
      {9, 3650, 0, 1, 100, 0, "36.5"},
      {11, 975, 0, 1, 10, 0, "97"},
      {15, -25, 0, 1, 10, 0, "-2"},
      {2, 1, 0, 1, 1, 0, ""},
      {16, 1, 0, 1, 1, 0, ""},
      {4, 1, 0, 1, 0, 0, ""},  // VU of 0: no value, no division
      {20, 200, 100, 2, 1, 5, "205.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(SampleValueText(c.type, c.sample, c.vuOff, c.eu, c.vu, c.euOff), c.text) << c.type;
  EXPECT_EQ(PrintedValues(60), 30);
  EXPECT_EQ(PrintedValues(20), 20);
  // A page of 60 s: 30 values at 2 s steps.
  EXPECT_EQ(PrintedValueIndex(200, 1, 60, 30), 400);
  EXPECT_EQ(PrintedValueIndex(200, 29, 60, 30), 11600);
  EXPECT_EQ(PrintedValueIndex(200, 1, 60, 0), 0);
  EXPECT_EQ(SensitivityText(1000), " 5.0");
}

TEST(PrintPage, SlotsOfThePageBlock) {
  EXPECT_EQ(PageBlockBytes(3, 100), 856u);
  EXPECT_EQ(PageBlockBytes(-1, 100), 0u);
  EXPECT_EQ(PageBlockBytes(128, INT32_MAX), 0u);
  int16_t slot[4] = {9, 9, 9, 9};
  const int16_t page[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(CopyToSlot(slot, 4, page, 6), 4) << "a channel faster than the base rate is held to its slot";
  EXPECT_EQ(slot[3], 4);
  EXPECT_EQ(CopyToSlot(slot, 4, page, 2), 2);
  EXPECT_EQ(CopyToSlot(slot, 4, nullptr, 2), 0);
  EXPECT_EQ(CopyToSlot(slot, 4, page, -3), 0);
}

}  // namespace
}  // namespace somnara
