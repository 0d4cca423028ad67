// The filter exports: six families (LFF, HFF, notch, band-pass, Rapid, Multi) over the
// sample types, the pre-charge and the min/max calls.
#include <algorithm>
#include <cstring>

#include "element.h"
#include "kernels.h"

using namespace wavesieve;
using namespace wavesieve::kernel;

namespace {

uint16_t Low16(int32_t v) { return uint16_t(uint32_t(v) & 0xFFFFu); }

// The handle and channel tests every filter call makes; the body runs only when there is
// something to write into buffers that exist.
template <class Body>
int32_t OnChannel(FilterInfoHandle handle, int32_t channel, const void* in, const void* out, int32_t count, Body body) {
  FilterInfo* info = Lock(handle);
  if (!info) return 0;
  const uint16_t ch = Low16(channel);
  if (ch >= info->ChannelsInUse()) return 0;
  if (count <= 0) return 1;
  if (!in || !out) return 0;
  body(info->element[ch]);
  return 1;
}

// A family applies its section(s) to one block, or calls pass() when switched off.
template <class Section, class Host, Host FilterElement::*member>
struct Switched {
  template <class Read, class Write, class Pass>
  static void Apply(FilterElement& e, int32_t sw, const Read& read, const Write& write, int32_t count, Pass pass) {
    Host& host = e.*member;
    if (Low16(sw) == 0 || !host.enable) return pass();
    Section section(host);
    Run(read, write, count, section);
    section.Store(host);
  }
};

using HffFamily = Switched<SecondOrder, SecondOrderSection, &FilterElement::hff>;
using NotchFamily = Switched<SecondOrder, SecondOrderSection, &FilterElement::notch>;
using BandPassFamily = Switched<BandPass, SecondOrderSection, &FilterElement::bandPass>;
using RapidFamily = Switched<Rapid, RapidSection, &FilterElement::rapid>;

// The LFF switch is a mode: 0 pass through, 1 one stage, 2 two stages; any other value
// leaves output and states as they are.
struct LffFamily {
  template <class Read, class Write, class Pass>
  static void Apply(FilterElement& e, int32_t mode, const Read& read, const Write& write, int32_t count, Pass pass) {
    const uint16_t m = Low16(mode);
    if (m == 0 || ((m == 1 || m == 2) && !e.lff.enable)) return pass();
    if (m == 1) {
      FirstOrder section(e.lff);
      Run(read, write, count, section);
      section.Store(e.lff);
    } else if (m == 2) {
      TwoFirstOrder section(e);
      Run(read, write, count, section);
      section.Store(e);
    }
  }
};

template <class Read, class Write>
auto Converting(const Read& read, const Write& write, int32_t count) {
  return [&read, &write, count] {
    PassThrough identity;
    Run(read, write, count, identity);
  };
}

template <class Family>
int32_t ShortCall(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    Family::Apply(e, sw, ReadValue<Contiguous<const int16_t>>{{in}}, WriteShort<Contiguous<int16_t>>{{out}}, count,
                  [&] { std::memmove(out, in, size_t(count) * sizeof(int16_t)); });
  });
}

template <class Family>
int32_t FloatCall(FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    Family::Apply(e, sw, ReadValue<Contiguous<const float>>{{in}}, WriteFloat<Contiguous<float>>{{out}}, count,
                  [&] { std::memmove(out, in, size_t(count) * sizeof(float)); });
  });
}

template <class Family>
int32_t LongCall(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count,
                 int32_t inStride, int32_t outStride) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    const ReadValue<Strided<const int32_t, uint64_t>> read{{in, UnsignedStride(inStride, 4)}};
    const WriteLong<Strided<int32_t, uint64_t>> write{{out, UnsignedStride(outStride, 4)}};
    Family::Apply(e, sw, read, write, count, Converting(read, write, count));
  });
}

template <class Family>
int32_t LongShortCall(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count,
                      int32_t divisor, int32_t offset) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    const ReadMinusOffset<Contiguous<const int32_t>> read{{in}, offset};
    const WriteScaledShort<Contiguous<int16_t>> write{{out}, Reciprocal(divisor)};
    Family::Apply(e, sw, read, write, count, Converting(read, write, count));
  });
}

