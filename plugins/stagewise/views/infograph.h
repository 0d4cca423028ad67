// What the five information graphs of the plug-in window decide without a window: the state
// block of each class with its initial values, the item rules of SGM_SETITEM / SGM_GETITEM,
// the margins and plot area, the value-to-pixel maps (equal axis limits never divide), the axis
// labels, the colour a shown component is drawn in, the FFT marks and the score graph's texts.
// The windows (infographwin.cpp) draw with these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

enum InfoGraphKind : int32_t {
  INFO_PAGE = 0,   // NAUTOSTAGEPAGEGRAPH "PageInfo" 1001
  INFO_REMS = 1,   // NAUTOSTAGEREMSGRAPH "REMs Info" 1002
  INFO_EMG = 2,    // NAUTOSTAGEEMGGRAPH "EMG Info" 1003
  INFO_FFT = 3,    // NAUTOSTAGEFFTBARGRAPH "FFT Info" 1004
  INFO_SCORE = 4,  // NAUTOSTAGESCOREGRAPH "Score Info" 1005
  kInfoGraphKinds = 5,
};

constexpr int kInfoColours = 12;
constexpr int kInfoFlags = 32;

struct INFOGRAPHSTATE {
  int16_t DisplayKind;  // FFT bar graph: 0 absolute, 1 relative, 2 band parameter
  AUTOSTAGEINFO* Info;  // borrowed
  int16_t XDiv, YDiv;
  uint16_t RankLines;
  uint16_t Popup;
  int16_t ShowComp[kInfoFlags];
  int16_t ShowSlot[kInfoFlags];
  int32_t CharWidth, CharHeight;
  int32_t MarginLeft, MarginRight, MarginTop, MarginBottom;
  int32_t XMin, XMax, YMin, YMax;
  uint32_t Colour[kInfoColours];
  char RowLabel[8][32];  // score graph
};

// The class's state with its initial values.
INFOGRAPHSTATE InitialInfoGraphState(InfoGraphKind kind);

// SGI_* items as the graphs serve them.
enum InfoItem : int32_t {
  INFO_ITEM_COLOR = 10,
  INFO_ITEM_XMIN = 20,
  INFO_ITEM_XMAX = 21,
  INFO_ITEM_YMIN = 22,
  INFO_ITEM_YMAX = 23,
  INFO_ITEM_SHOWCOMP = 30,
  INFO_ITEM_SHOWSLOT = 31,
  INFO_ITEM_RANKLINES = 35,
  INFO_ITEM_POPUP = 36,
};
// Stores the item when the class serves it and its index is in range (nothing otherwise).
void SetInfoItem(INFOGRAPHSTATE& s, InfoGraphKind kind, int32_t item, int32_t index, int32_t value);
// The item's value; 0 for an item the class does not serve or an index out of range.
int32_t GetInfoItem(const INFOGRAPHSTATE& s, InfoGraphKind kind, int32_t item, int32_t index);

// Margins from the font: PageInfo right (5 x width) / 2, REMs/EMG/FFT 2 x width, the score
// graph 3 pixels on every side.
void SetInfoMargins(INFOGRAPHSTATE& s, InfoGraphKind kind, int32_t charWidth, int32_t charHeight);

struct InfoRect {
  int32_t left, top, right, bottom;
};
struct InfoPlot {
  int32_t L, T, R, B, W, H;
};
// The graph rectangle: the client rectangle inset by the border width when style bit 0 or 1
// is set (the width in style bits 8-11).
InfoRect InfoGraphRect(int32_t clientWidth, int32_t clientHeight, uint32_t style);
InfoPlot InfoPlotOf(const InfoRect& g, const INFOGRAPHSTATE& s);

// Value to pixel: x = L + (v - min) x W / (max - min), y = B - (v - min) x H / (max - min),
// truncated. Equal limits have no scale: false, and the value is placed at L (x) or B (y).
bool InfoX(const InfoPlot& p, double min, double max, double v, int32_t* x);
bool InfoY(const InfoPlot& p, double min, double max, double v, int32_t* y);

// One label of an axis: its text and the pixel it belongs to (x for the x axis, y for the y axis).
struct AxisLabel {
  int32_t at;
  std::string text;
};
struct AxisMarks {
  std::vector<int32_t> grid;  // grid lines, in order
  std::vector<AxisLabel> labels;
};
// PageInfo: x "%2.1f" at every division (grid inside), y "%i" inside only.
AxisMarks PageInfoXAxis(const InfoPlot& p, const INFOGRAPHSTATE& s);
AxisMarks PageInfoYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s);
// REMs: x "%i" at every division; y both halves about the middle, positive values.
AxisMarks RemsXAxis(const InfoPlot& p, const INFOGRAPHSTATE& s);
AxisMarks RemsYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s);
// EMG: x one line a second of the page, labels every 5 s; y from the first division up.
AxisMarks EmgXAxis(const InfoPlot& p, int32_t pageSeconds);
AxisMarks EmgYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s);
// FFT: the y axis of the display kind.
AxisMarks FftYAxis(const InfoPlot& p, const INFOGRAPHSTATE& s);

