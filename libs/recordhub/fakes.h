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
};

extern NativeFile g_native;
const NativeFileApi* NativeApi();

struct EdfSignal {
  int32_t type = 4, rate = 200, physSpan = 0, digSpan = 0, physOffset = 0, digCentre = 0, sensitivity = 0;
  std::string label = "EEG", unit = "uV";
};

struct EdfFile {
  bool opens = true;
  int32_t version = 0, creator = 10;
  int32_t duration = 1, records = 0, totalSamples = 0, rate = 200;
  int32_t start[6] = {2026, 1, 2, 22, 30, 0};
  int32_t positionSignal = 0;  // signal + 1
  int32_t positionLabels = 0;
  std::vector<EdfSignal> signals;
  int openCount = 0, closeCount = 0;
};

extern EdfFile g_edf;
// A loader whose "EXCHANGER.dll" resolves every reader entry but the one named missing.
const LibraryLoader* ExchangerLoader();
extern std::string g_missingEntry;
extern bool g_libraryPresent;
extern int g_libraryLoads, g_libraryFrees;

struct EventList {
  bool exists = false;
  int32_t loadResult = -1;
  int32_t fileState = 2;
  std::string loadedPath;
  int clears = 0, creates = 0, deletes = 0;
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

void Install();  // resets every model and installs the fakes
void Uninstall();

}  // namespace recordhub::fake
