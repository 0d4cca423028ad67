// The shared handlers under Wine: the state block of a graph or table window and its owner, the
// thumb tracking of a bio graph, and the placing of a preview's page view.
#include <windows.h>

#include <gtest/gtest.h>

#include "graphtable.h"

namespace {

LRESULT CALLBACK BlockProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: return plugsupport::GraphTableOnCreate(w, reinterpret_cast<CREATESTRUCTA*>(lp), 64) ? 0 : -1;
    case WM_DESTROY: return plugsupport::FreeWindowBlock(w, msg, wp, lp);
    case WM_HSCROLL: plugsupport::BioGraphOnHScroll(w, nullptr, LOWORD(wp), HIWORD(wp)); return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

const char* BlockClass() {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = BlockProc;
    wc.cbWndExtra = 16;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PLUGSUPPORTBLOCK";
    return RegisterClassA(&wc) != 0;
  }();
  return registered ? "PLUGSUPPORTBLOCK" : "";
}

}  // namespace

TEST(GraphTable, CreateGivesAZeroedBlockAndTheParentAsOwner) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND w = CreateWindowExA(0, BlockClass(), "", WS_CHILD | WS_HSCROLL, 0, 0, 200, 100, parent, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  const auto* block = plugsupport::WindowBlock<unsigned char>(w);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(w, 8)), parent);
  // Thumb tracking moves the box; other codes leave it.
  SetScrollRange(w, SB_HORZ, 0, 100, FALSE);
  SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 40);
  SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 70), 0);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 40);
  DestroyWindow(w);
  DestroyWindow(parent);
}

TEST(GraphTable, TheStyleBorder) {
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND framed = CreateWindowExA(0, "STATIC", "", WS_POPUP | 0x201, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(plugsupport::StyleBorderWidth(plain), 0);
  EXPECT_EQ(plugsupport::StyleBorderWidth(framed), 2);
  DestroyWindow(plain);
  DestroyWindow(framed);
}

TEST(GraphTable, PreviewPlacesItsPageViewBelowTheFirstButton) {
  HWND dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 10, 4, 60, 20, dialog,
                                reinterpret_cast<HMENU>(INT_PTR(1)), nullptr, nullptr);
  HWND view = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dialog,
                              reinterpret_cast<HMENU>(INT_PTR(1401)), nullptr, nullptr);
  ASSERT_TRUE(button && view);
  plugsupport::PreviewOnSize(dialog, 400, 300);
  RECT r;
  GetWindowRect(view, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 24 + 5);
  EXPECT_EQ(r.right - r.left, 394);
  EXPECT_EQ(r.bottom - r.top, 300 - 24 - 12);
  DestroyWindow(dialog);
}
