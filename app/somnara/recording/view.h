// The viewer's picture of the open recording: what it copies out of RECORDHUB at an opening,
// its montage patterns of display channels, and the two small ports through which the page
// build talks to the monitor and to the plug-ins. Portable: no window system here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "recordhub.h"

namespace somnara {

constexpr int kViewChannels = 128;  // display channels of one montage pattern
constexpr int kMontagePatterns = 8;
constexpr int kEventItems = 100;    // the monitor's manual-event list
constexpr int kEpochLabels = 100;   // the monitor's epoch labels of one page
constexpr int kBands = 8;           // position bands of one channel
constexpr int kPatientText = 256;
constexpr int kTypeWords = 32;      // per-signal-type display words (plug-in requests)

// One display channel as the viewer keeps it (the fields in their record order).
struct ViewChannel {
  int32_t shown, type, rate, calEU, calVU, euOffset, vuOffset, sensitivity;
  int32_t recLowCut, recHighCut, dispLowCut, dispHighCut, colour;
  int16_t cutOut, bandCount;
  int32_t bandCentre[kBands], bandWidth[kBands];
  char bandLabel[kBands][32];
  char label[32];
  char unit[16];
};

struct Subject {
  char id[kPatientText], name1[kPatientText], name2[kPatientText], sex[kPatientText], age[kPatientText];
  char birth[kPatientText], height[kPatientText], weight[kPatientText], department[kPatientText];
  char reqDoctor[kPatientText], technician[kPatientText], readerDoctor[kPatientText], medication[kPatientText];
  char comment[5][kPatientText];
  int32_t ageYears, ageMonths, birthYear, birthMonth, birthDay;
  int32_t height10, weight1000;  // height x 10, weight x 1000, truncated toward zero
};

struct RecordingView {
  char path[RECORDHUB_PATH_SIZE];
  char baseName[RECORDHUB_PATH_SIZE];
  int16_t readerKind, showTc, section, eventChannels, readOnly, channels, displayChannels;
  int32_t epochs, pageSeconds, baseRate, totalSeconds, mainsFrequency;
  int16_t start[6];
  int16_t openMode;  // 0 none, 1 read/write, 2 read only
  int16_t eventFileState;
  void* eventList;
  int32_t positionChannel;
  Subject subject;
  int16_t selPattern;
  ViewChannel patterns[kMontagePatterns][kViewChannels];
  int32_t pageStart;     // samples, set by the page build
  int32_t cursorPos;     // samples into the page
  int32_t cursorMode;
  int32_t typeWord[kTypeWords];
  int32_t showSelection;
  bool pendingPageCommand, pendingMedia;

  ViewChannel* Pattern() { return patterns[selPattern >= 0 && selPattern < kMontagePatterns ? selPattern : 0]; }
  const ViewChannel* Pattern() const {
    return patterns[selPattern >= 0 && selPattern < kMontagePatterns ? selPattern : 0];
  }
  // Display channel i is RECORDHUB channel i + the leading event channels.
  int32_t HubChannel(int32_t display) const { return display + eventChannels; }
  bool ValidDisplay(int32_t display) const {
    return display >= 0 && display < displayChannels && display < kViewChannels;
  }
};

// The monitor window as the page build sees it: one synchronous message at a time.
class MonitorPort {
 public:
  virtual ~MonitorPort() = default;
  virtual int64_t Send(uint32_t msg, uint64_t wp, int64_t lp) = 0;
  int64_t Set(int property, int index, int64_t value) {
    return Send(kSetProperty, static_cast<uint32_t>((property & 0xFFFF) | ((index & 0xFFFF) << 16)), value);
  }
  int64_t Get(int property, int index = 0) {
    return Send(kGetProperty, static_cast<uint32_t>((property & 0xFFFF) | ((index & 0xFFFF) << 16)), 0);
  }
  static constexpr uint32_t kSetProperty = 1126, kGetProperty = 1127;
};

// The plug-in side of a page build (the page feed, the epoch-label query, the position show).
class FeedPort {
 public:
  virtual ~FeedPort() = default;
  // The label of an epoch from the first plug-in that answers; false (label empty) when none does.
  virtual bool QueryEpochLabel(int32_t epoch, char* label, size_t size) = 0;
  virtual void PageWave(int32_t display, int32_t rate, const int16_t* samples, int32_t count, int32_t pageSeconds) = 0;
  virtual void PageMarks(int32_t rate, const int16_t* samples, int32_t count) = 0;
  virtual void PageDone(int32_t pageStart) = 0;
  virtual void PositionShow() = 0;
};

}  // namespace somnara
