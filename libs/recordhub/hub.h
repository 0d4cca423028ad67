// The recording control instance: RECORDHUBINFO, its channel records and the live-handle table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recordhub.h"

namespace recordhub {

constexpr int kChannels = RECORDHUB_CHANNELS;
constexpr int kTypes = RECORDHUB_TYPES;
constexpr int kBpfPresets = RECORDHUB_BPF_PRESETS;
constexpr int kPatientTexts = 24;
constexpr int kValueLabels = 8;
constexpr int kPathSize = RECORDHUB_PATH_SIZE;
constexpr int kPatientTextMax = 255;

enum OpenMode : uint16_t { kClosed = 0, kReadWrite = 1, kReadOnly = 2 };
enum ReaderKind : uint16_t { kNoReader = 0, kNativeReader = 1, kEdfReader = 2 };

struct TypeDefault {
  int32_t lowCut;   // 0.001 Hz
  int32_t highCut;  // 0.001 Hz
  int32_t notch;
  int32_t bpFreq;
  int32_t bpfWidth;
  char label[32];
};

struct BpfPreset {
  char name[32];
  int32_t bpFreq;
  int32_t bpfWidth;
};

// One calibration-table row per channel record; its accessors come with the channel items.
struct CalRow {
  int32_t signalType, rate, sensitivity, calEU, calVU, offsetCal, offsetAD, delay;
  int16_t calMode, extra;
  char label[32];
  char unit[20];
};

struct EventType {
  int32_t code;  // compared on its low 16 bits
  char label[128];
};

// A channel's display filters: first-order high-pass, second-order low-pass and notch, with
// the states that carry from one page to the next.
struct DisplayFilter {
  int32_t highPassOn;
  double highPassCut, a, g, s;
  int32_t lowPassOn;
  double lowPassCut, a1, a2, b0, b1, b2, l1, l2;
  int32_t notchOn;
  double notchFrequency, c1, c2, k0, k1, k2, m1, m2;
};

// A table window's view: scroll position, selection and the row measures.
struct TableView {
  int16_t drag;
  int32_t rowHeight;  // 0 until the window has measured its font
  int32_t perPage;
  int32_t firstRow;
  int32_t column;
  int32_t selStart, selEnd;  // 1-based rows, 0 none
  int32_t anchor;
  // The in-place EDIT of the calibration and event tables and its own window procedure.
  HWND editor;
  void* editorProc;
};

struct Channel {
  int32_t recordSize;
  int32_t fileFlags;  // FRAMECHINFO item 1 of the source channel (native), 0 (EDF)
  int16_t calMode;
  int16_t calExtra;
  int32_t source;  // channel number in the file, -1 = record not in use
  int32_t signalType;
  int32_t rate;
  int32_t calEU;
  int32_t calVU;
  int32_t euOffset;
  int32_t vuOffset;
  int32_t sensitivity;
  int32_t recTC;   // time constant, ms
  int32_t recLFF;  // low cut, 0.001 Hz
  int32_t recHFF;  // high cut, Hz
  int32_t recNotch;
  int32_t colour;
  int32_t delay;  // read delay, ms
  int16_t show;
  int16_t viewValue;
  int32_t polarity;
  // True for an EDF channel typed EEG: EDF keeps the physiological sign, this system's own
  // recordings keep EEG negative up (a negative potential is a positive value), so the reader's
  // samples are handed out with their sign turned, and the offsets turned with them.
  bool signTurned;
  int16_t markCount;
  std::vector<int16_t> rawBuffer;
  std::vector<int16_t> filteredBuffer;
  std::vector<uint8_t> markBuffer;
  int32_t bufferSamples;
  int32_t markCapacity;  // marks the wave-mark buffer holds (MaxMarkN + 16 when it was made)
  int32_t readRate;      // samples per second the reader writes for the source, as the buffers were made
  DisplayFilter filter;
  int16_t labelTableFlag;
  int16_t labelCount;
  int32_t labelA[kValueLabels];
  int32_t labelB[kValueLabels];
  char labelText[kValueLabels][32];
  int32_t dispLowCut;   // 0.001 Hz
  int32_t dispHighCut;  // 0.001 Hz
  int32_t dispNotch;
  int16_t spare30, spare31;
  char label[32];
  char unit[16];
};

struct Info {
  uint32_t sizeWord;
  HWND notifyWindow;
  uint32_t notifyMessage;
  uint16_t language;
  uint16_t openSection;
  uint16_t channelSlots;
  uint16_t channelCount;
  uint16_t signalChannelCount;
  uint16_t eventChannelFlag;
  uint16_t maxMarks;
  uint16_t autoFilterSet;
  uint16_t digitalFilter;
  uint16_t tcInitType;
  uint16_t showTC;
  uint16_t colorSwitch;
  uint16_t polaritySwitch;
  uint16_t unitSwitch;
  uint16_t userChannelFlag;
  uint16_t delayEnable;
  uint16_t startTime[8];
  void* file;  // HBIOFILE or HRECORDFILE
  uint16_t openMode;
  uint16_t fileVersion;
  uint16_t readerKind;
  uint16_t fileSubVersion;
  uint16_t creatorCode;
  uint16_t sectionCount;
  uint16_t readSection;
  int32_t frameSeconds;
  int32_t frameCount;
  int32_t totalSeconds;
  int32_t baseRate;
  int32_t mainsFrequency;
  int32_t defaultMains;
  int32_t eventChannelIndex;
  int32_t eventChannelRate;
  float notchQ;
  int32_t eventTypeCount;
  char recordTitle[32];
  void* eventList;  // HMARKLEDGER, owned
  std::vector<EventType> eventTypes;
  uint16_t eventFileState;
  int32_t epochOffset;
  int32_t epochSeconds;
  int32_t pageSeconds;
  int32_t preloadSeconds;
  int32_t position;
  TypeDefault typeDefaults[kTypes];
  uint16_t useBpf;
  BpfPreset bpf[kBpfPresets];
  char recordingPath[kPathSize];
  char sidePath[kPathSize];
  // The side file's settings and texts as the recording was first shown (SideFileText), and
  // whether a page has been read since the opening (other than with the wave buffers).
  std::string sideAsShown;
  bool sideShown = false;
  // The creator chosen last for an EDF file of each header layout (EdfHeaderLayout), oldest first.
  std::vector<std::pair<std::string, uint16_t>> creatorByLayout;
  char baseFile[kPathSize];
  char hospital[128];
  char department[128];
  char patient[kPatientTexts][kPathSize];
  // EDF height and weight exactly as the side file stores them, so that a close writes back
  // what was read instead of the display form; a text the viewer sets replaces them.
  char storedHeight[kPathSize];
  char storedWeight[kPathSize];
  // The page reader's state: the window the reader was sized for, one channel's share of an
  // EDF read window, and the second at which the display filter states end (-1: not at a page end).
  int32_t readWindow;
  std::vector<int16_t> edfScratch;
  int64_t filterStateEnd;
  // Table windows' view state.
  CalRow calRows[kChannels];
  Channel channels[kChannels];
  TableView channelTable;
  TableView calTable;  // its column is RHINFO_CALTABLE_COLUMN
  TableView eventTable;
};

// The live instance behind a handle, nullptr for NULL or a handle this library did not make.
Info* Lookup(HRECORDHUB h);
void Unregister(Info* info);

void ResetChannelRecord(Channel& ch);  // the create-time defaults

// The RHINFO_ table (items.cpp).
bool SetInfoItem(Info& info, uint16_t item, uint16_t index, int32_t value);
int32_t GetInfoItem(Info& info, uint16_t item, uint16_t index);
size_t InfoItemCodes(uint16_t* out, size_t cap);

int32_t CloseRecording(Info& info);  // open.cpp; 0 when nothing was open

}  // namespace recordhub
