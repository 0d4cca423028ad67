// What the window classes of the library share: the module instance, the notification
// path, GDI helpers for the frame plans and the process-wide held flags.
#pragma once
#include <windows.h>

#include <cstdint>

#include "libs/widgetry/button_machine.h"
#include "libs/widgetry/paint_plan.h"
#include "platform/winskel/winskel.h"

namespace widgetry {

extern HINSTANCE g_instance;

// Process-wide left-button-held flags, one per button class.
extern bool g_crystalHeld;
extern bool g_textHeld;
extern bool g_bmapHeld;

// The procedures of the twelve classes, in the class table's order.
typedef LRESULT CALLBACK ClassProcedure(HWND, UINT, WPARAM, LPARAM);
ClassProcedure BmapButtonWndProc, TextBtnWndProc, CustomStaticWndProc, CustomColorWndProc, HBorderWndProc,
    VBorderWndProc, SetupTipWndProc, CrystalBtnWndProc, ScaleEditWndProc, TimeEditWndProc, TimeWidthWndProc,
    RngScaleWndProc;

using winskel::PaintOrPrint;

// WM_COMMAND to the parent, MAKEWPARAM(id, code), lParam = the control; sent.
void CustomNotifyParent(HWND control, int code);

COLORREF Resolve(const Colour& c);
RECT ToRECT(const Rect& r);
Rect FromRECT(const RECT& r);
// The frame lines of BorderLines with solid one-pixel pens made for the call.
void DrawFrameLines(HDC dc, const RECT& client, int width, const FramePens& pens);
uint32_t StyleOf(HWND w);
// The window's client rectangle.
inline RECT ClientRect(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  return rc;
}
void RepaintNow(HWND w, Repaint how);
// A window's text, at most max bytes, never cut inside a double-byte character.
int WindowText(HWND w, char* buf, int max);

// A rectangle filled with one colour through a brush made for the call.
void FillColour(HDC dc, const RECT& r, COLORREF colour);

// The state, press and track words of a button class at its published places, with the kind
// the class reads its own way.
struct ButtonWordPlaces {
  int state, press, track;
};
template <class Words>
Words ReadButtonWords(HWND w, uint16_t kind, ButtonWordPlaces at) {
  Words b;
  b.kind = kind;
  b.state = GetWindowWord(w, at.state);
  b.pressState = GetWindowWord(w, at.press);
  b.trackState = GetWindowWord(w, at.track);
  return b;
}
template <class Words>
void WriteButtonWords(HWND w, const Words& b, ButtonWordPlaces at) {
  SetWindowWord(w, at.state, b.state);
  SetWindowWord(w, at.press, b.pressState);
  SetWindowWord(w, at.track, b.trackState);
}

// Allocations of window data go through here so tests can make them fail.
bool AllocationAllowed();

}  // namespace widgetry
