// Record and channel information: WAVEINFO, FRAMECHINFO and MONTCHINFO items, the
// record-information block (100), the channel lists (120/125, 350/355, 2850/2855), the
// user channels (2700/2705) and the non-linear tables (2600).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "biofile.h"
#include "platform/mbcs.h"

namespace sigstore {

// Moves the settings of a section between memory and the blocks of the file. Exports turn a handle
// and section number into a SectionRef, then work on the section's `wave` items and its channel
// records. Setters change memory alone; Create calls append a block built from it to the last
// section; Read calls find a block and refill memory; Update calls write into blocks already
// there. Counts come first: channel setters refuse an index at or above `wave[2]` or `wave[7]`.
// Read the record information before the channel lists, and those before the non-linear tables.
SectionRef LockSection(HBIOFILE handle, int32_t section) {
  SectionRef r;
  r.f = Lock(handle);
  // The range check has to come before the lookup, since the section number arrives unchecked from
  // the caller of an export.
  if (!r.f || section < 0 || section >= kMaxSections) return r;
  r.s = r.f->Section(section);
  r.index = section;
  return r;
}

// The Create calls append at the write position, so they take the last section and no number from
// the caller. Without one the result still carries the file but a null section.
SectionRef LockLastSection(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  if (!f || f->lastSection() < 0) return SectionRef{f, nullptr, -1};
  return LockSection(handle, f->lastSection());
}

// A frame record is a 24-byte head plus two bytes per sample of each channel. Rates 200, 100 and
// 50 with a frame length of 1 give 24 + 350 * 2 = 724.
int64_t FrameRecordSize(const BioFile& f, const SectionRecord& s) {
  // Rates and frame lengths come from the file: a size beyond any file's stands for every
  // larger one, so that the sum cannot overflow.
  constexpr int64_t kBeyond = int64_t(1) << 60;
  int64_t size = 24;
  const int n = FrameRecordCount(f, s);
  const auto& records = FrameRecords(f, s);
  for (int i = 0; i < n; ++i) {
    const int64_t samples = std::clamp<int64_t>(int64_t(records[i].Rate()) * s.wave[3], -kBeyond, kBeyond);
    // Before clamping the sum is at most 2^60 + 2^61, which still fits 64 bits.
    size = std::clamp<int64_t>(size + samples * 2, -kBeyond, kBeyond);
  }
  return size;
}

// Samples are rounded up to whole seconds, then an incomplete last frame is dropped: 1201 samples
// at rate 200 count as 7 seconds, which is 3 frames of 2 seconds.
int32_t TotalFrames(int32_t samples, int32_t baseRate, int32_t frameLength) {
  if (baseRate <= 0 || frameLength <= 0 || samples <= 0) return 0;
  // The sum is made in 64 bits because a sample count near the 32-bit limit plus the rate would
  // overflow.
  int64_t seconds = (int64_t(samples) + baseRate - 1) / baseRate;
  return int32_t(seconds / frameLength);
}

// Computes 1000000 / (2 * pi * value), cut toward zero, and serves both directions between the two
// filter items: 500 gives 318. Zero has no reciprocal and stays zero.
int32_t FilterReciprocal(int32_t value) {
  if (value == 0) return 0;
  // Both constants are the single-precision values the stored files were made with.
  const long double x = 1000.0L / (static_cast<long double>(value) * static_cast<long double>(0.001f) *
                                   static_cast<long double>(6.2831855f));
  if (x >= 2147483647.0L || x <= -2147483648.0L) return 0;
  return static_cast<int32_t>(x);
}

// `out` needs room for max + 1 bytes, as the terminator follows the text. A null text is stored as
// an empty one.
size_t CopyCut(char* out, const char* text, size_t max) {
  size_t n = text ? plat::BoundedLength932(text, max) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
  return n;
}

// Writes neither terminator nor padding, so the field must be zeroed beforehand or old bytes would
// remain behind a shorter text.
void PutField(uint8_t* field, const char* text, size_t max) {
  std::memcpy(field, text, strnlen(text, max));
}

// Ends at the first zero byte, at `max`, or one short of `outSize`, then drops trailing blanks:
// "EOG   " becomes "EOG". The stored field needs no terminator.
void TakeField(char* out, size_t outSize, const uint8_t* field, size_t max) {
  size_t n = 0;
  while (n < max && n + 1 < outSize && field[n]) ++n;
  while (n > 0 && field[n - 1] == ' ') --n;
  std::memcpy(out, field, n);
  out[n] = '\0';
}

namespace {

using plat::ByteReader;
using plat::ByteWriter;

// Item widths of WAVEINFO: 16-bit items are stored and answered zero-extended.
bool WaveItem16(int item) {
  return item == 1 || item == 2 || item == 6 || item == 7 || (item >= 10 && item <= 15) || (item >= 31 && item <= 34);
}
// Items left out here can be read but not set by callers; item 4, for instance, is worked out from
// sample counts or taken from the file.
bool WaveItemSettable(int item) {
  return item == 1 || item == 2 || item == 3 || item == 6 || item == 7 || (item >= 10 && item <= 15) ||
         (item >= 20 && item <= 22) || (item >= 25 && item <= 29);
}

bool ChItem16(int item) { return item == 2 || item == 3 || item == 20; }
bool ChItemValid(int item) { return (item >= 1 && item <= 16) || (item >= 20 && item <= 29); }

// Montage-channel codes 41-73 to the record's item numbers (0 = not an item).
int MontageItem(int code) {
  if (code >= 41 && code <= 56) return code - 40;
  if (code >= 60 && code <= 65) return code - 40;
  // Codes 66, 67, 71 and 72 belong to no item, so the offset grows after each gap: 65 gives item
  // 25, 68 gives 26, 70 gives 28 and 73 gives 29.
  if (code >= 68 && code <= 70) return code - 42;
  if (code == 73) return code - 44;
  return 0;
}

}  // namespace

// Rate and period (items 4 and 5) and the filter pair (11 and 12) share one stored word each.
// Setting one member turns its flag bit so that this member is the one written; the partner keeps
// its old value until the list is read back. The item must be valid already, as it indexes the
// array unchecked.
void SetChannelItem(ChannelRecord& c, int item, int32_t value) {
  // Cutting here lets the 16-bit items read back zero-extended: -1 is answered as 65535.
  if (ChItem16(item)) value = uint16_t(value);
  switch (item) {
    case 1: c.flags = value; return;
    case 4: c.flags &= ~1; break;
    case 5: c.flags |= 1; break;
    case 11: c.flags &= ~2; break;
    case 12: c.flags |= 2; break;
  }
  c.item[item] = value;
}

int32_t GetChannelItem(const ChannelRecord& c, int item) { return item == 1 ? c.flags : c.item[item]; }

// Rate and period from a stored word 8: the stored one is kept, the other is its
// reciprocal in microseconds; 0 takes the replacement rate (0 = none: both stay 0).
void TakeRate(ChannelRecord& c, int32_t stored, int32_t replacement) {
  if (stored < 0) stored = 0;
  int32_t rate = 0, period = 0;
  // Handling zero apart also keeps it out of the divisions below. A negative word was turned into
  // zero above and takes the same path.
  if (stored == 0) {
    if (replacement > 0) rate = replacement, period = 1000000 / replacement;
  } else if (c.flags & 1) {
    // With flag bit 0 set the word is a period: 5000 gives rate 200. A period above 1000000 gives
    // rate 0.
    period = stored, rate = 1000000 / stored;
  } else {
    rate = stored, period = 1000000 / stored;
  }
  c.item[4] = rate;
  c.item[5] = period;
}

// Flag bit 1 tells which of the two items the word holds. With the bit clear, 500 goes to the cut
// item and 318 to the constant item.
void TakeFilter(ChannelRecord& c, int32_t stored, int constantItem, int cutItem) {
  if (c.flags & 2) {
    c.item[constantItem] = stored;
    c.item[cutItem] = FilterReciprocal(stored);
  } else {
    c.item[cutItem] = stored;
    c.item[constantItem] = FilterReciprocal(stored);
  }
}

namespace {

uint32_t ChannelListId(const BioFile& f) { return f.elementFile() ? (f.info[1] < 200 ? 2850 : 350) : 120; }
}  // namespace

// The list reader compares this id with the one in each entry, so it has to switch at the same
// version, 200, as the list id does.
uint32_t ChannelEntryId(const BioFile& f) { return f.elementFile() ? (f.info[1] < 200 ? 2855 : 355) : 125; }

namespace {

}  // namespace

// One 256-byte channel entry as the writer fills it. Element files add items 61 and 62.
void FillChannelEntry(const BioFile& f, const ChannelRecord& c, int index, uint8_t* entry) {
  // PutField relies on this clearing, and so do the bytes that nothing below fills.
  std::memset(entry, 0, 256);
  ByteWriter w(entry, 256, f.order());
  // A channel of type 0 is written without filter, item 13, label or unit. Only the entry is
  // affected; the record in memory keeps them.
  const bool off = c.item[3] == 0;
  w.U32(256), w.U32(ChannelEntryId(f)), w.U32(uint32_t(index + 1)), w.U32(0);
  w.I32(c.item[2]), w.I32(c.flags), w.I32(c.item[3]), w.I32(c.reserved);
  // One word holds either period or rate, as flag bit 0 says; TakeRate works out the other when
  // reading.
  w.I32((c.flags & 1) ? c.item[5] : c.item[4]);
  // Item 9 goes before item 8, and TakeEntryHead reads them in that same order. Changing one side
  // alone would swap the two values.
  w.I32(c.item[6]), w.I32(c.item[7]), w.I32(c.item[9]), w.I32(c.item[8]), w.I32(c.item[10]);
  w.I32(off ? 0 : ((c.flags & 2) ? c.item[12] : c.item[11]));
  w.I32(off ? 0 : c.item[13]);
  w.I32(c.item[14]);
  w.U32(0);
  // Eighteen words precede the label, hence byte 72. Each text has 16 bytes of which at most 15
  // are used, so a zero byte always follows it.
  if (!off) {
    PutField(entry + 72, c.label, 15);
    PutField(entry + 88, c.unit, 15);
  }
  if (f.elementFile()) {
    ByteWriter e(entry + 104, 8, f.order());
    e.I32(c.item[21]), e.I32(c.item[22]);
  }
}

// Reverses FillChannelEntry up to the two texts. The returned reader stands behind item 14, at
// byte 68, since the texts are taken by fixed offsets.
ByteReader TakeEntryHead(const BioFile& f, ChannelRecord& c, int index, const uint8_t* entry, int32_t replacement) {
  ByteReader r(entry, 256, f.order());
  r.Skip(16);
  int32_t number = r.I32();
  // An entry numbered zero or below takes its place in the list, counted from one.
  c.item[2] = uint16_t(number > 0 ? number : index + 1);
  // The flags must be loaded before TakeRate and TakeFilter, which use them to tell what their
  // words mean.
  c.flags = r.I32();
  c.item[3] = uint16_t(r.I32());
  c.reserved = int16_t(r.I32());
  TakeRate(c, r.I32(), replacement);
  c.item[6] = r.I32(), c.item[7] = r.I32(), c.item[9] = r.I32(), c.item[8] = r.I32(), c.item[10] = r.I32();
  TakeFilter(c, r.I32(), 12, 11);
  int32_t high = r.I32();
  // Values above 99999 count as not set and become 0; negative ones are kept.
  c.item[13] = high > 99999 ? 0 : high;
  c.item[14] = r.I32();
  TakeField(c.label, sizeof c.label, entry + 72, 15);
  TakeField(c.unit, sizeof c.unit, entry + 88, 15);
  return r;
}

namespace {

// Steps 2-6 of the channel list reader for one entry (bytes past the stored entry size are zero).
void TakeChannelEntry(const BioFile& f, ChannelRecord& c, int index, const uint8_t* entry, int32_t highest) {
  TakeEntryHead(f, c, index, entry, highest);
  if (f.elementFile()) {
    ByteReader e(entry + 104, 8, f.order());
    c.item[21] = e.I32(), c.item[22] = e.I32();
  } else {
    c.item[21] = c.item[22] = 0;
  }
  // Reading a channel list empties the tables of its records, so PSGFILEReadNonLinearInfo has to
  // run after it.
  c.nonLinearCount = 0;
}

}  // namespace

// False means that the block was not found. A block whose sizes make no sense still gives true,
// with a count of 0, so callers simply loop over nothing.
bool FindList(BioFile& f, int section, uint32_t id, ListHead& list) {
  uint8_t head[32];
  list.offset = FindBlock(f, section, id, 0, sizeof head, head, nullptr);
  if (!list.offset) return false;
  ByteReader r(head, sizeof head, f.order());
  list.length = r.U32();
  r.Skip(12);
  list.count = r.U32(), list.entrySize = r.U32(), list.word6 = r.U32(), list.word7 = r.U32();
  // An entry smaller than its own block head cannot be stepped over.
  if (list.entrySize < kBlockHeadSize || list.length < 32) {
    list.count = 0;
    return true;
  }
  // The count in the file is only a claim: 200 entries of 256 bytes announced in a block of 544
  // bytes give (544 - 32) / 256 = 2. The cap at kMaxChannels keeps the index inside the record
  // arrays.
  uint32_t fit = (list.length - 32) / list.entrySize;
  list.count = std::min({list.count, fit, uint32_t(kMaxChannels)});
  return true;
}

// Reads entry i of a list into a zero-filled 256-byte buffer; false when the file ends first.
bool ReadEntry(BioFile& f, const ListHead& list, uint32_t i, uint8_t* entry) {
  std::memset(entry, 0, 256);
  int64_t at = int64_t(list.offset) + 32 + int64_t(i) * list.entrySize;
  // Longer entries are read only up to 256 bytes, while the step to the next one still uses the
  // stored size. Shorter ones keep zeros behind their end.
  return f.file.ReadAt(at, entry, std::min<uint32_t>(list.entrySize, 256));
}

// Serves plain channel lists too, in spite of its name: element files fill `montageChannels`,
// other files `channels`. True means the list was found, even when reading stopped before its last
// entry.
bool ReadMontageChannels(BioFile& f, SectionRecord& s, int section, uint32_t listId) {
  ListHead list;
  if (!FindList(f, section, listId, list)) return false;
  // Element files take the montage count from the list itself; for other files `wave[2]` is left
  // as the record information set it.
  if (f.elementFile()) s.wave[7] = int32_t(list.count);
  const uint32_t expected = ChannelEntryId(f);
  int32_t highest = 0;
  bool badIds = false;
  uint8_t entry[256];
  auto& records = f.elementFile() ? s.montageChannels : s.channels;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!ReadEntry(f, list, i, entry)) break;
    if (plat::Load32(entry + 4, f.order()) != expected) badIds = true;
    ChannelRecord& c = records[i];
    TakeChannelEntry(f, c, int(i), entry, highest);
    // Raised after the entry is taken, so a rate of 0 gets the highest rate of the entries before
    // it. In first place there is none, and that channel keeps rate 0.
    highest = std::max(highest, c.Rate());
  }
  if (!f.elementFile()) s.wave[21] = highest;
  s.channelsRead = true;
  // A writable file gets its entry ids corrected on disk: four bytes at offset 4 of each counted
  // entry, nothing else.
  if (badIds && !f.readOnly) {
    uint8_t id[4];
    plat::Store32(id, expected, f.order());
    for (uint32_t i = 0; i < list.count; ++i) f.file.WriteAt(int64_t(list.offset) + 32 + int64_t(i) * list.entrySize + 4, id, 4);
  }
  return true;
}

}  // namespace sigstore

