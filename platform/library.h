// Loading a library by name and resolving its exports.
#pragma once
#include <cstddef>
#include <cstring>

namespace plat {

using LibraryHandle = void*;

// Loads a library by its file name ("EXCHANGER.dll"); nullptr when it cannot be loaded.
LibraryHandle LoadLibraryByName(const char* name);
void FreeLibraryHandle(LibraryHandle lib);
void* ResolveExport(LibraryHandle lib, const char* name);
// Windows only: resolves an export by its ordinal; natively always nullptr.
void* ResolveOrdinal(LibraryHandle lib, unsigned ordinal);

// Loading by name as a library's replaceable seam: the platform's own, or a test's.
struct LibraryLoader {
  LibraryHandle (*load)(const char* name);
  bool (*release)(LibraryHandle lib);  // false when the system refuses to free it
  void* (*resolve)(LibraryHandle lib, const char* name);
};
// The platform's: LoadLibraryByName, FreeLibraryHandle (answering true), ResolveExport.
extern const LibraryLoader kPlatformLibraryLoader;

// A reader's core linked into a program (natively there is no DLL to load) is bound through
// the same loader as its DLL: its exports by name, which the loader's resolve looks up.
struct LinkedEntry {
  const char* name;
  void* entry;
};
#define PLAT_LINKED_ENTRY(f) {#f, reinterpret_cast<void*>(f)}
// The entry named `name`, nullptr when the table has none.
template <size_t N>
void* FindLinkedEntry(const LinkedEntry (&entries)[N], const char* name) {
  for (const LinkedEntry& e : entries)
    if (std::strcmp(e.name, name) == 0) return e.entry;
  return nullptr;
}

}  // namespace plat
