// WIDGETRYTIMEWIDTH32: a span on a horizontal axis given by its centre and its width, with
// a centre thumb above the bar and two edge thumbs (showing half the width) below it.
#include <algorithm>

#include "libs/widgetry/scale_gdi.h"
#include "widgetry.h"

namespace widgetry {

namespace {

bool g_timeWidthDrag = false;

void Paint(HWND w, HDC dc) {
  auto* v = BlockAt<TimeWidthValues>(w, CSE_VALUES);
  if (!v) return;
  {
    const ScaleTextState text(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(w, CSE_FONT)));
    SIZE check = MeasureCheck(dc);
    int tw = check.cx, th = check.cy, b = v->border;
    Rect inner = InnerRect(w, b);
    int mid = (inner.top + inner.bottom) / 2;

    FillSolid(dc, inner, 0xC0C0C0);
    FillSolid(dc, {inner.left, mid - 3, inner.right, mid + 3}, v->barColour);
    ThickLine(dc, 3, v->barColour, inner.left, mid - 7, inner.left, mid + 1);
    ThickLine(dc, 3, v->barColour, inner.right - 2, mid - 1, inner.right - 2, mid + 7);
    SetTextColor(dc, v->textColour);
    DrawTextIn(dc, FormatScaleString(v->minimum, v->endWidth, v->endDecimals, nullptr),
               {inner.left, mid + 8, inner.left + tw + 1, mid + 12 + th}, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    DrawTextIn(dc, FormatScaleString(v->maximum, v->endWidth, v->endDecimals, nullptr),
               {inner.right - b - tw - 1, mid + 8, inner.right - b, mid + 12 + th},
               DT_SINGLELINE | DT_VCENTER | DT_RIGHT);

    LayoutTimeWidth(*v, inner, b, tw);
    std::string half = FormatScaleString(v->width * 0.5f, v->thumbWidth, v->thumbDecimals, v->unit);
    FillSolid(dc, {v->centrePos, inner.top + b, v->centrePos + 2, mid - 3}, 0);
    DrawThumbBox(dc, v->centreBox, v->drag == 1, v->faceColour, v->activeColour,
                 FormatScaleString(v->centre, v->thumbWidth, v->thumbDecimals, v->unit));
    FillSolid(dc, {v->leftPos, mid + 3, v->leftPos + 2, inner.bottom - b}, 0);
    DrawThumbBox(dc, v->leftBox, v->drag == 2, v->faceColour, v->activeColour, half);
    FillSolid(dc, {v->rightPos, mid + 3, v->rightPos + 2, inner.bottom - b}, 0);
    DrawThumbBox(dc, v->rightBox, v->drag == 3, v->faceColour, v->activeColour, half);
    FillSolid(dc, {std::min(v->leftPos, v->rightPos), mid - 2, std::max(v->leftPos, v->rightPos), mid + 2}, 0x00FFFF);
  }
  DrawCustomRectBorder(w, dc, 0, v->border);
}

TimeWidthValues* ValuesOf(HWND w) { return BlockAt<TimeWidthValues>(w, CSE_VALUES); }

LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) {
  auto* v = ValuesOf(w);
  if (v && v->drag) g_timeWidthDrag = false;
  FreeBlock<TimeWidthValues>(w, CSE_VALUES);
  return 0;
}

LRESULT OnPress(HWND w, UINT, WPARAM, LPARAM lp) {
  auto* v = ValuesOf(w);
  if (!v) return 0;
  int x = MouseX(lp), y = MouseY(lp);
  PressResult r = TimeWidthPress(*v, InnerRect(w, v->border), x, y);
  int cx = v->drag == 1 ? v->centrePos + 1 : v->drag == 2 ? v->leftPos - 1 : v->rightPos + 1;
  AfterThumbPress(w, r, g_timeWidthDrag, cx, y);
  return 0;
}

LRESULT OnMove(HWND w, UINT, WPARAM, LPARAM lp) {
  auto* v = ValuesOf(w);
  if (!v || !g_timeWidthDrag || !v->drag) return 0;
  int x = MouseX(lp), y = MouseY(lp);
  Rect inner = InnerRect(w, v->border);
  if (Inside(inner, x, y) && TimeWidthMove(*v, inner, x)) RepaintNow(w, Repaint::NoErase);
  return 0;
}

LRESULT OnRelease(HWND w, UINT, WPARAM, LPARAM) {
  auto* v = ValuesOf(w);
  if (!v || !g_timeWidthDrag) return 0;
  v->drag = 0;
  EndThumbDrag(w, g_timeWidthDrag);
  return 0;
}

// CSC_SETMIN .. CSC_GETWIDTH.
LRESULT OnValues(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto* v = ValuesOf(w);
  if (CommonValueMessage(v, m, lp)) return 0;
  switch (m) {
    case CSC_SETCENTER: if (v) v->centre = FromHundredths(static_cast<int32_t>(lp)); return 0;
    case CSC_SETWIDTH: if (v) v->width = FromHundredths(static_cast<int32_t>(lp)); return 0;
    case CSC_GETCENTER: return v ? ToHundredths(v->centre) : 0;
    case CSC_GETWIDTH: return v ? ToHundredths(v->width) : 0;
    default: return DefWindowProcA(w, m, wp, lp);
  }
}

const winskel::Row kRows[] = {
    {CSC_SETMIN, CSC_GETWIDTH, OnValues},
};

const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .fontPlace = CSE_FONT,
    .fontRule = winskel::kFontRedrawOnFlag | winskel::kFontNotAnswered, .paint = Paint,
    .onCreate = CreateScaleBlock<TimeWidthValues>, .onDestroy = OnDestroy, .onPress = OnPress, .onMove = OnMove, .onRelease = OnRelease});

}  // namespace

LRESULT CALLBACK TimeWidthWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace widgetry
