// The event-type table, manual events (in the event list and in the event channel) and the
// rebuild of the event list from the event channel.
//
// Manual-event codes go into the event channel of the section the recording was read from,
// the same section whose event channel index the record information found.
#include "events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "baseinfo.h"
#include "hub.h"
#include "notify.h"
#include "paging.h"
#include "seams.h"
#include "sidefile.h"
#include "platform/guarded.h"

namespace recordhub {
namespace {

// Keeps two records of events in step: the event list, whose items carry a time in points, and the
// event channel in the recording, which holds codes as samples. Manual edits change the list,
// write codes to the channel through WriteCode, then save the list and post a notification. The
// rebuild goes the other way: RebuildBegin clears the list, repeated RebuildTick calls refill it
// from the channel, and RebuildEnd cleans up. Both share the Info, whose eventFileState must be
// above 1 for manual edits.
constexpr size_t kLabelSize = 128;

const NativeFileApi& Native() { return *CurrentServices().native; }
const EventListApi& Events() { return *CurrentServices().eventList; }
const EventDialogs& Dialogs() { return *CurrentServices().dialogs; }

bool IsOpen(const Info& info) { return info.openMode != kClosed && info.readerKind != kNoReader; }

// The manual event functions check this before they touch the list. A cancelled or overfull
// rebuild sets eventFileState to 0 and so switches them off.
bool ManualEventsEnabled(const Info& info) {
  return IsOpen(info) && info.readerKind == kNativeReader && info.eventList && info.eventFileState > 1 &&
         info.eventChannelFlag == 1 && info.eventChannelIndex != -1;
}

// Answers -1 without writing when the point has no place in the channel, otherwise the reader's
// result. Code 0 blanks the sample, which is how a deletion clears its event.
int32_t WriteCode(Info& info, uint16_t code, int64_t point) {
  int32_t frame = 0, sample = 0;
  if (!EventChannelPosition(info, point, &frame, &sample)) return -1;
  return Native().changeEventData(info.file, info.openSection, static_cast<int16_t>(code), info.eventChannelIndex,
                                  frame, sample);
}

void SaveList(Info& info) { Events().save(info.eventList, nullptr); }

}  // namespace

bool EventChannelPosition(const Info& info, int64_t point, int32_t* frame, int32_t* sample) {
  // Points per frame, multiplied in 64 bits. With 200 points per second, 1-second frames and a 100
  // Hz event channel, point 2050 gives frame 2050 / 200 = 10 and sample 50 * 100 / 200 = 25.
  const int64_t g = int64_t{info.baseRate} * info.frameSeconds;
  if (g <= 0 || point < 0) return false;
  const int64_t f = point / g;
  if (f >= info.frameCount) return false;  // a time beyond the recorded frames
  *frame = static_cast<int32_t>(f);
  *sample = static_cast<int32_t>((point % g) * info.eventChannelRate / info.baseRate);
  return true;
}

// Answers the table index of the first match, or -1 with an empty label. A label buffer must hold
// kLabelSize bytes; null asks for the index alone.
int32_t FindEventTypeLabel(const Info& info, uint16_t code, char* label) {
  if (label) label[0] = 0;
  for (size_t j = 0; j < info.eventTypes.size(); ++j) {
    if (static_cast<uint16_t>(info.eventTypes[j].code) != code) continue;
    if (label) CopyField(label, kLabelSize, info.eventTypes[j].label);
    return static_cast<int32_t>(j);
  }
  return -1;
}

// Rewrites the channel codes of the items from index from to the end. Inserting or removing an
// item shifts the ones after it, so callers pass the index where the shift began.
void WriteManualEventCodes(Info& info, int32_t from) {
  const EventListApi& e = Events();
  const int32_t n = e.count(info.eventList);
  for (int32_t i = std::max(from, 0); i < n; ++i) {
    uint16_t code = static_cast<uint16_t>(e.getItem(info.eventList, i, kItemCode));
    if ((code & 0xE000) == 0xE000) {
      // Codes with the top three bits set carry the item's own index and go stale when it moves.
      // Index 2 gives 2 - 8192 = -8190, which is 0xE002 in 16 bits.
      code = static_cast<uint16_t>(i - 8192);
      e.setItem(info.eventList, i, kItemCode, static_cast<int16_t>(code));
    }
    WriteCode(info, code, e.getItem(info.eventList, i, kItemTime));
  }
}

// A nonzero code retexts the manual items that have it, without saving. Code 0 changes no text: if
// the list holds a manual item, it is saved and the notification posted.
void RelabelManualEvents(Info& info, uint16_t code, const char* text) {
  if (info.eventFileState <= 1 || !info.eventList) return;
  const EventListApi& e = Events();
  const int32_t n = e.count(info.eventList);
  if (n <= 0) return;
  bool manual = false;
  for (int32_t i = 0; i < n; ++i) {
    if (e.getItem(info.eventList, i, kItemType) != kManualEvent) continue;
    if (code == 0) manual = true;
    else if (static_cast<uint16_t>(e.getItem(info.eventList, i, kItemCode)) == code)
      e.setItemText(info.eventList, i, text ? text : "");
  }
  if (manual) {
    SaveList(info);
    PostNotification(info, RHN_EVENTS_RELABELLED);
  }
}

std::vector<std::pair<uint16_t, std::string>> SelectableEventTypes(const Info& info) {
  std::vector<std::pair<uint16_t, std::string>> out;
  for (const EventType& t : info.eventTypes) {
    if (!(t.code & 0x1000)) continue;
    // The extra zeroed byte ends the text even when a label fills its whole field.
    char label[kLabelSize + 1] = {};
    std::memcpy(label, t.label, sizeof t.label);
    out.emplace_back(static_cast<uint16_t>(t.code), label);
  }
  return out;
}

// ---- the rebuild -------------------------------------------------------------------------

bool RebuildBegin(EventLogRebuild& r) {
  Info& info = *r.info;
  const NativeFileApi& n = Native();
  const EventListApi& e = Events();
  // This changes the reader's window to a minute, so RebuildEnd has to run afterwards to set up
  // the wave buffer for paging again.
  n.createReadFrameBuf(info.file, info.readSection, kRebuildSeconds);
  // The old items are gone from here on, which is why a rebuild that does not complete must leave
  // manual events disabled.
  e.clear(info.eventList);
  e.setInfo(info.eventList, kEventListSampleRate, 0, info.baseRate);
  for (uint16_t w = 0; w < 6; ++w) e.setInfo(info.eventList, kEventListStartTime, w, info.startTime[w]);
  r.t = 0;
  // The scratch holds an event channel's whole read window at the rate the reader writes.
  int64_t rate = 0;
  for (int k = 0; k < std::min<int>(info.channelCount, kChannels); ++k) {
    const Channel& ch = info.channels[k];
    if (ch.signalType != 1 || ch.source == -1) continue;
    rate = std::max<int64_t>({rate, ch.rate, n.getFrameChInfo(info.file, info.readSection, 4, ch.source)});
  }
  // At 100 Hz this is 100 * 60 + 1024 = 7024 samples. Capping the rate bounds the allocation.
  r.scratch.assign(size_t(std::min<int64_t>(rate, 1 << 20) * kRebuildSeconds + 1024), 0);
  char path[kPathSize];
  if (SiblingPath(info.recordingPath, "REF", path, sizeof path)) e.setTextInfo(info.eventList, 1, path);
  r.running = true;
  r.full = r.saved = false;
  r.progress[0] = 0;
  return true;
}

bool RebuildTick(EventLogRebuild& r) {
  if (!r.running) return false;
  Info& info = *r.info;
  const NativeFileApi& n = Native();
  const EventListApi& e = Events();
  // A minute that cannot be read is skipped, but r.t still advances below, so the ticks come to an
  // end.
  if (n.readFrameWave(info.file, info.readSection, r.t) > 0) {
    for (int k = 0; k < std::min<int>(info.channelCount, kChannels) && !r.full; ++k) {
      const Channel& ch = info.channels[k];
      if (ch.signalType != 1 || ch.source == -1 || ch.rate <= 0) continue;
      const int32_t got = n.getFrameWave(info.file, info.readSection, ch.source, r.scratch.data());
      if (got <= 0) continue;
      // Takes the smallest of a minute's samples, what the reader delivered and the buffer size,
      // so the loop stays inside the scratch.
      const int64_t count = std::min<int64_t>({int64_t{ch.rate} * kRebuildSeconds, got,
                                               static_cast<int64_t>(r.scratch.size())});
      for (int64_t j = 0; j < count; ++j) {
        const uint16_t code = static_cast<uint16_t>(r.scratch[size_t(j)]);
        // Zero means no event at this sample. Codes from 0xE000 up are list indexes rather than
        // event types.
        if (code == 0 || code >= 0xE000) continue;
        char label[kLabelSize];
        if (FindEventTypeLabel(info, code, label) < 0) continue;
        const int16_t type = (code >= 0x1000 && code <= 0x1FFF) ? kManualEvent : kChannelEvent;
        // Sample offset converted to points, plus the start of this window. Sample 10 of the
        // second minute, at 100 Hz and 200 points per second, gives 10 * 200 / 100 + 200 * 60 =
        // 12020.
        const int64_t time = j * info.baseRate / ch.rate + int64_t{info.baseRate} * r.t;
        if (e.add(info.eventList, type, static_cast<int16_t>(code), static_cast<int32_t>(time), label) < 0) {
          r.full = true;  // a full list fails the rebuild instead of losing events unseen
          break;
        }
      }
    }
  }
  r.t += kRebuildSeconds;
  std::snprintf(r.progress, sizeof r.progress, "%i min", static_cast<int>(r.t / 60));
  // Checked before the end of the recording, so a list that ran full is not saved over the REF
  // file.
  if (r.full) {
    r.running = false;
    return false;
  }
  // The last window may reach past the end: 95 seconds take two ticks, with r.t at 60 and then
  // 120.
  if (r.t >= info.totalSeconds) {
    r.running = false;
    char path[kPathSize];
    if (SiblingPath(info.recordingPath, "REF", path, sizeof path)) r.saved = e.save(info.eventList, path) >= 0;
    // Read back after the save, so the list's own state decides whether manual events are enabled
    // again.
    info.eventFileState = static_cast<uint16_t>(e.getInfo(info.eventList, kEventListFileState, 0));
    return false;
  }
  return true;
}

int32_t RebuildEnd(EventLogRebuild& r, int32_t button) {
  Info& info = *r.info;
  r.running = false;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<int16_t>().swap(r.scratch);
  int32_t result = button == 1 ? 1 : (button == 7 ? 7 : 2);
  // The list may hold only part of the events, so manual edits stay off. A full list also turns
  // the result into 0, even for OK.
  if (button != 1 || r.full) info.eventFileState = 0;
  if (r.full) result = 0;
  RECORDHUBCreateWaveBuffer(r.h, info.readSection, 1);
  return result;
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBGetEventInfo(HRECORDHUB h, int32_t index, int32_t* code, char* label) {
  if (code) *code = 0;
  if (label) label[0] = 0;
  Info* info = Lookup(h);
  if (!info || !code || !label) return 0;
  // A negative index turns into a large one, so the single upper bound check covers both ends.
  const uint16_t i = static_cast<uint16_t>(index);
  if (i >= info->eventTypes.size()) return 0;
  *code = info->eventTypes[i].code;
  CopyField(label, kLabelSize, info->eventTypes[i].label);
  return 1;
}

int16_t WINAPI RECORDHUBFindEventInfo(HRECORDHUB h, int32_t code, char* label) {
  if (label) label[0] = 0;
  Info* info = Lookup(h);
  if (!info) return 0;
  char found[kLabelSize];
  if (FindEventTypeLabel(*info, static_cast<uint16_t>(code), found) < 0) return 0;
  if (label) CopyField(label, kLabelSize, found);
  // Only the low 16 bits were compared and come back: 0x51088 answers 0x1088.
  return static_cast<int16_t>(code);
}

int16_t WINAPI RECORDHUBUpdateEventTableInfo(HRECORDHUB h, int32_t section) {
  Info* info = Lookup(h);
  if (!info || info->readerKind != kNativeReader || info->openMode != kReadWrite || section < 0 ||
      section >= info->sectionCount || info->eventTypes.empty())
    return 0;
  return plat::Guarded<int16_t>(0, [&]() -> int16_t {
    const NativeFileApi& n = Native();
    for (size_t j = 0; j < info->eventTypes.size(); ++j) {
      char label[kLabelSize + 1] = {};
      std::memcpy(label, info->eventTypes[j].label, kLabelSize);
      // Table entries are numbered from 1 in the file, while eventTypes counts from 0.
      n.setEventTableInfo(info->file, section, static_cast<int32_t>(j + 1), info->eventTypes[j].code, label);
    }
    int16_t result = static_cast<int16_t>(n.updateEventInfo(info->file, section));
    RelabelManualEvents(*info, 0, nullptr);
    return result;
  });
}

int32_t WINAPI RECORDHUBFindManualEventID(HRECORDHUB h, int32_t time, int32_t tolerance) {
  Info* info = Lookup(h);
  // -2 tells disabled manual events apart from a search without a match.
  if (!info || !ManualEventsEnabled(*info)) return -2;
  return Events().find(info->eventList, time, tolerance);
}

// The result is 0 whether or not an event was added; success shows in the RHN_EVENT_ADDED
// notification.
int32_t WINAPI RECORDHUBAddManualEvent(HRECORDHUB h, int32_t code, int32_t time) {
  Info* info = Lookup(h);
  if (!info || !ManualEventsEnabled(*info)) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    int32_t frame, sample;
    // Checked before the dialog and the insert, so a time outside the recording leaves no list
    // item without a channel sample.
    if (!EventChannelPosition(*info, time, &frame, &sample)) return 0;
    uint16_t chosen = static_cast<uint16_t>(code);
    char label[kLabelSize] = {};
    if (chosen == 0) {
      uint16_t picked = 0;
      if (Dialogs().selectEvent(*info, false, &picked, label) != 1 || picked == 0) return 0;
      chosen = picked;
    }
    // A label from the dialog is kept; otherwise the table supplies it, and an unknown code leaves
    // it empty.
    if (label[0] == 0) FindEventTypeLabel(*info, chosen, label);
    const int32_t i = Events().insert(info->eventList, kManualEvent, static_cast<int16_t>(chosen), time, label);
    if (i < 0) return 0;
    // Starts at the new item, so this writes its code and also refreshes the items pushed behind
    // it.
    WriteManualEventCodes(*info, i);
    SaveList(*info);
    PostNotification(*info, RHN_EVENT_ADDED);
    return 0;
  });
}

