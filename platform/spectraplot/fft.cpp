// The transform: iterative decimation in time over a bit-reversed copy. The twiddles come
// from fpmath, so both builds multiply by the very same numbers.
#include "platform/fpmath.h"
#include "platform/spectraplot/spectrum.h"

#include <mutex>
#include <utility>

namespace spectraplot {

std::shared_ptr<const Transform::Tables> Transform::Make(int order) {
  const int n = 1 << order;
  auto t = std::make_shared<Tables>();
  t->cos.resize(size_t(n / 2));
  t->sin.resize(size_t(n / 2));
  t->reversed.resize(size_t(n));
  for (int k = 0; k < n / 2; ++k) fpmath::SinCosOfTurn(k, n, &t->sin[size_t(k)], &t->cos[size_t(k)]);
  for (int i = 0; i < n; ++i) {
    uint32_t r = 0;
    for (int b = 0; b < order; ++b)
      if (i & (1 << b)) r |= 1u << (order - 1 - b);
    t->reversed[size_t(i)] = r;
  }
  return t;
}

std::shared_ptr<const Transform::Tables> Transform::For(int order) {
  if (order < kMinOrder || order > kMaxOrder) return Make(order);
  static std::mutex lock;
  static std::shared_ptr<const Tables> made[kMaxOrder - kMinOrder + 1];
  std::lock_guard<std::mutex> hold(lock);
  std::shared_ptr<const Tables>& t = made[order - kMinOrder];
  if (!t) t = Make(order);  // a throw leaves it to the next object to make
  return t;
}

Transform::Transform(int order) : order_(order), n_(1 << order), t_(For(order)) {}

void Transform::Run(double* re, double* im) const {
  const std::vector<double>& cosines = t_->cos;
  const std::vector<double>& sines = t_->sin;
  for (int i = 0; i < n_; ++i) {
    const uint32_t j = t_->reversed[size_t(i)];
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
        const double wr = cosines[size_t(j * step)];
        const double wi = -sines[size_t(j * step)];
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
