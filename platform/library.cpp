#include "platform/library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace plat {

#ifdef _WIN32
LibraryHandle LoadLibraryByName(const char* name) {
  if (!name || !name[0]) return nullptr;
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE h = LoadLibraryA(name);
  SetErrorMode(old);
  return h;
}
void FreeLibraryHandle(LibraryHandle lib) {
  if (lib) FreeLibrary(static_cast<HMODULE>(lib));
}
void* ResolveExport(LibraryHandle lib, const char* name) {
  if (!lib || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
}
void* ResolveOrdinal(LibraryHandle lib, unsigned ordinal) {
  if (!lib || ordinal == 0 || ordinal > 0xFFFF) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), MAKEINTRESOURCEA(ordinal)));
}
#else
LibraryHandle LoadLibraryByName(const char* name) {
  if (!name || !name[0]) return nullptr;
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}
void FreeLibraryHandle(LibraryHandle lib) {
  if (lib) dlclose(lib);
}
void* ResolveExport(LibraryHandle lib, const char* name) {
  if (!lib || !name) return nullptr;
  return dlsym(lib, name);
}
void* ResolveOrdinal(LibraryHandle, unsigned) { return nullptr; }
#endif

const LibraryLoader kPlatformLibraryLoader = {
    LoadLibraryByName,
    [](LibraryHandle lib) {
      FreeLibraryHandle(lib);
      return true;
    },
    ResolveExport,
};

}  // namespace plat
