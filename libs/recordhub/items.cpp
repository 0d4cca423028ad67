// The RHINFO_ and RHTEXT_ items as one table each, walked by the accessors.
#include <cstring>

#include "baseinfo.h"
#include "hub.h"
#include "platform/rows.h"

namespace recordhub {
namespace {

// Numbered items of a hub's Info are read and written through two tables, so that one row decides
// where a value lives and, for numbers, how wide it is and whether a caller may change it. An
// exported call turns its handle into an Info, narrows the item code and hands over to SetInfoItem
// or GetInfoItem, which find the row and go through its field pointer or compute function.
// Computed items are worked out from the current fields on the call, so they follow an earlier set
// at once. Texts go through the second table and CopyField.
enum class Width { k16, k32, kComputed };

// A row is either stored (field set, compute null) or computed (the reverse, with width
// kComputed). GetInfoItem picks which pointer to call by the width alone, so a row filled in the
// other way round would call null.
struct ItemRow {
  uint16_t item;
  Width width;
  bool settable;
  uint16_t indexCount;  // 0 = no index; else the index must be below it
  // The address comes back untyped and is cast by the width, so a k16 row must point at a uint16_t
  // and a k32 row at an int32_t.
  void* (*field)(Info&, uint16_t index);
  // Gets the caller's index unchecked, since indexCount is not consulted for computed rows; a
  // function that uses it must itself answer for values out of range.
  int32_t (*compute)(const Info&, uint16_t index);
  uint16_t maxValue;  // 16-bit items clamped to it on set; 0 = any value
};

// Makes one plain function per member, whose address a row can hold; the index is ignored because
// the member is a single value.
template <auto Member>
void* Field(Info& i, uint16_t) {
  return &(i.*Member);
}

// Derived items compute in 64 bits, so that no value a caller or a file sets can overflow them.
int32_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : static_cast<int32_t>(a / b); }

// The start of the recording in seconds since midnight, from entries 3, 4 and 5 as hour, minute
// and second: 23:30:00 gives 84600. The 64-bit result keeps the later sum with the position in 64
// bits.
int64_t StartSeconds(const Info& i) {
  return i.startTime[5] + 60 * i.startTime[4] + 3600 * i.startTime[3];
}

const ItemRow kItems[] = {
    {RHINFO_CHANNEL_SLOTS, Width::k16, true, 0, Field<&Info::channelSlots>, nullptr, kChannels},
    {RHINFO_CHANNEL_COUNT, Width::k16, true, 0, Field<&Info::channelCount>, nullptr, kChannels},
    {RHINFO_FILE_SUBVERSION, Width::k16, false, 0, Field<&Info::fileSubVersion>, nullptr, 0},
    {RHINFO_FILE_VERSION, Width::k16, false, 0, Field<&Info::fileVersion>, nullptr, 0},
    {RHINFO_MAX_MARKS, Width::k16, true, 0, Field<&Info::maxMarks>, nullptr, 0},
    {RHINFO_EVENT_CHANNEL, Width::k16, true, 0, Field<&Info::eventChannelFlag>, nullptr, 0},
    {RHINFO_PRELOAD_SECONDS, Width::k32, true, 0, Field<&Info::preloadSeconds>, nullptr, 0},
    {RHINFO_READ_ONLY, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t) -> int32_t { return i.openMode == kReadWrite ? 0 : 1; }, 0},
    {RHINFO_READER_KIND, Width::k16, false, 0, Field<&Info::readerKind>, nullptr, 0},
    {RHINFO_START_TIME, Width::k16, true, 8, [](Info& i, uint16_t n) -> void* { return &i.startTime[n]; }, nullptr, 0},
    {RHINFO_SECTION_COUNT, Width::k16, true, 0, Field<&Info::sectionCount>, nullptr, 0},
    {RHINFO_AUTO_FILTER_SET, Width::k16, true, 0, Field<&Info::autoFilterSet>, nullptr, 0},
    {RHINFO_DIGITAL_FILTER, Width::k16, true, 0, Field<&Info::digitalFilter>, nullptr, 0},
    {RHINFO_MAINS_FREQUENCY, Width::k32, true, 0, Field<&Info::mainsFrequency>, nullptr, 0},
    {RHINFO_SHOW_TC, Width::k16, true, 0, Field<&Info::showTC>, nullptr, 0},
    {RHINFO_TC_INIT_TYPE, Width::k16, true, 0, Field<&Info::tcInitType>, nullptr, 0},
    {RHINFO_LANGUAGE, Width::k16, true, 0, Field<&Info::language>, nullptr, 0},
    {RHINFO_FRAME_SECONDS, Width::k32, true, 0, Field<&Info::frameSeconds>, nullptr, 0},
    {RHINFO_FRAME_COUNT, Width::k32, true, 0, Field<&Info::frameCount>, nullptr, 0},
    {RHINFO_TOTAL_SECONDS, Width::k32, true, 0, Field<&Info::totalSeconds>, nullptr, 0},
    {RHINFO_SAMPLE_RATE, Width::k32, true, 0, Field<&Info::baseRate>, nullptr, 0},
    {RHINFO_EPOCH_COUNT, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t) -> int32_t {
       // Rounds up, so a last partial epoch counts: 61 s in epochs of 30 s give 60 / 30 + 1 = 3,
       // and 60 s give 59 / 30 + 1 = 2. Zero is tested here because Div's 0 for it would become 1
       // after the addition.
       return i.epochSeconds == 0 ? 0 : Div(int64_t{i.totalSeconds} - 1, i.epochSeconds) + 1;
     }, 0},
    {RHINFO_EPOCH_OFFSET, Width::k32, true, 0, Field<&Info::epochOffset>, nullptr, 0},
    {RHINFO_EPOCHS_AFTER_OFFSET, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t) -> int32_t {
       // The same rounding over what follows the offset: 100 s with an offset of 10 and epochs of
       // 30 give 89 / 30 + 1 = 3.
       return i.epochSeconds == 0 ? 0 : Div(int64_t{i.totalSeconds} - i.epochOffset - 1, i.epochSeconds) + 1;
     }, 0},
    {RHINFO_EVENT_TYPE_COUNT, Width::k32, false, 0, Field<&Info::eventTypeCount>, nullptr, 0},
    {RHINFO_EVENT_FILE_STATE, Width::k16, false, 0, Field<&Info::eventFileState>, nullptr, 0},
    {RHINFO_POSITION, Width::k32, true, 0, Field<&Info::position>, nullptr, 0},
    {RHINFO_PAGE_SECONDS, Width::k32, true, 0, Field<&Info::pageSeconds>, nullptr, 0},
    {RHINFO_EPOCH_SECONDS, Width::k32, true, 0, Field<&Info::epochSeconds>, nullptr, 0},
    {RHINFO_POSITION_CLOCK, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t n) -> int32_t {
       // Wall-clock time of the position, with the hour wrapped at midnight: two hours into a
       // recording begun at 23:30:00, s is 84600 + 7200 = 91800, so the parts are 25 % 24 = 1, 30
       // and 0.
       int64_t s = i.position + StartSeconds(i);
       switch (n) {
         case 0: return static_cast<int32_t>((s / 3600) % 24);
         case 1: return static_cast<int32_t>((s % 3600) / 60);
         case 2: return static_cast<int32_t>(s % 60);
         default: return 0;
       }
     }, 0},
    {RHINFO_EPOCH_NUMBER, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t) -> int32_t { return i.epochSeconds == 0 ? 0 : Div(i.position, i.epochSeconds) + 1; }, 0},
    {RHINFO_EPOCH_INDEX, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t) -> int32_t { return Div(int64_t{i.position} - i.epochOffset, i.epochSeconds); }, 0},
    {RHINFO_POSITION_POINT, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t) -> int32_t { return static_cast<int32_t>(int64_t{i.position} * i.baseRate); }, 0},
    {RHINFO_POSITION_ELAPSED, Width::kComputed, false, 0, nullptr,
     [](const Info& i, uint16_t n) -> int32_t {
       // Time since the start of the recording, so the start time is left out and the hours do not
       // wrap: 90000 s give 25, 0, 0.
       switch (n) {
         case 0: return i.position / 3600;
         case 1: return (i.position % 3600) / 60;
         case 2: return i.position % 60;
         default: return 0;
       }
     }, 0},
    {RHINFO_DEFAULT_MAINS, Width::k32, true, 0, Field<&Info::defaultMains>, nullptr, 0},
    {RHINFO_OPEN_MODE, Width::k16, false, 0, Field<&Info::openMode>, nullptr, 0},
    {RHINFO_CALTABLE_COLUMN, Width::k32, false, 0, [](Info& i, uint16_t) -> void* { return &i.calTable.column; }, nullptr, 0},
    {RHINFO_POLARITY_SWITCH, Width::k16, true, 0, Field<&Info::polaritySwitch>, nullptr, 0},
    {RHINFO_COLOR_SWITCH, Width::k16, true, 0, Field<&Info::colorSwitch>, nullptr, 0},
    {RHINFO_UNIT_SWITCH, Width::k16, true, 0, Field<&Info::unitSwitch>, nullptr, 0},
    {RHINFO_TYPE_LOWCUT, Width::k32, true, kTypes,
     [](Info& i, uint16_t n) -> void* { return &i.typeDefaults[n].lowCut; }, nullptr, 0},
    {RHINFO_TYPE_HIGHCUT, Width::k32, true, kTypes,
     [](Info& i, uint16_t n) -> void* { return &i.typeDefaults[n].highCut; }, nullptr, 0},
    {RHINFO_SECTION, Width::k16, false, 0, Field<&Info::openSection>, nullptr, 0},
};

