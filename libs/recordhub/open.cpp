// Opening a recording of either kind, reading its record information, writing settings and
// patient texts back, and closing it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "baseinfo.h"
#include "binding.h"
#include "hub.h"
#include "paging.h"
#include "patient.h"
#include "platform/file.h"
#include "platform/seams.h"
#include "seams.h"
#include "sidefile.h"
#include "platform/guarded.h"

namespace recordhub {
namespace {

constexpr int32_t kTextBlock = 130;   // patient texts block of a native file
constexpr int32_t kFramesPerBuffer = 30;
constexpr int kShiftKey = 0x10;       // VK_SHIFT
constexpr int32_t kMaxEventTypes = 65535;
constexpr int32_t kEdfSignTurnedType = 4;  // SIGNALTYPE EEG: the one type this system stores negative up

const NativeFileApi& Native() { return *CurrentServices().native; }
const EventListApi& Events() { return *CurrentServices().eventList; }

int ClampChannels(int32_t count) { return std::clamp<int32_t>(count, 0, kChannels); }

void CopyCut(char* field, size_t size, const char* text) { CopyField(field, size, text); }

// Frame counts and lengths come from the file: their product keeps 32 bits without overflowing.
int32_t Product(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(int64_t{a} * b)); }

// ---- native recordings ---------------------------------------------------------------------

void ReadNativePatientTexts(Info& info) {
  for (int k = 0; k < kPatientRows; ++k) {
    const PatientRow& row = kPatientTable[k];
    info.patient[k][0] = 0;
    if (!row.nativeKept) continue;
    char text[kPathSize] = {};
    Native().getTextIDBuffer(info.file, row.item, text);
    text[kPathSize - 1] = 0;
    if (row.item == RHPAT_HEIGHT) {
      DisplayForm(text, 0.1, info.patient[k], sizeof info.patient[k]);
    } else if (row.item == RHPAT_WEIGHT) {
      DisplayForm(text, 0.001, info.patient[k], sizeof info.patient[k]);
    } else {
      CopyCut(info.patient[k], kPatientTextMax + 1, text);
    }
  }
}

// Every channel slot emptied before a recording's channels fill it: no type, no source, hidden,
// no buffer, no labels; `look` also clears its colour and its recorded notch.
void ClearChannelSlots(Info& info, bool look) {
  const int slots = ClampChannels(info.channelSlots);
  for (int k = 0; k < slots; ++k) {
    Channel& ch = info.channels[k];
    ch.signalType = 0;
    ch.source = -1;
    ch.show = 0;
    ch.bufferSamples = 0;
    ch.labelCount = 0;
    ch.signTurned = false;
    if (look) ch.colour = ch.recNotch = 0;
  }
}

int32_t ReadNativeRecord(Info& info, int32_t section) {
  const NativeFileApi& n = Native();
  void* f = info.file;
  ReadNativePatientTexts(info);

  int32_t fileChannels = static_cast<uint16_t>(n.getWaveInfo(f, section, 2));
  info.channelCount = static_cast<uint16_t>(ClampChannels(fileChannels));
  info.frameSeconds = n.getWaveInfo(f, section, 3);
  info.frameCount = n.getWaveInfo(f, section, 4);
  info.baseRate = n.getWaveInfo(f, section, 21);
  info.mainsFrequency = n.getWaveInfo(f, section, 22);
  info.totalSeconds = Product(info.frameSeconds, info.frameCount);
  for (int w = 0; w < 6; ++w) info.startTime[w] = static_cast<uint16_t>(n.getWaveInfo(f, section, 10 + w));
  char text[kPathSize] = {};
  n.getWaveText(f, section, 1, text);
  text[kPathSize - 1] = 0;
  CopyCut(info.recordTitle, sizeof info.recordTitle, text);

  switch (info.tcInitType) {
    case 0: info.showTC = (n.getFrameChInfo(f, section, 1, 0) & 2) ? 0 : 1; break;
    case 1: info.showTC = 0; break;
    case 2: info.showTC = 1; break;
    default: break;
  }

  ClearChannelSlots(info, true);

  info.eventChannelFlag = 0;
  info.eventChannelIndex = -1;
  for (int i = 0; i < fileChannels; ++i) {
    if (n.getFrameChInfo(f, section, 3, i) == 1) {
      info.eventChannelFlag = 1;
      info.eventChannelIndex = i;
      break;
    }
  }
  if (info.mainsFrequency == 0 && info.defaultMains > 0) info.mainsFrequency = info.defaultMains;

  // What every channel takes from its file channel i: the flags, the type (the one already
  // read, or item 3), the rate and the calibration pair.
  auto readHead = [&](Channel& ch, int i, const int32_t* type) {
    ch.source = i;
    ch.fileFlags = n.getFrameChInfo(f, section, 1, i);
    ch.signalType = type ? *type : n.getFrameChInfo(f, section, 3, i);
    ch.rate = n.getFrameChInfo(f, section, 4, i);
    ch.calEU = n.getFrameChInfo(f, section, 6, i);
    ch.calVU = n.getFrameChInfo(f, section, 7, i);
  };

  if (info.eventChannelFlag) {
    Channel& ch = info.channels[0];
    readHead(ch, info.eventChannelIndex, nullptr);
    ch.euOffset = ch.vuOffset = ch.recTC = ch.recLFF = ch.recHFF = 0;
    ch.show = ch.viewValue = 0;
    ch.dispLowCut = ch.dispHighCut = ch.dispNotch = 0;
    ch.sensitivity = 100;
    ch.polarity = 1;
    CopyCut(ch.label, sizeof ch.label, "EVENT");
    ch.unit[0] = 0;
    info.eventChannelRate = ch.rate;
  }

  // Holding Shift takes the off and event channels as signal channels too.
  int32_t threshold = (plat::KeyState(kShiftKey) & 0x8000) ? 0 : 2;
  int k = info.eventChannelFlag;
  for (int i = 0; i < fileChannels && k < kChannels; ++i) {
    int32_t type = n.getFrameChInfo(f, section, 3, i);
    if (type < threshold) continue;
    Channel& ch = info.channels[k];
    readHead(ch, i, &type);
    ch.euOffset = n.getFrameChInfo(f, section, 8, i);
    ch.vuOffset = n.getFrameChInfo(f, section, 9, i);
    // Item 11 is the low cut in 0.001 Hz and item 12 the time constant in ms.
    ch.recLFF = n.getFrameChInfo(f, section, 11, i);
    ch.recTC = n.getFrameChInfo(f, section, 12, i);
    ch.recHFF = n.getFrameChInfo(f, section, 13, i);
    ch.sensitivity = n.getFrameChInfo(f, section, 14, i);
    ch.colour = n.getFrameChInfo(f, section, 25, i);
    int32_t notch = n.getFrameChInfo(f, section, 27, i);
    ch.recNotch = (notch == 0 || notch == 1) ? 0 : notch == 2 ? 1 : notch;
    ch.delay = n.getFrameChInfo(f, section, 28, i);
    int32_t show = n.getFrameChInfo(f, section, 26, i);
    ch.show = static_cast<int16_t>(show != 0 ? show - 1 : (type > 1 ? 1 : 0));
    n.getFrameChText(f, section, 1, i, text);
    text[kPathSize - 1] = 0;
    CopyCut(ch.label, sizeof ch.label, text);
    text[0] = 0;
    n.getFrameChText(f, section, 2, i, text);
    text[kPathSize - 1] = 0;
    CopyCut(ch.unit, sizeof ch.unit, text);
    ch.polarity = 1;
    ch.viewValue = 0;

    int32_t labels = static_cast<uint16_t>(n.readNonLinearInfo(f, section, i + 1));
    ch.labelTableFlag = labels != 0 ? 1 : 0;
    ch.labelCount = static_cast<int16_t>(std::min(labels, kValueLabels));
    for (int e = 0; e < ch.labelCount; ++e) {
      int32_t a = 0, b = 0;
      text[0] = 0;
      n.getNonLinearInfo(f, section, 2, i, e, &a, &b, text);
      text[kPathSize - 1] = 0;
      ch.labelA[e] = a;
      ch.labelB[e] = b;
      CopyCut(ch.labelText[e], sizeof ch.labelText[e], text);
    }

    int t = (type >= 0 && type < kTypes) ? type : -1;
    if (info.autoFilterSet == 1 && !info.userChannelFlag) {
      ch.dispLowCut = t >= 0 ? info.typeDefaults[t].lowCut : 0;
      ch.dispHighCut = t >= 0 ? info.typeDefaults[t].highCut : 0;
    } else if (info.autoFilterSet == 1) {
      ch.dispLowCut = n.getFrameChInfo(f, section, 23, i);
      ch.dispHighCut = n.getFrameChInfo(f, section, 29, i);
    } else if (info.autoFilterSet == 2) {
      ch.dispLowCut = t >= 0 ? info.typeDefaults[t].lowCut : 0;
      ch.dispHighCut = t >= 0 ? info.typeDefaults[t].highCut : 0;
    }
    SetupDisplayFilter(info, k);
    ++k;
  }

  info.signalChannelCount = static_cast<uint16_t>(info.channelCount - info.eventChannelFlag);
  ResetFilterStates(info);

  info.eventTypes.clear();
  info.eventTypes.shrink_to_fit();
  info.eventTypeCount = 0;
  int32_t types = n.readEventInfo(f, section);
  if (types > 0) {
    types = std::min(types, kMaxEventTypes);
    try {
      info.eventTypes.assign(static_cast<size_t>(types), EventType{});
    } catch (...) {
      return 1;
    }
    info.eventTypeCount = types;
    for (int j = 0; j < types; ++j) {
      int32_t code = 0;
      char label[512] = {};  // the file library hands out at most the label bytes a read entry keeps
      n.getEventTableInfo(f, section, j + 1, &code, label);
      label[sizeof label - 1] = 0;
      info.eventTypes[j].code = code;
      CopyCut(info.eventTypes[j].label, sizeof info.eventTypes[j].label, label);
    }
  }
  return 1;
}

// ---- EDF and REC recordings ------------------------------------------------------------------

// A channel is named by its label after the type word ("EEG Fpz-Cz" is "Fpz-Cz"); a label
// whose first word names no type ("Chin EMG", "Nasal Pressure", "Leg L") is its name whole.
void EdfChannelLabel(void* f, int32_t section, int32_t signal, char (&text)[kPathSize]) {
  static const char* const kTypeWords[] = {"EEG", "EOG", "EMG", "ECG", "Resp", "RESP", "SaO2"};
  constexpr int32_t kLabelText = 1, kWholeLabel = 4;
  text[0] = 0;
  CallEdfGetChText(f, section, kWholeLabel, signal, text);
  text[kPathSize - 1] = 0;
  const size_t word = std::strcspn(text, " ,");
  bool typed = false;
  for (const char* w : kTypeWords) typed = typed || (std::strlen(w) == word && std::strncmp(text, w, word) == 0);
  if (!typed && text[0]) return;
  text[0] = 0;
  CallEdfGetChText(f, section, kLabelText, signal, text);
  text[kPathSize - 1] = 0;
}

// The EDF+ patient identification fills the texts the side file leaves empty: what the
// technician typed and saved stays, and a recording never seen before still shows its subject.
void TakeEdfPatient(Info& info) {
  constexpr int32_t kPatientField = 1;  // EXCHANGER's local patient identification
  char text[kPathSize] = {};
  CallEdfGetWaveText(info.file, 0, kPatientField, 0, text);
  text[kPathSize - 1] = 0;
  const EdfPatient p = ParseEdfPatient(text);
  const struct {
    uint16_t item;
    const std::string& text;
  } fields[] = {{RHPAT_ID, p.id}, {RHPAT_SEX, p.sex}, {RHPAT_BIRTH, p.birth}, {RHPAT_NAME1, p.name1}, {RHPAT_NAME2, p.name2}};
  for (const auto& f : fields) {
    const int k = PatientIndex(f.item);
    if (k >= 0 && info.patient[k][0] == 0) CopyCut(info.patient[k], sizeof info.patient[k], f.text.c_str());
  }
}

int32_t ReadEdfRecord(Info& info, int32_t section) {
  void* f = info.file;
  for (auto& text : info.patient) text[0] = 0;
  info.storedHeight[0] = info.storedWeight[0] = 0;

  // EDF allows 384 signals; the records beyond the 128th are not taken.
  int32_t signals = CallEdfGetWaveInfo(f, section, 2, 0);
  info.channelCount = static_cast<uint16_t>(ClampChannels(signals));
  info.frameSeconds = CallEdfGetWaveInfo(f, section, 3, 0);
  info.frameCount = CallEdfGetWaveInfo(f, section, 4, 0);
  info.baseRate = CallEdfGetWaveInfo(f, section, 21, 0);
  int32_t totalSamples = CallEdfGetWaveInfo(f, section, 20, 0);
  info.totalSeconds = info.baseRate > 0 ? totalSamples / info.baseRate : 0;
  info.mainsFrequency = 0;
  for (int w = 0; w < 6; ++w) info.startTime[w] = static_cast<uint16_t>(CallEdfGetWaveInfo(f, section, 10 + w, 0));
  info.recordTitle[0] = 0;

  if (info.tcInitType == 0 || info.tcInitType == 1) info.showTC = 0;
  else if (info.tcInitType == 2) info.showTC = 1;

  ClearChannelSlots(info, false);
  info.eventChannelFlag = 0;
  if (info.mainsFrequency == 0 && info.defaultMains > 0) info.mainsFrequency = info.defaultMains;

  char text[kPathSize];
  for (int i = 0; i < info.channelCount; ++i) {
    Channel& ch = info.channels[i];
    ch.fileFlags = 0;
    ch.source = i;
    ch.signalType = CallEdfGetChInfo(f, section, 3, i);
    ch.rate = CallEdfGetChInfo(f, section, 4, i);
    ch.calEU = CallEdfGetChInfo(f, section, 6, i);
    if (ch.calEU == 0) ch.calEU = 500;
    ch.calVU = CallEdfGetChInfo(f, section, 7, i);
    if (ch.calVU == 0) ch.calVU = 256;
    ch.euOffset = CallEdfGetChInfo(f, section, 8, i);
    ch.vuOffset = CallEdfGetChInfo(f, section, 9, i);
    // EDF stores every signal with its physiological sign; EEG is handed out as this system's
    // own recordings hold it, negative up: the samples turned over (ReadEdfPage) and the
    // offsets with them, so that a value still maps to the same physical value, turned. The
    // type is the one the file gives (before the side file), so that the sign follows the
    // source, whatever the channel is later shown as.
    ch.signTurned = ch.signalType == kEdfSignTurnedType;
    if (ch.signTurned) {
      ch.euOffset = static_cast<int32_t>(0u - static_cast<uint32_t>(ch.euOffset));
      ch.vuOffset = static_cast<int32_t>(0u - static_cast<uint32_t>(ch.vuOffset));
    }
    ch.recTC = CallEdfGetChInfo(f, section, 11, i);
    ch.recLFF = CallEdfGetChInfo(f, section, 12, i);
    ch.recHFF = CallEdfGetChInfo(f, section, 13, i);
    ch.sensitivity = CallEdfGetChInfo(f, section, 14, i);
    ch.show = ch.signalType > 1 ? 1 : 0;
    EdfChannelLabel(f, section, i, text);
    CopyCut(ch.label, sizeof ch.label, text);
    text[0] = 0;
    CallEdfGetChText(f, section, 2, i, text);
    text[kPathSize - 1] = 0;
    CopyCut(ch.unit, sizeof ch.unit, text);
    ch.viewValue = 0;
    ch.polarity = 1;
    ch.labelCount = 0;
    ch.labelTableFlag = 0;
    int t = (ch.signalType >= 0 && ch.signalType < kTypes) ? ch.signalType : -1;
    ch.dispLowCut = t >= 0 ? info.typeDefaults[t].lowCut : 0;
    ch.dispHighCut = t >= 0 ? info.typeDefaults[t].highCut : 0;
    SetupDisplayFilter(info, i);
  }
  info.signalChannelCount = info.channelCount;

  // The position signal's value labels; a signal number outside the records is ignored.
  int32_t p = static_cast<uint16_t>(CallEdfGetWaveInfo(f, section, 31, 0));
  if (p != 0 && p <= info.channelCount) {
    Channel& ch = info.channels[p - 1];
    int32_t labels = CallEdfGetWaveInfo(f, section, 30, 0);
    labels = std::clamp<int32_t>(labels, 0, kValueLabels);
    ch.labelTableFlag = labels != 0 ? 1 : 0;
    ch.labelCount = static_cast<int16_t>(labels);
    for (int j = 0; j < labels; ++j) {
      ch.labelA[j] = CallEdfGetWaveInfo(f, section, 32, j);
      ch.labelB[j] = CallEdfGetWaveInfo(f, section, 33, j);
      text[0] = 0;
      CallEdfGetWaveText(f, section, 10, j, text);
      text[kPathSize - 1] = 0;
      CopyCut(ch.labelText[j], sizeof ch.labelText[j], text);
    }
  }

  info.eventTypes.clear();
  info.eventTypes.shrink_to_fit();
  info.eventTypeCount = 0;

  ReadPatientSection(info);
  TakeEdfPatient(info);
  ReadMontageSection(info);
  ResetFilterStates(info);
  NoteSideFileAsShown(info);
  info.sideShown = false;
  return 1;
}

void ResetTableView(Info& info) {
  TableView& v = info.channelTable;
  v.firstRow = v.column = v.selStart = v.selEnd = 0;
}

int32_t OpenNative(Info& info, HRECORDHUB h, const char* path) {
  const NativeFileApi& n = Native();
  info.file = n.openBioFile(path, 3, kFramesPerBuffer);
  if (info.file) {
    info.openMode = kReadWrite;
  } else {
    info.file = n.openBioFile(path, 1, kFramesPerBuffer);
    if (!info.file) return 0;
    info.openMode = kReadOnly;
  }
  info.readerKind = kNativeReader;
  if (n.getInfo(info.file, 1) != 1) return 0;

  CopyField(info.recordingPath, sizeof info.recordingPath, path);
  info.fileVersion = static_cast<uint16_t>(n.getInfo(info.file, 2));
  info.fileSubVersion = static_cast<uint16_t>(n.getInfo(info.file, 3));
  info.sectionCount = static_cast<uint16_t>(n.getInfo(info.file, 6));

  bool complete = false;
  int32_t best = 0;
  int32_t chosen = 0;
  for (int32_t s = 0; s < info.sectionCount; ++s) {
    if (n.readRecordInfo(info.file, s)) {
      n.readTextInfo(info.file, s, kTextBlock);
      if (n.readChannelInfo(info.file, s) && n.readFrameInfo(info.file, s)) {
        complete = true;
        if (n.readUserChannelInfo(info.file, s)) info.userChannelFlag = 1;
      }
      n.readScoreInfo(info.file, s, 1);
    }
    if (complete) {
      int32_t frames = n.getWaveInfo(info.file, s, 4);
      if (frames > best) {
        best = frames;
        chosen = s;
      }
    }
  }
  info.openSection = static_cast<uint16_t>(chosen);
  info.position = 0;
  ResetTableView(info);
  if (!complete) return 0;

  char refPath[kPathSize];
  if (SiblingPath(info.recordingPath, "REF", refPath, sizeof refPath) && info.eventList) {
    if (Events().loadFile(info.eventList, refPath) >= 0)
      info.eventFileState = static_cast<uint16_t>(Events().getInfo(info.eventList, kEventListFileState, 0));
  }

  int32_t result = RECORDHUBReadRecordInformation(h, info.openSection);
  RECORDHUBCreateWaveBuffer(h, info.openSection, 1);
  return result;
}

// What tells one recorder's files from another's: the signals' labels, units and rates and
// the record duration.
constexpr size_t kRememberedLayouts = 16;
std::string EdfHeaderLayout(void* f) {
  std::string layout = std::to_string(CallEdfGetWaveInfo(f, 0, 3, 0));
  const int32_t signals = std::clamp<int32_t>(CallEdfGetWaveInfo(f, 0, 2, 0), 0, 384);
  char text[kPathSize];
  for (int32_t i = 0; i < signals; ++i) {
    for (int32_t item : {4, 2}) {
      text[0] = 0;
      CallEdfGetChText(f, 0, item, i, text);
      text[kPathSize - 1] = 0;
      (layout += '|') += text;
    }
    (layout += '|') += std::to_string(CallEdfGetChInfo(f, 0, 4, i));
  }
  return layout;
}

int32_t OpenEdf(Info& info, HRECORDHUB h, const char* path) {
  info.readerKind = kEdfReader;
  // The file itself is only read; the recording is read-only when it could not be written
  // (a read-only file, an archive medium), as a native one would open, so that the viewer
  // shows its real state and nothing is written beside it.
#ifdef _WIN32
  const bool marked = (plat::FileAttributes(path) & 0x1) != 0;  // FILE_ATTRIBUTE_READONLY
#else
  const bool marked = (plat::FileAttributes(path) & 0222) == 0;  // no write permission for anyone
#endif
  bool writable = false;
  if (!marked) {
    plat::File probe;
    writable = probe.Open(path, plat::OpenMode::ReadWrite);
  }
  info.file = CallEdfOpenFile(path, 1, kFramesPerBuffer);
  if (!info.file) return 0;
  CopyField(info.recordingPath, sizeof info.recordingPath, path);
  info.openMode = writable ? kReadWrite : kReadOnly;
  info.sectionCount = 1;
  info.openSection = 0;
  info.fileVersion = static_cast<uint16_t>(CallEdfGetInfo(info.file, 2));
  info.fileSubVersion = 0;
  info.creatorCode = static_cast<uint16_t>(CallEdfGetInfo(info.file, 7));
  if (info.creatorCode == 0) {
    // The question comes with the answer given last for a file of the same header layout: a
    // recorder's nights all look alike.
    const std::string layout = EdfHeaderLayout(info.file);
    auto known = std::find_if(info.creatorByLayout.begin(), info.creatorByLayout.end(),
                              [&](const auto& e) { return e.first == layout; });
    const uint16_t last = known != info.creatorByLayout.end() ? known->second : 0;
    info.creatorCode = CurrentServices().askCreator(last);
    if (known != info.creatorByLayout.end()) info.creatorByLayout.erase(known);
    if (info.creatorByLayout.size() >= kRememberedLayouts) info.creatorByLayout.erase(info.creatorByLayout.begin());
    info.creatorByLayout.emplace_back(layout, info.creatorCode);
  }
  info.position = 0;
  ResetTableView(info);
  info.sidePath[0] = 0;
  SiblingPath(info.recordingPath, "INF", info.sidePath, sizeof info.sidePath);

  int32_t result = RECORDHUBReadRecordInformation(h, 0);
  if (result != 0) RECORDHUBCreateWaveBuffer(h, 0, 1);
  return result;
}

}  // namespace

