// Where the hypnogram plug-in's children go in its window, as plain numbers.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/sleepscorer/hypnolog.h"

namespace sleepscorer {

struct ScorerPlace {
  int id;
  int x, y, cx, cy;
  bool shown;
};
struct ScorerGeometry {
  bool compact;
  int vMin, vMax, hMin, hMax;  // drag limits of the two splitters
  std::vector<ScorerPlace> places;
};

// W x H client, h the button-row text height, strip the compact panel's height.
ScorerGeometry ComputeLayout(int W, int H, int h, int screenHeight, const ScorerSettings& s, bool writeProtect,
                             bool multiScore, int strip);
// The lowest client height H whose layout keeps the stage panel's topic rows a line of h and
// the hypnogram five lines, at the splitter's share (taken between 30 and 70 per cent), and the
// score log its header and three rows. A lower window lays its children out at this height and
// scrolls them; 0 when the window is compact (the panel a strip) and takes what it has.
int ScorerMinHeight(int H, int h, int screenHeight, const ScorerSettings& s, bool writeProtect);
// A splitter released at pos in a client extent: the column or row share in whole percent.
void SplitterDropped(ScorerSettings& s, bool vertical, int pos, int extent);

}  // namespace sleepscorer
