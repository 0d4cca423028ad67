// NHYPHYPNOGRAPH: the hypnogram window. The picture of a view is painted once into a cached
// bitmap; paints copy it, and a cursor move restores one pixel column and draws one line.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "hypdraw.h"
#include "hypgraph_logic.h"
#include "hypwindow.h"
#include "paneutil.h"
#include "platform/seams.h"

namespace sleepchart {
namespace {

using namespace win;

// Draws one view of a record's hypnogram and turns mouse, scroll and menu input into changes of
// that record, posting a notification to the owner. HYPM_SETINFO stores the view index and the
// handle; after that a paint builds the cached bitmap if there is none, copies it and draws the
// cursor over it. The layout edges, bands, cursor column and bitmap live in the record's view,
// while the current epoch, view start and drag flag belong to the record itself. Margins must be
// measured before the layout is used, and a change to the picture shows only once Refresh has
// dropped the bitmap.
HypView* ViewOf(HWND w, HypInfo& r) { return &r.views[GetWindowWord(w, kWordView) & 3]; }

// The attached record and its view, or false.
bool Attached(HWND w, HypInfo** r, HypView** v) {
  *r = RecordOf(w);
  // Without a record *v stays unset, so callers may read it only after a true result.
  if (!*r) return false;
  *v = ViewOf(w, **r);
  return (*v)->kind != kViewUnattached;
}

// Must run before GraphWidth, GraphTop or GraphBottom are used, since they subtract the margin and
// bands set here. It runs again whenever the font or the label column may have changed.
void MeasureMargin(HWND w, HypInfo& r, HypView& v) {
  const FontSize size = MeasureFont(FontOf(w));
  v.margin = r.leftSpaceChrN * size.aveWidth;
  v.labelHeight = size.ink;
  // The bands above and below the graph hold the title and the time labels: 13 pixels, more
  // when the font is taller, so that no label is cut.
  v.topBand = std::max(13, size.height + 2);
  v.bottomBand = std::max(13, size.height + 2);
}

// The edges are inclusive: a client area 200 wide with a 1-pixel frame gives left 1 and right 199.
void Layout(HWND w, HypView& v) {
  RECT cr;
  GetClientRect(w, &cr);
  const int f = FrameWidth(w);
  v.left = f;
  v.top = f;
  v.right = cr.right - f;
  v.bottom = cr.bottom - f;
}

// The 1 is added because both edges count: left 1, right 199 and margin 40 leave 159 pixels.
int GraphWidth(const HypView& v) { return v.right - v.left + 1 - v.margin; }
int GraphTop(const HypView& v) { return v.top + v.topBand; }
int GraphBottom(const HypView& v) { return v.bottom - v.bottomBand; }

// The null pointer is what makes the next PaintTo build a new picture, so deleting and clearing
// belong together.
void DropImage(HypView& v) {
  if (v.image) DeleteObject(static_cast<HBITMAP>(v.image));
  v.image = nullptr;
}

// The window's picture of the record (also recorded into the clipboard's metafile).
void PaintHypnogram(HWND w, HDC dc, HypInfo& r, const HypView& v, bool fill) {
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_COPYPEN);
  HPALETTE oldPalette = nullptr;
  if (r.gdi.palette) {
    oldPalette = SelectPalette(dc, static_cast<HPALETTE>(r.gdi.palette), FALSE);
    RealizePalette(dc);
  }
  const int L = v.left, T = v.top, R = v.right, M = v.margin;
  const int top = GraphTop(v), bottom = GraphBottom(v), H = bottom - top;
  // The clipboard's metafile is recorded with fill false and so carries no background rectangles.
  if (fill) {
    RECT all{L, T, R + 1, v.bottom + 1};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT graph{L + M, top, R, bottom + 1};
    if (r.gdi.brushes[0]) FillRect(dc, &graph, static_cast<HBRUSH>(r.gdi.brushes[0]));
  }
  HGDIOBJ oldFont = FontOf(w) ? SelectObject(dc, FontOf(w)) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, M - 1, top, nullptr);
  LineTo(dc, M - 1, bottom);
  LineTo(dc, R - L + 1, bottom);
  SetTextColor(dc, r.tempScore ? RGB(255, 0, 0) : RGB(0, 0, 0));
  const char* title = r.tempScore ? "Temporary Stage" : "Stage";
  TextOutA(dc, L + 2, T + 1, title, int(std::strlen(title)));
  SetTextColor(dc, RGB(0, 0, 0));

