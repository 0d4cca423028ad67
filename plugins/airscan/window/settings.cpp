/*
 * Ties keys of several ini files to fields of RespAnalyInfo through one constant table, which
 * serves both reading and writing back. A row gives the key's place, its default, when it is read
 * and written, and how its field is found; a second list fixes which keys are written and in what
 * order. The paths come first: SetProgramFolder, then SetSettingsFolder, which falls back to other
 * layout files when the program's own is absent. ReadSettings then fills the record, and
 * WriteSettings refuses to work until that has happened, so that unread values do not replace the
 * stored ones.
 */
#include "plugins/airscan/window/settings.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "plugins/airscan/trends/trendconds.h"

namespace airscan_plug {

namespace {

// A FieldRef has exactly one of its three pointers set, and ReadKey and WriteSettings tell the
// kind of field by which one is not null. The size counts only for text.
FieldRef U16(uint16_t& v) { return FieldRef{&v, nullptr, nullptr, 0}; }
FieldRef I32(int32_t& v) { return FieldRef{nullptr, &v, nullptr, 0}; }
// N is taken from the array itself, so the size ReadKey passes on cannot drift from the
// declaration of the field.
template <size_t N>
FieldRef Text(char (&t)[N]) {
  return FieldRef{nullptr, nullptr, t, N};
}
// The overloads of Of choose the kind from the field's declared type. A field that is neither
// uint16_t, int32_t nor a char array does not compile in the table, so a new type needs its own
// overload and a branch in ReadKey and WriteSettings.
FieldRef Of(uint16_t& v) { return U16(v); }
FieldRef Of(int32_t& v) { return I32(v); }
template <size_t N>
FieldRef Of(char (&t)[N]) {
  return Text(t);
}

using F = SettingsFile;
using W = When;
// Makes a function that finds the field in whatever record it is given, instead of storing an
// address, so the one constant table serves any RespAnalyInfo. The expression may go deeper, as in
// engine.cond.respLFF or roleLabel with an index.
#define FIELD(expr) [](RespAnalyInfo& r) { return Of(r.expr); }

// Short section names keep a table row on one line. A key name alone is not unique: FFTPoint
// stands in RESPAUTO for fftPoint and in DSAINFO for engine.dsa.fftPoint.
constexpr const char* I = "INITIAL";
constexpr const char* G = "GRAPHINFO";
constexpr const char* A = "RESPAUTO";
constexpr const char* H = "HRINFO";
constexpr const char* D = "DSAINFO";

// Every key in the order it is read.
const SettingsKey kKeys[] = {
    {F::Layout, I, "DSASetupEnable", "0", W::Always, W::Never, FIELD(dsaSetupEnable)},
    {F::Layout, I, "EMGTrendEnable", "0", W::Always, W::Never, FIELD(emgTrendEnable)},
    {F::Dolven, "DOLVENAIRSCAN", "DolvenEnable", "0", W::Always, W::Never, FIELD(dolvenEnable)},
    {F::RespLog, I, "TrendHeight", "70", W::Always, W::Always, FIELD(trendHeight)},
    {F::RespLog, I, "MaxEpoch", "4320", W::Always, W::Always, FIELD(maxEpoch)},
    {F::RespLog, I, "EpochTime", "20", W::Always, W::Always, FIELD(epochTime)},
    {F::RespLog, I, "PreviewPrint", "1", W::Always, W::Always, FIELD(previewPrint)},
    {F::RespLog, I, "ShowCursor", "3", W::Always, W::Always, FIELD(showCursor)},
    {F::RespLog, I, "ShowArousal", "1", W::Always, W::Always, FIELD(showArousal)},
    {F::RespLog, I, "ShowPes", "0", W::Always, W::Always, FIELD(showPes)},
    {F::RespLog, I, "ShowChs", "1", W::Always, W::Always, FIELD(showChs)},
    {F::RespLog, I, "ShowInvChs", "0", W::Always, W::Always, FIELD(showInvChs)},
    {F::RespLog, I, "AutoChSearchSw", "1", W::Always, W::Always, FIELD(engine.cond.autoChSearchSw)},
    {F::RespLog, I, "AutoLogHideSw", "0", W::Always, W::Always, FIELD(autoLogHideSw)},
    {F::RespLog, I, "AutoGainWaveSw", "1", W::Always, W::Always, FIELD(autoGainWaveSw)},
    {F::RespLog, I, "WriteMaskOFF", "0", W::Always, W::Always, FIELD(writeMaskOFF)},
    {F::RespLog, I, "SavePanelMode", "0", W::Always, W::Always, FIELD(savePanelMode)},
    {F::RespLog, I, "LoadScoreFilePath", "", W::Always, W::Always, FIELD(loadScoreFilePath)},
    {F::ScoreLoad, I, "EventEnable", "0", W::Always, W::Never, FIELD(eventEnable)},
    {F::ScoreLoad, I, "RespTxLoadType", "0", W::Always, W::EventEnable, FIELD(respTxLoadType)},
    {F::RespLog, I, "ShowIndex", "1", W::SavePanel, W::Always, FIELD(showIndex)},
    {F::RespLog, I, "InputPanelSelect", "0", W::SavePanel, W::SavePanel, FIELD(inputPanelSelect)},
    {F::RespLog, I, "ShowIndexMode1", "0", W::Always, W::Always, FIELD(showIndexMode[0])},
    {F::RespLog, I, "ShowIndexMode2", "1", W::Always, W::Always, FIELD(showIndexMode[1])},
    {F::RespLog, I, "ShowIndexMode3", "2", W::Always, W::Always, FIELD(showIndexMode[2])},
    {F::RespLog, I, "ShowIndexMode4", "3", W::Always, W::Always, FIELD(showIndexMode[3])},
    {F::RespLog, I, "ShowPLMsTrend", "1", W::Always, W::Always, FIELD(showPLMsTrend)},
    {F::RespLog, I, "ViewPanelMenu", "1", W::Always, W::Always, FIELD(viewPanelMenu)},
    {F::RespLog, I, "ViewPanelAutoOpen", "0", W::Always, W::Always, FIELD(viewPanelAutoOpen)},
    {F::RespLog, I, "SaO2TrendSmothSw", "1", W::Always, W::Always, FIELD(sao2TrendSmothSw)},
    {F::RespLog, I, "ViewRespPanelPos", "94", W::Always, W::Always, FIELD(viewRespPanelPos)},
    {F::RespLog, I, "ViewRespPanelHeight", "6", W::Always, W::Always, FIELD(viewRespPanelHeight)},
    {F::RespLog, I, "ViewArousalPanelPos", "0", W::Always, W::Always, FIELD(viewArousalPanelPos)},
    {F::RespLog, I, "ViewArousalPanelHeight", "6", W::Always, W::Always, FIELD(viewArousalPanelHeight)},
    {F::RespLog, I, "ViewArousalFixPntTime", "3000", W::Always, W::Never, FIELD(viewArousalFixPntTime)},
    {F::RespLog, I, "ShowValDivN", "20", W::Always, W::Always, FIELD(showValDivN)},
    {F::RespLog, I, "ShowAmpGridSw", "0", W::Always, W::Always, FIELD(showAmpGridSw)},
    {F::RespLog, I, "ShowMarkEventSw", "0", W::Always, W::Always, FIELD(showMarkEventSw)},
    {F::RespLog, I, "GraphViewTime", "480", W::Always, W::Always, FIELD(graphViewTime)},
    {F::RespLog, G, "RespTrendType", "0", W::Always, W::Always, FIELD(respTrendType)},
    {F::RespLog, G, "RespTrendColor", "0", W::Always, W::Always, FIELD(respTrendColor)},
    {F::RespLog, G, "ReportTimeMode", "1", W::Always, W::Always, FIELD(reportTimeMode)},
    {F::RespLog, G, "ReportIndexMode", "0", W::Always, W::Always, FIELD(reportIndexMode)},
    {F::RespLog, G, "ReportAwakeMode", "0", W::Always, W::Always, FIELD(reportAwakeMode)},
    {F::RespLog, G, "ReportSaO2IndexMode", "1", W::Always, W::Always, FIELD(reportSaO2IndexMode)},
    {F::RespLog, A, "RespEventEnable", "0", W::Always, W::Never, FIELD(engine.cond.respEventEnable)},
    {F::RespLog, A, "ArousalEventEnable", "0", W::Always, W::Never, FIELD(engine.cond.arousalEventEnable)},
    {F::RespLog, A, "LegEventEnable", "0", W::Always, W::Never, FIELD(engine.cond.legEventEnable)},
    {F::RespLog, A, "StageCorrectSw", "0", W::Always, W::Always, FIELD(engine.cond.stageCorrectSw)},
    {F::RespLog, A, "SaO2CorrectSw", "1", W::Always, W::Always, FIELD(engine.cond.sao2CorrectSw)},
    {F::RespLog, A, "ACorrectArousalSw", "0", W::Always, W::Always, FIELD(engine.cond.aCorrectArousalSw)},
    {F::RespLog, A, "ACorrectPLMSw", "0", W::Always, W::Always, FIELD(engine.cond.aCorrectPLMSw)},
    {F::RespLog, A, "PLMWakeStageSw", "1", W::Always, W::Always, FIELD(plmWakeStageSw)},
    {F::RespLog, A, "RespFilterSw", "1", W::Always, W::Always, FIELD(respFilterSw)},
    {F::RespLog, A, "RespAbsWaveSw", "0", W::Always, W::Never, FIELD(engine.cond.respAbsWaveSw)},
    {F::RespLog, A, "MaxPhysiCalTime", "300", W::Always, W::Never, FIELD(engine.cond.maxPhysiCalTime)},
    {F::RespLog, A, "RespMAvgTime", "3", W::Always, W::Never, FIELD(engine.cond.respMAvgTime)},
    {F::RespLog, A, "RespLFF", "15", W::Always, W::Never, FIELD(engine.cond.respLFF)},
    {F::RespLog, A, "RespHFF", "200", W::Always, W::Never, FIELD(engine.cond.respHFF)},
    {F::RespLog, A, "RespMaxLimitMag", "0", W::Always, W::Always, FIELD(engine.cond.respMaxLimitMag)},
    {F::RespLog, A, "RespMaxDuration", "10000", W::Always, W::Never, FIELD(respMaxDuration)},
    {F::RespLog, A, "RespCombineDur", "2000", W::Always, W::Always, FIELD(engine.cond.respCombineDur)},
    {F::RespLog, A, "ApneaDuration", "10", W::Always, W::Always, FIELD(engine.cond.apneaDuration)},
    {F::RespLog, A, "ApneaMaxDuration", "150", W::Always, W::Never, FIELD(engine.cond.apneaMaxDuration)},
    {F::RespLog, A, "ApneaLevel", "15", W::Always, W::Always, FIELD(engine.cond.apneaLevel)},
    {F::RespLog, A, "ApneaRecoverLevel", "30", W::Always, W::Always, FIELD(engine.cond.apneaRecoverLevel)},
    {F::RespLog, A, "HypopneaLevel", "70", W::Always, W::Always, FIELD(engine.cond.hypopneaLevel)},
    {F::RespLog, A, "HypopneaRecoverLevel", "70", W::Always, W::Always, FIELD(engine.cond.hypopneaRecoverLevel)},
    {F::RespLog, A, "HypopneaDuration", "12", W::Always, W::Always, FIELD(engine.cond.hypopneaDuration)},
    {F::RespLog, A, "HypoSaO2DownLevel", "30", W::Always, W::Always, FIELD(engine.cond.hypoSaO2DownLevel)},
    {F::RespLog, A, "HypoSaO2Delay", "40", W::Always, W::Always, FIELD(engine.cond.hypoSaO2Delay)},
    {F::RespLog, A, "SaO2LimitLevel", "30", W::Always, W::Always, FIELD(engine.cond.sao2LimitLevel)},
    {F::RespLog, A, "DesaturationLevel", "30", W::Always, W::Always, FIELD(engine.cond.desaturationLevel)},
    {F::RespLog, A, "DesaturationMinT", "3", W::Always, W::Never, FIELD(engine.cond.desaturationMinT)},
    {F::RespLog, A, "DesaturationMaxT", "60", W::Always, W::Never, FIELD(engine.cond.desaturationMaxT)},
    {F::RespLog, A, "EEGPassEMG", "2500", W::Always, W::Always, FIELD(engine.cond.eegPassEMG)},
    {F::RespLog, A, "EEGAlphaMin", "700", W::Always, W::Never, FIELD(engine.cond.eegAlphaMin)},
    {F::RespLog, A, "EEGAlphaMax", "1100", W::Always, W::Never, FIELD(engine.cond.eegAlphaMax)},
    {F::RespLog, A, "EEGHighAlphaMin", "1100", W::Always, W::Never, FIELD(engine.cond.eegHighAlphaMin)},
    {F::RespLog, A, "EEGHighAlphaMax", "1800", W::Always, W::Never, FIELD(engine.cond.eegHighAlphaMax)},
    {F::RespLog, A, "EEGBetaMin", "1800", W::Always, W::Never, FIELD(engine.cond.eegBetaMin)},
    {F::RespLog, A, "EEGBetaMax", "2800", W::Always, W::Never, FIELD(engine.cond.eegBetaMax)},
    {F::RespLog, A, "EEGThetaMin", "450", W::Always, W::Never, FIELD(engine.cond.eegThetaMin)},
    {F::RespLog, A, "EEGThetaMax", "800", W::Always, W::Never, FIELD(engine.cond.eegThetaMax)},
    {F::RespLog, A, "SectionEMGLevel", "30", W::Always, W::Never, FIELD(engine.cond.sectionEMGLevel)},
    {F::RespLog, A, "ArousalMinDur", "3", W::Always, W::Always, FIELD(engine.cond.arousalMinDur)},
    {F::RespLog, A, "ArousalMaxDur", "15", W::Always, W::Always, FIELD(engine.cond.arousalMaxDur)},
    {F::RespLog, A, "ArousalCombineDur", "3", W::Always, W::Always, FIELD(engine.cond.arousalCombineDur)},
    {F::RespLog, A, "ArousalHRLevel", "0", W::Always, W::Always, FIELD(engine.cond.arousalHRLevel)},
    {F::RespLog, A, "PLMAutoDetectPattern", "0", W::Always, W::Always, FIELD(engine.cond.plmAutoDetectPattern)},
    {F::RespLog, A, "PLMSelectPattern", "1", W::Always, W::Always, FIELD(plmSelectPattern)},
    {F::RespLog, A, "LEGGroupCount", "4", W::Always, W::Always, FIELD(engine.cond.legGroupCount)},
    {F::RespLog, A, "LEGPassEMG", "2000", W::Always, W::Never, FIELD(engine.cond.legPassEMG)},
    {F::RespLog, A, "LimitLEGMaxLevel", "100", W::Always, W::Never, FIELD(engine.cond.limitLEGMaxLevel)},
    {F::RespLog, A, "LimitLEGMinLevel", "10", W::Always, W::Never, FIELD(engine.cond.limitLEGMinLevel)},
    {F::RespLog, A, "LEGMinDuration", "500", W::Always, W::Always, FIELD(engine.cond.legMinDuration)},
    {F::RespLog, A, "LEGMaxDuration", "5000", W::Always, W::Always, FIELD(engine.cond.legMaxDuration)},
    {F::RespLog, A, "LEGLCombineInterval", "600", W::Always, W::Never, FIELD(engine.cond.legLCombineInterval)},
    {F::RespLog, A, "LEGMinInterval", "12", W::Always, W::Always, FIELD(engine.cond.legMinInterval)},
    {F::RespLog, A, "LEGMaxInterval", "40", W::Always, W::Always, FIELD(engine.cond.legMaxInterval)},
    {F::RespLog, A, "FFTArousalSw", "1", W::Always, W::Never, FIELD(engine.cond.fftArousalSw)},
    {F::RespLog, A, "FFTPoint", "512", W::Always, W::Never, FIELD(fftPoint)},
    {F::RespLog, A, "FFTFilterMin", "400", W::Always, W::Never, FIELD(engine.cond.fftFilterMin)},
    {F::RespLog, A, "FFTFilterMax", "4600", W::Always, W::Never, FIELD(engine.cond.fftFilterMax)},
    {F::RespLog, A, "FFTAlphaMin", "750", W::Always, W::Never, FIELD(engine.cond.fftAlphaMin)},
    {F::RespLog, A, "FFTAlphaMax", "1150", W::Always, W::Never, FIELD(engine.cond.fftAlphaMax)},
    {F::RespLog, A, "FFTBetaMin", "1800", W::Always, W::Never, FIELD(engine.cond.fftBetaMin)},
    {F::RespLog, A, "FFTBetaMax", "2800", W::Always, W::Never, FIELD(engine.cond.fftBetaMax)},
    {F::RespLog, A, "FFTThetaMin", "500", W::Always, W::Never, FIELD(engine.cond.fftThetaMin)},
    {F::RespLog, A, "FFTThetaMax", "750", W::Always, W::Never, FIELD(engine.cond.fftThetaMax)},
    {F::RespLog, A, "FFTSWSMin", "100", W::Always, W::Never, FIELD(engine.cond.fftSWSMin)},
    {F::RespLog, A, "FFTSWSMax", "350", W::Always, W::Never, FIELD(engine.cond.fftSWSMax)},
    {F::RespLog, A, "FFTEdgePercent", "90", W::Always, W::Never, FIELD(engine.cond.fftEdgePercent)},
    {F::RespLog, A, "FFTBaseCount", "12", W::Always, W::Never, FIELD(engine.cond.fftBaseCount)},
    {F::RespLog, A, "FFTBaseLongCount", "25", W::Always, W::Never, FIELD(engine.cond.fftBaseLongCount)},
    {F::RespLog, A, "ArousalEEGMAveCount", "5", W::Always, W::Never, FIELD(engine.cond.arousalEEGMAveCount)},
    {F::RespLog, A, "ArousalHRMAveCount", "5", W::Always, W::Never, FIELD(engine.cond.arousalHRMAveCount)},
    {F::RespLog, A, "ArousalHRCheckCount", "10", W::Always, W::Never, FIELD(engine.cond.arousalHRCheckCount)},
    {F::RespLog, H, "PVTErrorSw", "1", W::Always, W::Never, FIELD(engine.hr.pvtErrorSw)},
    {F::RespLog, H, "PVTErrorSD", "20", W::Always, W::Never, FIELD(engine.hr.pvtErrorSD)},
    {F::RespLog, H, "DetectLevel", "120", W::Always, W::Never, FIELD(engine.hr.detectLevel)},
    {F::RespLog, H, "LevelTableN", "5", W::Always, W::Never, FIELD(engine.hr.levelTableN)},
    {F::RespLog, H, "MinRRInterval", "300", W::Always, W::Never, FIELD(engine.hr.minRRInterval)},
    {F::RespLog, H, "MaxRRInterval", "2000", W::Always, W::Never, FIELD(engine.hr.maxRRInterval)},
    {F::RespLog, H, "NoResponseTime", "200", W::Always, W::Never, FIELD(engine.hr.noResponseTime)},
    {F::RespLog, D, "FFTPoint", "512", W::Always, W::Never, FIELD(engine.dsa.fftPoint)},
    {F::RespLog, D, "WindowType", "0", W::Always, W::Never, FIELD(engine.dsa.windowType)},
    {F::RespLog, D, "MaxFreq", "30", W::Always, W::Never, FIELD(engine.dsa.maxFreq)},
    {F::RespLog, A, "FlowChLabel", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_FLOW])},
    {F::RespLog, A, "ChestChLabel", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_CHEST])},
    {F::RespLog, A, "AbdomenChLabel", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_ABDOMEN])},
    {F::RespLog, A, "SaO2ChLabel", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_SAO2])},
    {F::RespLog, A, "EEGChLabel1", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_EEG1])},
    {F::RespLog, A, "EEGChLabel2", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_EEG2])},
    {F::RespLog, A, "EMGChLabel", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_EMG])},
    {F::RespLog, A, "LegChLabel1", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_LEGLEFT])},
    {F::RespLog, A, "LegChLabel2", "", W::Always, W::Always, FIELD(engine.roleLabel[airscan::ROLE_LEGRIGHT])},
    {F::RespLog, A, "SupineLabel", "Supine", W::Always, W::Always, FIELD(engine.positionName[1])},
    {F::RespLog, A, "ProneLabel", "Prone", W::Always, W::Always, FIELD(engine.positionName[3])},
    {F::RespLog, A, "LeftPosLabel", "Left", W::Always, W::Always, FIELD(engine.positionName[4])},
    {F::RespLog, A, "RightPosLabel", "Right", W::Always, W::Always, FIELD(engine.positionName[2])},
    {F::RespLogOpt, I, "ScoreOption", "0", W::Always, W::Never, FIELD(scoreOption)},
    {F::RespLogOpt, I, "NewCopyRespScore", "0", W::ScoreOption, W::ScoreOption, FIELD(newCopyRespScore)},
    {F::RespLogOpt, I, "NewCopyArousalScore", "1", W::ScoreOption, W::ScoreOption, FIELD(newCopyArousalScore)},
    {F::RespLogOpt, I, "NewCopyPLMScore", "0", W::ScoreOption, W::ScoreOption, FIELD(newCopyPLMScore)},
    {F::RespLogOpt, I, "Overlap0", "50", W::ScoreOption, W::ScoreOption, FIELD(overlap0)},
    {F::RespLogOpt, I, "Overlap1", "50", W::ScoreOption, W::ScoreOption, FIELD(overlap1)},
    {F::RespLogOpt, I, "Overlap2", "20", W::ScoreOption, W::ScoreOption, FIELD(overlap2)},
    {F::Layout, I, "ReportLanguage", "0", W::Always, W::Never, FIELD(reportLanguage)},
    {F::Layout, I, "CSVOutType", "0", W::Always, W::Never, FIELD(csvOutType)},
};
#undef FIELD

