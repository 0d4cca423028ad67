// 32-bit top-down device-independent pictures: the one form every memory picture of this
// system takes (screenshots, the monitor's layers, the virtual printer's page, the tests' reads
// of a window's pixels), so that row 0 is the top row and a pixel is one 32-bit value.
#pragma once
#include <windows.h>

#include <cstdint>

namespace winskel {

// The header of a w by h picture of 32 bits a pixel, rows top to bottom, no palette.
BITMAPINFO TopDown32(int w, int h);

// A DIB section of that form (on section when one is given, else in memory of its own), its
// pixels in *bits (nullptr when it could not be made). dc may be nullptr.
HBITMAP CreateTopDown32(HDC dc, int w, int h, void** bits, HANDLE section = nullptr);

}  // namespace winskel
