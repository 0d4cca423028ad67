#include "plugins/stagewise/window/protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/mbcs.h"
#include "plugin.h"
#include "plugins/stagewise/engine/stagecode.h"

namespace stagewise {

namespace {

constexpr int32_t kPatientIds[kPatientTexts] = {11,  13,  14,  21,  22,  23,  104, 105, 106, 107, 201, 101,
                                                24,  25,  301, 302, 303, 304, 305, 306, 307, 308, 309, 310};

void Copy(char* to, size_t size, const char* from) { plat::CopyText932(to, size, from ? from : ""); }

int32_t ButtonIndex(int32_t id) {
  for (int i = 0; i < kButtons; ++i)
    if (kButtonIds[i] == id) return i;
  return -1;
}

}  // namespace

StagerLayout AutoStageLayout(int32_t width, int32_t height, int32_t lineHeight, int32_t panelWidth, bool measWndEnable) {
  StagerLayout l{};
  const int32_t bar = lineHeight + 4, top = height - bar, area = top - 2;
  int32_t g = width - 2;
  if (panelWidth >= 0) {
    l.panel = true;
    l.panelPlace = {width - 2 - panelWidth, 1, panelWidth, area};
    g = width - 2 - panelWidth;
  }
  // Rows of 45, 25 and 30 hundredths of the area. The middle row's plots (EMG, FFT) carry their
  // title, axis labels and score ranges in margins of about three and a half lines; below
  // kGraphMinLines lines the plot between them shrinks to a line, so on a low window the two
  // upper rows share the space above the score row equally.
  int32_t h = area * 45 / 100, middle = area * 25 / 100;
  if (middle - 1 < kGraphMinLines * lineHeight) h = middle = area * 70 / 100 / 2;
  const int32_t half = g / 2;
  l.graph[0] = {1, 1, half - 1, h - 1};
  l.graph[1] = {half + 1, 1, half - 1, h - 1};
  l.graph[2] = {1, h + 1, half - 1, middle - 1};
  l.graph[3] = {half + 1, h + 1, half - 1, middle - 1};
  l.graph[4] = {1, area * 70 / 100 + 1, g, area * 30 / 100 - 1};
  l.slots = measWndEnable ? 6 : 5;
  int32_t k = 0;
  for (int i = 0; i < kButtons; ++i) {
    if (kButtonIds[i] == kMeasureId && !measWndEnable) continue;
    l.buttonPlaced[i] = true;
    l.button[i] = {k * (width - 2) / l.slots + 1, top, (width - 2) / l.slots - 1, bar};
    ++k;
  }
  return l;
}

int32_t AutoStageMinHeight(int32_t lineHeight) {
  const int32_t L = std::max<int32_t>(lineHeight, 1), font = std::max<int32_t>(L - 4, 1);
  // The score graph's rows, its 3-pixel margins, a 2-pixel frame and a spare line.
  const int32_t rows = 8 * (std::max<int32_t>(font * 2 / 3, 10) + 2) + 6 + 2 + 1;
  // The smallest area whose 25 and 30 hundredths (less the pixel between rows) hold them.
  const int32_t middle = ((kGraphMinLines * L + 1) * 100 + 24) / 25;
  const int32_t score = ((rows + 1) * 100 + 29) / 30;
  return std::max(middle, score) + 2 + L + 4;
}

ButtonStates AutoStageButtonStates(const AUTOSTAGEINFO& info) {
  ButtonStates s{};
  for (int i = 0; i < kButtons; ++i) s.enabled[i] = true, s.pressed[i] = Pressed::Keep;
  auto set = [&](int32_t id, bool on) { s.enabled[ButtonIndex(id)] = on; };
  const bool allOff = !info.recordOpen || info.eventMode != 0;
  if (allOff)
    for (bool& e : s.enabled) e = false;
  if (info.runState != 0)
    for (int32_t id : {kEasySettingId, kMeasureId, kDeterminateId, kReportId}) set(id, false);
  if (info.scoreMode == 3) set(kAnalysisId, false);
  if (!info.preScore || info.hypReadOnly) set(kDeterminateId, false);
  auto press = [&](int32_t id, bool on) { s.pressed[ButtonIndex(id)] = on ? Pressed::On : Pressed::Off; };
  if (!allOff) press(kAnalysisId, info.runState != 0);
  if (info.meas.MeasWndEnable) press(kMeasureId, info.measWindow != nullptr);
  press(kTrendId, info.trendWindow != nullptr);
  return s;
}

int32_t PatientTextSlot(int32_t id) {
  for (int32_t i = 0; i < kPatientTexts; ++i)
    if (kPatientIds[i] == id) return i;
  return -1;
}

void ScoreFilePath(AUTOSTAGEINFO& info, int32_t score) {
  char path[kPathSize + 16];
  if (score <= 0) std::snprintf(path, sizeof path, "%s.HYP", info.basePath);
  else std::snprintf(path, sizeof path, "%s.HYP%i", info.basePath, score + 1);
  if (std::strlen(path) < kPathSize) std::strcpy(info.hypPath, path);
}

uint32_t AutoStageSetItem(AUTOSTAGEINFO& info, int32_t item, int32_t index, int32_t v) {
  const bool channel = index >= 0 && index < kChannels;
  AUTOSTAGECHANNEL* ch = channel ? &info.channel[index] : nullptr;
  switch (item) {
    case OPTI_DATAKIND:
      info.dataKind = static_cast<int16_t>(v);
      if (!info.recordOpen) return kEffectNone;
      if (v == 2) return kEffectStatusError;  // the window puts string 8 into the status
      Copy(info.status, sizeof info.status, " ");
      return kEffectStatusText;
    case OPTI_CHANNELS: info.channelCount = v < 0 || v > kChannels ? kChannels : v; break;
    case OPTI_MARKCHANNELS: info.markChannels = v; break;
    case OPTI_SAMPLERATE: info.sampleRate = v; break;
    case OPTI_TOTALPOINTS: info.totalPoints = v; break;
    case OPTI_STARTCLOCK: if (index >= 0 && index < 6) info.startClock[index] = v; break;
    case OPTI_PRIVATEMASK: info.privateMask = static_cast<int16_t>(v); break;
    case OPTI_LANGUAGE: info.language = static_cast<int16_t>(v); break;
    case OPTI_PAGETIME: info.pageTime = v; break;
    case OPTI_EPOCHOFFSET:
      info.epochOffsetSeconds = v;
      info.epochOffsetSamples = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} * info.sampleRate, INT32_MIN, INT32_MAX));
      break;
    case OPTI_CURPOSITION: info.currentPosition = v; break;
    case OPTI_CURCLOCK: if (index >= 0 && index < 3) info.currentClock[index] = v; break;
    case OPTI_DIGITALFILTER: info.digitalFilterSw = static_cast<int16_t>(v); break;
    case OPTI_CHTABLEEND: return kEffectButtons;
    case OPTI_VIEWSPAN: info.trendViewTime = v / 60; return kEffectTrendRefresh;
    case OPTI_VIEWSTART: info.trendViewStart = v; return kEffectTrendRefresh;
    case OPTI_TIMEMODE: info.timeMode = static_cast<int16_t>(v); return kEffectTrendRefresh;
    case OPTI_AGE:
      if (index == 0) info.ageYears = v;
      else if (index == 1) info.ageMonths = v;
      break;
    case 144: info.hostItem144 = static_cast<int16_t>(v); break;
    case 145: info.hostItem145 = static_cast<int16_t>(v); break;
    case 159: info.hostItem159 = static_cast<int16_t>(v); break;
    case OPTI_MAG1: info.magNumerator = v; break;
    case OPTI_MAG2: info.magDenominator = v; break;
    case OPTI_CRTHEIGHT: info.screenHeight = v; break;
    case OPTI_CALSIZE: info.calSize = v; break;
    case OPTI_VIEWERTYPE: info.viewerType = static_cast<int16_t>(v); break;
    case OPTI_SCOREINDEX:
      ScoreFilePath(info, v);
      return kEffectWantHandle;
    case OPTI_CUTSTART: info.cutStart = v; break;
    case OPTI_CUTEND: info.cutEnd = v; break;
    case OPTI_CUTDONE: return kEffectCutDone;
    default: plugsupport::SetChannelValue<StageChannelFields>(ch, item, v); break;
  }
  return kEffectNone;
}

