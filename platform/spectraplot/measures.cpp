// What the analyses read from a mean spectrum: band power, mean and edge frequency, and the
// power-law fit. Sums run from the first bin up, so the edge's running sum meets the band
// power exactly at the last bin.
#include <cmath>

#include "platform/fpmath.h"
#include "platform/spectraplot/spectrum.h"

namespace spectraplot {

double Spectrum::BandPower(int first, int last) const {
  double total = 0.0;
  for (int k = first; k <= last; ++k) total = total + Power(k);
  return total;
}

double Spectrum::MeanFrequency(int first, int last) const {
  const double width = BinWidth();
  double total = 0.0, moment = 0.0;
  for (int k = first; k <= last; ++k) {
    const double p = Power(k);
    total = total + p;
    moment = moment + double(k) * p;
  }
  if (!(width > 0.0) || !(total > 0.0)) return 0.0;
  return moment / total * width;
}

double Spectrum::EdgeFrequency(int first, int last, int32_t percent) const {
  const double width = BinWidth();
  const double total = BandPower(first, last);
  if (!(width > 0.0) || !(total > 0.0) || percent < 0 || percent > 100) return 0.0;
  const double share = total * (double(percent) / 100.0);
  double below = 0.0;
  double upper = 0.0;
  for (int k = first; k <= last; ++k) {
    const double p = Power(k);
    const double lower = k == 0 ? 0.0 : (double(k) - 0.5) * width;
    upper = k == LastBin() ? double(k) * width : (double(k) + 0.5) * width;
    if (p > 0.0 && below + p >= share) {
      double part = (share - below) / p;
      if (part < 0.0) part = 0.0;
      if (part > 1.0) part = 1.0;
      return lower + (upper - lower) * part;
    }
    below = below + p;
  }
  return upper;
}

bool Spectrum::PowerLawFit(int first, int last, FitResult* out) const {
  *out = FitResult{};
  const double width = BinWidth();
  if (!(width > 0.0)) return false;
  // Two passes: the means, then the centred sums, so that a spectrum of large powers keeps
  // the precision of its slope.
  int n = 0;
  double sx = 0.0, sy = 0.0;
  for (int k = first; k <= last; ++k) {
    const double p = Power(k);
    if (k == 0 || !(p > 0.0)) continue;
    sx = sx + fpmath::Log(double(k) * width);
    sy = sy + fpmath::Log(p);
    ++n;
  }
  if (n < 2) return false;
  const double mx = sx / n, my = sy / n;
  double sxx = 0.0, sxy = 0.0, syy = 0.0;
  for (int k = first; k <= last; ++k) {
    const double p = Power(k);
    if (k == 0 || !(p > 0.0)) continue;
    const double dx = fpmath::Log(double(k) * width) - mx;
    const double dy = fpmath::Log(p) - my;
    sxx = sxx + dx * dx;
    sxy = sxy + dx * dy;
    syy = syy + dy * dy;
  }
  if (!(sxx > 0.0)) return false;
  const double slope = sxy / sxx;
  out->exponent = -slope;
  out->amplitude = fpmath::Exp(my - slope * mx);
  out->r2 = syy > 0.0 ? (sxy * sxy) / (sxx * syy) : 1.0;
  return true;
}

}  // namespace spectraplot
