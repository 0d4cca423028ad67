// The block loops of the filter calls: a cascade, run with its sections' recursions
// overlapped, gives bit for bit what its sections give one after the other, sample by sample,
// for every block length (the first and last samples of a block, the phases of the states)
// and in place; the states it leaves are those of the sections after the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "design.h"
#include "element.h"

#define WS_ISA cascadetest
#define WS_FUSED 0
#include "kernels.h"

namespace {

using namespace wavesieve;
namespace k = wavesieve::cascadetest::kernel;

// The sections written out as the filter defines them, one sample at a time.
struct PlainFirst {
  FirstOrderSection* f;
  double operator()(double x) const {
    const double w = f->a * f->w + x;
    const double y = f->b * (w - f->w);
    f->w = w;
    return y;
  }
};

struct PlainSecond {
  SectionCoefficients c;
  double *w1, *w2;
  bool bandPass = false;
  PlainSecond(SecondOrderSection& s, bool bp = false) : c{s.c1, s.c2, s.b0, s.b1, s.b2}, w1(&s.w1), w2(&s.w2), bandPass(bp) {}
  PlainSecond(RapidSection& r, int stage) : c(r.stage[stage]), w1(&r.w[2 * stage]), w2(&r.w[2 * stage + 1]) {}
  double operator()(double x) const {
    const double w = c.c1 * *w1 + (c.c2 * *w2 + x);
    const double y = bandPass ? c.b0 * w + c.b2 * *w2 : c.b0 * w + (c.b1 * *w1 + c.b2 * *w2);
    *w2 = *w1;
    *w1 = w;
    return y;
  }
};

using Plain = std::variant<PlainFirst, PlainSecond>;

// A designed channel with every kind of section on and states away from 0, different in
// every slot, so that a state put into the wrong place shows.
FilterElement Designed() {
  FilterElement e;
  e.settings.rate = 250;
  e.settings.hff = 35000;
  e.settings.notch = 60000;
  e.settings.rapid = 20000;
  e.settings.extNotchOn = 1;
  e.settings.extNotchCount = 4;
  e.settings.extNotchFreq = 500;
  e.settings.extNotchQStep = 1;
  e.settings.extNotchQ[0] = 120;
  DesignFilterElement(e);
  double v = 0.75;
  e.lff.w = v;
  e.lff2 = e.lff;
  e.lff2.w = -3.5;
  for (SecondOrderSection* s : {&e.hff, &e.notch, &e.bandPass, &e.extNotch[0], &e.extNotch[1], &e.extNotch[2],
                                &e.extNotch[3]}) {
    s->w1 = v += 13.5;
    s->w2 = v -= 40.25;
  }
  for (double& w : e.rapid.w) w = v += 7.0;
  return e;
}

std::vector<double> States(const FilterElement& e) {
  std::vector<double> v = {e.lff.w, e.lff2.w, e.rapid.w[0], e.rapid.w[1], e.rapid.w[2], e.rapid.w[3]};
  for (const SecondOrderSection* s : {&e.hff, &e.notch, &e.bandPass, &e.extNotch[0], &e.extNotch[1], &e.extNotch[2],
                                      &e.extNotch[3]})
    v.insert(v.end(), {s->w1, s->w2});
  return v;
}

struct WriteDouble {
  double* p;
  void operator()(int32_t i, double y) const { p[i] = y; }
};

using Read = k::ReadValue<k::Contiguous<const double>>;

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

k::FirstOrder SectionOf(const FirstOrderSection& f) { return k::FirstOrder(f); }
k::SecondOrder SectionOf(const SecondOrderSection& s) { return k::SecondOrder(s); }

// The cascade of the hosts' sections in the order given, their states stored back.
template <class... Host>
void Cascade(const double* in, double* out, int n, Host&... hosts) {
  auto sections = std::make_tuple(SectionOf(hosts)...);
  k::RunCascade(Read{{in}}, WriteDouble{out}, n, sections);
  std::apply([&](auto&... s) { (s.Store(hosts), ...); }, sections);
}

struct Case {
  const char* name;
  void (*run)(FilterElement& e, const double* in, double* out, int n);
  std::vector<Plain> (*plain)(FilterElement& e);
};

const Case kCases[] = {
    {"second order",
     [](FilterElement& e, const double* in, double* out, int n) {
       k::SecondOrder s(e.hff);
       k::Run(Read{{in}}, WriteDouble{out}, n, s);
       s.Store(e.hff);
     },
     [](FilterElement& e) { return std::vector<Plain>{PlainSecond(e.hff)}; }},
    {"band-pass",
     [](FilterElement& e, const double* in, double* out, int n) {
       k::BandPass s(e.bandPass);
       k::Run(Read{{in}}, WriteDouble{out}, n, s);
       s.Store(e.bandPass);
     },
     [](FilterElement& e) { return std::vector<Plain>{PlainSecond(e.bandPass, true)}; }},
    {"first order",
     [](FilterElement& e, const double* in, double* out, int n) { Cascade(in, out, n, e.lff); },
     [](FilterElement& e) { return std::vector<Plain>{PlainFirst{&e.lff}}; }},
    {"two first-order stages",
     [](FilterElement& e, const double* in, double* out, int n) {
       k::TwoFirstOrder s(e);
       k::Run(Read{{in}}, WriteDouble{out}, n, s);
       s.Store(e);
     },
     [](FilterElement& e) { return std::vector<Plain>{PlainFirst{&e.lff}, PlainFirst{&e.lff2}}; }},
    {"rapid",
     [](FilterElement& e, const double* in, double* out, int n) {
       k::Rapid s(e.rapid);
       k::Run(Read{{in}}, WriteDouble{out}, n, s);
       s.Store(e.rapid);
     },
     [](FilterElement& e) { return std::vector<Plain>{PlainSecond(e.rapid, 0), PlainSecond(e.rapid, 1)}; }},
    {"first order, two second order",
     [](FilterElement& e, const double* in, double* out, int n) { Cascade(in, out, n, e.lff, e.hff, e.notch); },
     [](FilterElement& e) { return std::vector<Plain>{PlainFirst{&e.lff}, PlainSecond(e.hff), PlainSecond(e.notch)}; }},
    {"seven sections",
     [](FilterElement& e, const double* in, double* out, int n) {
       Cascade(in, out, n, e.lff, e.extNotch[0], e.extNotch[1], e.extNotch[2], e.extNotch[3], e.hff, e.notch);
     },
     [](FilterElement& e) {
       return std::vector<Plain>{PlainFirst{&e.lff},        PlainSecond(e.extNotch[0]), PlainSecond(e.extNotch[1]),
                                 PlainSecond(e.extNotch[2]), PlainSecond(e.extNotch[3]), PlainSecond(e.hff),
                                 PlainSecond(e.notch)};
     }},
};

TEST(WaveSieveCascade, EqualsItsSectionsOneAfterTheOther) {
  for (const Case& c : kCases) {
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 31, 32, 33, 34, 100, 1000, 1001}) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << n << " samples" << (inPlace ? ", in place" : ""));
        FilterElement ours = Designed(), theirs = Designed();
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i) x[i] = double((i * 7919) % 4001 - 2000) + 0.125 * (i % 7);
        std::vector<double> expected(x);
        const std::vector<Plain> plain = c.plain(theirs);
        for (double& v : expected)
          for (const Plain& p : plain) v = std::visit([v](const auto& s) { return s(v); }, p);
        std::vector<double> got(n, -1.0);
        if (inPlace) {
          got = x;
          c.run(ours, got.data(), got.data(), n);
        } else {
          c.run(ours, x.data(), got.data(), n);
        }
        EXPECT_TRUE(SameBits(got, expected));
        EXPECT_TRUE(SameBits(States(ours), States(theirs)));
        if (n > 0) {
          EXPECT_NE(got, x);  // the sections did something
        }
      }
    }
  }
}

