/*
 * Runs windows whose behaviour is described by a WindowClass table, and holds the painting,
 * notification, preview placement and clipboard helpers around it. A message enters at Dispatch,
 * which tries the class's own rows, then its hooks, then the common answers, and last the class's
 * fallback or DefWindowProcA. The state of a window is bound at WM_NCCREATE and freed after
 * WM_NCDESTROY has been handled, so the handlers between can rely on it. A preview is sized from
 * its screen's work area, first roughly, then to its final rectangle, and widened where its
 * controls need it.
 */
#include "platform/winskel/winskel.h"

#include <algorithm>

#include "platform/winskel/dib.h"

namespace winskel {

ATOM RegisterWindowClass(HINSTANCE instance, const ClassSpec& spec, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = spec.style;
  wc.lpfnWndProc = proc;
  // A fontPlace among the window's extra bytes needs room here for a whole handle, 8 bytes in a
  // 64-bit build, or SetFont cannot store the font.
  wc.cbWndExtra = spec.extra;
  wc.hInstance = instance;
  wc.hIcon = spec.icon;
  // Without a cursor name the class has no cursor, and the window has to set the pointer itself.
  wc.hCursor = spec.cursor ? LoadCursorA(nullptr, spec.cursor) : nullptr;
  wc.hbrBackground = spec.background;
  wc.lpszMenuName = spec.menu;
  wc.lpszClassName = spec.name;
  wc.hIconSm = spec.smallIcon;
  if (spec.smallIcon) return RegisterClassExA(&wc);
  // The plain registration takes the same description without its size and small icon.
  WNDCLASSA plain{wc.style, wc.lpfnWndProc, wc.cbClsExtra, wc.cbWndExtra, wc.hInstance,
                  wc.hIcon, wc.hCursor, wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName};
  return RegisterClassA(&plain);
}

// The ranges include both ends and the first match wins, so a narrow row must stand before a wider
// one that covers it. Null when no row matches, also for an empty table.
const Row* FindRow(const Row* rows, size_t n, UINT msg) {
  for (size_t i = 0; i < n; ++i)
    if (msg >= rows[i].first && msg <= rows[i].last) return &rows[i];
  return nullptr;
}

namespace {

LRESULT Fallback(const WindowClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return cls.fallback ? cls.fallback(w, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

bool HasState(const WindowClass& cls, HWND w) {
  return cls.statePlace != kNoPlace && StateOf<void>(w, cls.statePlace) != nullptr;
}

// Stores the handle itself, not a copy of the font, and deletes neither the old font nor the new
// one. Where the state or the slot is not there yet, the message goes to the fallback as if the
// class had no font rule.
LRESULT SetFont(const WindowClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if ((cls.fontRule & kFontNeedsState) && !HasState(cls, w)) return Fallback(cls, w, msg, wp, lp);
  HFONT* slot = cls.fontIn ? cls.fontIn(w) : nullptr;
  if (cls.fontIn && !slot) return Fallback(cls, w, msg, wp, lp);
  // The message counts as handled: the old font stays, and neither onFont nor a redraw follows.
  if (!wp && (cls.fontRule & kFontKeepOnNull)) return 0;
  // DispatchCommon comes here only with fontIn or a fontPlace set, so without a slot the place is
  // valid.
  if (slot) *slot = reinterpret_cast<HFONT>(wp);
  else SetWindowLongPtrA(w, cls.fontPlace, static_cast<LONG_PTR>(wp));
  // Called after the store, so that a hook which measures or lays out by the window's font finds
  // the new one.
  if (cls.onFont) cls.onFont(w, reinterpret_cast<HFONT>(wp));
  if ((cls.fontRule & kFontRedraw) || ((cls.fontRule & kFontRedrawOnFlag) && lp))
    InvalidateRect(w, nullptr, TRUE);
  return 0;
}

// Frees the bound state once the class has seen WM_NCDESTROY: a late message finds no state.
void FreeState(const WindowClass& cls, HWND w) {
  if (cls.statePlace == kNoPlace) return;
  void* s = StateOf<void>(w, cls.statePlace);
  // Unbound before it is freed, so a message sent while free runs does not reach a half-destroyed
  // state.
  BindState(w, nullptr, cls.statePlace);
  if (s && cls.state.free) cls.state.free(s);
}

// The hook a class gives for msg, nullptr for none.
Handler HookFor(const WindowClass& cls, UINT msg) {
  switch (msg) {
    case WM_CREATE: return cls.onCreate;
    case WM_DESTROY: return cls.onDestroy;
    // The hook for the one event goes before the shared onMouse; the right button has only the
    // shared one.
    case WM_LBUTTONDOWN: return cls.onPress ? cls.onPress : cls.onMouse;
    case WM_MOUSEMOVE: return cls.onMove ? cls.onMove : cls.onMouse;
    case WM_LBUTTONUP: return cls.onRelease ? cls.onRelease : cls.onMouse;
    case WM_RBUTTONDOWN: return cls.onMouse;
    case WM_COMMAND: return cls.onCommand;
    case WM_KILLFOCUS: return cls.onKillFocus;
    default: return nullptr;
  }
}

}  // namespace

LRESULT DispatchCommon(const WindowClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // A hook's answer is final: neither the switch below nor the fallback sees the message
  // afterwards.
  if (Handler hook = HookFor(cls, msg)) return hook(w, msg, wp, lp);
  switch (msg) {
    case WM_SETFONT:
      if (cls.fontIn || cls.fontPlace != kNoPlace) return SetFont(cls, w, msg, wp, lp);
      break;
    case WM_GETFONT:
      if (cls.fontRule & kFontNotAnswered) break;
      if (cls.fontIn) {
        // The slot may hold null, which tells the sender that the control uses the system font.
        if (HFONT* slot = cls.fontIn(w)) return reinterpret_cast<LRESULT>(*slot);
        break;
      }
      if (cls.fontPlace != kNoPlace) return GetWindowLongPtrA(w, cls.fontPlace);
      break;
    case WM_ENABLE:
      if (!cls.onEnable && !cls.redrawOnEnable) break;
      if (cls.onEnable) cls.onEnable(w, wp != 0);
      if (cls.redrawOnEnable) InvalidateRect(w, nullptr, cls.eraseOnEnable ? TRUE : FALSE);
      return 0;
    case WM_GETDLGCODE:
      if (cls.dlgCode) return cls.dlgCode;
      break;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // Without a painter WM_PAINT must reach the default procedure, which validates the window;
      // otherwise Windows would keep sending it.
      if (!cls.paint) break;
      if (msg == WM_PRINTCLIENT && cls.printFillsBackground) FillClassBackground(w, reinterpret_cast<HDC>(wp));
      if (cls.throughBitmap) PaintThroughBitmap(w, msg, wp, cls.paint);
      else PaintOrPrint(w, msg, wp, [&](HDC dc) { cls.paint(w, dc); });
      return 0;
    case WM_SIZE:
      if (!cls.onSize) break;
      // Each half of lp is read as a signed 16-bit number: 0xFFFF arrives as -1, not 65535.
      cls.onSize(w, static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp)));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!cls.onScroll) break;
      cls.onScroll(w, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wp);
      return 0;
    default:
      break;
  }
  return Fallback(cls, w, msg, wp, lp);
}

