#include "feed_page.h"

#include "brainwatch.h"

WPARAM PagePayload(int low, int high, size_t count) {
  return WPARAM(uint32_t(MAKELONG(low, high))) | (WPARAM(uint32_t(count)) << 32);
}

void FeedPage(HWND monitor, const PageData& page) {
  // 1. Without a recording the page is only cleared.
  if (!page.recordingOpen) {
    SendMessageA(monitor, BWM_CLEARTRACES, 0, 0);
    return;
  }
  // 2. Page position and epoch length.
  SendMessageA(monitor, BWM_SETPROPERTY, BWP_EPOCHTIME, page.epochSec);
  SendMessageA(monitor, BWM_SETPROPERTY, BWP_PAGESTART, page.pageStart);
  // 3. Epoch labels: cleared, then one per epoch of the page, the last one included.
  SendMessageA(monitor, BWM_EPOCHLABEL, 0, 0);
  const int epochs = page.epochSec > 0 ? page.pageSpanSec / page.epochSec : 0;
  for (int n = 0; n <= epochs; ++n) {
    const char* label = size_t(n) < page.epochLabels.size() ? page.epochLabels[size_t(n)].c_str() : "";
    SendMessageA(monitor, BWM_EPOCHLABEL, WPARAM(n + 0x10000), reinterpret_cast<LPARAM>(label));
  }
  // 4. A clean trace layer.
  SendMessageA(monitor, BWM_CLEARTRACES, 0, 0);
  SendMessageA(monitor, BWM_CLEARMARKS, 0, 0);
  // 5. Every display channel with a rate.
  for (size_t i = 0; i < page.channels.size(); ++i) {
    const PageChannel& c = page.channels[i];
    if (c.rate > 0)
      SendMessageA(monitor, BWM_PAGEWAVE, PagePayload(int(i), c.rate, c.count), reinterpret_cast<LPARAM>(c.samples));
  }
  // 6. The event channel's marks.
  if (page.hasEventChannel)
    SendMessageA(monitor, BWM_PAGEMARKS, PagePayload(0, page.events.rate, page.events.count),
                 reinterpret_cast<LPARAM>(page.events.samples));
  // 7. Shown.
  SendMessageA(monitor, BWM_PAGEDONE, 0, 0);
}
