/*
 * Takes the caller's page data into MonitorState and works out where its marks and annotations
 * stand. SetPageSpan fixes how many samples a page holds; PageCount scales that to another rate
 * for CopyPage and CopyMarks, and neither copies without a positive page size. HitAnnotation tests
 * the rectangles that PlaceAnnotations stored, so placing has to come first.
 */
#include "feed.h"

#include <algorithm>
#include <cstring>

namespace brainwatch {

bool SetPageSpan(MonitorState& s, int32_t seconds) {
  if (seconds < 1 || seconds > 600 || s.baseRate2 <= 0) return false;
  s.pageSpanSec = seconds;
  s.pageSamples = seconds * s.baseRate2;
  s.sweepPos = 0;
  s.sweepAccum = 0;
  for (MonitorChannel& c : s.channels) {
    c.lastX = s.traceRect.left;
    c.lastY = c.centreY;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<int16_t>().swap(c.pageCopy);
  }
  return true;
}

int32_t PageCount(const MonitorState& s, int32_t rate) {
  if (rate <= 0 || s.baseRate2 <= 0 || s.pageSamples <= 0) return -1;
  // The product is taken in 64 bits before dividing: rate 100 with page rate 200 and 2000 page
  // samples gives 1000.
  return int32_t(int64_t(rate) * s.pageSamples / s.baseRate2);
}

int32_t CopyPage(MonitorState& s, int channel, int32_t rate, const int16_t* samples, size_t avail) {
  if (channel < 0 || channel >= kChannels) return -1;
  MonitorChannel& c = s.channels[channel];
  const int32_t n = PageCount(s, rate);
  if (n < 0) return -1;
  c.rate = rate;
  // The samples given, then zeros: each value of the copy is written once.
  c.pageCopy.resize(size_t(n));
  // A null pointer counts as no samples: the page becomes all zeros and n is still answered.
  const size_t take = samples ? std::min(avail, size_t(n)) : 0;
  if (take) std::memcpy(c.pageCopy.data(), samples, take * sizeof(int16_t));
  std::fill(c.pageCopy.begin() + ptrdiff_t(take), c.pageCopy.end(), int16_t(0));
  return n;
}

MarkPage CopyMarks(MonitorState& s, int32_t rate, const uint16_t* words, size_t avail) {
  if (rate == 0) return {0, 1};
  const int32_t n = PageCount(s, rate);
  if (n < 0) return {0, 1};
  // A marker channel faster than the page still lands its words inside the page.
  const int32_t step = std::max<int32_t>(1, s.baseRate2 / rate);
  s.markCopy.resize(size_t(n));
  // Without mark channels the words are ignored, yet the copy is still sized and zeroed, so no
  // earlier marks stay behind.
  const size_t take = words && s.markChannels ? std::min(avail, size_t(n)) : 0;
  if (take) std::memcpy(s.markCopy.data(), words, take * sizeof(uint16_t));
  std::fill(s.markCopy.begin() + ptrdiff_t(take), s.markCopy.end(), uint16_t(0));
  return {n, step};
}

MarkPage CopyMarkBlock(MonitorState& s, int32_t count, const uint16_t* words) {
  if (count <= 0) return {0, 1};
  s.markCopy.assign(size_t(count), 0);
  if (words && s.markChannels) std::memcpy(s.markCopy.data(), words, size_t(count) * sizeof(uint16_t));
  return {count, 1};
}

bool CopyBlockColumn(MonitorState& s, int channel, const int16_t* block, int32_t frames) {
  // The block holds 16-bit values, so a frame of 4 bytes gives a stride of 2, and channel 1 reads
  // values 1, 3, 5.
  const int32_t stride = s.frameBytes / 2;
  if (!block || frames <= 0 || channel < 0 || channel >= kChannels || stride <= channel) return false;
  MonitorChannel& c = s.channels[channel];
  c.rate = s.baseRate;
  c.pageCopy.resize(size_t(frames));
  for (int32_t j = 0; j < frames; ++j) c.pageCopy[size_t(j)] = block[size_t(channel) + size_t(j) * size_t(stride)];
  return true;
}

std::vector<MarkSpot> MarkSpots(const MonitorState& s, const uint16_t* words, int32_t n, int32_t step) {
  std::vector<MarkSpot> spots;
  if (!words || n <= 0 || s.pageSamples <= 0 || s.markChannels == 0 || s.markMode == 0) return spots;
  int label = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!words[i]) continue;
    const int32_t x = SampleX(s, int64_t(i) * step);
    if (x > s.traceRect.right) break;
    ++label;
    // Each mark's label goes one line higher: with bottom 599 and lineHeight 100 the first is at
    // 499. A mark whose label no longer fits is still listed for its x.
    const int32_t y = s.traceRect.bottom - label * s.lineHeight;
    spots.push_back({i, x, y >= s.traceRect.top ? y : -1, words[i]});
  }
  return spots;
}

