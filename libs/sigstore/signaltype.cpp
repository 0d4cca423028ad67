// Names of the signal type codes shared by every deliverable.
#include <cstring>

#include "sigstore.h"

namespace {

// The code is the index into the table, 0 to 16. Flag bit 0 renames code 11 and bit 1 renames code
// 14, so both tests come before the lookup. Code 20 lies outside the table; 17 and -1 give an
// empty string.
const char* SignalTypeName(int32_t flags, int32_t code) {
  static const char* const kNames[] = {"OFF", "EVENT", "MARK1", "MARK2",    "EEG",      "EOG",
                                       "EMG", "ECG",   "Resp",  "Temp",     "Pressure", "SaO2",
                                       "Audio", "Pulse", "GSR", "POS",      "Analysis"};
  if (code == 11 && (flags & 1)) return "SpO2";
  if (code == 14 && (flags & 2)) return "EDA";
  if (code >= 0 && code < int32_t(sizeof kNames / sizeof kNames[0])) return kNames[code];
  if (code == 20) return "EXT";
  return "";
}

// The buffer's size is not passed in: "Analysis" needs 9 bytes with its terminator.
int32_t CopyName(const char* name, char* out) {
  if (!out) return 0;
  size_t n = std::strlen(name);
  std::memcpy(out, name, n + 1);
  return static_cast<int32_t>(n);
}

}  // namespace

extern "C" {

int32_t WINAPI PSGFILEGetSignalTypeName(int32_t code, char* out) { return CopyName(SignalTypeName(0, code), out); }

int32_t WINAPI PSGFILEGetSignalTypeNameEx(int32_t flags, int32_t code, char* out) {
  return CopyName(SignalTypeName(flags, code), out);
}

}  // extern "C"
