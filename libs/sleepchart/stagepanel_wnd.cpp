// NHYPSTAGEPANEL: the stage panel of manual scoring. It keeps no state of its own: what it
// shows is read from the attached record at every refresh.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "dllmain.h"
#include "hypgraph_logic.h"
#include "hypwindow.h"
#include "panel_logic.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "widgetry.h"

namespace sleepchart {
namespace {

using namespace win;

constexpr COLORREF kCellColour = RGB(192, 192, 192);

HWND Child(HWND w, int id) { return GetDlgItem(w, id); }
bool ShiftHeld() { return plat::KeyState(VK_SHIFT) < 0; }

// A size of 20 marks a strip or time cell, and other sizes a button. The positions and sizes given
// here are provisional, as Layout moves the children by id.
HWND MakeChild(HWND w, const char* cls, const char* text, int id, DWORD style, int size, int font) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | style, size == 20 ? 1 : 0, size == 20 ? 1 : 0,
                           size == 20 ? 20 : 100, 20, w, reinterpret_cast<HMENU>(INT_PTR(id)), ModuleInstance(), nullptr);
  if (!c) return nullptr;
  SendMessageA(c, WM_SETFONT, WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, font)), 0);
  return c;
}

void Button(HWND w, const char* text, int id, DWORD style, int font) {
  HWND b = MakeChild(w, WIDGETRY_CRYSTALBTN, text, id, style, 100, font);
  if (!b) return;
  SendMessageA(b, CBTN_SETTEXTCOLOR, CBTN_CS_PRESSED, RGB(0, 0, 255));
  SendMessageA(b, CBTN_SETFACECOLOR, CBTN_CS_PRESSED, RGB(0, 255, 0));
  SendMessageA(b, CBTN_SETTEXTCOLOR, CBTN_CS_DISABLED, RGB(255, 0, 255));
}

void Cell(HWND w, int id, DWORD style, COLORREF colour) {
  if (HWND c = MakeChild(w, WIDGETRY_STATIC, "-", id, style, 20, 0)) SendMessageA(c, CST_SETBKCOLOR, 0, colour);
}

void CreateChildren(HWND w) {
  for (int n = 0; n < 9; ++n) Button(w, "*", kStageButton1 + n, WS_VISIBLE | 0x42A0, 7);
  Cell(w, kCellCentre, WS_VISIBLE | 0x42A1, kHeaderBlue);
  for (int id = kCellCentre - 1; id >= kCellFirst; --id) Cell(w, id, WS_VISIBLE | 0x41A1, kCellColour);
  for (int id = kCellCentre + 1; id < kCellFirst + kStripCells; ++id) Cell(w, id, WS_VISIBLE | 0x41A1, kCellColour);
  Button(w, "Light Off", kLightOff, WS_VISIBLE | 0x42A0, 0);
  Button(w, "Light On", kLightOn, WS_VISIBLE | 0x42A0, 0);
  Button(w, "Sleep Onset", kSleepOnset, WS_VISIBLE | 0x42A0, 0);
  Button(w, "Sleep Offset", kSleepOffset, WS_VISIBLE | 0x42A0, 0);
  // Created without WS_VISIBLE, like the topic buttons below; Layout shows them when PanelLayout
  // marks them as shown.
  Button(w, "Topics Clear", kTopicsClear, 0x42A0, 0);
  for (int j = 0; j < kTopics; ++j) Button(w, "---", kTopicButton1 + j, 0x42A1, 0);
  Cell(w, kUpdateTime, WS_VISIBLE | 0x41A1, kCellColour);
}

// The clamp keeps loops over topic labels and buttons inside their kTopics entries, whatever
// number the record carries.
int Topics(const HypInfo& r) { return std::clamp<int>(r.topicEnable, 0, kTopics); }

