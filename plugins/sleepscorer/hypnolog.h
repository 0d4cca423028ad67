// The hypnogram plug-in's settings files: its own switches and remembered paths (HYPNOLOG.INI,
// which also holds the report page layout), its mode (HYPNOOPT.INI) and the hypnogram settings
// file of each scoring standard (NHYPVIEW.INF to NHYPVIEW4.INF).
#pragma once
#include <cstdint>

namespace sleepscorer {

constexpr int kSettingsPathSize = 260;

struct ScorerSettings {
  int32_t trendHeight, trendWidth, maxEpoch, epochTime, previewPrint, reportTextMode;
  int32_t nonScoreSpt, autoPanelHide, lastChgEpoch, showUpdateMark, autoUpdateFile, writeMaskOff, initScoreType;
  char textFile[kSettingsPathSize];           // the last score text file (import and export)
  char csvFile[kSettingsPathSize];            // the last report text file
  char loadScoreFilePath[kSettingsPathSize];  // the last file of the format import
  int32_t scoreLoadEnable;                    // SCORELOAD.INF: the format import is on
  int32_t txLoadType;                         // SCORELOAD.INF: its current format, 0-15
};

// Section INITIAL of HYPNOLOG.INI; a missing key takes its default. scoreLoad (SCORELOAD.INF)
// may be null: the format import then stays off and its keys are not read.
void ReadScorerSettings(ScorerSettings& s, const char* path, const char* scoreLoad = nullptr);
// Every key in its order, in one save of the file; with the format import on, TxLoadType goes
// into scoreLoad and LoadScoreFilePath after the others.
bool WriteScorerSettings(const ScorerSettings& s, const char* path, const char* scoreLoad = nullptr);

// HYPNOOPT.INI ScoreOption: any value but 0 gives sixteen scores. A missing file gives one.
bool ReadMultiScore(const char* hypnoOpt);

// Scoring standards (HYPINFO_SCOREMODE 0-3) and their settings files.
constexpr int kStandards = 4;
const char* StandardFile(int type);  // NHYPVIEW.INF for a type outside 0-3
// The order in which the dialogs offer the standards.
constexpr int kStandardOrder[kStandards] = {0, 3, 1, 2};

}  // namespace sleepscorer
