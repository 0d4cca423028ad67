// The page side of a channel record: display filters and page buffers, which the paging code
// owns. Opening a recording sets a channel's filter up and resets the filter states through these.
#pragma once
#include <cstddef>

#include "hub.h"

namespace recordhub {

void SetupDisplayFilter(Info& info, int record);
void ResetFilterStates(Info& info);
void FreeChannelBuffers(Channel& ch);

// Runs the channel's chain over count samples: into out (truncated and clipped) when out is
// given, else only advancing the states (a pre-roll).
void RunDisplayFilter(DisplayFilter& f, int32_t polarity, const int16_t* in, int16_t* out, size_t count);
// One channel's chain in a run of several: its states, polarity, input and output.
struct ChainLane {
  DisplayFilter* filter;
  int32_t polarity;
  const int16_t* in;
  int16_t* out;
};
constexpr int kLanes = 4;
// Runs count channels' chains over samples samples each, kLanes channels side by side: each
// channel's output and states are those of RunDisplayFilter into out, bit for bit.
void RunDisplayFilters(const ChainLane* lanes, int count, size_t samples);
void FilterChannelPage(Info& info, bool digitalFilter, int record);
// Every channel's page from its raw one: filtered (digitalFilter set, signal channels), else
// copied with its polarity.
void FilterPages(Info& info, bool digitalFilter);
void FilterAllChannels(Info& info);
void PrerollChannelFilter(Info& info, int record, const int16_t* samples, size_t count);

// Samples a channel's raw and filtered buffers hold (0 without buffers).
size_t WaveBufferSamples(const Channel& ch);
// Samples of one page of a channel: its page seconds at its rate, within the buffer.
size_t PageSamples(const Info& info, const Channel& ch);

// A zero-filled block that the receiver owns and frees with the system's block allocator
// (GlobalFree on Windows, free natively).
void* AllocateMovable(size_t bytes);
void FreeMovable(void* block);

int32_t GetChannelItem(Info& info, uint16_t item, int k);  // channels.cpp

}  // namespace recordhub
