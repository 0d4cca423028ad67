// Page buffers, reading a page (with pre-roll and delays), the page codes, jumps and the
// display filter chain.
//
// The display filter runs over exactly one page. Its states carry to the next page only when
// that page starts where the filtered one ended; every other move resets them and pre-rolls
// the filter over the seconds before the page (from the recording start when the page is
// nearer to it than the preload), so that a page looks as it would in one filter run over
// the whole signal.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "binding.h"
#include "hub.h"
#include "paging.h"
#include "sidefile.h"
#include "platform/movable.h"
#include "seams.h"
#include "platform/guarded.h"

#ifdef _WIN32
#include <windows.h>
#endif
#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace recordhub {
namespace {

constexpr int32_t kMaxDelaySeconds = 30;
constexpr int64_t kMaxBufferSamples = int64_t{1} << 27;  // 256 MiB of samples per buffer

const NativeFileApi& Native() { return *CurrentServices().native; }

bool IsMarkType(int32_t t) { return t >= 1 && t <= 3; }

int ChannelEnd(const Info& info) { return std::clamp<int>(info.channelCount, 0, kChannels); }

bool IsOpen(const Info& info) {
  return info.openMode != kClosed && (info.readerKind == kNativeReader || info.readerKind == kEdfReader);
}

int32_t Preload(const Info& info) { return std::max<int32_t>(info.preloadSeconds, 0); }
int32_t Page(const Info& info) { return std::max<int32_t>(info.pageSeconds, 0); }

// Samples per page rounded up to whole frames.
int64_t Capacity(const Info& info, const Channel& ch) {
  const int64_t f = info.frameSeconds, p = info.pageSeconds;
  if (f <= 0 || ch.rate <= 0) return 0;
  const int64_t frames = std::max<int64_t>((f + p - 1) / f, 1);
  return int64_t{ch.rate} * f * frames;
}

// The delay of the whole read (largest channel delay, whole seconds, at most 30).
int32_t ReadDelay(const Info& info) {
  if (!info.delayEnable) return 0;
  int32_t d = 0;
  for (int k = 0; k < ChannelEnd(info); ++k) d = std::max(d, info.channels[k].delay);
  return std::clamp(d / 1000, 0, kMaxDelaySeconds);
}

int32_t OwnDelay(const Channel& ch, int32_t readDelay) { return std::clamp(ch.delay / 1000, 0, readDelay); }

int16_t Clip(double y) {
  const double t = std::trunc(y);
  if (!(t > -32768.0)) return -32768;  // NaN clips low as well
  if (t >= 32767.0) return 32767;
  return static_cast<int16_t>(t);
}

int16_t Invert(int16_t x, int32_t polarity) {
  const int64_t v = int64_t{x} * polarity;
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// x x -1, held to 16 bits (-32768 gives 32767).
int16_t Negated(int16_t x) { return static_cast<int16_t>(x == -32768 ? 32767 : -x); }

// count samples times the polarity, held to 16 bits: a plain copy for +1 and a negation for
// -1, the two polarities that channels have.
void CopyWithPolarity(const int16_t* in, int16_t* out, size_t count, int32_t polarity) {
  if (polarity == 1) {
    std::copy_n(in, count, out);
  } else if (polarity == -1) {
    for (size_t i = 0; i < count; ++i) out[i] = Negated(in[i]);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = Invert(in[i], polarity);
  }
}

bool HasBuffers(const Channel& ch) { return ch.source != -1 && !ch.rawBuffer.empty(); }

// Copies that the reader answered short of leave no stale samples behind.
void ZeroFrom(std::vector<int16_t>& buf, int64_t from) {
  from = std::clamp<int64_t>(from, 0, static_cast<int64_t>(buf.size()));
  std::fill(buf.begin() + from, buf.end(), int16_t{0});
}

// ---- reading one page --------------------------------------------------------------------

void ReadNativePage(Info& info, int32_t start, int32_t preroll, int32_t delay) {
  const NativeFileApi& n = Native();
  void* f = info.file;
  const int32_t s = info.readSection;
  const int32_t P = Page(info);
  if (preroll > 0 || delay > 0) n.readFrameWaveEx(f, s, start, preroll + P + delay);
  else n.readFrameWave(f, s, start);
  const int end = ChannelEnd(info);
  if (preroll > 0) {
    for (int k = 0; k < end; ++k) {
      Channel& ch = info.channels[k];
      if (!HasBuffers(ch)) continue;
      int32_t got = n.getFrameWaveEx(f, s, ch.source, ch.rawBuffer.data(), OwnDelay(ch, delay), preroll);
      ZeroFrom(ch.rawBuffer, std::max(got, 0));
      PrerollChannelFilter(info, k, ch.rawBuffer.data(), size_t(int64_t{ch.readRate} * preroll));
    }
  }
  for (int k = 0; k < end; ++k) {
    Channel& ch = info.channels[k];
    if (!HasBuffers(ch)) continue;
    int32_t got = n.getFrameWaveEx(f, s, ch.source, ch.rawBuffer.data(), OwnDelay(ch, delay) + preroll, P);
    ZeroFrom(ch.rawBuffer, std::max(got, 0));
  }
}

void ReadEdfPage(Info& info, int32_t start, int32_t preroll, int32_t delay) {
  void* f = info.file;
  const int32_t s = info.readSection;
  const int32_t P = Page(info);
  CallEdfReadFrameWave(f, s, start);
  std::vector<int16_t>& scratch = info.edfScratch;
  for (int k = 0; k < ChannelEnd(info); ++k) {
    Channel& ch = info.channels[k];
    if (!HasBuffers(ch) || scratch.empty()) continue;
    // The reader copies its whole window; the scratch was sized for it, and only the
    // samples it answered are taken, each copy bounded by the buffer it goes to.
    int64_t got = std::clamp<int64_t>(CallEdfGetFrameWave(f, s, ch.source, scratch.data()), 0,
                                      static_cast<int64_t>(scratch.size()));
    // EEG negative up, as in this system's own recordings (see Channel::signTurned).
    if (ch.signTurned) CopyWithPolarity(scratch.data(), scratch.data(), size_t(got), -1);
    const int64_t r = ch.readRate;
    const int64_t own = int64_t{OwnDelay(ch, delay)} * r;
    if (preroll > 0) {
      int64_t from = std::min(own, got), count = std::clamp<int64_t>(got - from, 0, r * preroll);
      PrerollChannelFilter(info, k, scratch.data() + from, size_t(count));
    }
    int64_t from = std::min(own + r * preroll, got);
    int64_t count = std::min({got - from, r * P, static_cast<int64_t>(ch.rawBuffer.size())});
    std::copy_n(scratch.data() + from, size_t(count), ch.rawBuffer.data());
    ZeroFrom(ch.rawBuffer, count);
  }
}

// Reads the page at the position. The states carry when they end where the page starts;
// otherwise (and always when carry is false) they are reset and the filter pre-rolls.
void ReadPage(Info& info, bool carry) {
  const int32_t p = info.position;
  const bool filtering = info.digitalFilter != 0;
  if (!carry || !filtering || info.filterStateEnd != p) ResetFilterStates(info);
  int32_t preroll = 0;
  if (filtering && info.filterStateEnd != p) preroll = std::clamp(Preload(info), 0, std::max(p, 0));
  const int32_t delay = ReadDelay(info);
  const int32_t start = p - preroll;
  if (info.readerKind == kNativeReader) ReadNativePage(info, start, preroll, delay);
  else ReadEdfPage(info, start, preroll, delay);
  // The first page comes after the viewer's own set-up of the channels: that is the recording
  // as shown, against which a close decides whether the side file has anything to keep.
  if (!info.sideShown) {
    NoteSideFileAsShown(info);
    info.sideShown = true;
  }
  FilterPages(info, filtering);
  info.filterStateEnd = filtering ? int64_t{p} + Page(info) : -1;
}

// ---- the filter chain --------------------------------------------------------------------

template <bool kStore>
void Chain(DisplayFilter& f, int32_t polarity, const int16_t* in, int16_t* out, size_t count) {
  double s = f.s, l1 = f.l1, l2 = f.l2, m1 = f.m1, m2 = f.m2;
  const bool hp = f.highPassOn, lp = f.lowPassOn, nt = f.notchOn;
  for (size_t i = 0; i < count; ++i) {
    double y = static_cast<double>(int64_t{in[i]} * polarity);
    if (hp) {
      const double t = y + f.a * s;
      y = f.g * (t - s);
      s = t;
    }
    if (lp) {
      const double u = y + f.a1 * l1 + f.a2 * l2;
      y = f.b0 * u + f.b1 * l1 + f.b2 * l2;
      l2 = l1;
      l1 = u;
    }
    if (nt) {
      const double u = y + f.c1 * m1 + f.c2 * m2;
      y = f.k0 * u + f.k1 * m1 + f.k2 * m2;
      m2 = m1;
      m1 = u;
    }
    if constexpr (kStore) out[i] = Clip(y);
  }
  f.s = s, f.l1 = l1, f.l2 = l2, f.m1 = m1, f.m2 = m2;
}

// The same chain for up to kLanes channels at once, one lane each, with the same operations in
// the same order per lane, so that each channel's values are those of Chain<true> bit for bit.
// One channel's recurrences wait on each sample's result; several channels' do not wait on
// one another, and run side by side in the processor's vector lanes. The lanes of one run
// share the stages that are on.
#if defined(__x86_64__) || defined(_M_X64)
// Two lanes to a register (SSE2, which every x86-64 processor has), two registers to a run.
using Pair = __m128d;
Pair Add(Pair x, Pair y) { return _mm_add_pd(x, y); }
Pair Sub(Pair x, Pair y) { return _mm_sub_pd(x, y); }
Pair Mul(Pair x, Pair y) { return _mm_mul_pd(x, y); }
Pair Two(double lo, double hi) { return _mm_set_pd(hi, lo); }
double Lo(Pair x) { return _mm_cvtsd_f64(x); }
double Hi(Pair x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x, x)); }
// Each lane of x where mask has its bits set, else of y.
Pair Select(Pair mask, Pair x, Pair y) { return _mm_or_pd(_mm_and_pd(mask, x), _mm_andnot_pd(mask, y)); }
Pair Mask(bool lo, bool hi) { return _mm_castsi128_pd(_mm_set_epi64x(hi ? -1 : 0, lo ? -1 : 0)); }
// Clip of both lanes: held to -32768..32767 first (maxpd answers its second operand for a NaN,
// which clips low as Clip does), then truncated; the same values as trunc, then the limits.
void StoreClipped(Pair y, int16_t* lo, int16_t* hi) {
  const __m128i v = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(y, _mm_set1_pd(-32768.0)), _mm_set1_pd(32767.0)));
  *lo = static_cast<int16_t>(_mm_cvtsi128_si32(v));
  *hi = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 1)));
}
#else
struct Pair {
  double lo, hi;
};
Pair Add(Pair x, Pair y) { return {x.lo + y.lo, x.hi + y.hi}; }
Pair Sub(Pair x, Pair y) { return {x.lo - y.lo, x.hi - y.hi}; }
Pair Mul(Pair x, Pair y) { return {x.lo * y.lo, x.hi * y.hi}; }
Pair Two(double lo, double hi) { return {lo, hi}; }
double Lo(Pair x) { return x.lo; }
double Hi(Pair x) { return x.hi; }
// A mask lane is 1 (take x) or 0 (take y).
Pair Select(Pair mask, Pair x, Pair y) { return {mask.lo != 0 ? x.lo : y.lo, mask.hi != 0 ? x.hi : y.hi}; }
Pair Mask(bool lo, bool hi) { return {lo ? 1.0 : 0.0, hi ? 1.0 : 0.0}; }
void StoreClipped(Pair y, int16_t* lo, int16_t* hi) { *lo = Clip(y.lo), *hi = Clip(y.hi); }
#endif
static_assert(kLanes == 4, "a run is two pairs of lanes");

