// The page picture of a report preview dialog: a memory context with the job's preview bitmap
// selected into it, drawn scaled into the dialog's owner-drawn page frame and freed when the
// dialog goes.
#pragma once
#include <windows.h>

#include "platform/winskel/winskel.h"

namespace winskel {

// WM_DRAWITEM: the page into the frame control frameId (TRUE); FALSE for another control.
inline INT_PTR DrawPreviewFrame(WPARAM wp, LPARAM lp, int frameId, HDC page, int pageWidth, int pageHeight) {
  if (wp != static_cast<WPARAM>(frameId)) return FALSE;
  PaintPreviewPage(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp), page, pageWidth, pageHeight);
  return TRUE;
}

// WM_DESTROY: the context gets back what the bitmap replaced and is freed; FALSE, the dialog
// manager goes on with the message.
inline INT_PTR FreePreviewPage(HDC& memory, HGDIOBJ old) {
  if (memory) {
    if (old) SelectObject(memory, old);
    DeleteDC(memory);
    memory = nullptr;
  }
  return FALSE;
}

// Where a preview dialog's page frame goes: the frame control, the height the buttons above it
// take and how the frame is placed for a width and height.
struct PreviewFrameLayout {
  int frameId;
  int (*buttonsHeight)(HWND dlg);
  void (*placeFrame)(HWND dlg, int width, int height);
};

// The page's messages of a preview dialog: WM_SIZE places the frame (6 narrower, and the
// buttons' height and 12 lower, than the client area) and repaints the dialog (TRUE);
// WM_DRAWITEM and WM_DESTROY as DrawPreviewFrame and FreePreviewPage; FALSE for any other.
inline INT_PTR PreviewPageMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp, const PreviewFrameLayout& frame,
                                  HDC& memory, HGDIOBJ old, int pageWidth, int pageHeight) {
  switch (msg) {
    case WM_SIZE:
      frame.placeFrame(dlg, LOWORD(lp) - 6, HIWORD(lp) - frame.buttonsHeight(dlg) - 12);
      InvalidateRect(dlg, nullptr, TRUE);
      return TRUE;
    case WM_DRAWITEM: return DrawPreviewFrame(wp, lp, frame.frameId, memory, pageWidth, pageHeight);
    case WM_DESTROY: return FreePreviewPage(memory, old);
    default: return FALSE;
  }
}

}  // namespace winskel
