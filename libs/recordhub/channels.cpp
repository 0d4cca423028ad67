// The channel items (RHCH_), value labels, the show mask, wave marks and the difference wave.
#include <algorithm>
#include <cstring>
#include <new>

#include "baseinfo.h"
#include "hub.h"
#include "paging.h"
#include "platform/mbcs.h"
#include "platform/rows.h"

namespace recordhub {
namespace {

enum class Width { k16, k32, kComputed };

// A row of the channel item table. Fields of the calibration row take the record's index too.
struct ChItemRow {
  uint16_t item;
  Width width;
  bool settable;
  void* (*field)(Info&, int channel);
  // Computed answer; when null the stored value is answered (negated while inverted when flagged).
  int32_t (*compute)(const Info&, int channel);
  bool negatedWhileInverted;
};

template <auto Member>
void* ChField(Info& i, int k) {
  return &(i.channels[k].*Member);
}
template <auto Member>
void* RowField(Info& i, int k) {
  return &(i.calRows[k].*Member);
}

const ChItemRow kChItems[] = {
    {1, Width::k32, true, ChField<&Channel::source>, nullptr, false},
    {2, Width::k32, true, ChField<&Channel::signalType>, nullptr, false},
    {3, Width::k32, true, ChField<&Channel::rate>, nullptr, false},
    {4, Width::k32, true, ChField<&Channel::calEU>, nullptr, false},
    {5, Width::k32, true, ChField<&Channel::calVU>, nullptr, false},
    {6, Width::k32, true, ChField<&Channel::vuOffset>, nullptr, true},
    {7, Width::k32, true, ChField<&Channel::euOffset>, nullptr, true},
    {8, Width::k32, true, ChField<&Channel::recTC>, nullptr, false},
    {9, Width::k32, true, ChField<&Channel::recLFF>, nullptr, false},
    {10, Width::k32, true, ChField<&Channel::recHFF>, nullptr, false},
    {11, Width::k32, true, ChField<&Channel::sensitivity>, nullptr, false},
    {12, Width::k32, true, ChField<&Channel::recNotch>, nullptr, false},
    {13, Width::k32, true, ChField<&Channel::dispLowCut>, nullptr, false},
    {14, Width::k32, true, ChField<&Channel::dispHighCut>, nullptr, false},
    {15, Width::k16, true, ChField<&Channel::show>, nullptr, false},
    {17, Width::k32, true, ChField<&Channel::dispNotch>, nullptr, false},
    {18, Width::k16, true, ChField<&Channel::viewValue>, nullptr, false},
    {19, Width::k32, true, ChField<&Channel::polarity>,
     [](const Info& i, int k) -> int32_t { return i.channels[k].polarity < 0 ? -1 : 1; }, false},
    {20, Width::kComputed, false, nullptr,
     [](const Info& i, int k) -> int32_t {
       return static_cast<int32_t>(std::clamp<int64_t>(int64_t{i.pageSeconds} * i.channels[k].rate, INT32_MIN,
                                                       INT32_MAX));
     }, false},
    {21, Width::k16, false, ChField<&Channel::labelCount>, nullptr, false},
    {30, Width::k16, true, ChField<&Channel::spare30>, nullptr, false},
    {31, Width::k16, true, ChField<&Channel::spare31>, nullptr, false},
    {32, Width::k32, true, ChField<&Channel::colour>,
     [](const Info& i, int k) -> int32_t {
       int32_t c = i.channels[k].colour;
       return (i.colorSwitch != 0 && c > 0) ? c : 1;
     }, false},
    {44, Width::k32, true, RowField<&CalRow::calEU>, nullptr, false},
    {45, Width::k32, true, RowField<&CalRow::calVU>, nullptr, false},
    {46, Width::k32, true, RowField<&CalRow::offsetAD>, nullptr, true},
    {47, Width::k32, true, RowField<&CalRow::offsetCal>, nullptr, true},
    {48, Width::k16, true, RowField<&CalRow::calMode>, nullptr, false},
    {49, Width::k16, false, RowField<&CalRow::extra>, nullptr, false},
};

const ChItemRow* FindChItem(uint16_t item) { return plat::FindRow(kChItems, &ChItemRow::item, item); }

Info* ChannelOf(HRECORDHUB h, int32_t channel) {
  Info* info = Lookup(h);
  if (!info || channel < 0 || channel >= std::min<int>(info->channelCount, kChannels)) return nullptr;
  return info;
}

// A field may be full without a terminator: the copy reads no further than the field.
size_t CopyOut(char* buffer, const char* field, size_t size) {
  const size_t n = plat::BoundedLength932(field, size);
  std::memcpy(buffer, field, n);
  buffer[n] = 0;
  return n;
}

}  // namespace

int32_t GetChannelItem(Info& info, uint16_t item, int k) {
  const ChItemRow* row = FindChItem(item);
  if (!row) return 0;
  if (row->compute) return row->compute(info, k);
  void* p = row->field(info, k);
  int32_t v = row->width == Width::k16 ? *static_cast<int16_t*>(p) : *static_cast<int32_t*>(p);
  if (row->negatedWhileInverted && info.channels[k].polarity < 0) v = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
  return v;
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBSetChInfo(HRECORDHUB h, int32_t item, int32_t channel, int32_t value) {
  Info* info = ChannelOf(h, channel);
  if (!info) return 0;
  const ChItemRow* row = FindChItem(static_cast<uint16_t>(item));
  if (!row || !row->settable) return 0;
  void* p = row->field(*info, channel);
  if (row->width == Width::k16) *static_cast<int16_t*>(p) = static_cast<int16_t>(value);
  else *static_cast<int32_t*>(p) = value;
  if (row->item == 17) SetupDisplayFilter(*info, channel);
  // States built with other coefficients or polarity do not continue the new filter: the
  // next page pre-rolls instead of carrying them.
  if (row->item == 17 || row->item == 19) info->filterStateEnd = -1;
  return 1;
}

int32_t WINAPI RECORDHUBGetChInfo(HRECORDHUB h, int32_t item, int32_t channel) {
  Info* info = ChannelOf(h, channel);
  return info ? GetChannelItem(*info, static_cast<uint16_t>(item), channel) : 0;
}

int32_t WINAPI RECORDHUBGetChInfoEx(HRECORDHUB h, int32_t item, int32_t channel, int32_t index) {
  Info* info = ChannelOf(h, channel);
  if (!info) return 0;
  uint16_t code = static_cast<uint16_t>(item);
  if (code == 22 || code == 23) {
    const Channel& ch = info->channels[channel];
    if (index < 0 || index >= std::min<int>(ch.labelCount, kValueLabels)) return 0;
    return code == 22 ? ch.labelA[index] : ch.labelB[index];
  }
  return GetChannelItem(*info, code, channel);
}

int32_t WINAPI RECORDHUBGetChText(HRECORDHUB h, int32_t item, int32_t channel, char* buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  Info* info = ChannelOf(h, channel);
  if (!info) return 0;
  const Channel& ch = info->channels[channel];
  const CalRow& row = info->calRows[channel];
  switch (static_cast<uint16_t>(item)) {
    case 1: return static_cast<int32_t>(CopyOut(buffer, ch.label, sizeof ch.label));
    case 2: return static_cast<int32_t>(CopyOut(buffer, ch.unit, sizeof ch.unit));
    case 11: return static_cast<int32_t>(CopyOut(buffer, row.label, sizeof row.label));
    case 12: return static_cast<int32_t>(CopyOut(buffer, row.unit, sizeof row.unit));
    default: return 0;
  }
}

int32_t WINAPI RECORDHUBGetChTextEx(HRECORDHUB h, int32_t item, int32_t channel, int32_t index, char* buffer) {
  if (static_cast<uint16_t>(item) != 20) return RECORDHUBGetChText(h, item, channel, buffer);
  if (!buffer) return 0;
  buffer[0] = 0;
  Info* info = ChannelOf(h, channel);
  if (!info) return 0;
  const Channel& ch = info->channels[channel];
  if (index < 0 || index >= std::min<int>(ch.labelCount, kValueLabels)) return 0;
  return static_cast<int32_t>(CopyOut(buffer, ch.labelText[index], sizeof ch.labelText[index]));
}

int32_t WINAPI RECORDHUBChangeSignalShowChannel(HRECORDHUB h, int32_t mask) {
  Info* info = Lookup(h);
  if (!info) return 0;
  int first = info->eventChannelFlag ? 1 : 0;
  int end = std::min<int>(first + info->signalChannelCount, kChannels);
  uint32_t bits = static_cast<uint32_t>(mask);
  for (int k = first; k < end; ++k) {
    Channel& ch = info->channels[k];
    int32_t t = ch.signalType;
    if ((t >= 2 && t <= 15) || t == 20) ch.show = (bits >> t) & 1 ? 1 : 0;
  }
  return 1;
}

int32_t WINAPI RECORDHUBClearWaveMarkInfo(HRECORDHUB h, int32_t channel) {
  Info* info = ChannelOf(h, channel);
  if (!info) return 0;
  info->channels[channel].markCount = 0;
  return 1;
}

int32_t WINAPI RECORDHUBSetWaveMarkInfo(HRECORDHUB h, int32_t channel, int32_t index, const void* mark) {
  Info* info = ChannelOf(h, channel);
  if (!info) return -1;
  Channel& ch = info->channels[channel];
  if (index < 0) index = ch.markCount;
  // The slot must lie below MaxMarkN and inside the buffer as it was made: MaxMarkN may have
  // been raised since.
  if (index >= info->maxMarks || index >= ch.markCapacity) return -1;
  if (mark && !ch.markBuffer.empty()) std::memcpy(ch.markBuffer.data() + size_t(index) * 16, mark, 16);
  if (ch.markCount <= index) ch.markCount = static_cast<int16_t>(index + 1);
  return -1;
}

void* WINAPI RECORDHUBGetWaveMarkHandle(HRECORDHUB h, int32_t channel, int16_t* countOut) {
  if (countOut) *countOut = 0;
  Info* info = ChannelOf(h, channel);
  if (!info) return nullptr;
  Channel& ch = info->channels[channel];
  if (ch.markBuffer.empty()) return nullptr;
  if (countOut) *countOut = ch.markCount;
  return ch.markBuffer.data();
}

void* WINAPI RECORDHUBCretaeDiffWaveHandle(HRECORDHUB h, int32_t kind, int32_t channelA, int32_t channelB,
                                           int32_t* countOut) {
  if (countOut) *countOut = 0;
  Info* info = Lookup(h);
  if (!info) return nullptr;
  auto* a = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(h, channelA, kind));
  auto* b = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(h, channelB, kind));
  if (!a || !b) return nullptr;
  int32_t n = GetChannelItem(*info, 20, channelA);
  if (n != GetChannelItem(*info, 20, channelB) || n < 0) return nullptr;
  // The page samples must lie inside both buffers (a rate changed after they were made).
  if (n > WaveBufferSamples(info->channels[channelA]) || n > WaveBufferSamples(info->channels[channelB]))
    return nullptr;
  void* block = AllocateMovable(size_t(n) * 2 + 64);
  if (!block) return nullptr;
  auto* out = static_cast<int16_t*>(block);
  for (int32_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(static_cast<uint16_t>(a[i] - b[i]));
  if (countOut) *countOut = n;
  return block;
}

}  // extern "C"
