/*
 * Runs the message handling that the graph windows share, while a GraphKind supplies the functions
 * in which they differ. GraphFrame finds the window's state and record, then hands input to Mouse
 * or Command and changes to Refresh. PaintGraph draws the graph once into a bitmap kept in the
 * state, copies it to the screen and puts cursor, selection band and overlay on top, so moving
 * these only restores small strips. WM_SIZE measures the font and margins that the screen layout
 * rests on. The last part holds drawing helpers for the painters.
 */
#include "graphframe.h"

#include <algorithm>
#include <optional>

#include "graphtable.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "platform/winskel/fonts.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {

// The windows' extra places are the skeleton's: state at long 0, owner at long 8, then their own.
static_assert(RESPWND_LONGSTATE == winskel::kLongState && RESPWND_LONGOWNER == winskel::kLongOwner &&
              RESPWND_LONGFONT == winskel::kFirstOwnPlace);

namespace {

constexpr COLORREF kCursorBlue = RGB(0, 0, 255);
constexpr COLORREF kSelectionRed = RGB(255, 0, 0);
constexpr int kBandHeight = 4;  // the selection band at the top of the plot

RespGraphState* StateOf(HWND w) { return winskel::StateOf<RespGraphState>(w, RESPWND_LONGSTATE); }
// A missing state gives a null record as well, so callers that need both test only this result.
RESPINFO* InfoOf(const RespGraphState* s) { return s ? Lock(s->info) : nullptr; }
int SlotOf(HWND w) { return GetWindowWord(w, RESPWND_WORDSLOT); }
uint16_t KindOf(HWND w) { return uint16_t(GetWindowWord(w, RESPWND_WORDKIND)); }
HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, RESPWND_LONGFONT)); }

// The client rectangle, moved right and down by the border width when the style has a border.
void ComputeGraphRect(HWND w, RespGraphState& s) {
  GetClientRect(w, &s.graphRect);
  const int b = plugsupport::StyleBorderWidth(w);
  OffsetRect(&s.graphRect, b, b);
}

// These are the values TakeMetrics stored at the last WM_SIZE; printing uses the kind's
// printMetrics instead.
Metrics ScreenMetrics(const RespGraphState& s) {
  return Metrics{s.lineHeight, s.charWidth, s.leftMargin, s.topMargin, s.bottomMargin};
}

// The frame's time mapping: the plot's origin is the label column of the graph rectangle and its
// width the painters' width, so the cursor and the mouse meet the marks the painters draw.
view::TimeAxis AxisOf(const RespGraphState& s, const RESPINFO& r) {
  // With a graph rectangle from 0 to 640 and a left margin of 58, the axis starts at 58 and is 582
  // wide.
  return view::TimeAxis{s.graphRect.left + s.leftMargin, s.graphRect.right - s.graphRect.left - s.leftMargin,
                        r.viewMinutes, r.trendEpochOffset, r.viewStart};
}

struct Bands {
  int32_t top, bottom;
};
// The stored margins hold unless the kind has its own plotBands, which may replace either one
// according to the graph's height.
Bands BandsOf(const GraphKind& kind, const RespGraphState& s) {
  Bands b{s.topMargin, s.bottomMargin};
  if (kind.plotBands) kind.plotBands(ScreenMetrics(s), s.graphRect.bottom - s.graphRect.top, &b.top, &b.bottom);
  return b;
}

view::Box PlotOf(const GraphKind& kind, const RespGraphState& s) {
  const Bands b = BandsOf(kind, s);
  // One pixel inside the bands: a graph 200 high from 0 with bands of 22 and 16 gives a plot from
  // 23 to 183.
  return view::Box{s.graphRect.left + s.leftMargin, s.graphRect.top + b.top + 1, s.graphRect.right,
                   s.graphRect.bottom - b.bottom - 1};
}

