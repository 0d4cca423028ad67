// What the folder pickers share with the settings and the window: the current-year rule and
// the list-folder menu's folders, as plain functions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbase.h"

namespace archivist {

// The local year of t (seconds since 1970, unsigned 32 bits), correct after 2037: times from
// 2038 on are moved back by whole 28-year cycles (and the century steps of 2100 and 2101)
// into the range that the C library converts, and the years are added back.
int32_t LocalYearAt(uint32_t t);
// LocalYearAt of the current time.
int32_t CurrentLocalYear();

// One drive (or root folder) that the list-folder menu searches, with its drive kind.
struct ListRoot {
  std::string root;  // with its separator: "C:\"
  int kind;
};
// A menu row: a folder offered as command 1300 + its number, or a separator (empty folder).
struct ListFolderRow {
  std::string folder;
};
// For each root of kind 1: a separator before it when something was offered already, then
// root + "PSGF" + each year from 2000 to year that exists, with its separator; at most 160.
std::vector<ListFolderRow> ListFolderRows(const std::vector<ListRoot>& roots, int32_t year,
                                          bool (*exists)(const std::string& folder));
// The roots of the instance: its settings' list (";"-separated) or the drives A: to Z:, each
// with the kind of its drive letter.
std::vector<ListRoot> ListRoots(const DBaseInfo& info);

constexpr int32_t kListFolderCommand = 1300;

}  // namespace archivist