int32_t AutoStageGetItem(const AUTOSTAGEINFO& info, int32_t item, int32_t index) {
  switch (item) {
    case OPTI_SAMPLERATE: return info.sampleRate;
    case OPTI_TOTALPOINTS: return info.totalPoints;
    case OPTI_RECSTART: return index >= 0 && index < 6 ? info.startClock[index] : 0;
    case OPTI_EPOCHTIME:
    case 183: return info.epochTime;
    case OPTI_EPOCHOFFSET: return info.sampleRate > 0 ? info.epochOffsetSamples / info.sampleRate : 0;
    case OPTI_VIEWSPAN: return static_cast<int32_t>(std::clamp<int64_t>(int64_t{info.trendViewTime} * 60, INT32_MIN, INT32_MAX));
    case OPTI_VIEWSTART: return info.trendViewStart;
  }
  return 0;
}

bool AutoStageSetText(AUTOSTAGEINFO& info, int32_t item, int32_t index, const char* text) {
  if (!text) return false;
  if (item == OPTT_PATIENT) {
    const int32_t slot = PatientTextSlot(index);
    if (slot < 0) return false;
    Copy(info.patientText[slot], kPatientTextSize, text);
    return true;
  }
  if (item == OPTT_CUTFILE) return Copy(info.cutPath, sizeof info.cutPath, text), true;
  if ((item == OPTT_CHLABEL || item == OPTT_CHUNIT) && index >= 0 && index < kChannels) {
    AUTOSTAGECHANNEL& ch = info.channel[index];
    if (item == OPTT_CHLABEL) Copy(ch.Label, sizeof ch.Label, text);
    else Copy(ch.Unit, sizeof ch.Unit, text);
    return true;
  }
  return false;
}

