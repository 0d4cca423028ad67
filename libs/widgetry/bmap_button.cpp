// NBMAPBUTTON32: a button drawn from bitmap resources of the module that created it.
#include <windowsx.h>

#include "libs/widgetry/button_machine.h"
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

BmapButtonWords ReadWords(HWND w) {
  BmapButtonWords b;
  b.kind = static_cast<uint16_t>(StyleOf(w) & CWS_KINDMASK);
  b.state = GetWindowWord(w, BMB_STATE);
  b.pressState = GetWindowWord(w, BMB_PRESSSTATE);
  b.trackState = GetWindowWord(w, BMB_TRACKSTATE);
  return b;
}

void WriteWords(HWND w, const BmapButtonWords& b) {
  SetWindowWord(w, BMB_STATE, b.state);
  SetWindowWord(w, BMB_PRESSSTATE, b.pressState);
  SetWindowWord(w, BMB_TRACKSTATE, b.trackState);
}

void Paint(HWND w, HDC dc) {
  int slot = BmapButtonBitmapSlot(GetWindowWord(w, BMB_STATE));
  WORD id = GetWindowWord(w, slot * 2);
  if (!id) return;
  auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  HBITMAP bmp = LoadBitmapA(module, MAKEINTRESOURCEA(id));
  if (!bmp) return;
  BITMAP info{};
  GetObjectA(bmp, sizeof info, &info);
  RECT rc;
  GetClientRect(w, &rc);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  if (rc.right == info.bmWidth && rc.bottom == info.bmHeight) {
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

void Apply(HWND w, const ButtonOutcome& out, const BmapButtonWords& b) {
  if (out.capture) {
    SetCapture(w);
    SetFocus(w);
  }
  if (out.releaseCapture) ReleaseCapture();
  WriteWords(w, b);
  RepaintNow(w, out.repaint);
  if (out.notify >= 0) CustomNotifyParent(w, out.notify);
}

void SetBitmap(HWND w, int offset, WPARAM id, int alsoOffset, LPARAM redraw) {
  SetWindowWord(w, offset, static_cast<WORD>(id));
  if (alsoOffset >= 0 && GetWindowWord(w, alsoOffset) == 0) SetWindowWord(w, alsoOffset, static_cast<WORD>(id));
  if (redraw) InvalidateRect(w, nullptr, TRUE);
}

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  bool notify = (StyleOf(w) & CWS_NOTIFY) != 0;
  switch (m) {
    case WM_CREATE:
      for (int off = 0; off < BMB_EXTRA; off += 2) SetWindowWord(w, off, 0);
      g_bmapHeld = false;
      break;
    case WM_ENABLE: {
      BmapButtonWords b = ReadWords(w);
      SetWindowWord(w, BMB_STATE, BmapButtonEnabledState(b.kind, b.state, wp != 0));
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintOrPrint(w, m, wp, [&](HDC dc) { Paint(w, dc); });
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case BM_GETCHECK:
      return GetWindowWord(w, BMB_STATE);
    case BM_SETCHECK:
      SetWindowWord(w, BMB_STATE, BmapButtonCheckedState(GetWindowWord(w, BMB_STATE), wp != 0));
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case BMB_SETUPBITMAP: SetBitmap(w, BMB_UPID, wp, BMB_DISUPID, lp); return 0;
    case BMB_SETDOWNBITMAP: SetBitmap(w, BMB_DOWNID, wp, BMB_DISDOWNID, lp); return 0;
    case BMB_SETDISUPBITMAP: SetBitmap(w, BMB_DISUPID, wp, -1, lp); return 0;
    case BMB_SETDISDOWNBITMAP: SetBitmap(w, BMB_DISDOWNID, wp, -1, lp); return 0;
    case BMB_SETSTATE:
      SetWindowWord(w, BMB_STATE, static_cast<WORD>(wp));
      if (lp) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      BmapButtonWords b = ReadWords(w);
      ButtonOutcome out = BmapButtonPress(b, g_bmapHeld);
      Apply(w, out, b);
      return 0;
    }
    case WM_MOUSEMOVE: {
      RECT rc;
      GetClientRect(w, &rc);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      BmapButtonWords b = ReadWords(w);
      ButtonOutcome out = BmapButtonMove(b, g_bmapHeld, wp == MK_LBUTTON, PtInRect(&rc, p) != 0);
      Apply(w, out, b);
      return 0;
    }
    case WM_LBUTTONUP: {
      RECT rc;
      GetClientRect(w, &rc);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      BmapButtonWords b = ReadWords(w);
      ButtonOutcome out = BmapButtonRelease(b, g_bmapHeld, PtInRect(&rc, p) != 0, notify);
      Apply(w, out, b);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      uint16_t s = GetWindowWord(w, BMB_STATE);
      if (s != 2 && s != 3 && notify) CustomNotifyParent(w, BN_DOUBLECLICKED);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

LRESULT CALLBACK BmapButtonWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return Guarded(w, m, wp, lp, [&] { return Proc(w, m, wp, lp); });
}

}  // namespace widgetry
