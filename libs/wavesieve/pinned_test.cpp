// The two-stage cascades (Rapid, and LFF in mode 2) give exactly the outputs they gave when
// this test was written, for every sample type, in place and strided, over blocks of every
// phase: a change to the block loops that moves one output by one bit shows here, while the
// scipy comparison only holds the outputs within a tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#ifndef _WIN32
#include "filter_isa.h"
#endif
#include "wavesieve.h"

namespace {

constexpr int kSamples = 3001;
// Block lengths of the calls, in turn: every phase of the three-sample rounds, single samples
// and long runs.
constexpr int kBlocks[] = {1, 2, 3, 4, 5, 7, 100, 333, 1000, 11, 512, 13};

// Full-scale noise-like samples with a slow swing, and a run at both ends of the 16-bit range
// so that the saturation of the short outputs is pinned too.
std::vector<int32_t> Input() {
  std::vector<int32_t> x(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const int32_t swing = (i / 50) % 2 ? 12000 : -12000;
    x[i] = swing + (i * 7919) % 20001 - 10000;
    if (i >= 1500 && i < 1520) x[i] = i % 2 ? 32767 : -32768;
  }
  return x;
}

uint64_t Fnv(const void* data, size_t bytes, uint64_t h = 1469598103934665603ull) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// A call over samples [at, at + n) of the whole signal.
using Call = std::function<void(FilterInfoHandle, int at, int n)>;

// Runs the call block by block over the whole input from cleared states; answers the hash
// of the output buffer as hash() reads it.
uint64_t Blocks(FilterInfoHandle h, const Call& call, const std::function<uint64_t()>& hash) {
  EXPECT_EQ(WAVESIEVEClearElement(h), 1);
  for (int at = 0, k = 0; at < kSamples; ++k) {
    const int n = std::min(kBlocks[k % std::size(kBlocks)], kSamples - at);
    call(h, at, n);
    at += n;
  }
  return hash();
}

struct Pinned {
  const char* name;
  uint64_t hash;
};

// The outputs of every call for one setting of the switch (sw) and the call family.
std::vector<uint64_t> Outputs(FilterInfoHandle h, bool rapid) {
  const std::vector<int32_t> x = Input();
  const int sw = rapid ? 1 : 2;
  std::vector<int16_t> s16(x.begin(), x.end()), o16(kSamples), io16;
  std::vector<float> f32(x.begin(), x.end()), of(kSamples);
  std::vector<int32_t> l32(x), ol(kSamples);
  std::vector<int16_t> wide(size_t(kSamples) * 3), wideOut(size_t(kSamples) * 2);
  for (int i = 0; i < kSamples; ++i) wide[size_t(i) * 3] = int16_t(x[i]);
  auto shortCall = rapid ? WAVESIEVERapidShortData : WAVESIEVELFFShortData;
  auto floatCall = rapid ? WAVESIEVERapidFloatData : WAVESIEVELFFFloatData;
  auto longCall = rapid ? WAVESIEVERapidLongData : WAVESIEVELFFLongData;
  auto longShortCall = rapid ? WAVESIEVERapidLongShortData : WAVESIEVELFFLongShortData;
  auto hash16 = [&] { return Fnv(o16.data(), o16.size() * 2); };
  std::vector<uint64_t> out;
  out.push_back(Blocks(h, [&](FilterInfoHandle h, int at, int n) {
    EXPECT_EQ(shortCall(h, sw, 0, s16.data() + at, o16.data() + at, n), 1);
  }, hash16));
  io16 = s16;
  out.push_back(Blocks(h, [&](FilterInfoHandle h, int at, int n) {
    EXPECT_EQ(shortCall(h, sw, 0, io16.data() + at, io16.data() + at, n), 1);
  }, [&] { return Fnv(io16.data(), io16.size() * 2); }));
  out.push_back(Blocks(h, [&](FilterInfoHandle h, int at, int n) {
    EXPECT_EQ(floatCall(h, sw, 0, f32.data() + at, of.data() + at, n), 1);
  }, [&] { return Fnv(of.data(), of.size() * 4); }));
  out.push_back(Blocks(h, [&](FilterInfoHandle h, int at, int n) {
    EXPECT_EQ(longCall(h, sw, 0, l32.data() + at, ol.data() + at, n, 4, 4), 1);
  }, [&] { return Fnv(ol.data(), ol.size() * 4); }));
  out.push_back(Blocks(h, [&](FilterInfoHandle h, int at, int n) {
    EXPECT_EQ(longShortCall(h, sw, 0, l32.data() + at, o16.data() + at, n, 3, 250), 1);
  }, hash16));
  if (rapid)
    out.push_back(Blocks(h, [&](FilterInfoHandle h, int at, int n) {
      EXPECT_EQ(WAVESIEVERapidShortDataEx(h, sw, 0, wide.data() + size_t(at) * 3, wideOut.data() + size_t(at) * 2, n,
                                          6, 4), 1);
    }, [&] { return Fnv(wideOut.data(), wideOut.size() * 2); }));
  return out;
}

// Both builds give these outputs on this input: their differences in the last bits of the
// sums never reach a rounded output here.
const Pinned kRapid[] = {
    {"rapid short", 0x94e19e7237ba4cc6},       {"rapid short in place", 0x94e19e7237ba4cc6},
    {"rapid float", 0xf157ec46f41f467a},       {"rapid long", 0x649f1b116242ffd2},
    {"rapid long-short", 0x68200cd300ec6cae},  {"rapid short strided", 0xfe4c613372884bce},
};
const Pinned kLff2[] = {
    {"lff two stages short", 0x517bb5f642733e45},     {"lff two stages short in place", 0x517bb5f642733e45},
    {"lff two stages float", 0x0a4f04194be939db},     {"lff two stages long", 0xff940e9f5021553e},
    {"lff two stages long-short", 0x92db6ac1644e7d76},
};

FilterInfoHandle Designed() {
  FilterInfoHandle h = WAVESIEVECreateInfo(1);
  WAVESIEVESetInfo(h, WSI_CHANNELS, 0, 1);
  WAVESIEVESetInfo(h, WSI_RATE, 0, 200);
  WAVESIEVESetInfo(h, WSI_LFF, 0, 300);     // 3 Hz, so that the two stages move the signal a lot
  WAVESIEVESetInfo(h, WSI_RAPID, 0, 2500);  // 25 Hz
  EXPECT_EQ(WAVESIEVECalculateElement(h), 1);
  return h;
}

void Check() {
  FilterInfoHandle h = Designed();
  for (bool rapid : {true, false}) {
    const std::vector<uint64_t> got = Outputs(h, rapid);
    const Pinned* pinned = rapid ? kRapid : kLff2;
    ASSERT_EQ(got.size(), rapid ? std::size(kRapid) : std::size(kLff2));
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], pinned[i].hash) << pinned[i].name << std::hex << " 0x" << got[i];
  }
  WAVESIEVEDeleteInfo(h);
}

// Natively both builds, where the processor runs the fused one; in the library the build
// it chose.
TEST(WaveSievePinned, TwoStageCascadesKeepTheirOutputs) {
#ifndef _WIN32
  const bool fused = wavesieve::FusedKernels();
  for (bool use : {false, true}) {
    wavesieve::UseFusedKernels(use);
    if (wavesieve::FusedKernels() != use) continue;
    SCOPED_TRACE(use ? "fused build" : "base build");
    Check();
  }
  wavesieve::UseFusedKernels(fused);
#else
  Check();
#endif
}

}  // namespace