bool TakeRecordingPath(AUTOSTAGEINFO& info, const char* path) {
  if (!path) return false;
  const size_t n = std::strlen(path);
  if (n < 4 || n >= kPathSize) return false;
  // The extension of the file name only: a folder "DATA.X" keeps its name.
  const char* ext = plat::FindExtension(path);
  const size_t cut = ext ? static_cast<size_t>(ext - path) : n;
  if (cut + 4 >= kPathSize) return false;
  std::memcpy(info.recordPath, path, n + 1);
  std::memcpy(info.basePath, path, cut);
  info.basePath[cut] = 0;
  std::memcpy(info.hypPath, path, cut);
  std::memcpy(info.hypPath + cut, ".HYP", 5);
  return true;
}

std::vector<int32_t> FilterRequests(const AUTOSTAGEINFO& info) {
  std::vector<int32_t> r;
  if (info.AutoEMGFilterSw) r.push_back(OPTN_HFFLIMIT);
  if (info.AutoNotchSw)
    for (int32_t c : {OPTN_DNOTCHON, OPTN_DNOTCHON + 1, OPTN_DNOTCHON + 2}) r.push_back(c);
  return r;
}

std::vector<int32_t> OpenRequests(const AUTOSTAGEINFO& info) {
  std::vector<int32_t> r = FilterRequests(info);
  for (int32_t c : {OPTN_WANTVALUE(OPTI_SAMPLERATE), OPTN_WANTVALUE(OPTI_TOTALPOINTS), int32_t(OPTN_TIMESET),
                    OPTN_WANTVALUE(OPTI_MARKCHANNELS), OPTN_WANTVALUE(OPTI_CHANNELS), int32_t(OPTN_WANTCHANNELS),
                    int32_t(OPTN_WANTSETTINGS), int32_t(OPTN_PAGEDATAON)})
    r.push_back(c);
  return r;
}

