// NHYPSCORELOG: the score log, one row per epoch (number, clock time, stage, topic marks),
// with a selection of cells in one column that its menu rescores in one step.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dllmain.h"
#include "hypwindow.h"
#include "panel_logic.h"
#include "paneutil.h"
#include "platform/seams.h"

namespace sleepchart {
namespace {

using namespace win;

constexpr COLORREF kCellColour = RGB(255, 255, 255);
// In Paint a selected cell takes this colour even when it also differs from the temporary score.
constexpr COLORREF kSelectColour = RGB(255, 255, 0);
constexpr COLORREF kDifferColour = RGB(255, 0, 255);

// Stage k has the id kNoStage + k, so 1081 to 1089 are taken by stages and must not be given to
// other commands.
enum : uint16_t { kNoStage = 1080, kTopicOff = 1090, kTopicOn = 1091, kAgreement = 1095 };

// Allocated with calloc and released with free, so it has to stay plain data for which all zeros
// is a valid start.
struct ScoreLogState {
  int32_t epochs;
  uint16_t topics;
  int columns;
  HHYPINFO record;
  int rowHeight;
  int rows;
  // Index from 0 of the epoch in the top row, unlike the selection below, which counts from 1.
  int32_t first;
  // selFirst is where the drag began and selLast where it is now, so they can be in reverse order
  // until the button is released.
  int selColumn, selFirst, selLast;  // epoch numbers from 1; 0: no selection
  int16_t drag;
  // Measure fills only the fixed columns; the topic widths are worked out in the copy that
  // Geometry returns.
  int widths[kLogMaxColumns];
  char titles[kLogMaxColumns][32];
};

ScoreLogState* State(HWND w) { return StateOf<ScoreLogState>(w); }

// Built anew from the client area at each call. Paint and Mouse both use it, so a click lands on
// the cell that was drawn there.
LogGeometry Geometry(HWND w, const ScoreLogState& s) {
  RECT cr;
  GetClientRect(w, &cr);
  const int f = FrameWidth(w);
  LogGeometry g{};
  g.left = f;
  g.top = f;
  g.right = cr.right - f;
  g.bottom = cr.bottom - f;
  g.rowHeight = s.rowHeight;
  g.rows = s.rows;
  g.columns = std::min(s.columns, kLogMaxColumns);
  std::copy(s.widths, s.widths + kLogMaxColumns, g.widths);
  ShareTopicWidths(g);
  return g;
}

// An opaque ExtTextOut without any text fills the rectangle with the background colour, so no
// brush has to be created or deleted. The device context keeps that background colour afterwards.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
  SetBkColor(dc, GetNearestColor(dc, colour));
  RECT rc{l, t, r, b};
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

// DT_NOPREFIX shows an ampersand in a label as it is, and the transparent mode keeps the cell
// colour behind the text.
void Centred(HDC dc, const char* text, int l, int t, int r, int b) {
  RECT rc{l, t, r, b};
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

// Stages count from 1 but their texts from 0. Stage 0 and a stage with an empty label both show a
// dash.
void ShortLabel(HHYPINFO h, int stage, char* out) {
  out[0] = '\0';
  if (stage > 0) NSLEEPCHARTGetTextInfo(h, HYPTEXT_STAGESHORT, stage - 1, out);
  if (!out[0]) std::strcpy(out, "-");
}

// The text of cell (column, epoch e) and whether it is marked as differing from the temporary score.
bool CellText(const ScoreLogState& s, int column, int32_t e, char* out, size_t size) {
  const HHYPINFO h = s.record;
  if (column == 0) return std::snprintf(out, size, "%i", e + 1), false;
  if (column == 1) {
    HYPCLOCK c{};
    NSLEEPCHARTGetEpochToClock(h, e, &c);
    std::snprintf(out, size, "%02u:%02u:%02u", unsigned(c.hour), unsigned(c.minute), unsigned(c.second));
    return false;
  }
  if (column == 2) {
    if (!NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0)) {
      ShortLabel(h, NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF, out);
      return false;
    }
    // The low half holds the stage and the high half the temporary one: 0x00020005 is stage 5 with
    // temporary stage 2. A value below 65536 has no temporary stage and shows a dash in the
    // brackets.
    const int32_t v = NSLEEPCHARTGetCmpStageInfo(h, e);
    const int stage = v & 0xFFFF, pre = (v >> 16) & 0xFFFF;
    char a[8], b[8];
    ShortLabel(h, stage, a);
    if (v < 65536) {
      std::snprintf(out, size, "%s(-)", a);
    } else {
      ShortLabel(h, pre, b);
      std::snprintf(out, size, "%s(%s)", a, b);
    }
    // An epoch without a stage is never marked, but a staged epoch whose temporary stage is
    // missing is.
    return stage != 0 && pre != stage;
  }
  // The topic bits are in the high half. The value is made unsigned before the shift so that a set
  // top bit is not copied downwards; the first topic column then reads bit 0.
  const uint32_t topics = uint32_t(NSLEEPCHARTGetStageInfo(h, e)) >> 16;
  std::snprintf(out, size, "%s", (topics >> (column - kLogFixedColumns)) & 1 ? "1" : "0");
  return false;
}

bool Selected(const ScoreLogState& s, int column, int32_t e) {
  if (s.selFirst <= 0 || column != s.selColumn) return false;
  // The ends are sorted here because an upward drag leaves them reversed: 8 and 5 select the
  // epochs with index 4 to 7.
  const int lo = std::min(s.selFirst, s.selLast), hi = std::max(s.selFirst, s.selLast);
  return e + 1 >= lo && e + 1 <= hi;
}

void Paint(HWND w, HDC dc) {
  ScoreLogState* s = State(w);
  if (!s) return;
  const LogGeometry g = Geometry(w, *s);
  HGDIOBJ oldFont = FontOf(w) ? SelectObject(dc, FontOf(w)) : nullptr;
  SetTextColor(dc, RGB(0, 0, 0));
  // Without a record the header and the empty rows are still painted, but no cell is read.
  const bool attached = Lock(s->record) != nullptr;
  const int headerBottom = g.top + g.rowHeight - 1;
  int x = g.left;
  for (int c = 0; c < g.columns; ++c) {
    Fill(dc, x, g.top, x + g.widths[c] - 1, headerBottom, kHeaderBlue);
    Centred(dc, s->titles[c], x, g.top, x + g.widths[c] - 1, headerBottom);
    x += g.widths[c];
  }
  if (x < g.right) Fill(dc, x, g.top, g.right - 1, headerBottom, kHeaderBlue);
  char text[32];
  for (int row = 0; row < g.rows; ++row) {
    const int t = g.RowTop(row), b = g.RowTop(row + 1) - 1;
    // The whole row is filled first. The cells drawn over it stop one pixel short on the right and
    // at the bottom, so this colour remains as grid lines and fills the space after the last
    // column.
    Fill(dc, g.left, t, g.right, b + 1, kMarkedGreen);
    if (!attached) continue;
    const int32_t e = s->first + row;
    for (int c = 0; c < g.columns; ++c) {
      const int l = g.ColumnLeft(c), r = l + g.widths[c] - 1;
      const bool differs = CellText(*s, c, e, text, sizeof text);
      const bool selected = Selected(*s, c, e);
      Fill(dc, l, t, r, b, selected ? kSelectColour : differs ? kDifferColour : kCellColour);
      Centred(dc, text, l, t, r, b);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  DrawFrame(w, dc);
}

// The highest scroll position is the one that puts the last epoch in the bottom row: 100 epochs
// with 30 rows scroll from 0 to 70. When everything fits, the range 0 to 0 hides the bar and the
// view returns to the top.
void UpdateScrollBar(HWND w, ScoreLogState& s) {
  if (s.epochs - s.rows <= 0) {
    SetScrollRange(w, SB_VERT, 0, 0, FALSE);
    s.first = 0;
  } else {
    SetScrollRange(w, SB_VERT, 0, s.epochs - s.rows, FALSE);
    SetScrollPos(w, SB_VERT, s.first, TRUE);
  }
}

// A low word of 0 reads the counts, topic titles and scroll range again; another value only
// repaints. Rows and epochs must be set before UpdateScrollBar, which takes the range from them.
void Refresh(HWND w, ScoreLogState& s, WPARAM how) {
  if (LOWORD(how) == 0) {
    const HHYPINFO h = s.record;
    s.epochs = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
    if (s.first >= s.epochs || s.epochs == 0) s.first = 0;
    // The record may have become shorter, so an end of the selection past its last epoch is
    // dropped.
    if (s.selFirst > s.epochs) s.selFirst = 0;
    if (s.selLast > s.epochs) s.selLast = 0;
    RECT cr;
    GetClientRect(w, &cr);
    s.rows = LogRowsPerPage(cr.bottom, FrameWidth(w), s.rowHeight);
    // The clamp keeps the loop below within the title array, whatever the record holds.
    s.topics = uint16_t(std::clamp(NSLEEPCHARTGetInfo(h, HYPINFO_TOPICENABLE, 0), 0, kTopics));
    for (int j = 0; j < s.topics; ++j) NSLEEPCHARTGetTextInfo(h, HYPTEXT_TOPICSHORT, j, s.titles[kLogFixedColumns + j]);
    s.columns = s.topics + kLogFixedColumns;
    UpdateScrollBar(w, s);
  }
  InvalidateRect(w, nullptr, FALSE);
}

// Has to run before Refresh, which divides the window into rows by the height set here. WM_SIZE
// calls them in that order.
void Measure(HWND w, ScoreLogState& s) {
  const FontSize f = MeasureFont(FontOf(w));
  s.rowHeight = f.height + 3;
  s.widths[0] = 5 * f.aveWidth + 2;
  s.widths[1] = 10 * f.aveWidth;
  s.widths[2] = 7 * f.aveWidth;
  std::strcpy(s.titles[0], "Epoch");
  std::strcpy(s.titles[1], "Time");
  std::strcpy(s.titles[2], "Score");
}

void Select(HWND w, ScoreLogState& s, int column, int first, int last) {
  s.selColumn = column;
  s.selFirst = first;
  s.selLast = last;
  InvalidateRect(w, nullptr, FALSE);
}

void Mouse(HWND w, ScoreLogState& s, UINT msg, LPARAM lp) {
  int row = 0, column = 0;
  // The coordinates are read as signed, because with the mouse captured they can be negative, left
  // of or above the window.
  const bool hit = LogHitTest(Geometry(w, s), short(LOWORD(lp)), short(HIWORD(lp)), &row, &column);
  const int n = s.first + row + 1;
  if (msg == WM_LBUTTONDOWN) {
    if (GetFocus() != w) SetFocus(w);
    if (hit) {
      s.drag = 1;
      SetCapture(w);
      Select(w, s, column, n, n);
    } else {
      Select(w, s, 0, 0, 0);
    }
  } else if (msg == WM_MOUSEMOVE) {
    // The column follows the mouse as well, so dragging sideways moves the whole selection to
    // another column while its first epoch stays.
    if (s.drag && hit) Select(w, s, column, s.selFirst, n);
  } else {
    ReleaseCapture();
    if (hit && s.drag) {
      // Releasing the button puts the ends in order before the owner is told. A release outside
      // the cells keeps the last dragged selection and sends no notice.
      Select(w, s, column, std::min(n, s.selFirst), std::max(n, s.selFirst));
      NotifyOwner(w, HYPN_LOGSELECT);
    }
    s.drag = 0;
  }
}

void SetFirst(HWND w, ScoreLogState& s, int32_t first, bool setPos) {
  s.first = first;
  if (setPos) SetScrollPos(w, SB_VERT, first, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

// The upper limit is read back from the scroll bar, so it is the one UpdateScrollBar last set.
LogScroll ScrollOf(HWND w, const ScoreLogState& s) {
  int lo = 0, hi = 0;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  return {s.first, hi, s.rows, s.epochs};
}

void VScroll(HWND w, ScoreLogState& s, WPARAM wp) {
  const int code = LOWORD(wp), pos = short(HIWORD(wp));
  // The line and page codes are 0 to 3, so this one test covers all four. A negative result means
  // that the view does not move.
  if (code <= SB_PAGEDOWN) {
    SetFocus(w);
    const int32_t first = LogScrolled(ScrollOf(w, s), code);
    if (first >= 0) SetFirst(w, s, first, true);
  } else if (code == SB_THUMBPOSITION) {
    SetFocus(w);
    // Jumping with the thumb drops the selection, while line and page steps keep it.
    s.selFirst = s.selLast = 0;
    SetFirst(w, s, pos, false);
  } else if (code == SB_THUMBTRACK) {
    // While the thumb is dragged only the bar moves; the rows follow when it is released.
    SetScrollPos(w, SB_VERT, pos, TRUE);
  }
}

void ShowMenu(HWND w, ScoreLogState& s, HypInfo& r) {
  // The epoch number and clock time cannot be edited. A cleared selection has column 0 and ends
  // here too.
  if (s.selColumn < 2) return void(MessageBeep(0));
  HMENU menu = CreatePopupMenu();
  if (s.selColumn == 2) {
    if (plat::KeyState(VK_SHIFT) < 0 && r.tempScore) {
      char text[64];
      // The score comes in hundredths of a percent, so 8750 is shown as 87.5.
      std::snprintf(text, sizeof text, "一致率テーブル（ %2.1f )", NSLEEPCHARTCalculateErrorScore(s.record, nullptr, nullptr) * 0.01);
      AppendMenuA(menu, MF_STRING, kAgreement, text);
    } else if (!r.readOnly) {
      AppendMenuA(menu, MF_STRING, kNoStage, " - ");
      // Stages without a short label get no entry, yet the others keep their own number in the id,
      // so Command can subtract kNoStage.
      for (int k = 1; k <= r.maxStage && k <= kStages; ++k)
        if (r.stages[k - 1].shortLabel[0]) AppendMenuA(menu, MF_STRING, kNoStage + k, r.stages[k - 1].shortLabel);
    }
  } else if (!r.readOnly) {
    AppendMenuA(menu, MF_STRING, kTopicOff, " OFF(0) ");
    AppendMenuA(menu, MF_STRING, kTopicOn, "  ON(1) ");
  }
  // For a read-only record the menu can be empty, and then it is not shown.
  if (GetMenuItemCount(menu) > 0) TrackMenuAtCursor(w, menu, TPM_LEFTBUTTON);
  DestroyMenu(menu);
}

void Command(HWND w, ScoreLogState& s, HypInfo& r, uint16_t id) {
  const HHYPINFO h = s.record;
  if (id == kAgreement) {
    int32_t length = 0;
    winskel::PutOnClipboard(w, CF_TEXT, NSLEEPCHARTCreateScoreErrorTextImage(h, HYPSEP_TAB, &length));
    return;
  }
  // The agreement table above needs no selection. Edits do, and the thumb can clear the epochs
  // while the column stays set.
  if (s.selFirst <= 0) return;
  // From here on the epochs count from 0 and are in ascending order.
  int32_t from = std::min(s.selFirst, s.selLast) - 1, to = std::max(s.selFirst, s.selLast) - 1;
  if (id >= kNoStage && id <= kNoStage + 9) {
    // With Shift held, a confirmed dialog widens the change from the selection to the whole
    // record.
    if (plat::KeyState(VK_SHIFT) < 0 && PaneUtilNumberedDialog(w, ModuleInstance(), 105) == 1)
      from = 0, to = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0) - 1;
    for (int32_t e = from; e <= to; ++e) {
      // The setters take stage and topics together, so the topics are read first and handed back;
      // otherwise rescoring would lose the marks.
      const int32_t topics = int32_t(uint32_t(NSLEEPCHARTGetStageInfo(h, e)) >> 16);
      if (r.tempScore)
        NSLEEPCHARTSetPreStageInfo(h, e, id - kNoStage, topics, 0);
      else
        NSLEEPCHARTSetStageInfo(h, e, id - kNoStage, topics, 0);
    }
    r.modified = 1;
    // Called once after the loop, when all the epochs have their new stage.
    NSLEEPCHARTSetUpdateScoreInfo(h);
    NotifyOwner(w, HYPN_LOGEDIT);
  } else if ((id == kTopicOff || id == kTopicOn) && s.selColumn >= kLogFixedColumns) {
    if (r.tempScore) {
      MessageBeep(0);
      // An answer other than 1 leaves before anything is changed. The temporary scores are dealt
      // with before the first topic is written.
      if (PaneUtilNumberedDialog(w, ModuleInstance(), 101) != 1) return;
      NSLEEPCHARTDeterminatePreStage(h);
    }
    const uint32_t bit = 1u << (s.selColumn - kLogFixedColumns);
    for (int32_t e = from; e <= to; ++e) {
      const uint32_t v = uint32_t(NSLEEPCHARTGetStageInfo(h, e));
      // The bit is cleared and then set again only for ON. With topics 5 and the third topic's bit
      // 4, OFF gives 1 and ON gives 5; the stage goes back unchanged.
      const uint32_t topics = ((v >> 16) & ~bit) | (id == kTopicOn ? bit : 0);
      NSLEEPCHARTSetStageInfo(h, e, int32_t(v & 0xFFFF), int32_t(topics), 0);
    }
    r.modified = 1;
    NotifyOwner(w, HYPN_LOGEDIT);
  }
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT ScoreLogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ScoreLogState* s = State(w);
  switch (msg) {
    case WM_CREATE:
      s = static_cast<ScoreLogState*>(std::calloc(1, sizeof(ScoreLogState)));
      // Returning -1 from WM_CREATE makes the creation of the window fail.
      if (!s) return -1;
      s->columns = kLogFixedColumns;
      SetWindowLongPtrA(w, kLongState, reinterpret_cast<LONG_PTR>(s));
      SetWindowLongPtrA(w, kLongOwner, reinterpret_cast<LONG_PTR>(GetParent(w)));
      return 0;
    case WM_DESTROY:
      // The log owns its state: it goes with the window.
      SetWindowLongPtrA(w, kLongState, 0);
      // The pointer in the window was cleared first, so later messages find no state and take the
      // default path. Freeing null after a failed allocation does nothing.
      std::free(s);
      return 0;
    // The result counts from 1, and 0 means that no epoch is selected.
    case HYPM_GETEPOCH: return s ? s->selLast : 0;
    case WM_KEYDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_EXITMENULOOP: return 0;
    default: break;
  }
  // Some messages arrive before WM_CREATE has stored a state, or after WM_DESTROY has removed it.
  if (!s) return DefWindowProcA(w, msg, wp, lp);
  // Handled before the lock below, since there may be no record yet. It only stores the handle; a
  // refresh or a resize is needed to read the counts.
  if (msg == HYPM_SETINFO) return s->record = reinterpret_cast<HHYPINFO>(lp), 0;
  if (msg == WM_SIZE) {
    Measure(w, *s);
    Refresh(w, *s, 0);
    return 0;
  }
  HypInfo* r = Lock(s->record);
  // The messages below this line need a record and get the default handling without one.
  if (!r) return DefWindowProcA(w, msg, wp, lp);
  switch (msg) {
    case HYPM_REFRESH: Refresh(w, *s, wp); return 0;
    case HYPM_SETEPOCH: {
      s->epochs = NSLEEPCHARTGetInfo(s->record, HYPINFO_EPOCHCOUNT, 0);
      const int32_t a = int32_t(lp);
      // The message gives the epoch counted from 1, while the row calculation counts from 0.
      const int32_t first = LogFirstRowFor(ScrollOf(w, *s), a - 1);
      if (first != s->first) {
        s->first = first;
        Refresh(w, *s, 0);
      } else {
        InvalidateRect(w, nullptr, FALSE);
      }
      // Set after Refresh, so the check there does not touch the new value. The repaint still
      // shows it, because invalidating only marks the window for later painting.
      s->selFirst = s->selLast = a;
      return 0;
    }
    case WM_VSCROLL: VScroll(w, *s, wp); return 0;
    case WM_MOUSEWHEEL: {
      // The wheel distance is the signed high word, so both directions arrive here.
      const int32_t first = LogWheeled(ScrollOf(w, *s), short(HIWORD(wp)));
      if (first >= 0) SetFirst(w, *s, first, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: Mouse(w, *s, msg, lp); return 0;
    case WM_RBUTTONUP: ShowMenu(w, *s, *r); return 0;
    case WM_COMMAND: Command(w, *s, *r, LOWORD(wp)); return 0;
    default: return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace

// ScoreLogProc has no case for WM_PAINT; Paint is handed to the shared window procedure as its
// second argument.
WNDPROC ScoreLogWndProc() { return win::HypWndProc<ScoreLogProc, Paint>; }

}  // namespace sleepchart
