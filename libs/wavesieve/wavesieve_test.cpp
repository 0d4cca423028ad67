// The filter handle, its items, the design and the filter calls, through the exports (on the
// portable core natively, on WAVESIEVE.dll under Wine), and the design on an element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "design.h"
#include "element.h"
#ifndef _WIN32
#include "filter_isa.h"
#endif
#include "wavesieve.h"

namespace {

using wavesieve::FilterElement;

// A handle of `elements` elements with `channels` in use, designed.
class Handle {
 public:
  // A new handle has no channels in use (WSI_CHANNELS reads 0), so the count is set here; the
  // default -1 stands for all elements. The sections stay off until a test has made its Set calls
  // and then calls Design().
  explicit Handle(int elements = 4, int channels = -1) : h_(WAVESIEVECreateInfo(elements)) {
    if (channels < 0) channels = elements;
    WAVESIEVESetInfo(h_, WSI_CHANNELS, 0, channels);
  }
  // The handle lives exactly as long as this object, so helpers such as ConfigureAll take a Handle
  // by reference; a copy would delete the same handle a second time.
  ~Handle() { WAVESIEVEDeleteInfo(h_); }
  // Lets a Handle be passed straight to the exports. A temporary works too, as in ItemScaling,
  // because it lives until the end of the full expression.
  operator FilterInfoHandle() const { return h_; }
  // A failed ASSERT returns from Set but not from the calling test, so the test runs on with the
  // failure recorded. The item number is printed to tell which call it was.
  void Set(int item, int ch, int32_t v) { ASSERT_EQ(WAVESIEVESetInfo(h_, item, ch, v), 1) << item; }
  int32_t Get(int item, int ch = 0) const { return WAVESIEVEGetInfo(h_, item, ch); }
  void Design() { ASSERT_EQ(WAVESIEVECalculateElement(h_), 1); }

 private:
  FilterInfoHandle h_;
};

// Repeatable test signal: a sine of about 17 samples per period, pseudo-random noise from 0 to
// 3999 and a square wave that flips each 40 samples. The fixed seed gives the same samples on each
// call, so separate runs can be compared exactly.
std::vector<int16_t> Signal16(int n, int amplitude = 20000) {
  std::vector<int16_t> v(n);
  uint32_t r = 12345;
  for (int i = 0; i < n; ++i) {
    r = r * 1103515245u + 12345u;
    const double x = amplitude * 0.6 * std::sin(i * 0.37) + double(int32_t(r >> 16) % 4000);
    // The clamp must come before the cast, as converting an out-of-range double to int16_t is
    // undefined. At amplitude 20000 the peak stays below 12000 + 8000 + 4000 = 24000; at 30000 it
    // can reach 18000 + 12000 + 3999 = 33999 and is cut to 32767.
    v[i] = int16_t(std::max(-32768.0, std::min(32767.0, x + ((i / 40) % 2 ? amplitude * 0.4 : -amplitude * 0.4))));
  }
  return v;
}

// ---- handle and items ----------------------------------------------------------------------

TEST(WaveSieveHandle, CreateLimitsAndVersion) {
  EXPECT_EQ(WAVESIEVEGetVersion(), 200);
  FilterInfoHandle h = WAVESIEVECreateInfo(512);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WAVESIEVEGetInfo(h, WSI_ELEMENTS, 0), 512);
  EXPECT_EQ(WAVESIEVEGetInfo(h, WSI_CHANNELS, 0), 0);
  // Valid channels run from 0 to 511 here, and a read works for an allocated channel even though
  // none is in use yet. Index 512 is the first one outside and reads 0 instead of the default
  // rate.
  EXPECT_EQ(WAVESIEVEGetInfo(h, WSI_RATE, 511), 200);
  EXPECT_EQ(WAVESIEVEGetInfo(h, WSI_RATE, 512), 0);
  EXPECT_EQ(WAVESIEVEDeleteInfo(h), nullptr);
  EXPECT_EQ(WAVESIEVECreateInfo(513), nullptr);
  EXPECT_EQ(WAVESIEVECreateInfo(-1), nullptr);  // 65535 as a 16-bit count
  EXPECT_EQ(WAVESIEVEDeleteInfo(nullptr), nullptr);

  // Zero elements still give a live handle. A per-channel set then answers 1 although there is no
  // place to store the value, so the return value tells nothing about storage.
  FilterInfoHandle empty = WAVESIEVECreateInfo(0);
  ASSERT_NE(empty, nullptr);
  for (int item : {WSI_RATE, WSI_LFF, WSI_HFFRAW, WSI_NOTCHQ}) {
    EXPECT_EQ(WAVESIEVESetInfo(empty, item, 0, 7), 1);
    EXPECT_EQ(WAVESIEVEGetInfo(empty, item, 0), 0);
  }
  WAVESIEVEDeleteInfo(empty);
}

TEST(WaveSieveHandle, DeadHandleAnswersZero) {
  FilterInfoHandle h = WAVESIEVECreateInfo(2);
  WAVESIEVEDeleteInfo(h);
  int16_t buf[4] = {1, 2, 3, 4};
  int32_t lo = 9, hi = 9;
  // The deleted handle value is used again on purpose: the exports have to recognise it as dead
  // and answer 0, just as they do for null.
  for (FilterInfoHandle dead : {h, FilterInfoHandle(nullptr)}) {
    EXPECT_EQ(WAVESIEVESetInfo(dead, WSI_RATE, 0, 100), 0);
    EXPECT_EQ(WAVESIEVEGetInfo(dead, WSI_ELEMENTS, 0), 0);
    EXPECT_EQ(WAVESIEVECalculateElement(dead), 0);
    EXPECT_EQ(WAVESIEVEClearElement(dead), 0);
    EXPECT_EQ(WAVESIEVECalculateElementCh(dead, 0), 0);
    EXPECT_EQ(WAVESIEVEClearElementCh(dead, 0), 0);
    EXPECT_EQ(WAVESIEVEHFFShortData(dead, 1, 0, buf, buf, 4), 0);
    EXPECT_EQ(WAVESIEVERepeatElementChData(dead, 0, 5, 5), 0);
    EXPECT_EQ(WAVESIEVEGetMinMaxShortData(dead, buf, 4, &lo, &hi), 0);
  }
  // On a dead handle the result variables keep their old value. This differs from a live handle
  // with no samples, where both results are set to 0.
  EXPECT_EQ(lo, 9);
}

TEST(WaveSieveHandle, Defaults) {
  Handle h(3);
  // The plain and the raw item of a pair show one stored value in two units: hundredths of a hertz
  // and thousandths. LFF 50 and LFFRAW 500 both mean 0.5 Hz, HFF 10000 and HFFRAW 100000 both mean
  // 100 Hz.
  const std::pair<int, int32_t> defaults[] = {
      {WSI_RATE, 200},         {WSI_LFF, 50},          {WSI_LFFRAW, 500},          {WSI_HFF, 10000},
      {WSI_HFFRAW, 100000},    {WSI_RAPID, 0},         {WSI_BPFCENTER, 1000},      {WSI_BPFCENTERRAW, 10000},
      {WSI_BPFWIDTHRAW, 4000}, {WSI_NOTCHRAW, 50000},  {WSI_NOTCHQ, 188},          {WSI_EXTNOTCH, 0},
  };
  for (int ch = 0; ch < 3; ++ch)
    for (auto [item, value] : defaults) EXPECT_EQ(h.Get(item, ch), value) << item << " channel " << ch;
}

