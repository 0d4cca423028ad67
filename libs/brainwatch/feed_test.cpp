/*
 * Checks the page feed, and the auto sensitivity and trace points that work on its copies, against
 * values worked out by hand. Each test starts from a fresh state made by Paged: an area 1000
 * pixels wide and 200 page samples a second, so the default ten seconds make 2000 samples, two to
 * a pixel. Many of the expected positions follow from those numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "feed.h"

namespace brainwatch {
namespace {

// Counts the calls to Screen1024, so that a test can tell whether AutoSensitivity asked for the
// screen at all.
int g_screenAsked = 0;
int32_t Screen1024() {
  ++g_screenAsked;
  return 1024;
}

std::unique_ptr<MonitorState> Paged(int span = 10) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 2;
  // The layout comes before the span because SetPageSpan starts every channel's trace at
  // traceRect.left.
  LayoutStrips(*s, Rect{0, 0, 1000, 600}, 0, 1024);
  EXPECT_TRUE(SetPageSpan(*s, span));
  return s;
}

TEST(PageFeed, HalfRateCopySpreadsOverTheWholeWidth) {
  auto s = Paged();
  ASSERT_EQ(s->pageSamples, 2000);
  std::vector<int16_t> x(1000, 7);
  ASSERT_EQ(CopyPage(*s, 1, 100, x.data(), x.size()), 1000);
  EXPECT_EQ(s->channels[1].pageCopy.size(), 1000u);
  std::vector<Point> pts;
  ASSERT_TRUE(PageTracePoints(*s, s->channels[1], s->channels[1].pageCopy.data(), 1000, 0, pts));
  // The points run one ahead of the samples: pts[1] is sample 0 and pts[1000] is sample 999.
  EXPECT_EQ(pts[1].x, 0);
  EXPECT_EQ(pts[500].x, 499);       // sample 499 of 1000 over 1000 pixels
  EXPECT_EQ(pts[1000].x, 999 * 1000 / 1000);
}

TEST(PageFeed, ShortBuffersAreCopiedUpToTheirLengthAndZeroFilled) {
  auto s = Paged();
  std::vector<int16_t> x(300, 5);
  ASSERT_EQ(CopyPage(*s, 0, 200, x.data(), x.size()), 2000);
  // Of the 300 samples given, index 299 is the last one copied and 300 the first zero.
  EXPECT_EQ(s->channels[0].pageCopy[299], 5);
  EXPECT_EQ(s->channels[0].pageCopy[300], 0);
  EXPECT_EQ(s->channels[0].pageCopy[1999], 0);
  std::vector<int16_t> longer(5000, 9);  // more than a page: the page is taken
  ASSERT_EQ(CopyPage(*s, 0, 200, longer.data(), longer.size()), 2000);
  EXPECT_EQ(s->channels[0].pageCopy[1999], 9);
}

TEST(PageFeed, RatesSpansAndChannelsThatCannotBeDividedByAreRefused) {
  auto s = Paged();
  int16_t x[4] = {};
  EXPECT_EQ(CopyPage(*s, 0, 0, x, 4), -1);
  EXPECT_EQ(CopyPage(*s, 0, -200, x, 4), -1);
  // 512 is the first index past the channel table.
  EXPECT_EQ(CopyPage(*s, 512, 200, x, 4), -1);
  EXPECT_FALSE(SetPageSpan(*s, 0));
  EXPECT_FALSE(SetPageSpan(*s, 601));
  EXPECT_EQ(s->pageSpanSec, 10);
  s->baseRate2 = 0;
  // A span of 30 is within range, so this refusal comes from the page rate alone.
  EXPECT_FALSE(SetPageSpan(*s, 30));
  EXPECT_EQ(CopyPage(*s, 0, 200, x, 4), -1);
  s->channelCount = 9000;
  EXPECT_EQ(UsedChannels(*s), 512);
  LayoutStrips(*s, Rect{0, 0, 1000, 600}, 0, 1024);  // every record, none beyond
}

TEST(AutoSensitivity, FlatPageKeepsItsSensitivityAndASwingSetsIt) {
  auto s = Paged(30);
  s->autoGain = 1;
  MonitorChannel& c = s->channels[0];
  c.typeWord = 10;
  c.calEU = 100;
  c.calVU = 1000;
  c.sens = 7000;
  // 30 seconds at 200 samples a second: 6000 values fill the page exactly, with no zero tail to
  // add a swing.
  std::vector<int16_t> flat(6000, 300);
  CopyPage(*s, 0, 200, flat.data(), flat.size());
  g_screenAsked = 0;
  EXPECT_FALSE(AutoSensitivity(*s, c, Screen1024));
  EXPECT_EQ(c.sens, 7000);
  EXPECT_EQ(g_screenAsked, 0);  // nothing to rescale: the screen is not asked
  // A sine of +-400 counts: every part swings 800, two dropped, e = 6400, e / 8 = 800.
  std::vector<int16_t> sine(6000);
  // One period is 200 samples, so i = 50 and i = 150 land on the peaks of 400 and -400.
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = int16_t(std::lround(400 * std::sin(i * 2 * 3.14159265358979323846 / 200)));
  CopyPage(*s, 0, 200, sine.data(), sine.size());
  EXPECT_TRUE(AutoSensitivity(*s, c, Screen1024));
  // 800 * 0.1 is 80, and 80 * 66.666664 is about 5333.33, cut to 5333.
  EXPECT_EQ(c.sens, int32_t(800 * 0.1 * 66.666664));
  EXPECT_EQ(g_screenAsked, 1);
  c.typeWord = 31;  // longer than the page: left alone
  c.sens = 7000;
  EXPECT_FALSE(AutoSensitivity(*s, c, Screen1024));
}

TEST(Annotations, TheFiftyFirstAndOverlongTextsAreRefused) {
  auto s = Paged();
  // Kind 0xC101 with its low byte first, two bytes that are not read, position 100, then height
  // 50.
  const unsigned char rec[10] = {0x01, 0xC1, 0, 0, 100, 0, 0, 0, 50, 0};
  EXPECT_FALSE(AddAnnotation(*s, rec, "off"));  // annotations not switched on
  s->annotationsOn = 1;
  EXPECT_FALSE(AddAnnotation(*s, rec, std::string(101, 'x').c_str()));
  // The refused texts used up no entry, so this one and the 49 below fill the table exactly.
  EXPECT_TRUE(AddAnnotation(*s, rec, std::string(100, 'x').c_str()));
  for (int i = 1; i < 50; ++i) EXPECT_TRUE(AddAnnotation(*s, rec, "note"));
  EXPECT_FALSE(AddAnnotation(*s, rec, "51st"));
  EXPECT_EQ(s->annotationCount, 50);
  EXPECT_EQ(s->annotations[0].kind, 0xC101);
  EXPECT_EQ(s->annotations[0].position, 100);
  EXPECT_EQ(s->annotations[0].height, 50);
  auto spots = PlaceAnnotations(*s, 12, 6);
  ASSERT_EQ(spots.size(), 50u);
  EXPECT_EQ(spots[0].y, 0 + 50 * 599 / 100);  // mid-height
  EXPECT_EQ(spots[0].x, 100 * 1000 / 2000);
  // All 50 entries stand at the same place, so the point lies in every rectangle and the first
  // entry has to win.
  EXPECT_EQ(HitAnnotation(*s, spots[0].x + 3, spots[0].y + 1), 0);
  ClearAnnotations(*s);
  EXPECT_EQ(s->annotationCount, 0);
  EXPECT_EQ(HitAnnotation(*s, spots[0].x + 3, spots[0].y + 1), -1);
}

TEST(Annotations, HeightZeroStacksFromTheBottom) {
  auto s = Paged();
  s->annotationsOn = 1;
  const unsigned char rec[10] = {0x01, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
  AddAnnotation(*s, rec, "a");
  AddAnnotation(*s, rec, "b");
  auto spots = PlaceAnnotations(*s, 12, 6);
  ASSERT_EQ(spots.size(), 2u);
  // Each line takes the text height of 12 plus 2, which gives 583 here and 569 for the next entry.
  EXPECT_EQ(spots[0].y, 599 - 14 - 2);
  EXPECT_EQ(spots[1].y, 599 - 28 - 2);
}

TEST(EpochLabels, StoreClearAndIndexesBeyondTheTable) {
  auto s = Paged();
  SetEpochLabel(*s, 3, 1, "W");
  EXPECT_STREQ(s->epochLabels[3], "W");
  // The text for index 100 is dropped, while the shown value 7 is still stored.
  SetEpochLabel(*s, 100, 7, "lost");
  EXPECT_EQ(s->epochLabelsShown, 7);
  SetEpochLabel(*s, 4, 1, std::string(40, 'e').c_str());
  EXPECT_EQ(std::string(s->epochLabels[4]), std::string(31, 'e'));
  // Null is allowed here because shown 0 clears the table without reading the text.
  SetEpochLabel(*s, 0, 0, nullptr);
  EXPECT_STREQ(s->epochLabels[3], "");
  EXPECT_EQ(s->epochLabelsShown, 0);
}

TEST(Marks, LabelsStackUpAndStopAtTheTop) {
  auto s = Paged();
  s->markChannels = 1;
  s->lineHeight = 100;
  std::vector<uint16_t> w(2000, 0);
  // A mark every 200 samples stands 100 pixels after the one before; the last, at sample 1400, is
  // still inside the trace, so all eight are listed.
  for (int i = 0; i < 8; ++i) w[size_t(i) * 200] = uint16_t(i + 1);
  MarkPage m = CopyMarks(*s, 200, w.data(), w.size());
  EXPECT_EQ(m.count, 2000);
  EXPECT_EQ(m.step, 1);
  auto spots = MarkSpots(*s, s->markCopy.data(), m.count, m.step);
  ASSERT_EQ(spots.size(), 8u);
  EXPECT_EQ(spots[1].x, 100);
  EXPECT_EQ(spots[0].labelY, 499);
  EXPECT_EQ(spots[5].labelY, -1);  // 599 - 600 is above the top
  s->markMode = 0;
  EXPECT_TRUE(MarkSpots(*s, s->markCopy.data(), m.count, m.step).empty());
  EXPECT_EQ(CopyMarks(*s, 0, w.data(), w.size()).count, 0);
  s->markChannels = 0;  // no mark channel: the words are not taken
  CopyMarks(*s, 200, w.data(), w.size());
  // This word was 1 after the first copy, so a zero shows that the old words were cleared.
  EXPECT_EQ(s->markCopy[0], 0);
}

TEST(Blocks, ColumnsNeedFramesThatHoldTheChannel) {
  auto s = Paged();
  const int16_t block[6] = {1, 2, 3, 4, 5, 6};
  s->frameBytes = 4;
  ASSERT_TRUE(CopyBlockColumn(*s, 1, block, 3));
  EXPECT_EQ(s->channels[1].pageCopy, (std::vector<int16_t>{2, 4, 6}));
  // A frame of 4 bytes holds two values, so channel 2 would read into the next frame.
  EXPECT_FALSE(CopyBlockColumn(*s, 2, block, 3));
  s->frameBytes = 0;
  EXPECT_FALSE(CopyBlockColumn(*s, 0, block, 3));
}

}  // namespace
}  // namespace brainwatch

namespace brainwatch {
namespace {

// A calibration of 0 on either side leaves the channel out of every computation that
// divides by it, instead of dividing by zero.
TEST(Calibration, ZeroValuesSkipTheChannel) {
  // The cases cover a zero on either side, on both, and a negative eu; the checks in the loop
  // depend on which side is bad.
  const struct {
    int32_t eu, vu;
  } cases[] = {{0, 1000}, {100, 0}, {0, 0}, {-5, 1000}};
  for (const auto& k : cases) {
    auto s = Paged(30);
    MonitorChannel& c = s->channels[0];
    c.calEU = k.eu;
    c.calVU = k.vu;
    c.levelValue = 50;
    c.typeWord = 10;
    c.valueMode = 1 << 4;
    s->autoGain = 1;
    s->menuValueDivision = 1;
    // Paged laid out the strips before the calibration was set, so the layout runs again to take
    // it into account.
    LayoutStrips(*s, Rect{0, 0, 1000, 600}, 0, 1024);
    if (k.eu <= 0) {
      EXPECT_EQ(c.levelShift, 0) << k.eu << "/" << k.vu;
    }
    std::vector<int16_t> sine(6000);
    // A square wave that changes sign every 50 samples: the page is not flat, so a false from
    // AutoSensitivity cannot be put down to a missing swing.
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = int16_t(800 * ((i / 50) % 2 ? 1 : -1));
    CopyPage(*s, 0, 200, sine.data(), sine.size());
    if (k.vu <= 0) {
      EXPECT_FALSE(AutoSensitivity(*s, c, Screen1024)) << k.eu << "/" << k.vu;
    }
    std::vector<Point> pts;
    // The trace itself must still be produced in every case, whatever the calibration.
    EXPECT_TRUE(PageTracePoints(*s, c, c.pageCopy.data(), 6000, 0, pts));
    if (k.vu == 0) {
      EXPECT_EQ(c.segValue[0], 0.0f);
    }
  }
}

}  // namespace
}  // namespace brainwatch
