// The HYPINFO record: its handle, defaults, item and text accessors, patient texts and clocks.
#include "record.h"

#include <cstring>
#include <new>

#include "platform/file.h"
#include "platform/mbcs.h"
#include "shell.h"
#include "platform/rows.h"
#include "platform/livehandles.h"

namespace sleepchart {
namespace {

// Creates and frees records, and serves their items, texts, patient fields and clock times through
// the exported calls. A handle is the record's own address, and each call that takes one passes it
// through Lock, which answers only for addresses in the live set. Item, text and patient calls
// then look their id up in a fixed table, and the row found gives the field and its limits.
// Refused calls return 0 or a null handle and leave the record's fields as they were.
std::unordered_set<HypInfo*>& LiveRecords() { return plat::LiveHandles<HypInfo>(); }

// Default colours, as red, green, blue.
constexpr uint8_t kColors[kStages][3] = {{255, 242, 233}, {255, 0, 0},     {0, 255, 0},
                                         {0, 0, 255},     {255, 0, 255},   {255, 255, 0},
                                         {0, 255, 255},   {255, 255, 255}, {0, 0, 0}};

// The position in this list is the slot index into HypInfo::patient, so reordering it would attach
// stored texts to other ids. Id 104 stands at position 6, so its text lives in patient[6].
constexpr int32_t kPatientIds[kPatientSlots] = {11,  13,  14,  21,  22,  23,  104, 105, 106, 107, 201, 101,
                                                24,  25,  301, 302, 303, 304, 305, 306, 307, 308, 309, 310};

// ---- the item table ------------------------------------------------------------------------

enum class Width { Word, Int, Const };

// The width decides which integer type the field pointer is cast to, so it must match the member's
// real size. Const rows have a null field and answer with the constant instead.
struct ItemRow {
  int16_t item;
  Width width;
  int16_t count;  // indexes served
  void* (*field)(HypInfo&);
  int32_t constant;
};

// Without captures the lambda converts to a plain function pointer. For an array member it yields
// the address of the first element, and the caller applies the index after the cast.
#define FIELD(expr) [](HypInfo& r) -> void* { return &(expr); }
const ItemRow kItems[] = {
    {HYPINFO_MAXSTAGE, Width::Word, 1, FIELD(r.maxStage), 0},
    {HYPINFO_DATASTATE, Width::Word, 1, FIELD(r.dataState), 0},
    {HYPINFO_READONLY, Width::Word, 1, FIELD(r.readOnly), 0},
    {HYPINFO_SCOREMODE, Width::Word, 1, FIELD(r.scoreMode), 0},
    {HYPINFO_STARTTIME, Width::Word, 6, FIELD(r.startTime), 0},
    {HYPINFO_STARTOFFSET, Width::Int, 1, FIELD(r.startOffset), 0},
    {HYPINFO_EPOCHCOUNT, Width::Int, 1, FIELD(r.epochCount), 0},
    {HYPINFO_CURRENTEPOCH, Width::Int, 1, FIELD(r.currentEpoch), 0},
    {HYPINFO_LOADEDEPOCHS, Width::Int, 1, FIELD(r.loadedEpochs), 0},
    {HYPINFO_RECORDEPOCHS, Width::Int, 1, FIELD(r.recordEpochs), 0},
    {HYPINFO_MAXUPDATEEPOCH, Width::Int, 1, FIELD(r.furthestUpdatedEpoch), 0},
    {HYPINFO_UPDATETIME, Width::Word, 6, FIELD(r.updateTime), 0},
    {HYPINFO_MODIFIED, Width::Word, 1, FIELD(r.modified), 0},
    {HYPINFO_FLAG21, Width::Word, 1, FIELD(r.patientChanged), 0},
    {HYPINFO_REPORTTIMEMODE, Width::Word, 1, FIELD(r.reportTimeMode), 0},
    {HYPINFO_COMPACTPANEL, Width::Word, 1, FIELD(r.compactPanel), 0},
    {HYPINFO_PANELSTRIP, Width::Const, 1, nullptr, 20},
    {HYPINFO_VIEWEPOCH, Width::Int, 1, FIELD(r.viewEpochs), 0},
    {HYPINFO_VIEWSTART, Width::Int, 1, FIELD(r.viewStart), 0},
    {HYPINFO_EPOCHTIME, Width::Int, 1, FIELD(r.epochSeconds), 0},
    {HYPINFO_WAVELINK, Width::Word, 1, FIELD(r.waveLink), 0},
    {HYPINFO_TOPICENABLE, Width::Word, 1, FIELD(r.topicEnable), 0},
    {HYPINFO_TEMPSCORE, Width::Word, 1, FIELD(r.tempScore), 0},
    {HYPINFO_TIMEMODE, Width::Word, 1, FIELD(r.timeMode), 0},
    {HYPINFO_SHOWUPDATEMARK, Width::Word, 1, FIELD(r.showUpdateMark), 0},
    {HYPINFO_FLAG43, Width::Word, 1, FIELD(r.flag43), 0},
    {HYPINFO_NONSCORESPT, Width::Word, 1, FIELD(r.nonScoreSpt), 0},
    {HYPINFO_USERINFO, Width::Word, 1, FIELD(r.userInfo), 0},
    {HYPINFO_USERDATA, Width::Int, 8, FIELD(r.userData), 0},
};
#undef FIELD

// The id is narrowed to 16 bits before the search, so 0x10007 is looked up as 7.
const ItemRow* FindItem(int32_t item) { return plat::FindRow(kItems, &ItemRow::item, int16_t(item)); }

// ---- the text table --------------------------------------------------------------------------

enum class TextKind { Path, Stage, Topic, StandardName, ScoreStandard };

// The size includes the terminator. A null field marks a text that is derived rather than stored,
// which makes it read-only.
struct TextRow {
  int16_t type;
  TextKind kind;
  int16_t count;
  size_t size;
  char* (*field)(HypInfo&, int index);
};

// Indexed both by the caller's index and by scoreMode, so the order must follow the score modes 0
// to 3.
const char* const kStandardNames[4] = {"R&K Standard", "AASM2007(ADULT)", "AASM2007(BABY)", "BABY Standard"};

const TextRow kTexts[] = {
    {HYPTEXT_SETTINGSPATH, TextKind::Path, 1, kPathField, [](HypInfo& r, int) { return r.settingsPath; }},
    {HYPTEXT_DATAPATH, TextKind::Path, 1, kPathField, [](HypInfo& r, int) { return r.dataPath; }},
    {HYPTEXT_STAGELABEL, TextKind::Stage, kStages, 16, [](HypInfo& r, int i) { return r.stages[i].label; }},
    {HYPTEXT_STAGESHORT, TextKind::Stage, kStages, 4, [](HypInfo& r, int i) { return r.stages[i].shortLabel; }},
    {HYPTEXT_TOPICLABEL, TextKind::Topic, kTopics, 16, [](HypInfo& r, int i) { return r.topicLabel[i]; }},
    {HYPTEXT_TOPICSHORT, TextKind::Topic, kTopics, 4, [](HypInfo& r, int i) { return r.topicShort[i]; }},
    {HYPTEXT_SCORELABEL, TextKind::Stage, kStages, 4, [](HypInfo& r, int i) { return r.stages[i].scoreLabel; }},
    {HYPTEXT_STANDARDNAME, TextKind::StandardName, 4, 0, nullptr},
    {HYPTEXT_SCORESTANDARD, TextKind::ScoreStandard, 1, 0, nullptr},
};

const TextRow* FindText(int32_t type) { return plat::FindRow(kTexts, &TextRow::type, int16_t(type)); }

// Takes no capacity: out needs room for the text and its terminator, up to 260 bytes for the path
// fields. Returns the length without the terminator.
int32_t CopyOut(char* out, const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(out, text, n + 1);
  return int32_t(uint16_t(n));
}

void SetDefaults(HypInfo& r) {
  r.sizeWord = kSizeWord;
  r.self = &r;
  r.epochCount = 1440;
  r.epochSeconds = 20;
  r.windowFlags[0] = 1;
  r.patientSizeWord = kPatientSizeWord;
  // Packs each colour with red in the low byte, so {255, 242, 233} becomes 0x00E9F2FF.
  for (int i = 0; i < kStages; ++i)
    r.colors[i] = uint32_t(kColors[i][0]) | uint32_t(kColors[i][1]) << 8 | uint32_t(kColors[i][2]) << 16;
}

void ReleaseGdi(HypInfo& r) {
  shell::DeleteObject(r.gdi.palette);
  for (int i = 0; i < kStages; ++i) {
    shell::DeleteObject(r.gdi.pens[i]);
    shell::DeleteObject(r.gdi.brushes[i]);
  }
  // Forgets the deleted objects, so a later release cannot delete the same handles again.
  r.gdi = HypGdi{};
  for (HypView& v : r.views) {
    shell::DeleteObject(v.image);
    v.image = nullptr;
  }
}

}  // namespace

// The cast alone reads no memory; the address is looked up before anyone dereferences it, so the
// handle of a deleted record gives nullptr.
HypInfo* Lock(HHYPINFO h) {
  auto* r = reinterpret_cast<HypInfo*>(h);
  return r && LiveRecords().count(r) ? r : nullptr;
}

int32_t EpochSeconds(HypInfo& r) {
  if (r.epochSeconds == 0) r.epochSeconds = kDefaultEpochSeconds;
  return r.epochSeconds;
}

int PatientSlot(int32_t textId) {
  for (int i = 0; i < kPatientSlots; ++i)
    if (kPatientIds[i] == textId) return i;
  return -1;
}

// The scan stops at cap bytes, and reaching cap means there is no room for the terminator. A
// 16-byte label takes 15 characters and refuses 16, leaving the field untouched.
bool CopyIfFits(char* field, size_t cap, const char* text) {
  const size_t n = strnlen(text, cap);
  if (n >= cap) return false;
  std::memcpy(field, text, n + 1);
  return true;
}

HYPCLOCK ClockOfSeconds(HypInfo& r, int64_t seconds) {
  // Called for its side effect: a stored epoch length of 0 becomes 30 here even though the clock
  // itself does not use it.
  EpochSeconds(r);
  int64_t t = seconds + r.report.item1;
  // Mode 0 gives the time of day by adding the recording's start; other modes keep elapsed time.
  // The date words startTime[0] to [2] are not read.
  if (r.timeMode == 0) t += int64_t(r.startTime[3]) * 3600 + int64_t(r.startTime[4]) * 60 + r.startTime[5];
  HYPCLOCK c;
  // Removes whole days from the hour. A start of 23:30:00 is 84600 s; 3600 s later t is 88200, so
  // 24 - 24 gives hour 0, and the remainder of 1800 s gives minute 30.
  c.hour = int16_t(t / 3600 - (t / 86400) * 24);
  c.minute = int16_t((t % 3600) / 60);
  c.second = int16_t(t % 60);
  return c;
}

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

uint16_t WINAPI NSLEEPCHARTGetVersion(void) { return 100; }

HHYPINFO WINAPI NSLEEPCHARTCreateInfo(HWND, const char* settingsPath) {
  // Checked before the record is allocated, so a refusal has nothing to free, and the strcpy below
  // relies on this limit.
  if (settingsPath && strnlen(settingsPath, kPathField) > plat::kMaxPath) return nullptr;
  auto* r = plat::NewLive<HypInfo>();
  if (!r) return nullptr;
  // Defaults go in before the settings are read, so that reading starts from a filled record and
  // can replace them.
  SetDefaults(*r);
  if (settingsPath) {
    std::strcpy(r->settingsPath, settingsPath);
    HypReadBaseInfo(*r, r->settingsPath);
  }
  return Handle(r);
}

// Returns a null handle in every case, so a caller can assign the result back to its variable.
HHYPINFO WINAPI NSLEEPCHARTDeleteInfo(HHYPINFO h) {
  HypInfo* r = Lock(h);
  if (!r) return nullptr;
  CloseHeldFile(*r);
  FreeStageBuffer(*r);
  ReleaseGdi(*r);
  // Comes last, because the steps above still reach the file, stage buffer and GDI objects through
  // the record.
  plat::FreeLive(r);
  return nullptr;
}

int32_t WINAPI NSLEEPCHARTSetInfo(HHYPINFO h, int32_t item, int32_t index, int32_t value) {
  HypInfo* r = Lock(h);
  const ItemRow* row = FindItem(item);
  // Narrowed before the range check: 0x10003 serves index 3, while 0xFFFF turns into -1 and is
  // refused.
  index = int16_t(index);
  if (!r || !row || row->width == Width::Const || index < 0 || index >= row->count) return 0;
  void* field = row->field(*r);
  if (row->width == Width::Word)
    static_cast<uint16_t*>(field)[index] = uint16_t(value);
  else
    static_cast<int32_t*>(field)[index] = value;
  return 1;
}

int32_t WINAPI NSLEEPCHARTGetInfo(HHYPINFO h, int32_t item, int32_t index) {
  HypInfo* r = Lock(h);
  const ItemRow* row = FindItem(item);
  index = int16_t(index);
  if (!r || !row || index < 0 || index >= row->count) return 0;
  // Must come before the field call, since constant rows have no field function.
  if (row->width == Width::Const) return row->constant;
  // During temporary scoring the count read is that of the pre-stages, while NSLEEPCHARTSetInfo
  // still writes epochCount.
  if (row->item == HYPINFO_EPOCHCOUNT && r->tempScore) return r->preStageCount;
  const void* field = row->field(*r);
  // Read as unsigned, so a stored -1 comes back as 65535.
  if (row->width == Width::Word) return static_cast<const uint16_t*>(field)[index];
  return static_cast<const int32_t*>(field)[index];
}

int32_t WINAPI NSLEEPCHARTSetTextInfo(HHYPINFO h, int32_t type, int32_t index, const char* text) {
  HypInfo* r = Lock(h);
  const TextRow* row = FindText(type);
  if (!r || !row || !row->field || !text) return 0;
  // Paths have a single field, so the caller's index is ignored rather than refused.
  if (row->kind == TextKind::Path) index = 0;
  if (index < 0 || index >= row->count) return 0;
  return CopyIfFits(row->field(*r, index), row->size, text) ? 1 : 0;
}

int32_t WINAPI NSLEEPCHARTGetTextInfo(HHYPINFO h, int32_t type, int32_t index, char* out) {
  if (!out) return 0;
  // Emptied before any check, so a failed call leaves an empty string. A result of 0 can therefore
  // mean a refusal or a text that is empty.
  out[0] = '\0';
  HypInfo* r = Lock(h);
  const TextRow* row = FindText(type);
  if (!r || !row) return 0;
  switch (row->kind) {
    case TextKind::Path: return CopyOut(out, row->field(*r, 0));
    case TextKind::StandardName:
      return index >= 0 && index < 4 ? CopyOut(out, kStandardNames[index]) : 0;
    case TextKind::ScoreStandard:
      return r->scoreMode >= 0 && r->scoreMode < 4 ? CopyOut(out, kStandardNames[r->scoreMode]) : 0;
    case TextKind::Stage:
      // Index 16 lies beyond the nine table entries and names a combined label that exists only in
      // score mode 0. For score labels it falls through to the range check below and gives 0.
      if (index == 16 && row->type != HYPTEXT_SCORELABEL)
        return r->scoreMode == 0 ? CopyOut(out, row->type == HYPTEXT_STAGELABEL ? "SWS" : "S") : 0;
      // A type of 0 marks an unused table entry, whose label is not reported.
      if (index < 0 || index >= kStages || r->stages[index].type == 0) return 0;
      return CopyOut(out, row->field(*r, index));
    case TextKind::Topic:
      return index >= 0 && index < kTopics ? CopyOut(out, row->field(*r, index)) : 0;
  }
  return 0;
}

int32_t WINAPI NSLEEPCHARTClearPatientText(HHYPINFO h) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  std::memset(r->patient, 0, sizeof r->patient);
  r->patientChanged = 0;
  r->patientSizeWord = kPatientSizeWord;
  return 1;
}

