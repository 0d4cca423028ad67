// WIDGETRYCRYSTALBTN32 (rounded face) and WIDGETRYTEXTBTN32 (flat face): one window data
// layout, one mouse machine, two painters.
#include <windowsx.h>

#include <new>

#include "libs/widgetry/button_machine.h"
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

ButtonColours* ColoursOf(HWND w) { return reinterpret_cast<ButtonColours*>(GetWindowLongPtrA(w, CBTN_COLORS)); }

constexpr ButtonWordPlaces kWords{CBTN_STATE, CBTN_PRESSSTATE, CBTN_TRACKSTATE};

CustomButtonWords ReadWords(HWND w) { return ReadButtonWords<CustomButtonWords>(w, GetWindowWord(w, CBTN_KIND), kWords); }

void WriteWords(HWND w, const CustomButtonWords& b) { WriteButtonWords(w, b, kWords); }

void Paint(HWND w, HDC dc, CustomButtonClass cls) {
  RECT rc = ClientRect(w);
  uint32_t style = StyleOf(w);
  bool disabled = (style & WS_DISABLED) != 0;
  uint16_t state = GetWindowWord(w, CBTN_STATE);
  int cs = ButtonColourState(state, disabled);
  int pair = ButtonColourPair(cs, GetWindowWord(w, CBTN_HIGHLIGHT) != 0);
  ButtonColours fallback = DefaultButtonColours();
  const ButtonColours* colours = ColoursOf(w);
  if (!colours) colours = &fallback;
  COLORREF face = Resolve(colours->face[pair]);
  int width = static_cast<int>(BorderWidth(style));
  FramePens pens = ButtonFramePens(cs);

  if (cls == CustomButtonClass::Crystal) {
    HBRUSH brush = CreateSolidBrush(face);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    RECT f = ToRECT(Shrink(FromRECT(rc), width + 1, width + 1));
    RoundRect(dc, f.left, f.top, f.right, f.bottom, (f.right - f.left) / 2, (f.bottom - f.top) / 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DrawFrameLines(dc, rc, width, pens);
  } else {
    FillColour(dc, rc, GetNearestColor(dc, face));
  }

  RECT tr = ToRECT(Shrink(FromRECT(rc), width, width));
  if (cs == 1) OffsetRect(&tr, 1, 1);
  char text[128];
  int len = WindowText(w, text, 127);
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(w, CBTN_FONT));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldText = SetTextColor(dc, Resolve(colours->text[pair]));
  UINT flags = TextFlags(style, cls == CustomButtonClass::Crystal ? TextLayout::CrystalButton : TextLayout::TextButton);
  // A rounded button lower than its font's letters with the frame: the line takes the button's
  // whole height (over the frame lines) rather than being cut top and bottom at the frame.
  TEXTMETRICA tm{};
  if (cls == CustomButtonClass::Crystal && !(style & CWS_MULTILINE) && GetTextMetricsA(dc, &tm) && tr.bottom - tr.top < tm.tmHeight - tm.tmInternalLeading) {
    const int pressed = cs == 1 ? 1 : 0;
    tr.top = rc.top + pressed;
    tr.bottom = rc.bottom + pressed;
  }
  if ((style & CWS_MULTILINE) && cls == CustomButtonClass::Text) {
    RECT m = tr;
    int h = DrawTextA(dc, text, len, &m, flags | DT_CALCRECT);
    tr.top = MultilineTop(FromRECT(tr), h, style);
  }
  DrawTextA(dc, text, len, &tr, flags);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);

  if (cls == CustomButtonClass::Text) DrawFrameLines(dc, rc, width, pens);
}

bool& HeldFlag(CustomButtonClass cls) { return cls == CustomButtonClass::Crystal ? g_crystalHeld : g_textHeld; }

void Apply(HWND w, const ButtonOutcome& out, CustomButtonWords& b) {
  if (out.capture) {
    SetCapture(w);
    if (GetFocus() != w) SetFocus(w);
  }
  if (out.releaseCapture) ReleaseCapture();
  WriteWords(w, b);
  if (out.notify >= 0) CustomNotifyParent(w, out.notify);
  if (out.resetAfterNotify && IsWindow(w)) {
    b.state = 0;
    SetWindowWord(w, CBTN_STATE, 0);
  }
  if (IsWindow(w)) RepaintNow(w, out.repaint);
}

bool Inside(HWND w, LPARAM lp) {
  RECT rc = ClientRect(w);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&rc, p) != 0;
}

bool Disabled(HWND w) { return (StyleOf(w) & WS_DISABLED) != 0; }

