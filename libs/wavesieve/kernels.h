// The per-sample sections, the sample readers and writers, and the block loops that every
// filter call runs. Sections copy their coefficients and states into locals for the block
// and write the states back once at its end. Included by filter_impl.h only, once per
// instruction set (WS_ISA, WS_FUSED).
#pragma once
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <tuple>
#include <utility>

#include "element.h"

namespace wavesieve::WS_ISA::kernel {

// a * b + c; in the fused build with one rounding, which halves the time from one sample's
// state to the next.
inline double MulAdd(double a, double b, double c) {
#if WS_FUSED
  return __builtin_fma(a, b, c);
#else
  return a * b + c;
#endif
}

// ---- conversions ---------------------------------------------------------------------

// Truncated toward zero and saturated to 16 bits, without branches (a minimum and a maximum
// instruction); a NaN, which no designed section produces, gives 32767.
inline int16_t ToShort(double y) {
#if defined(__SSE2__)
  __m128d v = _mm_min_sd(_mm_set_sd(y), _mm_set_sd(32767.0));
  v = _mm_max_sd(v, _mm_set_sd(-32768.0));
  return int16_t(_mm_cvttsd_si32(v));
#else
  y = (y < 32767.0 || y != y) ? (y == y ? y : 32767.0) : 32767.0;
  y = y > -32768.0 ? y : -32768.0;
  return int16_t(int32_t(y));
#endif
}

// Truncated toward zero without saturation; a value beyond 32 bits (or a NaN) answers
// INT32_MIN, as the processor's own conversion does, instead of being undefined.
inline int32_t ToLong(double y) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(y));
#else
  return (y > -2147483649.0 && y < 2147483648.0) ? int32_t(y) : INT32_MIN;
#endif
}

// 32-bit integer subtraction, wrapping as the hardware does.
inline int32_t Subtract(int32_t x, int32_t offset) { return int32_t(uint32_t(x) - uint32_t(offset)); }

// ---- readers and writers -------------------------------------------------------------

template <class T>
struct Contiguous {
  T* p;
  T& at(int32_t i) const { return p[i]; }
};

// A byte stride (uint64_t for the unsigned strides, int64_t for the signed ones); the
// address is formed only for the element used.
template <class T, class Stride>
struct Strided {
  T* p;
  Stride stride;
  T& at(int32_t i) const {
    return *reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(Stride(i) * stride));
  }
};

// An unsigned stride rounded down to a multiple of the sample size.
inline uint64_t UnsignedStride(int32_t stride, uint32_t size) { return uint32_t(stride) & ~(size - 1u); }
// A signed stride rounded toward zero to a multiple of the sample size.
inline int64_t SignedStride(int32_t stride, int32_t size) { return int64_t(stride) - int64_t(stride) % size; }

template <class Access>
struct ReadValue {
  Access a;
  double operator()(int32_t i) const { return double(a.at(i)); }
};

template <class Access>
struct ReadMinusOffset {
  Access a;
  int32_t offset;
  double operator()(int32_t i) const { return double(Subtract(a.at(i), offset)); }
};

template <class Access>
struct WriteShort {
  Access a;
  void operator()(int32_t i, double y) const { a.at(i) = ToShort(y); }
};

template <class Access>
struct WriteScaledShort {
  Access a;
  double reciprocal;
  void operator()(int32_t i, double y) const { a.at(i) = ToShort(y * reciprocal); }
};

template <class Access>
struct WriteLong {
  Access a;
  void operator()(int32_t i, double y) const { a.at(i) = ToLong(y); }
};

template <class Access>
struct WriteFloat {
  Access a;
  void operator()(int32_t i, double y) const { a.at(i) = float(y); }
};

inline double Reciprocal(int32_t divisor) { return 1.0 / double(divisor < 1 ? 1 : divisor); }

// ---- sections --------------------------------------------------------------------------

struct PassThrough {
  double operator()(double x) { return x; }
};

struct FirstOrder {
  double a, b, s;
  explicit FirstOrder(const FirstOrderSection& f) : a(f.a), b(f.b), s(f.w) {}
  void Store(FirstOrderSection& f) const { f.w = s; }
  double operator()(double x) {
    const double w = MulAdd(a, s, x);
    const double y = b * (w - s);
    s = w;
    return y;
  }
};