// One of the chain's values for the four lanes, as two pairs.
struct Quad {
  Pair p, q;
};
Quad operator+(Quad x, Quad y) { return {Add(x.p, y.p), Add(x.q, y.q)}; }
Quad operator-(Quad x, Quad y) { return {Sub(x.p, y.p), Sub(x.q, y.q)}; }
Quad operator*(Quad x, Quad y) { return {Mul(x.p, y.p), Mul(x.q, y.q)}; }
Quad Select(Quad mask, Quad x, Quad y) { return {Select(mask.p, x.p, y.p), Select(mask.q, x.q, y.q)}; }

// The lanes whose filter has a stage on (used lanes only).
Quad StageMask(const ChainLane* lanes, int used, int32_t DisplayFilter::*on) {
  bool v[kLanes] = {};
  for (int l = 0; l < used; ++l) v[l] = lanes[l].filter->*on != 0;
  return {Mask(v[0], v[1]), Mask(v[2], v[3])};
}

template <class Field>
Quad Gather(const ChainLane* lanes, int used, Field field) {
  double v[kLanes] = {};
  for (int l = 0; l < used; ++l) v[l] = lanes[l].filter->*field;
  return {Two(v[0], v[1]), Two(v[2], v[3])};
}
// The states of the lanes whose filter has the stage on (the others keep theirs).
template <class Field>
void Scatter(const ChainLane* lanes, int used, int32_t DisplayFilter::*on, Field field, Quad x) {
  const double v[kLanes] = {Lo(x.p), Hi(x.p), Lo(x.q), Hi(x.q)};
  for (int l = 0; l < used; ++l)
    if (lanes[l].filter->*on) lanes[l].filter->*field = v[l];
}

