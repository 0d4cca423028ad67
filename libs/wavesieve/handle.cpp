// FilterInfoHandle: creation with the default settings, the WSI_ items, design and clear.
#include <algorithm>
#include <new>

#include "design.h"
#include "element.h"
#include "platform/rows.h"
#include "platform/livehandles.h"

namespace wavesieve {

namespace {

// The set of FilterInfo objects that currently exist; Lock looks handles up in it.
std::unordered_set<FilterInfo*>& LiveHandles() { return plat::LiveHandles<FilterInfo>(); }

FilterInfoHandle ToHandle(FilterInfo* info) { return reinterpret_cast<FilterInfoHandle>(info); }

uint16_t Low16(int32_t v) { return uint16_t(uint32_t(v) & 0xFFFFu); }

// How an item's value is kept: unchanged, in 0.001 Hz from 0.01 Hz, or its low 16 bits.
enum class Scale { Raw, Hundredths, Low16 };
enum class Scope { Handle, Channel, ExtraNotch };

// One row per item code. Exactly one of the two accessors is set: field16 for rows with
// Scale::Low16, field for the others. SetInfo and GetInfo choose the accessor by scale without
// testing it, so a row that mixes them up would call a null pointer.
struct Item {
  uint16_t code;
  Scope scope;
  Scale scale;
  int32_t* (*field)(FilterSettings&);
  uint16_t* (*field16)(FilterSettings&);
};

// Each macro fills both accessor columns at once, in the order field, field16, with null for the
// unused one.
#define WS_I32(member) [](FilterSettings& s) -> int32_t* { return &s.member; }, nullptr
#define WS_U16(member) nullptr, [](FilterSettings& s) -> uint16_t* { return &s.member; }

// Handle-wide items (1, 2, 40) are served before the table.
const Item kItems[] = {
    {WSI_RATE, Scope::Channel, Scale::Raw, WS_I32(rate)},
    {WSI_LFF, Scope::Channel, Scale::Hundredths, WS_I32(lff)},
    {WSI_HFF, Scope::Channel, Scale::Hundredths, WS_I32(hff)},
    {WSI_BPFCENTER, Scope::Channel, Scale::Hundredths, WS_I32(bpfCenter)},
    {WSI_BPFWIDTH, Scope::Channel, Scale::Hundredths, WS_I32(bpfWidth)},
    {WSI_RAPID, Scope::Channel, Scale::Hundredths, WS_I32(rapid)},
    {WSI_NOTCH, Scope::Channel, Scale::Hundredths, WS_I32(notch)},
    {WSI_NOTCHQ, Scope::Channel, Scale::Raw, WS_I32(notchQ)},
    {WSI_LFFRAW, Scope::Channel, Scale::Raw, WS_I32(lff)},
    {WSI_HFFRAW, Scope::Channel, Scale::Raw, WS_I32(hff)},
    {WSI_BPFCENTERRAW, Scope::Channel, Scale::Raw, WS_I32(bpfCenter)},
    {WSI_BPFWIDTHRAW, Scope::Channel, Scale::Raw, WS_I32(bpfWidth)},
    {WSI_RAPIDRAW, Scope::Channel, Scale::Raw, WS_I32(rapid)},
    {WSI_NOTCHRAW, Scope::Channel, Scale::Raw, WS_I32(notch)},
    {WSI_EXTNOTCHON, Scope::ExtraNotch, Scale::Low16, WS_U16(extNotchOn)},
    {WSI_EXTNOTCHCOUNT, Scope::ExtraNotch, Scale::Raw, WS_I32(extNotchCount)},
    {WSI_EXTNOTCHFREQ, Scope::ExtraNotch, Scale::Raw, WS_I32(extNotchFreq)},
    {WSI_EXTNOTCHQSTEP, Scope::ExtraNotch, Scale::Low16, WS_U16(extNotchQStep)},
    {WSI_EXTNOTCHQ + 0, Scope::ExtraNotch, Scale::Raw, WS_I32(extNotchQ[0])},
    {WSI_EXTNOTCHQ + 1, Scope::ExtraNotch, Scale::Raw, WS_I32(extNotchQ[1])},
    {WSI_EXTNOTCHQ + 2, Scope::ExtraNotch, Scale::Raw, WS_I32(extNotchQ[2])},
    {WSI_EXTNOTCHQ + 3, Scope::ExtraNotch, Scale::Raw, WS_I32(extNotchQ[3])},
};

#undef WS_I32
#undef WS_U16

// Callers treat a null row as an unknown item and answer 0.
const Item* FindItem(uint16_t code) { return plat::FindRow(kItems, &Item::code, code); }

// The element a per-channel item addresses, or NULL when the item is answered without
// touching one (channel not allocated, extra-notch item while the switch is 0).
FilterSettings* Addressed(FilterInfo& info, const Item& item, uint16_t channel) {
  // The limit is the number of elements allocated, not the channels in use, so settings can be
  // stored for a channel before WSI_CHANNELS brings it into use.
  if (channel >= info.elements) return nullptr;
  if (item.scope == Scope::ExtraNotch && info.extNotchSwitch == 0) return nullptr;
  return &info.element[channel].settings;
}

// Wrapping as 32-bit arithmetic does: a caller's huge cut-off must not be undefined.
int32_t TimesTen(int32_t v) { return int32_t(uint32_t(v) * 10u); }

// The whole 32-bit number is compared, so negative channels and 65536 are refused rather than
// reduced to 16 bits.
bool ChannelInUse(const FilterInfo& info, int32_t channel) { return channel >= 0 && channel < info.ChannelsInUse(); }

// The states are cleared with each new design because they were built up under the old
// coefficients and would give a transient under the new ones.
void Design(FilterElement& e) {
  DesignFilterElement(e);
  e.ClearStates();
}

}  // namespace

// Looks the address up in the live set before anything reads through it, so a null, deleted or
// made-up handle is answered with null. Despite the name nothing is held afterwards, and there is
// no matching release.
FilterInfo* Lock(FilterInfoHandle handle) {
  if (!handle) return nullptr;
  auto* info = reinterpret_cast<FilterInfo*>(handle);
  return LiveHandles().count(info) ? info : nullptr;
}

}  // namespace wavesieve

