// A buffer that a fuzz target keeps across runs: each run takes the first n elements, zeroed,
// and everything beyond them is poisoned, so that a read or write past the n is caught as in a
// buffer of exactly that size. A fresh allocation per run would cost more than the run itself
// (large blocks are mapped and cleared by the system each time).
#pragma once
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace fuzzing {

template <typename T>
class Room {
 public:
  // The first n elements, zeroed; nullptr when n is above the room's limit.
  T* Take(size_t n, size_t most) {
    if (n > most) return nullptr;
    if (buffer_.size() < most) {
      Unpoison();
      buffer_.assign(most, T{});
    }
    Unpoison();
    std::fill_n(buffer_.data(), n, T{});
    ASAN_POISON_MEMORY_REGION(buffer_.data() + n, (buffer_.size() - n) * sizeof(T));
    return buffer_.data();
  }

 private:
  void Unpoison() { ASAN_UNPOISON_MEMORY_REGION(buffer_.data(), buffer_.size() * sizeof(T)); }
  std::vector<T> buffer_;
};

}  // namespace fuzzing
