// Coefficients and filter outputs against the independent scipy reference in
// reference_fixture.inc (tools/wavesieve_reference.py), and the frequency responses of the
// designed sections.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "design.h"
#include "element.h"
#ifndef _WIN32
#include "filter_isa.h"
#endif
#include "wavesieve.h"

namespace {

// Rapid1 and Rapid2 are the two stages of one Rapid design, so a fixture row of either kind
// carries the same sort of parameters and Ours() picks the stage.
enum class RefKind { Lff, Hff, Rapid1, Rapid2, BandPass, Notch, ExtNotch };
enum class RefFamily { Lff, Hff, Notch, BandPass, Rapid, Multi };

// The meaning of p1 and p2 depends on kind. p1 is a frequency in thousandths of a hertz, but in
// tenths for ExtNotch. p2 is the width of a BandPass and the Q of the two notch kinds; the other
// kinds ignore it. a holds a1 and a2 only, with the leading 1 of the denominator implied.
struct RefSection {
  RefKind kind;
  int32_t rate, p1, p2;
  double b[3], a[2];
};
// Unlike RefSection, a includes the leading denominator coefficient: a[0] is compared with the
// product of the two stages' leading ones.
struct RefButter4 {
  int32_t rate, cutoff;
  double b[5], a[5];
};
struct RefSettings {
  int32_t rate, lff, hff, rapid, bpfc, bpfw, notch, notchq, exton, extcount, extfreq, extqstep, extq[4];
};
struct RefCase {
  const char* name;
  RefFamily family;
  int32_t sw;
  RefSettings s;
  // Both outputs are unrounded doubles. The checks apply offset, divisor, truncation and
  // saturation themselves, so one reference serves several sample types.
  const double* out16;  // reference output of kRefInput16
  const double* out32;  // reference output of kRefInput32
};

#include "reference_fixture.inc"

constexpr double kExactPi = 3.14159265358979323846;

using wavesieve::FilterElement;
using wavesieve::SectionCoefficients;

// Relative agreement. Coefficients that are 0 in exact arithmetic (c1 of a section at a
// quarter of the rate) come out near 3e-10 from the pi constant 3.141592654: those are held
// to 1e-8 of a tenth of the section's largest coefficient.
void ExpectClose(double ours, double ref, double scale, const char* what, int index) {
  // With scale 1 a reference of 0 gets a tolerance of 1e-9, which admits the 3e-10 residue; a
  // reference of 0.5 gets 5e-9. Without the floor a zero reference would demand an exact zero.
  EXPECT_LE(std::fabs(ours - ref), 1e-8 * std::max(std::fabs(ref), 0.1 * scale))
      << what << "[" << index << "] ours " << ours << " reference " << ref;
}

// b0 b1 b2 and a1 a2 of one designed section
struct Coefficients {
  double b[3], a[2];
};
// The sections keep their feedback terms with the sign of the recursion (added to the output),
// scipy with the sign of the denominator. Hence the negation: c1 = 1.5 becomes a1 = -1.5. Note
// that the arguments start with c1 and c2, not with the b terms.
Coefficients FromSection(double c1, double c2, double b0, double b1, double b2) { return {{b0, b1, b2}, {-c1, -c2}}; }
Coefficients FromStage(const SectionCoefficients& c) { return FromSection(c.c1, c.c2, c.b0, c.b1, c.b2); }

// Designs a fresh element from the rate and what set() writes, so no setting leaks from one row to
// the next. set() has to run before DesignFilterElement, which derives the coefficients from the
// settings. The lambdas passed in must stay without captures to convert to this function pointer
// type.
FilterElement Designed(int32_t rate, void (*set)(wavesieve::FilterSettings&, int32_t, int32_t), int32_t p1, int32_t p2) {
  FilterElement e;
  e.settings.rate = rate;
  set(e.settings, p1, p2);
  wavesieve::DesignFilterElement(e);
  return e;
}

// Runs our design for one fixture row and brings the result into scipy's form. *on receives the
// enable flag of the section, so a row that our design leaves switched off is reported rather than
// compared on its coefficients alone.
Coefficients Ours(const RefSection& r, bool* on) {
  using S = wavesieve::FilterSettings;
  FilterElement e;
  switch (r.kind) {
    case RefKind::Lff:
      e = Designed(r.rate, [](S& s, int32_t f, int32_t) { s.lff = f; }, r.p1, r.p2);
      *on = e.lff.enable;
      // The LFF is a first-order high-pass kept as two numbers: b(1 - z^-1) / (1 - a z^-1). The
      // zeros fill it up to the second-order form that the comparisons expect.
      return {{e.lff.b, -e.lff.b, 0.0}, {-e.lff.a, 0.0}};
    case RefKind::Hff:
      e = Designed(r.rate, [](S& s, int32_t f, int32_t) { s.hff = f; }, r.p1, r.p2);
      *on = e.hff.enable;
      return FromSection(e.hff.c1, e.hff.c2, e.hff.b0, e.hff.b1, e.hff.b2);
    case RefKind::Rapid1:
    case RefKind::Rapid2:
      e = Designed(r.rate, [](S& s, int32_t f, int32_t) { s.rapid = f; }, r.p1, r.p2);
      *on = e.rapid.enable;
      return FromStage(e.rapid.stage[r.kind == RefKind::Rapid1 ? 0 : 1]);
    case RefKind::BandPass:
      e = Designed(r.rate, [](S& s, int32_t c, int32_t w) { s.bpfCenter = c, s.bpfWidth = w; }, r.p1, r.p2);
      *on = e.bandPass.enable;
      return FromSection(e.bandPass.c1, e.bandPass.c2, e.bandPass.b0, e.bandPass.b1, e.bandPass.b2);
    case RefKind::Notch:
      e = Designed(r.rate, [](S& s, int32_t f, int32_t q) { s.notch = f, s.notchQ = q; }, r.p1, r.p2);
      *on = e.notch.enable;
      return FromSection(e.notch.c1, e.notch.c2, e.notch.b0, e.notch.b1, e.notch.b2);
    case RefKind::ExtNotch:
      e = Designed(r.rate, [](S& s, int32_t f, int32_t q) {
            // The extra notches need both the switch and a count. With a count of 1, entry 0 is
            // the one examined, and its Q comes from slot 0.
            s.extNotchOn = 1, s.extNotchCount = 1, s.extNotchFreq = f, s.extNotchQ[0] = q;
          }, r.p1, r.p2);
      *on = e.extNotch[0].enable;
      const auto& x = e.extNotch[0];
      return FromSection(x.c1, x.c2, x.b0, x.b1, x.b2);
  }
  // Reached only for a kind outside the enum. *on is then left as it was, and callers start it at
  // false.
  return {};
}

TEST(WaveSieveReference, CoefficientsMatchScipy) {
  // An empty or truncated fixture would let the loop pass without comparing anything.
  ASSERT_GT(std::size(kRefSections), 200u);
  for (const RefSection& r : kRefSections) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(r.kind) << " rate " << r.rate << " p1 " << r.p1 << " p2 " << r.p2);
    bool on = false;
    const Coefficients c = Ours(r, &on);
    EXPECT_TRUE(on);
    // Starts at the implied leading 1 of the denominator, so the tolerance floor never falls below
    // 1e-9 even when the b terms are tiny, as they are for a low cut-off.
    double scale = 1.0;
    for (double v : r.b) scale = std::max(scale, std::fabs(v));
    for (double v : r.a) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < 3; ++i) ExpectClose(c.b[i], r.b[i], scale, "b", i);
    for (int i = 0; i < 2; ++i) ExpectClose(c.a[i], r.a[i], scale, "a", i);
  }
}

