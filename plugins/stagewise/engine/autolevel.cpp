/*
 * Finishes an analysis run: it has the night judged, reports run time and agreement, and can offer
 * a second pass with levels drawn from the night's own events. RunAutoStaging drives this, and
 * judgement must come first because the statistics pick epochs by their judged stage.
 * CalcAutoLevel writes its proposals beside the levels in use, in the Auto and New fields of
 * info.cond, and changes none of the latter. ApplyAutoLevels copies them over, only after the
 * host's dialog has agreed and only where AutoLevelReady is still set. Mean frequencies are in Hz,
 * while the rank frequency limits are in 1/100 Hz.
 */
#include "plugins/stagewise/engine/autolevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/stagewise/engine/judge.h"

namespace stagewise {
namespace {

// The status texts of a finished run, by language.
struct RunTexts {
  const char* finished;   // takes the seconds
  const char* agreement;  // takes the agreement as "whole.tenth"
};
const RunTexts kRunTexts[2] = {
    {"Analysis finished in %u seconds! If the result is good, confirm it with the Determinate button.",
     "[Agreement=%s]"},
    {"解析を%u秒で終了しました！ 結果がよければDeterminateボタンで確定させてください。", "[一致率=%s]"},
};

// A statistic's product, truncated to a level; what cannot be one gives 0.
int32_t Trunc(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, is caught too.
  // Converting a double outside the int32_t range would be undefined. Inside it the fraction is
  // dropped: 19.5 gives 19.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int32_t>(v);
}

// The product is formed in 64 bits, so it cannot overflow before the division. The result is
// truncated: 90 % of 28 is 25.
int32_t Percent(int32_t v, int32_t percent) { return static_cast<int32_t>(int64_t{v} * percent / 100); }

// Half-open: count is the end index, not a length. The number of epochs is count - first.
struct Range {
  int32_t first, count;
};

Range JudgedRange(const AUTOSTAGEINFO& info) {
  // epochNext is held between 0 and the size of the store, so indexes below count are valid. The
  // start is clamped afterwards, which keeps first <= count; a start past the end gives an empty
  // range.
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(std::max(info.epochNext, 0), static_cast<int64_t>(info.epochResults.size())));
  return {std::clamp(info.runStartEpoch, 0, count), count};
}

// Mean and standard deviation (divided by n) of up to four values per selected epoch.
struct Stats {
  int32_t n = 0;
  double mean[4] = {0, 0, 0, 0}, sd[4] = {0, 0, 0, 0};
};

// Runs over the epochs twice, first for the means and then for the deviations from them, so select
// and values must answer the same both times. values has to set all four places, unused ones to 0,
// because v is not initialised.
template <typename Select, typename Values>
Stats Measure(const AUTOSTAGEINFO& info, int32_t from, int32_t to, Select select, Values values) {
  // The four values of every selected epoch in [from, to), in order.
  const auto each = [&](auto&& take) {
    for (int32_t i = from; i < to; ++i) {
      const AUTOSTAGEEPOCH& e = info.epochResults[static_cast<size_t>(i)];
      if (!select(e)) continue;
      double v[4];
      values(e, v);
      take(v);
    }
  };
  Stats s;
  double sum[4] = {0, 0, 0, 0};
  each([&](const double* v) {
    for (int k = 0; k < 4; ++k) sum[k] += v[k];
    ++s.n;
  });
  // With nothing selected the zeros are returned before any division by n.
  if (s.n == 0) return s;
  for (int k = 0; k < 4; ++k) s.mean[k] = sum[k] / s.n;
  double dev[4] = {0, 0, 0, 0};
  each([&](const double* v) {
    for (int k = 0; k < 4; ++k) dev[k] += (v[k] - s.mean[k]) * (v[k] - s.mean[k]);
  });
  for (int k = 0; k < 4; ++k) s.sd[k] = std::sqrt(dev[k] / s.n);
  return s;
}

bool Is(uint16_t stage, std::initializer_list<uint16_t> set) {
  return std::find(set.begin(), set.end(), stage) != set.end();
}

// The amplitude and frequency statistics of a wave component and its proposal.
void TrainProposal(AUTOSTAGECOMPCOND& c, const Stats& s, int32_t minimum, double factor) {
  // Stored ahead of the minimum test, so a refused proposal still shows how many epochs there
  // were. Its other fields keep the zeros that CalcAutoLevel set.
  c.AutoEpochs = s.n;
  if (s.n < minimum) return;
  c.AutoMeanLevel = static_cast<float>(s.mean[0]);
  c.AutoMeanFreq = static_cast<float>(s.mean[1]);
  c.AutoSDLevel = static_cast<float>(s.sd[0]);
  c.AutoSDFreq = static_cast<float>(s.sd[1]);
  c.NewMinLevel = Trunc(s.mean[0] * factor);
  // The rank limits are proposed unchanged; for Delta the caller raises the maximum afterwards.
  c.NewRankMaxLevel = c.RankMaxLevel;
  c.NewRankMinFreq = c.RankMinFreq;
  c.NewRankMaxFreq = c.RankMaxFreq;
  c.AutoLevelReady = 1;
}

// Alpha's, Spindle's and Theta's level rule: the rank level never rises, and the detection
// level stays at most 80 % of it.
void LowerLevels(AUTOSTAGECOMPCOND& c) {
  // The order matters, as the second line uses the rank level just lowered. Rank 30 and detection
  // 25 with a proposal of 12 become 12 and 9, 80 % of 12 being 9.6.
  c.RankMinLevel = std::min(c.RankMinLevel, c.NewMinLevel);
  c.MinLevel = std::min(c.MinLevel, Percent(c.RankMinLevel, 80));
}

}  // namespace

