// What the two list window classes share: window longs, the parent notification, metrics,
// painting, mouse selection and scrolling, over the plain functions of logview.h.
#pragma once
#include <windows.h>

#include "logview.h"

namespace markledger::win {

// 64-bit window longs: the attached list, the owner, the font.
constexpr int kLongList = 0;
constexpr int kLongOwner = 8;
constexpr int kLongFont = 16;
constexpr int kExtraBytes = 24;

List* AttachedList(HWND w);

// Posts WM_COMMAND(MAKEWPARAM(control id, code), window) to the window's parent; other
// deliverables use the same routine for their own child windows.
void NotifyParent(HWND w, int code);
// The creation handler of the list and table windows: nothing to create.
LRESULT ListWndOnCreate(HWND w, CREATESTRUCTA* cs);

// Handles the messages both classes answer alike; handled tells whether msg was one of them.
LRESULT CommonMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, LogKind kind, bool& handled);

// The rows and the selection drawn again, without the background fill.
void RedrawRows(HWND w, List& l, LogKind kind);

LRESULT CALLBACK EventLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK AnalysisLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace markledger::win
