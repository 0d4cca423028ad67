// The logic the controls only show: button machines, paint plans, the editors' key table
// and the placement arithmetic.
#include <gtest/gtest.h>

#include "libs/widgetry/button_machine.h"
#include "libs/widgetry/editor_keys.h"
#include "libs/widgetry/group_layout.h"
#include "libs/widgetry/paint_plan.h"
#include "widgetry.h"

using namespace widgetry;

namespace {

enum Ev { Press, MoveIn, MoveOut, Release };

// The default of -1 stands for no click at all, so a click reported in state 0 stays
// distinguishable. With several clicks, stateAtClick keeps the last one.
struct Outcomes {
  int clicks = 0;
  int stateAtClick = -1;
};

// Drives the custom button machine as the window procedure does.
Outcomes Drive(CustomButtonWords& w, CustomButtonClass cls, std::initializer_list<Ev> evs, bool disabled = false) {
  Outcomes r;
  // Lives outside the loop because the press sets it and the later moves and release depend on it.
  // It plays the part of the per-window flag that is kept apart from the words.
  bool held = false;
  for (Ev e : evs) {
    ButtonOutcome o;
    switch (e) {
      case Press: o = CustomButtonPress(w, held, disabled); break;
      case MoveIn: o = CustomButtonMove(w, held, true); break;
      case MoveOut: o = CustomButtonMove(w, held, false); break;
      case Release: o = CustomButtonRelease(w, held, disabled, cls); break;
    }
    // A notify value of 0 is the click. The state is copied here, before the reset below, because
    // that is what a parent would read while handling the notification.
    if (o.notify == 0) {
      ++r.clicks;
      r.stateAtClick = w.state;
    }
    // Has to come after the copy above: a text push button reports its click in state 1 and only
    // then drops to 0. Resetting first would make both button classes report 0.
    if (o.resetAfterNotify) w.state = 0;
  }
  return r;
}

}  // namespace