using namespace sigstore;

extern "C" {

int32_t WINAPI PSGFILESetWaveInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t value) {
  SectionRef r = LockSection(handle, section);
  if (!r || !WaveItemSettable(item)) return 0;
  // Cutting comes before the count check, so a count of -1 becomes 65535 and is refused instead of
  // being kept as a negative count.
  if (WaveItem16(item)) value = uint16_t(value);
  // Counts address the section's 256 records; more cannot be kept.
  if ((item == 2 || item == 6 || item == 7) && value > kMaxChannels) return 0;
  r.s->wave[item] = value;
  return 1;
}

int32_t WINAPI PSGFILEGetWaveInfo(HBIOFILE handle, int32_t section, int32_t item) {
  SectionRef r = LockSection(handle, section);
  if (!r || item < 1 || item > 34) return 0;
  // Item 30 is answered from a flag of the section, not from the array.
  if (item == 30) return r.s->hasEvents ? 1 : 0;
  return r.s->wave[item];
}

int32_t WINAPI PSGFILESetWaveText(HBIOFILE handle, int32_t section, int32_t item, const char* text) {
  SectionRef r = LockSection(handle, section);
  if (!r || !text) return 0;
  if (item == 1) return CopyCut(r.s->title, text, sizeof r.s->title - 1), 1;
  if (item == 3) return CopyCut(r.s->montageTitle, text, 95), 1;
  return 0;
}

