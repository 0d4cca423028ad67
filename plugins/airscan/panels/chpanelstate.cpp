/*
 * Holds the decisions behind the channel panel and the condition dialogs as functions over the
 * record and working copies, without touching a window. Fixed tables tie control ids to roles,
 * position indices and condition fields, and small lookups turn an id, label or value into a table
 * row or list index, with null or -1 for no match. The channel lists are built afresh from the
 * record at each call, so a caller must not keep an index across a change of channels. Most
 * functions only read the record; SetupLabelsStore and PlanInputPanelChange write to it. The
 * scroll functions work on plain pixel numbers.
 */
#include "plugins/airscan/panels/chpanelstate.h"

#include <algorithm>
#include <cstring>

#include "platform/mbcs.h"
#include "plugin.h"

namespace airscan_plug {

namespace {

using airscan::RespAnalyChannel;
namespace rl = airscan;

constexpr uint16_t kResp = rl::SIGNAL_RESP, kPressure = rl::SIGNAL_PRESSURE, kSaO2 = rl::SIGNAL_SAO2;
constexpr uint16_t kEEG = rl::SIGNAL_EEG, kEMG = rl::SIGNAL_EMG, kECG = rl::SIGNAL_ECG;
constexpr uint16_t kSnore = rl::SIGNAL_AUDIO, kPosition = rl::SIGNAL_POSITION;

// Flow alone lists two signal types; a second type of 0 is an unused slot. The ids also occur in
// kSetup, so a lookup must be given the table of its own dialog.
const std::vector<RoleList> kPanel = {
    {2301, rl::ROLE_FLOW, {kResp, kPressure}, true}, {2302, rl::ROLE_CHEST, {kResp, 0}, true},
    {2303, rl::ROLE_ABDOMEN, {kResp, 0}, true},      {2309, rl::ROLE_SAO2, {kSaO2, 0}, false},
    {2310, rl::ROLE_SNORE, {kSnore, 0}, true},       {2304, rl::ROLE_EEG1, {kEEG, 0}, true},
    {2305, rl::ROLE_EEG2, {kEEG, 0}, true},          {2306, rl::ROLE_EMG, {kEMG, 0}, false},
    {2337, rl::ROLE_ECG, {kECG, 0}, false},
};

// Compared with the panel's table this one adds both legs and the position and leaves out snore.
// No row asks for the monitor's channel display to be set up again.
const std::vector<RoleList> kSetup = {
    {2301, rl::ROLE_FLOW, {kResp, kPressure}, false},  {2302, rl::ROLE_CHEST, {kResp, 0}, false},
    {2303, rl::ROLE_ABDOMEN, {kResp, 0}, false},       {2309, rl::ROLE_SAO2, {kSaO2, 0}, false},
    {2304, rl::ROLE_EEG1, {kEEG, 0}, false},           {2305, rl::ROLE_EEG2, {kEEG, 0}, false},
    {2306, rl::ROLE_EMG, {kEMG, 0}, false},            {2337, rl::ROLE_ECG, {kECG, 0}, false},
    {2307, rl::ROLE_LEGLEFT, {kEMG, 0}, false},        {2308, rl::ROLE_LEGRIGHT, {kEMG, 0}, false},
    {2330, rl::ROLE_POSITION, {kPosition, 0}, false},
};

// Holds the stored count to the array's bounds, so that a negative or oversized count cannot lead
// a loop outside it.
int Channels(const RespAnalyInfo& r) { return std::clamp<int>(r.engine.channelCount, 0, kMaxChannels); }

}  // namespace

const std::vector<RoleList>& PanelRoleLists() { return kPanel; }
const std::vector<RoleList>& SetupRoleLists() { return kSetup; }

// The answer points into the given vector and is valid only as long as that vector is; the two
// tables here last for the whole program.
const RoleList* RoleListOf(const std::vector<RoleList>& lists, int id) {
  for (const RoleList& l : lists)
    if (l.id == id) return &l;
  return nullptr;
}

std::vector<std::string> RoleListItems(const RespAnalyInfo& r, const uint16_t types[2]) {
  std::vector<std::string> items{"OFF"};
  for (int c = 0; c < Channels(r); ++c) {
    const RespAnalyChannel& ch = r.engine.channels[size_t(c)];
    // Type 0 is refused first: otherwise the unused slot 0 in a pair such as {kResp, 0} would let
    // every channel without a type into the list.
    if (ch.signalType == 0 || (ch.signalType != types[0] && ch.signalType != types[1])) continue;
    // The length is bounded because a label may fill its array without a terminator.
    items.emplace_back(ch.label, strnlen(ch.label, sizeof ch.label));
  }
  return items;
}

// The comparison is exact, upper and lower case included. When two channels have the same label
// the first one is taken.
int RoleListSelection(const std::vector<std::string>& items, const char* label) {
  if (!label) return -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == label) return int(i);
  return -1;
}