// A run whose lanes have different stages (kMixed) runs every stage that any lane has; a lane
// without it keeps its sample, and that stage's states of the run are not taken back into its
// filter, as its own chain leaves them.
template <bool kHighPass, bool kLowPass, bool kNotch, bool kMixed>
void ChainLanes(const ChainLane* lanes, int used, size_t count) {
  using F = DisplayFilter;
  const Quad hp = StageMask(lanes, used, &F::highPassOn), lp = StageMask(lanes, used, &F::lowPassOn),
             nt = StageMask(lanes, used, &F::notchOn);
  const Quad a = Gather(lanes, used, &F::a), g = Gather(lanes, used, &F::g);
  const Quad a1 = Gather(lanes, used, &F::a1), a2 = Gather(lanes, used, &F::a2), b0 = Gather(lanes, used, &F::b0),
             b1 = Gather(lanes, used, &F::b1), b2 = Gather(lanes, used, &F::b2);
  const Quad c1 = Gather(lanes, used, &F::c1), c2 = Gather(lanes, used, &F::c2), k0 = Gather(lanes, used, &F::k0),
             k1 = Gather(lanes, used, &F::k1), k2 = Gather(lanes, used, &F::k2);
  Quad s = Gather(lanes, used, &F::s), l1 = Gather(lanes, used, &F::l1), l2 = Gather(lanes, used, &F::l2),
       m1 = Gather(lanes, used, &F::m1), m2 = Gather(lanes, used, &F::m2);
  // Spare lanes run on lane 0's samples into a sink of their own.
  int16_t sink[kLanes] = {};
  const int16_t* in[kLanes];
  int64_t polarity[kLanes] = {};
  for (int l = 0; l < kLanes; ++l) {
    in[l] = lanes[l < used ? l : 0].in;
    if (l < used) polarity[l] = lanes[l].polarity;
  }
  int16_t* out[kLanes];
  for (int l = 0; l < kLanes; ++l) out[l] = l < used ? lanes[l].out : nullptr;
  for (size_t i = 0; i < count; ++i) {
    auto sample = [&](int l) { return static_cast<double>(int64_t{in[l][i]} * polarity[l]); };
    Quad y = {Two(sample(0), sample(1)), Two(sample(2), sample(3))};
    if constexpr (kHighPass) {
      const Quad t = y + a * s;
      const Quad v = g * (t - s);
      y = kMixed ? Select(hp, v, y) : v;
      s = t;
    }
    if constexpr (kLowPass) {
      const Quad u = y + a1 * l1 + a2 * l2;
      const Quad v = b0 * u + b1 * l1 + b2 * l2;
      y = kMixed ? Select(lp, v, y) : v;
      l2 = l1, l1 = u;
    }
    if constexpr (kNotch) {
      const Quad u = y + c1 * m1 + c2 * m2;
      const Quad v = k0 * u + k1 * m1 + k2 * m2;
      y = kMixed ? Select(nt, v, y) : v;
      m2 = m1, m1 = u;
    }
    int16_t* o[kLanes];
    for (int l = 0; l < kLanes; ++l) o[l] = out[l] ? out[l] + i : sink + l;
    StoreClipped(y.p, o[0], o[1]);
    StoreClipped(y.q, o[2], o[3]);
  }
  if constexpr (kHighPass) Scatter(lanes, used, &F::highPassOn, &F::s, s);
  if constexpr (kLowPass) Scatter(lanes, used, &F::lowPassOn, &F::l1, l1), Scatter(lanes, used, &F::lowPassOn, &F::l2, l2);
  if constexpr (kNotch) Scatter(lanes, used, &F::notchOn, &F::m1, m1), Scatter(lanes, used, &F::notchOn, &F::m2, m2);
}