// The Multi cascade: LFF first stage, the extra notches (only where the call runs them),
// HFF, notch; a section whose bit is clear or that is off is skipped.
class Multi {
 public:
  Multi(FilterElement& e, int32_t mask, bool extraNotches)
      : mask_(unsigned(Low16(mask))), lff_(e.lff), hff_(e.hff), notch_(e.notch),
        ext_{SecondOrder(e.extNotch[0]), SecondOrder(e.extNotch[1]), SecondOrder(e.extNotch[2]),
             SecondOrder(e.extNotch[3])} {
    if (!e.lff.enable) mask_ &= ~unsigned(WSMULTI_LFF);
    if (!e.hff.enable) mask_ &= ~unsigned(WSMULTI_HFF);
    if (!e.notch.enable) mask_ &= ~unsigned(WSMULTI_NOTCH);
    if (extraNotches)
      for (int k = 0; k < e.ExtraNotchesInUse(); ++k)
        if (e.extNotch[k].enable) extOn_[extCount_++] = k;
  }
  void Store(FilterElement& e) const {
    lff_.Store(e.lff);
    hff_.Store(e.hff);
    notch_.Store(e.notch);
    for (int k = 0; k < kExtraNotches; ++k) ext_[k].Store(e.extNotch[k]);
  }
  double operator()(double x) {
    if (mask_ & WSMULTI_LFF) x = lff_(x);
    for (int k = 0; k < extCount_; ++k) x = ext_[extOn_[k]](x);
    if (mask_ & WSMULTI_HFF) x = hff_(x);
    if (mask_ & WSMULTI_NOTCH) x = notch_(x);
    return x;
  }

 private:
  unsigned mask_;
  FirstOrder lff_;
  SecondOrder hff_, notch_;
  SecondOrder ext_[kExtraNotches];
  int extOn_[kExtraNotches] = {};
  int extCount_ = 0;
};

template <class Read, class Write>
int32_t MultiCall(FilterInfoHandle h, int32_t mask, int32_t channel, const void* in, const void* out, int32_t count,
                  const Read& read, const Write& write, bool extraNotches) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    Multi cascade(e, mask, extraNotches);
    Run(read, write, count, cascade);
    cascade.Store(e);
  });
}

}  // namespace

extern "C" {

int32_t WINAPI WAVESIEVEHFFShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out, int32_t n) {
  return ShortCall<HffFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVEHFFFloatData(FilterInfoHandle h, int32_t sw, int32_t ch, const float* in, float* out, int32_t n) {
  return FloatCall<HffFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVEHFFLongData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int32_t* out, int32_t n,
                                    int32_t inStride, int32_t outStride) {
  return LongCall<HffFamily>(h, sw, ch, in, out, n, inStride, outStride);
}
int32_t WINAPI WAVESIEVEHFFLongShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int16_t* out,
                                         int32_t n, int32_t divisor, int32_t offset) {
  return LongShortCall<HffFamily>(h, sw, ch, in, out, n, divisor, offset);
}

int32_t WINAPI WAVESIEVELFFShortData(FilterInfoHandle h, int32_t mode, int32_t ch, const int16_t* in, int16_t* out, int32_t n) {
  return ShortCall<LffFamily>(h, mode, ch, in, out, n);
}
int32_t WINAPI WAVESIEVELFFFloatData(FilterInfoHandle h, int32_t mode, int32_t ch, const float* in, float* out, int32_t n) {
  return FloatCall<LffFamily>(h, mode, ch, in, out, n);
}
int32_t WINAPI WAVESIEVELFFLongData(FilterInfoHandle h, int32_t mode, int32_t ch, const int32_t* in, int32_t* out, int32_t n,
                                    int32_t inStride, int32_t outStride) {
  return LongCall<LffFamily>(h, mode, ch, in, out, n, inStride, outStride);
}
int32_t WINAPI WAVESIEVELFFLongShortData(FilterInfoHandle h, int32_t mode, int32_t ch, const int32_t* in, int16_t* out,
                                         int32_t n, int32_t divisor, int32_t offset) {
  return LongShortCall<LffFamily>(h, mode, ch, in, out, n, divisor, offset);
}

