// One FFT object: its settings, the mean power spectrum of the blocks added since the last
// clear, and the measures read from it (include/spectraplot.h gives the definitions).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace spectraplot {

constexpr int kMinOrder = 8;
constexpr int kMaxOrder = 12;

enum WindowType : int32_t { kRectangular = 0, kHann = 1, kHamming = 2 };

struct FitResult {
  double exponent = 0.0;   // k of P = A / f^k
  double amplitude = 0.0;  // A
  double r2 = 0.0;
};

// Transform of N = 2^order real points, with the twiddles of its order (cos and sin of
// 2 pi k / N for k < N/2, and each pass's turns laid out together): made once for each order
// of 8..12 and shared by every object of that order, since they are the same numbers.
class Transform {
 public:
  explicit Transform(int order);
  int Points() const { return n_; }
  // Bins 0..N/2 of the N points x into re and im (N/2 + 1 each); work holds 2N doubles.
  void Run(const double* x, double* re, double* im, double* work) const;

 private:
  struct Tables {
    std::vector<double> cos, sin;
    std::vector<double> stages;
  };
  static std::shared_ptr<const Tables> Make(int order);
  static std::shared_ptr<const Tables> For(int order);

  int order_;
  int n_;
  std::shared_ptr<const Tables> t_;
};

class Spectrum {
 public:
  // NULL for an order outside 8..12; throws std::bad_alloc when memory is short.
  static std::unique_ptr<Spectrum> Create(int32_t order);

  int Points() const { return transform_.Points(); }
  int LastBin() const { return Points() / 2; }

  void SetRate(int32_t rate) { rate_ = rate; }
  int32_t Rate() const { return rate_; }
  bool SetWindow(int32_t type);
  int32_t Window() const { return window_; }

  void Clear();
  // Adds the spectrum of count samples (1..N) to the mean; answers the blocks in it.
  int64_t Add(const int16_t* samples, int32_t count);
  int64_t Blocks() const { return blocks_; }

  double BinWidth() const;
  // The mean spectrum's bin k, 0 <= k <= N/2.
  double Power(int k) const;

  bool ValidRange(int32_t first, int32_t last) const { return first >= 0 && first <= last && last <= LastBin(); }
  // The measures over a valid range first..last.
  double BandPower(int first, int last) const;
  double MeanFrequency(int first, int last) const;
  double EdgeFrequency(int first, int last, int32_t percent) const;
  bool PowerLawFit(int first, int last, FitResult* out) const;

 private:
  explicit Spectrum(int order);
  void PrepareWindow(int32_t count);

  Transform transform_;
  int32_t rate_ = 0;
  int32_t window_ = kRectangular;
  int64_t blocks_ = 0;
  std::vector<double> sum_;     // summed block spectra, N/2 + 1 bins
  std::vector<double> block_, re_, im_, work_;
  // The window of the last block length (blocks of one length follow each other).
  std::vector<double> weights_;
  int32_t weightsType_ = -1;
  int32_t weightsCount_ = 0;
  double weightsEnergy_ = 0.0;
};

}  // namespace spectraplot
