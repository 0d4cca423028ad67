// The database instance record and the seams between the portable core and the window system.
#pragma once
#include <cstdint>
#include <vector>

#include "archivist.h"

namespace archivist {

constexpr int32_t kSizeStamp = 9680;
constexpr int kTextSize = ARCHIVIST_TEXT_SIZE;
constexpr int kFolderButtons = 4;
constexpr int kButtonLabelSize = 32;
constexpr int kColumnOrderSize = 40;
constexpr int kColumns = 29;
constexpr int kColumnTitleSize = 24;
constexpr int kListFolderNames = 160;

struct Column {
  uint16_t shown;
  int32_t width;  // in characters
  char title[kColumnTitleSize];
};

// One listed recording; filled by the folder scan.
struct DBaseEntry {
  char path[kTextSize];
};

// DBaseInfo: the instance record behind HDBASEINFO, zero-initialised by CreateInfo.
struct DBaseInfo {
  int32_t sizeStamp;
  DBaseInfo* self;
  HWND owner;
  uint32_t ownerMessage;
  HWND notice;
  uint16_t language, readOnly, imageDelete, fileTypes;
  uint16_t shown;
  uint16_t autoScan, openMode, deleteBackup;
  HWND window, patientPane;
  int32_t dialogCharWidth, dialogRowHeight;
  char buttonLabels[kFolderButtons][kButtonLabelSize];
  int32_t columnOrder[kColumnOrderSize];
  Column columns[kColumns];
  char iniPath[kTextSize];
  int32_t folder, listAlloc, listCount, item12;
  char filePath[kTextSize];
  char exportPath[kTextSize];
  char dataFolders[DBT_DATAFOLDER_COUNT][kTextSize];
  char listFolder[kTextSize];
  std::vector<DBaseEntry> entries;
  std::vector<int32_t> order;
  char selected[kTextSize];
  char item11[kTextSize];
  char listFolderNames[kListFolderNames][kButtonLabelSize];
};

// The live instance behind h, or nullptr for NULL and handles this library did not make.
DBaseInfo* Live(HDBASEINFO h);

// Posting to the owner: the DLL posts window messages, tests record them.
using PostCall = void (*)(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void SetPoster(PostCall post);
// Posts (owner message, code << 16, 0) when both the owner window and message are set.
void NotifyOwner(const DBaseInfo& info, uint16_t code);

// The file-list window as the open-window export drives it. create answers the new window or
// nullptr when it cannot be made; the others act on an existing window.
struct FileListWindowApi {
  HWND (*create)(DBaseInfo& info, HWND parent);
  bool (*exists)(HWND window);
  void (*show)(HWND window);  // shown and brought to the foreground
  void (*hide)(HWND window);
  void (*rebuild)(HWND window);  // posts the rebuild command to the window
};
// nullptr restores the product's window (pending_window.cpp).
// The instance that created the open window; cleared when that instance is deleted.
DBaseInfo* WindowOwner();
void ForgetWindowOwner(const DBaseInfo& info);
void SetFileListWindowApi(const FileListWindowApi* api);
const FileListWindowApi* ProductFileListWindowApi();

// Runs an export body; an escaping exception answers the export's failure value.
template <typename R, typename F>
R Guarded(R failure, F&& body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace archivist
