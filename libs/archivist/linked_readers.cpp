#include "linked_readers.h"

#include <cstring>
#include <string>

#include "binding.h"
#include "platform/library.h"
#include "exchanger.h"
#include "sigstore.h"

namespace archivist_test {

namespace {

#define E(f) PLAT_LINKED_ENTRY(f)
const plat::LinkedEntry kEntries[] = {
    E(SIGSTOREGetSupportType), E(SIGSTOREGetErrorInfo), E(SIGSTOREOpenBioFile), E(SIGSTORECloseBioFile),
    E(SIGSTOREGetFileHandle), E(SIGSTOREGetInfo), E(SIGSTORESetInfo), E(SIGSTOREGetTextIDBuffer),
    E(PSGFILESetWaveInfo), E(PSGFILEGetWaveInfo), E(PSGFILEGetWaveText), E(PSGFILEReadTextInfo),
    E(PSGFILEReadRecordInfo), E(PSGFILEReadFrameInfo), E(SIGSTOREOpenBioFileEx),
    E(EXCHANGERGetVersion), E(EXCHANGERGetErrorInfo), E(EXCHANGEROpenFile), E(EXCHANGERCloseFile),
    E(EXCHANGERGetFileHandle), E(EXCHANGERGetInfo), E(EXCHANGERSetInfo), E(EXCHANGERSetWaveInfo),
    E(EXCHANGERGetWaveInfo), E(EXCHANGERGetWaveText), E(EXCHANGERGetChInfo), E(EXCHANGERGetChText),
    E(EXCHANGERCreateReadFrameBuf), E(EXCHANGERReadFrameWave), E(EXCHANGERGetFrameWave),
};
#undef E

// Only the addresses matter, as distinct non-null handles; the values are not used.
int g_native, g_edf;
bool g_withEdf = true;

// Releasing has nothing to do and reports success. The lookup ignores the handle, because one
// table serves both libraries.
const archivist::LibraryLoader kLinked = {
    [](const char* name) -> void* {
      if (!std::strcmp(name, "SIGSTORE.dll")) return &g_native;
      if (g_withEdf && !std::strcmp(name, "EXCHANGER.dll")) return &g_edf;
      return nullptr;
    },
    [](void*) { return true; },
    [](void*, const char* name) { return plat::FindLinkedEntry(kEntries, name); },
};

}  // namespace

void BindLinkedReaders(bool edf) {
  // Set before binding, because the loader consults it when asked for EXCHANGER.dll.
  g_withEdf = edf;
  archivist::SetLibraryLoader(&kLinked);
  archivist::BindAllReaders();
}

void UnbindLinkedReaders() {
  // The readers are unbound while the loader they were bound through is still installed.
  archivist::UnbindAllReaders();
  archivist::SetLibraryLoader(nullptr);
}

}  // namespace archivist_test