namespace {

// keepSettings writes an EDF recording's side file first: a recording that failed to open
// has nothing of the viewer's to keep, and must not overwrite what the file holds.
int32_t Shut(Info& info, bool keepSettings) {
  if (info.openMode == kClosed) return 0;
  if (info.readerKind == kNativeReader) {
    info.file = Native().closeBioFile(info.file);
  } else if (info.readerKind == kEdfReader) {
    // Nothing changed since the recording was shown: nothing to keep, and a recording in a
    // read-only or archive folder gains no file; nor does a read-only recording.
    if (keepSettings && info.openMode == kReadWrite && SideFileChanged(info)) SaveSideFile(info, kMontageSections | kPatientSections);
    info.file = CallEdfCloseFile(info.file);
  }
  info.file = nullptr;
  info.openMode = kClosed;
  info.eventFileState = 0;
  info.fileVersion = 0;
  info.sectionCount = 0;
  info.position = 0;
  info.frameCount = 0;
  int slots = ClampChannels(info.channelSlots);
  for (int k = 0; k < slots; ++k) {
    Channel& ch = info.channels[k];
    ch.show = 0;
    ch.signalType = 0;
    ch.rate = ch.calEU = ch.calVU = ch.euOffset = ch.vuOffset = ch.sensitivity = 0;
    ch.recTC = ch.recLFF = ch.recHFF = 0;
    ch.labelTableFlag = ch.labelCount = 0;
    ch.dispLowCut = ch.dispHighCut = ch.dispNotch = 0;
    ch.polarity = 1;
    ch.viewValue = 0;
    FreeChannelBuffers(ch);
  }
  if (info.eventList) Events().clear(info.eventList);
  info.sidePath[0] = 0;
  return 1;
}

// A failed open gives back the file, its section records and the buffers at once, so that
// nothing stays held when the caller deletes the instance instead of closing it. The version,
// sub-version and section count it read stay readable: they tell the caller what the file is.
void ReleaseFailedOpen(Info& info) {
  uint16_t version = info.fileVersion, subVersion = info.fileSubVersion, sections = info.sectionCount;
  Shut(info, false);
  info.fileVersion = version;
  info.fileSubVersion = subVersion;
  info.sectionCount = sections;
}

}  // namespace