// The keys written back, in the order they are written.
struct WriteName {
  // File, section and key together name one row of kKeys. The default, the field and the write
  // condition are not repeated here but taken from that row.
  F file;
  const char* section;
  const char* key;
};
// A key added to kKeys alone is read but not written; it needs an entry here too, and a write
// condition other than Never in its row. The order differs from the reading order in places:
// WriteMaskOFF is written before AutoChSearchSw but read after it.
const WriteName kWriteOrder[] = {
    {F::RespLog, I, "TrendHeight"}, {F::RespLog, I, "MaxEpoch"}, {F::RespLog, I, "EpochTime"},
    {F::RespLog, I, "PreviewPrint"}, {F::RespLog, I, "ShowCursor"}, {F::RespLog, I, "ShowArousal"},
    {F::RespLog, I, "ShowPes"}, {F::RespLog, I, "ShowChs"}, {F::RespLog, I, "ShowInvChs"},
    {F::RespLog, I, "WriteMaskOFF"}, {F::RespLog, I, "AutoChSearchSw"}, {F::RespLog, I, "AutoLogHideSw"},
    {F::RespLog, I, "AutoGainWaveSw"}, {F::RespLog, I, "SavePanelMode"}, {F::RespLog, I, "LoadScoreFilePath"},
    {F::RespLog, I, "InputPanelSelect"}, {F::RespLog, I, "ShowAmpGridSw"}, {F::RespLog, I, "ShowMarkEventSw"},
    {F::RespLog, I, "ShowIndex"}, {F::RespLog, I, "ViewPanelMenu"}, {F::RespLog, I, "ViewPanelAutoOpen"},
    {F::RespLog, I, "SaO2TrendSmothSw"}, {F::RespLog, I, "ShowIndexMode1"}, {F::RespLog, I, "ShowIndexMode2"},
    {F::RespLog, I, "ShowIndexMode3"}, {F::RespLog, I, "ShowIndexMode4"}, {F::RespLog, I, "ShowPLMsTrend"},
    {F::RespLog, I, "ViewRespPanelPos"}, {F::RespLog, I, "ViewRespPanelHeight"}, {F::RespLog, I, "ViewArousalPanelPos"},
    {F::RespLog, I, "ViewArousalPanelHeight"}, {F::RespLog, I, "ShowValDivN"},
    {F::RespLog, A, "ACorrectArousalSw"}, {F::RespLog, A, "ACorrectPLMSw"}, {F::RespLog, A, "PLMWakeStageSw"},
    {F::RespLog, A, "RespFilterSw"}, {F::RespLog, A, "FlowChLabel"}, {F::RespLog, A, "ChestChLabel"},
    {F::RespLog, A, "AbdomenChLabel"}, {F::RespLog, A, "SaO2ChLabel"}, {F::RespLog, A, "EEGChLabel1"},
    {F::RespLog, A, "EEGChLabel2"}, {F::RespLog, A, "EMGChLabel"}, {F::RespLog, A, "LegChLabel1"},
    {F::RespLog, A, "LegChLabel2"}, {F::RespLog, A, "SupineLabel"}, {F::RespLog, A, "ProneLabel"},
    {F::RespLog, A, "LeftPosLabel"}, {F::RespLog, A, "RightPosLabel"}, {F::RespLog, A, "StageCorrectSw"},
    {F::RespLog, A, "SaO2CorrectSw"}, {F::RespLog, A, "RespMaxLimitMag"}, {F::RespLog, A, "ApneaLevel"},
    {F::RespLog, A, "ApneaRecoverLevel"}, {F::RespLog, A, "ApneaDuration"}, {F::RespLog, A, "HypopneaLevel"},
    {F::RespLog, A, "HypopneaRecoverLevel"}, {F::RespLog, A, "HypopneaDuration"}, {F::RespLog, A, "RespCombineDur"},
    {F::RespLog, A, "HypoSaO2DownLevel"}, {F::RespLog, A, "HypoSaO2Delay"}, {F::RespLog, A, "DesaturationLevel"},
    {F::RespLog, A, "SaO2LimitLevel"}, {F::RespLog, A, "PLMAutoDetectPattern"}, {F::RespLog, A, "PLMSelectPattern"},
    {F::RespLog, A, "LEGGroupCount"}, {F::RespLog, A, "LEGMinDuration"}, {F::RespLog, A, "LEGMaxDuration"},
    {F::RespLog, A, "LEGMinInterval"}, {F::RespLog, A, "LEGMaxInterval"}, {F::RespLog, A, "EEGPassEMG"},
    {F::RespLog, A, "ArousalMinDur"}, {F::RespLog, A, "ArousalMaxDur"}, {F::RespLog, A, "ArousalCombineDur"},
    {F::RespLog, A, "ArousalHRLevel"}, {F::RespLog, I, "GraphViewTime"}, {F::RespLog, G, "RespTrendType"},
    {F::RespLog, G, "RespTrendColor"}, {F::RespLog, G, "ReportTimeMode"}, {F::RespLog, G, "ReportIndexMode"},
    {F::RespLog, G, "ReportAwakeMode"}, {F::RespLog, G, "ReportSaO2IndexMode"}, {F::ScoreLoad, I, "RespTxLoadType"},
    {F::RespLogOpt, I, "NewCopyRespScore"}, {F::RespLogOpt, I, "NewCopyArousalScore"},
    {F::RespLogOpt, I, "NewCopyPLMScore"}, {F::RespLogOpt, I, "Overlap0"}, {F::RespLogOpt, I, "Overlap1"},
    {F::RespLogOpt, I, "Overlap2"},
};

