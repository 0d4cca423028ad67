// The file-dialog record's reset: only the buffers, the sizes and the default extension stay.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/filedialog.h"

#include <cderr.h>

namespace {

UINT_PTR CALLBACK NoHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

void ExpectReset(const plat::FileDialogRecord& r) {
  const OPENFILENAMEA& o = r.ofn;
  EXPECT_EQ(o.lStructSize, plat::kOpenFileNameSize);
  EXPECT_EQ(o.lpstrFilter, r.filter);
  EXPECT_EQ(o.lpstrFile, r.file);
  EXPECT_EQ(o.nMaxFile, 260u);
  EXPECT_EQ(o.lpstrFileTitle, r.fileTitle);
  EXPECT_EQ(o.nMaxFileTitle, 512u);
  EXPECT_EQ(o.lpstrInitialDir, r.initialFolder);
  EXPECT_EQ(o.lpstrTitle, r.title);
  EXPECT_EQ(o.lpstrDefExt, r.defaultExtension);
  EXPECT_EQ(o.hwndOwner, nullptr);
  EXPECT_EQ(o.hInstance, nullptr);
  EXPECT_EQ(o.lpstrCustomFilter, nullptr);
  EXPECT_EQ(o.nMaxCustFilter, 0u);
  EXPECT_EQ(o.nFilterIndex, 0u);
  EXPECT_EQ(o.Flags, 0u);
  EXPECT_EQ(o.nFileOffset, 0);
  EXPECT_EQ(o.nFileExtension, 0);
  EXPECT_EQ(o.lCustData, 0);
  EXPECT_EQ(o.lpfnHook, nullptr);
  EXPECT_EQ(o.lpTemplateName, nullptr);
}

TEST(FileDialog, EachModuleStartsWithItsOwnFolderAndExtension) {
  struct Case {
    const char* folder;
    const char* extension;
  } const cases[] = {{".\\", "DAT"}, {".\\", "CSV"}, {".\\", "TXT"}, {"", "DAT"}};
  for (const auto& c : cases) {
    plat::FileDialogRecord r(c.folder, c.extension);
    ExpectReset(r);
    EXPECT_STREQ(r.initialFolder, c.folder);
    EXPECT_STREQ(r.defaultExtension, c.extension);
    EXPECT_STREQ(r.file, "");
  }
}

TEST(FileDialog, ResetClearsWhatADialogFilledInAndKeepsTheBuffers) {
  plat::FileDialogRecord r(".\\", "DAT");
  static const char kFilter[] = "EDF (*.EDF)\0*.EDF\0";
  static char custom[64];
  std::memcpy(r.filter, kFilter, sizeof kFilter);
  std::strcpy(r.file, "C:\\PSG\\NIGHT.DAT");
  std::strcpy(r.initialFolder, "C:\\PSG\\");
  r.ofn.lpstrFilter = kFilter;
  r.ofn.hwndOwner = reinterpret_cast<HWND>(0x10);
  r.ofn.hInstance = reinterpret_cast<HINSTANCE>(0x20);
  r.ofn.lpstrCustomFilter = custom;
  r.ofn.nMaxCustFilter = sizeof custom;
  r.ofn.nFilterIndex = 2;
  r.ofn.Flags = OFN_FILEMUSTEXIST | OFN_ENABLEHOOK;
  r.ofn.nFileOffset = 7;
  r.ofn.nFileExtension = 13;
  r.ofn.lCustData = 99;
  r.ofn.lpfnHook = NoHook;
  r.ofn.lpTemplateName = "TEMPLATE";
  r.ofn.nMaxFile = 10;
  r.ofn.lpstrDefExt = "EDF";
  plat::InitOpenFileNameDefaults(r, reinterpret_cast<HWND>(0x30), 1);
  ExpectReset(r);
  EXPECT_EQ(std::memcmp(r.filter, kFilter, sizeof kFilter), 0);
  EXPECT_STREQ(r.file, "C:\\PSG\\NIGHT.DAT");
  EXPECT_STREQ(r.initialFolder, "C:\\PSG\\");
  EXPECT_STREQ(r.defaultExtension, "DAT");
}

// A dialog started from a remembered path proposes it and its folder only when it is long
// enough to be one; the filter's parts end in NULs and a second NUL ends the list.
TEST(FileDialog, ARememberedPathIsProposedFromSevenCharacters) {
  struct Case {
    const char* remembered;
    const char* file;
    const char* folder;
    DWORD flags;
  };
  const Case cases[] = {
      {"C:\\PSG\\EVENTS.CSV", "C:\\PSG\\EVENTS.CSV", "C:\\PSG\\", OFN_SHAREAWARE | OFN_PATHMUSTEXIST},
      {"C:\\A.TX", "C:\\A.TX", "C:\\", OFN_SHAREAWARE | OFN_PATHMUSTEXIST},
      {"C:\\A.T", "", "", OFN_SHAREAWARE},
      {"", "", "", OFN_SHAREAWARE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    plat::FileDialogRecord r(".\\", "TXT");
    plat::InitOpenFileNameDefaults(r, nullptr, 0);
    plat::ProposeRememberedFile(r, reinterpret_cast<HWND>(0x30), "Pick", "Text(*.TXT)|*.txt|All(*.*)|*.*|", c.remembered,
                                MAX_PATH);
    EXPECT_STREQ(r.file, c.file);
    EXPECT_STREQ(r.initialFolder, c.folder);
    EXPECT_EQ(r.ofn.Flags, c.flags);
    EXPECT_EQ(r.ofn.hwndOwner, reinterpret_cast<HWND>(0x30));
    EXPECT_STREQ(r.title, "Pick");
    EXPECT_STREQ(r.defaultExtension, "TXT");
    static const char kWant[] = "Text(*.TXT)\0*.txt\0All(*.*)\0*.*\0";
    EXPECT_EQ(std::memcmp(r.filter, kWant, sizeof kWant), 0);
  }
}

// The size the record carries is one the common dialogs accept: a wrong one is refused at once
// with a size error, without a dialog, while the reset size gets past that check.
TEST(FileDialog, TheDialogsAcceptTheRecordSize) {
  plat::FileDialogRecord r(".\\", "DAT");
  r.ofn.lStructSize = 76 + 1;
  EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // With the reset size and a template that does not exist, the dialog fails later, on the
  // template, so the size was taken.
  plat::InitOpenFileNameDefaults(r, nullptr, 0);
  r.ofn.Flags = OFN_ENABLETEMPLATE;
  r.ofn.hInstance = GetModuleHandleA(nullptr);
  r.ofn.lpTemplateName = "NO_SUCH_TEMPLATE";
  EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
  EXPECT_NE(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

// A plain save request carries exactly what its caller gave and nothing else.
TEST(FileDialog, APlainSaveRequestCarriesOnlyItsArguments) {
  char file[MAX_PATH] = "SleepReport.csv";
  HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  static const char kFilter[] = "CSV (*.csv)\0*.csv\0";
  OPENFILENAMEA o = plat::PlainSaveRequest(owner, kFilter, file, sizeof file, "csv", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
  EXPECT_EQ(o.lStructSize, sizeof(OPENFILENAMEA));
  EXPECT_EQ(o.hwndOwner, owner);
  EXPECT_EQ(o.lpstrFilter, kFilter);
  EXPECT_EQ(o.lpstrFile, file);
  EXPECT_EQ(o.nMaxFile, static_cast<DWORD>(MAX_PATH));
  EXPECT_STREQ(o.lpstrDefExt, "csv");
  EXPECT_EQ(o.Flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
  // Everything else is cleared: the rest compared with a cleared structure so filled.
  OPENFILENAMEA rest{};
  rest.lStructSize = o.lStructSize, rest.hwndOwner = o.hwndOwner, rest.lpstrFilter = o.lpstrFilter;
  rest.lpstrFile = o.lpstrFile, rest.nMaxFile = o.nMaxFile, rest.lpstrDefExt = o.lpstrDefExt, rest.Flags = o.Flags;
  EXPECT_EQ(std::memcmp(&o, &rest, sizeof o), 0);
}

}  // namespace
