// NVIEWRESPGRAPH: the scored apnoeas and hypopnoeas along the night, as a bar chart of their
// durations (Complex) or in six rows of their kinds (Separate), with the arousal, Cheyne-Stokes
// and Pes strips above, the hour axis below, and the cursor and the apnoea alarm line over it.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphframe.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {
namespace {

constexpr COLORREF kReviewedArousal = RGB(242, 216, 233);
constexpr COLORREF kAlarm = RGB(255, 0, 0);

enum Strip { kArousalStrip, kChsStrip, kPesStrip, kStrips };
const char* const kStripLabels[kStrips] = {"Arousal", "C-Stokes", "Pes"};
constexpr int32_t kStripLabelIndent = 3;  // a strip label from the graph's left edge
const char* const kRowLabels[6] = {"OA", "CA", "MA", "OH", "CH", "MH"};

// A strip label too wide for the label column the graphs share (a proportional face makes
// "C-Stokes" wider) takes the largest of its sizes in steps of a twentieth down to two thirds
// that fits, so that it stays as near the other labels' size as the column allows.
constexpr std::initializer_list<int> kStripLabelSizes = {95, 90, 85, 80, 75, 70, 67};

// Where the parts of the picture lie in a rectangle.
struct Rows {
  int32_t x0 = 0;     // the label column's right edge: x 0 of every mark
  int32_t width = 0;  // W
  int32_t top[kStrips] = {-1, -1, -1};  // a strip's top, -1 when it is not shown; each is h high
  int32_t G = 0, B = 0, H = 0;
};

Rows LayoutStrips(const bool (&shown)[kStrips], const Metrics& m, const RECT& rect, bool print) {
  Rows g;
  g.x0 = rect.left + m.labelColumn;
  g.width = rect.right - rect.left - m.labelColumn;
  int n = 0;
  int32_t y = rect.top + m.topBand;
  for (int k = 0; k < kStrips; ++k) {
    if (!shown[k]) continue;
    // In print the first strip stands half a line lower, clear of the title.
    g.top[k] = print ? rect.top + 2 * m.h + n * m.h : y;
    y += m.h;
    ++n;
  }
  if (n) y += print ? m.h * 3 / 2 : m.h;
  g.G = y;
  g.H = (rect.bottom - rect.top) - m.bottomBand - (g.G - rect.top) - 2;
  g.B = g.G + g.H;
  return g;
}

// A graph too short for its strips leaves out the last strips shown until its bars keep two
// lines of height (in the plug-in's panel the graphs are a few lines high): the events stay in view.
Rows Layout(const RESPINFO& r, const Metrics& m, const RECT& rect, bool print) {
  bool shown[kStrips] = {r.showArousal != 0, r.showChs != 0, r.showPes != 0};
  Rows g = LayoutStrips(shown, m, rect, print);
  for (int k = kStrips - 1; k >= 0 && g.H < 2 * m.h; --k) {
    if (!shown[k]) continue;
    shown[k] = false;
    g = LayoutStrips(shown, m, rect, print);
  }
  return g;
}

const RespTrendSlot* SlotRecord(const RESPINFO& r, int slot) {
  return slot >= 0 && slot < RESPTREND_SLOTS ? &r.slots[slot] : nullptr;
}

void Legend(HDC dc, const RESPINFO& r, int slot, const Metrics& m, const RECT& rect, int32_t titleEnd) {
  struct Entry {
    int color;
    const char* word;
    int at;  // per cent of the rectangle's width
  };
  static const Entry kByType[] = {{1, "Obstruct", 40}, {2, "Central", 60}, {3, "Mix", 80}};
  static const Entry kByClass[] = {{1, "Hypopnea", 50}, {2, "Apnea", 75}};
  const Entry* list;
  size_t n;
  int lineLength, wordAt;
  if (r.respTrendColor == 1) {
    list = kByType, n = 3, lineLength = 3, wordAt = 4;
  } else if (r.respTrendColor == 0) {
    list = kByClass, n = 2, lineLength = 6, wordAt = 7;
  } else {
    return;
  }
  const int32_t w = rect.right - rect.left;
  const int32_t y = rect.top + 1 + m.h / 2;
  std::vector<view::LegendSpec> specs;
  for (size_t i = 0; i < n; ++i) specs.push_back({list[i].at, lineLength, wordAt, TextWidth(dc, list[i].word)});
  const std::vector<view::LegendPlace> at = view::PlaceLegend(rect.left, w, titleEnd, m.a, specs);
  for (size_t i = 0; i < at.size(); ++i) {
    Line(dc, at[i].line, y, at[i].lineEnd, y, SlotColour(r, slot, list[i].color), 2);
    Text(dc, at[i].word, rect.top + 1, list[i].word);
  }
}

// One mark: a pixel column on screen, a wider one in print.
void Mark(HDC dc, const Rows& g, int32_t x, int32_t top, int32_t bottom, COLORREF c, bool print) {
  if (print) {
    const int32_t w = std::max(2, g.width / 500 + 1);
    Fill(dc, g.x0 + x - 1, top, g.x0 + x + w, bottom, c);
  } else {
    Fill(dc, g.x0 + x, top, g.x0 + x + 1, bottom, c);
  }
}

void DrawResp(RESPINFO& r, int slot, uint16_t layout, const Metrics& m, HDC dc, const RECT& rect, DrawMode mode) {
  const bool print = mode == DrawMode::Print;
  const Rows g = Layout(r, m, rect, print);
  ClearGround(dc, rect, mode);
  if (layout > 1 || g.width <= 0 || g.H <= 0) return;
  const RespTrendSlot* s = SlotRecord(r, slot);
  const int32_t minScale = s ? s->minScale : 0, maxScale = s ? s->maxScale : 0;

  // 2. Background and the reviewed part.
  if (mode == DrawMode::Screen) {
    Fill(dc, g.x0, g.G, rect.right, g.B, kCream);
    for (int k = 0; k < kStrips; ++k)
      if (g.top[k] >= 0) Fill(dc, g.x0, g.top[k], rect.right, g.top[k] + m.h, kCream);
    if (int32_t x = view::ReviewedWidth(r.updateLevel[RESPFAMILY_RESP], r.viewStart, g.width, r.viewMinutes))
      Fill(dc, g.x0, g.G + 2, g.x0 + x, g.B - 2, kReviewed);
    if (g.top[kArousalStrip] >= 0)
      if (int32_t x = view::ReviewedWidth(r.updateLevel[RESPFAMILY_AROUSAL], r.viewStart, g.width, r.viewMinutes))
        Fill(dc, g.x0, g.top[kArousalStrip] + 1, g.x0 + x, g.top[kArousalStrip] + m.h - 1, kReviewedArousal);
  }

  // 3. Axis, baseline and the strips' frames.
  Line(dc, g.x0 - 1, g.G, g.x0 - 1, g.B, kBlack);
  Line(dc, g.x0 - 1, g.B, rect.right, g.B, kBlack);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int k = 0; k < kStrips; ++k) {
    if (g.top[k] < 0 || (print && layout == 1 && k != kArousalStrip)) continue;
    Rectangle(dc, g.x0 - 1, g.top[k], rect.right, g.top[k] + m.h);
  }
  if (print) Rectangle(dc, g.x0 - 1, g.G, rect.right, g.B + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);

