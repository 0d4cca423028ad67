// Transcendental functions computed the same way in every build.
//
// The C libraries of the native build (glibc) and of the Windows build (mingw-w64's msvcrt
// and its own math code) round sin, cos, log and exp differently in the last bit. A figure
// that the analyses print or decide on must not depend on which build computed it, so the
// spectra, their windows and their fits use these instead: plain IEEE double arithmetic
// (+, -, *, / only; compile without -ffast-math and with -ffp-contract=off), accurate to
// about one unit in the last place.
#pragma once

#include <cstdint>

namespace fpmath {

// sin and cos of the angle 2 pi n / m (n whole turns of m steps), m above 0. The turn is
// reduced exactly in integers, so 2 pi k / N of an FFT or a window is as accurate at the
// last step as at the first and the symmetric values come out exactly symmetric.
void SinCosOfTurn(int64_t n, int64_t m, double* sine, double* cosine);

// Natural logarithm: -infinity for 0, NaN below 0 and for NaN.
double Log(double x);

// e to the x: +infinity above about 709.78, 0 below about -745.13.
double Exp(double x);

}  // namespace fpmath
