// Where a page's polylines and texts land when its enhanced metafile is played width pixels
// wide in the proportions of its frame: each record is played onto a memory page and its points
// are taken through the page's transform at that moment, so that a metafile played into the
// page (the wave block of a report) lands where the page shows it.
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

struct PlacedPolyline {
  std::vector<POINT> points;  // in pixels of the played page
  RECT bounds{};
};
struct PlacedText {
  std::string text;  // wide texts as ASCII, other characters as '?'
  POINT at{};        // the reference point in pixels
};
struct PlacedPage {
  int width = 0, height = 0;
  std::vector<PlacedPolyline> polylines;
  std::vector<PlacedText> texts;
};

PlacedPage PlaceEmfFile(const std::string& path, int width);
