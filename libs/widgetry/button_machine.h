// The press, drag and release rules of the three button classes, kept apart from the
// window procedures so that every path can be tested without a window.
#pragma once
#include <cstdint>

namespace widgetry {

enum class Repaint : uint8_t { None, NoErase, Erase };

// What the window procedure does after one mouse event, in this order: capture or
// release, notify (when notify >= 0), then, for resetAfterNotify, the state becomes 0,
// then the repaint.
struct ButtonOutcome {
  Repaint repaint = Repaint::None;
  int notify = -1;
  bool resetAfterNotify = false;
  bool capture = false;
  bool releaseCapture = false;
};

// The window words of WIDGETRYCRYSTALBTN32 and WIDGETRYTEXTBTN32 that the mouse uses.
struct CustomButtonWords {
  uint16_t kind = 0;
  uint16_t state = 0;
  uint16_t pressState = 0;
  uint16_t trackState = 0;
};

enum class CustomButtonClass : uint8_t { Crystal, Text };

ButtonOutcome CustomButtonPress(CustomButtonWords& w, bool& held, bool disabled);
ButtonOutcome CustomButtonMove(CustomButtonWords& w, bool held, bool inside);
ButtonOutcome CustomButtonRelease(CustomButtonWords& w, bool& held, bool disabled, CustomButtonClass cls);
ButtonOutcome TextButtonRightPress(const CustomButtonWords& w, bool& held, bool disabled, uint32_t style);

// NBMAPBUTTON32: state 0 up, 1 down, 2 disabled up, 3 disabled down.
struct BmapButtonWords {
  uint16_t kind = 0;  // from the style, not stored in the window
  uint16_t state = 0;
  uint16_t pressState = 0;
  uint16_t trackState = 0;
};

ButtonOutcome BmapButtonPress(BmapButtonWords& w, bool& held);
// leftOnly: wParam is exactly MK_LBUTTON.
ButtonOutcome BmapButtonMove(BmapButtonWords& w, bool held, bool leftOnly, bool inside);
// notify: the style has CWS_NOTIFY.
ButtonOutcome BmapButtonRelease(BmapButtonWords& w, bool& held, bool inside, bool notify);
// WM_ENABLE for the click-toggle kind; other kinds keep their state.
uint16_t BmapButtonEnabledState(uint16_t kind, uint16_t state, bool enabled);
// BM_SETCHECK: 0 <-> 1 and 2 <-> 3 by the check.
uint16_t BmapButtonCheckedState(uint16_t state, bool check);
// The resource id slot painted for a state (0 up, 1 down, 2 disabled up, 3 disabled down).
int BmapButtonBitmapSlot(uint16_t state);

}  // namespace widgetry
