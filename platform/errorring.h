// The error ring of a file library: the eight newest error ids, popped newest first.
// Each library keeps one, shared by all its handles.
#pragma once
#include <cstdint>

namespace plat {

class ErrorRing {
 public:
  // An id of 0 is ignored; once eight are held the oldest is overwritten.
  void Push(uint16_t id) {
    if (id == 0) return;
    ids_[position_] = id;
    position_ = (position_ + 1) & 7;
    if (count_ < 8) ++count_;
  }
  // The newest id not yet popped, 0 when none.
  uint16_t Pop() {
    if (count_ == 0) return 0;
    position_ = (position_ + 7) & 7;
    --count_;
    return ids_[position_];
  }
  void Clear() { *this = ErrorRing{}; }

 private:
  uint16_t ids_[8] = {};
  int position_ = 0;  // where the next id goes
  int count_ = 0;
};

}  // namespace plat
