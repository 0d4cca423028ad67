// The desaturation list: one entry per fall of the saturation (nadir and recovery seconds,
// saturation at both), kept in nadir order, and the work block of the oximetry figures.
#include <algorithm>
#include <cstring>

#include "lists.h"

namespace breathkit {
namespace {

// Stands in when the caller asks for capacity 0: (4000 + 4) * 16 gives a block size of 64064 bytes
// for the list.
constexpr int32_t kDefaultDesaturations = 4000;
// Allocated on top of the block size but not counted in the size the head records.
constexpr int64_t kDesaturationMargin = 256;
// Two falls whose nadirs lie from 25 s before to 15 s after each other are one desaturation.
constexpr int32_t kSameBefore = 25, kSameAfter = 15;

// Sizes come in as 64-bit values so that a large capacity is refused here instead of wrapping. The
// block is returned unlocked and belongs to the caller; a block that cannot be locked is freed
// first.
HRESPBLOCK NewList(int64_t blockSize, int32_t capacity, int32_t level) {
  if (blockSize + kDesaturationMargin > INT32_MAX) return nullptr;
  HRESPBLOCK h = plat::MovableAlloc(size_t(blockSize + kDesaturationMargin));
  plat::MovableLockGuard<RespIndexListHead> head(h);
  if (!head) {
    plat::MovableFree(h);
    return nullptr;
  }
  head.get()->blockSize = int32_t(blockSize);
  head.get()->capacity = capacity;
  head.get()->divTime = level;
  return h;
}

// Answers the capacity in effect, or 0. A refused capacity returns before the old blocks are
// freed, so the existing list survives it.
int32_t Create(HRESPINFO h, int32_t capacity, int32_t level) {
  RESPINFO* r = Lock(h);
  if (!r || capacity < 0) return 0;
  if (capacity == 0) capacity = kDefaultDesaturations;
  if (capacity > kMaxListEntries) return 0;
  FreeBlocks(r->lists + RESPLIST_SAO2, 2);
  r->desaturationLevel = level;
  r->lists[RESPLIST_SAO2] = NewList((int64_t(capacity) + 4) * 16, capacity, level);
  if (!r->lists[RESPLIST_SAO2]) return 0;
  // The work block's head holds no level.
  r->lists[RESPLIST_SAO2WORK] = NewList((int64_t(capacity) * 3 + 6) * 16, capacity, 0);
  return capacity;
}

// Adds at the end without looking at nadirs, so the caller must append in nadir order for Insert
// to work on the list. A full list drops the entry and answers its unchanged count.
int32_t Append(HRESPINFO h, const SaO2IndexRecord& e) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  SaO2List list(r->lists[RESPLIST_SAO2]);
  if (!list) return 0;
  if (list.count() < list.capacity()) {
    list.records()[list.count()] = e;
    list.SetCount(list.count() + 1);
  }
  return list.count();
}

int32_t Insert(HRESPINFO h, const SaO2IndexRecord& e) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  SaO2List list(r->lists[RESPLIST_SAO2]);
  if (!list) return 0;
  const int32_t n = list.count();
  // A full list returns before the search, which also guarantees room for the shift by one entry
  // below.
  if (n >= list.capacity()) return n;
  SaO2IndexRecord* rec = list.records();
  const int64_t nadir = e.nadirSecond, fall = int64_t(e.reference) - e.atNadir;
  int32_t i = 0;
  for (; i < n; ++i) {
    const int64_t other = rec[i].nadirSecond;
    // With an entry at 100, a new nadir at 125 or 85 is the same desaturation; 126 or 84 is a new
    // one.
    if (other >= nadir - kSameBefore && other <= nadir + kSameAfter) {
      // The deeper fall replaces the whole entry; an equal one leaves the older in place.
      if (fall > int64_t(rec[i].reference) - rec[i].atNadir) rec[i] = e;
      return n;
    }
    // Nadir order means no later entry can match, so i is the insertion point.
    if (other > nadir + kSameAfter) break;
  }
  std::memmove(static_cast<void*>(rec + i + 1), rec + i, sizeof(SaO2IndexRecord) * size_t(n - i));
  rec[i] = e;
  list.SetCount(n + 1);
  return n + 1;
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateSaO2IndexData(HRESPINFO h, int32_t capacity, int32_t level) {
  return Create(h, capacity, level);
}
int32_t WINAPI BRKITGetSaO2IndexCount(HRESPINFO h) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  SaO2List list(r->lists[RESPLIST_SAO2]);
  return list ? list.count() : 0;
}
int32_t WINAPI BRKITSetSaO2Data(HRESPINFO h, int32_t recovery, int32_t nadir, int32_t reference, int32_t atNadir) {
  return Append(h, {recovery, nadir, reference, atNadir});
}
int32_t WINAPI BRKITSetSaO2DataEx(HRESPINFO h, int32_t recovery, int32_t nadir, int32_t reference, int32_t atNadir) {
  return Insert(h, {recovery, nadir, reference, atNadir});
}
// Answers i itself, so failure has to be -1 because 0 is a valid index. On failure the outputs
// keep their values.
int32_t WINAPI BRKITGetSaO2Data(HRESPINFO h, int32_t i, int32_t* recovery, int32_t* nadir, int32_t* reference,
                                int32_t* atNadir) {
  RESPINFO* r = Lock(h);
  if (!r) return -1;
  SaO2List list(r->lists[RESPLIST_SAO2]);
  if (!list || !list.Valid(i)) return -1;
  const SaO2IndexRecord& e = list.records()[i];
  if (recovery) *recovery = e.recoverySecond;
  if (nadir) *nadir = e.nadirSecond;
  if (reference) *reference = e.reference;
  if (atNadir) *atNadir = e.atNadir;
  return i;
}

}  // extern "C"