// One row per per-channel item: what a set stores, as read back raw and through the item.
struct ScalingRow {
  // The value is set through item and then read through both. In rows that set a raw item, the raw
  // column names the plain item instead, so storedRaw is there the reduced value.
  int item, raw;
  int32_t set, storedRaw, readBack;
};
// A plain set multiplies by 10 and a plain read divides by 10: 1234 is stored as 12340 and reads
// 1234 again. A raw value that is no multiple of 10 loses its last digit when read plain, as 99999
// gives 9999. The rate and the notch quality have a single unit, so both columns name the same
// item.
const ScalingRow kScaling[] = {
    {WSI_LFF, WSI_LFFRAW, 50, 500, 50},
    {WSI_HFF, WSI_HFFRAW, 3000, 30000, 3000},
    {WSI_BPFCENTER, WSI_BPFCENTERRAW, 1234, 12340, 1234},
    {WSI_BPFWIDTH, WSI_BPFWIDTHRAW, 400, 4000, 400},
    {WSI_RAPID, WSI_RAPIDRAW, 2500, 25000, 2500},
    {WSI_NOTCH, WSI_NOTCHRAW, 6000, 60000, 6000},
    {WSI_NOTCH, WSI_NOTCHRAW, -155, -1550, -155},
    {WSI_LFFRAW, WSI_LFF, 505, 50, 505},     // raw 505 reads 50 in hundredths
    {WSI_LFFRAW, WSI_LFF, -155, -15, -155},  // truncated toward zero
    {WSI_HFFRAW, WSI_HFF, 99999, 9999, 99999},
    {WSI_RATE, WSI_RATE, 128, 128, 128},
    {WSI_NOTCHQ, WSI_NOTCHQ, 250, 250, 250},
};

TEST(WaveSieveHandle, ItemScaling) {
  for (const ScalingRow& r : kScaling) {
    // A fresh handle for each row keeps the defaults in channel 0. The last check compares that
    // channel with a new one-element handle to show that a set on channel 1 did not spill over.
    Handle h(2);
    h.Set(r.item, 1, r.set);
    EXPECT_EQ(h.Get(r.raw, 1), r.storedRaw) << r.item << " " << r.set;
    EXPECT_EQ(h.Get(r.item, 1), r.readBack) << r.item << " " << r.set;
    EXPECT_EQ(h.Get(r.item, 0), WAVESIEVEGetInfo(Handle(1), r.item, 0)) << "channel 0 untouched";
  }
}

TEST(WaveSieveHandle, UnknownItemsAndChannels) {
  Handle h(2);
  for (int item : {1, 3, 28, 45, 54, 0}) {
    EXPECT_EQ(WAVESIEVESetInfo(h, item, 0, 5), 0) << item;
    // For item 1 just the refused set is checked, not what a read answers.
    if (item != 1) {
      EXPECT_EQ(h.Get(item), 0) << item;
    }
  }
  EXPECT_EQ(WAVESIEVESetInfo(h, WSI_RATE, 2, 77), 1);  // channel == elements: nothing stored
  EXPECT_EQ(h.Get(WSI_RATE, 2), 0);
  // Items and channels are taken from the low 16 bits, so 0x10001 is channel 1. A set on a channel
  // outside the elements still answers 1, so a test has to read the value back to know whether it
  // was stored.
  EXPECT_EQ(WAVESIEVESetInfo(h, WSI_RATE, 0x10001, 77), 1);  // the low half addresses channel 1
  EXPECT_EQ(h.Get(WSI_RATE, 1), 77);
  EXPECT_EQ(WAVESIEVESetInfo(h, 0x10000 + WSI_RATE, 0, 55), 1);
  EXPECT_EQ(h.Get(WSI_RATE, 0), 55);
}

TEST(WaveSieveHandle, ExtraNotchItemsNeedTheSwitch) {
  Handle h(1);
  const int items[] = {WSI_EXTNOTCHON, WSI_EXTNOTCHCOUNT, WSI_EXTNOTCHFREQ, WSI_EXTNOTCHQSTEP, 50, 51, 52, 53};
  for (int item : items) {
    // While WSI_EXTNOTCH is 0 these sets answer 1 but the value is dropped and reads give 0. The
    // switch therefore has to be set before the items it governs.
    EXPECT_EQ(WAVESIEVESetInfo(h, item, 0, 2), 1);
    EXPECT_EQ(h.Get(item), 0) << item;
  }
  // The switch keeps the low half as well: 0x10001 is stored as 1.
  h.Set(WSI_EXTNOTCH, 0, 0x10001);
  EXPECT_EQ(h.Get(WSI_EXTNOTCH), 1);
  for (int item : items) {
    h.Set(item, 0, 2);
    EXPECT_EQ(h.Get(item), 2) << item;
  }
  h.Set(WSI_EXTNOTCHON, 0, 0x1FFFF);  // 16-bit fields keep the low half, unsigned
  EXPECT_EQ(h.Get(WSI_EXTNOTCHON), 0xFFFF);
  h.Set(WSI_EXTNOTCHCOUNT, 0, 9);  // stored unchanged; the design limits it
  EXPECT_EQ(h.Get(WSI_EXTNOTCHCOUNT), 9);
}

TEST(WaveSieveHandle, ChannelCountIsLimitedToTheElements) {
  // Asking for 600 channels on 4 elements gives 4. Without that limit a call on channel 4 would
  // pass the in-use test and reach past the allocated elements.
  Handle h(4, 600);
  EXPECT_EQ(h.Get(WSI_CHANNELS), 4);
  h.Design();
  EXPECT_EQ(WAVESIEVEClearElement(h), 1);
  EXPECT_EQ(WAVESIEVECalculateElementCh(h, 3), 1);
  EXPECT_EQ(WAVESIEVECalculateElementCh(h, 4), 0);
  int16_t x[2] = {1, 2};
  EXPECT_EQ(WAVESIEVEHFFShortData(h, 1, 4, x, x, 2), 0);
  Handle full(512, 0xFFFF);
  EXPECT_EQ(full.Get(WSI_CHANNELS), 512);
  EXPECT_EQ(WAVESIEVECalculateElement(full), 1);
}

TEST(WaveSieveHandle, ChannelTestsOfDesignAndClear) {
  Handle h(4, 2);
  // Four elements are allocated but two are in use, so channels 2 and 3 are refused. 0x10000 shows
  // that these calls test the full 32-bit number: its low half is 0, a valid channel, and the item
  // and filter calls would accept it.
  for (int32_t ch : {-1, 2, 3, 0x10000}) {
    EXPECT_EQ(WAVESIEVECalculateElementCh(h, ch), 0) << ch;
    EXPECT_EQ(WAVESIEVEClearElementCh(h, ch), 0) << ch;
    EXPECT_EQ(WAVESIEVERepeatElementChData(h, ch, 1, 1), 0) << ch;
  }
  EXPECT_EQ(WAVESIEVECalculateElementCh(h, 1), 1);
  EXPECT_EQ(WAVESIEVEClearElementCh(h, 1), 1);
}

// ---- design ---------------------------------------------------------------------------------