// Compares all three parts, since FFTPoint in RESPLOG.INI would otherwise match two rows. The
// comparison is case-sensitive, so a name in kWriteOrder must be spelled as in kKeys; one that
// matches no row gives null.
const SettingsKey* Find(const WriteName& n) {
  for (const SettingsKey& k : kKeys)
    if (k.file == n.file && std::strcmp(k.section, n.section) == 0 && std::strcmp(k.key, n.key) == 0) return &k;
  return nullptr;
}

// Holds the row of kKeys for each entry of kWriteOrder at the same index, so the search by name is
// done once and not at every save. The pointers stay valid because kKeys lives as long as the
// program.
struct WriteTable {
  const SettingsKey* rows[std::size(kWriteOrder)];
  WriteTable() {
    for (size_t i = 0; i < std::size(kWriteOrder); ++i) rows[i] = Find(kWriteOrder[i]);
  }
};
// Built at the first call and then kept. As a local static it is initialised once even if two
// threads arrive together.
const WriteTable& Written() {
  static const WriteTable t;
  return t;
}

// Judges by the values the record holds at the moment of the call. While reading, a controlling
// key must therefore stand before the keys that depend on it: SavePanelMode before ShowIndex,
// ScoreOption before Overlap0. With scoreOption at 0, Overlap0 is neither read nor written, and
// its field keeps what it had.
bool Applies(When w, const RespAnalyInfo& r) {
  switch (w) {
    case When::Always: return true;
    case When::Never: return false;
    case When::SavePanel: return r.savePanelMode > 0;
    case When::ScoreOption: return r.scoreOption > 0;
    case When::EventEnable: return r.eventEnable != 0;
  }
  // Reached only by a value outside the enumeration, which then counts as not applying.
  return false;
}

