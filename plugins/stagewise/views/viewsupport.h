// Small window routines the view classes share: the owner and control id of a child, the
// redraw of WM_ENABLE, the frame of a window with a border style, bitmap copies, text and line
// helpers. Kept here until the suite's shared support library has them.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

#include "platform/plugsupport/clientinset.h"
#include "platform/plugsupport/graphtable.h"

namespace stagewise::views {

// Window places (64-bit): long 0 the state, long 8 the owner, long 16 the font, long 24 the id.
constexpr int kPlaceState = 0, kPlaceOwner = 8, kPlaceFont = 16, kPlaceId = 24, kViewExtra = 32;

// owner = wParam, control id = LOWORD(lParam).
LRESULT ChildOnSetOwner(HWND w, WPARAM wp, LPARAM lp);
// The same as a row of the window skeleton (the SETOWNER message of a view class).
LRESULT ViewOnSetOwner(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// What a view answers to a message whose handler needs the night record held when it cannot
// be held: 0 for the class's own messages (WM_USER on) and for the quiet ones, the default
// procedure's answer for the others.
LRESULT UnheldAnswer(HWND w, UINT msg, WPARAM wp, LPARAM lp, std::initializer_list<UINT> quiet = {});
HWND OwnerOfView(HWND w);
int IdOfView(HWND w);
HFONT FontOfView(HWND w);
// WM_COMMAND(MAKEWPARAM(id, code), w) to the owner, posted or sent.
void NotifyOwner(HWND w, int code, bool post);

// The border of a style with bit 0 or 1 set (kind = bit 1, width = bits 8-11), over the client.
inline void PaintBorder(HWND w, HDC dc) { plugsupport::DrawStyleBorder(w, dc); }
inline int BorderWidth(HWND w) { return plugsupport::StyleBorderWidth(w); }
// BeginPaint, the border, EndPaint.
using plugsupport::PaintWindowBorder;
// A view class of the plug-in: the arrow cursor and a stock brush as its background.
void RegisterView(HINSTANCE module, const char* name, UINT style, int extra, int stockBrush, WNDPROC proc);
// An empty popup tracked and destroyed: nothing is shown.
void EmptyPopup(HWND w, LPARAM lp);

// Drawing helpers.
void Text(HDC dc, int x, int y, const std::string& t);
void Line(HDC dc, int x0, int y0, int x1, int y1);
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c);
// A copy of `from` (or a new picture) of cx x cy compatible with the display.
HBITMAP NewPicture(int cx, int cy);
void CopyPicture(HDC to, HBITMAP from, int x, int y, int cx, int cy);
void DropPicture(HBITMAP& b);
int TextWidth(HDC dc, const std::string& t);
// A picture recorded by draw(dc) as a Windows metafile (kind 0) or as an enhanced metafile with
// the window's context as reference and no frame rectangle (kind 1); 0 for another kind or a
// failure. The handle is the caller's.
template <class Draw>
LRESULT RecordMetafile(HWND w, int kind, Draw draw) {
  if (kind == 0) {
    HDC mf = CreateMetaFileA(nullptr);
    if (!mf) return 0;
    draw(mf);
    return reinterpret_cast<LRESULT>(CloseMetaFile(mf));
  }
  if (kind != 1) return 0;
  HDC wdc = GetDC(w);
  HDC mf = CreateEnhMetaFileA(wdc, nullptr, nullptr, nullptr);
  ReleaseDC(w, wdc);
  if (!mf) return 0;
  draw(mf);
  return reinterpret_cast<LRESULT>(CloseEnhMetaFile(mf));
}
// Puts an enhanced metafile or a text on the clipboard (owner w); false when it is busy or
// refuses it (the picture or the text is freed then).
bool ClipboardPicture(HWND w, HENHMETAFILE mf);
bool ClipboardText(HWND w, const std::string& text);

}  // namespace stagewise::views
