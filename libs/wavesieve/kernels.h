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
#if WS_FUSED
#include <immintrin.h>
#endif
#include <tuple>
#include <type_traits>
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

// Every section runs its samples in three phases, by the sample's index modulo 3. A section
// keeps its states in three slots and writes each new state into the slot that no term
// needs any more, so that the states change places without a copy (a copy would lie on the
// path from one sample's state to the next) and the new state need not wait for the output
// terms of the old ones. After a block whose count is no multiple of 3 the states are put
// back in place (Settle). The arithmetic is the same in every phase.
constexpr int kPhases = 3;

// The slot d places after phase P's.
constexpr int Slot(int P, int d) { return (P + d) % kPhases; }

struct PassThrough {
  template <int P>
  double Step(double x) { return x; }
  void Settle(int) {}
};

// In phase P the state is s[P]; the new one goes to the next slot.
struct FirstOrder {
  double a, b, s[kPhases];
  explicit FirstOrder(const FirstOrderSection& f) : a(f.a), b(f.b), s{f.w, 0, 0} {}
  void Store(FirstOrderSection& f) const { f.w = s[0]; }
  template <int P>
  double Step(double x) {
    const double old = s[P];
    const double w = MulAdd(a, old, x);
    s[Slot(P, 1)] = w;
    return b * (w - old);
  }
  void Settle(int phase) { s[0] = s[phase]; }
  double operator()(double x) {
    const double y = Step<0>(x);
    Settle(1);
    return y;
  }
};

// Direct form II. The term of the older state is added first, so that only one multiply
// and one add lie between one sample's state and the next; the output adds the new state's
// term last, so that a following section gets its input soon. In phase P, w[P] is the newer
// state (w1), the slot before it the older (w2), and the new state goes to the next slot.
struct SecondOrder {
  double c1 = 0, c2 = 0, b0 = 1, b1 = 0, b2 = 0, w[kPhases] = {};
  SecondOrder() = default;
  explicit SecondOrder(const SecondOrderSection& s)
      : c1(s.c1), c2(s.c2), b0(s.b0), b1(s.b1), b2(s.b2), w{s.w1, 0, s.w2} {}
  SecondOrder(const SectionCoefficients& c, double s1, double s2)
      : c1(c.c1), c2(c.c2), b0(c.b0), b1(c.b1), b2(c.b2), w{s1, 0, s2} {}
  void Store(SecondOrderSection& s) const { s.w1 = w[0], s.w2 = w[2]; }
  template <int P>
  double Step(double x) {
    const double w1 = w[P], w2 = w[Slot(P, 2)];
    const double v = MulAdd(c1, w1, MulAdd(c2, w2, x));
    w[Slot(P, 1)] = v;
    return MulAdd(b0, v, MulAdd(b1, w1, b2 * w2));
  }
  void Settle(int phase) {
    const double w1 = w[phase], w2 = w[(phase + 2) % kPhases];
    w[0] = w1, w[2] = w2;
  }
  double operator()(double x) {
    const double y = Step<0>(x);
    Settle(1);
    return y;
  }
};

// The band-pass leaves out the b1 term, whose coefficient is 0.
struct BandPass : SecondOrder {
  using SecondOrder::SecondOrder;
  template <int P>
  double Step(double x) {
    const double w1 = w[P], w2 = w[Slot(P, 2)];
    const double v = MulAdd(c1, w1, MulAdd(c2, w2, x));
    w[Slot(P, 1)] = v;
    return MulAdd(b0, v, b2 * w2);
  }
};

// ---- the block loops -----------------------------------------------------------------------

