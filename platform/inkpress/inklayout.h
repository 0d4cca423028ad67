// The virtual printer's portable rules: the numbers of a layout key and where they land on
// the page, the page geometry of a printer set-up, the fonts' sizes and the file names of
// filed pages. The DLL around them only draws.
#pragma once
#include <cstdint>
#include <string>

namespace ink {

struct Rect {
  int32_t left, top, right, bottom;
};

// The printable rectangle of a page: its size less the job's margins on each side. Every
// printed page (the viewer's pages, the hypnogram report) takes it from here.
Rect PageRectFromMargins(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Up to four integers separated by commas, blanks or tabs; answers how many were read (0-4).
// Reading stops at the first thing that is not a number; numbers beyond int32 range are held
// at its ends.
int16_t ParseLayoutNumbers(const char* text, int32_t out[4]);

// The place of a key's count numbers (thousandths of the page, from its top-left corner) in
// device units inside page. Fewer than 2 numbers give page's top-left; 2 or 3 a point (right
// and bottom equal to left and top); 4 a rectangle, put in order.
Rect MapLayoutNumbers(const int32_t numbers[4], int16_t count, const Rect& page);

// What a printer set-up gives a job.
struct PrinterSetup {
  int32_t orientation;  // 1 portrait, 2 landscape
  int32_t colorKind;    // 1 monochrome, 2 colour
  int32_t dpi;          // device units per inch
};

// The geometry a job reports (values 11-15 and 24-27).
struct PageGeometry {
  int32_t width, height;    // device units
  int32_t measure;          // page height in 0.1 mm
  int32_t orientation, colorKind;
  int32_t margin[4];        // left, top, right, bottom
};

// A4 paper at the set-up's resolution, 10 mm margins all round. A picture page (width and height
// both positive, device units) keeps its size, has no margins and is as many 0.1 mm high as it
// would be at the set-up's resolution.
PageGeometry GeometryFor(const PrinterSetup& setup, int32_t width, int32_t height);
// A set-up read from settings, held to the values a job can use.
PrinterSetup SaneSetup(int32_t orientation, int32_t colorKind, int32_t dpi);

// Font n (0-8) of a page: its height in device units (positive: cell height), its weight.
struct FontSpec {
  int32_t height, weight;
};
FontSpec JobFont(const PageGeometry& page, int n);
constexpr int kJobFonts = 9;

// The file name of filed page number n ("PAGE0001.EMF"); n above 9999 keeps counting.
std::string PageFileName(int32_t n);
// The number of a filed page's file name, 0 when the name is not one of ours.
int32_t PageFileNumber(const char* name);

}  // namespace ink
