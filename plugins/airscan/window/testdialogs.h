// The tests' look-up of the dialog a scripted user answers (Windows only).
#pragma once
#include <windows.h>

#include <cstring>

namespace airscan_testing {

// The visible top-level window of this thread with that caption, or null.
inline HWND FindShownDialog(const char* caption) {
  struct Find {
    const char* caption;
    HWND found;
  } f{caption, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        char text[128] = {};
        GetWindowTextA(w, text, sizeof text);
        if (std::strcmp(text, f->caption) || !IsWindowVisible(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

}  // namespace airscan_testing
