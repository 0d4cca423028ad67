/*
 * Registers window classes from a spec, giving them a small icon where the system can, and clears
 * a window's bound state when the window is destroyed.
 */
#include "app/somnara/skeleton.h"

namespace somnara {

ATOM RegisterWindowClass(HINSTANCE instance, const WindowClassSpec& spec) {
  if (spec.smallIcon) {
    using RegisterEx = ATOM(WINAPI*)(const WNDCLASSEXA*);
    // RegisterClassExA is looked up at run time, so the program does not depend on user32
    // exporting it. Without it the plain registration below is used and the small icon is dropped.
    HMODULE user = GetModuleHandleA("user32.dll");
    auto reg = user ? reinterpret_cast<RegisterEx>(reinterpret_cast<void*>(GetProcAddress(user, "RegisterClassExA")))
                    : nullptr;
    if (reg) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.style = spec.style;
      wc.lpfnWndProc = spec.proc;
      wc.cbWndExtra = spec.windowExtra;
      wc.hInstance = instance;
      wc.hIcon = spec.icon;
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      wc.hbrBackground = spec.background;
      wc.lpszMenuName = spec.menu;
      wc.lpszClassName = spec.name;
      // If the resource cannot be loaded this is null, and Windows takes the small icon from
      // hIcon.
      wc.hIconSm = static_cast<HICON>(LoadImageA(instance, "SMALL", IMAGE_ICON, 16, 16, 0));
      return reg(&wc);
    }
  }
  WNDCLASSA wc{};
  wc.style = spec.style;
  wc.lpfnWndProc = spec.proc;
  wc.cbWndExtra = spec.windowExtra;
  wc.hInstance = instance;
  wc.hIcon = spec.icon;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = spec.background;
  wc.lpszMenuName = spec.menu;
  wc.lpszClassName = spec.name;
  return RegisterClassA(&wc);
}

bool CommonMessage(HWND w, UINT msg, WPARAM, LPARAM, LRESULT* result) {
  if (msg == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so the state is unbound here and not
    // earlier.
    BindState(w, nullptr);
    *result = 0;
    return false;  // the default processing still runs
  }
  return false;
}

}  // namespace somnara