int32_t CloseRecording(Info& info) { return Shut(info, true); }

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBOpenPSGFile(HRECORDHUB h, const char* path) {
  Info* info = Lookup(h);
  if (!info || !path) return 0;
  try {
    // A recording still open is closed first, so that its file and buffers are never lost.
    CloseRecording(*info);
    if (info->eventList) Events().clear(info->eventList);
    info->openMode = kClosed;
    info->readerKind = kNoReader;
    info->fileVersion = 0;
    info->eventFileState = 0;
    info->userChannelFlag = 0;
    int32_t kind = CheckEDFFileType(path);
    int32_t result = 0;
    if (kind == 0) result = OpenNative(*info, h, path);
    else if (kind == 1 && CallEdfGetVersion() != 0) result = OpenEdf(*info, h, path);
    if (result == 0) ReleaseFailedOpen(*info);
    return result;
  } catch (...) {
    ReleaseFailedOpen(*info);
    return 0;
  }
}

int32_t WINAPI RECORDHUBClosePSGFile(HRECORDHUB h) {
  Info* info = Lookup(h);
  if (!info) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    return CloseRecording(*info);
  });
}

void* WINAPI RECORDHUBGetFileHandle(HRECORDHUB h) {
  Info* info = Lookup(h);
  if (!info || info->openMode == kClosed) return nullptr;
  return info->file;
}