// The two Rapid stages multiplied out are scipy's fourth-order Butterworth low-pass.
TEST(WaveSieveReference, RapidCascadeIsFourthOrderButterworth) {
  for (const RefButter4& r : kRefButter4) {
    SCOPED_TRACE(::testing::Message() << "rate " << r.rate << " cut-off " << r.cutoff);
    FilterElement e;
    e.settings.rate = r.rate;
    e.settings.rapid = r.cutoff;
    wavesieve::DesignFilterElement(e);
    ASSERT_TRUE(e.rapid.enable);
    const auto& s1 = e.rapid.stage[0];
    const auto& s2 = e.rapid.stage[1];
    const double n1[3] = {s1.b0, s1.b1, s1.b2}, n2[3] = {s2.b0, s2.b1, s2.b2};
    const double d1[3] = {1.0, -s1.c1, -s1.c2}, d2[3] = {1.0, -s2.c1, -s2.c2};
    double num[5] = {}, den[5] = {};
    // Polynomial multiplication: terms i and j contribute to the power i + j. For example {1, 2,
    // 1} times {1, 2, 1} gives {1, 4, 6, 4, 1}, the shape of a fourth-order low-pass numerator.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) num[i + j] += n1[i] * n2[j], den[i + j] += d1[i] * d2[j];
    for (int i = 0; i < 5; ++i) {
      // The numerator is held to a purely relative tolerance because none of its terms is near
      // zero relative to the others. Denominator terms can cancel to about zero, so they get a
      // floor of 0.1.
      EXPECT_NEAR(num[i], r.b[i], 1e-8 * std::fabs(r.b[i])) << i;
      EXPECT_NEAR(den[i], r.a[i], 1e-8 * std::max(std::fabs(r.a[i]), 0.1)) << i;
    }
  }
}

