// Test doubles of the page build's ports and a recording of the demo generator opened through
// the real RECORDHUB.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/somnara/recording/opening.h"
#include "app/somnara/recording/pagecontrol.h"
#include "app/somnara/settings.h"
#include "app/somnara/recording/view.h"

namespace somnara::testing {

// One call to RecordingMonitor::Send, with its three arguments kept unchanged, so a test can check
// the order and the contents of what was sent.
struct SentMessage {
  uint32_t msg;
  uint64_t wp;
  int64_t lp;
};

// Answers every property read with 0 and keeps every message.
class RecordingMonitor : public MonitorPort {
 public:
  int64_t Send(uint32_t msg, uint64_t wp, int64_t lp) override {
    // The message is stored before the answer is chosen, so property reads are counted by Count as
    // well.
    sent.push_back({msg, wp, lp});
    if (msg == MonitorPort::kGetProperty) return property;
    return 0;
  }
  size_t Count(uint32_t msg) const {
    size_t n = 0;
    for (const SentMessage& m : sent) n += m.msg == msg;
    return n;
  }
  std::vector<SentMessage> sent;
  // A test sets this to choose the answer to kGetProperty; other messages are answered with 0
  // whatever it holds.
  int64_t property = 0;
};

// The facts of one PageWave call. Only the first sample is copied, not the pointer, so the record
// stays valid after the caller's buffer is gone.
struct FedWave {
  int32_t display, rate, count;
  int16_t first;
};

class RecordingFeed : public FeedPort {
 public:
  bool QueryEpochLabel(int32_t epoch, char* label, size_t size) override {
    epochs.push_back(epoch);
    // The label becomes an empty string as well as the answer being false; a size of 0 leaves no
    // room even for the terminator.
    if (size) label[0] = 0;
    return false;
  }
  void PageWave(int32_t display, int32_t rate, const int16_t* samples, int32_t count, int32_t) override {
    // The samples are touched only when count is above 0, so an empty wave may come with any
    // pointer and is recorded with first = 0.
    waves.push_back({display, rate, count, count > 0 ? samples[0] : int16_t(0)});
  }
  void PageMarks(int32_t, const int16_t*, int32_t) override { ++marks; }
  void PageDone(int32_t start) override { done.push_back(start); }
  void PositionShow() override { ++shown; }
  std::vector<int32_t> epochs, done;
  std::vector<FedWave> waves;
  int marks = 0, shown = 0;
};

// A window side of its own: timers are a table, the clock is set by the test.
class FakeHost : public PageHost {
 public:
  explicit FakeHost(HRECORDHUB h) : hub(h) {}
  int32_t Refresh() override {
    ++refreshes;
    // The position in points becomes whole seconds: 2000 points at a rate of 200 give 10. A rate
    // of 0 or less answers -1 instead of dividing.
    const int32_t rate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
    return rate > 0 ? RECORDHUBGetInfo(hub, RHINFO_POSITION_POINT, 0) / rate : -1;
  }
  void BroadcastPosition(int32_t s) override { positions.push_back(s); }
  void RunEnded(int32_t code) override { runEnded.push_back(code); }
  void TellLinks(int32_t s) override { links.push_back(s); }
  void StartTimer(uint32_t id, uint32_t ms) override {
    // Starting a running id again moves its due time and period rather than adding an entry, so
    // StartTimer keeps one entry for each id. StopTimer relies on that.
    for (Timer& t : timers)
      if (t.id == id) {
        t.due = now + ms;
        t.period = ms;
        return;
      }
    timers.push_back({id, now + ms, ms});
  }
  void StopTimer(uint32_t id) override {
    for (size_t i = 0; i < timers.size(); ++i)
      if (timers[i].id == id) timers.erase(timers.begin() + static_cast<long>(i));
  }
  uint32_t TickCount() override { return now; }
  // The id and the state share one number: id 12 with pressed 1 is recorded as 121, with pressed 0
  // as 120.
  void SetButton(int id, int pressed) override { buttons.push_back(id * 10 + pressed); }
  void PostCommand(int id) override { posted.push_back(id); }
  bool Running(uint32_t id) const {
    for (const Timer& t : timers)
      if (t.id == id) return true;
    return false;
  }
  // The timers due within ms, in time order: answers the ids as they fire.
  template <class F>
  void Advance(uint32_t ms, F fire) {
    // With now at 1000 and one timer of 250 ms, Advance(600) fires at 1250 and 1500, then leaves
    // now at 1600 and the timer due at 1750. A timer that keeps running needs a period above 0, or
    // the loop never gets past it.
    const uint32_t end = now + ms;
    for (;;) {
      Timer* next = nullptr;
      for (Timer& t : timers)
        if (t.due <= end && (!next || t.due < next->due)) next = &t;
      if (!next) break;
      // The clock and the next due time are set before the callback, so TickCount reads the firing
      // time inside it. The callback may start or stop timers, which can move the vector's
      // elements, so next is not used after the call.
      now = next->due;
      next->due += next->period;
      fire(next->id);
    }
    now = end;
  }

  struct Timer {
    uint32_t id, due, period;
  };
  // The handle is borrowed: FakeHost has no destructor that deletes it.
  HRECORDHUB hub;
  uint32_t now = 1000;
  int refreshes = 0;
  std::vector<int32_t> positions, runEnded, links;
  std::vector<int> buttons, posted;
  std::vector<Timer> timers;
};

// The short night opened with 30-s epochs and pages, the page read at the start.
inline HRECORDHUB OpenShortNight(RecordingView* v, int32_t epoch = 30, int32_t page = 30) {
#ifdef SOMNARA_SHORT_NIGHT
  HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(hub, RHINFO_CHANNEL_SLOTS, 0, 128);
  RECORDHUBSetInfo(hub, RHINFO_EPOCH_SECONDS, 0, epoch);
  RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, page);
  // A failed open deletes the hub here, so a null answer leaves the caller nothing to release. On
  // success the hub passes to the caller.
  if (!RECORDHUBOpenPSGFile(hub, SOMNARA_SHORT_NIGHT)) {
    RECORDHUBDeleteInfo(hub);
    return nullptr;
  }
  // The 128 here matches the channel slots set above. Without a view there is nothing to read
  // items into, and the wave buffer is created directly before the reload.
  if (v) {
    ReadRecordItems(hub, *v, 128);
    v->openMode = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_OPEN_MODE, 0));
  } else {
    RECORDHUBCreateWaveBuffer(hub, RECORDHUBGetInfo(hub, RHINFO_SECTION, 0), 1);
  }
  RECORDHUBPageControl(hub, RHPAGE_RELOAD);
  return hub;
#else
  (void)v, (void)epoch, (void)page;
  // A build without the recording answers null just like a failed open, so callers must check the
  // handle before using it.
  return nullptr;
#endif
}

}  // namespace somnara::testing