int32_t WINAPI PSGFILEGetWaveText(HBIOFILE handle, int32_t section, int32_t item, char* out) {
  SectionRef r = LockSection(handle, section);
  if (!r || !out) return 0;
  const char* text = item == 1 ? r.s->title : item == 2 ? r.f->path : item == 3 ? r.s->montageTitle : nullptr;
  if (!text) {
    out[0] = '\0';
    return 0;
  }
  // The caller's buffer must hold kMaxPath + 1 bytes, whichever text is asked for, since no size
  // is passed.
  return uint16_t(CopyCut(out, text, plat::kMaxPath));
}

// Items 1-16 and 20-29 address the plain channels, codes 41-73 the montage channels. Each group is
// bounded by its own count, which therefore has to be set first.
int32_t WINAPI PSGFILESetFrameChInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel, int32_t value) {
  SectionRef r = LockSection(handle, section);
  if (!r || channel < 0) return 0;
  if (ChItemValid(item)) {
    if (channel >= r.s->wave[2]) return 0;
    SetChannelItem(r.s->channels[channel], item, value);
    return 1;
  }
  if (int m = MontageItem(item)) {
    if (channel >= r.s->wave[7]) return 0;
    SetChannelItem(r.s->montageChannels[channel], m, value);
    return 1;
  }
  return 0;
}

