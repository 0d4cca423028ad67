// The wave page's portable rules: where each channel's trace lies, how a sample becomes a
// height, where grid lines fall. The DLL around them only draws.
#pragma once
#include <cstdint>
#include <vector>

namespace pink {

constexpr int kMaxChannels = 128;

// Per-channel items (index = channel).
struct Channel {
  int32_t kind;        // 51: 0 not drawn, 1 wave, 14 mark
  int32_t show;        // 58
  int32_t color;       // 59: colour table index 1-7
  int32_t eu;          // 62
  int32_t convPerMm;   // 63: converter units per 5 mm (the viewer's sensitivity x 5)
  int32_t samples;     // 67: the channel's page samples
  int32_t viewValue;   // 69: non-zero: the trace is drawn about its page mean
};

// The trace baseline of each channel (item 66): the drawn channels (kind non-zero and shown)
// share the height in equal bands, each trace at its band's centre; others answer 0.
std::vector<int32_t> TracePositions(const std::vector<Channel>& channels, int32_t height);

// Device units per millimetre of a page H units high, from item 7 (50000 / page height in
// 0.1 mm) and the magnification; a zero scale item or denominator falls back to 1.
double UnitsPerMm(int32_t height, int32_t scale, int32_t mag1, int32_t mag2);

// Device units per converter unit of a channel. Item 63 counts the converter units of five
// millimetres (the sensitivity's unit: sensitivity in 0.001 units per mm, times 5); 0 reads as 1.
double UnitsPerSample(const Channel& c, double unitsPerMm);

// The samples of a channel that its slot of slotSamples holds (a faster channel is held to
// its slot).
int32_t SlotSamples(int32_t channelSamples, int32_t slotSamples);

// Sample positions of grid lines: first, first + step, ... below samples; none for a step
// that is not positive.
std::vector<int32_t> GridLines(int32_t first, int32_t step, int32_t samples);
// The same lines over the whole page: first gives their phase, so lines before it are drawn too.
std::vector<int32_t> PhaseLines(int32_t first, int32_t step, int32_t samples);
// The ink of colour index n (0-31): indexes 1-7 from the page's table (item 40), the others
// fixed; pale colours that would not show on paper print black.
uint32_t InkColour(const uint32_t table[8], int32_t n);

// The x of sample k of n across width units.
int32_t SampleX(int64_t k, int64_t n, int32_t width);

}  // namespace pink
