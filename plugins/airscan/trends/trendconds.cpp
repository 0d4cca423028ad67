#include "plugins/airscan/trends/trendconds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace airscan_plug {

namespace {

constexpr const char* G = "GRAPHINFO";

// The numeric keys of one trace, in the order they are written; SelLabel and Label stand
// between AnalyType/SelSignal and MinScale.
struct NumKey {
  const char* name;
  int32_t def;
  int32_t RespTrendTrace::*field;
};
constexpr NumKey kHead[] = {{"DivTime", 1000, &RespTrendTrace::divTime},
                            {"AnalyType", 0, &RespTrendTrace::analyType},
                            {"SelSignal", 0, &RespTrendTrace::selSignal}};
constexpr NumKey kTail[] = {{"MinScale", 0, &RespTrendTrace::minScale},
                            {"MaxScale", 40, &RespTrendTrace::maxScale},
                            {"LowLimit", 0, &RespTrendTrace::lowLimit},
                            {"HiLimit", 0, &RespTrendTrace::hiLimit},
                            {"BioColor", 0, &RespTrendTrace::bioColor}};

void Key(char (&key)[32], const char* name, int i) { std::snprintf(key, sizeof key, "%s%d", name, i); }

// A text of the file cut to `cap` - 1 bytes at a character boundary (the quotes are already
// stripped by the reader).
void ReadText(const char* key, const char* def, char* out, size_t cap, const char* path) {
  char raw[512];
  plat::IniGetString(G, key, def, raw, sizeof raw, path);
  plat::CopyText932(out, cap, raw);
}

}  // namespace

void TrendConditionRead(RespTrendCondition& c, const char* path) {
  const int32_t used = int32_t(plat::IniGetInt(G, "UseTrend", 6, path));
  c.useTrend = uint16_t(std::clamp<int32_t>(used, 0, kUserTraces));
  ReadText("TrendTitle", "", c.trendTitle, kTrendTitleChars + 1, path);
  char key[32], def[32];
  for (int i = 1; i <= kTraces; ++i) {
    RespTrendTrace& t = c.traces[i - 1];
    Key(key, "Mode", i);
    const int32_t mode = int32_t(plat::IniGetInt(G, key, 0, path));
    t.mode = int16_t(mode >= TRACE_NOTUSED && mode <= TRACE_CPAP ? mode : TRACE_NOTUSED);
    for (const NumKey& k : kHead) Key(key, k.name, i), t.*k.field = int32_t(plat::IniGetInt(G, key, k.def, path));
    t.divTime %= 65536;
    if (t.divTime < 0) t.divTime += 65536;
    Key(key, "SelLabel", i);
    ReadText(key, "", t.selLabel, sizeof t.selLabel, path);
    Key(key, "Label", i);
    Key(def, "Label", i);
    ReadText(key, def, t.label, sizeof t.label, path);
    for (const NumKey& k : kTail) Key(key, k.name, i), t.*k.field = int32_t(plat::IniGetInt(G, key, k.def, path));
  }
}

bool TrendConditionWrite(const RespTrendCondition& c, const char* path) {
  plat::IniSave save(path);
  char key[32], value[96];
  auto num = [&](const char* k, int32_t v) {
    std::snprintf(value, sizeof value, "%i", v);
    return save.Write(G, k, value);
  };
  auto text = [&](const char* k, const char* v) {
    std::snprintf(value, sizeof value, "\"%s\"", v);
    return save.Write(G, k, value);
  };
  num("UseTrend", c.useTrend);
  text("TrendTitle", c.trendTitle);
  for (int i = 1; i <= kTraces; ++i) {
    const RespTrendTrace& t = c.traces[i - 1];
    Key(key, "Mode", i), num(key, t.mode);
    for (const NumKey& k : kHead) Key(key, k.name, i), num(key, t.*k.field);
    Key(key, "SelLabel", i), text(key, t.selLabel);
    Key(key, "Label", i), text(key, t.label);
    for (const NumKey& k : kTail) Key(key, k.name, i), num(key, t.*k.field);
  }
  return save.Commit();
}

void TrendConditionTitle(const char* path, char* out, size_t size) {
  if (!size) return;
  ReadText("TrendTitle", "", out, std::min<size_t>(size, kTrendTitleChars + 1), path);
}

bool TrendConditionPath(const RespAnalyInfo& r, int n, char* out, size_t size) {
  if (n < 1 || n > kTrendSlotFiles || !r.programFolder[0]) return false;
  const int len = std::snprintf(out, size, "%sCOND\\NRESPTRD%i.INF", r.programFolder, n);
  return len > 0 && size_t(len) < size && len <= 259;
}

void RespTrendAutoChannels(RespAnalyInfo& r) {
  const int used = std::min<int>(r.trend.useTrend, kUserTraces);
  const int channels = std::clamp<int>(r.engine.channelCount, 0, kMaxChannels);
  for (int k = 0; k < used; ++k) {
    RespTrendTrace& t = r.trend.traces[k];
    const int type = t.mode == TRACE_SAO2 ? 11 : t.mode == TRACE_POSITION ? 15 : -1;
    if (type < 0) continue;
    t.selSignal = type;
    for (int c = 0; c < channels; ++c)
      if (r.engine.channels[size_t(c)].signalType == type) {
        plat::CopyText932(t.selLabel, sizeof t.selLabel, r.engine.channels[size_t(c)].label);
        break;
      }
  }
}

void RespTrendEngineTraces(RespAnalyInfo& r) {
  airscan::RespEngineState& s = r.engine;
  for (int k = 0; k < kTraces && k < airscan::kTrendTraces; ++k) {
    const RespTrendTrace& t = r.trend.traces[k];
    s.traces[size_t(k)] = {t.mode, t.channel[0], {t.mode == TRACE_RESPCORRELATE ? t.channel[1] : -1,
                                                  t.mode == TRACE_RESPCORRELATE ? t.channel[2] : -1}};
  }
  s.traceCount = std::min<int>(r.trend.useTrend, kTraces);
  s.dsaTrend = r.dsaSetupEnable;
  s.trendEpochOffset = r.epochOffset;
}

}  // namespace airscan_plug
