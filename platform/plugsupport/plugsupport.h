// The small window routines that the plug-in windows and the windows they borrow share: the
// handlers of messages accepted without action, the paint that draws nothing, and the
// notifications of an owner (the viewer, or the window that made a child) by post or send.
#pragma once
#include <windows.h>

#include <cstdint>

namespace plugsupport {

// Window extra places. The protocol's 32-bit longs and words are twice as far apart on this
// target: the record in long 0, the owner in long 8, the control id of the skeleton's plug-in
// windows in word 24 (their 32-bit word 12) and of the windows lent to an owner in word 26
// (their 32-bit word 14).
constexpr int kLongRecord = 0;
constexpr int kLongOwner = 8;
constexpr int kWordId12 = 24;
constexpr int kWordId14 = 26;

// The record in long 0 is reached and left as it is: 0.
LRESULT PlugIgnoreMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The same, answering the 16-bit 0.
LRESULT PlugAnswerZero(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// WM_PAINT of a window whose children cover it: validates and draws nothing.
LRESULT PlugPaintNothing(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// WM_COMMAND(MAKEWPARAM(word 24, code), w) to the window in long 8: posted, or sent (the
// answer of the owner's handler comes back).
void NotifyHostPostW12(HWND w, int code);
LRESULT NotifyHostSendW12(HWND w, int code);
// The same with the control id of word 26.
void NotifyHostPost(HWND w, int code);
LRESULT NotifyHostSend(HWND w, int code);

}  // namespace plugsupport

namespace plugsupport {

// The in-place editor of a table: the text an EDIT takes at most (with the terminator).
constexpr int kInplaceTextSize = 128;

// EndInplaceEdit: when the EDIT is visible, its text (at most 127 bytes and the terminator,
// never half a double-byte character) into buffer (kInplaceTextSize bytes), its own procedure
// put back and the EDIT hidden; the buffer is untouched when the EDIT was hidden. Answers a value
// whose low 16 bits are all ones. The caller clears its class's editing flag.
int32_t EndInplaceEdit(HWND editor, char* buffer, WNDPROC ownProc);

// The table's in-place EDIT, made on the first call: a child of the table, 10 by 10 at its
// corner, of the given style and control id, in *edit. A later call leaves the one made.
// Answers *edit (null when it could not be made).
HWND MakeInplaceEdit(HWND table, HWND* edit, DWORD style, int id, HINSTANCE module);

}  // namespace plugsupport