void FormatRunStatus(char* out, int16_t language, uint32_t seconds, int32_t agreement) {
  const RunTexts& t = kRunTexts[language == 0 ? 0 : 1];
  // snprintf returns the length the full text would need, which can exceed the buffer. The n <
  // kStatusSize test below therefore keeps out + n inside it and the remaining size positive.
  int n = std::snprintf(out, kStatusSize, t.finished, seconds);
  if (n < 0) n = 0, out[0] = 0;
  if (agreement > 0 && n < kStatusSize) {
    // One decimal of the percentage, rounded half up from the library's 1/100 % in integers,
    // so that no C library's tie rounding changes the figure.
    const int32_t tenths = (agreement + 5) / 10;
    char figure[16];
    std::snprintf(figure, sizeof figure, "%d.%d", tenths / 10, tenths % 10);
    std::snprintf(out + n, static_cast<size_t>(kStatusSize - n), t.agreement, figure);
  }
}

int32_t CalcAutoLevel(AUTOSTAGEINFO& info) {
  // Cleared before the check for a store, so a proposal from an earlier run cannot be applied
  // later. AutoMeanLevel1 and AutoMeanLevel2 are not reset and keep their values until a REMs
  // proposal replaces them.
  for (AUTOSTAGECOMPCOND& c : info.cond) {
    c.AutoLevelReady = 0;
    c.AutoEpochs = 0;
    c.AutoMeanLevel = 0;
    c.AutoSDLevel = c.AutoMeanFreq = c.AutoSDFreq = 0;
    c.NewMinLevel = c.NewMinLevel1 = c.NewMinLevel2 = 0;
    c.NewRankMaxLevel = c.NewRankMinFreq = c.NewRankMaxFreq = 0;
  }
  info.mtEpochs = 0;
  if (info.epochResults.empty()) return 0;
  const auto [first, count] = JudgedRange(info);
  auto& cond = info.cond;

  const Stats alpha = Measure(
      info, first, count, [](const AUTOSTAGEEPOCH& e) { return Is(e.Stage, {STAGE_W, STAGE_S1, STAGE_S2}) && e.AlphaCount >= 2; },
      [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.AlphaAmp, v[1] = e.AlphaFreq, v[2] = v[3] = 0; });
  TrainProposal(cond[COMP_ALPHA], alpha, 10, 0.6);

  const Stats delta = Measure(
      info, first, count, [](const AUTOSTAGEEPOCH& e) { return Is(e.Stage, {STAGE_S2, STAGE_S3, STAGE_S4}) && e.DeltaCount >= 2; },
      [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.DeltaAmp, v[1] = e.DeltaFreq, v[2] = v[3] = 0; });
  TrainProposal(cond[COMP_DELTA], delta, 4, info.epochTime < 30 ? 0.75 : 0.7);
  if (cond[COMP_DELTA].AutoLevelReady) {
    // A mean of 300 would propose 210 at factor 0.7 and is held to 150. The rank maximum is raised
    // to at least 500.
    cond[COMP_DELTA].NewMinLevel = std::min(cond[COMP_DELTA].NewMinLevel, 150);
    cond[COMP_DELTA].NewRankMaxLevel = std::max(cond[COMP_DELTA].NewRankMaxLevel, 500);
  }

  const Stats spindle = Measure(
      info, first, count,
      [](const AUTOSTAGEEPOCH& e) {
        // One spindle is enough in S2; S1 and S3 need two.
        return (Is(e.Stage, {STAGE_S1, STAGE_S3}) && e.SpindleCount >= 2) || (e.Stage == STAGE_S2 && e.SpindleCount >= 1);
      },
      [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.SpindleAmp, v[1] = e.SpindleFreq, v[2] = v[3] = 0; });
  // Integer division sets the limit: 6 spindle epochs with count 56 are below 7 and take 0.6, with
  // count 55 they are not below 6 and take 0.65.
  TrainProposal(cond[COMP_SPINDLE], spindle, 6, spindle.n < count / 8 ? 0.6 : 0.65);

  const Stats theta = Measure(
      info, first, count, [](const AUTOSTAGEEPOCH& e) { return e.Stage == STAGE_S1 && e.ThetaCount >= 2; },
      [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.ThetaAmp, v[1] = e.ThetaFreq, v[2] = v[3] = 0; });
  TrainProposal(cond[COMP_THETA], theta, 4, 0.7);

  // EMG: quiet light sleep, taken as the epochs at most half as loud as wake.
  const Stats wake = Measure(
      info, first, count, [](const AUTOSTAGEEPOCH& e) { return e.Stage == STAGE_W; },
      [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.EMGAmp, v[1] = v[2] = v[3] = 0; });
  // Wake is the reference for loudness; with fewer than four wake epochs EMG gets no proposal and
  // its AutoEpochs stays 0.
  if (wake.n >= 4) {
    const double half = 0.5 * wake.mean[0];
    const Stats quiet = Measure(
        info, first, count, [half](const AUTOSTAGEEPOCH& e) { return Is(e.Stage, {STAGE_S1, STAGE_S2}) && e.EMGAmp <= half; },
        [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.EMGAmp, v[1] = v[2] = v[3] = 0; });
    AUTOSTAGECOMPCOND& c = cond[COMP_EMG];
    c.AutoEpochs = quiet.n;
    if (quiet.n >= 4) {
      c.AutoMeanLevel = static_cast<float>(quiet.mean[0]);
      // The floor of 2 means a ready EMG proposal is never 0. A mean of 2.6 gives 19.5, truncated
      // to 19.
      c.NewMinLevel = std::max(Trunc(quiet.mean[0] * 7.5), 2);
      c.AutoLevelReady = 1;
    }
  }

  // REMs: the last 70 % of the night, where REM sleep is surest.
  const int32_t late = first + static_cast<int32_t>(int64_t{count - first} * 30 / 100);
  const Stats rems = Measure(
      info, late, count, [](const AUTOSTAGEEPOCH& e) { return e.Stage == STAGE_REM && e.REMsCount >= 1; },
      [](const AUTOSTAGEEPOCH& e, double* v) { v[0] = e.REMsAmp, v[1] = e.REMsDur, v[2] = e.REMsAmp1, v[3] = e.REMsAmp2; });
  {
    AUTOSTAGECOMPCOND& c = cond[COMP_REMS];
    c.AutoEpochs = rems.n;
    if (rems.n >= 4) {
      c.AutoMeanLevel = static_cast<float>(rems.mean[0]);
      // For REMs the Freq fields hold the mean and deviation of the duration, not a frequency.
      c.AutoMeanFreq = static_cast<float>(rems.mean[1]);
      c.AutoMeanLevel1 = static_cast<float>(rems.mean[2]);
      c.AutoMeanLevel2 = static_cast<float>(rems.mean[3]);
      c.AutoSDLevel = static_cast<float>(rems.sd[0]);
      c.AutoSDFreq = static_cast<float>(rems.sd[1]);
      c.NewMinLevel = Trunc(rems.mean[0] * 0.5);
      c.NewMinLevel1 = Trunc(rems.mean[2] * 0.35);
      c.NewMinLevel2 = Trunc(rems.mean[3] * 0.35);
      c.NewRankMaxLevel = c.RankMaxLevel;
      c.AutoLevelReady = 1;
    }
  }

  for (int32_t i = first; i < count; ++i) info.mtEpochs += info.epochResults[static_cast<size_t>(i)].Stage == STAGE_MT;
  return count - first;
}