int32_t WINAPI WAVESIEVENotchShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out, int32_t n) {
  return ShortCall<NotchFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVENotchFloatData(FilterInfoHandle h, int32_t sw, int32_t ch, const float* in, float* out, int32_t n) {
  return FloatCall<NotchFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVENotchLongData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int32_t* out, int32_t n,
                                      int32_t inStride, int32_t outStride) {
  return LongCall<NotchFamily>(h, sw, ch, in, out, n, inStride, outStride);
}
int32_t WINAPI WAVESIEVENotchLongShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int16_t* out,
                                           int32_t n, int32_t divisor, int32_t offset) {
  return LongShortCall<NotchFamily>(h, sw, ch, in, out, n, divisor, offset);
}

int32_t WINAPI WAVESIEVEBandPassShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out, int32_t n) {
  return ShortCall<BandPassFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVEBandPassFloatData(FilterInfoHandle h, int32_t sw, int32_t ch, const float* in, float* out, int32_t n) {
  return FloatCall<BandPassFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVEBandPassLongData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int32_t* out,
                                         int32_t n, int32_t inStride, int32_t outStride) {
  return LongCall<BandPassFamily>(h, sw, ch, in, out, n, inStride, outStride);
}
int32_t WINAPI WAVESIEVEBandPassLongShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int16_t* out,
                                              int32_t n, int32_t divisor, int32_t offset) {
  return LongShortCall<BandPassFamily>(h, sw, ch, in, out, n, divisor, offset);
}

int32_t WINAPI WAVESIEVERapidShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out, int32_t n) {
  return ShortCall<RapidFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVERapidShortDataEx(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out,
                                         int32_t n, int32_t inStride, int32_t outStride) {
  return OnChannel(h, ch, in, out, n, [&](FilterElement& e) {
    const ReadValue<Strided<const int16_t, int64_t>> read{{in, SignedStride(inStride, 2)}};
    const WriteShort<Strided<int16_t, int64_t>> write{{out, SignedStride(outStride, 2)}};
    RapidFamily::Apply(e, sw, read, write, n, Converting(read, write, n));
  });
}
int32_t WINAPI WAVESIEVERapidFloatData(FilterInfoHandle h, int32_t sw, int32_t ch, const float* in, float* out, int32_t n) {
  return FloatCall<RapidFamily>(h, sw, ch, in, out, n);
}
int32_t WINAPI WAVESIEVERapidLongData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int32_t* out, int32_t n,
                                      int32_t inStride, int32_t outStride) {
  return LongCall<RapidFamily>(h, sw, ch, in, out, n, inStride, outStride);
}
int32_t WINAPI WAVESIEVERapidLongShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int16_t* out,
                                           int32_t n, int32_t divisor, int32_t offset) {
  return LongShortCall<RapidFamily>(h, sw, ch, in, out, n, divisor, offset);
}