// Evaluates the section on the unit circle, with z1 standing for z^-1 at frequency f. At f = 0, z1
// is 1 and the result is the sum of the b terms over 1 + a1 + a2.
std::complex<double> Response(const Coefficients& c, double f, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kExactPi * f / fs);
  return (c.b[0] + c.b[1] * z1 + c.b[2] * z1 * z1) / (1.0 + c.a[0] * z1 + c.a[1] * z1 * z1);
}

double Decibels(double magnitude) { return 20.0 * std::log10(magnitude); }

// -3 dB at the cut-off: exact for the pre-warped low-passes (both Rapid stages together),
// close for the LFF, whose design is not pre-warped; the notch has its null at its frequency.
TEST(WaveSieveReference, FrequencyResponse) {
  const double minus3 = Decibels(std::sqrt(0.5));
  int checked = 0;
  for (const RefSection& r : kRefSections) {
    bool on = false;
    const Coefficients c = Ours(r, &on);
    // Converts p1 to hertz: 2500 is 2.5 Hz for most kinds, while 500 is 50 Hz for ExtNotch.
    const double f = r.kind == RefKind::ExtNotch ? r.p1 * 0.1 : r.p1 * 0.001;
    SCOPED_TRACE(::testing::Message() << "kind " << int(r.kind) << " rate " << r.rate << " f " << f);
    switch (r.kind) {
      case RefKind::Hff:
        EXPECT_NEAR(Decibels(std::abs(Response(c, f, r.rate))), minus3, 1e-6);
        EXPECT_NEAR(std::abs(Response(c, 0.0, r.rate)), 1.0, 1e-12);
        ++checked;
        break;
      // Neither stage alone is at -3 dB at the cut-off. With unity gain at 0 Hz, the two sections
      // of a fourth-order Butterworth give about 0.541 and 1.307 there, and only the product is
      // 0.707. The row is therefore copied with its kind changed to obtain the partner stage.
      case RefKind::Rapid1: {
        RefSection second = r;
        second.kind = RefKind::Rapid2;
        const Coefficients c2 = Ours(second, &on);
        EXPECT_NEAR(Decibels(std::abs(Response(c, f, r.rate) * Response(c2, f, r.rate))), minus3, 1e-6);
        ++checked;
        break;
      }
      case RefKind::Lff:
        // Without pre-warping the error grows with the ratio of cut-off to rate, so the -3 dB
        // point is tested only up to 1% of the rate, 2 Hz at 200. The zero at 0 Hz holds for any
        // cut-off, since the numerator terms b and -b cancel.
        if (f <= r.rate / 100.0) {
          EXPECT_NEAR(Decibels(std::abs(Response(c, f, r.rate))), minus3, 0.05);
        }
        EXPECT_NEAR(std::abs(Response(c, 0.0, r.rate)), 0.0, 1e-12);
        ++checked;
        break;
      case RefKind::Notch:
      case RefKind::ExtNotch:
        // Compared as a magnitude, since the decibel value of a perfect null would be minus
        // infinity.
        EXPECT_LT(std::abs(Response(c, f, r.rate)), 1e-7);
        EXPECT_NEAR(std::abs(Response(c, 0.0, r.rate)), 1.0, 1e-12);
        ++checked;
        break;
      // Rapid2 rows are covered by the product taken at Rapid1; BandPass rows have no response
      // check here.
      default:
        break;
    }
  }
  EXPECT_GT(checked, 150);
}

