/*
 * Reads a folder through the Windows or the POSIX calls and brings both to the same sorted list of
 * items. The other functions build paths and take names apart by their extension, working on byte
 * strings.
 */
#include "folder.h"

#include <algorithm>
#include <cstring>

#include "platform/mbcs.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace archivist {

std::vector<FolderItem> ListFolder(const char* folder) {
  std::vector<FolderItem> items;
  if (!folder) return items;
#ifdef _WIN32
  // Without the trailing separator the pattern would match siblings: "C:\Data" would become
  // "C:\Data*" instead of "C:\Data\*".
  std::string pattern = std::string(folder) + "*";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern.c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return items;
  do {
    if (std::strcmp(fd.cFileName, ".") && std::strcmp(fd.cFileName, ".."))
      items.push_back({fd.cFileName, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find, &fd));
  FindClose(find);
#else
  DIR* dir = opendir(folder);
  if (!dir) return items;
  while (dirent* d = readdir(dir)) {
    if (!std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, "..")) continue;
    struct stat st{};
    std::string path = std::string(folder) + d->d_name;
    // stat follows symbolic links, so a link to a folder counts as a folder. An item whose stat
    // fails is still listed, as a file.
    bool isFolder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    items.push_back({d->d_name, isFolder});
  }
  closedir(dir);
#endif
  // Names that differ only in case are ordered by their bytes, so "A.DAT" comes before "a.dat"
  // whatever order the system listed them in.
  std::stable_sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
    int c = plat::CompareNoCase932(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return items;
}

std::string FolderSeparator() {
#ifdef _WIN32
  return "\\";
#else
  return "/";
#endif
}

std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
  // Passing -1 makes the count include the terminating null: "A.DAT" gives 6, and the resize below
  // brings the string back to 5.
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, w.data(), n);
  w.resize(static_cast<size_t>(n - 1));
  return std::filesystem::path(w);
#else
  return std::filesystem::path(path);
#endif
}

bool MatchesExtension(const std::string& name, const char* ext) {
  size_t n = std::strlen(ext);
  // The size check keeps the index in range. With "DAT", the shortest match is ".DAT" itself,
  // whose dot is at index 0.
  if (name.size() < n + 1 || name[name.size() - n - 1] != '.') return false;
  // Only ASCII letters follow a '.', which no double-byte character contains.
  return plat::CompareNoCase932(name.c_str() + name.size() - n, ext) == 0;
}

std::string BaseName(const std::string& name) {
  // A '.' is never a trail byte, so a byte search finds only whole characters.
  for (size_t i = name.size(); i-- > 1;)
    if (name[i] == '.') return name.substr(0, i);
  return name;
}

}  // namespace archivist