FilterElement DesignedElement(std::function<void(wavesieve::FilterSettings&)> set = nullptr) {
  // Starts from the default settings, applies the test's changes and designs directly, without a
  // handle. The default argument makes an empty std::function, which has to be tested first
  // because calling it throws.
  FilterElement e;
  if (set) set(e.settings);
  wavesieve::DesignFilterElement(e);
  return e;
}

TEST(WaveSieveDesign, WorkedValuesAt200Hz) {
  const FilterElement e = DesignedElement();
  EXPECT_EQ(e.lff.enable, 1);
  // With W = tan(pi * 0.5 / 200) = 0.007854, a = (1 - W) / (1 + W) = 0.984414 and b = 1 / (1 + W)
  // = 0.992207.
  EXPECT_NEAR(e.lff.a, 0.984414, 1e-6);
  EXPECT_NEAR(e.lff.b, 0.992207, 1e-6);
  EXPECT_EQ(e.hff.enable, 0);  // 100 Hz is not below half the rate
  EXPECT_EQ(e.hff.frequency, 0.0);
  EXPECT_EQ(e.hff.b0, 1.0);
  EXPECT_EQ(e.notch.enable, 1);
  // The quality is stored in hundredths, so 188 means Q = 1.88. At 50 Hz and a rate of 200, W =
  // tan(pi / 4) = 1, which gives b0 = 2Q / (2Q + 1) = 3.76 / 4.76 = 0.789916 and c2 = -(2Q - 1) /
  // (2Q + 1) = -2.76 / 4.76 = -0.579832.
  EXPECT_NEAR(e.notch.b0, 0.789916, 1e-6);
  EXPECT_NEAR(e.notch.c2, -0.579832, 1e-6);
  EXPECT_NEAR(e.notch.c1, 0.0, 1e-8);
  EXPECT_EQ(e.bandPass.enable, 1);
  EXPECT_NEAR(e.bandPass.b0, 0.057776, 1e-6);
  EXPECT_NEAR(e.bandPass.c1, 1.793693, 1e-6);
  // In this section c2 = -(1 - 2 * b0): 1 - 2 * 0.057776 = 0.884448.
  EXPECT_NEAR(e.bandPass.c2, -0.884448, 1e-6);
  EXPECT_EQ(e.bandPass.b1, 0.0);
  EXPECT_EQ(e.bandPass.b2, -e.bandPass.b0);
  EXPECT_EQ(e.rapid.enable, 0);
  // The second LFF stage is a copy of the first, so both have the same coefficients.
  EXPECT_EQ(e.lff2.a, e.lff.a);
  EXPECT_EQ(e.lff2.enable, 1);

  const FilterElement h30 = DesignedElement([](auto& s) { s.hff = 30000; });
  // At 30 Hz W = tan(pi * 30 / 200) = 0.509525 and D = Q W^2 + W + Q = 1.400208 with Q = 0.707107.
  // Then b0 = Q W^2 / D = 0.183576 / 1.400208 = 0.131106. The c fields hold the feedback
  // coefficients with the sign turned, hence the minus in the next two checks.
  EXPECT_NEAR(h30.hff.b0, 0.131106, 1e-6);
  EXPECT_NEAR(-h30.hff.c1, -0.747789, 1e-6);
  EXPECT_NEAR(-h30.hff.c2, 0.272215, 1e-6);
  EXPECT_EQ(h30.hff.b1, 2 * h30.hff.b0);
  EXPECT_EQ(h30.hff.b2, h30.hff.b0);
  EXPECT_EQ(h30.hff.frequency, 30.0);
}

TEST(WaveSieveDesign, ButterworthQualityFactors) {
  EXPECT_NEAR(wavesieve::ButterworthQ(wavesieve::kHffPoleAngle), 0.70711, 1e-5);
  // 0.54120 and 1.30656 are the quality factors of the two second-order halves of a fourth-order
  // Butterworth filter, 1 / (2 cos 22.5°) and 1 / (2 cos 67.5°). Both stages are needed together
  // for the flat pass band.
  EXPECT_NEAR(wavesieve::ButterworthQ(wavesieve::kRapidPoleAngle1), 0.54120, 1e-5);
  EXPECT_NEAR(wavesieve::ButterworthQ(wavesieve::kRapidPoleAngle2), 1.30656, 1e-5);
}

TEST(WaveSieveDesign, SecondOrderSectionAtAQuarterOfTheRate) {
  for (double Q : {0.5, 0.70711, 1.3}) {
    double b0, a1, a2;
    // The rate is 400 and the cut-off 100, so W = tan(pi / 4) = 1 and the formulas shrink to terms
    // in Q. For Q = 0.5 this gives b0 = 0.25 and a2 = 0.
    wavesieve::DesignSecondOrderSection(&b0, &a1, &a2, 400.0, 100.0, Q);
    EXPECT_NEAR(b0, Q / (2 * Q + 1), 1e-9);
    EXPECT_NEAR(a1, 0.0, 1e-9);
    EXPECT_NEAR(a2, (2 * Q - 1) / (2 * Q + 1), 1e-9);  // (Q W^2 - W + Q) / D with W = 1
  }
}

// Admission: a cut-off at half the rate is off, one just below is on; the off section keeps
// the admitted frequency (0) and its off coefficients.
TEST(WaveSieveDesign, AdmissionAtHalfTheRate) {
  // Cut-offs are in thousandths of a hertz, the rate in hertz. At a rate of 201 the limit is 100.5
  // Hz: 100499 is on and 100500 off, so half the rate must not be rounded to 100. In the last row
  // -150 Hz is below half of -200, yet the section stays off, so being below the limit is not
  // enough.
  struct Row {
    int32_t rate, cutoff;
    bool on;
  } rows[] = {{200, 100000, false}, {200, 99999, true}, {201, 100499, true}, {201, 100500, false},
              {0, 500, false},      {200, 0, false},    {200, -500, false}, {-200, -150000, false}};
  for (const Row& r : rows) {
    const FilterElement e = DesignedElement([&](auto& s) {
      s.rate = r.rate, s.lff = s.hff = s.rapid = s.notch = s.bpfCenter = r.cutoff;
    });
    SCOPED_TRACE(::testing::Message() << r.rate << " " << r.cutoff);
    for (int32_t flag : {e.lff.enable, e.hff.enable, e.rapid.enable, e.notch.enable, e.bandPass.enable})
      EXPECT_EQ(flag, r.on ? 1 : 0);
    // A cut-off that is not admitted leaves frequency 0. Compare the two tests below, where the
    // frequency is admitted and another setting turns the section off, so the frequency stays.
    EXPECT_EQ(e.hff.frequency, r.on ? r.cutoff * 0.001 : 0.0);
    if (!r.on) {
      EXPECT_EQ(e.lff.a, 0.0);
      EXPECT_EQ(e.lff.b, 1.0);
      EXPECT_EQ(e.hff.b0, 1.0);
      EXPECT_EQ(e.rapid.stage[1].b0, 1.0);
    }
  }
}

TEST(WaveSieveDesign, BandPassWithoutWidthKeepsItsCentre) {
  // The centre passes admission by itself and is kept; a width of zero or less then leaves the
  // section off with the pass-through coefficient b0 = 1.
  const FilterElement e = DesignedElement([](auto& s) { s.bpfWidth = 0; });
  EXPECT_EQ(e.bandPass.enable, 0);
  EXPECT_EQ(e.bandPass.frequency, 10.0);
  EXPECT_EQ(e.bandPass.b0, 1.0);
  EXPECT_EQ(DesignedElement([](auto& s) { s.bpfWidth = -4000; }).bandPass.enable, 0);
}

