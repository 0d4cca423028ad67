// GDI pieces of the hypnogram, and the hypnogram drawn into a caller's device context.
#include "hypdraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/winskel/fonts.h"

namespace sleepchart::gdi {

void CentredText(HDC dc, const char* text, int l, int t, int r, int b) {
  RECT rc{l, t, r, b};
  DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

void DrawRows(HDC dc, const HypInfo& r, const HypFrame& f, int labelLeft, int labelRight, int stageHalf,
              int smallest, int share) {
  // Every row gets its tick and its label. In a short graph the rows stand closer than a line
  // of text: the labels are then drawn in a copy of the font as high as `share` of the rows'
  // spacing (capitals down to `smallest` pixels), so that every stage can still be read off the
  // axis; only below that size is a label that would overlap one already drawn left out.
  const int kSmallest = std::max(smallest, 1);
  const int t = std::clamp<int>(r.topicEnable, 0, kTopics);
  int ys[kStages + kTopics], count = 0;
  for (int k = 0; k < kStages && k < r.maxStage; ++k)
    if (r.stages[k].type != 0) ys[count++] = StageRowY(f, k, r);
  for (int u = 0; u < t; ++u) ys[count++] = TopicRowY(f, t, u);
  std::sort(ys, ys + count);
  int spacing = 1 << 20;
  for (int i = 1; i < count; ++i) spacing = std::min(spacing, ys[i] - ys[i - 1]);
  // Labels are digits and capitals: they stand clear of each other a capital's height apart.
  TEXTMETRICA tm{};
  const auto capital = [&](int otherwise) {
    return GetTextMetricsA(dc, &tm) ? std::max<int>(tm.tmAscent - tm.tmInternalLeading, 1) : otherwise;
  };
  int lineHeight = capital(1);
  HFONT small = nullptr;
  HGDIOBJ oldFont = nullptr;
  // Rows under half the smallest label apart leave room for a label or two whatever the size:
  // those keep the caller's font.
  // A label keeps a pixel clear of the next row's at the least.
  const int room = std::min(int(int64_t(spacing) * std::clamp(share, 1, 100) / 100), spacing - 1);
  if (room < lineHeight && 2 * spacing >= kSmallest) {
    const int want = std::max(room, kSmallest), full = lineHeight;
    // The copy's height is truncated to whole units: a capital that comes out under the one
    // wanted takes the next size up, as long as it keeps clear of the next row's (a step a
    // pixel of the font, within its size).
    auto capitalAt = [&](int percent) {
      HFONT f = winskel::ScaledFont(dc, percent);
      if (!f) return 0;
      HGDIOBJ before = SelectObject(dc, f);
      const int c = capital(0);
      SelectObject(dc, before);
      DeleteObject(f);
      return c;
    };
    int chosen = std::max((want * 100 + full - 1) / full, 1);
    for (int percent = chosen, step = 0; step <= full && percent < 100; ++step, percent += std::max(100 / full, 1)) {
      const int c = capitalAt(percent);
      if (c <= 0 || (c >= spacing && percent > chosen)) break;
      chosen = percent;
      if (c >= want) break;
    }
    small = winskel::ScaledFont(dc, chosen);
    if (small) {
      oldFont = SelectObject(dc, small);
      lineHeight = capital(want);
    }
  }
  int drawn[kStages + kTopics], drawnCount = 0;
  auto label = [&](const char* text, int y, int half) {
    bool clear = true;
    for (int i = 0; i < drawnCount; ++i) clear = clear && std::abs(drawn[i] - y) >= lineHeight;
    if (!clear) return;
    CentredText(dc, text, labelLeft, y - half, labelRight, y + half);
    if (drawnCount < kStages + kTopics) drawn[drawnCount++] = y;
  };
  for (int k = 0; k < kStages; ++k) {
    if (r.stages[k].type == 0) continue;
    const int y = StageRowY(f, k, r);
    MoveToEx(dc, labelRight - 1, y, nullptr);
    LineTo(dc, labelRight + 5, y);
    if (k < r.maxStage) label(r.stages[k].shortLabel, y, stageHalf);
  }
  for (int u = 0; u < t; ++u) {
    const int y = TopicRowY(f, t, u);
    MoveToEx(dc, labelRight - 1, y, nullptr);
    LineTo(dc, labelRight + 5, y);
    label(r.topicShort[u], y, std::max(f.topicBand / (t + 1), 1));
  }
  if (small) {
    SelectObject(dc, oldFont);
    DeleteObject(small);
  }
}

void DrawTicks(HDC dc, const std::vector<HypTick>& ticks, int baseline, int labelY) {
  for (const HypTick& t : ticks) {
    MoveToEx(dc, t.x, baseline, nullptr);
    LineTo(dc, t.x, baseline - 4);
    if (t.label[0]) TextOutA(dc, t.x - 4, labelY, t.label, int(std::strlen(t.label)));
  }
}

void DrawScene(HDC dc, const HypInfo& r, const HypScene& scene, Brushes brushes) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (const HypLine& l : scene.transitions) {
    MoveToEx(dc, l.x, l.y0, nullptr);
    LineTo(dc, l.x, l.y1);
  }
  SelectObject(dc, oldPen);
  auto fill = [&](const std::vector<HypBox>& boxes) {
    HBRUSH solid = nullptr;
    int16_t color = -1;
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const HypBox& b : boxes) {
      if (b.color != color && brushes != Brushes::Black) {
        color = b.color;
        const int i = std::clamp<int>(color, 0, kStages - 1);
        if (brushes == Brushes::Palette) {
          brush = static_cast<HBRUSH>(r.gdi.brushes[i]);
        } else {
          if (solid) DeleteObject(solid);
          brush = solid = CreateSolidBrush(r.colors[i]);
        }
      }
      RECT rc{b.l, b.t, b.r, b.b};
      if (brush) FillRect(dc, &rc, brush);
    }
    if (solid) DeleteObject(solid);
  };
  fill(scene.bars);
  // Topic marks always take the brush of palette index 1 (or black).
  std::vector<HypBox> marks = scene.marks;
  if (brushes == Brushes::Solid) {
    HBRUSH b = static_cast<HBRUSH>(r.gdi.brushes[1]);
    for (const HypBox& m : marks) {
      RECT rc{m.l, m.t, m.r, m.b};
      if (b) FillRect(dc, &rc, b);
    }
  } else {
    fill(marks);
  }
}

}  // namespace sleepchart::gdi

