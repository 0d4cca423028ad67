/*
 * Works out local years past 2037 and lists the year-named folders found under a set of roots.
 * ListRoots supplies the roots with their drive kinds, and ListFolderRows turns them into menu
 * rows up to a given year, asking the exists callback about each candidate folder.
 */
#include "pickers.h"

#include <cstdio>
#include <ctime>

#include "fileops.h"
#include "folder.h"
#include "platform/mbcs.h"

namespace archivist {

int32_t LocalYearAt(uint32_t t) {
  int32_t added = 0;
  if (t >= 4133980800u) {  // 2101
    t -= 1262217600u;
    added = 40;
  }
  if (t >= 4102444800u) {  // 2100
    t -= 189302400u;
    added += 6;
  }
  if (t >= 2145916800u) {  // 2038
    // 883612800 seconds are 28 years with 7 leap days. Counting the cycles from 1262304000, the
    // start of 2010, leaves t between 2010 and 2037.
    uint32_t n = (t - 1262304000u) / 883612800u;
    t -= n * 883612800u;
    added += static_cast<int32_t>(28 * n);
  }
  std::time_t when = static_cast<std::time_t>(t);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &when) != 0) return 0;
#else
  if (!localtime_r(&when, &local)) return 0;
#endif
  return local.tm_year + 1900 + added;
}

int32_t CurrentLocalYear() { return LocalYearAt(static_cast<uint32_t>(std::time(nullptr))); }

std::vector<ListFolderRow> ListFolderRows(const std::vector<ListRoot>& roots, int32_t year,
                                          bool (*exists)(const std::string&)) {
  std::vector<ListFolderRow> rows;
  // Counts folders over all roots but not separators, so the limit holds for the menu as a whole.
  int offered = 0;
  for (const ListRoot& r : roots) {
    if (r.kind != 1) continue;
    if (offered > 0) rows.push_back({""});
    for (int32_t y = 2000; y <= year && offered < kListFolderNames; ++y) {
      char folder[kTextSize];
      std::snprintf(folder, sizeof folder, "%sPSGF%04i", r.root.c_str(), static_cast<int>(y));
      if (!exists(folder)) continue;
      rows.push_back({std::string(folder) + FolderSeparator()});
      ++offered;
    }
  }
  return rows;
}

std::vector<ListRoot> ListRoots(const DBaseInfo& info) {
  std::vector<ListRoot> roots;
  const Shell& sh = CurrentShell();
  if (info.driveRoots[0]) {
    std::string all = info.driveRoots;
    size_t start = 0;
    while (start <= all.size()) {
      size_t stop = all.find(';', start);
      if (stop == std::string::npos) stop = all.size();
      std::string root = all.substr(start, stop - start);
      if (!root.empty()) {
        const char* sep = plat::LastPathSeparator(root.c_str());
        // A root that does not end in a separator gets one, because ListFolderRows appends the
        // folder name directly.
        if (!sep || sep[1] != 0) root += FolderSeparator();
        roots.push_back({root, sh.driveKind(root[0])});
      }
      start = stop + 1;
    }
    return roots;
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    roots.push_back({std::string(1, letter) + ":\\", sh.driveKind(letter)});
  return roots;
}

}  // namespace archivist