int32_t WINAPI RECORDHUBChangeManualEvent(HRECORDHUB h, int32_t code, int32_t index) {
  Info* info = Lookup(h);
  if (!info || !ManualEventsEnabled(*info)) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    const EventListApi& e = Events();
    if (index < 0 || index >= e.count(info->eventList)) return 0;
    uint16_t chosen = static_cast<uint16_t>(code);
    char label[kLabelSize] = {};
    if (chosen == 0) {
      uint16_t picked = 0;
      if (Dialogs().selectEvent(*info, true, &picked, label) != 1) return 0;
      chosen = picked;
    }
    e.setItem(info->eventList, index, kItemCode, static_cast<int16_t>(chosen));
    e.setItemText(info->eventList, index, label);
    if (WriteCode(*info, chosen, e.getItem(info->eventList, index, kItemTime)) > 0) {
      SaveList(*info);
      PostNotification(*info, RHN_EVENT_CHANGED);
    }
    return 0;
  });
}

int32_t WINAPI RECORDHUBDeleteManualEvent(HRECORDHUB h, int32_t index) {
  Info* info = Lookup(h);
  if (!info || !ManualEventsEnabled(*info)) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    const EventListApi& e = Events();
    if (index < 0 || index >= e.count(info->eventList)) return 0;
    if (Dialogs().confirmDelete(*info, info->language != 0 ? 531 : 532) != 1) return 0;
    // Must be read before the removal, after which the index names the next item or none.
    const int32_t time = e.getItem(info->eventList, index, kItemTime);
    if (e.remove(info->eventList, index) < 0) return 0;
    if (WriteCode(*info, 0, time) > 0) {
      // Later items moved down by one, so codes that carry an index need renumbering from here.
      WriteManualEventCodes(*info, index);
      SaveList(*info);
      PostNotification(*info, RHN_EVENT_DELETED);
    }
    return 0;
  });
}

int32_t WINAPI RECORDHUBMakeEventLogFile(HRECORDHUB h) {
  Info* info = Lookup(h);
  // No check of eventFileState here, so a rebuild can still run, and restore manual events, after
  // a cancelled one set it to 0.
  if (!info || !IsOpen(*info) || info->readerKind != kNativeReader || info->eventChannelFlag == 0 ||
      info->eventChannelIndex == -1 || !info->eventList)
    return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    EventLogRebuild r;
    r.info = info;
    r.h = h;
    // The rebuild state lives on this stack frame, so the dialog service must be finished with it
    // when it returns.
    int32_t result = Dialogs().runRebuild(r);
    RECORDHUBPageControl(h, 2);
    return result;
  });
}

}  // extern "C"