void ApplyAutoLevels(AUTOSTAGEINFO& info) {
  // Alpha and Theta are reached from other cases too. Their AutoMeanFreq is used whenever it is
  // above 0, even if their own AutoLevelReady is off.
  AUTOSTAGECOMPCOND& alpha = info.cond[COMP_ALPHA];
  AUTOSTAGECOMPCOND& theta = info.cond[COMP_THETA];
  for (int k = COMP_ALPHA; k <= COMP_REMS; ++k) {
    AUTOSTAGECOMPCOND& c = info.cond[k];
    if (!c.AutoLevelReady) continue;
    switch (k) {
      case COMP_ALPHA:
        if (c.NewMinLevel > 0) LowerLevels(c);
        if (c.NewRankMaxLevel > 0) c.RankMaxLevel = c.NewRankMaxLevel;
        if (c.AutoMeanFreq > 0 && c.AutoSDFreq > 0)
          c.RankMaxFreq = std::min(Trunc(double{c.AutoSDFreq} * 450 + double{c.AutoMeanFreq} * 100), 1100);
        if (c.AutoMeanFreq > 0 && theta.AutoMeanFreq > 0)
          c.RankMinFreq = std::max(Trunc((double{theta.AutoMeanFreq} + c.AutoMeanFreq) * 50), 650);
        break;
      case COMP_DELTA:
        // Assigned outright, so unlike Alpha's this level can also rise; MinLevel is left alone.
        if (c.NewMinLevel > 0) c.RankMinLevel = c.NewMinLevel;
        if (c.NewRankMaxLevel > 0) c.RankMaxLevel = c.NewRankMaxLevel;
        break;
      case COMP_SPINDLE:
        // Reached when the mean times the factor truncates to 0. The levels then drop by a fifth:
        // rank 25 becomes 20, and detection at most 16.
        if (c.NewMinLevel <= 0) {
          c.RankMinLevel = Percent(c.RankMinLevel, 80);
          c.MinLevel = std::min(c.MinLevel, Percent(c.RankMinLevel, 80));
        } else {
          LowerLevels(c);
        }
        if (c.NewRankMaxLevel > 0) c.RankMaxLevel = c.NewRankMaxLevel;
        if (c.AutoMeanFreq > 0 && alpha.AutoMeanFreq > 0)
          c.RankMinFreq = Trunc((double{alpha.AutoMeanFreq} + c.AutoMeanFreq) * 50);
        // Alpha's band ends just above where the spindles begin.
        alpha.RankMaxFreq = static_cast<int32_t>(std::min<int64_t>(alpha.RankMaxFreq, int64_t{c.RankMinFreq} + 10));
        break;
      case COMP_THETA:
        if (c.NewMinLevel > 0) LowerLevels(c);
        if (c.NewRankMaxLevel > 0) c.RankMaxLevel = c.NewRankMaxLevel;
        if (c.AutoMeanFreq > 0 && alpha.AutoMeanFreq > 0)
          c.RankMaxFreq = std::min(Trunc((double{alpha.AutoMeanFreq} + c.AutoMeanFreq) * 50), 600);
        break;
      case COMP_EMG:
        if (c.NewMinLevel > 0) c.RankMinLevel = c.NewMinLevel;
        break;
      case COMP_REMS:
        if (c.NewMinLevel > 0) {
          c.RankMinLevel = c.NewMinLevel;
          // A side level below 2 is ignored and the old pair kept. Otherwise detection follows at
          // 90 %: 28 gives 25.
          if (c.NewMinLevel1 >= 2) c.RankMinLevel1 = c.NewMinLevel1, c.MinLevel1 = Percent(c.NewMinLevel1, 90);
          if (c.NewMinLevel2 >= 2) c.RankMinLevel2 = c.NewMinLevel2, c.MinLevel2 = Percent(c.NewMinLevel2, 90);
        }
        if (c.NewRankMaxLevel > 0) c.RankMaxLevel = c.NewRankMaxLevel;
        break;
    }
  }
}

