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

}  // namespace winskel
