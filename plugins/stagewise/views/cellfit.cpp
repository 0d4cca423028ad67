#include "plugins/stagewise/views/cellfit.h"

#include <cstring>

#include "platform/mbcs.h"

namespace stagewise {

namespace {

// Double-byte characters that never start a line (closing punctuation, the long vowel mark,
// small kana) and those that never end one (opening brackets), as code page 932 bytes.
constexpr const char* kNoLineStart[] = {"、", "。", "，", "．", "）", "」", "』", "】", "〕", "ー", "・", "：", "；",
                                        "？", "！", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ",
                                        "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ"};
constexpr const char* kNoLineEnd[] = {"（", "「", "『", "【", "〔"};

bool IsDoubleByte(const std::string& text, size_t at) {
  return at + 1 < text.size() && plat::IsLeadByte932(static_cast<uint8_t>(text[at]));
}

template <size_t N>
bool IsOneOf(const std::string& text, size_t at, const char* const (&set)[N]) {
  for (const char* c : set)
    if (text.compare(at, 2, c) == 0) return true;
  return false;
}

int32_t Half(int32_t space) { return space / 2; }  // toward zero, as the blocks always centred

}  // namespace

std::vector<TextBreak> CellTextBreaks(const std::string& text) {
  std::vector<TextBreak> breaks;
  size_t at = 0, previous = std::string::npos;
  while (at < text.size()) {
    const size_t next = IsDoubleByte(text, at) ? at + 2 : at + 1;
    if (text[at] == ' ') {
      // A run of blanks is one break; nothing may be left alone on either side.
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

FittedCellText FitCellText(const std::string& text, const PageRect& cell, const TextMeasure& measure) {
  const int32_t width = cell.right - cell.left, height = cell.bottom - cell.top;
  const TextExtent whole = measure(text, 100);
  auto oneLine = [&](const TextExtent& m, int32_t percent) {
    return FittedCellText{percent, {{cell.left + Half(width - m.width), cell.top + Half(height - m.height), text}}};
  };
  const int32_t blank = measure(" ", 100).width;
  // Room for a line: the cell less half a blank on either side (the blank of the font in use).
  auto room = [&](int32_t percent) { return width - measure(" ", percent).width; };
  if (whole.width + blank <= width || text.empty()) return oneLine(whole, 100);
  const std::vector<TextBreak> breaks = CellTextBreaks(text);
  for (int32_t percent = 100; percent >= kSmallestTextPercent; percent -= 5) {
    const TextExtent m = percent == 100 ? whole : measure(text, percent);
    if (percent < 100 && m.width <= room(percent)) return oneLine(m, percent);
    if (2 * m.height > height) continue;
    // Of the breaks whose two lines fit, the most even.
    int32_t best = -1;
    std::string first, second;
    TextExtent e1{}, e2{};
    for (const TextBreak& b : breaks) {
      const std::string l1 = text.substr(0, b.firstEnd), l2 = text.substr(b.secondStart);
      const TextExtent a = measure(l1, percent), c = measure(l2, percent);
      const int32_t longer = a.width > c.width ? a.width : c.width;
      if (longer > room(percent) || (best >= 0 && longer >= best)) continue;
      best = longer, first = l1, second = l2, e1 = a, e2 = c;
    }
    if (best < 0) continue;
    const int32_t lineHeight = e1.height > e2.height ? e1.height : e2.height;
    const int32_t top = cell.top + Half(height - 2 * lineHeight);
    return FittedCellText{percent,
                          {{cell.left + Half(width - e1.width), top, first},
                           {cell.left + Half(width - e2.width), top + lineHeight, second}}};
  }
  return oneLine(measure(text, kSmallestTextPercent), kSmallestTextPercent);
}

}  // namespace stagewise
