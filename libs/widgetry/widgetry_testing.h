// What the Wine tests of the controls share: pictures of what a control draws, read back from a
// memory picture.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/winskel/canvas.h"

namespace widgetrytest {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  COLORREF At(int x, int y) const {
    uint32_t v = px[static_cast<size_t>(y) * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  int CountOf(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += At(x, y) == c;
    return n;
  }
};

// A width x height picture of what draw(dc) leaves over the ground colour (CLR_INVALID: none,
// the picture's own black).
template <class Draw>
Picture Drawn(int width, int height, COLORREF ground, Draw draw) {
  winskel::Canvas canvas(width, height);
  if (ground != CLR_INVALID) {
    RECT all{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(ground);
    FillRect(canvas.dc(), &all, fill);
    DeleteObject(fill);
  }
  draw(canvas.dc());
  return Picture{width, height, canvas.Pixels()};
}

}  // namespace widgetrytest
