// Code page 932 text helpers. A double-byte character's trail byte can be 0x5C ('\')
// or a letter, so path splitting, extension search and case-insensitive comparison
// must step over whole characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

constexpr bool IsLeadByte932(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The character after the one at p (a lead byte followed by its trail counts as one).
const char* NextChar932(const char* p);
// Last '\' or '/' that is a whole character, or nullptr.
const char* LastPathSeparator(const char* path);
// The '.' of the extension after the last separator, or nullptr.
const char* FindExtension(const char* path);
// Case-insensitive comparison that folds ASCII letters only, never trail bytes.
int CompareNoCase932(const char* a, const char* b);
// Copies at most cap - 1 bytes, never splitting a double-byte character, and always
// terminates (cap > 0). Answers the length copied.
size_t CopyText932(char* dst, size_t cap, const char* src);
// Length of src, but at most max, not ending inside a double-byte character.
size_t BoundedLength932(const char* src, size_t max);

// Breaking a label into two lines. A break is (end of the first line, start of the second): a
// run of blanks is one break and belongs to neither line; between two double-byte characters a
// break needs no blank, except before closing punctuation, the long vowel mark or a small kana
// and after an opening bracket. A word of single-byte characters and a figure with its unit
// stay whole, and a double-byte character is never split. Nothing may stand alone before the
// first break or after the last.
struct TextBreak {
  size_t firstEnd, secondStart;
};
std::vector<TextBreak> LineBreaks932(const std::string& text);

// Of the breaks whose two lines are each at most `room` wide, the most even one (the shortest
// longer line; the first of equals). False when no break gives two lines that fit.
using LineWidth = std::function<int32_t(const std::string& line)>;
bool EvenTwoLines(const std::string& text, int32_t room, const LineWidth& width, std::string* first,
                  std::string* second);

}  // namespace plat
