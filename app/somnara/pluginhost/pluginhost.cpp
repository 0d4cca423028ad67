/*
 * Keeps a table of A and B plug-in slots: loads their libraries, answers requests from their
 * windows and sends them the viewer's messages. PluginLoadAll comes first and needs the counts,
 * paths, main window, language and platform already set in the PluginHost, which holds all shared
 * state. A request passes PluginCheckRequester before PluginOnRequest acts on it; subscription
 * requests set the flags by which PluginSendAll later picks its receivers. Senders that need an
 * answer, or several messages in a row per slot, run their own Walk. A plug-in may make a request
 * while a Send to it is still running, so the table can change in mid-walk and is read again at
 * each slot.
 */
#include "app/somnara/pluginhost/pluginhost.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace somnara {

namespace {

// Room for 259 characters and the terminating zero, the same limit that PluginLibraryPath
// enforces.
constexpr size_t kPathSize = 260;

PluginSlot* SlotAt(PluginHost* host, int slot) { return &host->slots[slot]; }

// Walk order: A slots 1..TrendOptionN, then B slots 1..AnalyOptionN. The counts are read on
// every step, as the slots are, so that nothing a receiver does meanwhile is missed.
template <class F>
void Walk(PluginHost* host, F visit) {
  // With aCount 2 and bCount 1, i runs 0, 1, 2 and visits slots 0, 1 and 6: B slots start at
  // kPluginSlotsPerKind however few A slots are in use. A visitor that returns false ends the
  // walk.
  for (int i = 0;; ++i) {
    const int a = host->aCount, b = host->bCount;
    if (i >= a + b) break;
    const int slot = i < a ? i : kPluginSlotsPerKind + (i - a);
    if (!visit(slot)) break;
  }
}

// None lets every slot through, so a sender without a subscription uses the same path as one with
// it.
bool HasFlag(const PluginSlot& s, PluginFlag f) {
  switch (f) {
    case PluginFlag::None: return true;
    case PluginFlag::PageData: return s.pageData != 0;
    case PluginFlag::Area: return s.area != 0;
    case PluginFlag::CursorSet: return s.cursorSet != 0;
    case PluginFlag::CursorMove: return s.cursorMove != 0;
  }
  return false;
}

// The on and off codes of a subscription share one field; SetSubscription decides which value goes
// in. Any other code gives nullptr, which the caller must check.
int16_t* FlagField(PluginSlot& s, int code) {
  switch (code) {
    case OPTN_PAGEDATAON: case OPTN_PAGEDATAOFF: return &s.pageData;
    case OPTN_AREAON: case OPTN_AREAOFF: return &s.area;
    case OPTN_CURSORSETON: case OPTN_CURSORSETOFF: return &s.cursorSet;
    case OPTN_CURSORMOVEON: case OPTN_CURSORMOVEOFF: return &s.cursorMove;
  }
  return nullptr;
}

// The first used slot of each kind whose window is the requester.
void SetSubscription(PluginHost* host, int code, PluginWindow requester) {
  // The value comes from the code's parity alone, so a new subscription pair must keep the on code
  // even and the off code odd.
  const int16_t on = (code % 2 == 0) ? 1 : 0;  // 10, 12, 14, 18 set; 11, 13, 15, 19 clear
  for (int kind = 0; kind < 2; ++kind) {
    const int first = kind * kPluginSlotsPerKind;
    const int count = kind ? host->bCount : host->aCount;
    for (int i = first; i < first + count; ++i) {
      PluginSlot& s = host->slots[i];
      if (s.used && s.window == requester) {
        if (int16_t* f = FlagField(s, code)) *f = on;
        break;
      }
    }
  }
}

intptr_t Ask(PluginHost* host, PluginWindow w, uint32_t msg, uintptr_t wp) { return host->platform->Send(w, msg, wp, 0); }
// The answer is cut to its low 32 bits, the width in which PluginBroadcastValue passes values on.
int32_t AskValue(PluginHost* host, PluginWindow w, int item, int index) {
  return static_cast<int32_t>(Ask(host, w, OPTM_GETVALUE, PluginWord(item, index)));
}

// Both library handles of a slot index that were loaded, released while no window of theirs exists.
bool ReleaseOne(PluginHost* host, int slot, bool* last) {
  // Answers whether a release was tried; *last is written only then, so a skipped slot leaves the
  // result of an earlier release standing.
  PluginLibrary& lib = host->libraries[slot];
  if (!lib) return false;
  const PluginSlot& s = host->slots[slot];
  // A library whose window still exists must stay loaded, since the window procedure runs code
  // inside it.
  if (s.window && host->platform->WindowExists(s.window)) return false;
  *last = host->platform->FreeLibraryHandle(lib);
  // The handle is forgotten only after a successful release; after a failed one it stays in the
  // table and a later call can try again.
  if (*last) lib = nullptr;
  return true;
}

// The caption of a slot whose section names no label: the plug-in's own file name without its
// folder and extension, the name the installation knows it by (the section's key name means
// nothing to the user).
void LibraryLabel(const char* dllName, char* out, size_t size) {
  const char* sep = plat::LastPathSeparator(dllName);
  std::string name = sep ? sep + 1 : dllName;
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "trend.v2.dll" becomes "trend.v2". A name whose only dot comes
  // first is kept whole, as cutting there would leave an empty caption.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  plat::CopyText932(out, size, name.c_str());
}

// Takes one slot from its configuration to an attached window and stops at the first step that
// fails. The outcome names that step, and `used` stays 0 unless the window was made.
SlotOutcome LoadSlot(PluginHost* host, int slot, const PluginSlotConfig& c) {
  if (std::strlen(c.dllName) < 2) return SlotOutcome::NoLibrary;
  char path[kPathSize];
  if (!PluginLibraryPath(host->programFolder, c.dllName, path, sizeof path)) return SlotOutcome::LoadFailed;
  PluginLibrary lib = host->platform->LoadLibraryAt(path);
  if (!lib) return SlotOutcome::LoadFailed;
  // Stored before the later checks, so that PluginReleaseSlotLibraries can find the library when
  // the version, class or window step fails.
  host->libraries[slot] = lib;
  PluginSlot* s = SlotAt(host, slot);
  if (c.label[0]) plat::CopyText932(s->label, sizeof s->label, c.label);
  else LibraryLabel(c.dllName, s->label, sizeof s->label);
  uint16_t version = 0;
  if (!host->platform->CallVersion(lib, &version)) return SlotOutcome::NoExport;
  s->version = version;
  if (version == 0) return SlotOutcome::VersionZero;
  if (std::strlen(c.className) < 2) return SlotOutcome::NoClass;
  PluginWindow w = host->platform->CreatePluginWindow(c.className, SlotControlId(slot));
  if (!w) return SlotOutcome::NoWindow;
  // Window and `used` are set before OPTM_ATTACH goes out, because a request the plug-in makes
  // while handling that message must already pass PluginCheckRequester.
  s->window = w;
  s->used = 1;
  host->platform->Send(w, OPTM_ATTACH, host->mainWindow, SlotControlId(slot));
  host->platform->Send(w, OPTM_SETVALUE, PluginWord(OPTI_LANGUAGE, 0), host->language);
  return SlotOutcome::Attached;
}

// Keeps a configured count within one kind's share of the table: -1 becomes 0 and 9 becomes 6.
// Without it a walk could run from the A slots into the B slots or past the end.
int16_t Clamp6(int v) { return static_cast<int16_t>(v < 0 ? 0 : v > kPluginSlotsPerKind ? kPluginSlotsPerKind : v); }

}  // namespace

