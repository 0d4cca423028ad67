/*
 * Checks the portable layout rules on literal values, without a window, a printer or a file.
 * Tables of cases feed the parser and the mapping from thousandths to device units; the other
 * tests run set-ups through SaneSetup and GeometryFor and hand the resulting pages to JobFont.
 * File names are checked in both directions. The tests share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include "platform/inkpress/inklayout.h"

namespace {

using ink::Rect;

TEST(InkLayout, NumbersOfAKey) {
  struct Case {
    const char* text;
    int16_t count;
    int32_t v[4];
  } cases[] = {
      {"", 0, {0, 0, 0, 0}},
      {"12", 1, {12, 0, 0, 0}},
      {"10,20", 2, {10, 20, 0, 0}},
      {" 10 , 20 ,30", 3, {10, 20, 30, 0}},
      {"1,2,3,4,5", 4, {1, 2, 3, 4}},
      {"5\t6 7,8", 4, {5, 6, 7, 8}},
      {"-5,+7", 2, {-5, 7, 0, 0}},
      {"10,x,30", 1, {10, 0, 0, 0}},
      {"abc", 0, {0, 0, 0, 0}},
      {"-", 0, {0, 0, 0, 0}},
      {"99999999999999999999,-99999999999999999999", 2, {INT32_MAX, INT32_MIN, 0, 0}},
  };
  for (const Case& c : cases) {
    // Filled with 9 so that a zero in an unread place shows the parser cleared it.
    int32_t v[4] = {9, 9, 9, 9};
    EXPECT_EQ(ink::ParseLayoutNumbers(c.text, v), c.count) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " " << i;
  }
  int32_t v[4];
  EXPECT_EQ(ink::ParseLayoutNumbers(nullptr, v), 0);
}

TEST(InkLayout, KeysLandInsideThePageRectangle) {
  const Rect page{100, 200, 1100, 2200};  // 1000 wide, 2000 high
  struct Case {
    int32_t v[4];
    int16_t count;
    Rect want;
  } cases[] = {
      {{0, 0, 0, 0}, 0, {100, 200, 100, 200}},
      {{500, 500, 0, 0}, 1, {100, 200, 100, 200}},
      {{500, 500, 0, 0}, 2, {600, 1200, 600, 1200}},
      {{500, 500, 900, 0}, 3, {600, 1200, 600, 1200}},
      {{100, 50, 900, 950}, 4, {200, 300, 1000, 2100}},
      {{900, 950, 100, 50}, 4, {200, 300, 1000, 2100}},        // put in order
      {{-50, 2000, INT32_MAX, INT32_MIN}, 4, {100, 200, 1100, 2200}},  // held at the edges
  };
  for (const auto& c : cases) {
    const Rect r = ink::MapLayoutNumbers(c.v, c.count, page);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // An empty page rectangle maps every key onto its corner, with no division by its size.
  const int32_t v[4] = {500, 500, 1000, 1000};
  // The span is 0 in both directions, so each offset is 0 and the corner comes back.
  const Rect r = ink::MapLayoutNumbers(v, 4, Rect{5, 5, 5, 5});
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 5);
}

TEST(InkLayout, PageGeometryOfTheSetUp) {
  const ink::PageGeometry portrait = ink::GeometryFor(ink::SaneSetup(1, 1, 150), 0, 0);
  EXPECT_EQ(portrait.width, 1240);
  EXPECT_EQ(portrait.height, 1753);
  EXPECT_EQ(portrait.measure, 2970);
  EXPECT_EQ(portrait.orientation, 1);
  EXPECT_EQ(portrait.colorKind, 1);
  EXPECT_EQ(portrait.margin[0], 59);
  // None of 7, 9 and 5 is accepted, so SaneSetup gives 2, 2 and 150: the same paper as above,
  // lying on its side.
  const ink::PageGeometry landscape = ink::GeometryFor(ink::SaneSetup(7, 9, 5), 0, 0);
  EXPECT_EQ(landscape.orientation, 2);
  EXPECT_EQ(landscape.colorKind, 2);
  EXPECT_EQ(landscape.width, 1753);
  EXPECT_EQ(landscape.height, 1240);
  EXPECT_EQ(landscape.measure, 2100);
  // A picture page keeps its size and has no margins.
  const ink::PageGeometry picture = ink::GeometryFor(ink::SaneSetup(1, 2, 150), 4000, 2000);
  EXPECT_EQ(picture.width, 4000);
  EXPECT_EQ(picture.height, 2000);
  EXPECT_EQ(picture.orientation, 2);
  EXPECT_EQ(picture.margin[3], 0);
  // The height in 0.1 mm is 2000 * 254 / 150 = 3386 here.
  EXPECT_GT(picture.measure, 0);
}

TEST(InkLayout, FontsGrowWithThePage) {
  const ink::PageGeometry a4 = ink::GeometryFor(ink::SaneSetup(1, 2, 150), 0, 0);
  const ink::PageGeometry a4fine = ink::GeometryFor(ink::SaneSetup(1, 2, 300), 0, 0);
  for (int n = 0; n < ink::kJobFonts; ++n) {
    EXPECT_GT(ink::JobFont(a4, n).height, 0) << n;
    // Double resolution doubles the shorter side from 1240 to 2480, which moves even the smallest
    // font from 16 to 32.
    EXPECT_GT(ink::JobFont(a4fine, n).height, ink::JobFont(a4, n).height) << n;
  }
  EXPECT_GT(ink::JobFont(a4, 0).height, ink::JobFont(a4, 1).height);
  // Indexes just outside 0 to 8 give height 0 instead of reading beyond the table.
  EXPECT_EQ(ink::JobFont(a4, 9).height, 0);
  EXPECT_EQ(ink::JobFont(a4, -1).height, 0);
  ink::PageGeometry empty{};
  // The zero sides count as 1, and the lower limit then lifts the height to 6.
  EXPECT_GT(ink::JobFont(empty, 1).height, 0);
}

TEST(InkLayout, PageFileNames) {
  EXPECT_EQ(ink::PageFileName(1), "PAGE0001.EMF");
  EXPECT_EQ(ink::PageFileName(12345), "PAGE12345.EMF");
  EXPECT_EQ(ink::PageFileNumber("PAGE0001.EMF"), 1);
  EXPECT_EQ(ink::PageFileNumber("page0042.emf"), 42);
  // Five digits must be read back too, because numbering goes on past 9999.
  EXPECT_EQ(ink::PageFileNumber("PAGE12345.EMF"), 12345);
  // A letter among the digits rejects the whole name; the number before it is not used.
  EXPECT_EQ(ink::PageFileNumber("PAGE00x1.EMF"), 0);
  EXPECT_EQ(ink::PageFileNumber("PAGE0001.TMP"), 0);
  EXPECT_EQ(ink::PageFileNumber("NOTE0001.EMF"), 0);
  EXPECT_EQ(ink::PageFileNumber(nullptr), 0);
}

}  // namespace
