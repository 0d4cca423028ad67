// What the channel panel AUTOANALYCHSETUP and the role lists of AUTOANALYSETUP decide, as plain
// functions over the instance record: the items of every role list and which one the current
// label selects, a label typed or chosen, the entries of "Input Panel" and "LOG Select", which
// controls are shown and enabled in which state, the monitor requests of an input panel change
// and the panel's own scrolling in a slot lower than its template.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/airscan/panels/condlists.h"
#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

// Labels typed into a role box: at most this many characters are kept.
constexpr int kTypedLabelChars = 29;
// The flow label is cut to this at every panel refresh.
constexpr int kFlowLabelChars = 30;

// One role list: its control, the role whose label it edits, the signal types it lists (0: none)
// and whether a change also sets up the monitor's channel display again.
struct RoleList {
  int id;
  int32_t role;
  uint16_t types[2];
  bool rewire;
};
// The panel's nine lists (Flow, Chest, Abdomen, SaO2, Snore, EEG1, EEG2, EMG, ECG).
const std::vector<RoleList>& PanelRoleLists();
// AUTOANALYSETUP's eleven channel lists (without the four position labels).
const std::vector<RoleList>& SetupRoleLists();
const RoleList* RoleListOf(const std::vector<RoleList>& lists, int id);

// "OFF", then the label of every channel of the list's signal types, in channel order.
std::vector<std::string> RoleListItems(const RespAnalyInfo& r, const uint16_t types[2]);
// The item equal to the label, -1 when none.
int RoleListSelection(const std::vector<std::string>& items, const char* label);
// A chosen or typed label into out (kLabelSize bytes), at most 29 characters, never half a
// double-byte character. True when it differs from what was there.
bool StoreRoleLabel(char* out, const char* text);

// "OFF", then the level labels of every position channel whose label is the position label.
std::vector<std::string> PositionLabelItems(const RespAnalyInfo& r, const char* positionChannel);

// AUTOANALYSETUP's working copy of the labels: the twelve role labels and the four position
// labels (index 1 supine, 2 right, 3 prone, 4 left), written back only on OK.
struct SetupLabels {
  char role[airscan::ROLE_COUNT][kLabelSize];
  char position[5][kLabelSize];
};
SetupLabels SetupLabelsLoad(const RespAnalyInfo& r);
void SetupLabelsStore(RespAnalyInfo& r, const SetupLabels& l);
// The position label boxes: control and position index.
struct PositionBox {
  int id;
  int index;
};
const std::vector<PositionBox>& PositionBoxes();

// The check boxes of the condition dialogs: the working copy's field, the bit for the PLM select
// type boxes (0: the field is the switch), and whether REPORTANALYSETUP has it too.
struct CondBox {
  int id;
  int32_t CondWorkingCopy::*field;
  int32_t bit;
  bool report;
};
const std::vector<CondBox>& CondBoxes();
bool CondBoxChecked(const CondWorkingCopy& c, const CondBox& b);
void CondBoxSet(CondWorkingCopy& c, const CondBox& b, bool on);

// The entries of "Input Panel" (1522) and "LOG Select" (1521): the Pes entry only with the Pes
// analysis on.
struct PanelEntry {
  const char* text;
  uint16_t value;
};
std::vector<PanelEntry> InputPanelEntries(bool pes);
std::vector<PanelEntry> LogSelectEntries(bool pes);
int PanelEntryIndex(const std::vector<PanelEntry>& entries, uint16_t value);

// Which controls show and which take input in the record's state.
struct PanelEnabling {
  bool chSetupShown = false;  // "Ch Setup" without score sets
  bool scoreShown = false;    // the score-set button and "Compare" with them
  bool scoreEnabled = false;  // ... while a recording is open
  bool trendSetup = false;    // "Trend Setup.." and "Event Score Import.." take input
  bool eventImportShown = false;
  bool roles = false;         // "Index", "Input Panel", "LOG Select", the role lists
  bool readOnlyShown = false;
};
PanelEnabling ChannelPanelEnabling(const RespAnalyInfo& r);

// An input panel change to value: the requests to post before and after the 100-ms wait, and
// monitor property 95. The record's selection and panel flags are updated. change is false (and
// nothing else happens) when value is the current selection or not an entry.
struct InputPanelPlan {
  bool change = false;
  int hide = 0;  // OPTN_HIDE*PANEL or 0
  int show = 0;  // OPTN_SHOW*PANEL or 0
  int32_t areaMenu = 0;
};
InputPanelPlan PlanInputPanelChange(RespAnalyInfo& r, uint16_t value);

// The panel's vertical scroll over a content height in a client height (both in pixels): the
// range is 0 when everything fits. A scroll bar code (SB_*) with its thumb position moves pos to
// the answer, held to the range.
int PanelScrollRange(int content, int client);
int PanelScrollStep(int code, int thumb, int pos, int range, int line, int page);

}  // namespace airscan_plug
