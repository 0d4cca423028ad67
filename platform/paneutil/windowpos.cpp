// The stand-in's window-position and number-list calls: a stored window place restored from a
// settings file, and a comma-separated list of numbers as settings files keep them.
#include <windows.h>

#include <cstdlib>

#include "paneutil.h"

extern "C" {

int32_t WINAPI PaneUtilRestoreWindowPos(HWND window, const char* section, const char* path, int32_t) {
  if (!window || !section || !path || !path[0]) return 0;
  constexpr int kNone = INT32_MIN;
  const int x = static_cast<int>(GetPrivateProfileIntA(section, "PosX", kNone, path));
  const int y = static_cast<int>(GetPrivateProfileIntA(section, "PosY", kNone, path));
  const int cx = static_cast<int>(GetPrivateProfileIntA(section, "Width", kNone, path));
  const int cy = static_cast<int>(GetPrivateProfileIntA(section, "Height", kNone, path));
  if (x == kNone || y == kNone || cx == kNone || cy == kNone || cx < 1 || cy < 1) return 0;
  return SetWindowPos(window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE) ? 1 : 0;
}

int32_t WINAPI PaneUtilParseNumbers(int16_t* out, const char* text, int32_t length, int32_t most) {
  if (!out || !text || length <= 0 || most <= 0) return 0;
  int32_t n = 0, i = 0;
  auto blank = [&](int32_t k) { return k < length && text[k] && (text[k] == ' ' || text[k] == '\t'); };
  while (n < most && i < length && text[i]) {
    while (blank(i)) ++i;
    int32_t sign = 1;
    if (i < length && (text[i] == '-' || text[i] == '+')) sign = text[i] == '-' ? -1 : 1, ++i;
    int64_t v = 0;
    bool digits = false;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
      if (v < 100000) v = v * 10 + (text[i] - '0');
      digits = true, ++i;
    }
    if (!digits) break;
    v *= sign;
    out[n++] = static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
    while (blank(i)) ++i;
    if (i >= length || !text[i]) break;
    if (text[i] != ',') break;
    ++i;
  }
  return n;
}

}  // extern "C"