// Compares after cutting, so a difference beyond the 29th character does not count as a change.
// The buffer starts zeroed and is copied whole, leaving no remains of a longer old label. A null
// text stores an empty label.
bool StoreRoleLabel(char* out, const char* text) {
  char cut[kLabelSize] = {};
  if (text) plat::CopyText932(cut, kTypedLabelChars + 1, text);
  const bool changed = std::strncmp(out, cut, kLabelSize) != 0;
  std::memcpy(out, cut, kLabelSize);
  return changed;
}

std::vector<std::string> PositionLabelItems(const RespAnalyInfo& r, const char* positionChannel) {
  std::vector<std::string> items{"OFF"};
  if (!positionChannel) return items;
  for (int c = 0; c < Channels(r); ++c) {
    const RespAnalyChannel& ch = r.engine.channels[size_t(c)];
    if (ch.signalType != kPosition || std::strncmp(ch.label, positionChannel, kLabelSize) != 0) continue;
    // At most eight levels are read, whatever count the channel states; a count of 0 or less adds
    // none.
    for (int k = 0; k < std::min<int>(ch.levelCount, 8); ++k)
      items.emplace_back(ch.levelLabel[k], strnlen(ch.levelLabel[k], kLabelSize));
  }
  return items;
}

// Copies whole arrays by the size of the working copy, so its role and position arrays must keep
// the same dimensions as those in the record.
SetupLabels SetupLabelsLoad(const RespAnalyInfo& r) {
  SetupLabels l{};
  std::memcpy(l.role, r.engine.roleLabel, sizeof l.role);
  std::memcpy(l.position, r.engine.positionName, sizeof l.position);
  return l;
}

// The role labels go back whole; of the five position rows, 1 to 4 go back as one block.
void SetupLabelsStore(RespAnalyInfo& r, const SetupLabels& l) {
  std::memcpy(r.engine.roleLabel, l.role, sizeof l.role);
  // Index 0 ("no position") is not a label the dialog edits.
  std::memcpy(r.engine.positionName[1], l.position[1], sizeof l.position - sizeof l.position[0]);
}

const std::vector<PositionBox>& PositionBoxes() {
  // The ids do not follow the index order: 2328 edits index 3 and 2332 edits index 2.
  static const std::vector<PositionBox> boxes = {{2327, 1}, {2328, 3}, {2331, 4}, {2332, 2}};
  return boxes;
}

const std::vector<CondBox>& CondBoxes() {
  using W = CondWorkingCopy;
  // Three boxes share plmSelectPattern, with bits 1, 2 and 4, so any combination of them can be
  // on. The other rows have bit 0 and own their field alone.
  static const std::vector<CondBox> boxes = {
      {1513, &W::respFilterSw, 0, false},       {1536, &W::aCorrectArousalSw, 0, true},
      {1537, &W::aCorrectPLMSw, 0, true},       {1546, &W::reportAwakeMode, 0, true},
      {1547, &W::plmWakeStageSw, 0, true},      {1538, &W::showAmpGridSw, 0, true},
      {1539, &W::showMarkEventSw, 0, true},     {1540, &W::autoLogHideSw, 0, true},
      {1545, &W::autoGainWaveSw, 0, true},      {1548, &W::autoChSearchSw, 0, false},
      {1544, &W::plmAutoDetectPattern, 0, false}, {1541, &W::plmSelectPattern, 1, true},
      {1542, &W::plmSelectPattern, 2, true},    {1543, &W::plmSelectPattern, 4, true},
  };
  return boxes;
}

bool CondBoxChecked(const CondWorkingCopy& c, const CondBox& b) {
  return b.bit ? (c.*b.field & b.bit) != 0 : c.*b.field != 0;
}