void DropPicture(RespGraphState& s) {
  if (s.cacheBitmap) DeleteObject(s.cacheBitmap);
  // The null handle makes the next PaintGraph build a new picture, and keeps a second call from
  // deleting the same bitmap again.
  s.cacheBitmap = nullptr;
}

// Must run before anything is laid out for the screen. A font 15 high and 7 wide gives a left
// margin of 58 and a top margin of 22; the kind sets the bottom one, 16 where it is the line
// height plus one.
void TakeMetrics(const GraphKind& kind, HWND w, RespGraphState& s) {
  TEXTMETRICA tm;
  winskel::FontMetrics(nullptr, FontOf(w), &tm);
  s.charWidth = tm.tmAveCharWidth;
  s.lineHeight = tm.tmHeight;
  s.leftMargin = 8 * s.charWidth + 2;
  s.topMargin = s.lineHeight * 3 / 2;
  s.bottomMargin = kind.bottomMargin(s.lineHeight);
}

// Call only while no picture is kept: the new handle overwrites the old one without deleting it.
// An empty client area or a failed bitmap leaves none, and the next paint tries again.
void BuildPicture(const GraphKind& kind, HWND w, RespGraphState& s, RESPINFO& r) {
  view::ViewMinutesForDrawing(r);
  ComputeGraphRect(w, s);
  RECT client;
  GetClientRect(w, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HBITMAP picture = winskel::DrawKeptPicture(nullptr, client.right, client.bottom, [&](HDC memory) {
    // The window's font is selected only for the draw call and taken out again before the memory
    // context is given back.
    HGDIOBJ oldFont = FontOf(w) ? SelectObject(memory, FontOf(w)) : nullptr;
    kind.draw(r, SlotOf(w), KindOf(w), ScreenMetrics(s), memory, s.graphRect, DrawMode::Screen);
    if (oldFont) SelectObject(memory, oldFont);
  });
  if (picture) s.cacheBitmap = picture;
}

// Copies a part of the cached picture back onto dc.
void Restore(HDC dc, const RespGraphState& s, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!s.cacheBitmap || r <= l || b <= t) return;
  winskel::CopyFromKeptPicture(dc, s.cacheBitmap, l, t, r - l, b - t);
}

// The cursor line, the selection band and the class's line over the picture, drawn on dc.
void DrawCursor(const GraphKind& kind, HWND w, RespGraphState& s, RESPINFO& r, HDC dc, bool erase) {
  const view::Box plot = PlotOf(kind, s);
  const Bands bands = BandsOf(kind, s);
  const int32_t plotTop = s.graphRect.top + bands.top;
  // Erasing comes first because cursorX and alarmY still tell where the last lines were drawn,
  // while cursorSecond may already hold the new time. PaintGraph passes false, having just copied
  // the whole picture.
  if (erase) {
    Restore(dc, s, s.cursorX, plotTop - 2, s.cursorX + 1, plot.bottom + 2);
    if (s.alarmY > 0) Restore(dc, s, s.graphRect.left, s.alarmY, s.graphRect.right, s.alarmY + 1);
    // The old ends of the selection are not kept, so the band is restored over its full width.
    Restore(dc, s, plot.left, plotTop, s.graphRect.right, plotTop + kBandHeight);
  }
  // Cleared before the return below, so that a row already erased is not restored again later.
  s.alarmY = 0;
  // Zero hides cursor, selection and overlay together. Bit 1 governs the cursor line alone: a
  // value of 2 still shows the other two.
  if (r.showCursor == 0) return;
  const view::TimeAxis axis = AxisOf(s, r);
  int32_t x;
  if ((r.showCursor & 1) && view::SecondToX(axis, s.cursorSecond, &x)) {
    s.cursorX = x;
    // The position is stored even when it lies left of the plot, but no line is drawn there over
    // the labels.
    if (x >= s.graphRect.left + s.leftMargin)
      Line(dc, x, plotTop + 1, x, s.graphRect.bottom - bands.bottom - 3, kCursorBlue);
  }
  int32_t x0, x1;
  if (s.selStart != s.selEnd && view::SecondToX(axis, s.selStart, &x0) && view::SecondToX(axis, s.selEnd, &x1)) {
    // The ends may come in either order, and the extra pixel includes the later one: 120 and 100
    // fill columns 100 to 120.
    Fill(dc, std::min(x0, x1), plotTop, std::max(x0, x1) + 1, plotTop + kBandHeight, kSelectionRed);
  }
  // The overlay returns the row of its line, which the next erase restores; zero means there is
  // nothing to restore.
  if (kind.overlay) s.alarmY = kind.overlay(r, SlotOf(w), KindOf(w), ScreenMetrics(s), s.graphRect, dc);
}

