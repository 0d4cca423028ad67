// The one skeleton of the viewer's windows: class registration, the state object behind a
// window (long 0), and the messages every viewer window answers alike.
#pragma once
#include <windows.h>

namespace somnara {

struct WindowClassSpec {
  const char* name;
  WNDPROC proc;
  UINT style;
  int windowExtra;       // at least 8: long 0 holds the state object
  HICON icon;
  const char* menu;      // resource name or MAKEINTRESOURCE, or nullptr
  HBRUSH background;
  bool smallIcon;        // register through RegisterClassExA with the "SMALL" icon
};

// Registers a class of the viewer's module; answers the atom (0 on failure). With smallIcon the
// extended registration is looked up at run time and the plain one taken when it is missing.
ATOM RegisterWindowClass(HINSTANCE instance, const WindowClassSpec& spec);

template <class T>
T* StateOf(HWND w) {
  return w ? reinterpret_cast<T*>(GetWindowLongPtrA(w, 0)) : nullptr;
}
inline void BindState(HWND w, void* state) { SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(state)); }

// The messages answered alike by every viewer window: after WM_NCDESTROY the state pointer is
// cleared, so that a late message finds no freed state. True when the message was handled.
bool CommonMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

// A window's own text (control 0) or a control's text from a string of the viewer's tables:
// for the English texts of a template that serves both languages.
void SetTextFromTable(HWND window, int control, UINT stringId);

// Wraps a window procedure body so that no exception leaves it.
template <class F>
LRESULT Guarded(HWND w, UINT msg, WPARAM wp, LPARAM lp, F body) {
  try {
    LRESULT r = 0;
    if (CommonMessage(w, msg, wp, lp, &r)) return r;
    return body();
  } catch (...) {
    return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace somnara
