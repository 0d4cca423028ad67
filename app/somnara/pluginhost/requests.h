// The viewer's answers to plug-in requests that reach past the slot table: the recording's
// tables and values, page moves, manual events, filters, the monitor's panels and the host
// switches. The answers are portable: what they read and change in the recording, the monitor
// and the main window goes through RequestViewer, which the cross build gives over RECORDHUB
// and the windows, and the native tests with a recorder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/somnara/pluginhost/pluginhost.h"

namespace somnara {

constexpr int kRequestTextSize = 128;  // RECORDHUB's text buffers

class RequestViewer {
 public:
  virtual ~RequestViewer() = default;
  // The viewer's RECORDHUB instance.
  virtual uintptr_t Hub() = 0;
  virtual int32_t Info(int item, int index) = 0;
  virtual void SetInfo(int item, int index, int32_t value) = 0;
  virtual int32_t ChInfo(int item, int channel) = 0;
  virtual void SetChInfo(int item, int channel, int32_t value) = 0;
  // A channel text (item 1 label, 2 unit) into a buffer of kRequestTextSize.
  virtual void ChText(int item, int channel, char* buffer) = 0;
  virtual uintptr_t EventLog() = 0;
  virtual bool EventInfo(int index, int32_t* code, char* name) = 0;
  virtual bool PageControl(int code) = 0;  // true when RECORDHUB moved or reloaded the page
  virtual bool JumpTime(int32_t seconds) = 0;
  virtual void RebuildPageBuffers() = 0;   // the wave buffers of the section, read flag 1
  virtual void AddManualEvent(int32_t code, int32_t point) = 0;
  virtual int32_t FindManualEvent(int32_t point, int32_t tolerance) = 0;
  virtual void DeleteManualEvent(int32_t index) = 0;
  // The monitor window and what is sent to it.
  virtual uintptr_t MonitorWindow() = 0;
  virtual intptr_t Monitor(uint32_t msg, uintptr_t wp, intptr_t lp) = 0;
  // The main window.
  virtual void PostCommand(int id) = 0;    // WM_COMMAND id, lParam 0
  virtual void PostClose() = 0;
  virtual int32_t FeedPage() = 0;          // the page start second fed, negative when none
  virtual void StartPageTimer() = 0;       // timer 802
  virtual void SetEpochRange(int32_t last) = 0;
  virtual void RefreshBars() = 0;          // the control bar and the position display
  virtual void ShowStatus(bool error, const char* text) = 0;
  virtual void TellLinked(int32_t seconds) = 0;
  virtual void SetImageDelete() = 0;       // ARCHIVIST DBI_IMAGEDELETE 1 when it exists
};

struct RequestLevels {  // the position channel's level table
  int16_t count;
  int32_t centre[8], width[8];
  char label[8][32];
};

using RequestPatientText = PluginPatientText;

// The viewer's copies that the answers read and change.
struct RequestState {
  int32_t pageSeconds, epochSeconds, mag1, mag2, crtHeight, calSize, notchFrequency, fontSize;
  int32_t startClock[6];
  int32_t readOnly, privateMask, language, timeMode, viewerType, layout, height, weight, age[2];
  int32_t maxChannels, epochOffset, annotationWord;
  const char* recordPath;
  const RequestPatientText* patientTexts;  // ids 11, 13, 14, 21, 23, 22, 24, 25, 104-107, 201, 301-305
  size_t patientTextCount;
  int32_t levelChannel;          // display index of the position channel, -1 none
  const RequestLevels* levels;
  int16_t typeWords[5];          // signal types 4-8
  int16_t autoBase[32];          // 0 OFF, 1 AUTO, 2 MANUAL per signal type
  uintptr_t handles[4];          // kinds 1-3 (0 unused)
  uintptr_t eventList;
  bool gestures, video;
};

// The longest page or epoch a plug-in may ask for, in seconds.
constexpr int32_t kRequestMaxPageSeconds = 600;

// Answers one request that the slot table left (PluginOnRequest's *handled false); the
// requester has been checked. Answers false for a code without an answer.
bool AnswerRequest(PluginHost* host, RequestViewer* viewer, RequestState* state, PluginWindow requester, int code);

// A request as it reaches the main window: the requester checked, the slot table's own
// answers, then the viewer's. Answers false for a refused requester or a code without answer.
bool PluginAnswer(PluginHost* host, RequestViewer* viewer, RequestState* state, int controlId, int code,
                  PluginWindow requester);

}  // namespace somnara