// Draws straight to the window without waiting for a paint message, taking the erased strips from
// the kept picture.
void RedrawCursor(const GraphKind& kind, HWND w, RespGraphState& s, RESPINFO& r) {
  HDC dc = GetDC(w);
  if (!dc) return;
  DrawCursor(kind, w, s, r, dc, true);
  ReleaseDC(w, dc);
}

}  // namespace

// The picture is built on the first paint after it was dropped. Without a record only the border
// is drawn.
void PaintGraph(const GraphKind& kind, HWND w, HDC dc) {
  RespGraphState* s = StateOf(w);
  if (RESPINFO* r = InfoOf(s)) {
    if (!s->cacheBitmap) BuildPicture(kind, w, *s, *r);
    if (s->cacheBitmap) {
      const RECT& g = s->graphRect;
      Restore(dc, *s, g.left, g.top, g.right, g.bottom);
      DrawCursor(kind, w, *s, *r, dc, false);
    }
  }
  plugsupport::DrawStyleBorder(w, dc);
}

namespace {

// Replays the painter into an enhanced metafile with the window's own layout, leaving the kept
// bitmap alone. If the metafile cannot be made, the function ends before it reaches the clipboard.
void ImageCopy(const GraphKind& kind, HWND w, RespGraphState& s, RESPINFO& r) {
  view::ViewMinutesForDrawing(r);
  ComputeGraphRect(w, s);
  HDC reference = GetDC(w);
  HDC emf = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
  ReleaseDC(w, reference);
  if (!emf) return;
  if (FontOf(w)) SelectObject(emf, FontOf(w));
  kind.draw(r, SlotOf(w), KindOf(w), ScreenMetrics(s), emf, s.graphRect, DrawMode::Copy);
  winskel::PutOnClipboard(w, CF_ENHMETAFILE, CloseEnhMetaFile(emf));
}

// The kind word is brought up to date before the repaint, so the next picture has the record's
// layout. The level decides whether the picture goes; if it stays, the repaint copies it again and
// redraws the cursor on top.
void Refresh(const GraphKind& kind, HWND w, RespGraphState& s, uint32_t level) {
  s.window = w;
  if (kind.layoutFromRecord)
    if (RESPINFO* r = InfoOf(&s)) SetWindowWord(w, RESPWND_WORDKIND, WORD(r->respTrendType));
  if (view::RefreshDropsPicture(level)) DropPicture(s);
  // No background erase is asked for, since the picture is copied over the graph and a blank
  // ground in between would flicker.
  InvalidateRect(w, nullptr, FALSE);
}

// The pointer rules work on a copy of the state's pointer fields.
view::Pointer PointerOf(const RespGraphState& s) {
  return view::Pointer{s.pressTick, s.dragState, s.selStart, s.selEnd, s.cursorSecond, s.cursorX};
}
void Keep(RespGraphState& s, const view::Pointer& p) {
  s.pressTick = p.pressTick;
  s.dragState = p.dragState;
  s.selStart = p.selStart;
  s.selEnd = p.selEnd;
  s.cursorSecond = p.cursorSecond;
  s.cursorX = p.cursorX;
}

LRESULT Mouse(const GraphKind& kind, HWND w, UINT msg, LPARAM lp) {
  RespGraphState* s = StateOf(w);
  RESPINFO* r = InfoOf(s);
  if (!r) return 0;
  // The casts keep the sign: with the mouse captured, a pointer left of the window arrives as
  // 0xFFFB and must become -5, not 65531.
  const int32_t x = int16_t(LOWORD(lp)), y = int16_t(HIWORD(lp));
  view::Pointer p = PointerOf(*s);
  const view::TimeAxis axis = AxisOf(*s, *r);
  view::PointerEffect e;
  switch (msg) {
    case WM_LBUTTONDOWN: e = view::Press(p, axis, PlotOf(kind, *s), x, y, plat::TickCount(), kind.keepsSelection); break;
    case WM_MOUSEMOVE: e = view::Move(p, axis, x); break;
    case WM_LBUTTONUP: e = view::Release(p, axis, x, plat::TickCount(), kind.keepsSelection); break;
  }
  // Stored before the redraw, because DrawCursor reads the selection and cursor time from the
  // state, not from the copy.
  Keep(*s, p);
  if (e.capture) SetCapture(w);
  if (e.releaseCapture) ReleaseCapture();
  if (e.redrawCursor) RedrawCursor(kind, w, *s, *r);
  if (e.postCursor) NotifyOwner(w, RVWN_CURSOR);
  return 0;
}

LRESULT Command(const GraphKind& kind, HWND w, WPARAM wp) {
  RespGraphState* s = StateOf(w);
  RESPINFO* r = InfoOf(s);
  if (!r) return 0;
  // The kind's command may change this copy; the window word is written only when the value
  // differs, and before the image or refresh that reads it.
  uint16_t layout = KindOf(w);
  const view::CommandEffect e = kind.command(*r, SlotOf(w), &layout, LOWORD(wp));
  if (!e.acted) return 0;
  if (layout != KindOf(w)) SetWindowWord(w, RESPWND_WORDKIND, layout);
  if (e.imageCopy) ImageCopy(kind, w, *s, *r);
  if (e.refresh) Refresh(kind, w, *s, 0);
  if (e.notify) NotifyOwner(w, e.notify);
  return 0;
}

}  // namespace

