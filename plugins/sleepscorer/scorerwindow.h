// The plug-in window's record and the calls that its buttons' commands share with the window
// procedure (sleepscorer.cpp).
#pragma once
#include <windows.h>

#include "libs/scoreload/scoreload.h"
#include "plugins/plugbase/plugskeleton.h"
#include "plugins/sleepscorer/hypnolog.h"
#include "plugins/sleepscorer/scorebook.h"

namespace sleepscorer {

enum ChildId : int {
  kVBar = 1000, kHBar = 1001, kPanel = 1002, kLog = 1003, kGraph = 1004, kNew = 1010, kSetup = 1011,
  kHelp = 1012, kVer = 1013, kReport = 1014, kImport = 1015, kExport = 1016, kStatus = 1017, kSlotBtn = 1018
};

struct HypnoLogInfo {
  plugbase::PlugRecord base;
  int16_t privateMask, timeMode;
  ScoreBook book;
  ScorerSettings set;
  char settingsFolder[kPathSize], hypnoLogIni[kPathSize], hypnoOptIni[kPathSize], nhypview[kPathSize];
  char hostIni[kPathSize], programFolder[kPathSize];
  int32_t jumpPosition;
  bool initialised;
  char scoreLoadInf[kPathSize];  // SCORELOAD.INF: the import formats
  scoreload::ScoreImport import;  // the format import under way
};

HypnoLogInfo* ScorerInfo(HWND w);
void ScorerRefreshChildren(HWND w, HypnoLogInfo* r);
void ScorerUpdateStatus(HWND w, HypnoLogInfo* r);

// The buttons New, Setup, Import, Export and the score number, and the commands that an import
// posts to the window (1120 refresh, 1121 confirm). True when the command was one of them.
bool ScorerButton(HWND w, HypnoLogInfo* r, int id, int code);
constexpr int kImportRefresh = 1120, kImportConfirm = 1121;

// "Save CSV File.." of the report preview (owner: the preview dialog): the sleep report of the
// current score as English comma-separated text, into a file chosen from the remembered CSVFile.
// 1 when the text was written, 0 when cancelled or not written.
int ReportTextExportFile(HWND owner, HypnoLogInfo* r);
// A temporary score shown in place of the manual one is fixed first (numbered dialog 102) before
// an export or a report: true when the command may go on.
bool FixTemporaryScoreFirst(HWND w, HypnoLogInfo* r);

}  // namespace sleepscorer