const char* SlotOutcomeName(SlotOutcome o) {
  switch (o) {
    case SlotOutcome::NotConfigured: return "not configured";
    case SlotOutcome::NoLibrary: return "no library";
    case SlotOutcome::LoadFailed: return "load failed";
    case SlotOutcome::NoExport: return "no NOptionGetVersion";
    case SlotOutcome::VersionZero: return "version 0";
    case SlotOutcome::NoClass: return "no class name";
    case SlotOutcome::NoWindow: return "no window";
    case SlotOutcome::Attached: return "attached";
  }
  return "?";
}

// Slot 7, the second B slot, gets OPT_B_CONTROL_ID + 1. SlotOfControlId is the inverse, so the two
// must change together.
int SlotControlId(int slot) {
  return slot < kPluginSlotsPerKind ? OPT_A_CONTROL_ID + slot : OPT_B_CONTROL_ID + slot - kPluginSlotsPerKind;
}
int SlotTabId(int slot) {
  return slot < kPluginSlotsPerKind ? OPT_A_TAB_ID + slot : OPT_B_TAB_ID + slot - kPluginSlotsPerKind;
}
int SlotOfControlId(int id) {
  if (id >= OPT_A_CONTROL_ID && id < OPT_A_CONTROL_ID + kPluginSlotsPerKind) return id - OPT_A_CONTROL_ID;
  if (id >= OPT_B_CONTROL_ID && id < OPT_B_CONTROL_ID + kPluginSlotsPerKind)
    return kPluginSlotsPerKind + id - OPT_B_CONTROL_ID;
  return -1;
}