void RefreshStrip(HWND w, HypInfo& r) {
  StripCell cells[kStripCells];
  PanelStrip(r, cells);
  for (int i = 0; i < kStripCells; ++i) {
    HWND c = Child(w, kCellFirst + i);
    SetWindowTextA(c, cells[i].text);
    // Cell 9 stays header blue even when marked; the others turn green when marked and grey
    // otherwise.
    SendMessageA(c, CST_SETBKCOLOR, 0, i == 9 ? kHeaderBlue : cells[i].marked ? kMarkedGreen : kCellColour);
  }
  const int t = Topics(r);
  const HypStageRec* s = Slot(r, r.currentEpoch);
  // Slots exist beyond the epoch count, so a slot alone is not enough: past the count the topic
  // buttons show as unchecked. Bits 0x0005 would check buttons 0 and 2.
  const uint16_t bits = s && r.currentEpoch < r.epochCount ? s->topics : 0;
  for (int j = 0; j <= t && j < kTopics; ++j) SendMessageA(Child(w, kTopicButton1 + j), BM_SETCHECK, (bits >> j) & 1, 0);
  const bool enabled = !r.readOnly && r.dataState != 0;
  for (int n = 0; n < 9; ++n) EnableWindow(Child(w, kStageButton1 + n), enabled);
  for (int id : {int(kLightOff), int(kLightOn), int(kSleepOnset), int(kSleepOffset), int(kTopicsClear)})
    EnableWindow(Child(w, id), enabled);
  for (int j = 0; j < kTopics; ++j) EnableWindow(Child(w, kTopicButton1 + j), j < t && enabled);
}

void Refresh(HWND w, HypInfo& r, WPARAM how) {
  // 0 renews labels as well as values, 1 skips the labels, and larger values do nothing.
  if (how > 1) return;
  const bool editable = r.dataState != 0;
  const int t = Topics(r);
  if (how == 0) {
    for (int n = 0; n < 9; ++n) {
      HWND b = Child(w, kStageButton1 + n);
      const int v = r.buttons[n];
      // Button values are 1-based stage numbers, so value 3 takes its label from stages[2]. Values
      // outside the stage table, such as the special 10 and 11, must not index it and show the
      // placeholder.
      const bool stage = v >= 1 && v <= r.maxStage && v <= kStages;
      if (stage) SendMessageA(b, BM_SETCHECK, 0, 0);
      SetWindowTextA(b, stage ? r.stages[v - 1].label : "** ");
      EnableWindow(b, stage && editable);
    }
    for (int j = 0; j < t; ++j) SetWindowTextA(Child(w, kTopicButton1 + j), r.topicLabel[j]);
  }
  for (int j = 0; j < t; ++j) EnableWindow(Child(w, kTopicButton1 + j), editable);
  RefreshStrip(w, r);
  char text[32] = "";
  const uint16_t* u = r.updateTime;
  // A year of 0 means no update has been stamped, and the cell is then emptied. The order of the
  // fields is the one StampUpdateTime writes.
  if (u[0]) std::snprintf(text, sizeof text, "%04i/%02i/%02i %02i:%02i:%02i", u[0], u[1], u[2], u[3], u[4], u[5]);
  SetWindowTextA(Child(w, kUpdateTime), text);
}

bool TextButton(int id) {
  // The range test relies on the ids from kLightOff to kSleepOffset being consecutive.
  return (id >= kLightOff && id <= kSleepOffset) || id == kTopicsClear || (id >= kTopicButton1 && id < kTopicButton1 + kTopics);
}

// The buttons of the right half take shared font 0 while it fits between their borders; in a
// panel too low for it (a side area of a few hundred lines shared with the hypnogram) they take
// the small label font, so that their texts are not cut top and bottom.
int TextButtonFont(int height) {
  const int large = int(PaneUtilSharedFont(PANEFONT_HEIGHT, 0));
  // Four lines are kept for the borders: a font 16 high needs a button of at least 20.
  return height >= large + 4 ? 0 : 13;
}