int32_t WINAPI PSGFILEGetFrameChInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel) {
  SectionRef r = LockSection(handle, section);
  if (!r || channel < 0) return 0;
  const SectionRecord& s = *r.s;
  if (ChItemValid(item)) return channel < s.wave[2] ? GetChannelItem(s.channels[channel], item) : 0;
  if (int m = MontageItem(item)) return channel < s.wave[7] ? GetChannelItem(s.montageChannels[channel], m) : 0;
  return 0;
}

int32_t WINAPI PSGFILESetFrameChText(HBIOFILE handle, int32_t section, int32_t item, int32_t channel,
                                     const char* text) {
  SectionRef r = LockSection(handle, section);
  if (!r || !text || channel < 0) return 0;
  const bool montage = item == 11 || item == 12;
  if (!montage && item != 1 && item != 2) return 0;
  if (channel >= (montage ? r.s->wave[7] : r.s->wave[2])) return 0;
  ChannelRecord& c = montage ? r.s->montageChannels[channel] : r.s->channels[channel];
  if (item == 1 || item == 11) CopyCut(c.label, text, 63);
  else CopyCut(c.unit, text, 31);
  return 1;
}

int32_t WINAPI PSGFILEGetFrameChText(HBIOFILE handle, int32_t section, int32_t item, int32_t channel, char* out) {
  SectionRef r = LockSection(handle, section);
  if (!out) return 0;
  // Emptied before the other checks, so that a caller who ignores the result finds an empty text.
  out[0] = '\0';
  if (!r || channel < 0) return 0;
  const bool montage = item == 11 || item == 12;
  if (!montage && item != 1 && item != 2) return 0;
  if (channel >= (montage ? r.s->wave[7] : r.s->wave[2])) return 0;
  const SectionRecord& s = *r.s;
  const ChannelRecord& c = montage ? s.montageChannels[channel] : s.channels[channel];
  return uint16_t(CopyCut(out, (item == 1 || item == 11) ? c.label : c.unit, 63));
}

