// Library frame: the class table, registered at load in table order and unregistered at
// unload. A class that fails to register keeps its error in its slot and the rest go on.
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

constexpr UINT kPlain = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
constexpr UINT kDbl = kPlain | CS_DBLCLKS;
constexpr int kFace = -(COLOR_BTNFACE + 1);

// A class row names what is its own; most classes are plain, light grey, with the arrow.
struct ClassRow {
  const char* name;
  int extra;
  WNDPROC proc;  // nullptr: a class that this build does not provide yet
  int brush = LTGRAY_BRUSH;  // a stock brush, or -(COLOR_* + 1) for a system colour
  UINT style = kPlain;
  const char* cursor = IDC_ARROW;
};

const ClassRow kClasses[12] = {
    {WIDGETRY_BMAPBUTTON, BMB_EXTRA, BmapButtonWndProc},
    {WIDGETRY_TEXTBTN, CBTN_EXTRA, TextBtnWndProc, kFace},
    {WIDGETRY_STATIC, CST_EXTRA, CustomStaticWndProc, kFace, kDbl},
    {WIDGETRY_COLOR, CCL_EXTRA, CustomColorWndProc},
    {WIDGETRY_HBORDER, CBD_EXTRA, HBorderWndProc, LTGRAY_BRUSH, kPlain, IDC_SIZENS},
    {WIDGETRY_VBORDER, CBD_EXTRA, VBorderWndProc, LTGRAY_BRUSH, kPlain, IDC_SIZEWE},
    {WIDGETRY_SETUPTIP, CTIP_EXTRA, SetupTipWndProc},
    {WIDGETRY_CRYSTALBTN, CBTN_EXTRA, CrystalBtnWndProc},
    {WIDGETRY_SCALEEDIT, CSE_EXTRA, ScaleEditWndProc},
    {WIDGETRY_TIMEEDIT, CSE_EXTRA, TimeEditWndProc},
    {WIDGETRY_TIMEWIDTH, CSE_EXTRA, TimeWidthWndProc},
    {WIDGETRY_RNGSCALE, CRS_EXTRA, RngScaleWndProc, LTGRAY_BRUSH, kDbl},
};

// 0 when the class registered; its GetLastError code when it did not; a class not
// provided keeps a nonzero slot so that it is never unregistered.
DWORD g_registration[12];

void Attach(HINSTANCE instance) {
  g_instance = instance;
  for (int i = 0; i < 12; ++i) {
    const ClassRow& row = kClasses[i];
    g_registration[i] = 0;
    if (!row.proc) {
      g_registration[i] = ERROR_CLASS_DOES_NOT_EXIST;
      continue;
    }
    const HBRUSH brush = row.brush < 0 ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(-row.brush))
                                       : static_cast<HBRUSH>(GetStockObject(row.brush));
    if (!winskel::RegisterWindowClass(instance, {row.name, row.style, row.extra, row.cursor, brush}, row.proc)) {
      DWORD e = GetLastError();
      g_registration[i] = e ? e : ERROR_CLASS_ALREADY_EXISTS;
    }
  }
}

void Detach() {
  for (int i = 0; i < 12; ++i)
    if (g_registration[i] == 0) UnregisterClassA(kClasses[i].name, g_instance);
}

}  // namespace

}  // namespace widgetry

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) widgetry::Attach(instance);
  else if (reason == DLL_PROCESS_DETACH) widgetry::Detach();
  return TRUE;
}

// Tests only: the registration slot of class row i (0-11), -1 out of range.
extern "C" int32_t WINAPI WidgetryTestRegistration(int32_t i) {
  if (i < 0 || i > 11) return -1;
  return static_cast<int32_t>(widgetry::g_registration[i]);
}
