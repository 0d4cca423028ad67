// The window's decisions as tables: value items, layout, index fields, trend rates, result
// names, the code step, the scroll bar and the end text's seconds.
#include "plugins/airscan/window/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "plugin.h"

namespace airscan_plug {
namespace {

// Checks the plug-in window's decisions without opening a window. Tests that need state build
// their own RespAnalyInfo on the heap, set fields or send items through SetValueItem, then compare
// the answered effect, text or box with the record itself. Nothing is shared between tests, but
// steps within one test build on each other: a sample rate, a role or a view length set earlier
// decides what later calls answer. The remaining tests pass plain numbers and paths to functions
// that need no record.
std::unique_ptr<RespAnalyInfo> Fresh() { return std::make_unique<RespAnalyInfo>(); }

TEST(AirscanItems, TheChannelCountIsHeldTo128) {
  auto r = Fresh();
  // An out-of-range count is replaced rather than refused: -1 and 500 both end as 128, while 0 is
  // a valid count and stays.
  for (auto [sent, kept] : {std::pair{-1, 128}, {500, 128}, {128, 128}, {0, 0}, {48, 48}}) {
    SetValueItem(*r, OPTI_CHANNELS, 0, sent);
    EXPECT_EQ(r->engine.channelCount, kept) << sent;
  }
}

TEST(AirscanItems, EpochOffsetAndTrendViewComeBackInSeconds) {
  auto r = Fresh();
  // The offset is kept in sample points but exchanged in seconds, so it depends on the rate: 6000
  // points at 200 per second read back as 30, and 15 s sent are stored as 3000.
  r->epochOffsetPoints = 6000;
  EXPECT_EQ(GetValueItem(*r, OPTI_EPOCHOFFSET, 0), 0) << "no rate yet: never divided by";
  SetValueItem(*r, OPTI_SAMPLERATE, 0, 200);
  EXPECT_EQ(GetValueItem(*r, OPTI_EPOCHOFFSET, 0), 30);
  EXPECT_EQ(SetValueItem(*r, OPTI_EPOCHOFFSET, 0, 15), SetEffect::EpochOffsetToHypno);
  EXPECT_EQ(r->epochOffsetPoints, 3000);
  // The span is sent in seconds and kept in whole minutes, so the remainder is lost: 3599 / 60
  // gives 59, which reads back as 59 * 60 = 3540.
  EXPECT_EQ(SetValueItem(*r, OPTI_VIEWSPAN, 0, 3599), SetEffect::TrendViewChanged);
  EXPECT_EQ(r->graphViewTime, 59);
  EXPECT_EQ(GetValueItem(*r, OPTI_VIEWSPAN, 0), 3540);
}

TEST(AirscanItems, IndexedItemsOutsideTheirBoundsChangeNothing) {
  auto r = Fresh();
  // None is also the answer for an item that was stored and needs no follow-up, so only reading
  // the value back tells a stored item from a refused one.
  EXPECT_EQ(SetValueItem(*r, OPTI_CHRATE, 127, 256), SetEffect::None);
  EXPECT_EQ(GetValueItem(*r, OPTI_CHRATE, 127), 256);
  SetValueItem(*r, OPTI_CHRATE, 128, 99);
  EXPECT_EQ(GetValueItem(*r, OPTI_CHRATE, 128), 0);
  EXPECT_EQ(SetValueItem(*r, OPTI_RECSTART, 8, 1), SetEffect::None);
  EXPECT_EQ(SetValueItem(*r, OPTI_RECSTART, 7, 1), SetEffect::RecStartToHypno);
  EXPECT_EQ(SetValueItem(*r, OPTI_CHLEVELS, 500, 3), SetEffect::None);
  EXPECT_EQ(r->engine.roleChannel[airscan::ROLE_POSITION], -1);
  // Index 1000 is no channel number, yet it is accepted and answers ChannelsRematched, whereas 500
  // is refused as out of bounds.
  EXPECT_EQ(SetValueItem(*r, OPTI_CHLEVELS, 1000, 0), SetEffect::ChannelsRematched);
  // A level count above 0 gives the channel the position role, which was still -1 before this
  // call.
  EXPECT_EQ(SetValueItem(*r, OPTI_CHLEVELS, 5, 4), SetEffect::None);
  EXPECT_EQ(r->engine.roleChannel[airscan::ROLE_POSITION], 5);
  EXPECT_EQ(r->engine.channels[5].levelCount, 4);
  // The viewer names every channel after the level channel too, with 0 bands.
  EXPECT_EQ(SetValueItem(*r, OPTI_CHLEVELS, 6, 0), SetEffect::None);
  EXPECT_EQ(r->engine.roleChannel[airscan::ROLE_POSITION], 5) << "a channel without levels is not the position";
  EXPECT_EQ(r->engine.channels[6].levelCount, 0);
  // The level is added to the item number and the channel travels in the index: this is level 7 of
  // channel 5. It is stored although that channel has only 4 levels.
  SetValueItem(*r, OPTI_LEVELCENTER + 7, 5, 70);
  SetValueItem(*r, OPTI_LEVELWIDTH + 2, 5, 9);
  EXPECT_EQ(r->engine.channels[5].levelCenter[7], 70);
  EXPECT_EQ(r->engine.channels[5].levelWidth[2], 9);
  EXPECT_EQ(SetValueItem(*r, OPTI_DATAKIND, 0, 2), SetEffect::None) << "no recording open";
  r->recordState = 1;
  EXPECT_EQ(SetValueItem(*r, OPTI_DATAKIND, 0, 2), SetEffect::DataKindStatus);
}

TEST(AirscanItems, TextsStayInsideTheirFields) {
  auto r = Fresh();
  const std::string longLabel(300, 'x');
  // A label that is too long is cut to leave room for the terminator and still counts as stored;
  // only a channel out of range answers false.
  EXPECT_TRUE(SetChannelText(*r, OPTT_CHLABEL, 3, longLabel.c_str()));
  EXPECT_EQ(std::strlen(r->engine.channels[3].label), size_t(kLabelSize - 1));
  EXPECT_FALSE(SetChannelText(*r, OPTT_CHLABEL, 128, "x"));
  char out[OPT_GETTEXT_SIZE];
  std::memset(out, 'z', sizeof out);
  EXPECT_EQ(GetChannelText(*r, OPTT_CHLABEL, 3, out, sizeof out), kLabelSize - 1);
  // An unknown item must also empty the buffer, which still holds the label from the call before.
  EXPECT_EQ(GetChannelText(*r, 99, 3, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  // The last byte is left at zero, so the source text stays terminated.
  std::memset(r->statusText, 'q', sizeof r->statusText - 1);
  char small[8];
  // The answer is the number of bytes copied, not the length of the full text: 8 bytes hold 7
  // characters and the terminator.
  EXPECT_EQ(CopyStatusText(*r, small, sizeof small), 7);
  EXPECT_EQ(small[7], 0);
}

TEST(AirscanIndexFields, LabelsColoursAndTexts) {
  EXPECT_STREQ(IndexLabel(0), "BMI ");
  EXPECT_STREQ(IndexLabel(4), "SDI3 ");
  EXPECT_STREQ(IndexLabel(5), "SDI4 ");
  EXPECT_STREQ(IndexLabel(9), "- ");
  struct Case {
    int mode;
    double v;
    const char* text;
    IndexColour colour;
  };
  // The cases sit on the colour limits. Mode 1 turns blue at exactly 5 and red at exactly 20; mode
  // 2 is black at 0 and already blue at 0.5. A negative value and a mode above 3 both give an
  // empty black field.
  const Case cases[] = {{1, 4.99, "4.99 ", IndexColour::Black}, {1, 5.0, "5.00 ", IndexColour::Blue},
                        {1, 20.0, "20.00 ", IndexColour::Red},  {3, 19.99, "19.99 ", IndexColour::Blue},
                        {2, 0.0, "0.00 ", IndexColour::Black},  {2, 0.5, "0.50 ", IndexColour::Blue},
                        {1, -1.0, "", IndexColour::Black},      {4, 7.0, "", IndexColour::Black}};
  for (const Case& c : cases) {
    const IndexField f = IndexValueField(c.mode, c.v);
    EXPECT_EQ(f.text, c.text) << c.mode << " " << c.v;
    EXPECT_EQ(f.colour, c.colour) << c.mode << " " << c.v;
  }
  // 170.0 cm and 70 kg: 70 / (1.70 * 1.70) = 24.22. At 160.0 cm the same weight gives 27.34, which
  // is red.
  const IndexField bmi = BmiField(1700, 70000);
  EXPECT_EQ(bmi.text, "24.22 ");
  EXPECT_EQ(bmi.colour, IndexColour::Blue);
  EXPECT_EQ(BmiField(1600, 70000).colour, IndexColour::Red);
  // Implausible sizes give no text instead of an absurd figure: here a height of 4 cm, below a
  // weight just under 3 kg.
  EXPECT_EQ(BmiField(40, 70000).text, "");
  EXPECT_EQ(BmiField(1700, 2999).text, "");
}

TEST(AirscanLayout, TheSplitterFollowsTrendHeightAndTheScrollBarSitsAboveIt) {
  auto r = Fresh();
  r->trendHeight = 50;
  r->lineHeight = 16;
  const PanelLayout l = LayoutPanel(*r, 800, 400, 100, 1024);
  EXPECT_TRUE(l.splitter.shown);
  EXPECT_EQ(l.splitter.y, 202);
  EXPECT_EQ(l.scroll.y, 201 - 16);
  // The splitter's travel is 20 to 80 per cent of the client height, here 80 to 320 of 400.
  EXPECT_EQ(l.splitMin, 80);
  EXPECT_EQ(l.splitMax, 320);
  EXPECT_EQ(l.chPanel.x, 800 - 2 - 100);
  EXPECT_EQ(l.respGraph.y, 21) << "below the index strip";
  EXPECT_EQ(l.buttons[0].y, 400 - 20);
  // The six buttons share the width less 2 pixels; multiplying before dividing keeps the rounding
  // from adding up: 5 * 798 / 6 + 1 = 666.
  EXPECT_EQ(l.buttons[5].x, 5 * 798 / 6 + 1);
  EXPECT_TRUE(l.plmGraph.shown);
}

TEST(AirscanLayout, ALowWindowWithAutoLogHideGivesTheGraphsTheWholeHeight) {
  auto r = Fresh();
  r->autoLogHideSw = 1;
  r->lineHeight = 16;
  const PanelLayout low = LayoutPanel(*r, 800, 150, 0, 1024);  // below 1024 / 4
  EXPECT_FALSE(low.splitter.shown);
  EXPECT_FALSE(low.log.shown);
  // With the table hidden, the scroll bar stands directly above the button row: 150 less a
  // 16-pixel line, the 20-pixel buttons and 1 is 113.
  EXPECT_EQ(low.scroll.y, 150 - 16 - 20 - 1);
  r->showIndex = 0;
  const PanelLayout bare = LayoutPanel(*r, 800, 150, 0, 1024);
  EXPECT_FALSE(bare.labels[0].shown);
  EXPECT_EQ(bare.respGraph.y, 1);
  EXPECT_EQ(bare.respGraph.cy, (150 - 16 - 20 - 1) / 2 - 1);
  r->readOnly = 1;
  // 300 is above a quarter of the screen height (256), so this layout is not the low one. ReadOnly
  // alone hides the channel panel, despite its width of 120, and the calibration and analysis
  // buttons.
  const PanelLayout reader = LayoutPanel(*r, 800, 300, 120, 1024);
  EXPECT_TRUE(reader.setupRelabelled);
  EXPECT_FALSE(reader.buttons[1].shown);
  EXPECT_FALSE(reader.buttons[2].shown);
  EXPECT_FALSE(reader.chPanel.shown);
}

// The lowest height the panel lays its children out at: each trend graph keeps five lines and
// the event table its header and three rows at the splitter's share; shifted, the layout moves
// up as a whole; a low window that hides the table has no minimum.
TEST(AirscanLayout, TheMinimumHeightKeepsTheGraphsAndTheTableWhole) {
  auto r = Fresh();
  struct Case {
    int share, line;
    bool plm, index;
  } const cases[] = {{70, 18, true, true}, {70, 22, true, true}, {50, 18, true, false},
                     {30, 18, false, true}, {90, 18, true, true}, {10, 18, true, true}};
  for (const Case& c : cases) {
    r->trendHeight = c.share, r->lineHeight = c.line, r->showPLMsTrend = c.plm, r->showIndex = c.index;
    const std::string at = std::to_string(c.share) + "% " + std::to_string(c.line) + " px";
    const int need = PanelMinHeight(*r, 300, 1024);
    ASSERT_GT(need, 0) << at;
    const PanelLayout l = LayoutPanel(*r, 800, need, 100, 1024);
    ASSERT_TRUE(l.logShown) << at;
    if (c.share >= 30 && c.share <= 70) {
      EXPECT_GE(l.respGraph.cy, 5 * c.line) << at;
      if (c.plm) {
        EXPECT_GE(l.plmGraph.cy, 5 * c.line) << at;
      }
      EXPECT_GE(l.log.cy, 4 * c.line) << at << ": the table's header and three rows";
    }
    EXPECT_EQ(l.buttons[0].y + l.buttons[0].cy, need) << at;
    PanelLayout shifted = l;
    ShiftPanel(shifted, 40);
    EXPECT_EQ(shifted.buttons[5].y, l.buttons[5].y - 40) << at;
    EXPECT_EQ(shifted.log.y, l.log.y - 40) << at;
    // The splitter's limits have to move with the boxes, or they would no longer match the shifted
    // splitter.
    EXPECT_EQ(shifted.splitMax, l.splitMax - 40) << at;
  }
  r->trendHeight = 70, r->lineHeight = 18, r->showPLMsTrend = 1, r->showIndex = 1;
  EXPECT_LT(PanelMinHeight(*r, 409, 1024), 409) << "the factory pane does not scroll";
  r->autoLogHideSw = 1;
  EXPECT_EQ(PanelMinHeight(*r, 200, 1024), 0) << "the table hidden: the graphs take the height";
  EXPECT_GT(PanelMinHeight(*r, 300, 1024), 300);
}

TEST(AirscanLayout, ASplitterDropIsAShareOfTheClientHeight) {
  EXPECT_EQ(TrendHeightFromDrop(0, 400, 70), 0);
  // The share is cut, not rounded: 399 * 100 / 400 gives 99. The drop is not held to the
  // splitter's limits here, as the 0 above shows.
  EXPECT_EQ(TrendHeightFromDrop(399, 400, 70), 99);
  EXPECT_EQ(TrendHeightFromDrop(50, 0, 70), 70) << "a client without height is never divided by";
}

TEST(AirscanTrendView, ScrollingStaysInsideTheNight) {
  auto r = Fresh();
  // The view length is in minutes and the night in seconds, so 60 covers exactly 3600. At that
  // length the bar is already enabled, but ScrollTo still refuses.
  r->graphViewTime = 60;
  r->totalSeconds = 3600;
  EXPECT_TRUE(TrendScroll(*r).enabled);
  EXPECT_FALSE(ScrollTo(*r, 500)) << "the view shows the whole night";
  r->totalSeconds = 7200;
  ASSERT_TRUE(ScrollTo(*r, 1000));
  // The far end starts the view at 7200 - 3600 + 1, and TrendScroll maps that second back to 1000.
  EXPECT_EQ(r->graphViewStart, 3601);
  EXPECT_EQ(TrendScroll(*r).position, 1000);
  ScrollMove m = ScrollCode(0, 0, 0);
  EXPECT_EQ(m.position, 0);
  EXPECT_TRUE(m.apply);
  // Code 3 is SB_PAGERIGHT; the step from 990 is stopped at the bar's end.
  m = ScrollCode(3, 0, 990);
  EXPECT_EQ(m.position, 1000);
  // Code 5 is SB_THUMBTRACK: the bar follows the thumb while the view stays.
  m = ScrollCode(5, 400, 10);
  EXPECT_FALSE(m.apply);
  EXPECT_TRUE(m.moveBar);
  r->totalSeconds = 10;
  EXPECT_FALSE(TrendScroll(*r).enabled);
}

TEST(AirscanResults, NamesPerScoreSetCutOnlyTheFileNamesExtension) {
  ResultNames n;
  ASSERT_TRUE(ResultNamesOf("C:\\DATA\\NIGHT1.DAT", 0, &n));
  EXPECT_EQ(n.rsp, "C:\\DATA\\NIGHT1.RSP");
  EXPECT_EQ(n.rtd, "C:\\DATA\\NIGHT1.RTD");
  EXPECT_EQ(n.pes, "C:\\DATA\\NIGHT1.PES");
  EXPECT_EQ(n.csv, "C:\\DATA\\NIGHT1.CSV");
  EXPECT_EQ(n.sao2, "C:\\DATA\\NIGHT1_SAO2.CSV");
  // Score sets count from 0 but the suffix is the set plus one, and set 0 has none: set 2 writes
  // .RSP3.
  ASSERT_TRUE(ResultNamesOf("C:\\DATA\\NIGHT1.DAT", 2, &n));
  EXPECT_EQ(n.rsp, "C:\\DATA\\NIGHT1.RSP3");
  EXPECT_EQ(n.sao2, "C:\\DATA\\NIGHT1_SAO2.CSV3");
  EXPECT_EQ(ScoreFileName(n.base, 3), "C:\\DATA\\NIGHT1.RSP4");
  // A dot in a folder name belongs to the folder: a file name without one builds no names.
  EXPECT_FALSE(ResultNamesOf("C:\\STUDY.2026\\NIGHT1", 0, &n));
  ASSERT_TRUE(ResultNamesOf("C:\\STUDY.2026\\NIGHT1.DAT", 0, &n));
  EXPECT_EQ(n.rsp, "C:\\STUDY.2026\\NIGHT1.RSP");
  EXPECT_FALSE(ResultNamesOf("A.B", 0, &n));
  EXPECT_FALSE(ResultNamesOf("C:\\DATA\\NIGHT1.DAT", 16, &n));
  // The path itself has 259 characters and would fit with its terminator, but the base of 255 plus
  // "_SAO2.CSV" makes 264.
  const std::string deep = "C:\\" + std::string(250, 'd') + "\\N.DAT";
  EXPECT_FALSE(ResultNamesOf(deep.c_str(), 0, &n)) << "names too long for their fields are refused";
}

TEST(AirscanResults, TheCodeStepOfAnOpen) {
  struct Case {
    int32_t current;
    bool shift;
    int32_t step;
  };
  // Without Shift, 100 stays and any other step here becomes 200; Shift gives the other of the
  // two, so 150 opens at 100.
  for (const Case& c : {Case{200, false, 200}, {200, true, 100}, {150, false, 200}, {150, true, 100},
                        {100, false, 100}, {100, true, 200}})
    EXPECT_EQ(DivTimeFor(c.current, c.shift), c.step) << c.current << " " << c.shift;
}

TEST(AirscanTrend, TheEffortRateFromTheChestRate) {
  // The pairs fit one rule: a rate divisible by 10 gives 10, otherwise one divisible by 5 gives 5,
  // and the rest pass unchanged.
  for (auto [rate, handed] : {std::pair{200, 10}, {25, 5}, {125, 5}, {8, 8}, {256, 256}, {100, 10}, {10, 10}})
    EXPECT_EQ(EffortRate(rate), handed) << rate;
}

TEST(AirscanRun, TheEndTextCountsWholeSecondsPlusOne) {
  EXPECT_EQ(RunSeconds(1000, 1400), 1u);
  EXPECT_EQ(RunSeconds(1000, 60900), 60u);
  // Unsigned subtraction carries over the wrap: the difference is 0x200, or 512 ms, which counts
  // as 0 + 1.
  EXPECT_EQ(RunSeconds(0xFFFFFF00u, 0x00000100u), 1u) << "across the tick count's wrap";
  // The -1 shows that a refused length leaves the output untouched. Epochs count from 0, so second
  // 100 at 30 s falls in epoch 3.
  int32_t epoch = -1;
  EXPECT_FALSE(EpochOfSecond(100, 0, &epoch));
  EXPECT_EQ(epoch, -1);
  ASSERT_TRUE(EpochOfSecond(100, 30, &epoch));
  EXPECT_EQ(epoch, 3);
}

}  // namespace
}  // namespace airscan_plug
