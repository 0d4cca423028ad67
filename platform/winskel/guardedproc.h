// The window procedure of a class that keeps its own message switch: the switch run under the
// window skeleton's exception guard (winskel::Guarded: an exception answers 0).
#pragma once
#include <windows.h>

#include "platform/winskel/winskel.h"

namespace winskel {

using PlainProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

template <PlainProc Proc>
LRESULT CALLBACK GuardedProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return Guarded([&] { return Proc(w, msg, wp, lp); });
}

}  // namespace winskel
