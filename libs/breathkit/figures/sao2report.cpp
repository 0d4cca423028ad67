// The desaturation figures of the report: counts of 2, 3 and 4 % falls and their rates per
// hour, the fall histogram, the regression of the fall on the recovery time, and the heart
// rate's rise before and fall after each desaturation, kept in the desaturation work block.
#include <cmath>
#include <cstring>

#include "reportwork.h"
#include "sleepchart.h"

namespace breathkit {
namespace {

// The work block: a head of 12 int32 (2 the record count, 3-5 the heart-rate settings used),
// then one record of 12 int32 per desaturation.
struct ResponseRecord {
  int32_t recoverySecond, nadirSecond, reference, atNadir;
  int32_t peakTime, peak, troughTime, trough, earlyTime, early;
  int32_t unused[2];
};
static_assert(sizeof(ResponseRecord) == 48, "ResponseRecord layout");

class WorkBlock {
 public:
  explicit WorkBlock(HRESPBLOCK h) : lock_(h), p_(lock_.get()) {
    if (!p_) return;
    const size_t bytes = plat::MovableSize(h);
    capacity_ = bytes > 48 ? int64_t((bytes - 48) / sizeof(ResponseRecord)) : 0;
  }
  explicit operator bool() const { return p_ != nullptr && capacity_ > 0; }
  int32_t* head() const { return p_; }
  ResponseRecord* records() const { return reinterpret_cast<ResponseRecord*>(p_ + 12); }
  int64_t capacity() const { return capacity_; }