// Messages not listed here, WM_PAINT among them, fall through to the default procedure. The state
// pointer may be null, so each case that uses it tests it first.
LRESULT GraphFrame(const GraphKind& kind, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  RespGraphState* s = StateOf(w);
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtrA(w, RESPWND_LONGFONT, PaneUtilSharedFont(PANEFONT_HANDLE, 9));
      winskel::BindOwner(w, reinterpret_cast<const CREATESTRUCTA*>(lp)->hwndParent, RESPWND_LONGOWNER);
      return 0;
    case WM_DESTROY:
      if (s) {
        // Frees the bitmap and clears the window handle; the state itself is not released here.
        DropPicture(*s);
        s->window = nullptr;
      }
      return 0;
    case WM_SIZE:
      if (!s) return 0;
      TakeMetrics(kind, w, *s);
      Refresh(kind, w, *s, 0);
      return 0;
    case WM_KILLFOCUS: return 0;
    case WM_COMMAND: return Command(kind, w, wp);
    case WM_HSCROLL: plugsupport::BioGraphOnHScroll(w, reinterpret_cast<HWND>(lp), LOWORD(wp), HIWORD(wp)); return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return Mouse(kind, w, msg, lp);
    case WM_RBUTTONDOWN:
      if (RESPINFO* r = InfoOf(s)) {
        // Mouse positions are relative to the client area, while the popup menu is placed in
        // screen coordinates.
        POINT at{int16_t(LOWORD(lp)), int16_t(HIWORD(lp))};
        ClientToScreen(w, &at);
        kind.popup(w, *r, SlotOf(w), KindOf(w), at);
      }
      return 0;
    case RVW_SETOWNER: SetOwner(w, wp, lp); return 0;
    case RVW_SETINFO:
      // Only stores the slot and the record handle. The kept picture still shows the former data
      // until a refresh or a new size drops it.
      SetWindowWord(w, RESPWND_WORDSLOT, LOWORD(wp));
      if (s) s->info = reinterpret_cast<HRESPINFO>(lp);
      return 1;
    case RVW_REFRESH:
      if (s) Refresh(kind, w, *s, LOWORD(wp));
      return 0;
    case RVW_SETCURSOR:
      if (!s) return 0;
      // The time is kept even without a record. Unlike a mouse action, this does not notify the
      // owner.
      s->cursorSecond = int32_t(lp);
      if (RESPINFO* r = InfoOf(s)) RedrawCursor(kind, w, *s, *r);
      return 0;
    case RVW_GETCURSOR: return s ? s->cursorSecond : 0;
    case RVW_DRAW:
      if (RESPINFO* r = InfoOf(s); r && wp && lp) {
        HDC dc = reinterpret_cast<HDC>(wp);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        view::ViewMinutesForDrawing(*r);
        // Has to be a named object: a temporary would be destroyed before kind.draw runs.
        const view::WholeRecordView whole(*r);
        // The layout follows the caller's context and rectangle, with metrics from the font
        // selected there, so the window's size and margins play no part.
        kind.draw(*r, SlotOf(w), KindOf(w), kind.printMetrics(dc, tm), dc, *reinterpret_cast<const RECT*>(lp),
                  DrawMode::Print);
      }
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void SetOwner(HWND w, WPARAM owner, LPARAM id) {
  winskel::BindOwner(w, reinterpret_cast<HWND>(owner), RESPWND_LONGOWNER);
  // Only the low 16 bits of the id are kept; NotifyOwner sends them back with each notification.
  SetWindowWord(w, RESPWND_WORDID, LOWORD(id));
}

void NotifyOwner(HWND w, int code) {
  // Posted rather than sent, so the caller goes on before the owner has dealt with it.
  winskel::NotifyCommand(winskel::OwnerOf(w, RESPWND_LONGOWNER), w, GetWindowWord(w, RESPWND_WORDID), code,
                         winskel::Delivery::Post);
}

// ---- what the painters share -------------------------------------------------------------------

COLORREF SlotColour(const RESPINFO& r, int slot, int index) {
  // An unknown slot or index gives black instead of reading outside the table. Entries from 8 up
  // are refused too; the spectrum map reads those itself.
  if (slot < 0 || slot >= RESPTREND_SLOTS || index < 0 || index > 7) return kBlack;
  return r.slots[slot].colors[index];
}

// The caller owns the menu, unless it is attached to a parent that destroys it. A current value
// that is not among the choices leaves every entry unchecked.
HMENU ChoiceMenu(const view::Choices& choices, int32_t current) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (const view::Choice& c : choices)
    AppendMenuA(menu, MF_STRING | (c.value == current ? MF_CHECKED : MF_UNCHECKED), c.id, c.label);
  return menu;
}

