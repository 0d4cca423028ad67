// NVIEWPESGRAPH: the scored Pes events along the night, one thin bar per event as tall as the
// measure of the display kind (window word 16), coloured by the event's Pes code; its scales
// live in the Pes slot of the record.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "libs/breathkit/graphs/biotexts.h"
#include "graphframe.h"
#include "trendframe.h"
#include "libs/breathkit/events/lists.h"
#include "libs/breathkit/graphs/pesview.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "libs/breathkit/figures/reportwork.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Guards the index into r.slots; the painter, the popup and the commands ask it before they touch
// a slot.
bool SlotOk(int slot) { return slot >= 0 && slot < RESPTREND_SLOTS; }

void DrawPes(RESPINFO& r, int slot, uint16_t kind, const Metrics& m, HDC dc, const RECT& rect, DrawMode mode) {
  const bool print = mode == DrawMode::Print;
  // The plot starts below the title line and the unit line.
  const TrendPlot p = TrendLayout(m, rect, print ? 0 : m.h);
  // Leaves a cleared ground on screen when there is no valid slot or no room, so the cached
  // picture still has a defined background.
  if (!SlotOk(slot) || p.width <= 0 || p.height <= 0) return ClearGround(dc, rect, mode);
  const int32_t L = p.L, right = p.right, width = p.width, height = p.height, B = p.B;
  const RespTrendSlot& s = r.slots[slot];
  TrendBase(dc, r, p, m, rect, mode, view::PesTitle(kind), m.h / 3);
  if (const char* unit = view::PesUnit(kind, print)) Text(dc, rect.left + 2, rect.top + 1 + m.h, unit);

  const int32_t W = rect.right - rect.left + 1;
  struct Legend {
    int at, color;
    const char* word;
  };
  static const Legend kLegend[] = {{40, 1, "Pes"}, {50, 2, "arousal"}, {64, 3, "pre-nadir"}, {82, 4, "post-nadir"}};
  for (const Legend& e : kLegend) {
    // Legend places are percents of the width: with W = 500 the entry at 40 starts 200 pixels in,
    // its stroke is 15 pixels long and its word begins 20 pixels after the stroke's start.
    const int32_t x = rect.left + W * e.at / 100;
    Line(dc, x, rect.top + m.h / 2, x + W * 3 / 100, rect.top + m.h / 2, SlotColour(r, slot, e.color), 2);
    Text(dc, x + W * 4 / 100, rect.top + 1, e.word);
  }

  double lower = 0, upper = 0;
  // Without a scale the title, the legend and the base stay, but no labels or bars are drawn.
  if (!view::PesScale(s, kind, &lower, &upper)) return;
  for (int k = 1; k <= 5; ++k) {
    // Multiplying before dividing keeps the fifth line exactly at B - height, whatever the
    // rounding of the others.
    const int32_t y = B - k * height / 5;
    Line(dc, L - 3, y, L - 3 + m.a / 2, y, kBlack);
    Line(dc, L + 1, y, right - 1, y, kGrid);
    const std::string label = view::PesScaleLabel(kind, lower, upper, k);
    // The top label stands below its line, clear of the unit on the title's second line.
    Text(dc, L - 2 - TextExtent(dc, label), k == 5 ? y : y - m.h / 2, label.c_str());
  }

  const int32_t pps = PointsPerSecond(r);
  // Both values are divisors in the x calculation below, so zero has to end the drawing here.
  if (pps <= 0 || r.viewMinutes <= 0) return;
  // Event starts are compared in sample points, so seconds are shifted by the epoch offset and
  // then multiplied: offset 30, view start 600 and 10 points per second give 6300. The 64-bit cast
  // comes before the product so that it cannot overflow 32 bits.
  const int64_t viewFirst = (int64_t(r.trendEpochOffset) + r.viewStart) * pps;
  const int64_t end = ClippedEnd(r, r.onsetSecond, r.sleepEndSecond);
  const int64_t rangeFirst = (int64_t(r.onsetSecond) + r.trendEpochOffset) * pps;
  const int64_t rangeEnd = (end + r.trendEpochOffset) * pps;
  const int32_t markWidth = print ? std::max(2, width / 500 + 1) : 1;
  PesList list(r.lists[RESPLIST_PES]);
  if (!list) return;
  for (int32_t i = 0; i < list.count(); ++i) {
    const PesIndexRecord& e = list.records()[i];
    const int color = view::PesColor(e.code);
    // Skips events that start before the view or outside the range from onset to the clipped end,
    // whose end point is itself excluded, and codes without a colour.
    if (e.start < viewFirst || e.start < rangeFirst || e.start >= rangeEnd || color < 0) continue;
    // Points become seconds, then pixels: an event 1200 points after the view's start, at 10
    // points per second, is 120 seconds in; with a width of 600 and a 10-minute view it stands 120
    // pixels right of L.
    const int32_t x = L + int32_t(std::trunc(double(e.start - viewFirst) / pps * width / (double(r.viewMinutes) * 60.0)));
    // Stopping here instead of skipping relies on the records being in order of start.
    if (x > right) break;
    const view::PesBar bar = view::PesBarOf(view::PesMeasure(kind, e, r.divTime), lower, upper, height);
    // The bar spans the heights of the measure and of zero, whichever is higher: heights 70 and 20
    // paint from B - 70 down to B - 20.
    const int32_t top = B - std::max(bar.measure, bar.zero), bottom = B - std::min(bar.measure, bar.zero);
    // A print mark starts one pixel further left and ends at x + markWidth; a plot width of 2000
    // gives markWidth 5 and so six columns.
    const int32_t x0 = print ? x - 1 : x, x1 = print ? x + markWidth : x + 1;
    // A measure that falls on the zero height still gets a bar one pixel tall.
    Fill(dc, x0, top, x1, std::max(bottom, top + 1), SlotColour(r, slot, color));
    if (kind == 1) {
      // Kind 1 adds a red tick for a second value of the event, placed by the same scale as the
      // bar. It is drawn after the bar so that it stays visible on top.
      const int32_t at = B - view::PesBarOf(e.a[1], lower, upper, height).measure, half = m.h / 3;
      Fill(dc, x0, at - half, x0 + 1, at + half, kRed);
    }
  }
}

