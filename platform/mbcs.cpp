#include "platform/mbcs.h"

namespace plat {

const char* NextChar932(const char* p) {
  if (!*p) return p;
  if (IsLeadByte932(static_cast<uint8_t>(*p)) && p[1]) return p + 2;
  return p + 1;
}

const char* LastPathSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; p && *p; p = NextChar932(p))
    if (*p == '\\' || *p == '/') last = p;
  return last;
}

const char* FindExtension(const char* path) {
  if (!path) return nullptr;
  const char* sep = LastPathSeparator(path);
  const char* dot = nullptr;
  for (const char* p = sep ? sep + 1 : path; *p; p = NextChar932(p))
    if (*p == '.') dot = p;
  return dot;
}

namespace {
int FoldAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

int CompareNoCase932(const char* a, const char* b) {
  auto* x = reinterpret_cast<const uint8_t*>(a);
  auto* y = reinterpret_cast<const uint8_t*>(b);
  while (*x || *y) {
    bool leadX = IsLeadByte932(*x), leadY = IsLeadByte932(*y);
    int cx = FoldAscii(*x), cy = FoldAscii(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    ++x, ++y;
    if (leadX && leadY && *x && *y) {  // trail bytes compare exactly
      if (*x != *y) return *x < *y ? -1 : 1;
      ++x, ++y;
    }
  }
  return 0;
}

size_t BoundedLength932(const char* src, size_t max) {
  size_t n = 0;
  if (!src) return 0;
  while (src[n] && n < max) {
    size_t step = (IsLeadByte932(static_cast<uint8_t>(src[n])) && src[n + 1]) ? 2 : 1;
    if (n + step > max) break;
    n += step;
  }
  return n;
}

size_t CopyText932(char* dst, size_t cap, const char* src) {
  if (!dst || cap == 0) return 0;
  size_t n = BoundedLength932(src, cap - 1);
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = '\0';
  return n;
}

}  // namespace plat

namespace plat {
namespace {

// Double-byte characters that never start a line (closing punctuation, the long vowel mark,
// small kana) and those that never end one (opening brackets), as code page 932 bytes.
constexpr const char* kNoLineStart[] = {"、", "。", "，", "．", "）", "」", "』", "】", "〕", "ー", "・", "：", "；",
                                        "？", "！", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ",
                                        "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ"};
constexpr const char* kNoLineEnd[] = {"（", "「", "『", "【", "〔"};

bool IsDoubleByte(const std::string& text, size_t at) {
  return at + 1 < text.size() && IsLeadByte932(static_cast<uint8_t>(text[at]));
}

template <size_t N>
bool IsOneOf(const std::string& text, size_t at, const char* const (&set)[N]) {
  for (const char* c : set)
    if (text.compare(at, 2, c) == 0) return true;
  return false;
}

}  // namespace

std::vector<TextBreak> LineBreaks932(const std::string& text) {
  std::vector<TextBreak> breaks;
  size_t at = 0, previous = std::string::npos;
  while (at < text.size()) {
    const size_t next = IsDoubleByte(text, at) ? at + 2 : at + 1;
    if (text[at] == ' ') {
      size_t end = at;
      while (end < text.size() && text[end] == ' ') ++end;
      if (at > 0 && end < text.size()) breaks.push_back({at, end});
      previous = end - 1;
      at = end;
      continue;
    }
    if (previous != std::string::npos && text[previous] != ' ' && IsDoubleByte(text, previous) &&
        IsDoubleByte(text, at) && !IsOneOf(text, at, kNoLineStart) && !IsOneOf(text, previous, kNoLineEnd))
      breaks.push_back({at, at});
    previous = at;
    at = next;
  }
  return breaks;
}

bool EvenTwoLines(const std::string& text, int32_t room, const LineWidth& width, std::string* first,
                  std::string* second) {
  int32_t best = -1;
  for (const TextBreak& b : LineBreaks932(text)) {
    std::string l1 = text.substr(0, b.firstEnd), l2 = text.substr(b.secondStart);
    const int32_t w1 = width(l1), w2 = width(l2);
    const int32_t longer = w1 > w2 ? w1 : w2;
    if (longer > room || (best >= 0 && longer >= best)) continue;
    best = longer, *first = std::move(l1), *second = std::move(l2);
  }
  return best >= 0;
}

}  // namespace plat
