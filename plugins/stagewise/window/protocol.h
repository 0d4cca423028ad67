// What the stager's plug-in window decides without a window system: the value and text items
// the viewer sets and asks, the paths of an opened recording, the requests of an opening, the
// epoch count, the page buffers of the feed, the layout of its children and the states of its
// six buttons, and the small rules of the run and of Determinate. The window (stagewise.cpp)
// only carries these out with messages and timers.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// ---- children ---------------------------------------------------------------------------

enum StagerChild : int32_t {
  kChannelPanelId = 1000,
  kPageGraphId = 1001,
  kRemsGraphId = 1002,
  kEmgGraphId = 1003,
  kFftGraphId = 1004,
  kScoreGraphId = 1005,
  kTrendNotifyId = 1006,
  kEasySettingId = 1010,
  kAnalysisId = 1011,
  kDeterminateId = 1012,
  kMeasureId = 1113,
  kTrendId = 1014,
  kReportId = 1015,
};
constexpr int kGraphs = 5;
constexpr int kButtons = 6;
// The buttons in their bar order.
constexpr int32_t kButtonIds[kButtons] = {kEasySettingId, kAnalysisId, kDeterminateId, kMeasureId, kTrendId, kReportId};
constexpr int32_t kGraphIds[kGraphs] = {kPageGraphId, kRemsGraphId, kEmgGraphId, kFftGraphId, kScoreGraphId};

struct ChildPlace {
  int32_t x, y, cx, cy;
};

struct StagerLayout {
  bool panel;  // the channel panel is placed
  ChildPlace panelPlace;
  ChildPlace graph[kGraphs];      // in kGraphIds order
  int32_t slots;                  // 5, or 6 with the measure window enabled
  bool buttonPlaced[kButtons];    // the Measure button only with the measure window enabled
  ChildPlace button[kButtons];    // in kButtonIds order
};

// The height in lines below which an information graph's plot is squashed to a line.
constexpr int32_t kGraphMinLines = 5;
// The children of a client area width x height with the window font's line height; the channel
// panel keeps its width (panelWidth below 0: no panel).
StagerLayout AutoStageLayout(int32_t width, int32_t height, int32_t lineHeight, int32_t panelWidth, bool measWndEnable);
// The lowest client height whose layout keeps kGraphMinLines lines in the middle row's plots and
// the score graph's eight rank rows (a row of two thirds of the font's height, at least 10
// pixels, and 2) whole in its 30 hundredths. A lower window lays its children out at this height
// and scrolls them.
int32_t AutoStageMinHeight(int32_t lineHeight);

enum class Pressed : int8_t { Keep = -1, Off = 0, On = 1 };
struct ButtonStates {
  bool enabled[kButtons];
  Pressed pressed[kButtons];
};
// The six buttons from the record: enabled, and the toggles' pressed state.
ButtonStates AutoStageButtonStates(const AUTOSTAGEINFO& info);

// ---- the viewer's items -------------------------------------------------------------------

// What a value item asks of the window beyond the stored value.
enum ItemEffect : uint32_t {
  kEffectNone = 0,
  kEffectStatusText = 1,    // the status text is ready: OPTN_STATUSTEXT
  kEffectStatusError = 2,   // the data-kind warning (string 8) into the status: OPTN_STATUSERROR
  kEffectButtons = 4,       // the buttons again
  kEffectTrendRefresh = 8,  // an open trend window refreshes
  kEffectWantHandle = 16,   // OPTN_WANTHANDLE1 posted: the current hypnogram
  kEffectCutDone = 32,      // the hypnogram copy beside a wave cut-out
};
uint32_t AutoStageSetItem(AUTOSTAGEINFO& info, int32_t item, int32_t index, int32_t value);
int32_t AutoStageGetItem(const AUTOSTAGEINFO& info, int32_t item, int32_t index);
// A text item copied into its field, cut to the field; false when the item, index or id is not
// one the stager keeps.
bool AutoStageSetText(AUTOSTAGEINFO& info, int32_t item, int32_t index, const char* text);
// The slot of a patient-text id, -1 for an id the stager does not keep.
int32_t PatientTextSlot(int32_t id);

