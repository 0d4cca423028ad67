// The filter calls: six families (LFF, HFF, notch, band-pass, Rapid, Multi) over the sample
// types, the pre-charge and the min/max calls. Compiled once per instruction set
// (filter_base.cpp, filter_fused.cpp) into the namespace WS_ISA; filter.cpp picks one.
// Everything here is either in that namespace or has internal linkage, so that no code
// built for the wider instruction set can stand in for the other.
#include <algorithm>
#include <array>
#include <tuple>
#include <cstring>

#include "element.h"
#include "filter_isa.h"
#include "kernels.h"

namespace wavesieve::WS_ISA {
using namespace kernel;

namespace {

// Going through uint32_t makes the reduction modular for negative values too: -1 gives 65535, and
// 65536 gives 0, so a switch of 65536 counts as off.
uint16_t Low16(int32_t v) { return uint16_t(uint32_t(v) & 0xFFFFu); }

// The smaller of the two counts, so a channel number below it is in use and also has an element
// allocated.
int ChannelsOf(const FilterInfo& info) { return info.channels < info.elements ? info.channels : info.elements; }

// Answers how many extra notches a call may look at, from 0 to kExtraNotches. The stored count is
// a caller's raw 32-bit value, so it is limited here before it bounds a loop over extNotch.
int ExtraInUse(const FilterElement& e) {
  const FilterSettings& s = e.settings;
  if (s.extNotchOn == 0 || s.extNotchCount <= 0) return 0;
  return s.extNotchCount < kExtraNotches ? int(s.extNotchCount) : kExtraNotches;
}

// The handle and channel tests every filter call makes; the body runs only when there is
// something to write into buffers that exist.
template <class Body>
int32_t OnChannel(FilterInfoHandle handle, int32_t channel, const void* in, const void* out, int32_t count, Body body) {
  // Lock answers null for a handle that is not in the live set, so the element array is reached
  // only through a known FilterInfo.
  FilterInfo* info = Lock(handle);
  if (!info) return 0;
  // Only the low 16 bits choose the channel: 65536 addresses channel 0, while -1 becomes 65535 and
  // has to pass the range test like any other number.
  const uint16_t ch = Low16(channel);
  if (ch >= ChannelsOf(*info)) return 0;
  // The order of these two tests matters: an empty block succeeds even with null buffers, while
  // null buffers with samples to process answer 0.
  if (count <= 0) return 1;
  if (!in || !out) return 0;
  body(info->element[ch]);
  return 1;
}

// A family applies its section(s) to one block, or calls pass() when switched off.
template <class Section, class Host, Host FilterElement::*member>
struct Switched {
  // The section is a working copy of the host's coefficients and states. Store is what carries the
  // states into the next block, so without it every block would start again from the old states.
  // When switched off, the host is not touched and filtering later resumes from the states it had.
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
  // Both modes depend on the enable flag of the first stage alone; that of lff2 is not asked.
  template <class Read, class Write, class Pass>
  static void Apply(FilterElement& e, int32_t mode, const Read& read, const Write& write, int32_t count, Pass pass) {
    const uint16_t m = Low16(mode);
    if (m == 0 || ((m == 1 || m == 2) && !e.lff.enable)) return pass();
    if (m == 1) {
      FirstOrder section(e.lff);
      Run(read, write, count, section);
      section.Store(e.lff);
    } else if (m == 2) {
      // This section is built from the whole element, because its second stage keeps its
      // coefficients and state in lff2.
      TwoFirstOrder section(e);
      Run(read, write, count, section);
      section.Store(e);
    }
  }
};

// Builds the pass() of the calls whose input and output may differ in layout or scale. Samples
// still go through the reader and the writer, so strides, offset and divisor apply even with the
// filter off: sample 500 with offset 100 and divisor 4 gives 100. The lambda holds references, so
// read and write must outlive it.
template <class Read, class Write>
auto Converting(const Read& read, const Write& write, int32_t count) {
  return [&read, &write, count] {
    PassThrough identity;
    Run(read, write, count, identity);
  };
}

// Input and output have the same format here, so switching off needs only a copy. It is a memmove
// because the two buffers may be the same or overlap.
template <class Family>
int32_t ShortCall(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    Family::Apply(e, sw, ReadValue<Contiguous<const int16_t>>{{in}}, WriteShort<Contiguous<int16_t>>{{out}}, count,
                  [&] { std::memmove(out, in, size_t(count) * sizeof(int16_t)); });
  });
}

