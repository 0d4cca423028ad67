/*
 * Turns layout text and printer settings into plain numbers, without calling Windows. A layout
 * key's text is parsed into as many as four integers, which are then scaled from thousandths of a
 * page rectangle into device units. A set-up held to usable values gives the page geometry, and
 * that geometry in turn sets the font heights. File names of filed pages are built and read back
 * by a matching pair of functions. No state is changed between calls, so they may come in any
 * order.
 */
#include "platform/inkpress/inklayout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace ink {

Rect PageRectFromMargins(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{left, top, width - right, height - bottom};
}

namespace {

bool Separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

int32_t Held(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One coordinate of v thousandths along [from, to], held inside it.
int32_t Along(int32_t v, int32_t from, int32_t to) {
  const int64_t span = static_cast<int64_t>(to) - from;
  // The fraction is dropped: 333 along 59 to 1181 is 59 + 1122 * 333 / 1000 = 432. Clamping v
  // first keeps the result between the two ends.
  const int64_t at = from + span * std::clamp(v, 0, 1000) / 1000;
  return Held(at);
}

}  // namespace

int16_t ParseLayoutNumbers(const char* text, int32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (!text) return 0;
  int16_t n = 0;
  const char* p = text;
  while (n < 4) {
    while (Separator(*p)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
      negative = *p == '-';
      ++p;
    }
    // A sign without a digit after it ends the reading uncounted; the entries not reached keep
    // their zeros.
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      // Past 2^40 further digits are consumed but not added, so a very long number cannot overflow
      // and Held still brings it to the int32 end.
      if (v < (int64_t{1} << 40)) v = v * 10 + (*p - '0');
      ++p;
    }
    out[n++] = Held(negative ? -v : v);
  }
  return n;
}

Rect MapLayoutNumbers(const int32_t numbers[4], int16_t count, const Rect& page) {
  Rect r{page.left, page.top, page.left, page.top};
  if (count < 2) return r;
  r.left = Along(numbers[0], page.left, page.right);
  r.top = Along(numbers[1], page.top, page.bottom);
  r.right = r.left;
  r.bottom = r.top;
  if (count >= 4) {
    r.right = Along(numbers[2], page.left, page.right);
    r.bottom = Along(numbers[3], page.top, page.bottom);
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
  }
  return r;
}

PrinterSetup SaneSetup(int32_t orientation, int32_t colorKind, int32_t dpi) {
  PrinterSetup s;
  s.orientation = orientation == 1 ? 1 : 2;
  s.colorKind = colorKind == 1 ? 1 : 2;
  // An unusable resolution becomes 150, not the nearer limit: 5 and 700 both give 150.
  s.dpi = dpi < 72 || dpi > 600 ? 150 : dpi;
  return s;
}

PageGeometry GeometryFor(const PrinterSetup& setup, int32_t width, int32_t height) {
  PageGeometry g{};
  g.colorKind = setup.colorKind;
  const int32_t dpi = setup.dpi > 0 ? setup.dpi : 150;
  if (width > 0 && height > 0) {
    g.width = width;
    g.height = height;
    g.orientation = width >= height ? 2 : 1;
    // An inch is 254 tenths of a millimetre, so 2000 units at 150 per inch measure 3386.
    g.measure = Held(static_cast<int64_t>(height) * 254 / dpi);
    return g;
  }
  // A4: 210 x 297 mm.
  const int32_t shortSide = static_cast<int32_t>(int64_t{2100} * dpi / 254);
  // At 150 units per inch the sides come to 1240 and 1753, and the margin below to 59.
  const int32_t longSide = static_cast<int32_t>(int64_t{2970} * dpi / 254);
  g.orientation = setup.orientation;
  g.width = setup.orientation == 1 ? shortSide : longSide;
  g.height = setup.orientation == 1 ? longSide : shortSide;
  g.measure = setup.orientation == 1 ? 2970 : 2100;
  const int32_t margin = static_cast<int32_t>(int64_t{100} * dpi / 254);
  for (int32_t& m : g.margin) m = margin;
  return g;
}

FontSpec JobFont(const PageGeometry& page, int n) {
  // Sizes of a portrait A4 page at 150 units per inch, scaled by the page's shorter side. The
  // graph font (5) is the small one: a graph's title and time axis take some three of its lines,
  // and a trend page stacks ten graphs.
  static const FontSpec kBase[kJobFonts] = {{44, 700}, {26, 400}, {22, 400}, {20, 400}, {22, 400},
                                            {16, 400}, {18, 400}, {16, 400}, {20, 400}};
  if (n < 0 || n >= kJobFonts) return FontSpec{0, 0};
  const int64_t shortSide = std::max<int64_t>(1, std::min(page.width, page.height));
  // 1240 is the shorter side the base sizes belong to. At 2480 font 0 doubles from 44 to 88; the
  // floor of 6 keeps an empty page from giving height 0.
  const int64_t h = kBase[n].height * shortSide / 1240;
  return FontSpec{static_cast<int32_t>(std::clamp<int64_t>(h, 6, 2000)), kBase[n].weight};
}

std::string PageFileName(int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "PAGE%04d.EMF", n < 0 ? 0 : n);
  return name;
}

int32_t PageFileNumber(const char* name) {
  if (!name) return 0;
  const size_t len = std::strlen(name);
  // Four to six digits fit these lengths, which also bounds n below one million.
  if (len < 12 || len > 14) return 0;
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  if (upper(name[0]) != 'P' || upper(name[1]) != 'A' || upper(name[2]) != 'G' || upper(name[3]) != 'E') return 0;
  const char* ext = name + len - 4;
  if (ext[0] != '.' || upper(ext[1]) != 'E' || upper(ext[2]) != 'M' || upper(ext[3]) != 'F') return 0;
  int32_t n = 0;
  for (const char* p = name + 4; p < ext; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    n = n * 10 + (*p - '0');
  }
  return n;
}

}  // namespace ink
