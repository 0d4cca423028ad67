#include "linked_readers.h"

#include <cstring>
#include <string>

#include "binding.h"
#include "exchanger.h"
#include "sigstore.h"

namespace archivist_test {

namespace {

struct Named {
  const char* name;
  void* entry;
};
#define E(f) {#f, reinterpret_cast<void*>(f)}
const Named kEntries[] = {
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

int g_native, g_edf;
bool g_withEdf = true;

const archivist::LibraryLoader kLinked = {
    [](const char* name) -> void* {
      if (!std::strcmp(name, "SIGSTORE.dll")) return &g_native;
      if (g_withEdf && !std::strcmp(name, "EXCHANGER.dll")) return &g_edf;
      return nullptr;
    },
    [](void*) { return true; },
    [](void*, const char* name) -> void* {
      for (const Named& n : kEntries)
        if (!std::strcmp(n.name, name)) return n.entry;
      return nullptr;
    },
};

}  // namespace

void BindLinkedReaders(bool edf) {
  g_withEdf = edf;
  archivist::SetLibraryLoader(&kLinked);
  archivist::BindAllReaders();
}

void UnbindLinkedReaders() {
  archivist::UnbindAllReaders();
  archivist::SetLibraryLoader(nullptr);
}

}  // namespace archivist_test
