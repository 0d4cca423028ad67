#include "app/somnara/mainwindow/skeleton.h"

#include "app/somnara/viewer.h"

namespace somnara {

ATOM RegisterWindowClass(HINSTANCE instance, const WindowClassSpec& spec) {
  winskel::ClassSpec c{spec.name, spec.style, spec.windowExtra, IDC_ARROW, spec.background, spec.icon, spec.menu};
  if (spec.smallIcon) c.smallIcon = static_cast<HICON>(LoadImageA(instance, "SMALL", IMAGE_ICON, 16, 16, 0));
  return winskel::RegisterWindowClass(instance, c, spec.proc);
}

void SetTextFromTable(HWND window, int control, UINT stringId) {
  char text[512] = {};
  if (LoadStringA(TheViewer().instance, stringId, text, sizeof text) <= 0) return;
  SetWindowTextA(control ? GetDlgItem(window, control) : window, text);
}

}  // namespace somnara
