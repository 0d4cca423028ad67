// The three libraries the analysis leans on, each behind a small interface so that the engine
// runs without a window system: the slot filters (WAVESIEVE), the FFT objects (SPECTRAPLOT) and
// the hypnogram (SLEEPCHART). The plug-in hands the real calls (realbanks.h); tests hand fakes.
#pragma once
#include <cstdint>

#include "libs/wavesieve/bank.h"
#include "plugins/stagewise/engine/services.h"

namespace stagewise {

// The slot filters: the engines' shared interface over WAVESIEVE.
using FilterBank = wavesieve::FilterBank;
using enum wavesieve::FilterItem;

class Spectrum {
 public:
  virtual ~Spectrum() = default;
  virtual SpectrumHandle Create(int32_t order) = 0;  // none for an order outside 8..12
  virtual void Delete(SpectrumHandle spectrum) = 0;
  virtual void SetWindow(SpectrumHandle spectrum, int32_t window) = 0;
  virtual void SetMode(SpectrumHandle spectrum, int32_t mode) = 0;
  virtual void SetRate(SpectrumHandle spectrum, int32_t rate) = 0;
  virtual void Clear(SpectrumHandle spectrum) = 0;
  virtual void AddBlock(SpectrumHandle spectrum, const int16_t* samples, int32_t count) = 0;
  virtual float BinWidth(SpectrumHandle spectrum) = 0;  // Hz; 0 or less: no spectrum
  virtual float BandPower(SpectrumHandle spectrum, int32_t first, int32_t last) = 0;
  virtual float EdgeFrequency(SpectrumHandle spectrum, int32_t first, int32_t last, int32_t percent) = 0;
  virtual float MeanFrequency(SpectrumHandle spectrum, int32_t first, int32_t last) = 0;
  virtual void Fit(SpectrumHandle spectrum, int32_t first, int32_t last, double out[3]) = 0;
};

// Hypnogram items the stager reads.
enum HypnoItem : int32_t {
  HYPNO_EPOCHCOUNT = 10,
  HYPNO_EPOCHTIME = 32,
  HYPNO_USERINFO = 50,
  HYPNO_USERDATA = 51,
};

// The report's items of the stage-period figures (the rest are the library's own names).
constexpr int32_t kHypReportStageSpt = 22;  // index = stage code - 1: epochs within the sleep period
// Patient texts: the ID and the five comments 301-305.
constexpr int32_t kPatientTextId = 11;
constexpr int32_t kPatientTextComment1 = 301;
constexpr int kPatientTextBuffer = 260;

// The hypnogram the viewer lends the plug-in: the calls the analysis, the score import, the
// reports and the cut-out copy make on it. The analysis needs the first four; the others
// answer nothing (0, an empty text) unless a hypnogram gives them, so that an analysis double
// stays four calls long.
class Hypno {
 public:
  virtual ~Hypno() = default;
  virtual int32_t GetInfo(int32_t item, int32_t index) = 0;
  // Topic bits 0, the hypnogram's current epoch left where it is.
  virtual int32_t SetPreStageInfo(int32_t epoch, int32_t stage) = 0;
  virtual int32_t GetCmpStageInfo(int32_t epoch) = 0;
  // Agreement in 1/100 %, with the differing and compared epoch counts.
  virtual int32_t CalculateErrorScore(int32_t* differing, int32_t* compared) = 0;

  // The stage shown (low 16 bits) and its topic bits (high 16 bits).
  virtual uint32_t GetStageInfo(int32_t /*epoch*/) { return 0; }
  virtual int32_t SetStageReport(int32_t /*item*/, int32_t /*index*/, int32_t /*value*/) { return 0; }
  virtual int32_t GetStageReport(int32_t /*index*/, int32_t /*item*/) { return 0; }  // index before item
  // The text into buffer (kPatientTextBuffer bytes), emptied first; its length.
  virtual int32_t GetPatientText(int32_t /*id*/, char* buffer) { return buffer[0] = 0; }
  virtual int32_t GetEnableEpochCount(int32_t /*start*/, int32_t /*n*/) { return 0; }
  virtual int32_t CalculateAreaSleepReport(int32_t /*area*/, int32_t /*first*/, int32_t /*last*/) { return 0; }
  virtual int32_t GetAreaStageReport(int32_t /*item*/, int32_t /*area*/, int32_t /*stage*/) { return 0; }
  // The library's own sleep report text file; its length, 0 on failure.
  virtual int32_t SaveReportTextFile(int32_t /*language*/, int32_t /*separator*/, const char* /*path*/) { return 0; }
  // Epochs first up to (not including) end as a new hypnogram file; 1 when it was written.
  virtual int32_t CopyHypnoData(const char* /*path*/, int32_t /*first*/, int32_t /*end*/) { return 0; }
};

// Told after each analysed epoch, so that the information graphs redraw.
class EpochObserver {
 public:
  virtual ~EpochObserver() = default;
  virtual void EpochAnalysed() = 0;
};

// What one analysis pass needs beside the record.
struct AnalysisLibraries {
  FilterBank* filters;
  Spectrum* spectrum;
  Hypno* hypno;             // may be null: no hypnogram attached
  EpochObserver* observer;  // may be null
};

}  // namespace stagewise