  const int t = std::clamp<int>(r.topicEnable, 0, kTopics);
  HypFrame f{};
  f.axis = {M, GraphWidth(v), ViewSpan(r), r.viewStart};
  f.rowTop = top;
  f.topicBase = bottom;
  // The topic rows take an eighth of the graph, more when their labels would overlap; on a
  // strip too low for a line between its rows, the stage and topic rows share it alike.
  f.topicBand = TopicBand(r, H, t, v.labelHeight, 8);
  // Half of one topic row's share: a band of 40 pixels with 3 topics gives 40 / 4 / 2 = 5.
  // Dividing by t + 1 also keeps the division valid with no topics.
  f.markHalf = std::max(f.topicBand / (t + 1) / 2, 1);
  f.barNum = f.barDen = 1;
  f.xMin = L + M;
  f.xEnd = R - 1;
  f.preStages = r.tempScore != 0;
  f.rowHeight = t > 0 ? H - f.topicBand : H;
  gdi::DrawRows(dc, r, f, 0, M, 3 * f.rowHeight / 90);

  if (r.showUpdateMark) {
    const int32_t s = r.report.item1 / (r.epochSeconds > 0 ? r.epochSeconds : kDefaultEpochSeconds);
    int32_t x1 = f.axis.X(r.report.sleepOnset - s + r.viewStart);
    int32_t x2 = f.axis.X(r.furthestUpdatedEpoch - s + r.viewStart);
    // Both ends are cut at the right edge, so a span wholly to the right of it collapses to x1 ==
    // x2 and is not drawn.
    x1 = std::min(x1, R - 1);
    x2 = std::min(x2, R - 1);
    if (x1 < x2) {
      RECT shade{x1, top + 2, x2, bottom - 1};
      HBRUSH b = CreateSolidBrush(RGB(233, 242, 242));
      FillRect(dc, &shade, b);
      DeleteObject(b);
    }
  }
  gdi::DrawTicks(dc, TimeTicks(r, f.axis, L + M, R - 1), bottom, bottom + 2);
  int32_t xa, xb;
  if (!r.tempScore && SleepPeriodX(r, f.axis, &xa, &xb)) {
    // The bar fills rows T + 4 to T + 8. The top band is at least 13 pixels, so it stays above the
    // graph.
    RECT bar{xa, T + 4, xb, T + 9};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &bar, red);
    DeleteObject(red);
  }
  if (r.stageBuffer) {
    HypScene scene;
    BuildScene(r, f, scene);
    gdi::DrawScene(dc, r, scene, gdi::Brushes::Palette);
  }
  // The old objects go back before the context is handed back, because a bitmap, font or palette
  // must not stay tied to a context that is going away.
  SelectObject(dc, oldPen);
  if (oldFont) SelectObject(dc, oldFont);
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

// Call it only while v.image is null, as PaintTo does: the new handle overwrites the old one
// without deleting it. Layout comes first because the painter reads its edges. If no bitmap can be
// made, v.image stays null and the next paint tries again.
void BuildImage(HWND w, HypInfo& r, HypView& v) {
  Layout(w, v);
  RECT cr;
  GetClientRect(w, &cr);
  // The extra pixel each way makes room for the inclusive edges: without a frame, a client area
  // 200 wide has right = 200, which is a 201st column.
  HBITMAP image = winskel::DrawKeptPicture(w, cr.right + 1, cr.bottom + 1, [&](HDC mem) { PaintHypnogram(w, mem, r, v, true); });
  if (!image) return;
  v.image = image;
  ++v.rebuilds;
}

// Copies [x, x + width) x the layout's height from the image.
void CopyFromImage(HDC dc, const HypView& v, int x, int width) {
  winskel::CopyFromKeptPicture(dc, static_cast<HBITMAP>(v.image), x, v.top, width, v.bottom - v.top + 1);
}

// With restore set, the column under the old line is copied back from the picture before the new
// line is drawn. PaintTo passes false because it has just copied the whole picture. The new x is
// stored even when the line falls left of the graph and is skipped, since the next restore and the
// grab test in Mouse both rely on it.
void DrawCursorOn(HDC dc, HypInfo& r, HypView& v, bool restore) {
  if (restore && v.image) CopyFromImage(dc, v, v.cursorX, 1);
  const int x = CursorX(r, v.margin, GraphWidth(v));
  if (x >= v.left + v.margin) winskel::PenLine(dc, 1, RGB(0, 0, 255), x, GraphTop(v) + 1, x, GraphBottom(v) - 2);
  v.cursorX = x;
}

void DrawCursor(HWND w, HypInfo& r, HypView& v) {
  // BuildImage normally sets the edges; with no picture they may be unset or out of date.
  if (!v.image) Layout(w, v);
  HDC dc = GetDC(w);
  DrawCursorOn(dc, r, v, true);
  ReleaseDC(w, dc);
}

