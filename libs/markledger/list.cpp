// The event list: handle, info items and every item operation.
#include <algorithm>
#include <cstring>
#include <new>

#include "ledger.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/livehandles.h"

namespace markledger {

namespace {

// The set of lists now alive, against which Lock checks each handle.
std::unordered_set<List*>& LiveLists() { return plat::LiveHandles<List>(); }

HMARKLEDGER Handle(List* l) { return reinterpret_cast<HMARKLEDGER>(l); }

// A record ready to be placed: the fields that Add and Insert take.
Item MakeItem(int16_t type, int16_t code, int32_t value, int16_t aux1, int16_t aux2, int32_t time, const char* text) {
  // Value-initialisation zeroes the fields that are not passed in: aux3, aux4 and the analysis
  // fields.
  Item it{};
  it.type = type;
  it.code = code;
  it.value = value;
  it.aux1 = aux1;
  it.aux2 = aux2;
  it.time = time;
  StoreItemText(it, text);
  return it;
}

// Type 0 is refused because blank records have it, and the time lookup and the event log pass over
// such records.
bool CanAdd(const List& l, int16_t type) { return type != 0 && l.count < l.capacity; }

// The text filter admits events of the channel, manual and device-log kinds and the
// photic-stimulation and hyperventilation settings, which the reader must see.
bool TextFilterAdmits(const Item& it) {
  switch (it.type) {
    case MLTYPE_MANUAL:
    case MLTYPE_DEVICELOG: return true;
    case MLTYPE_CHANNEL:
    case MLTYPE_OPTION: {
      int kind = OptionKind(it.value);
      return kind == kKindPhotic || kind == kKindHyperventilation;
    }
  }
  return false;
}

// The buffer needs room for kTextSize bytes: at most kTextSize - 1 characters and the terminator.
// Returns the length without the terminator.
int32_t CopyItemText(const Item& it, char* buffer) {
  size_t n = strnlen(it.text, kTextSize - 1);
  std::memcpy(buffer, it.text, n);
  buffer[n] = 0;
  return int32_t(n);
}

}  // namespace

// The pointer is looked up in the set before anything reads through it, so a dead handle is
// compared but not dereferenced.
List* Lock(HMARKLEDGER handle) {
  auto* l = reinterpret_cast<List*>(handle);
  if (!l || !LiveLists().count(l)) return nullptr;
  return l;
}

// SetSharedField switches on the MLITEM_* numbers but also receives ANFIELD_* numbers, so the two
// sets must agree on these six fields.
static_assert(MLITEM_TYPE == ANFIELD_TYPE && MLITEM_CODE == ANFIELD_CODE && MLITEM_VALUE == ANFIELD_VALUE &&
                  MLITEM_TIME == ANFIELD_TIME && MLITEM_AUX3 == ANFIELD_AUX3 && MLITEM_AUX4 == ANFIELD_AUX4,
              "the shared fields");

// The 16-bit fields keep the low half of the value. 65535 is stored as -1, and the getters turn it
// back into 65535 through uint16_t.
bool SetSharedField(Item& it, int field, int32_t value) {
  switch (field) {
    case MLITEM_TYPE: it.type = int16_t(value); break;
    case MLITEM_CODE: it.code = int16_t(value); break;
    case MLITEM_VALUE: it.value = value; break;
    case MLITEM_TIME: it.time = value; break;
    case MLITEM_AUX3: it.aux3 = int16_t(value); break;
    case MLITEM_AUX4: it.aux4 = int16_t(value); break;
    default: return false;
  }
  return true;
}

// The whole field is zeroed first, so no bytes of a longer old text remain behind the new one.
// Null text leaves the field empty.
void StoreItemText(Item& item, const char* text) {
  std::memset(item.text, 0, sizeof item.text);
  if (text) plat::CopyText932(item.text, sizeof item.text, text);
}

// Blanks the full record array, which keeps the records from count up zero. The window rows are
// not touched here; they follow at the next row build.
void List::ClearItems() {
  std::fill(items.begin(), items.end(), Item{});
  count = 0;
  modified = 0;
}

}  // namespace markledger

