/*
 * Scales a hypnogram's onset and offset epochs to seconds through the virtual StageReport, so
 * SLEEPCHART and a scripted hypnogram share the arithmetic; SleepchartPort forwards each query
 * with its stored handle.
 */
#include "hypport.h"

#include "sleepchart.h"

namespace breathkit {
namespace {
int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}
}  // namespace

SleepWindow HypnogramPort::Window(int32_t epochSeconds) const {
  // Widened to 64 bits so the products cannot overflow before Saturate clamps them: 2147483647
  // epochs of 30 seconds give INT32_MAX.
  const int64_t onset = StageReport(1, HYPREPORT_SLEEPONSET);
  const int64_t after = StageReport(0, HYPREPORT_SLEEPOFFSET);
  return {Saturate(onset * epochSeconds), Saturate(after * epochSeconds)};
}

int32_t SleepchartPort::Info(int32_t item, int32_t index) const { return NSLEEPCHARTGetInfo(h_, item, index); }
// Unsigned, so shifting the topic bits down brings in zeros, not copies of a sign bit.
uint32_t SleepchartPort::StageInfo(int32_t epoch) const { return uint32_t(NSLEEPCHARTGetStageInfo(h_, epoch)); }
int32_t SleepchartPort::StageReport(int32_t index, int32_t item) const {
  return NSLEEPCHARTGetStageReport(h_, index, item);
}
int32_t SleepchartPort::StageClass(int32_t stage) const { return NSLEEPCHARTGetStageNREMInfo(h_, stage); }
int32_t SleepchartPort::Text(int32_t type, int32_t index, char* buffer) const {
  return NSLEEPCHARTGetTextInfo(h_, type, index, buffer);
}
int32_t SleepchartPort::PatientText(int32_t id, char* buffer) const {
  return NSLEEPCHARTGetPatientText(h_, id, buffer);
}

}  // namespace breathkit