// The hypnogram file of score k: ".HYP" for score 0, ".HYP" and k + 1 for the others, beside
// the recording's base path.
void ScoreFilePath(AUTOSTAGEINFO& info, int32_t score);

// ---- opening a recording ------------------------------------------------------------------

// The recording path into the record and the hypnogram file and base paths from it (its
// extension cut in the file name only). False, with nothing more to do, for a path of fewer
// than 4 characters or one too long for the record.
bool TakeRecordingPath(AUTOSTAGEINFO& info, const char* path);
// The display filters the switches ask of the viewer, in order: the EMG high-cut limit (310)
// with AutoEMGFilterSw, the notch of the EEG, EOG and EMG (300-302) with AutoNotchSw. An
// opening sends them first, the easy setting's OK after the levels are set.
std::vector<int32_t> FilterRequests(const AUTOSTAGEINFO& info);
// The requests an opening sends, in order.
std::vector<int32_t> OpenRequests(const AUTOSTAGEINFO& info);
// The recording's epochs of a page length: those that begin inside it, a part epoch at the end
// counted as one; 0 when rate or page length is not above 0.
int32_t EpochCountOf(int32_t totalPoints, int32_t rate, int32_t pageSeconds);

// ---- the page feed ------------------------------------------------------------------------

// The page stamps of the channels: which page each buffer holds.
struct PageStamps {
  uint32_t page = 1;            // the page being fed (counted up at every page done)
  uint32_t channel[kChannels]{};
};
// The channel is read by an analysis slot, or, during a normal run, by a bio-signal trend.
bool ChannelWanted(const AUTOSTAGEINFO& info, int32_t channel);
// OPTM_PAGEWAVE: keeps a wanted channel's page (page length x rate samples) in its buffer,
// remade when the count changes, stamped with the page. A channel of 96 or more, no samples or
// an empty page are ignored. True when the page was kept.
bool KeepPageWave(AUTOSTAGEINFO& info, PageStamps& stamps, int32_t channel, int32_t rate, const int16_t* samples);
// OPTM_PAGEDONE: buffers not fed with this page are emptied (the analysis skips them), then the
// next page is counted. Answers the buffers emptied.
int32_t EndPageFeed(AUTOSTAGEINFO& info, PageStamps& stamps);
// Every page buffer freed (closing a recording).
void FreePageBuffers(AUTOSTAGEINFO& info);

// ---- the run --------------------------------------------------------------------------------

// Answer of the start dialog: 1 from the current epoch, 7 from the first, 2 Cancel.
enum StartAnswer : int32_t { kStartCurrent = 1, kStartCancel = 2, kStartFirst = 7 };
// The run's start position after the dialog's answer (false: Cancel, no run); another answer
// keeps the last start position.
bool RunStartFromAnswer(AUTOSTAGEINFO& info, int32_t answer);
// The trend window refreshes after the store whose next index is a multiple of 10.
constexpr bool TrendRefreshDue(int32_t nextStore) { return nextStore > 0 && nextStore % 10 == 0; }
// The stage event of an epoch's stage word: 4361 + stage for a stage 1-15, 0 for none.
constexpr int32_t StageEventCode(uint32_t stageWord) {
  const int32_t s = static_cast<int32_t>(stageWord & 0xF);
  return s ? 4361 + s : 0;
}

// Determinate's sleep period: when the onset is not below offset - 2, the period is set again
// from the accepted stages (stages[e], the hypnogram's stage codes of the night's epochs): onset
// 0, which the hypnogram's report finds again, and the offset one past the last epoch that is
// neither wake nor unscored, so that the wake of the morning stays outside the sleep period as
// the stager's own figures keep it; epochs - 1 when no epoch is. True when it was reset.
bool ResetSleepPeriod(int32_t onset, int32_t offset, const std::vector<int32_t>& stages, int32_t* newOnset,
                      int32_t* newOffset);

// ---- help -----------------------------------------------------------------------------------

// Which help opens: the PDF manual when its path (kept only when the file is there) has 4 or
// more characters, else the WinHelp file when it is there, else none.
enum class StageHelp { Pdf, WinHelp, Missing };
StageHelp StageHelpChoice(const char* pdfPath, bool winHelpThere);

}  // namespace stagewise
