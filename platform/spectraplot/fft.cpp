// The transform of N real points: the N/2 even and odd samples as one complex sequence, its
// N/2-point transform in Stockham's self-sorting form, radix 4 (each pass reads one buffer
// and writes the other in order, so no bit-reversed copy is needed), and the split of that
// spectrum into the real sequence's bins 0..N/2. The twiddles come from fpmath, so both
// builds multiply by the very same numbers.
#include "platform/fpmath.h"
#include "platform/spectraplot/spectrum.h"

#include <mutex>
#include <utility>

namespace spectraplot {

std::shared_ptr<const Transform::Tables> Transform::Make(int order) {
  const int n = 1 << order;
  const int m = n / 2;
  auto t = std::make_shared<Tables>();
  t->cos.resize(size_t(m));
  t->sin.resize(size_t(m));
  for (int k = 0; k < m; ++k) fpmath::SinCosOfTurn(k, n, &t->sin[size_t(k)], &t->cos[size_t(k)]);
  // The radix-4 passes of the half-length transform, the longest first: a pass over blocks of
  // length len takes the turns p / len, 2p / len and 3p / len for p < len / 4, which are the
  // N-point turns 2ps, 4ps and 6ps with s = m / len. Each pass's turns lie together, as six
  // rows of len / 4 (cos and sin of each), in the order the pass reads them.
  t->stages.reserve(size_t(2 * m));
  for (int len = m, s = 1; len >= 4; len /= 4, s *= 4) {
    for (int j = 1; j <= 3; ++j) {
      const size_t row = t->stages.size();
      t->stages.resize(row + size_t(len / 2));
      for (int p = 0; p < len / 4; ++p)
        fpmath::SinCosOfTurn(int64_t(2 * j) * p * s, n, &t->stages[row + size_t(len / 4 + p)], &t->stages[row + size_t(p)]);
    }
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

void Transform::Run(const double* x, double* re, double* im, double* work) const {
  const int m = n_ / 2;
  // The complex sequence z[k] = x[2k] + i x[2k+1] and the buffer the passes write into.
  double* ar = work;
  double* ai = work + m;
  double* br = work + 2 * m;
  double* bi = work + 3 * m;
  const double* w = t_->stages.data();
  int len = m, s = 1;
  if (m >= 4) {
    // The first radix-4 pass (stride 1) reads z from x itself: the same arithmetic as the
    // passes below, without a copy of z first.
    const int h = m / 4;
    const double *c1 = w, *s1 = w + h, *c2 = w + 2 * h, *s2 = w + 3 * h, *c3 = w + 4 * h, *s3 = w + 5 * h;
    for (int p = 0; p < h; ++p) {
      const double x0r = x[2 * p], x0i = x[2 * p + 1];
      const double x1r = x[2 * (p + h)], x1i = x[2 * (p + h) + 1];
      const double x2r = x[2 * (p + 2 * h)], x2i = x[2 * (p + 2 * h) + 1];
      const double x3r = x[2 * (p + 3 * h)], x3i = x[2 * (p + 3 * h) + 1];
      const double t0r = x0r + x2r, t0i = x0i + x2i;
      const double t1r = x0r - x2r, t1i = x0i - x2i;
      const double t2r = x1r + x3r, t2i = x1i + x3i;
      const double t3r = x1i - x3i, t3i = x3r - x1r;
      ar[4 * p] = t0r + t2r;
      ai[4 * p] = t0i + t2i;
      const double u1r = t1r + t3r, u1i = t1i + t3i;
      const double u2r = t0r - t2r, u2i = t0i - t2i;
      const double u3r = t1r - t3r, u3i = t1i - t3i;
      if (p == 0) {
        ar[1] = u1r, ai[1] = u1i, ar[2] = u2r, ai[2] = u2i, ar[3] = u3r, ai[3] = u3i;
        continue;
      }
      ar[4 * p + 1] = u1r * c1[p] + u1i * s1[p];
      ai[4 * p + 1] = u1i * c1[p] - u1r * s1[p];
      ar[4 * p + 2] = u2r * c2[p] + u2i * s2[p];
      ai[4 * p + 2] = u2i * c2[p] - u2r * s2[p];
      ar[4 * p + 3] = u3r * c3[p] + u3i * s3[p];
      ai[4 * p + 3] = u3i * c3[p] - u3r * s3[p];
    }
    w += 6 * h;
    len = m / 4;
    s = 4;
  } else {
    for (int k = 0; k < m; ++k) {
      ar[k] = x[2 * k];
      ai[k] = x[2 * k + 1];
    }
  }
  // One radix-4 pass: blocks of length len at stride s, h = len / 4. The four elements
  // q + s (p + j h), j = 0..3, give the four outputs q + s (4p + k), the k-th of them their
  // 4-point transform's bin k turned by exp(-2 pi i k p / len).
  for (; len >= 4; len /= 4, s *= 4) {
    const int h = len / 4;
    const double *c1 = w, *s1 = w + h, *c2 = w + 2 * h, *s2 = w + 3 * h, *c3 = w + 4 * h, *s3 = w + 5 * h;
    for (int p = 0; p < h; ++p) {
      const double* x0r = ar + s * p;
      const double* x0i = ai + s * p;
      const double* x1r = x0r + s * h;
      const double* x1i = x0i + s * h;
      const double* x2r = x1r + s * h;
      const double* x2i = x1i + s * h;
      const double* x3r = x2r + s * h;
      const double* x3i = x2i + s * h;
      double* y0r = br + s * 4 * p;
      double* y0i = bi + s * 4 * p;
      double* y1r = y0r + s;
      double* y1i = y0i + s;
      double* y2r = y1r + s;
      double* y2i = y1i + s;
      double* y3r = y2r + s;
      double* y3i = y2i + s;
      if (p == 0) {  // every turn is 1
        for (int q = 0; q < s; ++q) {
          const double t0r = x0r[q] + x2r[q], t0i = x0i[q] + x2i[q];
          const double t1r = x0r[q] - x2r[q], t1i = x0i[q] - x2i[q];
          const double t2r = x1r[q] + x3r[q], t2i = x1i[q] + x3i[q];
          // -i (x1 - x3)
          const double t3r = x1i[q] - x3i[q], t3i = x3r[q] - x1r[q];
          y0r[q] = t0r + t2r;
          y0i[q] = t0i + t2i;
          y1r[q] = t1r + t3r;
          y1i[q] = t1i + t3i;
          y2r[q] = t0r - t2r;
          y2i[q] = t0i - t2i;
          y3r[q] = t1r - t3r;
          y3i[q] = t1i - t3i;
        }
        continue;
      }
      // exp(-2 pi i k p / len) = (cos, -sin) of the turn
      const double w1r = c1[p], w1i = s1[p], w2r = c2[p], w2i = s2[p], w3r = c3[p], w3i = s3[p];
      for (int q = 0; q < s; ++q) {
        const double t0r = x0r[q] + x2r[q], t0i = x0i[q] + x2i[q];
        const double t1r = x0r[q] - x2r[q], t1i = x0i[q] - x2i[q];
        const double t2r = x1r[q] + x3r[q], t2i = x1i[q] + x3i[q];
        const double t3r = x1i[q] - x3i[q], t3i = x3r[q] - x1r[q];
        y0r[q] = t0r + t2r;
        y0i[q] = t0i + t2i;
        const double u1r = t1r + t3r, u1i = t1i + t3i;
        const double u2r = t0r - t2r, u2i = t0i - t2i;
        const double u3r = t1r - t3r, u3i = t1i - t3i;
        y1r[q] = u1r * w1r + u1i * w1i;
        y1i[q] = u1i * w1r - u1r * w1i;
        y2r[q] = u2r * w2r + u2i * w2i;
        y2i[q] = u2i * w2r - u2r * w2i;
        y3r[q] = u3r * w3r + u3i * w3i;
        y3i[q] = u3i * w3r - u3r * w3i;
      }
    }
    w += 6 * h;
    std::swap(ar, br);
    std::swap(ai, bi);
  }
  if (len == 2) {  // an odd power of two: a last radix-2 pass, whose turn is 1
    for (int q = 0; q < s; ++q) {
      br[q] = ar[q] + ar[q + s];
      bi[q] = ai[q] + ai[q + s];
      br[q + s] = ar[q] - ar[q + s];
      bi[q + s] = ai[q] - ai[q + s];
    }
    std::swap(ar, br);
    std::swap(ai, bi);
  }
  // The split: with Z = the transform of z and Zc[k] = conj(Z[m - k]),
  //   X[k] = (Z[k] + Zc[k]) / 2 - i exp(-2 pi i k / N) (Z[k] - Zc[k]) / 2.
  re[0] = ar[0] + ai[0];
  im[0] = 0.0;
  re[m] = ar[0] - ai[0];
  im[m] = 0.0;
  const double* cosines = t_->cos.data();
  const double* sines = t_->sin.data();
  for (int k = 1; k < m; ++k) {
    const double zr = ar[k], zi = ai[k], cr = ar[m - k], ci = -ai[m - k];
    const double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
    const double dr = 0.5 * (zr - cr), di = 0.5 * (zi - ci);
    // -i (dr + i di) = di - i dr, turned by (cos, -sin)
    const double c = cosines[k], sn = sines[k];
    re[k] = er + (di * c - dr * sn);
    im[k] = ei - (di * sn + dr * c);
  }
}

}  // namespace spectraplot
