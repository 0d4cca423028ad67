// The result files: the event file (.RSP) and the trend file (.RTD) beside the recording.
//
// A save writes both files whole to temporaries beside their targets and replaces the old ones
// only when both writes are complete, so that a full disk or a lost volume leaves the old pair
// as it was. The event file that the record holds open is released for its replace and held
// again afterwards: the new one when the save succeeded, the old one otherwise.
//
// An open checks both files whole before anything of the record changes: the container (the
// section's length against the file, the block chain up to its end block) and every count and
// length against the block that holds it. A native file that fails a check is refused as
// damaged and the record stays as it was; a file that is not a native file opens with empty
// lists, or leaves the trend unread.
#include "resultfiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "libs/breathkit/events/lists.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "libs/sigstore/heldfile.h"
#include "sigstore.h"

namespace breathkit {

bool StoresInt16Points(int16_t mode) {
  switch (mode) {
    case RESPTRACE_BIOSIGNAL:
    case RESPTRACE_SAO2:
    case RESPTRACE_POSITION:
    case RESPTRACE_RESPCORRELATE:
    case RESPTRACE_HR:
    case RESPTRACE_CPAP: return true;
    default: return false;
  }
}

int64_t SlotDataWords(int16_t mode, int64_t points) {
  if (points < 1) return 0;
  if (StoresInt16Points(mode)) return (points + 4) / 2;
  if (mode == RESPTRACE_DSA) return (points + 4) * kDsaValues;
  return 0;
}

namespace {

// ---- the lists of the event file ----------------------------------------------------------

struct ListBlock {
  int32_t id;
  int slot;            // RESPLIST_*
  int32_t entryWords;  // 4, or 20 for the Pes list
  int codes;           // the code buffer the entries are replayed into, -1 none
};
// In the order the event file holds them.
constexpr ListBlock kListBlocks[] = {
    {kRspBlockResp, RESPLIST_RESP, 4, kRespCodes},
    {kRspBlockArousal, RESPLIST_AROUSAL, 4, kArousalCodes},
    {kRspBlockPlms, RESPLIST_PLMS, 4, kPlmCodes},
    {kRspBlockSaO2, RESPLIST_SAO2, 4, -1},
    {kRspBlockPes, RESPLIST_PES, 20, kPesCodes},
};

// The head words a list block carries: the list head from its count on.
static_assert(sizeof(RespIndexListHead) - offsetof(RespIndexListHead, count) == kListHeadWords * 4);

// The words of a list's block, empty when the list does not exist.
std::vector<uint32_t> ListWords(HRESPBLOCK h, int32_t entryWords) {
  std::vector<uint32_t> words;
  plat::MovableLockGuard<unsigned char> lock(h);
  if (!lock) return words;
  // ListLock bounds the count by what the block holds, whatever a direct-access caller wrote.
  int32_t count = 0;
  if (entryWords == 20) {
    PesList list(h);
    count = list ? list.count() : 0;
  } else {
    EventList list(h);
    count = list ? list.count() : 0;
  }
  words.resize(size_t(kListHeadWords) + size_t(count) * size_t(entryWords));
  std::memcpy(words.data(), lock.get() + offsetof(RespIndexListHead, count), words.size() * 4);
  return words;
}

bool WriteListBlocks(RESPINFO& r, HBIOFILE f) {
  for (const ListBlock& b : kListBlocks) {
    if (!r.lists[b.slot]) continue;
    const std::vector<uint32_t> words = ListWords(r.lists[b.slot], b.entryWords);
    if (words.empty()) continue;
    if (!PSGFILECreateUserInfo(f, 0, b.id, kResultSubId, words.data(), int32_t(words.size()))) return false;
  }
  return true;
}

// The file information, the header, the section start and its wave information of both files.
bool StartResultFile(const RESPINFO& r, HBIOFILE f, const char* title) {
  const int32_t info[6] = {1, 100, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) SIGSTORESetInfo(f, i + 1, info[i]);
  if (!PSGFILECreateBaseHeader(f) || PSGFILEStartRecordWave(f) < 0) return false;
  const int32_t items[][2] = {{1, 1}, {2, 1}, {3, 1}, {20, 0}, {21, 1}};
  for (const auto& item : items) PSGFILESetWaveInfo(f, 0, item[0], item[1]);
  for (int i = 0; i < 6; ++i) PSGFILESetWaveInfo(f, 0, 10 + i, uint16_t(r.startTime[i]));
  PSGFILESetWaveText(f, 0, 1, title);
  return PSGFILECreateWaveInfo(f) != 0;
}

bool WriteEventContents(RESPINFO& r, HBIOFILE f) {
  return StartResultFile(r, f, r.eventFileTitle) && WriteListBlocks(r, f) && PSGFILEEndRecordWave(f) != 0;
}

// ---- the trend file ---------------------------------------------------------------------------

// Texts in the table: at most field - 1 bytes and a terminator, cut at a character boundary.
void PutText(uint32_t* words, int32_t firstWord, size_t field, const char* text) {
  char bytes[64] = {};
  plat::CopyText932(bytes, field, text);
  std::memcpy(words + firstWord, bytes, field);
}

// A text of the table read back: never beyond its field, whether terminated or not.
void TakeText(char* out, size_t cap, const uint32_t* words, int32_t firstWord, size_t field) {
  char bytes[65] = {};
  std::memcpy(bytes, words + firstWord, field);
  plat::CopyText932(out, cap, bytes);
}

// The trend data slots a table holds: the fixed slots 16-18 keep no points.
int32_t TableSlots(const RESPINFO& r) { return std::clamp<int32_t>(r.trendSlotCount, 0, RESPTREND_DATASLOTS); }

// The words of the table that carry a record field as it is: where each lies and how wide the
// field is (16-bit fields are stored zero-extended). The writer and the reader walk the same rows.
// The same rows serve the slot records' words, over a slot in place of the record.
template <class Record>
struct FieldWord {
  int32_t word;
  Width width;
  void* (*field)(Record&);
};
using TableWord = FieldWord<RESPINFO>;
using SlotWord = FieldWord<RespTrendSlot>;
#define FIELD(expr) [](RESPINFO& r) -> void* { return &(expr); }
const TableWord kTableHead[] = {
    {2, Width::Int, FIELD(r.apneaTime)},       {3, Width::Int, FIELD(r.hypoTime)},
    {4, Width::Int, FIELD(r.sao2LimitLevel)},  {5, Width::Word, FIELD(r.sao2Smooth)},
    {7, Width::Word, FIELD(r.posLevelCount)},  {8, Width::Int, FIELD(r.hypoSaO2Down)},
    {9, Width::Int, FIELD(r.updateLevel[0])},  {10, Width::Int, FIELD(r.updateTime[0])},
    {11, Width::Int, FIELD(r.updateLevel[1])}, {12, Width::Int, FIELD(r.updateTime[1])},
    {13, Width::Int, FIELD(r.updateLevel[2])}, {14, Width::Int, FIELD(r.updateTime[2])},
    {16, Width::Int, FIELD(r.emgTrendSlot)},   {17, Width::Int, FIELD(r.emgLevel)},
};
#undef FIELD

#define SLOT(expr) [](RespTrendSlot& s) -> void* { return &(expr); }
const SlotWord kSlotWords[] = {
    {0, Width::Word, SLOT(s.mode)},        {1, Width::Word, SLOT(s.selSignal)},   {2, Width::Word, SLOT(s.analyType)},
    {3, Width::Int, SLOT(s.divTime)},      {4, Width::Int, SLOT(s.minScale)},     {5, Width::Int, SLOT(s.maxScale)},
    {6, Width::Int, SLOT(s.lowLimit)},     {7, Width::Int, SLOT(s.hiLimit)},      {8, Width::Int, SLOT(s.pointsInUse)},
    {9, Width::Int, SLOT(s.samplesPerPoint)}, {10, Width::Int, SLOT(s.bioColor)}, {11, Width::Int, SLOT(s.fftPoint)},
    {12, Width::Int, SLOT(s.sampleRate)},
};
#undef SLOT

// The texts of a slot record: first word and field size.
struct SlotText {
  int32_t word;
  size_t size;
  char* (*field)(RespTrendSlot&);
};
const SlotText kSlotTexts[] = {
    {16, 64, [](RespTrendSlot& s) { return s.label; }},
    {32, 32, [](RespTrendSlot& s) { return s.selLabel; }},
};

std::vector<uint32_t> SlotTable(RESPINFO& r) {
  std::vector<uint32_t> t(kTableWords, 0);
  t[0] = kTableWords - 10;
  t[1] = uint32_t(TableSlots(r));
  t[6] = uint32_t(r.recordSeconds);
  t[15] = uint32_t(r.desaturationLevel);
  for (const TableWord& w : kTableHead) t[size_t(w.word)] = uint32_t(ReadItem(w.field(r), w.width, 0));
  for (int i = 0; i < 8; ++i) {
    t[size_t(28 + i)] = uint32_t(r.posLevelLow[i]);
    t[size_t(36 + i)] = uint32_t(r.posLevelHigh[i]);
    PutText(t.data(), 60 + 8 * i, 32, r.posLabel[i]);
  }
  PutText(t.data(), 44, 64, r.trendTitle);
  for (int32_t n = 0; n < TableSlots(r); ++n) {
    RespTrendSlot& s = r.slots[n];
    uint32_t* w = t.data() + kTableFirstSlot + kTableSlotWords * n;
    for (const SlotWord& x : kSlotWords) w[x.word] = uint32_t(ReadItem(x.field(s), x.width, 0));
    // A slot without a data block has no points to store.
    if (!s.data) w[8] = 0;
    for (const SlotText& x : kSlotTexts) PutText(w, x.word, x.size, x.field(s));
  }
  return t;
}

// The words of slot n's data block: the points in use from the start of its data block, padded
// with zeros where the block ends first (the stored length rounds up past the last point).
std::vector<uint32_t> SlotData(const RespTrendSlot& s) {
  std::vector<uint32_t> words;
  const int64_t n = SlotDataWords(s.mode, s.pointsInUse);
  if (n <= 0 || !s.data) return words;
  plat::MovableLockGuard<unsigned char> data(s.data);
  if (!data) return words;
  words.assign(size_t(n), 0);
  const size_t bytes = std::min(size_t(n) * 4, plat::MovableSize(s.data));
  std::memcpy(words.data(), data.get(), bytes);
  return words;
}

bool WriteTrendContents(RESPINFO& r, HBIOFILE f) {
  if (!StartResultFile(r, f, r.trendFileTitle)) return false;
  const std::vector<uint32_t> table = SlotTable(r);
  if (!PSGFILECreateUserInfo(f, 0, kRtdBlockTable, kResultSubId, table.data(), kTableWords)) return false;
  for (int32_t n = 0; n < TableSlots(r); ++n) {
    const std::vector<uint32_t> words = SlotData(r.slots[n]);
    if (words.empty()) continue;
    if (words.size() > size_t(INT32_MAX / 4) ||
        !PSGFILECreateUserInfo(f, 0, kRtdBlockSlotData + n, kResultSubId, words.data(), int32_t(words.size())))
      return false;
  }
  return PSGFILEEndRecordWave(f) != 0;
}

// ---- whole-file saves --------------------------------------------------------------------------

// An existing target that cannot be written stays as it is: the save does not replace it.
bool TargetWritable(const char* path) {
  if (!plat::FileExists(path)) return true;
  plat::File probe;
  return probe.Open(path, plat::OpenMode::ReadWrite);
}

bool UsablePath(const char* path) { return path && path[0] && strnlen(path, kPathField) < kPathField; }

// One file of a save, written whole to its temporary and waiting for its commit.
class PendingFile {
 public:
  // Writes the file; false (and nothing pending) when any step of the write failed.
  template <class Contents>
  bool Write(const char* target, Contents contents) {
    if (!UsablePath(target) || !TargetWritable(target)) return false;
    save_ = std::make_unique<plat::SaveTransaction>(target);
    if (!save_->ok()) return Drop();
    HBIOFILE f = SIGSTOREOpenBioFile(save_->temp_path().c_str(), BIOFILE_CREATE, 4);
    if (!f) return Drop();
    const bool written = contents(f);
    SIGSTORECloseBioFile(f);
    if (!written || !save_->CloseFile()) return Drop();
    target_ = target;
    return true;
  }
  bool pending() const { return save_ != nullptr; }
  const char* target() const { return target_.c_str(); }
  bool Commit() { return save_ && save_->Commit(); }

