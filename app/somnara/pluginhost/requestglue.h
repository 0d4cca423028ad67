// The main window's side of the plug-in requests: RequestViewer over the main record's
// RECORDHUB instance, its monitor and its timers.
#pragma once
#include <windows.h>

#include "app/somnara/pluginhost/requests.h"
#include "app/somnara/recording/view.h"
#include "archivist.h"
#include "recordhub.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

struct PlateRecord;

constexpr int kEpochScrollBar = IDC_SCROLL;

// The subject's texts by their text ids, in the order the plug-ins take them (answers to their
// requests and the broadcast after the subject data were saved).
constexpr size_t kPatientTextCount = 18;
void SubjectPatientTexts(const Subject& j, PluginPatientText (&out)[kPatientTextCount]);

// The recording, the monitor (child 1022 of the main window) and the main window itself.
class HubViewer : public RequestViewer {
 public:
  // With the main record, the page feed and the position display are the viewer's own.
  HubViewer(HWND main, HRECORDHUB hub, HDBASEINFO db, UINT pageRequestTime, PlateRecord* rec = nullptr)
      : main_(main), hub_(hub), db_(db), pageRequestTime_(pageRequestTime), rec_(rec) {}
  uintptr_t Hub() override;
  int32_t Info(int item, int index) override;
  void SetInfo(int item, int index, int32_t value) override;
  int32_t ChInfo(int item, int channel) override;
  void SetChInfo(int item, int channel, int32_t value) override;
  void ChText(int item, int channel, char* buffer) override;
  uintptr_t EventLog() override;
  bool EventInfo(int index, int32_t* code, char* name) override;
  bool PageControl(int code) override;
  bool JumpTime(int32_t seconds) override;
  void RebuildPageBuffers() override;
  void AddManualEvent(int32_t code, int32_t point) override;
  int32_t FindManualEvent(int32_t point, int32_t tolerance) override;
  void DeleteManualEvent(int32_t index) override;
  uintptr_t MonitorWindow() override;
  intptr_t Monitor(uint32_t msg, uintptr_t wp, intptr_t lp) override;
  void PostCommand(int id) override;
  void PostClose() override;
  int32_t FeedPage() override;
  void StartPageTimer() override;
  void SetEpochRange(int32_t last) override;
  void RefreshBars() override;
  void ShowStatus(bool error, const char* text) override;
  void TellLinked(int32_t seconds) override;
  void SetImageDelete() override;

 private:
  HWND MonitorHandle();
  HWND main_;
  HRECORDHUB hub_;
  HDBASEINFO db_;
  UINT pageRequestTime_;
  PlateRecord* rec_;
};

// A WM_COMMAND from a plug-in slot's control id, its request code and the requesting window.
void PlateOnPluginRequest(HWND w, PlateRecord* rec, int controlId, int code, HWND requester);

}  // namespace somnara
