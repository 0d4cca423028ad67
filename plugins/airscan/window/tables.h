// What the plug-in window decides without drawing: the value items of OPTM_SETVALUE and
// OPTM_GETVALUE, the panel's layout, the index fields' labels, texts and colours, the trend
// view's scrolling, the result file names of a score set, the trend rates, the code step
// chosen when results are opened and the run's end text. The window only carries them out.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plugsupport/chanvalues.h"
#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

// Where the channel values stand in the engine's channel record.
using RespChannelFields = plugsupport::ChannelFields<
    &airscan::RespAnalyChannel::show, &airscan::RespAnalyChannel::signalType,
    plugsupport::ScaleFields<&airscan::RespAnalyChannel::rate, &airscan::RespAnalyChannel::calEU,
                             &airscan::RespAnalyChannel::calVU, &airscan::RespAnalyChannel::offsetCal,
                             &airscan::RespAnalyChannel::offsetAD, &airscan::RespAnalyChannel::sens>>;

// ---- value items ----------------------------------------------------------------------------

// What the window does after an OPTM_SETVALUE item was stored.
enum class SetEffect : uint8_t {
  None,
  DataKindStatus,     // DataKind with a recording open: status text set, 541 or 542 to send
  RecStartToHypno,    // NSLEEPCHARTSetInfo(5, index, value) with a hypnogram
  StartClockToResp,   // BRKITSetInfo(5, index, value)
  EpochTimeToResp,    // BRKITSetInfo(12, 0, value)
  EpochOffsetToHypno, // NSLEEPCHARTSetInfo(6, 0, EpochOffsetPoints) with a hypnogram
  ChannelsRematched,  // position role's label copied, the roles matched again
  TrendViewChanged,   // BRKITSetInfo(30 or 31) and the graphs refreshed
  TimeModeToResp,     // BRKITSetInfo(18, 0, TimeMode)
  TimeModeSet,        // the hypnogram's and the record's time mode, refresh
  HypnoChanged,       // 170: stage trend handle, epochs, report, refresh
  HypnoCounted,       // 171: epochs and report only
  EventRecheck,       // 172 index 10: the event re-check unless ReadOnly
  ScoreIndex,         // 173: ask the viewer for the new hypnogram, then as 170
};
// Stores the item (index = the high word of wParam) and answers what has to follow. Values
// outside the item's bounds change nothing (SetEffect::None).
SetEffect SetValueItem(RespAnalyInfo& r, int item, int index, int32_t value);
// The value of an OPTM_GETVALUE item, 0 for the others.
int32_t GetValueItem(const RespAnalyInfo& r, int item, int index);
// OPTM_SETTEXT of a channel's label, unit or level label; false when not kept here.
bool SetChannelText(RespAnalyInfo& r, int item, int index, const char* text);
// OPTM_GETTEXT: copies into out (at most size - 1 bytes and the terminator); answers the length.
int32_t GetChannelText(const RespAnalyInfo& r, int item, int index, char* out, int32_t size);
// The status text copied for OPTM_GETSTATUSTEXT, within size bytes with the terminator.
int32_t CopyStatusText(const RespAnalyInfo& r, char* out, int32_t size);

// ---- index fields ---------------------------------------------------------------------------

enum class IndexColour : uint8_t { Black, Blue, Red };
struct IndexField {
  std::string text;  // empty: no value
  IndexColour colour = IndexColour::Black;
};
// The label of an index mode ("BMI ", "AHI ", "AH%Time", "ArI ", "SDI3 ", "SDI4 ", "-" beyond).
const char* IndexLabel(int mode);
// The field of BMI (mode 0) from height (0.1 cm) and weight (g).
IndexField BmiField(int32_t height, int32_t weight);
// The field of modes 1 to 3 from the record's index value (negative: no value).
IndexField IndexValueField(int mode, double value);

// ---- layout ---------------------------------------------------------------------------------

struct Box {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool shown = false;
};
struct PanelLayout {
  Box chPanel, splitter, log, scroll, respGraph, plmGraph;
  Box labels[4], values[4];
  Box buttons[6];  // "Auto Setup", "Physio CAL", "Analysis", "Trend", "Report", "PLMs Graph"
  int splitMin = 0, splitMax = 0;
  bool logShown = false;
  bool setupRelabelled = false;  // ReadOnly: "Auto Setup" shows "Setup"
};
// The children of the panel for a client of w x h, a channel panel pw wide (0 without one) and
// a screen of screenHeight pixels.
PanelLayout LayoutPanel(const RespAnalyInfo& r, int w, int h, int pw, int screenHeight);
// The lowest client height whose layout keeps each trend graph its title, legend, rows and hour
// scale (five lines) and the event table its header and three rows, at the splitter's share
// (taken between 30 and 70 per cent). A lower window lays the children out at this height and
// scrolls them; 0 when a low window hides the event table (AutoLogHideSw) and the graphs take
// the whole height instead.
int PanelMinHeight(const RespAnalyInfo& r, int h, int screenHeight);
// The layout shifted up by top pixels (a scrolled window).
void ShiftPanel(PanelLayout& l, int top);
// The splitter's drop at y of a client bottom in per cent; a client without height keeps old.
int32_t TrendHeightFromDrop(int y, int bottom, int32_t old);

// ---- trend view -----------------------------------------------------------------------------

// The scroll bar: enabled, and its position 0..1000.
struct ScrollState {
  bool enabled = false;
  int position = 0;
};
ScrollState TrendScroll(const RespAnalyInfo& r);
// The first second shown for a bar position (only when the night is longer than the view;
// false otherwise and nothing changes).
bool ScrollTo(RespAnalyInfo& r, int position);
// A scroll code on the bar (SB_LINELEFT .. SB_THUMBTRACK); answers the new position and whether it
// is applied (the thumb's track only moves the bar).
struct ScrollMove {
  int position = 0;
  bool apply = false;
  bool moveBar = false;
};
ScrollMove ScrollCode(int code, int thumb, int current);

// ---- results --------------------------------------------------------------------------------

struct ResultNames {
  std::string base, rsp, rtd, pes, csv, sao2;
};
// The names of a recording's score set (0..15); false for a path of 3 characters or less, a
// file name without "." or a name that would not fit a 260-character field.
bool ResultNamesOf(const char* recordingPath, int scoreSet, ResultNames* out);
// The event file of a score set (base + ".RSP" or ".RSP%i").
std::string ScoreFileName(const std::string& base, int scoreSet);
// The code step (RESPINFO_DIVTIME) when results are opened: 100 or 200.
int32_t DivTimeFor(int32_t current, bool shift);

// The rate handed for a respiratory-effort trace from the chest channel's rate.
int32_t EffortRate(int32_t chestRate);

// The whole seconds of a run for its end text: (end - start) / 1000 + 1, unsigned.
uint32_t RunSeconds(uint32_t startTick, uint32_t endTick);

// The epoch of a cursor second for an epoch length; false for a length that is not positive.
bool EpochOfSecond(int32_t second, int32_t epochLength, int32_t* epoch);

}  // namespace airscan_plug