// a + b into out when it fits (never cut): false otherwise, out untouched.
template <size_t N>
bool Join(char (&out)[N], const char* a, const char* b) {
  const size_t la = std::strlen(a), lb = std::strlen(b);
  // The sum must stay below N to leave room for the final null: an array of 10 takes at most 9
  // characters. plat::kMaxPath is a second limit that holds even where the array is larger.
  if (la + lb >= N || la + lb > plat::kMaxPath) return false;
  std::memcpy(out, a, la);
  // The extra byte is the null of b, which ends the joined text.
  std::memcpy(out + la, b, lb + 1);
  return true;
}

// The whole file copied over the target (replaced only when the copy is complete).
bool CopyWhole(const char* from, const char* to) {
  // The source is read completely before the target is opened for saving, so a source that is
  // absent or cannot be read leaves the target alone.
  plat::File in;
  if (!in.Open(from, plat::OpenMode::Read)) return false;
  const int64_t size = in.Size();
  // A negative size counts as a failure. The limit of 16 MiB bounds the memory taken below, as the
  // file is held in one piece.
  if (size < 0 || size > 16 * 1024 * 1024) return false;
  // One byte more than needed, so that an empty file still gives a buffer with a valid address; it
  // is then copied as an empty file without a read.
  std::vector<char> bytes(size_t(size) + 1);
  if (size > 0 && !in.ReadAt(0, bytes.data(), size_t(size))) return false;
  plat::SaveTransaction out(to);
  // The chain stops at the first failure, so Commit is reached only after every byte was written.
  return out.ok() && out.Write(bytes.data(), size_t(size)) && out.Commit();
}

