/*
 * Keeps the display in step with other applications that register a window in a small slot table.
 * LinkMessage routes their messages to registration, synchronizing or queries, and LinkTellPage
 * and LinkTellCursor post the display's own position to every live slot. Table and page-turn flag
 * belong to the caller and are passed in on each call. The configured delay is subtracted from
 * times sent out and added back to times received.
 */
#include "app/somnara/link/link.h"

#include <cstdlib>

namespace somnara {

namespace {

constexpr int32_t kDay = 86400;

// Rounds down for negative values too: -250 by 1000 gives -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

uint32_t SyncWp(int code, int low) { return (static_cast<uint32_t>(LINK_HIWORD(code, 0)) << 16) | (low & 0xFFFF); }

// A slot whose window has gone is freed rather than posted to for ever.
void FreeDeadSlots(LinkTable& t, LinkPort& port) {
  for (LinkSlot& s : t.slots)
    if (s.window && !port.WindowAlive(s.window)) s = LinkSlot{};
}

void PostAll(LinkTable& t, LinkPort& port, int code, int low, int32_t lp) {
  FreeDeadSlots(t, port);
  for (const LinkSlot& s : t.slots)
    if (s.window) port.Post(s.window, LINKM_SYNC, SyncWp(code, low), lp);
}

// Answers the slot number counted from 1, so that 0 can mean refused: link off, no live window or
// no slot left. A window that finds its own slot again keeps the slot's stored times, and only
// value and mode start over.
intptr_t Register(LinkTable& t, const LinkView& v, bool& pageTurn, LinkPort& port, uintptr_t window, uint16_t value) {
  if (!v.on || !window) return 0;
  FreeDeadSlots(t, port);
  // A handle that is not a live window would take a slot that no message ever reaches.
  if (!port.WindowAlive(window)) return 0;
  for (int n = 0; n < LINK_SLOTS; ++n) {
    LinkSlot& s = t.slots[n];
    if (s.window != window && s.window != 0) continue;
    if (!s.window) s = LinkSlot{};
    s.window = window;
    s.value = value;
    s.mode = 0;
    pageTurn = false;
    return n + 1;
  }
  return 0;
}

void Unregister(LinkTable& t, bool& pageTurn, uintptr_t window) {
  for (LinkSlot& s : t.slots) {
    // Free slots hold window 0, so a zero handle would otherwise match one of them.
    if (s.window != window || !window) continue;
    s.window = 0;
    s.value = s.mode = 0;
    pageTurn = false;
    return;
  }
}

// The slot an application names, or null when it holds no live window: a message that does not
// come from a linked application is not acted on.
LinkSlot* NamedSlot(LinkTable& t, LinkPort& port, uintptr_t wp) {
  LinkSlot& s = t.slots[LINK_SLOTINDEX(wp)];
  if (!s.window) return nullptr;
  if (!port.WindowAlive(s.window)) {
    s = LinkSlot{};
    return nullptr;
  }
  return &s;
}

// The point (samples from the recording start) of a received time, the delay added back.
bool ReceivedPoint(const LinkView& v, int32_t timeOfDay, int64_t* point) {
  // Callers divide by the rate after this succeeds, so zero must be turned away here.
  if (!v.open || v.rate <= 0) return false;
  const int32_t d = LinkSecondsFromClock(timeOfDay, v.startOfDay);
  if (d < 0 || d >= v.totalSeconds) return false;
  *point = static_cast<int64_t>(v.rate) * d + static_cast<int64_t>(v.rate) * LinkDelay(v.delayMs) / 1000;
  return true;
}

void Sync(LinkTable& t, const LinkView& v, bool& pageTurn, LinkPort& port, uintptr_t wp, intptr_t lp) {
  if (!v.on) return;
  LinkSlot* s = NamedSlot(t, port, wp);
  if (!s) return;
  const int32_t seconds = static_cast<int32_t>(lp);
  const int low = LINK_LOW(wp);
  switch (LINK_CODE(wp)) {
    case LINKC_START: s->startSeconds = seconds; break;
    case LINKC_GOTO: {
      s->gotoSeconds = seconds;
      int64_t point = 0;
      if (!ReceivedPoint(v, seconds, &point)) return;
      const int64_t start = point / v.rate;
      // The time itself was in range, but the delay added to it can push the start past the end of
      // the recording.
      if (start < 0 || start >= v.totalSeconds) return;
      // The applications are not told of a jump they asked for themselves.
      if (port.JumpAndFeed(static_cast<int32_t>(start))) port.BroadcastPosition(LinkSecondsFromClock(seconds, v.startOfDay));
      break;
    }
    case LINKC_CURSOR: {
      int64_t point = 0;
      if (!ReceivedPoint(v, seconds, &point)) return;
      const int64_t rate = v.rate, page = rate * v.pageSeconds;
      // The low word carries the milliseconds, and the result counts samples from the start of the
      // page.
      const int64_t q = point + static_cast<int64_t>(low) * rate / 1000 - v.pageStartPoint;
      if (q < 0 || q >= page) return;
      port.PlaceCursor(static_cast<int32_t>(q));
      // Cursor messages keep arriving near the page edge, and the flag lets only the first of them
      // post a page command. In this code only registering and unregistering clear it.
      if (pageTurn) return;
      // The last tenth of a second turns the page: at 200 Hz and 30 seconds, from point 5980 of
      // 6000.
      if ((s->mode == 1 || s->mode == 2 || s->mode == 4) && q >= page - rate / 10) {
        pageTurn = true;
        port.PostPageCommand(kLinkNextPage);
      } else if (s->mode == LINKMODE_BACKWARDS && q < rate / 10) {
        pageTurn = true;
        port.PostPageCommand(kLinkPrevPage);
      }
      break;
    }
    case LINKC_MODE: s->mode = static_cast<uint16_t>(low); break;
    default: break;
  }
}

void Query(LinkTable& t, const LinkView& v, LinkPort& port, uintptr_t wp) {
  if (!v.on) return;
  LinkSlot* s = NamedSlot(t, port, wp);
  if (!s) return;
  const uintptr_t to = s->window;
  switch (LINK_CODE(wp)) {
    case LINKQ_PATH: {
      // An application that does not take a character in time gets no more of the path.
      int n = 0;
      if (v.open && v.path) {
        // The index travels in 16 bits, which bounds the loop. Bytes from 0x80 up are sent as
        // negative numbers, 0x83 as -125, whether or not plain char is signed. The closing 0 is
        // sent even when no recording is open.
        for (; v.path[n] && n < 0xFFFF; ++n)
          if (!port.Send(to, LINKM_SYNC, SyncWp(LINKC_PATHCHAR, n), static_cast<signed char>(v.path[n]))) return;
      }
      port.Send(to, LINKM_SYNC, SyncWp(LINKC_PATHCHAR, n), 0);
      break;
    }
    case LINKQ_DATE:
      for (int k = 0; k < 3; ++k)
        if (!port.Send(to, LINKM_SYNC, SyncWp(LINKC_DATE, k), v.date[k])) return;
      break;
    default: break;
  }
}

}  // namespace

// Seconds since the start, always 0 to 86399, so a recording may cross midnight: start 86398 and
// time 1 give -86397, plus a day 3.
int32_t LinkSecondsFromClock(int32_t timeOfDay, int32_t startOfDay) {
  int64_t d = (static_cast<int64_t>(timeOfDay) - startOfDay) % kDay;
  if (d < 0) d += kDay;
  return static_cast<int32_t>(d);
}

int32_t LinkDelay(int32_t delayMs) {
  return delayMs < LINK_DELAY_MIN ? LINK_DELAY_MIN : delayMs > LINK_DELAY_MAX ? LINK_DELAY_MAX : delayMs;
}

// For registering and unregistering wp is the window handle; for the other two it packs a slot and
// a code.
intptr_t LinkMessage(LinkTable& t, const LinkView& v, bool& pageTurn, LinkPort& port, uint32_t msg, uintptr_t wp,
                     intptr_t lp) {
  switch (msg) {
    case LINKM_REGISTER: return Register(t, v, pageTurn, port, wp, static_cast<uint16_t>(lp & 0xFFFF));
    case LINKM_UNREGISTER: Unregister(t, pageTurn, wp); return 0;
    case LINKM_SYNC: Sync(t, v, pageTurn, port, wp, lp); return 0;
    case LINKM_QUERY: Query(t, v, port, wp); return 0;
    default: return 0;
  }
}

void LinkTellPage(LinkTable& t, const LinkView& v, LinkPort& port, int32_t pageSeconds) {
  if (!v.on) return;
  PostAll(t, port, LINKC_START, 0, v.startOfDay);
  // Only whole seconds of the delay count here, and the sum is not wrapped at midnight.
  const int64_t at = static_cast<int64_t>(v.startOfDay) + pageSeconds - LinkDelay(v.delayMs) / 1000;
  PostAll(t, port, LINKC_GOTO, 0, static_cast<int32_t>(at));
}

void LinkTellCursor(LinkTable& t, const LinkView& v, LinkPort& port, int64_t c) {
  if (!v.on || v.rate <= 0 || c < 0) return;
  const int64_t r = v.rate;
  const int64_t ms = (v.startOfDay + c / r) * 1000 + (c % r) * 1000 / r - LinkDelay(v.delayMs);
  PostAll(t, port, LINKC_START, 0, v.startOfDay);
  // Rounding down keeps the milliseconds within 0 to 999 even before midnight: -250 ms goes out as
  // second -1 and 750 ms.
  PostAll(t, port, LINKC_CURSOR, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000), static_cast<int32_t>(FloorDiv(ms, 1000)));
}

}  // namespace somnara
