// What a page's enhanced metafile holds, as tests read it: its polylines, lines, pen colours
// and texts (wide texts as ASCII, other characters as '?').
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct EmfRecords {
  int polylines = 0, lines = 0;
  std::vector<COLORREF> pens;
  std::vector<std::string> texts;
  // The same texts in the process's code page (a Japanese page's wide texts as its bytes).
  std::vector<std::string> localTexts;
  // Of each text: the bounds the metafile gives it and the height of its font (the absolute
  // lfHeight of the font selected when it was drawn, 0 for a stock font).
  std::vector<RECTL> textBounds;
  std::vector<int> textFontHeights;
  // Where each text was drawn: its reference point.
  std::vector<POINT> textAt;
  // Every text, each followed by '|'.
  std::string AllTexts() const;
  // A local text that is text, or that holds part.
  bool HasText(const std::string& text) const;
  bool HasTextPart(const std::string& part) const;
};

EmfRecords ReadEmfRecords(HENHMETAFILE emf);
EmfRecords ReadEmfFileRecords(const std::string& path);
