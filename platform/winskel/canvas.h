// A memory picture to draw into: a 32-bit top-down DIB section selected into a memory context
// for as long as the canvas lives. The tests read a window's pixels through it (what the window
// prints into it, or what is copied from the screen); row 0 is the top row.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/winskel/dib.h"

namespace winskel {

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    picture_ = CreateTopDown32(nullptr, w, h, &bits_);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = dc_ && picture_ ? SelectObject(dc_, picture_) : nullptr;
  }
  ~Canvas() {
    if (old_) SelectObject(dc_, old_);
    if (dc_) DeleteDC(dc_);
    if (picture_) DeleteObject(picture_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // What has been drawn so far, row by row from the top (empty when no picture could be made).
  std::vector<uint32_t> Pixels() const {
    GdiFlush();
    const auto* bits = static_cast<const uint32_t*>(bits_);
    if (!bits) return {};
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(w_) * static_cast<size_t>(h_));
  }

 private:
  int w_, h_;
  void* bits_ = nullptr;
  HBITMAP picture_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace winskel
