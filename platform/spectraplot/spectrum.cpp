// Blocks into the mean power spectrum: window, zero padding, transform, one-sided power.
#include "platform/spectraplot/spectrum.h"

#include <algorithm>

#include "platform/fpmath.h"

namespace spectraplot {

std::unique_ptr<Spectrum> Spectrum::Create(int32_t order) {
  if (order < kMinOrder || order > kMaxOrder) return nullptr;
  return std::unique_ptr<Spectrum>(new Spectrum(order));
}

// Points() and LastBin() read transform_, so it must stay declared ahead of the buffers sized from
// them.
Spectrum::Spectrum(int order)
    : transform_(order), sum_(size_t(LastBin() + 1)), block_(size_t(Points())), re_(size_t(LastBin() + 1)),
      im_(size_t(LastBin() + 1)), work_(size_t(2 * Points())), weights_(size_t(Points())) {}

bool Spectrum::SetWindow(int32_t type) {
  if (type != kRectangular && type != kHann && type != kHamming) return false;
  window_ = type;
  return true;
}

void Spectrum::Clear() {
  std::fill(sum_.begin(), sum_.end(), 0.0);
  blocks_ = 0;
}

// Refills the weights only when the window type or block length differs from the last call, and
// keeps their summed squares for Add to divide by.
void Spectrum::PrepareWindow(int32_t count) {
  if (weightsType_ == window_ && weightsCount_ == count) return;
  double energy = 0.0;
  for (int32_t j = 0; j < count; ++j) {
    double w = 1.0;
    if (window_ != kRectangular) {
      double s, c;
      fpmath::SinCosOfTurn(j, count, &s, &c);
      w = window_ == kHann ? 0.5 - 0.5 * c : 0.54 - 0.46 * c;
    }
    weights_[size_t(j)] = w;
    energy = energy + w * w;
  }
  weightsType_ = window_;
  weightsCount_ = count;
  weightsEnergy_ = energy;
}

int64_t Spectrum::Add(const int16_t* samples, int32_t count) {
  const int n = Points();
  if (!samples || count < 1 || count > n) return 0;
  PrepareWindow(count);
  for (int32_t j = 0; j < count; ++j) block_[size_t(j)] = double(samples[j]) * weights_[size_t(j)];
  // Zeroes the tail, which may still hold samples of a longer earlier block.
  std::fill(block_.begin() + count, block_.end(), 0.0);
  transform_.Run(block_.data(), re_.data(), im_.data(), work_.data());
  const double denominator = double(n) * weightsEnergy_;
  // The energy can be zero: a one-sample Hann window weighs 0.5 - 0.5 = 0. Such a block adds no
  // power but is still counted.
  if (denominator > 0.0) {
    for (int k = 0; k <= LastBin(); ++k) {
      const double magnitude = re_[size_t(k)] * re_[size_t(k)] + im_[size_t(k)] * im_[size_t(k)];
      // Bins 0 and N/2 have no mirror image; the others count twice for their negative frequency.
      // The bins then add up to the weighted mean square of the block, so a constant 3 gives 9.
      const double one = (k == 0 || k == LastBin()) ? 1.0 : 2.0;
      sum_[size_t(k)] = sum_[size_t(k)] + one * magnitude / denominator;
    }
  }
  return ++blocks_;
}

double Spectrum::BinWidth() const { return rate_ > 0 ? double(rate_) / double(Points()) : 0.0; }

double Spectrum::Power(int k) const { return blocks_ > 0 ? sum_[size_t(k)] / double(blocks_) : 0.0; }

}  // namespace spectraplot