using LanesRoutine = void (*)(const ChainLane*, int, size_t);
// By the stages that are on (bit 0 the high-pass, 1 the low-pass, 2 the notch), for runs whose
// lanes all have them and for mixed runs.
template <bool kMixed, size_t... S>
constexpr std::array<LanesRoutine, 8> Routines(std::index_sequence<S...>) {
  return {ChainLanes<(S & 1) != 0, (S & 2) != 0, (S & 4) != 0, kMixed>...};
}
constexpr std::array<LanesRoutine, 8> kChainLanes = Routines<false>(std::make_index_sequence<8>{});
constexpr std::array<LanesRoutine, 8> kMixedLanes = Routines<true>(std::make_index_sequence<8>{});

int Stages(const DisplayFilter& f) { return (f.highPassOn ? 1 : 0) | (f.lowPassOn ? 2 : 0) | (f.notchOn ? 4 : 0); }

}  // namespace

void RunDisplayFilter(DisplayFilter& f, int32_t polarity, const int16_t* in, int16_t* out, size_t count) {
  if (out) Chain<true>(f, polarity, in, out, count);
  else Chain<false>(f, polarity, in, nullptr, count);
}

void RunDisplayFilters(const ChainLane* lanes, int count, size_t samples) {
  // Full runs of lanes with the same stages first; what is left of each set of stages shares
  // mixed runs, so that no more runs are made than the lanes need.
  ChainLane run[kLanes];
  std::vector<ChainLane> left;
  for (int stages = 0; stages < 8; ++stages) {
    int n = 0;
    for (int k = 0; k < count; ++k) {
      if (Stages(*lanes[k].filter) != stages) continue;
      run[n++] = lanes[k];
      if (n == kLanes) {
        kChainLanes[size_t(stages)](run, n, samples);
        n = 0;
      }
    }
    left.insert(left.end(), run, run + n);
  }
  for (size_t k = 0; k < left.size(); k += kLanes) {
    const int n = int(std::min<size_t>(kLanes, left.size() - k));
    int stages = 0, all = 7;
    for (int l = 0; l < n; ++l) stages |= Stages(*left[k + size_t(l)].filter), all &= Stages(*left[k + size_t(l)].filter);
    (stages == all ? kChainLanes : kMixedLanes)[size_t(stages)](left.data() + k, n, samples);
  }
}