template <class Family>
int32_t FloatCall(FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count) {
  // As in ShortCall, the copy when switched off moves the bytes unchanged, without a trip through
  // double.
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    Family::Apply(e, sw, ReadValue<Contiguous<const float>>{{in}}, WriteFloat<Contiguous<float>>{{out}}, count,
                  [&] { std::memmove(out, in, size_t(count) * sizeof(float)); });
  });
}

template <class Family>
int32_t LongCall(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count,
                 int32_t inStride, int32_t outStride) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    // Strides are in bytes and are rounded down to whole samples: 7 becomes 4, and 0 to 3 become
    // 0, which puts every index on the same sample.
    const ReadValue<Strided<const int32_t, uint64_t>> read{{in, UnsignedStride(inStride, 4)}};
    const WriteLong<Strided<int32_t, uint64_t>> write{{out, UnsignedStride(outStride, 4)}};
    Family::Apply(e, sw, read, write, count, Converting(read, write, count));
  });
}

// The offset is taken off before the filter and the divisor is applied after it, so the states
// stay in units of the 32-bit input. A different divisor from one block to the next therefore
// changes only the output scale.
template <class Family>
int32_t LongShortCall(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count,
                      int32_t divisor, int32_t offset) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    const ReadMinusOffset<Contiguous<const int32_t>> read{{in}, offset};
    // Reciprocal treats a divisor below 1 as 1, so zero and negative values leave the scale alone.
    const WriteScaledShort<Contiguous<int16_t>> write{{out}, Reciprocal(divisor)};
    Family::Apply(e, sw, read, write, count, Converting(read, write, count));
  });
}

// The Multi cascade: LFF first stage, the extra notches (only where the call runs them),
// HFF, notch; a section whose bit is clear or that is off is skipped. The section set is a
// template argument, so that every state of the cascade stays in a register.
template <bool On, class Section, class Host>
auto Optional(const Host& host) {
  // An empty tuple disappears in tuple_cat, so a section that is left out costs no test per
  // sample. Both branches have different types, which is why the choice has to be made at compile
  // time.
  if constexpr (On)
    return std::tuple<Section>(Section(host));
  else
    return std::tuple<>();
}

// Builds the cascade from the host sections, runs the block and puts each state back where it came
// from. The list extra holds the indices of the notches to run, and its first Extra entries must
// be valid.
template <unsigned Mask, int Extra, class Read, class Write>
void RunMulti(FilterElement& e, const int* extra, const Read& read, const Write& write, int32_t count) {
  constexpr bool lff = (Mask & WSMULTI_LFF) != 0, hff = (Mask & WSMULTI_HFF) != 0, notch = (Mask & WSMULTI_NOTCH) != 0;
  std::array<SecondOrder, Extra> ext;
  for (int k = 0; k < Extra; ++k) ext[k] = SecondOrder(e.extNotch[extra[k]]);
  // tuple_cat spreads the array into single sections, so positions depend on what is present. With
  // all three bits set and two extra notches the order is LFF 0, extra 1 and 2, HFF 3, notch 4;
  // without the LFF each moves down by one.
  auto cascade = std::tuple_cat(Optional<lff, FirstOrder>(e.lff), ext, Optional<hff, SecondOrder>(e.hff),
                                Optional<notch, SecondOrder>(e.notch));
  RunCascade(read, write, count, cascade);
  // The position of the first extra notch. The Store calls below must count positions exactly as
  // the tuple_cat above lays them out, or states would land in the wrong section.
  constexpr size_t first = lff ? 1 : 0;
  if constexpr (lff) std::get<0>(cascade).Store(e.lff);
  // Section first + K goes back to notch extra[K], not to notch K, because disabled notches were
  // left out of the list.
  [&]<size_t... K>(std::index_sequence<K...>) {
    (std::get<first + K>(cascade).Store(e.extNotch[extra[K]]), ...);
  }(std::make_index_sequence<Extra>{});
  if constexpr (hff) std::get<first + Extra>(cascade).Store(e.hff);
  if constexpr (notch) std::get<first + Extra + (hff ? 1 : 0)>(cascade).Store(e.notch);
}

