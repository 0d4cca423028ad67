// The link with outside applications: four slots of linked windows, what the viewer tells them
// about its page and cursor, and what it does with their jumps, cursors, modes and queries.
// Portable: the windows are reached through LinkPort.
#pragma once
#include <cstdint>

#include "resources/somnara/somnara_res.h"
#include "viewerlink.h"

namespace somnara {

struct LinkSlot {
  uint16_t value;  // the low word given at registration
  uint16_t mode;   // the application's LINKC_MODE word
  uintptr_t window;  // 0: a free slot
  int32_t startSeconds, gotoSeconds;  // the last LINKC_START and LINKC_GOTO received
};

struct LinkTable {
  LinkSlot slots[LINK_SLOTS];
};

// What the link reads of the viewer at the moment of a message.
struct LinkView {
  bool on;                 // INITIAL LinkAplSw
  int32_t delayMs;         // INITIAL VideoLinkDelay
  bool open;               // a recording is open
  int32_t startOfDay;      // the recording's start time of day, seconds
  int32_t rate;            // base samples per second
  int32_t totalSeconds;
  int32_t pageSeconds;
  int32_t pageStartPoint;  // samples
  const char* path;        // the recording's full path
  int32_t date[3];         // start year, month, day
};

class LinkPort {
 public:
  virtual ~LinkPort() = default;
  virtual bool WindowAlive(uintptr_t window) = 0;
  virtual void Post(uintptr_t window, uint32_t msg, uint32_t wp, int32_t lp) = 0;
  // A message the linked application answers before the viewer goes on, within a short time
  // limit: false when it did not answer in time (hung, busy or gone), which ends the answer.
  virtual bool Send(uintptr_t window, uint32_t msg, uint32_t wp, int32_t lp) = 0;
  // Moves the page to start at the second given and draws it; false when RECORDHUB refused.
  virtual bool JumpAndFeed(int32_t seconds) = 0;
  virtual void BroadcastPosition(int32_t seconds) = 0;   // OPTM_SETPOSITION to the plug-ins
  virtual void PlaceCursor(int32_t pagePoint) = 0;       // the monitor's time cursor
  virtual void PostPageCommand(int id) = 0;              // 1153 previous, 1154 next page
};

constexpr int kLinkPrevPage = IDC_PREV, kLinkNextPage = IDC_NEXT;

// Seconds from the recording start of an application's time of day: (t - start) mod 86400,
// so that times after midnight of a night recording fall on the next day.
int32_t LinkSecondsFromClock(int32_t timeOfDay, int32_t startOfDay);
// The delay as the link uses it: a settings value outside its range is held at the nearest end.
int32_t LinkDelay(int32_t delayMs);

// The viewer's answer to one LINKM_* message (1824..1837); pageTurn is the page-turn latch.
intptr_t LinkMessage(LinkTable& t, const LinkView& v, bool& pageTurn, LinkPort& port, uint32_t msg, uintptr_t wp,
                     intptr_t lp);

// After a page move: LINKC_START and LINKC_GOTO to every linked window (only while linking is on).
void LinkTellPage(LinkTable& t, const LinkView& v, LinkPort& port, int32_t pageSeconds);
// After the time cursor was released: LINKC_START and LINKC_CURSOR for the cursor point (samples
// from the recording start).
void LinkTellCursor(LinkTable& t, const LinkView& v, LinkPort& port, int64_t cursorPoint);

}  // namespace somnara
