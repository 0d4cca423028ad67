// The trend condition to and from BREATHKIT's trend slots.
#include <algorithm>
#include <cstring>

#include "include/breathkit.h"
#include "platform/mbcs.h"
#include "plugins/airscan/window/tables.h"
#include "plugins/airscan/trends/trendconds.h"

namespace airscan_plug {

// Copies the whole trend condition from the record into the slots behind the handle, without
// looking at the recording's channels. Every slot goes out unbound, so RespTrendBindTraces has to
// run before a slot names a source again.
void RespTrendPushTraces(const RespAnalyInfo& r, void* handle) {
  HRESPINFO info = static_cast<HRESPINFO>(handle);
  BRKITSetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0, r.trend.useTrend);
  BRKITSetTextInfo(info, RESPTEXT_TRENDTITLE, 0, r.trend.trendTitle);
  for (int slot = 0; slot < kTraces; ++slot) {
    const RespTrendTrace& t = r.trend.traces[slot];
    // Each pair is an item id and its value. The FFT size is one engine-wide setting, repeated in
    // all slots; channel -1 means no source.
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

// Finds each trace's source channel in the current recording and writes it to the trace and its
// slot. With partial set, the slot count, the per-trace settings and the trace label are not sent;
// the title, the binding and the channel's calibration still are. The record changes too: the
// channel fields, and sometimes selLabel.
void RespTrendBindTraces(RespAnalyInfo& r, void* handle, bool partial) {
  HRESPINFO info = static_cast<HRESPINFO>(handle);
  if (!partial) BRKITSetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0, r.trend.useTrend);
  BRKITSetTextInfo(info, RESPTEXT_TRENDTITLE, 0, r.trend.trendTitle);
  const int channels = std::min<int>(r.engine.channelCount, kMaxChannels);
  for (int t = 0; t < kTraces; ++t) {
    RespTrendTrace& tr = r.trend.traces[t];
    // Clears what an earlier recording bound; -1 also keeps the searches below running, as they
    // stop once channel[0] is set.
    tr.channel[0] = tr.channel[1] = tr.channel[2] = -1;
    const int mode = tr.mode;
    if (mode == 1 || mode == 4 || mode == 5 || mode == 8 || mode == 9 || mode == 10) {
      for (int c = 0; c < channels && tr.channel[0] < 0; ++c) {
        const airscan::RespAnalyChannel& ch = r.engine.channels[size_t(c)];
        if (ch.signalType == tr.selSignal && std::strcmp(ch.label, tr.selLabel) == 0) tr.channel[0] = c;
      }
    } else if (mode == 7) {
      // This mode needs a pair. Only with both roles present does the chest channel become the
      // main source: chest 3 and abdomen -1 leave channel[0] at -1, and the trace counts as
      // unbound.
      tr.channel[1] = r.engine.roleChannel[airscan::ROLE_CHEST];
      tr.channel[2] = r.engine.roleChannel[airscan::ROLE_ABDOMEN];
      if (tr.channel[1] >= 0 && tr.channel[2] >= 0) tr.channel[0] = tr.channel[1];
    }
    // Modes 4 and 5 accept a second-best match by signal type alone, the lowest index first.
    if (tr.channel[0] < 0 && (mode == 4 || mode == 5))
      for (int c = 0; c < channels && tr.channel[0] < 0; ++c)
        if (r.engine.channels[size_t(c)].signalType == tr.selSignal) {
          tr.channel[0] = c;
          // The trace takes over the label of the channel it found, so the label sent below names
          // the real source and a later bind starts from it.
          plat::CopyText932(tr.selLabel, kLabelSize, r.engine.channels[size_t(c)].label);
        }
    if (!partial) {
      const int32_t items[][2] = {{RESPTREND_MODE, tr.mode}, {RESPTREND_ANALYTYPE, tr.analyType},
                                  {RESPTREND_SELSIGNAL, tr.selSignal}, {RESPTREND_DIVTIME, tr.divTime},
                                  {RESPTREND_MINSCALE, tr.minScale}, {RESPTREND_MAXSCALE, tr.maxScale},
                                  {RESPTREND_LOWLIMIT, tr.lowLimit}, {RESPTREND_HILIMIT, tr.hiLimit},
                                  {RESPTREND_FFTPOINT, r.engine.dsa.fftPoint}, {RESPTREND_BIOCOLOR, tr.bioColor}};
      for (const auto& it : items) BRKITSetTrendInfo(info, it[0], t, 0, it[1]);
      BRKITSetTrendTextInfo(info, 101, t, 0, tr.label);
    }
    // Sent even when it is -1, so that a slot bound earlier loses its old channel.
    BRKITSetTrendInfo(info, RESPTREND_CHANNEL, t, 0, tr.channel[0]);
    BRKITSetTrendTextInfo(info, 100, t, 0, tr.selLabel);
    // The main source's text is its channel's unit, which the graph names on its axis.
    BRKITSetTrendTextInfo(info, RESPTRENDTEXT_SOURCETEXT1, t, 0,
                          tr.channel[0] >= 0 ? r.engine.channels[size_t(tr.channel[0])].unit : "");
    if (tr.channel[0] < 0) continue;
    auto wave = [&](int sub, const airscan::RespAnalyChannel& c) {
      const int32_t w[][2] = {{RESPTREND_WAVETYPE, c.signalType}, {RESPTREND_WAVECODE, 0},
                              {RESPTREND_WAVERATE, c.rate},      {RESPTREND_PHYSSPAN, c.calEU},
                              {RESPTREND_DIGSPAN, c.calVU},      {RESPTREND_PHYSMIN, c.offsetCal},
                              {RESPTREND_DIGMIN, c.offsetAD},    {RESPTREND_WAVEEXTRA, c.sens}};
      for (const auto& it : w) BRKITSetTrendInfo(info, it[0], t, sub, it[1]);
    };
    const airscan::RespAnalyChannel& c = r.engine.channels[size_t(tr.channel[0])];
    wave(0, c);
    BRKITSetTrendInfo(info, RESPTREND_SAMPLERATE, t, 0, c.rate);
    if (c.signalType == airscan::SIGNAL_POSITION) {
      BRKITSetTrendInfo(info, RESPTREND_LEVELCOUNT, t, 0, c.levelCount);
      for (int j = 0; j < std::min<int>(c.levelCount, 8); ++j) {
        BRKITSetTrendInfo(info, RESPTREND_LEVELLOW, t, j, c.levelCenter[j]);
        BRKITSetTrendInfo(info, RESPTREND_LEVELHIGH, t, j, c.levelWidth[j]);
        BRKITSetTrendTextInfo(info, 120, t, j, c.levelLabel[j]);
      }
    } else {
      // Resets the count, since the slot may still hold levels from a position channel bound
      // before.
      BRKITSetTrendInfo(info, RESPTREND_LEVELCOUNT, t, 0, 0);
    }
    if (mode == 7) {
      BRKITSetTrendInfo(info, RESPTREND_CHANNEL, t, 1, tr.channel[1]);
      // The abdomen channel too: without it the slot has no second partner and makes no points.
      BRKITSetTrendInfo(info, RESPTREND_CHANNEL, t, 2, tr.channel[2]);
      // These analyses replace the chest calibration at sub-index 0 with a fixed one, 10 over 1000
      // from zero, or 0.01 per step. This has to follow wave(0, c), which would overwrite it.
      if (tr.analyType >= 1 && tr.analyType <= 3) {
        BRKITSetTrendInfo(info, RESPTREND_PHYSSPAN, t, 0, 10);
        BRKITSetTrendInfo(info, RESPTREND_DIGSPAN, t, 0, 1000);
        BRKITSetTrendInfo(info, RESPTREND_PHYSMIN, t, 0, 0);
        BRKITSetTrendInfo(info, RESPTREND_DIGMIN, t, 0, 0);
      }
      // Replaces only the wave rate that wave(0, c) wrote; the sample rate sent earlier stays the
      // channel's own.
      BRKITSetTrendInfo(info, RESPTREND_WAVERATE, t, 0, EffortRate(c.rate));
      wave(1, c);
      wave(2, r.engine.channels[size_t(tr.channel[2])]);
    }
  }
}

void RespPushRecordConditions(RespAnalyInfo& r, void* handle, bool partial) {
  HRESPINFO info = static_cast<HRESPINFO>(handle);
  const airscan::RespAutoCondition& k = r.engine.cond;
  BRKITSetInfo(info, RESPINFO_APNEATIME, 0, k.apneaDuration);
  BRKITSetInfo(info, RESPINFO_HYPOTIME, 0, k.hypopneaDuration);
  BRKITSetInfo(info, RESPINFO_AROUSALTIME, 0, k.arousalMinDur);
  BRKITSetInfo(info, RESPINFO_SAO2LIMITLEVEL, 0, k.sao2LimitLevel);
  BRKITSetInfo(info, RESPINFO_SAO2SMOOTH, 0, r.sao2TrendSmothSw);
  RespTrendBindTraces(r, info, partial);
}

// The way back: reads the slots into the record's trend condition. Channel bindings are not
// fetched, so they keep the values of the last bind.
void RespTrendFetchCondition(RespAnalyInfo& r, void* handle) {
  HRESPINFO info = static_cast<HRESPINFO>(handle);
  RespTrendCondition& c = r.trend;
  // Clamped before the cast, as a count of -1 would otherwise become 65535 in the unsigned field.
  c.useTrend = uint16_t(std::clamp<int32_t>(BRKITGetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0), 0, kUserTraces));
  char text[256] = {};
  BRKITGetTextInfo(info, RESPTEXT_TRENDTITLE, 0, text);
  plat::CopyText932(c.trendTitle, kTrendTitleChars + 1, text);
  int32_t respMax = 0, plmMax = 0;
  for (int slot = 0; slot < kTraces; ++slot) {
    RespTrendTrace& t = c.traces[slot];
    const int32_t mode = BRKITGetTrendInfo(info, RESPTREND_MODE, slot, 0);
    // Checked at 32 bits before narrowing, so 65537 is turned into TRACE_NOTUSED instead of
    // passing as 1.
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
    // A later trace overwrites an earlier one: respiration traces with maxima 50 and 80 give 80. A
    // slot counts by its mode, whether or not it is below useTrend.
    if (slot < kUserTraces && t.mode == TRACE_RESPIRATION) respMax = t.maxScale;
    if (slot < kUserTraces && t.mode == TRACE_PLMS) plmMax = t.maxScale;
  }
  // The fixed respiration and limb-movement graphs follow the last such trace's axis.
  if (respMax > 0) BRKITSetTrendInfo(info, RESPTREND_MAXSCALE, RESPTREND_RESPSLOT, 0, respMax);
  // Zero leaves the fixed slot alone. Only the slot is changed here, not the record's copy.
  if (plmMax > 0) BRKITSetTrendInfo(info, RESPTREND_MAXSCALE, RESPTREND_PLMSSLOT, 0, plmMax);
}

// The record is filled from the file first; the push then sends whatever it holds. A null handle
// loads the record only.
void RespTrendReadCondition(RespAnalyInfo& r, void* info, const char* path) {
  TrendConditionRead(r.trend, path);
  if (info) RespTrendPushTraces(r, info);
}

// Saves the record's copy, not the slots, so edits made in the slots need RespTrendFetchCondition
// first.
bool RespTrendWriteCondition(const RespAnalyInfo& r, const char* path) { return TrendConditionWrite(r.trend, path); }

}  // namespace airscan_plug