LRESULT Dispatch(const WindowClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // An exception answers 0, which at WM_NCCREATE is FALSE and ends the creation of the window.
  LRESULT r = Guarded([&]() -> LRESULT {
    if (msg == WM_NCCREATE && cls.state.make && cls.statePlace != kNoPlace) {
      void* s = cls.state.make(w, reinterpret_cast<const CREATESTRUCTA*>(lp));
      if (!s) return FALSE;
      BindState(w, s, cls.statePlace);
    }
    if (const Row* row = FindRow(cls.rows, cls.rowCount, msg)) return row->handler(w, msg, wp, lp);
    return DispatchCommon(cls, w, msg, wp, lp);
  });
  // Under a guard of its own and after the handlers: they can still use the state during
  // WM_NCDESTROY, and an exception in one of them does not keep it from being freed.
  if (msg == WM_NCDESTROY) Guarded([&]() -> LRESULT {
      FreeState(cls, w);
      return 0;
    });
  return r;
}

// Draws into a bitmap of the client area and copies it over in one step, so half-drawn stages do
// not show. The whole bitmap is copied, so draw has to cover the background too, and select its
// own font and colours, as the memory context starts with defaults.
void PaintThroughBitmap(HWND w, UINT msg, WPARAM wp, void (*draw)(HWND w, HDC dc)) {
  PaintOrPrint(w, msg, wp, [&](HDC target) {
    RECT rc;
    GetClientRect(w, &rc);
    HDC memory = CreateCompatibleDC(target);
    HBITMAP picture = memory ? CreateTopDown32(target, rc.right, rc.bottom, nullptr) : nullptr;
    // Without a bitmap the window is still painted, directly.
    if (!picture) {
      if (memory) DeleteDC(memory);
      draw(w, target);
      return;
    }
    HGDIOBJ old = SelectObject(memory, picture);
    draw(w, memory);
    BitBlt(target, 0, 0, rc.right, rc.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected in a context, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
  });
}

void FillClassBackground(HWND w, HDC dc) {
  RECT rc;
  GetClientRect(w, &rc);
  const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(w, GCLP_HBRBACKGROUND));
  if (brush) FillRect(dc, &rc, brush);
}

