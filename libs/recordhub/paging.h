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
void FilterChannelPage(Info& info, bool digitalFilter, int record);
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
