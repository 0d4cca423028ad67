// Role matching as one table of channel tables and labels, the automatic choice by type, the
// position table handed to the scoring record and the re-check of a freshly scored epoch.
#include <gtest/gtest.h>

#include "libs/airscan_engine/fakes.h"
#include "libs/airscan_engine/roles.h"

namespace {

using namespace airscan;
using airscan_test::Bench;
using airscan_test::Channel;

struct RoleCase {
  const char* name;
  std::vector<RespAnalyChannel> table;
  std::vector<std::pair<int32_t, const char*>> labels;
  std::vector<std::pair<int32_t, int32_t>> expected;  // role -> channel; every other role -1
};

TEST(AirscanRoles, LabelsMatchTheFirstChannelOfTheRolesType) {
  const RoleCase cases[] = {
      {"a pressure channel serves flow only",
       {Channel(SIGNAL_PRESSURE, "Press", 100), Channel(SIGNAL_RESP, "Thorax", 50)},
       {{ROLE_FLOW, "Press"}, {ROLE_CHEST, "Press"}, {ROLE_ABDOMEN, "Press"}},
       {{ROLE_FLOW, 0}}},
      {"a resp channel serves flow too",
       {Channel(SIGNAL_RESP, "Flow", 100)},
       {{ROLE_FLOW, "Flow"}, {ROLE_CHEST, "Flow"}, {ROLE_ABDOMEN, "Flow"}},
       {{ROLE_FLOW, 0}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 0}}},
      {"the lower index wins",
       {Channel(SIGNAL_EEG, "C3-M2", 200), Channel(SIGNAL_EEG, "C3-M2", 200), Channel(SIGNAL_EEG, "O1-M2", 200)},
       {{ROLE_EEG1, "C3-M2"}, {ROLE_EEG2, "O1-M2"}},
       {{ROLE_EEG1, 0}, {ROLE_EEG2, 2}}},
      {"labels compare exactly and by case",
       {Channel(SIGNAL_EMG, "chin", 200), Channel(SIGNAL_EMG, "Chin ", 200), Channel(SIGNAL_EMG, "Chin", 200)},
       {{ROLE_EMG, "Chin"}},
       {{ROLE_EMG, 2}}},
      {"an empty label matches only an empty one",
       {Channel(SIGNAL_SAO2, "SpO2", 1), Channel(SIGNAL_SAO2, "", 1)},
       {},
       {{ROLE_SAO2, 1}}},
      {"the type must be the role's",
       {Channel(SIGNAL_EMG, "ECG", 200), Channel(SIGNAL_ECG, "ECG", 200), Channel(SIGNAL_EMG, "Leg L", 200),
        Channel(SIGNAL_POSITION, "Pos", 1), Channel(SIGNAL_AUDIO, "Snore", 500)},
       {{ROLE_ECG, "ECG"}, {ROLE_LEGLEFT, "Leg L"}, {ROLE_LEGRIGHT, "Leg L"}, {ROLE_POSITION, "Pos"}, {ROLE_SNORE, "Snore"},
        {ROLE_EMG, "ECG"}},
       {{ROLE_ECG, 1}, {ROLE_LEGLEFT, 2}, {ROLE_LEGRIGHT, 2}, {ROLE_POSITION, 3}, {ROLE_SNORE, 4}, {ROLE_EMG, 0}}},
      {"a channel without rate or calibration serves no role",
       {Channel(SIGNAL_RESP, "Flow", 0), Channel(SIGNAL_RESP, "Flow", 100), Channel(SIGNAL_EEG, "C3", 200, 0, 100),
        Channel(SIGNAL_EEG, "C4", 200, 100, 0), Channel(SIGNAL_POSITION, "Pos", 1, 0, 0)},
       {{ROLE_FLOW, "Flow"}, {ROLE_EEG1, "C3"}, {ROLE_EEG2, "C4"}, {ROLE_POSITION, "Pos"}},
       {{ROLE_POSITION, 4}}},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.host.table = c.table;
    for (int32_t r = 0; r < ROLE_COUNT; ++r) b.Label(r, "-none-");
    for (const auto& [role, label] : c.labels) b.Label(role, label);
    if (c.labels.empty()) b.Label(ROLE_SAO2, "");
    RespEngineApplyCondition(b.s, b.ports());
    EXPECT_EQ(b.host.sent, (std::vector<int32_t>{206, 151}));
    int32_t want[ROLE_COUNT];
    std::fill(want, want + ROLE_COUNT, -1);
    for (const auto& [role, ch] : c.expected) want[role] = ch;
    for (int32_t r = 0; r < ROLE_COUNT; ++r) EXPECT_EQ(b.s.roleChannel[r], want[r]) << "role " << r;
  }
}

