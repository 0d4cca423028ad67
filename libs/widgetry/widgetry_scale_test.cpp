// The scales' and splitter bars' arithmetic: hundredths, the number printer, mapping and
// snapping, click steps, thumb layouts, the "Max Scale" menu and the in-place edit's store.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "libs/widgetry/scale_logic.h"

using namespace widgetry;

TEST(ScaleValues, HundredthsRoundTrip) {
  struct Case {
    float value;
    int32_t hundredths;
  };
  // trunc(value x 100 + 0.49): 12.345 is 1234.5 hundredths and truncates to 1234; a negative
  // value is truncated toward zero after the +0.49, so -12.5 reads as -1249.
  const Case cases[] = {{12.5f, 1250}, {12.345f, 1234}, {0.0f, 0}, {0.005f, 0}, {0.006f, 1},
                        {-12.5f, -1249}, {1.0e12f, INT32_MAX}, {-1.0e12f, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(ToHundredths(c.value), c.hundredths) << c.value;
  EXPECT_EQ(ToHundredths(std::numeric_limits<float>::quiet_NaN()), 0);
  for (int32_t h : {1250, 4250, 0, 1, 99, 100000, 2000000})
    EXPECT_EQ(ToHundredths(FromHundredths(h)), h) << h;
  EXPECT_FLOAT_EQ(FromHundredths(1250), 12.5f);
  EXPECT_FLOAT_EQ(FromHundredths(-375), -3.75f);
}

TEST(ScaleValues, LowAndHighAreTheSmallerAndTheLarger) {
  EXPECT_EQ(LowHundredths(20, 80), 2000);
  EXPECT_EQ(HighHundredths(20, 80), 8000);
  EXPECT_EQ(LowHundredths(90, 30), 3000) << "lower above upper answers the upper value";
  EXPECT_EQ(HighHundredths(90, 30), 9000);
}

TEST(ScaleValues, FormatTable) {
  struct Case {
    float value;
    uint16_t width, decimals;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {12.7f, 3, 0, "uV", "12uV"},  {-12.7f, 1, 0, nullptr, "-12"}, {12.7f, 7, 0, "s", "12s"},
      {12.7f, 0, 0, "uV", "uV"},    {12.7f, 0, 0, nullptr, ""},     {12.7f, 8, 0, "uV", "uV"},
      {12.7f, 3, 5, "uV", "uV"},    {12.75f, 3, 1, "uV", "12.8uV"}, {1.5f, 0, 1, nullptr, "1.5"},
      {1.5f, 7, 4, nullptr, " 1.5000"}, {15.0f, 3, 1, nullptr, "15.0"}, {20.0f, 2, 2, nullptr, "20.00"},
      {3.0e9f, 3, 0, nullptr, "2147483647"}, {5.0f, 3, 0, "0123456789ABCDEFGH", "50123456789ABCDE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatScaleString(c.value, c.width, c.decimals, c.unit), c.text)
        << c.value << " w" << c.width << " d" << c.decimals;
  // The largest float with four decimals and a unit stays inside the buffer.
  char buf[kScaleTextMax];
  size_t n = FormatScaleText(buf, sizeof buf, std::numeric_limits<float>::max(), 7, 4, "ABCDEFGHIJKLMNO");
  EXPECT_LT(n, sizeof buf);
  EXPECT_EQ(std::string(buf).substr(n - 15), "ABCDEFGHIJKLMNO");
  // A short buffer is cut and terminated.
  char small[5];
  FormatScaleText(small, sizeof small, 123.25f, 3, 2, "uV");
  EXPECT_STREQ(small, "123.");
}

TEST(ScaleValues, StepSkipsTheOtherValueAndStaysInRange) {
  struct Case {
    float value, other;
    bool up;
    float step, minimum, maximum;
    bool stay;
    float result;
  };
  const Case cases[] = {
      {79, 80, true, 1, 0, 100, false, 81},   // lands on the upper value: once more
      {100, 20, true, 1, 0, 100, false, 100}, // above the maximum: unchanged
      {0, 80, false, 1, 0, 100, false, 0},    // below the minimum: unchanged
      {21, 20, false, 1, 0, 100, false, 19},  // down over the lower value
      {21, 20, false, 1, 0, 100, true, 21},   // down onto the lower value, kept where it was
      {50, 80, true, 2.5f, 0, 100, false, 52.5f},
      {98, 99, true, 1, 0, 100, false, 100},
      {99, 100, true, 1, 0, 100, false, 99},  // the skip would leave the range
      {40, 80, true, 0, 0, 100, false, 40},   // a step of 0 moves nothing
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(StepClick(c.value, c.other, c.up, c.step, c.minimum, c.maximum, c.stay), c.result)
        << c.value << " " << c.other << " " << c.up;
}

TEST(ScaleValues, EmptyRangesSpansAndStepsAreNeverDividedBy) {
  EXPECT_EQ(ScaleOffset(50, 0, 100, 101), 50);
  EXPECT_EQ(ScaleOffset(50, 10, 10, 101), 0) << "maximum equal to the minimum";
  EXPECT_EQ(ScaleOffset(50, 0, 100, 0), 0) << "empty span";
  EXPECT_EQ(ScaleOffset(1.0e30f, 0, 1, 100), 10000000) << "far outside: a bounded position";
  float v = -1;
  EXPECT_FALSE(RawValue(0, 100, 5, 0, v));
  EXPECT_FALSE(SnappedValue(0, 100, 5, -3, 1, v));
  ASSERT_TRUE(SnappedValue(0, 100, 37, 100, 0, v));
  EXPECT_FLOAT_EQ(v, 37.0f) << "step 0: no snapping";
  ASSERT_TRUE(SnappedValue(0, 100, 37, 100, 5, v));
  EXPECT_FLOAT_EQ(v, 35.0f);
  ASSERT_TRUE(SnappedValue(7, 7, 37, 100, 5, v));
  EXPECT_FLOAT_EQ(v, 5.0f) << "an empty range gives its one value, snapped";

  // Every layout and move with a zero step, an empty range and a one-pixel control.
  Rect tiny{0, 0, 0, 0};
  ScaleEditValues se;
  se.step = 0;
  se.minimum = se.maximum = 5;
  LayoutScaleEdit(se, tiny, 0);
  LayoutTimeEdit(se, tiny, 0, 0);
  se.drag = 1;
  EXPECT_TRUE(ScaleEditMove(se, tiny, 0));
  EXPECT_FLOAT_EQ(se.lower, 5.0f);
  Rect inverted{0, 10, 0, 0};  // span 0
  EXPECT_FALSE(ScaleEditMove(se, {0, 1, 10, 0}, 0));
  EXPECT_FALSE(TimeEditMove(se, {1, 0, 0, 10}, 0));
  TimeWidthValues tw;
  tw.step = 0;
  tw.minimum = tw.maximum = 3;
  LayoutTimeWidth(tw, tiny, 0, 0);
  tw.drag = 2;
  EXPECT_TRUE(TimeWidthMove(tw, {0, 0, 99, 20}, 80));
  EXPECT_FLOAT_EQ(tw.width, 0.0f);
  EXPECT_FALSE(TimeWidthMove(tw, {1, 0, 0, 20}, 0));
  RangeScaleValues rs;
  rs.step = 0;
  LayoutRangeScale(rs, inverted);
  rs.drag = 1;
  EXPECT_FALSE(RangeScaleMove(rs, {0, 0, 20, 30}, 10)) << "two rows fill the control: no scale";
}

TEST(ScaleValues, VerticalScaleStepsAroundItsThumbs) {
  ScaleEditValues v;
  v.lower = 79;
  v.upper = 80;
  Rect inner{0, 0, 60, 100};  // span 101, mid 30
  LayoutScaleEdit(v, inner, 12);
  EXPECT_EQ(v.lowerPos, 100 - 79);
  EXPECT_EQ(v.upperPos, 100 - 80);
  EXPECT_EQ(v.lowerBox, (Rect{0, v.lowerPos - 16, 11, v.lowerPos}));
  EXPECT_EQ(v.upperBox, (Rect{49, v.upperPos, 59, v.upperPos + 16}));
  // Above the lower thumb in the left half, outside its box: 79 -> 81, over the upper value.
  EXPECT_EQ(ScaleEditPress(v, inner, 20, 2), PressResult::Stepped);
  EXPECT_FLOAT_EQ(v.lower, 81.0f);
  EXPECT_FLOAT_EQ(v.upper, 80.0f);
  // The gap between the halves does nothing.
  EXPECT_EQ(ScaleEditPress(v, inner, 28, 90), PressResult::Nothing);
  // Below the upper thumb in the right half: down one step.
  LayoutScaleEdit(v, inner, 12);
  EXPECT_EQ(ScaleEditPress(v, inner, 40, 95), PressResult::Stepped);
  EXPECT_FLOAT_EQ(v.upper, 79.0f);
  // A press in a box starts a drag, and the drag snaps to the step.
  LayoutScaleEdit(v, inner, 12);
  EXPECT_EQ(ScaleEditPress(v, inner, 5, v.lowerBox.top + 2), PressResult::StartDrag);
  EXPECT_EQ(v.drag, 1);
  v.step = 5;
  ASSERT_TRUE(ScaleEditMove(v, inner, 100 - 63));
  EXPECT_FLOAT_EQ(v.lower, 60.0f);
  v.upper = 60;
  ASSERT_TRUE(ScaleEditMove(v, inner, 100 - 63));
  EXPECT_FLOAT_EQ(v.lower, 55.0f) << "landing on the upper value: one step below it";

  ScaleEditValues atTop;
  atTop.lower = 100;
  atTop.upper = 20;
  LayoutScaleEdit(atTop, inner, 12);
  EXPECT_EQ(atTop.lowerBox.top, atTop.lowerPos) << "lower above upper: its box hangs below the line";
  atTop.lowerPos = 10;
  atTop.lowerBox = {};
  EXPECT_EQ(ScaleEditPress(atTop, inner, 20, 2), PressResult::Stepped);
  EXPECT_FLOAT_EQ(atTop.lower, 100.0f) << "at the maximum a click above leaves it";
}

TEST(ScaleValues, HorizontalScaleStepsAndSnaps) {
  ScaleEditValues v;
  v.lower = 20;
  v.upper = 21;
  Rect inner{0, 0, 99, 60};  // span 100, mid 30
  LayoutTimeEdit(v, inner, 0, 30);
  EXPECT_EQ(v.lowerPos, 20);
  EXPECT_EQ(v.upperPos, 21);
  EXPECT_EQ(v.lowerBox, (Rect{20, 0, 50, 17}));
  EXPECT_EQ(v.upperBox, (Rect{-9, 43, 21, 60}));
  // Lower half left of the upper thumb (outside its box): the step down lands on 20 and stays.
  EXPECT_EQ(TimeEditPress(v, inner, 5, 30), PressResult::Nothing) << "the gap";
  EXPECT_EQ(TimeEditPress(v, inner, 60, 27), PressResult::Nothing) << "the gap";
  v.upperBox = {};  // out of the way of the press
  EXPECT_EQ(TimeEditPress(v, inner, 5, 50), PressResult::Stepped);
  EXPECT_FLOAT_EQ(v.upper, 21.0f);
  // Upper half right of the lower thumb: 20 -> 22, over the upper value.
  EXPECT_EQ(TimeEditPress(v, inner, 80, 5), PressResult::Stepped);
  EXPECT_FLOAT_EQ(v.lower, 22.0f);
  // Drag: snapped to the step from the left edge.
  v.drag = 2;
  v.step = 10;
  ASSERT_TRUE(TimeEditMove(v, inner, 47));
  EXPECT_FLOAT_EQ(v.upper, 40.0f);
}

TEST(ScaleValues, TimeWidthDefaultsAndClamps) {
  TimeWidthValues v;
  Rect inner{0, 0, 99, 60};  // span 100
  LayoutTimeWidth(v, inner, 0, 30);
  EXPECT_EQ(v.centrePos, 50);
  EXPECT_EQ(v.leftPos, 35);
  EXPECT_EQ(v.rightPos, 65);
  EXPECT_EQ(v.centreBox, (Rect{33, 0, 67, 17}));
  EXPECT_EQ(v.leftBox, (Rect{35, 43, 65, 60}));
  EXPECT_EQ(v.rightBox, (Rect{35, 43, 65, 60}));
  EXPECT_EQ(FormatScaleString(v.width * 0.5f, v.thumbWidth, v.thumbDecimals, v.unit), "15.0");

  struct Width {
    float width;
    bool narrower;
    float result;
  };
  for (const Width& c : {Width{1, true, 1}, Width{100, false, 100}, Width{30, true, 29}, Width{30, false, 31},
                         Width{99.5f, false, 100}})
    EXPECT_FLOAT_EQ(WidthClick(c.width, c.narrower, 1, 0, 100), c.result) << c.width;
  struct Centre {
    float centre;
    bool up;
    float result;
  };
  for (const Centre& c : {Centre{0.5f, false, 0}, Centre{99.5f, true, 100}, Centre{50, true, 51}, Centre{50, false, 49}})
    EXPECT_FLOAT_EQ(CentreClick(c.centre, c.up, 1, 0, 100), c.result) << c.centre;

  // Presses: between the edges narrows, outside widens, left of the centre moves it down.
  TimeWidthValues p;
  p.width = 1;
  LayoutTimeWidth(p, inner, 0, 30);
  p.leftBox = p.rightBox = p.centreBox = {};
  p.leftPos = 40;
  p.rightPos = 60;
  EXPECT_EQ(TimeWidthPress(p, inner, 50, 50), PressResult::Stepped);
  EXPECT_FLOAT_EQ(p.width, 1.0f);
  p.width = 100;
  EXPECT_EQ(TimeWidthPress(p, inner, 90, 50), PressResult::Stepped);
  EXPECT_FLOAT_EQ(p.width, 100.0f);
  p.centre = 0.5f;
  EXPECT_EQ(TimeWidthPress(p, inner, 10, 5), PressResult::Stepped);
  EXPECT_FLOAT_EQ(p.centre, 0.0f);
  // Edge drag: twice the distance from the centre, in value units, snapped.
  p.drag = 3;
  p.centrePos = 50;
  ASSERT_TRUE(TimeWidthMove(p, inner, 71));
  EXPECT_FLOAT_EQ(p.width, 42.0f);
  ASSERT_TRUE(TimeWidthMove(p, inner, 50));
  EXPECT_FLOAT_EQ(p.width, 2.0f) << "a distance of at least one pixel";
}

TEST(ScaleValues, RangeScaleLayoutAndUnsnappedDrag) {
  RangeScaleValues v;
  v.minimum = 0;
  v.maximum = 100;
  v.lower = 25;
  v.upper = 75;
  Rect inner{0, 0, 40, 131};  // rows of 16: span 100
  LayoutRangeScale(v, inner);
  EXPECT_EQ(v.lowerPos, 131 - 25 - 16);
  EXPECT_EQ(v.upperPos, 131 - 75 - 16);
  EXPECT_EQ(v.lowerHit, (Rect{0, v.lowerPos - 3, 17, v.lowerPos + 3}));
  EXPECT_EQ(v.upperHit, (Rect{23, v.upperPos - 3, 40, v.upperPos + 3}));
  EXPECT_EQ(RangeScalePress(v, inner, 5, v.upperPos), PressResult::Stepped) << "the upper mark is on the right";
  EXPECT_FLOAT_EQ(v.lower, 35.0f) << "the left half stepped the lower value up";
  EXPECT_EQ(RangeScalePress(v, inner, 30, v.upperPos + 1), PressResult::StartDrag);
  EXPECT_EQ(v.active, 2);
  ASSERT_TRUE(RangeScaleMove(v, {0, 0, 40, 131}, 131 - 16 - 33));
  EXPECT_FLOAT_EQ(v.upper, 33.0f) << "not snapped to the step of 10";
  EXPECT_FALSE(RangeScaleMove(v, inner, 2)) << "above the maximum";
  EXPECT_FLOAT_EQ(v.upper, 33.0f);
  RangeScaleValues d;
  EXPECT_EQ(d.step, 10.0f);
  EXPECT_EQ(LowHundredths(d.lower, d.upper), 0);
  EXPECT_EQ(HighHundredths(d.lower, d.upper), 100000);
}

// Values past the scale's ends keep their marks at those ends: the FFT page's highest band
// reaches above the scale's 30 Hz.
TEST(ScaleValues, RangeScaleMarksOfValuesPastItsEnds) {
  RangeScaleValues v;
  v.minimum = 0;
  v.maximum = 30;
  v.lower = 25;
  v.upper = 38;
  Rect inner{0, 0, 40, 131};  // rows of 16: span 100
  LayoutRangeScale(v, inner);
  EXPECT_EQ(v.lowerPos, 131 - 16 - 83) << "25 of 30";
  EXPECT_EQ(v.upperPos, 15) << "at the maximum's place";
  v.lower = -2, v.upper = 30;
  LayoutRangeScale(v, inner);
  EXPECT_EQ(v.lowerPos, 131 - 16) << "at the minimum's place";
  EXPECT_EQ(v.upperPos, 15);
  EXPECT_FLOAT_EQ(v.lower, -2.0f) << "the values stay as they are";
}

TEST(ScaleValues, MaxScaleMenu) {
  std::vector<MaxScaleItem> items = MaxScaleMenu(150);
  ASSERT_EQ(items.size(), 10u);
  const char* labels[] = {" 0.5 ", " 1.0 ", " 1.5 ", " 2.0 ", " 2.5 ", " 3.0 ", " 3.5 ", " 4.0 ", " 4.5 ", " 5.0 "};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(items[i].id, 1000 + i);
    EXPECT_EQ(items[i].label, labels[i]);
    EXPECT_EQ(items[i].checked, i == 2) << i;
    EXPECT_FLOAT_EQ(MaxScaleForCommand(items[i].id), 50.0f * (i + 1));
  }
  for (const MaxScaleItem& it : MaxScaleMenu(800)) EXPECT_FALSE(it.checked) << "800 has no item";
  EXPECT_TRUE(MaxScaleMenu(500)[9].checked);
  EXPECT_TRUE(MaxScaleMenu(74)[0].checked) << "trunc(74 x 0.02) = 1";
}

TEST(ScaleValues, InPlaceEditTextAndStore) {
  RangeScaleValues v;
  v.factor = 2;
  v.lower = 4;
  v.upper = 10;
  CopyUnitLabel(v.unit, "uV");
  EXPECT_EQ(EditText(v, 1), "20.00uV");
  StoreEditedValue(v, 1, EditText(v, 1).c_str());
  EXPECT_FLOAT_EQ(v.upper, 10.0f) << "Enter on the unchanged text";
  StoreEditedValue(v, 1, "6");  // 6 / 2 = 3, not above the lower 4
  EXPECT_FLOAT_EQ(v.upper, 3.0f);
  EXPECT_FLOAT_EQ(v.lower, 2.0f);
  StoreEditedValue(v, 2, "8uV");
  EXPECT_FLOAT_EQ(v.lower, 4.0f);
  EXPECT_FLOAT_EQ(v.upper, 5.0f) << "the lower value pushed the upper one";
  v.factor = 0;
  struct Case {
    const char* text;
    float lower;
  };
  for (const Case& c : {Case{"abc", 0}, Case{"0x10", 0}, Case{"1e999", 0}, Case{"nan", 0}, Case{"inf", 0},
                        Case{" -2.5e1 s", -25}, Case{"", 0}, Case{nullptr, 0}}) {
    v.upper = 1000;
    StoreEditedValue(v, 2, c.text);
    EXPECT_FLOAT_EQ(v.lower, c.lower) << (c.text ? c.text : "null");
  }
  Rect inner{2, 2, 40, 130};
  v.rowHeight = 16;
  EXPECT_EQ(EditTargetAt(v, inner, 10, 5), 1);
  EXPECT_EQ(EditTargetAt(v, inner, 10, 120), 2);
  EXPECT_EQ(EditTargetAt(v, inner, 10, 60), 0);
  EXPECT_EQ(EditRow(v, inner, 1), (Rect{2, 1, 40, 17}));
  EXPECT_EQ(EditRow(v, inner, 2), (Rect{2, 113, 40, 131}));
}

TEST(ScaleValues, UnitLabelIsCutWholeCharacters) {
  char unit[16];
  CopyUnitLabel(unit, "ABCDEFGHIJKLMN\x82\xA0Z");  // a double-byte character across the 15th byte
  EXPECT_STREQ(unit, "ABCDEFGHIJKLMN");
  CopyUnitLabel(unit, nullptr);
  EXPECT_STREQ(unit, "");
}

TEST(SplitterBars, GhostAndLimits) {
  Rect client{0, 0, 120, 4};
  EXPECT_EQ(GhostRect(true, client, 7), (Rect{0, 7, 120, 9}));
  EXPECT_EQ(GhostRect(false, {0, 0, 4, 90}, -3), (Rect{-3, 0, -1, 90}));
  EXPECT_TRUE(WithinLimits(-200, -200, 200));
  EXPECT_TRUE(WithinLimits(200, -200, 200));
  EXPECT_FALSE(WithinLimits(201, -200, 200));
  EXPECT_FALSE(WithinLimits(-201, -200, 200));
}
