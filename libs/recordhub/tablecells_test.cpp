// The table windows' cells, places and edit parsing, without a window.
#include "tablecells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace recordhub {
namespace {

Channel TestChannel() {
  Channel ch{};
  ch.rate = 200;
  ch.sensitivity = 10000;
  ch.show = 1;
  std::strcpy(ch.label, "C3-A2");
  std::strcpy(ch.unit, "uV");
  return ch;
}

struct CellCase {
  const char* name;
  bool df, tc;
  int32_t mains;
  int column;
  void (*set)(Channel&);
  const char* text;
  CellFill fill;
  CellInk ink;
};

TEST(ChannelTableCells, FormatsFillsAndWarnings) {
  const CellCase cases[] = {
      {"display LFF 15", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 15; }, "0.015", CellFill::kEditable, CellInk::kNormal},
      {"display LFF 300", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 300; }, "0.300", CellFill::kEditable, CellInk::kNormal},
      {"display LFF 1500", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 1500; }, "1.50 ", CellFill::kEditable, CellInk::kNormal},
      {"display LFF 10000", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 10000; }, "10.0 ", CellFill::kEditable, CellInk::kNormal},
      {"display LFF off", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 0; }, "OFF", CellFill::kEditable, CellInk::kNormal},
      {"display LFF not above recorded", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 300; c.recLFF = 300; }, "0.300", CellFill::kEditable, CellInk::kWarning},
      {"display LFF at half the rate", true, false, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 100000; }, "100.0 ", CellFill::kEditable, CellInk::kWarning},
      {"display TC of 0.03 Hz", true, true, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 30; }, "5.0 ", CellFill::kEditable, CellInk::kNormal},
      {"display TC of 0.5 Hz", true, true, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 500; }, "0.32", CellFill::kEditable, CellInk::kNormal},
      {"display TC of 50 Hz", true, true, 50, kColLowCut, [](Channel& c) { c.dispLowCut = 50000; }, "0.003", CellFill::kEditable, CellInk::kNormal},
      {"recorded TC 5500", false, true, 50, kColLowCut, [](Channel& c) { c.recTC = 5500; }, "5.0 ", CellFill::kReadOnly, CellInk::kNormal},
      {"recorded TC 300", false, true, 50, kColLowCut, [](Channel& c) { c.recTC = 300; }, "0.30", CellFill::kReadOnly, CellInk::kNormal},
      {"recorded LFF 500", false, false, 50, kColLowCut, [](Channel& c) { c.recLFF = 500; }, "0.5 ", CellFill::kReadOnly, CellInk::kNormal},
      {"recorded LFF 530", false, false, 50, kColLowCut, [](Channel& c) { c.recLFF = 530; }, "0.53", CellFill::kReadOnly, CellInk::kNormal},
      {"recorded LFF off", false, false, 50, kColLowCut, [](Channel& c) { c.recLFF = 0; }, "OFF", CellFill::kReadOnly, CellInk::kNormal},
      {"display HFF 35000", true, false, 50, kColHighCut, [](Channel& c) { c.dispHighCut = 35000; }, "35", CellFill::kEditable, CellInk::kNormal},
      {"display HFF 1500", true, false, 50, kColHighCut, [](Channel& c) { c.dispHighCut = 1500; }, "1.5", CellFill::kEditable, CellInk::kNormal},
      {"display HFF at the recorded HFF", true, false, 50, kColHighCut, [](Channel& c) { c.dispHighCut = 60000; c.recHFF = 60; }, "60", CellFill::kEditable, CellInk::kWarning},
      {"display HFF below the recorded HFF", true, false, 50, kColHighCut, [](Channel& c) { c.dispHighCut = 59000; c.recHFF = 60; }, "59", CellFill::kEditable, CellInk::kNormal},
      {"display HFF at half the rate", true, false, 50, kColHighCut, [](Channel& c) { c.dispHighCut = 100000; }, "100", CellFill::kEditable, CellInk::kWarning},
      {"recorded HFF", false, false, 50, kColHighCut, [](Channel& c) { c.recHFF = 120; }, "120", CellFill::kReadOnly, CellInk::kNormal},
      {"notch on", true, false, 50, kColNotch, [](Channel& c) { c.dispNotch = 1; }, "ON", CellFill::kEditable, CellInk::kNormal},
      {"notch at 100 Hz or less", true, false, 50, kColNotch, [](Channel& c) { c.dispNotch = 1; c.rate = 100; }, "ON", CellFill::kReadOnly, CellInk::kInactive},
      {"notch without mains", true, false, 0, kColNotch, [](Channel& c) { c.dispNotch = 1; }, "ON", CellFill::kReadOnly, CellInk::kInactive},
      {"notch off without mains", true, false, 0, kColNotch, [](Channel& c) { c.dispNotch = 0; }, "OFF", CellFill::kReadOnly, CellInk::kNormal},
      {"notch at half the rate", true, false, 60, kColNotch, [](Channel& c) { c.dispNotch = 1; c.rate = 120; }, "ON", CellFill::kEditable, CellInk::kWarning},
      {"recorded notch", false, false, 50, kColNotch, [](Channel& c) { c.recNotch = 1; }, "ON", CellFill::kReadOnly, CellInk::kNormal},
      {"sensitivity 10", true, false, 50, kColSens, [](Channel& c) { c.sensitivity = 10000; }, "10", CellFill::kEditable, CellInk::kNormal},
      {"sensitivity 1.5", true, false, 50, kColSens, [](Channel& c) { c.sensitivity = 1500; }, " 1.5", CellFill::kEditable, CellInk::kNormal},
      {"sensitivity 0.5", true, false, 50, kColSens, [](Channel& c) { c.sensitivity = 500; }, " 0.5", CellFill::kEditable, CellInk::kNormal},
      {"show of a delayed channel", true, false, 50, kColShow, [](Channel& c) { c.delay = 40; }, "ON", CellFill::kDelayed, CellInk::kNormal},
      {"hidden channel", true, false, 50, kColShow, [](Channel& c) { c.show = 0; }, "OFF", CellFill::kEditable, CellInk::kNormal},
      {"no colour", true, false, 50, kColColor, [](Channel& c) { c.colour = 0; }, "--", CellFill::kEditable, CellInk::kNormal},
      {"colour 7", true, false, 50, kColColor, [](Channel& c) { c.colour = 7; }, "7", CellFill::kEditable, CellInk::kNormal},
      {"reversed", true, false, 50, kColPolarity, [](Channel& c) { c.polarity = -1; }, "-", CellFill::kEditable, CellInk::kNormal},
      {"label", true, false, 50, kColLabel, [](Channel&) {}, "C3-A2", CellFill::kEditable, CellInk::kNormal},
      {"unit", true, false, 50, kColUnit, [](Channel&) {}, "uV", CellFill::kEditable, CellInk::kNormal},
  };
  for (const CellCase& k : cases) {
    SCOPED_TRACE(k.name);
    auto ch = std::make_unique<Channel>(TestChannel());
    k.set(*ch);
    ChannelTableLook look;
    look.digitalFilter = k.df;
    look.showTC = k.tc;
    look.mains = k.mains;
    const Cell c = ChannelCell(look, *ch, k.column, "EEG");
    EXPECT_EQ(c.text, k.text);
    EXPECT_EQ(c.fill, k.fill);
    EXPECT_EQ(c.ink, k.ink);
  }
}

