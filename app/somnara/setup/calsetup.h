// The calibration setup's rules: which measurement buttons a table selection allows, the
// measurement period list, and the measurements themselves (the calibration rows handed to the
// monitor, the monitor's measurement, the results taken back into the rows). Portable.
#pragma once
#include <cstdint>

#include "app/somnara/recording/view.h"
#include "recordhub.h"

namespace somnara {

enum class CalKind : uint8_t { PeakToPeak, Level1, Level2, Offset };

// Columns of the calibration table.
constexpr int32_t kCalColumnVu = 7, kCalColumnOffsetAd = 9;
constexpr int kCalPeriodEntries = 20;  // 100 .. 2000 ms in steps of 100

struct CalButtons {
  bool peakToPeak, level1, level2, offset, updateFile;
};
CalButtons CalButtonsFor(int32_t column, bool readOnly);

// The period list: entry n is (n + 1) x 100 ms. A stored period off the list selects the
// nearest end, and a measurement uses that entry's period.
int CalPeriodEntry(int32_t ms);
int32_t CalPeriodOfEntry(int entry);
void CalPeriodText(int entry, char* out, int size);

// The calibration rows as the measurements read and write them (RECORDHUB's rows by
// RHCH_CALROW_* item and recording channel).
class CalRows {
 public:
  virtual ~CalRows() = default;
  virtual int32_t Get(int32_t item, int32_t channel) = 0;
  virtual void Set(int32_t item, int32_t channel, int32_t value) = 0;
};
class HubCalRows : public CalRows {
 public:
  explicit HubCalRows(HRECORDHUB hub) : hub_(hub) {}
  int32_t Get(int32_t item, int32_t channel) override { return RECORDHUBGetChInfo(hub_, item, channel); }
  void Set(int32_t item, int32_t channel, int32_t value) override { RECORDHUBSetChInfo(hub_, item, channel, value); }

 private:
  HRECORDHUB hub_;
};

// One measurement on the monitor's current page: the rows of the display channels' recording
// channels go to the monitor, the monitor measures, and the values of channels of signal type 4
// and above come back into the rows.
void CalMeasure(MonitorPort& monitor, CalRows& rows, const RecordingView& v, CalKind kind, int32_t periodMs);

}  // namespace somnara
