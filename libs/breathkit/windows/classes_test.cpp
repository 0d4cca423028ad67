// The six window classes of BREATHKIT.dll: registered with their settings while the library is
// loaded, windows of each can be made and keep their extra words, and gone after FreeLibrary.
#include <windows.h>

#include <gtest/gtest.h>

#include "breathkit.h"

namespace {
const char* const kClasses[] = {RESPWNDCLASS_RESPGRAPH, RESPWNDCLASS_PLMSGRAPH, RESPWNDCLASS_PESGRAPH,
                                RESPWNDCLASS_BIOGRAPH,  RESPWNDCLASS_DSAGRAPH,  RESPWNDCLASS_RESPLOG};
}

TEST(WindowClasses, RegisteredWhileLoadedAndGoneAfter) {
  HMODULE lib = LoadLibraryA("BREATHKIT.dll");
  ASSERT_NE(lib, nullptr);
  const HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  for (const char* name : kClasses) {
    SCOPED_TRACE(name);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(lib, name, &wc));
    EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, RESPWND_EXTRA);
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_EQ(wc.hCursor, arrow);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    EXPECT_EQ(wc.hInstance, lib);
    // A global class: found from any module of the process.
    EXPECT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc));

    HWND w = CreateWindowExA(0, name, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    ASSERT_NE(w, nullptr);
    // The places hold full 64-bit values; the window's own state and owner are put back before
    // it paints and is destroyed.
    const LONG_PTR state = GetWindowLongPtrA(w, RESPWND_LONGSTATE), owner = GetWindowLongPtrA(w, RESPWND_LONGOWNER);
    SetWindowLongPtrA(w, RESPWND_LONGSTATE, LONG_PTR(0x1122334455667788));
    SetWindowLongPtrA(w, RESPWND_LONGOWNER, LONG_PTR(-2));
    SetWindowLongPtrA(w, RESPWND_LONGFONT, LONG_PTR(0x0102030405060708));
    SetWindowWord(w, RESPWND_WORDSLOT, 18);
    SetWindowWord(w, RESPWND_WORDID, 0x7001);
    SetWindowWord(w, RESPWND_WORDKIND, 0xFFFF);
    EXPECT_EQ(GetWindowLongPtrA(w, RESPWND_LONGSTATE), LONG_PTR(0x1122334455667788));
    EXPECT_EQ(GetWindowLongPtrA(w, RESPWND_LONGOWNER), LONG_PTR(-2));
    EXPECT_EQ(GetWindowLongPtrA(w, RESPWND_LONGFONT), LONG_PTR(0x0102030405060708));
    EXPECT_EQ(GetWindowWord(w, RESPWND_WORDSLOT), 18);
    EXPECT_EQ(GetWindowWord(w, RESPWND_WORDID), 0x7001);
    EXPECT_EQ(GetWindowWord(w, RESPWND_WORDKIND), 0xFFFF);
    SetWindowLongPtrA(w, RESPWND_LONGSTATE, state);
    SetWindowLongPtrA(w, RESPWND_LONGOWNER, owner);
    SetWindowLongPtrA(w, RESPWND_LONGFONT, 0);
    SendMessageA(w, WM_PAINT, 0, 0);
    EXPECT_TRUE(DestroyWindow(w));
  }
  ASSERT_TRUE(FreeLibrary(lib));
  EXPECT_EQ(GetModuleHandleA("BREATHKIT.dll"), nullptr);
  for (const char* name : kClasses) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc)) << name;
  }
}
