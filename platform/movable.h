// Movable memory blocks: the blocks a library hands across its boundary (event lists, code
// buffers, trend data, text blocks the caller owns or passes in). On Windows they are global
// memory (GMEM_MOVEABLE | GMEM_ZEROINIT), so that a caller can lock them, size them, free them
// or give them to the clipboard; natively a table of our own, in which a freed or unknown
// handle locks to nullptr instead of to freed memory.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

using MovableHandle = void*;

// A new zeroed block of size bytes (at least 1), nullptr without memory.
MovableHandle MovableAlloc(size_t size);
// nullptr for a null handle; frees nothing twice natively (an unknown handle is ignored).
void MovableFree(MovableHandle h);
// The block's bytes, nullptr for a null, freed or unknown handle. Each lock is matched by one
// unlock; natively the lock count is kept only to answer MovableLockCount.
void* MovableLock(MovableHandle h);
void MovableUnlock(MovableHandle h);
// The size given at allocation (Windows: GlobalSize), 0 for a null, freed or unknown handle.
size_t MovableSize(MovableHandle h);
// Natively the locks not yet matched by an unlock (tests); on Windows always 0.
int MovableLockCount(MovableHandle h);

// A zeroed block that the receiver owns and frees with the system's block allocator (Windows:
// fixed global memory, GlobalFree; natively calloc, free); nullptr without memory.
void* FixedBlockAlloc(size_t size);
// nullptr is ignored.
void FixedBlockFree(void* block);

// A block locked for one scope: from the start, or from Lock once its checks have passed.
template <class T>
class MovableLockGuard {
 public:
  MovableLockGuard() = default;
  explicit MovableLockGuard(MovableHandle h) : h_(h), p_(static_cast<T*>(MovableLock(h))) {}
  ~MovableLockGuard() {
    if (p_) MovableUnlock(h_);
  }
  MovableLockGuard(const MovableLockGuard&) = delete;
  MovableLockGuard& operator=(const MovableLockGuard&) = delete;
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Locks h in an empty guard; answers the bytes.
  T* Lock(MovableHandle h) {
    h_ = h;
    p_ = static_cast<T*>(MovableLock(h));
    return p_;
  }

 private:
  MovableHandle h_ = nullptr;
  T* p_ = nullptr;
};

}  // namespace plat
