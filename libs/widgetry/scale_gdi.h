// Drawing pieces that the value scales and time scales share, and their block access.
#pragma once
#include <new>

#include "libs/widgetry/frame.h"
#include "libs/widgetry/scale_logic.h"
#include "widgetry.h"

namespace widgetry {

void FillSolid(HDC dc, const Rect& r, uint32_t colour);
// A line of the given pen width and colour.
void ThickLine(HDC dc, int width, uint32_t colour, int x1, int y1, int x2, int y2);
// Width and height of the sample word "Check" in the DC's current font.
SIZE MeasureCheck(HDC dc);
// A thumb box: raised one-pixel edge, interior in the face or active colour, its number.
void DrawThumbBox(HDC dc, const Rect& box, bool active, uint32_t face, uint32_t activeColour, const std::string& text);
void DrawTextIn(HDC dc, const std::string& text, const Rect& r, UINT flags);
// The client rectangle shrunk by the border width.
Rect InnerRect(HWND w, int border);
// The window's client point in screen coordinates, where the cursor is put on a thumb.
void CursorToClient(HWND w, int x, int y);
// The end of a thumb drag in every scale class: the class's held flag drops, the capture
// goes, the scale is shown at once and the parent learns the final values.
void EndThumbDrag(HWND w, bool& classHeld);
// What a press on a scale class does after its logic decided: a drag starts (the class's held
// flag, the capture, the cursor put on the thumb at (thumbX, thumbY), the scale shown at once),
// or a click step tells the parent and shows the scale; anything else drops the held flag.
void AfterThumbPress(HWND w, PressResult r, bool& classHeld, int thumbX, int thumbY);
int MouseX(LPARAM lp);
int MouseY(LPARAM lp);

// The value messages every scale answers alike (CSC_SETMIN, CSC_SETMAX, CSC_SETSTEP,
// CSC_SETLABEL; each answers 0, nothing stored without a block): true when m was one of them.
template <class V>
bool CommonValueMessage(V* v, UINT m, LPARAM lp) {
  switch (m) {
    case CSC_SETMIN: if (v) v->minimum = FromHundredths(static_cast<int32_t>(lp)); return true;
    case CSC_SETMAX: if (v) v->maximum = FromHundredths(static_cast<int32_t>(lp)); return true;
    case CSC_SETSTEP: if (v) v->step = FromHundredths(static_cast<int32_t>(lp)); return true;
    case CSC_SETLABEL: if (v) CopyUnitLabel(v->unit, reinterpret_cast<const char*>(lp)); return true;
    default: return false;
  }
}

// The range messages of the scales with a lower and an upper value (CSC_SETLOW, CSC_SETHIGH
// answer 0; CSC_GETLOW, CSC_GETHIGH the ordered values in hundredths, 0 without a block): true
// when m was one of them, with its answer.
template <class V>
bool RangeValueMessage(V* v, UINT m, LPARAM lp, LRESULT& answer) {
  answer = 0;
  switch (m) {
    case CSC_SETLOW: if (v) v->lower = FromHundredths(static_cast<int32_t>(lp)); return true;
    case CSC_SETHIGH: if (v) v->upper = FromHundredths(static_cast<int32_t>(lp)); return true;
    case CSC_GETLOW: if (v) answer = LowHundredths(v->lower, v->upper); return true;
    case CSC_GETHIGH: if (v) answer = HighHundredths(v->lower, v->upper); return true;
    default: return false;
  }
}

// The scales' text state while they paint: the class's font (none: the context's own) and
// transparent text; the old font, mode and text colour come back at the end of the scope.
class ScaleTextState {
 public:
  ScaleTextState(HDC dc, HFONT font)
      : dc_(dc), font_(font ? SelectObject(dc, font) : nullptr), mode_(SetBkMode(dc, TRANSPARENT)),
        text_(GetTextColor(dc)) {}
  ~ScaleTextState() {
    SetTextColor(dc_, text_);
    SetBkMode(dc_, mode_);
    if (font_) SelectObject(dc_, font_);
  }
  ScaleTextState(const ScaleTextState&) = delete;
  ScaleTextState& operator=(const ScaleTextState&) = delete;

 private:
  HDC dc_;
  HGDIOBJ font_;
  int mode_;
  COLORREF text_;
};

template <class V>
V* BlockAt(HWND w, int offset) {
  return reinterpret_cast<V*>(GetWindowLongPtrA(w, offset));
}

// A zero-initialised block with the class defaults; null when the allocation fails.
template <class V>
V* MakeBlock(HWND w, int offset) {
  V* v = AllocationAllowed() ? new (std::nothrow) V() : nullptr;
  SetWindowLongPtrA(w, offset, reinterpret_cast<LONG_PTR>(v));
  return v;
}

template <class V>
void FreeBlock(HWND w, int offset) {
  delete BlockAt<V>(w, offset);
  SetWindowLongPtrA(w, offset, 0);
}

// WM_CREATE of the scale controls: the font they were made with kept in CSE_FONT, and their
// values block in CSE_VALUES with the border width of their style.
template <class V>
LRESULT CreateScaleBlock(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongPtrA(w, CSE_FONT, static_cast<LONG_PTR>(SendMessageA(w, WM_GETFONT, 0, 0)));
  if (auto* v = MakeBlock<V>(w, CSE_VALUES)) v->border = static_cast<int32_t>(BorderWidth(StyleOf(w)));
  return 0;
}

}  // namespace widgetry