void UpdateScrollBar(HWND w, HypInfo& r, HypView& v) {
  if (v.kind != kViewScrolling) return;
  // UpdateScrollMax can set the view start to 0, so it has to run before the thumb is placed from
  // r.viewStart. The range is set without redrawing because the next call redraws the bar.
  SetScrollRange(w, SB_HORZ, 0, UpdateScrollMax(r), FALSE);
  SetScrollPos(w, SB_HORZ, r.viewStart, TRUE);
}

// With 0 the font is measured again and the picture dropped, with 1 only the picture is dropped,
// and any other value keeps the picture and just repaints, which is enough when only the cursor
// moved.
void Refresh(HWND w, HypInfo& r, HypView& v, WPARAM how) {
  if (how == 0) MeasureMargin(w, r, v);
  if (how == 0 || how == 1) DropImage(v);
  UpdateScrollBar(w, r, v);
  InvalidateRect(w, nullptr, FALSE);
}

void PaintTo(HWND w, HDC dc) {
  HypInfo* r;
  HypView* v;
  if (Attached(w, &r, &v)) {
    if (!v->image) BuildImage(w, *r, *v);
    if (v->image) CopyFromImage(dc, *v, v->left, v->right - v->left + 1);
    DrawCursorOn(dc, *r, *v, false);
  }
  // The frame comes last so that it lies over the picture, and it is drawn for a window without a
  // record too.
  DrawFrame(w, dc);
}

void ShowMenu(HWND w, HypInfo& r) {
  HMENU ranges = CreatePopupMenu();
  const uint16_t checked = CheckedRange(r);
  for (const HypRange& range : kRanges) {
    if (range.id == 1199 && !r.flag43) continue;
    AppendMenuA(ranges, MF_STRING | (range.id == checked ? MF_CHECKED : 0), range.id, range.text);
  }
  HMENU menu = CreatePopupMenu();
  // The range menu now belongs to the outer menu, so the single DestroyMenu below frees both.
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ranges), "表示時間範囲の変更");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kCopyPictureCommand, "ﾋﾌﾟﾉｸﾞﾗﾑｲﾒｰｼﾞのｺﾋﾟｰ");
  AppendMenuA(menu, MF_STRING, kCopyScoreCommand, "ｽｺｱﾃｷｽﾄﾃﾞｰﾀのｺﾋﾟｰ");
  TrackMenuAtCursor(w, menu, TPM_RIGHTBUTTON);
  DestroyMenu(menu);
}

void Command(HWND w, HypInfo& r, HypView& v, uint16_t id) {
  if (const HypRange* range = FindRange(id)) {
    ApplyRange(r, *range);
    UpdateScrollBar(w, r, v);
    NotifyOwner(w, HYPN_RANGE);
  } else if (id == kCopyPictureCommand) {
    HDC dc = GetDC(w);
    HDC meta = CreateEnhMetaFileA(dc, nullptr, nullptr, nullptr);
    // The window's context only served as the reference for the metafile's resolution and can go
    // once the metafile exists.
    ReleaseDC(w, dc);
    if (!meta) return;
    PaintHypnogram(w, meta, r, v, false);
    winskel::PutOnClipboard(w, CF_ENHMETAFILE, CloseEnhMetaFile(meta));
  } else if (id == kCopyScoreCommand) {
    int32_t length = 0;
    winskel::PutOnClipboard(w, CF_TEXT, NSLEEPCHARTCreateScoreTextImage(Handle(&r), r.dividChar, &length));
  }
}

void Mouse(HWND w, HypInfo& r, HypView& v, UINT msg, LPARAM lp) {
  // The casts through short keep the sign: during a captured drag the mouse may be left of the
  // window, and 0xFFFB must read as -5, not 65531.
  const int x = short(LOWORD(lp)), y = short(HIWORD(lp));
  if (!v.image) Layout(w, v);
  const int width = GraphWidth(v);
  int16_t& drag = r.windowFlags[1];
  if (msg == WM_LBUTTONDOWN) {
    r.windowTick = int32_t(plat::TickCount());
    // The grab zone is six pixels wide: a cursor at x = 100 is caught from 97 to 102.
    if (x >= v.cursorX - 3 && x < v.cursorX + 3 && y >= GraphTop(v) + 1 && y < GraphBottom(v)) {
      const bool was = drag == 1;
      drag = 1;
      DrawCursor(w, r, v);
      SetCapture(w);
      if (!was) NotifyOwner(w, HYPN_CURSORGRAB);
    } else {
      drag = 0;
    }
  } else if (msg == WM_MOUSEMOVE) {
    if (drag != 1) return;
    const int32_t e = EpochAtX(r, x, v.margin, width);
    // A position before epoch 0 leaves the cursor where it was.
    if (e < 0) return;
    r.currentEpoch = e;
    DrawCursor(w, r, v);
    NotifyOwner(w, HYPN_CURSORDRAG);
  } else if (msg == WM_LBUTTONUP) {
    // The end of a drag counts however short it was; only a press away from the cursor has to pass
    // the click time.
    if (drag == 1) {
      ReleaseCapture();
      NotifyOwner(w, HYPN_CURSORSET);
    } else if (ReleaseIsClick(uint32_t(r.windowTick))) {
      const int32_t e = EpochAtX(r, x, v.margin, width);
      if (e >= 0) {
        r.currentEpoch = e;
        DrawCursor(w, r, v);
        NotifyOwner(w, HYPN_CURSORSET);
      }
    }
    drag = 0;
  }
}

