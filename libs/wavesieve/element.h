// The FilterInfoHandle block: its head and one FilterElement per channel, each holding
// the channel's settings, its designed sections and their filter states.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "wavesieve.h"

namespace wavesieve {

constexpr int kMaxElements = WAVESIEVE_MAX_ELEMENTS;
constexpr int kExtraNotches = WAVESIEVE_EXTRA_NOTCHES;

// Cut-offs in 0.001 Hz, quality factors in 0.01, the extra-notch frequency in 0.1 Hz.
struct FilterSettings {
  int32_t rate = 200;
  int32_t lff = 500;
  int32_t hff = 100000;
  int32_t rapid = 0;
  int32_t bpfCenter = 10000;
  int32_t bpfWidth = 4000;
  int32_t notch = 50000;
  int32_t notchQ = 188;
  uint16_t extNotchOn = 0;
  uint16_t extNotchQStep = 0;
  int32_t extNotchCount = 0;
  int32_t extNotchFreq = 0;
  int32_t extNotchQ[kExtraNotches] = {};
};

// First-order high-pass: w = x + a*s, y = b*(w - s). Off: a = 0, b = 1.
struct FirstOrderSection {
  int32_t enable = 0;
  double frequency = 0, a = 0, b = 0, w = 0;
};

// Direct form II second-order section; c1, c2 are the negated denominator coefficients.
// Off: c1 = c2 = 0, b0 = 1, b1 = b2 = 0.
struct SecondOrderSection {
  int32_t enable = 0;
  double frequency = 0, c1 = 0, c2 = 0, b0 = 0, b1 = 0, b2 = 0, w1 = 0, w2 = 0;
};

struct SectionCoefficients {
  double c1 = 0, c2 = 0, b0 = 0, b1 = 0, b2 = 0;
};

// Two cascaded second-order stages forming the fourth-order low-pass.
struct RapidSection {
  int32_t enable = 0;
  double frequency = 0;
  SectionCoefficients stage[2];
  double w[4] = {};  // w1, w2 of stage 1, then of stage 2
};

struct FilterElement {
  FilterSettings settings;
  FirstOrderSection lff;
  FirstOrderSection lff2;  // second stage of the two-stage LFF mode
  SecondOrderSection hff;
  SecondOrderSection bandPass;
  SecondOrderSection notch;
  SecondOrderSection extNotch[kExtraNotches];
  RapidSection rapid;

  void ClearStates() {
    lff.w = lff2.w = 0.0;
    for (SecondOrderSection* s : {&hff, &bandPass, &notch, &extNotch[0], &extNotch[1], &extNotch[2], &extNotch[3]})
      s->w1 = s->w2 = 0.0;
    for (double& w : rapid.w) w = 0.0;
  }
  // The extra-notch sections that the design and the cascade run: never more than the
  // element holds, whatever count was stored.
  int ExtraNotchesInUse() const {
    if (settings.extNotchOn == 0 || settings.extNotchCount <= 0) return 0;
    return settings.extNotchCount < kExtraNotches ? int(settings.extNotchCount) : kExtraNotches;
  }
};

struct FilterInfo {
  uint32_t size = 0;
  uint16_t elements = 0;
  uint16_t channels = 0;
  uint16_t extNotchSwitch = 0;
  // elements + 1: the block keeps one spare element past the last one.
  std::unique_ptr<FilterElement[]> element;

  // The channels that design, clear and filter calls address; never beyond the elements.
  int ChannelsInUse() const { return channels < elements ? channels : elements; }
};

// The live-handle table: a handle that is not in it "cannot be locked".
FilterInfo* Lock(FilterInfoHandle handle);

}  // namespace wavesieve