TEST(WaveSieveDesign, NotchWithQualityZeroIsOff) {
  for (int32_t q : {0, -188}) {
    const FilterElement e = DesignedElement([&](auto& s) { s.notchQ = q; });
    EXPECT_EQ(e.notch.enable, 0);
    EXPECT_EQ(e.notch.frequency, 50.0);
    EXPECT_EQ(e.notch.b0, 1.0);
    EXPECT_EQ(e.notch.c1, 0.0);
  }
}

TEST(WaveSieveDesign, ExtraNotchesWithQStep) {
  const FilterElement e = DesignedElement([](auto& s) {
    // The frequency is in tenths of a hertz here, so 600 is 60 Hz, while the ordinary notch takes
    // 60000 thousandths. With the step on, extNotchQ[0] = 100 serves all notches in use: they get
    // 100, 200 and 300, which the loop compares exactly with single notches of those qualities.
    s.extNotchOn = 1, s.extNotchCount = 3, s.extNotchQStep = 1, s.extNotchFreq = 600, s.extNotchQ[0] = 100;
  });
  for (int i = 0; i < 3; ++i) {
    const FilterElement single = DesignedElement([&](auto& s) { s.notch = 60000, s.notchQ = 100 * (i + 1); });
    EXPECT_EQ(e.extNotch[i].enable, 1);
    EXPECT_EQ(e.extNotch[i].frequency, 60.0);
    EXPECT_EQ(e.extNotch[i].b0, single.notch.b0) << i;
    EXPECT_EQ(e.extNotch[i].c2, single.notch.c2) << i;
  }
  EXPECT_EQ(e.extNotch[3].enable, 0);
}

TEST(WaveSieveDesign, ExtraNotchCountIsLimitedToFour) {
  FilterElement e = DesignedElement([](auto& s) {
    // 40000 does not fit a signed 16-bit number, so the count has to be handled as unsigned; read
    // as negative it would give no notches instead of the limit of four.
    s.extNotchOn = 1, s.extNotchCount = 40000, s.extNotchFreq = 500;
    for (int32_t& q : s.extNotchQ) q = 200;
  });
  EXPECT_EQ(e.ExtraNotchesInUse(), 4);
  for (const auto& x : e.extNotch) EXPECT_EQ(x.enable, 1);
  e.settings.extNotchOn = 0;
  wavesieve::DesignFilterElement(e);  // nothing of the previous design survives
  for (const auto& x : e.extNotch) EXPECT_EQ(x.enable, 0);
}

TEST(WaveSieveDesign, DesignLeavesStatesAndCalculateClearsThem) {
  FilterElement e = DesignedElement();
  // States are set by hand to show that a design changes coefficients but keeps the running filter
  // memory. The second LFF stage is copied whole from the first and so takes over its state 3.0
  // too; a clean start after a design needs ClearStates().
  e.hff.w1 = 5.0;
  e.lff.w = 3.0;
  wavesieve::DesignFilterElement(e);
  EXPECT_EQ(e.hff.w1, 5.0);
  EXPECT_EQ(e.lff2.w, 3.0);  // copied with the section
  e.ClearStates();
  EXPECT_EQ(e.hff.w1, 0.0);
  EXPECT_EQ(e.lff2.w, 0.0);
}

// ---- every kernel: one call equals two halves, in place --------------------------------------

enum class T { S16, F32, I32 };
size_t SizeOf(T t) { return t == T::S16 ? 2 : 4; }

// One row per filter call, wrapped so that the checks below can run them all alike on channel 0
// through untyped buffers. sw is the switch of a single filter, the number of stages for the LFF,
// or the section mask of a cascade.
struct Kernel {
  const char* name;
  int32_t sw;
  T in, out;
  // These are the steps the call really takes, not the strides passed to it. Strides are cut to a
  // multiple of the sample size: HFFLong passes 9 and 7 and steps 8 and 4 bytes, RapidShortEx
  // passes 5 and 7 and steps 4 and 6.
  int inStep, outStep;  // bytes between samples as the call is given them
  std::function<int32_t(FilterInfoHandle, int32_t, const void*, void*, int32_t)> run;
};

#define WS_PLAIN(fn, ti, to) [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) { return fn(h, sw, 0, (const ti*)i, (to*)o, n); }
#define WS_STRIDED(fn, ti, to, si, so) [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) { return fn(h, sw, 0, (const ti*)i, (to*)o, n, si, so); }
// The last arguments are divisor 3 and offset -1000. The offset is subtracted first, so a filtered
// value of 200 becomes (200 + 1000) / 3 = 400.
#define WS_SCALED(fn) [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) { return fn(h, sw, 0, (const int32_t*)i, (int16_t*)o, n, 3, -1000); }

