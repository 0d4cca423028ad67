#include "binding.h"

#include <string>

#include "platform/library.h"

namespace archivist {

namespace {

// The recording reader interface that every loadable reader exports under its own prefix.
const char* const kRecordFileApi[] = {
    "GetVersion", "GetErrorInfo", "OpenFile",  "CloseFile", "GetFileHandle",
    "GetInfo",    "SetInfo",      "SetWaveInfo", "GetWaveInfo", "GetWaveText",
    "GetChInfo",  "GetChText",    "CreateReadFrameBuf", "ReadFrameWave", "GetFrameWave",
};
constexpr int kRecordFileApiCount = sizeof kRecordFileApi / sizeof kRecordFileApi[0];
constexpr int kMaxEntries = 17;

const char* const kNativeNames[] = {
    "SIGSTOREGetSupportType", "SIGSTOREGetErrorInfo",  "SIGSTOREOpenBioFile",   "SIGSTORECloseBioFile",
    "SIGSTOREGetFileHandle",  "SIGSTOREGetInfo",       "SIGSTORESetInfo",       "SIGSTOREGetTextIDBuffer",
    "PSGFILESetWaveInfo",     "PSGFILEGetWaveInfo",    "PSGFILEGetWaveText",    "PSGFILEReadTextInfo",
    "PSGFILEReadRecordInfo",  "PSGFILEReadFrameInfo",  "SIGSTOREOpenBioFileEx",
};
enum NativeEntry {
  kNGetSupportType, kNGetErrorInfo, kNOpenBioFile, kNCloseBioFile, kNGetFileHandle, kNGetInfo, kNSetInfo,
  kNGetTextIDBuffer, kNSetWaveInfo, kNGetWaveInfo, kNGetWaveText, kNReadTextInfo, kNReadRecordInfo,
  kNReadFrameInfo, kNOpenBioFileEx,
};
// Slots of the recording reader interface, in the order of kRecordFileApi.
enum ApiEntry { kAGetVersion, kAGetErrorInfo, kAOpenFile, kACloseFile, kAGetFileHandle, kAGetInfo,
                kASetInfo, kASetWaveInfo, kAGetWaveInfo, kAGetWaveText };

const char* const kKappaExtra[] = {"GetMontChInfo", "GetMontChText"};
const char* const kFerroExtra[] = {"GetFrameWaveEx"};

// One reader library: the files tried, the names resolved and, while bound, its entry points.
struct Reader {
  const char* files[3];
  // The native library's names are its own; the others are prefix + the reader interface + extras.
  const char* prefix;
  const char* const* extra;
  int extraCount;
  // A strict library is bound only with every entry point; the native one binds with any.
  bool strict;
  void* module;
  void* slots[kMaxEntries];
};

Reader g_native = {{"SIGSTOREY.dll", "SIGSTOREX.dll", "SIGSTORE.dll"}, nullptr, nullptr, 0, false, nullptr, {}};
Reader g_exchanger = {{"EXCHANGER.dll"}, "EXCHANGER", nullptr, 0, true, nullptr, {}};
Reader g_kappa = {{"KAPPAFMT.dll"}, "KAPPAFMT", kKappaExtra, 2, true, nullptr, {}};
Reader g_ferro = {{"FERROFMT.dll"}, "FERROFMT", kFerroExtra, 1, true, nullptr, {}};

const LibraryLoader* g_loader = &plat::kPlatformLibraryLoader;

std::string EntryName(const Reader& r, int i) {
  if (!r.prefix) return kNativeNames[i];
  if (i < kRecordFileApiCount) return std::string(r.prefix) + kRecordFileApi[i];
  return std::string(r.prefix) + r.extra[i - kRecordFileApiCount];
}

int EntryCount(const Reader& r) { return r.prefix ? kRecordFileApiCount + r.extraCount : kRecordFileApiCount; }

void ClearSlots(Reader& r) {
  for (auto& s : r.slots) s = nullptr;
}

int32_t Unbind(Reader& r) {
  if (!r.module) return 0;
  if (!g_loader->release(r.module)) return 0;
  r.module = nullptr;
  ClearSlots(r);
  return 1;
}

// Frees a library that a bind will not keep; the handle is cleared whatever the system answers.
void Drop(Reader& r) {
  g_loader->release(r.module);
  r.module = nullptr;
  ClearSlots(r);
}

int32_t Bind(Reader& r, int16_t mode) {
  if (r.module) return kBindAlreadyLoaded;
  for (const char* file : r.files) {
    if (file && (r.module = g_loader->load(file)) != nullptr) break;
  }
  if (!r.module) return kBindNoFile;
  if (mode != 0) {
    Drop(r);
    return kBindPresent;
  }
  ClearSlots(r);
  for (int i = 0; i < EntryCount(r); ++i) {
    r.slots[i] = g_loader->resolve(r.module, EntryName(r, i).c_str());
    if (!r.slots[i] && r.strict) {
      Drop(r);
      return i + 1;
    }
  }
  return kBindDone;
}

// An entry point is called only while its library is bound.
template <typename Fn>
Fn EntryOf(const Reader& r, int slot) {
  return r.module ? reinterpret_cast<Fn>(r.slots[slot]) : nullptr;
}

}  // namespace

void SetLibraryLoader(const LibraryLoader* loader) { g_loader = loader ? loader : &plat::kPlatformLibraryLoader; }

int32_t BindSIGSTOREReader(int16_t mode) { return Bind(g_native, mode); }
int32_t BindEXCHANGERReader(int16_t mode) { return Bind(g_exchanger, mode); }
int32_t BindKAPPAFMTReader(int16_t mode) { return Bind(g_kappa, mode); }
int32_t BindFERROFMTReader(int16_t mode) { return Bind(g_ferro, mode); }
int32_t UnbindSIGSTOREReader() { return Unbind(g_native); }
int32_t UnbindEXCHANGERReader() { return Unbind(g_exchanger); }
int32_t UnbindKAPPAFMTReader() { return Unbind(g_kappa); }
int32_t UnbindFERROFMTReader() { return Unbind(g_ferro); }

void BindAllReaders() {
  BindSIGSTOREReader(0);
  BindEXCHANGERReader(0);
  BindKAPPAFMTReader(0);
  BindFERROFMTReader(0);
}

void UnbindAllReaders() {
  UnbindSIGSTOREReader();
  UnbindEXCHANGERReader();
  UnbindKAPPAFMTReader();
  UnbindFERROFMTReader();
}

// Section, item, index and id arguments travel as unsigned 16-bit values.
static int32_t U16(int16_t v) { return static_cast<uint16_t>(v); }

BioFile NativeOpenBioFile(const char* path, int32_t mode, int32_t frames) {
  auto fn = EntryOf<void*(WINAPI*)(const char*, int32_t, int32_t)>(g_native, kNOpenBioFile);
  return fn ? fn(path, mode, frames) : nullptr;
}
BioFile NativeOpenBioFileEx(const char* path, int16_t kind, int32_t mode, int32_t frames) {
  auto fn = EntryOf<void*(WINAPI*)(const char*, int32_t, int32_t, int32_t)>(g_native, kNOpenBioFileEx);
  return fn ? fn(path, U16(kind), mode, frames) : nullptr;
}
BioFile NativeCloseBioFile(BioFile file) {
  auto fn = EntryOf<void*(WINAPI*)(void*)>(g_native, kNCloseBioFile);
  return fn ? fn(file) : nullptr;
}
int32_t NativeGetInfo(BioFile file, int16_t item) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t)>(g_native, kNGetInfo);
  return fn ? fn(file, U16(item)) : 0;
}
int32_t NativeGetTextIDBuffer(BioFile file, TextBuffer buffer, int16_t textId, char* out) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, void*, int32_t, char*)>(g_native, kNGetTextIDBuffer);
  return fn ? fn(file, buffer, U16(textId), out) : 0;
}
int32_t NativeGetWaveInfo(BioFile file, int16_t section, int16_t item) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t, int32_t)>(g_native, kNGetWaveInfo);
  return fn ? fn(file, U16(section), U16(item)) : 0;
}
int32_t NativeGetWaveText(BioFile file, int16_t section, int16_t item, char* out) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t, int32_t, char*)>(g_native, kNGetWaveText);
  return fn ? fn(file, U16(section), U16(item), out) : 0;
}
int32_t NativeReadTextInfo(BioFile file, TextBuffer buffer, int16_t section, int16_t blockId) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, void*, int32_t, int32_t)>(g_native, kNReadTextInfo);
  return fn ? fn(file, buffer, U16(section), U16(blockId)) : 0;
}
int32_t NativeReadRecordInfo(BioFile file, int16_t section) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t)>(g_native, kNReadRecordInfo);
  return fn ? fn(file, U16(section)) : 0;
}
int32_t NativeReadFrameInfo(BioFile file, int16_t section) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t)>(g_native, kNReadFrameInfo);
  return fn ? fn(file, U16(section)) : 0;
}

