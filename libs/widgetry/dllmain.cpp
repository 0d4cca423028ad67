// Library frame: the class table, registered at load in table order and unregistered at
// unload. A class that fails to register keeps its error in its slot and the rest go on.
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

struct ClassRow {
  const char* name;
  UINT style;
  int extra;
  const char* cursor;
  int brush;  // a stock brush, or -(COLOR_* + 1) for a system colour
  WNDPROC proc;  // nullptr: a class that this build does not provide yet
};

constexpr UINT kPlain = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
constexpr UINT kDbl = kPlain | CS_DBLCLKS;
constexpr int kFace = -(COLOR_BTNFACE + 1);

const ClassRow kClasses[12] = {
    {WIDGETRY_BMAPBUTTON, kPlain, BMB_EXTRA, IDC_ARROW, LTGRAY_BRUSH, BmapButtonWndProc},
    {WIDGETRY_TEXTBTN, kPlain, CBTN_EXTRA, IDC_ARROW, kFace, TextBtnWndProc},
    {WIDGETRY_STATIC, kDbl, CST_EXTRA, IDC_ARROW, kFace, CustomStaticWndProc},
    {WIDGETRY_COLOR, kPlain, CCL_EXTRA, IDC_ARROW, LTGRAY_BRUSH, CustomColorWndProc},
    {WIDGETRY_HBORDER, kPlain, CBD_EXTRA, IDC_SIZENS, LTGRAY_BRUSH, HBorderWndProc},
    {WIDGETRY_VBORDER, kPlain, CBD_EXTRA, IDC_SIZEWE, LTGRAY_BRUSH, VBorderWndProc},
    {WIDGETRY_SETUPTIP, kPlain, CTIP_EXTRA, IDC_ARROW, LTGRAY_BRUSH, SetupTipWndProc},
    {WIDGETRY_CRYSTALBTN, kPlain, CBTN_EXTRA, IDC_ARROW, LTGRAY_BRUSH, CrystalBtnWndProc},
    {WIDGETRY_SCALEEDIT, kPlain, CSE_EXTRA, IDC_ARROW, LTGRAY_BRUSH, ScaleEditWndProc},
    {WIDGETRY_TIMEEDIT, kPlain, CSE_EXTRA, IDC_ARROW, LTGRAY_BRUSH, TimeEditWndProc},
    {WIDGETRY_TIMEWIDTH, kPlain, CSE_EXTRA, IDC_ARROW, LTGRAY_BRUSH, TimeWidthWndProc},
    {WIDGETRY_RNGSCALE, kDbl, CRS_EXTRA, IDC_ARROW, LTGRAY_BRUSH, RngScaleWndProc},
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
