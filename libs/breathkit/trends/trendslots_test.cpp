// Trend slots: items and their limits, texts, defaults, and the blocks of a page run.
#include <gtest/gtest.h>

#include <string>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

// Each row writes one value and reads it back, so it pins both the accepted range and the stored
// form. A mode of -1 comes back as 65535, an unsigned 16-bit value, while a channel of -1 stays
// -1. The slot count takes 0 to 18 and ignores both indexes, so slot 99 is accepted there.
TEST(TrendSlots, ItemsAndTheirLimits) {
  struct Case {
    int32_t item, slot, sub, value;
    int32_t setResult, readBack;
  } cases[] = {
      {RESPTREND_MODE, 0, 0, -1, 1, 65535},
      {RESPTREND_MODE, 18, 0, 9, 1, 9},
      {RESPTREND_MODE, 19, 0, 9, 0, 0},            // 19 slots
      {RESPTREND_MODE, -1, 0, 9, 0, 0},
      {RESPTREND_CHANNEL, 3, 2, -1, 1, -1},
      {RESPTREND_CHANNEL, 3, 3, 1, 0, 0},
      {RESPTREND_DIVTIME, 5, 77, 1000, 1, 1000},   // the sub-index is not looked at
      {RESPTREND_WAVERATE, 2, 1, 256, 1, 256},
      {RESPTREND_WAVETYPE, 2, 2, 15, 1, 15},
      {RESPTREND_WAVEEXTRA, 2, -1, 15, 0, 0},
      {RESPTREND_LEVELCOUNT, 1, 0, 7, 1, 7},
      {RESPTREND_LEVELCOUNT, 1, 0, 8, 0, 0},
      {RESPTREND_LEVELCOUNT, 1, 0, -1, 0, 0},
      {RESPTREND_LEVELHIGH, 1, 7, 40, 1, 40},
      {RESPTREND_LEVELLOW, 1, 8, 40, 0, 0},
      {RESPTREND_SLOTCOUNT, 99, 99, 18, 1, 18},
      {RESPTREND_SLOTCOUNT, 0, 0, 19, 0, 0},
      {RESPTREND_SLOTCOUNT, 0, 0, -1, 0, 0},
      {2, 0, 0, 1, 0, 0},                           // items not served
      {22, 0, 0, 1, 0, 0},
      {38, 0, 0, 1, 0, 0},
      {49, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh record for every row keeps an earlier write from showing up in a later read; after a
    // refused write the row expects 0.
    DefaultRecord r;
    SCOPED_TRACE(testing::Message() << "item " << c.item << " slot " << c.slot << " sub " << c.sub);
    EXPECT_EQ(BRKITSetTrendInfo(r, c.item, c.slot, c.sub, c.value), c.setResult);
    EXPECT_EQ(BRKITGetTrendInfo(r, c.item, c.slot, c.sub), c.readBack);
  }
  EXPECT_EQ(BRKITSetTrendInfo(nullptr, RESPTREND_MODE, 0, 0, 1), 0);
}

TEST(TrendSlots, TextsAndDefaults) {
  DefaultRecord r;
  char out[80];
  // Texts too long for their field are cut, not refused: 70 characters still answer 1, and the
  // read returns the stored length, 63. The second source text keeps 35 of 40 in the same way.
  EXPECT_EQ(BRKITSetTrendTextInfo(r, RESPTRENDTEXT_LABEL, 4, 0, std::string(70, 'L').c_str()), 1);
  EXPECT_EQ(BRKITGetTrendTextInfo(r, RESPTRENDTEXT_LABEL, 4, 0, out), 63);
  EXPECT_EQ(BRKITSetTrendTextInfo(r, RESPTRENDTEXT_LEVELLABEL, 4, 7, "Supine"), 1);
  EXPECT_EQ(BRKITGetTrendTextInfo(r, RESPTRENDTEXT_LEVELLABEL, 4, 7, out), 6);
  // Level labels have sub-indexes 0 to 7, as the level values do, so 8 is refused.
  EXPECT_EQ(BRKITSetTrendTextInfo(r, RESPTRENDTEXT_LEVELLABEL, 4, 8, "x"), 0);
  EXPECT_EQ(BRKITSetTrendTextInfo(r, RESPTRENDTEXT_SOURCETEXT2, 19, 0, "x"), 0);
  EXPECT_EQ(BRKITSetTrendTextInfo(r, 102, 0, 0, "x"), 0);
  EXPECT_EQ(BRKITSetTrendTextInfo(r, RESPTRENDTEXT_SOURCETEXT2, 0, 0, std::string(40, 's').c_str()), 1);
  EXPECT_EQ(BRKITGetTrendTextInfo(r, RESPTRENDTEXT_SOURCETEXT2, 0, 0, out), 35);
  EXPECT_EQ(BRKITGetTrendTextInfo(r, RESPTRENDTEXT_SELLABEL, 0, 0, nullptr), 0);

  const RESPINFO& f = r.fields();
  // Colours are COLORREF values with red in the lowest byte, so 0x00FF00 is green, 0x0000FF is red
  // and 0xC00000 is a blue of 192.
  EXPECT_EQ(f.slots[0].colors[1], 0x00FF00u);
  EXPECT_EQ(f.slots[15].colors[23], 0x0000FFu);
  EXPECT_EQ(f.slots[15].colors[8], 0xC00000u);  // (0, 0, 192)
  EXPECT_EQ(f.slots[0].colors[7], 0u);
  EXPECT_EQ(BRKITGetTrendInfo(r, RESPTREND_DIVTIME, 16, 0), 1000);
  EXPECT_EQ(BRKITGetTrendInfo(r, RESPTREND_MAXSCALE, 16, 0), 60);
  EXPECT_EQ(BRKITGetTrendInfo(r, RESPTREND_MAXSCALE, 17, 0), 10);
  EXPECT_EQ(BRKITGetTrendInfo(r, RESPTREND_MAXSCALE, 18, 0), 60);
  EXPECT_EQ(f.slots[17].colors[4], 0xFFFF00u);  // cyan (0, 255, 255)
  EXPECT_EQ(f.slots[18].itemMin[5], -200);
  EXPECT_EQ(f.slots[18].itemMax[10], 1000);
  EXPECT_EQ(f.slots[18].itemMax[11], 0);
  EXPECT_EQ(BRKITGetTrendInfo(r, RESPTREND_SLOTCOUNT, 0, 0), 0);
}

TEST(TrendSlots, BlocksOfAPageRun) {
  DefaultRecord r;
  // Sets up one slot; this has to come before the blocks are made, because mode, main channel and
  // point time decide whether a slot gets one.
  auto slot = [&](int s, int mode, int channel, int divTime) {
    BRKITSetTrendInfo(r, RESPTREND_MODE, s, 0, mode);
    BRKITSetTrendInfo(r, RESPTREND_CHANNEL, s, 0, channel);
    BRKITSetTrendInfo(r, RESPTREND_DIVTIME, s, 0, divTime);
    BRKITSetTrendInfo(r, RESPTREND_WAVERATE, s, 0, 200);
  };
  slot(0, RESPTRACE_BIOSIGNAL, 2, 1000);
  slot(1, RESPTRACE_BIOSIGNAL, -1, 1000);          // no source: no block
  slot(2, RESPTRACE_RESPCORRELATE, -1, 1000);      // a block whatever its main channel
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, 2, 1, 4);
  BRKITSetTrendInfo(r, RESPTREND_WAVERATE, 2, 1, 10);
  slot(3, RESPTRACE_DSA, 1, 2000);
  slot(4, RESPTRACE_HYPNOGRAM, 1, 1000);           // drawn from other records
  slot(5, RESPTRACE_SAO2, 1, 0);                   // no point time
  slot(6, RESPTRACE_SAO2, 1, -5);
  slot(16, RESPTRACE_BIOSIGNAL, 1, 1000);          // the fixed slots never get blocks
  // Set here so that the delete further down can be seen to reset it to 0.
  BRKITSetInfo(r, RESPINFO_EMGTRENDSLOT, 0, 3);

  // Slots 0, 2 and 3 qualify.
  EXPECT_EQ(BRKITCreateTrendBuffer(r, 28800), 3);
  const RESPINFO& f = r.fields();
  // The room is larger than the 28800 seconds asked for: 30000 points of 1000 ms here and 15000
  // points of 2000 ms in slot 3 both cover 30000 seconds.
  EXPECT_EQ(f.slots[0].capacity, 30000);
  // Two bytes a point plus 256 extra bytes, 60256 in all; the correlation slot takes four bytes a
  // point, 120256 in all.
  EXPECT_EQ(plat::MovableSize(f.slots[0].data), 30000u * 2 + 256);
  EXPECT_EQ(f.slots[0].samplesPerPoint, 200);
  EXPECT_EQ(f.slots[1].data, nullptr);
  EXPECT_EQ(plat::MovableSize(f.slots[2].data), 30000u * 4 + 256);
  EXPECT_EQ(f.slots[2].workCapacity1, 12050);
  EXPECT_EQ(plat::MovableSize(f.slots[2].work1), 12050u * 2 + 256);
  EXPECT_EQ(f.slots[2].work2, nullptr);
  EXPECT_EQ(f.slots[3].capacity, 15000);
  // A DSA point takes 256 bytes, and the one added to 15000 is again 256 extra bytes.
  EXPECT_EQ(plat::MovableSize(f.slots[3].data), 15001u * 256);
  EXPECT_EQ(f.slots[4].data, nullptr);
  EXPECT_EQ(f.slots[5].data, nullptr);
  EXPECT_EQ(f.slots[6].data, nullptr);
  EXPECT_EQ(f.slots[16].data, nullptr);
  EXPECT_EQ(f.slots[16].capacity, 0);

  // No seconds, or negative ones, keep the old blocks.
  HRESPBLOCK kept = f.slots[0].data;
  EXPECT_EQ(BRKITCreateTrendBuffer(r, 0), 0);
  EXPECT_EQ(BRKITCreateTrendBuffer(r, -10), 0);
  EXPECT_EQ(f.slots[0].data, kept);
  // A block too large to make is left out; the slot still counts.
  EXPECT_EQ(BRKITCreateTrendBuffer(r, 40000000), 3);
  // Slot 0 held a block until this call, so a failed allocation loses the old block, unlike a call
  // with no seconds. The answer of 3 therefore doesn't prove that blocks exist; check the slot's
  // data.
  EXPECT_EQ(f.slots[0].data, nullptr);

  // Deleting answers 0 on success as well as for a null handle, so its effect shows only in the
  // fields: work block gone, capacity 0, EMG trend slot 0.
  EXPECT_EQ(BRKITDeleteTrendBuffer(r), 0);
  EXPECT_EQ(f.slots[2].work1, nullptr);
  EXPECT_EQ(f.slots[0].capacity, 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_EMGTRENDSLOT, 0), 0);
  // Set again with no blocks left, to show that the reset doesn't depend on there being something
  // to free.
  BRKITSetInfo(r, RESPINFO_EMGTRENDSLOT, 0, 3);
  EXPECT_EQ(BRKITDeleteTrendBuffer(r), 0);  // also without blocks
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_EMGTRENDSLOT, 0), 0);
  EXPECT_EQ(BRKITDeleteTrendBuffer(nullptr), 0);
}