// Turns the run-time number of extra notches into a template argument. Calls without extra notches
// skip the switch at compile time, so each of their masks needs only one build of the cascade.
template <unsigned Mask, bool WithExtra, class Read, class Write>
void RunMultiExtra(FilterElement& e, const int* extra, int extraCount, const Read& read, const Write& write,
                   int32_t count) {
  if constexpr (WithExtra) {
    switch (extraCount) {
      case 1: return RunMulti<Mask, 1>(e, extra, read, write, count);
      case 2: return RunMulti<Mask, 2>(e, extra, read, write, count);
      case 3: return RunMulti<Mask, 3>(e, extra, read, write, count);
      case 4: return RunMulti<Mask, 4>(e, extra, read, write, count);
      default: break;
    }
  }
  // Reached with no enabled extra notch, and by every call that does not run them.
  RunMulti<Mask, 0>(e, extra, read, write, count);
}

template <bool WithExtra, class Read, class Write>
int32_t MultiCall(FilterInfoHandle h, int32_t mask, int32_t channel, const void* in, const void* out, int32_t count,
                  const Read& read, const Write& write) {
  return OnChannel(h, channel, in, out, count, [&](FilterElement& e) {
    // Bits outside the three flags are dropped, and the enable flags then clear the sections that
    // are off. What is left in m names exactly the fixed sections to run.
    unsigned m = Low16(mask) & unsigned(WSMULTI_LFF | WSMULTI_HFF | WSMULTI_NOTCH);
    if (!e.lff.enable) m &= ~unsigned(WSMULTI_LFF);
    if (!e.hff.enable) m &= ~unsigned(WSMULTI_HFF);
    if (!e.notch.enable) m &= ~unsigned(WSMULTI_NOTCH);
    // Packs the indices of the enabled notches to the front: with notches 0 and 2 enabled and 1
    // disabled, extra starts 0, 2 and extraCount is 2.
    int extra[kExtraNotches] = {};
    int extraCount = 0;
    if (WithExtra)
      for (int k = 0; k < ExtraInUse(e); ++k)
        if (e.extNotch[k].enable) extra[extraCount++] = k;
    // The labels 0 to 7 cover every combination only while the three flags are the lowest three
    // bits. With m at 0 and no extra notch the cascade is empty, and RunCascade still converts
    // each sample from input to output.
    switch (m) {
      case 0: return RunMultiExtra<0, WithExtra>(e, extra, extraCount, read, write, count);
      case 1: return RunMultiExtra<1, WithExtra>(e, extra, extraCount, read, write, count);
      case 2: return RunMultiExtra<2, WithExtra>(e, extra, extraCount, read, write, count);
      case 3: return RunMultiExtra<3, WithExtra>(e, extra, extraCount, read, write, count);
      case 4: return RunMultiExtra<4, WithExtra>(e, extra, extraCount, read, write, count);
      case 5: return RunMultiExtra<5, WithExtra>(e, extra, extraCount, read, write, count);
      case 6: return RunMultiExtra<6, WithExtra>(e, extra, extraCount, read, write, count);
      default: return RunMultiExtra<7, WithExtra>(e, extra, extraCount, read, write, count);
    }
  });
}

}  // namespace