const ItemRow* FindItem(uint16_t item) { return plat::FindRow(kItems, &ItemRow::item, item); }

struct TextRow {
  uint16_t item;
  char* (*field)(Info&);
  // Bounds the copy in both directions, so it must not exceed the field's own array.
  size_t size;
};

const TextRow kTexts[] = {
    {RHTEXT_BASE_FILE, [](Info& i) { return i.baseFile; }, kPathSize},
    {RHTEXT_RECORDING_PATH, [](Info& i) { return i.recordingPath; }, kPathSize},
    {RHTEXT_HOSPITAL, [](Info& i) { return i.hospital; }, 128},
    {RHTEXT_DEPARTMENT, [](Info& i) { return i.department; }, 128},
};

const TextRow* FindText(uint16_t item) { return plat::FindRow(kTexts, &TextRow::item, item); }

}  // namespace

// Refuses an unknown item, one that is not settable and an index out of range, leaving info
// untouched; a value over a row's limit is clamped and still counts as set.
bool SetInfoItem(Info& info, uint16_t item, uint16_t index, int32_t value) {
  const ItemRow* row = FindItem(item);
  if (!row || !row->settable || !row->field) return false;
  if (row->indexCount && index >= row->indexCount) return false;
  void* p = row->field(info, row->indexCount ? index : 0);
  if (row->width == Width::k16) {
    // Narrowed before the limit is applied, so a negative channel count is caught as well: -1
    // becomes 65535 and is then cut to 128.
    uint16_t v = static_cast<uint16_t>(value);
    // Counts that index the 128 channel records never exceed them.
    if (row->maxValue && v > row->maxValue) v = row->maxValue;
    *static_cast<uint16_t*>(p) = v;
  } else {
    *static_cast<int32_t*>(p) = value;
  }
  return true;
}