// Sections count from 1 within each kind: slot 0 is "AOPTION1" and slot 7 is "BOPTION2".
void SlotSectionName(int slot, char* out, size_t size) {
  const bool b = slot >= kPluginSlotsPerKind;
  std::snprintf(out, size, "%cOPTION%i", b ? 'B' : 'A', (b ? slot - kPluginSlotsPerKind : slot) + 1);
}

// All twelve sections are read whatever the counts say. A missing key reads as an empty text,
// which LoadSlot turns into NoLibrary or NoClass, or for the label into the library's file name.
void ReadPluginConfig(const char* iniPath, PluginSlotConfig out[kPluginSlotCount]) {
  for (int slot = 0; slot < kPluginSlotCount; ++slot) {
    char section[16];
    SlotSectionName(slot, section, sizeof section);
    PluginSlotConfig& c = out[slot];
    plat::IniGetString(section, "DLLName", "", c.dllName, sizeof c.dllName, iniPath);
    plat::IniGetString(section, "OptionLabel", "", c.label, sizeof c.label, iniPath);
    plat::IniGetString(section, "ClassName", "", c.className, sizeof c.className, iniPath);
  }
}

bool PluginLibraryPath(const char* programFolder, const char* dllName, char* out, size_t size) {
  if (!dllName || !out || size == 0) return false;
  // The first character is tested before the second, so an empty name is never read past its end.
  // An empty name counts as relative.
  const bool absolute = (dllName[0] && dllName[1] == ':') || (dllName[0] == '\\' && dllName[1] == '\\');
  int n;
  if (absolute) {
    n = std::snprintf(out, size, "%s", dllName);
  } else {
    const char* folder = programFolder ? programFolder : "";
    const size_t len = std::strlen(folder);
    // The position of the last separator is compared with the end of the folder. A bare test of
    // the last byte could be misled, since in code page 932 the second byte of a character can
    // equal a backslash.
    const bool sep = len > 0 && plat::LastPathSeparator(folder) == folder + len - 1;
    n = std::snprintf(out, size, "%s%s%s", folder, len && !sep ? "\\" : "", dllName);
  }
  // snprintf returns the length the full text needs, so a cut path shows up as n >= size. The 259
  // limit holds even when the caller's buffer is larger. On failure the output is emptied, so no
  // half path can be used.
  if (n < 0 || static_cast<size_t>(n) >= size || n > 259) {
    out[0] = 0;
    return false;
  }
  return true;
}

// The table is cleared without freeing anything, so libraries from an earlier load must be
// released before this is called again.
bool PluginLoadAll(PluginHost* host, const PluginSlotConfig config[kPluginSlotCount]) {
  host->aCount = Clamp6(host->aCount);
  host->bCount = Clamp6(host->bCount);
  for (int slot = 0; slot < kPluginSlotCount; ++slot) {
    host->slots[slot] = PluginSlot{};
    host->libraries[slot] = nullptr;
    host->outcomes[slot] = SlotOutcome::NotConfigured;
  }
  bool attached = false;
  for (int kind = 0; kind < 2; ++kind) {
    const int count = kind ? host->bCount : host->aCount;
    for (int n = 1; n <= count; ++n) {
      const int slot = kind ? SlotIndexB(n) : SlotIndexA(n);
      const SlotOutcome o = LoadSlot(host, slot, config[slot]);
      host->outcomes[slot] = o;
      // While nothing is attached yet, a failed slot's library is released at once. After the
      // first attachment a failed slot keeps its handle: if A1 fails, A2 attaches and B1 fails, A1
      // is freed here but B1 waits for a later PluginReleaseSlotLibraries(host, 1).
      if (o == SlotOutcome::Attached) attached = true;
      else if (!attached) PluginReleaseSlotLibraries(host, n);
    }
  }
  return attached;
}

