// The report item texts: every respiratory figure of the report under the item number by
// which the report layouts and the CSV export name it, formatted one at a time, and the six
// headline figures as numbers for the analysis window. Nothing here is kept: each lookup reads
// the figures the last report runs left in the record.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "libs/breathkit/events/lists.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit {
namespace {

constexpr int32_t kPositions = 6;   // the position blocks
constexpr int32_t kItemEnd = 640;   // item numbers 0-639; the highest served is 638
constexpr int32_t kCpapBins = 41;

struct ItemContext {
  const RESPINFO& r;
  const RespReportResults& rep;
  const RespPosBlock& block;  // of the position asked for
  const RespIndexListHead& head;
  int32_t position;           // 0-5
  int32_t bin;                // a CPAP bin 0-40 where the item needs one
};

// A figure: a whole or a real number, or a dash mark for a figure without a value. A mark
// counts as text, except the one an item leaves with the result 0.
struct Figure {
  enum class Kind : uint8_t { Int, Real, Mark, MarkWithoutText };
  Kind kind = Kind::Int;
  int64_t i = 0;
  double d = 0;
  const char* mark = "";
};
Figure Int(int64_t v) { return Figure{Figure::Kind::Int, v, 0, ""}; }
Figure Real(double v) { return Figure{Figure::Kind::Real, 0, v, ""}; }
Figure Mark(const char* m) { return Figure{Figure::Kind::Mark, 0, 0, m}; }

using FigureOf = Figure (*)(const ItemContext& c, int32_t item);
// How a figure becomes time by RESPINFO_REPORTTIMEMODE (0 and 1 minutes, 2 seconds).
enum class Time : uint8_t { None, WholeSeconds, RealSeconds, BinSeconds };
// What an item needs besides the record and its respiration list.
enum class Needs : uint8_t { Nothing, HrFigures, EmgFigures, CpapBin };
// Which lookup serves the item: the item texts, the CPAP table cells, or both.
enum class Served : uint8_t { Items, Cells, Both };

struct Row {
  FigureOf figure = nullptr;  // nullptr: the item is not served
  const char* format = nullptr;
  Time time = Time::None;
  Needs needs = Needs::Nothing;
  Served served = Served::Items;
};

bool PerTst(const RESPINFO& r) { return r.reportIndexMode == 0; }

// ---- the figures by group -------------------------------------------------------------------

// 4 SPT, 5 TST.
Figure TimeBase(const ItemContext& c, int32_t item) { return Int(c.r.reportTimeBases[item == 4 ? 1 : 0]); }

// 10-67: the tens digit the event set, the units digit the figure.
Figure EventFigure(const ItemContext& c, int32_t item) {
  const int set = item / 10, digit = item % 10;
  const RespPosBlock& b = c.block;
  auto index = [&](int apneaRow, int hypopneaRow) -> float {
    switch (set) {
      case 1: return b.rows[apneaRow][0] + b.rows[hypopneaRow][0];
      case 2: return b.rows[apneaRow][0];
      case 3: return b.rows[hypopneaRow][0];
      default: return b.rows[apneaRow][set - 3];  // the rows of one type print its apnea index
    }
  };
  auto count = [&](const RespEventStats* apneas, const RespEventStats* hypopneas) {
    int64_t n = 0;
    for (int k = 0; k < 3; ++k) {
      if (set == 1 || set == 2 || set - 4 == k) n += apneas[k].count;
      if (set == 1 || set == 3 || set - 4 == k) n += hypopneas[k].count;
    }
    return n;
  };
  switch (digit) {
    case 0:
      return PerTst(c.r) ? Real(index(RESPROW_APNEA_SLEEP, RESPROW_HYPOPNEA_SLEEP))
                         : Real(index(RESPROW_APNEA_PERIOD, RESPROW_HYPOPNEA_PERIOD));
    case 1: return Real(index(RESPROW_REMAPNEA_REM, RESPROW_REMHYPOPNEA_REM));
    case 2: return Real(index(RESPROW_NREMAPNEA_NREM, RESPROW_NREMHYPOPNEA_NREM));
    case 3: return Int(count(b.apnea, b.hypopnea));
    case 4: return Int(count(b.remApnea, b.remHypopnea));
    case 5: return Int(count(b.nremApnea, b.nremHypopnea));
    case 6: return Real(index(RESPROW_APNEA_SLEEP, RESPROW_HYPOPNEA_SLEEP));
    default: return Real(index(RESPROW_APNEA_PERIOD, RESPROW_HYPOPNEA_PERIOD));
  }
}

// The apnea and the hypopnea statistics of a stage set: 0 all counted stages, 1 REM, 2 NREM.
struct StageSet {
  const RespEventStats* apneas;
  const RespEventStats* hypopneas;
};
StageSet StageSetOf(const RespPosBlock& b, int s) {
  switch (s) {
    case 0: return {b.apnea, b.hypopnea};
    case 1: return {b.remApnea, b.remHypopnea};
    default: return {b.nremApnea, b.nremHypopnea};
  }
}

// 100-108 apneas and 120-128 hypopneas by type (0-2) and stage set (0-2): 100 + 3t + s.
Figure TypeCount(const ItemContext& c, int32_t item) {
  const bool apnea = item < 120;
  const int k = item - (apnea ? 100 : 120);
  const StageSet set = StageSetOf(c.block, k % 3);
  return Int((apnea ? set.apneas : set.hypopneas)[k / 3].count);
}

// 200-208: mean, longest and shortest duration in seconds over the six types of a stage set.
Figure Duration(const ItemContext& c, int32_t item) {
  const int k = item - 200;
  const StageSet set = StageSetOf(c.block, k % 3);
  double weighted = 0, longest = 0, shortest = 0;
  int64_t n = 0;
  bool any = false;
  for (const RespEventStats* group : {set.apneas, set.hypopneas}) {
    for (int t = 0; t < 3; ++t) {
      const RespEventStats& s = group[t];
      weighted += double(s.count) * double(s.meanMs) * 0.001;
      n += s.count;
      longest = std::max(longest, double(s.longestMs) * 0.001);
      // A type without events has no shortest duration: its 0 is no event's.
      if (s.count <= 0) continue;
      shortest = any ? std::min(shortest, double(s.shortestMs) * 0.001) : double(s.shortestMs) * 0.001;
      any = true;
    }
  }
  switch (k / 3) {
    case 0: return n > 0 ? Real(weighted / double(n)) : Mark("---");
    case 1: return Real(longest);
    default: return any ? Real(shortest) : Mark("---");
  }
}

// 150-159: count and rate by index mode of group g at 150 + 2g; 210-219 its rates per TST and
// per SPT hour.
Figure ArousalFigure(const ItemContext& c, int32_t item) {
  const bool byMode = item < 200;
  const int k = item - (byMode ? 150 : 210);
  const RespArousalFigures& a = c.rep.arousals[k / 2];
  if (byMode) return k % 2 == 0 ? Int(a.count) : Real(PerTst(c.r) ? a.perTstHour : a.perSptHour);
  return Real(k % 2 == 0 ? a.perTstHour : a.perSptHour);
}

// The PLM figure columns of a series: 0 the selected PLMs (the plain column and the columns of
// the select pattern), 1 "-arousal", 2 "-awaking", 3 "-resp" alone.
int SeriesColumns(const RESPINFO& r, int series, int columns[4]) {
  if (series > 0) {
    columns[0] = series + 1;
    return 1;
  }
  int n = 0;
  columns[n++] = 1;
  for (int bit = 0; bit < 3; ++bit)
    if (r.plmSelectPattern >> bit & 1) columns[n++] = bit + 2;
  return n;
}

// 160-198: series 160, 170, 180, 190; units digit 0-2 all stages, 3-5 REM, 6-8 NREM, each a
// count, an index and a mean interval.
Figure PlmFigure(const ItemContext& c, int32_t item) {
  const RespPlmReportFigures& f = c.rep.plms;
  const int series = (item - 160) / 10, digit = item % 10, stages = digit / 3;
  int columns[4];
  const int n = SeriesColumns(c.r, series, columns);
  const int countRow = stages == 0 ? 0 : stages == 1 ? 2 : 1;  // figure rows: all, NREM, REM
  int indexRow = PerTst(c.r) ? 0 : 1;
  // The "-arousal" series gives its REM and NREM members per TST or SPT hour.
  if (stages == 1) indexRow = series == 1 ? (PerTst(c.r) ? 8 : 9) : 7;
  if (stages == 2) indexRow = series == 1 ? (PerTst(c.r) ? 5 : 6) : 4;
  int64_t count = 0;
  float index = 0.0f;
  double weighted = 0;
  for (int k = 0; k < n; ++k) {
    const int col = columns[k];
    count += f.counts[countRow][col];
    index += f.rows[indexRow][col];
    weighted += double(f.counts[countRow][col]) * double(f.meanInterval[countRow][col]);
  }
  switch (digit % 3) {
    case 0: return Int(count);
    case 1: return Real(index);
    default: return Real(count > 0 ? weighted / double(count) : weighted);
  }
}

// 220-227: the index of series (item - 220) / 2, all stages, per TST hour (even) or SPT hour.
Figure PlmIndex(const ItemContext& c, int32_t item) {
  const int k = item - 220;
  int columns[4];
  const int n = SeriesColumns(c.r, k / 2, columns);
  float index = 0.0f;
  for (int i = 0; i < n; ++i) index += c.rep.plms.rows[k % 2][columns[i]];
  return Real(index);
}

// 300-336: the SaO2 trend: means, band times and band shares.
Figure SaO2TrendFigure(const ItemContext& c, int32_t item) {
  const RespSaO2TrendFigures& f = c.rep.sao2Trend;
  // Band points become seconds by the slot's own point time.
  const int64_t pointMs = f.trendInterval > 0 ? f.trendInterval : 1000;
  auto seconds = [&](int from, int to) {
    int64_t n = 0;
    for (int b = from; b <= to; ++b) n += f.bandPoints[b];
    return Int(n * pointMs / 1000);
  };
  auto share = [&](int from, int to) {
    float s = 0.0f;
    for (int b = from; b <= to; ++b) s += f.bandShare[b];
    return Real(s);
  };
  if (item == 300) return Real(f.preOnsetMean);
  if (item == 301) return Real(f.mean);
  if (item == 302) return Real(f.lowest);
  if (item <= 316) return seconds(item - 310, item - 310);
  if (item <= 318) return seconds(item - 316, 7);  // below 90 % and below 80 %
  if (item <= 326) return share(item - 320, item - 320);
  return share(item - 329, 7);  // below 90, 80, ... 30 %
}

// 340-358: the desaturations and their rates (2, 3, 4 %) by index mode, per TST, per SPT hour.
Figure DesaturationFigure(const ItemContext& c, int32_t item) {
  const RespSaO2ReportFigures& f = c.rep.sao2;
  if (item == 340) return Int(f.desaturations);
  const int k = item - 350, variant = k / 3;
  const bool tst = variant == 1 || (variant == 0 && c.r.reportSaO2IndexMode == 0);
  return Real(tst ? f.perTstHour[k % 3] : f.perSptHour[k % 3]);
}

// 400 the position's time in minutes, 401 its share of the four single positions' time.
Figure PositionFigure(const ItemContext& c, int32_t item) {
  const int64_t supine = c.head.positionSeconds[0], nonSupine = c.head.positionSeconds[1];
  const int p = c.position;
  if (item == 400) {
    const int64_t s = p == 0   ? supine + nonSupine
                      : p == 5 ? nonSupine
                               : (PerTst(c.r) ? c.block.sleepSeconds : c.block.periodSeconds);
    return Real(float(s) * (1.0f / 60.0f));
  }
  int64_t base = 0;
  for (int k = 1; k <= 4; ++k) base += c.rep.positions[k].periodSeconds;
  if (base < 1) return Figure{Figure::Kind::MarkWithoutText, 0, 0, "---"};
  const int64_t x = p == 0 ? supine + nonSupine : p == 5 ? nonSupine : c.block.periodSeconds;
  return Real(double(x) * 100.0 / double(base));
}

// 450-473: mean (even) and deviation (odd) of the heart rate: before sleep, all points, NREM,
// REM, then stages 1-8.
Figure HrFigure(const ItemContext& c, int32_t item) {
  const RespHRTrendFigures& f = c.rep.hr;
  const int k = item - 450, pair = k / 2;
  float mean = 0, sd = 0;
  switch (pair) {
    case 0: mean = f.preOnsetMean, sd = f.preOnsetSd; break;
    case 1: mean = f.means[0], sd = f.sds[0]; break;
    case 2: mean = f.nremMean, sd = f.nremSd; break;
    case 3: mean = f.remMean, sd = f.remSd; break;
    default: mean = f.means[pair - 3], sd = f.sds[pair - 3]; break;
  }
  return Real(k % 2 ? sd : mean);
}

// 600-638: EMG inhibition by column (units digit): 0 NREM, 1 and 2 REM, 3-6 stages 1-4,
// 7 Stage1REM, 8 AlphaDelta; tens digit time, inhibited time, inhibited share, mean.
Figure EmgFigure(const ItemContext& c, int32_t item) {
  const RespEmgFigures& f = c.rep.emg;
  // Stage indexes: 3-6 stages 1-4, 8 Stage1REM, 9 AlphaDelta.
  static constexpr int kStageOf[9] = {0, 0, 0, 3, 4, 5, 6, 8, 9};
  const int column = item % 10;
  int64_t points = 0, inhibited = 0;
  float mean = 0;
  if (column == 0) points = f.nremPoints, inhibited = f.nremInhibited, mean = f.nremMean;
  else if (column <= 2) points = f.remPoints, inhibited = f.remInhibited, mean = f.remMean;
  else points = f.stagePoints[kStageOf[column]], inhibited = f.stageInhibited[kStageOf[column]], mean = f.stageMean[kStageOf[column]];
  switch ((item - 600) / 10) {
    case 0: return Real(float(double(points) * double(f.trendInterval) * 0.001));
    case 1: return Real(float(double(inhibited) * double(f.trendInterval) * 0.001));
    case 2: return points > 0 ? Real(float(double(inhibited) * 100.0 / double(points))) : Mark("--");
    default: return points > 0 ? Real(mean) : Mark("--");
  }
}

// 500-531: one pressure bin of the CPAP table: its time, events and arousals per hour, SaO2.
Figure CpapFigure(const ItemContext& c, int32_t item) {
  const RespCPAPTrendFigures& f = c.rep.cpap;
  const int b = c.bin;
  const int64_t pointMs = c.rep.trendInterval > 0 ? c.rep.trendInterval : 1000;
  const int64_t seconds = int64_t(f.binPoints[b]) * pointMs / 1000;
  auto perHour = [&](int64_t n) { return Real(seconds < 60 ? 0.0f : float(double(n) * 3600.0 / double(seconds))); };
  if (item == 500) return Int(seconds);
  if (item <= 516) return perHour(f.binEvents[b][item - 510]);
  if (item == 520) return perHour(f.binArousals[b][0]);
  return Real(item == 530 ? f.binSaO2Mean[b] : ShownBinSaO2Lowest(f, b));
}

// ---- the item table -------------------------------------------------------------------------

const std::array<Row, kItemEnd>& Rows() {
  static const std::array<Row, kItemEnd> table = [] {
    std::array<Row, kItemEnd> t{};
    auto put = [&t](int item, FigureOf f, const char* format, Time time = Time::None, Needs needs = Needs::Nothing,
                    Served served = Served::Items) { t[size_t(item)] = Row{f, format, time, needs, served}; };
    put(4, TimeBase, nullptr, Time::WholeSeconds);
    put(5, TimeBase, nullptr, Time::WholeSeconds);
    for (int set = 1; set <= 6; ++set)
      for (int d = 0; d <= 7; ++d) put(set * 10 + d, EventFigure, d >= 3 && d <= 5 ? "%i" : "%3.1f");
    for (int k = 0; k < 9; ++k) {
      put(100 + k, TypeCount, "%i");
      put(120 + k, TypeCount, "%i");
      put(200 + k, Duration, "%3.1f");
    }
    for (int g = 0; g < 5; ++g) {
      put(150 + 2 * g, ArousalFigure, "%4i");
      put(151 + 2 * g, ArousalFigure, "%3.1f");
      put(210 + 2 * g, ArousalFigure, "%3.1f");
      put(211 + 2 * g, ArousalFigure, "%3.1f");
    }
    for (int series = 0; series < 4; ++series)
      for (int d = 0; d <= 8; ++d) put(160 + 10 * series + d, PlmFigure, d % 3 == 0 ? "%4i" : "%3.1f");
    for (int k = 0; k < 8; ++k) put(220 + k, PlmIndex, "%3.1f");
    for (int item : {300, 301, 302}) put(item, SaO2TrendFigure, "%3.1f");
    for (int item = 310; item <= 318; ++item) put(item, SaO2TrendFigure, nullptr, Time::WholeSeconds);
    for (int k = 0; k < 7; ++k) {
      put(320 + k, SaO2TrendFigure, "%3.1f");
      put(330 + k, SaO2TrendFigure, "%3.1f");
    }
    put(340, DesaturationFigure, "%5i");
    for (int item = 350; item <= 358; ++item) put(item, DesaturationFigure, "%3.1f");
    put(400, PositionFigure, "%3.2f");
    put(401, PositionFigure, "%3.2f");
    for (int item = 450; item <= 473; ++item) put(item, HrFigure, item % 2 ? "%3.3f" : "%3.2f", Time::None, Needs::HrFigures);
    put(500, CpapFigure, nullptr, Time::BinSeconds, Needs::CpapBin, Served::Cells);
    for (int item = 510; item <= 516; ++item) put(item, CpapFigure, "%3.2f", Time::None, Needs::CpapBin, Served::Cells);
    put(520, CpapFigure, "%3.2f", Time::None, Needs::CpapBin, Served::Cells);
    put(530, CpapFigure, "%3.2f", Time::None, Needs::CpapBin, Served::Cells);
    put(531, CpapFigure, "%3.1f", Time::None, Needs::CpapBin, Served::Cells);
    for (int col = 0; col <= 8; ++col) {
      put(600 + col, EmgFigure, nullptr, Time::RealSeconds, Needs::EmgFigures, Served::Both);
      put(610 + col, EmgFigure, nullptr, Time::RealSeconds, Needs::EmgFigures, Served::Both);
      put(620 + col, EmgFigure, "%3.2f", Time::None, Needs::EmgFigures, Served::Both);
      put(630 + col, EmgFigure, "%4.3f", Time::None, Needs::EmgFigures, Served::Both);
    }
    return t;
  }();
  return table;
}

// The figure as text by its row's format or time style; empty for a time mode not served.
std::string Formatted(const Row& row, const Figure& f, int32_t timeMode) {
  const bool minutes = timeMode == 0 || timeMode == 1;
  if (row.time != Time::None && !minutes && timeMode != 2) return std::string();
  switch (row.time) {
    case Time::WholeSeconds: return minutes ? fmt::Format("%3i", {f.i / 60}) : fmt::Format("%5i", {f.i});
    case Time::BinSeconds: return minutes ? fmt::Format("%4i", {f.i / 60}) : fmt::Format("%6i", {f.i});
    case Time::RealSeconds:
      return minutes ? fmt::Format("%4.1f", {float(f.d) * (1.0f / 60.0f)}) : fmt::Format("%6.1f", {float(f.d)});
    case Time::None: break;
  }
  return f.kind == Figure::Kind::Int ? fmt::Format(row.format, {f.i}) : fmt::Format(row.format, {f.d});
}

bool NeedsMet(const RESPINFO& r, Needs needs, int32_t bin) {
  switch (needs) {
    case Needs::HrFigures: return r.report.hrTrendDone != 0;
    case Needs::EmgFigures: return r.report.emg.done != 0;
    case Needs::CpapBin: return r.report.cpapTrendDone != 0 && bin >= 0 && bin < kCpapBins;
    case Needs::Nothing: break;
  }
  return true;
}

int32_t ItemText(HRESPINFO h, int32_t position, int32_t item, int32_t bin, bool cells, char* out) {
  if (!out) return 0;
  out[0] = '\0';
  const RESPINFO* r = Lock(h);
  if (!r) return 0;
  EventList list(r->lists[RESPLIST_RESP]);
  if (!list) return 0;
  const int32_t p = uint16_t(position), it = uint16_t(item);
  // A single position needs the position times of the list; a position beyond the six blocks
  // has no figures at all.
  if (p != 0 && list.head().positionSeconds[0] < 1 && list.head().positionSeconds[1] < 1) return 0;
  if (p >= kPositions || it >= kItemEnd) return 0;
  const Row& row = Rows()[size_t(it)];
  const bool servedHere = row.served == Served::Both || row.served == (cells ? Served::Cells : Served::Items);
  if (!row.figure || !servedHere) return 0;
  if (!NeedsMet(*r, row.needs, bin)) return 0;
  const ItemContext c{*r, r->report, r->report.positions[p], list.head(), p, bin};
  const Figure f = row.figure(c, it);
  const bool counted = f.kind != Figure::Kind::MarkWithoutText;
  const std::string text = f.kind == Figure::Kind::Int || f.kind == Figure::Kind::Real ? Formatted(row, f, r->reportTimeMode)
                                                                                   : std::string(f.mark);
  // A figure is written whole or not at all: a cut number would be another number.
  if (text.size() >= size_t(BRKIT_ITEMTEXT_CAP)) return 0;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return counted ? int32_t(text.size()) : 0;
}

float IndexValue(HRESPINFO h, int32_t position, int32_t item) {
  const RESPINFO* r = Lock(h);
  const int32_t p = uint16_t(position);
  if (!r || p >= kPositions) return 0.0f;
  const RespReportResults& rep = r->report;
  const RespPosBlock& b = rep.positions[p];
  const bool tst = PerTst(*r);
  const float* desaturations = r->reportSaO2IndexMode == 0 ? rep.sao2.perTstHour : rep.sao2.perSptHour;
  switch (uint16_t(item)) {
    case 1:
      return tst ? b.rows[RESPROW_APNEA_SLEEP][0] + b.rows[RESPROW_HYPOPNEA_SLEEP][0]
                 : b.rows[RESPROW_APNEA_PERIOD][0] + b.rows[RESPROW_HYPOPNEA_PERIOD][0];
    case 2: {
      double seconds = 0;
      for (const RespEventStats* group : {b.apnea, b.hypopnea})
        for (int t = 0; t < 3; ++t) seconds += double(group[t].count) * double(group[t].meanMs) * 0.001;
      const int32_t base = tst ? r->reportTimeBases[0] : r->reportTimeBases[1];
      return base > 0 ? float(seconds * 100.0 / double(base)) : 0.0f;
    }
    case 3: return tst ? rep.arousals[0].perTstHour : rep.arousals[0].perSptHour;
    case 4: return desaturations[1];
    case 5: return desaturations[2];
    case 6: return desaturations[0];
    default: return 0.0f;
  }
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

float WINAPI BRKITGetRespIndexValue(HRESPINFO info, HHYPINFO, int32_t position, int32_t item) {
  return IndexValue(info, position, item);
}

int32_t WINAPI BRKITGetReportItemText(HRESPINFO info, HHYPINFO, int32_t position, int32_t item, char* buffer) {
  return ItemText(info, position, item, 0, false, buffer);
}

int32_t WINAPI BRKITGetReportItemTextEx(HRESPINFO info, HHYPINFO, int32_t position, int32_t item, int32_t bin,
                                        char* buffer) {
  return ItemText(info, position, item, bin, true, buffer);
}

}  // extern "C"