// A family's four calls: each sample type through its call shape.
#define WAVESIEVE_FAMILY_BODIES(Name, Family)                                                                        \
  int32_t Name##ShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out, int32_t n) {  \
    return ShortCall<Family>(h, sw, ch, in, out, n);                                                               \
  }                                                                                                                \
  int32_t Name##FloatData(FilterInfoHandle h, int32_t sw, int32_t ch, const float* in, float* out, int32_t n) {      \
    return FloatCall<Family>(h, sw, ch, in, out, n);                                                               \
  }                                                                                                                \
  int32_t Name##LongData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int32_t* out, int32_t n,     \
                         int32_t inStride, int32_t outStride) {                                                    \
    return LongCall<Family>(h, sw, ch, in, out, n, inStride, outStride);                                           \
  }                                                                                                                \
  int32_t Name##LongShortData(FilterInfoHandle h, int32_t sw, int32_t ch, const int32_t* in, int16_t* out,           \
                              int32_t n, int32_t divisor, int32_t offset) {                                        \
    return LongShortCall<Family>(h, sw, ch, in, out, n, divisor, offset);                                          \
  }

// Each line defines four functions, such as HFFShortData, whose names and parameter types must
// match the declarations that filter_isa.h makes in both namespaces. They stand outside the
// unnamed namespace so that filter.cpp can link to them.
WAVESIEVE_FAMILY_BODIES(HFF, HffFamily)
WAVESIEVE_FAMILY_BODIES(LFF, LffFamily)
WAVESIEVE_FAMILY_BODIES(Notch, NotchFamily)
WAVESIEVE_FAMILY_BODIES(BandPass, BandPassFamily)
WAVESIEVE_FAMILY_BODIES(Rapid, RapidFamily)
#undef WAVESIEVE_FAMILY_BODIES

int32_t RapidShortDataEx(FilterInfoHandle h, int32_t sw, int32_t ch, const int16_t* in, int16_t* out,
                                         int32_t n, int32_t inStride, int32_t outStride) {
  return OnChannel(h, ch, in, out, n, [&](FilterElement& e) {
    // Signed strides let a buffer be walked backwards from the pointer given. They are rounded
    // toward zero, so -3 becomes -2 and 3 becomes 2.
    const ReadValue<Strided<const int16_t, int64_t>> read{{in, SignedStride(inStride, 2)}};
    const WriteShort<Strided<int16_t, int64_t>> write{{out, SignedStride(outStride, 2)}};
    RapidFamily::Apply(e, sw, read, write, n, Converting(read, write, n));
  });
}
int32_t MultiShortData(FilterInfoHandle h, int32_t mask, int32_t ch, const int16_t* in, int16_t* out,
                                       int32_t n, int32_t stride) {
  // One stride serves both buffers, so input and output share the same interleaving.
  const uint64_t s = UnsignedStride(stride, 2);
  return MultiCall<false>(h, mask, ch, in, out, n, ReadValue<Strided<const int16_t, uint64_t>>{{in, s}},
                   WriteShort<Strided<int16_t, uint64_t>>{{out, s}});
}
int32_t MultiFloatData(FilterInfoHandle h, int32_t mask, int32_t ch, const float* in, float* out, int32_t n,
                                       int32_t stride) {
  const uint64_t s = UnsignedStride(stride, 4);
  return MultiCall<false>(h, mask, ch, in, out, n, ReadValue<Strided<const float, uint64_t>>{{in, s}},
                   WriteFloat<Strided<float, uint64_t>>{{out, s}});
}
int32_t MultiLongData(FilterInfoHandle h, int32_t mask, int32_t ch, const int32_t* in, int32_t* out,
                                      int32_t n, int32_t inStride, int32_t outStride) {
  // Input and output have separate strides here, for example to take one channel out of
  // interleaved data into a packed buffer.
  return MultiCall<false>(h, mask, ch, in, out, n, ReadValue<Strided<const int32_t, uint64_t>>{{in, UnsignedStride(inStride, 4)}},
                   WriteLong<Strided<int32_t, uint64_t>>{{out, UnsignedStride(outStride, 4)}});
}
int32_t MultiLongDataEx(FilterInfoHandle h, int32_t mask, int32_t ch, const int32_t* in, int32_t* out,
                                        int32_t n, int32_t inStride, int32_t outStride, int32_t offset) {
  // The offset is subtracted on reading and not added again on writing, so the output is relative
  // to it.
  return MultiCall<false>(h, mask, ch, in, out, n,
                   ReadMinusOffset<Strided<const int32_t, uint64_t>>{{in, UnsignedStride(inStride, 4)}, offset},
                   WriteLong<Strided<int32_t, uint64_t>>{{out, UnsignedStride(outStride, 4)}});
}
int32_t MultiLongShortData(FilterInfoHandle h, int32_t mask, int32_t ch, const int32_t* in, int16_t* out,
                                           int32_t n, int32_t inStride, int32_t outStride, int32_t divisor, int32_t offset) {
  // The only Multi call that passes true and so runs the extra notches between the LFF and the
  // HFF.
  return MultiCall<true>(h, mask, ch, in, out, n,
                   ReadMinusOffset<Strided<const int32_t, uint64_t>>{{in, UnsignedStride(inStride, 4)}, offset},
                   WriteScaledShort<Strided<int16_t, uint64_t>>{{out, UnsignedStride(outStride, 2)}, Reciprocal(divisor)});
}

