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

class Hypno {
 public:
  virtual ~Hypno() = default;
  virtual int32_t GetInfo(int32_t item, int32_t index) = 0;
  virtual int32_t SetPreStageInfo(int32_t epoch, int32_t stage) = 0;
  virtual int32_t GetCmpStageInfo(int32_t epoch) = 0;
  // Agreement in 1/100 %, with the differing and compared epoch counts.
  virtual int32_t CalculateErrorScore(int32_t* differing, int32_t* compared) = 0;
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
