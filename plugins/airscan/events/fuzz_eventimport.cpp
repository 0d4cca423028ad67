// Reads any bytes as an event file under a format made of the input's first values, then
// applies every family: each event read must lie inside the recording, the list inside its
// capacity, and the apply inside the family's list.
#include <cstdint>
#include <cstring>

#include "platform/fuzzing/input.h"
#include "plugins/airscan/events/eventimport.h"

using namespace airscan_plug;

namespace {

struct Applied {
  int32_t next, capacity;
};

bool Put(void* c, int32_t n, int32_t code, int32_t start, int32_t duration) {
  auto* a = static_cast<Applied*>(c);
  if (n != a->next || code <= 0 || start < 0 || duration <= 0) __builtin_trap();
  if (n >= a->capacity) return false;
  ++a->next;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t head = size < 24 ? size : 24;
  fuzzing::Input in{data, head};
  RespEventImportFormat f;
  DefaultEventFormat(f);
  const int32_t flags = in.Next();
  for (int fam = 0; fam < kEventFamilies; ++fam) f.familySw[fam] = (flags >> fam) & 1;
  f.delimitChar = (flags >> 3) & 3;  // 3: a value no mode knows
  f.dataStartLine = (flags >> 5) & 15;
  const int32_t columns = in.Next();
  for (int fam = 0; fam < kEventFamilies; ++fam) {
    f.lineBias[fam] = (columns >> (fam * 9)) & 7;
    f.startBias[fam] = (columns >> (fam * 9 + 3)) & 7;
    f.durBias[fam] = (columns >> (fam * 9 + 6)) & 7;
  }
  if (columns < 0) f.lineBias[0] = -1;
  // Short event-id texts so that lines match: taken from the input's next bytes.
  const int32_t ids = in.Next();
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int k = 0; k < kEventIds; ++k) {
      const uint8_t b = static_cast<uint8_t>(ids >> ((fam * kEventIds + k) % 4 * 8));
      if ((flags >> (9 + (fam * kEventIds + k) % 20)) & 1) {
        f.id[fam][k][0] = static_cast<char>(b ? b : 'A');
        f.id[fam][k][1] = 0;
      }
    }
  const int32_t seconds = in.Next(), clock = in.Next(), divTime = in.Next();
  const EventTarget t{seconds & 0x3FFFF, {(clock & 0xFF) % 30, ((clock >> 8) & 0xFF) % 70, ((clock >> 16) & 0xFF) % 70}};
  const char* body = reinterpret_cast<const char*>(data + head);
  const EventImport im = ParseEvents(body, size - head, f, t);
  const int64_t length = int64_t(t.recordSeconds) * 10;
  if (im.capacity != t.recordSeconds / 5 || int64_t(im.events.size()) > im.capacity) __builtin_trap();
  int64_t counted = 0;
  for (int fam = 0; fam < kEventFamilies; ++fam) {
    if (im.count[fam] < 0 || im.dropped[fam] < 0 || (!f.familySw[fam] && im.count[fam] + im.dropped[fam] > 0))
      __builtin_trap();
    counted += im.count[fam];
    // Events are left out only once the list is full, and only of families switched on.
    if (im.notTaken[fam] < 0 || (im.notTaken[fam] > 0 && (!im.full || !f.familySw[fam]))) __builtin_trap();
  }
  if (counted != int64_t(im.events.size())) __builtin_trap();
  for (const RespImportEvent& e : im.events)
    if (e.family < 1 || e.family > 3 || e.start < 0 || e.start >= length || e.duration < 0 ||
        e.start + int64_t(e.duration) > length)
      __builtin_trap();
  for (int fam = 0; fam < kEventFamilies; ++fam) {
    Applied a{0, (divTime >> (fam * 8)) & 0x3F};
    const int32_t n = ApplyFamily(im, fam, (divTime & 0x1F) - 2, EventSink{&a, Put});
    if (n != a.next || n > im.count[fam]) __builtin_trap();
  }
  return 0;
}
