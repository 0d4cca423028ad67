/*
 * Works out what is to be drawn from style bits, states and rectangles and returns it as values;
 * nothing is drawn or remembered here, so the functions can be called in any order. BorderLines
 * gives the geometry of a frame, and the functions returning FramePens give the colours for its
 * two kinds of line. The number from ButtonColourState is what ButtonColourPair and
 * ButtonFramePens take, and DefaultButtonColours is filled to suit it.
 */
#include "libs/widgetry/paint_plan.h"

#include "widgetry.h"

namespace widgetry {

// A GDI polyline leaves out its last point, so ending at right - i still stays inside. For a 10 by
// 10 rectangle at 0,0 and n = 1 the lines are (0,9) (0,0) (10,0) and (0,9) (9,9) (9,0); the later
// one takes the bottom-left pixel.
std::vector<FrameLine> BorderLines(const Rect& r, int n) {
  std::vector<FrameLine> lines;
  for (int i = 0; i < n; ++i)
    lines.push_back({true, {r.left + i, r.bottom - i - 1}, {r.left + i, r.top + i}, {r.right - i, r.top + i}});
  for (int i = 0; i < n; ++i)
    lines.push_back({false, {r.left + i, r.bottom - i - 1}, {r.right - i - 1, r.bottom - i - 1}, {r.right - i - 1, r.top + i}});
  return lines;
}

bool BorderKindPens(int kind, FramePens& out) {
  switch (kind) {
    case 0: out = {Colour::Sys(kColorBtnShadow), Colour::Rgb(kWhite)}; return true;
    case 1: out = {Colour::Rgb(kWhite), Colour::Sys(kColorBtnShadow)}; return true;
    case 2: out = {Colour::Rgb(0), Colour::Rgb(0)}; return true;
    default: return false;
  }
}

// Disabled moves states 0 and 1 to 2 and 3, the entries DefaultButtonColours gives grey text.
int ButtonColourState(uint16_t state, bool disabled) { return state + (disabled ? 2 : 0); }

int ButtonColourPair(int colourState, bool highlight) {
  if (highlight) return CBTN_CS_HIGHLIGHT;
  return colourState > 3 ? 0 : colourState;
}

FramePens ButtonFramePens(int cs) {
  if (cs > 3) return {Colour::Sys(kColorWindowFrame), Colour::Sys(kColorWindowFrame)};
  if (cs == 1 || cs == 3) return {Colour::Sys(kColorBtnShadow), Colour::Rgb(kWhite)};
  return {Colour::Rgb(kWhite), Colour::Sys(kColorBtnShadow)};
}

uint32_t BorderWidth(uint32_t style) { return (style & CWS_BORDERMASK) >> CWS_BORDERSHIFT; }

ButtonColours DefaultButtonColours() {
  ButtonColours c;
  for (int i = 0; i < 5; ++i) {
    c.face[i] = Colour::Sys(kColorBtnFace);
    c.text[i] = Colour::Sys(i == 2 || i == 3 ? kColorGrayText : kColorBtnText);
  }
  c.spare = Colour::Sys(kColorBtnFace);
  return c;
}

uint32_t TextFlags(uint32_t style, TextLayout layout) {
  uint32_t f = 0;
  if (style & CWS_NOPREFIX) f |= kDtNoPrefix;
  uint32_t h = style & CWS_HALIGNMASK, v = style & CWS_VALIGNMASK;
  if (h == CWS_CENTER) f |= kDtCenter;
  else if (h == CWS_RIGHT) f |= kDtRight;
  // DrawText honours vertical alignment only with the single-line flag, so multiline text gets no
  // vertical bits.
  if (!(style & CWS_MULTILINE)) {
    f |= kDtSingleLine;
    if (v == CWS_VCENTER) f |= kDtVCenter;
    else if (v == CWS_BOTTOM) f |= kDtBottom;
  } else if (layout == TextLayout::Static) {
    f |= kDtWordBreak;
  }
  return f;
}

int MultilineTop(const Rect& r, int h, uint32_t style) {
  uint32_t v = style & CWS_VALIGNMASK;
  if (v == CWS_VCENTER) return (r.bottom - r.top - h) / 2;
  if (v == CWS_BOTTOM) return r.bottom - h;
  return r.top;
}

StaticPlan StaticFramePlan(uint32_t style) {
  StaticPlan p;
  int kind = style & CWS_FRAMEMASK;
  p.width = static_cast<int>(BorderWidth(style));
  const FramePens sunken{Colour::Sys(kColorBtnShadow), Colour::Rgb(kWhite)};
  const FramePens raised{Colour::Rgb(kWhite), Colour::Sys(kColorBtnShadow)};
  const FramePens frame{Colour::Sys(kColorWindowFrame), Colour::Sys(kColorWindowFrame)};
  switch (kind) {
    case 0: p.frame = frame; p.fillSystem = true; break;
    case 1: p.frame = sunken; break;
    case 2: p.frame = raised; break;
    case 3: p.frame = sunken; p.storeGreen = true; break;
    case 4: p.frame = raised; p.storeGreen = true; break;
    // The width taken from the style is dropped, since this kind has no lines.
    case 5: p.pens = false; p.width = 0; p.fillSystem = true; break;
    default: p.frame = frame; break;
  }
  return p;
}

FramePens ColourSwatchPens(uint32_t style, bool selected) {
  int kind = (style & CWS_NOTIFY) ? (selected ? 1 : 2) : static_cast<int>(style & CWS_FRAMEMASK);
  if (kind == 1) return {Colour::Sys(kColorBtnShadow), Colour::Rgb(kWhite)};
  if (kind == 2) return {Colour::Rgb(kWhite), Colour::Sys(kColorBtnShadow)};
  return {Colour::Sys(kColorWindowFrame), Colour::Sys(kColorWindowFrame)};
}

// With 5 characters, a step of 7 and x = 100 the tip spans 61 to 100; with x = 20 it spans 0 to 39
// and so passes x.
Rect TipRect(int textLength, int charStep, int height, int x, int y) {
  int width = textLength * charStep + 4;
  int left = x - width < 0 ? 0 : x - width;
  return {left, y, left + width, y + height};
}

Rect Shrink(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

ColourItemLayout ColourItemRects(const Rect& item, int n) {
  ColourItemLayout out;
  if (n > 0) {
    out.hasNumber = true;
    out.number = Shrink({item.left, item.top, n, item.bottom}, 2, 2);
    // Shrink takes n + 8 off both sides, so n is given back on the right: an item from 0 to 100
    // with n = 20 gets a swatch from 28 to 92.
    Rect s = Shrink(item, n + 8, 2);
    s.right += n;
    out.swatch = s;
  } else {
    out.swatch = Shrink(item, 8, 2);
  }
  return out;
}

}  // namespace widgetry
