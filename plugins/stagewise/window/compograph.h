// What the rank-table graph decides without a window: its plot area, the maps between values
// and pixels for each graph type, the clamping of the rank values it draws, which rank line a
// point hits, the value a dragged line gives, and the rules of its release. The graph window
// (compograph.cpp) draws and drags with these.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/condrecords.h"

namespace stagewise {

constexpr int kCompoGraphTypes = 6;
enum CompoGraphType : int32_t {
  GRAPH_FREQAMP = 0,    // frequency (Hz) against amplitude
  GRAPH_DIVISION = 1,   // per second: mean level
  GRAPH_DIVISION2 = 2,  // per second: mean and maximum
  GRAPH_REMS = 3,       // duration (ms) against signed amplitude, mirrored about the middle
  GRAPH_DURAMP = 4,     // duration (ms) against amplitude
  GRAPH_DIVISION5 = 5,  // per fifth of a second: mean and maximum
};
// Rank-line mask bits.
enum : uint16_t { RANK_MINLEVEL = 1, RANK_MAXLEVEL = 2, RANK_MINFREQ = 4, RANK_MAXFREQ = 8 };
// Notifications to the owner after a release.
enum : uint16_t { SGN_RANKFREQ = 22, SGN_RANKLEVEL = 23 };

const char* CompoGraphTitle(int32_t type);

// The right-click menu, offered only while the graph's popup switch is on (the setup pages
// leave it off); its commands reach the graph's command hook, which does nothing.
struct CompoGraphMenuItem {
  uint16_t id;
  const char* text;
};
constexpr int kCompoGraphMenuItems = 2;
constexpr CompoGraphMenuItem kCompoGraphMenu[kCompoGraphMenuItems] = {{1000, "Copy Image"}, {1001, "Copy Text Data"}};  // "No Graph" for a type outside the six
// The x axis of the type is frequency or duration, so that it has rank lines of its own.
constexpr bool HasFreqLines(int32_t type) { return type == GRAPH_FREQAMP || type == GRAPH_REMS || type == GRAPH_DURAMP; }

struct PlotArea {
  int32_t left, top, right, bottom;
  int32_t W, H;
  int32_t middle() const { return (top + bottom) / 2; }
};
// The plot area inside a graph rectangle, with margins of 4 character widths left and right and
// 4/3 character heights above and below.
PlotArea PlotAreaOf(int32_t gl, int32_t gt, int32_t gr, int32_t gb, int32_t charWidth, int32_t charHeight);

struct Axis {
  int32_t xmin, xmax, ymin, ymax;
  bool xUsable() const { return xmax != xmin; }
  bool yUsable() const { return ymax != ymin; }
};

// Value -> pixel, truncated toward zero. A range of equal limits maps nothing (false): the graph
// then draws its frame only.
bool XOfValue(const PlotArea& a, const Axis& ax, double v, int32_t* x);
bool YOfValue(const PlotArea& a, const Axis& ax, double v, int32_t* y);
// The REMs graph: a signed amplitude above (positive) or below the middle, half the height for
// the whole range.
bool YOfSigned(const PlotArea& a, const Axis& ax, double v, int32_t* y);

// The positions of the rank lines as drawn; -1 where a line is not drawn.
struct RankLines {
  int32_t minLevelY = -1, maxLevelY = -1;          // type 3: the upper copies
  int32_t minLevelY2 = -1, maxLevelY2 = -1;        // type 3: the lower copies
  int32_t minFreqX = -1, maxFreqX = -1;
};
// Clamps the rank values of the condition to the axes (a lower line outside goes to the
// minimum, an upper one to the maximum; type 0 compares frequencies in hundredths) and places
// the lines of the mask.
RankLines PlaceRankLines(AUTOSTAGECOMPCOND& c, int32_t type, uint16_t mask, const PlotArea& a, const Axis& ax);

// The line under a point (2 pixels either side, across the plot area): 1 lower level, 2 upper
// level (type 3: 5/6 the lower level's upper and lower copy, 7/8 the upper level's), 3 lower
// frequency, 4 upper frequency; 0 none.
int32_t RankHitTest(const RankLines& lines, int32_t type, uint16_t mask, const PlotArea& a, int32_t x, int32_t y);

// A drag of line `code` to the point writes its value into the condition; false when the value
// would be negative (or the range has equal limits), and nothing is written.
bool RankDragTo(AUTOSTAGECOMPCOND& c, int32_t type, int32_t code, const PlotArea& a, const Axis& ax, int32_t x, int32_t y);
// The release: equal levels open to 2 uV, equal frequencies to 10 (0.10 Hz or 10 ms), a reversed
// pair is swapped. Answers the notification to post, 0 for no line.
uint16_t RankRelease(AUTOSTAGECOMPCOND& c, int32_t code);

}  // namespace stagewise