// A null font measures the one the window's context comes with. On failure tm is all zero, so a
// caller that divides by a height must check the answer.
bool FontMetrics(HWND on, HGDIOBJ font, TEXTMETRICA* tm) {
  *tm = TEXTMETRICA{};
  HDC dc = GetDC(on);
  if (!dc) return false;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  const bool got = GetTextMetricsA(dc, tm) != 0;
  if (!got) *tm = TEXTMETRICA{};
  if (old) SelectObject(dc, old);
  ReleaseDC(on, dc);
  return got;
}

LRESULT Ignore(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT AnswerTrue(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT Default(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }
LRESULT DefaultThenZero(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  DefWindowProcA(w, msg, wp, lp);
  return 0;
}
LRESULT RedrawAndZero(HWND w, UINT, WPARAM, LPARAM) {
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}

LRESULT ListWndOnCreate(HWND w, const CREATESTRUCTA* cs) {
  RECT rc;
  GetClientRect(w, &rc);
  DefWindowProcA(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(cs));
  return 0;
}

LRESULT NotifyCommand(HWND to, HWND from, int id, int code, Delivery how) {
  if (!to) return 0;
  // Both numbers are cut to 16 bits: an id of -1 reaches the receiver as 65535.
  const WPARAM wp = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code));
  if (how == Delivery::Post) {
    PostMessageA(to, WM_COMMAND, wp, reinterpret_cast<LPARAM>(from));
    return 0;
  }
  return SendMessageA(to, WM_COMMAND, wp, reinterpret_cast<LPARAM>(from));
}

LRESULT NotifyParent(HWND control, int code, Delivery how) {
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return NotifyCommand(parent, control, GetDlgCtrlID(control), code, how);
}

// The height comes from the screen and the width from the height, 3:4 or 4:3. For a height of
// 1010, landscape gives 808 and 1077.
SIZE PreviewFirstSize(bool portrait, int, int sh) {
  const int h = portrait ? sh * 9 / 10 : sh * 8 / 10;
  return SIZE{portrait ? h * 3 / 4 : h * 4 / 3, h};
}

// Fixes one side at 19/20 of the screen and lets the other follow the proportions of w and h, with
// no limit on it: 1078 by 809 on 1680 by 1010 gives 1596 by 1197, taller than the screen.
// PreviewFinalRect cuts that down.
SIZE PreviewFinalSize(bool portrait, int sw, int sh, int w, int h) {
  if (portrait) {
    const int nh = sh * 19 / 20;
    return SIZE{h > 0 ? nh * w / h : w, nh};
  }
  const int nw = sw * 19 / 20;
  return SIZE{nw, w > 0 ? nw * h / w : h};
}

RECT PreviewFinalRect(bool portrait, const RECT& area, int w, int h) {
  const int aw = std::max<int>(area.right - area.left, 1), ah = std::max<int>(area.bottom - area.top, 1);
  SIZE n = PreviewFinalSize(portrait, aw, ah, w, h);
  const int maxW = aw * 19 / 20, maxH = ah * 19 / 20;
  // Both sides shrink by the same factor, so the proportions stay: 1596 by 1197 with maxH 959
  // becomes 1278 by 959. The products are taken in 64 bits so that they cannot overflow.
  if (n.cy > maxH && n.cy > 0) n = SIZE{int(int64_t(n.cx) * maxH / n.cy), maxH};
  if (n.cx > maxW && n.cx > 0) n = SIZE{maxW, int(int64_t(n.cy) * maxW / n.cx)};
  const int left = area.left + (aw - n.cx) / 2, top = area.top + (ah - n.cy) / 2;
  return RECT{left, top, left + n.cx, top + n.cy};
}

