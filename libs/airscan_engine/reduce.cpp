// The reduction of each fed page, role by role, into the per-second and per-200-ms records,
// and the per-second EEG candidate flags.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "libs/airscan_engine/detect.h"
#include "libs/airscan_engine/engine.h"

namespace airscan {

namespace {

// Turns each page of samples into per-second records, and into 200 ms records for the leg
// channels. The caller feeds the page channel by channel and then calls pageDone; feed hands the
// samples to every role bound to that channel. A role's reducer filters them into its page buffer,
// measures each second and writes the results from secondCursor on. pageDone derives the flags
// from the stored measures, passes the leg slices on and only then moves secondCursor, so it has
// to follow the page's last feed.
struct Range {
  int32_t lo, hi;
  int64_t absSum;
};

// Needs at least one sample, since x[0] seeds both extremes. Each sample is widened before its
// absolute value is taken, so -32768 counts as 32768.
Range Scan(const int16_t* x, int32_t n) {
  Range r{x[0], x[0], 0};
  for (int32_t i = 0; i < n; ++i) {
    r.lo = std::min<int32_t>(r.lo, x[i]);
    r.hi = std::max<int32_t>(r.hi, x[i]);
    r.absSum += std::abs(int32_t(x[i]));
  }
  return r;
}

// A zero denominator yields 0, which Flags then treats as a very low ratio, not as a missing one.
float Ratio(int32_t a, int32_t b) { return b > 0 ? float(a) / float(b) : 0.0f; }

// Saturates instead of wrapping, so an extreme calibration gives a limit at the end of the range,
// not one of the wrong sign.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A/D value of a physical one: (v - OffsetCal) x CalVU / CalEU + OffsetAD.
int32_t ToAD(const RespAnalyChannel& c, int64_t v) {
  // The product is formed in 64 bits before the division, which keeps the fraction until the end.
  // With CalEU 100, CalVU 1000 and no offsets, 30 becomes 300. CalEU must not be 0.
  return Clamp32((v - c.offsetCal) * c.calVU / c.calEU + c.offsetAD);
}

// Each whole second of a page with its record; seconds beyond the block are not written.
template <class F>
void EachSecond(std::vector<RespSecondRecord>& block, int32_t cursor, const int16_t* x, int32_t rate, int32_t seconds,
                F&& f) {
  for (int32_t sec = 0; sec < seconds; ++sec) {
    const int64_t n = int64_t(cursor) + sec;
    if (n < 0 || n >= int64_t(block.size())) break;
    f(block[size_t(n)], x + sec * rate);
  }
}

}  // namespace

// Takes a 64-bit number so that callers can add a second to the cursor without overflow; a number
// outside the block gives null, which callers must test.
RespSecondRecord* Engine::Record(int64_t n) {
  return n >= 0 && n < int64_t(s_.secondBlock.size()) ? &s_.secondBlock[size_t(n)] : nullptr;
}

void Engine::feed(int32_t channelWord, const int16_t* samples, int32_t count) {
  const int32_t channel = channelWord & 0xFFFF;
  if (!samples || count <= 0) return;
  // The trends get the page before the checks below, so they are fed even when no record block
  // exists.
  TrendPage(channel, samples, count);
  if (s_.secondBlock.empty() || s_.pageTime <= 0) return;
  const RespAutoCondition& k = s_.cond;
  // The loop does not stop at the first match: one channel may serve several roles, and each is
  // reduced separately.
  for (int32_t role = 0; role < ROLE_COUNT; ++role) {
    if (s_.roleChannel[role] != channel) continue;
    const RespAnalyChannel* c = s_.ChannelOf(role);
    // A role whose channel has no usable rate (the position channel, bound by its level table
    // whatever its rate, or a table sent again after the match) is refused: its seconds could
    // not be counted.
    if (!c || c->rate <= 0 || c->rate > kMaxRate) continue;
    std::vector<int16_t>& page = s_.rolePage[role];
    // The whole seconds of the page that came and that the role page holds.
    const int32_t seconds = int32_t(std::min<int64_t>({int64_t(s_.pageTime), count / c->rate,
                                                        int64_t(page.size()) / c->rate}));
    // A partial second is dropped: 5900 samples at 200 per second give 29 seconds. The limit by
    // page size also guarantees that the reducers can write seconds x rate samples into the role
    // page.
    if (seconds <= 0) continue;
    switch (role) {
      case ROLE_FLOW: case ROLE_CHEST: case ROLE_ABDOMEN:
        if (k.respEventEnable) Breath(role, *c, samples, seconds);
        break;
      case ROLE_EEG1: case ROLE_EEG2:
        if (k.respEventEnable || k.arousalEventEnable) EEG(role, *c, samples, seconds);
        break;
      case ROLE_EMG:
        if (k.arousalEventEnable) EMG(*c, samples, seconds);
        break;
      case ROLE_SAO2: SaO2(*c, samples, seconds); break;
      case ROLE_POSITION: Position(*c, samples, seconds); break;
      case ROLE_ECG:
        if (k.arousalEventEnable) ECG(*c, samples, seconds);
        break;
      case ROLE_LEGLEFT: case ROLE_LEGRIGHT:
        if (k.legEventEnable) LegSlices(role, *c, samples, seconds);
        break;
      default: break;  // snore: nothing per page
    }
  }
}

void Engine::Breath(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  FilterHandle f = s_.roleFilter[FilterSlotOf(role)];
  int16_t* page = s_.rolePage[role].data();
  const int32_t n = seconds * c.rate;
  if (!f) return;
  // The first filter reads the raw samples and the next two work in place on its result, so the
  // fed samples stay unchanged for other roles.
  ports_.filters->LowCut(f, 0, samples, page, n);
  ports_.filters->HighCut(f, 0, page, page, n);
  ports_.filters->HighCut(f, 1, page, page, n);
  EachSecond(s_.secondBlock, s_.secondCursor, page, c.rate, seconds, [&](RespSecondRecord& r, const int16_t* x) {
    const Range m = Scan(x, c.rate);
    int32_t lo = m.lo, hi = m.hi;
    // With this switch the second is measured as a rectified wave: -300..120 is stored as 0..300.
    if (s_.cond.respAbsWaveSw) lo = 0, hi = std::max(std::abs(m.lo), std::abs(m.hi));
    // The record is packed: its fields are written by name, never through pointers.
    switch (role) {
      case ROLE_FLOW: r.flowMin = lo, r.flowMax = hi; break;
      case ROLE_CHEST: r.chestMin = lo, r.chestMax = hi; break;
      default: r.abdomenMin = lo, r.abdomenMax = hi; break;
    }
  });
}

void Engine::EEG(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  FilterHandle f = s_.roleFilter[FilterSlotOf(role)];
  if (!f) return;
  const int i = role == ROLE_EEG1 ? 0 : 1;
  int16_t* page = s_.rolePage[role].data();
  const int32_t n = seconds * c.rate;
  FilterPort& w = *ports_.filters;
  const int32_t limit = Clamp32(int64_t(c.calVU) * 400 / c.calEU);  // 400 physical units
  // Measures whatever the page buffer holds at the time of the call. All bands share that one
  // buffer, so each band must be stored before the next filter overwrites it.
  auto each = [&](auto&& store) {
    EachSecond(s_.secondBlock, s_.secondCursor, page, c.rate, seconds,
               [&](RespSecondRecord& r, const int16_t* x) { store(r, Scan(x, c.rate)); });
  };
  w.LowCut(f, 0, samples, page, n);
  each([&](RespSecondRecord& r, const Range& m) { r.emgBandPP[i] = m.hi - m.lo; });
  // Every band starts again from the raw samples; continuing from the page would measure a band
  // already narrowed by the previous one.
  w.HighCut(f, 1, samples, page, n);
  w.BandPass(f, 1, page, page, n);
  each([&](RespSecondRecord& r, const Range& m) {
    r.alphaPP[i] = m.hi - m.lo;
    r.alphaMean[i] = int32_t(m.absSum / c.rate);
  });
  w.HighCut(f, 2, samples, page, n);
  w.BandPass(f, 2, page, page, n);
  each([&](RespSecondRecord& r, const Range& m) {
    r.highAlphaPP[i] = m.hi - m.lo;
    r.highAlphaMean[i] = int32_t(m.absSum / c.rate);
  });
  w.LowCut(f, 3, samples, page, n);
  w.HighCut(f, 3, page, page, n);
  each([&](RespSecondRecord& r, const Range& m) { r.betaMean[i] = int32_t(m.absSum / c.rate); });
  w.LowCut(f, 4, samples, page, n);
  w.HighCut(f, 4, page, page, n);
  each([&](RespSecondRecord& r, const Range& m) { r.thetaMean[i] = int32_t(m.absSum / c.rate); });
  // The ratios use only the means stored above, so this pass has to come after all four bands; the
  // scan of the page is ignored.
  each([&](RespSecondRecord& r, const Range&) {
    r.alphaHighRatio[i] = Ratio(r.alphaMean[i], r.highAlphaMean[i]);
    r.alphaThetaRatio[i] = Ratio(r.alphaMean[i], r.thetaMean[i]);
    r.betaAlphaRatio[i] = Ratio(r.betaMean[i], r.alphaMean[i]);
    r.betaThetaRatio[i] = Ratio(r.betaMean[i], r.thetaMean[i]);
  });
  EEGSpectrum& e = s_.eegSpectrum[i];
  if (s_.cond.fftArousalSw > 0 && e.fft && !e.window.empty()) {
    w.LowCut(f, 5, samples, page, n);
    Spectra(i, c, page, n, limit);
  }
}

// Each second's spectrum is taken from the FFT length of samples that start at that second, so
// the last seconds of a page are finished when the next page has arrived.
void Engine::Spectra(int32_t i, const RespAnalyChannel& c, int16_t* page, int32_t count, int32_t limitAD) {
  EEGSpectrum& e = s_.eegSpectrum[i];
  const int32_t half = e.windowSamples / 2;
  const int32_t rate = c.rate;
  // The window's first half holds the previous page and its second half receives this one, so a
  // spectrum can run across the page boundary.
  const int32_t n = std::min(count, half);
  int16_t* second = e.window.data() + half;
  ports_.filters->HighCut(s_.roleFilter[FilterSlotOf(i == 0 ? ROLE_EEG1 : ROLE_EEG2)], 5, page, second, n);
  // A short page leaves the rest of its half silent rather than holding the previous one.
  std::fill(second + n, second + half, int16_t(0));
  // Must come before the spectra: the amplitude limit below reads fftBandPP, which for the last
  // seconds of the previous page was stored by the previous call.
  EachSecond(s_.secondBlock, s_.secondCursor, second, rate, n / rate, [&](RespSecondRecord& rec, const int16_t* x) {
    const Range m = Scan(x, rate);
    rec.fftBandPP[i] = m.hi - m.lo;
  });
  SpectrumPort& p = *ports_.spectra;
  const float r = p.BinWidth(e.fft);
  const RespAutoCondition& k = s_.cond;
  const int32_t top = e.length / 2 - 1;
  // Converts hundredths of a hertz to a bin, rounding down and stopping at the last usable one.
  // With a bin width of 0.5, 800 gives bin 16; with a length of 512 no bin exceeds 255. It divides
  // by the bin width, hence the r > 0 test before its use.
  auto bin = [&](int32_t centiHz) {
    const int32_t b = int32_t(double(centiHz) / (double(r) * 100.0));
    return std::min(b, top);
  };
  auto amplitude = [&](int32_t lo, int32_t hi) {
    const double v = double(c.calEU) * double(p.BandPower(e.fft, bin(lo), bin(hi))) / double(c.calVU);
    return v > 0.0 ? float(std::sqrt(v)) : 0.0f;
  };
  int32_t pos = e.nextStart;
  // The comparison is strict, so a block ending exactly at the window's end waits for the next
  // page.
  while (pos >= 0 && int64_t(pos) + e.length < e.windowSamples) {
    const int64_t record = pos / rate + int64_t(e.secondOffset);
    p.Take(e.fft, e.window.data() + pos, e.length);
    RespSecondRecord* rec = Record(record);
    if (rec && r > 0.0f) {
      rec->fftWide[i] = amplitude(800, 3200);
      rec->fftTotal[i] = amplitude(k.fftFilterMin, k.fftFilterMax);
      rec->fftAlpha[i] = amplitude(k.fftAlphaMin, k.fftAlphaMax);
      rec->fftBeta[i] = amplitude(k.fftBetaMin, k.fftBetaMax);
      rec->fftTheta[i] = amplitude(k.fftThetaMin, k.fftThetaMax);
      rec->fftSws[i] = amplitude(k.fftSWSMin, k.fftSWSMax);
      // A second whose filtered swing exceeds 400 physical units keeps its band amplitudes, but
      // its edge and characteristic frequency are set to 0.
      if (rec->fftBandPP[i] <= limitAD) {
        rec->fftEdge[i] = p.Edge(e.fft, bin(500), bin(4500), k.fftEdgePercent);
        rec->fftFreq[i] = p.Characteristic(e.fft, bin(300), bin(4500));
      } else {
        rec->fftEdge[i] = rec->fftFreq[i] = 0.0f;
      }
    }
    pos += rate;
  }
  // Moving the new half to the front shifts positions back by one page while the offset grows by
  // one page, so record numbers run on. At 200 samples per second, 30 s pages and length 512, the
  // loop stops at 11600 of 12000; nextStart becomes 5600, and second 28 plus the 30 added is the
  // same record as second 58 before.
  std::copy(second, second + half, e.window.data());
  e.nextStart = pos - half;
  e.secondOffset += s_.pageTime;
}

void Engine::EMG(const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  FilterHandle f = s_.roleFilter[FILT_EMG];
  if (!f) return;
  int16_t* page = s_.rolePage[ROLE_EMG].data();
  ports_.filters->LowCut(f, 0, samples, page, seconds * c.rate);
  EachSecond(s_.secondBlock, s_.secondCursor, page, c.rate, seconds, [&](RespSecondRecord& r, const int16_t* x) {
    const Range m = Scan(x, c.rate);
    r.emgPP = m.hi - m.lo;
    r.emgMean = float(m.absSum) / float(c.rate);
  });
}

// Reads the raw samples unfiltered. A second that is rejected repeats the last accepted pair, so
// dropouts leave no false dips in the records.
void Engine::SaO2(const RespAnalyChannel& c, const int16_t* x, int32_t seconds) {
  const int32_t low = ToAD(c, s_.cond.sao2LimitLevel), high = ToAD(c, 200), floor = ToAD(c, -100);
  EachSecond(s_.secondBlock, s_.secondCursor, x, c.rate, seconds, [&](RespSecondRecord& r, const int16_t* v) {
    int32_t lo = std::max<int32_t>(v[0], low), hi = lo;
    bool valid = true;
    for (int32_t j = 0; j < c.rate; ++j) {
      if (v[j] < low) valid = false;
      if (!valid) break;
      lo = std::min<int32_t>(lo, v[j]);
      hi = std::max<int32_t>(hi, v[j]);
    }
    // One sample below the limit rejects the whole second: these two values fail the test that
    // follows and so lead to the held pair. A second that reaches the value for 200 is held over
    // in the same way.
    if (!valid) lo = floor, hi = high;
    if (lo > floor && hi < high) {
      r.sao2Low = s_.sao2LastMin = lo;
      r.sao2High = s_.sao2LastMax = hi;
    } else {
      r.sao2Low = s_.sao2LastMin;
      r.sao2High = s_.sao2LastMax;
    }
  });
}

void Engine::Position(const RespAnalyChannel& c, const int16_t* x, int32_t seconds) {
  EachSecond(s_.secondBlock, s_.secondCursor, x, c.rate, seconds, [&](RespSecondRecord& r, const int16_t* v) {
    int64_t sum = 0;
    for (int32_t j = 0; j < c.rate; ++j) sum += v[j];
    // The mean is kept in A/D units, truncated towards zero.
    r.position = int32_t(sum / c.rate);
  });
}

void Engine::ECG(const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  FilterHandle f = s_.roleFilter[FILT_ECG];
  if (!f) return;
  int16_t* page = s_.rolePage[ROLE_ECG].data();
  ports_.filters->LowCut(f, 0, samples, page, seconds * c.rate);
  // The detector's state carries over from second to second, so seconds must arrive in time order,
  // level estimate before beat search. Unlike EachSecond, this loop keeps the detector running
  // even where no record exists to store the rate.
  for (int32_t sec = 0; sec < seconds; ++sec) {
    HRLevelEstimator(s_.hrDetector, s_.hr, page + sec * c.rate, c.rate);
    HRBeatDetector(s_.hrDetector, c.rate, page + sec * c.rate, c.rate, s_.heartRate);
    if (RespSecondRecord* r = Record(int64_t(s_.secondCursor) + sec)) r->heartRate = s_.heartRate;
  }
}

void Engine::LegSlices(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  const bool left = role == ROLE_LEGLEFT;
  FilterHandle f = s_.roleFilter[left ? FILT_LEGLEFT : FILT_LEGRIGHT];
  if (!f || s_.sliceBlock.empty()) return;
  // The level is an amplitude, so it is scaled without the calibration offsets.
  const int32_t level = Clamp32(int64_t(left ? s_.legLevel1 : s_.legLevel2) * c.calVU / c.calEU);
  int16_t* page = s_.rolePage[role].data();
  ports_.filters->LowCut(f, 0, samples, page, seconds * c.rate);
  const int32_t n = c.rate / 5;
  const int64_t first = 5 * int64_t(s_.secondCursor);
  for (int32_t k = 0; k < 5 * seconds; ++k) {
    const int64_t index = first + k;
    // Without kept slices the block holds the page's alone.
    const int64_t place = s_.keepSlices ? index : k;
    // The codes cover the whole recording while the slice block may cover one page, so each index
    // is checked against its own container.
    if (index < 0 || index >= int64_t(s_.sliceCodes.size()) || place >= int64_t(s_.sliceBlock.size())) break;
    LegSliceRecord& slice = s_.sliceBlock[size_t(place)];
    // The start is computed from k each time, so slices do not drift when the rate is no multiple
    // of 5. At 128 per second they hold 25 samples and start at 0, 25, 51, 76 and 102, and the
    // sixth starts at 128, exactly on the next second.
    const int16_t* x = page + int64_t(k) * c.rate / 5;
    int32_t lo = n > 0 ? x[0] : 0, hi = lo, counted = 0;
    int64_t sum = 0;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t a = std::abs(int32_t(x[j]));
      // Samples below the level count for neither extremes nor mean. With level 100, the samples
      // 20, -150, 130, 40 give a peak-to-peak value of 280 and a mean of 140; a slice with none at
      // the level gives 0 for both.
      if (a < level) continue;
      sum += a;
      ++counted;
      lo = std::min<int32_t>(lo, x[j]);
      hi = std::max<int32_t>(hi, x[j]);
    }
    const int32_t mean = counted ? int32_t(sum / counted) : 0;
    // 16-bit samples: the peak-to-peak value fits 0..65535 and the mean 0..32768.
    s_.sliceCodes.Set(size_t(index), left ? 0 : 1, 0);
    if (left) {
      slice.leftPP = uint16_t(hi - lo), slice.leftMean = uint16_t(mean);
    } else {
      slice.rightPP = uint16_t(hi - lo), slice.rightMean = uint16_t(mean);
    }
  }
}

