// Fake libraries under the recording control core: a native recording file, an EDF reader
// library and an event list, each an in-memory model that a test fills.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "seams.h"

namespace recordhub::fake {

struct NativeChannel {
  std::map<int, int32_t> items;  // FRAMECHINFO item -> value
  std::string label, unit;
  std::vector<int32_t> labelsA, labelsB;
  std::vector<std::string> labelTexts;
  std::vector<int16_t> samples;  // the whole signal at its rate (item 4)
};

struct NativeSection {
  bool recordInfo = true, channelInfo = true, frameInfo = true, userChannels = false;
  std::map<int, int32_t> wave;  // WAVEINFO item -> value
  std::string title;
  std::vector<NativeChannel> channels;
  std::vector<std::pair<int32_t, std::string>> eventTypes;
};

struct NativeFile {
  bool writable = true;  // opens with mode 3
  bool readable = true;  // opens with mode 1
  int32_t accepted = 1;
  int32_t version = 200, subVersion = 0;
  std::vector<NativeSection> sections;
  std::map<int32_t, std::string> texts;  // own text buffer: id -> text
  std::map<int32_t, size_t> textRoom;    // id -> longest text the entry takes
  // Observations
  int opens = 0, closes = 0, openHandles = 0;
  std::vector<int32_t> openModes;
  std::map<int32_t, std::string> updatedTexts;
  std::vector<std::string> setCalls;
  // Frame reading: the window, the last read's start, and every read as (start, span; span -1
  // for a read of the whole window).
  int32_t window = 0, readPosition = 0;
  std::vector<std::pair<int32_t, int32_t>> reads;
  struct EventWrite {
    int32_t section, code, channel, frame, sample;
  };
  std::vector<EventWrite> eventWrites;
  std::vector<std::string> tableWrites;
  int eventTableUpdates = 0;
};

extern NativeFile g_native;
const NativeFileApi* NativeApi();

struct EdfSignal {
  int32_t type = 4, rate = 200, physSpan = 0, digSpan = 0, physOffset = 0, digCentre = 0, sensitivity = 0;
  std::string label = "EEG", unit = "uV";
  std::vector<int16_t> samples;
  std::string wholeLabel;  // the label with its first word; empty: the label
};

struct EdfFile {
  bool opens = true;
  int32_t version = 0, creator = 10;
  int32_t duration = 1, records = 0, totalSamples = 0, rate = 200;
  int32_t start[6] = {2026, 1, 2, 22, 30, 0};
  int32_t positionSignal = 0;  // signal + 1
  int32_t positionLabels = 0;
  std::string patient;  // the local patient identification
  std::vector<EdfSignal> signals;
  int openCount = 0, closeCount = 0;
  int32_t window = 0, readPosition = 0;
  std::vector<int32_t> reads;
};

extern EdfFile g_edf;
// A loader whose "EXCHANGER.dll" resolves every reader entry but the one named missing.
const LibraryLoader* ExchangerLoader();
extern std::string g_missingEntry;
extern bool g_libraryPresent;
extern int g_libraryLoads, g_libraryFrees;

struct EventItem {
  int16_t type, code;
  int32_t time;
  std::string text;
};

struct EventList {
  bool exists = false;
  int32_t loadResult = -1;
  int32_t fileState = 2;
  std::string loadedPath;
  int clears = 0, creates = 0, deletes = 0;
  bool outOfMemory = false;  // the next creates run out of memory (std::bad_alloc)
  size_t capacity = 16384;
  std::vector<EventItem> items;
  std::map<std::pair<int, int>, int32_t> info;  // (item, index) -> value
  std::string path;
  std::vector<std::string> saves;  // the path of every save
};
extern EventList g_events;
const EventListApi* EventApi();

// Services with the fakes, a poster that records and a creator asker that counts.
struct Posted {
  HWND window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};
extern std::vector<Posted> g_posted;
extern int g_creatorAsks;
extern uint16_t g_creatorAnswer;
extern uint16_t g_creatorOffered;  // the choice the last question came with

// Scripted dialogs: the selection's answer, the confirmation's, and what a rebuild showed.
struct Dialogs {
  int32_t selectResult = 2;
  uint16_t selectCode = 0;
  std::string selectLabel;
  std::vector<bool> selectKinds;  // true for the change dialog
  int32_t confirmResult = 2;
  std::vector<int32_t> confirmIds;
  int32_t rebuildButton = 1;  // the button that ends a rebuild once its ticks are done
  int32_t cancelAfterTicks = -1;
  std::vector<std::string> progress;
};
extern Dialogs g_dialogs;

void Install();  // resets every model and installs the fakes
void Uninstall();

}  // namespace recordhub::fake
