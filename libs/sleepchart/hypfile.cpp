// The hypno data file (*.HYP): a native recording file without waves, holding the start time,
// the patient texts, the user values and one score table, written and read through SIGSTORE.
// The same score table goes into, or comes from, a recording the caller holds open.
#include <algorithm>
#include <iterator>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "record.h"
#include "shell.h"
#include "libs/sigstore/heldfile.h"
#include "sigstore.h"

namespace sleepchart {
namespace {

constexpr int32_t kScoreSubId = 1;
constexpr int32_t kUserInfoWords = 60;
constexpr int32_t kMinReadEpochs = 2000;
// More user words than any writer stores mean a damaged block; its values are not taken.
constexpr int32_t kMaxUserWords = 1 << 16;
// Files written here hold at most 127 characters per patient text.
constexpr int32_t kStoredTextLength = 128;

// HYPCODE of the stage codes 1-9 (index 0 is "not scored").
constexpr uint16_t kHypCode[kStages + 1] = {0, 11, 12, 13, 14, 10, 20, 30, 50, 60};

uint16_t HypCode(int16_t stage) { return stage >= 1 && stage <= kStages ? kHypCode[stage] : 0; }

int16_t StageOfCode(uint32_t code) {
  for (int16_t s = 1; s <= kStages; ++s)
    if (kHypCode[s] == code) return s;
  return 0;
}

// Patient texts in the order a file stores them, and the stored lengths a recording takes.
constexpr int32_t kFileTextIds[] = {11, 13, 14, 22, 23, 21, 24, 25, 101, 104, 105, 106, 107, 201, 301, 302, 303, 304, 305};
constexpr int32_t kReadTextIds[] = {11, 13, 14, 21, 22, 23, 24, 25, 101, 104, 105, 106, 107, 201, 301, 302, 303, 304, 305};
constexpr struct {
  int32_t id, length;
} kRecordingTexts[] = {{11, 20},   {13, 32},   {14, 32},   {22, 12},  {21, 4},    {23, 12},  {24, 128},
                       {25, 128},  {101, 80},  {104, 40},  {105, 32}, {106, 32},  {107, 32}, {201, 80},
                       {301, 128}, {302, 128}, {303, 128}, {304, 128}, {305, 128}};

const char* PatientText(const HypInfo& r, int32_t id) {
  const int slot = PatientSlot(id);
  return slot >= 0 ? r.patient[slot] : "";
}

// Epochs of the record that the buffer really holds.
int32_t HeldEpochs(const HypInfo& r) { return std::clamp(r.epochCount, 0, r.slots); }

// One epoch's 32-bit score word: topic bits above the stage code.
uint32_t ScoreWord(const HypStageRec& s) { return uint32_t(s.topics) << 16 | HypCode(s.stage); }

int32_t ScoreItem(HBIOFILE f, int32_t item, int32_t index = 0) {
  int32_t v = 0;
  PSGFILEGetScoreTableInfo(f, item, index, &v);
  return v;
}

// Stages of epochs 0 .. count - 1 from the file's score table. The whole epoch word is read,
// so that topics 9 to 16 come back too.
void ReadStages(HypInfo& r, HBIOFILE f, int32_t count) {
  for (int32_t e = 0; e < count; ++e) {
    HypStageRec* s = Slot(r, e);
    if (!s) break;
    const uint32_t v = uint32_t(ScoreItem(f, 11, e));
    s->stage = s->stageCopy = StageOfCode(v & 0xFFFF);
    s->topics = uint16_t(v >> 16);
  }
}

// The start date of a copy that begins at epoch first: one day on when that epoch lies past
// midnight of the recording's first day.
void CopyStartDate(const HypInfo& r, int32_t first, int32_t epochSeconds, uint16_t out[6]) {
  std::memcpy(out, r.startTime, 6 * sizeof(uint16_t));
  const int64_t t = int64_t(r.startTime[3]) * 3600 + int64_t(r.startTime[4]) * 60 + r.startTime[5] +
                    int64_t(first) * epochSeconds;
  const int month = r.startTime[1];
  if (t < 86400 || month < 1 || month > 12) return;
  int last = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) last = 30;
  if (month == 2) last = r.startTime[0] % 4 == 0 ? 29 : 28;
  if (++out[2] <= last) return;
  out[2] = 1;
  if (++out[1] <= 12) return;
  out[1] = 1;
  ++out[0];
}

// Which epochs a writer stores: all of them, or the range first .. end - 1 as a new score.
struct Range {
  bool whole = true;
  int32_t first = 0, end = 0;
};

bool WriteContents(HypInfo& r, HBIOFILE f, const Range& range) {
  const int32_t seconds = EpochSeconds(r);
  const int32_t info[6] = {1, 100, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) SIGSTORESetInfo(f, i + 1, info[i]);
  if (!PSGFILECreateBaseHeader(f) || PSGFILEStartRecordWave(f) < 0) return false;

  uint16_t start[6];
  if (range.whole) std::memcpy(start, r.startTime, sizeof start);
  else CopyStartDate(r, range.first, seconds, start);
  const int32_t waveItems[][2] = {{1, 1}, {2, 1}, {3, 1}, {20, 0}, {21, 1}};
  for (const auto& item : waveItems) PSGFILESetWaveInfo(f, 0, item[0], item[1]);
  for (int i = 0; i < 6; ++i) PSGFILESetWaveInfo(f, 0, 10 + i, start[i]);
  PSGFILESetWaveText(f, 0, 1, r.recordTitle);
  if (!PSGFILECreateWaveInfo(f)) return false;

  int32_t texts = 0;
  for (int32_t id : kFileTextIds) {
    char text[kStoredTextLength];
    plat::CopyText932(text, sizeof text, PatientText(r, id));
    texts = SIGSTORESetTextBuffer(f, nullptr, -1, kStoredTextLength, id, text) & 0xFFFF;
  }
  if (!PSGFILECreateTextInfo(f, nullptr, PSGBLK_TEXTINFO, texts)) return false;

  if (r.userInfo) {
    uint32_t words[kUserInfoWords] = {};
    for (int i = 0; i < 8; ++i) words[4 + i] = uint32_t(r.userData[i]);
    if (!PSGFILECreateUserInfo(f, 0, PSGBLK_HYPUSERINFO, kScoreSubId, words, kUserInfoWords)) return false;
  }
  if (!PSGFILEEndRecordWave(f)) return false;
  if (!r.stageBuffer) return true;

  const int32_t count = HeldEpochs(r);
  if (!PSGFILECreateScoreTable(f, kScoreSubId, count + kSpareSlots)) return false;
  PSGFILESetScoreTableInfo(f, 8, 0, r.scoreMode);
  PSGFILESetScoreTableInfo(f, 2, 0, count);
  PSGFILESetScoreTableInfo(f, 3, 0, seconds);
  PSGFILESetScoreTableInfo(f, 4, 0, r.report.item1);
  PSGFILESetScoreTableInfo(f, 7, 0, r.startOffset);
  if (range.whole) {
    PSGFILESetScoreTableInfo(f, 5, 0, r.report.sleepOnset);
    PSGFILESetScoreTableInfo(f, 6, 0, r.report.sleepOffset);
    PSGFILESetScoreTableInfo(f, 15, 0, r.lastUpdatedEpoch);
    PSGFILESetScoreTableInfo(f, 16, 0, r.furthestUpdatedEpoch);
    for (int i = 0; i < 6; ++i) PSGFILESetScoreTableInfo(f, 17, i, r.updateTime[i]);
    for (int32_t e = 0; e < count; ++e) PSGFILESetScoreTableInfo(f, 10, e, int32_t(ScoreWord(r.stageBuffer[e])));
  } else {
    const int32_t onset = std::max(r.report.sleepOnset - range.first, 0);
    int32_t offset = r.report.sleepOffset - range.first;
    if (offset < onset) offset = range.end - onset;
    PSGFILESetScoreTableInfo(f, 5, 0, onset);
    PSGFILESetScoreTableInfo(f, 6, 0, offset);
    PSGFILESetScoreTableInfo(f, 15, 0, 0);
    PSGFILESetScoreTableInfo(f, 16, 0, range.end - 1);
    for (int i = 0; i < 6; ++i) PSGFILESetScoreTableInfo(f, 17, i, r.updateTime[i]);
    for (int32_t e = std::max(range.first, 0); e < range.end && e < count; ++e)
      PSGFILESetScoreTableInfo(f, 10, e - range.first, int32_t(ScoreWord(r.stageBuffer[e])));
  }
  PSGFILESetScoreTableText(f, 20, 0, r.recordTitle);
  return PSGFILECreateScoreInfo(f, 1) != 0;
}

using sigstore::OpenForReading;

bool SameFile(const char* a, const char* b) { return plat::CompareNoCase932(a, b) == 0; }

// An existing target that cannot be written stays as it is: the save does not replace it.
bool TargetWritable(const char* path) {
  if (!plat::FileExists(path)) return true;
  plat::File probe;
  return probe.Open(path, plat::OpenMode::ReadWrite);
}

// Writes the record (or a range of it) to a temporary file beside target and replaces target
// only when every write succeeded. A held file of the same name is released for the replace
// and held again afterwards (the new file on success, the old one otherwise).
bool WriteHypnoFile(HypInfo& r, const char* target, const Range& range) {
  if (!target || strnlen(target, kPathField) > plat::kMaxPath || !TargetWritable(target)) return false;
  plat::SaveTransaction save(target);
  if (!save.ok()) return false;
  HBIOFILE f = SIGSTOREOpenBioFile(save.temp_path().c_str(), BIOFILE_CREATE, 4);
  if (!f) return false;
  const bool written = WriteContents(r, f, range);
  SIGSTORECloseBioFile(f);
  if (!written) return false;
  const bool releaseHeld = r.heldFile && SameFile(target, r.dataPath);
  if (releaseHeld) CloseHeldFile(r);
  const bool committed = save.Commit();
  if (releaseHeld) r.heldFile = OpenForReading(r.dataPath, nullptr);
  if (committed && range.whole) {
    r.modified = 0;
    r.patientChanged = 0;
  }
  return committed;
}

bool WriteWhole(HypInfo& r, const char* target) { return WriteHypnoFile(r, target, Range{}); }

void CloseData(HypInfo& r) {
  CloseHeldFile(r);
  r.epochCount = r.loadedEpochs = r.recordEpochs = 0;
  r.lastUpdatedEpoch = r.furthestUpdatedEpoch = 0;
  r.dataState = HYPDATA_NONE;
  r.modified = 0;
}

// What a hypno data file holds, read and checked whole before anything of the record changes:
// a damaged file must not pass for a sound one, nor leave parts of itself in the record.
struct HypnoContents {
  uint16_t start[6] = {};
  char patient[std::size(kReadTextIds)][kPatientSlotSize] = {};
  bool userInfo = false;
  int32_t userData[8] = {};
  bool scored = false;
  int32_t capacity = 0, scoreMode = 0, count = 0, epochSeconds = 0, startOffset = 0;
  int32_t item1 = 0, onset = 0, offset = 0, furthest = 0, last = 0;
  uint16_t updateTime[6] = {};
  std::vector<uint32_t> words;  // the score word of every epoch below the count
};

bool KnownCode(uint32_t code) { return code == 0 || StageOfCode(code) != 0; }

// The blocks of section 0 that the reader found, as offset and end.
struct Blocks {
  std::vector<std::pair<int64_t, int64_t>> found;
  // The block of this id (its head into head); false when the file has none.
  bool Find(HBIOFILE f, int32_t id, int32_t subId, uint32_t head[16]) {
    const int32_t at = SIGSTOREFindIndexPtr(f, 0, id, subId, head);
    if (at <= 0) return false;
    found.emplace_back(at, int64_t(at) + head[0]);
    return true;
  }
  // The blocks follow one another without a gap (a block whose head was damaged would leave
  // one), and the file ends with the end block after the last of them. An ended section says
  // its length in its head: the end block must close it exactly, so that a file cut right after
  // a whole block is not taken for one that ends there. Only a section never ended may stop
  // after its last whole block. Anything else is a block cut in two, or a chain whose later
  // blocks can no longer be found.
  bool Whole(const char* path, plat::ByteOrder order) {
    if (found.empty()) return false;
    std::sort(found.begin(), found.end());
    for (size_t i = 1; i < found.size(); ++i)
      if (found[i].first != found[i - 1].second) return false;
    plat::File file;
    if (!file.Open(path, plat::OpenMode::Read)) return false;
    constexpr int64_t kSectionAt = 32, kSectionHead = 16, kEndBlock = 16;
    uint8_t head[4];
    if (!file.ReadAt(kSectionAt, head, sizeof head)) return false;
    const int64_t length = plat::Load32(head, order);
    const int64_t size = file.Size(), end = found.back().second;
    if (length > kSectionHead) {
      if (kSectionAt + length != end + kEndBlock) return false;
    } else if (size == end) {
      return true;
    }
    // The end block is 16 zero bytes; the head of a block cut short right after it is not.
    uint8_t tail[kEndBlock];
    if (size != end + kEndBlock || !file.ReadAt(end, tail, sizeof tail)) return false;
    return std::all_of(std::begin(tail), std::end(tail), [](uint8_t b) { return b == 0; });
  }
};

// Reads the file behind f into c; false when it is not a whole, readable hypno data file.
bool ReadHypnoContents(HBIOFILE f, const char* path, HypnoContents& c) {
  if (SIGSTOREGetInfo(f, BIOINFO_ACCEPTED) != 1 || SIGSTOREGetInfo(f, BIOINFO_SECTIONS) < 1) return false;
  if (!PSGFILEReadRecordInfo(f, 0)) return false;
  uint32_t head[16] = {};
  Blocks blocks;
  if (!blocks.Find(f, PSGBLK_WAVEINFO, 0, head)) return false;
  for (int i = 0; i < 6; ++i) c.start[i] = uint16_t(PSGFILEGetWaveInfo(f, 0, 10 + i));

  // An ID missing from the file empties its slot; a text block that is there must read whole.
  if (blocks.Find(f, PSGBLK_TEXTINFO, 0, head)) {
    if (PSGFILEReadTextInfo(f, nullptr, 0, PSGBLK_TEXTINFO) != int32_t(head[4])) return false;
    for (size_t i = 0; i < std::size(kReadTextIds); ++i) {
      char text[256] = {};
      SIGSTOREGetTextIDBuffer(f, nullptr, kReadTextIds[i], text);
      plat::CopyText932(c.patient[i], kPatientSlotSize, text);
    }
  }

  if (blocks.Find(f, PSGBLK_HYPUSERINFO, kScoreSubId, head)) {
    const int32_t words = PSGFILEReadUserInfo(f, 0, PSGBLK_HYPUSERINFO, kScoreSubId, nullptr);
    if (words <= 0 || words > kMaxUserWords) return false;
    std::vector<uint32_t> w(size_t(words), 0);
    if (PSGFILEReadUserInfo(f, 0, PSGBLK_HYPUSERINFO, kScoreSubId, w.data()) != words) return false;
    if (words > 7 + 4) {
      for (int i = 0; i < 8; ++i) c.userData[i] = int32_t(w[size_t(4 + i)]);
      c.userInfo = true;
    }
  }

  if (blocks.Find(f, PSGBLK_SCORE, kScoreSubId, head)) {
    // The table must hold every epoch of its capacity, and every epoch a stage code.
    constexpr uint32_t kScoreHead = 128;
    const uint32_t capacity = head[5];
    if (capacity == 0 || capacity > uint32_t(kMaxStageEpochs) || head[0] != kScoreHead + 4 * capacity) return false;
    if (PSGFILEReadScoreInfo(f, 0, kScoreSubId) != int32_t(capacity)) return false;
    c.scored = true;
    c.capacity = int32_t(capacity);
    c.count = ScoreItem(f, 2);
    c.epochSeconds = ScoreItem(f, 3);
    if (c.count < 0 || c.count > c.capacity || c.epochSeconds <= 0) return false;
    c.scoreMode = ScoreItem(f, 8);
    c.startOffset = ScoreItem(f, 7);
    c.item1 = ScoreItem(f, 4);
    c.onset = ScoreItem(f, 5);
    c.offset = ScoreItem(f, 6);
    c.furthest = ScoreItem(f, 16);
    c.last = ScoreItem(f, 15);
    for (int i = 0; i < 6; ++i) c.updateTime[i] = uint16_t(ScoreItem(f, 17, i));
    // The whole epoch word is read, so that topics 9 to 16 come back too.
    c.words.resize(size_t(c.count));
    for (int32_t e = 0; e < c.count; ++e) {
      c.words[size_t(e)] = uint32_t(ScoreItem(f, 11, e));
      if (!KnownCode(c.words[size_t(e)] & 0xFFFF)) return false;
    }
  }
  return blocks.Whole(path, SIGSTOREGetInfo(f, BIOINFO_BYTEORDER) == 1 ? plat::ByteOrder::Big : plat::ByteOrder::Little);
}

// Puts what a file held into the record. A file without a score table leaves no stages of an
// earlier night behind: the buffer stays, emptied.
bool TakeContents(HypInfo& r, const HypnoContents& c, const char* path) {
  if (c.scored) {
    if (!CreateStageBuffer(r, std::max(c.capacity, kMinReadEpochs))) return false;
  } else {
    const int32_t capacity = r.capacity;
    ResetScoreState(r);
    if (r.stageBuffer) std::memset(r.stageBuffer, 0, size_t(r.slots) * sizeof(HypStageRec));
    r.capacity = capacity;
  }
  std::strcpy(r.dataPath, path);
  std::memcpy(r.startTime, c.start, sizeof r.startTime);
  for (size_t i = 0; i < std::size(kReadTextIds); ++i)
    std::memcpy(r.patient[PatientSlot(kReadTextIds[i])], c.patient[i], kPatientSlotSize);
  r.userInfo = c.userInfo ? 1 : 0;
  std::memcpy(r.userData, c.userData, sizeof r.userData);
  r.recordEpochs = 0;
  r.lastUpdatedEpoch = r.furthestUpdatedEpoch = 0;
  if (c.scored) {
    r.scoreMode = int16_t(c.scoreMode);
    r.epochCount = r.loadedEpochs = c.count;
    r.epochSeconds = c.epochSeconds;
    r.startOffset = c.startOffset;
    r.report.item1 = c.item1;
    r.report.sleepOnset = c.onset;
    r.report.sleepOffset = c.offset;
    r.furthestUpdatedEpoch = c.furthest;
    r.currentEpoch = r.lastUpdatedEpoch = c.last;
    std::memcpy(r.updateTime, c.updateTime, sizeof r.updateTime);
    for (int32_t e = 0; e < c.count; ++e) {
      HypStageRec* s = Slot(r, e);
      if (!s) break;
      const uint32_t v = c.words[size_t(e)];
      s->stage = s->stageCopy = StageOfCode(v & 0xFFFF);
      s->topics = uint16_t(v >> 16);
    }
  }
  r.modified = r.tempScore = r.patientChanged = 0;
  return true;
}

// The file at path, read whole and checked, or NULL: then the record is as it was.
HBIOFILE HypReadHypnoFile(HypInfo& r, const char* path) {
  int16_t readOnly = 0;
  HBIOFILE f = OpenForReading(path, &readOnly);
  if (!f) return nullptr;
  auto c = std::make_unique<HypnoContents>();
  if (!ReadHypnoContents(f, path, *c) || !TakeContents(r, *c, path)) {
    SIGSTORECloseBioFile(f);
    return nullptr;
  }
  r.readOnly = readOnly;
  return f;
}

// Refills the held recording's own text buffer with the record's patient texts.
void RefillRecordingTexts(HypInfo& r, HBIOFILE f) {
  int32_t index = 0;
  for (const auto& t : kRecordingTexts) {
    char text[kStoredTextLength + 1];
    plat::CopyText932(text, size_t(t.length) + 1, PatientText(r, t.id));
    SIGSTORESetTextBuffer(f, nullptr, index++, t.length, t.id, text);
  }
}

}  // namespace

