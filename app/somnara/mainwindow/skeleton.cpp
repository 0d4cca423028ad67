#include "app/somnara/mainwindow/skeleton.h"

#include "app/somnara/viewer.h"

namespace somnara {

ATOM RegisterWindowClass(HINSTANCE instance, const WindowClassSpec& spec) {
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
  if (spec.smallIcon) {
    using RegisterEx = ATOM(WINAPI*)(const WNDCLASSEXA*);
    HMODULE user = GetModuleHandleA("user32.dll");
    auto reg = user ? reinterpret_cast<RegisterEx>(reinterpret_cast<void*>(GetProcAddress(user, "RegisterClassExA")))
                    : nullptr;
    if (reg) {
      wc.hIconSm = static_cast<HICON>(LoadImageA(instance, "SMALL", IMAGE_ICON, 16, 16, 0));
      return reg(&wc);
    }
  }
  // The plain registration takes the same description without its size and small icon.
  WNDCLASSA plain{wc.style, wc.lpfnWndProc, wc.cbClsExtra, wc.cbWndExtra, wc.hInstance,
                  wc.hIcon, wc.hCursor, wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName};
  return RegisterClassA(&plain);
}

bool CommonMessage(HWND w, UINT msg, WPARAM, LPARAM, LRESULT* result) {
  if (msg == WM_NCDESTROY) {
    BindState(w, nullptr);
    *result = 0;
    return false;  // the default processing still runs
  }
  return false;
}

void SetTextFromTable(HWND window, int control, UINT stringId) {
  char text[512] = {};
  if (LoadStringA(TheViewer().instance, stringId, text, sizeof text) <= 0) return;
  SetWindowTextA(control ? GetDlgItem(window, control) : window, text);
}

}  // namespace somnara