void Layout(HWND w, HypInfo* r, int cw, int ch) {
  const bool compact = r && r->compactPanel;
  // Without a record the panel is laid out as not compact and with no topics; the refresh that
  // follows the record's arrival repeats the layout.
  for (const PanelPlace& p : PanelLayout(cw, ch, compact, r ? Topics(*r) : 0)) {
    HWND c = Child(w, p.id);
    MoveWindow(c, p.x, p.y, p.w, p.h, TRUE);
    ShowWindow(c, p.shown ? SW_SHOW : SW_HIDE);
    if (!TextButton(p.id)) continue;
    const WPARAM font = WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, TextButtonFont(p.h)));
    // The font is sent only when it differs from the one the button holds, so repeated sizing does
    // not set and redraw it each time.
    if (font && font != WPARAM(GetWindowLongPtrA(c, CBTN_FONT))) SendMessageA(c, WM_SETFONT, font, TRUE);
  }
  if (r) Refresh(w, *r, 0);
}

// The WaveLink rule: the parent follows the panel unless Shift is held.
void WaveLink(HWND w, const HypInfo& r) {
  if (!ShiftHeld() && r.waveLink) winskel::NotifyParent(w, HYPN_WAVELINK, winskel::Delivery::Post);
}

// Clears [from, to] of the score shown, epoch by epoch as the stage writers do.
void ClearScores(HHYPINFO h, const HypInfo& r, int32_t from, int32_t to, bool down) {
  // Each write passes advance 0, which moves the current epoch to the one written. The direction
  // therefore decides where the cursor ends: at from when going down, at to when going up. An
  // empty range writes nothing and leaves it alone.
  auto clear = [&](int32_t e) {
    if (r.tempScore)
      NSLEEPCHARTSetPreStageInfo(h, e, 0, 0, 0);
    else
      NSLEEPCHARTSetStageInfo(h, e, 0, 0, 0);
  };
  if (down)
    for (int32_t e = to; e >= from; --e) clear(e);
  else
    for (int32_t e = from; e <= to; ++e) clear(e);
}

void ButtonValue(HWND w, HypInfo& r, int v, bool fromKey) {
  const HHYPINFO h = Handle(&r);
  // Taken before any write, because the stage writers below move r.currentEpoch.
  const int32_t c = r.currentEpoch;
  if (v >= 1 && v <= (fromKey ? 9 : 8)) {
    // The score shown is the one edited: the temporary score while it is shown.
    if (r.tempScore)
      NSLEEPCHARTSetPreStageInfo(h, c, v, HYPTOPIC_KEEP, 1);
    else
      NSLEEPCHARTSetStageInfo(h, c, v, HYPTOPIC_KEEP, 1);
    NotifyOwner(w, HYPN_STAGE + v);
    // A key press ends here, after the stage is written and the owner told. The modified flag, the
    // update stamp, the WaveLink notice and the redraw belong to the click path.
    if (fromKey) return;
    if (!r.tempScore) r.modified = 1;
    // Runs after the writer has advanced, so scoring epoch 10 records 11 as the last updated
    // epoch.
    NSLEEPCHARTSetUpdateScoreInfo(h);
    WaveLink(w, r);
  } else if (v == 10 || v == 11) {
    NotifyOwner(w, v == 10 ? HYPN_BUTTON10 : HYPN_BUTTON11);
    if (fromKey) return;
  } else if (fromKey) {
    return;
  }
  RefreshStrip(w, r);
}