void CloseHeldFile(HypInfo& r) {
  if (r.heldFile) SIGSTORECloseBioFile(r.heldFile);
  r.heldFile = nullptr;
}

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

int32_t WINAPI NSLEEPCHARTOpenHypnoData(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r || !path || strnlen(path, kPathField) > plat::kMaxPath) return 0;
  // The file is read whole before the record changes: a refused file leaves it as it was.
  HBIOFILE f = HypReadHypnoFile(*r, path);
  if (!f) return 0;
  // A file still held would be lost with its handle: it is closed now.
  CloseHeldFile(*r);
  r->heldFile = f;
  std::strcpy(r->dataPath, path);
  r->dataState = HYPDATA_OPENED;
  return 1;
}

int32_t WINAPI NSLEEPCHARTSaveHypnoData(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  switch (r->dataState) {
    case HYPDATA_NEW: {
      if (!path || !WriteWhole(*r, path)) return 0;
      if (!r->heldFile || !SameFile(path, r->dataPath)) {
        CloseHeldFile(*r);
        std::strcpy(r->dataPath, path);
        r->heldFile = OpenForReading(r->dataPath, nullptr);
      }
      r->dataState = HYPDATA_OPENED;
      return 1;
    }
    case HYPDATA_OPENED: {
      const std::string target = path ? path : r->dataPath;
      if (!WriteWhole(*r, target.c_str())) return 0;
      CloseData(*r);
      return 1;
    }
    case HYPDATA_REWRITE: {
      const std::string target = r->dataPath;
      if (!WriteWhole(*r, target.c_str())) return 0;
      CloseData(*r);
      r->dataState = HYPDATA_OPENED;
      return 1;
    }
  }
  return 0;
}

