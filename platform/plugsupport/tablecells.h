// The cells of a report table text as the report pages of the scorer and the stager walk them:
// a TAB or CR ends a cell, LF the line, the text ends at NUL or its size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace plugsupport