// ---- filter outputs ----------------------------------------------------------------------

// Our conversion rules applied to the reference, written out here independently of the
// kernels: truncation toward zero, 16-bit saturation, 32-bit results beyond range INT32_MIN.
int32_t RefShort(double y) { return y >= 32767.0 ? 32767 : y <= -32768.0 ? -32768 : int32_t(std::trunc(y)); }
// The open bounds lie one beyond the integer range because truncation comes after them:
// 2147483647.9 still gives 2147483647 and -2147483648.5 gives INT32_MIN. NaN fails both
// comparisons and also gives INT32_MIN.
int32_t RefLong(double y) {
  return (y > -2147483649.0 && y < 2147483648.0) ? int32_t(std::trunc(y)) : INT32_MIN;
}

// Our double results may differ from scipy's in the last bits (pi constant, summation order):
// a reference within that margin of an integer may truncate either way.
template <class Convert>
void ExpectConverted(int64_t ours, double ref, Convert convert, const char* what, int i) {
  // For a reference of 5.0 the margin is 6e-7, so both 4 and 5 pass; for 5.5 only 5 does.
  const double margin = 1e-7 * (1.0 + std::fabs(ref));
  EXPECT_TRUE(ours >= convert(ref - margin) && ours <= convert(ref + margin))
      << what << " sample " << i << ": ours " << ours << " reference " << ref;
}

// Owns one handle set up from a fixture case. The destructor frees it even when a failed ASSERT
// leaves the test function early.
class Configured {
 public:
  explicit Configured(const RefSettings& s) : h_(WAVESIEVECreateInfo(1)) {
    WAVESIEVESetInfo(h_, WSI_CHANNELS, 0, 1);
    WAVESIEVESetInfo(h_, WSI_EXTNOTCH, 0, 1);
    const std::pair<int, int32_t> items[] = {
        {WSI_RATE, s.rate}, {WSI_LFFRAW, s.lff}, {WSI_HFFRAW, s.hff}, {WSI_RAPIDRAW, s.rapid},
        {WSI_BPFCENTERRAW, s.bpfc}, {WSI_BPFWIDTHRAW, s.bpfw}, {WSI_NOTCHRAW, s.notch}, {WSI_NOTCHQ, s.notchq},
        {WSI_EXTNOTCHON, s.exton}, {WSI_EXTNOTCHCOUNT, s.extcount}, {WSI_EXTNOTCHFREQ, s.extfreq},
        {WSI_EXTNOTCHQSTEP, s.extqstep}, {WSI_EXTNOTCHQ + 0, s.extq[0]}, {WSI_EXTNOTCHQ + 1, s.extq[1]},
        {WSI_EXTNOTCHQ + 2, s.extq[2]}, {WSI_EXTNOTCHQ + 3, s.extq[3]}};
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a constructor.
    // The design call comes after the loop so that it sees all the settings.
    for (auto [item, value] : items) EXPECT_EQ(WAVESIEVESetInfo(h_, item, 0, value), 1);
    EXPECT_EQ(WAVESIEVECalculateElement(h_), 1);
  }
  ~Configured() { WAVESIEVEDeleteInfo(h_); }
  FilterInfoHandle h() const { return h_; }

