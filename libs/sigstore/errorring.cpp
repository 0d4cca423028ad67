// The error ring: the eight newest error ids of the library, popped newest first.
#include "biofile.h"
#include "platform/errorring.h"

namespace sigstore {

namespace {
plat::ErrorRing g_ring;
}  // namespace

void PushFileError(uint16_t id) { g_ring.Push(id); }
uint16_t PopFileError() { return g_ring.Pop(); }
void ClearFileErrors() { g_ring.Clear(); }

}  // namespace sigstore

extern "C" int32_t WINAPI SIGSTOREGetErrorInfo(int32_t command, char* buffer) {
  // No texts exist for the error ids, so the buffer never receives one.
  (void)buffer;
  switch (command) {
    case 1: return sigstore::PopFileError();
    case 2: sigstore::ClearFileErrors(); return 0;
  }
  return 0;
}