size_t WaveBufferSamples(const Channel& ch) { return ch.rawBuffer.size(); }

size_t PageSamples(const Info& info, const Channel& ch) {
  const int64_t n = int64_t{Page(info)} * std::max(ch.rate, 0);
  return size_t(std::min<int64_t>(n, static_cast<int64_t>(ch.rawBuffer.size())));
}

void FilterChannelPage(Info& info, bool digitalFilter, int record) {
  Channel& ch = info.channels[record];
  if (!HasBuffers(ch)) return;
  const size_t capacity = std::min<size_t>(size_t(std::max(ch.bufferSamples, 0)), ch.rawBuffer.size());
  const int16_t* raw = ch.rawBuffer.data();
  int16_t* out = ch.filteredBuffer.data();
  if (IsMarkType(ch.signalType) || !digitalFilter) {
    CopyWithPolarity(raw, out, capacity, ch.polarity);
    return;
  }
  // The page carries the states on; the rest of the buffer is filtered on from a copy of them.
  const size_t page = std::min(PageSamples(info, ch), capacity);
  Chain<true>(ch.filter, ch.polarity, raw, out, page);
  DisplayFilter rest = ch.filter;
  Chain<true>(rest, ch.polarity, raw + page, out + page, capacity - page);
}

void PrerollChannelFilter(Info& info, int record, const int16_t* samples, size_t count) {
  Channel& ch = info.channels[record];
  if (IsMarkType(ch.signalType)) return;
  Chain<false>(ch.filter, ch.polarity, samples, nullptr, count);
}

