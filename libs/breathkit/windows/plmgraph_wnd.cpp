// NVIEWPLMSGRAPH: the limb movements along the night in three rows (left, right, both legs),
// each a column as high as its duration, coloured by its association when it belongs to a
// series and grey when it does not.
#include <algorithm>
#include <string>
#include <vector>

#include "graphframe.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {
namespace {

// Indexed by row, counted from the top of the graph.
const char* const kRowLabels[3] = {"Left", "Right", "Both"};

// The geometry of one drawing: the plot starts at x0 and G, its three rows share the height A, and
// R is the height of a full-scale column. Each row ends 3 pixels above the next one's top. With A
// = 100 the tops lie at G + 0, 33 and 66, the baselines at G + 30, 63 and 97, and R is 30.
struct Rows {
  view::PlmBands bands;
  int32_t x0 = 0, width = 0;
  int32_t G = 0, A = 0, R = 0;
  int32_t Top(int r) const { return G + r * A / 3; }
  int32_t Baseline(int r) const { return G + (r + 1) * A / 3 - 3; }
};

Rows Layout(const Metrics& m, const RECT& rect) {
  Rows g;
  // PlotBands makes this same call, which keeps the cursor and the mouse on the rows drawn here; a
  // change to one has to be made in the other.
  g.bands = view::PlmGraphBands(rect.bottom - rect.top, m.h, m.topBand, m.bottomBand);
  g.x0 = rect.left + m.labelColumn;
  g.width = rect.right - rect.left - m.labelColumn;
  g.G = rect.top + g.bands.top;
  g.A = (rect.bottom - rect.top) - g.bands.top - g.bands.bottom;
  g.R = g.A / 3 - 3;
  return g;
}

void DrawPlm(RESPINFO& r, int slot, uint16_t, const Metrics& m, HDC dc, const RECT& rect, DrawMode mode) {
  const bool print = mode == DrawMode::Print;
  const Rows g = Layout(m, rect);
  ClearGround(dc, rect, mode);
  // The ground is cleared before this return, so a graph that is too small or has no valid slot
  // shows plain white on screen.
  if (g.width <= 0 || g.R <= 0 || slot < 0 || slot >= RESPTREND_SLOTS) return;
  const RespTrendSlot& s = r.slots[slot];

  if (mode == DrawMode::Screen) {
    const int32_t reviewed = view::ReviewedWidth(r.updateLevel[RESPFAMILY_PLMS], r.viewStart, g.width, r.viewMinutes);
    for (int row = 0; row < 3; ++row) {
      Fill(dc, g.x0, g.Top(row), rect.right, g.Baseline(row), kCream);
      // The reviewed part is inset by a pixel at the top and bottom, so a cream edge stays around
      // it.
      if (reviewed) Fill(dc, g.x0, g.Top(row) + 1, g.x0 + reviewed, g.Baseline(row) - 1, kReviewed);
    }
  }
  for (int row = 0; row < 3; ++row) {
    // The axis takes the column just left of x0, so a column drawn at x0 does not cover it.
    Line(dc, g.x0 - 1, g.Top(row), g.x0 - 1, g.Baseline(row), kBlack);
    Line(dc, g.x0 - 1, g.Baseline(row), rect.right, g.Baseline(row), kBlack);
  }

  // TitleAndUnit both draws and answers where its text ends, which the legend needs in order to
  // keep clear of it. A graph too short for a title skips both.
  const int32_t titleEnd =
      g.bands.title ? TitleAndUnit(dc, rect, g.G, m, "PLMs Trend", print ? "  (sec)" : "   (sec)", print) : rect.left;
  for (int row = 0; row < 3; ++row) {
    const int32_t middle = (g.Top(row) + g.Baseline(row)) / 2;
    Text(dc, rect.left + 1, middle - m.h / 2, kRowLabels[row]);
  }

  struct Entry {
    int color;
    const char* word;
    int at;
  };
  static const Entry kLegend[] = {{2, "PLMs", 25}, {3, "PLMs-arousal", 40}, {4, "PLMs-awaking", 60}, {5, "PLMs-resp", 80}};
  const int32_t w = rect.right - rect.left;
  if (g.bands.title) {
    std::vector<view::LegendSpec> specs;
    // The words are measured in the font of this device context, so the places suit the screen and
    // print alike.
    for (const Entry& e : kLegend) specs.push_back({e.at, 2, 3, TextWidth(dc, e.word)});
    const std::vector<view::LegendPlace> at = view::PlaceLegend(rect.left, w, titleEnd, m.a, specs);
    // Colour and word come from kLegend by the same index, so the places must stay in the order of
    // the specs.
    for (size_t i = 0; i < at.size(); ++i) {
      const int32_t y = rect.top + 1 + m.h / 2;
      Line(dc, at[i].line, y, at[i].lineEnd, y, SlotColour(r, slot, kLegend[i].color), 2);
      Text(dc, at[i].word, rect.top + 1, kLegend[i].word);
    }
  }

  DrawHourAxis(dc, r, g.x0, g.width, g.Baseline(2), m, print, g.bands.hours);

  // Each lane's scale labels stay inside the lane: its top value, on the lane's top line, would
  // otherwise reach over the baseline of the lane above and read as that lane's zero.
  for (int row = 0; row < 3; ++row) {
    std::vector<int32_t> ys;
    // The full-scale line goes in first and the half-scale line second, hence the index 2 - k
    // below. With R = 30 they lie 30 and 15 pixels above the baseline.
    for (int k = 2; k >= 1; --k) ys.push_back(g.Baseline(row) - g.R * k / 2);
    const std::vector<int32_t> at = view::LaneLabelPlaces(ys, m.h, g.Top(row), g.Baseline(row));
    for (int k = 2; k >= 1; --k) {
      const int32_t y = ys[size_t(2 - k)];
      Line(dc, g.x0 - 3, y, g.x0 - 3 + m.a / 2, y, kBlack);
      Line(dc, g.x0, y, rect.right, y, kGrid);
      // Only the number is left out; the tick and the grid line of the level are already drawn.
      if (!g.bands.scale || at[size_t(2 - k)] == view::kNoLabel) continue;
      // A scale from 0 to 10 is labelled 5 and 10. The half is cut to a whole number, so 0 to 5
      // shows 2.
      const std::string label = fmt::Format("%i", {int(s.minScale + (s.maxScale - s.minScale) * k / 2)});
      TextRight(dc, g.x0 - 4, at[size_t(2 - k)], label.c_str());
    }
  }

  const view::Walk walk = WalkOf(r, g.width, print);
  const auto list = view::ReadEntries(Handle(&r), RESPFAMILY_PLMS);
  const int32_t markWidth = print ? std::max(2, g.width / 500 + 1) : 1;
  // Each placed mark carries an index into list instead of a copy of the entry, so list has to
  // stay unchanged through the loop.
  for (const view::Placed& at : view::WalkMarks(list, walk, view::Mark::Plm, 0, view::SleepWindow(r))) {
    const view::Entry& e = list[at.index];
    // The row decides how far a column may rise: with A = 100, at most 30 pixels in the top row
    // and 97 in the bottom one.
    const int row = view::PlmRow(e.code);
    // A long movement reaches into the rows above, never above the graph area.
    const int32_t height =
        view::DurationHeight(e.duration, walk.pointsPerSecond, g.R, s.minScale, s.maxScale, g.Baseline(row) - g.G);
    // Print marks are at least 2 pixels wide and are moved one pixel left.
    const int32_t x = g.x0 + at.x - (print ? 1 : 0);
    Fill(dc, x, g.Baseline(row) - height, x + markWidth, g.Baseline(row), SlotColour(r, slot, at.color));
  }
}

Metrics PrintMetrics(HDC, const TEXTMETRICA& tm) {
  const int32_t h = tm.tmHeight, a = tm.tmAveCharWidth;
  // With h = 15 the top band is 30 and the bottom band 22. The label column is a character wider
  // than in the Pes graph.
  return Metrics{h, a, 8 * a, 2 * h, h * 3 / 2};
}

void Popup(HWND w, RESPINFO& r, int slot, uint16_t, POINT at) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(view::ViewTimeChoices(), r.viewMinutes)),
              "View Time");
  // A slot out of range passes -1 as the current scale instead of reading past the array.
  const int32_t scale = slot >= 0 && slot < RESPTREND_SLOTS ? r.slots[slot].maxScale : -1;
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(view::PlmScaleChoices(), scale)),
              "Duration Scale");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1154, "Trend Image Copy");
  char line[96];
  // The stamp is tested first, and line is read only after UpdateLine has succeeded, since it
  // starts uninitialised.
  if (r.updateTime[RESPFAMILY_PLMS] > 0 &&
      UpdateLine(Handle(&r), RESPINFO_UPDATETIMEPLMS, "PLM Update Time -- %4i/%02i/%02i %02i:%02i:%02i", line,
                 sizeof line)) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 1102, line);
  }
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

// The same one and a half lines as the bottom band in PrintMetrics.
int32_t BottomMargin(int32_t h) { return h * 3 / 2; }

view::CommandEffect Command(RESPINFO& r, int slot, uint16_t*, uint32_t id) { return view::PlmGraphCommand(r, slot, id); }

// Gives the frame the bands that Layout draws with, so a short graph whose bands differ from the
// metrics is still hit on the right rows.
void PlotBands(const Metrics& m, int32_t height, int32_t* top, int32_t* bottom) {
  const view::PlmBands b = view::PlmGraphBands(height, m.h, m.topBand, m.bottomBand);
  *top = b.top;
  *bottom = b.bottom;
}

// The last entry, PlotBands, is what sets this graph apart from one that keeps the default bands
// of its metrics.
const GraphKind kPlmGraph{BottomMargin, false, DrawPlm, PrintMetrics, nullptr, Popup, Command, false, PlotBands};

}  // namespace

LRESULT CALLBACK PlmGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // GraphProc puts in FrameAnswersAll, which answers false to each message, so whatever the
  // skeleton leaves over reaches GraphFrame.
  return GraphProc<kPlmGraph>(w, msg, wp, lp);
}

}  // namespace breathkit::win
