// 32-bit top-down device-independent pictures: the one form every memory picture of this
// system takes (screenshots, the monitor's layers, the virtual printer's page, the tests' reads
// of a window's pixels), so that row 0 is the top row and a pixel is one 32-bit value.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace winskel {

// The header of a w by h picture of 32 bits a pixel, rows top to bottom, no palette.
BITMAPINFO TopDown32(int w, int h);

// A DIB section of that form (on section when one is given, else in memory of its own), its
// pixels in *bits (nullptr when it could not be made). dc may be nullptr.
HBITMAP CreateTopDown32(HDC dc, int w, int h, void** bits, HANDLE section = nullptr);

// A page picture (pageWidth by pageHeight pixels; row y at page + y * stride pixels, so a
// negative stride walks a bottom-up picture) made frameWidth by frameHeight into frame (top
// down, frameWidth pixels a row). Each frame pixel takes its own share of the page's rows and
// columns (at least one of each) and shows the share's average, moved away from its lightest
// pixel (by brightness) by half the share's larger side and never past its darkest pixel: a
// one-pixel line anywhere in the share stays plainly seen in its own colour, at half its
// strength or more, a share of one colour keeps that colour exactly, and a share holding no
// line stays paper. A page made less than half its size is its plain area average, so that
// small text keeps the gaps inside its letters (a 0 does not fill up into an 8).
void ShrinkKeepingLines(const uint32_t* page, int pageWidth, int pageHeight, ptrdiff_t stride, uint32_t* frame,
                        int frameWidth, int frameHeight);

// The whole page (pageWidth by pageHeight, selected into page, any picture a memory context
// holds) made the size of to on dc as ShrinkKeepingLines makes it: every rule, thin frame and
// one-pixel trace of the page shows in the smaller picture, in its own colour. Nothing is drawn
// for an empty page or rectangle.
void ShrinkPageOnto(HDC dc, const RECT& to, HDC page, int pageWidth, int pageHeight);

}  // namespace winskel
