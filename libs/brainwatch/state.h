// The monitor's state record: one MonitorState per window with its 512 channel records
// and 6 panel records. Plain data, so that the property table, the layout and the page
// feed are portable and tested natively; GDI objects are kept as opaque pointers.
#pragma once
#include <cstdint>
#include <vector>

namespace brainwatch {

constexpr int kChannels = 512;
constexpr int kPanels = 6;
constexpr int kColors = 32;
constexpr int kCaptions = 5;
constexpr int kAnnotations = 50;
constexpr int kAnnotationText = 100;
constexpr int kEpochLabels = 100;
constexpr int kSegments = 50;
constexpr int kEventItems = 100;
constexpr int kBands = 8;
constexpr int kPeakCapacity = 200;
constexpr int kTimeMarks = 18000;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct MonitorPanel {
  void* hwndPanel = nullptr;
  uint16_t panelShown = 0, panelKind = 0, presetCode = 0, edited = 0, tracking = 0;
  int32_t positionPercent = 0, heightPercent = 0, stepMs = 0, elementCount = 0;
  int32_t areaStartSec = 0, areaEndSec = 0, defaultEventMs = 0, minEventMs = 0;
  int32_t panelTop = 0, panelHeight = 0, selectionKind = 0, selStart = 0, selEnd = 0;
  char eventNames[8][32] = {};
  char subtypeNames[8][32] = {};
  uint32_t panelColors[16] = {};
  std::vector<uint16_t> events;  // PanelEventArray
};

struct MonitorChannel {
  uint16_t shown = 1, signalType = 0, colorIndex = 1, calMethod = 0, calMeasured = 0, valueMode = 0, isMark = 0;
  uint16_t labelAlarm = 0, labelBackground = 0, autoBase = 0, typeWord = 0, baselineMenu = 0;
  int32_t calEU = 50, calVU = 409, sens = 10000, offsetCal = 0, offsetAD = 0, levelValue = 0, ampGrid = 0;
  int32_t valueOffsetScale = 0, valueOffset = 0, valueOffsetDivisor = 0;
  uint16_t bandsOn = 0, bandCount = 0;  // position bands (BWM_SETLEVELTABLE); bandCount at most kBands
  int32_t bandCentre[kBands] = {}, bandWidth[kBands] = {};
  char bandLabel[kBands][32] = {};
  float scale = 0, unitsPerCount = 0;
  int32_t rate = 0, centreY = 0;
  int32_t level1 = 0, level2 = 0, stepMin = 0, stepMax = 0;
  int32_t levelShift = 0, baseline = 0, offsetY = 0, lastX = 0, lastY = 0;
  // Live sweep: the value-column accumulators since the last refresh (sums kept 64 bits wide,
  // so that a long interval of full-scale samples cannot overflow), the last sample drawn, and
  // the value text with where it was drawn.
  int32_t runCount = 0;
  int64_t runSum = 0, runAbsSum = 0;
  int32_t runMax = 0, runMin = 0, lastDiff = 0;
  int32_t valueTextX = 0, valueTextY = 0;
  char valueText[32] = {};
  std::vector<int16_t> pageCopy;  // copyCount = pageCopy.size()
  std::vector<int32_t> peakTable;  // {reserved, capacity, count, then position/value pairs}; empty: none
  int32_t sensCopy = 0;
  uint16_t levelMeasureMode = 0;
  int32_t ownerValue144 = 0;
  float segValue[kSegments] = {};
  int32_t segY[kSegments] = {};
  char label[32] = {};
  char unit[32] = {};
  int32_t labelOffsetY = 0;
  Rect labelRect;
  int32_t overlaySpecs[4] = {};
  int32_t panelLink = 0;
};

struct Annotation {
  uint16_t kind = 0, height = 0;
  int32_t position = 0, length = 0;
  int32_t textX = 0, textY = 0;
  Rect hit;
  char text[128] = {};
};

struct MonitorState {
  void* hwndSelf = nullptr;
  void* hwndOwner = nullptr;
  uint16_t changed = 0, language = 1, displayChannels = 512, channelCount = 8, adBits = 12, sweepMode = 0;
  uint16_t scaleMode = 0, baselineRequest = 0, baselineChannel = 0, wrapNotify = 0;
  uint16_t lineHeight = 0, charWidth = 0;
  int32_t traceMargin = 22, fullScale = 5, magNum = 1, magDen = 1, pageSpanSec = 10, requestedPageSpanSec = 0;
  int32_t epochSec = 0, sweepAccum = 0, valueDivision = 5;
  Rect traceRect, savedTraceRect;
  int32_t baseRate = 1000, baseRate2 = 200, pageSamples = 0, sweepPos = 0, pageStart = 0, frameBytes = 0;
  uint16_t markTextMessage = 0;
  std::vector<uint16_t> markCopy;
  std::vector<uint8_t> ringBuffer;  // the live ring (sweep.h); empty until BWM_ALLOCSWEEP
  uint16_t stopAtSweepEnd = 0;
  int32_t blinkIndex = 0, blinkCountdown = 0;
  uint16_t wheelNotify = 0, cursorValueOffered = 0, clipTraces = 1;
  uint16_t clipByType[32] = {};
  uint16_t ownerWord41 = 0, cursorMode = 2, activeCursorMode = 0, cursorPlaced = 0;
  int32_t measureLength = 0, measureOffset = 0;
  int32_t selChannel = -1, menuChannel = -1, dragChannel = -1, cursorPos = 0, areaEnd = 0;
  // Cursor corners in pixels, set by the mouse handling and drawn by the cursor drawing:
  // the time cursor's x in both x corners, the zoom and area rectangles' two corners, the
  // %TIME press point and current point. The drawn corners are those last drawn (erased
  // from the trace layer before the next drawing).
  int32_t cursorStartX = 0, cursorStartY = 0, cursorEndX = 0, cursorEndY = 0;
  int32_t drawnStartX = 0, drawnStartY = 0, drawnEndX = 0, drawnEndY = 0;
  Rect fixScaleRect, fixScaleFrame, calBarRect;
  Rect bracketRects[3];
  int32_t decimation = 0;
  int32_t ownerValue14[2] = {-1, -1};
  uint16_t markChannels = 0;
  int32_t crtHeightMm = 220, calSizeMm = 5;
  uint16_t cursorBracket = 0;
  int32_t bracketLength = 0, positionLineSample = 0;
  uint16_t showLabel = 1, ownerWord42 = 1, markMode = 3;
  uint16_t timeGridMode = 0, showEpochGrid = 0, backEpochGrid = 0, horizontalGrid = 0, showCalValue = 0;
  uint16_t cursorValueShown = 0, sweepMarkers = 0, sweepLine = 0;
  uint16_t menuViewMag = 0, menuPageTime = 0, menuClipcopy = 0, menuManualEvent = 0, menuValueDivision = 0;
  uint16_t menuValueMode = 0, menuLevelMeasure = 0, menuChannelSens = 0, menuBaseline = 0, menuAmpGrid = 0;
  uint16_t panelSync = 0, labelChannelColour = 0, colourBySubtype = 0, autoGain = 0, positionAdjust = 0, gestures = 0;
  int32_t valueInterval = 0, valueCounter = 0, valueFontSize = 0;
  uint16_t captionCodes[kCaptions] = {};
  uint32_t captionTextColors[kCaptions] = {};
  uint32_t captionBackColors[kCaptions] = {};
  char captionTexts[kCaptions][64] = {};
  uint16_t epochLabelsShown = 0;
  char epochLabels[kEpochLabels][32] = {};
  uint16_t menuCalibration = 0, menuCursors = 1, showFixScale = 0;
  // %TIME drag: 1 marking, 2 unmarking, 0 otherwise (the drawing shows the bar being dragged).
  uint16_t timeMarkMode = 0;
  // The calibration scale is being dragged by the mouse; the grab offset from its corner.
  uint16_t fixScaleDrag = 0;
  int32_t fixScaleX = 20, fixScaleY = 60, fixScaleTimeMs = 500, fixScaleAmpUv = 75;
  int32_t fixScaleGrabX = 0, fixScaleGrabY = 0;
  uint16_t annotationsOn = 0, ownerWord134 = 0;
  int32_t annotEditIndex = 0, annotEditHeightPct = 0, annotEditPos = 0;
  int32_t annotEditX = 0, annotEditY = 0;  // the annotation editor's place in pixels
  char annotEditText[128] = {};
  int32_t annotTextLimit = 80, annotationCount = 0;
  uint32_t annotationColor = 0x0000FF;
  Annotation annotations[kAnnotations];
  uint16_t showSelDuration = 0, areaMenuEnabled = 0, areaMenuCount = 0, areaMenuId = 0;
  int32_t areaMenuTarget = 0;
  char areaMenuTexts[8][128] = {};
  // One left-button press to its release (gesture.h): the gesture state, the magnification
  // index of a magnification drag, and the tick count and point of the press.
  uint16_t gesture = 0;
  int32_t gestureMagIndex = 0;
  uint32_t downTick = 0;
  int32_t downX = 0, downY = 0;
  int32_t legChannels[4] = {};
  // %TIME marks: one word per 50 ms slot of the page holding the y it was marked at, or 0;
  // markSlots of them in use (pageSpanSec x 20), markedSlots counted at the last drawing.
  int32_t markSlots = 0, markedSlots = 0;
  uint16_t timeMarks[kTimeMarks] = {};
  MonitorPanel panels[kPanels];
  uint16_t colorIndexTable[kColors] = {};
  uint32_t colorTable[kColors] = {};
  struct EventItem {
    uint16_t code = 0;
    char name[32] = {};
  } eventItems[kEventItems];
  MonitorChannel channels[kChannels];
};

// Every default of a new monitor.
void InitState(MonitorState& s);

// Channel strips in use, never more than the records that exist.
inline int UsedChannels(const MonitorState& s) { return s.channelCount < kChannels ? s.channelCount : kChannels; }

// The shown channels stacked evenly over a height: place(channel, centre) for each, in order,
// its centre (2k + 1) / 2n of the height for the k-th of n. Answers n.
template <class F>
int StackShownChannels(MonitorState& s, int32_t height, F place) {
  const int used = UsedChannels(s);
  int n = 0;
  for (int i = 0; i < used; ++i) n += s.channels[i].shown ? 1 : 0;
  int k = 0;
  for (int i = 0; i < used; ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown) continue;
    place(c, int32_t(int64_t(height) * (2 * k + 1) / (2 * n)));
    ++k;
  }
  return n;
}

// Copies a text of at most cap - 1 bytes, always terminated; answers the length kept.
int CopyText(char* out, int cap, const char* text);

}  // namespace brainwatch
