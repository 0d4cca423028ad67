// The four distribution painters as exports: a device context behind the canvas, with the font
// the caller selected, transparent text and copy mode; every object selected is put back.
#include <windows.h>

#include "gdicanvas.h"
#include "libs/breathkit/graphs/painters.h"
#include "libs/breathkit/record/record.h"

namespace breathkit::win {

// Reads the text metrics of the font selected at this moment, so the caller has to select its font
// before the canvas is made. The four settings changed here are kept for the destructor to put
// back.
GdiCanvas::GdiCanvas(HDC dc) : dc_(dc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  charWidth_ = tm.tmAveCharWidth, lineHeight_ = tm.tmHeight;
  oldBk_ = SetBkMode(dc, TRANSPARENT);
  oldRop_ = SetROP2(dc, R2_COPYPEN);
  oldAlign_ = SetTextAlign(dc, TA_LEFT | TA_TOP);
  oldColor_ = SetTextColor(dc, RGB(0, 0, 0));
}

// Runs when OnDc's local canvas goes out of scope, after the painter has returned, so the device
// context must still be valid then.
GdiCanvas::~GdiCanvas() {
  SetBkMode(dc_, oldBk_);
  SetROP2(dc_, oldRop_);
  SetTextAlign(dc_, oldAlign_);
  SetTextColor(dc_, oldColor_);
}

void GdiCanvas::Frame(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc_, pen);
  // The first corner is repeated because Polyline does not close a figure. The pixels at r and b
  // belong to the outline, unlike in Fill.
  const POINT p[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  Polyline(dc_, p, 5);
  // The pen has to leave the device context before DeleteObject, since GDI does not delete an
  // object that is still selected.
  SelectObject(dc_, old);
  DeleteObject(pen);
}

void GdiCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveToEx(dc_, x0, y0, nullptr);
  // LineTo leaves out its end point: from x 10 to x 15 it paints columns 10 to 14.
  LineTo(dc_, x1, y1);
  SelectObject(dc_, old);
  DeleteObject(pen);
}

void GdiCanvas::Fill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
  // An empty or inverted rectangle paints nothing. FillRect excludes the right and bottom edges,
  // so l = 3 and r = 5 paint columns 3 and 4.
  if (r <= l || b <= t) return;
  const RECT rc{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc_, &rc, brush);
  DeleteObject(brush);
}

void GdiCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ oldPen = SelectObject(dc_, pen);
  // The null brush leaves the inside of the ellipse as it was. It is a stock object, so only the
  // pen is deleted.
  HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  ::Ellipse(dc_, l, t, r, b);
  SelectObject(dc_, oldBrush);
  SelectObject(dc_, oldPen);
  DeleteObject(pen);
}

void GdiCanvas::Text(int32_t x, int32_t y, const std::string& s, uint32_t c, paint::Align a) {
  SetTextColor(dc_, c);
  // With right alignment x is the right edge of the text, otherwise its left edge.
  SetTextAlign(dc_, (a == paint::Align::Right ? TA_RIGHT : TA_LEFT) | TA_TOP);
  TextOutA(dc_, x, y, s.data(), int(s.size()));
  SetTextAlign(dc_, TA_LEFT | TA_TOP);
}

}  // namespace breathkit::win

using namespace breathkit;

namespace {

// The painter over a caller's rectangle; nothing without a device context, a record or a
// rectangle.
template <class F>
void OnDc(HDC dc, HRESPINFO h, const RECT* rc, F paintOn) {
  // The checks come before the canvas, whose constructor already uses the device context.
  const RESPINFO* r = Lock(h);
  if (!dc || !r || !rc) return;
  win::GdiCanvas canvas(dc);
  paintOn(canvas, *r, paint::Bounds{rc->left, rc->top, rc->right, rc->bottom});
}

}  // namespace

extern "C" {

int32_t WINAPI BRKITDrawPLMsHistgram(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc) {
  OnDc(dc, h, rc, [&](paint::Canvas& c, const RESPINFO& r, const paint::Bounds& b) { paint::PlmHistogram(c, r, kind, b); });
  // The answer is 0 whether or not anything was drawn.
  return 0;
}

void WINAPI BRKITDrawSaO2Histogram(HDC dc, HRESPINFO h, int32_t, const RECT* rc) {
  OnDc(dc, h, rc, [&](paint::Canvas& c, const RESPINFO& r, const paint::Bounds& b) { paint::SaO2Histogram(c, r, b); });
}

void WINAPI BRKITDrawSaO2DevGraph(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc) {
  OnDc(dc, h, rc, [&](paint::Canvas& c, const RESPINFO& r, const paint::Bounds& b) { paint::SaO2DevGraph(c, r, kind, b); });
}

void WINAPI BRKITDrawHRDevGraph(HDC dc, HRESPINFO h, int32_t, const RECT* rc) {
  OnDc(dc, h, rc, [&](paint::Canvas& c, const RESPINFO& r, const paint::Bounds& b) { paint::HrDevGraph(c, r, b); });
}

}  // extern "C"