// The flags and the leg detection both locate the page by secondCursor, so the cursor advances
// last.
void Engine::pageDone() {
  TrendPageDone();
  if (s_.pageTime <= 0) return;
  Flags(s_.secondCursor, s_.pageTime, 80);
  LegPageDone();
  s_.secondCursor = Clamp32(int64_t(s_.secondCursor) + s_.pageTime);
}

void Engine::LegPageDone() {
  if (s_.keepSlices || s_.sliceBlock.empty()) return;
  const int64_t first = 5 * int64_t(s_.secondCursor);
  // A side is run only if its next expected slice is this page's first; one that is out of step is
  // left alone, since its running sums assume unbroken slices.
  for (LegDetect& d : s_.legDetect)
    if (d.next == first) LegDetectRun(d, s_.sliceCodes, s_.sliceBlock.data(), 1, int64_t(s_.sliceBlock.size()));
  // Clearing keeps this page's values from being taken for the next page's if a leg channel then
  // brings no data.
  std::fill(s_.sliceBlock.begin(), s_.sliceBlock.end(), LegSliceRecord{});
}

// Recomputes every second with the alpha level at 20 percent instead of the 80 used page by page.
// The percentage matters only when both EEG roles have a channel.
void Engine::secondFlagsAll() { Flags(0, s_.secondCount, 20); }