  // 4. and 5. Title, unit and legend; the unit stays clear of the top scale value (7.).
  const std::string topLabel = fmt::Format(" %i", {int(maxScale)});
  const int32_t titleEnd = TitleAndUnit(dc, rect, g.G, m,
                                        print && layout == 1 ? "Respiration Trend" : "Respiratory disorder Trend",
                                        layout == 0 ? " (sec)" : nullptr, print, g.x0 - 4 - TextWidth(dc, topLabel.c_str()));
  Legend(dc, r, slot, m, rect, titleEnd);

  // 6. Hours.
  DrawHourAxis(dc, r, g.x0, g.width, g.B, m, print);

  // 7. and 8. The scale of the Complex layout, the rows of the Separate one.
  if (layout == 0) {
    for (int k = 1; k <= 4; ++k) {
      const int32_t y = g.B - k * g.H / 4;
      Line(dc, g.x0 - 3, y, g.x0 - 3 + m.a / 2, y, kBlack);
      Line(dc, g.x0, y, rect.right, y, kGrid);
      // Scale values closer than a line to each other would run together: the top one alone.
      if (g.H / 4 < m.h && k != 4) continue;
      const std::string label = k == 4 ? topLabel : fmt::Format(" %i", {int(minScale + (maxScale - minScale) * k / 4)});
      TextRight(dc, g.x0 - 4, y, label.c_str());
    }
  } else {
    for (int row = 0; row < 6; ++row) {
      const int32_t y = g.G + row * g.H / 6;
      Line(dc, g.x0, y, rect.right, y, kBlack);
      const int32_t x = print ? g.x0 - 3 * m.a : rect.left + m.labelColumn / 2;
      Text(dc, x, y + (g.H / 6 - m.h) / 2, kRowLabels[row]);
    }
  }