// A cascade of K sections, software-pipelined: in step t section k works on sample t - k,
// taking what section k - 1 gave in the step before. The K recursions of one step do not
// wait for each other, so the processor overlaps them, and a cascade costs about the
// multiplies of its sections rather than the sum of their latencies. Every sample still
// passes every section in order with the same arithmetic, so the results are those of the
// sections one after the other. Sample t is read in step t and written in step t + K - 1,
// never before it is read, so in and out may be one buffer.
template <class Read, class Write, class Tuple>
inline void RunPipelined(const Read& read, const Write& write, int32_t count, Tuple& sections) {
  constexpr size_t K = std::tuple_size_v<Tuple>;
  Tuple local = sections;
  double carry[K] = {};  // carry[k]: section k's output of the step before
  // The sections of one step, last first, so that each takes its predecessor's carry before
  // the predecessor replaces it. T is t modulo 3; section k's phase is that of its sample.
  // Edge steps (the first and last K - 1) run only the sections that have a sample.
  auto step = [&]<bool Edge, int T>(int64_t t, std::bool_constant<Edge>, std::integral_constant<int, T>) {
    [&]<size_t... J>(std::index_sequence<J...>) {
      (
          [&] {
            constexpr size_t k = K - 1 - J;
            if (Edge && (t - int64_t(k) < 0 || t - int64_t(k) >= count)) return;
            double x;
            if constexpr (k == 0)
              x = read(int32_t(t));
            else
              x = carry[k - 1];
            x = std::get<k>(local).template Step<Slot(T, kPhases - int(k % kPhases))>(x);
            if constexpr (k == K - 1)
              write(int32_t(t - int64_t(k)), x);
            else
              carry[k] = x;
          }(),
          ...);
    }(std::make_index_sequence<K>{});
  };
  auto anyStep = [&](int64_t t, auto edge) {
    switch (t % kPhases) {
      case 0: return step(t, edge, std::integral_constant<int, 0>{});
      case 1: return step(t, edge, std::integral_constant<int, 1>{});
      default: return step(t, edge, std::integral_constant<int, 2>{});
    }
  };
  constexpr int first = int((K - 1) % kPhases);
  const int64_t fill = int64_t(K) - 1, steps = int64_t(count) + fill;
  int64_t t = 0;
  for (; t < fill && t < steps; ++t) anyStep(t, std::true_type{});
  for (; t + kPhases <= count; t += kPhases) {
    step(t, std::false_type{}, std::integral_constant<int, first>{});
    step(t + 1, std::false_type{}, std::integral_constant<int, Slot(first, 1)>{});
    step(t + 2, std::false_type{}, std::integral_constant<int, Slot(first, 2)>{});
  }
  for (; t < steps; ++t) anyStep(t, std::true_type{});
  const int phase = int(count % kPhases);
  if (phase != 0) std::apply([phase](auto&... section) { (section.Settle(phase), ...); }, local);
  sections = local;
}

// Two sections as the two lanes of one vector: lane 0 runs the first section on sample t,
// lane 1 the second on sample t - kSkew, so that one vector instruction does each step of
// both. The first section's outputs wait for the second in a ring of doubles; kSkew steps
// apart, the way through memory stays off the recursions' critical path. The first kSkew
// samples pass the first section alone and the last kSkew the second alone, one at a time.
// Each lane does the arithmetic of its section's Step instruction for instruction (a vector
// multiply-add rounds as the scalar one does), so the values are those of the sections one
// after the other, and the states left are theirs. Sample t is read in step t and written in
// step t + kSkew, so in and out may be one buffer.
constexpr int32_t kSkew = 16;
constexpr int32_t kRing = 32;  // a power of two above kSkew

#if defined(__SSE2__)
inline __m128d MulAdd(__m128d a, __m128d b, __m128d c) {
#if WS_FUSED
  return _mm_fmadd_pd(a, b, c);
#else
  return _mm_add_pd(_mm_mul_pd(a, b), c);
#endif
}

