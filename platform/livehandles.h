// The objects a library has handed out as handles and not yet freed. Every call looks its
// handle up here before using it, so that a stale or made-up handle is refused instead of read.
#pragma once
#include <cstddef>
#include <new>
#include <unordered_set>

#include "platform/guarded.h"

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

// The delete call of a handle: the object, when it is live (the caller's lookup answered it), is
// forgotten and freed; the answer is the null handle either way.
template <class T>
std::nullptr_t FreeIfLive(T* object) {
  if (object) FreeLive(object);
  return nullptr;
}

// A new live object made ready by fill(object); null without memory, and when fill answers
// false or throws (the object is freed again, never left half made).
template <class T, class Fill>
T* MakeLive(Fill&& fill) {
  T* object = NewLive<T>();
  if (!object) return nullptr;
  if (Guarded(false, [&] { return fill(*object); })) return object;
  FreeLive(object);
  return nullptr;
}

}  // namespace plat
