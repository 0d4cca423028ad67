// Closing the recording, in one place: the setup windows that borrow it go first, the plug-ins
// are told, then RECORDHUB's file is closed and the viewer forgets what it copied; after the
// close command the monitor, the panels and the header show that nothing is open.
#include <windows.h>

#include <initializer_list>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/channels.h"
#include "app/somnara/recording/opening.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

int32_t ViewCloseRecord(HWND w, PlateRecord* rec) {
  for (HWND* tool : {&rec->calSetup, &rec->posSetup}) {
    if (*tool && IsWindow(*tool)) SendMessageA(*tool, WM_CLOSE, 0, 0);
    *tool = nullptr;
  }
  RecordingView& v = rec->view;
  if (!v.openMode) return 0;
  PageStopTimers(w, rec);
  rec->videoFlag = false;
  PluginBroadcastCloseRecord(w);
  RECORDHUBClosePSGFile(rec->hub);
  ForgetRecording(v);
  rec->openMode = 0;
  FileListShowRecording(rec, " ");
  WindowMonitor m(w);
  rec->s.showFixScale = static_cast<int16_t>(m.Get(BWP_SHOWFIXSCALE));
  rec->s.fixScaleTime = static_cast<int32_t>(m.Get(BWP_FIXSCALETIME));
  rec->s.fixScaleAmp = static_cast<int32_t>(m.Get(BWP_FIXSCALEAMP));
  return 1;
}

void ViewCloseAndClear(HWND w, PlateRecord* rec) {
  if (ViewCloseRecord(w, rec) != 1) return;
  HWND monitor = GetDlgItem(w, kMonitorId);
  SendMessageA(monitor, BWM_SETPROPERTY, MAKEWPARAM(kBwpP51, 0), 0);
  SendMessageA(monitor, BWM_CLEARTRACES, 0, 0);
  // An empty page: no strips (and so no labels or scales), no epoch labels, no placed cursor
  // and no position line of the closed night.
  for (int property : {BWP_CHCOUNTA, BWP_CHCOUNT, BWP_POSLINE}) SendMessageA(monitor, BWM_SETPROPERTY, MAKEWPARAM(property, 0), 0);
  SendMessageA(monitor, BWM_EPOCHLABEL, 0, 0);
  SendMessageA(monitor, BWM_CLEARMARKS, 0, 0);
  SendMessageA(monitor, BWM_CLEARANNOTATIONS, 0, 0);
  const LPARAM cursorMode = SendMessageA(monitor, BWM_GETPROPERTY, MAKEWPARAM(BWP_CURSORMODE, 0), 0);
  SendMessageA(monitor, BWM_SETPROPERTY, MAKEWPARAM(BWP_CURSORMODE, 0), cursorMode);
  SendMessageA(monitor, BWM_REBUILD, 0, 0);
  // The panels on show refresh, also in the full view.
  SidePanelRefresh(w, rec, 0);
  AnalysisPanelRefresh(w, rec, 0);
  PagePositionShow(w, rec);
  for (int field : {IDC_EPOCH, IDC_PAGECLOCK}) SetWindowTextA(PageItem(w, field), "");
  PlateUpdateChannels(w, rec);
  SetWindowTextA(GetDlgItem(w, IDC_RECORDNAME), "");
  PlateShowHeader(w, rec);
  InvalidateRect(monitor, nullptr, TRUE);
}

}  // namespace somnara