using markledger::Item;
using markledger::List;
using markledger::Lock;

extern "C" {

// A capacity of 0 is accepted; a negative one or one above kMaxItems gives nullptr. A capacity of
// 512 allocates 513 records and 762 row entries for each window.
HMARKLEDGER WINAPI MARKLEDGERCreateInfo(int32_t capacity) {
  if (capacity < 0 || capacity > markledger::kMaxItems) return nullptr;
  return markledger::Handle(plat::MakeLive<List>([&](List& l) {
    l.capacity = capacity;
    l.items.assign(size_t(capacity) + 1, Item{});
    l.eventLog.rowItems.assign(size_t(capacity) + markledger::kRowSpare, 0);
    l.analysisLog.rowItems.assign(size_t(capacity) + markledger::kRowSpare, 0);
    return true;
  }));
}

HMARKLEDGER WINAPI MARKLEDGERDeleteInfo(HMARKLEDGER list) { return plat::FreeIfLive(Lock(list)); }

// Returns 1 when the value was stored and 0 for a dead handle, an unknown item or a refused value.
// Only the start time uses index.
int32_t WINAPI MARKLEDGERSetInfo(HMARKLEDGER list, int16_t item, uint16_t index, int32_t value) {
  List* l = Lock(list);
  if (!l) return 0;
  switch (item) {
    case MLINFO_COUNT:
      // A count outside the records would reach past them: refused.
      if (value < 0 || value > l->capacity) return 0;
      // Shrinking blanks the dropped records: going from 5 to 3 clears records 3 and 4. A later
      // increase then uncovers blank records, not old events.
      for (int32_t i = value; i < l->count; ++i) l->items[size_t(i)] = Item{};
      l->count = value;
      return 1;
    case MLINFO_MODIFIED: l->modified = int16_t(value); return 1;
    case MLINFO_FILE_STATE: l->fileState = int16_t(value); return 1;
    case MLINFO_START_TIME:
      if (index >= 6) return 0;
      l->startTime[index] = value;
      return 1;
    case MLINFO_SAMPLE_RATE: l->sampleRate = value; return 1;
    case MLINFO_TIME_MODE: l->timeMode = int16_t(value); return 1;
    case MLINFO_TEXT_FILTER: l->textFilter = int16_t(value); return 1;
    // The 1-based row is stored unchecked; the next row build lowers it if it lies past the last
    // row.
    case MLINFO_SELECTED_ROW: l->eventLog.selectedRow = value; return 1;
    case MLINFO_ANALYSIS_MODE: l->analysisMode = int16_t(value); return 1;
  }
  return 0;
}

// The 16-bit items come back unsigned, so a stored -1 reads as 65535. A result of 0 can be a real
// value as well as a dead handle or an unknown item.
int32_t WINAPI MARKLEDGERGetInfo(HMARKLEDGER list, int16_t item, uint16_t index) {
  List* l = Lock(list);
  if (!l) return 0;
  switch (item) {
    case MLINFO_CAPACITY: return l->capacity;
    case MLINFO_COUNT: return l->count;
    case MLINFO_MODIFIED: return uint16_t(l->modified);
    case MLINFO_FILE_STATE: return uint16_t(l->fileState);
    case MLINFO_START_TIME: return index < 6 ? l->startTime[index] : 0;
    case MLINFO_SAMPLE_RATE: return l->sampleRate;
    case MLINFO_TIME_MODE: return uint16_t(l->timeMode);
    case MLINFO_TEXT_FILTER: return uint16_t(l->textFilter);
    case MLINFO_SELECTED_ROW: return l->eventLog.selectedRow;
    case MLINFO_ANALYSIS_MODE: return uint16_t(l->analysisMode);
  }
  return 0;
}

// A path longer than plat::kMaxPath is refused whole, not cut, and the old path stays. The copy
// leaves out the terminator, so the field is zeroed first.
int32_t WINAPI MARKLEDGERSetTextInfo(HMARKLEDGER list, int16_t item, int16_t, const char* text) {
  List* l = Lock(list);
  if (!l || item != MLTEXT_PATH || !text || std::strlen(text) > plat::kMaxPath) return 0;
  std::memset(l->path, 0, sizeof l->path);
  std::memcpy(l->path, text, std::strlen(text));
  return 1;
}

int16_t WINAPI MARKLEDGERGetTextInfo(HMARKLEDGER list, int16_t item, int16_t, char* buffer) {
  if (!buffer) return 0;
  // Set before the handle is checked, so a failed call still leaves an empty string in the buffer.
  buffer[0] = 0;
  List* l = Lock(list);
  if (!l || item != MLTEXT_PATH) return 0;
  size_t n = strnlen(l->path, plat::kMaxPath);
  std::memcpy(buffer, l->path, n);
  buffer[n] = 0;
  return int16_t(n);
}

int32_t WINAPI MARKLEDGERGetEventLogCount(HMARKLEDGER list) {
  List* l = Lock(list);
  return l ? l->count : 0;
}

int32_t WINAPI MARKLEDGERClearEventItem(HMARKLEDGER list) {
  List* l = Lock(list);
  if (!l) return -1;
  l->ClearItems();
  return 0;
}

// Appends at the end whatever the time is. The result is the new count, not an index: the first
// event added to an empty list returns 1.
int32_t WINAPI MARKLEDGERAddEventItem(HMARKLEDGER list, int16_t type, int16_t code, int32_t value, int16_t aux1,
                                      int16_t aux2, int32_t time, const char* text) {
  List* l = Lock(list);
  if (!l || !markledger::CanAdd(*l, type)) return -1;
  l->items[size_t(l->count)] = markledger::MakeItem(type, code, value, aux1, aux2, time, text);
  l->modified = 1;
  return ++l->count;
}

// Places the event before the first one with a later time, so a list in time order stays so and
// equal times keep their order of arrival. With times 10, 20, 20, 30, a new 20 goes to index 3.
// Returns that index, unlike the add call.
int32_t WINAPI MARKLEDGERInsEventItem(HMARKLEDGER list, int16_t type, int16_t code, int32_t value, int16_t aux1,
                                      int16_t aux2, int32_t time, const char* text) {
  List* l = Lock(list);
  if (!l || !markledger::CanAdd(*l, type)) return -1;
  int32_t at = 0;
  while (at < l->count && l->items[size_t(at)].time <= time) ++at;
  auto first = l->items.begin() + at;
  // The ranges overlap and shift towards the end, so the move has to run from the last record
  // back. CanAdd has made sure that the slot at count is within the capacity.
  std::move_backward(first, l->items.begin() + l->count, l->items.begin() + l->count + 1);
  *first = markledger::MakeItem(type, code, value, aux1, aux2, time, text);
  l->modified = 1;
  ++l->count;
  return at;
}

// Closes the gap and blanks the freed last record. Deleting index 1 of 4 moves records 2 and 3
// down, clears record 3 and returns 3, the count that remains.
int32_t WINAPI MARKLEDGERDeleteEventItem(HMARKLEDGER list, int32_t index) {
  List* l = Lock(list);
  if (!l || !l->ValidIndex(index)) return -1;
  auto end = l->items.begin() + l->count;
  std::move(l->items.begin() + index + 1, end, l->items.begin() + index);
  *(end - 1) = Item{};
  l->modified = 1;
  return --l->count;
}

// aux1 and aux2 are handled here because the analysis log does not share them. A changed time does
// not move the record to a new place in the list.
int32_t WINAPI MARKLEDGERSetEventItem(HMARKLEDGER list, int32_t index, int16_t field, int32_t value) {
  List* l = Lock(list);
  if (!l || !l->ValidIndex(index)) return -1;
  Item& it = l->items[size_t(index)];
  if (field == MLITEM_AUX1) it.aux1 = int16_t(value);
  else if (field == MLITEM_AUX2) it.aux2 = int16_t(value);
  else if (!markledger::SetSharedField(it, field, value)) return -1;
  l->modified = 1;
  return index;
}

int32_t WINAPI MARKLEDGERGetEventItem(HMARKLEDGER list, int32_t index, int16_t field) {
  List* l = Lock(list);
  if (!l || !l->ValidIndex(index)) return 0;
  const Item& it = l->items[size_t(index)];
  switch (field) {
    case MLITEM_TYPE: return uint16_t(it.type);
    case MLITEM_CODE: return uint16_t(it.code);
    case MLITEM_VALUE: return it.value;
    case MLITEM_TIME: return it.time;
    case MLITEM_AUX3: return uint16_t(it.aux3);
    case MLITEM_AUX4: return uint16_t(it.aux4);
    case MLITEM_AUX1: return uint16_t(it.aux1);
    case MLITEM_AUX2: return uint16_t(it.aux2);
  }
  return 0;
}

// Null text is refused here, although StoreItemText would take it as empty. An empty string clears
// the text.
int32_t WINAPI MARKLEDGERSetEventItemText(HMARKLEDGER list, int32_t index, int16_t code, const char* text) {
  List* l = Lock(list);
  if (!l || !text || code != MLITEM_TEXT || !l->ValidIndex(index)) return -1;
  markledger::StoreItemText(l->items[size_t(index)], text);
  l->modified = 1;
  return index;
}

int32_t WINAPI MARKLEDGERGetEventItemText(HMARKLEDGER list, int32_t index, int16_t code, char* buffer) {
  List* l = Lock(list);
  if (!l || !buffer || code != MLITEM_TEXT || !l->ValidIndex(index)) return -1;
  const Item& it = l->items[size_t(index)];
  // A filtered record gives the same -1 as a bad index, and the buffer is left untouched.
  if (l->textFilter && !markledger::TextFilterAdmits(it)) return -1;
  return markledger::CopyItemText(it, buffer);
}

// Copies the text of the first typed event at exactly this time. The text filter is not consulted
// here.
int32_t WINAPI MARKLEDGERGetEventItemTextEx(HMARKLEDGER list, int32_t, int32_t time, char* buffer) {
  List* l = Lock(list);
  if (!l || !buffer) return -1;
  for (int32_t i = 0; i < l->count; ++i) {
    const Item& it = l->items[size_t(i)];
    if (it.type != 0 && it.time == time) return markledger::CopyItemText(it, buffer);
  }
  return -1;
}

int32_t WINAPI MARKLEDGERFindEventItem(HMARKLEDGER list, int32_t time, int32_t tolerance) {
  List* l = Lock(list);
  if (!l) return -1;
  // The sums are made in 64 bits because time plus tolerance can exceed 32 bits. Time 100 with
  // tolerance 150 searches 0 to 250, the lower end being raised to 0. The result is the first
  // match in list order, not the nearest.
  int64_t lo = int64_t(time) - tolerance, hi = int64_t(time) + tolerance;
  if (lo < 0) lo = 0;
  for (int32_t i = 0; i < l->count; ++i) {
    int64_t t = l->items[size_t(i)].time;
    if (t >= lo && t <= hi) return i;
  }
  return -1;
}

// To go on after a match, call again with from set to the returned index + 1; a from at or past
// the count gives -1.
int32_t WINAPI MARKLEDGERFindEventItemEx(HMARKLEDGER list, int16_t type, int32_t from, int32_t lowest, int32_t highest) {
  List* l = Lock(list);
  if (!l || from < 0) return -1;
  for (int32_t i = from; i < l->count; ++i) {
    const Item& it = l->items[size_t(i)];
    if (it.type != type) continue;
    // Ends the search at the first event of this type past the range, which relies on events of
    // one type being in time order.
    if (it.time > highest) return -1;
    if (it.time >= lowest) return i;
  }
  return -1;
}

int16_t WINAPI MARKLEDGERGetVersion(void) { return 100; }

}  // extern "C"
