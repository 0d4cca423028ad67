// The database instance record and the seams between the portable core and the window system.
#pragma once
#include <cstdint>
#include <vector>

#include "archivist.h"
#include "platform/guarded.h"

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

// Texts of a list entry: the fields' sizes with their terminators.
constexpr int kEntryNameSize = 260;
constexpr int kEntryExtSize = 32;
constexpr int kEntryDateSize = 24;
constexpr int kEntryTimeSize = 12;
constexpr int kEntryIdSize = 36;
constexpr int kEntryTextSize = 130;
constexpr int kEntryShortSize = 16;
constexpr int kEntryMeasureSize = 32;
constexpr int kEntryCommentSize = 132;
constexpr int kEntryComments = 5;

// Entry kinds and formats.
constexpr uint16_t kKindChannel = 0, kKindElement = 1;
constexpr uint16_t kFormatNative = 0, kFormatEdf = 1, kFormatFerro = 2, kFormatEeg = 3, kFormatVelm = 4;

// DBaseEntry: one listed recording, filled by the folder scan (every text cut to its field).
struct DBaseEntry {
  uint32_t sortKey;
  uint16_t taken;
  uint16_t kind;
  uint16_t format;
  uint16_t sections;
  int32_t frameSeconds;
  int32_t frameMilliseconds;
  int32_t totalFrames;
  int32_t samplingRate;
  int32_t channels;
  int16_t start[6];  // year, month, day, hour, minute, second
  char name[kEntryNameSize];
  char extension[kEntryExtSize];
  char date[kEntryDateSize];
  char time[kEntryTimeSize];
  char id[kEntryIdSize];
  char name1[kEntryTextSize], name2[kEntryTextSize];
  char sex[kEntryShortSize], birth[kEntryShortSize], age[kEntryShortSize];
  char hospital[kEntryTextSize], department[kEntryTextSize], requestingDoctor[kEntryTextSize];
  char technician[kEntryTextSize], readingDoctor[kEntryTextSize], medication[kEntryTextSize];
  char height[kEntryMeasureSize], weight[kEntryMeasureSize];
  char comments[kEntryComments][kEntryCommentSize];
};

// The list control's state (kept in the instance, never in the control).
struct ListState {
  uint16_t dragging;
  int32_t charWidth, rowHeight;
  int16_t visibleRows;  // the header row included
  int32_t topRow;       // list positions scrolled past
  int32_t scrollMax;    // the vertical scroll range's maximum
  int32_t anchor, end;  // list positions from 1; 0 = none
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
  // The scan's blocks: listAlloc entries and one spare, listAlloc + 32 order slots (1-based
  // entry numbers, 0 ends the list).
  std::vector<DBaseEntry> entries;
  std::vector<int32_t> order;
  ListState list;
  char selected[kTextSize];
  char item11[kTextSize];
  char listFolderNames[kListFolderNames][kButtonLabelSize];
  // Where the list-folder menu looks for PSGF folders (";"-separated roots, empty: drives A-Z)
  // and where a delete backs a group up first: settings, so that tests work in scratch folders.
  char driveRoots[kTextSize];
  char backupFolder[kTextSize];
};

// The entry at list position p (from 1), or nullptr when the position holds none.
const DBaseEntry* EntryAt(const DBaseInfo& info, int32_t position);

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

using plat::Guarded;

}  // namespace archivist