void SetEpochLabel(MonitorState& s, int index, int shown, const char* text) {
  // An index outside the table drops the text, but shown is stored all the same.
  if (shown == 0) std::memset(s.epochLabels, 0, sizeof s.epochLabels);
  else if (index >= 0 && index < kEpochLabels) CopyText(s.epochLabels[index], 32, text);
  s.epochLabelsShown = uint16_t(shown);
}

bool AddAnnotation(MonitorState& s, const void* record, const char* text) {
  if (!record || !text || !s.annotationsOn || s.annotationCount >= kAnnotations) return false;
  // Looking one byte past the limit is enough to detect an overlong text without walking to its
  // end.
  const size_t len = strnlen(text, kAnnotationText + 1);
  if (len > size_t(kAnnotationText)) return false;
  const auto* r = static_cast<const unsigned char*>(record);
  Annotation& a = s.annotations[s.annotationCount];
  a = Annotation{};
  // Ten bytes are read at fixed offsets, skipping bytes 2 and 3; memcpy lets the record lie at any
  // alignment.
  std::memcpy(&a.kind, r, 2);
  std::memcpy(&a.position, r + 4, 4);
  std::memcpy(&a.height, r + 8, 2);
  a.length = int32_t(len);
  std::memcpy(a.text, text, len);
  ++s.annotationCount;
  return true;
}

void ClearAnnotations(MonitorState& s) {
  s.annotationCount = 0;
  for (Annotation& a : s.annotations) a = Annotation{};
}

std::vector<AnnotationSpot> PlaceAnnotations(MonitorState& s, int32_t textHeight, int32_t charWidth) {
  std::vector<AnnotationSpot> spots;
  if (!s.annotationsOn || s.annotationCount <= 0) return spots;
  int32_t h = textHeight + 2;
  for (int i = 0; i < std::min(s.annotationCount, kAnnotations); ++i) {
    Annotation& a = s.annotations[i];
    if (a.kind == 0) continue;
    // The stack advances before the drawing tests, so an entry with its own height, or one not
    // drawn, still uses up a line; only kind 0 does not.
    const int32_t stack = h;
    h += textHeight + 2;
    if (!(a.kind > 0xC000 || a.height != 0)) continue;
    // A non-zero height is a percentage down from the top: 50 over 0..599 gives 299.
    const int32_t y = a.height ? s.traceRect.top + a.height * (s.traceRect.bottom - s.traceRect.top) / 100
                               : s.traceRect.bottom - stack - 2;
    if (y < 0) continue;
    const int32_t x = SampleX(s, a.position);
    a.textX = x;
    a.textY = y;
    a.hit = {x - 1, y - 2, x + 2 + charWidth * a.length, y + textHeight + 2};
    spots.push_back({i, x, y});
  }
  return spots;
}

int HitAnnotation(const MonitorState& s, int32_t x, int32_t y) {
  if (!s.annotationsOn || s.annotationCount <= 0) return -1;
  for (int i = 0; i < std::min(s.annotationCount, kAnnotations); ++i) {
    const Annotation& a = s.annotations[i];
    // Right and bottom are exclusive, and the lowest entry wins where rectangles overlap.
    if (a.kind && x >= a.hit.left && x < a.hit.right && y >= a.hit.top && y < a.hit.bottom) return i;
  }
  return -1;
}

}  // namespace brainwatch