// An unknown item and a bad index both give 0, which a caller cannot tell from a stored 0. Info is
// not const only because the field functions shared with SetInfoItem hand out writable addresses.
int32_t GetInfoItem(Info& info, uint16_t item, uint16_t index) {
  const ItemRow* row = FindItem(item);
  if (!row) return 0;
  // Has to come before the field is used, as computed rows have none.
  if (row->width == Width::kComputed) return row->compute(info, index);
  if (row->indexCount && index >= row->indexCount) return 0;
  void* p = row->field(info, row->indexCount ? index : 0);
  // Read as unsigned, so a 16-bit item comes back as 0 to 65535 and is never negative.
  if (row->width == Width::k16) return *static_cast<uint16_t*>(p);
  return *static_cast<int32_t*>(p);
}

// Every item code the table serves, for the tests that walk it.
size_t InfoItemCodes(uint16_t* out, size_t cap) {
  size_t n = 0;
  // Codes beyond cap are dropped, and the result is the number written, not the size of the table.
  for (const ItemRow& row : kItems)
    if (n < cap) out[n++] = row.item;
  return n;
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

// A negative index turns into a large one when narrowed (-1 becomes 65535), so an indexed item
// refuses it; an item without an index ignores it.
int32_t WINAPI RECORDHUBSetInfo(HRECORDHUB h, int32_t item, int32_t index, int32_t value) {
  Info* info = Lookup(h);
  if (!info) return 0;
  return SetInfoItem(*info, static_cast<uint16_t>(item), static_cast<uint16_t>(index), value) ? 1 : 0;
}

int32_t WINAPI RECORDHUBGetInfo(HRECORDHUB h, int32_t item, int32_t index) {
  Info* info = Lookup(h);
  if (!info) return 0;
  return GetInfoItem(*info, static_cast<uint16_t>(item), static_cast<uint16_t>(index));
}

// The unnamed third parameter is not used: no text item has an index.
int32_t WINAPI RECORDHUBSetTextInfo(HRECORDHUB h, int32_t item, int32_t, const char* text) {
  Info* info = Lookup(h);
  if (!info) return 0;
  const TextRow* row = FindText(static_cast<uint16_t>(item));
  if (!row) return 0;
  CopyField(row->field(*info), row->size, text);
  return 1;
}

int32_t WINAPI RECORDHUBGetTextInfo(HRECORDHUB h, int32_t item, int32_t, char* buffer) {
  if (!buffer) return 0;
  // Emptied before the handle and the item are looked up, so that a failed call leaves an empty
  // string and not the caller's old bytes.
  buffer[0] = 0;
  Info* info = Lookup(h);
  if (!info) return 0;
  const TextRow* row = FindText(static_cast<uint16_t>(item));
  if (!row) return 0;
  // There is no length parameter, so the copy is bounded by the row's size and the caller's buffer
  // needs that much room.
  return static_cast<int32_t>(CopyField(buffer, row->size, row->field(*info)));
}

}  // extern "C"