 private:
  plat::MovableLockGuard<int32_t> lock_;
  int32_t* p_;
  int64_t capacity_ = 0;
};

// Heart-rate points are hundredths of a bpm; the response window of a desaturation runs from
// the pre-time before its nadir to the post-time after it, in the HR slot's own points.
void HeartRateResponse(const RESPINFO& r, const SlotPoints& hr, ResponseRecord& rec) {
  const int64_t pre = int64_t(r.hrParaPreTime) * 1000 / hr.divTime();
  const int64_t post = int64_t(r.hrParaPostTime) * 1000 / hr.divTime();
  const int64_t p = hr.PointOf(rec.nadirSecond);
  if (p >= hr.count()) return;
  int64_t peakAt = -1;
  if (p > pre && pre > 0) {
    peakAt = p;
    for (int64_t i = p; i > p - pre; --i)
      if (hr[i] > hr[peakAt]) peakAt = i;
    if (hr[peakAt] >= 3000) {
      int64_t troughAt = peakAt;
      for (int64_t i = peakAt; i < std::min(peakAt + pre, hr.count()); ++i)
        if (hr[i] < hr[troughAt]) troughAt = i;
      rec.peak = hr[peakAt], rec.peakTime = int32_t(hr.SecondOf(peakAt));
      rec.trough = hr[troughAt], rec.troughTime = int32_t(hr.SecondOf(troughAt));
    }
  }
  if (peakAt >= 0 && hr[peakAt] >= 3000 && post > 0 && p + post < hr.count()) {
    int64_t lowAt = p;
    for (int64_t i = p; i < p + post; ++i)
      if (hr[i] < hr[lowAt]) lowAt = i;
    rec.early = hr[lowAt], rec.earlyTime = int32_t(hr.SecondOf(lowAt));
  }
}

}  // namespace

int32_t SaO2Report(RESPINFO& r, const HypnogramPort& hyp) {
  RespSaO2ReportFigures& f = r.report.sao2;
  f = RespSaO2ReportFigures{};
  f.histogramBins = 20, f.histogramLow = 0, f.histogramHigh = 30;
  WorkBlock work(r.lists[RESPLIST_SAO2WORK]);
  if (work) work.head()[2] = 0;
  const SecondStages stages(hyp, r.epochTime, r.sleepEndSecond);
  if (!stages) return 0;
  SaO2List list(r.lists[RESPLIST_SAO2]);
  if (!list || list.count() == 0) return 0;
  const int64_t onset = r.onsetSecond, clipped = ClippedEnd(r, r.onsetSecond, r.sleepEndSecond);
  const int64_t tst = r.reportTimeBases[0], spt = r.reportTimeBases[1];
  const SaO2IndexRecord* d = list.records();
  const int32_t n = list.count();
  auto asleep = [&](const SaO2IndexRecord& e) {
    const int32_t s = stages.At(e.nadirSecond);
    return !r.sao2DelAwakeMode || (s != HYPSTAGE_WAKE && s != HYPSTAGE_MT);
  };
  auto counted = [&](const SaO2IndexRecord& e) {
    return e.recoverySecond >= onset && e.recoverySecond < clipped && asleep(e);
  };
  auto fall = [](const SaO2IndexRecord& e) { return int64_t(e.reference) - e.atNadir; };
  // A fall of at least SaO2DevLowcut tenths of a per cent, compared in whole units so that a
  // fall exactly at the level is in.
  auto large = [&](int64_t hundredths) { return hundredths * 10 >= int64_t(r.sao2DevLowcut) * 100; };
  auto recovery = [](const SaO2IndexRecord& e) { return int64_t(e.recoverySecond) - e.nadirSecond; };
  int64_t count = 0, sum = 0, smallest = 0, largest = 0, by[3] = {};
  for (int32_t i = 0; i < n; ++i) {
    if (!counted(d[i])) continue;
    const int64_t x = fall(d[i]);
    if (count == 0 || x < smallest) smallest = x;
    if (count == 0 || x > largest) largest = x;
    ++count, sum += x;
    for (int k = 0; k < 3; ++k) by[k] += x >= 200 + 100 * k;
    if (x >= f.histogramLow * 100 && x <= f.histogramHigh * 100)
      ++f.histogram[x * f.histogramBins / ((f.histogramHigh - f.histogramLow) * 100)];
  }
  f.desaturations = int32_t(count);
  f.desat2 = int32_t(by[0]), f.desat3 = int32_t(by[1]), f.desat4 = int32_t(by[2]);
  f.smallestFall = int32_t(smallest), f.largestFall = int32_t(largest);
  f.summedFall = float(double(sum) * 0.01);
  for (int k = 0; k < 3; ++k) f.perTstHour[k] = PerHour(by[k], tst), f.perSptHour[k] = PerHour(by[k], spt);
  if (tst > 0) f.fallPerTstHour = float(double(sum) * 0.01 * 3600.0 / double(tst));
  if (spt > 0) f.fallPerSptHour = float(double(sum) * 0.01 * 3600.0 / double(spt));
  if (count > 0) f.meanFall = float(double(sum) / (double(count) * 100.0));
  if (spt <= 0) return 0;
  // The fall (per cent) over the recovery time (s) of the large falls that recover in time.
  std::vector<double> xs, ys;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t rt = recovery(d[i]);
    if (counted(d[i]) && rt > 0 && rt <= r.sao2DevTimeout && large(fall(d[i])))
      xs.push_back(double(rt)), ys.push_back(double(fall(d[i])) * 0.01);
  }
  if (xs.size() >= 2) {
    double mx = 0, my = 0;
    for (size_t i = 0; i < xs.size(); ++i) mx += xs[i], my += ys[i];
    mx /= double(xs.size()), my /= double(xs.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      sxy += (xs[i] - mx) * (ys[i] - my);
      sxx += (xs[i] - mx) * (xs[i] - mx);
      syy += (ys[i] - my) * (ys[i] - my);
    }
    f.regressionCount = int32_t(xs.size());
    if (sxx > 0) {
      const double slope = sxy / sxx, m1 = double(xs.size() - 1);
      f.slope = float(slope);
      f.intercept = float(my - slope * mx);
      if (syy > 0) f.correlation = float((sxy / m1) / (std::sqrt(sxx / m1) * std::sqrt(syy / m1)));
    }
  }
  const RespTrendSlot* hrSlot = FirstTrendSlot(r, RESPTRACE_HR);
  if (!work || !hrSlot) return 0;
  const SlotPoints hr(*hrSlot);
  if (!hr) return 0;
  const int64_t records = std::min<int64_t>(n, work.capacity());
  int32_t* head = work.head();
  head[2] = int32_t(records);
  head[3] = r.hrParaDetectLevel, head[4] = r.hrParaPreTime, head[5] = r.hrParaPostTime;
  ResponseRecord* rec = work.records();
  for (int64_t i = 0; i < records; ++i) {
    rec[i] = ResponseRecord{};
    if (!asleep(d[i])) continue;
    rec[i].recoverySecond = d[i].recoverySecond, rec[i].nadirSecond = d[i].nadirSecond;
    rec[i].reference = d[i].reference, rec[i].atNadir = d[i].atNadir;
    if (d[i].nadirSecond > 0) HeartRateResponse(r, hr, rec[i]);
  }
  std::vector<double> falls, recoveries, rises;
  for (int64_t i = 0; i < records; ++i) {
    if (!counted(d[i])) continue;
    const int64_t x = fall(d[i]), rt = recovery(d[i]);
    if (!large(x)) continue;
    if (x > 0) falls.push_back(double(x) * 0.01);
    if (rt > 0 && rt <= r.sao2DevTimeout) recoveries.push_back(double(rt));
    if (rec[i].peak > 0 && int64_t(rec[i].peak) - rec[i].trough >= r.hrParaDetectLevel)
      rises.push_back(double(int64_t(rec[i].peak) - rec[i].trough) * 0.01);
  }
  MeanAndSd(falls, f.largeFallMean, f.largeFallSd);
  MeanAndSd(recoveries, f.recoveryMean, f.recoverySd);
  f.hrResponses = int32_t(rises.size());
  MeanAndSd(rises, f.hrRiseMean, f.hrRiseSd);
  return 0;
}

}  // namespace breathkit

extern "C" int32_t WINAPI BRKITCalculateSaO2ReportInfo(HRESPINFO h, HHYPINFO hypnogram) {
  return breathkit::OverHypnogram<breathkit::SaO2Report>(h, hypnogram);
}