void CondBoxSet(CondWorkingCopy& c, const CondBox& b, bool on) {
  // Only the box's own bit changes: in a pattern of 5, setting bit 2 gives 7, and clearing bit 1
  // then gives 6.
  if (b.bit) c.*b.field = on ? (c.*b.field | b.bit) : (c.*b.field & ~b.bit);
  else c.*b.field = on ? 1 : 0;
}

std::vector<PanelEntry> InputPanelEntries(bool pes) {
  // The values are not the indices: 3 is left out, and Pes has value 4 at index 3. Store and
  // compare values only.
  std::vector<PanelEntry> v{{"  OFF ", 0}, {"Resp/Ar.", 1}, {"PLMs/Ar.", 2}};
  if (pes) v.push_back({"Pes/Ar.", 4});
  return v;
}

std::vector<PanelEntry> LogSelectEntries(bool pes) {
  std::vector<PanelEntry> v{{" Resp", 0}, {"Arousal", 1}, {" PLMs", 2}};
  if (pes) v.push_back({" Pes", 4});
  return v;
}

int PanelEntryIndex(const std::vector<PanelEntry>& entries, uint16_t value) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].value == value) return int(i);
  return -1;
}

// The run is looked at in two ways: the trend set-up needs an open recording and runActive at 0,
// while the role lists need only an idle engine and work without a recording.
PanelEnabling ChannelPanelEnabling(const RespAnalyInfo& r) {
  PanelEnabling e;
  const bool open = r.recordState != 0;
  e.chSetupShown = r.scoreOption == 0;
  e.scoreShown = !e.chSetupShown;
  e.scoreEnabled = e.scoreShown && open;
  e.trendSetup = open && !r.runActive;
  e.eventImportShown = r.eventEnable != 0;
  e.roles = r.engine.runMode == airscan::RUN_IDLE;
  e.readOnlyShown = r.resultReadOnly != 0;
  return e;
}

InputPanelPlan PlanInputPanelChange(RespAnalyInfo& r, uint16_t value) {
  InputPanelPlan p;
  // Checked against the full list, so value 4 is accepted here whatever the record's Pes setting;
  // the panel offers it only with that setting on.
  if (value == r.inputPanelSelect || PanelEntryIndex(InputPanelEntries(true), value) < 0) return p;
  p.change = true;
  switch (r.inputPanelSelect) {
    case 1:
      // The respiration panel is asked to close only when its flag says it is open; the PLM and
      // Pes panels are always asked.
      if (r.respPanelShown) p.hide = OPTN_HIDERESPPANEL;
      r.respPanelShown = 0;
      break;
    case 2: p.hide = OPTN_HIDEPLMPANEL, r.plmPanelShown = 0; break;
    case 4: p.hide = OPTN_HIDEPESPANEL, r.pesPanelShown = 0; break;
    default: break;
  }
  r.inputPanelSelect = value;
  switch (value) {
    case 1: p.show = OPTN_SHOWRESPPANEL, r.respPanelShown = 1; break;
    case 2: p.show = OPTN_SHOWPLMPANEL, r.plmPanelShown = 1; break;
    case 4: p.show = OPTN_SHOWPESPANEL, r.pesPanelShown = 1; break;
    default: break;
  }
  p.areaMenu = value ? 1 : 0;
  return p;
}

// A negative client height counts as 0. Content 380 in 196 gives 184, in 400 it gives 0.
int PanelScrollRange(int content, int client) { return std::max(0, content - std::max(0, client)); }

int PanelScrollStep(int code, int thumb, int pos, int range, int line, int page) {
  // SB_LINEUP 0, SB_LINEDOWN 1, SB_PAGEUP 2, SB_PAGEDOWN 3, SB_THUMBPOSITION 4, SB_THUMBTRACK 5,
  // SB_TOP 6, SB_BOTTOM 7.
  switch (code) {
    case 0: pos -= line; break;
    case 1: pos += line; break;
    case 2: pos -= page; break;
    case 3: pos += page; break;
    case 4:
    case 5: pos = thumb; break;
    case 6: pos = 0; break;
    case 7: pos = range; break;
    default: break;
  }
  // The one place where the position is limited, so the cases above may overshoot: 100 plus a page
  // of 180 is 280 and comes back as 184 for that range.
  return std::clamp(pos, 0, std::max(0, range));
}

}  // namespace airscan_plug
