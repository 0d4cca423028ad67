// The status bar (IDC_STATUSBAR) with its four parts and its message field (IDC_STATUSMESSAGE, a child of the
// bar), the one-second clock and the clearing of errors. What a message does is decided by the
// main record's StatusLine; this file applies it to the windows.
#include <windows.h>
#include <commctrl.h>

#include <ctime>

#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/mainwindow/statusline.h"
#include "app/somnara/viewer.h"
#include "paneutil.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

constexpr UINT_PTR kStatusClearTimer = 804;
constexpr int kStatusBar = IDC_STATUSBAR, kMessageField = IDC_STATUSMESSAGE;

}  // namespace

void StatusShowMessage(HWND main, int16_t kind, const char* text) {
  PlateRecord* rec = StateOf<PlateRecord>(main);
  if (!rec) return;
  const StatusEffect e = rec->statusLine.Show(kind, text);
  HWND bar = GetDlgItem(main, kStatusBar);
  HWND field = bar ? GetDlgItem(bar, kMessageField) : nullptr;
  if (e.part >= 0 && bar) SendMessageA(bar, SB_SETTEXTA, e.part, reinterpret_cast<LPARAM>(text ? text : ""));
  if (e.field && field) {
    SetWindowTextA(field, rec->statusLine.Text());
    SendMessageA(field, CST_SETBKCOLOR, 0, e.colour);
  }
  if (e.killClear) {
    if (rec->statusClearTimer) KillTimer(main, kStatusClearTimer);
    rec->statusClearTimer = 0;
  }
  if (e.beep) MessageBeep(0);
  if (e.startClear) rec->statusClearTimer = SetTimer(main, kStatusClearTimer, kErrorClearMs, nullptr);
}

void StatusShowString(HWND main, int16_t kind, UINT japanese, UINT english) {
  char text[256];
  if (LoadStringA(TheViewer().instance, TheViewer().language ? japanese : english, text, sizeof text) <= 0) text[0] = 0;
  StatusShowMessage(main, kind, text);
}

void StatusOnClock(HWND main) {
  char text[16];
  // Seconds since 1970 as the unsigned 32-bit count that the conversion takes (valid to 2106).
  if (ClockText(static_cast<uint32_t>(std::time(nullptr)), text, sizeof text)) StatusShowMessage(main, kStatusClock, text);
}

void StatusOnClearTimer(HWND main, PlateRecord* rec) {
  // A clear message queued before a newer error restarted the timer finds the newer error
  // not yet due and leaves it (and its restarted timer) alone.
  if (!rec->statusLine.ClearDue()) return;
  KillTimer(main, kStatusClearTimer);
  rec->statusClearTimer = 0;
  StatusShowMessage(main, kStatusNote, "");
}

HWND StatusBarCreate(HWND main) {
  HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, main,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBar)), TheViewer().instance, nullptr);
  if (!bar) return nullptr;
  // The fourth edge is 0, not -1: the message field covers the bar from x 380 on.
  int parts[4] = {80, 200, 380, 0};
  SendMessageA(bar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
  RECT cr;
  GetClientRect(bar, &cr);
  HWND field = CreateWindowExA(0, WIDGETRY_STATIC, "", 0x50000191, 380, 1, 350, cr.bottom - 3, bar,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageField)), TheViewer().instance,
                               nullptr);
  if (field) {
    SendMessageA(field, CST_SETBKCOLOR, 0, kNoteColour);
    SendMessageA(field, WM_SETFONT, static_cast<WPARAM>(PaneUtilSharedFont(PANEFONT_HANDLE, 0)), TRUE);
  }
  return bar;
}

void StatusBarResize(HWND bar, int width) {
  HWND field = GetDlgItem(bar, kMessageField);
  if (!field) return;
  RECT r;
  GetWindowRect(field, &r);
  SetWindowPos(field, nullptr, 382, 2, width - 384, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace somnara
