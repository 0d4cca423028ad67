// The Win32 shell behind the file operations: SHFileOperationA with name lists sized to what
// they carry, CopyFileA for plain copies, the drive kinds and the rename dialog.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "fileops.h"
#include "window_parts.h"

namespace archivist {

// The rename entry of the kWin32 table below forwards to this function.
int ShowRenameDialog(HWND dialog, const DBaseInfo& info, char* name);

namespace {

// A shell name list: each name ended by a zero, the list by a second one.
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  // append returns the list itself, so push_back ends that same string: {"A", "BC"} becomes A 0 B
  // C 0 0.
  for (const std::string& n : names) list.append(n).push_back('\0');
  list.push_back('\0');
  return list;
}

bool Operation(HWND owner, UINT func, const std::vector<std::string>& from, const std::string* to, FILEOP_FLAGS flags,
               const char* title) {
  // op keeps bare pointers into these two lists, so both must live until SHFileOperationA returns.
  std::string fromList = NameList(from), toList = to ? NameList({*to}) : std::string();
  SHFILEOPSTRUCTA op{};
  op.hwnd = owner;
  op.wFunc = func;
  op.pFrom = fromList.c_str();
  op.pTo = to ? toList.c_str() : nullptr;
  op.fFlags = flags;
  op.lpszProgressTitle = title;
  // A user's cancel can come back with a zero result, so the abort flag is checked as well.
  return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted;
}

// The entries are filled by position, so their order must follow the fields of Shell.
const Shell kWin32 = {
    [](const std::vector<std::string>& paths) {
      return Operation(nullptr, FO_DELETE, paths, nullptr, FOF_ALLOWUNDO | FOF_NOERRORUI, nullptr);
    },
    [](HWND owner, const std::string& from, const std::string& to, const char* title, bool progress) {
      // The shell uses the title only with FOF_SIMPLEPROGRESS; without progress its error boxes
      // are turned off instead.
      FILEOP_FLAGS flags = FOF_NOCONFIRMMKDIR | (progress ? FOF_SIMPLEPROGRESS : FOF_NOERRORUI);
      return Operation(owner, FO_COPY, {from}, &to, flags, title);
    },
    [](HWND owner, const std::string& from, const std::string& to) {
      return Operation(owner, FO_RENAME, {from}, &to, FOF_NOERRORUI, nullptr);
    },
    [](const std::string& from, const std::string& to, bool replace) {
      // CopyFileA's last argument means "fail if the target exists", hence the inversion of
      // replace.
      return CopyFileA(from.c_str(), to.c_str(), replace ? FALSE : TRUE) != FALSE;
    },
    [](const std::string& path) {
      // The result is ignored because an existing folder also makes this call fail. The attributes
      // decide: a plain file of that name or a missing parent folder gives false.
      CreateDirectoryA(path.c_str(), nullptr);
      DWORD a = GetFileAttributesA(path.c_str());
      return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    },
    [](char letter) {
      char root[4] = {letter, ':', '\\', 0};
      switch (GetDriveTypeA(root)) {
        case DRIVE_FIXED: return 1;
        case DRIVE_REMOVABLE: return 2;
        case DRIVE_REMOTE: return 3;
        case DRIVE_CDROM: return 4;
        case DRIVE_RAMDISK: return 5;
        default: return 0;
      }
    },
    [](int ms) { Sleep(static_cast<DWORD>(ms)); },
    [](HWND dialog, const DBaseInfo& info, char* name) { return ShowRenameDialog(dialog, info, name); },
};

}  // namespace

void InstallWin32Shell() { SetDefaultShell(&kWin32); }

}  // namespace archivist
