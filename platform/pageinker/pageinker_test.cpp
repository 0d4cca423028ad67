// The wave-page stand-in under Wine: a page of channels as metafile records.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emfpng.h"
#include "emfrecords.h"
#include "pageinker.h"

namespace {


// A page as the viewer sets it: 4 channels of 200 samples per second over 10 s, channel 1 hidden.
HPAGEINK SetUpPage(int32_t channels, int32_t samples) {
  HPAGEINK page = PAGEINKERCreate(128);
  if (!page) return nullptr;
  PAGEINKERSetItem(page, PINK_CHANNELS, 0, channels);
  PAGEINKERSetItem(page, PINK_PAGESAMPLES, 0, samples);
  PAGEINKERSetItem(page, PINK_BASERATE, 0, 200);
  PAGEINKERSetItem(page, PINK_HEIGHT, 0, 800);
  PAGEINKERSetItem(page, PINK_MAG1, 0, 1);
  PAGEINKERSetItem(page, PINK_MAG2, 0, 1);
  PAGEINKERSetItem(page, PINK_SCALE, 0, 50000 / 1500);
  const COLORREF table[8] = {0, 0x000000, 0xFF0000, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0x00FFFF};
  for (int i = 1; i <= 7; ++i) PAGEINKERSetItem(page, PINK_COLORS, i, static_cast<int32_t>(table[i]));
  for (int i = 0; i < channels; ++i) {
    PAGEINKERSetItem(page, PINK_CH_KIND, i, i == channels - 1 ? 14 : 1);
    PAGEINKERSetItem(page, PINK_CH_SHOW, i, i == 1 ? 0 : 1);
    PAGEINKERSetItem(page, PINK_CH_COLOR, i, i + 2);
    PAGEINKERSetItem(page, PINK_CH_CONVPERMM, i, 20);
    PAGEINKERSetItem(page, PINK_CH_SAMPLES, i, i == 0 ? samples * 2 : samples);  // channel 0 faster than its slot
    PAGEINKERSetItem(page, PINK_CH_VIEWVALUE, i, 1);
  }
  return page;
}

HGLOBAL Block(int32_t channels, int32_t samples) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(channels) * samples * 2 + 256);
  auto* s = static_cast<int16_t*>(GlobalLock(block));
  for (int c = 0; c < channels; ++c)
    for (int k = 0; k < samples; ++k)
      s[c * samples + k] = c == channels - 1 ? (k / 300) % 2 : static_cast<int16_t>(400 * std::sin(k * (c + 1) * 0.02));
  GlobalUnlock(block);
  return block;
}

TEST(PageInker, OnePolylinePerDrawnChannelAndGridOnItsPhase) {
  const int32_t channels = 4, samples = 2000;
  HPAGEINK page = SetUpPage(channels, samples);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PAGEINKERGetItem(page, PINK_CH_TRACEY, 0), 133);
  EXPECT_EQ(PAGEINKERGetItem(page, PINK_CH_TRACEY, 1), 0) << "hidden";
  EXPECT_EQ(PAGEINKERGetItem(page, PINK_CH_TRACEY, 2), 400);
  EXPECT_EQ(PAGEINKERGetItem(page, PINK_CH_TRACEY, 3), 666);
  EXPECT_EQ(PAGEINKERGetItem(page, PINK_CH_TRACEY, 4), 0) << "beyond the block's channels";
  EXPECT_EQ(PAGEINKERSetItem(page, PINK_CH_KIND, 128, 1), 0);
  EXPECT_EQ(PAGEINKERSetItem(page, PINK_COLORS, 8, 1), 0);
  EXPECT_EQ(PAGEINKERSetItem(page, 99, 0, 1), 0);
  HGLOBAL block = Block(channels, samples);
  EXPECT_EQ(PAGEINKERBeginPage(page, 1, nullptr, 0, 0), 1);
  EXPECT_EQ(PAGEINKERDrawTimeGrid(page, 1, 2, 0, 0, 150, 200), 1);     // 10 lines: 150, 350, ... 1950
  EXPECT_EQ(PAGEINKERDrawEpochGrid(page, 1, 0, 0, 0, 150, 1000, 0xFFA080), 1);  // 150, 1150
  EXPECT_EQ(PAGEINKERDrawWaves(page, block, 1, 0, 0, 0), 1);
  HENHMETAFILE emf = PAGEINKEREndPage(page);
  ASSERT_NE(emf, nullptr);
  EXPECT_EQ(PAGEINKEREndPage(page), nullptr) << "one picture per page begun";
  const EmfRecords r = ReadEmfRecords(emf);
  EXPECT_EQ(r.polylines, 3);
  EXPECT_EQ(r.lines, 12);
  bool epochColour = false, channelColour = false;
  for (COLORREF c : r.pens) {
    epochColour |= c == 0xFFA080;
    channelColour |= c == 0xFF0000;  // channel 0's colour index 2
  }
  EXPECT_TRUE(epochColour);
  EXPECT_TRUE(channelColour);
  EXPECT_TRUE(WriteEmfPng(emf, "screenshots\\pageinker-page.png", 1000, 400));
  DeleteEnhMetaFile(emf);
  // A short block: channels whose slots lie beyond its end are left out, not read.
  HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, samples * 2);
  EXPECT_EQ(PAGEINKERBeginPage(page, 1, nullptr, 0, 0), 1);
  EXPECT_EQ(PAGEINKERDrawWaves(page, small, 1, 1, 0, 0), 1);
  emf = PAGEINKEREndPage(page);
  const EmfRecords r2 = ReadEmfRecords(emf);
  EXPECT_EQ(r2.polylines, 1);
  DeleteEnhMetaFile(emf);
  GlobalFree(small);
  GlobalFree(block);
  EXPECT_EQ(PAGEINKERDelete(page), 1);
  EXPECT_EQ(PAGEINKERDelete(page), 0);
  EXPECT_EQ(PAGEINKERGetItem(page, PINK_HEIGHT, 0), 0);
}

TEST(PageInker, EmptyAndOddItemsDrawNothingAndDoNotFail) {
  EXPECT_EQ(PAGEINKERCreate(0), nullptr);
  EXPECT_EQ(PAGEINKERCreate(129), nullptr);
  HPAGEINK page = PAGEINKERCreate(4);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PAGEINKERDrawWaves(page, nullptr, 1, 0, 0, 0), 0) << "no picture begun";
  PAGEINKERSetItem(page, PINK_CHANNELS, 0, 500);  // more than the capacity
  PAGEINKERSetItem(page, PINK_SCALE, 0, 0);
  PAGEINKERSetItem(page, PINK_MAG2, 0, 0);
  EXPECT_EQ(PAGEINKERBeginPage(page, 1, nullptr, 0, 0), 1);
  EXPECT_EQ(PAGEINKERDrawTimeGrid(page, 1, 1, 0, 0, 0, 0), 1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256);
  EXPECT_EQ(PAGEINKERDrawWaves(page, block, 1, 1, 0, 0), 1);
  HENHMETAFILE emf = PAGEINKEREndPage(page);
  EXPECT_NE(emf, nullptr);
  DeleteEnhMetaFile(emf);
  GlobalFree(block);
  EXPECT_EQ(PAGEINKERDelete(page), 1);
}

}  // namespace