int32_t WINAPI RECORDHUBReadRecordInformation(HRECORDHUB h, int32_t section) {
  Info* info = Lookup(h);
  if (!info || info->openMode == kClosed || section < 0 || section >= info->sectionCount) return 0;
  return plat::Guarded<int32_t>(0, [&]() -> int32_t {
    info->eventChannelIndex = -1;
    if (info->readerKind == kNativeReader) return ReadNativeRecord(*info, section);
    if (info->readerKind == kEdfReader) return ReadEdfRecord(*info, section);
    return 0;
  });
}

int32_t WINAPI RECORDHUBUpdateTotalFrame(HRECORDHUB h, int32_t section) {
  Info* info = Lookup(h);
  if (!info || info->readerKind != kNativeReader || info->openMode != kReadWrite || section < 0 ||
      section >= info->sectionCount)
    return 0;
  int32_t frames = Native().readUpdateTotalFrame(info->file, section);
  if (frames < 0) return 0;  // a failed rescan keeps the frame count it had
  info->frameCount = frames;
  info->totalSeconds = Product(frames, info->frameSeconds);
  return 1;
}

int16_t WINAPI RECORDHUBUpdateRecordInformation(HRECORDHUB h, int32_t section) {
  Info* info = Lookup(h);
  if (!info || info->openMode != kReadWrite || section < 0 || section >= info->sectionCount) return 0;
  if (info->readerKind == kNativeReader) {
    const NativeFileApi& n = Native();
    int count = ClampChannels(info->channelCount);
    for (int k = 0; k < count; ++k) {
      const Channel& ch = info->channels[k];
      if (ch.source == -1) continue;
      n.setFrameChInfo(info->file, section, 3, ch.source, ch.signalType);
      n.setFrameChInfo(info->file, section, 6, ch.source, ch.calEU);
      n.setFrameChInfo(info->file, section, 7, ch.source, ch.calVU);
      n.setFrameChInfo(info->file, section, 8, ch.source, ch.euOffset);
      n.setFrameChInfo(info->file, section, 9, ch.source, ch.vuOffset);
      n.setFrameChInfo(info->file, section, 14, ch.source, ch.sensitivity);
      n.setFrameChText(info->file, section, 1, ch.source, ch.label);
      n.setFrameChText(info->file, section, 2, ch.source, ch.unit);
    }
    return static_cast<int16_t>(n.updateFrameChInfo(info->file, section));
  }
  if (info->readerKind == kEdfReader) return SaveSideFile(*info, kMontageSections) ? 1 : 0;
  return 0;
}