inline __m128d Lanes(double zero, double one) { return _mm_set_pd(one, zero); }
inline double Lane0(__m128d v) { return _mm_cvtsd_f64(v); }
inline double Lane1(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

// The lanes of the two sections: the constructor puts their states in the lanes, Advance runs
// the recursion of one step of both and answers what the step's output needs, Output makes
// that output, Store puts the states back. RunSkewed makes each step's output after the next
// step's recursion: where both wait for the same new state, the recursion comes first in the
// program and so gets the multiplier first.
struct SecondOrderLanes {
  struct Terms {
    __m128d v, w1, w2;
  };
  __m128d c1, c2, b0, b1, b2, w1, w2;
  SecondOrderLanes(const SecondOrder& one, const SecondOrder& two)
      : c1(Lanes(one.c1, two.c1)), c2(Lanes(one.c2, two.c2)), b0(Lanes(one.b0, two.b0)), b1(Lanes(one.b1, two.b1)),
        b2(Lanes(one.b2, two.b2)), w1(Lanes(one.w[0], two.w[0])), w2(Lanes(one.w[2], two.w[2])) {}
  Terms Advance(__m128d x) {
    const Terms t{MulAdd(c1, w1, MulAdd(c2, w2, x)), w1, w2};
    w2 = w1, w1 = t.v;
    return t;
  }
  __m128d Output(const Terms& t) const { return MulAdd(b0, t.v, MulAdd(b1, t.w1, _mm_mul_pd(b2, t.w2))); }
  void Store(SecondOrder& one, SecondOrder& two) const {
    one.w[0] = Lane0(w1), one.w[2] = Lane0(w2), two.w[0] = Lane1(w1), two.w[2] = Lane1(w2);
  }
};

struct FirstOrderLanes {
  struct Terms {
    __m128d w, s;
  };
  __m128d a, b, s;
  FirstOrderLanes(const FirstOrder& one, const FirstOrder& two)
      : a(Lanes(one.a, two.a)), b(Lanes(one.b, two.b)), s(Lanes(one.s[0], two.s[0])) {}
  Terms Advance(__m128d x) {
    const Terms t{MulAdd(a, s, x), s};
    s = t.w;
    return t;
  }
  __m128d Output(const Terms& t) const { return _mm_mul_pd(b, _mm_sub_pd(t.w, t.s)); }
  void Store(FirstOrder& one, FirstOrder& two) const { one.s[0] = Lane0(s), two.s[0] = Lane1(s); }
};

template <class S>
struct LanesOf;
template <>
struct LanesOf<SecondOrder> {
  using type = SecondOrderLanes;
};
template <>
struct LanesOf<FirstOrder> {
  using type = FirstOrderLanes;
};

// Called at the start of each step of the lanes; the contiguous samples convert beside them.
struct NothingBeside {
  void operator()(int32_t) const {}
};

// count is at least 2 * kSkew.
template <class Read, class Write, class S, class Beside = NothingBeside>
inline void RunSkewed(const Read& read, const Write& write, int32_t count, std::tuple<S, S>& sections,
                      const Beside& beside = {}) {
  S one = std::get<0>(sections), two = std::get<1>(sections);
  double ring[kRing];
  for (int32_t t = 0; t < kSkew; ++t) ring[t] = one(read(t));
  typename LanesOf<S>::type lanes(one, two);
  // Step t's output is made after step t + 1's recursion; the first section's output of step
  // t is read kSkew steps later, long after it is written.
  auto terms = lanes.Advance(Lanes(read(kSkew), ring[0]));
  for (int32_t t = kSkew + 1; t < count; ++t) {
    beside(t);
    const auto next = lanes.Advance(Lanes(read(t), ring[(t - kSkew) & (kRing - 1)]));
    const __m128d y = lanes.Output(terms);
    ring[(t - 1) & (kRing - 1)] = Lane0(y);
    write(t - 1 - kSkew, Lane1(y));
    terms = next;
  }
  const __m128d y = lanes.Output(terms);
  ring[(count - 1) & (kRing - 1)] = Lane0(y);
  write(count - 1 - kSkew, Lane1(y));
  lanes.Store(one, two);
  for (int32_t t = count - kSkew; t < count; ++t) write(t, two(ring[t & (kRing - 1)]));
  sections = std::tuple<S, S>(one, two);
}

// Contiguous 16-bit and float samples reach the LFF lanes converted to doubles eight at a time,
// and leave them the same way, in rings of doubles: the eight conversions ahead and the
// eight behind are made beside the lanes' steps, every eighth step, where the recursions
// leave the processor idle; made as phases of their own, between the steps, they would add
// their time to that of the recursions. Each value gets the conversion the sample readers
// and writers give it. Sample t is converted kAhead or fewer samples before step t needs it;
// output t is converted after step t + kBehind, when it is made: in and out may be one buffer.
constexpr int32_t kEight = 8;
constexpr int32_t kAhead = 3 * kEight;   // converted input before the step that needs it
constexpr int32_t kBehind = 2 * kSkew;   // steps from an output's making to its conversion
constexpr int32_t kStream = 64;          // a power of two above kAhead + kEight and kBehind + 2 * kEight

// Eight samples (or the n < 8 left) to doubles.
inline void LoadEight(const int16_t* in, double* x, int32_t n) {
  if (n == kEight) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16), hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    _mm_store_pd(x, _mm_cvtepi32_pd(lo));
    _mm_store_pd(x + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0xEE)));
    _mm_store_pd(x + 4, _mm_cvtepi32_pd(hi));
    _mm_store_pd(x + 6, _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0xEE)));
    return;
  }
  for (int32_t i = 0; i < n; ++i) x[i] = double(in[i]);
}