TEST(AirscanRoles, TheAutomaticSearchChoosesLabelsByType) {
  struct Case {
    const char* name;
    std::vector<RespAnalyChannel> table;
    std::vector<std::pair<int32_t, int32_t>> expected;
  } cases[] = {
      {"one resp channel fills three roles",
       {Channel(SIGNAL_RESP, "Airflow", 100)},
       {{ROLE_FLOW, 0}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 0}}},
      {"two resp channels",
       {Channel(SIGNAL_RESP, "Airflow", 100), Channel(SIGNAL_RESP, "Effort", 100)},
       {{ROLE_FLOW, 0}, {ROLE_CHEST, 1}, {ROLE_ABDOMEN, 1}}},
      {"three of each",
       {Channel(SIGNAL_EEG, "C3", 200), Channel(SIGNAL_RESP, "F", 100), Channel(SIGNAL_EMG, "Chin", 200),
        Channel(SIGNAL_RESP, "T", 100), Channel(SIGNAL_EMG, "LL", 200), Channel(SIGNAL_RESP, "A", 100),
        Channel(SIGNAL_EMG, "RL", 200), Channel(SIGNAL_ECG, "ECG", 200), Channel(SIGNAL_SAO2, "Sat", 1),
        Channel(SIGNAL_POSITION, "Pos", 1), Channel(SIGNAL_AUDIO, "Snd", 100)},
       {{ROLE_EEG1, 0}, {ROLE_EEG2, 0}, {ROLE_FLOW, 1}, {ROLE_CHEST, 3}, {ROLE_ABDOMEN, 5}, {ROLE_EMG, 2},
        {ROLE_LEGLEFT, 4}, {ROLE_LEGRIGHT, 6}, {ROLE_ECG, 7}, {ROLE_SAO2, 8}, {ROLE_POSITION, 9}, {ROLE_SNORE, 10}}},
      {"two EMGs: both legs on the second",
       {Channel(SIGNAL_EMG, "Chin", 200), Channel(SIGNAL_EMG, "Legs", 200), Channel(SIGNAL_EEG, "C3", 200),
        Channel(SIGNAL_EEG, "C4", 200)},
       {{ROLE_EMG, 0}, {ROLE_LEGLEFT, 1}, {ROLE_LEGRIGHT, 1}, {ROLE_EEG1, 2}, {ROLE_EEG2, 3}}},
      // Recorders' labels, typed as the EDF reader types them and named as the viewer shows them
      // ("Nasal Pressure" as "Pressure", "Chin EMG" as "EMG").
      {"a thermistor and nasal pressure: nasal pressure is the flow, the belts the efforts",
       {Channel(SIGNAL_EEG, "C3-M2", 200), Channel(5, "E1-M2", 200), Channel(SIGNAL_EMG, "EMG", 200),
        Channel(SIGNAL_RESP, "Flow", 100), Channel(SIGNAL_RESP, "Pressure", 100), Channel(SIGNAL_RESP, "Thorax", 100),
        Channel(SIGNAL_RESP, "Abdomen", 100), Channel(SIGNAL_SAO2, "SpO2", 1)},
       {{ROLE_EEG1, 0}, {ROLE_EEG2, 0}, {ROLE_EMG, 2}, {ROLE_FLOW, 4}, {ROLE_CHEST, 5}, {ROLE_ABDOMEN, 6},
        {ROLE_SAO2, 7}}},
      {"nasal pressure alone is the flow",
       {Channel(SIGNAL_RESP, "Thorax", 100), Channel(SIGNAL_RESP, "Abdomen", 100), Channel(SIGNAL_RESP, "Pressure", 100)},
       {{ROLE_FLOW, 2}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 1}}},
      {"NPress", {Channel(SIGNAL_RESP, "NPress", 100), Channel(SIGNAL_RESP, "Effort", 100)},
       {{ROLE_FLOW, 0}, {ROLE_CHEST, 1}, {ROLE_ABDOMEN, 1}}},
      {"Cannula after the belts",
       {Channel(SIGNAL_RESP, "Chest", 100), Channel(SIGNAL_RESP, "Abdomen", 100), Channel(SIGNAL_RESP, "Cannula", 100)},
       {{ROLE_FLOW, 2}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 1}}},
      {"Nasal, whole", {Channel(SIGNAL_RESP, "Nasal", 100)}, {{ROLE_FLOW, 0}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 0}}},
      {"PTAF and a thermistor behind it",
       {Channel(SIGNAL_RESP, "PTAF", 100), Channel(SIGNAL_RESP, "Thermistor", 100), Channel(SIGNAL_RESP, "Thorax", 100)},
       {{ROLE_FLOW, 0}, {ROLE_CHEST, 2}, {ROLE_ABDOMEN, 2}}},
      {"a thermistor alone is the flow",
       {Channel(SIGNAL_RESP, "Thorax", 100), Channel(SIGNAL_RESP, "Abdomen", 100), Channel(SIGNAL_RESP, "Thermistor", 100)},
       {{ROLE_FLOW, 2}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 1}}},
      {"an airflow label after the belts",
       {Channel(SIGNAL_RESP, "Thorax", 100), Channel(SIGNAL_RESP, "Abdomen", 100), Channel(SIGNAL_RESP, "Airflow", 100)},
       {{ROLE_FLOW, 2}, {ROLE_CHEST, 0}, {ROLE_ABDOMEN, 1}}},
      // A native recorder that types its nasal cannula as a pressure: by its label it is the
      // flow, as its EDF copy's is; a pressure its label does not name nasal stays none.
      {"native nasal pressure typed as a pressure is the flow",
       {Channel(SIGNAL_RESP, "Flow", 100), Channel(SIGNAL_PRESSURE, "Nasal Pressure", 100),
        Channel(SIGNAL_RESP, "Thorax", 100), Channel(SIGNAL_RESP, "Abdomen", 100)},
       {{ROLE_FLOW, 1}, {ROLE_CHEST, 2}, {ROLE_ABDOMEN, 3}}},
      {"an oesophageal pressure is no flow, whatever its label",
       {Channel(SIGNAL_PRESSURE, "Esophageal Pressure", 100), Channel(SIGNAL_RESP, "Flow", 100),
        Channel(SIGNAL_RESP, "Thorax", 100), Channel(SIGNAL_RESP, "Abdomen", 100)},
       {{ROLE_FLOW, 1}, {ROLE_CHEST, 2}, {ROLE_ABDOMEN, 3}}},
      {"oesophageal pressure is no respiration channel",
       {Channel(SIGNAL_PRESSURE, "Pes", 100), Channel(SIGNAL_RESP, "Thorax", 100), Channel(SIGNAL_RESP, "Abdomen", 100)},
       {{ROLE_FLOW, 1}, {ROLE_CHEST, 2}, {ROLE_ABDOMEN, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.host.table = c.table;
    b.host.Send(HOST_WANTCHANNELCOUNT);
    b.host.Send(HOST_WANTCHANNELS);
    for (int32_t r = 0; r < ROLE_COUNT; ++r) b.Label(r, "old");
    ASSERT_TRUE(RespAutoChannelSearch(b.s, b.ports()));
    int32_t want[ROLE_COUNT];
    std::fill(want, want + ROLE_COUNT, -1);
    for (const auto& [role, ch] : c.expected) want[role] = ch;
    for (int32_t r = 0; r < ROLE_COUNT; ++r) {
      EXPECT_EQ(b.s.roleChannel[r], want[r]) << "role " << r;
      if (want[r] < 0) {
        EXPECT_STREQ(b.s.roleLabel[r], "") << "role " << r;
      }
    }
  }
  Bench off;
  off.s.cond.autoChSearchSw = 0;
  off.Label(ROLE_FLOW, "kept");
  EXPECT_FALSE(RespAutoChannelSearch(off.s, off.ports()));
  EXPECT_STREQ(off.s.roleLabel[ROLE_FLOW], "kept");
  EXPECT_TRUE(off.host.sent.empty());
}

TEST(AirscanRoles, ThePositionTableAndNamesGoToTheScoringRecord) {
  Bench b;
  RespAnalyChannel pos = Channel(SIGNAL_POSITION, "Pos", 1);
  pos.levelCount = 2;
  pos.levelCenter[0] = 100, pos.levelWidth[0] = 20, std::snprintf(pos.levelLabel[0], 32, "Sup");
  pos.levelCenter[1] = 200, pos.levelWidth[1] = 30, std::snprintf(pos.levelLabel[1], 32, "Left");
  b.host.table = {pos};
  b.Label(ROLE_POSITION, "Pos");
  std::snprintf(b.s.positionName[1], 32, "仰臥位");
  RespEngineApplyCondition(b.s, b.ports());
  EXPECT_EQ(b.resp.Joined(),
            "SetInfo 100 0 2; SetInfo 101 0 100; SetInfo 102 0 20; SetTextInfo 100 0 Sup; SetInfo 101 1 200; "
            "SetInfo 102 1 30; SetTextInfo 100 1 Left; SetTextInfo 110 0 ; SetTextInfo 110 1 仰臥位; "
            "SetTextInfo 110 2 Right; SetTextInfo 110 3 Prone; SetTextInfo 110 4 Left; ");
  Bench none;
  RespEngineApplyCondition(none.s, none.ports());
  EXPECT_EQ(none.resp.calls.front(), "SetInfo 100 0 0");
}

TEST(AirscanRoles, AnEpochScoredWakeOrMovementLosesItsEvents) {
  struct Case {
    int32_t stage;
    uint16_t arousalSw, plmSw;
    const char* calls;
    std::vector<int32_t> edited;
  } cases[] = {
      {1, 1, 1, "DeleteArousalAreaData 300 330; CalculateArousalIndex; CheckAutoArousalPattern 0 0 3000; ", {1}},
      {7, 1, 1,
       "DeleteArousalAreaData 300 330; CalculateArousalIndex; CheckAutoArousalPattern 0 0 3000; "
       "DeletePLMsAreaData 300 330; CalculatePLMsIndex; CalculatePLMsGroup 4 12 40; ",
       {1, 2}},
      {7, 0, 1, "DeletePLMsAreaData 300 330; CalculatePLMsIndex; CalculatePLMsGroup 4 12 40; ", {2}},
      {1, 0, 1, "", {}},
      {2, 1, 1, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " switches " << c.arousalSw << c.plmSw);
    Bench b;
    b.s.epochTime = 30;
    b.s.epochCount = 100;
    b.s.cond.aCorrectArousalSw = c.arousalSw;
    b.s.cond.aCorrectPLMSw = c.plmSw;
    RespStageRecheck(b.s, b.ports(), c.stage, 10);
    EXPECT_EQ(b.resp.Joined(), c.calls);
    EXPECT_EQ(b.host.edited, c.edited);
  }
}

}  // namespace
