// File operations on recording groups: delete to the recycle bin (with the backup folder),
// image delete, export, copy into the current folder and rename. A recording is never one
// file: its group is every item of its folder named as the recording with any extension,
// and the item named exactly as the recording, but never another recording's main file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbase.h"
#include "folder.h"

namespace archivist {

// The shell as the operations use it: one seam, so that tests in scratch folders observe
// every operation. The DLL installs the Win32 shell (SHFileOperationA and friends); the
// portable default works on the file system directly (its delete is final: the native
// build has no recycle bin).
struct Shell {
  // Deletes every path (files and folders) to the recycle bin; true when the shell reports success.
  bool (*recycle)(const std::vector<std::string>& paths);
  // A shell copy of one file, owned by owner, showing title in a simple progress window when
  // progress is set. Replacing an existing file is confirmed by the user first (the portable
  // shell never replaces).
  bool (*copy)(HWND owner, const std::string& from, const std::string& to, const char* title, bool progress);
  // A shell rename of a file or folder.
  bool (*rename)(HWND owner, const std::string& from, const std::string& to);
  // A plain copy; an existing file is replaced only with replace set.
  bool (*plainCopy)(const std::string& from, const std::string& to, bool replace);
  // Makes a folder; true when it exists afterwards.
  bool (*makeFolder)(const std::string& path);
  // Drive kind of a drive letter: 0 unknown, 1 fixed local disk, 2 removable, 3 network,
  // 4 CD-ROM, 5 RAM disk.
  int (*driveKind)(char letter);
  void (*pause)(int milliseconds);
  // The rename dialog: name holds the starting text and receives the new one (33 bytes);
  // answers 1 for Rename, 2 for Cancel.
  int (*askName)(HWND dialog, const DBaseInfo& info, char* name);
};
// nullptr restores the default (the portable shell, or the DLL's Win32 shell).
void SetShell(const Shell* shell);
void SetDefaultShell(const Shell* shell);
const Shell& CurrentShell();
const Shell& PortableShell();

// The group of a recording named name whose main file has extension ownExt, among items.
std::vector<FolderItem> GroupMembers(const std::vector<FolderItem>& items, const std::string& name,
                                     const char* ownExt);

// The backup folder with its separator ("C:\QORVELDUST\" unless the settings name another).
std::string BackupFolder(const DBaseInfo& info);
// 0 for drive kinds 0 and 1, 1 for 2, 8, 9 and 10, else the kind; writes a debug text.
int32_t CheckDriveKind(const char* path);

// Each takes a list position p (from 1). Results as the window expects them:
int32_t DeleteEntryFiles(HWND dialog, DBaseInfo& info, int32_t p);    // 1 deleted, 2 refused or failed
int32_t DeleteImageFiles(HWND dialog, DBaseInfo& info, int32_t p);    // 1 a delete succeeded, else 0
int32_t ExportEntryFiles(HWND dialog, DBaseInfo& info, int32_t p);    // 2 refused, else the copies made
int32_t RenameEntryFiles(HWND dialog, DBaseInfo& info, int32_t p);    // 1 done, 2 refused or cancelled
// Copies the group of the file at source into the current folder: the files copied.
int32_t CopyFilesIntoFolder(HWND dialog, DBaseInfo& info, const char* source);
// Copies the group of the entry at fullPath into folder (with its separator): the files copied;
// failed counts the files and folders that could not be copied.
int32_t BackupEntryFiles(HWND dialog, DBaseInfo& info, const char* fullPath, const char* folder, int32_t* failed);

// The rename dialog's rule: at most 32 characters, each of * + , . / : ; < = > ? [ \ ] |
// becoming a space (double-byte characters are kept whole).
std::string CleanNewName(const char* text);

}  // namespace archivist
