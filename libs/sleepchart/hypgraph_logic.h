// What the hypnogram shows, computed without the window system: which epochs lie across the
// graph and where, the time axis, the rows, bars, transitions and marks of one picture, the
// cursor and click rules, the range menu and the scroll bar. The window's painter and the
// drawing into a caller's device context both lay out through these.
#pragma once
#include <cstdint>
#include <vector>

#include "record.h"

namespace sleepchart {

// Report item numbers the windows read or write through the report exports.
constexpr int32_t kReportSleepOnset = 2;
constexpr int32_t kReportSleepOffset = 3;

// The drawing state of one hypnogram view (four per record).
enum HypViewKind : int16_t { kViewUnattached = 0, kViewFixed = 1, kViewScrolling = 2 };

// Epochs across the graph: the view epochs, else the epoch count, else 1.
int32_t ViewSpan(const HypInfo& r);
// Epochs across for the cursor and clicks; the same but never 0 either.
int32_t CursorSpan(const HypInfo& r);
// Epochs of the whole record, which a hypnogram drawn into a report spans from epoch 0: the
// scored epochs or the recording's, whichever is longer, else 1.
int32_t WholeSpan(const HypInfo& r);

// How epochs map to x: x(e) = left + (e - start) * width / epochs.
struct HypAxis {
  int32_t left, width, epochs, start;
  int32_t X(int32_t e) const {
    return epochs > 0 ? left + int32_t(int64_t(e - start) * width / epochs) : left;
  }
};

// One tick of the time axis: its x and its label ("" when unlabelled).
struct HypTick {
  int32_t x;
  char label[12];
};
// The ticks at or right of xMin, ending before the first x at or right of xEnd.
std::vector<HypTick> TimeTicks(const HypInfo& r, const HypAxis& axis, int32_t xMin, int32_t xEnd);

// Where the rows, bars and marks of one picture go.
struct HypFrame {
  HypAxis axis;
  int32_t rowTop;     // y of stage position 0
  int32_t rowHeight;  // H': stage positions 0-90 span it
  int32_t topicBase;  // topic rows sit in the band of topicBand pixels above this y
  int32_t topicBand;
  int32_t markHalf;   // half height of a topic mark
  int32_t barNum, barDen;  // bar height = Width * barNum / barDen
  int32_t xMin, xEnd;      // transitions are drawn where xMin <= x < xEnd
  bool preStages;          // the temporary score (pre-stages) is the source
};

int32_t StageRowY(const HypFrame& f, int stageIndex, const HypInfo& r);
int32_t TopicRowY(const HypFrame& f, int topics, int u);
// The smallest height (pixels of a capital) a row label of the hypnogram is drawn at on a screen
// of 96 pixels an inch: the axis draws its labels smaller than its font where the rows stand
// closer than that font's line.
constexpr int32_t kSmallestRowLabel = 6;
// The same smallest label on a device of dpi pixels an inch, the same size on paper as on the
// screen (about 1.6 mm); never below kSmallestRowLabel pixels.
int32_t SmallestRowLabel(int32_t dpi);
// Height of the band of topic rows under a graph H high, for the window and the drawn
// hypnogram alike: its share of the graph (H / share), more when the rows would stand closer
// than a line of text, so that every topic's label fits, as long as that leaves the stage rows
// a line apart and takes at most half the graph. Where a line does not fit so, the graph is
// shared so that the topic rows stand as far apart as the closest stage rows (at most half the
// graph), when that leaves every row the smallest label's height or more; else the rows get
// the smallest label's height apart on the first terms.
int32_t TopicBand(const HypInfo& r, int32_t H, int topics, int32_t lineHeight, int32_t share,
                  int32_t smallest = kSmallestRowLabel);

struct HypLine {
  int32_t x, y0, y1;
};
struct HypBox {
  int32_t l, t, r, b;
  int16_t color;  // palette index
};
// Everything of the stages that one picture draws, in drawing order.
struct HypScene {
  std::vector<HypLine> transitions;
  std::vector<HypBox> bars;
  std::vector<HypBox> marks;
};
void BuildScene(const HypInfo& r, const HypFrame& f, HypScene& out);

// The sleep period brought into the view, as x of its ends; false when it is empty.
bool SleepPeriodX(const HypInfo& r, const HypAxis& axis, int32_t* xa, int32_t* xb);

// The hypnogram drawn into a caller's context (the printed report, HYPM_DRAW), laid out from
// the context's text height th and average character width cw in the rectangle L, T, R, B;
// `smallest` is the smallest row label of the context (SmallestRowLabel of its resolution).
struct DrawnLayout {
  HypFrame frame;
  int32_t labelWidth;            // M: the label column left of the graph
  int32_t graphTop, frameBottom;  // G and the frame's bottom line
  // The sleep-period bar's rows: in the band above the frame, as the window keeps it above its
  // graph. Inside the graph it would lie on the MT row (position 6 of 90) all night.
  int32_t barTop, barBottom;
};
DrawnLayout DrawnHypLayout(const HypInfo& r, int32_t L, int32_t T, int32_t R, int32_t B, int32_t th, int32_t cw,
                           int32_t smallest = kSmallestRowLabel);

// ---- cursor, clicks and the scroll bar ----
// x of the cursor for a graph of `width` pixels right of `left`.
int32_t CursorX(const HypInfo& r, int32_t left, int32_t width);
// The epoch under x, clamped to the last epoch; -1 when it would lie before epoch 0.
int32_t EpochAtX(const HypInfo& r, int32_t x, int32_t left, int32_t width);
// A release counts as a click only 180 ms or more after the press (the tick count may wrap).
constexpr uint32_t kClickMillis = 180;
inline bool IsClick(uint32_t downTick, uint32_t upTick) { return upTick - downTick >= kClickMillis; }
// Whether a release now, by the tick seam, ends a click that went down at downTick.
bool ReleaseIsClick(uint32_t downTick);

// The scroll range's maximum; sets the view start to 0 when there is nothing to scroll.
int32_t UpdateScrollMax(HypInfo& r);
// The view start after a scroll code (SB_LINELEFT 0 .. SB_THUMBPOSITION 4); false when unchanged
// and nothing is to be notified.
bool ScrollViewStart(HypInfo& r, int code, int32_t position);

// ---- the range menu ----
struct HypRange {
  uint16_t id;
  const char* text;
  int32_t seconds;  // 0: the whole record
};
constexpr int kRangeCount = 30;
extern const HypRange kRanges[kRangeCount];
constexpr uint16_t kCopyPictureCommand = 1357;
constexpr uint16_t kCopyScoreCommand = 1358;
const HypRange* FindRange(uint16_t id);
// The command id to check, 0 when the span is not in the table.
uint16_t CheckedRange(const HypInfo& r);
// Applies a range command: the view epochs for its seconds.
void ApplyRange(HypInfo& r, const HypRange& range);

}  // namespace sleepchart