 private:
  bool Drop() {
    save_.reset();
    return false;
  }
  std::unique_ptr<plat::SaveTransaction> save_;
  std::string target_;
};

using sigstore::OpenForReading;

// The path of the event file the record holds, empty when it holds none.
std::string HeldPath(const RESPINFO& r) {
  char path[kPathField] = {};
  if (r.eventFile) PSGFILEGetWaveText(static_cast<HBIOFILE>(r.eventFile), 0, 2, path);
  return path;
}

void ReleaseHeld(RESPINFO& r) {
  if (r.eventFile) SIGSTORECloseBioFile(static_cast<HBIOFILE>(r.eventFile));
  r.eventFile = nullptr;
}

// ---- reading the event file --------------------------------------------------------------------

// What a result file is as a container, before SIGSTORE reads it: missing (or not readable),
// foreign (not a native file: it opens with empty lists), whole, or a native file that is cut or
// whose block chain does not hold together. Only the one section a result file has is walked.
enum class Container { Missing, Foreign, Whole, Damaged };

Container CheckContainer(const char* path) {
  static const char kMagic[8] = {'J', 'S', 'S', 'R', '-', 'S', 'P', 'G'};
  plat::File file;
  if (!path || !file.Open(path, plat::OpenMode::Read)) return Container::Missing;
  const int64_t size = file.Size();
  if (size < 0) return Container::Missing;
  uint8_t head[48] = {};
  const int64_t got = file.ReadUpTo(0, head, sizeof head);
  if (got < 0) return Container::Missing;
  // A file cut inside the magic (an empty file too) is the start of a native file.
  if (std::memcmp(head, kMagic, size_t(std::min<int64_t>(got, 8))) != 0) return Container::Foreign;
  if (got < int64_t(sizeof head)) return Container::Damaged;
  const plat::ByteOrder order = head[16] == 'B' ? plat::ByteOrder::Big : plat::ByteOrder::Little;
  if (head[18] < '0' || head[18] > '9' || std::atoi(std::string(reinterpret_cast<char*>(head) + 18, 4).c_str()) < 1)
    return Container::Damaged;
  plat::ByteReader section(head + 32, 16, order);
  const int64_t length = section.U32();
  if (section.U32() != PSGBLK_SECTION) return Container::Damaged;
  // The section head carries its length once the section was ended; the file must hold it all.
  const int64_t end = 32 + length;
  if (length < 32 || end > size) return Container::Damaged;
  // Blocks follow one another up to the end block, which closes the section exactly; the
  // result files' own blocks carry a count of words that fills them.
  int64_t at = 48;
  for (int blocks = 0; blocks < 100000; ++blocks) {
    uint8_t b[24] = {};
    if (at + 16 > end || file.ReadUpTo(at, b, sizeof b) < 16) return Container::Damaged;
    plat::ByteReader block(b, sizeof b, order);
    const int64_t n = block.U32();
    const uint32_t id = block.U32();
    if (n == 0) return at + 16 == end ? Container::Whole : Container::Damaged;
    if (n < 16 || n % 4 != 0 || at + n > end) return Container::Damaged;
    if (id >= uint32_t(kRspBlockResp) && id < uint32_t(kRtdBlockSlotData + RESPTREND_DATASLOTS)) {
      block.Skip(8);
      if (n < 24 || int64_t(block.U32()) * 4 + 24 != n) return Container::Damaged;
    }
    at += n;
  }
  return Container::Damaged;
}

// The most entries a list read from a file may hold: one per point of the record.
int64_t MostEntries(const RESPINFO& r) {
  const int64_t points = std::max<int64_t>(r.bufferPoints, (int64_t(r.recordSeconds) + kMarginSeconds) * PointsPerSecond(r));
  return std::min<int64_t>(points, kMaxListEntries);
}

int32_t CreateListOf(HRESPINFO h, int slot, int32_t capacity, int32_t level) {
  switch (slot) {
    case RESPLIST_RESP: return BRKITCreateRespIndexData(h, capacity);
    case RESPLIST_AROUSAL: return BRKITCreateArousalIndexData(h, capacity);
    case RESPLIST_PLMS: return BRKITCreatePLMsIndexData(h, capacity);
    case RESPLIST_SAO2: return BRKITCreateSaO2IndexData(h, capacity, level);
    default: return BRKITCreatePesIndexData(h, capacity);
  }
}

// A point of a list stored at another DivTime, in the record's points (kept within 32 bits: a
// point beyond the buffer is cleared by the replay, not wrapped into it).
int64_t ConvertPoint(int64_t point, int32_t from, int32_t to) {
  return std::clamp<int64_t>(point * from / to, INT32_MIN, INT32_MAX);
}

// Converts the entries' points from the stored DivTime to the record's, so that every event
// stays at its seconds when the plug-in has changed the point length since the save.
template <class Rec>
void ConvertEntries(Rec* rec, int32_t n, int32_t from, int32_t to) {
  for (int32_t i = 0; i < n; ++i) {
    const int64_t start = ConvertPoint(rec[i].start, from, to);
    const int64_t end = ConvertPoint(int64_t(rec[i].start) + rec[i].duration, from, to);
    rec[i].start = int32_t(start);
    if (rec[i].duration > 0) rec[i].duration = int32_t(std::clamp<int64_t>(end - start, 1, INT32_MAX));
    if constexpr (sizeof(Rec) == sizeof(PesIndexRecord)) rec[i].a[1] = int32_t(ConvertPoint(rec[i].a[1], from, to));
  }
}

// Writes every entry that lies inside the buffer into it; an entry that would not fit is
// cleared in the list (code, start and duration 0) and not replayed.
template <class Rec>
void Replay(CodeLock& codes, Rec* rec, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    Rec& e = rec[i];
    if (e.start >= 0 && e.duration > 0 && int64_t(e.start) + e.duration < codes.inUse()) {
      codes.Fill(e.start, int64_t(e.start) + e.duration, uint16_t(e.code));
    } else {
      e.code = e.start = e.duration = 0;
    }
  }
}

// A list block as the file holds it, checked whole before the record takes any of it.
struct TakenList {
  const ListBlock* block = nullptr;
  std::vector<uint32_t> words;  // empty: the file has no such block
};

// Reads and checks one list block: false when the block is there but does not hold together
// (its count against its length, its DivTime, more entries than the record has points).
bool TakeListBlock(HBIOFILE f, const RESPINFO& r, const ListBlock& b, TakenList& out) {
  out.block = &b;
  if (SIGSTOREFindIndexPtr(f, 0, b.id, kResultSubId, nullptr) <= 0) return true;
  const int32_t stored = PSGFILEReadUserInfo(f, 0, b.id, kResultSubId, nullptr);
  if (stored < kListHeadWords) return false;
  out.words.assign(size_t(stored), 0);
  if (PSGFILEReadUserInfo(f, 0, b.id, kResultSubId, out.words.data()) != stored) return false;
  const int32_t n = int32_t(out.words[0]);
  if (n < 0 || int64_t(n) * b.entryWords + kListHeadWords != stored || n > MostEntries(r)) return false;
  return b.codes < 0 || ValidDivTime(int32_t(out.words[2]));
}

// Puts a taken list block into the family's fresh list and replays its entries into the code
// buffer. The code buffer is emptied first: a record that held another file's events before
// would otherwise show them beside this file's.
void ApplyListBlock(HRESPINFO h, RESPINFO& r, const TakenList& t) {
  const ListBlock& b = *t.block;
  if (t.words.empty()) return;
  const int32_t n = int32_t(t.words[0]);
  const int32_t divTime = int32_t(t.words[2]);
  const bool points = b.codes >= 0;
  // The fresh list takes the count where it can; a longer list is made for it.
  HRESPBLOCK list = r.lists[b.slot];
  int32_t capacity = 0;
  {
    plat::MovableLockGuard<RespIndexListHead> head(list);
    if (!head) return;
    capacity = head.get()->capacity;
  }
  if (n > capacity) {
    if (CreateListOf(h, b.slot, n, r.desaturationLevel) != n) return;
    list = r.lists[b.slot];
  }
  plat::MovableLockGuard<unsigned char> block(list);
  if (!block) return;
  std::memcpy(block.get() + offsetof(RespIndexListHead, count), t.words.data(), t.words.size() * 4);
  auto* head = reinterpret_cast<RespIndexListHead*>(block.get());
  if (!points) return;
  const bool convert = ValidDivTime(r.divTime) && divTime != r.divTime;
  if (convert) head->divTime = r.divTime;
  CodeLock codes(r, CodeFamily(b.codes));
  if (codes) std::fill_n(codes.points(), codes.inUse(), uint16_t(0));
  auto replay = [&](auto* rec) {
    if (convert) ConvertEntries(rec, n, divTime, r.divTime);
    if (codes) Replay(codes, rec, n);
  };
  if (b.entryWords == 20)
    replay(reinterpret_cast<PesIndexRecord*>(head + 1));
  else
    replay(reinterpret_cast<RespIndexRecord*>(head + 1));
}

// An event file opened and its list blocks read, before the record takes any of it.
struct TakenEvents {
  HBIOFILE file = nullptr;
  int16_t readOnly = 0;
  bool native = false;  // a native file with its wave information: the lists are taken
  std::vector<TakenList> lists;
};

// Opens and checks the event file. A native file that is cut or whose blocks do not hold
// together is Damaged: taking the part before the damage would show a shorter night as the
// stored one, and the next save would write it over the file.
Container TakeRespDataFile(const RESPINFO& r, const char* path, TakenEvents& out) {
  if (CheckContainer(path) == Container::Damaged) return Container::Damaged;
  out.file = OpenForReading(path, &out.readOnly);
  if (!out.file) return Container::Missing;
  out.native = SIGSTOREGetInfo(out.file, BIOINFO_ACCEPTED) == 1 && PSGFILEReadRecordInfo(out.file, 0);
  if (!out.native) return Container::Foreign;
  for (const ListBlock& b : kListBlocks) {
    TakenList t;
    if (!TakeListBlock(out.file, r, b, t)) {
      SIGSTORECloseBioFile(out.file);
      out.file = nullptr;
      return Container::Damaged;
    }
    out.lists.push_back(std::move(t));
  }
  return Container::Whole;
}

// Reads the taken event file into the record; answers the open file, which the record keeps.
HBIOFILE ReadRespDataFile(HRESPINFO h, RESPINFO& r, const TakenEvents& taken) {
  HBIOFILE f = taken.file;
  r.readOnly = taken.readOnly;
  std::fill(std::begin(r.channels), std::end(r.channels), -1);
  r.trendSlotCount = 0;
  BRKITCreateRespIndexData(h, 0);
  BRKITCreateArousalIndexData(h, 0);
  BRKITCreatePLMsIndexData(h, 0);
  BRKITCreateSaO2IndexData(h, 0, 30);
  if (!taken.native) return f;
  for (int i = 0; i < 6; ++i) r.startTime[i] = int16_t(PSGFILEGetWaveInfo(f, 0, 10 + i));
  for (const TakenList& t : taken.lists) {
    if (t.block->slot == RESPLIST_PES) {
      if (!r.pesEnable && t.words.empty()) continue;
      BRKITCreatePesIndexData(h, 0);
    }
    ApplyListBlock(h, r, t);
  }
  r.modified = 0;
  return f;
}

// ---- reading the trend file ------------------------------------------------------------------

// What a slot table says, checked whole before the record takes any of it.
bool TableSound(const std::vector<uint32_t>& t) {
  const int32_t slots = int32_t(t[1]);
  const int32_t levels = int32_t(t[7]);
  const int32_t seconds = int32_t(t[6]);
  const int32_t emgSlot = int32_t(t[16]);
  if (slots < 0 || slots > RESPTREND_DATASLOTS || levels < 0 || levels > 7 || seconds < 0) return false;
  if (emgSlot < 0 || emgSlot > RESPTREND_DATASLOTS) return false;
  for (int32_t n = 0; n < slots; ++n) {
    const uint32_t* w = t.data() + kTableFirstSlot + kTableSlotWords * n;
    const int32_t divTime = int32_t(w[3]);
    if (divTime <= 0) return false;
    // The block a slot with points would get must be one the library makes.
    const int16_t mode = int16_t(w[0]);
    if (SlotDataWords(mode, int32_t(w[8])) == 0) continue;
    const int64_t capacity = (int64_t(seconds) + kTrendFileMarginSeconds) * 1000 / divTime;
    const int64_t bytes = mode == RESPTRACE_DSA ? (capacity + 1) * 256 : capacity * 2 + 256;
    if (bytes > kMaxTrendBlockBytes) return false;
  }
  return true;
}

void FreeSlotData(RespTrendSlot& s) {
  plat::MovableFree(s.data);
  s.data = nullptr;
  s.capacity = 0;
  s.pointsInUse = 0;
}

// A trend file as the file holds it: the slot table and the points of every slot that has
// them, each checked against the table before the record takes any of it.
struct TakenTrend {
  std::vector<uint32_t> table;
  std::vector<uint32_t> points[RESPTREND_DATASLOTS];
};

// The points a slot record says it keeps, with the capacity its data block gets.
struct SlotPoints {
  int16_t mode;
  int32_t points;
  int64_t words, capacity;
};
SlotPoints PointsOf(const std::vector<uint32_t>& t, int32_t n) {
  const uint32_t* w = t.data() + kTableFirstSlot + kTableSlotWords * n;
  SlotPoints p{int16_t(w[0]), int32_t(w[8]), 0, 0};
  p.words = SlotDataWords(p.mode, p.points);
  p.capacity = (int64_t(int32_t(t[6])) + kTrendFileMarginSeconds) * 1000 / int32_t(w[3]);
  return p;
}

// Reads and checks the trend file: Missing and Foreign leave the record's trend as it is,
// Damaged refuses the open, Whole hands the table and the points over in out.
Container TakeTrendFile(const char* path, TakenTrend& out) {
  if (!UsablePath(path)) return Container::Missing;
  const Container container = CheckContainer(path);
  if (container != Container::Whole) return container == Container::Damaged ? container : Container::Missing;
  HBIOFILE f = SIGSTOREOpenBioFile(path, BIOFILE_READ, 30);
  if (!f) return Container::Missing;
  struct Closer {
    HBIOFILE f;
    ~Closer() { SIGSTORECloseBioFile(f); }
  } closer{f};
  if (SIGSTOREGetInfo(f, BIOINFO_ACCEPTED) != 1 || !PSGFILEReadRecordInfo(f, 0)) return Container::Foreign;
  if (SIGSTOREFindIndexPtr(f, 0, kRtdBlockTable, kResultSubId, nullptr) <= 0 ||
      PSGFILEReadUserInfo(f, 0, kRtdBlockTable, kResultSubId, nullptr) != kTableWords)
    return Container::Damaged;
  out.table.assign(kTableWords, 0);
  if (PSGFILEReadUserInfo(f, 0, kRtdBlockTable, kResultSubId, out.table.data()) != kTableWords ||
      !TableSound(out.table))
    return Container::Damaged;
  for (int32_t n = 0; n < int32_t(out.table[1]); ++n) {
    const SlotPoints p = PointsOf(out.table, n);
    if (p.words == 0) continue;
    const int32_t id = kRtdBlockSlotData + n;
    if (p.points > p.capacity || SIGSTOREFindIndexPtr(f, 0, id, kResultSubId, nullptr) <= 0 ||
        PSGFILEReadUserInfo(f, 0, id, kResultSubId, nullptr) != p.words)
      return Container::Damaged;
    out.points[n].assign(size_t(p.words), 0);
    if (PSGFILEReadUserInfo(f, 0, id, kResultSubId, out.points[n].data()) != p.words) return Container::Damaged;
  }
  return Container::Whole;
}

// Puts slot n's taken points into a new data block sized for the stored recording.
bool ApplySlotData(RespTrendSlot& s, const TakenTrend& t, int32_t n) {
  const SlotPoints p = PointsOf(t.table, n);
  FreeSlotData(s);
  if (p.words == 0 || t.points[n].empty()) return false;
  const size_t bytes = p.mode == RESPTRACE_DSA ? size_t(p.capacity + 1) * 256 : size_t(p.capacity) * 2 + 256;
  HRESPBLOCK block = plat::MovableAlloc(bytes);
  plat::MovableLockGuard<unsigned char> data(block);
  if (!data) {
    plat::MovableFree(block);
    return false;
  }
  std::memcpy(data.get(), t.points[n].data(), std::min(bytes, t.points[n].size() * 4));
  s.data = block;
  s.capacity = int32_t(p.capacity);
  s.pointsInUse = p.points;
  return true;
}

// Restores the trend slots from a taken trend file; answers the data blocks read.
int32_t ReadTrendDataFile(RESPINFO& r, const TakenTrend& taken) {
  const std::vector<uint32_t>& t = taken.table;
  const int32_t slots = int32_t(t[1]);
  r.trendSlotCount = int16_t(slots);
  for (const TableWord& w : kTableHead) StoreItem(w.field(r), w.width, 0, int32_t(t[size_t(w.word)]));
  r.desaturationLevel = t[15] ? int32_t(t[15]) : 30;
  for (int i = 0; i < 8; ++i) {
    r.posLevelLow[i] = int32_t(t[size_t(28 + i)]);
    r.posLevelHigh[i] = int32_t(t[size_t(36 + i)]);
    TakeText(r.posLabel[i], sizeof r.posLabel[i], t.data(), 60 + 8 * i, 32);
  }
  TakeText(r.trendTitle, sizeof r.trendTitle, t.data(), 44, 64);
  for (int32_t n = 0; n < RESPTREND_DATASLOTS; ++n) {
    RespTrendSlot& s = r.slots[n];
    FreeSlotData(s);
    if (n >= slots) {
      s.mode = 0;
      continue;
    }
    const uint32_t* w = t.data() + kTableFirstSlot + kTableSlotWords * n;
    for (const SlotWord& x : kSlotWords) StoreItem(x.field(s), x.width, 0, int32_t(w[x.word]));
    for (const SlotText& x : kSlotTexts) TakeText(x.field(s), x.size, w, x.word, x.size);
  }
  int32_t read = 0;
  for (int32_t n = 0; n < slots; ++n) {
    RespTrendSlot& s = r.slots[n];
    s.levelCount = 0;
    read += ApplySlotData(s, taken, n);
    if (s.mode == RESPTRACE_POSITION) {
      s.levelCount = r.posLevelCount;
      std::memcpy(s.levelLow, r.posLevelLow, sizeof s.levelLow);
      std::memcpy(s.levelHigh, r.posLevelHigh, sizeof s.levelHigh);
      std::memcpy(s.levelLabel, r.posLabel, sizeof s.levelLabel);
    }
  }
  return read;
}

// ---- the save ----------------------------------------------------------------------------------

int32_t Save(HRESPINFO h, const char* eventPath, const char* trendPath) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  // The event file this state writes, if any.
  const char* eventTarget = nullptr;
  switch (r->fileState) {
    case 1: eventTarget = eventPath; break;
    case 2: eventTarget = eventPath ? eventPath : r->rspPath; break;
    case 3: eventTarget = r->rspPath; break;
    default: break;
  }
  const bool eventWanted = eventTarget != nullptr;
  const bool trendWanted = TableSlots(*r) > 0;
  const char* trendTarget = trendPath ? trendPath : r->rtdPath;