inline void LoadEight(const float* in, double* x, int32_t n) {
  if (n == kEight) {
    const __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + 4);
    _mm_store_pd(x, _mm_cvtps_pd(a));
    _mm_store_pd(x + 2, _mm_cvtps_pd(_mm_movehl_ps(a, a)));
    _mm_store_pd(x + 4, _mm_cvtps_pd(b));
    _mm_store_pd(x + 6, _mm_cvtps_pd(_mm_movehl_ps(b, b)));
    return;
  }
  for (int32_t i = 0; i < n; ++i) x[i] = double(in[i]);
}

// ToShort's minimum, maximum and truncation, several values to an instruction.
inline void StoreBlock(const double* y, int16_t* out, int32_t n) {
  int32_t i = 0;
#if defined(__AVX2__)
  const __m256d hi4 = _mm256_set1_pd(32767.0), lo4 = _mm256_set1_pd(-32768.0);
  auto four = [&](int32_t k) { return _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(_mm256_loadu_pd(y + k), hi4), lo4)); };
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four(i), four(i + 4)));
#else
  const __m128d hi = _mm_set1_pd(32767.0), lo = _mm_set1_pd(-32768.0);
  auto two = [&](int32_t k) { return _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(_mm_loadu_pd(y + k), hi), lo)); };
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_unpacklo_epi64(two(i), two(i + 2)), b = _mm_unpacklo_epi64(two(i + 4), two(i + 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < n; ++i) out[i] = ToShort(y[i]);
}

inline void StoreBlock(const double* y, float* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = float(y[i]);
}

template <class T, class S>
inline void RunSkewedStream(const T* in, T* out, int32_t count, std::tuple<S, S>& sections) {
  alignas(16) double x[kStream], y[kStream];
  int32_t ahead = 0, behind = 0;  // the next sample to convert in, the next output to convert out
  auto convertIn = [&] {
    if (ahead < count) LoadEight(in + ahead, x + (ahead & (kStream - 1)), count - ahead < kEight ? count - ahead : kEight);
    ahead += kEight;
  };
  while (ahead < kSkew + kAhead) convertIn();
  const auto beside = [&](int32_t t) {
    if (t % kEight != 0) return;
    convertIn();
    if (behind + kEight <= t - kBehind) {
      StoreBlock(y + (behind & (kStream - 1)), out + behind, kEight);
      behind += kEight;
    }
  };
  const auto read = [&x](int32_t t) { return x[t & (kStream - 1)]; };
  const auto write = [&y](int32_t i, double v) { y[i & (kStream - 1)] = v; };
  RunSkewed(read, write, count, sections, beside);
  for (; behind < count; behind += kEight)
    StoreBlock(y + (behind & (kStream - 1)), out + behind, count - behind < kEight ? count - behind : kEight);
}

