// The painters' canvas on a device context, and the distribution painter exports' prototypes
// for the windows of this library and for the callers that draw report pages.
#pragma once
#include <windows.h>

#include "breathkit.h"
#include "libs/breathkit/graphs/painters.h"

namespace breathkit::win {

class GdiCanvas final : public paint::Canvas {
 public:
  explicit GdiCanvas(HDC dc);
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;
  int32_t CharWidth() const override { return charWidth_; }
  int32_t LineHeight() const override { return lineHeight_; }
  void Frame(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override;
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) override;
  void Fill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override;
  void Text(int32_t x, int32_t y, const std::string& s, uint32_t c, paint::Align a) override;

 private:
  HDC dc_;
  int32_t charWidth_ = 0, lineHeight_ = 0;
  int oldBk_ = 0, oldRop_ = 0;
  UINT oldAlign_ = 0;
  COLORREF oldColor_ = 0;
};

}  // namespace breathkit::win

extern "C" {
int32_t WINAPI BRKITDrawPLMsHistgram(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
void WINAPI BRKITDrawSaO2Histogram(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
void WINAPI BRKITDrawSaO2DevGraph(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
void WINAPI BRKITDrawHRDevGraph(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
}
