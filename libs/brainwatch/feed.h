// The page feed's bookkeeping: page copies, the mark copy, epoch labels, annotations, and
// where marks and annotations stand. The window adds only the drawing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout.h"
#include "state.h"

namespace brainwatch {

// BWM_SETPAGESPAN: 1..600 seconds with a positive page rate; resets the sweep and every
// channel's trace state and frees the page copies. Answers false when refused.
bool SetPageSpan(MonitorState& s, int32_t seconds);

// Samples of a channel's page at `rate`: rate x pageSamples / page rate; -1 when the rate or
// the page rate is not positive.
int32_t PageCount(const MonitorState& s, int32_t rate);

// BWM_PAGEWAVE's copy: n samples kept, at most `avail` read from `samples`, the rest zero.
// Answers n, or -1 when nothing may be copied (channel, rate or page rate refused).
int32_t CopyPage(MonitorState& s, int channel, int32_t rate, const int16_t* samples, size_t avail);

// BWM_PAGEMARKS' copy: answers the word count n and the step (page samples per word).
struct MarkPage {
  int32_t count, step;
};
MarkPage CopyMarks(MonitorState& s, int32_t rate, const uint16_t* words, size_t avail);
// BWM_MARKBLOCK's copy (step 1).
MarkPage CopyMarkBlock(MonitorState& s, int32_t count, const uint16_t* words);

// One column of an interleaved block into the channel's page copy; false when a frame is too
// short to hold the channel.
bool CopyBlockColumn(MonitorState& s, int channel, const int16_t* block, int32_t frames);

// Where the marks of a page stand: one per non-zero word; labelY < 0 when the label would rise
// above the trace rectangle.
struct MarkSpot {
  int32_t index, x, labelY;
  uint16_t value;
};
std::vector<MarkSpot> MarkSpots(const MonitorState& s, const uint16_t* words, int32_t n, int32_t step);

// Epoch labels (BWM_EPOCHLABEL): shown 0 clears all; labels are cut to 31 bytes.
void SetEpochLabel(MonitorState& s, int index, int shown, const char* text);

// BWM_ADDANNOTATION; answers whether the entry was added.
bool AddAnnotation(MonitorState& s, const void* record, const char* text);
void ClearAnnotations(MonitorState& s);
// Text origin of every drawn annotation entry (x, y); y < 0: not drawn. textHeight, charWidth
// are the annotation font's; updates the entries' origins and hit rectangles.
struct AnnotationSpot {
  int entry;
  int32_t x, y;
};
std::vector<AnnotationSpot> PlaceAnnotations(MonitorState& s, int32_t textHeight, int32_t charWidth);
int HitAnnotation(const MonitorState& s, int32_t x, int32_t y);

}  // namespace brainwatch