void Fill(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c) {
  // Right and bottom are exclusive, so equal edges mean an empty area and nothing is drawn.
  if (r <= l || b <= t) return;
  const RECT rc{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF c, int width) {
  winskel::PenLine(dc, width, c, x0, y0, x1, y1);
}

void Text(HDC dc, int32_t x, int32_t y, const char* text) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutA(dc, x, y, text, int(strlen(text)));
}

void TextRight(HDC dc, int32_t right, int32_t centreY, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
  // Right aligned and centred in height: a text 30 by 14 with right 100 and centre 50 starts at
  // 70, 43.
  Text(dc, right - size.cx, centreY - size.cy / 2, text);
}

int32_t TextWidth(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
  return size.cx;
}

void TextWithin(HDC dc, int32_t x, int32_t y, int32_t right, const char* text, std::initializer_list<int> percents) {
  // Lives outside the loop because the chosen font must still be selected when the text is drawn
  // at the end. If even the last percentage is too wide, the text is drawn in that size all the
  // same.
  std::optional<winskel::ScaledFontScope> smaller;
  for (int percent : percents) {
    if (x + TextWidth(dc, text) <= right) break;
    smaller.reset();  // each step is a share of the dc's own font, not of the step before
    smaller.emplace(dc, percent);
  }
  Text(dc, x, y, text);
}

