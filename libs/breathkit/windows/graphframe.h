// The frame that the trend graph windows share: their state, the metrics of their font, the
// cached picture and the cursor drawn over it, the mouse, the View Time popup, the RVW_*
// messages and the posted RVWN_* notifications. A graph class adds its painter, its popup and
// its commands (GraphKind); its window procedure is one line: GraphFrame(kind, w, msg, wp, lp).
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "breathkit.h"
#include "libs/breathkit/graphs/graphview.h"
#include "platform/winskel/winskel.h"

namespace breathkit::win {

struct RespGraphState {
  HRESPINFO info = nullptr;
  HWND window = nullptr;
  RECT graphRect{};
  int32_t charWidth = 0;
  int32_t lineHeight = 0;
  int32_t leftMargin = 0;
  int32_t topMargin = 0;
  int32_t bottomMargin = 0;
  int32_t cursorSecond = 0;
  HBITMAP cacheBitmap = nullptr;
  uint32_t pressTick = 0;
  uint16_t dragState = 0;
  int32_t selStart = 0;
  int32_t selEnd = 0;
  int32_t cursorX = 0;
  int32_t alarmY = 0;
};

// How a picture is drawn: into the cached bitmap (with its background and shading), as the
// clipboard copy (without them) or for print (metrics of the target's font, wider marks).
enum class DrawMode { Screen, Copy, Print };

// The metrics a painter draws with.
struct Metrics {
  int32_t h = 0;           // line height
  int32_t a = 0;           // average character width
  int32_t labelColumn = 0; // L
  int32_t topBand = 0;
  int32_t bottomBand = 0;
};

struct GraphKind {
  // bottomMargin from the line height (the respiration graph h + 1, the PLM graph 1.5 h)
  int32_t (*bottomMargin)(int32_t lineHeight);
  bool keepsSelection;
  // The whole graph into dc inside rect.
  void (*draw)(RESPINFO& r, int slot, uint16_t kind, const Metrics& m, HDC dc, const RECT& rect, DrawMode mode);
  // Print metrics from the target's font.
  Metrics (*printMetrics)(HDC dc, const TEXTMETRICA& tm);
  // A line over the picture after the cursor (the alarm line): answers its y, 0 for none.
  int32_t (*overlay)(RESPINFO& r, int slot, uint16_t kind, const Metrics& m, const RECT& rect, HDC dc);
  // The popup at the screen point; its choice comes back as WM_COMMAND.
  void (*popup)(HWND w, RESPINFO& r, int slot, uint16_t kind, POINT screen);
  // A command of the popup.
  view::CommandEffect (*command)(RESPINFO& r, int slot, uint16_t* kind, uint32_t id);
  // RVW_REFRESH copies RESPINFO_RESPTRENDTYPE into window word 16 first.
  bool layoutFromRecord;
  // The bands above and below the plot in a graph of a height when they are not the metrics'
  // own (a short PLM graph): the cursor and the mouse then keep to the rows the painter draws.
  void (*plotBands)(const Metrics& m, int32_t height, int32_t* top, int32_t* bottom) = nullptr;
};

LRESULT GraphFrame(const GraphKind& kind, HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The painter of WM_PAINT and WM_PRINTCLIENT: the cached picture (made first when there is
// none), the cursor and the band over it, the style's border.
void PaintGraph(const GraphKind& kind, HWND w, HDC dc);

// The window procedure of a graph class: the skeleton with the state, the font place, the
// redraw on enable, all keys wanted and the painter, the frame behind it. A class whose window
// answers some messages itself gives Before (true: answered, *result set); the others go to the
// frame.
inline bool FrameAnswersAll(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }
template <const GraphKind& K, bool (*Before)(HWND, UINT, WPARAM, LPARAM, LRESULT*)>
LRESULT CALLBACK GraphProcWith(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  static constexpr winskel::WindowClass kClass{
      .state = winskel::OwnedState<RespGraphState>(),
      .fontPlace = RESPWND_LONGFONT,
      .redrawOnEnable = true,
      .dlgCode = DLGC_WANTALLKEYS,
      .paint = [](HWND w, HDC dc) { PaintGraph(K, w, dc); },
      .fallback =
          [](HWND w, UINT msg, WPARAM wp, LPARAM lp) {
            LRESULT result = 0;
            if (Before(w, msg, wp, lp, &result)) return result;
            return GraphFrame(K, w, msg, wp, lp);
          },
  };
  return winskel::Dispatch(kClass, w, msg, wp, lp);
}
template <const GraphKind& K>
LRESULT CALLBACK GraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return GraphProcWith<K, FrameAnswersAll>(w, msg, wp, lp);
}

// RVW_SETOWNER of every class: the owner in long 8, the control id in word 14.
void SetOwner(HWND w, WPARAM owner, LPARAM id);
// A notification posted to the owner with the window's control id.
void NotifyOwner(HWND w, int code);

// ---- what the painters share -------------------------------------------------------------------

// The graphs' fixed colours: the plot's cream, the reviewed part's blue-grey, the grid's grey.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCream = RGB(255, 242, 233);
constexpr COLORREF kReviewed = RGB(233, 242, 242);
constexpr COLORREF kGrid = RGB(224, 224, 224);
// Entry 0-7 of a slot's trendColors (black for a slot or an entry out of range).
COLORREF SlotColour(const RESPINFO& r, int slot, int index);

// The popup's "View Time" submenu with the current minutes checked, and a checked choice list.
HMENU ChoiceMenu(const view::Choices& choices, int32_t current);
// A solid rectangle / a 1-pixel line / a text in black, transparent.
void Fill(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c);
// The graph's ground before it is drawn: white on screen; a copy or a print keeps its own.
inline void ClearGround(HDC dc, const RECT& rect, DrawMode mode) {
  if (mode == DrawMode::Screen) Fill(dc, rect.left, rect.top, rect.right, rect.bottom, kWhite);
}
void Line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF c, int width = 1);
void Text(HDC dc, int32_t x, int32_t y, const char* text);
void TextRight(HDC dc, int32_t right, int32_t centreY, const char* text);
// The popup line of an update stamp (RESPINFO_UPDATETIME* item) in a format of its six local
// time fields (year, month, day, hour, minute, second).
bool UpdateLine(HRESPINFO h, int item, const char* format, char* out, size_t cap);
// The title at the top left and the unit one line above the plot's top G; a unit that would
// run into the title, and in print every unit (one line above G it would sit on the top scale
// label), follows it on the title line. On its own line the unit ends left of clearOf (the left
// edge of the top scale value's text). Answers the x where the title line's text ends.
int32_t TitleAndUnit(HDC dc, const RECT& rect, int32_t G, const Metrics& m, const char* title, const char* unit,
                     bool print = false, int32_t clearOf = INT32_MAX);
// The width of a text in the device context's font.
int32_t TextWidth(HDC dc, const char* text);
// The text at x, y, in the device context's font or, where it would reach past right, in the
// first of the smaller copies of it (percents of the font, largest first) that fits, the last
// where none does (by default five sixths, then two thirds).
void TextWithin(HDC dc, int32_t x, int32_t y, int32_t right, const char* text,
                std::initializer_list<int> percents = {83, 67});
// A row of axis labels drawn left to right: a label that would start less than a space after
// the end of the last one drawn is left out (its tick stays), so that crowded labels, or the
// last one pushed inside against the graph's right edge, never run together.
class LabelRow {
 public:
  // Draws the label at x, y unless it would run into the one before it; answers whether it did.
  bool Draw(HDC dc, int32_t x, int32_t y, const std::string& label);

 private:
  int32_t end_ = INT32_MIN;  // where the last label drawn ends
};
// The hour axis along the baseline: its ticks, and their numbers under it unless numbers is false.
void DrawHourAxis(HDC dc, const RESPINFO& r, int32_t x0, int32_t width, int32_t baseline, const Metrics& m,
                  bool print, bool numbers = true);
// The time walk of a record over a drawing width.
view::Walk WalkOf(const RESPINFO& r, int32_t width, bool print);

// ---- the classes ---------------------------------------------------------------------------------

LRESULT CALLBACK RespGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PlmGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK BioGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK DsaGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PesGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK RespLogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace breathkit::win
