// Smaller copies of a font, for a text that does not fit its place at the font's own size.
#pragma once
#include <windows.h>

namespace winskel {

// The font at percent of its height and width, each truncated toward zero; a height that would
// come to 0 (the face's default) stays one unit, with the font's sign.
inline LOGFONTA ScaledLogFont(LOGFONTA lf, int percent) {
  const LONG height = lf.lfHeight;
  lf.lfHeight = height * percent / 100;
  if (lf.lfHeight == 0 && height != 0) lf.lfHeight = height < 0 ? -1 : 1;
  lf.lfWidth = lf.lfWidth * percent / 100;
  return lf;
}

// A copy of the font selected in dc at percent (ScaledLogFont); null when that font cannot be
// read, has no height of its own, or the copy cannot be made. The caller deletes it.
inline HFONT ScaledFont(HDC dc, int percent) {
  LOGFONTA lf{};
  const HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
  if (!current || GetObjectA(current, sizeof lf, &lf) != sizeof lf || lf.lfHeight == 0) return nullptr;
  lf = ScaledLogFont(lf, percent);
  return CreateFontIndirectA(&lf);
}

// The font selected in dc scaled to percent (ScaledFont) and selected in it for as long as this
// lives; the dc keeps its own font at 100 or more, or where the copy cannot be made.
class ScaledFontScope {
 public:
  ScaledFontScope(HDC dc, int percent) : dc_(dc) {
    if (percent >= 100) return;
    font_ = ScaledFont(dc, percent);
    if (font_) before_ = SelectObject(dc, font_);
  }
  ~ScaledFontScope() {
    if (before_) SelectObject(dc_, before_);
    if (font_) DeleteObject(font_);
  }
  ScaledFontScope(const ScaledFontScope&) = delete;
  ScaledFontScope& operator=(const ScaledFontScope&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ before_ = nullptr;
};

}  // namespace winskel
