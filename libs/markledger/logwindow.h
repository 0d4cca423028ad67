// What the two list window classes share: window longs, the parent notification, metrics,
// painting, mouse selection and scrolling, over the plain functions of logview.h.
#pragma once
#include <windows.h>

#include "logview.h"
#include "platform/winskel/winskel.h"

namespace markledger::win {

// 64-bit window longs: the skeleton's places hold the attached list (0) and the owner (8),
// the class's own the font (16); 24 bytes in all.
constexpr int kLongList = winskel::kLongState;
constexpr int kLongOwner = winskel::kLongOwner;
constexpr int kLongFont = winskel::kFirstOwnPlace;
constexpr int kExtraBytes = kLongFont + 8;
static_assert(kLongList == 0 && kLongOwner == 8 && kLongFont == 16 && kExtraBytes == 24,
              "the viewer and the tests know the lists' window longs");

List* AttachedList(HWND w);


// The list windows on the window skeleton: the font stored in long 16 (no repaint, WM_GETFONT
// left to the default procedure), all keys, a repaint on enabling, one painter for paint and
// print; the list (long 0) belongs to its owner and is never freed here. own takes the rest.
template <LogKind K>
void PaintList(HWND w, HDC dc);
template <LogKind K>
constexpr winskel::WindowClass ListClass(winskel::Handler own) {
  return winskel::WindowClass{.statePlace = winskel::kNoPlace,
                              .fontPlace = kLongFont,
                              .fontRule = winskel::kFontNotAnswered,
                              .redrawOnEnable = true,
                              .dlgCode = DLGC_WANTALLKEYS,
                              .paint = PaintList<K>,
                              .fallback = own};
}

// Handles the list messages both classes answer alike; handled tells whether msg was one of them.
LRESULT CommonMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, LogKind kind, bool& handled);

// A class's own messages, after the common ones: l is the attached list, nullptr for none.
using OwnMessage = LRESULT (*)(HWND w, List* l, UINT msg, WPARAM wp, LPARAM lp);
// The popup the right button opens over an attached list.
using ListMenu = std::vector<MenuEntry> (*)(const List& l);

// A popup of the entries at the cursor, its commands sent to w; nothing when none can be made.
void TrackMenuAtCursor(HWND w, const std::vector<MenuEntry>& entries);

template <LogKind K, OwnMessage Own, ListMenu Menu>
LRESULT ListMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = CommonMessage(w, msg, wp, lp, K, handled);
  if (handled) return r;
  List* l = AttachedList(w);
  if (msg != WM_RBUTTONDOWN) return Own(w, l, msg, wp, lp);
  if (l) TrackMenuAtCursor(w, Menu(*l));
  return 0;
}

// The window procedure of a list class: the common messages, the popup, then Own.
template <LogKind K, OwnMessage Own, ListMenu Menu>
LRESULT ListWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  static constexpr winskel::WindowClass kClass = ListClass<K>(ListMessage<K, Own, Menu>);
  return winskel::Dispatch(kClass, w, msg, wp, lp);
}

// The rows and the selection drawn again, without the background fill.
void RedrawRows(HWND w, List& l, LogKind kind);

LRESULT CALLBACK EventLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK AnalysisLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace markledger::win
