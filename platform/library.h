// Loading a library by name and resolving its exports.
#pragma once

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

}  // namespace plat
