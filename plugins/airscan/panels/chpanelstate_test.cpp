// The channel panel's and the set-up dialog's decisions: role list items, labels typed and
// chosen, the Pes entries, the enabling per state, the monitor requests of an input panel change,
// the check boxes over the working copy and the panel's own scroll.
#include "plugins/airscan/panels/chpanelstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "plugin.h"

namespace airscan_plug {
namespace {

// A record with ten channels whose order the tests depend on: the position channel must stay at
// index 6, because its levels are filled in by that index. The last channel has type 0 and must
// not turn up in any list.
std::unique_ptr<RespAnalyInfo> Night() {
  auto r = std::make_unique<RespAnalyInfo>();
  struct Ch {
    uint16_t type;
    const char* label;
  };
  const Ch chs[] = {{4, "C3-A2"}, {4, "C4-A1"}, {8, "Chest"}, {10, "Pressure"}, {8, "Abdomen"},
                    {11, "SpO2"}, {15, "Position"}, {6, "EMG"}, {12, "Snore"}, {0, "Event"}};
  for (const Ch& c : chs) {
    auto& ch = r->engine.channels[size_t(r->engine.channelCount++)];
    ch.signalType = c.type;
    std::strcpy(ch.label, c.label);
  }
  auto& pos = r->engine.channels[6];
  pos.levelCount = 3;
  std::strcpy(pos.levelLabel[0], "Sup"), std::strcpy(pos.levelLabel[1], "Rt"), std::strcpy(pos.levelLabel[2], "Lt");
  return r;
}

// Flow takes channels of two types yet keeps channel order, so "Pressure" stands between "Chest"
// and "Abdomen". The ECG list has no matching channel and is left with "OFF". The untyped "Event"
// channel checks that an unused type slot matches nothing.
TEST(ChannelPanel, RoleListsHoldOffAndTheChannelsOfTheirTypesInOrder) {
  auto r = Night();
  struct Case {
    int id;
    std::vector<std::string> items;
  } cases[] = {{2301, {"OFF", "Chest", "Pressure", "Abdomen"}}, {2302, {"OFF", "Chest", "Abdomen"}},
               {2309, {"OFF", "SpO2"}},  {2310, {"OFF", "Snore"}},
               {2304, {"OFF", "C3-A2", "C4-A1"}}, {2306, {"OFF", "EMG"}}, {2337, {"OFF"}}};
  for (const Case& c : cases) {
    const RoleList* l = RoleListOf(PanelRoleLists(), c.id);
    ASSERT_NE(l, nullptr) << c.id;
    EXPECT_EQ(RoleListItems(*r, l->types), c.items) << c.id;
  }
  EXPECT_EQ(PanelRoleLists().size(), 9u);
  EXPECT_EQ(RoleListOf(PanelRoleLists(), 2330), nullptr) << "the panel has no position list";
  EXPECT_NE(RoleListOf(SetupRoleLists(), 2330), nullptr);
  // Index 2 is the second EEG channel, since "OFF" takes index 0. A label of no channel gives -1,
  // on which the panel keeps the text as typed.
  const std::vector<std::string> eeg = RoleListItems(*r, RoleListOf(PanelRoleLists(), 2304)->types);
  EXPECT_EQ(RoleListSelection(eeg, "C4-A1"), 2);
  EXPECT_EQ(RoleListSelection(eeg, "OFF"), 0) << "OFF is an ordinary label";
  EXPECT_EQ(RoleListSelection(eeg, "Fp1"), -1);
}

TEST(ChannelPanel, ALabelKeepsTwentyNineCharactersAndSaysWhenItChanged) {
  char label[kLabelSize] = "C3-A2";
  // Storing the same label again must answer false, because the panel matches the roles anew on
  // true.
  EXPECT_FALSE(StoreRoleLabel(label, "C3-A2"));
  EXPECT_TRUE(StoreRoleLabel(label, "My EEG"));
  EXPECT_STREQ(label, "My EEG");
  EXPECT_TRUE(StoreRoleLabel(label, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
  EXPECT_EQ(std::strlen(label), 29u);
  // A double-byte character across the limit goes whole.
  std::string jp(28, 'a');
  jp += "\x93\xaa";  // one double-byte character at 28-29
  EXPECT_TRUE(StoreRoleLabel(label, jp.c_str()));
  // The text is 30 bytes long and the limit is 29, so the cut would fall between the two bytes of
  // the last character. That character is dropped whole and 28 bytes remain.
  EXPECT_EQ(std::strlen(label), 28u);
}

// The match is on the label as well as the type: the record does have a position channel, but
// asking for "Other" still gives only "OFF".
TEST(ChannelPanel, PositionLabelsComeFromThePositionChannelsOfThatLabel) {
  auto r = Night();
  EXPECT_EQ(PositionLabelItems(*r, "Position"), (std::vector<std::string>{"OFF", "Sup", "Rt", "Lt"}));
  EXPECT_EQ(PositionLabelItems(*r, "Other"), (std::vector<std::string>{"OFF"}));
}

TEST(ChannelPanel, PesEntriesOnlyWithPesAnalysis) {
  EXPECT_EQ(InputPanelEntries(false).size(), 3u);
  EXPECT_EQ(LogSelectEntries(false).size(), 3u);
  // Value 4 has no entry without the Pes analysis, and with it stands at index 3, which shows that
  // value and index differ.
  EXPECT_EQ(PanelEntryIndex(InputPanelEntries(false), 4), -1);
  EXPECT_EQ(PanelEntryIndex(InputPanelEntries(true), 4), 3);
  EXPECT_STREQ(InputPanelEntries(true)[3].text, "Pes/Ar.");
  EXPECT_STREQ(LogSelectEntries(true)[3].text, " Pes");
  EXPECT_STREQ(InputPanelEntries(false)[0].text, "  OFF ");
}

TEST(ChannelPanel, EnablingFollowsRecordRunAndScoreSets) {
  struct Case {
    uint16_t scoreOption, recordState, runActive, runMode, eventEnable, readOnly;
    // The wanted flags stand in the order of PanelEnabling's members: set-up shown, score shown,
    // score enabled, trend set-up, event import, roles, read-only. Changing the order of that
    // struct changes the meaning of these rows.
    PanelEnabling want;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, {true, false, false, false, false, true, false}},
      {0, 1, 0, 0, 1, 0, {true, false, false, true, true, true, false}},
      {1, 1, 0, 0, 0, 1, {false, true, true, true, false, true, true}},
      {1, 0, 0, 0, 0, 0, {false, true, false, false, false, true, false}},
      {0, 1, 1, 2, 0, 0, {true, false, false, false, false, false, false}},
  };
  // The rows go through no recording, an open one with event import, score sets with and without a
  // recording, and a run in progress. In the last row runActive blocks the trend set-up and
  // runMode the role lists, though a recording is open.
  for (const Case& c : cases) {
    RespAnalyInfo r;
    r.scoreOption = c.scoreOption, r.recordState = c.recordState, r.runActive = c.runActive;
    r.engine.runMode = c.runMode, r.eventEnable = c.eventEnable, r.resultReadOnly = c.readOnly;
    const PanelEnabling e = ChannelPanelEnabling(r);
    EXPECT_EQ(e.chSetupShown, c.want.chSetupShown);
    EXPECT_EQ(e.scoreShown, c.want.scoreShown);
    EXPECT_EQ(e.scoreEnabled, c.want.scoreEnabled);
    EXPECT_EQ(e.trendSetup, c.want.trendSetup);
    EXPECT_EQ(e.eventImportShown, c.want.eventImportShown);
    EXPECT_EQ(e.roles, c.want.roles);
    EXPECT_EQ(e.readOnlyShown, c.want.readOnlyShown);
  }
}

// Besides the ordinary changes the rows cover "OFF" on either side, choosing the current panel
// again, and value 3, which is no entry. The last two must produce no request and leave the
// selection alone.
TEST(ChannelPanel, InputPanelChangeClosesTheOldPanelAndOpensTheNew) {
  struct Case {
    uint16_t from, respShown, to;
    bool change;
    int hide, show, area;
  } cases[] = {
      {0, 0, 1, true, 0, OPTN_SHOWRESPPANEL, 1},
      {1, 1, 2, true, OPTN_HIDERESPPANEL, OPTN_SHOWPLMPANEL, 1},
      {1, 0, 4, true, 0, OPTN_SHOWPESPANEL, 1},  // the respiration panel was not opened here
      {2, 0, 0, true, OPTN_HIDEPLMPANEL, 0, 0},
      {4, 0, 0, true, OPTN_HIDEPESPANEL, 0, 0},
      {2, 0, 2, false, 0, 0, 0},
      {0, 0, 3, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each row starts from a fresh record, since planning a change writes to it.
    RespAnalyInfo r;
    r.inputPanelSelect = c.from, r.respPanelShown = c.respShown;
    const InputPanelPlan p = PlanInputPanelChange(r, c.to);
    EXPECT_EQ(p.change, c.change) << c.from << "->" << c.to;
    EXPECT_EQ(p.hide, c.hide) << c.from << "->" << c.to;
    EXPECT_EQ(p.show, c.show) << c.from << "->" << c.to;
    EXPECT_EQ(p.areaMenu, c.area) << c.from << "->" << c.to;
    EXPECT_EQ(r.inputPanelSelect, c.change ? c.to : c.from);
    // The respiration flag must be set exactly when that panel is the new one, and cleared even
    // when no request to close it was made.
    if (c.change) EXPECT_EQ(r.respPanelShown, c.to == 1 ? 1 : 0);
  }
}

// Pattern 5 is bits 1 and 4, so the first and third PLM boxes start on and the second off.
// Switching bit 2 on and bit 1 off gives 6, with bit 4 untouched.
TEST(ConditionDialogs, CheckBoxesFollowTheirFieldsAndThePlmSelectBits) {
  auto r = Night();
  r->plmSelectPattern = 5;
  CondWorkingCopy c = CondCopyLoad(*r);
  // An id that is not in the table yields an empty CondBox whose field pointer is null; it must
  // not be passed on, so use only ids from the table.
  auto box = [](int id) {
    for (const CondBox& b : CondBoxes())
      if (b.id == id) return b;
    return CondBox{};
  };
  EXPECT_TRUE(CondBoxChecked(c, box(1541)));
  EXPECT_FALSE(CondBoxChecked(c, box(1542)));
  EXPECT_TRUE(CondBoxChecked(c, box(1543)));
  CondBoxSet(c, box(1542), true);
  CondBoxSet(c, box(1541), false);
  EXPECT_EQ(c.plmSelectPattern, 6);
  CondBoxSet(c, box(1513), false);
  EXPECT_EQ(c.respFilterSw, 0);
  int report = 0;
  // Adds the report flags as 0 or 1; a box added to that dialog changes the expected 11.
  for (const CondBox& b : CondBoxes()) report += b.report;
  EXPECT_EQ(report, 11) << "1536, 1537, 1546, 1547, 1538, 1539, 1540, 1545, 1541-1543";
}

// Edits the copy first and checks that the record still has the old label, then stores it.
// Position 2 was not edited and must come through load and store as "Right", and index 0 must stay
// empty.
TEST(ConditionDialogs, LabelsAreWrittenBackOnlyFromTheWorkingCopy) {
  auto r = Night();
  std::strcpy(r->engine.roleLabel[airscan::ROLE_EEG1], "C3-A2");
  SetupLabels l = SetupLabelsLoad(*r);
  StoreRoleLabel(l.role[airscan::ROLE_EEG1], "Fp1");
  StoreRoleLabel(l.position[1], "Sup");
  EXPECT_STREQ(r->engine.roleLabel[airscan::ROLE_EEG1], "C3-A2") << "nothing before OK";
  SetupLabelsStore(*r, l);
  EXPECT_STREQ(r->engine.roleLabel[airscan::ROLE_EEG1], "Fp1");
  EXPECT_STREQ(r->engine.positionName[1], "Sup");
  EXPECT_STREQ(r->engine.positionName[2], "Right");
  EXPECT_STREQ(r->engine.positionName[0], "");
}

TEST(ChannelPanel, TheTemplateScrollsWhenTheSlotIsLower) {
  EXPECT_EQ(PanelScrollRange(380, 196), 184);
  EXPECT_EQ(PanelScrollRange(380, 400), 0);
  struct Case {
    int code, thumb, pos, want;
  } cases[] = {{1, 0, 0, 12}, {0, 0, 5, 0}, {3, 0, 100, 184}, {2, 0, 100, 0}, {5, 77, 0, 77},
               {4, 300, 0, 184}, {6, 0, 50, 0}, {7, 0, 0, 184}, {8, 0, 30, 30}};
  for (const Case& c : cases) EXPECT_EQ(PanelScrollStep(c.code, c.thumb, c.pos, 184, 12, 180), c.want) << c.code;
  // With range 0 even a line down must stay at 0, as when the whole template fits.
  EXPECT_EQ(PanelScrollStep(1, 0, 0, 0, 12, 180), 0) << "nothing to scroll";
}

}  // namespace
}  // namespace airscan_plug
