// The stager's settings: "STAGEWISE.INI" of the settings folder (section INITIAL, the trend
// graphs of sections ANALYSIS and GRAPH1..GRAPH16), the measure window's section MEASWND of
// the report layout file, and the write-back and freeing of the record at the window's end.
#pragma once
#include <cstdint>
#include <memory>

#include "plugins/stagewise/engine/services.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// The settings folder's files into the record's paths: the folder itself (with its
// separator), "STAGEWISE.INI", "HYPNOLOG.INI", "NHYPAUTO.INF" and "SCORELOAD.INF". False (and
// the paths empty) when the folder is too long for them.
bool SetSettingsFolder(AUTOSTAGEINFO& info, const char* folder);

// Section INITIAL of "STAGEWISE.INI" and, when MeasWndEnable is set there, section MEASWND of
// the report layout file (without it the measure settings stay 0 and no other key is read).
void ReadStageSettings(AUTOSTAGEINFO& info);

// UseTrend and ViewTime of section ANALYSIS and the 16 stored trend graphs, with their colours.
void ReadTrendSettings(AUTOSTAGEINFO& info);
// The same keys back into "STAGEWISE.INI" in one save; false when it failed.
bool WriteTrendSettings(const AUTOSTAGEINFO& info);

// At the plug-in window's destruction: frees what the record holds (page buffers, the slots'
// filter and FFT objects, trend points, the measure window's filter and page), writes section
// INITIAL, MEASWND (only with MeasWndEnable), the condition file (everything) and the trend
// settings, tells the help its end, and frees the record. The windows that borrow the record
// are destroyed before; one still handling a message keeps the emptied record until its lock
// goes. Answers the number of settings files that could not be saved (0 when all were), each
// also told to services.SaveFailed.
int32_t SaveAutoStageSettings(std::unique_ptr<AUTOSTAGEINFO> info, StageServices& services);

}  // namespace stagewise
