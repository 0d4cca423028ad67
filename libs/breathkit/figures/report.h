// The report figures on the hypnogram port, so that tests drive them with a scripted hypnogram.
// Each computation reads the record's lists and trend slots and writes RespReportResults (and
// the record's report time bases, onset and end seconds); none detects an event.
#pragma once
#include <cstdint>

#include "libs/breathkit/record/hypport.h"

namespace breathkit {

// The respiratory figures by body position and for the whole night, the report time bases,
// the event stage marks, the arousal and Cheyne-Stokes figures and the SaO2, HR and CPAP trend
// slot figures. Every figure it owns is cleared first.
int32_t RespReport(RESPINFO& r, const HypnogramPort& hyp);
// The limb movement figures with the interval histogram bounds of the caller.
int32_t PlmReport(RESPINFO& r, const HypnogramPort& hyp, int32_t lowBound, int32_t highBound);
// The desaturation figures and the heart-rate response around each desaturation.
int32_t SaO2Report(RESPINFO& r, const HypnogramPort& hyp);
// The EMG inhibition figures.
int32_t EmgReport(RESPINFO& r, const HypnogramPort& hyp);

}  // namespace breathkit