// Reads one key into its field, with the row's default for a key the file does not have. The
// condition in k.read is not looked at here; ReadSettings has checked it before the call.
void ReadKey(RespAnalyInfo& r, const SettingsKey& k) {
  const char* path = PathOf(r, k.file);
  const FieldRef f = k.field(r);
  if (f.text) {
    // The text goes into a temporary buffer of the field's size first, and both calls get that
    // size as their limit.
    std::vector<char> text(f.size);
    plat::IniGetString(k.section, k.key, k.def, text.data(), uint32_t(f.size), path);
    plat::CopyText932(f.text, f.size, text.data());
    return;
  }
  // Defaults are kept as text because one column serves numbers and strings alike; here "70"
  // becomes 70. A number row needs a decimal default, since strtol gives 0 for anything it cannot
  // read.
  const int32_t def = int32_t(std::strtol(k.def, nullptr, 10));
  const int32_t v = int32_t(plat::IniGetInt(k.section, k.key, def, path));
  // Keeps the low 16 bits only: a stored 480 arrives as 480, but -1 would arrive as 65535. A field
  // that needs negative or larger values must be an int32_t.
  if (f.u16) *f.u16 = uint16_t(v);
  if (f.i32) *f.i32 = v;
}

}  // namespace

// Gives out the constant table itself, in reading order; the caller must not free it, and count
// must not be null.
const SettingsKey* SettingsKeys(size_t* count) {
  *count = std::size(kKeys);
  return kKeys;
}
// The rows in writing order. An entry is null when its name in kWriteOrder has no row in kKeys, so
// a caller has to check before using it, as WriteSettings does.
const SettingsKey* const* WrittenKeys(size_t* count) {
  *count = std::size(kWriteOrder);
  return Written().rows;
}