// Runs whole mouse sequences and compares the click count, the state seen at the last click and
// the state left behind. The two classes differ for a push click: Text reports 1, Crystal 0, and
// both end at 0. For a toggle the new state remains, so two full clicks on a Crystal toggle end at
// 0 with the second click also seeing 0.
TEST(ButtonMachine, PushAndToggleSequences) {
  struct Case {
    const char* name;
    uint16_t kind;
    CustomButtonClass cls;
    std::initializer_list<Ev> evs;
    int clicks;
    int stateAtClick;
    uint16_t endState;
  };
  const Case cases[] = {
      {"text push click", CWS_PUSH, CustomButtonClass::Text, {Press, MoveIn, Release}, 1, 1, 0},
      {"crystal push click", CWS_PUSH, CustomButtonClass::Crystal, {Press, Release}, 1, 0, 0},
      {"push dragged out", CWS_PUSH, CustomButtonClass::Text, {Press, MoveOut, Release}, 0, -1, 0},
      {"push out and back in", CWS_PUSH, CustomButtonClass::Crystal, {Press, MoveOut, MoveIn, Release}, 1, 0, 0},
      {"toggle once", CWS_TOGGLE, CustomButtonClass::Text, {Press, Release}, 1, 1, 1},
      {"toggle twice", CWS_TOGGLE, CustomButtonClass::Crystal, {Press, Release, Press, Release}, 2, 0, 0},
      {"toggle dragged out", CWS_TOGGLE, CustomButtonClass::Text, {Press, MoveOut, Release}, 0, -1, 0},
      {"inert kind", 2, CustomButtonClass::Text, {Press, Release}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    CustomButtonWords w;
    w.kind = c.kind;
    Outcomes r = Drive(w, c.cls, c.evs);
    EXPECT_EQ(r.clicks, c.clicks) << c.name;
    EXPECT_EQ(r.stateAtClick, c.stateAtClick) << c.name;
    EXPECT_EQ(w.state, c.endState) << c.name;
  }
}

// Covers two separate reasons to ignore a press: the disabled flag, and a state above 1. In the
// second case neither the capture request nor the held flag may be set, or a later release would
// act on a press that never began.
TEST(ButtonMachine, DisabledOrHighStateIgnoresTheMouse) {
  CustomButtonWords w;
  Outcomes r = Drive(w, CustomButtonClass::Text, {Press, Release}, true);
  EXPECT_EQ(r.clicks, 0);
  EXPECT_EQ(w.state, 0);
  w.state = 2;  // BM_SETCHECK can store any value
  bool held = false;
  EXPECT_FALSE(CustomButtonPress(w, held, false).capture);
  EXPECT_FALSE(held);
}

TEST(ButtonMachine, RightPressFollowsTheBorderLowBit) {
  CustomButtonWords w;
  // Only bit 0x0100 of the style decides: 0x0300 contains it and reports, 0x0200 does not. A
  // reported right press also ends the hold, while an unreported one leaves held as it was.
  for (auto [style, reports] : {std::pair{0x0100u, true}, {0x0200u, false}, {0x0300u, true}}) {
    bool held = true;
    ButtonOutcome o = TextButtonRightPress(w, held, false, style);
    EXPECT_EQ(o.notify == CBTNN_RCLICKED, reports) << style;
    EXPECT_EQ(held, !reports) << style;
  }
  bool held = false;
  EXPECT_EQ(TextButtonRightPress(w, held, true, 0x0100).notify, -1);
}

TEST(BmapMachine, KindsOnPressAndRelease) {
  struct Case {
    uint16_t kind, start;
    bool dragOut;
    int clicks;
    uint16_t end;
  };
  // Columns are kind, starting state, drag out, clicks and final state. A click toggle dragged out
  // falls back to its starting 0 without a click. The last row starts a push button in state 2,
  // which ignores the mouse and keeps its 2.
  const Case cases[] = {
      {BMS_PUSH, 0, false, 1, 0},        {BMS_PUSH, 0, true, 0, 0},
      {BMS_TOGGLE, 0, false, 1, 1},      {BMS_TOGGLE, 1, false, 1, 0},
      {BMS_CLICKTOGGLE, 0, false, 1, 1}, {BMS_CLICKTOGGLE, 0, true, 0, 0},
      {BMS_CLICKTOGGLE, 1, false, 1, 0}, {BMS_INERT, 0, false, 0, 0},
      {BMS_PUSH, 2, false, 0, 2},
  };
  for (const Case& c : cases) {
    BmapButtonWords w;
    w.kind = c.kind;
    w.state = c.start;
    bool held = false;
    int clicks = 0;
    BmapButtonPress(w, held);
    if (c.dragOut) BmapButtonMove(w, held, true, false);
    // The pointer counts as inside exactly when it was not dragged out. The final argument turns
    // notification on, so notify is 0 for a click.
    ButtonOutcome o = BmapButtonRelease(w, held, !c.dragOut, true);
    clicks += o.notify == 0;
    EXPECT_EQ(clicks, c.clicks) << c.kind << "/" << c.start << "/" << c.dragOut;
    EXPECT_EQ(w.state, c.end) << c.kind << "/" << c.start << "/" << c.dragOut;
    EXPECT_FALSE(held);
  }
  // Without CWS_NOTIFY nothing is reported.
  BmapButtonWords w;
  bool held = false;
  BmapButtonPress(w, held);
  EXPECT_EQ(BmapButtonRelease(w, held, true, false).notify, -1);
}

// For a click toggle the low bit is the check and the next bit the disabled look, so disabling
// turns 0 into 2 and 1 into 3, and enabling turns 3 back into 1. Checking touches the low bit
// alone: 2 becomes 3 and 3 becomes 2. A push button keeps its state when disabled, and an
// out-of-range state such as 7 falls back to bitmap slot 0.
TEST(BmapMachine, EnableAndCheckStates) {
  EXPECT_EQ(BmapButtonEnabledState(BMS_CLICKTOGGLE, 0, false), 2);
  EXPECT_EQ(BmapButtonEnabledState(BMS_CLICKTOGGLE, 1, false), 3);
  EXPECT_EQ(BmapButtonEnabledState(BMS_CLICKTOGGLE, 3, true), 1);
  EXPECT_EQ(BmapButtonEnabledState(BMS_PUSH, 0, false), 0);
  EXPECT_EQ(BmapButtonCheckedState(0, true), 1);
  EXPECT_EQ(BmapButtonCheckedState(2, true), 3);
  EXPECT_EQ(BmapButtonCheckedState(3, false), 2);
  EXPECT_EQ(BmapButtonCheckedState(1, true), 1);
  EXPECT_EQ(BmapButtonBitmapSlot(3), 3);
  EXPECT_EQ(BmapButtonBitmapSlot(7), 0);
}

TEST(PaintPlan, BorderLinesStayInsideTheRectangle) {
  // Kind 1 width 2 on a 10 x 6 client: two top-left lines, then two bottom-right lines.
  auto lines = BorderLines({0, 0, 10, 6}, 2);
  // Each unit of width adds one line of each pen, so width 2 gives four. The corners step inwards
  // by one pixel, from (0,0) to (1,1). The first line ends at x = 10, one past the last column,
  // which suits GDI lines because they leave out their end pixel.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].topLeftPen);
  EXPECT_EQ(lines[0].from, (Point{0, 5}));
  EXPECT_EQ(lines[0].corner, (Point{0, 0}));
  EXPECT_EQ(lines[0].to, (Point{10, 0}));
  EXPECT_EQ(lines[1].corner, (Point{1, 1}));
  EXPECT_FALSE(lines[2].topLeftPen);
  EXPECT_EQ(lines[2].corner, (Point{9, 5}));
  EXPECT_EQ(lines[3].to, (Point{8, 1}));
  EXPECT_TRUE(BorderLines({0, 0, 10, 6}, 0).empty());
  FramePens p;
  EXPECT_TRUE(BorderKindPens(1, p));
  EXPECT_EQ(p.topLeft, Colour::Rgb(kWhite));
  EXPECT_EQ(p.bottomRight, Colour::Sys(kColorBtnShadow));
  EXPECT_FALSE(BorderKindPens(3, p));
}

TEST(PaintPlan, ButtonColourPairsAndFrames) {
  struct Case {
    uint16_t state;
    bool disabled, highlight;
    int pair;
    bool sunken, windowFrame;
  };
  const Case cases[] = {
      {0, false, false, 0, false, false}, {1, false, false, 1, true, false}, {0, true, false, 2, false, false},
      {1, true, false, 3, true, false},   {0, false, true, 4, false, false}, {2, true, false, 0, false, true},
  };
  for (const Case& c : cases) {
    // State and disabled flag are first folded into one colour state, which then picks both the
    // colour pair and the frame. Disabled adds 2 to the pair, so state 1 gives 3. Highlight turns
    // pair 0 into 4, and an enabled state 2 uses pair 0 but a window-frame pen.
    int cs = ButtonColourState(c.state, c.disabled);
    EXPECT_EQ(ButtonColourPair(cs, c.highlight), c.pair) << c.state << c.disabled;
    FramePens f = ButtonFramePens(cs);
    EXPECT_EQ(f.topLeft == Colour::Sys(kColorBtnShadow), c.sunken);
    EXPECT_EQ(f.topLeft == Colour::Sys(kColorWindowFrame), c.windowFrame);
  }
  ButtonColours d = DefaultButtonColours();
  EXPECT_EQ(d.text[2], Colour::Sys(kColorGrayText));
  EXPECT_EQ(d.text[4], Colour::Sys(kColorBtnText));
  EXPECT_EQ(d.face[1], Colour::Sys(kColorBtnFace));
}

TEST(PaintPlan, TextFlagsAndMultilineTop) {
  EXPECT_EQ(TextFlags(CWS_CENTER | CWS_VCENTER, TextLayout::TextButton), kDtCenter | kDtSingleLine | kDtVCenter);
  EXPECT_EQ(TextFlags(CWS_RIGHT | CWS_BOTTOM | CWS_NOPREFIX, TextLayout::Static),
            kDtRight | kDtSingleLine | kDtBottom | kDtNoPrefix);
  // DrawText honours vertical alignment only for single-line text, so the flag is dropped here and
  // MultilineTop handles the position instead. Static text also wraps at words, whereas the
  // crystal button below does not.
  EXPECT_EQ(TextFlags(CWS_MULTILINE | CWS_VCENTER, TextLayout::Static), kDtWordBreak);
  EXPECT_EQ(TextFlags(CWS_MULTILINE | CWS_CENTER, TextLayout::CrystalButton), kDtCenter);
  EXPECT_EQ(MultilineTop({0, 10, 50, 40}, 10, CWS_VCENTER), 10);  // (40 - 10 - 10) / 2
  // Bottom alignment subtracts the text height from the lower edge: 40 - 10 = 30.
  EXPECT_EQ(MultilineTop({0, 10, 50, 40}, 10, CWS_BOTTOM), 30);
  EXPECT_EQ(MultilineTop({0, 10, 50, 40}, 10, 0), 10);
}

TEST(PaintPlan, StaticFrameKinds) {
  struct Case {
    uint32_t kind;
    bool pens, fillSystem, green;
    int width;
  };
  const Case cases[] = {{0, true, true, false, 2}, {1, true, false, false, 2}, {3, true, false, true, 2},
                        {4, true, false, true, 2}, {5, false, true, false, 0}, {9, true, false, false, 2}};
  for (const Case& c : cases) {
    // The kind sits in the low bits and 0x0200 supplies the width of 2. Kind 5 discards that width
    // because it draws no lines, and the unlisted kind 9 still gets pens.
    StaticPlan p = StaticFramePlan(0x0200 | c.kind);
    EXPECT_EQ(p.pens, c.pens) << c.kind;
    EXPECT_EQ(p.fillSystem, c.fillSystem) << c.kind;
    EXPECT_EQ(p.storeGreen, c.green) << c.kind;
    EXPECT_EQ(p.width, c.width) << c.kind;
  }
  EXPECT_EQ(StaticFramePlan(1).frame.topLeft, Colour::Sys(kColorBtnShadow));
  EXPECT_EQ(StaticFramePlan(4).frame.topLeft, Colour::Rgb(kWhite));
}

TEST(PaintPlan, SwatchToggleFollowsSelection) {
  // With CWS_NOTIFY the selection argument chooses between sunken and raised and the low style bit
  // is ignored, as the next line shows. Without it the roles swap: the style value decides and the
  // selection has no effect.
  EXPECT_EQ(ColourSwatchPens(CWS_NOTIFY, true).topLeft, Colour::Sys(kColorBtnShadow));
  EXPECT_EQ(ColourSwatchPens(CWS_NOTIFY | 1, false).topLeft, Colour::Rgb(kWhite));
  EXPECT_EQ(ColourSwatchPens(1, false).topLeft, Colour::Sys(kColorBtnShadow));
  EXPECT_EQ(ColourSwatchPens(0, true).topLeft, Colour::Sys(kColorWindowFrame));
}

TEST(Geometry, TipEndsAtXAndNeverLeftOfZero) {
  // The width is 30 * 8 + 4 = 244. Ending at x = 10 would put the left edge at -234, so the tip is
  // moved to 0 and keeps its full width. The second tip is 3 * 8 + 4 = 28 wide and fits, running
  // from 72 to 100.
  EXPECT_EQ(TipRect(30, 8, 18, 10, 5), (Rect{0, 5, 244, 23}));
  EXPECT_EQ(TipRect(3, 8, 18, 100, 5), (Rect{72, 5, 100, 23}));
}

TEST(Geometry, ColourItemColumns) {
  ColourItemLayout a = ColourItemRects({0, 0, 120, 16}, 24);
  EXPECT_TRUE(a.hasNumber);
  // The number column of 24 is inset by 2 on each side, giving 2 to 22. The swatch starts 8 past
  // the column, at 32, and stops 8 short of the right edge, at 112. With a zero column it starts
  // at 8.
  EXPECT_EQ(a.number, (Rect{2, 2, 22, 14}));
  EXPECT_EQ(a.swatch, (Rect{32, 2, 112, 14}));
  ColourItemLayout b = ColourItemRects({0, 0, 120, 16}, 0);
  EXPECT_FALSE(b.hasNumber);
  EXPECT_EQ(b.swatch, (Rect{8, 2, 112, 14}));
}

TEST(Geometry, GroupPlacementAndRects) {
  Rect client{0, 0, 400, 300};
  // A negative coordinate counts back from the far edge of the client area, and the offset is
  // added last: 400 - 60 + 5 = 345, and 300 - 30 + 4 = 274 below.
  EXPECT_EQ(GroupItemPosition(-60, 10, client, 5, 0), (Point{345, 10}));
  EXPECT_EQ(GroupItemPosition(20, -30, client, 0, 4), (Point{20, 274}));
  // Right and bottom are the last covered pixels, not one past them: -60 + 50 - 1 = -11. The
  // negative origin is kept as given, without the client size.
  EXPECT_EQ(GroupItemRect(-60, 10, 50, 20), (Rect{-60, 10, -11, 29}));
  Rect acc;
  bool any = false;
  // While any is false the first rectangle replaces acc. Merging it with the zero rectangle
  // instead would pull the top edge to 0, not the 10 expected at the end.
  UnionInto(acc, any, {10, 10, 20, 20});
  UnionInto(acc, any, {-5, 15, 12, 40});
  EXPECT_EQ(acc, (Rect{-5, 10, 20, 40}));
}

TEST(EditorKeys, TableRows) {
  using F = EditorFamily;
  using I = EditorInput;
  using A = EditorAction;
  struct Case {
    F f;
    I in;
    bool editing, shift;
    A action;
    bool clear;
  };
  // Each row gives family, input, editing, shift, action and whether the editing flag is cleared.
  // The same input can go different ways: Up or Down in a ListCombo being edited goes to the
  // editor, but with shift it is posted as a key. Losing focus commits a StaticEdit, whereas a
  // ListEdit just passes it to the editor.
  const Case cases[] = {
      {F::ListEdit, I::GetDlgCode, false, false, A::WantAllKeys, false},
      {F::StaticCombo, I::KeyTab, true, true, A::MoveFocus, true},
      {F::ListEdit, I::KeyEnter, true, false, A::PostRight, true},
      {F::StaticEdit, I::KeyEnter, true, false, A::CommitStaticEdit, true},
      {F::ListCombo, I::KeyLeftRight, true, false, A::ToEditor, false},
      {F::ListCombo, I::KeyLeftRight, false, false, A::PostKey, false},
      {F::ListEdit, I::KeyUpDown, true, false, A::PostKey, false},
      {F::ListCombo, I::KeyUpDown, true, false, A::ToEditor, false},
      {F::ListCombo, I::KeyUpDown, true, true, A::PostKey, false},
      {F::StaticCombo, I::KeyUpDown, false, false, A::PostKey, false},
      {F::StaticEdit, I::KeyUpDown, false, true, A::ToEditor, false},
      {F::ListEdit, I::KillFocus, true, false, A::ToEditor, false},
      {F::StaticEdit, I::KillFocus, true, false, A::CommitStaticEdit, true},
      {F::StaticCombo, I::KillFocus, true, false, A::CommitComboThenPass, true},
      {F::StaticCombo, I::CommandOrLButtonUp, true, false, A::CommitComboThenPass, true},
      {F::StaticEdit, I::CommandOrLButtonUp, true, false, A::ToEditor, false},
      {F::InPlace, I::KeyEnter, true, false, A::NotifyEnter, true},
      {F::InPlace, I::KeyTab, false, false, A::NotifyTab, true},
      {F::InPlace, I::KillFocus, true, false, A::NotifyKillFocus, true},
      {F::InPlace, I::KeyUpDown, true, false, A::Swallow, false},
      {F::InPlace, I::KeyLeftRight, false, false, A::PostKey, false},
      {F::InPlace, I::Other, true, false, A::ToEditor, false},
  };
  for (const Case& c : cases) {
    EditorDecision d = DecideEditorInput(c.f, c.in, c.editing, c.shift);
    EXPECT_EQ(d.action, c.action) << int(c.f) << "/" << int(c.in) << "/" << c.editing << c.shift;
    EXPECT_EQ(d.clearFlag, c.clear) << int(c.f) << "/" << int(c.in);
  }
}

TEST(EditorKeys, CharactersAreDoubleByteSafe) {
  using F = EditorFamily;
  EXPECT_EQ(DecideEditorChar(F::ListEdit, true, 13), CharAction::Swallow);
  EXPECT_EQ(DecideEditorChar(F::StaticEdit, true, 9), CharAction::Swallow);
  EXPECT_EQ(DecideEditorChar(F::ListEdit, true, 'a'), CharAction::Pass);
  // In Shift-JIS, 0x81 to 0x9F and 0xE0 to 0xFC open a two-byte character, so the trail byte must
  // travel with them. 0xB1 lies between those ranges and is a complete character.
  EXPECT_EQ(DecideEditorChar(F::ListEdit, true, 0x82), CharAction::PassWithTrail);  // lead of "あ"
  EXPECT_EQ(DecideEditorChar(F::ListEdit, true, 0xE0), CharAction::PassWithTrail);
  EXPECT_EQ(DecideEditorChar(F::ListEdit, true, 0xB1), CharAction::Pass);  // half-width katakana
  EXPECT_EQ(DecideEditorChar(F::ListEdit, false, 13), CharAction::Pass);
  // The in-place family swallows characters when not editing, where a list editor passes even
  // Enter through.
  EXPECT_EQ(DecideEditorChar(F::InPlace, false, 'a'), CharAction::Swallow);
  EXPECT_EQ(DecideEditorChar(F::InPlace, true, 13), CharAction::Swallow);
}