void FilterPages(Info& info, bool digitalFilter) {
  // The channels whose pages are filtered, grouped by page length (the lanes of one run share
  // it); every other channel's page is copied with its polarity.
  ChainLane lanes[kChannels];
  size_t pages[kChannels];
  int filtered = 0;
  for (int k = 0; k < ChannelEnd(info); ++k) {
    Channel& ch = info.channels[k];
    if (!HasBuffers(ch)) continue;
    if (IsMarkType(ch.signalType) || !digitalFilter) {
      FilterChannelPage(info, digitalFilter, k);
      continue;
    }
    const size_t capacity = std::min<size_t>(size_t(std::max(ch.bufferSamples, 0)), ch.rawBuffer.size());
    pages[filtered] = std::min(PageSamples(info, ch), capacity);
    lanes[filtered++] = {&ch.filter, ch.polarity, ch.rawBuffer.data(), ch.filteredBuffer.data()};
  }
  for (int i = 0; i < filtered;) {
    // Insertion order kept: a run of the lanes from i with i's page length, gathered in place.
    int n = 1;
    for (int j = i + 1; j < filtered; ++j)
      if (pages[j] == pages[i]) {
        std::rotate(lanes + i + n, lanes + j, lanes + j + 1);
        std::rotate(pages + i + n, pages + j, pages + j + 1);
        ++n;
      }
    RunDisplayFilters(lanes + i, n, pages[i]);
    i += n;
  }
  // The page carries the states on; the rest of each buffer is filtered on from a copy of them.
  for (int k = 0; k < ChannelEnd(info); ++k) {
    Channel& ch = info.channels[k];
    if (!HasBuffers(ch) || IsMarkType(ch.signalType) || !digitalFilter) continue;
    const size_t capacity = std::min<size_t>(size_t(std::max(ch.bufferSamples, 0)), ch.rawBuffer.size());
    const size_t page = std::min(PageSamples(info, ch), capacity);
    DisplayFilter rest = ch.filter;
    Chain<true>(rest, ch.polarity, ch.rawBuffer.data() + page, ch.filteredBuffer.data() + page, capacity - page);
  }
}

void FilterAllChannels(Info& info) {
  if (!IsOpen(info)) return;
  FilterPages(info, info.digitalFilter != 0);
}

void ResetFilterStates(Info& info) {
  for (int k = 0; k < ChannelEnd(info); ++k) {
    DisplayFilter& f = info.channels[k].filter;
    f.s = f.l1 = f.l2 = f.m1 = f.m2 = 0.0;
  }
  info.filterStateEnd = 0;  // zero states are those of a run from the recording start
}

void FreeChannelBuffers(Channel& ch) {
  std::vector<int16_t>().swap(ch.rawBuffer);
  std::vector<int16_t>().swap(ch.filteredBuffer);
  std::vector<uint8_t>().swap(ch.markBuffer);
  ch.markCount = 0;
  ch.markCapacity = 0;
  ch.bufferSamples = 0;
}

void* AllocateMovable(size_t bytes) { return plat::FixedBlockAlloc(bytes); }

void FreeMovable(void* block) { plat::FixedBlockFree(block); }

