#include "plugins/stagewise/window/dialoglibs.h"

namespace stagewise {

namespace {

template <class F>
F Entry(const char* library, const char* name) {
  HMODULE m = GetModuleHandleA(library);
  if (!m) m = LoadLibraryA(library);  // kept for the process, as the viewer keeps it
  return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

}  // namespace

BOOL StagerOpenFileDialog(OPENFILENAMEA* ofn) {
  static const auto f = Entry<BOOL(WINAPI*)(OPENFILENAMEA*)>("comdlg32.dll", "GetOpenFileNameA");
  return f ? f(ofn) : FALSE;
}

BOOL StagerSaveFileDialog(OPENFILENAMEA* ofn) {
  static const auto f = Entry<BOOL(WINAPI*)(OPENFILENAMEA*)>("comdlg32.dll", "GetSaveFileNameA");
  return f ? f(ofn) : FALSE;
}

INT_PTR StagerPropertySheet(PROPSHEETHEADERA* header) {
  static const auto f = Entry<INT_PTR(WINAPI*)(PROPSHEETHEADERA*)>("comctl32.dll", "PropertySheetA");
  return f ? f(header) : -1;
}

bool StagerShellOpen(HWND owner, const char* path) {
  using Open = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
  static const auto f = Entry<Open>("shell32.dll", "ShellExecuteA");
  // The shell answers a value above 32 when it started the document's program.
  return f && reinterpret_cast<INT_PTR>(f(owner, "open", path, nullptr, nullptr, SW_SHOWDEFAULT)) > 32;
}

}  // namespace stagewise
