// The analysis run: the set-up before the first page (filters, FFT records, the per-second and
// per-200-ms blocks, the heart-rate trends of the scoring record), the reduction of every fed
// channel page into those records, and the per-second EEG candidate flags after each page.
#pragma once
#include <cstdint>

#include "libs/airscan_engine/records.h"

namespace airscan {

class Engine {
 public:
  Engine(RespEngineState& s, const EnginePorts& ports) : s_(s), ports_(ports) {}

  // Before a run (and after the automatic channel search), with the roles matched.
  void setup();
  // The role page buffers of the run.
  void rolePages();
  // Everything the set-up and the run made; the scoring record's second count back to 0.
  void release();
  // One OPTM_PAGEWAVE: the low 16 bits of the word name the display channel; count samples.
  void feed(int32_t channelWord, const int16_t* samples, int32_t count);
  // OPTM_PAGEDONE: the flags of the page's seconds, then the cursor moves on by a page.
  void pageDone();
  // The flags of every record, with the alpha share of re-analysis.
  void secondFlagsAll();
  // The end of the page run (also when the user stops it): the maxima smoothed, then the
  // respiratory and arousal, limb-movement and desaturation detections with the scoring
  // record's rebuilds. Nothing is detected when no page was fed.
  void runEnd();
  // The detections again over the records kept from the last run; the caller has cleared the
  // enabled event families in the scoring record.
  void reanalyse();

  // The seconds the blocks are made for: the recording's length (TotalPoints / SampleRate,
  // rounded up) or the scored epochs, whichever is longer, plus one.
  static int32_t SecondsFor(const RespEngineState& s);

 private:
  // The trend reductions of the traces that read this channel (the page's first step), and of
  // the Resp Correlate traces once every channel of the page came.
  void TrendPage(int32_t channel, const int16_t* samples, int32_t count);
  void TrendPageDone();
  void ReleaseSpectra();
  void ConfigureFilters();
  void ResetHeartRate();
  void Breath(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void EEG(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void Spectra(int32_t which, const RespAnalyChannel& c, int16_t* page, int32_t count, int32_t limitAD);
  void EMG(const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void SaO2(const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void Position(const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void ECG(const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void LegSlices(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  // Without kept slices: the page's slices (from slice 5 x SecondCursor) into the leg detection,
  // then the page's block emptied for the next.
  void LegPageDone();
  void Flags(int32_t first, int32_t count, int32_t alphaPercent);
  void SmoothBreath();
  void DetectResp();
  void DetectPLM();
  void DetectSaO2();
  // The recording's whole seconds (TotalPoints / SampleRate), 0 without a base rate.
  int32_t TotalSeconds() const;
  // Record n of the block, or null beyond it.
  RespSecondRecord* Record(int64_t n);

  RespEngineState& s_;
  EnginePorts ports_;
};

// The heart-rate detector, one second of filtered ECG samples per call.
void HRReset(HRDetector& d, const HrInfo& hr, int32_t rate, int32_t& heartRate);
void HRLevelEstimator(HRDetector& d, const HrInfo& hr, const int16_t* x, int32_t n);
void HRBeatDetector(HRDetector& d, int32_t rate, const int16_t* x, int32_t n, int32_t& heartRate);
// True when a new rate (0.01 beats per minute) is taken beside the current one.
bool HRAccepts(int32_t current, int32_t rate);
// LevelTableN as the ring holds it: 1..20.
int32_t HRRingSlots(const HrInfo& hr);

}  // namespace airscan
