// Cut-out export: a time range of the open recording, with the display channels marked for it,
// written as a new native recording (one section, one-second frames) through SIGSTORE.
// Portable: the plug-ins and the windows are reached through small ports.
#pragma once
#include <cstdint>

#include "app/somnara/export/textexport.h"
#include "app/somnara/recording/view.h"
#include "recordhub.h"
#include "sigstore.h"

namespace somnara {

struct CutOutState {
  void* setupDialog;
  int16_t filtered = 0;
  int32_t startPoint = 0, endPoint = 0;
  GridState grid{};
  int32_t frameLength = 1, framesWritten = 0, currentSecond = 0, totalLength = 0, channels = 0;
  HBIOFILE file = nullptr;
};

// The plug-ins' side of a cut-out.
class CutOutPlugins {
 public:
  virtual ~CutOutPlugins() = default;
  virtual void Started(const char* path, int32_t startSecond, int32_t endSecond) = 0;
  virtual void Done() = 0;
};

// The cut-out flag preset of a display channel of this signal type.
int16_t CutOutPreset(int32_t type);

// The start date of a cut-out: the recording's date moved on by one day when the recording's start
// time of day plus the offset reaches midnight (one day at most).
void CutOutDate(int32_t year, int32_t month, int32_t day, int32_t startOfDay, int32_t offsetSeconds, int32_t* outYear,
                int32_t* outMonth, int32_t* outDay);

// The time constant in milliseconds of a low cut in thousandths of a hertz (0 for 0).
int32_t LowCutTimeConstant(int32_t lowCut);

// A point on the monitor's time cursor snapped to its whole second within the page: page start p,
// cursor c samples into the page, base rate R; -1 when the cursor is 0, p is negative or the point
// lies outside the recording (total base-rate samples).
int32_t CursorPoint(int32_t pageStart, int32_t cursor, int32_t rate, int64_t totalSamples, bool wholeSecond);

// The four steps of a run. WaveOutWriteFile creates the file at `filePath` (the run's temporary).
int32_t WaveOutWriteFile(HRECORDHUB hub, const RecordingView& view, CutOutState& s, const char* filePath);
int32_t WaveOutWritePage(HRECORDHUB hub, const RecordingView& view, CutOutState& s, int32_t pageSeconds,
                         int32_t endSecond);
// 1 the section was ended and the file closed, 0 no file was open or the end did not reach it.
int32_t WaveOutCloseFile(CutOutState& s);

// The whole run into `path` (written to a temporary beside it and put in place when complete):
// 1 the file was made over the whole range, 0 otherwise (also when the path is the open recording).
int32_t WaveOutRun(HRECORDHUB hub, const RecordingView& view, CutOutState& s, const char* path, ExportUi& ui,
                   CutOutPlugins& plugins);

}  // namespace somnara
