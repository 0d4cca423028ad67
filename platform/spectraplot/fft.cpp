// The transform: iterative decimation in time over a bit-reversed copy. The twiddles come
// from fpmath, so both builds multiply by the very same numbers.
#include "platform/fpmath.h"
#include "platform/spectraplot/spectrum.h"

#include <utility>

namespace spectraplot {

Transform::Transform(int order)
    : order_(order), n_(1 << order), cos_(size_t(n_ / 2)), sin_(size_t(n_ / 2)), reversed_(size_t(n_)) {
  for (int k = 0; k < n_ / 2; ++k) fpmath::SinCosOfTurn(k, n_, &sin_[size_t(k)], &cos_[size_t(k)]);
  for (int i = 0; i < n_; ++i) {
    uint32_t r = 0;
    for (int b = 0; b < order_; ++b)
      if (i & (1 << b)) r |= 1u << (order_ - 1 - b);
    reversed_[size_t(i)] = r;
  }
}

void Transform::Run(double* re, double* im) const {
  for (int i = 0; i < n_; ++i) {
    const uint32_t j = reversed_[size_t(i)];
    if (j > uint32_t(i)) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (int size = 2; size <= n_; size *= 2) {
    const int half = size / 2;
    const int step = n_ / size;
    for (int start = 0; start < n_; start += size) {
      for (int j = 0; j < half; ++j) {
        // exp(-2 pi i j step / N)
        const double wr = cos_[size_t(j * step)];
        const double wi = -sin_[size_t(j * step)];
        const int a = start + j;
        const int b = a + half;
        const double tr = re[b] * wr - im[b] * wi;
        const double ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }
}

}  // namespace spectraplot