TEST(ChannelTableCells, SignalCellShowsTheTypeName) {
  auto ch = std::make_unique<Channel>(TestChannel());
  EXPECT_EQ(ChannelCell({}, *ch, kColSignal, "EOG").text, "EOG");
  EXPECT_EQ(ChannelCell({}, *ch, kColSignal, nullptr).text, "");
}

TEST(ChannelTableCells, HeadersFollowTheFilterAndTimeConstantViews) {
  ChannelTableLook look;
  EXPECT_STREQ(ChannelColumnHeader(look, kColLowCut), "LFF");
  EXPECT_STREQ(ChannelColumnHeader(look, kColNotch), "Notch");
  look.showTC = true;
  EXPECT_STREQ(ChannelColumnHeader(look, kColLowCut), "TC");
  look.digitalFilter = true;
  EXPECT_STREQ(ChannelColumnHeader(look, kColLowCut), "D.TC");
  EXPECT_STREQ(ChannelColumnHeader(look, kColHighCut), "D.HFF");
  look.showTC = false;
  EXPECT_STREQ(ChannelColumnHeader(look, kColLowCut), "D.LFF");
  EXPECT_STREQ(ChannelColumnHeader(look, 0), "Ch");
}

TEST(ChannelTableGeometry, SlotsShareTheWidthRightOfTheLabel) {
  ChannelTableLook look;
  const int32_t L = 2, R = 2 + 165 + 500;  // W = 500 over 5 slots
  EXPECT_EQ(ChannelColumnSpan(look, 0, L, R).left, 2);
  EXPECT_EQ(ChannelColumnSpan(look, kColShow, L, R).left, 32);
  EXPECT_EQ(ChannelColumnSpan(look, kColLabel, L, R).right, 166);
  for (int k = 0; k < 5; ++k) {
    const Span s = ChannelColumnSpan(look, kColSignal + k, L, R);
    EXPECT_EQ(s.left, L + 165 + k * 100);
    EXPECT_EQ(s.right, L + 164 + (k + 1) * 100);
  }
  EXPECT_FALSE(ChannelColumnSpan(look, kColColor, L, R).shown());
  // The last slot ends inside the inset rectangle.
  EXPECT_LE(ChannelColumnSpan(look, kColNotch, L, R).right, R);
  look.color = look.unit = true;  // 7 slots; Unit takes the one after Color
  EXPECT_EQ(ChannelColumnSpan(look, kColColor, L, R).left, L + 165 + 5 * 500 / 7);
  EXPECT_EQ(ChannelColumnSpan(look, kColUnit, L, R).left, L + 165 + 6 * 500 / 7);
  EXPECT_FALSE(ChannelColumnSpan(look, kColPolarity, L, R).shown());
}

