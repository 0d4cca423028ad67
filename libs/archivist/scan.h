// The folder scan: the list entries of a data folder's recordings, newest first.
#pragma once
#include <cstdint>

#include "dbase.h"

namespace archivist {

// Minutes from 1 January 1900 on a calendar of 31-day months and 377-day years, in 32 bits
// (a start before 1900 wraps to a very large key).
uint32_t SortKey(const int16_t start[6]);

// A frame length in seconds as milliseconds, held to the 32-bit range (a damaged header's
// length must not overflow).
int32_t FrameMilliseconds(int64_t seconds);

// Rebuilds the entry and order blocks from folder (ending in its separator) and answers
// DBI_LISTCOUNT; clears the selection and DBI_AUTOSCAN.
int32_t ScanDataFolder(DBaseInfo& info, const char* folder);

// Each fills entry (whose name is empty) from one file; 1 filled, 0 skipped.
int ReadNativeFileEntry(DBaseEntry& entry, const char* path, const char* found, const char* ext);
int ReadHdrFileEntry(DBaseEntry& entry, const char* path, const char* found, const char* ext);
int ReadEdfFileEntry(DBaseEntry& entry, const char* path, const char* found, const char* ext);
int ReadEegFileEntry(DBaseEntry& entry, const char* path, const char* found, const char* ext);

// Fills the order block: the entries by falling key, ties in entry order; keys of 0 are left out.
void SortListEntries(DBaseInfo& info);

// The entry's full path (current data folder + name + "." + extension) into out; false when
// it would not fit 259 bytes.
bool EntryPath(const DBaseInfo& info, const DBaseEntry& entry, char (&out)[kTextSize]);
// True when the entry is the recording named by DBT_SELECTED or DBT_ITEM11 (the viewer's).
bool EntryInUse(const DBaseInfo& info, const DBaseEntry& entry);

}  // namespace archivist
