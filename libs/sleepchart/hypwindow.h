// The skeleton the three hypnogram window classes share: registration, what the window longs
// hold, the record behind a window, notifications, the frame and the messages every class
// answers alike. Each class adds only its own messages.
#pragma once
#include <windows.h>

#include "platform/winskel/winskel.h"
#include "record.h"

namespace sleepchart::win {

// Window longs of the three classes (64-bit: pointer-sized places).
constexpr int kLongState = 0;   // the HYPINFO handle (the score log: its own state)
constexpr int kLongOwner = 8;   // the window that takes the notifications
constexpr int kLongFont = 16;   // the window's font
constexpr int kWordView = 24;   // hypnogram: view index 0-3
constexpr int kWindowExtra = 26;

// The colours the score log and the stage panel share: the blue of the header and centre cells,
// the green of marked rows.
constexpr COLORREF kHeaderBlue = RGB(160, 200, 240);
constexpr COLORREF kMarkedGreen = RGB(192, 220, 192);

// A window procedure of this library: the class's own messages, after the skeleton's.
using HypProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
bool RegisterHypClass(HINSTANCE instance, const char* name, WNDPROC proc);

// HYPM_SETOWNER: the window that takes the notifications from now on.
LRESULT OnSetOwner(HWND w, UINT msg, WPARAM wp, LPARAM lp);
inline constexpr winskel::Row kHypRows[] = {{HYPM_SETOWNER, HYPM_SETOWNER, OnSetOwner}};

// The three classes on the window skeleton: all keys, a repaint on enabling, the font stored
// and answered in long 16, the owner set by HYPM_SETOWNER, one painter for paint and print
// (none: the default procedure's), the class's own procedure for the rest. The state in long 0
// is each class's own business (a borrowed record, or the score log's state it frees itself).
template <HypProc Own, void (*Paint)(HWND, HDC) = nullptr>
LRESULT CALLBACK HypWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  static constexpr winskel::WindowClass kClass = winskel::WithRows(kHypRows, {.statePlace = winskel::kNoPlace,
      .fontPlace = kLongFont, .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .fallback = Own});
  return winskel::Dispatch(kClass, w, msg, wp, lp);
}

template <class T>
T* StateOf(HWND w) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(w, kLongState));
}
// The live record of a hypnogram or panel, nullptr when none is attached or it was deleted.
HypInfo* RecordOf(HWND w);
HHYPINFO HandleOf(HWND w);

HFONT FontOf(HWND w);
struct FontSize {
  int height, aveWidth;
  int ink;  // the height without the internal leading: how close two labels may stand
};
// The font's size measured on a screen device context (the system font for NULL).
FontSize MeasureFont(HFONT font);

// Posts WM_COMMAND (control id, code) with the window to its owner or its parent.
void NotifyOwner(HWND w, int code);

// The frame width asked for by style bits 8-11 (0 without bits 0-1), and the frame itself.
int FrameWidth(HWND w);
void DrawFrame(HWND w, HDC dc);

// A popup menu tracked at the mouse position; the command chosen is posted as WM_COMMAND.
void TrackMenuAtCursor(HWND w, HMENU menu, UINT button);

}  // namespace sleepchart::win

namespace sleepchart {

// The three classes' window procedures.
WNDPROC HypnoGraphWndProc();
WNDPROC StagePanelWndProc();
WNDPROC ScoreLogWndProc();

}  // namespace sleepchart

// The library's attach and detach entry: registers the three classes on process attach,
// unregisters them on process detach. Answers TRUE.
BOOL HypRegisterClasses(HINSTANCE instance, DWORD reason);
