// Events of a recording: the event-type table, manual events and the event-log rebuild that
// the rebuild dialog paces with its timer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hub.h"

namespace recordhub {

constexpr uint32_t kRebuildTimer = 800;
constexpr uint32_t kRebuildTickMs = 50;
constexpr int32_t kRebuildSeconds = 60;  // seconds read per tick
constexpr int kProgressControl = 1004;

struct EventLogRebuild {
  Info* info = nullptr;
  HRECORDHUB h = nullptr;
  int32_t t = 0;  // seconds read so far
  std::vector<int16_t> scratch;
  bool running = false;  // the timer runs
  bool full = false;     // the list took no more items: the rebuild failed
  bool saved = false;
  char progress[32] = {};  // what control 1004 shows
};

// Creation: sizes the read window, clears and prepares the list. False when nothing can be read.
bool RebuildBegin(EventLogRebuild& r);
// One timer tick; true while more ticks are wanted (the timer stops when it answers false).
bool RebuildTick(EventLogRebuild& r);
// The dialog's end for a button (1 OK, 2 or 7 Cancel, anything else: the window was closed):
// cleans up and answers the dialog's result.
int32_t RebuildEnd(EventLogRebuild& r, int32_t button);

// The labels and codes the event selection dialogs list: types whose code has bit 0x1000.
std::vector<std::pair<uint16_t, std::string>> SelectableEventTypes(const Info& info);

// Event-channel position of a point; false when it lies outside the recorded frames.
bool EventChannelPosition(const Info& info, int64_t point, int32_t* frame, int32_t* sample);

void RelabelManualEvents(Info& info, uint16_t code, const char* text);
int32_t FindEventTypeLabel(const Info& info, uint16_t code, char* label);
void WriteManualEventCodes(Info& info, int32_t from);

}  // namespace recordhub
