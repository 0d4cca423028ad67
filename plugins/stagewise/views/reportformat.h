// The one number formatter of the stager's reports. Report cells take their format from the
// editable layout file, so a format is never handed to the C library: it is read here, must
// hold exactly the conversions that the value needs (one floating conversion for minutes and
// percentages, one integer for counts, three integers for dates and clock times), and is
// written out by the system's own formatter (platform/textfmt.h), so that both builds print
// the same text; the reports round ties away from zero on the exact binary value.
#pragma once
#include <cstddef>
#include <cstdint>

namespace stagewise {

constexpr size_t kCellTextSize = 256;  // a cell's text: 255 characters and the NUL

enum class CellKind { Real, Integer, Triple };

// Whether format holds exactly the conversions of kind (and nothing else but text and "%%").
bool CellFormatFits(const char* format, CellKind kind);

// The value(s) put into format, at most size - 1 characters and the NUL; a format that does
// not fit the kind is replaced by fallback (which must fit). Answers the length written.
size_t FormatReal(char* out, size_t size, const char* format, double value, const char* fallback);
size_t FormatInteger(char* out, size_t size, const char* format, int32_t value, const char* fallback);
size_t FormatTriple(char* out, size_t size, const char* format, const int32_t value[3], const char* fallback);

// Seconds as the minutes the reports print: times the single-precision sixtieth that the
// reports have always used (0.016666668, not the exact sixtieth), in double precision.
double SecondsToMinutes(int64_t seconds);

}  // namespace stagewise
