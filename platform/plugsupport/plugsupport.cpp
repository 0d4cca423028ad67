#include "platform/plugsupport/plugsupport.h"

#include <cstdint>

namespace plugsupport {

namespace {

HWND Owner(HWND w) { return reinterpret_cast<HWND>(GetWindowLongPtrA(w, kLongOwner)); }
WPARAM Word(HWND w, int place, int code) {
  return MAKEWPARAM(static_cast<WORD>(GetWindowWord(w, place)), static_cast<WORD>(code));
}

}  // namespace

LRESULT PlugIgnoreMessage(HWND w, UINT, WPARAM, LPARAM) {
  // The record is plain memory owned by the window: there is nothing to lock around a no-op.
  (void)GetWindowLongPtrA(w, kLongRecord);
  return 0;
}

LRESULT PlugAnswerZero(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PlugIgnoreMessage(w, msg, wp, lp);
  return static_cast<uint16_t>(0);
}

LRESULT PlugPaintNothing(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PAINTSTRUCT ps;
  if (BeginPaint(w, &ps)) EndPaint(w, &ps);
  return PlugIgnoreMessage(w, msg, wp, lp);
}

void NotifyHostPostW12(HWND w, int code) {
  PostMessageA(Owner(w), WM_COMMAND, Word(w, kWordId12, code), reinterpret_cast<LPARAM>(w));
}
LRESULT NotifyHostSendW12(HWND w, int code) {
  return SendMessageA(Owner(w), WM_COMMAND, Word(w, kWordId12, code), reinterpret_cast<LPARAM>(w));
}
void NotifyHostPost(HWND w, int code) {
  PostMessageA(Owner(w), WM_COMMAND, Word(w, kWordId14, code), reinterpret_cast<LPARAM>(w));
}
LRESULT NotifyHostSend(HWND w, int code) {
  return SendMessageA(Owner(w), WM_COMMAND, Word(w, kWordId14, code), reinterpret_cast<LPARAM>(w));
}

}  // namespace plugsupport
