// The end of a run (and a re-analysis): the breathing maxima smoothed, then the respiratory,
// arousal, limb-movement and desaturation detections over the whole recording's records, each
// followed by the scoring record's rebuilds and index calls in the order the plug-in keeps.
#include <algorithm>
#include <new>
#include <vector>

#include "libs/airscan_engine/detect.h"
#include "libs/airscan_engine/engine.h"

namespace airscan {

namespace {
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

void RespMovingMean(const int32_t* in, int32_t* out, int32_t n, int32_t w) {
  if (n <= 0) return;
  if (w < 3) {
    for (int32_t i = 0; i < n; ++i) out[i] = Clamp32(2 * int64_t(in[i]));
    return;
  }
  const int32_t h = w / 2;
  auto at = [&](int64_t j) { return int64_t(in[std::clamp<int64_t>(j, 0, n - 1)]); };
  int64_t sum = 0;
  for (int64_t j = -h; j <= h; ++j) sum += at(j);
  for (int32_t i = 0; i < n; ++i) {
    out[i] = Clamp32(2 * sum / w + 1);
    sum += at(int64_t(i) + h + 1) - at(int64_t(i) - h);
  }
}

int32_t RespSaO2FeedEx(RespEngineState& s, RespPort& resp, int32_t channel) {
  if (s.secondCursor <= 0 || channel < 0 || channel >= s.channelCount || channel >= kMaxChannels) return 0;
  const RespAnalyChannel& c = s.channels[size_t(channel)];
  // The levels cannot be converted without a calibration: nothing is searched.
  if (c.calEU == 0 || c.calVU == 0) return 0;
  const RespAutoCondition& k = s.cond;
  const int64_t eu = c.calEU, vu = c.calVU;
  auto T = [&](int64_t p) { return (p - c.offsetCal) * vu * 10 / eu + 10 * int64_t(c.offsetAD); };
  auto P = [&](int64_t v) { return Clamp32((v - 10 * int64_t(c.offsetAD)) * eu * 10 / vu + 100 * int64_t(c.offsetCal)); };
  const int64_t low = T(k.sao2LimitLevel);
  const int64_t maxFall = (95 - int64_t(k.sao2LimitLevel)) * vu * 10 / eu;
  const int64_t drop = int64_t(k.desaturationLevel) * vu / eu;
  const int64_t half = drop / 2;
  // The recovery's second is the first one that came within a tenth of the drop of its top, so
  // the baseline's slow drift after a recovery does not carry the recovery on for minutes; and
  // a top that has stood as long as a desaturation may last ends the recovery there, without
  // waiting for the next fall.
  const int64_t settle = drop / 10;
  const int64_t seconds = std::min<int64_t>(s.secondCursor, int64_t(s.secondBlock.size()));
  auto at = [&](int64_t sec) { return 10 * int64_t(s.secondBlock[size_t(sec)].sao2Low); };
  int64_t lowV = T(110), lowS = 0, highV = 0, highS = 0;
  bool high = false;
  int32_t handed = 0;
  auto judge = [&](int64_t sec, int64_t w) {
    const int64_t length = highS - lowS + 1;
    const int64_t fall = highV - lowV;
    if (k.desaturationMinT <= length && length <= k.desaturationMaxT && drop <= fall && fall < maxFall) {
      resp.SetSaO2DataEx(int32_t(highS), int32_t(lowS), P(highV), P(lowV));
      ++handed;
    }
    lowV = w, lowS = sec + 1, high = false;
  };
  for (int64_t sec = 0; sec < seconds; ++sec) {
    const int64_t w = at(sec);
    if (!high) {
      if (w < low) continue;
      if (w <= lowV) {
        lowV = w, lowS = sec;
      } else if (w > lowV + half) {
        highV = w, highS = sec + 1, high = true;
      }
    } else if (w < low) {
      lowV = highV, lowS = highS, high = false;
    } else if (w > highV) {
      highV = w;
      while (highS < sec && at(highS) < highV - settle) ++highS;
      highS = std::min(highS, sec);
    } else if (w < highV - half) {
      judge(sec, w);
    } else if (sec - highS >= int64_t(k.desaturationMaxT) && sec - highS >= 1) {
      judge(sec, w);
    }
  }
  return handed;
}

void Engine::SmoothBreath() {
  if (s_.secondCursor < 1 || s_.secondBlock.empty()) return;
  const size_t n = s_.secondBlock.size();
  std::vector<int32_t> in, out;
  try {
    in.resize(n);
    out.resize(n);
  } catch (const std::bad_alloc&) {
    return;  // nothing smoothed
  }
  // One pass over the records both hands back a role's means and reads the next role's maxima
  // (the record is packed: its fields are read and written by name).
  auto get = [](const RespSecondRecord& r, int32_t role) {
    return role == ROLE_FLOW ? r.flowMax : role == ROLE_CHEST ? r.chestMax : r.abdomenMax;
  };
  auto set = [](RespSecondRecord& r, int32_t role, int32_t v) {
    if (role == ROLE_FLOW) r.flowMax = v;
    else if (role == ROLE_CHEST) r.chestMax = v;
    else r.abdomenMax = v;
  };
  const int32_t roles[] = {ROLE_FLOW, ROLE_CHEST, ROLE_ABDOMEN};
  for (size_t i = 0; i < n; ++i) in[i] = get(s_.secondBlock[i], roles[0]);
  for (size_t k = 0; k < 3; ++k) {
    RespMovingMean(in.data(), out.data(), int32_t(n), s_.cond.respMAvgTime);
    for (size_t i = 0; i < n; ++i) {
      RespSecondRecord& r = s_.secondBlock[i];
      set(r, roles[k], out[i]);
      if (k + 1 < 3) in[i] = get(r, roles[k + 1]);
    }
  }
}

void Engine::DetectResp() {
  if (s_.secondCursor <= 0 || s_.secondBlock.empty()) return;
  const RespAutoCondition& k = s_.cond;
  RespPort& p = *ports_.resp;
  const RespSecondRecord* seconds = s_.secondBlock.data();
  if (k.arousalEventEnable) {
    if (s_.ChannelOf(ROLE_EMG)) RespDetectArousals(s_, p, ports_.hypno, 20);
    if (k.stageCorrectSw) p.CheckAutoArousalStageReject();
    p.CheckArousalDuration(k.arousalMinDur, k.arousalCombineDur);
    p.SetScoreUpdateInfo(1, 0);
  }
  if (k.respEventEnable) {
    const RespAnalyChannel* flow = s_.ChannelOf(ROLE_FLOW);
    if (flow) {
      RespDetectApneas(s_, p, 1, s_.calBlock[ROLE_FLOW], flow->rate);
      if (k.stageCorrectSw) p.CheckAutoRespStageReject();
    }
    const RespAnalyChannel* sao2 = s_.ChannelOf(ROLE_SAO2);
    auto index = [&] {
      if (k.sao2CorrectSw && sao2)
        p.CalculateRespIndex(1, s_.roleChannel[ROLE_SAO2], seconds, k.hypoSaO2DownLevel, k.hypoSaO2Delay, sao2->calEU,
                             sao2->calVU, sao2->offsetCal, sao2->offsetAD, s_.secondCount);
      else
        p.CalculateRespIndex(0, -1, nullptr, 0, 0, 0, 0, 0, 0, s_.secondCount);
    };
    index();
    RespClassifyEvents(s_, p, flow ? flow->rate : 0, s_.ChannelOf(ROLE_CHEST) ? 1 : -1,
                       s_.ChannelOf(ROLE_ABDOMEN) ? 2 : -1);
    p.CalculateRespIndexToDiv(k.respCombineDur);
    index();
  }
  if (s_.ChannelOf(ROLE_POSITION)) p.CalculateRespPosInfo(seconds);
  p.SetScoreUpdateInfo(0, 0);
}

void Engine::DetectPLM() {
  if (s_.secondCursor <= 0 || s_.sliceBlock.empty()) return;
  const RespAutoCondition& k = s_.cond;
  RespPort& p = *ports_.resp;
  if (s_.keepSlices) {
    if (s_.ChannelOf(ROLE_LEGLEFT)) PlmDetectSide(s_, 0, s_.roleChannel[ROLE_LEGLEFT]);
    if (s_.ChannelOf(ROLE_LEGRIGHT)) PlmDetectSide(s_, 1, s_.roleChannel[ROLE_LEGRIGHT]);
  } else {
    // The detection has followed the pages: the page fed since the last one done, then the
    // slices that no page reached (zero, as in a kept block), and the last joining. (Once
    // finished it is not run again: a re-analysis writes the movements the run found.)
    LegPageDone();
    const LegSliceRecord none{};
    for (int32_t side = 0; side < 2; ++side) {
      LegDetect& d = s_.legDetect[side];
      if (!s_.ChannelOf(side == 0 ? ROLE_LEGLEFT : ROLE_LEGRIGHT) || !d.on || d.finished) continue;
      LegDetectRun(d, s_.sliceCodes, &none, 0, int64_t(s_.sliceCodes.size()) - d.next);
      LegDetectFinish(d, s_.sliceCodes);
    }
  }
  PlmWriteEvents(s_, p);
  p.CalculatePLMsIndex();
  if (k.plmAutoDetectPattern) p.CheckAutoPLMsPattern(0, 0, TotalSeconds());
  p.CalculatePLMsGroup(k.legGroupCount, k.legMinInterval, k.legMaxInterval);
  p.RestructSectionPLMs();
  p.SetScoreUpdateInfo(2, 0);
}

void Engine::DetectSaO2() {
  if (s_.secondCursor <= 0 || s_.secondBlock.empty()) return;
  if (!s_.ChannelOf(ROLE_SAO2)) return;
  // One desaturation per ten seconds of the recording; without a base rate, of the records.
  const int64_t capacity = s_.sampleRate > 0 ? int64_t(s_.totalPoints) / (int64_t(s_.sampleRate) * 10)
                                             : int64_t(s_.secondCount) / 10;
  ports_.resp->CreateSaO2IndexData(Clamp32(capacity), s_.cond.desaturationLevel);
  RespSaO2FeedEx(s_, *ports_.resp, s_.roleChannel[ROLE_SAO2]);
}

int32_t Engine::TotalSeconds() const {
  return s_.sampleRate > 0 ? int32_t(int64_t(std::max(s_.totalPoints, 0)) / s_.sampleRate) : 0;
}

void Engine::runEnd() {
  const RespAutoCondition& k = s_.cond;
  if (k.respEventEnable || k.arousalEventEnable) {
    SmoothBreath();
    DetectResp();
    if (k.arousalEventEnable) {
      ports_.resp->CalculateArousalIndex();
      ports_.resp->CheckAutoArousalPattern(0, 0, TotalSeconds());
    }
  }
  if (k.legEventEnable) DetectPLM();
  DetectSaO2();
}

void Engine::reanalyse() {
  const RespAutoCondition& k = s_.cond;
  if (k.respEventEnable || k.arousalEventEnable) {
    // The maxima were smoothed when the run ended: only the flags are made again.
    secondFlagsAll();
    DetectResp();
    if (k.arousalEventEnable) ports_.resp->CalculateArousalIndex();
  }
  if (k.legEventEnable) DetectPLM();
  DetectSaO2();
}

}  // namespace airscan
