// The cells of a report table text as the report pages of the scorer and the stager walk them:
// a TAB or CR ends a cell, LF the line, the text ends at NUL or its size.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plugsupport {

// cell(column, line, text) for each cell a TAB or CR ends (empty ones too), columns and lines
// from 0; a cell the text's end closes is given to no one; a cell of longestCell characters
// ends the walk.
template <class OnCell>
void WalkTableCells(const char* text, size_t size, size_t longestCell, OnCell cell) {
  size_t column = 0;
  int64_t line = 0;
  std::string held;
  for (size_t i = 0; i < size && text[i]; ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\r') {
      cell(column, line, held);
      ++column;
      held.clear();
    } else if (c == '\n') {
      ++line;
      column = 0;
      held.clear();
    } else {
      held.push_back(c);
      if (held.size() >= longestCell) return;
    }
  }
}

// The room of each text the table walk laid out from `first` on: up to the next text of its
// line, or the frame's right edge, less a small gap. A label longer than its column (the
// minutes' "Wake time after sleep onset(min)", "Latency(min)") is then drawn smaller rather
// than into its neighbour or past the frame. Step: a drawing step with a rect.
template <class Step>
void GiveTextsTheirRoom(std::vector<Step>& steps, size_t first, int32_t frameLeft, int32_t frameRight) {
  const int32_t gap = std::max<int32_t>((frameRight - frameLeft) / 200, 1);
  for (size_t i = first; i < steps.size(); ++i) {
    Step& s = steps[i];
    int32_t limit = frameRight - gap;
    for (size_t j = first; j < steps.size(); ++j)
      if (j != i && steps[j].rect.top == s.rect.top && steps[j].rect.left > s.rect.left)
        limit = std::min(limit, steps[j].rect.left - gap);
    if (limit > s.rect.left) s.rect.right = limit;
  }
}

}  // namespace plugsupport