void RunAutoStaging(AUTOSTAGEINFO& info, Hypno* hypno, RunHost& host) {
  JudgeNightStages(info, hypno);
  host.Refresh(info.channelPanel);
  if (info.trendWindow) host.Refresh(info.trendWindow);
  info.runEndTick = host.TickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFF000 to 0x1000 is
  // 8192 ms, shown as 9 seconds. The + 1 keeps a run under a second from showing 0.
  const uint32_t seconds = (info.runEndTick - info.runStartTick) / 1000 + 1;
  int32_t differing = 0, compared = 0;
  // Without a manual score the agreement is 0, which FormatRunStatus leaves out of the text.
  const int32_t agreement = hypno ? hypno->CalculateErrorScore(&differing, &compared) : 0;
  FormatRunStatus(info.status, info.language, seconds, agreement);
  host.SendStatusText();
  host.PostInfoChanged();
  // The order of the conditions counts: the statistics run only if a retry is still allowed, and
  // the dialog opens only after the proposals exist and more than 3 epochs were judged.
  if (info.judge.RetryAutoLevelSw && info.judge.AutoLevelRetryCount == 0 && !info.easyMeasuring &&
      CalcAutoLevel(info) > 3 && host.ReAnalysisSetup() == 1) {
    // Applied before the command is posted, so the second analysis starts from the new levels.
    ApplyAutoLevels(info);
    host.PostReAnalysis();
  }
}

}  // namespace stagewise
