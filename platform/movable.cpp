#include "platform/movable.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <new>
#include <unordered_map>
#endif

namespace plat {

#ifdef _WIN32
MovableHandle MovableAlloc(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1); }
void MovableFree(MovableHandle h) {
  if (h) GlobalFree(h);
}
void* MovableLock(MovableHandle h) { return h ? GlobalLock(h) : nullptr; }
void MovableUnlock(MovableHandle h) {
  if (h) GlobalUnlock(h);
}
size_t MovableSize(MovableHandle h) { return h ? GlobalSize(h) : 0; }
int MovableLockCount(MovableHandle) { return 0; }
void* FixedBlockAlloc(size_t size) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size); }
void FixedBlockFree(void* block) {
  if (block) GlobalFree(block);
}
#else
void* FixedBlockAlloc(size_t size) { return std::calloc(1, size); }
void FixedBlockFree(void* block) { std::free(block); }

namespace {
struct Block {
  void* bytes;
  size_t size;
  int locks;
};
// Handles are numbers that never repeat, so a stale handle cannot find a newer block.
std::unordered_map<uintptr_t, Block>& Blocks() {
  static std::unordered_map<uintptr_t, Block> blocks;
  return blocks;
}
uintptr_t g_next = 0x10000;

Block* Find(MovableHandle h) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(h));
  return it == Blocks().end() ? nullptr : &it->second;
}
}  // namespace

MovableHandle MovableAlloc(size_t size) {
  void* bytes = std::calloc(size ? size : 1, 1);
  if (!bytes) return nullptr;
  const uintptr_t id = g_next += 16;
  try {
    Blocks().emplace(id, Block{bytes, size ? size : 1, 0});
  } catch (...) {
    std::free(bytes);
    return nullptr;
  }
  return reinterpret_cast<MovableHandle>(id);
}

void MovableFree(MovableHandle h) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(h));
  if (it == Blocks().end()) return;
  std::free(it->second.bytes);
  Blocks().erase(it);
}

void* MovableLock(MovableHandle h) {
  Block* b = Find(h);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes;
}

void MovableUnlock(MovableHandle h) {
  if (Block* b = Find(h); b && b->locks > 0) --b->locks;
}

size_t MovableSize(MovableHandle h) {
  Block* b = Find(h);
  return b ? b->size : 0;
}

int MovableLockCount(MovableHandle h) {
  Block* b = Find(h);
  return b ? b->locks : 0;
}
#endif

}  // namespace plat
