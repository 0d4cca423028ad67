// NVIEWRESPDSAGRAPH: the power-spectrum trend of one slot as a colour map, time left to right,
// 0.5 Hz rows bottom to top, the power of each cell one of the slot's 16 colours.
#include <algorithm>
#include <cmath>
#include <string>

#include "libs/breathkit/graphs/biotexts.h"
#include "libs/breathkit/graphs/graphview.h"
#include "graphframe.h"
#include "trendframe.h"
#include "platform/movable.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {
namespace {

constexpr COLORREF kPrintGrid = RGB(192, 192, 192);

// The slot number is read from a window word, so it may lie outside the record's table; DrawDsa,
// Popup, Command and Before each ask here before they use it.
bool DsaSlot(int slot) { return slot >= 0 && slot < RESPTREND_DATASLOTS; }

// Paints in layers: the base with its title, the frequency lines, the legend, then the cells over
// the grid. A plot without area only clears the ground, a negative channel0 stops after the base,
// and missing data leaves grid and legend without cells.
void DrawDsa(RESPINFO& r, int slot, uint16_t, const Metrics& m, HDC dc, const RECT& rect, DrawMode mode) {
  const bool print = mode == DrawMode::Print;
  const TrendPlot plot = TrendLayout(m, rect, 0);
  if (!DsaSlot(slot) || plot.width <= 0 || plot.height <= 0) return ClearGround(dc, rect, mode);
  const int32_t L = plot.L, right = plot.right, width = plot.width, height = plot.height, B = plot.B;
  const RespTrendSlot& s = r.slots[slot];
  const std::string title(s.label, strnlen(s.label, sizeof s.label));
  TrendBase(dc, r, plot, m, rect, mode, title, 4);
  if (s.channel0 < 0) return;
  // The rows are frequencies: the title names their unit, as the bio graphs name theirs.
  const int32_t W = rect.right - rect.left + 1;
  const int32_t x0 = L + W / 3;
  const view::UnitPlace at = view::PrintedUnitPlace(rect.left, rect.top, TextExtent(dc, title), m.a);
  TextWithin(dc, at.x, at.y, x0 - 2, "Hz");

  const int32_t freq = r.fftScaleFreq;
  const int d = view::DsaDivisions(freq);
  for (int k = 1; k <= d; ++k) {
    // Multiplying before dividing keeps the lines evenly spread: with height 200, freq 20 and d 4
    // they stand 50, 100, 150 and 200 above B, labelled 5, 10, 15 and 20.
    const int32_t y = B - k * height / d;
    Line(dc, L - 3, y, print ? L - 3 + m.a / 2 : L, y, kBlack);
    Line(dc, L - 2, y, print ? right : right - 1, y, print ? kPrintGrid : kGrid);
    const std::string label = fmt::Format("%i ", {int(freq * k / d)});
    Text(dc, (print ? L : L - 3) - TextExtent(dc, label), print ? y - m.h / 2 : y - 4 - m.h / 2, label.c_str());
  }

  // The legend: sixteen boxes in the title line, then the power of one step.
  const int32_t mid = rect.top + m.topBand / 2;
  const int32_t top = print ? mid - m.h / 4 : mid - 2, bottom = print ? mid + m.h / 4 : mid + 3;
  // Both edges come from j, so neighbouring boxes share an edge and rounding does not add up. With
  // W 640 each box is 10 wide and the row ends at x0 + 160. The map's colours start at entry 8 of
  // the slot's table.
  for (int j = 0; j < 16; ++j) Fill(dc, x0 + j * W / 64, top, x0 + (j + 1) * W / 64, bottom, s.colors[8 + j]);
  const std::string power = fmt::Format("Power(%iuV)", {int(s.maxScale)});
  Text(dc, x0 + 16 * W / 64 + 2, rect.top + 3, power.c_str());

  if (!s.data || s.pointsInUse <= 0 || s.divTime <= 0 || r.viewMinutes <= 0) return;
  const float* p = static_cast<const float*>(plat::MovableLock(s.data));
  if (!p) return;
  // The smaller of the slot's own count and the whole spectra that fit the block, so the loop
  // below cannot read past the locked memory.
  const int64_t count =
      std::min<int64_t>(s.pointsInUse, int64_t(plat::MovableSize(s.data) / (view::kDsaFloats * sizeof(float))));
  // Seconds to milliseconds to a point index: offset 0, viewStart 600 and divTime 30000 give point
  // 20. With a width of 600 and 60 minutes in view, perPoint is then 30 * 600 / 3600 = 5 pixels.
  const int64_t first = (int64_t(r.trendEpochOffset) + r.viewStart) * 1000 / s.divTime;
  const double perPoint = s.divTime * 0.001 * width / (double(r.viewMinutes) * 60.0);
  const int rows = view::DsaVisibleRows(height, freq);
  HBRUSH brushes[16];
  for (int j = 0; j < 16; ++j) brushes[j] = CreateSolidBrush(s.colors[8 + j]);
  // A negative first point draws no cells at all, because the test stands in the loop condition.
  for (int64_t k = 0; first >= 0 && first + k < count; ++k) {
    const int32_t xa = L + int32_t(std::trunc(double(k) * perPoint));
    const int32_t xb = L + int32_t(std::trunc(double(k + 1) * perPoint));
    // A column whose right edge would reach the plot's right edge is left out, and so is
    // everything after it.
    if (xb >= right) break;
    // The first float of each point's block is skipped; the rows are read from the second one on.
    const float* spectrum = p + (first + k) * view::kDsaFloats + 1;
    for (int row = 0; row < rows; ++row) {
      int32_t yt, yb;
      view::DsaRowSpan(row, B, height, freq, &yt, &yb);
      // A cell is at least one pixel wide. At perPoint 0.25 the points 0 to 3 all fall on the
      // first column, and the last one painted stays visible.
      const RECT cell{xa, yt, std::max(xb, xa + 1), yb};
      FillRect(dc, &cell, brushes[view::DsaColorIndex(spectrum[row], s.minScale, s.maxScale)]);
    }
  }
  // The early returns all come before the lock and the brushes, so this one place gives both back.
  for (HBRUSH b : brushes) DeleteObject(b);
  plat::MovableUnlock(s.data);
}

// Margins for paper come from the target's font, not from the window's stored ones: height 16 and
// average width 7 give a label column of 49, a top band of 24 and a bottom band of 16.
Metrics PrintMetrics(HDC, const TEXTMETRICA& tm) {
  const int32_t h = tm.tmHeight, a = tm.tmAveCharWidth;
  return Metrics{h, a, 7 * a, h * 3 / 2, h};
}

// TrackPopupMenu is called without a return flag, so the choice reaches w as WM_COMMAND and goes
// on to Command or Before. Submenus hang on the main menu and are destroyed with it.
void Popup(HWND w, RESPINFO& r, int slot, uint16_t, POINT at) {
  if (!DsaSlot(slot)) return;
  const RespTrendSlot& s = r.slots[slot];
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(view::ViewTimeChoices(), r.viewMinutes)),
              "View Time");
  if (HMENU f = CreatePopupMenu()) {
    for (int i = 0; i < view::kFreqEntries; ++i) {
      const std::string label = fmt::Format(" %3i ", {int(view::FreqEntry(i))});
      AppendMenuA(f, MF_STRING | (view::FreqEntry(i) == r.fftScaleFreq ? MF_CHECKED : 0), 3400 + i, label.c_str());
    }
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(f), "Freq Scale");
  }
  if (HMENU pw = CreatePopupMenu()) {
    for (int i = 0; i < view::kPowerEntries; ++i) {
      const int32_t v = view::PowerEntry(i);
      const std::string label = fmt::Format(v < 1000 ? " %5i " : " %4i ", {int(v)});
      AppendMenuA(pw, MF_STRING | (v == s.maxScale ? MF_CHECKED : 0), 3200 + i, label.c_str());
    }
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(pw), "Power Range Scale");
  }
  AppendColourMenu(menu);
  AppendCopyEntries(menu);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

