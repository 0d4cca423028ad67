// The narrow seams between the recording control core and the libraries under it. Each one is
// a table of plain function pointers: the product fills it with the real library, a test with
// fakes. Nothing else in the core calls SIGSTORE, EXCHANGER, MARKLEDGER or the window system.
#pragma once
#include <cstdint>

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
};

// MARKLEDGER's event list (eventlist_markledger.cpp fills it from markledger.h).
struct EventListApi {
  void* (*create)(int32_t capacity);
  void* (*destroy)(void* list);
  int32_t (*clear)(void* list);
  int32_t (*loadFile)(void* list, const char* path);  // item count, below 0 on failure
  int32_t (*getInfo)(void* list, int16_t item, uint16_t index);
};
constexpr int16_t kEventListFileState = 4;  // MLINFO_FILE_STATE

// Loading a library by file name (plat:: in the product).
struct LibraryLoader {
  void* (*load)(const char* name);
  bool (*release)(void* lib);
  void* (*resolve)(void* lib, const char* name);
};

// Posting a notification to a window (PostMessageA in the DLL; nothing natively).
using NotifyPoster = void (*)(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Asking the user for the creator of an EDF file (the EDFSELSETUP dialog in the DLL): answers the
// code chosen, or the current code when the dialog was closed.
using CreatorAsker = uint16_t (*)(uint16_t current);

struct Services {
  const NativeFileApi* native;
  const EventListApi* eventList;
  NotifyPoster post;
  CreatorAsker askCreator;
};

Services& CurrentServices();
// The product's own services; tests restore them with this.
Services DefaultServices();

const NativeFileApi* SigstoreApi();     // nativefile.cpp
const EventListApi* MarkledgerApi();    // eventlist_*.cpp; a table that fails every call when absent
const LibraryLoader* PlatformLoader();  // binding.cpp

}  // namespace recordhub
