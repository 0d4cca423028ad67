// Feeds one page to a monitor window exactly in the viewer's order: page position and
// epoch, epoch labels, clear, every display channel's samples, the marker channel, done.
// The source of the samples is the caller's (a recording read directly today; the
// recording control library's wave buffers in the viewer).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct PageChannel {
  const int16_t* samples = nullptr;  // the channel's page, read only during the call
  size_t count = 0;                  // samples available at `samples`
  int32_t rate = 0;                  // samples per second; 0 or less: the channel is not sent
};

struct PageData {
  bool recordingOpen = true;
  int32_t pageStart = 0;  // samples at the page rate
  int32_t epochSec = 30;
  int32_t pageSpanSec = 30;
  std::vector<std::string> epochLabels;  // label n: the epoch starting n epochs after the page start
  std::vector<PageChannel> channels;     // display channels in order
  bool hasEventChannel = false;
  PageChannel events;                    // the event channel's marker words
};

// The packed wParam of a sample message: MAKELONG(low, high), with the buffer's length
// above bit 32 so that the monitor never reads past it.
WPARAM PagePayload(int low, int high, size_t count);

void FeedPage(HWND monitor, const PageData& page);