// The labels that keep at least gap pixels from every one kept before them, the first always:
// a graph laid out smaller than its font never prints one label over another.
std::vector<AxisLabel> ThinLabels(const std::vector<AxisLabel>& labels, int32_t gap);

// Where the texts of one graph go: the title, the epoch's value, the two fit-curve lines
// (PageInfo), the axis title, the x and y labels, and the plot between them. A text occupies
// its drawn width by one character height from its top-left corner, and stays within the graph. On a graph too low
// for every row the axis title goes first, then the x labels, then the top row; a text that would
// run into one already placed is left out (the value before the title on the top row, the y
// labels and the fit lines after everything else), so no two texts ever overlap and the plot
// keeps at least one pixel of height.
struct InfoTextBox {
  bool shown;
  int32_t x, y;
  std::string text;
  int32_t w;  // its width in pixels as the font draws it
};
struct InfoTextInput {
  std::string title, value, fit[2], axisTitle;
  int32_t pageSeconds;           // EMG: the x axis
  std::vector<std::string> bands;  // FFT: the band labels
  // The width a text takes in the window's font; length x character width when not given.
  std::function<int32_t(const std::string&)> width;
};
struct InfoGraphLayout {
  InfoPlot plot;
  InfoTextBox title, value, fit[2], axisTitle;
  std::vector<InfoTextBox> xLabels, yLabels;
  AxisMarks x, y;  // grid lines and every label as the axis has them
};
InfoGraphLayout LayOutInfoGraph(InfoGraphKind kind, const InfoRect& g, const INFOGRAPHSTATE& s, const InfoTextInput& in);
// The rectangle a placed text takes (right and bottom exclusive).
InfoRect InfoTextRect(const InfoTextBox& t, int32_t charHeight);

// The data colour index of each shown component (0-15) in order, 4 + k; -1 where a component
// is not shown. Indices from 12 on have no colour entry and draw black.
std::vector<int32_t> PageInfoColourIndex(const INFOGRAPHSTATE& s);
uint32_t InfoColour(const INFOGRAPHSTATE& s, int32_t index);  // black beyond the table

// The REMs graph's pairs: events (n, n + 1); a lone last event is its own pair (second = -1),
// drawn as a point without a line.
struct RemsPair {
  int32_t first, second;
};
std::vector<RemsPair> RemsPairs(uint32_t events);
// The REMs amplitude to y about the middle C, clamped to T + 1 .. B - 1.
int32_t RemsY(const InfoPlot& p, const INFOGRAPHSTATE& s, double amplitude);

// The FFT marks of band b: one y per mark (clamped to T + 1 .. B - 1); none with FFTScoreSw 0.
std::vector<int32_t> FftMarks(const InfoPlot& p, const INFOGRAPHSTATE& s, const AUTOSTAGEINFO& info, int32_t band);
const char* FftTitle(int32_t kind);

// The score graph's rows of one box: text, the rank it stands for, its highlight colour index.
struct ScoreRow {
  std::string text;
  int32_t rank;
  int32_t colour;
};
struct ScoreBox {
  const char* name;
  int32_t left, divider, right;  // percent of the plot width
  int32_t top, bottom;           // eighths of the plot height
  std::vector<int32_t> lines;    // eighths, the row lines
  int32_t rank;                  // the epoch's rank
  std::vector<ScoreRow> rows;
};
std::vector<ScoreBox> ScoreBoxes(const AUTOSTAGEINFO& info);
// The height of the font a box's name is drawn in: the window font's height while the name
// fits the box (a pixel clear at each side, room below the text's 2-pixel drop), else the
// largest that fits its height and its width, at least 6 pixels.
int32_t ScoreNameHeight(int32_t fontHeight, int32_t textWidth, int32_t boxWidth, int32_t boxHeight);
// The client height the score graph's eight rows need to stay legible: a row of two thirds of
// the window font's height (at least 10 pixels) and 2 pixels; margins are the plot's top and
// bottom margins, frame the border's share.
int32_t ScoreContentHeight(int32_t fontHeight, int32_t margins, int32_t frame);
// A stage score as printed: "%2.1f" of score x 0.01 from 1 on, else "--".
std::string ScoreText(int32_t score);

}  // namespace stagewise
