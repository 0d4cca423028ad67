// The error ring: the eight newest error ids of the library, popped newest first.
#include "biofile.h"

namespace sigstore {

namespace {
struct ErrorRing {
  uint16_t ids[8];
  int position;  // where the next id goes
  int count;
};
ErrorRing g_ring{};
}  // namespace

void PushFileError(uint16_t id) {
  if (id == 0) return;
  g_ring.ids[g_ring.position] = id;
  g_ring.position = (g_ring.position + 1) & 7;
  if (g_ring.count < 8) ++g_ring.count;
}

uint16_t PopFileError() {
  if (g_ring.count == 0) return 0;
  g_ring.position = (g_ring.position + 7) & 7;
  --g_ring.count;
  return g_ring.ids[g_ring.position];
}

void ClearFileErrors() { g_ring = ErrorRing{}; }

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