void Scroll(HWND w, HypInfo& r, HypView& v, WPARAM wp) {
  const int code = LOWORD(wp), pos = short(HIWORD(wp));
  // While the thumb is dragged only the bar and the owner follow; the view start and picture stay
  // as they are.
  if (code == SB_THUMBTRACK) {
    SetScrollPos(w, SB_HORZ, pos, TRUE);
    NotifyOwner(w, HYPN_THUMBTRACK);
    return;
  }
  if (!ScrollViewStart(r, code, pos)) return;
  // The view start has moved, so the cached picture no longer fits and must be dropped.
  Refresh(w, r, v, 0);
  SetScrollPos(w, SB_HORZ, r.viewStart, TRUE);
  NotifyOwner(w, HYPN_SCROLLED);
}

LRESULT HypnoGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  HypInfo* r;
  HypView* v;
  // These messages must work without an attached view; those in the second switch may use r and v
  // freely.
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtrA(w, kLongFont, PaneUtilSharedFont(PANEFONT_HANDLE, 9));
      SetWindowLongPtrA(w, kLongOwner, reinterpret_cast<LONG_PTR>(GetParent(w)));
      return 0;
    case WM_DESTROY:
      // Only the bitmap is freed here; the record is borrowed and lives on.
      if (Attached(w, &r, &v)) DropImage(*v);
      return 0;
    case HYPM_SETINFO:
      SetWindowWord(w, kWordView, WORD(wp & 3));
      SetWindowLongPtrA(w, kLongState, lp);
      if ((r = RecordOf(w))) {
        v = ViewOf(w, *r);
        // The kind is chosen on the first attach only, from the window's horizontal scroll bar
        // style; a later HYPM_SETINFO for the same view keeps it.
        if (v->kind == kViewUnattached) v->kind = GetWindowLongPtrA(w, GWL_STYLE) & WS_HSCROLL ? kViewScrolling : kViewFixed;
        MeasureMargin(w, *r, *v);
      }
      return 0;
    case HYPM_GETEPOCH: return (r = RecordOf(w)) ? r->currentEpoch : -1;
    // Widening before the multiplication keeps a large epoch number from overflowing 32 bits.
    case HYPM_GETTIME: return (r = RecordOf(w)) ? LRESULT(r->currentEpoch) * EpochSeconds(*r) : -1;
    case HYPM_DRAW:
      if (!RecordOf(w)) return -1;
      return NSLEEPCHARTDrawHypnoGraph(HandleOf(w), 0, reinterpret_cast<HDC>(wp), reinterpret_cast<const RECT*>(lp), 1);
    case WM_KILLFOCUS: return 0;
    default: break;
  }
  if (!Attached(w, &r, &v)) return DefWindowProcA(w, msg, wp, lp);
  switch (msg) {
    case WM_SIZE:
      MeasureMargin(w, *r, *v);
      UpdateScrollBar(w, *r, *v);
      Refresh(w, *r, *v, 0);
      return 0;
    case HYPM_REFRESH: Refresh(w, *r, *v, wp); return 0;
    case HYPM_SETEPOCH: r->currentEpoch = int32_t(lp); DrawCursor(w, *r, *v); return 0;
    // The division drops the remainder: with 30-second epochs, second 95 selects epoch 3.
    case HYPM_SETTIME: r->currentEpoch = int32_t(lp) / EpochSeconds(*r); DrawCursor(w, *r, *v); return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: Mouse(w, *r, *v, msg, lp); return 0;
    case WM_HSCROLL: Scroll(w, *r, *v, wp); return 0;
    case WM_RBUTTONDOWN: ShowMenu(w, *r); return 0;
    case WM_COMMAND: Command(w, *r, *v, LOWORD(wp)); return 0;
    default: return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace

WNDPROC HypnoGraphWndProc() { return win::HypWndProc<HypnoGraphProc, PaintTo>; }

}  // namespace sleepchart