const Kernel kKernels[] = {
    {"HFFShort", 1, T::S16, T::S16, 2, 2, WS_PLAIN(WAVESIEVEHFFShortData, int16_t, int16_t)},
    {"HFFFloat", 1, T::F32, T::F32, 4, 4, WS_PLAIN(WAVESIEVEHFFFloatData, float, float)},
    {"HFFLong", 1, T::I32, T::I32, 8, 4, WS_STRIDED(WAVESIEVEHFFLongData, int32_t, int32_t, 9, 7)},
    {"HFFLongShort", 1, T::I32, T::S16, 4, 2, WS_SCALED(WAVESIEVEHFFLongShortData)},
    {"LFFShort1", 1, T::S16, T::S16, 2, 2, WS_PLAIN(WAVESIEVELFFShortData, int16_t, int16_t)},
    {"LFFShort2", 2, T::S16, T::S16, 2, 2, WS_PLAIN(WAVESIEVELFFShortData, int16_t, int16_t)},
    {"LFFFloat2", 2, T::F32, T::F32, 4, 4, WS_PLAIN(WAVESIEVELFFFloatData, float, float)},
    {"LFFLong1", 1, T::I32, T::I32, 4, 12, WS_STRIDED(WAVESIEVELFFLongData, int32_t, int32_t, 4, 12)},
    {"LFFLongShort2", 2, T::I32, T::S16, 4, 2, WS_SCALED(WAVESIEVELFFLongShortData)},
    {"NotchShort", 1, T::S16, T::S16, 2, 2, WS_PLAIN(WAVESIEVENotchShortData, int16_t, int16_t)},
    {"NotchFloat", 1, T::F32, T::F32, 4, 4, WS_PLAIN(WAVESIEVENotchFloatData, float, float)},
    {"NotchLong", 1, T::I32, T::I32, 4, 4, WS_STRIDED(WAVESIEVENotchLongData, int32_t, int32_t, 4, 4)},
    {"NotchLongShort", 1, T::I32, T::S16, 4, 2, WS_SCALED(WAVESIEVENotchLongShortData)},
    {"BandPassShort", 1, T::S16, T::S16, 2, 2, WS_PLAIN(WAVESIEVEBandPassShortData, int16_t, int16_t)},
    {"BandPassFloat", 1, T::F32, T::F32, 4, 4, WS_PLAIN(WAVESIEVEBandPassFloatData, float, float)},
    {"BandPassLong", 1, T::I32, T::I32, 4, 4, WS_STRIDED(WAVESIEVEBandPassLongData, int32_t, int32_t, 4, 4)},
    {"BandPassLongShort", 1, T::I32, T::S16, 4, 2, WS_SCALED(WAVESIEVEBandPassLongShortData)},
    {"RapidShort", 1, T::S16, T::S16, 2, 2, WS_PLAIN(WAVESIEVERapidShortData, int16_t, int16_t)},
    {"RapidShortEx", 1, T::S16, T::S16, 4, 6, WS_STRIDED(WAVESIEVERapidShortDataEx, int16_t, int16_t, 5, 7)},
    {"RapidFloat", 1, T::F32, T::F32, 4, 4, WS_PLAIN(WAVESIEVERapidFloatData, float, float)},
    {"RapidLong", 1, T::I32, T::I32, 4, 4, WS_STRIDED(WAVESIEVERapidLongData, int32_t, int32_t, 4, 4)},
    {"RapidLongShort", 1, T::I32, T::S16, 4, 2, WS_SCALED(WAVESIEVERapidLongShortData)},
    {"MultiShort", 7, T::S16, T::S16, 6, 6,
     [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) {
       // One stride serves input and output; 7 is cut to 6 bytes, which is three 16-bit samples.
       return WAVESIEVEMultiShortData(h, sw, 0, (const int16_t*)i, (int16_t*)o, n, 7);
     }},
    {"MultiFloat", 7, T::F32, T::F32, 8, 8,
     [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) {
       return WAVESIEVEMultiFloatData(h, sw, 0, (const float*)i, (float*)o, n, 11);
     }},
    {"MultiLong", 7, T::I32, T::I32, 4, 8, WS_STRIDED(WAVESIEVEMultiLongData, int32_t, int32_t, 4, 8)},
    {"MultiLongEx", 7, T::I32, T::I32, 8, 4,
     [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) {
       return WAVESIEVEMultiLongDataEx(h, sw, 0, (const int32_t*)i, (int32_t*)o, n, 8, 4, 500);
     }},
    {"MultiLongShort", 7, T::I32, T::S16, 4, 4,
     [](FilterInfoHandle h, int32_t sw, const void* i, void* o, int32_t n) {
       // The arguments after the count are the input stride, the output stride (5 cut to 4), the
       // divisor 2 and the offset 300.
       return WAVESIEVEMultiLongShortData(h, sw, 0, (const int32_t*)i, (int16_t*)o, n, 4, 5, 2, 300);
     }},
};

#undef WS_PLAIN
#undef WS_STRIDED
#undef WS_SCALED

// A channel with every section on, the extra notches included.
void ConfigureAll(Handle& h) {
  // The extra notches below sit at 100 Hz, which a rate of 200 would turn off because it is not
  // below half the rate. At 250 the limit is 125 Hz and all sections are admitted.
  h.Set(WSI_RATE, 0, 250);
  h.Set(WSI_HFF, 0, 3500);
  h.Set(WSI_RAPID, 0, 2000);
  h.Set(WSI_NOTCH, 0, 6000);
  // Has to precede the other extra notch items, whose values are dropped while this switch is 0.
  h.Set(WSI_EXTNOTCH, 0, 1);
  h.Set(WSI_EXTNOTCHON, 0, 1);
  h.Set(WSI_EXTNOTCHCOUNT, 0, 2);
  h.Set(WSI_EXTNOTCHFREQ, 0, 1000);
  h.Set(WSI_EXTNOTCHQ, 0, 150);
  // The quality items of the extra notches follow each other, one number per notch. With the step
  // left off each notch uses its own value.
  h.Set(WSI_EXTNOTCHQ + 1, 0, 300);
  h.Design();
}

std::vector<uint8_t> Input(const Kernel& k, int n) {
  // The gaps between strided samples hold 0xEE bytes, so a call that steps wrongly reads values
  // that are not in the signal. Float and 32-bit samples are scaled by 1.5 and 5 to go beyond the
  // 16-bit range. Copies are made with memcpy because the buffer is made of bytes.
  std::vector<uint8_t> buf(size_t(n) * k.inStep + 16, 0xEE);
  const std::vector<int16_t> s = Signal16(n, 30000);
  for (int i = 0; i < n; ++i) {
    uint8_t* p = buf.data() + size_t(i) * k.inStep;
    if (k.in == T::S16) std::memcpy(p, &s[i], 2);
    if (k.in == T::F32) {
      const float f = s[i] * 1.5f;
      std::memcpy(p, &f, 4);
    }
    if (k.in == T::I32) {
      const int32_t v = s[i] * 5;
      std::memcpy(p, &v, 4);
    }
  }
  return buf;
}

// Runs the samples through a fresh channel in pieces; only the filter states link one piece to the
// next. The cuts are rising sample positions, and n is added to close the last piece: n = 1000
// with a cut at 500 runs 0 to 499 and 500 to 999. The result includes the gaps filled with 0x11,
// so comparing two results also shows stray writes.
std::vector<uint8_t> RunSplit(const Kernel& k, const std::vector<uint8_t>& in, int n, std::vector<int> cuts) {
  Handle h(1);
  ConfigureAll(h);
  std::vector<uint8_t> out(size_t(n) * k.outStep + 16, 0x11);
  cuts.push_back(n);
  int begin = 0;
  for (int end : cuts) {
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_EQ(k.run(h, k.sw, in.data() + size_t(begin) * k.inStep, out.data() + size_t(begin) * k.outStep, end - begin), 1);
    begin = end;
  }
  return out;
}

void CheckPieces() {
  const int n = 1000;
  for (const Kernel& k : kKernels) {
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> in = Input(k, n);
    const std::vector<uint8_t> whole = RunSplit(k, in, n, {});
    EXPECT_EQ(RunSplit(k, in, n, {n / 2}), whole);
    // The pieces are 1, 1, 331, 1, 665 and 1 samples long, so states must survive calls on a
    // single sample as well as odd lengths that do not fill a block.
    EXPECT_EQ(RunSplit(k, in, n, {1, 2, 333, 334, 999}), whole);
    // the filter did something: outputs differ from a pass-through of the same input
    Kernel pass = k;
    // Switch 0 still converts, scales and strides the samples. A difference from the full run
    // therefore comes from the filter itself.
    pass.sw = 0;
    EXPECT_NE(RunSplit(pass, in, n, {}), whole);
  }
}

void CheckInPlace() {
  const int n = 600;
  for (const Kernel& k : kKernels) {
    // In place works on rows whose samples have the same size and step on both sides; otherwise
    // output sample i would not land on input sample i and could overwrite input not read yet.
    if (SizeOf(k.in) != SizeOf(k.out) || k.inStep != k.outStep) continue;
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> in = Input(k, n);
    const std::vector<uint8_t> expected = RunSplit(k, in, n, {});
    Handle h(1);
    ConfigureAll(h);
    std::vector<uint8_t> buf = in;
    ASSERT_EQ(k.run(h, k.sw, buf.data(), buf.data(), n), 1);
    // compare the samples only: the gaps of a strided call keep the input's bytes
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(std::memcmp(buf.data() + size_t(i) * k.inStep, expected.data() + size_t(i) * k.outStep, SizeOf(k.out)), 0)
          << i;
  }
}

