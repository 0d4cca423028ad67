// What the trend reductions share: the slot of a call, its point position and room, the
// calibration of a source, and the heart-rate detector of a record.
#pragma once
#include <cstdint>
#include <string>

#include "breathkit.h"

namespace breathkit {

// The slot of a call (0-18), nullptr outside.
RespTrendSlot* TrendSlotOf(RESPINFO& r, int32_t slot);

// Points in use raised to the point of the start second (never lowered), within the room.
void RaisePointsToStart(RespTrendSlot& s, int32_t startSecond, int32_t room);
// The points a slot's block can take: its capacity, and no more than the block holds of
// points of pointBytes after extraBytes.
int32_t PointRoom(const RespTrendSlot& s, int32_t pointBytes, int32_t extraBytes);

// The common start of a page call: the record locked, the start second stored, the slot's data
// block locked and its points raised to the start's point. False (the call answers 0) for a
// NULL or dead handle, a slot outside 0-18, a negative start, a slot not used or without its
// main channel, or a block that is missing or cannot be locked.
class TrendPage {
 public:
  TrendPage(HRESPINFO h, int32_t slot, int32_t startSecond);
  ~TrendPage();
  TrendPage(const TrendPage&) = delete;
  TrendPage& operator=(const TrendPage&) = delete;
  explicit operator bool() const { return block != nullptr; }

  RESPINFO* record = nullptr;
  RespTrendSlot* slot = nullptr;
  void* block = nullptr;
  int32_t room = 0;  // the points the block takes
};

// A physical value of a source as its digital value, (value - physMin) x digSpan / physSpan +
// digMin in 64 bits; ok is false for a physical span of 0.
int64_t ToDigital(const RespTrendSource& c, int64_t physical, bool* ok);
// int16 by saturation.
int16_t Saturate16(int64_t v);
int16_t Saturate16(double v);

// ---- the heart-rate detector (hrtrend.cpp) ----
struct HeartRateDetector {
  bool on = false;  // off until initialised with a rate above 0
  int32_t rate = 0, blockLength = 0;
  int32_t blockCount = 0;
  int64_t blockSum = 0;
  int32_t blockMin = 0, blockMax = 0;
  int32_t ring[20][4] = {};  // peak-to-peak, mean, minimum, maximum
  int32_t ringSize = 3, ringPos = 0, ringFilled = 0;
  int32_t threshold = -100, baseline = 0;
  int32_t shortest = 0, longest = 0;
  int32_t state = 0;
  int64_t clock = 0, peakTime = 0, riseTime = 0, lastBeat = 0;
  int32_t peakValue = 0;
  int32_t heartRate = 0;  // beats per minute x 100
};
// The record's detector, made on first use and dropped with the record.
HeartRateDetector& DetectorOf(const RESPINFO& r);
void ForgetDetector(const RESPINFO& r);
// The block statistics and the beat detector over the samples of one HR point; waveRate is
// the slot's source 0 rate.
void RunHeartRate(HeartRateDetector& d, const int16_t* samples, int32_t count, int32_t waveRate);

// One Resp Correlate point of n samples of each partner, scaled by k1 and k2: the mean
// amplitudes and the mean sum of the raw samples, the regression b of y on x and the correlation r.
struct Effort {
  double a1 = 0, a2 = 0, sum = 0, b = 0, r = 0;
};
Effort Compare(const int16_t* s1, const int16_t* s2, int32_t n, double k1, double k2);

// ---- DSA points (dsatrend.cpp) ----
// The DSA points of one page from the slot's FFT object, written from points in use on.
void MakeDsaPoints(const RESPINFO& r, RespTrendSlot& s, float* points, int32_t room, const int16_t* samples,
                   int32_t count);

}  // namespace breathkit

// ---- the desaturation trend output text (sao2text.cpp) ----
namespace breathkit {
class HypnogramPort;
// The text of an SaO2 slot (0-18), with the HR slot's values when hrSlot is 0-18 and the
// stage of every row when stageColumn is not 0; empty without hypnogram epochs and sleep end.
std::string SaO2AnalysisText(RESPINFO& r, const HypnogramPort& hyp, int32_t stageColumn, int32_t separator,
                             int32_t sao2Slot, int32_t hrSlot);
}  // namespace breathkit