namespace {

int32_t PageControl(Info& info, int32_t code) {
  const int64_t p = info.position, P = info.pageSeconds, total = info.totalSeconds;
  const int64_t offset = info.epochOffset;
  int64_t next = p;
  switch (code) {
    case 0: return 1;
    case 1:
      if (Preload(info) <= 0 || p < Preload(info) || info.digitalFilter == 0) return 1;
      ReadPage(info, false);
      return 1;
    case 2: ReadPage(info, false); return 1;
    case 3:
      if (p + P >= total) return 0;
      next = p + P;
      break;
    case 4:
      if (p - P < -P) return 0;
      next = std::max(p - P, offset);
      break;
    case 5:
      if (p + 1 >= total) return 0;
      next = p + 1;
      break;
    case 6:
      if (p - 1 < -P) return 0;
      next = std::max(p - 1, offset);
      break;
    case 8: next = offset; break;
    case 9:
      if (p + P / 2 >= total) return 0;
      next = p + P / 2;
      break;
    case 10:
      if (p - P / 2 < -P) return 0;
      next = std::max(p - P / 2, offset);
      break;
    default: return 0;
  }
  info.position = static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
  ReadPage(info, true);
  return 1;
}

bool SizeBuffers(Info& info) {
  const int32_t L = Preload(info), P = Page(info);
  for (int k = 0; k < ChannelEnd(info); ++k) {
    Channel& ch = info.channels[k];
    if (ch.source == -1) continue;
    const int64_t capacity = Capacity(info, ch);
    if (capacity <= 0) continue;
    int32_t fileRate = info.readerKind == kNativeReader
                           ? Native().getFrameChInfo(info.file, info.readSection, 4, ch.source)
                           : CallEdfGetChInfo(info.file, info.readSection, 4, ch.source);
    ch.readRate = std::max(ch.rate, fileRate);
    // Room for the page and for a pre-roll read into the same buffer, at the rate the reader
    // writes (a rate set on the record later does not change what the reader writes).
    const int64_t samples = std::max(2 * capacity + 128, int64_t{ch.readRate} * std::max(L, P));
    if (samples > kMaxBufferSamples) return false;
    ch.bufferSamples = static_cast<int32_t>(capacity);
    ch.rawBuffer.assign(size_t(samples), 0);
    ch.filteredBuffer.assign(size_t(samples), 0);
    ch.markCapacity = info.maxMarks + 16;
    ch.markBuffer.assign(size_t(ch.markCapacity) * 16, 0);
    ch.markCount = 0;
  }
  return true;
}

int32_t CreateWaveBuffer(Info& info, HRECORDHUB h, int32_t section, int32_t readFlag) {
  for (Channel& ch : info.channels) FreeChannelBuffers(ch);
  std::vector<int16_t>().swap(info.edfScratch);
  info.readSection = static_cast<uint16_t>(section);
  if (!SizeBuffers(info)) {
    for (Channel& ch : info.channels) FreeChannelBuffers(ch);
    return 0;
  }
  const int32_t window = Preload(info) + Page(info) + (info.delayEnable ? kMaxDelaySeconds : 0);
  if (readFlag) {
    if (info.readerKind == kNativeReader) Native().createReadFrameBuf(info.file, section, window);
    else CallEdfCreateReadFrameBuf(info.file, section, window);
    info.readWindow = window;
  }
  if (info.readerKind == kEdfReader) {
    // The reader hands out its whole window, as it was last sized, whatever this page needs.
    int64_t rate = 0;
    for (int k = 0; k < ChannelEnd(info); ++k) rate = std::max<int64_t>(rate, info.channels[k].readRate);
    const int64_t samples = rate * std::max(window, info.readWindow) + 1024;
    if (samples > kMaxBufferSamples) return 0;
    info.edfScratch.assign(size_t(samples), 0);
  }
  if (readFlag) {
    // The page read with the buffers is no page shown: the caller sets its channels up after it.
    const bool shown = info.sideShown;
    RECORDHUBPageControl(h, 2);
    info.sideShown = shown;
  }
  return 1;
}

struct TimeOut {
  int16_t hour, minute, second;
};
struct PointTimeOut {
  int16_t hour, minute, second, samples;
};

int64_t StartSeconds(const Info& i) {
  return int64_t{i.startTime[3]} * 3600 + int64_t{i.startTime[4]} * 60 + i.startTime[5];
}

}  // namespace

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBCreateWaveBuffer(HRECORDHUB h, int32_t section, int32_t readFlag) {
  Info* info = Lookup(h);
  if (!info || !IsOpen(*info) || section < 0 || section >= info->sectionCount) return 0;
  try {
    return CreateWaveBuffer(*info, h, section, readFlag);
  } catch (...) {
    for (Channel& ch : info->channels) FreeChannelBuffers(ch);
    return 0;
  }
}

void* WINAPI RECORDHUBGetWaveBufHandle(HRECORDHUB h, int32_t channel, int32_t kind) {
  Info* info = Lookup(h);
  if (!info || !IsOpen(*info) || channel < 0 || channel >= ChannelEnd(*info)) return nullptr;
  Channel& ch = info->channels[channel];
  if (ch.rawBuffer.empty()) return nullptr;
  switch (static_cast<uint16_t>(kind)) {
    case 0: return IsMarkType(ch.signalType) ? ch.rawBuffer.data() : ch.filteredBuffer.data();
    case 1: return ch.rawBuffer.data();
    case 2: return ch.filteredBuffer.data();
    default: return nullptr;
  }
}

