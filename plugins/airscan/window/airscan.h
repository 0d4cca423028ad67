// AIRSCAN: the respiration analysis plug-in's window NVIEWRESPANALY and what its parts share.
// The window adapts the viewer's messages to the record (respanaly.h), the settings
// (settings.h), the run (runcontrol.h) and the scoring record of BREATHKIT; the decisions it
// carries out are the plain functions of tables.h.
#pragma once
#include <windows.h>

#include <memory>

#include "breathkit.h"
#include "libs/airscan_engine/realports.h"
#include "plugins/airscan/window/respanaly.h"
#include "plugins/airscan/window/runcontrol.h"
#include "plugins/plugbase/plugskeleton.h"
#include "sleepchart.h"

namespace plat {
struct FileDialogRecord;
}

namespace airscan_plug {

constexpr char kClassName[] = "NVIEWRESPANALY";
constexpr char kTrendClass[] = "NVIEWRESPTREND";
constexpr char kGraphTableClass[] = "NVIEWRESPGRAPHTABLE";
constexpr uint16_t kVersion = 100;
constexpr UINT_PTR kPageTimer = 800;

enum ChildId : int {
  ID_REFRESH = 1010,
  ID_SPLITTER = 1101,
  ID_CHPANEL = 1102,
  ID_LOG = 1103,
  ID_RESPGRAPH = 1104,
  ID_PLMGRAPH = 1105,
  ID_SCROLL = 1106,
  ID_PLMSBUTTON = 1110,
  ID_SETUP = 1111,
  ID_PHYSIOCAL = 1112,
  ID_ANALYSIS = 1113,
  ID_TREND = 1114,
  ID_REPORT = 1115,
  ID_INDEXLABEL = 1120,  // 1120..1123
  ID_INDEXVALUE = 1125,  // 1125..1128
  ID_TRENDWINDOW = 1130,
  ID_CALRESULT = 1180,
};

struct Plugin;

// The window's side of the run.
class WindowRun final : public RunPort {
 public:
  explicit WindowRun(Plugin& p) : p_(p) {}
  int StartDialog() override;
  void CalibrationMissing() override;
  void Beep() override;
  void Send(int request) override;
  void Post(int request) override;
  bool SetPageTimer() override;
  void KillPageTimer() override;
  uint32_t Tick() override;
  void SetDurations() override;
  void ClearFamilies(bool respiration, bool arousal, bool legs) override;
  void PushConditions() override;
  void MatchRoles() override;
  bool MakeTrendBuffer() override;
  void Refresh(int targets) override;
  void RefreshPanel() override;
  void RecalcReport() override;
  void UpdateButtons() override;
  void SaveResults() override;
  void Status(int text, uint32_t seconds) override;

 private:
  Plugin& p_;
};

// The engine's host: the channel requests sent to the viewer, the calibration result command
// posted to the window, the families the stage re-check edited.
class WindowHost final : public airscan::HostPort {
 public:
  explicit WindowHost(Plugin& p) : p_(p) {}
  void Send(int32_t request) override;
  void PostCommand(int32_t command) override;
  void EventsEdited(int32_t family) override;

 private:
  Plugin& p_;
};

// Everything behind one plug-in window.
struct Plugin {
  explicit Plugin(HWND window) : w(window), run(*this), host(*this) { info.window = window; }
  HWND w;
  RespAnalyInfo info;
  WindowRun run;
  WindowHost host;
  airscan::WaveSieveFilters filters;
  airscan::SpectraPlotSpectra spectra;
  std::unique_ptr<airscan::BreathKitRecord> resp;
  std::unique_ptr<airscan::SleepChartHypno> hypno;
  std::unique_ptr<RunControl> control;
  HFONT font = nullptr, childFont = nullptr;

  HRESPINFO Resp() const { return static_cast<HRESPINFO>(info.respInfo); }
  HHYPINFO Hypno() const { return static_cast<HHYPINFO>(info.hypnoHandle); }
  HWND Monitor() const { return static_cast<HWND>(info.monitorWindow); }
  HWND Child(int id) const { return GetDlgItem(w, id); }
  // The engine's ports over the current scoring record and hypnogram (made again when either
  // changes).
  void Rebind();
  airscan::EnginePorts Ports() { return airscan::EnginePorts{&filters, &spectra, resp.get(), &host, hypno.get()}; }
};

// The window record: the skeleton's base, then the plug-in behind it.
struct AirscanRecord {
  plugbase::PlugRecord base;
  Plugin* plugin;
};
Plugin* PluginOf(HWND w);
HINSTANCE Module();

// The panel (panel.cpp).
void RespAnalyLayout(Plugin& p, int width, int height);
void RespAnalyUpdateButtons(Plugin& p);
void RespAnalyUpdateScroll(Plugin& p);
void RespAnalyScrollTo(Plugin& p, int position);
void RespAnalyRecalcReport(Plugin& p);
void RespCalResultDialog(Plugin& p);  // command 1180
void RespAnalyRefresh(Plugin& p, int kind);  // OPTM_REFRESH
void RefreshTargets(Plugin& p, int targets);
void OnChildNotify(Plugin& p, int id, int code, HWND sender);
void CreateChildren(Plugin& p);
void RefreshChannelPanel(Plugin& p);
// The trend window of command 1114, when it is not open.
void RespAnalyOpenTrendWindow(Plugin& p);
// The body positions of the respiratory events from the run's per-second records, while they
// are there and the position role has a channel.
void RespAnalyPositionsFromRecords(Plugin& p);

// Command 1115: the report figures and the report preview (reportwin.cpp); keepPage when the
// preview asked for another page.
void RespAnalyReport(Plugin& p, bool keepPage);

// The module's one record behind its open and save dialogs (eventpanel.cpp).
plat::FileDialogRecord& ModuleDialogRecord();

// Results and coupling (results.cpp).
uint16_t RespAnalyOpenResultFiles(Plugin& p, int selector, int scoreSet, const char* path);
// The status line's text for a result file refused as damaged (the file's name in it).
void DamagedResultStatus(RespAnalyInfo& r, const char* file);
void RespAnalyCopyScoreFiles(Plugin& p, int scoreSet, const char* path);
// Command 4012: the SaO2 analysis text of the current set into the CSV file the user chooses.
// 1 written; 0 cancelled or the file could not be written; -1 no result data, no trend traces
// or no SaO2 trace with a window; -2 BREATHKIT made no text. A refused export asks for no file.
int RespReportSaveSaO2Text(Plugin& p, HWND owner);
// Why the SaO2 analysis export is refused now (the string id of the reason: IDS_SAO2NORESULT or
// IDS_SAO2NOTRACE), 0 when it is not; the traces it takes go to *sao2 and *hr (-1 for none).
int SaO2ExportRefusal(const RespAnalyInfo& r, int* sao2, int* hr);
void RespAnalyPushConditions(Plugin& p, bool partial);
void RespAnalyConfigWaveView(Plugin& p);
void RespAnalyConfigValueColumns(Plugin& p);
int RespAnalyScoreFileExists(const Plugin& p, int scoreSet);
int RespAnalySleepReportTitle(Plugin& p);
void RefreshScoreSetFlags(Plugin& p);

}  // namespace airscan_plug
