// Comma-separated lists of decimal numbers, as the trend settings store their scales ("50,60,"
// with a comma after every value).
#pragma once
#include <cstdint>

namespace stagewise {

// Parses up to most numbers of text, in text order, into out as 16-bit signed values (a number
// outside -32768..32767 is held at the nearer end). Blanks around a number are skipped; an
// empty field or one that does not start with a number ends the list. Answers the count parsed.
int32_t ParseNumbers(const char* text, int16_t* out, int32_t most);

}  // namespace stagewise
