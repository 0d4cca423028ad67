// The objects a library has handed out as handles and not yet freed. Every call looks its
// handle up here before using it, so that a stale or made-up handle is refused instead of read.
#pragma once
#include <new>
#include <unordered_set>

namespace plat {

template <class T>
std::unordered_set<T*>& LiveHandles() {
  static std::unordered_set<T*> live;
  return live;
}

// A new value-initialised object, already live; null without memory.
template <class T>
T* NewLive() {
  auto* object = new (std::nothrow) T{};
  if (!object) return nullptr;
  try {
    LiveHandles<T>().insert(object);
  } catch (...) {
    delete object;
    return nullptr;
  }
  return object;
}

// Forgets a live object and frees it.
template <class T>
void FreeLive(T* object) {
  LiveHandles<T>().erase(object);
  delete object;
}

}  // namespace plat