// The A slot goes first, so the B slot's result wins when both are released. If only A's library
// can be released, its result is the answer; if neither can, the answer is false.
bool PluginReleaseSlotLibraries(PluginHost* host, int n) {
  if (n < 1 || n > kPluginSlotsPerKind) return false;
  bool last = false;
  ReleaseOne(host, SlotIndexA(n), &last);
  ReleaseOne(host, SlotIndexB(n), &last);
  return last;
}

// For a used slot the pointer leads into the slot table itself, so it shows later changes and must
// not outlive the host. An index out of range gets the default word.
const char* PluginTabCaption(const PluginHost* host, int slot, bool japanese) {
  if (slot >= 0 && slot < kPluginSlotCount && host->slots[slot].used) return host->slots[slot].label;
  return japanese ? "ｵﾌﾟｼｮﾝ" : "Option";
}

bool PluginCheckRequester(const PluginHost* host, int controlId, PluginWindow requester) {
  const int slot = SlotOfControlId(controlId);
  if (slot < 0 || !requester) return false;
  const int count = slot < kPluginSlotsPerKind ? host->aCount : host->bCount;
  // A slot beyond the current count is refused even if its entry is filled: with bCount 2, the
  // third B slot is index 8, and 8 % 6 = 2 is not below 2.
  if (slot % kPluginSlotsPerKind >= count) return false;
  const PluginSlot& s = host->slots[slot];
  return s.used && s.window == requester;
}

// Two answers are kept apart: a false return means the requester was refused, while true with
// *handled false means the request is valid but belongs to the viewer's own handler.
bool PluginOnRequest(PluginHost* host, int controlId, int code, PluginWindow requester, bool* handled) {
  *handled = false;
  if (!PluginCheckRequester(host, controlId, requester)) return false;
  *handled = true;
  switch (code) {
    case OPTN_PAGEDATAON: case OPTN_PAGEDATAOFF: case OPTN_AREAON: case OPTN_AREAOFF:
    case OPTN_CURSORSETON: case OPTN_CURSORSETOFF: case OPTN_CURSORMOVEON: case OPTN_CURSORMOVEOFF:
      SetSubscription(host, code, requester);
      break;
    case OPTN_ATTACHED:
      // The pointers lead to the host's own path fields, not to copies made here.
      host->platform->Send(requester, OPTM_SETPATH, 2, reinterpret_cast<intptr_t>(host->programFolder));
      host->platform->Send(requester, OPTM_SETPATH, 1, reinterpret_cast<intptr_t>(host->iniPath));
      host->platform->Send(requester, OPTM_SETPATH, 0, reinterpret_cast<intptr_t>(host->settingsFolder));
      break;
    case OPTN_RELAY: {
      // One 32-bit value carries both parameters: 0x00050003 is passed on as 3 and 5. The unsigned
      // cast keeps a high word of 0x8000 or more from turning negative. An answer of 0 relays
      // nothing.
      const uint32_t v = static_cast<uint32_t>(Ask(host, requester, OPTM_GETRELAY, 0));
      if (v) PluginSendAll(host, requester, PluginFlag::None, OPTM_RELAY, v & 0xFFFF, static_cast<intptr_t>(v >> 16));
      break;
    }
    case OPTN_VIEWSPAN:
    case OPTN_VIEWSTART: {
      const int item = code == OPTN_VIEWSPAN ? OPTI_VIEWSPAN : OPTI_VIEWSTART;
      // The requester is asked for its value before the walk starts, so every receiver gets the
      // same one and the requester gets no echo.
      PluginBroadcastValue(host, requester, item, 0, AskValue(host, requester, item, 0));
      break;
    }
    case OPTN_INFOCHANGED: PluginSendAll(host, requester, PluginFlag::None, OPTM_RELOADINFO, 0, 0); break;
    case OPTN_HYPNOCHANGED: PluginBroadcastValue(host, requester, OPTI_HYPNOCHANGED, 0, 0); break;
    case OPTN_HYPNORANGE:
      // Index 0 is asked for and passed on before index 1 is asked for. The message with index 10
      // goes last, when the others have received both values.
      for (int index = 0; index < 2; ++index)
        PluginBroadcastValue(host, requester, OPTI_HYPNORANGE, index, AskValue(host, requester, OPTI_HYPNORANGE, index));
      PluginBroadcastValue(host, requester, OPTI_HYPNORANGE, 10, 0);
      break;
    // One window holds the keys at a time; a later capture replaces the holder.
    case OPTN_CAPTUREKEYS: host->keyCapture = requester; break;
    case OPTN_RELEASEKEYS: host->keyCapture = nullptr; break;
    default: *handled = false; break;
  }
  return true;
}