namespace {

int16_t ApiGetVersion(const Reader& r) {
  auto fn = EntryOf<int32_t(WINAPI*)()>(r, kAGetVersion);
  return fn ? static_cast<int16_t>(fn()) : 0;
}
RecordFile ApiOpenFile(const Reader& r, const char* path, int32_t mode, int32_t frames) {
  auto fn = EntryOf<void*(WINAPI*)(const char*, int32_t, int32_t)>(r, kAOpenFile);
  return fn ? fn(path, mode, frames) : nullptr;
}
RecordFile ApiCloseFile(const Reader& r, RecordFile file) {
  auto fn = EntryOf<void*(WINAPI*)(void*)>(r, kACloseFile);
  return fn ? fn(file) : nullptr;
}
int32_t ApiGetWaveInfo(const Reader& r, RecordFile file, int16_t section, int16_t item, int16_t index) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t, int32_t, int32_t)>(r, kAGetWaveInfo);
  return fn ? fn(file, U16(section), U16(item), U16(index)) : 0;
}

}  // namespace

int16_t EdfGetVersion() { return ApiGetVersion(g_exchanger); }
RecordFile EdfOpenFile(const char* path, int32_t mode, int32_t frames) { return ApiOpenFile(g_exchanger, path, mode, frames); }
RecordFile EdfCloseFile(RecordFile file) { return ApiCloseFile(g_exchanger, file); }
int32_t EdfGetWaveInfo(RecordFile file, int16_t section, int16_t item, int16_t index) {
  return ApiGetWaveInfo(g_exchanger, file, section, item, index);
}

int16_t KappaGetVersion() { return ApiGetVersion(g_kappa); }
RecordFile KappaOpenFile(const char* path, int32_t mode, int32_t frames) { return ApiOpenFile(g_kappa, path, mode, frames); }
RecordFile KappaCloseFile(RecordFile file) { return ApiCloseFile(g_kappa, file); }
int32_t KappaGetWaveInfo(RecordFile file, int16_t section, int16_t item, int16_t index) {
  return ApiGetWaveInfo(g_kappa, file, section, item, index);
}
int32_t KappaGetWaveText(RecordFile file, int16_t section, int16_t item, int16_t index, char* out) {
  auto fn = EntryOf<int32_t(WINAPI*)(void*, int32_t, int32_t, int32_t, char*)>(g_kappa, kAGetWaveText);
  return fn ? fn(file, U16(section), U16(item), U16(index), out) : 0;
}

int16_t FerroGetVersion() { return ApiGetVersion(g_ferro); }

}  // namespace archivist
