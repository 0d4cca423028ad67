// The analysis conditions of RESPLOG.INI ([RESPAUTO], [HRINFO]) as the engine reads them: each
// key with its factory value when it is missing.
#include <cstdio>

#include "libs/airscan_engine/conditions.h"
#include "platform/inifile.h"

namespace airscan {

namespace {

struct IntKey {
  const char* key;
  int32_t RespAutoCondition::*field;
};
struct SwitchKey {
  const char* key;
  uint16_t RespAutoCondition::*field;
};

constexpr IntKey kIntKeys[] = {
    {"MaxPhysiCalTime", &RespAutoCondition::maxPhysiCalTime}, {"RespLFF", &RespAutoCondition::respLFF},
    {"RespHFF", &RespAutoCondition::respHFF}, {"ApneaLevel", &RespAutoCondition::apneaLevel},
    {"ApneaRecoverLevel", &RespAutoCondition::apneaRecoverLevel}, {"HypopneaLevel", &RespAutoCondition::hypopneaLevel},
    {"HypopneaRecoverLevel", &RespAutoCondition::hypopneaRecoverLevel},
    {"SaO2LimitLevel", &RespAutoCondition::sao2LimitLevel}, {"EEGPassEMG", &RespAutoCondition::eegPassEMG},
    {"EEGAlphaMin", &RespAutoCondition::eegAlphaMin}, {"EEGAlphaMax", &RespAutoCondition::eegAlphaMax},
    {"EEGHighAlphaMin", &RespAutoCondition::eegHighAlphaMin}, {"EEGHighAlphaMax", &RespAutoCondition::eegHighAlphaMax},
    {"EEGBetaMin", &RespAutoCondition::eegBetaMin}, {"EEGBetaMax", &RespAutoCondition::eegBetaMax},
    {"EEGThetaMin", &RespAutoCondition::eegThetaMin}, {"EEGThetaMax", &RespAutoCondition::eegThetaMax},
    {"SectionEMGLevel", &RespAutoCondition::sectionEMGLevel}, {"LEGGroupCount", &RespAutoCondition::legGroupCount},
    {"LEGPassEMG", &RespAutoCondition::legPassEMG}, {"LimitLEGMaxLevel", &RespAutoCondition::limitLEGMaxLevel},
    {"LimitLEGMinLevel", &RespAutoCondition::limitLEGMinLevel}, {"LEGMinInterval", &RespAutoCondition::legMinInterval},
    {"LEGMaxInterval", &RespAutoCondition::legMaxInterval}, {"FFTArousalSw", &RespAutoCondition::fftArousalSw},
    {"FFTFilterMin", &RespAutoCondition::fftFilterMin}, {"FFTFilterMax", &RespAutoCondition::fftFilterMax},
    {"FFTAlphaMin", &RespAutoCondition::fftAlphaMin}, {"FFTAlphaMax", &RespAutoCondition::fftAlphaMax},
    {"FFTBetaMin", &RespAutoCondition::fftBetaMin}, {"FFTBetaMax", &RespAutoCondition::fftBetaMax},
    {"FFTThetaMin", &RespAutoCondition::fftThetaMin}, {"FFTThetaMax", &RespAutoCondition::fftThetaMax},
    {"FFTSWSMin", &RespAutoCondition::fftSWSMin}, {"FFTSWSMax", &RespAutoCondition::fftSWSMax},
    {"FFTEdgePercent", &RespAutoCondition::fftEdgePercent}, {"RespMAvgTime", &RespAutoCondition::respMAvgTime},
    {"RespMaxLimitMag", &RespAutoCondition::respMaxLimitMag}, {"RespCombineDur", &RespAutoCondition::respCombineDur},
    {"ApneaDuration", &RespAutoCondition::apneaDuration}, {"ApneaMaxDuration", &RespAutoCondition::apneaMaxDuration},
    {"HypopneaDuration", &RespAutoCondition::hypopneaDuration},
    {"HypoSaO2DownLevel", &RespAutoCondition::hypoSaO2DownLevel}, {"HypoSaO2Delay", &RespAutoCondition::hypoSaO2Delay},
    {"DesaturationLevel", &RespAutoCondition::desaturationLevel},
    {"DesaturationMinT", &RespAutoCondition::desaturationMinT}, {"DesaturationMaxT", &RespAutoCondition::desaturationMaxT},
    {"ArousalMinDur", &RespAutoCondition::arousalMinDur}, {"ArousalMaxDur", &RespAutoCondition::arousalMaxDur},
    {"ArousalCombineDur", &RespAutoCondition::arousalCombineDur}, {"ArousalHRLevel", &RespAutoCondition::arousalHRLevel},
    {"LEGMinDuration", &RespAutoCondition::legMinDuration}, {"LEGMaxDuration", &RespAutoCondition::legMaxDuration},
    {"LEGLCombineInterval", &RespAutoCondition::legLCombineInterval},
    {"FFTBaseCount", &RespAutoCondition::fftBaseCount}, {"FFTBaseLongCount", &RespAutoCondition::fftBaseLongCount},
    {"ArousalEEGMAveCount", &RespAutoCondition::arousalEEGMAveCount},
    {"ArousalHRMAveCount", &RespAutoCondition::arousalHRMAveCount},
    {"ArousalHRCheckCount", &RespAutoCondition::arousalHRCheckCount},
};
constexpr SwitchKey kSwitchKeys[] = {
    {"RespEventEnable", &RespAutoCondition::respEventEnable}, {"ArousalEventEnable", &RespAutoCondition::arousalEventEnable},
    {"LegEventEnable", &RespAutoCondition::legEventEnable}, {"StageCorrectSw", &RespAutoCondition::stageCorrectSw},
    {"ACorrectArousalSw", &RespAutoCondition::aCorrectArousalSw}, {"ACorrectPLMSw", &RespAutoCondition::aCorrectPLMSw},
    {"RespAbsWaveSw", &RespAutoCondition::respAbsWaveSw}, {"SaO2CorrectSw", &RespAutoCondition::sao2CorrectSw},
    {"PLMAutoDetectPattern", &RespAutoCondition::plmAutoDetectPattern},
};
constexpr const char* kRoleKeys[ROLE_COUNT] = {"FlowChLabel", "ChestChLabel", "AbdomenChLabel", "EEGChLabel1",
                                               "EEGChLabel2", "EMGChLabel", "LegChLabel1", "LegChLabel2",
                                               "SaO2ChLabel", nullptr, nullptr, nullptr};

}  // namespace

void ReadConditions(const char* path, RespEngineState& s) {
  RespAutoCondition& k = s.cond;
  for (const IntKey& e : kIntKeys) k.*e.field = int32_t(plat::IniGetInt("RESPAUTO", e.key, k.*e.field, path));
  for (const SwitchKey& e : kSwitchKeys)
    k.*e.field = uint16_t(plat::IniGetInt("RESPAUTO", e.key, k.*e.field, path));
  for (int32_t role = 0; role < ROLE_COUNT; ++role) {
    if (!kRoleKeys[role]) continue;
    char text[kLabelSize];
    plat::IniGetString("RESPAUTO", kRoleKeys[role], s.roleLabel[role], text, sizeof text, path);
    std::snprintf(s.roleLabel[role], kLabelSize, "%s", text);
  }
  HrInfo& h = s.hr;
  h.pvtErrorSw = int32_t(plat::IniGetInt("HRINFO", "PVTErrorSw", h.pvtErrorSw, path));
  h.pvtErrorSD = int32_t(plat::IniGetInt("HRINFO", "PVTErrorSD", h.pvtErrorSD, path));
  h.detectLevel = int32_t(plat::IniGetInt("HRINFO", "DetectLevel", h.detectLevel, path));
  h.levelTableN = int32_t(plat::IniGetInt("HRINFO", "LevelTableN", h.levelTableN, path));
  h.minRRInterval = int32_t(plat::IniGetInt("HRINFO", "MinRRInterval", h.minRRInterval, path));
  h.maxRRInterval = int32_t(plat::IniGetInt("HRINFO", "MaxRRInterval", h.maxRRInterval, path));
  h.noResponseTime = int32_t(plat::IniGetInt("HRINFO", "NoResponseTime", h.noResponseTime, path));
}

}  // namespace airscan