void PluginSendAll(PluginHost* host, PluginWindow requester, PluginFlag flag, uint32_t msg, uintptr_t wp,
                   intptr_t lp) {
  Walk(host, [&](int slot) {
    const PluginSlot& s = host->slots[slot];
    // The requester is compared by window, not by slot, so a window entered in both an A and a B
    // slot is skipped in both.
    if (s.used && s.window && (!requester || s.window != requester) && HasFlag(s, flag))
      host->platform->Send(s.window, msg, wp, lp);
    return true;
  });
}

void PluginBroadcastValue(PluginHost* host, PluginWindow requester, int item, int index, int32_t value) {
  PluginSendAll(host, requester, PluginFlag::None, OPTM_SETVALUE, PluginWord(item, index), value);
}
void PluginBroadcastText(PluginHost* host, PluginWindow requester, int item, int index, const char* text) {
  PluginSendAll(host, requester, PluginFlag::None, OPTM_SETTEXT, PluginWord(item, index),
                reinterpret_cast<intptr_t>(text ? text : ""));
}
void PluginBroadcastPosition(PluginHost* host, int32_t seconds) {
  PluginSendAll(host, nullptr, PluginFlag::None, OPTM_SETPOSITION, 0, seconds);
}
void PluginPositionToOthers(PluginHost* host, PluginWindow requester, int32_t seconds) {
  PluginSendAll(host, requester, PluginFlag::None, OPTM_SETPOSITION, 0, seconds);
}
void PluginBroadcastOpenRecord(PluginHost* host, int32_t epochsAfterOffset, const char* path) {
  PluginSendAll(host, nullptr, PluginFlag::None, OPTM_OPENRECORD, static_cast<uintptr_t>(epochsAfterOffset),
                reinterpret_cast<intptr_t>(path ? path : ""));
}
void PluginBroadcastCloseRecord(PluginHost* host) { PluginSendAll(host, nullptr, PluginFlag::None, OPTM_CLOSERECORD, 0, 0); }

bool PluginBroadcastSaveResult(PluginHost* host) {
  bool failed = false;
  Walk(host, [&](int slot) {
    const PluginSlot& s = host->slots[slot];
    // The answer is narrowed to 32 bits before the sign test, so 0xFFFFFFFF counts as negative in
    // a 64-bit build too. A failure does not end the walk, so the later slots still get to save.
    if (s.used && s.window && static_cast<int32_t>(host->platform->Send(s.window, OPTM_SAVERESULT, 0, 0)) < 0)
      failed = true;
    return true;
  });
  return failed;
}

void PluginBroadcastRequest(PluginHost* host, int code) { PluginSendAll(host, nullptr, PluginFlag::None, OPTM_REQUEST, 0, code); }
void PluginBroadcastRefresh(PluginHost* host, PluginWindow requester, int kind) {
  PluginSendAll(host, requester, PluginFlag::None, OPTM_REFRESH, static_cast<uintptr_t>(kind), 0);
}
void PluginBroadcastRunEnded(PluginHost* host, int code) {
  PluginSendAll(host, nullptr, PluginFlag::None, OPTM_RUNENDED, static_cast<uintptr_t>(code), 0);
}
void PluginBroadcastDisplayToggle(PluginHost* host, int which) {
  // `which` travels in the high word: 2 gives 0x00020001.
  PluginSendAll(host, nullptr, PluginFlag::None, OPTM_DISPLAYTOGGLE, PluginWord(1, which), 0);
}
void PluginBroadcastVideo(PluginHost* host) { PluginSendAll(host, nullptr, PluginFlag::None, OPTM_VIDEO, 2, 0); }