// The Rapid lanes keep their contiguous samples in registers from the caller's input to its
// output: eight samples come in with one load, the first section's outputs reach the
// second's lane kLag steps later paired by shuffles, and eight outputs leave with one store.
// Through rings of doubles (two stores a step) or blocks converted between the steps, the
// steps waited on the stores where a neighbour on the same core slowed them (a third slower
// on some processors of a shared machine, from run to run), and the block edges, where one
// section runs alone, cost time of their own. The recursions of a group of kLag steps take
// only the outputs of the group before, so they need not wait for this group's output terms.
// Each lane's arithmetic is that of RunSkewed, so the values are the same. A group reads its
// eight samples before it writes the outputs of the eight the group before read, so in and
// out may be one buffer.
constexpr int32_t kLag = kEight;

// Eight samples to doubles, two to a register, as LoadEight converts them.
inline void LoadPairs(const int16_t* in, __m128d x[4]) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16), hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
  x[0] = _mm_cvtepi32_pd(lo);
  x[1] = _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0xEE));
  x[2] = _mm_cvtepi32_pd(hi);
  x[3] = _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0xEE));
}

inline void LoadPairs(const float* in, __m128d x[4]) {
  const __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + 4);
  x[0] = _mm_cvtps_pd(a);
  x[1] = _mm_cvtps_pd(_mm_movehl_ps(a, a));
  x[2] = _mm_cvtps_pd(b);
  x[3] = _mm_cvtps_pd(_mm_movehl_ps(b, b));
}

// Eight outputs, two to a register, converted as ToShort (StoreBlock's plain path) or float()
// converts each.
inline void StorePairs(const __m128d y[4], int16_t* out) {
  const __m128d hi = _mm_set1_pd(32767.0), lo = _mm_set1_pd(-32768.0);
  auto two = [&](__m128d v) { return _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(v, hi), lo)); };
  const __m128i a = _mm_unpacklo_epi64(two(y[0]), two(y[1])), b = _mm_unpacklo_epi64(two(y[2]), two(y[3]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, b));
}

inline void StorePairs(const __m128d y[4], float* out) {
  _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(y[0]), _mm_cvtpd_ps(y[1])));
  _mm_storeu_ps(out + 4, _mm_movelh_ps(_mm_cvtpd_ps(y[2]), _mm_cvtpd_ps(y[3])));
}

inline void StoreOne(double y, int16_t* out) { *out = ToShort(y); }
inline void StoreOne(double y, float* out) { *out = float(y); }

// count is at least 2 * kLag.
template <class T>
inline void RunLanesInRegisters(const T* in, T* out, int32_t count, std::tuple<SecondOrder, SecondOrder>& sections) {
  constexpr int kPairs = kLag / 2;
  SecondOrder one = std::get<0>(sections), two = std::get<1>(sections);
  double lag[kLag];  // lag[t % kLag]: the first section's output of step t - kLag, outside the groups
  for (int32_t t = 0; t < kLag; ++t) lag[t] = one(double(in[t]));
  SecondOrderLanes lanes(one, two);
  __m128d p[kPairs];  // at step t, the first section's outputs of steps t - kLag .. t - 1, two a register
  for (int k = 0; k < kPairs; ++k) p[k] = _mm_loadu_pd(lag + 2 * k);
  int32_t t = kLag;
  for (; t + kLag <= count; t += kLag) {
    __m128d x[kPairs];
    LoadPairs(in + t, x);
    typename SecondOrderLanes::Terms terms[kLag];
    __m128d o[kLag];
    auto input = [&](int j) { return j % 2 ? _mm_unpackhi_pd(x[j / 2], p[j / 2]) : _mm_unpacklo_pd(x[j / 2], p[j / 2]); };
    // Each step's output after the next step's recursion (see SecondOrderLanes).
    terms[0] = lanes.Advance(input(0));
    for (int j = 1; j < kLag; ++j) {
      terms[j] = lanes.Advance(input(j));
      o[j - 1] = lanes.Output(terms[j - 1]);
    }
    o[kLag - 1] = lanes.Output(terms[kLag - 1]);
    __m128d y[kPairs];
    for (int k = 0; k < kPairs; ++k) {
      p[k] = _mm_unpacklo_pd(o[2 * k], o[2 * k + 1]);
      y[k] = _mm_unpackhi_pd(o[2 * k], o[2 * k + 1]);
    }
    StorePairs(y, out + t - kLag);
  }
  // The last steps one at a time; t - kLag is a multiple of kLag here.
  for (int k = 0; k < kPairs; ++k) _mm_storeu_pd(lag + 2 * k, p[k]);
  for (; t < count; ++t) {
    const __m128d o = lanes.Output(lanes.Advance(Lanes(double(in[t]), lag[t % kLag])));
    lag[t % kLag] = Lane0(o);
    StoreOne(Lane1(o), out + t - kLag);
  }
  lanes.Store(one, two);
  for (t = count - kLag; t < count; ++t) StoreOne(two(lag[t % kLag]), out + t);
  sections = std::tuple<SecondOrder, SecondOrder>(one, two);
}

