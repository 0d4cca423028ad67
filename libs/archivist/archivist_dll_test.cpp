// ARCHIVIST.dll in the program folder: its version call binds the readers found there, its
// list class exists, and its window export tells the owner nothing while no window can be made
// (here WIDGETRY is not loaded, so the dialog's own controls have no class).
#include <windows.h>

#include <gtest/gtest.h>

#include "archivist.h"

namespace {

TEST(ArchivistDll, VersionBindsTheReadersOfTheProgramFolderOnce) {
  EXPECT_EQ(GetModuleHandleA("EXCHANGER.dll"), nullptr);
  EXPECT_EQ(ARCHIVISTGetVersion(), 110);
  HMODULE native = GetModuleHandleA("SIGSTORE.dll");
  HMODULE edf = GetModuleHandleA("EXCHANGER.dll");
  EXPECT_NE(native, nullptr);
  EXPECT_NE(edf, nullptr);
  // The outside readers are not part of the program folder.
  EXPECT_EQ(GetModuleHandleA("KAPPAFMT.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleA("FERROFMT.dll"), nullptr);
  EXPECT_EQ(ARCHIVISTGetVersion(), 110);
  // Loaded once: one free by the test takes each library away again.
  ASSERT_TRUE(FreeLibrary(edf));
  EXPECT_EQ(GetModuleHandleA("EXCHANGER.dll"), nullptr);
  ASSERT_TRUE(FreeLibrary(native));
  EXPECT_EQ(GetModuleHandleA("SIGSTORE.dll"), nullptr);
}

TEST(ArchivistDll, ListClassIsRegistered) {
  WNDCLASSA wc{};
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA("ARCHIVIST.dll"), ARCHIVIST_LIST_CLASS, &wc));
}

TEST(ArchivistDll, OpenWindowThatCannotBeCreatedPostsNothing) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  HDBASEINFO h = ARCHIVISTCreateInfo(nullptr);
  ASSERT_NE(h, nullptr);
  const UINT message = WM_APP + 7;
  ARCHIVISTSetMsgWnd(h, owner, message);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h, DBCMD_SHOW, owner, 0), -1);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h, DBCMD_TOGGLE, owner, 0), -1);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h, DBCMD_HIDE, owner, 0), 0);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h, DBCMD_QUERY, owner, 0), 0);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, owner, message, message, PM_REMOVE));
  // The poster does reach the owner: a direct post of the same form arrives.
  ASSERT_TRUE(PostMessageA(owner, message, static_cast<WPARAM>(DBWN_SHOWN) << 16, 0));
  ASSERT_TRUE(PeekMessageA(&msg, owner, message, message, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0xA0000u);
  ARCHIVISTDeleteInfo(h);
  DestroyWindow(owner);
}

}  // namespace
