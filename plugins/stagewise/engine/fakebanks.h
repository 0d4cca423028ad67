// Fakes of the analysis libraries for the tests: a filter bank that records every setting and
// passes samples through unchanged, an FFT that records its calls, and a hypnogram in memory.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "libs/wavesieve/bank_fake.h"
#include "platform/spectraplot/objectcalls_fake.h"
#include "plugins/stagewise/engine/banks.h"

namespace stagewise_test {

using SpyFilterBank = wavesieve_test::SpyFilterBank;

// Objects numbered by their order, bin width 0 (no spectrum) unless set.
class LoggedSpectrum : public spectraplot_test::LoggedObjectCalls<stagewise::Spectrum> {
 public:
  LoggedSpectrum() : LoggedObjectCalls(0, 0.0f) {}
  std::vector<int32_t> blocks;
  float power = 0;  // answered for every band

  // The handle is ignored: all objects share one block list, and clearing one clears it for all.
  void Clear(stagewise::SpectrumHandle) override { blocks.clear(); }
  void AddBlock(stagewise::SpectrumHandle, const int16_t*, int32_t n) override { blocks.push_back(n); }
  float BandPower(stagewise::SpectrumHandle, int32_t first, int32_t last) override {
    // Both ends count: power 2 over 3 to 5 gives 6, and a reversed range gives 0.
    return last >= first ? power * static_cast<float>(last - first + 1) : 0;
  }
  float EdgeFrequency(stagewise::SpectrumHandle, int32_t, int32_t, int32_t) override { return 12.5f; }
  float MeanFrequency(stagewise::SpectrumHandle, int32_t, int32_t) override { return 8.0f; }
  void Fit(stagewise::SpectrumHandle, int32_t, int32_t, double out[3]) override {
    out[0] = 1.5, out[1] = 100, out[2] = 0.9;
  }
};

// Holds two lists by epoch: the tests fill stages directly, while preStages grows through
// SetPreStageInfo.
class MemoryHypno : public stagewise::Hypno {
 public:
  int32_t userInfo = 0;
  int32_t userData[8] = {};
  int32_t epochTime = 30;
  std::vector<int32_t> stages, preStages;

  int32_t GetInfo(int32_t item, int32_t index) override {
    if (item == stagewise::HYPNO_USERINFO) return userInfo;
    if (item == stagewise::HYPNO_USERDATA) return index >= 0 && index < 8 ? userData[index] : 0;
    if (item == stagewise::HYPNO_EPOCHTIME) return epochTime;
    if (item == stagewise::HYPNO_EPOCHCOUNT) return static_cast<int32_t>(stages.size());
    return 0;
  }
  int32_t SetPreStageInfo(int32_t epoch, int32_t stage) override {
    // A negative epoch appends. One past the end grows the list with zeros, so epoch 2 on an empty
    // list leaves three entries; the new length is returned.
    if (epoch < 0) epoch = static_cast<int32_t>(preStages.size());
    if (static_cast<size_t>(epoch) >= preStages.size()) preStages.resize(static_cast<size_t>(epoch) + 1);
    preStages[static_cast<size_t>(epoch)] = stage;
    return static_cast<int32_t>(preStages.size());
  }
  int32_t GetCmpStageInfo(int32_t epoch) override {
    if (epoch < 0 || static_cast<size_t>(epoch) >= preStages.size()) return 0;
    const int32_t stage = static_cast<size_t>(epoch) < stages.size() ? stages[static_cast<size_t>(epoch)] : 0;
    // The stage sits in the low 16 bits and the pre-stage above it: 2 and 3 give 196610. An epoch
    // without a stage reads as 0 there, but one without a pre-stage answers 0 as a whole.
    return stage | (preStages[static_cast<size_t>(epoch)] << 16);
  }
  int32_t CalculateErrorScore(int32_t* differing, int32_t* compared) override {
    int32_t d = 0, n = 0;
    for (size_t e = 0; e < stages.size() && e < preStages.size(); ++e) {
      // Stage 0 is left out of the comparison, but a pre-stage of 0 against a set stage counts as
      // differing.
      if (!stages[e]) continue;
      ++n;
      if (stages[e] != preStages[e]) ++d;
    }
    // With fewer than two compared epochs the outputs keep the caller's values, so they need
    // setting beforehand.
    if (n < 2) return 0;
    *differing = d, *compared = n;
    // Agreement in hundredths of a percent, rounded down: one differing of four gives 7500.
    return (n - d) * 10000 / n;
  }
};

}  // namespace stagewise_test