intptr_t PluginSendKeyCommand(PluginHost* host, int kind, int n) {
  // Only this path returns a plug-in's answer. The broadcast below drops the answers and returns
  // 0.
  if (host->keyCapture) return host->platform->Send(host->keyCapture, OPTM_KEYCOMMAND, PluginWord(kind, n), 0);
  PluginSendAll(host, nullptr, PluginFlag::None, OPTM_KEYCOMMAND, PluginWord(kind, n), 0);
  return 0;
}

void PluginBroadcastPanel(PluginHost* host, uint32_t msg, uintptr_t monitor, int32_t pageStartPoint) {
  PluginSendAll(host, nullptr, PluginFlag::None, msg, monitor, pageStartPoint);
}

// Each value has its own walk, so all subscribers have the channel before any gets the start, and
// the start before any gets the end. The flag is checked again in each walk.
void PluginBroadcastArea(PluginHost* host, int32_t channel, int32_t start, int32_t end) {
  PluginSendAll(host, nullptr, PluginFlag::Area, OPTM_SETVALUE, PluginWord(OPTI_AREACHANNEL, 0), channel);
  PluginSendAll(host, nullptr, PluginFlag::Area, OPTM_SETVALUE, PluginWord(OPTI_AREASTART, 0), start);
  PluginSendAll(host, nullptr, PluginFlag::Area, OPTM_SETVALUE, PluginWord(OPTI_AREAEND, 0), end);
}
// The same point goes out twice under two items, and both messages go to the CursorSet
// subscribers; OPTI_CURSORPOINT has no subscription of its own.
void PluginBroadcastCursorSet(PluginHost* host, int32_t point) {
  PluginSendAll(host, nullptr, PluginFlag::CursorSet, OPTM_SETVALUE, PluginWord(OPTI_CURSORSET, 0), point);
  PluginSendAll(host, nullptr, PluginFlag::CursorSet, OPTM_SETVALUE, PluginWord(OPTI_CURSORPOINT, 0), point);
}
void PluginBroadcastCursorMove(PluginHost* host, int32_t point) {
  PluginSendAll(host, nullptr, PluginFlag::CursorMove, OPTM_SETVALUE, PluginWord(OPTI_CURSORMOVE, 0), point);
}

void PluginBroadcastPageChannel(PluginHost* host, int32_t pageSeconds, const PluginPageChannel& c) {
  Walk(host, [&](int slot) {
    const PluginSlot& s = host->slots[slot];
    if (!s.used || !s.window || !s.pageData) return true;
    // The page time goes to a slot directly before its wave, once per channel, so each wave
    // arrives with its page length already known. Index 3 at rate 200 is packed as 0x00C80003.
    host->platform->Send(s.window, OPTM_SETVALUE, PluginWord(OPTI_PAGETIME, 0), pageSeconds);
    // The slot may have gone quiet meanwhile; the wave still follows the value it was given.
    host->platform->Send(s.window, OPTM_PAGEWAVE, PluginWord(c.index, c.rate), reinterpret_cast<intptr_t>(c.samples));
    return true;
  });
}

void PluginBroadcastPageMarks(PluginHost* host, const int16_t* marks, int16_t rate) {
  PluginSendAll(host, nullptr, PluginFlag::PageData, OPTM_PAGEMARKS, PluginWord(0, rate),
                reinterpret_cast<intptr_t>(marks));
}

void PluginBroadcastPageDone(PluginHost* host, int32_t pageStartPoint) {
  PluginSendAll(host, nullptr, PluginFlag::PageData, OPTM_PAGEDONE, 0, pageStartPoint);
}

// The end message must come last, as it tells subscribers that the page is complete. It is sent
// even for a page without channels or marks.
void PluginBroadcastPageFeed(PluginHost* host, const PluginPage& page) {
  for (size_t i = 0; i < page.channelCount; ++i) PluginBroadcastPageChannel(host, page.pageSeconds, page.channels[i]);
  if (page.marks) PluginBroadcastPageMarks(host, page.marks, page.marksRate);
  PluginBroadcastPageDone(host, page.pageStartPoint);
}