// Two blocks continue one another: the states a block leaves, in whichever phase it ended,
// carry the signal on exactly.
TEST(WaveSieveCascade, BlocksContinueOneAnother) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int n = 40;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = double((i * 104729) % 3001 - 1500);
    FilterElement whole = Designed();
    std::vector<double> expected(n);
    c.run(whole, x.data(), expected.data(), n);
    for (int cut = 1; cut < 8; ++cut) {
      FilterElement split = Designed();
      std::vector<double> got(n);
      c.run(split, x.data(), got.data(), cut);
      c.run(split, x.data() + cut, got.data() + cut, n - cut);
      EXPECT_TRUE(SameBits(got, expected)) << cut;
      EXPECT_TRUE(SameBits(States(split), States(whole))) << cut;
    }
  }
}

}  // namespace

// The Rapid lanes over contiguous 16-bit and float samples keep their samples in registers
// from input to output, in groups of eight: every length (groups and the steps after them),
// in place or not, gives bit for bit the sections one after the other with the sample
// readers' and writers' conversions, saturation included, and leaves their states.
template <class T>
void RapidContiguous(bool inPlace) {
  for (int n : {32, 33, 39, 40, 41, 47, 48, 49, 55, 100, 1000, 1001, 1007}) {
    SCOPED_TRACE(testing::Message() << n << " samples" << (inPlace ? ", in place" : ""));
    FilterElement ours = Designed(), theirs = Designed();
    std::vector<T> x(n);
    // steps of nearly full scale, whose overshoot saturates the 16-bit outputs both ways
    for (int i = 0; i < n; ++i) x[i] = T(((i / 24) % 2 ? 31000 : -31000) + (i * 7919) % 2001 - 1000);
    std::vector<T> expected(n);
    const PlainSecond one(theirs.rapid, 0), two(theirs.rapid, 1);
    for (int i = 0; i < n; ++i) {
      const double y = two(one(double(x[i])));
      expected[i] = std::is_same_v<T, int16_t> ? T(k::ToShort(y)) : T(y);
    }
    std::vector<T> got = inPlace ? x : std::vector<T>(n);
    const T* in = inPlace ? got.data() : x.data();
    k::Rapid s(ours.rapid);
    if constexpr (std::is_same_v<T, int16_t>)
      k::Run(k::ReadValue<k::Contiguous<const int16_t>>{{in}}, k::WriteShort<k::Contiguous<int16_t>>{{got.data()}}, n, s);
    else
      k::Run(k::ReadValue<k::Contiguous<const float>>{{in}}, k::WriteFloat<k::Contiguous<float>>{{got.data()}}, n, s);
    s.Store(ours.rapid);
    EXPECT_EQ(got, expected);
    if (std::is_same_v<T, int16_t> && n >= 1000) {
      EXPECT_NE(std::count(expected.begin(), expected.end(), T(32767)), 0);
      EXPECT_NE(std::count(expected.begin(), expected.end(), T(-32768)), 0);
    }
    EXPECT_TRUE(SameBits(States(ours), States(theirs)));
  }
}

TEST(WaveSieveCascade, RapidLanesOverContiguousSamplesEqualTheirSections) {
  for (bool inPlace : {false, true}) {
    RapidContiguous<int16_t>(inPlace);
    RapidContiguous<float>(inPlace);
  }
}