TEST(WaveSieveKernels, OneCallEqualsPieces) { CheckPieces(); }
TEST(WaveSieveKernels, InPlace) { CheckInPlace(); }

#ifndef _WIN32
// Natively both builds of the filter calls are at hand: the one for every processor holds
// to the same rules, and the fused one differs from it in the last bits only.
TEST(WaveSieveKernels, BothInstructionSetBuilds) {
  // The choice of build holds for later calls as well, so the current one is saved here and put
  // back at the end for the tests that follow.
  const bool fused = wavesieve::FusedKernels();
  wavesieve::UseFusedKernels(false);
  CheckPieces();
  CheckInPlace();
  const int n = 1000;
  for (const Kernel& k : kKernels) {
    // Integer outputs are left out: truncation can turn a last-bit difference into a whole count,
    // as 4.9999999 gives 4 and 5.0 gives 5.
    if (k.out != T::F32) continue;
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> in = Input(k, n);
    wavesieve::UseFusedKernels(false);
    const std::vector<uint8_t> a = RunSplit(k, in, n, {});
    wavesieve::UseFusedKernels(true);
    const std::vector<uint8_t> b = RunSplit(k, in, n, {});
    for (int i = 0; i < n; ++i) {
      float x, y;
      std::memcpy(&x, a.data() + size_t(i) * k.outStep, 4);
      std::memcpy(&y, b.data() + size_t(i) * k.outStep, 4);
      // The tolerance grows with the sample: near 0 it is 0.00001, at 30000 about 0.3.
      EXPECT_NEAR(x, y, 1e-5 * (1 + std::fabs(x))) << i;
    }
  }
  wavesieve::UseFusedKernels(fused);
}
#endif

TEST(WaveSieveKernels, HffShortInPlace) {
  // Two equal handles are needed because a run changes the states. The separate-buffer call must
  // come first, since the in-place call overwrites x.
  Handle a(1), b(1);
  for (Handle* h : {&a, &b}) {
    h->Set(WSI_HFF, 0, 3000);
    h->Design();
  }
  std::vector<int16_t> x = Signal16(500), y(500);
  ASSERT_EQ(WAVESIEVEHFFShortData(a, 1, 0, x.data(), y.data(), 500), 1);
  ASSERT_EQ(WAVESIEVEHFFShortData(b, 1, 0, x.data(), x.data(), 500), 1);
  EXPECT_EQ(x, y);
}

TEST(WaveSieveKernels, CountsAndBuffers) {
  Handle h(2, 1);
  h.Design();
  int16_t x[3] = {1, 2, 3}, y[3] = {7, 7, 7};
  // A count of zero or less is accepted with 1 and writes nothing, whereas a null buffer with
  // samples to process is refused with 0.
  EXPECT_EQ(WAVESIEVEHFFShortData(h, 1, 0, x, y, 0), 1);
  EXPECT_EQ(WAVESIEVENotchShortData(h, 1, 0, x, y, -5), 1);
  EXPECT_EQ(y[0], 7);
  EXPECT_EQ(WAVESIEVENotchShortData(h, 1, 1, x, y, 3), 0);  // channel 1 allocated but not in use
  EXPECT_EQ(WAVESIEVENotchShortData(h, 1, 0, nullptr, y, 3), 0);
  EXPECT_EQ(WAVESIEVENotchShortData(h, 1, 0x10000, x, y, 3), 1);  // the low half is channel 0
}

// Before any design every section is off.
TEST(WaveSieveKernels, UndesignedChannelPassesThrough) {
  FilterInfoHandle h = WAVESIEVECreateInfo(1);
  WAVESIEVESetInfo(h, WSI_CHANNELS, 0, 1);
  const std::vector<int16_t> x = Signal16(64);
  using Short = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int16_t*, int16_t*, int32_t);
  for (Short call : {WAVESIEVEHFFShortData, WAVESIEVELFFShortData, WAVESIEVENotchShortData, WAVESIEVEBandPassShortData,
                     WAVESIEVERapidShortData}) {
    std::vector<int16_t> y(64);
    ASSERT_EQ(call(h, 1, 0, x.data(), y.data(), 64), 1);
    EXPECT_EQ(y, x);
  }
  const int32_t in[4] = {100000, -100000, 1003, 1000};
  int16_t out[4];
  // The offset is subtracted, then the result is divided and limited: (100000 - 1000) / 2 = 49500
  // becomes 32767 and (-100000 - 1000) / 2 = -50500 becomes -32768.
  ASSERT_EQ(WAVESIEVEHFFLongShortData(h, 1, 0, in, out, 4, 2, 1000), 1);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(out[2], 1);  // (1003 - 1000) / 2 truncated
  EXPECT_EQ(out[3], 0);
  std::vector<float> f(8, 0), fo(8, -1);
  for (int i = 0; i < 8; ++i) f[i] = i * 0.25f;
  ASSERT_EQ(WAVESIEVEMultiFloatData(h, 7, 0, f.data(), fo.data(), 8, 4), 1);
  EXPECT_EQ(fo, f);
  int16_t ms[4];
  // Divisor 0 acts as 1 here, so 1003 comes out unchanged.
  ASSERT_EQ(WAVESIEVEMultiLongShortData(h, 7, 0, in, ms, 4, 4, 2, 0, 0), 1);
  EXPECT_EQ(ms[0], 32767);
  EXPECT_EQ(ms[2], 1003);
  WAVESIEVEDeleteInfo(h);
}

TEST(WaveSieveKernels, LffModes) {
  Handle h(3);
  // All channels get the same cut-off, so each run below can take a channel with zero states and
  // still be compared with the others.
  for (int ch = 0; ch < 3; ++ch) h.Set(WSI_LFF, ch, 200);  // 2 Hz
  h.Design();
  const std::vector<int16_t> x = Signal16(400);
  std::vector<int16_t> y(400, 99);
  ASSERT_EQ(WAVESIEVELFFShortData(h, 3, 0, x.data(), y.data(), 400), 1);  // nothing written
  EXPECT_EQ(y, std::vector<int16_t>(400, 99));
  std::vector<float> xf(x.begin(), x.end()), two(400), one(400), twice(400);
  ASSERT_EQ(WAVESIEVELFFFloatData(h, 2, 0, xf.data(), two.data(), 400), 1);
  ASSERT_EQ(WAVESIEVELFFFloatData(h, 1, 1, xf.data(), one.data(), 400), 1);
  ASSERT_EQ(WAVESIEVELFFFloatData(h, 1, 2, one.data(), twice.data(), 400), 1);
  // mode 2 keeps the first stage's output in double precision, two float passes do not
  for (int i = 0; i < 400; ++i) EXPECT_NEAR(two[i], twice[i], 1e-3 * (1 + std::fabs(twice[i]))) << i;
  // mode 3 between two halves of a mode-2 run disturbs neither output nor states
  std::vector<int32_t> xi(x.begin(), x.end()), whole(400), halves(400, 5);
  Handle g(2);
  for (int ch = 0; ch < 2; ++ch) g.Set(WSI_LFF, ch, 200);
  g.Design();
  ASSERT_EQ(WAVESIEVELFFLongData(g, 2, 0, xi.data(), whole.data(), 400, 4, 4), 1);
  ASSERT_EQ(WAVESIEVELFFLongData(g, 2, 1, xi.data(), halves.data(), 200, 4, 4), 1);
  // Mode 3 gets the second half first and must write nothing and leave the states alone. The same
  // samples then go through mode 2, and the result matches the unbroken run on channel 0 only if
  // nothing moved in between.
  ASSERT_EQ(WAVESIEVELFFLongData(g, 3, 1, xi.data() + 200, halves.data() + 200, 200, 4, 4), 1);
  EXPECT_EQ(halves[200], 5);
  ASSERT_EQ(WAVESIEVELFFLongData(g, 2, 1, xi.data() + 200, halves.data() + 200, 200, 4, 4), 1);
  EXPECT_EQ(halves, whole);
}