template <CustomButtonClass C>
LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  // Without its colour block the button could not paint or keep user data: refuse it.
  if (!AllocationAllowed()) return -1;
  auto* colours = new (std::nothrow) ButtonColours(DefaultButtonColours());
  if (!colours) return -1;
  SetWindowLongPtrA(w, CBTN_COLORS, reinterpret_cast<LONG_PTR>(colours));
  SetWindowWord(w, CBTN_KIND, static_cast<WORD>(StyleOf(w) & CWS_KINDMASK));
  SetWindowWord(w, CBTN_STATE, 0);
  if (HFONT f = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)))
    SetWindowLongPtrA(w, CBTN_FONT, reinterpret_cast<LONG_PTR>(f));
  HeldFlag(C) = false;
  return 0;
}

LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) {
  delete ColoursOf(w);
  SetWindowLongPtrA(w, CBTN_COLORS, 0);
  return 0;
}

template <CustomButtonClass C>
void PaintAs(HWND w, HDC dc) {
  Paint(w, dc, C);
}

LRESULT OnGetCheck(HWND w, UINT, WPARAM, LPARAM) { return GetWindowWord(w, CBTN_STATE); }
LRESULT OnSetCheck(HWND w, UINT, WPARAM wp, LPARAM) {
  SetWindowWord(w, CBTN_STATE, static_cast<WORD>(wp));
  InvalidateRect(w, nullptr, TRUE);
  return 0;
}

template <CustomButtonClass C>
LRESULT OnPress(HWND w, UINT, WPARAM, LPARAM) {
  CustomButtonWords b = ReadWords(w);
  ButtonOutcome out = CustomButtonPress(b, HeldFlag(C), Disabled(w));
  Apply(w, out, b);
  return 0;
}

template <CustomButtonClass C>
LRESULT OnMove(HWND w, UINT, WPARAM, LPARAM lp) {
  CustomButtonWords b = ReadWords(w);
  ButtonOutcome out = CustomButtonMove(b, HeldFlag(C), Inside(w, lp));
  Apply(w, out, b);
  return 0;
}

template <CustomButtonClass C>
LRESULT OnRelease(HWND w, UINT, WPARAM, LPARAM) {
  CustomButtonWords b = ReadWords(w);
  ButtonOutcome out = CustomButtonRelease(b, HeldFlag(C), Disabled(w), C);
  Apply(w, out, b);
  return 0;
}

// The text button alone answers the right button.
LRESULT OnRightPress(HWND w, UINT, WPARAM, LPARAM) {
  constexpr CustomButtonClass C = CustomButtonClass::Text;
  CustomButtonWords b = ReadWords(w);
  ButtonOutcome out = TextButtonRightPress(b, HeldFlag(C), Disabled(w), StyleOf(w));
  Apply(w, out, b);
  return 0;
}

// CBTN_SETFACECOLOR, CBTN_SETTEXTCOLOR.
LRESULT OnSetColour(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (ButtonColours* c = ColoursOf(w); c && wp <= 4) {
    (m == CBTN_SETFACECOLOR ? c->face : c->text)[wp] = Colour::Rgb(static_cast<uint32_t>(lp));
  }
  return 0;
}
LRESULT OnSetUserData(HWND w, UINT, WPARAM, LPARAM lp) {
  if (ButtonColours* c = ColoursOf(w)) c->user = lp;
  return 0;
}
LRESULT OnGetUserData(HWND w, UINT, WPARAM, LPARAM) {
  if (ButtonColours* c = ColoursOf(w)) return c->user;
  return 0;
}

template <CustomButtonClass C>
constexpr winskel::Row kRows[] = {
    {BM_GETCHECK, BM_GETCHECK, OnGetCheck},
    {BM_SETCHECK, BM_SETCHECK, OnSetCheck},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, C == CustomButtonClass::Text ? OnRightPress : winskel::Default},
    {CBTN_SETFACECOLOR, CBTN_SETTEXTCOLOR, OnSetColour},
    {CBTN_SETUSERDATA, CBTN_SETUSERDATA, OnSetUserData},
    {CBTN_GETUSERDATA, CBTN_GETUSERDATA, OnGetUserData},
};

template <CustomButtonClass C>
constexpr winskel::WindowClass kClass = winskel::WithRows(kRows<C>, {.statePlace = winskel::kNoPlace,
    .fontPlace = CBTN_FONT, .fontRule = winskel::kFontRedrawOnFlag | winskel::kFontNotAnswered, .redrawOnEnable = true,
    .dlgCode = DLGC_STATIC, .paint = PaintAs<C>, .onCreate = OnCreate<C>, .onDestroy = OnDestroy, .onPress = OnPress<C>,
    .onMove = OnMove<C>, .onRelease = OnRelease<C>});

}  // namespace

LRESULT CALLBACK CrystalBtnWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass<CustomButtonClass::Crystal>, w, m, wp, lp); }

LRESULT CALLBACK TextBtnWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass<CustomButtonClass::Text>, w, m, wp, lp); }

}  // namespace widgetry
