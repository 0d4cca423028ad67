// The items of one folder, as the scan and the file operations see them.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace archivist {

struct FolderItem {
  std::string name;  // the item's own name, without its folder
  bool folder;
};

// Every file and folder of folder (which ends in its separator), without "." and "..", in
// case-insensitive name order. Directories list their items in an order of their own (Wine
// gives the host's), so the list is sorted to make ties in the scan come out the same
// everywhere. Empty when the folder cannot be read.
std::vector<FolderItem> ListFolder(const char* folder);

// The system's separator ("\\" under Windows, "/" natively).
std::string FolderSeparator();
// A code page 932 path as the file system library takes it.
std::filesystem::path NativePath(const std::string& path);

// True when name ends in "." + ext (ASCII letters compared without case), as "*.EXT" matches.
bool MatchesExtension(const std::string& name, const char* ext);

// The name cut at its last "." searched from the end down to the second character:
// "A.B.DAT" gives "A.B", ".DAT" stays ".DAT"; a name without "." is its own base.
std::string BaseName(const std::string& name);

}  // namespace archivist