TEST(WaveSieveKernels, LffTwoStagesEqualTwoSingleStagesInDouble) {
  // With 32-bit samples the first stage's double output is not rounded between the two
  // single-stage calls when it is integral; compare against a hand cascade instead.
  Handle h(1);
  h.Set(WSI_LFF, 0, 100);
  h.Design();
  FilterElement e = DesignedElement([](auto& s) { s.lff = 1000; });
  const std::vector<int16_t> x = Signal16(300);
  std::vector<int16_t> y(300);
  ASSERT_EQ(WAVESIEVELFFShortData(h, 2, 0, x.data(), y.data(), 300), 1);
  double s1 = 0, s2 = 0;
  for (int i = 0; i < 300; ++i) {
    // Each stage keeps one value, the previous w, and its output is b times the change of w. For a
    // steady input of 1000 at 1 Hz (a = 0.969067, b = 0.984534) the first output is 984.5 and the
    // second b * a * 1000 = 954.1: a decaying high-pass.
    const double w1 = x[i] + e.lff.a * s1;
    const double y1 = e.lff.b * (w1 - s1);
    s1 = w1;
    const double w2 = y1 + e.lff.a * s2;
    const double y2 = e.lff.b * (w2 - s2);
    s2 = w2;
    const double t = std::trunc(std::max(-32768.0, std::min(32767.0, y2)));
    // A tiny difference in the last bits can put a value on the other side of a whole number
    // before truncation, so one count is allowed.
    EXPECT_NEAR(y[i], t, 1.0) << i;
  }
}

TEST(WaveSieveKernels, Saturation) {
  Handle h(1);
  h.Set(WSI_HFF, 0, 3000);
  h.Design();
  // A second-order Butterworth low-pass overshoots a step by a few percent, so a full-scale step
  // has to hit the 16-bit limit.
  std::vector<int16_t> step(200, 32767);
  std::vector<int16_t> y(200);
  ASSERT_EQ(WAVESIEVEHFFShortData(h, 1, 0, step.data(), y.data(), 200), 1);
  EXPECT_EQ(*std::max_element(y.begin(), y.end()), 32767);
  std::vector<int16_t> neg(200, -32768);
  // Clears the states but keeps the design. Without it the negative step would start from the
  // settled positive one.
  ASSERT_EQ(WAVESIEVEClearElement(h), 1);
  ASSERT_EQ(WAVESIEVEHFFShortData(h, 1, 0, neg.data(), y.data(), 200), 1);
  EXPECT_EQ(*std::min_element(y.begin(), y.end()), -32768);
  // the same step at 32 bits overshoots its input: not limited
  std::vector<int32_t> big(200, 1000000000), out(200);
  ASSERT_EQ(WAVESIEVEClearElement(h), 1);
  ASSERT_EQ(WAVESIEVEHFFLongData(h, 1, 0, big.data(), out.data(), 200, 4, 4), 1);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000000000);
  // beyond 32 bits the conversion answers INT32_MIN
  std::vector<int32_t> huge(200, INT32_MAX);
  ASSERT_EQ(WAVESIEVEClearElement(h), 1);
  ASSERT_EQ(WAVESIEVEHFFLongData(h, 1, 0, huge.data(), out.data(), 200, 4, 4), 1);
  EXPECT_NE(std::find(out.begin(), out.end(), INT32_MIN), out.end());
}

TEST(WaveSieveKernels, LongShortDivisorAndOffset) {
  Handle h(2);
  h.Set(WSI_HFF, 0, 3000);
  h.Set(WSI_HFF, 1, 3000);
  h.Design();
  std::vector<int32_t> x(100);
  for (int i = 0; i < 100; ++i) x[i] = 50000 + i * 37;
  std::vector<int16_t> zero(100), one(100);
  ASSERT_EQ(WAVESIEVEHFFLongShortData(h, 1, 0, x.data(), zero.data(), 100, 0, 40000), 1);
  ASSERT_EQ(WAVESIEVEHFFLongShortData(h, 1, 1, x.data(), one.data(), 100, 1, 40000), 1);
  // Divisor 0 gives the same result as 1, so no division by zero takes place; the call below shows
  // the same for -3.
  EXPECT_EQ(zero, one);
  ASSERT_EQ(WAVESIEVEHFFLongShortData(h, 0, 0, x.data(), zero.data(), 100, -3, 40000), 1);  // switch 0
  // The samples less the offset run from 10000 to 13663, so they stay inside 16 bits and any
  // division would show.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(zero[i], std::min(32767, x[i] - 40000)) << i;
  const int32_t extremes[2] = {INT32_MIN, INT32_MAX};
  int16_t wrapped[2];
  ASSERT_EQ(WAVESIEVEHFFLongShortData(h, 0, 0, extremes, wrapped, 2, 1, 1), 1);  // 32-bit wrap
  // INT32_MIN - 1 wraps round to INT32_MAX before the limit is applied, hence 32767 and not
  // -32768.
  EXPECT_EQ(wrapped[0], 32767);
  EXPECT_EQ(wrapped[1], 32767);
}

TEST(WaveSieveKernels, MultiMasks) {
  Handle h(2);
  h.Set(WSI_HFF, 0, 3000);
  h.Set(WSI_HFF, 1, 3000);
  h.Set(WSI_NOTCHQ, 0, 0);  // channel 0: notch off
  h.Design();
  const std::vector<int16_t> x = Signal16(300);
  std::vector<int16_t> a(300), b(300);
  // Mask 7 with the notch designed off must equal mask 3 on a channel whose notch is on. This ties
  // mask value 4 to the notch and shows that a section runs only when it is both selected and
  // enabled.
  ASSERT_EQ(WAVESIEVEMultiShortData(h, 7, 0, x.data(), a.data(), 300, 2), 1);
  ASSERT_EQ(WAVESIEVEMultiShortData(h, 3, 1, x.data(), b.data(), 300, 2), 1);
  EXPECT_EQ(a, b);
  // mask 0 copies through the stride and leaves the gaps
  std::vector<int16_t> gaps(600, -7), in2(600);
  for (int i = 0; i < 300; ++i) in2[2 * i] = x[i];
  ASSERT_EQ(WAVESIEVEMultiShortData(h, 0, 1, in2.data(), gaps.data(), 300, 5), 1);  // 5 -> 4
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(gaps[2 * i], x[i]);
    EXPECT_EQ(gaps[2 * i + 1], -7);
  }
}

