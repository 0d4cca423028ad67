#include "fakes.h"

#include <cstring>
#include <new>

#include "binding.h"
#include "events.h"
#include <algorithm>

namespace recordhub::fake {

NativeFile g_native;
EdfFile g_edf;
EventList g_events;
std::string g_missingEntry;
bool g_libraryPresent = true;
int g_libraryLoads = 0, g_libraryFrees = 0;
std::vector<Posted> g_posted;
Dialogs g_dialogs;
int g_creatorAsks = 0;
uint16_t g_creatorAnswer = 0;
uint16_t g_creatorOffered = 0;

namespace {

int g_token;  // the address stands for an open file or a loaded library

void Put(char* out, const std::string& text) {
  if (out) std::strcpy(out, text.c_str());
}

NativeSection* Sec(int32_t s) {
  return (s >= 0 && s < static_cast<int32_t>(g_native.sections.size())) ? &g_native.sections[s] : nullptr;
}

NativeChannel* Chan(int32_t s, int32_t c) {
  NativeSection* sec = Sec(s);
  return (sec && c >= 0 && c < static_cast<int32_t>(sec->channels.size())) ? &sec->channels[c] : nullptr;
}

int32_t Item(const std::map<int, int32_t>& m, int key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// The reader's copy: seconds x rate samples from the read position plus the offset.
int32_t CopySamples(int32_t s, int32_t c, int16_t* out, int32_t offset, int32_t seconds) {
  NativeChannel* ch = Chan(s, c);
  if (!ch || !out || seconds <= 0) return 0;
  const int64_t rate = Item(ch->items, 4);
  const int64_t start = (int64_t{g_native.readPosition} + offset) * rate;
  for (int64_t i = 0; i < seconds * rate; ++i) {
    const int64_t at = start + i;
    out[i] = (at >= 0 && at < static_cast<int64_t>(ch->samples.size())) ? ch->samples[size_t(at)] : 0;
  }
  return static_cast<int32_t>(seconds * rate);
}

const NativeFileApi kNative = {
    [](const char*, int32_t mode, int32_t) -> void* {
      g_native.openModes.push_back(mode);
      bool ok = mode == 3 ? g_native.writable : g_native.readable;
      if (!ok) return nullptr;
      ++g_native.opens;
      ++g_native.openHandles;
      return &g_token;
    },
    [](void*) -> void* {
      ++g_native.closes;
      --g_native.openHandles;
      return nullptr;
    },
    [](void*, int32_t item) -> int32_t {
      switch (item) {
        case 1: return g_native.accepted;
        case 2: return g_native.version;
        case 3: return g_native.subVersion;
        case 6: return static_cast<int32_t>(g_native.sections.size());
        default: return 0;
      }
    },
    [](void*, int32_t id, char* out) -> int32_t {
      auto it = g_native.texts.find(id);
      if (it == g_native.texts.end()) {
        Put(out, "");
        return 0;
      }
      Put(out, it->second);
      return (static_cast<int32_t>(it->second.size()) << 16) | id;
    },
    [](void*, int32_t id, const char* text) -> int32_t {
      auto it = g_native.texts.find(id);
      if (it == g_native.texts.end()) return 0;
      size_t room = g_native.textRoom.count(id) ? g_native.textRoom[id] : 255;
      if (std::strlen(text) <= room) it->second = text;
      return 0;
    },
    [](void*, int32_t, int32_t) -> int32_t { return static_cast<int32_t>(g_native.texts.size()); },
    [](void*, int32_t, int32_t, int32_t id, const char* text) -> int32_t {
      if (!g_native.texts.count(id)) return -1;
      g_native.updatedTexts[id] = text;
      return 0;
    },
    [](void*, int32_t s) -> int32_t { return Sec(s) && Sec(s)->recordInfo ? 1 : 0; },
    [](void*, int32_t s) -> int32_t { return Sec(s) && Sec(s)->channelInfo ? 1 : 0; },
    [](void*, int32_t s) -> int32_t { return Sec(s) && Sec(s)->frameInfo ? 1 : 0; },
    [](void*, int32_t s) -> int32_t { return Sec(s) && Sec(s)->userChannels ? 1 : 0; },
    [](void*, int32_t, int32_t) -> int32_t { return 0; },
    [](void*, int32_t s, int32_t item) -> int32_t {
      NativeSection* sec = Sec(s);
      if (!sec) return 0;
      if (item == 2) return static_cast<int32_t>(sec->channels.size());
      return Item(sec->wave, item);
    },
    [](void*, int32_t s, int32_t, char* out) -> int32_t {
      Put(out, Sec(s) ? Sec(s)->title : "");
      return 0;
    },
    [](void*, int32_t s, int32_t item, int32_t c) -> int32_t {
      NativeChannel* ch = Chan(s, c);
      return ch ? Item(ch->items, item) : 0;
    },
    [](void*, int32_t s, int32_t item, int32_t c, char* out) -> int32_t {
      NativeChannel* ch = Chan(s, c);
      Put(out, !ch ? "" : item == 1 ? ch->label : item == 2 ? ch->unit : "");
      return 0;
    },
    [](void*, int32_t s, int32_t item, int32_t c, int32_t v) -> int32_t {
      g_native.setCalls.push_back("info " + std::to_string(item) + " ch " + std::to_string(c) + " = " +
                                  std::to_string(v));
      if (NativeChannel* ch = Chan(s, c)) ch->items[item] = v;
      return 1;
    },
    [](void*, int32_t s, int32_t item, int32_t c, const char* text) -> int32_t {
      g_native.setCalls.push_back("text " + std::to_string(item) + " ch " + std::to_string(c) + " = " + text);
      if (NativeChannel* ch = Chan(s, c)) (item == 1 ? ch->label : ch->unit) = text;
      return 1;
    },
    [](void*, int32_t) -> int32_t { return 1; },
    [](void*, int32_t s, int32_t sub) -> int32_t {
      NativeChannel* ch = Chan(s, sub - 1);
      return ch ? static_cast<int32_t>(ch->labelsA.size()) : 0;
    },
    [](void*, int32_t s, int32_t, int32_t c, int32_t e, int32_t* a, int32_t* b, char* text) -> int32_t {
      NativeChannel* ch = Chan(s, c);
      if (!ch || e < 0 || e >= static_cast<int32_t>(ch->labelsA.size())) return 0;
      *a = ch->labelsA[e];
      *b = ch->labelsB[e];
      Put(text, ch->labelTexts[e]);
      return e + 1;
    },
    [](void*, int32_t s) -> int32_t { return Sec(s) ? Item(Sec(s)->wave, 4) + 5 : -1; },
    [](void*, int32_t s) -> int32_t { return Sec(s) ? static_cast<int32_t>(Sec(s)->eventTypes.size()) : 0; },
    [](void*, int32_t s, int32_t entry, int32_t* code, char* label) -> int32_t {
      NativeSection* sec = Sec(s);
      if (!sec || entry < 1 || entry > static_cast<int32_t>(sec->eventTypes.size())) return 0;
      *code = sec->eventTypes[entry - 1].first;
      Put(label, sec->eventTypes[entry - 1].second);
      return 1;
    },
    [](void*, int32_t, int32_t seconds) -> int32_t {
      g_native.window = seconds;
      return 0;
    },
    [](void*, int32_t s, int32_t seconds) -> int32_t {
      g_native.readPosition = seconds;
      g_native.reads.push_back({seconds, -1});
      return Sec(s) ? 1 : -1;
    },
    [](void*, int32_t s, int32_t c, int16_t* out) -> int32_t { return CopySamples(s, c, out, 0, g_native.window); },
    [](void*, int32_t s, int32_t seconds, int32_t span) -> int32_t {
      g_native.readPosition = seconds;
      g_native.reads.push_back({seconds, span});
      return Sec(s) ? 1 : -1;
    },
    [](void*, int32_t s, int32_t c, int16_t* out, int32_t offset, int32_t seconds) -> int32_t {
      return CopySamples(s, c, out, offset, seconds);
    },
    [](void*, int32_t s, int32_t code, int32_t c, int32_t frame, int32_t sample) -> int32_t {
      NativeChannel* ch = Chan(s, c);
      if (!ch || frame < 0 || frame >= Item(Sec(s)->wave, 4)) return -1;
      const int64_t per = int64_t{Item(ch->items, 4)} * Item(Sec(s)->wave, 3);
      if (sample < 0 || sample >= per) return -1;
      g_native.eventWrites.push_back({s, code, c, frame, sample});
      size_t at = size_t(frame * per + sample);
      if (at < ch->samples.size()) ch->samples[at] = static_cast<int16_t>(code);
      return 1024 + static_cast<int32_t>(at) * 2;
    },
    [](void*, int32_t, int32_t entry, int32_t code, const char* label) -> int32_t {
      g_native.tableWrites.push_back(std::to_string(entry) + " " + std::to_string(code) + " " + label);
      return 1;
    },
    [](void*, int32_t) -> int32_t { return ++g_native.eventTableUpdates; },
};

// ---- the EDF reader library's entries -----------------------------------------------------

int32_t WINAPI ExGetVersion() { return 110; }
int32_t WINAPI ExGetErrorInfo(int32_t, char*) { return 0; }
void* WINAPI ExOpenFile(const char*, int32_t, int32_t) {
  if (!g_edf.opens) return nullptr;
  ++g_edf.openCount;
  return &g_edf;
}
void* WINAPI ExCloseFile(void*) {
  ++g_edf.closeCount;
  return nullptr;
}
intptr_t WINAPI ExGetFileHandle(void*) { return 0; }
int32_t WINAPI ExGetInfo(void*, int32_t item) {
  return item == 2 ? g_edf.version : item == 7 ? g_edf.creator : item == 6 ? 1 : 0;
}
int32_t WINAPI ExSetInfo(void*, int32_t, int32_t) { return 0; }
int32_t WINAPI ExGetWaveInfo(void*, int32_t, int32_t item, int32_t index) {
  switch (item) {
    case 2: return static_cast<int32_t>(g_edf.signals.size());
    case 3: return g_edf.duration;
    case 4: return g_edf.records;
    case 20: return g_edf.totalSamples;
    case 21: return g_edf.rate;
    case 30: return g_edf.positionLabels;
    case 31: return g_edf.positionSignal;
    case 32: return index < 8 ? 10 + index : 0;
    case 33: return index < 8 ? 20 + index : 0;
    default: return item >= 10 && item <= 15 ? g_edf.start[item - 10] : 0;
  }
}
int32_t WINAPI ExGetWaveText(void*, int32_t, int32_t item, int32_t index, char* text) {
  std::string t = item == 10 ? "Pos" + std::to_string(index) : item == 1 ? g_edf.patient : "";
  Put(text, t);
  return static_cast<int32_t>(t.size());
}
int32_t WINAPI ExGetChInfo(void*, int32_t, int32_t item, int32_t signal) {
  if (signal < 0 || signal >= static_cast<int32_t>(g_edf.signals.size())) return 0;
  const EdfSignal& s = g_edf.signals[signal];
  switch (item) {
    case 2: return signal + 1;
    case 3: return s.type;
    case 4: return s.rate;
    case 6: return s.physSpan;
    case 7: return s.digSpan;
    case 8: return s.physOffset;
    case 9: return s.digCentre;
    case 14: return s.sensitivity;
    default: return 0;
  }
}
int32_t WINAPI ExGetChText(void*, int32_t, int32_t item, int32_t signal, char* text) {
  std::string t;
  if (signal >= 0 && signal < static_cast<int32_t>(g_edf.signals.size()))
  {
    const EdfSignal& s = g_edf.signals[signal];
    t = item == 1 ? s.label : item == 2 ? s.unit : item == 4 ? (s.wholeLabel.empty() ? s.label : s.wholeLabel) : "";
  }
  Put(text, t);
  return static_cast<int32_t>(t.size());
}
int32_t WINAPI ExCreateReadFrameBuf(void*, int32_t, int32_t window) {
  g_edf.window = window;
  return 0;
}
int32_t WINAPI ExReadFrameWave(void*, int32_t, int32_t position) {
  g_edf.readPosition = position;
  g_edf.reads.push_back(position);
  return 1;
}
// As the reader does: the whole window from the read position, rate x window samples.
int32_t WINAPI ExGetFrameWave(void*, int32_t, int32_t signal, int16_t* out) {
  if (signal < 0 || signal >= static_cast<int32_t>(g_edf.signals.size())) return 0;
  const EdfSignal& sig = g_edf.signals[signal];
  const int64_t count = int64_t{sig.rate} * g_edf.window;
  const int64_t start = int64_t{g_edf.readPosition} * sig.rate;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = start + i;
    out[i] = (at >= 0 && at < static_cast<int64_t>(sig.samples.size())) ? sig.samples[size_t(at)] : 0;
  }
  return static_cast<int32_t>(count);
}

void* EntryByName(const char* name) {
  static const std::map<std::string, void*> entries = {
      {"EXCHANGERGetVersion", reinterpret_cast<void*>(&ExGetVersion)},
      {"EXCHANGERGetErrorInfo", reinterpret_cast<void*>(&ExGetErrorInfo)},
      {"EXCHANGEROpenFile", reinterpret_cast<void*>(&ExOpenFile)},
      {"EXCHANGERCloseFile", reinterpret_cast<void*>(&ExCloseFile)},
      {"EXCHANGERGetFileHandle", reinterpret_cast<void*>(&ExGetFileHandle)},
      {"EXCHANGERGetInfo", reinterpret_cast<void*>(&ExGetInfo)},
      {"EXCHANGERSetInfo", reinterpret_cast<void*>(&ExSetInfo)},
      {"EXCHANGERGetWaveInfo", reinterpret_cast<void*>(&ExGetWaveInfo)},
      {"EXCHANGERGetWaveText", reinterpret_cast<void*>(&ExGetWaveText)},
      {"EXCHANGERGetChInfo", reinterpret_cast<void*>(&ExGetChInfo)},
      {"EXCHANGERGetChText", reinterpret_cast<void*>(&ExGetChText)},
      {"EXCHANGERCreateReadFrameBuf", reinterpret_cast<void*>(&ExCreateReadFrameBuf)},
      {"EXCHANGERReadFrameWave", reinterpret_cast<void*>(&ExReadFrameWave)},
      {"EXCHANGERGetFrameWave", reinterpret_cast<void*>(&ExGetFrameWave)},
  };
  if (g_missingEntry == name) return nullptr;
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : it->second;
}

const LibraryLoader kLoader = {
    [](const char* name) -> void* {
      if (!g_libraryPresent || std::strcmp(name, "EXCHANGER.dll") != 0) return nullptr;
      ++g_libraryLoads;
      return &g_token;
    },
    [](void*) {
      ++g_libraryFrees;
      return true;
    },
    [](void*, const char* name) { return EntryByName(name); },
};

const EventListApi kEvents = {
    [](int32_t) -> void* {
      if (g_events.outOfMemory) throw std::bad_alloc();
      ++g_events.creates;
      return &g_events;
    },
    [](void*) -> void* {
      ++g_events.deletes;
      return nullptr;
    },
    [](void*) -> int32_t {
      ++g_events.clears;
      g_events.items.clear();
      return 0;
    },
    [](void*, const char* path) -> int32_t {
      g_events.loadedPath = path;
      return g_events.exists ? g_events.loadResult : -1;
    },
    [](void*, int16_t item, uint16_t index) -> int32_t {
      if (item == kEventListFileState) return g_events.fileState;
      auto it = g_events.info.find({item, index});
      return it == g_events.info.end() ? 0 : it->second;
    },
    [](void*, int16_t item, uint16_t index, int32_t v) -> int32_t {
      g_events.info[{item, index}] = v;
      return 1;
    },
    [](void*, int16_t item, const char* text) -> int32_t {
      if (item != 1 || !text) return 0;
      g_events.path = text;
      return 1;
    },
    [](void*) -> int32_t { return static_cast<int32_t>(g_events.items.size()); },
    [](void*, int16_t type, int16_t code, int32_t time, const char* text) -> int32_t {
      if (g_events.items.size() >= g_events.capacity) return -1;
      g_events.items.push_back({type, code, time, text ? text : ""});
      return static_cast<int32_t>(g_events.items.size());
    },
    [](void*, int16_t type, int16_t code, int32_t time, const char* text) -> int32_t {
      if (g_events.items.size() >= g_events.capacity) return -1;
      auto at = std::upper_bound(g_events.items.begin(), g_events.items.end(), time,
                                 [](int32_t t, const EventItem& e) { return t < e.time; });
      at = g_events.items.insert(at, {type, code, time, text ? text : ""});
      return static_cast<int32_t>(at - g_events.items.begin());
    },
    [](void*, int32_t index) -> int32_t {
      if (index < 0 || index >= static_cast<int32_t>(g_events.items.size())) return -1;
      g_events.items.erase(g_events.items.begin() + index);
      return static_cast<int32_t>(g_events.items.size());
    },
    [](void*, int32_t index, int16_t field, int32_t v) -> int32_t {
      if (index < 0 || index >= static_cast<int32_t>(g_events.items.size())) return -1;
      EventItem& e = g_events.items[size_t(index)];
      if (field == kItemType) e.type = static_cast<int16_t>(v);
      else if (field == kItemCode) e.code = static_cast<int16_t>(v);
      else if (field == kItemTime) e.time = v;
      return index;
    },
    [](void*, int32_t index, int16_t field) -> int32_t {
      if (index < 0 || index >= static_cast<int32_t>(g_events.items.size())) return 0;
      const EventItem& e = g_events.items[size_t(index)];
      return field == kItemType ? uint16_t(e.type) : field == kItemCode ? uint16_t(e.code) : field == kItemTime ? e.time : 0;
    },
    [](void*, int32_t index, const char* text) -> int32_t {
      if (!text || index < 0 || index >= static_cast<int32_t>(g_events.items.size())) return -1;
      g_events.items[size_t(index)].text = text;
      return index;
    },
    [](void*, int32_t time, int32_t tol) -> int32_t {
      const int64_t lo = std::max<int64_t>(0, int64_t{time} - tol), hi = int64_t{time} + tol;
      for (size_t i = 0; i < g_events.items.size(); ++i)
        if (g_events.items[i].time >= lo && g_events.items[i].time <= hi) return static_cast<int32_t>(i);
      return -1;
    },
    [](void*, const char* path) -> int32_t {
      if (path) g_events.path = path;
      g_events.saves.push_back(g_events.path);
      return static_cast<int32_t>(g_events.items.size());
    },
};

int32_t FakeSelect(const Info&, bool change, uint16_t* code, char* label) {
  g_dialogs.selectKinds.push_back(change);
  if (g_dialogs.selectResult != 1) return g_dialogs.selectResult;
  *code = g_dialogs.selectCode;
  std::strcpy(label, g_dialogs.selectLabel.c_str());
  return 1;
}
int32_t FakeConfirm(const Info&, int32_t id) {
  g_dialogs.confirmIds.push_back(id);
  return g_dialogs.confirmResult;
}
// As the timer would drive the dialog: ticks until the rebuild stops (or the user cancels).
int32_t FakeRebuild(EventLogRebuild& r) {
  RebuildBegin(r);
  int ticks = 0;
  bool more = true;
  while (more) {
    if (g_dialogs.cancelAfterTicks >= 0 && ticks == g_dialogs.cancelAfterTicks) return RebuildEnd(r, 2);
    more = RebuildTick(r);
    ++ticks;
    g_dialogs.progress.push_back(r.progress);
  }
  return RebuildEnd(r, r.full ? 2 : g_dialogs.rebuildButton);
}
const EventDialogs kDialogs = {FakeSelect, FakeConfirm, FakeRebuild};

void RecordPost(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  g_posted.push_back({window, message, wParam, lParam});
}

uint16_t AskCreator(uint16_t offered) {
  ++g_creatorAsks;
  g_creatorOffered = offered;
  return g_creatorAnswer;
}

}  // namespace

const NativeFileApi* NativeApi() { return &kNative; }
const LibraryLoader* ExchangerLoader() { return &kLoader; }
const EventListApi* EventApi() { return &kEvents; }

void Install() {
  g_native = NativeFile{};
  g_edf = EdfFile{};
  g_events = EventList{};
  g_missingEntry.clear();
  g_libraryPresent = true;
  g_libraryLoads = g_libraryFrees = 0;
  g_posted.clear();
  g_creatorAsks = 0;
  g_creatorAnswer = 0;
  g_dialogs = Dialogs{};
  UnbindEDFLibrary();
  SetLibraryLoader(&kLoader);
  Services& s = CurrentServices();
  s.native = &kNative;
  s.eventList = &kEvents;
  s.post = RecordPost;
  s.askCreator = AskCreator;
  s.dialogs = &kDialogs;
}

void Uninstall() {
  UnbindEDFLibrary();
  SetLibraryLoader(nullptr);
  CurrentServices() = DefaultServices();
}

}  // namespace recordhub::fake