int32_t WINAPI WAVESIEVEMultiShortData(FilterInfoHandle h, int32_t mask, int32_t ch, const int16_t* in, int16_t* out,
                                       int32_t n, int32_t stride) {
  const uint64_t s = UnsignedStride(stride, 2);
  return MultiCall(h, mask, ch, in, out, n, ReadValue<Strided<const int16_t, uint64_t>>{{in, s}},
                   WriteShort<Strided<int16_t, uint64_t>>{{out, s}}, false);
}
int32_t WINAPI WAVESIEVEMultiFloatData(FilterInfoHandle h, int32_t mask, int32_t ch, const float* in, float* out, int32_t n,
                                       int32_t stride) {
  const uint64_t s = UnsignedStride(stride, 4);
  return MultiCall(h, mask, ch, in, out, n, ReadValue<Strided<const float, uint64_t>>{{in, s}},
                   WriteFloat<Strided<float, uint64_t>>{{out, s}}, false);
}
int32_t WINAPI WAVESIEVEMultiLongData(FilterInfoHandle h, int32_t mask, int32_t ch, const int32_t* in, int32_t* out,
                                      int32_t n, int32_t inStride, int32_t outStride) {
  return MultiCall(h, mask, ch, in, out, n, ReadValue<Strided<const int32_t, uint64_t>>{{in, UnsignedStride(inStride, 4)}},
                   WriteLong<Strided<int32_t, uint64_t>>{{out, UnsignedStride(outStride, 4)}}, false);
}
int32_t WINAPI WAVESIEVEMultiLongDataEx(FilterInfoHandle h, int32_t mask, int32_t ch, const int32_t* in, int32_t* out,
                                        int32_t n, int32_t inStride, int32_t outStride, int32_t offset) {
  return MultiCall(h, mask, ch, in, out, n,
                   ReadMinusOffset<Strided<const int32_t, uint64_t>>{{in, UnsignedStride(inStride, 4)}, offset},
                   WriteLong<Strided<int32_t, uint64_t>>{{out, UnsignedStride(outStride, 4)}}, false);
}
int32_t WINAPI WAVESIEVEMultiLongShortData(FilterInfoHandle h, int32_t mask, int32_t ch, const int32_t* in, int16_t* out,
                                           int32_t n, int32_t inStride, int32_t outStride, int32_t divisor, int32_t offset) {
  return MultiCall(h, mask, ch, in, out, n,
                   ReadMinusOffset<Strided<const int32_t, uint64_t>>{{in, UnsignedStride(inStride, 4)}, offset},
                   WriteScaledShort<Strided<int16_t, uint64_t>>{{out, UnsignedStride(outStride, 2)}, Reciprocal(divisor)},
                   true);
}

int32_t WINAPI WAVESIEVERepeatElementChData(FilterInfoHandle h, int32_t channel, int32_t value, int32_t count) {
  FilterInfo* info = Lock(h);
  if (!info || channel < 0 || channel >= info->ChannelsInUse()) return 0;
  FilterElement& e = info->element[channel];
  const double x = value;
  FirstOrder lff(e.lff);
  SecondOrder hff(e.hff), notch(e.notch);
  const bool lffOn = e.lff.enable, hffOn = e.hff.enable, notchOn = e.notch.enable;
  for (int32_t i = 0; i < count; ++i) {
    double y = x;
    if (lffOn) y = lff(y);
    if (hffOn) y = hff(y);
    if (notchOn) notch(y);
  }
  lff.Store(e.lff);
  hff.Store(e.hff);
  notch.Store(e.notch);
  return 1;
}

}  // extern "C"

namespace {

// Over no samples there is nothing to read: both results are 0 and the call answers 0.
template <class T, class R>
int32_t MinMax(FilterInfoHandle h, const T* samples, int32_t count, R* minimum, R* maximum) {
  if (!Lock(h)) return 0;
  if (count <= 0 || !samples) {
    if (minimum) *minimum = 0;
    if (maximum) *maximum = 0;
    return 0;
  }
  T lo = samples[0], hi = samples[0];
  for (int32_t i = 0; i < count; ++i) {
    lo = samples[i] < lo ? samples[i] : lo;
    hi = samples[i] > hi ? samples[i] : hi;
  }
  if (minimum) *minimum = R(lo);
  if (maximum) *maximum = R(hi);
  return 1;
}

}  // namespace

extern "C" {

int32_t WINAPI WAVESIEVEGetMinMaxShortData(FilterInfoHandle h, const int16_t* samples, int32_t count, int32_t* minimum,
                                           int32_t* maximum) {
  return MinMax(h, samples, count, minimum, maximum);
}

int32_t WINAPI WAVESIEVEGetMinMaxFloatData(FilterInfoHandle h, const float* samples, int32_t count, float* minimum,
                                           float* maximum) {
  return MinMax(h, samples, count, minimum, maximum);
}

}  // extern "C"
