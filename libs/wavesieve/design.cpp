// DesignFilterElement: the coefficients of every section of one channel, in the order
// HFF, LFF (and its copy for the second stage), band-pass, Rapid, notch, extra notches.
#include "design.h"

#include <cmath>

#include "element.h"

namespace wavesieve {

double ButterworthQ(double poleAngle) { return -1.0 / (2.0 * std::cos(poleAngle)); }

double PreWarp(double fs, double f) { return fs * std::tan(kPi * f / fs) * kInvPi; }

void DesignSecondOrderSection(double* b0, double* a1, double* a2, double fs, double f, double Q) {
  const double W = kPi * PreWarp(fs, f) / fs;
  const double W2 = W * W;
  const double D = Q * (W2 + 1.0) + W;
  *b0 = Q * W2 / D;
  *a1 = 2.0 * Q * (W2 - 1.0) / D;
  *a2 = (Q * W2 - W + Q) / D;
}

// Only a frequency strictly between 0 and half the rate is a section that can be built:
// a negative cut-off (or a rate of 0 or below) would give an unstable filter.
double AdmitFrequency(double f, double fs) { return (f > 0.0 && f < 0.5 * fs) ? f : 0.0; }

namespace {

void Reset(FirstOrderSection& s, double frequency) {
  s.enable = 0;
  s.frequency = frequency;
  s.a = 0.0;
  s.b = 1.0;
}

void Reset(SecondOrderSection& s, double frequency) {
  s.enable = 0;
  s.frequency = frequency;
  s.c1 = s.c2 = 0.0;
  s.b0 = 1.0;
  s.b1 = s.b2 = 0.0;
}

void Reset(SectionCoefficients& c) {
  c.c1 = c.c2 = 0.0;
  c.b0 = 1.0;
  c.b1 = c.b2 = 0.0;
}

SectionCoefficients LowPass(double fs, double f, double Q) {
  double b0, a1, a2;
  DesignSecondOrderSection(&b0, &a1, &a2, fs, f, Q);
  return {-a1, -a2, b0, 2.0 * b0, b0};
}

// The bilinear transform of (s^2 + W^2) / (s^2 + s W / Q + W^2), W pre-warped. A quality
// factor of 0 (or below) defines no notch: the section stays off.
void DesignNotch(SecondOrderSection& s, double fs, double f, double Qn) {
  Reset(s, f);
  if (f == 0.0 || !(Qn > 0.0)) return;
  const double T = 1.0 / fs;
  const double omega = kTwoPi * PreWarp(fs, f);
  const double X = omega * omega * T * T;
  const double P = X + 4.0;
  const double R = 2.0 * (omega / Qn) * T;
  const double D = R + P;
  s.c1 = 2.0 * (4.0 - X) / D;
  s.c2 = -(P - R) / D;
  s.b0 = P / D;
  s.b1 = -2.0 * (4.0 - X) / D;
  s.b2 = s.b0;
  s.enable = 1;
}

}  // namespace

void DesignFilterElement(FilterElement& e) {
  const FilterSettings& s = e.settings;
  const double fs = s.rate;

  const double hff = AdmitFrequency(s.hff * kCutoffUnit, fs);
  Reset(e.hff, hff);
  if (hff != 0.0) {
    const SectionCoefficients c = LowPass(fs, hff, ButterworthQ(kHffPoleAngle));
    e.hff.c1 = c.c1, e.hff.c2 = c.c2, e.hff.b0 = c.b0, e.hff.b1 = c.b1, e.hff.b2 = c.b2;
    e.hff.enable = 1;
  }

  const double lff = AdmitFrequency(s.lff * kCutoffUnit, fs);
  Reset(e.lff, lff);
  if (lff != 0.0) {
    const double wT = kTwoPi * lff * (1.0 / fs);
    e.lff.a = (2.0 - wT) / (2.0 + wT);
    e.lff.b = 2.0 / (2.0 + wT);
    e.lff.enable = 1;
  }
  e.lff2 = e.lff;

  const double fc = AdmitFrequency(s.bpfCenter * kCutoffUnit, fs);
  const double bw = s.bpfWidth * kCutoffUnit;
  Reset(e.bandPass, fc);
  // A negative width would make Q negative and the section unstable.
  if (fc != 0.0 && bw > 0.0) {
    const double Q = fc / bw;
    const double V = kPi * fc / fs;
    const double D = Q * (V * V + 1.0) + V;
    e.bandPass.b0 = V / D;
    e.bandPass.b1 = 0.0;
    e.bandPass.b2 = -V / D;
    e.bandPass.c1 = -2.0 * Q * (V * V - 1.0) / D;
    e.bandPass.c2 = -(Q * V * V - V + Q) / D;
    e.bandPass.enable = 1;
  }

  const double rapid = AdmitFrequency(s.rapid * kCutoffUnit, fs);
  e.rapid.enable = 0;
  e.rapid.frequency = rapid;
  Reset(e.rapid.stage[0]);
  Reset(e.rapid.stage[1]);
  if (rapid != 0.0) {
    e.rapid.stage[0] = LowPass(fs, rapid, ButterworthQ(kRapidPoleAngle1));
    e.rapid.stage[1] = LowPass(fs, rapid, ButterworthQ(kRapidPoleAngle2));
    e.rapid.enable = 1;
  }

  DesignNotch(e.notch, fs, AdmitFrequency(s.notch * kCutoffUnit, fs), s.notchQ * kQualityUnit);

  for (auto& x : e.extNotch) Reset(x, 0.0);
  const int extra = e.ExtraNotchesInUse();
  const double fx = AdmitFrequency(s.extNotchFreq * kExtNotchFrequencyUnit, fs);
  for (int i = 0; i < extra; ++i) {
    const double q = s.extNotchQStep != 0 ? double(i + 1) * s.extNotchQ[0] : double(s.extNotchQ[i]);
    DesignNotch(e.extNotch[i], fs, fx, q * kQualityUnit);
  }
}

}  // namespace wavesieve