TEST(WaveSieveKernels, ExtraNotchesRunOnlyInTheLongShortCascade) {
  // Builds a fresh handle for each variant, so states never carry over. The four notches at 30 Hz
  // get different qualities, so dropping one changes the output.
  auto run = [](int32_t count, bool on, auto call) {
    Handle h(1);
    h.Set(WSI_EXTNOTCH, 0, 1);
    h.Set(WSI_EXTNOTCHON, 0, on);
    h.Set(WSI_EXTNOTCHCOUNT, 0, count);
    h.Set(WSI_EXTNOTCHFREQ, 0, 300);
    for (int i = 0; i < 4; ++i) h.Set(WSI_EXTNOTCHQ + i, 0, 100 + 50 * i);
    h.Design();
    return call(h);
  };
  std::vector<int32_t> x(400);
  const std::vector<int16_t> s = Signal16(400);
  std::copy(s.begin(), s.end(), x.begin());
  auto longShort = [&](FilterInfoHandle h) {
    std::vector<int16_t> y(400);
    EXPECT_EQ(WAVESIEVEMultiLongShortData(h, 1, 0, x.data(), y.data(), 400, 4, 2, 1, 0), 1);
    return y;
  };
  auto longOnly = [&](FilterInfoHandle h) {
    std::vector<int32_t> y(400);
    EXPECT_EQ(WAVESIEVEMultiLongData(h, 1, 0, x.data(), y.data(), 400, 4, 4), 1);
    return y;
  };
  EXPECT_EQ(run(9, true, longShort), run(4, true, longShort));  // a count above 4 runs four
  EXPECT_NE(run(4, true, longShort), run(3, true, longShort));
  EXPECT_NE(run(4, true, longShort), run(4, false, longShort));
  // The 32-bit cascade ignores the extra notches, so turning them on or off gives the same
  // samples.
  EXPECT_EQ(run(4, true, longOnly), run(4, false, longOnly));
}

TEST(WaveSieveKernels, NotchWithQualityZeroPassesThrough) {
  Handle h(1);
  h.Set(WSI_NOTCHQ, 0, 0);
  h.Design();
  const std::vector<int16_t> x = Signal16(200);
  std::vector<int16_t> y(200);
  ASSERT_EQ(WAVESIEVENotchShortData(h, 1, 0, x.data(), y.data(), 200), 1);
  EXPECT_EQ(y, x);
}

TEST(WaveSieveKernels, RapidExNegativeStride) {
  Handle h(2);
  for (int ch = 0; ch < 2; ++ch) h.Set(WSI_RAPID, ch, 2500);
  h.Design();
  const std::vector<int16_t> x = Signal16(100);
  std::vector<int16_t> fwd(100), back(100);
  ASSERT_EQ(WAVESIEVERapidShortData(h, 1, 0, x.data(), fwd.data(), 100), 1);
  // The output starts at the last element and walks back one sample at a time, which mirrors the
  // result. The stride is cut toward zero; -4 instead of -2 would run past the front of the
  // buffer.
  ASSERT_EQ(WAVESIEVERapidShortDataEx(h, 1, 1, x.data(), back.data() + 99, 100, 3, -3), 1);  // 3 -> 2, -3 -> -2
  for (int i = 0; i < 100; ++i) EXPECT_EQ(back[99 - i], fwd[i]) << i;
}

TEST(WaveSieveKernels, RepeatPreCharges) {
  Handle h(2);
  h.Set(WSI_HFF, 0, 3000);
  h.Set(WSI_HFF, 1, 3000);
  h.Design();
  std::vector<int16_t> fresh(50), pre(50);
  const std::vector<int16_t> c(50, 1000);
  // Channel 0 is never pre-charged and serves as the reference, so equal outputs prove that the
  // zero count left channel 1 untouched.
  EXPECT_EQ(WAVESIEVERepeatElementChData(h, 1, 1000, 0), 1);  // count 0 changes nothing
  ASSERT_EQ(WAVESIEVELFFShortData(h, 1, 0, c.data(), fresh.data(), 50), 1);
  ASSERT_EQ(WAVESIEVELFFShortData(h, 1, 1, c.data(), pre.data(), 50), 1);
  EXPECT_EQ(fresh, pre);
  // The first output is b * 1000 = 992.
  EXPECT_GT(fresh[0], 900);  // a fresh high-pass passes the step

  // The comparison above left states in channel 1, so they are cleared before the pre-charge. At
  // 0.5 Hz the time constant is about 0.32 s; after 25 s the high-pass has settled on the constant
  // and gives about 0 from its first sample on.
  ASSERT_EQ(WAVESIEVEClearElementCh(h, 1), 1);
  ASSERT_EQ(WAVESIEVERepeatElementChData(h, 1, 1000, 5000), 1);  // 25 s, many time constants
  ASSERT_EQ(WAVESIEVELFFShortData(h, 1, 1, c.data(), pre.data(), 50), 1);
  for (int16_t v : pre) EXPECT_LE(std::abs(v), 1);

  // each section feeds the next: with the LFF off the low-pass settles on the value itself
  Handle g(1);
  // A cut-off of 0 turns the LFF off. Left on, the high-pass would feed the low-pass a value that
  // decays to 0 and the low-pass would not settle on 1000.
  g.Set(WSI_LFFRAW, 0, 0);
  g.Set(WSI_HFF, 0, 3000);
  g.Design();
  ASSERT_EQ(WAVESIEVERepeatElementChData(g, 0, 1000, 200), 1);
  std::vector<int16_t> hff(50);
  ASSERT_EQ(WAVESIEVEHFFShortData(g, 1, 0, c.data(), hff.data(), 50), 1);
  // The low-pass passes a constant unchanged: 4 * b0 = 0.5244 equals 1 + a1 + a2 = 1 - 0.7478 +
  // 0.2722. One count is left for truncation.
  for (int16_t v : hff) EXPECT_NEAR(v, 1000, 1);
}

TEST(WaveSieveMinMax, Values) {
  Handle h(1);
  const int16_t s[3] = {1, -5, 7};
  int32_t lo = 0, hi = 0;
  EXPECT_EQ(WAVESIEVEGetMinMaxShortData(h, s, 3, &lo, &hi), 1);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 7);
  const float f[4] = {0.5f, -2.25f, 3.0f, 1.0f};
  float flo = 0, fhi = 0;
  EXPECT_EQ(WAVESIEVEGetMinMaxFloatData(h, f, 4, &flo, &fhi), 1);
  EXPECT_EQ(flo, -2.25f);
  EXPECT_EQ(fhi, 3.0f);
  EXPECT_EQ(WAVESIEVEGetMinMaxShortData(h, s, 1, &lo, &hi), 1);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1);
}

// Over no samples nothing is read (a NULL buffer is fine) and both results are 0.
TEST(WaveSieveMinMax, NoSamples) {
  Handle h(1);
  int32_t lo = 9, hi = 9;
  // The return value is 0 although the handle is live, so it alone does not tell an empty input
  // from a dead handle; the results do, as they are set to 0 here. A negative count behaves in the
  // same way.
  EXPECT_EQ(WAVESIEVEGetMinMaxShortData(h, nullptr, 0, &lo, &hi), 0);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  float flo = 9, fhi = 9;
  EXPECT_EQ(WAVESIEVEGetMinMaxFloatData(h, nullptr, -1, &flo, &fhi), 0);
  EXPECT_EQ(flo, 0.0f);
  EXPECT_EQ(fhi, 0.0f);
}

}  // namespace