// Items 3, 20 and 21 must be set before this call, because the frame total is worked out from them
// here and not taken from the caller.
int32_t WINAPI PSGFILECreateWaveInfo(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r) return 0;
  SectionRecord& s = *r.s;
  s.wave[4] = TotalFrames(s.wave[20], s.wave[21], s.wave[3]);
  uint8_t b[128] = {};
  ByteWriter w(b, sizeof b, r.f->order());
  w.U32(128), w.U32(PSGBLK_WAVEINFO), w.U32(0), w.U32(0);
  w.I32(s.wave[1]), w.I32(r.f->elementFile() ? s.wave[6] : s.wave[2]), w.I32(s.wave[4]), w.U32(0);
  for (int i = 10; i <= 15; ++i) w.I32(s.wave[i]);
  char date[40];
  // With 16-bit items the text needs at most 37 characters, which fits. A usual date has 19
  // characters before the two blanks, and the copy below takes no more than 19.
  std::snprintf(date, sizeof date, "%02u/%02u/%04u %02u.%02u.%02u  ", unsigned(s.wave[12]), unsigned(s.wave[11]),
                unsigned(s.wave[10]), unsigned(s.wave[13]), unsigned(s.wave[14]), unsigned(s.wave[15]));
  std::memcpy(b + 56, date, std::min<size_t>(std::strlen(date), 19));
  plat::Store32(b + 76, uint32_t(s.wave[22]), plat::ByteOrder::Little);  // always little-endian
  PutField(b + 96, s.title, 31);
  // Kept from before the append, which moves the write offset; PSGFILEUpdateWaveInfo needs the
  // start of this block to rewrite its total.
  const uint32_t at = r.f->writeOffset;
  if (!AppendBlock(*r.f, b, sizeof b)) return 0;
  s.waveInfoOffset = at;
  return int32_t(r.f->writeOffset);
}