int32_t BottomMargin(int32_t h) { return h + 1; }

// Turns the graph's refresh level into a yes or no: a negative level means none, and any other
// makes the frame refresh at level 0. The layout pointer is ignored, so the window's kind word
// stays as it is.
view::CommandEffect Command(RESPINFO& r, int slot, uint16_t*, uint32_t id) {
  if (!DsaSlot(slot)) return {};
  const view::BioEffect e = view::DsaGraphCommand(r, slot, id);
  return view::CommandEffect{e.acted, e.refresh >= 0, e.notify, e.imageCopy};
}

const GraphKind kDsaGraph{BottomMargin, true, DrawDsa, PrintMetrics, nullptr, Popup, Command, false};

// The trend text: the total power of each point (the spectrum block holds floats).
bool Before(HWND w, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  *result = 0;
  // Command 1155 is answered here with result 0 even when there is no record or usable slot; any
  // other message returns false untouched.
  if (msg != WM_COMMAND || LOWORD(wp) != 1155) return false;
  RespGraphState* st = winskel::StateOf<RespGraphState>(w, RESPWND_LONGSTATE);
  RESPINFO* r = st ? Lock(st->info) : nullptr;
  const int slot = GetWindowWord(w, RESPWND_WORDSLOT);
  if (!r || !DsaSlot(slot)) return true;
  HRESPBLOCK block = view::TextBlock(view::DsaDataText(*r, r->slots[slot]), int64_t(r->slots[slot].pointsInUse) * 2);
  winskel::PutOnClipboard(w, CF_TEXT, block);
  return true;
}

}  // namespace

LRESULT CALLBACK DsaGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return GraphProcWith<kDsaGraph, Before>(w, msg, wp, lp);
}

}  // namespace breathkit::win