TEST(ChannelTableGeometry, ClicksFindTheirColumn) {
  ChannelTableLook look;
  const int32_t L = 0, R = 665;
  struct Hit { bool df; int32_t mains; int32_t x; int column; } hits[] = {
      {true, 50, 10, 0},           {true, 50, 30, kColShow},   {true, 50, 74, 0},
      {true, 50, 75, kColLabel},   {true, 50, 165, kColSignal}, {true, 50, 265, kColSens},
      {true, 50, 264, kColSignal}, {true, 50, 365, kColLowCut}, {true, 50, 565, kColNotch},
      {false, 50, 365, 0},         {false, 50, 465, 0},        {false, 50, 565, 0},
      {true, 0, 565, 0},           {true, 50, 700, 0},
  };
  for (const Hit& h : hits) {
    look.digitalFilter = h.df;
    look.mains = h.mains;
    EXPECT_EQ(ChannelColumnAt(look, h.x, L, R), h.column) << "x " << h.x;
  }
}

TEST(TableRows, RowsPerPageNeverDividesByZero) {
  EXPECT_EQ(RowsPerPage(200, 2, 20), 9);
  EXPECT_EQ(RowsPerPage(10, 2, 20), 1);
  EXPECT_EQ(RowsPerPage(200, 2, 0), 1);
  RowGeometry g{0, 0, 0, 0};  // before any size is known
  EXPECT_EQ(g.RowTop(1), 0);
  g = {2, 202, 20, 3};  // three rows stretched over 180 pixels
  EXPECT_EQ(g.RowTop(0), 22);
  EXPECT_EQ(g.RowTop(1), 82);
  EXPECT_EQ(g.RowBottom(2), 201);
}

TEST(CalTableEdits, NumbersParseByTheirColumnRules) {
  struct P { const char* text; int32_t integer; int32_t sens; } cases[] = {
      {"010", 8, 10000},   {"0x20", 32, 0},          {"12.5", 12, 12500},     {"abc", 0, 0},
      {"", 0, 0},          {"-7", -7, -7000},        {"99999999999", INT32_MAX, INT32_MAX},
      {"-99999999999", INT32_MIN, INT32_MIN},        {" 42", 42, 42000},     {"0X1f", 31, 0},
  };
  for (const P& p : cases) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(ParseCalInteger(p.text), p.integer);
    EXPECT_EQ(ParseCalSensitivity(p.text), p.sens);
  }
}

TEST(TableScrolling, BarCodesAndWheelStopAtBothEnds) {
  struct Bar { int code; int32_t thumb, first, max, to; } bars[] = {
      {kScrollLineUp, 0, 0, 10, -1},        {kScrollLineUp, 0, 4, 10, 3},        {kScrollPageUp, 0, 4, 10, 3},
      {kScrollLineDown, 0, 10, 10, -1},     {kScrollPageDown, 0, 9, 10, 10},     {kScrollThumbPosition, 7, 0, 10, 7},
      {kScrollThumbPosition, 70, 0, 10, 10}, {kScrollThumbPosition, -3, 5, 10, 0}, {kScrollThumbTrack, 7, 0, 10, -1},
      {8, 0, 3, 10, -1},
  };
  for (const Bar& b : bars) EXPECT_EQ(ScrollBarTarget(b.code, b.thumb, b.first, b.max), b.to) << b.code << " " << b.first;
  struct Wheel { int32_t delta, first, max, to; } wheels[] = {
      {0, 3, 10, -1}, {120, 3, 10, 2}, {360, 3, 10, 0}, {119, 3, 10, 3}, {-120, 3, 10, 4}, {-240, 9, 10, -1}, {-1200, 0, 10, 10},
  };
  for (const Wheel& w : wheels) EXPECT_EQ(WheelTarget(w.delta, w.first, w.max), w.to) << w.delta;
}

}  // namespace
}  // namespace recordhub
