// Opening a file that its caller keeps open (a hypnogram's .HYP, a respiratory event file):
// read-write where the file allows it, else read-only.
#pragma once
#include <cstdint>

#include "sigstore.h"

namespace sigstore {

// The open file, or nullptr; *readOnly (when given) says whether only the read-only open took it.
inline HBIOFILE OpenForReading(const char* path, int16_t* readOnly) {
  if (HBIOFILE f = SIGSTOREOpenBioFile(path, BIOFILE_READWRITE, 30)) {
    if (readOnly) *readOnly = 0;
    return f;
  }
  HBIOFILE f = SIGSTOREOpenBioFile(path, BIOFILE_READ, 30);
  if (f && readOnly) *readOnly = 1;
  return f;
}

}  // namespace sigstore