int32_t EpochCountOf(int32_t totalPoints, int32_t rate, int32_t pageSeconds) {
  if (rate <= 0 || pageSeconds <= 0 || totalPoints < 0) return 0;
  // The epochs that begin inside the recording, as the viewer pages them: a part epoch at the
  // end is one, and a whole night has none after its end.
  return static_cast<int32_t>((int64_t{totalPoints} / rate + pageSeconds - 1) / pageSeconds);
}

bool ChannelWanted(const AUTOSTAGEINFO& info, int32_t channel) {
  for (const AUTOSTAGESLOT& s : info.slot)
    if (s.ChannelIndex == channel) return true;
  if (info.runState == 1 && !info.easyMeasuring)
    for (const AUTOSTAGETREND& t : info.trend)
      if (t.Mode == TREND_BIOSIGNAL && t.ChannelIndex == channel) return true;
  return false;
}

bool KeepPageWave(AUTOSTAGEINFO& info, PageStamps& stamps, int32_t channel, int32_t rate, const int16_t* samples) {
  if (channel < 0 || channel >= kChannels || !samples || !ChannelWanted(info, channel)) return false;
  const int64_t n = int64_t{info.pageTime} * rate;
  if (n <= 0 || n > INT32_MAX / 2) return false;
  AUTOSTAGECHANNEL& ch = info.channel[channel];
  if (ch.PageSamples != n || ch.Page.size() != static_cast<size_t>(n)) {
    ch.Page.clear();
    ch.PageSamples = 0;
    try {
      ch.Page.assign(static_cast<size_t>(n), 0);
    } catch (...) {
      return false;  // this page is lost for this channel; the next one tries again
    }
    ch.PageSamples = static_cast<int32_t>(n);
  }
  std::copy(samples, samples + n, ch.Page.begin());
  stamps.channel[channel] = stamps.page;
  return true;
}

int32_t EndPageFeed(AUTOSTAGEINFO& info, PageStamps& stamps) {
  int32_t emptied = 0;
  for (int32_t i = 0; i < kChannels; ++i) {
    AUTOSTAGECHANNEL& ch = info.channel[i];
    if (ch.Page.empty() || stamps.channel[i] == stamps.page) continue;
    ch.Page.clear();  // the capacity stays for the next page
    ch.PageSamples = 0;
    ++emptied;
  }
  if (++stamps.page == 0) stamps.page = 1;
  return emptied;
}

void FreePageBuffers(AUTOSTAGEINFO& info) {
  for (AUTOSTAGECHANNEL& ch : info.channel) {
    std::vector<int16_t>().swap(ch.Page);
    ch.PageSamples = 0;
  }
}

bool RunStartFromAnswer(AUTOSTAGEINFO& info, int32_t answer) {
  if (answer == kStartCancel) return false;
  if (answer == kStartCurrent) info.runStartPosition = info.position;
  else if (answer == kStartFirst) info.runStartPosition = 0;
  return true;
}

bool ResetSleepPeriod(int32_t onset, int32_t offset, const std::vector<int32_t>& stages, int32_t* newOnset,
                      int32_t* newOffset) {
  *newOnset = onset, *newOffset = offset;
  if (onset < offset - 2) return false;
  const int32_t epochs = static_cast<int32_t>(stages.size());
  *newOnset = 0;
  *newOffset = epochs - 1;
  for (int32_t e = epochs - 1; e >= 0; --e)
    if (stages[size_t(e)] != 0 && stages[size_t(e)] != HYPSTAGE_WAKE) {
      *newOffset = e + 1;
      break;
    }
  return true;
}

StageHelp StageHelpChoice(const char* pdfPath, bool winHelpThere) {
  size_t n = 0;
  while (pdfPath && n < 4 && pdfPath[n]) ++n;
  if (n >= 4) return StageHelp::Pdf;
  return winHelpThere ? StageHelp::WinHelp : StageHelp::Missing;
}

}  // namespace stagewise
