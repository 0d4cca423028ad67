// What the library reads of the recording's hypnogram, behind a small interface so that the
// portable core can be tested with a scripted hypnogram. SleepchartPort reads SLEEPCHART.
#pragma once
#include <cstdint>

#include "breathkit.h"
#include "record.h"

namespace breathkit {

// The sleep period as seconds from the score start: onset included, end excluded.
struct SleepWindow {
  int32_t onsetSecond;
  int32_t endSecond;
};

class HypnogramPort {
 public:
  virtual ~HypnogramPort() = default;
  // A HYPINFO item (16-bit items zero-extended), 0 for items not served.
  virtual int32_t Info(int32_t item, int32_t index) const = 0;
  // Stage index in the low 16 bits, topic bits in the high 16 bits; 0 past the scored epochs.
  virtual uint32_t StageInfo(int32_t epoch) const = 0;
  // A sleep-report value (index before item, as SLEEPCHART takes them).
  virtual int32_t StageReport(int32_t index, int32_t item) const = 0;
  // 0 not sleep, 1 NREM, 2 REM for a stage index 0-9.
  virtual int32_t StageClass(int32_t stage) const = 0;
  // A text of the hypnogram (stage labels) and a patient text; the buffer is emptied first.
  virtual int32_t Text(int32_t type, int32_t index, char* buffer) const = 0;
  virtual int32_t PatientText(int32_t id, char* buffer) const = 0;

  // The sleep window of the hypnogram at epochSeconds a epoch. The hypnogram answers the
  // sleep offset as the first epoch after the sleep period, so that epoch's first second is
  // where the window ends. Products beyond 32 bits saturate.
  SleepWindow Window(int32_t epochSeconds) const;
};

// The port over SLEEPCHART's exports; a NULL or dead handle answers 0 everywhere.
class SleepchartPort final : public HypnogramPort {
 public:
  explicit SleepchartPort(HHYPINFO hypnogram) : h_(hypnogram) {}
  int32_t Info(int32_t item, int32_t index) const override;
  uint32_t StageInfo(int32_t epoch) const override;
  int32_t StageReport(int32_t index, int32_t item) const override;
  int32_t StageClass(int32_t stage) const override;
  int32_t Text(int32_t type, int32_t index, char* buffer) const override;
  int32_t PatientText(int32_t id, char* buffer) const override;

 private:
  HHYPINFO h_;
};

// ---- what the record takes from a hypnogram (timeconv.cpp, settings.cpp) ----
// Stores the sleep window as the onset second and the sleep-end second.
void TakeSleepWindow(RESPINFO& r, const HypnogramPort& hyp);
// The stage class table from the hypnogram's classes (entry 0 always 0).
void TakeStageClasses(RESPINFO& r, const HypnogramPort& hyp);

// An export that runs `Run` over a live record and the recording's hypnogram; 0 for a handle
// that is not live.
template <int32_t (*Run)(RESPINFO& r, const HypnogramPort& hyp)>
int32_t OverHypnogram(HRESPINFO h, HHYPINFO hypnogram) {
  RESPINFO* r = Lock(h);
  return r ? Run(*r, SleepchartPort(hypnogram)) : 0;
}

}  // namespace breathkit
