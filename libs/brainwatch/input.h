// The monitor window's mouse and keyboard: the window procedure hands these messages over
// and input.cpp carries out the steps of pointer.cpp with the window's capture, cursors,
// panels, annotation editor and repeat-click timer.
#pragma once
#include "monitor.h"

namespace brainwatch::win {

// keys: the MK_* flags of the mouse message.
void OnLButtonDown(Monitor& m, int x, int y, WPARAM keys);
void OnMouseMove(Monitor& m, int x, int y, WPARAM keys);
void OnLButtonUp(Monitor& m, int x, int y, WPARAM keys);
void OnDoubleClick(Monitor& m, int x, int y, WPARAM keys);
void OnChar(Monitor& m, unsigned ch);
// WM_COMMAND from the annotation editor (810) or an event panel (2000-2004); false for
// every other id, which the menu commands take.
bool OnInputCommand(Monitor& m, WPARAM wp, LPARAM lp);
// WM_EXITMENULOOP arms the repeat click after a popup; timer 600 replays it.
void OnExitMenuLoop(Monitor& m, bool popup);
void OnTimer(Monitor& m, UINT_PTR id);

constexpr UINT_PTR kRepeatTimer = 600;

}  // namespace brainwatch::win