int32_t WINAPI RECORDHUBUpdatePatientInfo(HRECORDHUB h, int32_t section) {
  Info* info = Lookup(h);
  if (!info || info->openMode != kReadWrite) return 0;
  if (info->readerKind == kNativeReader) {
    if (section < 0 || section >= info->sectionCount) return 0;
    const NativeFileApi& n = Native();
    bool ok = true;
    for (int k = 0; k < kPatientRows; ++k) {
      const PatientRow& row = kPatientTable[k];
      if (!row.nativeKept || row.item > 305) continue;
      const char* text = info->patient[k];
      n.setTextIDBuffer(info->file, row.item, text);
      // The file keeps each text in the room it was written with: a longer one is refused
      // there, and that must not pass for a saved text.
      char back[kPathSize] = {};
      bool present = n.getTextIDBuffer(info->file, row.item, back) != 0;
      back[kPathSize - 1] = 0;
      if (!present) continue;
      if (std::strcmp(back, text) != 0) ok = false;
      if (n.updateTextInfo(info->file, section, kTextBlock, row.item, text) < 0) ok = false;
    }
    return ok ? 1 : 0;
  }
  if (info->readerKind == kEdfReader) return SaveSideFile(*info, kPatientSections) ? 1 : 0;
  return 0;
}

}  // extern "C"
