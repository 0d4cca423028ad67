// The plug-in window's side of the report: command 1115 from the Report button or from the
// preview's page list, and the CSV command's status line.
#include <windows.h>

#include "plugin.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/report/reportprint.h"
#include "plugins/plugbase/plugskeleton.h"
#include "platform/mbcs.h"

namespace airscan_plug {

namespace {

void ReportHelp(HWND dialog, const ReportSource& s) {
  if (s.info->helpFilePath[0]) WinHelpA(dialog, s.info->helpFilePath, HELP_CONTEXT, kHelpPreview);
}

void ReportStatus(const ReportSource& s, const char*, bool error) {
  plugbase::NotifyHostSendW12(s.window, error ? OPTN_STATUSERROR : OPTN_STATUSTEXT);
}

}  // namespace

void RespAnalyReport(Plugin& p, bool keepPage) {
  RespAnalyInfo& r = p.info;
  if (!p.Resp() || !p.Hypno() || r.engine.runMode != airscan::RUN_IDLE) return;
  // The pages draw their graphs with the trend window's traces: it is opened first.
  if (!r.trendWindow && r.recordState > 0) {
    RespAnalyOpenTrendWindow(p);
    RespAnalyUpdateButtons(p);
  }
  RespAnalyRecalcReport(p);
  const ReportSource source{&r, p.w, Module(), nullptr, ReportHelp, ReportStatus};
  RespReportCommand(source, !keepPage);
  RespAnalyUpdateButtons(p);
}

}  // namespace airscan_plug