// Works only after PSGFILECreateWaveInfo or PSGFILEReadRecordInfo has noted where the block lies.
// Returns the given sample count, so 0 samples look like a failure.
int32_t WINAPI PSGFILEUpdateWaveInfo(HBIOFILE handle, int32_t totalSamples) {
  SectionRef r = LockLastSection(handle);
  if (!r || r.f->readOnly || !r.s->waveInfoOffset) return 0;
  SectionRecord& s = *r.s;
  s.wave[4] = TotalFrames(totalSamples, s.wave[21], s.wave[3]);
  uint8_t word[4];
  plat::Store32(word, uint32_t(s.wave[4]), r.f->order());
  // Byte 24 is the seventh word of the block, the frame total that PSGFILECreateWaveInfo put
  // there.
  if (!r.f->file.WriteAt(int64_t(s.waveInfoOffset) + 24, word, 4)) return 0;
  // The section head's length lets a second reader find every block written so far.
  plat::Store32(word, r.f->sectionLength[r.index], r.f->order());
  if (!r.f->file.WriteAt(r.f->sectionOffset[r.index], word, 4)) return 0;
  return totalSamples;
}

int32_t WINAPI PSGFILEReadRecordInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  uint8_t b[128];
  uint32_t at = FindBlock(*r.f, section, PSGBLK_WAVEINFO, 0, sizeof b, b, nullptr);
  if (!at) return 0;
  SectionRecord& s = *r.s;
  ByteReader rd(b, sizeof b, r.f->order());
  rd.Skip(16);
  s.wave[1] = uint16_t(rd.U32());
  uint32_t count = std::min<uint32_t>(rd.U32(), kMaxChannels);
  s.wave[r.f->elementFile() ? 6 : 2] = int32_t(count);
  int32_t total = rd.I32();
  // The stored total passes through BoundByFramesHeld before it is kept, and a negative one counts
  // as 0.
  s.wave[4] = BoundByFramesHeld(*r.f, section, s, total < 0 ? 0 : total);
  rd.Skip(4);
  for (int i = 10; i <= 15; ++i) s.wave[i] = uint16_t(rd.U32());
  int32_t mains = int32_t(plat::Load32(b + 76, plat::ByteOrder::Little));
  // A mains value other than 50 or 60 is answered as 0.
  s.wave[22] = (mains == 50 || mains == 60) ? mains : 0;
  {
    size_t n = 0;
    while (n < 31 && b[96 + n]) ++n;
    std::memcpy(s.title, b + 96, n);
    s.title[n] = '\0';
  }
  // Items 31 to 33 start again at 0, so calls that set them have to follow this one.
  s.wave[31] = s.wave[32] = s.wave[33] = 0;
  s.waveInfoOffset = at;
  return 1;
}

int32_t WINAPI PSGFILEReadUpdateTotalFrame(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r || !r.f->file.IsOpen()) return -1;
  // The sections are scanned again first, so that blocks and frames another handle has added since
  // the file was opened are found.
  ScanRecordSections(*r.f);
  uint8_t b[32];
  uint32_t at = FindBlock(*r.f, section, PSGBLK_WAVEINFO, 0, sizeof b, b, nullptr);
  if (!at) return -1;
  int32_t total = int32_t(plat::Load32(b + 24, r.f->order()));
  r.s->wave[4] = BoundByFramesHeld(*r.f, section, *r.s, total < 0 ? 0 : total);
  return r.s->wave[4];
}

int32_t WINAPI PSGFILECreateFrameChInfo(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  auto& records = f.elementFile() ? s.montageChannels : s.channels;
  return AppendEntryList(f, s, ChannelListId(f), std::clamp(f.elementFile() ? s.wave[7] : s.wave[2], 0, kMaxChannels),
                         [&](int i, uint8_t* entry) { FillChannelEntry(f, records[i], i, entry); });
}

