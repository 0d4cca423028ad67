// The broadcasts over the slot table. No plug-in is loaded yet: every slot is unused, so each
// walk sends nothing; the walk order and the skip rule are in place for the loaded slots.
#include "app/somnara/plugin_broadcast.h"


namespace somnara {

namespace {

// Message numbers of the plug-in protocol.
constexpr UINT kOpenRecord = WM_USER + 107, kCloseRecord = WM_USER + 108, kSaveResult = WM_USER + 109;
constexpr UINT kRequest = WM_USER + 104, kRefresh = WM_USER + 125, kSetPosition = WM_USER + 132;
constexpr UINT kRunEnded = WM_USER + 134, kPageDone = WM_USER + 150, kPageMarks = WM_USER + 151;
constexpr UINT kPageWave = WM_USER + 152;

// Walk tests used and window. With pageData set, a slot also gets the wave, marks and page-done
// messages.
struct Slot {
  HWND window;
  bool used, pageData, area, cursorSet, cursorMove;
};
// A slots first, then B slots: the walk order of every broadcast.
Slot gSlots[12] = {};

// Passing nullptr as except leaves nobody out, because slots without a window are skipped anyway.
template <class F>
void Walk(HWND except, F f) {
  for (Slot& s : gSlots)
    if (s.used && s.window && s.window != except) f(s);
}

// SendMessageA returns only once the receiver has handled the message, so the slots are served one
// after another and a slow one delays the rest.
void SendAll(UINT msg, WPARAM wp, LPARAM lp, HWND except = nullptr) {
  Walk(except, [&](Slot& s) { SendMessageA(s.window, msg, wp, lp); });
}

}  // namespace

void PluginBroadcastOpenRecord(HWND, int32_t epochsPlusOne, const char* path) {
  SendAll(kOpenRecord, static_cast<WPARAM>(epochsPlusOne), reinterpret_cast<LPARAM>(path));
}
void PluginBroadcastCloseRecord(HWND) { SendAll(kCloseRecord, 0, 0); }
// One negative answer makes the result -1, but the walk goes on so that every used slot still gets
// the message. With no slot in use the result is 0.
int32_t PluginBroadcastSaveResult(HWND) {
  int32_t result = 0;
  Walk(nullptr, [&](Slot& s) {
    if (static_cast<int32_t>(SendMessageA(s.window, kSaveResult, 0, 0)) < 0) result = -1;
  });
  return result;
}
// The window given as except is skipped, so a sender can be spared its own position.
void PluginBroadcastPosition(HWND, int32_t seconds, HWND except) { SendAll(kSetPosition, 0, seconds, except); }
void PluginBroadcastRunEnded(HWND, int32_t code) { SendAll(kRunEnded, static_cast<WPARAM>(code), 0); }
void PluginBroadcastRefresh(HWND, int32_t kind) { SendAll(kRefresh, static_cast<WPARAM>(kind), 0); }
void PluginBroadcastRequest(HWND, int32_t code) { SendAll(kRequest, 0, code); }
void PluginBroadcastValue(HWND, int32_t, int32_t, int32_t, HWND) {}
int32_t PluginBroadcastKey(HWND, int32_t, int32_t) { return 0; }
void PluginBroadcastDisplayToggle(HWND, int32_t) {}
void PluginBroadcastPanel(HWND, int32_t, HWND, int32_t) {}
void PluginBroadcastAreaDelete(HWND, int32_t, HWND, int32_t) {}
void PluginBroadcastCursorMove(HWND, int32_t) {}
void PluginBroadcastCursorSet(HWND, int32_t) {}
void PluginBroadcastArea(HWND, int32_t, int32_t, int32_t) {}
// The label is emptied before false is returned, so the caller can read it either way; a size of 0
// leaves the buffer untouched.
bool PluginQueryEpochLabel(HWND, int32_t, char* label, size_t size) {
  if (size) label[0] = 0;
  return false;
}
// Display goes into the low word and rate into the high word, 16 bits each: display 3 at rate 200
// gives 200 x 65536 + 3 = 13107203.
void PluginBroadcastPageWave(HWND, int32_t display, int32_t rate, const int16_t* samples, int32_t, int32_t) {
  Walk(nullptr, [&](Slot& s) {
    if (s.pageData) SendMessageA(s.window, kPageWave, MAKEWPARAM(display, rate), reinterpret_cast<LPARAM>(samples));
  });
}
// Marks belong to no display, so the low word is 0 and the rate stays in the high word as for a
// wave.
void PluginBroadcastPageMarks(HWND, int32_t rate, const int16_t* samples, int32_t) {
  Walk(nullptr, [&](Slot& s) {
    if (s.pageData) SendMessageA(s.window, kPageMarks, MAKEWPARAM(0, rate), reinterpret_cast<LPARAM>(samples));
  });
}
void PluginBroadcastPageDone(HWND, int32_t pageStart) {
  Walk(nullptr, [&](Slot& s) {
    if (s.pageData) SendMessageA(s.window, kPageDone, 0, pageStart);
  });
}

}  // namespace somnara