 private:
  FilterInfoHandle h_;
};

using Short = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int16_t*, int16_t*, int32_t);
using Float = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const float*, float*, int32_t);
using Long = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int32_t*, int32_t*, int32_t, int32_t, int32_t);
using LongShort = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int32_t*, int16_t*, int32_t, int32_t, int32_t);

struct FamilyCalls {
  Short shortCall;
  Float floatCall;
  Long longCall;
  LongShort longShortCall;
};

// Multi has no entry here and yields four null pointers, so callers must skip that family before
// calling through the result.
FamilyCalls CallsOf(RefFamily f) {
  switch (f) {
    case RefFamily::Lff: return {WAVESIEVELFFShortData, WAVESIEVELFFFloatData, WAVESIEVELFFLongData, WAVESIEVELFFLongShortData};
    case RefFamily::Hff: return {WAVESIEVEHFFShortData, WAVESIEVEHFFFloatData, WAVESIEVEHFFLongData, WAVESIEVEHFFLongShortData};
    case RefFamily::Notch:
      return {WAVESIEVENotchShortData, WAVESIEVENotchFloatData, WAVESIEVENotchLongData, WAVESIEVENotchLongShortData};
    case RefFamily::BandPass:
      return {WAVESIEVEBandPassShortData, WAVESIEVEBandPassFloatData, WAVESIEVEBandPassLongData,
              WAVESIEVEBandPassLongShortData};
    case RefFamily::Rapid:
      return {WAVESIEVERapidShortData, WAVESIEVERapidFloatData, WAVESIEVERapidLongData, WAVESIEVERapidLongShortData};
    case RefFamily::Multi: break;
  }
  return {};
}

constexpr int N = kRefSamples;

// Input for the calls that take an offset. Their results are compared with the reference for the
// plain input, so the kernels have to remove the offset before filtering.
std::vector<int32_t> WithOffset() {
  std::vector<int32_t> v(N);
  for (int i = 0; i < N; ++i) v[i] = kRefInput32[i] + kRefOffset;
  return v;
}

// step counts elements, whereas the strides given to the calls count bytes. scale is applied
// before the conversion, so the division happens before truncation: 999 with a divisor of 250 is
// 3.996 and becomes 3.
void CheckShort(const std::vector<int16_t>& out, const double* ref, int step, const char* what, double scale = 1.0) {
  for (int i = 0; i < N; ++i) ExpectConverted(out[size_t(i) * step], ref[i] * scale, RefShort, what, i);
}

// Float outputs are not truncated, so a plain tolerance does: about 0.001 at a reference of 1000.
void CheckFloat(const std::vector<float>& out, const double* ref, int step, const char* what) {
  for (int i = 0; i < N; ++i)
    EXPECT_NEAR(out[size_t(i) * step], ref[i], 1e-6 * (1.0 + std::fabs(ref[i]))) << what << " sample " << i;
}

void CheckLong(const std::vector<int32_t>& out, const double* ref, int step, const char* what) {
  for (int i = 0; i < N; ++i) ExpectConverted(out[size_t(i) * step], ref[i], RefLong, what, i);
}