int32_t WINAPI PSGFILEReadChannelInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  if (r.f->elementFile()) {
    // The element list is required; after it the montage list is looked up under 350 and, if that
    // is missing, under 2850.
    if (!ReadElementList(*r.f, *r.s, section)) return 0;
    if (ReadMontageChannels(*r.f, *r.s, section, 350)) return 1;
    return ReadMontageChannels(*r.f, *r.s, section, 2850) ? 1 : 0;
  }
  return ReadMontageChannels(*r.f, *r.s, section, PSGBLK_CHLIST) ? 1 : 0;
}

int32_t WINAPI PSGFILEUpdateFrameChInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r || r.f->readOnly) return -1;
  if (r.f->elementFile()) return RewriteElementFile(*r.f, *r.s, section);
  ListHead list;
  if (!FindList(*r.f, section, PSGBLK_CHLIST, list)) return -1;
  uint8_t entry[256];
  int32_t written = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    // Runs over the entries the file holds, not over `wave[2]`: the list keeps its length,
    // whatever count is set in memory.
    FillChannelEntry(*r.f, r.s->channels[i], int(i), entry);
    if (!r.f->file.WriteAt(int64_t(list.offset) + 32 + int64_t(i) * list.entrySize, entry,
                           std::min<uint32_t>(list.entrySize, 256)))
      break;
    ++written;
  }
  // The result is the index of the last entry written, so -1 covers both an empty list and a
  // failed first write.
  return written - 1;
}

int32_t WINAPI PSGFILECreateUserChInfo(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  const int n = std::clamp(s.wave[2], 0, kMaxChannels);
  std::vector<uint8_t> b(32 + size_t(n) * 128, 0);
  ByteWriter w(b.data(), b.size(), f.order());
  w.U32(uint32_t(n) * 128 + 32), w.U32(PSGBLK_USERCHLIST), w.U32(0), w.U32(0), w.U32(uint32_t(n)), w.U32(128);
  w.I32(s.wave[25]), w.I32(s.wave[26]);
  for (int i = 0; i < n; ++i) {
    const ChannelRecord& c = s.channels[i];
    w.U32(128), w.U32(PSGBLK_USERCH), w.U32(uint32_t(i + 1)), w.U32(0), w.U32(uint32_t(i + 1));
    // Five head words and ten items take 60 of the entry's 128 bytes; the rest is filled with
    // zeros so that the next entry starts on its boundary.
    for (int item = 20; item <= 29; ++item) w.I32(c.item[item]);
    w.Zeros(128 - 60);
  }
  if (!AppendBlock(f, b.data(), uint32_t(b.size()))) return 0;
  return int32_t(f.writeOffset);
}

int32_t WINAPI PSGFILEReadUserChannelInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  ListHead list;
  if (!FindList(*r.f, section, PSGBLK_USERCHLIST, list)) return 0;
  r.s->wave[25] = int32_t(list.word6);
  r.s->wave[26] = int32_t(list.word7);
  uint8_t entry[256];
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!ReadEntry(*r.f, list, i, entry)) break;
    ChannelRecord& c = r.s->channels[i];
    for (int item = 20; item <= 29; ++item) c.item[item] = 0;
    ByteReader rd(entry, 256, r.f->order());
    rd.Skip(20);
    c.item[20] = uint16_t(rd.U32());
    // In element files only item 20 is taken; the others stay at the zeros set above.
    if (!r.f->elementFile()) {
      for (int item = 21; item <= 29; ++item) c.item[item] = rd.I32();
      // A stored item 29 of 0 is replaced by item 24 times 1000, multiplied in 64 bits and then
      // cut to 32.
      if (c.item[29] == 0) c.item[29] = int32_t(int64_t(c.item[24]) * 1000);
    }
  }
  return 1;
}

int32_t WINAPI PSGFILESetNonLinearInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel, int32_t entry,
                                       int32_t a, int32_t b, const char* text) {
  SectionRef r = LockSection(handle, section);
  if (!r || channel < 0 || channel >= kMaxChannels) return 0;
  ChannelRecord& c = FrameRecords(*r.f, *r.s)[channel];
  // Setting entries does not raise the count. Entries at or above the count set here are neither
  // answered by the getter nor written to the file.
  if (item == 1) {
    if (a < 0 || a > kMaxNonLinearCount) return 0;
    c.nonLinearCount = int16_t(a);
    return 1;
  }
  if (item == 2) {
    if (entry < 0 || entry > kMaxNonLinearCount) return 0;
    NonLinearEntry& e = c.nonLinear[entry];
    e.a = a, e.b = b;
    CopyCut(e.text, text, 23);
    return 1;
  }
  return 0;
}

