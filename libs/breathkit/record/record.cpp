// The RESPINFO record: its handle, its item and text accessors, creation and deletion.
#include "record.h"

#include <cstring>
#include <new>

#include "fftport.h"
#include "platform/mbcs.h"
#include "platform/movable.h"
#include "platform/seams.h"
#include "sigstore.h"
#include "libs/breathkit/trends/trendwork.h"
#include "platform/rows.h"
#include "platform/livehandles.h"

namespace breathkit {
namespace {

// Gives callers access to the record through an opaque handle and numeric item codes. The get and
// set calls resolve the handle against the set of live records, find the item's row in a constant
// table, and check access and index before they touch a field. Rows without a field are computed,
// or reach into a locked list block. Texts take the same route through a second table. Creation
// enters a record into the live set and may load settings, while deletion releases what the record
// still holds before freeing it, after which the handle no longer resolves.
std::unordered_set<RESPINFO*>& LiveRecords() { return plat::LiveHandles<RESPINFO>(); }

// ---- the item table --------------------------------------------------------------------------

enum Access : uint8_t { kSet = 1, kGet = 2, kBoth = 3 };

// The field travels as a void pointer, so width must match the member's real type and count must
// not exceed its array length; nothing later checks either. A row with a null field must be dealt
// with before field is called: BRKITGetInfo sends such rows to Computed, and BRKITSetInfo has a
// branch for RESPINFO_INDEXCOUNT. Another settable computed item would need its own branch there.
struct ItemRow {
  int16_t item;
  Width width;
  uint8_t access;
  int16_t count;                        // indexes served
  void* (*field)(RESPINFO&);            // nullptr: the item is computed
  bool (*accepts)(const RESPINFO&, int32_t value);  // nullptr: any value
};

bool DivTimeRule(const RESPINFO&, int32_t v) { return ValidDivTime(v); }
// Lets 0 to 7 through: 7 is stored, while 8 or -1 is refused and the earlier count stays.
bool PosLevelRule(const RESPINFO&, int32_t v) { return v >= 0 && v < 8; }

// The lambda captures nothing, so it converts to the plain function pointer ItemRow holds. For an
// array member the address of the whole array is also that of its first element, which lets
// StoreItem and ReadItem index from it.
#define FIELD(expr) [](RESPINFO& r) -> void* { return &(expr); }
// The update level rows each point at one element of updateLevel and so serve only index 0, and
// the three RESPINFO_REPORTDONE codes are separate items rather than indexes of one.
const ItemRow kItems[] = {
    {RESPINFO_FILESTATE, Width::Word, kBoth, 1, FIELD(r.fileState), nullptr},
    {RESPINFO_READONLY, Width::Word, kBoth, 1, FIELD(r.readOnly), nullptr},
    {RESPINFO_PANELMODE, Width::Word, kSet, 1, FIELD(r.panelMode), nullptr},
    {RESPINFO_STARTTIME, Width::Word, kBoth, 6, FIELD(r.startTime), nullptr},
    {RESPINFO_SPAREVALUE, Width::Int, kBoth, 1, FIELD(r.spareValue), nullptr},
    {RESPINFO_REPORTLANGUAGE, Width::Word, kBoth, 1, FIELD(r.reportLanguage), nullptr},
    {RESPINFO_PESENABLE, Width::Word, kBoth, 1, FIELD(r.pesEnable), nullptr},
    {RESPINFO_EMGTRENDENABLE, Width::Word, kBoth, 1, FIELD(r.emgTrendEnable), nullptr},
    {RESPINFO_EPOCHCOUNT, Width::Int, kBoth, 1, FIELD(r.epochCount), nullptr},
    {RESPINFO_CURSOR, Width::Int, kBoth, 1, FIELD(r.cursor), nullptr},
    {RESPINFO_EPOCHTIME, Width::Int, kBoth, 1, FIELD(r.epochTime), nullptr},
    {RESPINFO_DIVTIME, Width::Int, kBoth, 1, FIELD(r.divTime), DivTimeRule},
    {RESPINFO_SAMPLERATE, Width::Int, kBoth, 1, FIELD(r.sampleRate), nullptr},
    {RESPINFO_RECORDSECONDS, Width::Int, kBoth, 1, FIELD(r.recordSeconds), nullptr},
    {RESPINFO_ONSETSECOND, Width::Int, kGet, 1, FIELD(r.onsetSecond), nullptr},
    {RESPINFO_ANALYSISEND, Width::Int, kGet, 1, nullptr, nullptr},
    {RESPINFO_TIMEMODE, Width::Word, kBoth, 1, FIELD(r.timeMode), nullptr},
    {RESPINFO_MODIFIED, Width::Word, kBoth, 1, FIELD(r.modified), nullptr},
    {RESPINFO_REPORTTIMEMODE, Width::Word, kBoth, 1, FIELD(r.reportTimeMode), nullptr},
    {RESPINFO_REPORTAWAKEMODE, Width::Word, kBoth, 1, FIELD(r.reportAwakeMode), nullptr},
    {RESPINFO_INDEXCOUNT, Width::Int, kBoth, 5, nullptr, nullptr},
    {RESPINFO_ANALYSISSECONDS, Width::Int, kBoth, 1, FIELD(r.analysisSeconds), nullptr},
    {RESPINFO_REPORTINDEXMODE, Width::Word, kBoth, 1, FIELD(r.reportIndexMode), nullptr},
    {RESPINFO_CHANNEL, Width::Int, kBoth, 16, FIELD(r.channels), nullptr},
    {RESPINFO_REPORTSAO2INDEXMODE, Width::Word, kBoth, 1, FIELD(r.reportSaO2IndexMode), nullptr},
    {RESPINFO_VIEWMINUTES, Width::Int, kBoth, 1, FIELD(r.viewMinutes), nullptr},
    {RESPINFO_VIEWSTART, Width::Int, kBoth, 1, FIELD(r.viewStart), nullptr},
    {RESPINFO_SHOWCURSOR, Width::Word, kBoth, 1, FIELD(r.showCursor), nullptr},
    {RESPINFO_SHOWAROUSAL, Width::Word, kBoth, 1, FIELD(r.showArousal), nullptr},
    {RESPINFO_RESPTRENDTYPE, Width::Word, kBoth, 1, FIELD(r.respTrendType), nullptr},
    {RESPINFO_RESPTRENDCOLOR, Width::Word, kBoth, 1, FIELD(r.respTrendColor), nullptr},
    {RESPINFO_SHOWCHS, Width::Word, kBoth, 1, FIELD(r.showChs), nullptr},
    {RESPINFO_SHOWINVCHS, Width::Word, kBoth, 1, FIELD(r.showInvChs), nullptr},
    {RESPINFO_SHOWPES, Width::Word, kBoth, 1, FIELD(r.showPes), nullptr},
    {RESPINFO_UPDATELEVELRESP, Width::Int, kBoth, 1, FIELD(r.updateLevel[RESPFAMILY_RESP]), nullptr},
    {RESPINFO_UPDATETIMERESP, Width::Int, kGet, 6, nullptr, nullptr},
    {RESPINFO_UPDATELEVELAROUSAL, Width::Int, kBoth, 1, FIELD(r.updateLevel[RESPFAMILY_AROUSAL]), nullptr},
    {RESPINFO_UPDATETIMEAROUSAL, Width::Int, kGet, 6, nullptr, nullptr},
    {RESPINFO_UPDATELEVELPLMS, Width::Int, kBoth, 1, FIELD(r.updateLevel[RESPFAMILY_PLMS]), nullptr},
    {RESPINFO_UPDATETIMEPLMS, Width::Int, kGet, 6, nullptr, nullptr},
    {RESPINFO_APNEATIME, Width::Int, kBoth, 1, FIELD(r.apneaTime), nullptr},
    {RESPINFO_APNEAALARM, Width::Int, kBoth, 1, FIELD(r.apneaAlarm), nullptr},
    {RESPINFO_HYPOTIME, Width::Int, kBoth, 1, FIELD(r.hypoTime), nullptr},
    {RESPINFO_AROUSALTIME, Width::Int, kBoth, 1, FIELD(r.arousalTime), nullptr},
    {RESPINFO_SAO2LIMITLEVEL, Width::Int, kBoth, 1, FIELD(r.sao2LimitLevel), nullptr},
    {RESPINFO_SAO2SMOOTH, Width::Word, kBoth, 1, FIELD(r.sao2Smooth), nullptr},
    {RESPINFO_SAO2TABLEMODE, Width::Word, kSet, 1, FIELD(r.sao2TableMode), nullptr},
    {RESPINFO_HYPOSAO2DOWN, Width::Int, kGet, 1, FIELD(r.hypoSaO2Down), nullptr},
    {RESPINFO_PLMSELECTPATTERN, Width::Word, kBoth, 1, FIELD(r.plmSelectPattern), nullptr},
    {RESPINFO_EMGTRENDSLOT, Width::Int, kBoth, 1, FIELD(r.emgTrendSlot), nullptr},
    {RESPINFO_EMGLEVEL, Width::Int, kBoth, 1, FIELD(r.emgLevel), nullptr},
    {RESPINFO_PLMWAKESTAGE, Width::Word, kBoth, 1, FIELD(r.plmWakeStage), nullptr},
    {RESPINFO_PESAREAMODE, Width::Word, kSet, 1, FIELD(r.pesAreaMode), nullptr},
    {RESPINFO_REPORTDONE, Width::Word, kGet, 1, FIELD(r.report.sao2TrendDone), nullptr},
    {RESPINFO_REPORTDONE + 1, Width::Word, kGet, 1, FIELD(r.report.hrTrendDone), nullptr},
    {RESPINFO_REPORTDONE + 2, Width::Word, kGet, 1, FIELD(r.report.cpapTrendDone), nullptr},
    {RESPINFO_POSLEVELCOUNT, Width::Word, kBoth, 1, FIELD(r.posLevelCount), PosLevelRule},
    {RESPINFO_POSLEVELLOW, Width::Int, kBoth, 8, FIELD(r.posLevelLow), nullptr},
    {RESPINFO_POSLEVELHIGH, Width::Int, kBoth, 8, FIELD(r.posLevelHigh), nullptr},
    {RESPINFO_POSVALUE, Width::Int, kBoth, 5, FIELD(r.posValue), nullptr},
};
#undef FIELD

const ItemRow* FindItem(int16_t item) { return plat::FindRow(kItems, &ItemRow::item, item); }

// The event list of a family (RESPINFO_INDEXCOUNT's index), or nullptr.
HRESPBLOCK ListOfFamily(const RESPINFO& r, int16_t family) {
  // Families and lists have separate numberings, so the mapping is spelled out. A family without a
  // case gives nullptr, which reads as a count of 0 and makes a set fail.
  switch (family) {
    case RESPFAMILY_RESP: return r.lists[RESPLIST_RESP];
    case RESPFAMILY_AROUSAL: return r.lists[RESPLIST_AROUSAL];
    case RESPFAMILY_PLMS: return r.lists[RESPLIST_PLMS];
    case RESPFAMILY_PES: return r.lists[RESPLIST_PES];
    default: return nullptr;
  }
}

int32_t AnalysisEnd(const RESPINFO& r) {
  // Widened to 64 bits because epochTime can be set to any 32-bit value and doubling it could
  // overflow.
  const int64_t end = r.sleepEndSecond;
  // The sleep end counts only when it lies after the onset and beyond two epochs. With onset 0 and
  // epochs of 20 seconds, an end of 40 falls back to recordSeconds, while 41 is returned as it is.
  if (end <= r.onsetSecond || end <= int64_t(r.epochTime) * 2) return r.recordSeconds;
  return r.sleepEndSecond;
}

int32_t UpdateTimePart(const RESPINFO& r, int family, int16_t index) {
  const int32_t stamp = r.updateTime[family];
  plat::LocalTime t{};
  // A family that was never stamped, or a stamp that cannot be converted, reads as 0 in all six
  // parts.
  if (stamp <= 0 || !plat::LocalTimeOf(stamp, &t)) return 0;
  const int parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  // The index needs no check here because the item rows serve only 0 to 5, in the order year,
  // month, day, hour, minute, second.
  return parts[index];
}

int32_t Computed(const RESPINFO& r, int16_t item, int16_t index) {
  switch (item) {
    case RESPINFO_ANALYSISEND: return AnalysisEnd(r);
    case RESPINFO_UPDATETIMERESP: return UpdateTimePart(r, RESPFAMILY_RESP, index);
    case RESPINFO_UPDATETIMEAROUSAL: return UpdateTimePart(r, RESPFAMILY_AROUSAL, index);
    case RESPINFO_UPDATETIMEPLMS: return UpdateTimePart(r, RESPFAMILY_PLMS, index);
    case RESPINFO_INDEXCOUNT: {
      // For this item the index is a family, not a position in a list. The guard keeps the block
      // locked until the count has been read.
      plat::MovableLockGuard<RespIndexListHead> list(ListOfFamily(r, index));
      return list ? list.get()->count : 0;
    }
    default: return 0;
  }
}

// Item 25 overwrites a list's count only with a count the list can hold.
int32_t SetIndexCount(RESPINFO& r, int16_t family, int32_t value) {
  plat::MovableLockGuard<RespIndexListHead> list(ListOfFamily(r, family));
  // A list with capacity 10 accepts 10 but refuses 11 and -1, leaving its count unchanged. Only
  // the count moves; the entries themselves are not touched.
  if (!list || value < 0 || value > list.get()->capacity) return 0;
  list.get()->count = value;
  return 1;
}

// ---- the text table ----------------------------------------------------------------------------

struct TextRow {
  int16_t item;
  int16_t count;
  // Includes the terminator, so a size of 64 holds at most 63 bytes of text. It must equal the
  // size of the member the row returns.
  size_t size;
  // Decides what happens to a text that is too long: a path is refused, other texts are cut.
  bool path;
  char* (*field)(RESPINFO&, int index);
};

const TextRow kTexts[] = {
    {RESPTEXT_INIPATH, 1, kPathField, true, [](RESPINFO& r, int) { return r.iniPath; }},
    {RESPTEXT_RSPPATH, 1, kPathField, true, [](RESPINFO& r, int) { return r.rspPath; }},
    {RESPTEXT_TRENDTITLE, 1, 64, false, [](RESPINFO& r, int) { return r.trendTitle; }},
    {RESPTEXT_POSLABEL, 8, 32, false, [](RESPINFO& r, int i) { return r.posLabel[i]; }},
    {RESPTEXT_POSNAME, 5, 32, false, [](RESPINFO& r, int i) { return r.posName[i]; }},
};

const TextRow* FindText(int16_t item) { return plat::FindRow(kTexts, &TextRow::item, item); }

}  // namespace

// The handle is the record's address, but it is looked up in the live set before anything reads
// through it, so a null or deleted handle yields nullptr. Despite the name no lock is taken, and
// callers have nothing to release.
RESPINFO* Lock(HRESPINFO h) {
  auto* r = reinterpret_cast<RESPINFO*>(h);
  return r && LiveRecords().count(r) ? r : nullptr;
}

void CopyText(char* field, size_t cap, const char* text) { plat::CopyText932(field, cap, text); }

int32_t CopyFieldOut(char* out, const char* field, size_t cap) {
  // The search stops at cap - 1, so even a field without a terminator gives at most cap - 1 bytes.
  // The caller's buffer needs room for one more, the terminator written below.
  const size_t n = strnlen(field, cap - 1);
  std::memcpy(out, field, n);
  out[n] = '\0';
  return int32_t(n);
}

// Does no range check: the caller must have checked index against the row. A 16-bit item given
// 0x12345 keeps 0x2345.
void StoreItem(void* field, Width width, int index, int32_t value) {
  if (width == Width::Word)
    static_cast<uint16_t*>(field)[index] = uint16_t(value);
  else
    static_cast<int32_t*>(field)[index] = value;
}

int32_t ReadItem(const void* field, Width width, int index) {
  // Reading as unsigned is what turns a stored -1 into 65535, also for members declared as signed
  // 16-bit.
  if (width == Width::Word) return static_cast<const uint16_t*>(field)[index];
  return static_cast<const int32_t*>(field)[index];
}

void FreeBlocks(HRESPBLOCK* blocks, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    plat::MovableFree(blocks[i]);
    blocks[i] = nullptr;
  }
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

uint16_t WINAPI BRKITGetVersion(void) { return BRKIT_VERSION; }

HRESPINFO WINAPI BRKITCreateInfo(HWND, const char* settingsPath) {
  // Checked before the allocation, so a refusal leaves nothing to free. It also guarantees that
  // the strcpy below fits: at most 259 bytes plus the terminator.
  if (settingsPath && strnlen(settingsPath, kPathField) >= kPathField) return nullptr;
  auto* r = plat::NewLive<RESPINFO>();
  if (!r) return nullptr;
  r->sizeStamp = BRKIT_SIZESTAMP;
  r->self = Handle(r);
  // ReadBaseInfo does not set the epoch length, so this value holds with or without settings until
  // the item is set.
  r->epochTime = 20;
  if (settingsPath) {
    // The path stays in the record, and later loads and saves without a path of their own use it.
    std::strcpy(r->iniPath, settingsPath);
    ReadBaseInfo(*r, r->iniPath);
  }
  return Handle(r);
}

// Answers nullptr whether or not the handle was live, so a caller can assign the result back to
// its handle variable.
HRESPINFO WINAPI BRKITDeleteInfo(HRESPINFO h) {
  RESPINFO* r = Lock(h);
  if (!r) return nullptr;
  // The owner is meant to close the event file and release the trend buffers first; a record
  // deleted without that must not leave the file open or the FFT objects behind.
  if (r->eventFile) SIGSTORECloseBioFile(static_cast<HBIOFILE>(r->eventFile));
  r->eventFile = nullptr;
  // These calls work on the record itself, so they must come before FreeLive.
  DeleteTrendBuffers(*r);
  ForgetDetector(*r);
  FreeBlocks(r->codeBuffers);
  FreeBlocks(r->lists);
  plat::FreeLive(r);
  return nullptr;
}

int32_t WINAPI BRKITSetInfo(HRESPINFO h, int32_t item, int32_t index, int32_t value) {
  RESPINFO* r = Lock(h);
  const ItemRow* row = FindItem(int16_t(item));
  // Indexes are cut to 16 bits before the range check, as item codes are before the lookup:
  // 0x10003 is taken as index 3.
  const int16_t i = int16_t(index);
  if (!r || !row || !(row->access & kSet) || i < 0 || i >= row->count) return 0;
  // Must come before the lines below, since this row has no field function to call.
  if (row->item == RESPINFO_INDEXCOUNT) return SetIndexCount(*r, i, value);
  if (row->accepts && !row->accepts(*r, value)) return 0;
  StoreItem(row->field(*r), row->width, i, value);
  return 1;
}

int32_t WINAPI BRKITGetInfo(HRESPINFO h, int32_t item, int32_t index) {
  RESPINFO* r = Lock(h);
  const ItemRow* row = FindItem(int16_t(item));
  const int16_t i = int16_t(index);
  // A failure answers 0, which a caller cannot tell from a stored 0.
  if (!r || !row || !(row->access & kGet) || i < 0 || i >= row->count) return 0;
  if (!row->field) return Computed(*r, row->item, i);
  return ReadItem(row->field(*r), row->width, i);
}

int32_t WINAPI BRKITSetTextInfo(HRESPINFO h, int32_t item, int32_t index, const char* text) {
  RESPINFO* r = Lock(h);
  const TextRow* row = FindText(int16_t(item));
  const int16_t i = int16_t(index);
  if (!r || !row || !text) return 0;
  if (row->count > 1 && (i < 0 || i >= row->count)) return 0;
  // Texts with a single field ignore the index passed in, whatever its value.
  const int idx = row->count == 1 ? 0 : i;
  // A cut path would name another file: it is refused instead.
  if (row->path && strnlen(text, kPathField) >= kPathField) return 0;
  // A title of 62 single-byte characters followed by a double-byte one keeps just the 62, because
  // half a character is never stored.
  CopyText(row->field(*r, idx), row->size, text);
  return 1;
}

int32_t WINAPI BRKITGetTextInfo(HRESPINFO h, int32_t item, int32_t index, char* out) {
  if (!out) return 0;
  // Cleared before any other check, so an unknown item, bad index or dead handle leaves an empty
  // string rather than old content. The buffer must hold the field's full size, up to 260 bytes
  // for a path.
  out[0] = '\0';
  RESPINFO* r = Lock(h);
  const TextRow* row = FindText(int16_t(item));
  const int16_t i = int16_t(index);
  if (!r || !row) return 0;
  if (row->count > 1 && (i < 0 || i >= row->count)) return 0;
  return int32_t(uint16_t(CopyFieldOut(out, row->field(*r, row->count == 1 ? 0 : i), row->size)));
}

}  // extern "C"