  // A read-only event file is never written (the save then fails), but the trend file still
  // is. Any other failed write keeps both old files: nothing is replaced.
  PendingFile event, trend;
  const bool eventWritten =
      !eventWanted || (!r->readOnly && event.Write(eventTarget, [&](HBIOFILE f) { return WriteEventContents(*r, f); }));
  if (!eventWritten && !r->readOnly) return 0;
  const bool trendWritten =
      !trendWanted || trend.Write(trendTarget, [&](HBIOFILE f) { return WriteTrendContents(*r, f); });
  if (!trendWritten) return 0;

  // Both are written: the held event file steps aside for the replace, and the old event file
  // comes back when the trend file cannot follow it.
  const std::string held = HeldPath(*r);
  bool committed = true;
  if (event.pending()) {
    plat::FileSnapshot old(event.target());
    ReleaseHeld(*r);
    committed = event.Commit();
    if (committed && trend.pending() && !trend.Commit()) {
      old.PutBack();
      committed = false;
    }
    r->eventFile = OpenForReading(committed ? event.target() : held.c_str(), nullptr);
    if (committed) {
      r->modified = 0;
      r->fileState = 2;
    }
  } else if (trend.pending()) {
    committed = trend.Commit();
  }
  // A record that was new when the night opened kept no trend path: the one its first save
  // wrote becomes its own, so that the next save without paths rewrites the same file (the
  // close after an edit of a night analysed from scratch).
  if (committed && trendPath && !r->rtdPath[0]) std::strcpy(r->rtdPath, trendPath);
  return eventWritten && committed ? 1 : 0;
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITOpenRespData(HRESPINFO h, const char* eventPath, const char* trendPath) {
  RESPINFO* r = Lock(h);
  if (!r || !UsablePath(eventPath) || (trendPath && strnlen(trendPath, kPathField) >= kPathField)) return 0;
  // Both files are checked before the record changes: a damaged one refuses the open whole.
  if (CheckContainer(eventPath) == Container::Damaged) return RESPFILE_DAMAGEDEVENT;
  if (trendPath && CheckContainer(trendPath) == Container::Damaged) return RESPFILE_DAMAGEDTREND;
  TakenEvents events;
  const Container eventFile = TakeRespDataFile(*r, eventPath, events);
  if (eventFile == Container::Damaged) return RESPFILE_DAMAGEDEVENT;
  if (!events.file) {
    r->readOnly = 0;
    return 0;
  }
  TakenTrend trend;
  const Container trendFile = TakeTrendFile(trendPath, trend);
  if (trendFile == Container::Damaged) {
    SIGSTORECloseBioFile(events.file);
    return RESPFILE_DAMAGEDTREND;
  }
  HBIOFILE f = ReadRespDataFile(h, *r, events);
  // A file held from before is let go: the record holds one event file.
  ReleaseHeld(*r);
  std::strcpy(r->rspPath, eventPath);
  std::strcpy(r->rtdPath, trendPath ? trendPath : "");
  r->eventFile = f;
  r->fileState = 2;
  if (trendFile == Container::Whole) ReadTrendDataFile(*r, trend);
  return 1;
}

int32_t WINAPI BRKITSaveRespData(HRESPINFO h, const char* eventPath, const char* trendPath) {
  if ((eventPath && strnlen(eventPath, kPathField) >= kPathField) ||
      (trendPath && strnlen(trendPath, kPathField) >= kPathField))
    return 0;
  return Save(h, eventPath, trendPath);
}

int32_t WINAPI BRKITCloseRespData(HRESPINFO h) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  if (r->fileState >= 1 && r->fileState <= 3) ReleaseHeld(*r);
  for (HRESPBLOCK list : r->lists) {
    plat::MovableLockGuard<RespIndexListHead> head(list);
    if (head) head.get()->count = 0;
  }
  r->fileState = 0;
  return 1;
}

}  // extern "C"
