// The shared skeleton of the hypnogram, stage panel and score log windows, and the library's
// class registration.
#include "hypwindow.h"

#include "dllmain.h"
#include "widgetry.h"

namespace sleepchart::win {

// Registers the library's three window classes when the DLL is attached and removes them when it
// is detached, and supplies the helpers their procedures share. The helpers keep no state of their
// own: record handle, owner and font are read from the window's extra bytes on each call, and the
// frame from its style bits. Notifications go to the owner as posted messages.
bool RegisterHypClass(HINSTANCE instance, const char* name, WNDPROC proc) {
  const winskel::ClassSpec spec{name, CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kWindowExtra,
                                IDC_ARROW, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))};
  return winskel::RegisterWindowClass(instance, spec, proc) != 0;
}

LRESULT OnSetOwner(HWND w, UINT, WPARAM wp, LPARAM) {
  SetWindowLongPtrA(w, kLongOwner, LONG_PTR(wp));
  return 0;
}

HHYPINFO HandleOf(HWND w) { return reinterpret_cast<HHYPINFO>(GetWindowLongPtrA(w, kLongState)); }
HypInfo* RecordOf(HWND w) { return Lock(HandleOf(w)); }

HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont)); }

FontSize MeasureFont(HFONT font) {
  // These sizes stand if the metrics cannot be read.
  FontSize size{16, 8, 16};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA tm;
  // A font 16 high with 3 pixels of internal leading gives an ink height of 13.
  if (GetTextMetricsA(dc, &tm)) size = {int(tm.tmHeight), int(tm.tmAveCharWidth), int(tm.tmHeight - tm.tmInternalLeading)};
  if (old) SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

void NotifyOwner(HWND w, int code) {
  // Posting returns at once, so the owner handles the notification after the current message is
  // done.
  winskel::NotifyCommand(winskel::OwnerOf(w, kLongOwner), w, int(GetWindowLongPtrA(w, GWLP_ID)), code, winskel::Delivery::Post);
}

int FrameWidth(HWND w) {
  const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  // Style 0x201 asks for a frame 2 pixels wide; 0x200 gives 0, as neither low bit is set.
  // DrawFrame decodes the same bits, and the two must agree or the picture and frame would
  // overlap.
  return style & 3 ? int((style >> 8) & 15) : 0;
}

void DrawFrame(HWND w, HDC dc) {
  const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  if (style & 3) DrawCustomRectBorder(w, dc, style & 2 ? 2 : 0, int((style >> 8) & 15));
}

void TrackMenuAtCursor(HWND w, HMENU menu, UINT button) {
  POINT p;
  GetCursorPos(&p);
  TrackPopupMenu(menu, button, p.x, p.y, 0, w, nullptr);
}

}  // namespace sleepchart::win

BOOL HypRegisterClasses(HINSTANCE instance, DWORD reason) {
  using namespace sleepchart;
  struct Row {
    const char* name;
    WNDPROC (*proc)();
  };
  static const Row kClasses[] = {
      {HYPCLASS_STAGEPANEL, StagePanelWndProc},
      {HYPCLASS_SCORELOG, ScoreLogWndProc},
      {HYPCLASS_HYPNOGRAPH, HypnoGraphWndProc},
  };
  if (reason == DLL_PROCESS_ATTACH)
    for (const Row& row : kClasses) win::RegisterHypClass(instance, row.name, row.proc());
  // Runs in reverse order from index 2, the last of the three rows; the index has to follow if a
  // row is added.
  if (reason == DLL_PROCESS_DETACH)
    for (int i = 2; i >= 0; --i) UnregisterClassA(kClasses[i].name, instance);
  return TRUE;
}