size_t PluginPageEpochs(int32_t pageStartPoint, int32_t pageSeconds, int32_t epochSeconds, int32_t rate,
                        int32_t* out, size_t max) {
  // Computed in 64 bits so that rate times epoch length cannot overflow. It is the divisor below,
  // so 0 has to be turned away first.
  const int64_t perEpoch = static_cast<int64_t>(rate) * epochSeconds;
  if (perEpoch <= 0 || pageSeconds < 0) return 0;
  size_t n = 0;
  // With a 30 s page, 30 s epochs, rate 200 and start point 12000, perEpoch is 6000 and k runs 0
  // to 2, giving 2, 3 and 4: one epoch beyond the page's end is included. A start of 13000 gives
  // the same numbers, because the division drops the remainder.
  for (int64_t k = 0; k * epochSeconds <= static_cast<int64_t>(pageSeconds) + epochSeconds && n < max; ++k)
    out[n++] = static_cast<int32_t>((pageStartPoint + k * perEpoch) / perEpoch);
  return n;
}

intptr_t PluginAskText(PluginHost* host, PluginWindow w, uint32_t msg, uintptr_t wp, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // Clearing first makes the text empty if the plug-in writes nothing; the zero set in the last
  // byte afterwards ends a text that fills the buffer. The size is not sent along, so the buffer
  // must be as large as the message's receivers expect.
  std::memset(buffer, 0, size);
  const intptr_t r = host->platform->Send(w, msg, wp, reinterpret_cast<intptr_t>(buffer));
  buffer[size - 1] = 0;
  return r;
}

bool PluginQueryEpochLabel(PluginHost* host, int32_t epoch, char label[OPT_EPOCHLABEL_SIZE]) {
  bool found = false;
  // Cleared here as well, since with no used slot the walk never reaches PluginAskText.
  label[0] = 0;
  Walk(host, [&](int slot) {
    const PluginSlot& s = host->slots[slot];
    if (!s.used || !s.window) return true;
    const intptr_t r = PluginAskText(host, s.window, OPTM_GETEPOCHLABEL, static_cast<uintptr_t>(epoch), label,
                                     OPT_EPOCHLABEL_SIZE);
    // Only the low word counts: an answer of 0x10000 is taken as no label and the next slot is
    // asked. Returning false ends the walk, so the first plug-in that answers wins.
    if (r & 0xFFFF) {
      found = true;
      return false;
    }
    label[0] = 0;  // a plug-in that answers 0 leaves no label behind
    return true;
  });
  return found;
}

void PluginSendEventNames(PluginHost* host, const PluginEventName* names, size_t count) {
  Walk(host, [&](int slot) {
    for (size_t j = 0; j < count; ++j) {
      const PluginSlot& s = host->slots[slot];  // afresh: a request may have changed the table
      if (!s.used || !s.window) break;
      // The low word is the position in the list and the high word the event's code: position 2
      // with code 5 is 0x00050002. A missing name is sent as an empty text, so the sequence has no
      // gaps.
      host->platform->Send(s.window, OPTM_EVENTNAME, PluginWord(static_cast<int>(j), names[j].code),
                           reinterpret_cast<intptr_t>(names[j].name ? names[j].name : ""));
    }
    return true;
  });
}

void PluginSendPatientTexts(PluginHost* host, int32_t privateMask, const PluginPatientText* texts, size_t count) {
  Walk(host, [&](int slot) {
    if (!host->slots[slot].used || !host->slots[slot].window) return true;
    host->platform->Send(host->slots[slot].window, OPTM_SETVALUE, PluginWord(OPTI_PRIVATEMASK, 0), privateMask);
    for (size_t j = 0; j < count; ++j) {
      // Read again for each text, because the plug-in may have reacted to the previous message. If
      // the slot has become unused, its remaining texts are dropped and the walk goes on to the
      // next slot.
      const PluginSlot& s = host->slots[slot];
      if (!s.used || !s.window) break;
      host->platform->Send(s.window, OPTM_SETTEXT, PluginWord(OPTT_PATIENT, texts[j].id),
                           reinterpret_cast<intptr_t>(texts[j].text ? texts[j].text : ""));
    }
    return true;
  });
  // Sent in a walk of its own, so even the first slot gets it only after the last slot has
  // received its texts.
  PluginBroadcastValue(host, nullptr, OPTI_HYPNOCHANGED, 0, 0);
}

}  // namespace somnara
