// Coefficient design of the filter sections. DesignSecondOrderSection is the one low-pass
// section designer of the system: RECORDHUB's display filters call it too (link
// wavesieve_core), so both compute the same coefficients.
#pragma once

namespace wavesieve {

// The constants exactly as the designs have always used them (not the exact values of
// pi): coefficients stay comparable with results computed before.
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr double kInvPi = 0.31830988614222805;  // 1 / 3.141592654
constexpr double kHffPoleAngle = 2.3561944905;  // 3 pi / 4
constexpr double kRapidPoleAngle1 = 2.74889357225;  // 7 pi / 8
constexpr double kRapidPoleAngle2 = 1.96349540875;  // 5 pi / 8
constexpr double kCutoffUnit = 0.001;
constexpr double kExtNotchFrequencyUnit = 0.1;
constexpr double kQualityUnit = 0.01;

// Q = -1 / (2 cos theta) of a Butterworth pole pair at angle theta.
double ButterworthQ(double poleAngle);

// The analogue frequency that the bilinear transform at rate fs maps to f.
double PreWarp(double fs, double f);

// Second-order low-pass by the bilinear transform with pre-warping, for the rate fs (Hz),
// cut-off f (Hz) and quality factor Q: H(z) = b0 (1 + 2 z^-1 + z^-2) / (1 + a1 z^-1 + a2 z^-2).
// Callers store c1 = -a1, c2 = -a2, b0, b1 = 2 b0, b2 = b0.
void DesignSecondOrderSection(double* b0, double* a1, double* a2, double fs, double f, double Q);

// A section's frequency as the design takes it: f in Hz when it lies below half the rate,
// else 0 (off).
double AdmitFrequency(double f, double fs);

struct FilterElement;
// Recomputes every section of the element from its settings; states are left alone.
void DesignFilterElement(FilterElement& element);

}  // namespace wavesieve