using namespace sleepchart;

extern "C" int32_t WINAPI NSLEEPCHARTDrawHypnoGraph(HHYPINFO h, int16_t monochrome, HDC dc, const RECT* rect,
                                                    int32_t) {
  HypInfo* r = Lock(h);
  if (!r || !dc || !rect) return 0;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int th = tm.tmHeight, cw = tm.tmAveCharWidth;
  const int L = rect->left, T = rect->top, R = rect->right, B = rect->bottom;
  // A printer's pixels are smaller than the screen's: its smallest label is as high on paper.
  // A page recorded against the screen (a metafile) tells its resolution by its font, which the
  // printing library sized for the paper: the smallest label is 9/16 of its line, 1.5 mm with
  // the pages' 16-pixel graph font at 150 dpi. Above that the labels take three quarters of the
  // rows' spacing, so that a page shown smaller (the preview) keeps a gap between them.
  const int smallest = std::max(SmallestRowLabel(GetDeviceCaps(dc, LOGPIXELSY)), th * 9 / 16);
  const DrawnLayout d = DrawnHypLayout(*r, L, T, R, B, th, cw, smallest);
  const HypFrame& f = d.frame;
  const int M = d.labelWidth, G = d.graphTop, H = f.topicBase - G;

  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int oldRop = SetROP2(dc, R2_COPYPEN);
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  const POINT box[5] = {{L + M - 1, G}, {L + M - 1, d.frameBottom}, {R, d.frameBottom}, {R, G}, {L + M - 1, G}};
  Polyline(dc, box, 5);
  // The sleep-period bar first, in the band above the frame: the title stays legible over it.
  int32_t xa, xb;
  if (SleepPeriodX(*r, f.axis, &xa, &xb)) {
    RECT bar{xa, d.barTop, xb, d.barBottom};
    HBRUSH red = monochrome ? nullptr : CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &bar, red ? red : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (red) DeleteObject(red);
  }
  TextOutA(dc, L, T + 1, "Hypnogram", 9);
  gdi::DrawRows(dc, *r, f, L, L + M, th, smallest, 75);
  gdi::DrawTicks(dc, TimeTicks(*r, f.axis, L + M, R - 1), G + H, G + H + 2);
  if (r->stageBuffer) {
    HypScene scene;
    BuildScene(*r, f, scene);
    gdi::DrawScene(dc, *r, scene, monochrome ? gdi::Brushes::Black : gdi::Brushes::Solid);
  }
  SelectObject(dc, oldPen);
  SetTextColor(dc, oldText);
  SetROP2(dc, oldRop);
  SetBkMode(dc, oldMode);
  return 0;
}
