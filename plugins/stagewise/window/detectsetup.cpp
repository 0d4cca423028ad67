#include "plugins/stagewise/window/detectsetup.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/textfmt.h"

namespace stagewise {

namespace {

using C = AUTOSTAGECOMPCOND;
constexpr FieldKind kHz = FieldKind::Hundredths;
constexpr FieldKind kInt = FieldKind::Integer;
constexpr FieldHome kCond = FieldHome::Condition;

const SetupField kFields[] = {
    // Alpha
    {COMP_ALPHA, 1210, kHz, kCond, &C::MinFilter, 200, 3000, "%2.2f"},
    {COMP_ALPHA, 1211, kHz, kCond, &C::MaxFilter, 200, 3000, "%2.2f"},
    {COMP_ALPHA, 1213, kInt, kCond, &C::MinDur, 100, 5000, "%4i"},
    {COMP_ALPHA, 1214, kInt, kCond, &C::MaxDur, 1000, 50000, "%5i"},
    {COMP_ALPHA, 1215, kInt, kCond, &C::MinLevel, 5, 500, "%4i"},
    {COMP_ALPHA, 1216, kInt, kCond, &C::MaxLevel, 10, 2000, "%4i"},
    {COMP_ALPHA, 1217, kHz, kCond, &C::MinFreq, 200, 3000, "%2.2f"},
    {COMP_ALPHA, 1218, kHz, kCond, &C::MaxFreq, 200, 3000, "%2.2f"},
    // Delta
    {COMP_DELTA, 1221, kHz, kCond, &C::MinFilter, 10, 2000, "%2.2f"},
    {COMP_DELTA, 1222, kHz, kCond, &C::MaxFilter, 10, 2000, "%2.2f"},
    {COMP_DELTA, 1224, kInt, kCond, &C::MinDur, 100, 5000, "%4i"},
    {COMP_DELTA, 1225, kInt, kCond, &C::MaxDur, 1000, 50000, "%5i"},
    {COMP_DELTA, 1226, kInt, kCond, &C::MinLevel, 20, 500, "%4i"},
    {COMP_DELTA, 1227, kInt, kCond, &C::MaxLevel, 20, 2000, "%4i"},
    {COMP_DELTA, 1228, kHz, kCond, &C::MinFreq, 10, 1000, "%2.2f"},
    {COMP_DELTA, 1229, kHz, kCond, &C::MaxFreq, 10, 2000, "%2.2f"},
    // Spindle
    {COMP_SPINDLE, 1232, kHz, kCond, &C::MinFilter, 500, 4000, "%2.2f"},
    {COMP_SPINDLE, 1233, kHz, kCond, &C::MaxFilter, 500, 4000, "%2.2f"},
    {COMP_SPINDLE, 1235, kInt, kCond, &C::MinDur, 100, 5000, "%4i"},
    {COMP_SPINDLE, 1236, kInt, kCond, &C::MaxDur, 1000, 50000, "%5i"},
    {COMP_SPINDLE, 1237, kInt, kCond, &C::MinLevel, 2, 100, "%4i"},
    {COMP_SPINDLE, 1238, kInt, kCond, &C::MaxLevel, 5, 500, "%4i"},
    {COMP_SPINDLE, 1239, kHz, kCond, &C::MinFreq, 500, 4000, "%2.2f"},
    {COMP_SPINDLE, 1240, kHz, kCond, &C::MaxFreq, 500, 4000, "%2.2f"},
    // Theta
    {COMP_THETA, 1243, kHz, kCond, &C::MinFilter, 100, 2000, "%2.2f"},
    {COMP_THETA, 1244, kHz, kCond, &C::MaxFilter, 100, 2500, "%2.2f"},
    {COMP_THETA, 1246, kInt, kCond, &C::MinDur, 100, 10000, "%4i"},
    {COMP_THETA, 1247, kInt, kCond, &C::MaxDur, 1000, 50000, "%5i"},
    {COMP_THETA, 1248, kInt, kCond, &C::MinLevel, 10, 200, "%4i"},
    {COMP_THETA, 1249, kInt, kCond, &C::MaxLevel, 10, 1000, "%4i"},
    {COMP_THETA, 1250, kHz, kCond, &C::MinFreq, 100, 1500, "%2.2f"},
    {COMP_THETA, 1251, kHz, kCond, &C::MaxFreq, 100, 1500, "%2.2f"},
    // EMG
    {COMP_EMG, 1254, kHz, kCond, &C::MinFilter, 100, 5000, "%2.2f"},
    // REMs
    {COMP_REMS, 1265, kHz, kCond, &C::MinFilter, 10, 1500, "%2.2f"},
    {COMP_REMS, 1266, kHz, kCond, &C::MaxFilter, 100, 5000, "%2.2f"},
    {COMP_REMS, 1269, kInt, kCond, &C::MinDur, 30, 5000, "%4i"},
    {COMP_REMS, 1270, kInt, kCond, &C::MaxDur, 30, 5000, "%5i"},
    {COMP_REMS, 1267, kInt, kCond, &C::MinLevel, 5, 500, "%4i"},
    {COMP_REMS, 1268, kInt, kCond, &C::MaxLevel, 5, 1000, "%4i"},
    {COMP_REMS, 1272, kInt, kCond, &C::PhaseDelay, 0, 500, "%4i"},
    // K-Complex
    {COMP_KCOMPLEX, 1257, kHz, kCond, &C::MinFilter, 10, 1500, "%2.2f"},
    {COMP_KCOMPLEX, 1258, kHz, kCond, &C::MaxFilter, 50, 5000, "%2.2f"},
    {COMP_KCOMPLEX, 1259, kInt, kCond, &C::MinDur, 50, 2000, "%4i"},
    {COMP_KCOMPLEX, 1260, kInt, kCond, &C::MaxDur, 100, 5000, "%5i"},
    {COMP_KCOMPLEX, 1261, kInt, kCond, &C::MinLevel, 20, 500, "%4i"},
    {COMP_KCOMPLEX, 1262, kInt, kCond, &C::MaxLevel, 50, 1000, "%4i"},
    // EEG-EMG
    {COMP_EEGEMG, 1273, kHz, kCond, &C::MinFilter, 100, 5000, "%2.2f"},
    {COMP_EEGEMG, 1711, kHz, kCond, &C::MaxFilter, 1000, 20000, "%3.1f"},
    // EOG-EMG
    {COMP_EOGEMG, 1358, kHz, kCond, &C::MinFilter, 100, 5000, "%2.2f"},
    {COMP_EOGEMG, 1359, kHz, kCond, &C::MaxFilter, 100, 5000, "%2.2f"},
    {COMP_EOGEMG, 1360, kInt, kCond, &C::MinLevel, 0, 500, "%i"},
    {COMP_EOGEMG, 1361, kInt, kCond, &C::MaxLevel, 0, 500, "%i"},
    {COMP_EOGEMG, 1362, kInt, FieldHome::EpochLevel, nullptr, 50, 1000, "%i"},
    // FFT
    {kFFTPage, 1301, kHz, FieldHome::FFTMin, nullptr, 10, 5000, "%2.2f"},
    {kFFTPage, 1302, kHz, FieldHome::FFTMax, nullptr, 10, 5000, "%2.2f"},
};

struct WaveList {
  int8_t page;
  int32_t first, last;
};
constexpr WaveList kWaveLists[] = {{COMP_ALPHA, 3, 25}, {COMP_DELTA, 1, 20}, {COMP_SPINDLE, 3, 30}, {COMP_THETA, 2, 20}};

constexpr uint32_t Slots(std::initializer_list<int> s) {
  uint32_t m = 0;
  for (int i : s) m |= 1u << i;
  return m;
}

const PageGraph kGraphs[kComponents] = {
    {1208, 0, 15, 0, Slots({2, 3})},     {1219, 0, 15, 14, Slots({0, 1})}, {1230, 0, 15, 14, Slots({0, 1})},
    {1241, 0, 15, 14, Slots({0, 1})},    {1252, 1, 3, 0, Slots({6})},      {1263, 3, 15, 0, Slots({4, 5})},
    {1255, 4, 15, 0, Slots({0, 1})},     {1271, 2, 3, 0, Slots({0, 1, 2, 3})}, {1352, 5, 3, 0, Slots({4, 5})},
};

const PageControls kControls[kSetupPages] = {
    {1201, 1209, 1212, 0, 1275, 1283, 1284}, {1202, 1220, 1223, 0, 1276, 1285, 1286},
    {1203, 1231, 1234, 0, 1281, 1295, 1296}, {1204, 1242, 1245, 0, 1282, 1297, 1298},
    {1205, 1253, 0, 0, 1278, 1289, 1290},    {1206, 1264, 0, 1271, 1280, 1293, 1294},
    {1207, 1256, 0, 0, 1279, 1291, 1292},    {1274, 1272, 0, 0, 1277, 1287, 1288},
    {1351, 1356, 0, 0, 1355, 1353, 1354},    {1306, 0, 0, 0, 1305, 1303, 1304},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The leading decimal number of the text, scaled by 10^places and cut toward zero; digits beyond
// the places are dropped, not rounded. Saturates far outside any field's range.
int32_t ReadScaled(const char* text, int places) {
  char buf[32];
  std::strncpy(buf, text ? text : "", sizeof buf - 1);
  buf[sizeof buf - 1] = 0;
  const char* p = buf;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p, digits = true)
    if (v < 100000000000LL) v = v * 10 + (*p - '0');
  int taken = 0;
  if (*p == '.')
    for (++p; *p >= '0' && *p <= '9'; ++p, digits = true)
      if (taken < places) v = v * 10 + (*p - '0'), ++taken;
  if (!digits) return 0;
  for (; taken < places; ++taken) v *= 10;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(negative ? -v : v);
}

int32_t& HomeOf(AUTOSTAGECOMPCOND* work, FFTCopy& fft, int32_t& epochLevel, const SetupField& f) {
  switch (f.home) {
    case FieldHome::EpochLevel: return epochLevel;
    case FieldHome::FFTMin: return fft.FFTMinFreq;
    case FieldHome::FFTMax: return fft.FFTMaxFreq;
    default: return work[f.page].*f.member;
  }
}

FFTCopy FFTOf(const AUTOSTAGEINFO& info) {
  FFTCopy c{};
  c.FFTScoreSw = info.FFTScoreSw;
  c.FFTMinFreq = info.FFTMinFreq;
  c.FFTMaxFreq = info.FFTMaxFreq;
  std::memcpy(c.band, info.band, sizeof c.band);
  return c;
}

void PutFFT(AUTOSTAGEINFO& info, const FFTCopy& c) {
  info.FFTScoreSw = c.FFTScoreSw;
  info.FFTMinFreq = c.FFTMinFreq;
  info.FFTMaxFreq = c.FFTMaxFreq;
  std::memcpy(info.band, c.band, sizeof c.band);
}

}  // namespace

const SetupField* SetupFields(int32_t* count) {
  *count = static_cast<int32_t>(sizeof kFields / sizeof kFields[0]);
  return kFields;
}

const SetupField* FindSetupField(int page, int32_t id) {
  for (const SetupField& f : kFields)
    if (f.page == page && f.id == id) return &f;
  return nullptr;
}

int32_t ReadFieldText(FieldKind kind, const char* text) {
  return ReadScaled(text, kind == FieldKind::Integer ? 0 : 2);
}

std::string ShowFieldValue(const SetupField& f, int32_t value) {
  if (f.kind == FieldKind::Integer) return plat::fmt::Format(plat::fmt::Ties::AwayFromZero, f.format, {value});
  return plat::fmt::Format(plat::fmt::Ties::AwayFromZero, f.format, {value / 100.0});
}

FieldCommit CommitFieldText(const SetupField& f, const char* text, int32_t current) {
  const int32_t typed = ReadFieldText(f.kind, text);
  FieldCommit c{typed >= f.min && typed <= f.max, current, {}};
  if (c.accepted) c.value = typed;
  c.shown = ShowFieldValue(f, c.value);
  return c;
}

bool WaveCountRange(int page, int32_t* first, int32_t* last) {
  for (const WaveList& w : kWaveLists)
    if (w.page == page) return *first = w.first, *last = w.last, true;
  return false;
}

int32_t WaveCountOfEntry(int page, int32_t entry) {
  int32_t first, last;
  if (!WaveCountRange(page, &first, &last) || entry <= 0 || entry > last - first + 1) return 0;
  return first + entry - 1;
}

int32_t WaveCountEntry(int page, int32_t count) {
  int32_t first, last;
  if (!WaveCountRange(page, &first, &last)) return -1;
  if (count == 0) return 0;
  return count >= first && count <= last ? count - first + 1 : -1;
}

std::string WaveCountText(int32_t count) {
  return count ? plat::fmt::Format(plat::fmt::Ties::AwayFromZero, "  %2i  ", {count}) : std::string("   OFF ");
}

PageGraph PageGraphOf(int page) { return page >= 0 && page < kComponents ? kGraphs[page] : PageGraph{}; }
PageControls PageControlsOf(int page) { return page >= 0 && page < kSetupPages ? kControls[page] : PageControls{}; }

void SetupPageInit(SetupCopies& c, const AUTOSTAGEINFO& info, int page) {
  if (page < 0 || page >= kSetupPages) return;
  c.shown[page] = true;
  if (page == kFFTPage) {
    c.fftWork = c.fftBackup = FFTOf(info);
    return;
  }
  c.work[page] = c.backup[page] = info.cond[page];
  if (page == COMP_EOGEMG) c.epochLevelWork = c.epochLevelBackup = info.EOGEMGEpochLevel;
}

void SetupPageCheck(SetupCopies& c, AUTOSTAGEINFO& info, int page) {
  if (page < 0 || page >= kSetupPages || !c.shown[page]) return;
  if (page == kFFTPage) return PutFFT(info, c.fftWork);
  info.cond[page] = c.work[page];
}

void SetupPageApply(SetupCopies& c, AUTOSTAGEINFO& info, int page) {
  if (page < 0 || page >= kSetupPages || !c.shown[page]) return;
  SetupPageCheck(c, info, page);
  if (page == COMP_EOGEMG) info.EOGEMGEpochLevel = c.epochLevelWork;
}

void SetupPageReset(SetupCopies& c, AUTOSTAGEINFO& info, int page) {
  if (page < 0 || page >= kSetupPages || !c.shown[page]) return;
  if (page == kFFTPage) return PutFFT(info, c.fftBackup);
  info.cond[page] = c.backup[page];
  if (page == COMP_EOGEMG) info.EOGEMGEpochLevel = c.epochLevelBackup;
}

void SetupSheetApply(SetupCopies& c, AUTOSTAGEINFO& info) {
  for (int page = 0; page < kSetupPages; ++page) SetupPageApply(c, info, page);
}

void SetupSheetReset(SetupCopies& c, AUTOSTAGEINFO& info) {
  for (int page = 0; page < kSetupPages; ++page) SetupPageReset(c, info, page);
}

void SetupTakeRanks(SetupCopies& c, const AUTOSTAGEINFO& info, int page, bool frequencies) {
  if (page < 0 || page >= kComponents) return;
  const AUTOSTAGECOMPCOND& r = info.cond[page];
  if (frequencies)
    c.work[page].RankMinFreq = r.RankMinFreq, c.work[page].RankMaxFreq = r.RankMaxFreq;
  else
    c.work[page].RankMinLevel = r.RankMinLevel, c.work[page].RankMaxLevel = r.RankMaxLevel;
}

void SetupBandLimits(int32_t* low, int32_t* high) {
  if (*low == *high) *high = *low + 50;
  else if (*low > *high) std::swap(*low, *high);
}

int32_t* SetupFieldValue(SetupCopies& c, const SetupField& f) {
  return &HomeOf(c.work, c.fftWork, c.epochLevelWork, f);
}

}  // namespace stagewise