void SingleSectionOutputs() {
  int cases = 0;
  for (const RefCase& c : kRefCases) {
    if (c.family == RefFamily::Multi) continue;
    SCOPED_TRACE(c.name);
    ++cases;
    const Configured cfg(c.s);
    const FamilyCalls calls = CallsOf(c.family);

    std::vector<int16_t> s16(N);
    ASSERT_EQ(calls.shortCall(cfg.h(), c.sw, 0, kRefInput16, s16.data(), N), 1);
    CheckShort(s16, c.out16, 1, "short");

    // The filter states survive between calls. Each new run over the signal has to start from
    // cleared states, as the reference does, or the tail of the previous run would alter its first
    // outputs.
    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    std::vector<float> fin(kRefInput16, kRefInput16 + N), fout(N);
    ASSERT_EQ(calls.floatCall(cfg.h(), c.sw, 0, fin.data(), fout.data(), N), 1);
    CheckFloat(fout, c.out16, 1, "float");

    // 32-bit: input every second value, output every third
    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    // The fill value marks the gaps between outputs; lout[1], between the first two outputs at 0
    // and 3, must still hold it afterwards. The unused input slots are zero, so a kernel reading
    // them would miss the reference.
    std::vector<int32_t> lin(size_t(N) * 2), lout(size_t(N) * 3, 0x5A5A5A5A);
    for (int i = 0; i < N; ++i) lin[size_t(i) * 2] = kRefInput32[i];
    ASSERT_EQ(calls.longCall(cfg.h(), c.sw, 0, lin.data(), lout.data(), N, 8, 12), 1);
    CheckLong(lout, c.out32, 3, "long");
    EXPECT_EQ(lout[1], 0x5A5A5A5A);

    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    const std::vector<int32_t> offsetIn = WithOffset();
    std::vector<int16_t> ls(N);
    ASSERT_EQ(calls.longShortCall(cfg.h(), c.sw, 0, offsetIn.data(), ls.data(), N, kRefDivisor, kRefOffset), 1);
    CheckShort(ls, c.out32, 1, "long-short", 1.0 / kRefDivisor);

    if (c.family == RefFamily::Rapid) {
      ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
      std::vector<int16_t> ein(size_t(N) * 2), eout(size_t(N) * 2);
      for (int i = 0; i < N; ++i) ein[size_t(i) * 2] = kRefInput16[i];
      // The odd output stride of 5 bytes is expected to act as 4, which is why the check steps by
      // two 16-bit elements.
      ASSERT_EQ(WAVESIEVERapidShortDataEx(cfg.h(), c.sw, 0, ein.data(), eout.data(), N, 4, 5), 1);  // 5 -> 4
      CheckShort(eout, c.out16, 2, "short-ex");
    }
  }
  // Pins the number of fixture cases, so that a lost case cannot go unnoticed; MultiCascadeOutputs
  // does the same for its own.
  EXPECT_EQ(cases, 9);
}

void MultiCascadeOutputs() {
  int cases = 0;
  for (const RefCase& c : kRefCases) {
    if (c.family != RefFamily::Multi) continue;
    SCOPED_TRACE(c.name);
    ++cases;
    const Configured cfg(c.s);
    const std::vector<int32_t> offsetIn = WithOffset();
    std::vector<int16_t> ls(size_t(N) * 2);
    std::vector<int32_t> lin(size_t(N) * 2);
    for (int i = 0; i < N; ++i) lin[size_t(i) * 2] = offsetIn[i];
    ASSERT_EQ(WAVESIEVEMultiLongShortData(cfg.h(), c.sw, 0, lin.data(), ls.data(), N, 8, 4, kRefDivisor, kRefOffset), 1);
    CheckShort(ls, c.out32, 2, "multi long-short", 1.0 / kRefDivisor);
    if (c.s.exton) continue;  // only the 32-to-16-bit cascade runs the extra notches

    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    std::vector<int16_t> s(size_t(N) * 3);
    for (int i = 0; i < N; ++i) s[size_t(i) * 3] = kRefInput16[i];
    // Input and output are the same buffer with one shared stride of 6 bytes, three elements. The
    // kernel must read each sample before it writes the result over it.
    ASSERT_EQ(WAVESIEVEMultiShortData(cfg.h(), c.sw, 0, s.data(), s.data(), N, 6), 1);
    CheckShort(s, c.out16, 3, "multi short in place");

    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    std::vector<float> f(size_t(N) * 2);
    for (int i = 0; i < N; ++i) f[size_t(i) * 2] = kRefInput16[i];
    ASSERT_EQ(WAVESIEVEMultiFloatData(cfg.h(), c.sw, 0, f.data(), f.data(), N, 8), 1);
    CheckFloat(f, c.out16, 2, "multi float in place");

    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    std::vector<int32_t> lout(N);
    ASSERT_EQ(WAVESIEVEMultiLongData(cfg.h(), c.sw, 0, kRefInput32, lout.data(), N, 4, 4), 1);
    CheckLong(lout, c.out32, 1, "multi long");

    ASSERT_EQ(WAVESIEVEClearElement(cfg.h()), 1);
    // Same reference as the call above, but fed the shifted input with the offset passed along, so
    // the two calls must agree.
    ASSERT_EQ(WAVESIEVEMultiLongDataEx(cfg.h(), c.sw, 0, offsetIn.data(), lout.data(), N, 4, 4, kRefOffset), 1);
    CheckLong(lout, c.out32, 1, "multi long ex");
  }
  EXPECT_EQ(cases, 3);
}