// Works from stored measures alone, so it can be repeated at any time, but it replaces the whole
// flag word, including bits set by others.
void Engine::Flags(int32_t first, int32_t count, int32_t alphaPercent) {
  const RespAnalyChannel* c1 = s_.ChannelOf(ROLE_EEG1);
  const RespAnalyChannel* c2 = s_.ChannelOf(ROLE_EEG2);
  // Factors from A/D to physical units, in which the levels are given; a missing channel gets 0.
  const double k1 = c1 ? double(c1->calEU) / double(c1->calVU) : 0.0;
  const double k2 = c2 ? double(c2->calEU) / double(c2->calVU) : 0.0;
  const int64_t alpha1 = int64_t(s_.alphaLevel1) * alphaPercent / 100;
  const int64_t alpha2 = int64_t(s_.alphaLevel2) * alphaPercent / 100;
  for (int64_t n = first; n < int64_t(first) + count; ++n) {
    RespSecondRecord* r = Record(n);
    if (!r) break;
    uint16_t flags = 0;
    const double e1 = r->emgBandPP[0] * k1, a1 = r->alphaPP[0] * k1, h1 = r->highAlphaPP[0] * k1, m1 = r->alphaMean[0] * k1;
    const double e2 = r->emgBandPP[1] * k2, a2 = r->alphaPP[1] * k2, h2 = r->highAlphaPP[1] * k2, m2 = r->alphaMean[1] * k2;
    if (c1) {
      // Either channel is enough to set these two bits.
      if (e1 > s_.emgLevel1) flags |= 0x01;
      if (e1 > a1) flags |= 0x02;
    }
    if (c2) {
      if (e2 > s_.emgLevel2) flags |= 0x01;
      if (e2 > a2) flags |= 0x02;
    }
    if (c1 && c2) {
      // Each ratio is averaged over the two channels before it is compared.
      const double r1 = (double(r->alphaHighRatio[0]) + r->alphaHighRatio[1]) / 2;
      const double r2 = (double(r->alphaThetaRatio[0]) + r->alphaThetaRatio[1]) / 2;
      const double r3 = (double(r->betaAlphaRatio[0]) + r->betaAlphaRatio[1]) / 2;
      const double r4 = (double(r->betaThetaRatio[0]) + r->betaThetaRatio[1]) / 2;
      if (r1 >= 2.0) flags |= 0x10;
      if (r2 >= 0.95) flags |= 0x20;
      if (r3 >= 1.12) flags |= 0x40;
      if (r4 >= 0.9) flags |= 0x80;
      // Both conditions must hold on the same channel. With an alpha level of 50, the mean must
      // reach 40 at 80 percent but only 10 at 20 percent.
      if ((a1 >= h1 && m1 >= double(alpha1)) || (a2 >= h2 && m2 >= double(alpha2))) flags |= 0x04;
      // One low ratio vetoes everything except bits 0x01 and 0x02: averages of 2.5 for r1 and 0.3
      // for r2 set 0x10 above, and it is removed here.
      if (r3 <= 0.6 || r2 <= 0.42 || r1 <= 0.9) flags &= uint16_t(~0xFCu);
    } else if (c1) {
      // With a single channel no ratio is judged, and the peak-to-peak value is held against the
      // full level, not the percentage.
      if (a1 > s_.alphaLevel1) flags |= 0x04;
    } else if (c2) {
      if (a2 > s_.alphaLevel2) flags |= 0x04;
    }
    // The arousal detection sets its own bits afresh after these.
    r->secondFlags = flags;
  }
}

}  // namespace airscan
