// The demonstration dialogs' module: the dialog templates, the bitmaps the bitmap buttons
// load from it, and the dialog procedure that gives each control its showing state.
#include <windows.h>

#include <initializer_list>

#include "resources/widgetry/widgetry_demo.h"
#include "widgetry.h"

namespace {

const COLORREF kListColours[] = {0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF};

// The scales dialog: values and units that show every part of each scale.
void InitScales(HWND dlg) {
  auto set = [dlg](int id, UINT msg, WPARAM wp, LPARAM lp) { SendDlgItemMessageA(dlg, id, msg, wp, lp); };
  set(IDC_DEMO_SCALEEDIT, CSC_SETLOW, 0, 2500);
  set(IDC_DEMO_SCALEEDIT, CSC_SETHIGH, 0, 7000);
  set(IDC_DEMO_RNGSCALE, CSC_SETMIN, 0, 0);
  set(IDC_DEMO_RNGSCALE, CSC_SETMAX, 0, 50000);
  set(IDC_DEMO_RNGSCALE, CSC_SETLOW, 0, 5000);
  set(IDC_DEMO_RNGSCALE, CSC_SETHIGH, 0, 30000);
  set(IDC_DEMO_RNGSCALE, CSC_SETFORMAT, 0, 3);
  set(IDC_DEMO_RNGSCALE, CSC_SETFORMAT, 1, 0);
  set(IDC_DEMO_RNGSCALE, CSC_SETLABEL, 0, reinterpret_cast<LPARAM>("uV"));
  for (int id : {IDC_DEMO_TIMEEDIT, IDC_DEMO_TIMEWIDTH}) {
    set(id, CSC_SETMAX, 0, 3000);
    set(id, CSC_SETSTEP, 0, 100);
    set(id, CSC_SETLABEL, 0, reinterpret_cast<LPARAM>("s"));
  }
  set(IDC_DEMO_TIMEEDIT, CSC_SETLOW, 0, 500);
  set(IDC_DEMO_TIMEEDIT, CSC_SETHIGH, 0, 2000);
  set(IDC_DEMO_TIMEWIDTH, CSC_SETCENTER, 0, 1500);
  set(IDC_DEMO_TIMEWIDTH, CSC_SETWIDTH, 0, 1000);
}

void Init(HWND dlg) {
  for (int id : {IDC_DEMO_BMAP, IDC_DEMO_BMAPDOWN}) {
    SendDlgItemMessageA(dlg, id, BMB_SETUPBITMAP, IDB_DEMO_UP, 0);
    SendDlgItemMessageA(dlg, id, BMB_SETDOWNBITMAP, IDB_DEMO_DOWN, 0);
  }
  SendDlgItemMessageA(dlg, IDC_DEMO_BMAPDOWN, BM_SETCHECK, 1, 0);
  SendDlgItemMessageA(dlg, IDC_DEMO_BMAPSTRETCH, BMB_SETUPBITMAP, IDB_DEMO_ODD, 0);
  SendDlgItemMessageA(dlg, IDC_DEMO_TEXTTOGGLE, BM_SETCHECK, 1, 0);
  SendDlgItemMessageA(dlg, IDC_DEMO_CRYSTALTOGGLE, BM_SETCHECK, 1, 0);
  SendDlgItemMessageA(dlg, IDC_DEMO_TEXTCOLOUR, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, 0x804000);
  SendDlgItemMessageA(dlg, IDC_DEMO_TEXTCOLOUR, CBTN_SETTEXTCOLOR, CBTN_CS_NORMAL, 0xFFFFFF);
  SendDlgItemMessageA(dlg, IDC_DEMO_CRYSTALPUSH, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, 0xFFC080);
  SendDlgItemMessageA(dlg, IDC_DEMO_STATIC0 + 1, CST_SETBKCOLOR, 0, 0xE0FFFF);
  SendDlgItemMessageA(dlg, IDC_DEMO_STATIC0 + 2, CST_SETTEXTCOLOR, 0, 0x0000C0);
  SendDlgItemMessageA(dlg, IDC_DEMO_COLOR, CCL_SETCOLOR, 0, 0x0080FF);
  SendDlgItemMessageA(dlg, IDC_DEMO_COLORSEL, CCL_SETCOLOR, 0, 0xFF8000);
  SendDlgItemMessageA(dlg, IDC_DEMO_COLORSEL, CCL_SETSELECT, 0, 1);
  SendDlgItemMessageA(dlg, IDC_DEMO_COLORFRAME, CCL_SETCOLOR, 0, 0x40C040);
  HWND list = GetDlgItem(dlg, IDC_DEMO_COLOURLIST);
  for (COLORREF c : kListColours) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(c));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  InitScales(dlg);
}

}  // namespace

// The screenshot tool and the tests use this procedure when they create a demonstration dialog.
extern "C" __declspec(dllexport) INT_PTR CALLBACK ScreenshotDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dlg);
      return TRUE;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      mi->itemHeight = 14;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (di->CtlID != IDC_DEMO_COLOURLIST || di->itemID == static_cast<UINT>(-1)) return FALSE;
      DRAWITEMSTRUCT item = *di;
      HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
      if (item.itemAction == ODA_DRAWENTIRE) FillRect(item.hDC, &item.rcItem, window);
      CustomDrawSelectColorItem(dlg, &item, nullptr, 24, static_cast<int32_t>(item.itemID + 1));
      if (item.itemAction == ODA_DRAWENTIRE) {
        item.itemAction = ODA_SELECT;
        CustomDrawSelectColorItem(dlg, &item, nullptr, 24, 0);
      }
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        DestroyWindow(dlg);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
