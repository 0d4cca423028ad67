// The heart-rate, CPAP titration and EMG inhibition tables of the report: they format the
// figures the last report run left of the HR, CPAP and EMG trends, and compute nothing they
// keep.
#include <string>

#include "libs/breathkit/events/lists.h"
#include "sleepchart.h"
#include "trendtexts.h"

namespace breathkit {
namespace {

// ---- heart rate ----

constexpr CellFormat kHrShare{"%3.1f", ">%3.1f    "}, kHrMean{"%3.1f", ">%3.1f    "}, kHrSd{"%3.2f", ">%3.2f    "};

// points x 100 / all points; 0.0 when no point was counted at all.
float ShareOf(int64_t points, int64_t all) { return all > 0 ? float(double(points) * 100.0 / double(all)) : 0.0f; }

// Share (or an empty cell), mean and deviation; a mean or deviation of 0.0 or less is a dash,
// in plain text too.
void HrValues(SummaryTable& t, const float* share, float mean, float sd) {
  if (share) t.Number(kHrShare, {*share});
  t.Sep();
  if (mean > 0.0f) t.Number(kHrMean, {mean});
  else t.Put(">---     ");
  t.Sep();
  if (sd > 0.0f) t.Number(kHrSd, {sd});
  else t.Put(">---      ");
  t.Sep().End();
}

}  // namespace

bool HrCountsStage(int32_t scoreMode, int32_t stage) {
  uint16_t perStage = 0;  // bit s: stage s, as the heart-rate figures count them
  switch (scoreMode) {
    case 0: perStage = 0x37C; break;
    case 1: case 2: perStage = 0x33C; break;
    case 3: perStage = 0x00C; break;
    default: break;
  }
  return stage >= 0 && stage <= 9 && (perStage >> stage & 1);
}

namespace {

void HrTable(const RESPINFO& r, SummaryTable& t, const HypnogramPort& hyp, int32_t scoreMode) {
  const RespHRTrendFigures& f = r.report.hr;
  const int64_t all = f.points[0];
  t.Put(Label::HrTitle).End().End();
  t.Cell(Label::SleepStatus).Heading(Label::HrShare).Sep().Heading(Label::HrMean).Sep().Heading(Label::HrSd).Sep().End();
  // Awake before sleep onset: no share, and its figures as they are.
  t.Cell(Label::Awaking).Sep().Number(kHrMean, {f.preOnsetMean}).Sep();
  t.Number({"%2.2f", ">%2.2f    "}, {f.preOnsetSd}).Sep().End();
  t.Cell(Label::Total);
  HrValues(t, nullptr, f.means[0], f.sds[0]);
  const float nrem = ShareOf(f.nremPoints, all), rem = ShareOf(f.remPoints, all);
  t.Cell(Label::HrNrem);
  HrValues(t, &nrem, f.nremMean, f.nremSd);
  t.Cell(Label::HrRem);
  HrValues(t, &rem, f.remMean, f.remSd);
  // One line per stage the hypnogram labels: REM to Stage 1-REM, and Alpha-Delta under R&K. The
  // REM stage keeps its own line also where the REM group holds that stage alone, so that the
  // table has the same rows on every night.
  const int32_t lastStage = scoreMode == 0 ? HYPSTAGE_ALPHADELTA : HYPSTAGE_ALPHADELTA - 1;
  for (int32_t s = HYPSTAGE_REM; s <= lastStage; ++s) {
    char label[256] = {};
    hyp.Text(HYPTEXT_STAGELABEL, s - 1, label);
    label[sizeof label - 1] = '\0';
    if (label[0] == '\0' || !HrCountsStage(scoreMode, s)) continue;
    const float share = ShareOf(f.points[s], all);
    t.Cell(label);
    HrValues(t, &share, f.means[s], f.sds[s]);
  }
}

// ---- CPAP titration ----

constexpr CellFormat kPerHour{"%3.2f", ">%3.2f     "}, kSaO2Mean = kPerHour, kSaO2Low{"%3.1f", ">%3.1f     "};

void CpapTable(const RESPINFO& r, SummaryTable& t, int32_t selector) {
  const RespCPAPTrendFigures& f = r.report.cpap;
  const bool respiration = uint16_t(selector) == 0;
  const int16_t timeMode = r.reportTimeMode;
  t.Put(respiration ? Label::CpapRespTitle : Label::CpapStageTitle).End().End();
  auto heading = [&](const char* text) { t.Put(t.layout() ? std::string("@") + text : std::string(text)).Sep(); };
  t.Heading(Label::CpapPressure).Sep();
  t.Heading(Label::CpapTime).Put(timeMode == 2 ? "(sec)" : timeMode == 0 || timeMode == 1 ? "(min)" : "").Sep();
  if (respiration) {
    t.Heading(Label::CpapAhi).Sep();
    for (const char* h : {"AHI(O&M)", "AHI(C)", "ArI"}) heading(h);
    t.Heading(Label::CpapSaO2Mean).Sep().Heading(Label::CpapSaO2Low).Sep();
  } else {
    for (const char* h : {"Wake(%)", "REM(%)", "ST1(%)", "ST2(%)", "ST3(%)", "ST4(%)"}) heading(h);
  }
  t.End();
  const RespTrendSlot* slot = FirstTrendSlot(r, RESPTRACE_CPAP);
  if (!slot) {
    // A night without CPAP says so, rather than leaving an empty table to be read as zeros.
    t.Put(Label::CpapNone).End();
    return;
  }
  int32_t lower = slot->minScale, upper = slot->maxScale;
  lower = lower < 0 ? 0 : lower > 40 ? 40 : lower;
  upper = upper < 0 ? 10 : upper > 40 ? 40 : upper;
  // A bin's points become seconds by the slot's own point time (1 s on the usual slot).
  const int64_t pointMs = slot->divTime > 0 ? slot->divTime : 1000;
  for (int32_t b = lower; b <= upper; ++b) {
    const int64_t seconds = int64_t(f.binPoints[b]) * pointMs / 1000;
    t.Number({"%i", "@%i"}, {b}).Sep();
    if (timeMode == 2) t.Number({"%6i", ">%6i     "}, {seconds});
    else t.Number({"%4i", ">%4i      "}, {seconds / 60});
    t.Sep();
    if (respiration) {
      const int32_t* e = f.binEvents[b];
      const int64_t counts[4] = {e[0], int64_t(e[1]) + e[3] + e[4] + e[6], int64_t(e[2]) + e[5], f.binArousals[b][0]};
      for (int64_t n : counts)
        t.Number(kPerHour, {seconds < 60 ? 0.0f : float(double(n) * 3600.0 / double(seconds))}).Sep();
      t.Number(kSaO2Mean, {f.binSaO2Mean[b]}).Sep();
      t.Number(kSaO2Low, {ShownBinSaO2Lowest(f, b)}).Sep();
    } else {
      for (int s = HYPSTAGE_WAKE; s <= HYPSTAGE_S4; ++s)
        t.Number(kPerHour, {seconds > 0 ? float(double(f.binStagePoints[b][s]) * 100.0 / double(seconds)) : 0.0f}).Sep();
    }
    t.End();
  }
}

// ---- EMG inhibition ----

void EmgTable(const RESPINFO& r, SummaryTable& t, int32_t selector) {
  const RespEmgFigures& f = r.report.emg;
  const int16_t timeMode = r.reportTimeMode;
  if (uint16_t(selector) == 0) {
    t.Put(Label::EmgTitle);
    if (r.emgAwakeReject > 0) t.Put(Label::EmgReject);
  }
  t.End();
  if (r.emgTrendSlot <= 0) return;
  struct Share {
    Label label;
    int64_t points, inhibited;
  };
  const Share shares[3] = {{Label::EmgTotal, int64_t(f.nremPoints) + f.remPoints, int64_t(f.nremInhibited) + f.remInhibited},
                           {Label::EmgNrem, f.nremPoints, f.nremInhibited},
                           {Label::EmgRem, f.remPoints, f.remInhibited}};
  for (const Share& s : shares) {
    t.Heading(s.label).Sep();
    if (s.points > 0) t.Number({"%3.2f", "@%3.2f  "}, {ShareOf(s.inhibited, s.points)});
    else t.Put("--");
    t.End();
  }
  t.End();
  // Seconds of a count of trend points; every time mode but seconds prints minutes.
  const int64_t interval = f.trendInterval;
  auto stageTime = [&](int64_t points) {
    const int64_t seconds = interval * points / 1000;
    if (timeMode == 2) t.Number({"%6i", ">%6i   "}, {seconds});
    else t.Number({"%4.1f", ">%4.1f   "}, {float(seconds) * (1.0f / 60.0f)});
    t.Sep();
  };
  const char* unit = timeMode == 2 ? "(sec)" : timeMode == 0 || timeMode == 1 ? "(min)" : "";
  t.Cell(Label::StageTable);
  t.Put(t.layout() ? std::string("@") + t.Text(Label::EmgStage) + "   " : std::string(t.Text(Label::EmgStage))).Sep();
  t.Heading(Label::StageTime).Put(unit).Sep();
  t.Heading(Label::EmgLevel);
  if (interval >= 1000) t.Put(fmt::Format("(uV/%isec)", {interval / 1000}));
  else t.Put(fmt::Format("(uV/%1.1fsec)", {double(interval) * 0.001}));
  t.Sep();
  const Label inhibit = t.layout() ? Label::EmgInhibitLayout : Label::EmgInhibit;
  t.Heading(inhibit).Put(unit).Sep().Heading(inhibit).Put("(%)").Sep().End();
  static const char* const kStages[9] = {"WAKE", "REM", "ST1", "ST2", "ST3", "ST4", "MT", "ST1REM", "AD"};
  for (int s = HYPSTAGE_WAKE; s <= HYPSTAGE_ALPHADELTA; ++s) {
    t.Cell(" ").Cell(kStages[s - 1]);
    stageTime(f.stagePoints[s]);
    t.Number({"%4.3f", ">%4.3f    "}, {f.stageMean[s]}).Sep();
    // Wake and movement time are never inhibited sleep.
    if (s != HYPSTAGE_WAKE && s != HYPSTAGE_MT) {
      stageTime(f.stageInhibited[s]);
      if (f.stagePoints[s] > 0) t.Number({"%3.2f", "@%3.2f   "}, {ShareOf(f.stageInhibited[s], f.stagePoints[s])});
      else t.Put("  ");
      t.Sep();
    }
    t.End();
  }
}

}  // namespace

int32_t HrTrendText(HRESPINFO info, const HypnogramPort& hyp, int32_t option, int32_t language, HRESPBLOCK text,
                    int32_t separator) {
  if (!Lock(info)) return 0;
  const int32_t scoreMode = hyp.Info(HYPINFO_SCOREMODE, 0);
  return WriteRecordTable(info, option, language, text, separator,
                          [&](const RESPINFO& r, SummaryTable& t) { HrTable(r, t, hyp, scoreMode); });
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateHRTrendText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                      HRESPBLOCK text, int32_t separator) {
  return HrTrendText(info, SleepchartPort(hypnogram), option, language, text, separator);
}
int32_t WINAPI BRKITCreateCPAPTrendText(HRESPINFO info, HHYPINFO, int32_t option, int32_t selector, int32_t language,
                                        HRESPBLOCK text, int32_t separator) {
  return WriteRecordTable(info, option, language, text, separator,
                          [&](const RESPINFO& r, SummaryTable& t) { CpapTable(r, t, selector); });
}
int32_t WINAPI BRKITCreateEMGTrendText(HRESPINFO info, HHYPINFO, int32_t option, int32_t selector, int32_t language,
                                       HRESPBLOCK text, int32_t separator) {
  return WriteRecordTable(info, option, language, text, separator,
                          [&](const RESPINFO& r, SummaryTable& t) { EmgTable(r, t, selector); });
}

}  // extern "C"
