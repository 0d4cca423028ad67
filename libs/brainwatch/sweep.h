// The live sweep: a ring that holds one page of interleaved frames, the marker queue that
// moves marks onto the frames that are kept, the sweep position with its wraps, the
// running values shown beside the sweep and the blink of the sweep cursor. Plain functions
// over the state; the window adds only the drawing (sweep_draw.cpp).
//
// A frame is `frameBytes` bytes: a 16-bit marker word first when the recording has mark
// channels, then one signed 16-bit sample per display channel. Ring frame k of the sweep
// starts at byte k x frameBytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout.h"
#include "state.h"

namespace brainwatch {

constexpr int kMarkerQueue = 500;
constexpr int kSweepGlyphWidth = 28, kSweepGlyphHeight = 16;

// Bytes of the ring for the present set-up: (markChannels + channelCount + 1) x page rate
// x 2400 + 256; -1 when the set-up gives no ring (a page rate that is not positive, or more
// than one block may hold).
int64_t RingBytes(const MonitorState& s);
// Incoming frames per stored frame: baseRate / baseRate2, never below 1.
int32_t SweepDecimation(const MonitorState& s);

// BWM_ALLOCSWEEP: a new zero-filled ring, the sweep back at the left edge. False when no
// ring could be made (the old one is gone either way).
bool AllocSweep(MonitorState& s);
// BWM_RESETSWEEP: sweep position and value counter 0, every channel's sweep state reset.
void ResetSweep(MonitorState& s);
// The sweep values of an accepted BWM_SETPAGESPAN: decimation and value interval, then a reset.
void SweepPageSpan(MonitorState& s);
// BWM_SETSWEEPFLAG: 0 runs the sweep, 1 clears stopAtSweepEnd, 2 sets it, 3 resets and sets it.
void SetSweepFlag(MonitorState& s, uint64_t flag);

// Word of channel c's column within a frame.
inline int ColumnWord(const MonitorState& s, int c) { return c + (s.markChannels ? 1 : 0); }
// Words of a frame that a block must carry for the channels in use.
int32_t FrameWordsNeeded(const MonitorState& s);
// A ring frame's word (caller keeps frame within the ring and word within the frame).
uint16_t RingWord(const MonitorState& s, int32_t frame, int word);

// First-in first-out queue of marker words. A full queue keeps its oldest words and refuses
// new ones, so that the order of the marks that do arrive is kept.
class MarkerQueue {
 public:
  bool Push(uint16_t w);
  uint16_t Pop();  // 0 when empty
  int Size() const { return count_; }

 private:
  uint16_t words_[kMarkerQueue] = {};
  int read_ = 0, count_ = 0;
};

// One accepted block of BWM_FEEDBLOCK.
struct SweepBlock {
  int32_t start = 0;    // the sweep position the block was stored at
  int32_t frames = 0;   // incoming frames
  int32_t stored = 0;   // frames kept: trunc((frames + d - 1) / d)
  int32_t advance = 0;  // frames / d: how far the sweep moves
  int32_t d = 1;
};

// Steps 1 to 4 of BWM_FEEDBLOCK: restart at the page end, keep every d-th frame in the ring
// and move the marker words onto the kept frames. availWords (0: not given) is the number of
// 16-bit words the caller's buffer holds. Answers 0 when stored, -1 when the sweep is not
// running or the block is refused (no page layout, frames too short for the channels in use,
// a buffer shorter than the block, a block that does not fit the ring), -2 without a ring.
int32_t StoreSweepBlock(MonitorState& s, const void* frames, uint64_t n, uint64_t availWords, SweepBlock& b);

// Integer mean of channel c's kept samples of the block.
int32_t SweepBlockMean(const MonitorState& s, const SweepBlock& b, int channel);

// The columns a block touches: x0 and x1 (step 5) and the left edge of the part shown (step 6).
struct SweepColumns {
  int32_t x0, x1, showLeft;
};
SweepColumns SweepBlockColumns(const MonitorState& s, const SweepBlock& b);

// One shown channel of a block (step 5): the left-edge restart and baselines, then the points of
// its polyline, with the running statistics and lastX, lastY, lastDiff updated.
void SweepChannelPoints(MonitorState& s, const SweepBlock& b, int channel, std::vector<Point>& out);
// After the channel loop: a pending baseline request is consumed. Answers the notification to
// post (12 all channels, 20 one channel) or 0.
int SweepBaselineDone(MonitorState& s);

// Steps 7 and 8: the sweep advances; answers what followed.
struct SweepAdvance {
  bool wrapped = false, stopped = false, wrapNotify = false, refreshValues = false;
};
SweepAdvance AdvanceSweep(MonitorState& s, const SweepBlock& b);

// Text mode of a channel: the low nibble of its value mode.
inline int TextMode(const MonitorChannel& c) { return c.valueMode & 15; }
// Physical value of a sample already freed of its A/D offset (a running statistic).
double SweepPhysical(const MonitorChannel& c, int64_t diff);
// The running value text of one channel into valueText; false when nothing is drawn (no
// samples since the last refresh, or a text mode without a value text).
bool RunningValueText(MonitorChannel& c);
// Where the value text stands: x1 is the sweep's right column, charWidth and textHeight those
// of the font in use (the window font for mode 2); stored in valueTextX, valueTextY.
void PlaceValueText(const MonitorState& s, MonitorChannel& c, int32_t x1, int32_t charWidth, int32_t textHeight);
// After a refresh: the accumulators start again from the last sample.
void EndValueRefresh(MonitorChannel& c);
// Text modes whose texts are drawn again over the calibration bar (1, 3, 4, 5).
inline bool RedrawnTextMode(int mode) { return mode == 1 || mode == 3 || mode == 4 || mode == 5; }

// The sweep cursor glyph of this block: 0, 1 (first pair) or 2, 3 (second pair, for three
// blocks after each value refresh); advances the blink.
int NextSweepGlyph(MonitorState& s);
// Pixel rows of a glyph: bit x (from the most significant of 28) set where the glyph is dark.
const uint32_t* SweepGlyphRows(int glyph);

// Marker words of the sweep so far (ring frames 0 to sweepPos - 1); empty without mark channels.
std::vector<uint16_t> SweepMarkWords(const MonitorState& s);

// Channel c's column of the ring in time order (frames sweepPos to pageSamples - 1, then 0 to
// sweepPos - 1). False, with out emptied, when the ring does not hold a page of frames of the
// present layout or the channel is not in use.
bool UnrollRing(const MonitorState& s, int channel, std::vector<int16_t>& out);

}  // namespace brainwatch
