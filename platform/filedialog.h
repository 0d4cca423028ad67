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

// After the reset, an open dialog that starts from a remembered path: the owner, the title,
// the filter (its parts written with "|" after each), and, when the remembered path has 7
// characters or more, that path as the proposed file and its folder up to and including the
// last "\" (flags share-aware and path-must-exist); a shorter one proposes nothing (flags
// share-aware). The default extension stays the record's.
void ProposeRememberedFile(FileDialogRecord& record, HWND owner, const char* title, const char* filter,
                           const char* remembered, size_t rememberedSize);

// A save dialog that needs no module record: the whole structure (its full size) with the owner,
// the filter (parts ended by NULs, the list by two), the proposed file in file (fileSize bytes;
// the chosen path comes back there), the default extension and the flags; every other field
// cleared. The caller passes it to GetSaveFileNameA.
OPENFILENAMEA PlainSaveRequest(HWND owner, const char* filter, char* file, DWORD fileSize, const char* defaultExtension,
                               DWORD flags);

}  // namespace plat
#endif