  // 9. Strip labels.
  for (int k = 0; k < kStrips; ++k) {
    if (g.top[k] < 0 || (print && layout == 1 && k != kArousalStrip)) continue;
    // A label wider than the label column (a proportional face) takes a smaller font rather than
    // running into its strip's frame.
    TextWithin(dc, rect.left + kStripLabelIndent, g.top[k], g.x0 - 3, kStripLabels[k], kStripLabelSizes);
  }

  // 10. The events.
  const view::Walk walk = WalkOf(r, g.width, print);
  const view::PointRange sleep = view::SleepWindow(r);
  const int32_t p = walk.pointsPerSecond;
  const HRESPINFO h = Handle(&r);
  const auto resp = view::ReadEntries(h, RESPFAMILY_RESP);
  auto each = [&](const std::vector<view::Entry>& list, view::Mark mark, auto&& draw) {
    for (const view::Placed& at : view::WalkMarks(list, walk, mark, r.respTrendColor, sleep))
      draw(list[at.index], at.x, SlotColour(r, slot, at.color));
  };
  auto height = [&](const view::Entry& e) { return view::DurationHeight(e.duration, p, g.H, minScale, maxScale, g.H); };
  if (layout == 0) {
    each(resp, view::Mark::DurationBar, [&](const view::Entry& e, int32_t x, COLORREF c) {
      Mark(dc, g, x, g.B - height(e), g.B, c, print);
    });
    if (r.showInvChs)
      each(resp, view::Mark::InverseBar, [&](const view::Entry& e, int32_t x, COLORREF c) {
        Mark(dc, g, x, g.G, g.G + height(e), c, print);
      });
  } else {
    each(resp, view::Mark::SeparateRow, [&](const view::Entry& e, int32_t x, COLORREF c) {
      const int row = view::SeparateRow(e.code);
      Mark(dc, g, x, g.G + row * g.H / 6, g.G + (row + 1) * g.H / 6, c, print);
    });
  }
  auto strip = [&](int k, const std::vector<view::Entry>& list, view::Mark mark) {
    if (g.top[k] < 0) return;
    each(list, mark, [&](const view::Entry&, int32_t x, COLORREF c) {
      Mark(dc, g, x, g.top[k] + 1, g.top[k] + m.h - 1, c, print);
    });
  };
  strip(kChsStrip, resp, view::Mark::CheyneStokes);
  if (g.top[kArousalStrip] >= 0) strip(kArousalStrip, view::ReadEntries(h, RESPFAMILY_AROUSAL), view::Mark::Arousal);
  if (g.top[kPesStrip] >= 0) strip(kPesStrip, view::ReadEntries(h, RESPFAMILY_PES), view::Mark::Pes);
}