void Command(HWND w, HypInfo& r, int id, int code) {
  const HHYPINFO h = Handle(&r);
  // Kept as a copy, since clearing scores moves the current epoch while the report calls
  // afterwards still need the epoch the user chose.
  const int32_t c = r.currentEpoch;
  if (id >= kStageButton1 && id < kStageButton1 + 9) return ButtonValue(w, r, r.buttons[id - kStageButton1], false);
  if (id == kTopicsClear || (id >= kTopicButton1 && id < kTopicButton1 + kTopics && code == BN_CLICKED)) {
    if (id == kTopicsClear) {
      // Clearing passes advance 0 and stays on this epoch, whereas toggling a topic below moves on
      // to the next.
      HypSetTopicInfo(r, c, 0, 0);
    } else {
      const HypStageRec* s = Slot(r, c);
      // The exclusive or flips one topic and keeps the others: 0x0005 with topic button 2 becomes
      // 0x0001. An epoch past the count starts from no topics.
      const uint16_t bits = (s && c < r.epochCount ? s->topics : 0) ^ uint16_t(1u << (id - kTopicButton1));
      HypSetTopicInfoAt(r, c, bits, 1);
    }
    r.modified = 1;
    NotifyOwner(w, HYPN_TOPICS);
    WaveLink(w, r);
    return RefreshStrip(w, r);
  }
  if (id == kLightOff || id == kLightOn) {
    // Any answer other than 1 leaves the record untouched.
    if (PaneUtilNumberedDialog(w, ModuleInstance(), id == kLightOff ? 103 : 104) != 1) return;
    if (id == kLightOff) {
      if (c > 0) ClearScores(h, r, 0, c - 1, true);
      // Sleep onset cannot stay before lights off: with onset 20 and lights off at 50, 50 is
      // passed as the new onset.
      if (r.report.sleepOnset < c) NSLEEPCHARTSetStageReport(h, kReportSleepOnset, 0, c);
    } else {
      // The last epoch comes from the count of the score being shown, as the temporary score keeps
      // its own.
      ClearScores(h, r, c, (r.tempScore ? r.preStageCount : r.epochCount) - 1, false);
      if (r.report.sleepOffset >= c) NSLEEPCHARTSetStageReport(h, kReportSleepOffset, 0, c);
    }
    r.modified = 1;
    RefreshStrip(w, r);
    winskel::NotifyParent(w, HYPN_LIGHTS, winskel::Delivery::Post);
    return;
  }
  if (id == kSleepOnset || id == kSleepOffset) {
    NSLEEPCHARTSetStageReport(h, id == kSleepOnset ? kReportSleepOnset : kReportSleepOffset, 0, c);
    r.modified = 1;
    return NotifyOwner(w, id == kSleepOnset ? HYPN_SLEEPONSET : HYPN_SLEEPOFFSET);
  }
  if (id >= kCellFirst && id < kCellFirst + kStripCells && id != kCellCentre && code == CSTN_PRESSED) {
    // Summed in 64 bits so that the offset cannot overflow. At epoch 0 the cell left of the centre
    // gives -1, which notifies the owner and leaves the cursor where it was.
    const int64_t e = int64_t(c) + (id - kCellCentre);
    if (e < 0 || e >= r.epochCount) return NotifyOwner(w, HYPN_OUTOFRANGE);
    r.currentEpoch = int32_t(e);
    NotifyOwner(w, HYPN_CURSORSET);
    RefreshStrip(w, r);
  }
}

LRESULT StagePanelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtrA(w, kLongOwner, reinterpret_cast<LONG_PTR>(GetParent(w)));
      CreateChildren(w);
      return 0;
    case HYPM_SETINFO: SetWindowLongPtrA(w, kLongState, lp); return 0;
    // Handled before the record check below, so that the children are placed even while no record
    // is attached.
    case WM_SIZE: Layout(w, RecordOf(w), LOWORD(lp), HIWORD(lp)); return 0;
    default: break;
  }
  HypInfo* r = RecordOf(w);
  // Button commands are swallowed without a record, because everything Command does reads or
  // writes one.
  if (!r) return msg == WM_COMMAND ? 0 : DefWindowProcA(w, msg, wp, lp);
  switch (msg) {
    case HYPM_REFRESH:
      // A panel sized before its record came lays its topic buttons out again here.
      if (wp == 0) {
        RECT cr;
        GetClientRect(w, &cr);
        Layout(w, r, cr.right, cr.bottom);
      } else {
        Refresh(w, *r, wp);
      }
      return 0;
    case HYPM_STAGEKEY:
      // wp is a 1-based button number, not a stage: key 1 applies whatever value buttons[0] holds.
      if (!r->readOnly && wp >= 1 && wp <= 9) ButtonValue(w, *r, r->buttons[wp - 1], true);
      return 0;
    case WM_COMMAND: Command(w, *r, LOWORD(wp), HIWORD(wp)); return 0;
    default: return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace

WNDPROC StagePanelWndProc() { return win::HypWndProc<StagePanelProc>; }

}  // namespace sleepchart
