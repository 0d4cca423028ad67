// The narrow seams between the recording control core and the libraries under it. Each one is
// a table of plain function pointers: the product fills it with the real library, a test with
// fakes. Nothing else in the core calls SIGSTORE, EXCHANGER, MARKLEDGER or the window system.
#pragma once
#include <cstdint>

#include "platform/library.h"
#include "sysabi.h"

namespace recordhub {

// SIGSTORE, linked by ordinal (nativefile.cpp fills it from sigstore.h).
struct NativeFileApi {
  void* (*openBioFile)(const char* path, int32_t mode, int32_t frames);
  void* (*closeBioFile)(void* file);
  int32_t (*getInfo)(void* file, int32_t item);
  int32_t (*getTextIDBuffer)(void* file, int32_t textId, char* out);          // own buffer
  int32_t (*setTextIDBuffer)(void* file, int32_t textId, const char* text);   // own buffer
  int32_t (*readTextInfo)(void* file, int32_t section, int32_t blockId);      // into own buffer
  int32_t (*updateTextInfo)(void* file, int32_t section, int32_t blockId, int32_t textId, const char* text);
  int32_t (*readRecordInfo)(void* file, int32_t section);
  int32_t (*readChannelInfo)(void* file, int32_t section);
  int32_t (*readFrameInfo)(void* file, int32_t section);
  int32_t (*readUserChannelInfo)(void* file, int32_t section);
  int32_t (*readScoreInfo)(void* file, int32_t section, int32_t subId);
  int32_t (*getWaveInfo)(void* file, int32_t section, int32_t item);
  int32_t (*getWaveText)(void* file, int32_t section, int32_t item, char* out);
  int32_t (*getFrameChInfo)(void* file, int32_t section, int32_t item, int32_t channel);
  int32_t (*getFrameChText)(void* file, int32_t section, int32_t item, int32_t channel, char* out);
  int32_t (*setFrameChInfo)(void* file, int32_t section, int32_t item, int32_t channel, int32_t value);
  int32_t (*setFrameChText)(void* file, int32_t section, int32_t item, int32_t channel, const char* text);
  int32_t (*updateFrameChInfo)(void* file, int32_t section);
  int32_t (*readNonLinearInfo)(void* file, int32_t section, int32_t subId);
  int32_t (*getNonLinearInfo)(void* file, int32_t section, int32_t item, int32_t channel, int32_t entry,
                              int32_t* a, int32_t* b, char* text);
  int32_t (*readUpdateTotalFrame)(void* file, int32_t section);
  int32_t (*readEventInfo)(void* file, int32_t section);
  int32_t (*getEventTableInfo)(void* file, int32_t section, int32_t entry, int32_t* code, char* label);
  // Frame data: the read window, filling it, and copying one channel's samples out of it.
  int32_t (*createReadFrameBuf)(void* file, int32_t section, int32_t seconds);
  int32_t (*readFrameWave)(void* file, int32_t section, int32_t seconds);
  int32_t (*getFrameWave)(void* file, int32_t section, int32_t channel, int16_t* out);
  int32_t (*readFrameWaveEx)(void* file, int32_t section, int32_t seconds, int32_t span);
  int32_t (*getFrameWaveEx)(void* file, int32_t section, int32_t channel, int16_t* out, int32_t offset,
                            int32_t seconds);
  int32_t (*changeEventData)(void* file, int32_t section, int32_t code, int32_t channel, int32_t frame,
                             int32_t sample);
  int32_t (*setEventTableInfo)(void* file, int32_t section, int32_t entry, int32_t code, const char* label);
  int32_t (*updateEventInfo)(void* file, int32_t section);
};

// MARKLEDGER's event list (eventlist_markledger.cpp fills it from markledger.h).
struct EventListApi {
  void* (*create)(int32_t capacity);
  void* (*destroy)(void* list);
  int32_t (*clear)(void* list);
  int32_t (*loadFile)(void* list, const char* path);  // item count, below 0 on failure
  int32_t (*getInfo)(void* list, int16_t item, uint16_t index);
  int32_t (*setInfo)(void* list, int16_t item, uint16_t index, int32_t value);
  int32_t (*setTextInfo)(void* list, int16_t item, const char* text);
  int32_t (*count)(void* list);
  // (list, type, code, time, text): add appends (new count), insert keeps time order (index); -1.
  int32_t (*add)(void* list, int16_t type, int16_t code, int32_t time, const char* text);
  int32_t (*insert)(void* list, int16_t type, int16_t code, int32_t time, const char* text);
  int32_t (*remove)(void* list, int32_t index);
  int32_t (*setItem)(void* list, int32_t index, int16_t field, int32_t value);
  int32_t (*getItem)(void* list, int32_t index, int16_t field);
  int32_t (*setItemText)(void* list, int32_t index, const char* text);
  int32_t (*find)(void* list, int32_t time, int32_t tolerance);
  int32_t (*save)(void* list, const char* path);  // item count, -1
};
constexpr int16_t kEventListFileState = 4;  // MLINFO_FILE_STATE
constexpr int16_t kEventListStartTime = 5;  // MLINFO_START_TIME
constexpr int16_t kEventListSampleRate = 6; // MLINFO_SAMPLE_RATE
constexpr int16_t kItemType = 1, kItemCode = 2, kItemTime = 4;  // MLITEM_*
constexpr int16_t kManualEvent = 3, kChannelEvent = 1;         // MLTYPE_*

// Loading a library by file name (plat:: in the product).
using LibraryLoader = plat::LibraryLoader;

// Posting a notification to a window (PostMessageA in the DLL; nothing natively).
using NotifyPoster = void (*)(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Asking the user for the creator of an EDF file (the EDFSELSETUP dialog in the DLL): answers the
// code chosen, or the current code when the dialog was closed.
using CreatorAsker = uint16_t (*)(uint16_t current);

struct Info;
struct EventLogRebuild;

// The dialogs of manual events and of the event-log rebuild (the DLL's own dialogs; tests
// answer them from a script).
struct EventDialogs {
  // ADDEVENTSETUP (change false) or CHANGEEVENTSETUP (true): 1 with the chosen code and its
  // label (128 bytes) when the dialog ended with its first button, else 2.
  int32_t (*selectEvent)(const Info& info, bool change, uint16_t* code, char* label);
  // The delete confirmation, PANEUTIL's numbered dialog 531 or 532: 1 for OK.
  int32_t (*confirmDelete)(const Info& info, int32_t dialogId);
  // Runs the rebuild dialog over the prepared rebuild to its end: the dialog's result.
  int32_t (*runRebuild)(EventLogRebuild& rebuild);
};

struct Services {
  const NativeFileApi* native;
  const EventListApi* eventList;
  NotifyPoster post;
  CreatorAsker askCreator;
  const EventDialogs* dialogs;
};

Services& CurrentServices();
// The product's own services; tests restore them with this.
Services DefaultServices();

const NativeFileApi* SigstoreApi();     // nativefile.cpp
const EventListApi* MarkledgerApi();    // eventlist_*.cpp; a table that fails every call when absent
const LibraryLoader* PlatformLoader();  // binding.cpp
const EventDialogs* ProductEventDialogs();  // event_dialogs.cpp in the DLL, events_nodialogs.cpp in the core

}  // namespace recordhub