// The fused build where the processor runs it; natively the build for every processor too.
template <class Check>
void ForEachBuild(Check check) {
#ifndef _WIN32
  // The choice of build outlives this function, so it is put back for the tests that follow. A
  // failed ASSERT inside check returns from check only, and the restore still runs.
  const bool fused = wavesieve::FusedKernels();
  for (bool use : {false, true}) {
    SCOPED_TRACE(use ? "fused build" : "base build");
    wavesieve::UseFusedKernels(use);
    check();
  }
  wavesieve::UseFusedKernels(fused);
#else
  check();
#endif
}

TEST(WaveSieveReference, SingleSectionOutputsMatchScipy) { ForEachBuild(SingleSectionOutputs); }
TEST(WaveSieveReference, MultiCascadeOutputsMatchScipy) { ForEachBuild(MultiCascadeOutputs); }

// A sine at the cut-off comes out of the float kernels with 1/sqrt(2) of its amplitude.
TEST(WaveSieveReference, SineAtCutoffThroughKernels) {
  const int rate = 200, n = 4000;
  FilterInfoHandle h = WAVESIEVECreateInfo(1);
  WAVESIEVESetInfo(h, WSI_CHANNELS, 0, 1);
  WAVESIEVESetInfo(h, WSI_HFF, 0, 3000);    // 30 Hz
  WAVESIEVESetInfo(h, WSI_RAPID, 0, 2000);  // 20 Hz
  ASSERT_EQ(WAVESIEVECalculateElement(h), 1);
  struct Row {
    Float call;
    double f;
  } rows[] = {{WAVESIEVEHFFFloatData, 30.0}, {WAVESIEVERapidFloatData, 20.0}};
  for (const Row& r : rows) {
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) x[i] = float(1000.0 * std::sin(2.0 * kExactPi * r.f * i / rate));
    ASSERT_EQ(WAVESIEVEClearElement(h), 1);
    ASSERT_EQ(r.call(h, 1, 0, x.data(), y.data(), n), 1);
    // over whole periods the RMS of a sampled sine is its amplitude / sqrt(2)
    double power = 0;
    // The first half, 10 seconds, is left out to let the start-up transient die away. The second
    // half holds 300 whole periods at 30 Hz and 200 at 20 Hz, as the RMS formula requires.
    for (int i = n / 2; i < n; ++i) power += double(y[i]) * y[i];
    const double amplitude = std::sqrt(2.0 * power / (n / 2));
    EXPECT_NEAR(amplitude, 1000.0 * std::sqrt(0.5), 0.5) << r.f;
  }
  WAVESIEVEDeleteInfo(h);
}

}  // namespace