int32_t WINAPI PSGFILEGetNonLinearInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel, int32_t entry,
                                       int32_t* a, int32_t* b, char* text) {
  SectionRef r = LockSection(handle, section);
  if (!r || channel < 0 || channel >= kMaxChannels) return 0;
  const ChannelRecord& c = FrameRecords(*r.f, *r.s)[channel];
  if (item == 1) return c.nonLinearCount;
  if (item != 2 || entry < 0 || entry >= c.nonLinearCount) return 0;
  const NonLinearEntry& e = c.nonLinear[entry];
  if (a) *a = e.a;
  if (b) *b = e.b;
  if (text) CopyCut(text, e.text, 23);
  // One more than the index, so that success for entry 0 differs from the failure result.
  return entry + 1;
}

int32_t WINAPI PSGFILECreateNonLineaInfo(HBIOFILE handle, int32_t channel) {
  SectionRef r = LockLastSection(handle);
  if (!r || channel < 0 || channel >= FrameRecordCount(*r.f, *r.s)) return 0;
  const ChannelRecord& c = FrameRecords(*r.f, *r.s)[channel];
  const int n = c.nonLinearCount;
  if (n <= 0) return 0;
  // The head takes as much room as one entry, hence n + 1 units of 32 bytes: fifteen entries make
  // a block of 512.
  std::vector<uint8_t> b(size_t(n + 1) * 32, 0);
  ByteWriter w(b.data(), b.size(), r.f->order());
  w.U32(uint32_t(n + 1) * 32), w.U32(PSGBLK_NONLINEAR), w.U32(uint32_t(channel + 1)), w.U32(0), w.U32(uint32_t(n));
  w.Zeros(12);
  for (int i = 0; i < n; ++i) {
    w.I32(c.nonLinear[i].a), w.I32(c.nonLinear[i].b);
    w.Bytes(c.nonLinear[i].text, 24);
  }
  if (!AppendBlock(*r.f, b.data(), uint32_t(b.size()))) return 0;
  return int32_t(r.f->writeOffset);
}

// `subId` is the channel number counted from one, as PSGFILECreateNonLineaInfo stored it; the
// record is one index lower.
int32_t WINAPI PSGFILEReadNonLinearInfo(HBIOFILE handle, int32_t section, int32_t subId) {
  SectionRef r = LockSection(handle, section);
  if (!r || subId < 1 || subId > kMaxChannels) return 0;
  uint8_t head[32];
  uint32_t at = FindBlock(*r.f, section, PSGBLK_NONLINEAR, uint32_t(subId), sizeof head, head, nullptr);
  if (!at) return 0;
  r.s->wave[34] = uint16_t(subId);
  const uint32_t length = plat::Load32(head, r.f->order());
  // Every entry the block holds is read back, up to the table's fifteen.
  uint32_t n = std::min<uint32_t>(plat::Load32(head + 16, r.f->order()), kMaxNonLinearCount);
  // One unit of 32 bytes is the head, so a block of 64 bytes yields one entry, even if it
  // announces fifteen.
  n = std::min<uint32_t>(n, length / 32 - 1);
  std::vector<uint8_t> b(size_t(n) * 32);
  // All entries are fetched before the record is touched, so a failed read leaves the channel's
  // former table as it was.
  if (n && !r.f->file.ReadAt(int64_t(at) + 32, b.data(), b.size())) return 0;
  ChannelRecord& c = FrameRecords(*r.f, *r.s)[subId - 1];
  ByteReader rd(b.data(), b.size(), r.f->order());
  for (uint32_t i = 0; i < n; ++i) {
    NonLinearEntry& e = c.nonLinear[i];
    e.a = rd.I32(), e.b = rd.I32();
    uint8_t text[24];
    rd.Bytes(text, 24);
    size_t len = 0;
    while (len < 23 && text[len]) ++len;
    std::memcpy(e.text, text, len);
    e.text[len] = '\0';
  }
  c.nonLinearCount = int16_t(n);
  return int32_t(n);
}

}  // extern "C"
