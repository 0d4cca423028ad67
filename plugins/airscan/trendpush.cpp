// The trend condition to and from BREATHKIT's trend slots.
#include <algorithm>

#include "include/breathkit.h"
#include "platform/mbcs.h"
#include "plugins/airscan/trendconds.h"

namespace airscan_plug {

void RespTrendPushTraces(const RespAnalyInfo& r, void* handle) {
  HRESPINFO info = static_cast<HRESPINFO>(handle);
  BRKITSetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0, r.trend.useTrend);
  BRKITSetTextInfo(info, RESPTEXT_TRENDTITLE, 0, r.trend.trendTitle);
  for (int slot = 0; slot < kTraces; ++slot) {
    const RespTrendTrace& t = r.trend.traces[slot];
    const int32_t items[][2] = {{RESPTREND_MODE, t.mode},         {RESPTREND_SELSIGNAL, t.selSignal},
                                {RESPTREND_DIVTIME, t.divTime},   {RESPTREND_ANALYTYPE, t.analyType},
                                {RESPTREND_MINSCALE, t.minScale}, {RESPTREND_MAXSCALE, t.maxScale},
                                {RESPTREND_LOWLIMIT, t.lowLimit}, {RESPTREND_HILIMIT, t.hiLimit},
                                {RESPTREND_FFTPOINT, r.engine.dsa.fftPoint}, {RESPTREND_BIOCOLOR, t.bioColor},
                                {RESPTREND_CHANNEL, -1}};
    for (const auto& it : items) BRKITSetTrendInfo(info, it[0], slot, 0, it[1]);
    BRKITSetTrendTextInfo(info, RESPTRENDTEXT_SELLABEL, slot, 0, t.selLabel);
    BRKITSetTrendTextInfo(info, RESPTRENDTEXT_LABEL, slot, 0, t.label);
  }
}

void RespTrendFetchCondition(RespAnalyInfo& r, void* handle) {
  HRESPINFO info = static_cast<HRESPINFO>(handle);
  RespTrendCondition& c = r.trend;
  c.useTrend = uint16_t(std::clamp<int32_t>(BRKITGetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0), 0, kUserTraces));
  char text[256] = {};
  BRKITGetTextInfo(info, RESPTEXT_TRENDTITLE, 0, text);
  plat::CopyText932(c.trendTitle, kTrendTitleChars + 1, text);
  int32_t respMax = 0, plmMax = 0;
  for (int slot = 0; slot < kTraces; ++slot) {
    RespTrendTrace& t = c.traces[slot];
    const int32_t mode = BRKITGetTrendInfo(info, RESPTREND_MODE, slot, 0);
    t.mode = int16_t(mode >= TRACE_NOTUSED && mode <= TRACE_CPAP ? mode : TRACE_NOTUSED);
    auto get = [&](int item) { return BRKITGetTrendInfo(info, item, slot, 0); };
    t.selSignal = BRKITGetTrendInfo(info, RESPTREND_SELSIGNAL, slot, 0);
    t.divTime = BRKITGetTrendInfo(info, RESPTREND_DIVTIME, slot, 0);
    t.analyType = BRKITGetTrendInfo(info, RESPTREND_ANALYTYPE, slot, 0);
    t.minScale = get(RESPTREND_MINSCALE);
    t.maxScale = get(RESPTREND_MAXSCALE);
    t.lowLimit = get(RESPTREND_LOWLIMIT);
    t.hiLimit = get(RESPTREND_HILIMIT);
    t.bioColor = BRKITGetTrendInfo(info, RESPTREND_BIOCOLOR, slot, 0);
    BRKITGetTrendTextInfo(info, RESPTRENDTEXT_SELLABEL, slot, 0, text);
    plat::CopyText932(t.selLabel, sizeof t.selLabel, text);
    BRKITGetTrendTextInfo(info, RESPTRENDTEXT_LABEL, slot, 0, text);
    plat::CopyText932(t.label, sizeof t.label, text);
    if (slot < kUserTraces && t.mode == TRACE_RESPIRATION) respMax = t.maxScale;
    if (slot < kUserTraces && t.mode == TRACE_PLMS) plmMax = t.maxScale;
  }
  // The fixed respiration and limb-movement graphs follow the last such trace's axis.
  if (respMax > 0) BRKITSetTrendInfo(info, RESPTREND_MAXSCALE, RESPTREND_RESPSLOT, 0, respMax);
  if (plmMax > 0) BRKITSetTrendInfo(info, RESPTREND_MAXSCALE, RESPTREND_PLMSSLOT, 0, plmMax);
}

void RespTrendReadCondition(RespAnalyInfo& r, void* info, const char* path) {
  TrendConditionRead(r.trend, path);
  if (info) RespTrendPushTraces(r, info);
}

bool RespTrendWriteCondition(const RespAnalyInfo& r, const char* path) { return TrendConditionWrite(r.trend, path); }

}  // namespace airscan_plug
