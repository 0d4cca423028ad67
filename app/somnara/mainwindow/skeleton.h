// The viewer's side of the window skeleton (platform/winskel): its class registration, with the
// viewer's "SMALL" icon, and the texts of its string tables.
#pragma once
#include <windows.h>

#include "platform/winskel/winskel.h"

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
// class takes the module's "SMALL" icon through the extended registration.
ATOM RegisterWindowClass(HINSTANCE instance, const WindowClassSpec& spec);

// The state object in long 0, as every window of the system keeps it.
using winskel::BindState;
using winskel::StateOf;

// A window's own text (control 0) or a control's text from a string of the viewer's tables:
// for the English texts of a template that serves both languages.
void SetTextFromTable(HWND window, int control, UINT stringId);

}  // namespace somnara