template <class Read, class Write, class S>
inline void RunLanes(const Read& read, const Write& write, int32_t count, std::tuple<S, S>& sections) {
  RunSkewed(read, write, count, sections);
}
// The plain store of a sample type: a buffer read and written with it streams in blocks.
template <class T>
struct PlainStore;
template <>
struct PlainStore<int16_t> {
  using Write = WriteShort<Contiguous<int16_t>>;
};
template <>
struct PlainStore<float> {
  using Write = WriteFloat<Contiguous<float>>;
};
template <class T, class S>
inline void RunLanes(const ReadValue<Contiguous<const T>>& read, const typename PlainStore<T>::Write& write,
                     int32_t count, std::tuple<S, S>& sections) {
  if constexpr (std::is_same_v<S, FirstOrder>)
    RunSkewedStream(read.a.p, write.a.p, count, sections);
  else
    RunLanesInRegisters(read.a.p, write.a.p, count, sections);
}
#endif

template <class T>
constexpr bool kLanePair = std::is_same_v<T, std::tuple<SecondOrder, SecondOrder>> ||
                           std::is_same_v<T, std::tuple<FirstOrder, FirstOrder>>;

// Each sample is read before its output is written, so in and out may be one buffer.
template <class Read, class Write, class Section>
inline void Run(const Read& read, const Write& write, int32_t count, Section& section) {
  std::tuple<Section> one(section);
  RunPipelined(read, write, count, one);
  section = std::get<0>(one);
}

// The Multi cascade, and every other run of more than one section.
template <class Read, class Write, class... Sections>
void RunCascade(const Read& read, const Write& write, int32_t count, std::tuple<Sections...>& sections) {
  if constexpr (sizeof...(Sections) == 0) {
    PassThrough identity;
    Run(read, write, count, identity);
  } else {
#if defined(__SSE2__)
    if constexpr (kLanePair<std::tuple<Sections...>>) {
      if (count >= 2 * kSkew) return RunLanes(read, write, count, sections);
    }
#endif
    RunPipelined(read, write, count, sections);
  }
}

// The two LFF stages and the two Rapid stages run as cascades of their own.
struct TwoFirstOrder {
  std::tuple<FirstOrder, FirstOrder> stages;
  TwoFirstOrder(const FilterElement& e) : stages(FirstOrder(e.lff), FirstOrder(e.lff2)) {}
  void Store(FilterElement& e) const { std::get<0>(stages).Store(e.lff), std::get<1>(stages).Store(e.lff2); }
};

// Between blocks a second-order section keeps w1 in slot 0 and w2 in slot 2.
struct Rapid {
  std::tuple<SecondOrder, SecondOrder> stages;
  explicit Rapid(const RapidSection& r)
      : stages(SecondOrder(r.stage[0], r.w[0], r.w[1]), SecondOrder(r.stage[1], r.w[2], r.w[3])) {}
  void Store(RapidSection& r) const {
    const auto& [one, two] = stages;
    r.w[0] = one.w[0], r.w[1] = one.w[2], r.w[2] = two.w[0], r.w[3] = two.w[2];
  }
};

template <class Read, class Write>
inline void Run(const Read& read, const Write& write, int32_t count, TwoFirstOrder& section) {
  RunCascade(read, write, count, section.stages);
}

template <class Read, class Write>
inline void Run(const Read& read, const Write& write, int32_t count, Rapid& section) {
  RunCascade(read, write, count, section.stages);
}

}  // namespace wavesieve::WS_ISA::kernel
