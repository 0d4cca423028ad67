// The module-wide record behind a module's open and save dialogs, and the one routine that
// resets it before each dialog. Every module that shows a file dialog keeps one record, made
// at load with its own initial folder and default extension; a dialog resets the record with
// InitOpenFileNameDefaults and then fills in its own filter, title, owner and flags.
#pragma once
#ifdef _WIN32
#include <windows.h>
#include <commdlg.h>

#include <cstddef>

namespace plat {

constexpr size_t kDialogFilterSize = 512;
constexpr size_t kDialogFileSize = MAX_PATH;
constexpr size_t kDialogFileTitleSize = 512;
constexpr size_t kDialogFolderSize = MAX_PATH;
constexpr size_t kDialogTitleSize = 128;
constexpr size_t kDialogExtensionSize = 8;

// The record without the later extension fields: the form the dialogs are filled for.
constexpr DWORD kOpenFileNameSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR);

struct FileDialogRecord {
  // initialFolder: the initial-folder buffer at load; defaultExtension: without the dot.
  FileDialogRecord(const char* initialFolder, const char* defaultExtension);

  OPENFILENAMEA ofn{};
  char filter[kDialogFilterSize] = {};
  char file[kDialogFileSize] = {};
  char fileTitle[kDialogFileTitleSize] = {};
  char initialFolder[kDialogFolderSize] = {};
  char title[kDialogTitleSize] = {};
  char defaultExtension[kDialogExtensionSize] = {};
};

// Sets the structure size, points the filter, file name (260), file title (512), initial
// folder and title at the record's buffers and the default extension at its text, and clears
// every other field (owner, instance, custom filter, filter index, flags, offsets, custom
// data, hook, template). The buffers keep their contents. The window is not used.
void InitOpenFileNameDefaults(FileDialogRecord& record, HWND window, int ignored);

}  // namespace plat
#endif