// Unlike NSLEEPCHARTSetTextInfo, an overlong text is cut to the slot instead of being refused.
int32_t WINAPI NSLEEPCHARTSetPatientText(HHYPINFO h, int32_t textId, const char* text) {
  HypInfo* r = Lock(h);
  const int slot = PatientSlot(textId);
  if (!r || !text || slot < 0) return 0;
  plat::CopyText932(r->patient[slot], kPatientSlotSize, text);
  return 1;
}

int32_t WINAPI NSLEEPCHARTGetPatientText(HHYPINFO h, int32_t textId, char* out) {
  if (!out) return 0;
  out[0] = '\0';
  HypInfo* r = Lock(h);
  const int slot = PatientSlot(textId);
  if (!r || slot < 0) return 0;
  return CopyOut(out, r->patient[slot]);
}

int32_t WINAPI NSLEEPCHARTGetEpochToClock(HHYPINFO h, int32_t epoch, HYPCLOCK* out) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  // Multiplied in 64 bits so the clock works from the full product; only the returned value is
  // narrowed to 32 bits.
  const int64_t seconds = int64_t(epoch) * EpochSeconds(*r);
  const HYPCLOCK c = ClockOfSeconds(*r, seconds);
  if (out) *out = c;
  return int32_t(seconds);
}

int32_t WINAPI NSLEEPCHARTGetTimeToClock(HHYPINFO h, int32_t seconds, HYPCLOCK* out) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  const HYPCLOCK c = ClockOfSeconds(*r, seconds);
  if (out) *out = c;
  return seconds;
}

int32_t WINAPI NSLEEPCHARTRelativeJumpEpoch(HHYPINFO h, int32_t delta) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  // Added in 64 bits, so a large delta cannot overflow before it is clamped.
  int64_t e = int64_t(r->currentEpoch) + delta;
  if (e >= r->epochCount) e = int64_t(r->epochCount) - 1;
  // Must follow the upper clamp: with an epoch count of 0 that one gives -1, which this raises to
  // 0.
  if (e < 0) e = 0;
  r->currentEpoch = int32_t(e);
  return r->currentEpoch;
}

}  // extern "C"
