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

}  // namespace plat
