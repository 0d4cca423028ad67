/*
 * Exercises the choice lists of the wave drawing and polarity settings together with the copies
 * that are edited in place of the settings. A test takes settings into a copy, changes the copy
 * through a control id and a list index or check state, and commits it to settings whose fields
 * are then compared. The list tests go both ways, from index to value or code and back.
 */
#include "app/somnara/setup/wavedrawlists.h"

#include <gtest/gtest.h>

#include <string>

namespace somnara {
namespace {

ChoiceList Built(WaveList which) {
  ChoiceList l;
  BuildWaveList(which, &l);
  return l;
}

// Counts, first and last entries, and one entry across each change of step.
TEST(WaveLists, GeneratedEntries) {
  struct Case {
    WaveList which;
    int32_t count;
    int32_t index;
    int32_t value;
    const char* text;
  };
  // The steps can be checked by hand. Heights rise by 5 up to 400 and by 10 after it: 100 + 59 * 5
  // = 395, and 400 + 40 * 10 = 800. Widths change at 500 in the same way, so index 120 is 500 + 70
  // * 10 = 1200. Page delays are stored in tenths: index 6 holds 15 and reads 1.5.
  for (const Case& c : {Case{WaveList::CrtHeight, 101, 0, 100, " 100 "}, Case{WaveList::CrtHeight, 101, 59, 395, " 395 "},
                        Case{WaveList::CrtHeight, 101, 60, 400, " 400 "}, Case{WaveList::CrtHeight, 101, 100, 800, " 800 "},
                        Case{WaveList::CrtWidth, 121, 0, 250, " 250 "}, Case{WaveList::CrtWidth, 121, 50, 500, " 500 "},
                        Case{WaveList::CrtWidth, 121, 120, 1200, " 1200 "}, Case{WaveList::CalSize, 25, 0, 1, "  1 "},
                        Case{WaveList::CalSize, 25, 24, 25, " 25 "}, Case{WaveList::PageDelay, 24, 0, 0, " OFF "},
                        Case{WaveList::PageDelay, 24, 1, 2, " 0.2 "}, Case{WaveList::PageDelay, 24, 5, 10, " 1.0 "},
                        Case{WaveList::PageDelay, 24, 6, 15, " 1.5 "}, Case{WaveList::PageDelay, 24, 23, 100, " 10.0 "},
                        Case{WaveList::EpochTime, 6, 0, 5, "  5sec "}, Case{WaveList::EpochTime, 6, 5, 120, "120sec "},
                        Case{WaveList::PageTimeType, 2, 1, 1, " Time "}, Case{WaveList::LffType, 3, 2, 2, "  TC  "}}) {
    const ChoiceList l = Built(c.which);
    // A wrong count ends the test here, before an index beyond the list is read. The printed
    // number tells which list it was.
    ASSERT_EQ(l.count, c.count) << static_cast<int>(c.which);
    EXPECT_EQ(l.value[c.index], c.value);
    // As strings the characters are compared, not the pointers, and the padding blanks count.
    EXPECT_EQ(std::string(l.text[c.index]), c.text);
    EXPECT_EQ(ChoiceIndexOf(l, c.value), c.index);
  }
}

// A value no entry carries: the page delay shows its first entry, the other lists none, and
// the copy keeps the value until an entry is chosen.
TEST(WaveLists, UnlistedValuesAreKept) {
  ViewerSettings s;
  SettingsDefaults(&s);
  // None of the three values is in its list: 7 lies between the delays 6 and 8, 25 is no epoch
  // length on offer, and heights near 222 go in steps of 5.
  s.intervalTime = 7;
  s.epochTime = 25;
  s.crtHeight = 222;
  WaveDrawCopy c;
  TakeWaveDraw(s, 1, true, &c);
  EXPECT_EQ(WaveListInitialIndex(WaveList::PageDelay, Built(WaveList::PageDelay), c.intervalTime), 0);
  EXPECT_EQ(WaveListInitialIndex(WaveList::EpochTime, Built(WaveList::EpochTime), c.epochTime), -1);
  EXPECT_EQ(WaveListInitialIndex(WaveList::CrtHeight, Built(WaveList::CrtHeight), c.crtHeight), -1);
  // Index -1 stands for no selection. The answer is true because the control is known, yet the
  // stored 7 stays as it was.
  EXPECT_TRUE(WaveDrawChoose(&c, kPageDelayCombo, -1));
  ViewerSettings out = s;
  CommitWaveDraw(c, &out);
  EXPECT_EQ(out.intervalTime, 7);
  EXPECT_EQ(out.epochTime, 25);
  EXPECT_EQ(out.crtHeight, 222);
  // Real entries replace the kept values: delay index 2 holds 4 (0.4) and epoch index 3 holds 30.
  EXPECT_TRUE(WaveDrawChoose(&c, kPageDelayCombo, 2));
  EXPECT_TRUE(WaveDrawChoose(&c, kEpochTimeCombo, 3));
  CommitWaveDraw(c, &out);
  EXPECT_EQ(out.intervalTime, 4);
  EXPECT_EQ(out.epochTime, 30);
}

TEST(WaveDrawCopy, ChecksRadiosAndTypeLists) {
  ViewerSettings s;
  SettingsDefaults(&s);
  // 3 sets both mark bits, 1 for the line and 2 for the label, so that each box can be seen to
  // clear only its own.
  s.showMarkMode = 3;
  s.gestureSw = 1;
  WaveDrawCopy c;
  TakeWaveDraw(s, 0, false, &c);
  EXPECT_EQ(c.gestureSw, 0) << "hidden, the gesture switch reads as 0";
  TakeWaveDraw(s, 0, true, &c);
  EXPECT_EQ(c.gestureSw, 1);
  // Unchecking "Event Mark" keeps the mark bits; the bit boxes set and clear their own bit.
  EXPECT_TRUE(WaveDrawCheck(&c, kMarkBox, false));
  EXPECT_EQ(c.showMark, 0);
  EXPECT_EQ(c.showMarkMode, 3);
  EXPECT_TRUE(WaveDrawCheck(&c, kMarkLineBox, false));
  EXPECT_EQ(c.showMarkMode, 2);
  EXPECT_TRUE(WaveDrawCheck(&c, kMarkLabelBox, false));
  EXPECT_EQ(c.showMarkMode, 0);
  EXPECT_TRUE(WaveDrawCheck(&c, kMarkLabelBox, true));
  EXPECT_EQ(c.showMarkMode, 2);
  // The radio buttons have consecutive ids, and the offset from the first one is the value stored.
  EXPECT_TRUE(WaveDrawCheck(&c, kGridRadio0 + 2, true));
  EXPECT_EQ(c.showGrid, 2);
  EXPECT_TRUE(WaveDrawCheck(&c, kGridRadio0, false));
  EXPECT_EQ(c.showGrid, 2) << "a radio button's clearing stores nothing";
  EXPECT_TRUE(WaveDrawCheck(&c, kSamePaperBox, true));
  EXPECT_EQ(c.fitPaperWidth, 1);
  EXPECT_FALSE(WaveDrawCheck(&c, 1, true));
  // The two type lists store the entry index.
  EXPECT_TRUE(WaveDrawChoose(&c, kLffTypeCombo, 2));
  EXPECT_TRUE(WaveDrawChoose(&c, kPageTimeTypeCombo, 1));
  // Unlike the type lists, this one stores the entry's value: index 50 gives 500.
  EXPECT_TRUE(WaveDrawChoose(&c, kCrtWidthCombo, 50));
  EXPECT_FALSE(WaveDrawChoose(&c, kMarkBox, 0));
  ViewerSettings out = s;
  EXPECT_EQ(CommitWaveDraw(c, &out), 2);
  EXPECT_EQ(out.pageTimeMode, 1);
  EXPECT_EQ(out.crtWidth, 500);
  EXPECT_EQ(out.fitPaperWidth, 1);
  EXPECT_EQ(out.showGrid, 2);
  EXPECT_EQ(out.showMarkMode, 2);
}

// List order differs from code order; Event and MARK offer only OFF and AD(Pos).
TEST(PolarityLists, ListOrderAndCodes) {
  // Position in this array is the list index and the element is the stored code, so code 6 sits at
  // index 4 and code 3 only at index 5.
  const int16_t listCodes[] = {0, 1, 2, 5, 6, 3, 4};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(PolarityCodeAt(4, i, -1), listCodes[i]);
    EXPECT_EQ(PolarityIndexOf(4, listCodes[i]), i);
  }
  EXPECT_EQ(PolarityIndexOf(4, 6), 4) << "\"1/1000(Neg)\" is the fifth entry";
  const int16_t* codes;
  const char* const* texts;
  ASSERT_EQ(PolarityListFor(4, &codes, &texts), 7);
  EXPECT_STREQ(texts[4], "1/1000(Neg)");
  ASSERT_EQ(PolarityListFor(1, &codes, &texts), 2);
  EXPECT_STREQ(texts[1], "  AD(Pos)");
  EXPECT_EQ(PolarityIndexOf(2, 3), 1);
  EXPECT_EQ(PolarityIndexOf(2, 1), -1) << "MARK has no physical form";
  EXPECT_EQ(PolarityIndexOf(4, 9), -1);
  // The third argument comes back when the index is outside the list: -1 gives 9, and index 2 of a
  // two-entry list gives 4.
  EXPECT_EQ(PolarityCodeAt(4, -1, 9), 9);
  EXPECT_EQ(PolarityCodeAt(1, 2, 4), 4);
  const PolarityRow* rows = PolarityRows();
  EXPECT_EQ(rows[6].type, 20);
  EXPECT_EQ(rows[6].id, 1456);
  EXPECT_EQ(rows[15].type, 2);
}

TEST(PolarityCopy, ChosenEntryStoresItsCode) {
  ViewerSettings s;
  SettingsDefaults(&s);
  s.polarity[13] = 9;  // not in any list
  PolarityCopy c;
  TakePolarity(s, &c);
  c.polarity[4] = PolarityCodeAt(4, 4, c.polarity[4]);
  // With no selection the current code is passed through, so the unlisted 9 survives the commit.
  c.polarity[13] = PolarityCodeAt(13, -1, c.polarity[13]);
  CommitPolarity(c, &s);
  EXPECT_EQ(s.polarity[4], 6);
  EXPECT_EQ(s.polarity[13], 9);
}

}  // namespace
}  // namespace somnara
