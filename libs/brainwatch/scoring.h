// Keyboard event scoring: the detectors that find an event's start and end in a channel's
// page samples around the cursor, and the choice of panel command for a typed letter.
// Whole-number arithmetic throughout, so that the same samples always score the same.
#pragma once
#include <cstdint>
#include <vector>

#include "state.h"

namespace brainwatch {

// What turns display millimetres into A/D counts for one channel.
struct AmpUnit {
  int32_t sens = 0, calEU = 0, calVU = 0, magNum = 1, magDen = 1;
  // Counts of k hundredths of a display millimetre; 0 when a divisor is 0.
  int64_t U(int64_t k) const;
};
AmpUnit UnitOf(const MonitorState& s, const MonitorChannel& c);

struct Found {
  int32_t start = -1, end = -1;
  int cls = 0;  // 0 nothing found
};

// Samples x[0..n-1], centre c, rate r (samples per second).
Found RespiratoryEvent(const int16_t* x, int n, int c, int r, const AmpUnit& u, int32_t minEventMs);
int FlowClass(const int16_t* x, int n, int c, int r, const AmpUnit& u);
int EffortClass(const int16_t* x, int n, int a, int b, const AmpUnit& u);
Found LimbMovement(const int16_t* x, int n, int c, int r, const AmpUnit& u, int32_t minEventMs);
Found PesEvent(const int16_t* x, int n, int c, int r, const AmpUnit& u);
// Respiratory subtype 1 obstructive, 2 central, 3 mixed from the effort classes.
int AutoType(int j, int h, int32_t durationSec);

// One message the monitor sends or posts to a panel while scoring.
struct PanelAction {
  enum Kind { kClearEvent, kSetBound, kPost } kind;
  int panel;
  int32_t wParam, lParam;
};
struct KeyContext {
  bool captured = false;     // the left button is down in the monitor
  bool scaleDrag = false;
  int boxWidth = 0, boxHeight = 0;  // the dragged box's drawn size
  bool panelExists[kPanels] = {};
};
// Handles a typed character; fills the panel actions to perform in order. Answers
// whether the drag's cursor work ends (activeCursorMode back to 0).
bool ScoreKey(MonitorState& s, const KeyContext& k, unsigned ch, std::vector<PanelAction>& out);

}  // namespace brainwatch