using namespace wavesieve;

extern "C" {

int16_t WINAPI WAVESIEVEGetVersion(void) { return WAVESIEVE_VERSION; }

FilterInfoHandle WINAPI WAVESIEVECreateInfo(int32_t count) {
  // The count is reduced before it is checked, so 65538 asks for 2 elements.
  const uint16_t n = Low16(count);
  if (n > kMaxElements) return nullptr;
  return ToHandle(plat::MakeLive<FilterInfo>([&](FilterInfo& info) {
    // One element more than asked for is allocated, so a count of 0 still has an array. The empty
    // parentheses zero or default every member, and nothrow turns lack of memory into the null
    // test below.
    info.element.reset(new (std::nothrow) FilterElement[n + 1u]());
    if (!info.element) return false;
    // The header fields add up to 4 + 3 * 2 = 10 bytes; for n = 2 the size is 10 plus three
    // elements. It counts the spare element, while elements does not.
    info.size = uint32_t(sizeof(uint32_t) + 3 * sizeof(uint16_t) + (n + 1u) * sizeof(FilterElement));
    info.elements = n;
    return true;
  }));
}

FilterInfoHandle WINAPI WAVESIEVEDeleteInfo(FilterInfoHandle handle) { return plat::FreeIfLive(Lock(handle)); }

// Stores a setting but designs nothing: new frequencies and Qs reach the filters only through the
// Calculate calls. The extra-notch on flag and count are also read directly by the Multi call that
// runs those notches.
int32_t WINAPI WAVESIEVESetInfo(FilterInfoHandle handle, int32_t item, int32_t channel, int32_t value) {
  FilterInfo* info = Lock(handle);
  if (!info) return 0;
  const uint16_t code = Low16(item);
  switch (code) {
    case WSI_CHANNELS:
      // The design, clear and filter calls walk every channel in use: a count beyond the
      // elements allocated is limited to them.
      info->channels = std::min<uint16_t>(Low16(value), info->elements);
      return 1;
    case WSI_EXTNOTCH:
      info->extNotchSwitch = Low16(value);
      return 1;
    default:
      break;
  }
  const Item* row = FindItem(code);
  if (!row) return 0;
  FilterSettings* s = Addressed(*info, *row, Low16(channel));
  // A known item with no element to go to is accepted and dropped with answer 1; only an unknown
  // code or a dead handle gives 0.
  if (!s) return 1;
  switch (row->scale) {
    case Scale::Raw: *row->field(*s) = value; break;
    // 50.00 Hz arrives as 5000 and is kept as 50000. The raw item for the same field stores 0.001
    // Hz directly, so whichever is set last wins.
    case Scale::Hundredths: *row->field(*s) = TimesTen(value); break;
    case Scale::Low16: *row->field16(*s) = Low16(value); break;
  }
  return 1;
}

int32_t WINAPI WAVESIEVEGetInfo(FilterInfoHandle handle, int32_t item, int32_t channel) {
  FilterInfo* info = Lock(handle);
  if (!info) return 0;
  const uint16_t code = Low16(item);
  switch (code) {
    case WSI_ELEMENTS: return info->elements;
    case WSI_CHANNELS: return info->channels;
    case WSI_EXTNOTCH: return info->extNotchSwitch;
    default: break;
  }
  const Item* row = FindItem(code);
  if (!row) return 0;
  FilterSettings* s = Addressed(*info, *row, Low16(channel));
  // A 0 from here cannot be told apart from a stored 0.
  if (!s) return 0;
  switch (row->scale) {
    case Scale::Raw: return *row->field(*s);
    // The division drops the last digit: a raw 12345 reads back as 1234 through the 0.01 Hz item.
    case Scale::Hundredths: return *row->field(*s) / 10;
    case Scale::Low16: return *row->field16(*s);
  }
  return 0;
}

// Designs every channel in use and so also resets their states; with no channel in use it does
// nothing and answers 1.
int32_t WINAPI WAVESIEVECalculateElement(FilterInfoHandle handle) {
  FilterInfo* info = Lock(handle);
  if (!info) return 0;
  for (int ch = 0; ch < info->ChannelsInUse(); ++ch) Design(info->element[ch]);
  return 1;
}

int32_t WINAPI WAVESIEVEClearElement(FilterInfoHandle handle) {
  FilterInfo* info = Lock(handle);
  if (!info) return 0;
  // Only the states go; coefficients and settings stay, so filtering can continue from rest
  // without a new design.
  for (int ch = 0; ch < info->ChannelsInUse(); ++ch) info->element[ch].ClearStates();
  return 1;
}

// Redesigns one channel and leaves the running states of the others alone, which
// WAVESIEVECalculateElement would clear.
int32_t WINAPI WAVESIEVECalculateElementCh(FilterInfoHandle handle, int32_t channel) {
  FilterInfo* info = Lock(handle);
  if (!info || !ChannelInUse(*info, channel)) return 0;
  Design(info->element[channel]);
  return 1;
}

int32_t WINAPI WAVESIEVEClearElementCh(FilterInfoHandle handle, int32_t channel) {
  FilterInfo* info = Lock(handle);
  if (!info || !ChannelInUse(*info, channel)) return 0;
  info->element[channel].ClearStates();
  return 1;
}

}  // extern "C"