const char* PathOf(const RespAnalyInfo& r, SettingsFile file) {
  switch (file) {
    case SettingsFile::RespLog: return r.respLogIniPath;
    case SettingsFile::RespLogOpt: return r.respLogOptIniPath;
    case SettingsFile::ScoreLoad: return r.scoreLoadIniPath;
    case SettingsFile::Layout: return r.layoutFilePath;
    case SettingsFile::Dolven: return r.dolvenIniPath;
  }
  // Only for a value outside the enumeration.
  return "";
}

bool SetProgramFolder(RespAnalyInfo& r, const char* folder) {
  RespAnalyInfo t;
  // The folder has to be joined first, because the other paths are built on t.programFolder; the
  // conditions run from left to right and stop at the first that does not fit.
  if (!Join(t.programFolder, folder, "\\") || !Join(t.helpFilePath, t.programFolder, "HELP\\AIRSCAN.HLP") ||
      !Join(t.helpPdfPath, t.programFolder, "HELP\\AIRSCAN.PDF") ||
      !Join(t.layoutFilePath, t.programFolder, "COND\\RESPREPT.INF") ||
      !Join(t.dolvenIniPath, t.programFolder, "COND\\DOLVEN.INF"))
    return false;
  std::memcpy(r.programFolder, t.programFolder, kPathSize);
  std::memcpy(r.helpFilePath, t.helpFilePath, kPathSize);
  std::memcpy(r.helpPdfPath, t.helpPdfPath, kPathSize);
  // An empty path stands for a PDF that is not there. The existence of the other files is not
  // checked here.
  if (!plat::FileExists(r.helpPdfPath)) r.helpPdfPath[0] = 0;
  std::memcpy(r.layoutFilePath, t.layoutFilePath, kPathSize);
  std::memcpy(r.dolvenIniPath, t.dolvenIniPath, kPathSize);
  return true;
}

