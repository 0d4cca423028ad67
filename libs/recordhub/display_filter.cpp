// Designing a channel's display filters from its rate and display settings. The low-pass is
// the signal filter library's own second-order section, so that a page shown here and the
// same signal filtered there agree.
#include <cmath>

#include "libs/wavesieve/design.h"
#include "hub.h"
#include "paging.h"

namespace recordhub {
namespace {

void HighPassOff(DisplayFilter& f) {
  f.highPassOn = 0;
  f.a = 0.0;
  f.g = 1.0;
}
void LowPassOff(DisplayFilter& f) {
  f.lowPassOn = 0;
  f.a1 = f.a2 = 0.0;
  f.b0 = 1.0;
  f.b1 = f.b2 = 0.0;
}
void NotchOff(DisplayFilter& f) {
  f.notchOn = 0;
  f.c1 = f.c2 = 0.0;
  f.k0 = 1.0;
  f.k1 = f.k2 = 0.0;
}

}  // namespace

void SetupDisplayFilter(Info& info, int record) {
  Channel& ch = info.channels[record];
  if (ch.rate == 0) return;
  DisplayFilter& f = ch.filter;
  const double fs = ch.rate;
  const double nyquist = fs * 0.5;

  double fc = ch.dispHighCut * 0.001;
  if (fc >= nyquist || (ch.recHFF > 0 && int64_t{ch.dispHighCut} >= int64_t{ch.recHFF} * 1000)) fc = 0.0;
  // A negative cut-off is no filter that can be built (it would be unstable).
  if (fc < 0.0) fc = 0.0;
  f.lowPassCut = fc;
  LowPassOff(f);
  if (fc != 0.0) {
    double b0, a1, a2;
    wavesieve::DesignSecondOrderSection(&b0, &a1, &a2, fs, fc, wavesieve::ButterworthQ(wavesieve::kHffPoleAngle));
    f.lowPassOn = 1;
    f.a1 = -a1;
    f.a2 = -a2;
    f.b0 = b0;
    f.b1 = 2.0 * b0;
    f.b2 = b0;
  }

  double fl = ch.dispLowCut * 0.001;
  if (fl >= nyquist || (ch.recLFF > 0 && ch.dispLowCut <= ch.recLFF)) fl = 0.0;
  if (fl < 0.0) fl = 0.0;
  f.highPassCut = fl;
  HighPassOff(f);
  if (fl != 0.0) {
    const double B = fl * wavesieve::kTwoPi * (1.0 / fs);
    f.highPassOn = 1;
    f.a = (2.0 - B) / (2.0 + B);
    f.g = 2.0 / (2.0 + B);
  }

  double f0 = info.mainsFrequency;
  if (f0 >= nyquist || f0 < 0.0) f0 = 0.0;
  f.notchFrequency = f0;
  NotchOff(f);
  // The notch Q is kept in hundredths; none set means 2.0. A Q of 0 or below defines no notch.
  const double q = info.notchQ > 0.0f ? info.notchQ : 2.0;
  if (f0 != 0.0 && ch.dispNotch > 0) {
    const double T = 1.0 / fs;
    const double W = wavesieve::kTwoPi * wavesieve::PreWarp(fs, f0);
    const double E = (W * T) * (W * T);
    const double F = E + 4.0;
    const double D = 2.0 * W * T / q;
    const double G = F + D;
    f.notchOn = 1;
    f.c1 = 2.0 * (4.0 - E) / G;
    f.c2 = -(F - D) / G;
    f.k0 = F / G;
    f.k1 = -2.0 * (4.0 - E) / G;
    f.k2 = F / G;
  }
}

}  // namespace recordhub
