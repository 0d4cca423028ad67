// WIDGETRYSCALEEDIT32 (vertical) and WIDGETRYTIMEEDIT32 (horizontal): a lower and an upper
// value between a minimum and a maximum, set by dragging a thumb or clicking beside it.
// Both keep a ScaleEditValues block; the layouts and steps are in scale_logic.
#include <algorithm>

#include "libs/widgetry/scale_gdi.h"
#include "widgetry.h"

namespace widgetry {

void FillSolid(HDC dc, const Rect& r, uint32_t colour) {
  FillColour(dc, ToRECT(r), colour);
}

void ThickLine(HDC dc, int width, uint32_t colour, int x1, int y1, int x2, int y2) {
  winskel::PenLine(dc, width, colour, x1, y1, x2, y2);
}

SIZE MeasureCheck(HDC dc) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, "Check", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void DrawTextIn(HDC dc, const std::string& text, const Rect& r, UINT flags) {
  RECT rc = ToRECT(r);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
}

void DrawThumbBox(HDC dc, const Rect& box, bool active, uint32_t face, uint32_t activeColour, const std::string& text) {
  RECT rc = ToRECT(box);
  DrawFrameLines(dc, rc, 1, FramePens{Colour::Rgb(kWhite), Colour::Sys(kColorBtnShadow)});
  FillSolid(dc, Shrink(box, 1, 1), active ? activeColour : face);
  DrawTextIn(dc, text, Shrink(box, 1, 1), DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

Rect InnerRect(HWND w, int border) {
  RECT rc = ClientRect(w);
  return Shrink(FromRECT(rc), border, border);
}

void EndThumbDrag(HWND w, bool& classHeld) {
  classHeld = false;
  ReleaseCapture();
  RepaintNow(w, Repaint::NoErase);
  CustomNotifyParent(w, CSCN_CHANGED);
}

void AfterThumbPress(HWND w, PressResult r, bool& classHeld, int thumbX, int thumbY) {
  if (r == PressResult::StartDrag) {
    classHeld = true;
    SetCapture(w);
    CursorToClient(w, thumbX, thumbY);
    RepaintNow(w, Repaint::NoErase);
    return;
  }
  classHeld = false;
  if (r == PressResult::Stepped) {
    CustomNotifyParent(w, CSCN_CHANGED);
    if (IsWindow(w)) RepaintNow(w, Repaint::NoErase);
  }
}

void CursorToClient(HWND w, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(w, &pt);
  SetCursorPos(pt.x, pt.y);
}

int MouseX(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
int MouseY(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

namespace {

enum class Axis : uint8_t { Vertical, Horizontal };

// One drag flag per class, mirroring the drag state of the window being dragged.
bool g_scaleEditDrag = false;
bool g_timeEditDrag = false;

bool& DragFlag(Axis a) { return a == Axis::Vertical ? g_scaleEditDrag : g_timeEditDrag; }

void PaintVertical(HDC dc, ScaleEditValues& v, const Rect& inner, int th) {
  int mid = (inner.left + inner.right) / 2;
  FillSolid(dc, inner, 0xC0C0C0);
  FillSolid(dc, {mid - 3, inner.top, mid + 3, inner.bottom}, v.barColour);
  ThickLine(dc, 3, v.barColour, mid - 7, inner.top, mid + 7, inner.top);
  ThickLine(dc, 3, v.barColour, mid - 7, inner.bottom - 2, mid + 7, inner.bottom - 2);
  SetTextColor(dc, v.textColour);
  UINT end = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
  DrawTextIn(dc, FormatScaleString(v.maximum, v.endWidth, v.endDecimals, nullptr),
             {inner.left, inner.top, mid - 8, inner.top + th + 4}, end);
  DrawTextIn(dc, FormatScaleString(v.minimum, v.endWidth, v.endDecimals, nullptr),
             {inner.left, inner.bottom - th - 4, mid - 8, inner.bottom}, end);
  LayoutScaleEdit(v, inner, th);
  FillSolid(dc, {inner.left, v.lowerPos, mid - 3, v.lowerPos + 2}, 0);
  DrawThumbBox(dc, v.lowerBox, v.drag == 1, v.faceColour, v.activeColour,
               FormatScaleString(v.lower, v.thumbWidth, v.thumbDecimals, v.unit));
  FillSolid(dc, {mid + 3, v.upperPos, inner.right - 1, v.upperPos + 2}, 0);
  DrawThumbBox(dc, v.upperBox, v.drag == 2, v.faceColour, v.activeColour,
               FormatScaleString(v.upper, v.thumbWidth, v.thumbDecimals, v.unit));
  int a = std::min(v.lowerPos, v.upperPos), b = std::max(v.lowerPos, v.upperPos);
  FillSolid(dc, {mid - 2, a, mid + 2, b}, 0x00FFFF);
}

void PaintHorizontal(HDC dc, ScaleEditValues& v, const Rect& inner, int w, SIZE check) {
  int mid = (inner.top + inner.bottom) / 2;
  int tw = check.cx, th = check.cy;
  FillSolid(dc, inner, 0xC0C0C0);
  FillSolid(dc, {inner.left, mid - 3, inner.right, mid + 3}, v.barColour);
  ThickLine(dc, 3, v.barColour, inner.left, mid - 7, inner.left, mid + 1);
  ThickLine(dc, 3, v.barColour, inner.right - 2, mid - 1, inner.right - 2, mid + 7);
  SetTextColor(dc, v.textColour);
  DrawTextIn(dc, FormatScaleString(v.minimum, v.endWidth, v.endDecimals, nullptr),
             {inner.left, mid + 8, inner.left + tw + 1, mid + 12 + th}, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  DrawTextIn(dc, FormatScaleString(v.maximum, v.endWidth, v.endDecimals, nullptr),
             {inner.right - w - tw - 1, mid + 8, inner.right - w, mid + 12 + th}, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  LayoutTimeEdit(v, inner, w, tw);
  FillSolid(dc, {v.lowerPos, inner.top + w, v.lowerPos + 2, mid - 3}, 0);
  DrawThumbBox(dc, v.lowerBox, v.drag == 1, v.faceColour, v.activeColour,
               FormatScaleString(v.lower, v.thumbWidth, v.thumbDecimals, v.unit));
  FillSolid(dc, {v.upperPos, mid + 3, v.upperPos + 2, inner.bottom - w}, 0);
  DrawThumbBox(dc, v.upperBox, v.drag == 2, v.faceColour, v.activeColour,
               FormatScaleString(v.upper, v.thumbWidth, v.thumbDecimals, v.unit));
  int a = std::min(v.lowerPos, v.upperPos), b = std::max(v.lowerPos, v.upperPos);
  FillSolid(dc, {a, mid - 2, b, mid + 2}, 0x00FFFF);
}

void Paint(HWND w, HDC dc, Axis axis) {
  auto* v = BlockAt<ScaleEditValues>(w, CSE_VALUES);
  if (!v) return;
  {
    const ScaleTextState text(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(w, CSE_FONT)));
    SIZE check = MeasureCheck(dc);
    Rect inner = InnerRect(w, v->border);
    if (axis == Axis::Vertical) PaintVertical(dc, *v, inner, check.cy);
    else PaintHorizontal(dc, *v, inner, v->border, check);
  }
  DrawCustomRectBorder(w, dc, 0, v->border);
}

ScaleEditValues* ValuesOf(HWND w) { return BlockAt<ScaleEditValues>(w, CSE_VALUES); }

template <Axis A>
LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) {
  auto* v = ValuesOf(w);
  if (v && v->drag) DragFlag(A) = false;
  FreeBlock<ScaleEditValues>(w, CSE_VALUES);
  return 0;
}

template <Axis A>
void PaintAs(HWND w, HDC dc) {
  Paint(w, dc, A);
}

template <Axis A>
LRESULT OnPress(HWND w, UINT, WPARAM, LPARAM lp) {
  auto* v = ValuesOf(w);
  if (!v) return 0;
  int x = MouseX(lp), y = MouseY(lp);
  Rect inner = InnerRect(w, v->border);
  PressResult r = A == Axis::Vertical ? ScaleEditPress(*v, inner, x, y) : TimeEditPress(*v, inner, x, y);
  int pos = v->drag == 1 ? v->lowerPos : v->upperPos;
  if (A == Axis::Vertical) AfterThumbPress(w, r, DragFlag(A), x, pos - 1);
  else AfterThumbPress(w, r, DragFlag(A), pos + 1, y);
  return 0;
}

template <Axis A>
LRESULT OnMove(HWND w, UINT, WPARAM, LPARAM lp) {
  auto* v = ValuesOf(w);
  if (!v || !DragFlag(A) || !v->drag) return 0;
  int x = MouseX(lp), y = MouseY(lp);
  Rect inner = InnerRect(w, v->border);
  if (!Inside(inner, x, y)) return 0;
  bool moved = A == Axis::Vertical ? ScaleEditMove(*v, inner, y) : TimeEditMove(*v, inner, x);
  if (moved) RepaintNow(w, Repaint::NoErase);
  return 0;
}

template <Axis A>
LRESULT OnRelease(HWND w, UINT, WPARAM, LPARAM) {
  auto* v = ValuesOf(w);
  if (!v || !DragFlag(A)) return 0;
  v->drag = 0;
  EndThumbDrag(w, DragFlag(A));
  return 0;
}

// CSC_SETMIN .. CSC_SETLABEL.
LRESULT OnValues(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto* v = ValuesOf(w);
  LRESULT answer = 0;
  if (CommonValueMessage(v, m, lp) || RangeValueMessage(v, m, lp, answer)) return answer;
  return DefWindowProcA(w, m, wp, lp);
}

template <Axis A>
constexpr winskel::Row kRows[] = {
    {CSC_SETMIN, CSC_SETLABEL, OnValues},
};

template <Axis A>
constexpr winskel::WindowClass kClass = winskel::WithRows(kRows<A>, {.statePlace = winskel::kNoPlace,
    .fontPlace = CSE_FONT, .fontRule = winskel::kFontRedrawOnFlag | winskel::kFontNotAnswered, .paint = PaintAs<A>,
    .onCreate = CreateScaleBlock<ScaleEditValues>, .onDestroy = OnDestroy<A>, .onPress = OnPress<A>, .onMove = OnMove<A>,
    .onRelease = OnRelease<A>});

}  // namespace

LRESULT CALLBACK ScaleEditWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass<Axis::Vertical>, w, m, wp, lp); }

LRESULT CALLBACK TimeEditWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass<Axis::Horizontal>, w, m, wp, lp); }

}  // namespace widgetry

extern "C" void WINAPI FormatScaleValue(char* text, float value, int32_t width, int32_t decimals, const char* unit) {
  widgetry::FormatScaleText(text, CSC_TEXTMAX, value, static_cast<uint16_t>(width), static_cast<uint16_t>(decimals), unit);
}