bool SetSettingsFolder(RespAnalyInfo& r, const char* folder) {
  RespAnalyInfo t;
  char factory[kPathSize];
  // The factory path is checked together with the others although r does not keep it. It adds the
  // longest name, 19 characters, and so sets the limit for the folder; too long a folder returns
  // false before r is touched.
  if (!Join(t.settingsFolder, folder, "") || !Join(t.respLogIniPath, folder, "RESPLOG.INI") ||
      !Join(t.respLogOptIniPath, folder, "RESPLOGOPT.INI") || !Join(t.scoreLoadIniPath, folder, "SCORELOAD.INF") ||
      !Join(factory, folder, "DEFAULT\\RESPLOG.INI"))
    return false;
  std::memcpy(r.settingsFolder, t.settingsFolder, kPathSize);
  std::memcpy(r.respLogIniPath, t.respLogIniPath, kPathSize);
  std::memcpy(r.respLogOptIniPath, t.respLogOptIniPath, kPathSize);
  std::memcpy(r.scoreLoadIniPath, t.scoreLoadIniPath, kPathSize);
  // The factory settings are copied only when there is no RESPLOG.INI yet, so a file with the
  // user's own settings is not overwritten. If the copy fails, the defaults in kKeys take its
  // place when the keys are read.
  if (!plat::FileExists(r.respLogIniPath)) CopyWhole(factory, r.respLogIniPath);  // a failed copy is not reported
  // The report layout file: the program's own, else the extended one, else RESPLOG.INI itself.
  r.layoutFileFound = r.layoutFilePath[0] && plat::FileExists(r.layoutFilePath) ? 1 : 0;
  // layoutFileFound speaks of the program's own file only: it stays 0 when the extended file is
  // found and used instead.
  if (!r.layoutFileFound) {
    char extended[kPathSize];
    // Without a program folder the joined path would be relative to the current directory, so that
    // case goes straight to RESPLOG.INI.
    if (r.programFolder[0] && Join(extended, r.programFolder, "COND\\RESPRPTX.INF") && plat::FileExists(extended))
      std::memcpy(r.layoutFilePath, extended, kPathSize);
    else
      std::memcpy(r.layoutFilePath, r.respLogIniPath, kPathSize);
  }
  // True means that the paths are set, not that the files exist.
  return true;
}

