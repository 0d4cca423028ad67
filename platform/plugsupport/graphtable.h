// Handlers that graph, table, trend and preview windows share: the state block of a graph or
// table window, the horizontal thumb of a bio graph, the border paint, the empty right-button
// menu of a trend window and the placing of a preview's page view.
#pragma once
#include <windows.h>

#include <cstddef>

namespace plugsupport {

// The size of the state block that the views of the staging and respiration plug-ins keep.
constexpr size_t kGraphTableBlock = 142;

// WM_CREATE: a zero-filled block of `bytes` in window long 0 and the parent as the first owner
// in long 8 (the window skeleton's places), then the default procedure's WM_CREATE; answers 1 (0 when no block could be made:
// the caller then refuses the window). The caller answers WM_CREATE with 0.
LRESULT GraphTableOnCreate(HWND w, const CREATESTRUCTA* cs, size_t bytes = kGraphTableBlock);
// WM_DESTROY: frees the block of long 0 (when there is one), clears the place, then the
// default procedure.
LRESULT FreeWindowBlock(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The block of long 0 (the window skeleton's state place), or nullptr.
template <class T>
T* WindowBlock(HWND w) {
  return w ? reinterpret_cast<T*>(GetWindowLongPtrA(w, 0)) : nullptr;
}
// WM_HSCROLL: with a block, thumb tracking (5) moves the horizontal scroll box to the position,
// redrawn; other codes do nothing.
void BioGraphOnHScroll(HWND w, HWND bar, int code, int position);
// The border the window style asks for (bit 0 or 1; kind = style & 2, width = style bits 8-11)
// drawn on dc.
void DrawStyleBorder(HWND w, HDC dc);
// WM_PAINT: begins painting, the border the style asks for, ends painting.
void PaintWindowBorder(HWND w);
// The border width of the style (bits 8-11) when bit 0 or 1 asks for a border, else 0.
int StyleBorderWidth(HWND w);
// WM_RBUTTONDOWN of a trend window: an empty popup at the cursor, tracked with the right
// button and destroyed; no command results.
void TrendWndOnRButton(HWND w);
// WM_SIZE of a preview dialog: the page view (control 1401) at x 3, 5 pixels below button 1,
// width - 6 wide and down to 12 pixels above the bottom; the dialog is repainted.
void PreviewOnSize(HWND dialog, int width, int height);

}  // namespace plugsupport