// In print the label column holds the widest strip label after its indent and clear of the strip
// frame (a proportional printer font can make "Arousal" wider than seven average characters),
// and never less than seven of them.
Metrics PrintMetrics(HDC dc, const TEXTMETRICA& tm) {
  const int32_t h = tm.tmHeight, a = tm.tmAveCharWidth;
  int32_t widest = 0;
  for (const char* label : kStripLabels) {
    SIZE size{};
    if (GetTextExtentPoint32A(dc, label, int(std::strlen(label)), &size)) widest = std::max<int32_t>(widest, size.cx);
  }
  return Metrics{h, a, std::max(7 * a, kStripLabelIndent + widest + 2), h * 3 / 2, h + 2};
}

// The apnoea alarm line of the Complex layout, at RESPINFO_APNEAALARM seconds on the bars' scale.
int32_t AlarmLine(RESPINFO& r, int slot, uint16_t layout, const Metrics& m, const RECT& rect, HDC dc) {
  if (layout != 0 || !(r.showCursor & 2)) return 0;
  const RespTrendSlot* s = SlotRecord(r, slot);
  const Rows g = Layout(r, m, rect, false);
  const int32_t p = PointsPerSecond(r);
  if (!s || g.H <= 0 || p <= 0) return 0;
  const int32_t y = g.B - view::DurationHeight(r.apneaAlarm * p, p, g.H, s->minScale, s->maxScale, g.H);
  Line(dc, g.x0, y, rect.right, y, kAlarm);
  return y;
}

void Append(HMENU menu, uint32_t id, const char* text, bool checked = false) {
  AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, text);
}

void Popup(HWND w, RESPINFO& r, int slot, uint16_t layout, POINT at) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  HMENU type = CreatePopupMenu();
  Append(type, 1160, " Complex Type", layout == 0);
  Append(type, 1161, " Separate Type", layout == 1);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(type), "Trend Type");
  HMENU color = CreatePopupMenu();
  Append(color, 1185, " Apnea/Hypopnea Type", r.respTrendColor == 0);
  Append(color, 1186, " Classfication Type", r.respTrendColor == 1);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(color), "Trend Color Type");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  Append(menu, 1150, "Show Arousal Event Trend", r.showArousal != 0);
  Append(menu, 1152, "Show Cheyne-Stokes Event Trend", r.showChs != 0);
  Append(menu, 1153, "Show Cheyne-Stokes Inverse Trend", r.showInvChs != 0);
  if (r.pesEnable) Append(menu, 1151, "Show Pes Event Trend", r.showPes != 0);
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(view::ViewTimeChoices(), r.viewMinutes)),
              "View Time");
  const RespTrendSlot* s = SlotRecord(r, slot);
  AppendMenuA(menu, MF_POPUP,
              reinterpret_cast<UINT_PTR>(ChoiceMenu(view::RespScaleChoices(), s ? s->maxScale : -1)),
              "Duration Scale");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  Append(menu, 1154, "Trend Image Copy");
  if (r.updateLevel[RESPFAMILY_RESP] >= 1 || r.updateLevel[RESPFAMILY_AROUSAL] >= 1)
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  char line[96];
  if (r.updateTime[RESPFAMILY_RESP] > 0 &&
      UpdateLine(Handle(&r), RESPINFO_UPDATETIMERESP, "Resp Update Time ----- %4i/%02i/%02i %02i:%02i:%02i", line,
                 sizeof line))
    Append(menu, 1100, line);
  if (r.updateTime[RESPFAMILY_AROUSAL] > 0 &&
      UpdateLine(Handle(&r), RESPINFO_UPDATETIMEAROUSAL, "Arousal Update Time -- %4i/%02i/%02i %02i:%02i:%02i",
                 line, sizeof line))
    Append(menu, 1101, line);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

int32_t BottomMargin(int32_t h) { return h + 1; }

const GraphKind kRespGraph{BottomMargin, false, DrawResp, PrintMetrics, AlarmLine, Popup, view::RespGraphCommand,
                           true};

}  // namespace

LRESULT CALLBACK RespGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return GraphProc<kRespGraph>(w, msg, wp, lp);
}

}  // namespace breathkit::win