// Widens place when the rightmost visible control, the page frame aside, would be cut. A control
// ending at 500 in a dialog with 16 pixels of border needs 522; in an area 1024 wide from 0 the
// left edge goes to 251. Top and bottom stay as they were.
RECT PreviewKeepsItsControls(HWND dlg, const RECT& place, const RECT& area, int frameId) {
  RECT window{}, client{};
  GetWindowRect(dlg, &window);
  GetClientRect(dlg, &client);
  const int frame = (window.right - window.left) - (client.right - client.left);
  int right = 0;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The style, not IsWindowVisible: the dialog itself is not shown yet while it is placed.
    if (!(GetWindowLongPtrA(c, GWL_STYLE) & WS_VISIBLE) || GetDlgCtrlID(c) == frameId) continue;
    RECT r;
    GetWindowRect(c, &r);
    POINT at{r.right, r.top};
    ScreenToClient(dlg, &at);
    right = std::max<int>(right, at.x);
  }
  const int needed = std::min<int>(right + 6 + frame, area.right - area.left);
  RECT n = place;
  if (n.right - n.left >= needed) return n;
  const int left = area.left + (area.right - area.left - needed) / 2;
  n.left = left;
  n.right = left + needed;
  return n;
}

// In screen coordinates, so on a second screen the left edge need not be 0. If the monitor cannot
// be read, the primary screen's work area serves, and failing that its full size.
RECT WorkAreaOf(HWND w) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (HMONITOR m = MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST); m && GetMonitorInfoA(m, &info)) {
    area = info.rcWork;
  } else {
    RECT work{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left && work.bottom > work.top)
      area = work;
  }
  return area;
}

void PaintPreviewPage(const DRAWITEMSTRUCT& d, HDC page, int pageWidth, int pageHeight) {
  const RECT& r = d.rcItem;
  if (page && pageWidth > 0 && pageHeight > 0) ShrinkPageOnto(d.hDC, r, page, pageWidth, pageHeight);
  else FillRect(d.hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Drawn last, as the page fills the whole rectangle and would cover the border.
  FrameRect(d.hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

HDC CreatePageMetafile(HDC reference, int pageWidth, int pageHeight) {
  const int hres = GetDeviceCaps(reference, HORZRES), vres = GetDeviceCaps(reference, VERTRES);
  const int hmm = GetDeviceCaps(reference, HORZSIZE), vmm = GetDeviceCaps(reference, VERTSIZE);
  RECT frame{0, 0, 0, 0};
  if (hres > 0 && vres > 0 && hmm > 0 && vmm > 0 && pageWidth > 0 && pageHeight > 0) {
    // The frame is in hundredths of a millimetre: 800 pixels on a reference of 1600 pixels and 400
    // mm give 20000, which is 200 mm.
    frame.right = MulDiv(pageWidth, hmm * 100, hres);
    frame.bottom = MulDiv(pageHeight, vmm * 100, vres);
  }
  // With no usable size GDI fits the frame to what is drawn. The caller ends the recording with
  // CloseEnhMetaFile.
  return CreateEnhMetaFileA(reference, nullptr, frame.right > 0 && frame.bottom > 0 ? &frame : nullptr, nullptr);
}

void PenLine(HDC dc, int width, COLORREF colour, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, width, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  // LineTo leaves out the end point, so a one-pixel pen from 0,0 to 10,0 inks columns 0 to 9.
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The same x and y serve as source and target, so the picture must be laid out like dc. It stays
// the caller's and must not be selected in another context meanwhile.
void CopyFromKeptPicture(HDC dc, HBITMAP picture, int x, int y, int width, int height) {
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(dc, x, y, width, height, memory, x, y, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Takes over data in both outcomes: the system owns it on success, and it is freed here on
// failure, so the caller must not use or free it afterwards. Formats other than CF_ENHMETAFILE
// must be global memory, as GlobalFree releases them.
bool PutOnClipboard(HWND owner, UINT format, HANDLE data) {
  if (!data) return false;
  bool taken = false;
  if (OpenClipboard(owner)) {
    EmptyClipboard();
    taken = SetClipboardData(format, data) != nullptr;
    CloseClipboard();
  }
  if (!taken) {
    if (format == CF_ENHMETAFILE) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
    else GlobalFree(data);
  }
  return taken;
}

}  // namespace winskel
