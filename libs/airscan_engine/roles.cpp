#include "libs/airscan_engine/roles.h"

#include <cstring>
#include <iterator>

namespace airscan {

namespace {

constexpr int32_t kMatchOrder[ROLE_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 8, 9, 10};

constexpr uint16_t kRoleType[ROLE_COUNT] = {SIGNAL_RESP, SIGNAL_RESP, SIGNAL_RESP, SIGNAL_EEG, SIGNAL_EEG, SIGNAL_EMG,
                                            SIGNAL_EMG,  SIGNAL_EMG,  SIGNAL_SAO2, SIGNAL_POSITION, SIGNAL_AUDIO,
                                            SIGNAL_ECG};

// Labels are fixed fields of 32 bytes that may lack their terminator.
bool SameLabel(const char* a, const char* b) { return std::strncmp(a, b, kLabelSize) == 0; }

void CopyLabel(char* to, const char* from) {
  std::strncpy(to, from, kLabelSize - 1);
  to[kLabelSize - 1] = 0;
}

bool Usable(int32_t role, const RespAnalyChannel& c) {
  if (c.rate <= 0 || c.rate > kMaxRate) return false;
  return !RoleNeedsCalibration(role) || (c.calEU != 0 && c.calVU != 0);
}

bool LabelHolds(const char* label, const char* const* texts, size_t count) {
  char text[kLabelSize];
  CopyLabel(text, label);
  for (size_t i = 0; i < count; ++i)
    if (std::strstr(text, texts[i])) return true;
  return false;
}

// What a respiration channel's label says it measures: 1 airflow by a thermal sensor ("Flow",
// "Airflow", "Thermistor"), 2 airflow by nasal pressure ("Nasal Pressure", which the viewer
// shows as "Pressure", "NPress", "Cannula", "PTAF"), 0 nothing of airflow (an effort belt, or a
// label that does not say).
int32_t AirflowKind(const char* label) {
  static const char* const kThermal[] = {"FLW", "FLO", "Flow", "flow", "Air", "air", "Therm", "THERM", "therm"};
  static const char* const kNasal[] = {"Nasal", "NASAL", "nasal", "Press", "PRESS", "press",
                                       "Cannula", "CANNULA", "cannula", "PTAF"};
  if (LabelHolds(label, kThermal, std::size(kThermal))) return 1;
  if (LabelHolds(label, kNasal, std::size(kNasal))) return 2;
  return 0;
}

// A channel its recorder typed as a pressure that its label names a nasal cannula's: airflow
// as nasal pressure is (an oesophageal or CPAP pressure is none).
bool NamesNasalPressure(const char* label) {
  static const char* const kNasalOnly[] = {"Nasal", "NASAL", "nasal", "NPress", "NPRESS", "Cannula", "CANNULA", "cannula", "PTAF"};
  return LabelHolds(label, kNasalOnly, std::size(kNasalOnly));
}

}  // namespace

int32_t FilterSlotOf(int32_t role) {
  switch (role) {
    case ROLE_FLOW: return FILT_FLOW;
    case ROLE_CHEST: return FILT_CHEST;
    case ROLE_ABDOMEN: return FILT_ABDOMEN;
    case ROLE_EEG1: return FILT_EEG1;
    case ROLE_EEG2: return FILT_EEG2;
    case ROLE_EMG: return FILT_EMG;
    case ROLE_LEGLEFT: return FILT_LEGLEFT;
    case ROLE_LEGRIGHT: return FILT_LEGRIGHT;
    case ROLE_ECG: return FILT_ECG;
    default: return -1;
  }
}

bool RoleTakesType(int32_t role, uint16_t type) {
  if (role < 0 || role >= ROLE_COUNT) return false;
  if (role == ROLE_FLOW && type == SIGNAL_PRESSURE) return true;
  return type == kRoleType[role];
}

bool RoleNeedsCalibration(int32_t role) { return role != ROLE_POSITION && role != ROLE_SNORE; }

void RespEngineApplyCondition(RespEngineState& s, const EnginePorts& ports) {
  ports.host->Send(HOST_WANTCHANNELCOUNT);
  ports.host->Send(HOST_WANTCHANNELS);
  if (s.channelCount < 0 || s.channelCount > kMaxChannels) s.channelCount = kMaxChannels;
  for (int32_t& c : s.roleChannel) c = -1;
  for (int32_t role : kMatchOrder) {
    for (int32_t ch = 0; ch < s.channelCount; ++ch) {
      const RespAnalyChannel& c = s.channels[size_t(ch)];
      if (!RoleTakesType(role, c.signalType) || !SameLabel(c.label, s.roleLabel[role])) continue;
      if (Usable(role, c)) s.roleChannel[role] = ch;
      break;
    }
  }
  if (const RespAnalyChannel* pos = s.ChannelOf(ROLE_POSITION)) {
    const int32_t rows = pos->levelCount < 8 ? pos->levelCount : 8;
    ports.resp->SetInfo(RESPINFO_POSLEVELCOUNT, 0, pos->levelCount);
    for (int32_t i = 0; i < rows; ++i) {
      ports.resp->SetInfo(RESPINFO_POSLEVELLOW, i, pos->levelCenter[i]);
      ports.resp->SetInfo(RESPINFO_POSLEVELHIGH, i, pos->levelWidth[i]);
      char label[kLabelSize];
      CopyLabel(label, pos->levelLabel[i]);
      ports.resp->SetTextInfo(RESPTEXT_POSLABEL, i, label);
    }
  } else {
    ports.resp->SetInfo(RESPINFO_POSLEVELCOUNT, 0, 0);
  }
  for (int32_t i = 0; i < 5; ++i) {
    char name[kLabelSize];
    CopyLabel(name, s.positionName[i]);
    ports.resp->SetTextInfo(RESPTEXT_POSNAME, i, name);
  }
}

void NoteLevelChannel(RespEngineState& s, int32_t channel) {
  if (channel < 0 || channel >= kMaxChannels || s.channels[size_t(channel)].levelCount == 0) return;
  s.roleChannel[ROLE_POSITION] = channel;
}

bool RespAutoChannelSearch(RespEngineState& s, const EnginePorts& ports) {
  if (!s.cond.autoChSearchSw) return false;
  for (auto& label : s.roleLabel) label[0] = 0;
  // The table is the one the host sent last; the matching asks for it again.
  const int32_t count = s.channelCount < 0 || s.channelCount > kMaxChannels ? kMaxChannels : s.channelCount;
  const char* eeg[32];
  const char* emg[3];
  const char* resp[3];
  int32_t eegs = 0, emgs = 0, resps = 0;
  const char *ecg = nullptr, *sao2 = nullptr, *audio = nullptr, *pos = nullptr;
  const char* airflow[3] = {};  // the first channel of each airflow kind
  for (int32_t ch = 0; ch < count; ++ch) {
    const RespAnalyChannel& c = s.channels[size_t(ch)];
    switch (c.signalType) {
      case SIGNAL_EEG: if (eegs < 32) eeg[eegs++] = c.label; break;
      case SIGNAL_EMG: if (emgs < 3) emg[emgs++] = c.label; break;
      case SIGNAL_RESP:
        if (const int32_t kind = AirflowKind(c.label)) {
          if (!airflow[kind]) airflow[kind] = c.label;
        } else if (resps < 3) {
          resp[resps++] = c.label;
        }
        break;
      case SIGNAL_PRESSURE:
        if (NamesNasalPressure(c.label) && !airflow[2]) airflow[2] = c.label;
        break;
      case SIGNAL_ECG: if (!ecg) ecg = c.label; break;
      case SIGNAL_SAO2: if (!sao2) sao2 = c.label; break;
      case SIGNAL_AUDIO: if (!audio) audio = c.label; break;
      case SIGNAL_POSITION: if (!pos) pos = c.label; break;
      default: break;
    }
  }
  // A channel that its label names an airflow sensor takes the flow role and is never an
  // effort; the other respiration channels take chest and abdomen. Without such a label the
  // channels take the roles in channel order. With both sensors the one flow role takes nasal
  // pressure: hypopnoeas are scored on it, and its drops are the larger.
  if (const char* flow = airflow[2] ? airflow[2] : airflow[1]) {
    CopyLabel(s.roleLabel[ROLE_FLOW], flow);
    CopyLabel(s.roleLabel[ROLE_CHEST], resps >= 1 ? resp[0] : flow);
    CopyLabel(s.roleLabel[ROLE_ABDOMEN], resps >= 2 ? resp[1] : resps == 1 ? resp[0] : flow);
  } else if (resps >= 1) {
    CopyLabel(s.roleLabel[ROLE_FLOW], resp[0]);
    CopyLabel(s.roleLabel[ROLE_CHEST], resp[resps >= 2 ? 1 : 0]);
    CopyLabel(s.roleLabel[ROLE_ABDOMEN], resp[resps >= 3 ? 2 : resps - 1]);
  }
  if (eegs >= 1) {
    CopyLabel(s.roleLabel[ROLE_EEG1], eeg[0]);
    CopyLabel(s.roleLabel[ROLE_EEG2], eeg[eegs >= 2 ? 1 : 0]);
  }
  if (emgs >= 1) CopyLabel(s.roleLabel[ROLE_EMG], emg[0]);
  if (emgs >= 2) {
    CopyLabel(s.roleLabel[ROLE_LEGLEFT], emg[1]);
    CopyLabel(s.roleLabel[ROLE_LEGRIGHT], emg[emgs >= 3 ? 2 : 1]);
  }
  if (ecg) CopyLabel(s.roleLabel[ROLE_ECG], ecg);
  if (sao2) CopyLabel(s.roleLabel[ROLE_SAO2], sao2);
  if (pos) CopyLabel(s.roleLabel[ROLE_POSITION], pos);
  if (audio) CopyLabel(s.roleLabel[ROLE_SNORE], audio);
  RespEngineApplyCondition(s, ports);
  return true;
}

int32_t RespStageRecheck(RespEngineState& s, const EnginePorts& ports, int32_t stage, int32_t epoch) {
  constexpr int32_t kWake = 1, kMovement = 7;
  if (epoch < 0 || s.epochTime <= 0 || int64_t(epoch) * s.epochTime > INT32_MAX - s.epochTime) return 0;
  const int32_t from = epoch * s.epochTime, to = from + s.epochTime;
  const int32_t recordSeconds = int32_t(int64_t(s.epochCount) * s.epochTime > INT32_MAX ? INT32_MAX
                                                                                        : int64_t(s.epochCount) * s.epochTime);
  int32_t edited = 0;
  if (s.cond.aCorrectArousalSw && (stage == kWake || stage == kMovement)) {
    ports.resp->DeleteArousalAreaData(from, to);
    ports.resp->CalculateArousalIndex();
    ports.resp->CheckAutoArousalPattern(0, 0, recordSeconds);
    ports.host->EventsEdited(EDITED_AROUSALS);
    edited |= EDITED_AROUSALS;
  }
  if (s.cond.aCorrectPLMSw && stage == kMovement) {
    ports.resp->DeletePLMsAreaData(from, to);
    ports.resp->CalculatePLMsIndex();
    ports.resp->CalculatePLMsGroup(s.cond.legGroupCount, s.cond.legMinInterval, s.cond.legMaxInterval);
    ports.host->EventsEdited(EDITED_PLMS);
    edited |= EDITED_PLMS;
  }
  return edited;
}

}  // namespace airscan
