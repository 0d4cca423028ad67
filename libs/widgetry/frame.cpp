#include "libs/widgetry/frame.h"

#include "platform/mbcs.h"
#include "widgetry.h"

namespace widgetry {

HINSTANCE g_instance = nullptr;
bool g_crystalHeld = false;
bool g_textHeld = false;
bool g_bmapHeld = false;

namespace {
int g_failAllocations = 0;
}

bool AllocationAllowed() {
  if (g_failAllocations > 0) {
    --g_failAllocations;
    return false;
  }
  return true;
}

void CustomNotifyParent(HWND control, int code) { winskel::NotifyParent(control, code); }

COLORREF Resolve(const Colour& c) { return c.system ? GetSysColor(static_cast<int>(c.value)) : c.value; }

RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawFrameLines(HDC dc, const RECT& client, int width, const FramePens& pens) {
  if (width <= 0) return;
  HPEN tl = CreatePen(PS_SOLID, 1, Resolve(pens.topLeft));
  HPEN br = CreatePen(PS_SOLID, 1, Resolve(pens.bottomRight));
  HGDIOBJ old = SelectObject(dc, tl);
  bool onTopLeft = true;
  for (const FrameLine& l : BorderLines(FromRECT(client), width)) {
    if (l.topLeftPen != onTopLeft) {
      SelectObject(dc, l.topLeftPen ? tl : br);
      onTopLeft = l.topLeftPen;
    }
    MoveToEx(dc, l.from.x, l.from.y, nullptr);
    LineTo(dc, l.corner.x, l.corner.y);
    LineTo(dc, l.to.x, l.to.y);
  }
  SelectObject(dc, old);
  DeleteObject(tl);
  DeleteObject(br);
}

uint32_t StyleOf(HWND w) { return static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE)); }

void RepaintNow(HWND w, Repaint how) {
  if (how == Repaint::None) return;
  InvalidateRect(w, nullptr, how == Repaint::Erase);
  UpdateWindow(w);
}

int WindowText(HWND w, char* buf, int max) {
  char tmp[260];
  int n = GetWindowTextA(w, tmp, sizeof tmp);
  if (n < 0) n = 0;
  tmp[n] = 0;
  return static_cast<int>(plat::CopyText932(buf, static_cast<size_t>(max) + 1, tmp));
}

}  // namespace widgetry

extern "C" uint16_t WINAPI GetCustomVersion(void) { return 100; }

extern "C" int32_t WINAPI DrawCustomRectBorder(HWND window, HDC dc, int32_t kind, int32_t width) {
  int16_t k = static_cast<int16_t>(kind), n = static_cast<int16_t>(width);
  widgetry::FramePens pens;
  if (n <= 0 || !widgetry::BorderKindPens(k, pens)) return 0;
  RECT rc;
  if (!GetClientRect(window, &rc)) return 0;
  widgetry::DrawFrameLines(dc, rc, n, pens);
  return 1;
}

extern "C" int32_t WINAPI WidgetryTestFailAllocations(int32_t n) {
  widgetry::g_failAllocations = n < 0 ? 0 : n;
  return widgetry::g_failAllocations;
}