// Direct form II. The term of the older state is added first, so that only one multiply
// and one add lie between one sample's state and the next; the output adds the new state's
// term last, so that a following section gets its input soon.
struct SecondOrder {
  double c1 = 0, c2 = 0, b0 = 1, b1 = 0, b2 = 0, w1 = 0, w2 = 0;
  SecondOrder() = default;
  explicit SecondOrder(const SecondOrderSection& s)
      : c1(s.c1), c2(s.c2), b0(s.b0), b1(s.b1), b2(s.b2), w1(s.w1), w2(s.w2) {}
  SecondOrder(const SectionCoefficients& c, double s1, double s2)
      : c1(c.c1), c2(c.c2), b0(c.b0), b1(c.b1), b2(c.b2), w1(s1), w2(s2) {}
  void Store(SecondOrderSection& s) const { s.w1 = w1, s.w2 = w2; }
  double operator()(double x) {
    const double w = MulAdd(c1, w1, MulAdd(c2, w2, x));
    const double y = MulAdd(b0, w, MulAdd(b1, w1, b2 * w2));
    w2 = w1;
    w1 = w;
    return y;
  }
};

// The band-pass leaves out the b1 term, whose coefficient is 0.
struct BandPass : SecondOrder {
  using SecondOrder::SecondOrder;
  double operator()(double x) {
    const double w = MulAdd(c1, w1, MulAdd(c2, w2, x));
    const double y = MulAdd(b0, w, b2 * w2);
    w2 = w1;
    w1 = w;
    return y;
  }
};

// ---- the block loops -----------------------------------------------------------------------

// Each sample is read before its output is written, so in and out may be one buffer.
template <class Read, class Write, class Section>
inline void Run(const Read& read, const Write& write, int32_t count, Section& section) {
  for (int32_t i = 0; i < count; ++i) write(i, section(read(i)));
}

// Sections First .. First + Count - 1 of a cascade over a tile, sample by sample, their
// states in locals for the tile.
template <size_t First, size_t... I, class Tuple>
inline void RunGroup(double* tile, int n, Tuple& sections, std::index_sequence<I...>) {
  auto local = std::make_tuple(std::get<First + I>(sections)...);
  for (int i = 0; i < n; ++i) {
    double x = tile[i];
    ((x = std::get<I>(local)(x)), ...);
    tile[i] = x;
  }
  ((std::get<First + I>(sections) = std::get<I>(local)), ...);
}

constexpr size_t kGroup = 3;

template <size_t First, class Tuple>
inline void RunGroups(double* tile, int n, Tuple& sections) {
  constexpr size_t K = std::tuple_size_v<Tuple>;
  if constexpr (First < K) {
    constexpr size_t count = K - First < kGroup ? K - First : kGroup;
    RunGroup<First>(tile, n, sections, std::make_index_sequence<count>{});
    RunGroups<First + count>(tile, n, sections);
  }
}

constexpr int kTile = 256;

// The Multi cascade. Up to three sections run sample by sample; a longer cascade keeps
// more samples in flight than the processor can overlap, so it runs in groups of three
// sections over tiles of samples. Every sample still passes every section in order with the
// same arithmetic, so the results are those of the sections one after the other.
template <class Read, class Write, class... Sections>
void RunCascade(const Read& read, const Write& write, int32_t count, std::tuple<Sections...>& sections) {
  constexpr size_t K = sizeof...(Sections);
  if constexpr (K == 0) {
    PassThrough identity;
    Run(read, write, count, identity);
  } else if constexpr (K <= kGroup) {
    std::tuple<Sections...> local = sections;
    auto cascade = [&local](double x) {
      std::apply([&x](auto&... section) { ((x = section(x)), ...); }, local);
      return x;
    };
    Run(read, write, count, cascade);
    sections = local;
  } else {
    double tile[kTile];
    for (int32_t base = 0; base < count; base += kTile) {
      const int n = count - base < kTile ? int(count - base) : kTile;
      for (int i = 0; i < n; ++i) tile[i] = read(base + i);
      RunGroups<0>(tile, n, sections);
      for (int i = 0; i < n; ++i) write(base + i, tile[i]);
    }
  }
}

// Two stages run sample by sample: few enough for the processor to overlap them.
struct TwoFirstOrder {
  FirstOrder one, two;
  TwoFirstOrder(const FilterElement& e) : one(e.lff), two(e.lff2) {}
  void Store(FilterElement& e) const { one.Store(e.lff), two.Store(e.lff2); }
  double operator()(double x) { return two(one(x)); }
};

struct Rapid {
  SecondOrder one, two;
  explicit Rapid(const RapidSection& r) : one(r.stage[0], r.w[0], r.w[1]), two(r.stage[1], r.w[2], r.w[3]) {}
  void Store(RapidSection& r) const { r.w[0] = one.w1, r.w[1] = one.w2, r.w[2] = two.w1, r.w[3] = two.w2; }
  double operator()(double x) { return two(one(x)); }
};

}  // namespace wavesieve::WS_ISA::kernel
