// The fuzzers' view of their input: successive 32-bit values in host byte order, the last one
// made of whatever bytes are left and 0 once the input is used up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzing {

struct Input {
  const uint8_t* p;
  size_t n;
  int32_t Next() {
    int32_t v = 0;
    const size_t k = n < 4 ? n : 4;
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
};

}  // namespace fuzzing