// Takes the trend's conditions from RESPLOG.INI without the other settings, so they can be read
// again on their own; SetSettingsFolder must have set the path.
void ReadTrendCondition(RespAnalyInfo& r) { TrendConditionRead(r.trend, r.respLogIniPath); }

// Needs the paths of both folder calls. It goes through the rows in table order, applies the panel
// rule, reads the trend's conditions and only then marks the record as read.
void ReadSettings(RespAnalyInfo& r) {
  // The scope lasts until the end of the function and so also covers ReadTrendCondition.
  plat::IniReadScope readOnce;  // dozens of keys of one file
  // A key whose condition does not hold is skipped without its default being set. This loop is why
  // the order of kKeys matters: the conditions look at fields filled by earlier rows.
  for (const SettingsKey& k : kKeys)
    if (Applies(k.read, r)) ReadKey(r, k);
  // Without a saved panel state the index strip is shown and no panel is kept open.
  if (r.savePanelMode == 0) r.showIndex = 1, r.inputPanelSelect = 0;
  ReadTrendCondition(r);
  // Set last, as the permission for WriteSettings. It does not tell whether the files were there,
  // since absent keys take their defaults.
  r.settingsRead = true;
}

// Collects the values for three files and replaces them in one step at the end. The layout and
// DOLVEN files are only read: no entry of kWriteOrder names them.
bool WriteSettings(const RespAnalyInfo& cr) {
  // An unread record would replace the stored settings with values that never came from the files,
  // and an empty path means that SetSettingsFolder has not succeeded.
  if (!cr.settingsRead || !cr.respLogIniPath[0]) return false;
  RespAnalyInfo& r = const_cast<RespAnalyInfo&>(cr);  // the fields are only read here
  plat::IniSave resplog(r.respLogIniPath), scoreload(r.scoreLoadIniPath), opt(r.respLogOptIniPath);
  // Notes which files received a key: 0 for RESPLOG.INI, 1 for SCORELOAD.INF, 2 for
  // RESPLOGOPT.INI. The loop at the end uses the same numbers.
  bool any[3] = {};
  for (const SettingsKey* k : Written().rows) {
    // The write condition can differ from the read one: ShowIndex is read only with a saved panel
    // state but written always, and RespTxLoadType is read always but written only with
    // eventEnable set.
    if (!k || !Applies(k->write, r)) continue;
    const FieldRef f = k->field(r);
    // Sixteen characters hold the longest int32_t, -2147483648, with its null. value points either
    // here or into the record, so it is used before this pass of the loop ends.
    char number[16];
    const char* value = f.text;
    if (!f.text) {
      std::snprintf(number, sizeof number, "%d", f.u16 ? int(*f.u16) : int(*f.i32));
      value = number;
    }
    // Everything that is neither RespLog nor ScoreLoad goes to RESPLOGOPT.INI. A write entry for
    // another file would need its own IniSave, flag and number here.
    const int which = k->file == F::RespLog ? 0 : k->file == F::ScoreLoad ? 1 : 2;
    plat::IniSave& save = which == 0 ? resplog : which == 1 ? scoreload : opt;
    save.Write(k->section, k->key, value);
    any[which] = true;
  }
  // The three files hold one set of settings: all are replaced, or none.
  plat::IniSave* saves[3];
  // Files without a key to write stay out of the commit: with scoreOption and eventEnable both 0
  // only RESPLOG.INI is replaced. n is at least 1, because that file has keys that are written
  // always.
  size_t n = 0;
  for (plat::IniSave* save : {&resplog, &scoreload, &opt})
    if (any[save == &resplog ? 0 : save == &scoreload ? 1 : 2]) saves[n++] = save;
  // False means that the settings were not saved, and the caller has to deal with it; nothing is
  // shown to the user here.
  return plat::CommitAll(saves, n);
}

}  // namespace airscan_plug
