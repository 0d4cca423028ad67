#include "libs/widgetry/button_machine.h"

#include "widgetry.h"

namespace widgetry {

namespace {
constexpr int kClicked = 0;  // BN_CLICKED
}

ButtonOutcome CustomButtonPress(CustomButtonWords& w, bool& held, bool disabled) {
  ButtonOutcome out;
  if (disabled || w.state > 1) return out;
  out.capture = true;
  w.pressState = w.state;
  uint16_t next;
  if (w.kind == CWS_PUSH) {
    next = 1;
  } else if (w.kind == CWS_TOGGLE) {
    next = static_cast<uint16_t>(1 - w.state);
  } else {
    return out;  // these kinds only hold the capture until the release
  }
  held = true;
  w.state = w.trackState = next;
  out.repaint = Repaint::Erase;
  return out;
}

ButtonOutcome CustomButtonMove(CustomButtonWords& w, bool held, bool inside) {
  ButtonOutcome out;
  if (!held) return out;
  uint16_t want = inside ? w.trackState : w.pressState;
  if (w.state == want) return out;
  w.state = want;
  out.repaint = Repaint::NoErase;
  return out;
}

ButtonOutcome CustomButtonRelease(CustomButtonWords& w, bool& held, bool disabled, CustomButtonClass cls) {
  ButtonOutcome out;
  if (disabled || w.state > 1) return out;
  held = false;
  out.releaseCapture = true;
  if (w.kind == CWS_PUSH && w.state != 0) {
    out.notify = kClicked;
    out.repaint = Repaint::Erase;
    // The text button reports while it still shows down, so the parent reads 1.
    if (cls == CustomButtonClass::Text) out.resetAfterNotify = true;
    else w.state = 0;
  } else if (w.kind == CWS_TOGGLE && w.state != w.pressState) {
    out.notify = kClicked;
    out.repaint = Repaint::Erase;
  }
  return out;
}

ButtonOutcome TextButtonRightPress(const CustomButtonWords& w, bool& held, bool disabled, uint32_t style) {
  ButtonOutcome out;
  if (disabled || !(style & CWS_RCLICK) || w.state > 1) return out;
  held = false;
  out.releaseCapture = true;
  out.notify = CBTNN_RCLICKED;
  return out;
}

ButtonOutcome BmapButtonPress(BmapButtonWords& w, bool& held) {
  ButtonOutcome out;
  out.capture = true;
  if (w.state == 2 || w.state == 3) return out;
  w.pressState = w.state;
  uint16_t next;
  switch (w.kind) {
    case BMS_PUSH: next = 1; break;
    case BMS_TOGGLE: next = static_cast<uint16_t>(1 - w.state); break;
    case BMS_CLICKTOGGLE: next = 1; break;
    default: return out;
  }
  held = true;
  w.state = w.trackState = next;
  out.repaint = Repaint::Erase;
  return out;
}

ButtonOutcome BmapButtonMove(BmapButtonWords& w, bool held, bool leftOnly, bool inside) {
  ButtonOutcome out;
  if (!held || !leftOnly) return out;
  if (w.kind == BMS_PUSH) {
    uint16_t want = inside ? 1 : 0;
    if (w.trackState == want) return out;
    w.trackState = w.state = want;
    out.repaint = Repaint::Erase;
  } else if (w.kind == BMS_TOGGLE || w.kind == BMS_CLICKTOGGLE) {
    if (inside && w.state != w.trackState) {
      w.state = w.trackState;
      out.repaint = Repaint::Erase;
    } else if (!inside && w.state == w.trackState) {
      w.state = w.pressState;
      out.repaint = Repaint::NoErase;
    }
  }
  return out;
}

ButtonOutcome BmapButtonRelease(BmapButtonWords& w, bool& held, bool inside, bool notify) {
  ButtonOutcome out;
  held = false;
  out.releaseCapture = true;
  if (w.state == 2 || w.state == 3) return out;
  bool report = false;
  switch (w.kind) {
    case BMS_PUSH:
      report = w.trackState == 1;
      w.state = w.trackState = 0;
      out.repaint = Repaint::Erase;
      break;
    case BMS_TOGGLE:
      w.state = w.trackState;
      report = w.state != w.pressState;
      if (report) out.repaint = Repaint::Erase;
      break;
    case BMS_CLICKTOGGLE: {
      uint16_t result = w.pressState;
      if (inside && w.pressState <= 1) result = static_cast<uint16_t>(1 - w.pressState);
      w.state = result;
      if (result != w.pressState) {
        report = true;
        out.repaint = Repaint::Erase;
      } else {
        out.repaint = Repaint::Erase;  // the held face must come back up
      }
      break;
    }
    default: break;
  }
  if (report && notify) out.notify = kClicked;
  return out;
}

uint16_t BmapButtonEnabledState(uint16_t kind, uint16_t state, bool enabled) {
  if (kind != BMS_CLICKTOGGLE) return state;
  if (!enabled && state <= 1) return static_cast<uint16_t>(state + 2);
  if (enabled && (state == 2 || state == 3)) return static_cast<uint16_t>(state - 2);
  return state;
}

uint16_t BmapButtonCheckedState(uint16_t state, bool check) {
  if (check && (state == 0 || state == 2)) return static_cast<uint16_t>(state + 1);
  if (!check && (state == 1 || state == 3)) return static_cast<uint16_t>(state - 1);
  return state;
}

int BmapButtonBitmapSlot(uint16_t state) { return state <= 3 ? state : 0; }

}  // namespace widgetry