// Feeds one constant value through LFF, HFF and notch, count times, to bring their states towards
// what a steady input leaves. Nothing is written out, and a block filtered afterwards starts from
// these states. A count of 0 or less changes nothing and still answers 1.
int32_t RepeatElementChData(FilterInfoHandle h, int32_t channel, int32_t value, int32_t count) {
  FilterInfo* info = Lock(h);
  // The channel is compared as a whole 32-bit number here, so 65536 is refused, where OnChannel
  // would take it as channel 0.
  if (!info || channel < 0 || channel >= ChannelsOf(*info)) return 0;
  FilterElement& e = info->element[channel];
  const double x = value;
  FirstOrder lff(e.lff);
  SecondOrder hff(e.hff), notch(e.notch);
  const bool lffOn = e.lff.enable, hffOn = e.hff.enable, notchOn = e.notch.enable;
  for (int32_t i = 0; i < count; ++i) {
    // Each section that is on gets the output of the one before it, in the order of the Multi
    // cascade, so each settles on the level it will see there.
    double y = x;
    if (lffOn) y = lff(y);
    if (hffOn) y = hff(y);
    // The last output is not needed; the call is made for the state it leaves.
    if (notchOn) notch(y);
  }
  // A section that is off was never stepped, so storing it puts back the values it was loaded
  // with.
  lff.Store(e.lff);
  hff.Store(e.hff);
  notch.Store(e.notch);
  return 1;
}


namespace {

// Over no samples there is nothing to read: both results are 0 and the call answers 0.
template <class T, class R>
int32_t MinMax(FilterInfoHandle h, const T* samples, int32_t count, R* minimum, R* maximum) {
  // The handle is only checked for being live; the scan uses none of its settings.
  if (!Lock(h)) return 0;
  if (count <= 0 || !samples) {
    if (minimum) *minimum = 0;
    if (maximum) *maximum = 0;
    return 0;
  }
  // Starting from the first sample rather than 0 keeps the result right for blocks that lie wholly
  // above or below zero: 3, 7, 5 gives 3 and 7.
  T lo = samples[0], hi = samples[0];
  for (int32_t i = 0; i < count; ++i) {
    // A float NaN fails both comparisons, so one later in the block is passed over, but one in
    // samples[0] stays as both results.
    lo = samples[i] < lo ? samples[i] : lo;
    hi = samples[i] > hi ? samples[i] : hi;
  }
  // Either result pointer may be null when the caller wants only the other value.
  if (minimum) *minimum = R(lo);
  if (maximum) *maximum = R(hi);
  return 1;
}

}  // namespace


// T is deduced as int16_t and R as int32_t, so the scan runs on 16-bit samples and only the two
// results are widened.
int32_t GetMinMaxShortData(FilterInfoHandle h, const int16_t* samples, int32_t count, int32_t* minimum,
                                           int32_t* maximum) {
  return MinMax(h, samples, count, minimum, maximum);
}

int32_t GetMinMaxFloatData(FilterInfoHandle h, const float* samples, int32_t count, float* minimum,
                                           float* maximum) {
  return MinMax(h, samples, count, minimum, maximum);
}

}  // namespace wavesieve::WS_ISA
