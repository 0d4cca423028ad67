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

}  // namespace stagewise
