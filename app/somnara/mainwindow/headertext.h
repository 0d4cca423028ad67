// The texts of the header row and the window title, each built into a field of a given size:
// nothing longer than its field is ever copied.
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

// The start date as "%4i/%02i/%02i".
void HeaderDateText(int32_t year, int32_t month, int32_t day, char* out, size_t size);
// The subject's first name part, or with the private mask one "*" for each of its characters
// (a double-byte character of code page 932 is one character).
void HeaderNameText(const char* firstName, bool privateMask, char* out, size_t size);
// The part of the data-file path after its last backslash; false (out untouched) when the
// path is 2 characters or shorter or holds no backslash, so that the field keeps its text.
bool HeaderFileText(const char* dataFile, char* out, size_t size);
// The edition's name by ViewerType (0 "Marlix", or "Tolvane" with Reader set; 1 "Keldascope";
// 2 "Drovalis"; "" for another type), followed by "-" and the title of PRGTITLE.INF when it is
// not empty.
void WindowTitleText(int16_t viewerType, int16_t reader, const char* viewTitle, char* out, size_t size);
// The open mode of status part 1: "No File", "READ/WRITE", "  READ  " for 0, 1, 2, else "--".
const char* OpenModeText(int16_t openMode);

}  // namespace somnara