Metrics PrintMetrics(HDC, const TEXTMETRICA& tm) {
  const int32_t h = tm.tmHeight, a = tm.tmAveCharWidth;
  // The halves are rounded down before doubling: h = 15 gives a top band of 44, not 45.
  return Metrics{h, a, 7 * a, 2 * (h * 3 / 2), h + 2};
}

void Popup(HWND w, RESPINFO& r, int slot, uint16_t kind, POINT at) {
  if (!SlotOk(slot)) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  if (HMENU types = CreatePopupMenu()) {
    // The command id is 1160 plus the kind; Command subtracts the same base, so both must change
    // together.
    for (int k = 0; k < view::kPesKinds; ++k)
      AppendMenuA(types, MF_STRING | (k == kind ? MF_CHECKED : 0), 1160 + k, view::PesKindEntry(k));
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(types), "Trend Type");
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(view::ViewTimeChoices(), r.viewMinutes)),
              "View Time");
  int32_t current = 0;
  const auto entries = view::PesScaleEntries(r.slots[slot], kind, &current);
  // The scale choices depend on the kind shown, and a kind without any gets no submenu.
  if (!entries.empty())
    if (HMENU sub = CreatePopupMenu()) {
      for (const view::PesScaleEntry& e : entries)
        AppendMenuA(sub, MF_STRING | (e.value == current ? MF_CHECKED : 0), e.id, e.label.c_str());
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), view::PesScaleMenuName(kind));
    }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1154, "Trend Image Copy");
  if (r.updateTime[RESPFAMILY_PES] > 0) {
    const time_t stamp = r.updateTime[RESPFAMILY_PES];
    if (const std::tm* t = std::localtime(&stamp)) {
      const std::string line = fmt::Format("Pes Update Time ----- %4i/%02i/%02i %02i:%02i:%02i",
                                           {t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec});
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, 1100, line.c_str());
    }
  }
  // Without TPM_RETURNCMD the choice is sent to w as WM_COMMAND, so nothing is applied here.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  // Destroying the menu also destroys the submenus attached to it, so they need no calls of their
  // own.
  DestroyMenu(menu);
}

int32_t BottomMargin(int32_t h) { return h + 1; }

view::CommandEffect Command(RESPINFO& r, int slot, uint16_t* kind, uint32_t id) {
  if (!SlotOk(slot)) return {};
  // Turns the popup id back into a kind, 1163 into 3, and writes it through the pointer for the
  // caller to keep.
  if (id >= 1160 && id <= 1170) {
    *kind = uint16_t(id - 1160);
    return {true, true, RVWN_SETTING, false};
  }
  if (const view::Choice* c = view::ViewTimeChoices().Find(id)) {
    r.viewMinutes = c->value;
    return {true, true, RVWN_VIEWTIME, false};
  }
  if (id == 1154) return {true, false, 0, true};
  // The current kind goes along because the same slot holds scales for different kinds.
  if (view::PesScaleCommand(r.slots[slot], *kind, id)) return {true, true, RVWN_SCALE, false};
  return {};
}

// The values follow the field order of GraphKind. The null overlay means no line over the picture,
// and plotBands keeps its null default, so the metrics' own bands apply.
const GraphKind kPesGraph{BottomMargin, false, DrawPes, PrintMetrics, nullptr, Popup, Command, false};

// RVW_SETINFO only with a record; RVW_SETITEM and RVW_GETITEM on words 12 and 16.
bool Before(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case RVW_SETINFO:
      // The frame's own result is dropped; the answer is the slot word, read after the frame has
      // handled the message.
      if (lp) GraphFrame(kPesGraph, w, msg, wp, lp);
      *result = uint16_t(GetWindowWord(w, RESPWND_WORDSLOT));
      return true;
    case RVW_SETITEM:
      // Item 10 is the slot word and item 11 the kind word; another item changes nothing and is
      // still answered with 0.
      if (wp == 10) SetWindowWord(w, RESPWND_WORDSLOT, WORD(LOWORD(lp)));
      if (wp == 11) SetWindowWord(w, RESPWND_WORDKIND, WORD(LOWORD(lp)));
      *result = 0;
      return true;
    case RVW_GETITEM:
      *result = wp == 10 ? uint16_t(GetWindowWord(w, RESPWND_WORDSLOT))
                : wp == 11 ? uint16_t(GetWindowWord(w, RESPWND_WORDKIND)) : 0;
      return true;
  }
  // False hands the message on to GraphFrame.
  return false;
}

}  // namespace

LRESULT CALLBACK PesGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return GraphProcWith<kPesGraph, Before>(w, msg, wp, lp);
}

}  // namespace breathkit::win