int32_t WINAPI NSLEEPCHARTCopyHypnoData(HHYPINFO h, const char* path, int32_t first, int32_t end) {
  HypInfo* r = Lock(h);
  if (!r || r->dataState == HYPDATA_NONE) return 0;
  if (first < 0) first = 0;
  if (end < first) return 0;
  Range range;
  range.whole = false;
  range.first = first;
  range.end = end;
  return WriteHypnoFile(*r, path, range) ? 1 : 0;
}

int32_t WINAPI NSLEEPCHARTCloseHypnoData(HHYPINFO h) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  CloseData(*r);
  return 1;
}

int32_t WINAPI NSLEEPCHARTSaveScoreFile(HHYPINFO h, int32_t flag) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  if (r->tempScore && shell::AskAcceptTemporaryScore() == 1) NSLEEPCHARTDeterminatePreStage(h);
  HBIOFILE f = r->heldFile;
  const int32_t count = HeldEpochs(*r);
  if (count <= 0 || !r->stageBuffer || !f) return 0;
  int32_t mode = flag ? 2 : 1;
  if (!flag) {
    const int32_t sections = SIGSTOREGetInfo(f, BIOINFO_SECTIONS);
    if (sections && SIGSTOREFindIndexPtr(f, sections - 1, PSGBLK_SCORE, kScoreSubId, nullptr)) mode = 0;
  }
  if (!PSGFILECreateScoreTable(f, kScoreSubId, count + kSpareSlots)) return 0;
  PSGFILESetScoreTableInfo(f, 2, 0, count);
  PSGFILESetScoreTableInfo(f, 3, 0, EpochSeconds(*r));
  PSGFILESetScoreTableInfo(f, 4, 0, r->report.item1);
  PSGFILESetScoreTableInfo(f, 5, 0, r->report.sleepOnset);
  PSGFILESetScoreTableInfo(f, 6, 0, r->report.sleepOffset);
  for (int32_t e = 0; e < count; ++e) PSGFILESetScoreTableInfo(f, 10, e, int32_t(ScoreWord(r->stageBuffer[e])));
  const bool written = mode == 0 ? PSGFILEUpdateScoreInfo(f, 0) != 0 : PSGFILECreateScoreInfo(f, mode == 1) != 0;
  if (!written) return 0;
  if (r->patientChanged) {
    RefillRecordingTexts(*r, f);
    r->patientChanged = 0;
  }
  return mode == 2 ? 2 : 1;
}

int32_t WINAPI NSLEEPCHARTLoadScoreFile(HHYPINFO h, HBIOFILE file) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  int32_t capacity = 0;
  if (!PSGFILEGetScoreTableInfo(file, 1, 0, &capacity) || capacity <= 0 || !CreateStageBuffer(*r, capacity)) return 0;
  r->epochCount = std::clamp(ScoreItem(file, 2), 0, capacity);
  r->epochSeconds = ScoreItem(file, 3);
  r->report.item1 = ScoreItem(file, 4);
  r->report.sleepOnset = ScoreItem(file, 5);
  r->report.sleepOffset = ScoreItem(file, 6);
  ReadStages(*r, file, r->epochCount);
  return 1;
}

}  // extern "C"
