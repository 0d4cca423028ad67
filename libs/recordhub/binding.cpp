#include "binding.h"

#include <utility>

#include "platform/file.h"
#include "platform/library.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace recordhub {

const char* const kEdfEntryNames[kEdfEntries] = {
    "EXCHANGERGetVersion",  "EXCHANGERGetErrorInfo",       "EXCHANGEROpenFile",      "EXCHANGERCloseFile",
    "EXCHANGERGetFileHandle", "EXCHANGERGetInfo",          "EXCHANGERSetInfo",       "EXCHANGERGetWaveInfo",
    "EXCHANGERGetWaveText", "EXCHANGERGetChInfo",          "EXCHANGERGetChText",     "EXCHANGERCreateReadFrameBuf",
    "EXCHANGERReadFrameWave", "EXCHANGERGetFrameWave",
};

namespace {

enum Entry {
  kGetVersion, kGetErrorInfo, kOpenFile, kCloseFile, kGetFileHandle, kGetInfo, kSetInfo,
  kGetWaveInfo, kGetWaveText, kGetChInfo, kGetChText, kCreateReadFrameBuf, kReadFrameWave, kGetFrameWave,
};

const LibraryLoader* g_loader = &plat::kPlatformLibraryLoader;
void* g_module = nullptr;
void* g_entries[kEdfEntries] = {};

// An entry is called only while the module is bound; pointers resolved before a failed
// resolution are never used.
template <typename Fn>
Fn EntryOf(Entry e) {
  return g_module ? reinterpret_cast<Fn>(g_entries[e]) : nullptr;
}

}  // namespace

const LibraryLoader* PlatformLoader() { return &plat::kPlatformLibraryLoader; }

void SetLibraryLoader(const LibraryLoader* loader) { g_loader = loader ? loader : &plat::kPlatformLibraryLoader; }

bool EdfBound() { return g_module != nullptr; }

int32_t ResolveEDFEntries() {
  for (auto& e : g_entries) e = nullptr;
  if (!g_module) return 1;
  for (int i = 0; i < kEdfEntries; ++i) {
    g_entries[i] = g_loader->resolve(g_module, kEdfEntryNames[i]);
    if (!g_entries[i]) return i + 1;
  }
  return 0;
}

int32_t UnbindEDFLibrary() {
  if (!g_module) return 0;
  bool freed = g_loader->release(g_module);
  g_module = nullptr;
  for (auto& e : g_entries) e = nullptr;
  return freed ? 1 : 0;
}

int32_t BindEDFLibrary(int32_t flag) {
  if (g_module) return -1;
  void* lib = g_loader->load("EXCHANGER.dll");
  if (!lib) return -2;
  g_module = lib;
  if (flag != 0) {
    UnbindEDFLibrary();
    return -3;
  }
  int32_t missing = ResolveEDFEntries();
  if (missing != 0) UnbindEDFLibrary();
  return missing;
}

int32_t CheckEDFFileType(const char* path) {
  // An exact test of the one path given: a name from outside is never used as a search pattern.
  if (!path) return -1;
  uint32_t attributes = plat::FileAttributes(path);
  if (attributes == 0) return -1;
#ifdef _WIN32
  if (attributes & 0x10) return -1;  // FILE_ATTRIBUTE_DIRECTORY
#else
  if (!S_ISREG(attributes)) return -1;
#endif
  plat::File file;
  if (!file.Open(path, plat::OpenMode::Read)) return -1;
  int64_t size = file.Size();
  if (size < 0 || (static_cast<uint64_t>(size) >> 32) != 0) return -1;
  size_t length = 0;
  while (path[length]) ++length;
  if (length <= 1) return -1;
  const char* extension = path;
  for (size_t i = length - 1; i >= 1; --i) {
    if (path[i] == '.') {
      extension = path + i;
      break;
    }
  }
  for (const char* known : {".edf", ".EDF", ".rec", ".REC"}) {
    const char* a = extension;
    const char* b = known;
    while (*a && *a == *b) ++a, ++b;
    if (*a == 0 && *b == 0) return 1;
  }
  return 0;
}

// Section, item, index and signal arguments travel as unsigned 16-bit values.
static int32_t U16(int32_t v) { return static_cast<uint16_t>(v); }

// Calls entry e of the bound library as Fn; without the library, the zero of its result.
template <typename Fn, typename... A>
auto CallEntry(Entry e, A... args) -> decltype(std::declval<Fn>()(args...)) {
  auto fn = EntryOf<Fn>(e);
  return fn ? fn(args...) : decltype(fn(args...)){};
}

int16_t CallEdfGetVersion() { return static_cast<int16_t>(CallEntry<int32_t(WINAPI*)()>(kGetVersion)); }

RecordFile CallEdfOpenFile(const char* path, int32_t mode, int32_t frames) {
  return CallEntry<void*(WINAPI*)(const char*, int32_t, int32_t)>(kOpenFile, path, mode, frames);
}

RecordFile CallEdfCloseFile(RecordFile file) { return CallEntry<void*(WINAPI*)(void*)>(kCloseFile, file); }

int32_t CallEdfGetInfo(RecordFile file, int32_t item) {
  return CallEntry<int32_t(WINAPI*)(void*, int32_t)>(kGetInfo, file, U16(item));
}

using InfoCall = int32_t(WINAPI*)(void*, int32_t, int32_t, int32_t);
using TextCall = int32_t(WINAPI*)(void*, int32_t, int32_t, int32_t, char*);
using FrameCall = int32_t(WINAPI*)(void*, int32_t, int32_t);

int32_t CallEdfGetWaveInfo(RecordFile file, int32_t section, int32_t item, int32_t index) {
  return CallEntry<InfoCall>(kGetWaveInfo, file, U16(section), U16(item), U16(index));
}

int16_t CallEdfGetWaveText(RecordFile file, int32_t section, int32_t item, int32_t index, char* buffer) {
  return static_cast<int16_t>(CallEntry<TextCall>(kGetWaveText, file, U16(section), U16(item), U16(index), buffer));
}

int32_t CallEdfGetChInfo(RecordFile file, int32_t section, int32_t item, int32_t signal) {
  return CallEntry<InfoCall>(kGetChInfo, file, U16(section), U16(item), U16(signal));
}

int16_t CallEdfGetChText(RecordFile file, int32_t section, int32_t item, int32_t signal, char* buffer) {
  return static_cast<int16_t>(CallEntry<TextCall>(kGetChText, file, U16(section), U16(item), U16(signal), buffer));
}

int32_t CallEdfCreateReadFrameBuf(RecordFile file, int32_t section, int32_t windowSeconds) {
  return CallEntry<FrameCall>(kCreateReadFrameBuf, file, U16(section), windowSeconds);
}

int32_t CallEdfReadFrameWave(RecordFile file, int32_t section, int32_t positionSeconds) {
  return CallEntry<FrameCall>(kReadFrameWave, file, U16(section), positionSeconds);
}

int32_t CallEdfGetFrameWave(RecordFile file, int32_t section, int32_t signal, int16_t* out) {
  return CallEntry<int32_t(WINAPI*)(void*, int32_t, int32_t, int16_t*)>(kGetFrameWave, file, U16(section), U16(signal), out);
}

}  // namespace recordhub
