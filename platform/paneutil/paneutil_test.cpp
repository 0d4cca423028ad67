// The stand-in is imported by ordinal only, as the libraries import it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paneutil.h"

TEST(PaneUtil, SharedFontsAnswerHandleAndCellSize) {
  for (int n : {0, 1, 13, 14}) {
    HFONT f = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, n));
    ASSERT_NE(f, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, n)), f) << "shared, not recreated";
    EXPECT_GT(PaneUtilSharedFont(PANEFONT_WIDTH, n), 0) << n;
    EXPECT_GT(PaneUtilSharedFont(PANEFONT_HEIGHT, n), PaneUtilSharedFont(PANEFONT_WIDTH, n) - 1) << n;
  }
  EXPECT_EQ(PaneUtilSharedFont(PANEFONT_HANDLE, 99), 0);
  EXPECT_EQ(PaneUtilSharedFont(7, 0), 0);
  EXPECT_GT(PaneUtilSharedFont(PANEFONT_HEIGHT, 14), PaneUtilSharedFont(PANEFONT_HEIGHT, 13));
}

TEST(PaneUtil, CreatedFontBelongsToCaller) {
  HFONT f = PaneUtilCreateFont(14, "Arial", 400, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(DeleteObject(f));
}

TEST(PaneUtil, NumberedDialogAnswersFromScriptInOrder) {
  PaneUtilQueueDialogAnswer(-1);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(1), 1);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(2), 2);
  EXPECT_EQ(PaneUtilNumberedDialog(nullptr, nullptr, 120), 1);
  EXPECT_EQ(PaneUtilNumberedDialog(nullptr, nullptr, 120), 2);
  // With nothing queued and no such resource, the dialog cannot run: not OK.
  EXPECT_NE(PaneUtilNumberedDialog(nullptr, GetModuleHandleA(nullptr), 31999), 1);
}

TEST(PaneUtil, DialogPlacementCentresOverParent) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND dlg = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent && dlg);
  PaneUtilPlaceDialogOver(dlg, parent);
  RECT r;
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 225);
  PaneUtilDebugText("debug text is accepted");
  DestroyWindow(dlg);
  DestroyWindow(parent);
}

TEST(PaneUtil, ProgramFolderIsTheModuleFolderWithoutSeparator) {
  char exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);
  char folder[288];
  int32_t n = PaneUtilProgramFolder(GetModuleHandleA(nullptr), folder, sizeof folder);
  ASSERT_GT(n, 0);
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(folder));
  EXPECT_EQ(std::strncmp(exe, folder, n), 0);
  EXPECT_EQ(exe[n], '\\');
  EXPECT_NE(folder[n - 1], '\\');
  // A buffer too small for the folder is left empty, never filled with a cut folder.
  char small[4] = "xyz";
  EXPECT_EQ(PaneUtilProgramFolder(GetModuleHandleA(nullptr), small, sizeof small), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(PaneUtilSetProgramFolder(folder), n);
  std::string longFolder(300, 'a');
  EXPECT_EQ(PaneUtilSetProgramFolder(longFolder.c_str()), 0);
}

TEST(PaneUtil, StartupExitAndPanelsWithoutResource) {
  EXPECT_EQ(PaneUtilStartup(), 1);
  EXPECT_EQ(PaneUtilStartup(), 1);
  EXPECT_EQ(PaneUtilModelessDialog(nullptr, GetModuleHandleA(nullptr), 31999), nullptr);
  EXPECT_EQ(PaneUtilExit(nullptr, ""), 0);
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(1);
  EXPECT_EQ(PaneUtilAboutBox(nullptr, GetModuleHandleA(nullptr), 500), 1);
  EXPECT_EQ(PaneUtilDebugSwitch(0), 1);
  EXPECT_EQ(PaneUtilDebugSwitch(1), 0);
}