int32_t WINAPI RECORDHUBPageControl(HRECORDHUB h, int32_t code) {
  Info* info = Lookup(h);
  if (!info || !IsOpen(*info)) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    return PageControl(*info, code);
  });
}

int32_t WINAPI RECORDHUBJumpTimeControl(HRECORDHUB h, int32_t seconds) {
  Info* info = Lookup(h);
  if (!info || !IsOpen(*info) || seconds < 0 || seconds >= info->totalSeconds) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    ResetFilterStates(*info);
    info->position = seconds;
    ReadPage(*info, true);  // zero states carry only to the recording start
    return 1;
  });
}

int32_t WINAPI RECORDHUBJumpEpochControl(HRECORDHUB h, int32_t epoch) {
  Info* info = Lookup(h);
  if (!info || !IsOpen(*info)) return 0;
  const int64_t t = int64_t{info->epochOffset} + int64_t{epoch} * info->epochSeconds;
  if (t < 0 || t > INT32_MAX) return 0;
  return RECORDHUBJumpTimeControl(h, static_cast<int32_t>(t));
}

int32_t WINAPI RECORDHUBGetTimeToEpoch(HRECORDHUB h, int32_t seconds, void* timeOut) {
  Info* info = Lookup(h);
  if (!info) return 0;
  const int64_t t = int64_t{seconds} + StartSeconds(*info) + info->epochOffset;
  if (timeOut) {
    TimeOut out{static_cast<int16_t>(t / 3600 - (t / 86400) * 24), static_cast<int16_t>((t % 3600) / 60),
                static_cast<int16_t>(t % 60)};
    std::memcpy(timeOut, &out, sizeof out);
  }
  return info->epochSeconds > 0 ? seconds / info->epochSeconds + 1 : 0;
}

int32_t WINAPI RECORDHUBGetTimeToEpochEx(HRECORDHUB h, int32_t elapsed, int32_t seconds, void* timeOut) {
  Info* info = Lookup(h);
  if (!info) return 0;
  const bool flag = static_cast<uint16_t>(elapsed) != 0;
  const int64_t t = int64_t{seconds} + info->epochOffset + (flag ? 0 : StartSeconds(*info));
  if (timeOut) {
    TimeOut out{static_cast<int16_t>(flag ? t / 3600 : (t / 3600) % 24), static_cast<int16_t>((t % 3600) / 60),
                static_cast<int16_t>(t % 60)};
    std::memcpy(timeOut, &out, sizeof out);
  }
  return info->epochSeconds > 0 ? seconds / info->epochSeconds + 1 : 0;
}

int32_t WINAPI RECORDHUBGetPointToTime(HRECORDHUB h, int32_t point, void* pointTimeOut) {
  Info* info = Lookup(h);
  if (!info || !pointTimeOut || info->baseRate <= 0) return -1;
  const int64_t r = info->baseRate;
  int64_t c = point + r * StartSeconds(*info);
  const int64_t d = c / (r * 3600);
  PointTimeOut out{};
  out.hour = static_cast<int16_t>(d % 24);
  c -= r * d * 3600;
  out.minute = static_cast<int16_t>(c / (r * 60));
  c -= r * 60 * out.minute;
  out.second = static_cast<int16_t>(c / r);
  out.samples = static_cast<int16_t>(c % r);
  std::memcpy(pointTimeOut, &out, sizeof out);
  return static_cast<int32_t>(point / r);
}

int32_t WINAPI RECORDHUBGetPointToFrameTime(HRECORDHUB h, int32_t point, int32_t* offsetOut) {
  Info* info = Lookup(h);
  if (!info || !offsetOut || info->baseRate <= 0 || info->frameSeconds <= 0) return -1;
  const int64_t f = int64_t{info->frameSeconds} * (point / info->baseRate / info->frameSeconds);
  *offsetOut = static_cast<int32_t>(point - int64_t{info->baseRate} * f);
  return static_cast<int32_t>(f);
}

}  // extern "C"
