// The signal type names that the trend set-up tables show in their cells and menus.
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace plugsupport {

// The signal store's name call: the name of a type code into out (64 bytes), its length.
using SignalNameLookup = int32_t(WINAPI*)(int32_t code, char* out);

// The name of signal type code (0..20) through lookup; nullptr for a code outside that range or
// one the store has no name for. The text stays in place until the same code is asked again.
inline const char* CachedSignalTypeName(int32_t code, SignalNameLookup lookup) {
  static std::array<std::array<char, 64>, 21> names{};
  if (code < 0 || code > 20) return nullptr;
  char* out = names[static_cast<size_t>(code)].data();
  out[0] = 0;
  if (lookup(code, out) <= 0 || !out[0]) return nullptr;
  return out;
}

}  // namespace plugsupport
