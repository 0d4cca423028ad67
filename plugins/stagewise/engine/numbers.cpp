/*
 * Reads the list in one left-to-right pass, storing each number as it is parsed, so a malformed
 * field keeps the numbers before it.
 */
#include "plugins/stagewise/engine/numbers.h"

namespace stagewise {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ParseNumbers(const char* text, int16_t* out, int32_t most) {
  if (!text || !out) return 0;
  int32_t count = 0;
  const char* p = text;
  while (count < most) {
    while (Blank(*p)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (!Digit(*p)) break;
    int32_t v = 0;
    // Stops accumulating above 32768, so long digit runs cannot overflow: 9999999 stays at 99999,
    // then clamps to 32767.
    for (; Digit(*p); ++p)
      if (v <= 32768) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    out[count++] = static_cast<int16_t>(v);
    while (Blank(*p)) ++p;
    if (*p != ',') break;
    ++p;
  }
  return count;
}

}  // namespace stagewise
