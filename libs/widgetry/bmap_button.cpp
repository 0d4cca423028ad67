// NBMAPBUTTON32: a button drawn from bitmap resources of the module that created it.
#include <windowsx.h>

#include "libs/widgetry/button_machine.h"
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

constexpr ButtonWordPlaces kWords{BMB_STATE, BMB_PRESSSTATE, BMB_TRACKSTATE};

BmapButtonWords ReadWords(HWND w) {
  return ReadButtonWords<BmapButtonWords>(w, static_cast<uint16_t>(StyleOf(w) & CWS_KINDMASK), kWords);
}

void WriteWords(HWND w, const BmapButtonWords& b) { WriteButtonWords(w, b, kWords); }

void Paint(HWND w, HDC dc) {
  int slot = BmapButtonBitmapSlot(GetWindowWord(w, BMB_STATE));
  WORD id = GetWindowWord(w, slot * 2);
  if (!id) return;
  auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  HBITMAP bmp = LoadBitmapA(module, MAKEINTRESOURCEA(id));
  if (!bmp) return;
  BITMAP info{};
  GetObjectA(bmp, sizeof info, &info);
  RECT rc = ClientRect(w);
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

bool Notifying(HWND w) { return (StyleOf(w) & CWS_NOTIFY) != 0; }

LRESULT OnCreate(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  for (int off = 0; off < BMB_EXTRA; off += 2) SetWindowWord(w, off, 0);
  g_bmapHeld = false;
  return DefWindowProcA(w, m, wp, lp);
}

// The enabled state changes the bitmap; the skeleton then redraws the button, erased.
void OnEnable(HWND w, bool enabled) {
  BmapButtonWords b = ReadWords(w);
  SetWindowWord(w, BMB_STATE, BmapButtonEnabledState(b.kind, b.state, enabled));
}

LRESULT OnGetCheck(HWND w, UINT, WPARAM, LPARAM) { return GetWindowWord(w, BMB_STATE); }
LRESULT OnSetCheck(HWND w, UINT, WPARAM wp, LPARAM) {
  SetWindowWord(w, BMB_STATE, BmapButtonCheckedState(GetWindowWord(w, BMB_STATE), wp != 0));
  InvalidateRect(w, nullptr, TRUE);
  return 0;
}

// BMB_SETUPBITMAP .. BMB_SETSTATE.
LRESULT OnSetBitmap(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case BMB_SETUPBITMAP: SetBitmap(w, BMB_UPID, wp, BMB_DISUPID, lp); break;
    case BMB_SETDOWNBITMAP: SetBitmap(w, BMB_DOWNID, wp, BMB_DISDOWNID, lp); break;
    case BMB_SETDISUPBITMAP: SetBitmap(w, BMB_DISUPID, wp, -1, lp); break;
    case BMB_SETDISDOWNBITMAP: SetBitmap(w, BMB_DISDOWNID, wp, -1, lp); break;
    default:
      SetWindowWord(w, BMB_STATE, static_cast<WORD>(wp));
      if (lp) InvalidateRect(w, nullptr, TRUE);
      break;
  }
  return 0;
}

bool InsideClient(HWND w, LPARAM lp) {
  RECT rc = ClientRect(w);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&rc, p) != 0;
}

LRESULT OnPress(HWND w, UINT, WPARAM, LPARAM) {
  BmapButtonWords b = ReadWords(w);
  ButtonOutcome out = BmapButtonPress(b, g_bmapHeld);
  Apply(w, out, b);
  return 0;
}

LRESULT OnMove(HWND w, UINT, WPARAM wp, LPARAM lp) {
  BmapButtonWords b = ReadWords(w);
  ButtonOutcome out = BmapButtonMove(b, g_bmapHeld, wp == MK_LBUTTON, InsideClient(w, lp));
  Apply(w, out, b);
  return 0;
}

LRESULT OnRelease(HWND w, UINT, WPARAM, LPARAM lp) {
  BmapButtonWords b = ReadWords(w);
  ButtonOutcome out = BmapButtonRelease(b, g_bmapHeld, InsideClient(w, lp), Notifying(w));
  Apply(w, out, b);
  return 0;
}

LRESULT OnDoubleClick(HWND w, UINT, WPARAM, LPARAM) {
  uint16_t s = GetWindowWord(w, BMB_STATE);
  if (s != 2 && s != 3 && Notifying(w)) CustomNotifyParent(w, BN_DOUBLECLICKED);
  return 0;
}

const winskel::Row kRows[] = {
    {BM_GETCHECK, BM_GETCHECK, OnGetCheck},
    {BM_SETCHECK, BM_SETCHECK, OnSetCheck},
    {BMB_SETUPBITMAP, BMB_SETSTATE, OnSetBitmap},
    {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, OnDoubleClick},
};

const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .redrawOnEnable = true,
    .eraseOnEnable = true, .onEnable = OnEnable, .dlgCode = DLGC_STATIC,
    .paint = Paint, .onCreate = OnCreate, .onPress = OnPress, .onMove = OnMove, .onRelease = OnRelease});

}  // namespace

LRESULT CALLBACK BmapButtonWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace widgetry
