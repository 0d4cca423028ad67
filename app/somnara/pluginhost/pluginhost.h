// The viewer's plug-in host, its portable part: the slot table, the loading rules and their
// outcomes, the requester check, the few requests that only touch the slot table, and the
// family of broadcast senders with their walk order and skip rules. Everything that touches
// Windows (libraries, windows, messages) goes through PluginPlatform, which the cross build
// gives with Win32 and the native tests with a recorder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugin.h"

namespace somnara {

using PluginWindow = void*;  // the plug-in's HWND in the cross build
using PluginLibrary = void*;

constexpr int kPluginSlotsPerKind = 6;
constexpr int kPluginSlotCount = 2 * kPluginSlotsPerKind;  // A slots 0-5, then B slots 6-11

struct PluginSlot {
  int16_t used;
  uint16_t version;
  int16_t pageData, cursorSet, area, cursorMove;
  PluginWindow window;
  char label[OPT_LABEL_SIZE];
};

// What loading made of one slot (the tests walk these).
enum class SlotOutcome : uint8_t {
  NotConfigured,  // beyond TrendOptionN / AnalyOptionN
  NoLibrary,      // DLLName shorter than 2 characters
  LoadFailed,     // the file is missing or is no library (or the path is too long)
  NoExport,       // NOptionGetVersion missing
  VersionZero,
  NoClass,        // ClassName shorter than 2 characters
  NoWindow,       // the class is not registered or the window could not be made
  Attached,
};
const char* SlotOutcomeName(SlotOutcome o);

// The three keys of a slot section (AOPTIONn / BOPTIONn).
struct PluginSlotConfig {
  char dllName[OPT_LABEL_SIZE];
  char label[OPT_LABEL_SIZE];
  char className[OPT_LABEL_SIZE];
};

class PluginPlatform {
 public:
  virtual ~PluginPlatform() = default;
  virtual PluginLibrary LoadLibraryAt(const char* fullPath) = 0;
  virtual bool FreeLibraryHandle(PluginLibrary lib) = 0;
  // NOptionGetVersion's answer through *version; false when the export is missing.
  virtual bool CallVersion(PluginLibrary lib, uint16_t* version) = 0;
  virtual PluginWindow CreatePluginWindow(const char* className, int controlId) = 0;
  virtual bool WindowExists(PluginWindow w) = 0;
  virtual intptr_t Send(PluginWindow w, uint32_t msg, uintptr_t wp, intptr_t lp) = 0;
};

struct PluginHost {
  PluginSlot slots[kPluginSlotCount];
  PluginLibrary libraries[kPluginSlotCount];
  SlotOutcome outcomes[kPluginSlotCount];
  int16_t aCount, bCount;          // TrendOptionN, AnalyOptionN as clamped
  PluginWindow keyCapture;
  uintptr_t mainWindow;            // the viewer's main window, passed with OPTM_ATTACH
  int16_t language;
  // Answered on OPTN_ATTACHED (OPTM_SETPATH 2, 1, 0).
  char programFolder[260], iniPath[260], settingsFolder[260];
  PluginPlatform* platform;
};

// Slot index 0-11 of A slot n / B slot n (1-based), its control id and tab id.
constexpr int SlotIndexA(int n) { return n - 1; }
constexpr int SlotIndexB(int n) { return kPluginSlotsPerKind + n - 1; }
int SlotControlId(int slot);
int SlotTabId(int slot);
// The slot of a control id 2000-2005 / 2010-2015, -1 for any other.
int SlotOfControlId(int controlId);

// Section name "AOPTION%i" / "BOPTION%i" of a slot index.
void SlotSectionName(int slot, char* out, size_t size);
// Reads the three keys of every slot section; counts above 6 are clamped.
void ReadPluginConfig(const char* iniPath, PluginSlotConfig out[kPluginSlotCount]);
// The full path a slot's library is loaded from: a drive or UNC path as it is, any other name
// under the program folder. False when the result would not fit the 260-character fields.
bool PluginLibraryPath(const char* programFolder, const char* dllName, char* out, size_t size);

// Loads A slots 1..aCount, then B slots 1..bCount; answers true when one slot was attached.
// Each attached slot gets OPTM_ATTACH (main window, control id), then OPTI_LANGUAGE.
bool PluginLoadAll(PluginHost* host, const PluginSlotConfig config[kPluginSlotCount]);
// Frees the libraries of A slot n and B slot n (1-based), each only when loaded and when no
// window of that slot exists; answers the result of the last release.
bool PluginReleaseSlotLibraries(PluginHost* host, int n);
// The tab caption of a slot: its label when used, else "Option" or its Japanese word.
const char* PluginTabCaption(const PluginHost* host, int slot, bool japanese);

// A request from a plug-in: the requester must be the window of the used slot that owns the
// control id (an unknown or foreign window is refused: false). Handles the requests that touch
// only the slot table (subscriptions 10-19, 101, 20, 540, 610, 611, 165, 166, 630, 631) and
// answers true for them; *handled false leaves the rest to the viewer's own handler.
bool PluginCheckRequester(const PluginHost* host, int controlId, PluginWindow requester);
bool PluginOnRequest(PluginHost* host, int controlId, int code, PluginWindow requester, bool* handled);

// ---- The broadcast family. A requester of nullptr skips nothing. ----
enum class PluginFlag : uint8_t { None, PageData, Area, CursorSet, CursorMove };

// Sends one message to the used slots in walk order, skipping the requester's slots and, with a
// flag, the slots without it. The slot table is read afresh for every slot, so a request that a
// receiver makes meanwhile is seen by the later slots.
void PluginSendAll(PluginHost* host, PluginWindow requester, PluginFlag flag, uint32_t msg, uintptr_t wp,
                   intptr_t lp);

inline uintptr_t PluginWord(int low, int high) {
  return (static_cast<uintptr_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}

void PluginBroadcastValue(PluginHost* host, PluginWindow requester, int item, int index, int32_t value);
void PluginBroadcastText(PluginHost* host, PluginWindow requester, int item, int index, const char* text);
// After a page move the viewer made: every used slot.
void PluginBroadcastPosition(PluginHost* host, int32_t seconds);
// After a plug-in moved the page (requests 32, 510) or the epoch-grid command: the others.
void PluginPositionToOthers(PluginHost* host, PluginWindow requester, int32_t seconds);
void PluginBroadcastOpenRecord(PluginHost* host, int32_t epochsAfterOffset, const char* path);
void PluginBroadcastCloseRecord(PluginHost* host);
// Every used slot; answers true when one answer was negative.
bool PluginBroadcastSaveResult(PluginHost* host);
void PluginBroadcastRequest(PluginHost* host, int code);
void PluginBroadcastRefresh(PluginHost* host, PluginWindow requester, int kind);
void PluginBroadcastRunEnded(PluginHost* host, int code);
void PluginBroadcastDisplayToggle(PluginHost* host, int which);
void PluginBroadcastVideo(PluginHost* host);
// The key-capture window alone when there is one (its answer comes back), else every used slot.
intptr_t PluginSendKeyCommand(PluginHost* host, int kind, int n);
// Panel fill/take and area delete messages: every used slot, the requester included.
void PluginBroadcastPanel(PluginHost* host, uint32_t msg, uintptr_t monitor, int32_t pageStartPoint);
void PluginBroadcastArea(PluginHost* host, int32_t channel, int32_t start, int32_t end);
void PluginBroadcastCursorSet(PluginHost* host, int32_t point);
void PluginBroadcastCursorMove(PluginHost* host, int32_t point);

// One page as the page build hands it to the plug-ins.
struct PluginPageChannel {
  int16_t index;        // display channel index
  int16_t rate;
  const int16_t* samples;
};
struct PluginPage {
  int32_t pageSeconds;
  const PluginPageChannel* channels;  // display channels that are neither OFF nor EVENT
  size_t channelCount;
  const int16_t* marks;               // the event channel's page, nullptr without one
  int16_t marksRate;
  int32_t pageStartPoint;
};
// Page-data subscribers only: per channel OPTI_PAGETIME then OPTM_PAGEWAVE, the marks, the end.
void PluginBroadcastPageFeed(PluginHost* host, const PluginPage& page);
// The three steps of the page feed, for a page build that hands its channels one at a time.
void PluginBroadcastPageChannel(PluginHost* host, int32_t pageSeconds, const PluginPageChannel& channel);
void PluginBroadcastPageMarks(PluginHost* host, const int16_t* marks, int16_t rate);
void PluginBroadcastPageDone(PluginHost* host, int32_t pageStartPoint);

// The epoch numbers of a page whose labels are asked (k = 0.. while k x L <= T + L); answers
// their count (at most max). R or L of 0 gives none.
size_t PluginPageEpochs(int32_t pageStartPoint, int32_t pageSeconds, int32_t epochSeconds, int32_t rate,
                        int32_t* out, size_t max);
// Asks every used slot in walk order until one answers with a non-zero low word; the label
// then ends inside the 32-byte buffer. Answers false (and an empty label) when none did.
bool PluginQueryEpochLabel(PluginHost* host, int32_t epoch, char label[OPT_EPOCHLABEL_SIZE]);
// Asks one plug-in for a text into a buffer of size bytes, cleared first and terminated after.
intptr_t PluginAskText(PluginHost* host, PluginWindow w, uint32_t msg, uintptr_t wp, char* buffer, size_t size);

struct PluginEventName {
  int16_t code;
  const char* name;
};
// For each used slot: one OPTM_EVENTNAME per item, the sequence from 0 for each slot.
void PluginSendEventNames(PluginHost* host, const PluginEventName* names, size_t count);
struct PluginPatientText {
  int16_t id;
  const char* text;
};
// For each used slot: OPTI_PRIVATEMASK, then its OPTT_PATIENT texts; then OPTI_HYPNOCHANGED 0 to
// every used slot.
void PluginSendPatientTexts(PluginHost* host, int32_t privateMask, const PluginPatientText* texts, size_t count);

}  // namespace somnara