int32_t TitleAndUnit(HDC dc, const RECT& rect, int32_t G, const Metrics& m, const char* title, const char* unit,
                     bool print, int32_t clearOf) {
  Text(dc, rect.left + 2, rect.top + 1, title);
  const int32_t end = rect.left + 2 + TextWidth(dc, title);
  if (!unit) return end;
  // The unit gets its own line only on screen and only with room for two lines: at top 0 and line
  // height 15, G must be at least 31. The returned end then covers the title alone.
  if (!print && G - m.h >= rect.top + 1 + m.h) {
    // On its own line the unit's leading blanks (its gap after the title) would push it into
    // the top scale value, which stands beside the plot's top line and reaches half a line up
    // into the unit's: the unit ends a blank column left of clearOf, moved to the graph's left
    // edge and, where even there it is too wide (a face wider than the label column was made
    // for), drawn in a smaller font.
    while (*unit == ' ') ++unit;
    // With left 0 and clearOf 58, a unit 20 wide starts at 2 and one 55 wide at 1; one 70 wide
    // would start at -14, so it is held at 0 and shrunk.
    const int32_t x = std::max<int32_t>(int32_t(rect.left), std::min<int32_t>(int32_t(rect.left) + 2, clearOf - 2 - TextWidth(dc, unit)));
    TextWithin(dc, x, G - m.h, clearOf - 2, unit);
    return end;
  }
  Text(dc, end, rect.top + 1, unit);
  return end + TextWidth(dc, unit);
}

bool UpdateLine(HRESPINFO h, int item, const char* format, char* out, size_t cap) {
  int32_t v[6];
  for (int i = 0; i < 6; ++i) v[i] = BRKITGetInfo(h, item, i);
  fmt::FormatInto(out, cap, format, {int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5])});
  return true;
}

bool LabelRow::Draw(HDC dc, int32_t x, int32_t y, const std::string& label) {
  // Labels must come from left to right. One closer than a blank's width to the last drawn label
  // is skipped and leaves end_ unchanged: with end_ 100 and a blank of 4, x 103 is refused and 104
  // drawn.
  if (x < end_ + TextWidth(dc, " ")) return false;
  Text(dc, x, y, label.c_str());
  end_ = x + TextWidth(dc, label.c_str());
  return true;
}

void DrawHourAxis(HDC dc, const RESPINFO& r, int32_t x0, int32_t width, int32_t baseline, const Metrics& m,
                  bool print, bool numbers) {
  const auto ticks = view::HourTicks(r.viewStart, r.timeMode == 0, r.startTime[3], r.startTime[4], r.startTime[5],
                                     width, r.viewMinutes);
  LabelRow labels;
  for (const view::HourTick& t : ticks) {
    const int32_t x = x0 + t.x;
    // The tick is drawn before the label is tried, so an hour whose number finds no room still has
    // its mark.
    Line(dc, x, baseline, x, baseline - m.h / 3, kBlack);
    if (!numbers) continue;
    const std::string label = view::HourTickLabel(t);
    labels.Draw(dc, print ? x - m.a / 2 - TextWidth(dc, label.c_str()) / 2 : x - 4, baseline + 2, label);
  }
}

view::Walk WalkOf(const RESPINFO& r, int32_t width, bool print) {
  const int32_t p = PointsPerSecond(r);
  // The start is counted in points, widened to 64 bits before multiplying: offset 0, viewStart 600
  // and 2 points per second give 1200.
  return view::Walk{(int64_t(r.trendEpochOffset) + r.viewStart) * p, p, width, r.viewMinutes, print};
}

}  // namespace breathkit::win
