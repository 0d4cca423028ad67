// Element files: the element records and their list (320/325, 2820/2825), numbered
// montages (2900/2905), the average-reference selection (2710) and the
// source-derivation patterns (2720).
#include <algorithm>
#include <cstring>
#include <utility>

#include "biofile.h"

namespace sigstore {
namespace {

using plat::ByteReader;
using plat::ByteWriter;

// The header's version number decides: "000110" reads as 110 and is old, 200 and above is not.
bool OldLayout(const BioFile& f) { return f.info[1] < 200; }
uint32_t ElementListId(const BioFile& f) { return OldLayout(f) ? PSGBLK_ELELIST_V1 : PSGBLK_ELELIST; }
uint32_t ElementEntryId(const BioFile& f) { return OldLayout(f) ? PSGBLK_ELE_V1 : PSGBLK_ELE; }

bool EleItemValid(int item) { return (item >= 1 && item <= 13) || item == 15 || item == 20 || item == 21; }

// Builds one element entry: four head words, the values from byte 16, then the texts at 72 and 88.
// ReadElementList reads the same positions, so the two must change together.
void FillElementEntry(const BioFile& f, const ChannelRecord& c, int index, uint8_t* entry) {
  std::memset(entry, 0, 256);
  ByteWriter w(entry, 256, f.order());
  w.U32(256), w.U32(ElementEntryId(f)), w.U32(uint32_t(index + 1)), w.U32(0);
  w.I32(c.item[21]), w.I32(c.flags), w.I32(c.item[3]), w.I32(c.reserved);
  // Bit 0 of the flags tells which of the two items the word holds; ReadElementList tests the same
  // bit to know where to put it.
  w.I32((c.flags & 1) ? c.item[5] : c.item[4]);
  w.I32(c.item[6]), w.I32(c.item[7]), w.I32(c.item[9]), w.I32(c.item[8]), w.U32(0);
  w.I32((c.flags & 2) ? c.item[12] : c.item[11]);
  w.I32(c.item[13]);
  PutField(entry + 72, c.label, 15);
  PutField(entry + 88, c.unit, 15);
  std::memset(entry + 108, ' ', 20);
}

// Montage channel entry words 4-17 and 26-31 (labels only with a signal type, unless
// the in-place update asks for all).
void FillMontageEntry(const BioFile& f, const ChannelRecord& c, int index, uint8_t* entry, bool always) {
  std::memset(entry, 0, 256);
  ByteWriter w(entry, 256, f.order());
  const bool on = always || c.item[3] != 0;
  w.U32(256), w.U32(PSGBLK_MONTAGECH), w.U32(uint32_t(index + 1)), w.U32(0);
  w.I32(c.item[2]), w.I32(c.flags), w.I32(c.item[3]), w.I32(c.reserved);
  w.I32((c.flags & 1) ? c.item[5] : c.item[4]);
  w.I32(c.item[6]), w.I32(c.item[7]), w.I32(c.item[9]), w.I32(c.item[8]), w.I32(c.item[10]);
  w.I32(on ? ((c.flags & 2) ? c.item[12] : c.item[11]) : 0);
  w.I32(on ? c.item[13] : 0);
  w.I32(c.item[14]);
  // A 0 here makes TakeMontageEntry derive item 16 from item 13, so an in-place update leaves no
  // stored item 16 that disagrees with item 13.
  w.I32(always ? 0 : c.item[16]);
  if (on) {
    PutField(entry + 72, c.label, 15);
    PutField(entry + 88, c.unit, 15);
    ByteWriter tail(entry + 104, 24, f.order());
    for (int item : {21, 22, 25, 26, 27, 28}) tail.I32(c.item[item]);
  }
}

void TakeMontageEntry(const BioFile& f, ChannelRecord& c, int index, const uint8_t* entry) {
  ByteReader r = TakeEntryHead(f, c, index, entry, 0);
  int32_t fine = r.I32();
  // A stored 0 means there is no value of its own: item 13 times 1000 takes its place, so 35 gives
  // 35000. The product is formed in 64 bits so that a large item 13 cannot overflow the
  // multiplication.
  c.item[16] = fine != 0 ? fine : int32_t(int64_t(c.item[13]) * 1000);
  ByteReader tail(entry + 104, 24, f.order());
  for (int item : {21, 22, 25, 26, 27, 28}) c.item[item] = tail.I32();
  c.nonLinearCount = 0;
}

// Tries the newer id first whatever the header's version says, so a file whose version and block
// ids disagree is still read; with both lists present the newer one wins.
bool FindElementList(BioFile& f, int section, ListHead& list) {
  return FindList(f, section, PSGBLK_ELELIST, list) || FindList(f, section, PSGBLK_ELELIST_V1, list);
}


// A list block of the section (the AV selection, the SD patterns): where it stands (0 for
// none), its 32-byte head, and the count the head gives, limited to the values of `size` bytes
// its length holds and to `most`.
struct ListBlock {
  SectionRef r;
  uint32_t at = 0;
  uint32_t count = 0;
  uint8_t head[32] = {};
  explicit operator bool() const { return at != 0; }
};

// The block of a section of the handle, locked; empty without a handle, a section or a block.
ListBlock FindListBlock(HBIOFILE handle, int32_t section, uint32_t id, uint32_t size, uint32_t most) {
  ListBlock b;
  b.r = LockSection(handle, section);
  if (!b.r) return b;
  const SectionRef& r = b.r;
  b.at = FindBlock(*r.f, section, id, 0, sizeof b.head, b.head, nullptr);
  if (!b.at) return b;
  const uint32_t length = plat::Load32(b.head, r.f->order());
  // The count comes from the file, so the smallest limit wins: a head that claims 300 values of 4
  // bytes in a block of length 72 yields (72 - 32) / 4 = 10. A length under 32 gives 0 instead of
  // wrapping round in unsigned arithmetic.
  b.count = std::min<uint32_t>({plat::Load32(b.head + 16, r.f->order()), length >= 32 ? (length - 32) / size : 0, most});
  return b;
}

// Appends a list block of `count` values of `size` bytes: the head's length, id, two zero
// words and the count, then what `fill` writes (the rest of the head, the values). The file's
// write offset, 0 when the block could not be written.
template <class Fill>
int32_t AppendListBlock(const SectionRef& r, uint32_t id, uint32_t count, uint32_t size, Fill fill) {
  // Three 4-byte values make 3 * 4 + 32 = 44 bytes. The five words written here end at byte 20, so
  // `fill` must write exactly three more words before the values start at 32.
  const uint32_t length = count * size + 32;
  std::vector<uint8_t> b(length);
  ByteWriter w(b.data(), length, r.f->order());
  w.U32(length), w.U32(id), w.U32(0), w.U32(0), w.U32(count);
  fill(w);
  if (!AppendBlock(*r.f, b.data(), length)) return 0;
  // AppendBlock has already moved the offset on, so this is the position just behind the new
  // block, not its start.
  return int32_t(r.f->writeOffset);
}

}  // namespace

bool ReadElementList(BioFile& f, SectionRecord& s, int section) {
  ListHead list;
  if (!FindElementList(f, section, list)) return false;
  uint8_t entry[256];
  int32_t highest = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!ReadEntry(f, list, i, entry)) break;
    ChannelRecord& c = s.elements[i];
    ByteReader r(entry, 256, f.order());
    r.Skip(16);
    c.item[21] = r.I32();
    c.flags = r.I32();
    c.item[3] = uint16_t(r.I32());
    c.reserved = int16_t(r.I32());
    int32_t stored = r.I32();
    if (stored < 0) stored = 0;
    if (c.flags & 1) {
      c.item[5] = stored;
      // With 5000 stored, item 4 becomes 200. The division drops the fraction, 3000 giving 333, so
      // item 5 keeps the stored number for writing it back unchanged. A stored 0, or a negative
      // number made 0 above, gives 0 rather than a division by zero.
      c.item[4] = stored ? 1000000 / stored : 0;
    } else {
      c.item[4] = stored;
    }
    c.item[6] = r.I32(), c.item[7] = r.I32(), c.item[9] = r.I32(), c.item[8] = r.I32();
    r.Skip(4);
    TakeFilter(c, r.I32(), 12, 11);
    int32_t high = r.I32();
    c.item[13] = high > 99999 ? 0 : high;
    TakeField(c.label, sizeof c.label, entry + 72, 15);
    TakeField(c.unit, sizeof c.unit, entry + 88, 15);
    c.nonLinearCount = 0;
    highest = std::max(highest, c.Rate());
  }
  // PointWave divides this highest rate by a channel's own to find its decimation, so it must
  // cover all elements read.
  s.wave[21] = highest;
  s.channelsRead = true;
  return true;
}

// Updates entries in place: each is read, the changed bytes are laid over it and it is written
// back at the same offset, so no block moves or grows. The montage part is taken from
// s.montageChannels, which must hold that montage beforehand.
int32_t RewriteElementFile(BioFile& f, SectionRecord& s, int section) {
  ListHead list;
  if (!FindElementList(f, section, list)) return -1;
  uint8_t stored[256], entry[256];
  int32_t elements = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!ReadEntry(f, list, i, stored)) break;
    FillElementEntry(f, s.elements[i], int(i), entry);
    // Only the signal type, the calibration words, the label and the unit change.
    std::memcpy(stored + 24, entry + 24, 4);
    std::memcpy(stored + 36, entry + 36, 16);
    std::memcpy(stored + 72, entry + 72, 32);
    if (!f.file.WriteAt(int64_t(list.offset) + 32 + int64_t(i) * list.entrySize, stored,
                        std::min<uint32_t>(list.entrySize, 256)))
      break;
    ++elements;
  }
  int32_t montage = 0;
  uint8_t head[256];
  // Sub-id 0 matches any number, so this is the first montage block of the section.
  const uint32_t at = FindBlock(f, section, PSGBLK_MONTAGE, 0, sizeof head, head, nullptr);
  if (at) {
    ByteReader r(head, sizeof head, f.order());
    const uint32_t length = r.U32();
    r.Skip(12);
    uint32_t m = r.U32(), size = r.U32();
    // The head and title fill the first 256 bytes of the block. A length of 1280 with 256-byte
    // entries leaves room for (1280 - 256) / 256 = 4. The size check comes first, as it also rules
    // out a division by zero.
    if (size >= kBlockHeadSize && length >= 256) m = std::min({m, (length - 256) / size, uint32_t(kMaxChannels)});
    else m = 0;
    for (uint32_t i = 0; i < m; ++i) {
      const int64_t where = int64_t(at) + 256 + int64_t(i) * size;
      if (!f.file.ReadAt(where, stored, std::min<uint32_t>(size, 256))) break;
      FillMontageEntry(f, s.montageChannels[i], int(i), entry, true);
      std::memcpy(stored + 16, entry + 16, 56);    // words 4-17
      std::memcpy(stored + 72, entry + 72, 32);    // label and unit
      std::memcpy(stored + 104, entry + 104, 24);  // words 26-31
      if (!f.file.WriteAt(where, stored, std::min<uint32_t>(size, 256))) break;
      ++montage;
    }
  }
  // One less than the elements rewritten, plus the montage entries: 20 and 20 give 39, and a
  // single element without a montage gives 0. A missing element list returns -1 before that.
  return (elements - 1) + montage;
}

}  // namespace sigstore

using namespace sigstore;

extern "C" {

// Changes the record in memory only; the file gets the value when the element list is created or
// rewritten. The element must lie below wave[6], the section's element count.
int32_t WINAPI PSGFILESetFrameEleInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t element, int32_t value) {
  SectionRef r = LockSection(handle, section);
  if (!r || !EleItemValid(item) || element < 0 || element >= r.s->wave[6]) return 0;
  SetChannelItem(r.s->elements[element], item, value);
  return 1;
}

int32_t WINAPI PSGFILEGetFrameEleInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t element) {
  SectionRef r = LockSection(handle, section);
  if (!r || !EleItemValid(item) || element < 0 || element >= r.s->wave[6]) return 0;
  const ChannelRecord& c = std::as_const(*r.s).elements[element];
  return item == 1 ? c.flags : c.item[item];
}

int32_t WINAPI PSGFILESetFrameEleText(HBIOFILE handle, int32_t section, int32_t item, int32_t element,
                                      const char* text) {
  SectionRef r = LockSection(handle, section);
  if (!r || !text || (item != 1 && item != 2) || element < 0 || element >= r.s->wave[6]) return 0;
  ChannelRecord& c = r.s->elements[element];
  // Up to 63 and 31 characters are kept in memory, but the entry writers put only 15 of each into
  // the file.
  if (item == 1) CopyCut(c.label, text, 63);
  else CopyCut(c.unit, text, 31);
  return 1;
}

int32_t WINAPI PSGFILEGetFrameEleText(HBIOFILE handle, int32_t section, int32_t item, int32_t element, char* out) {
  if (!out) return 0;
  // Emptied before the checks, so a refused call leaves an empty string instead of the caller's
  // old bytes.
  out[0] = '\0';
  SectionRef r = LockSection(handle, section);
  if (!r || (item != 1 && item != 2) || element < 0 || element >= r.s->wave[6]) return 0;
  const ChannelRecord& c = std::as_const(*r.s).elements[element];
  return uint16_t(CopyCut(out, item == 1 ? c.label : c.unit, 63));
}

int32_t WINAPI PSGFILECreateFrameEleInfo(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  // AppendBlock adds to the length of the last section only, which is why the list is written
  // there. The clamp keeps a count out of range from indexing past the element records.
  return AppendEntryList(f, s, ElementListId(f), std::clamp(s.wave[6], 0, kMaxChannels),
                         [&](int i, uint8_t* entry) { FillElementEntry(f, s.elements[i], i, entry); });
}

int32_t WINAPI PSGFILECreateFrameMontInfo(HBIOFILE handle, int32_t montage) {
  SectionRef r = LockLastSection(handle);
  // Number 0 is refused because a later search for it would match any montage.
  if (!r || montage <= 0) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  const int m = std::clamp(s.wave[7], 0, kMaxChannels);
  // Head and entries go out as one block: 4 channels take (4 + 1) * 256 = 1280 bytes, and that
  // total is the length in the head, so a walk along the block chain steps over the entries too.
  std::vector<uint8_t> b(size_t(m + 1) * 256, 0);
  ByteWriter w(b.data(), 32, f.order());
  w.U32(uint32_t(m + 1) * 256), w.U32(PSGBLK_MONTAGE), w.U32(uint32_t(montage)), w.U32(0), w.U32(uint32_t(m)),
      w.U32(256);
  PutField(b.data() + 32, s.montageTitle, 95);
  for (int i = 0; i < m; ++i) FillMontageEntry(f, s.montageChannels[i], i, b.data() + size_t(i + 1) * 256, false);
  if (!AppendBlock(f, b.data(), uint32_t(b.size()))) return 0;
  return int32_t(f.writeOffset);
}

int32_t WINAPI PSGFILEReadMontageInfo(HBIOFILE handle, int32_t section, int32_t montage) {
  SectionRef r = LockSection(handle, section);
  if (!r || montage == 0) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  uint8_t head[256];
  const uint32_t at = FindBlock(f, section, PSGBLK_MONTAGE, uint32_t(montage), sizeof head, head, nullptr);
  if (!at) return 0;
  ByteReader rd(head, sizeof head, f.order());
  const uint32_t length = rd.U32();
  rd.Skip(12);
  uint32_t m = rd.U32(), size = rd.U32();
  // The entries must lie inside the montage block.
  if (size < kBlockHeadSize || length < 256) m = 0;
  else m = std::min({m, (length - 256) / size, uint32_t(kMaxChannels)});
  s.wave[7] = int32_t(m);
  TakeField(s.montageTitle, sizeof s.montageTitle, head + 32, 95);
  uint8_t entry[256];
  for (uint32_t i = 0; i < m; ++i) {
    // An entry shorter than 256 bytes fills only its own part; clearing keeps texts of the entry
    // before from showing up in the rest.
    std::memset(entry, 0, sizeof entry);
    if (!f.file.ReadAt(int64_t(at) + 256 + int64_t(i) * size, entry, std::min<uint32_t>(size, 256))) break;
    TakeMontageEntry(f, s.montageChannels[i], int(i), entry);
  }
  return m > 0 ? 1 : 0;
}

int32_t WINAPI PSGFILESetAVSelect(HBIOFILE handle, int32_t section, int32_t count, const int32_t* values) {
  SectionRef r = LockSection(handle, section);
  if (!r || count < 0 || count > kMaxAvValues || (count > 0 && !values)) return 0;
  // Clearing the whole array first leaves no old values behind a shorter list; a count of 0 just
  // empties it, with `values` allowed to be null.
  std::fill(std::begin(r.s->av), std::end(r.s->av), 0);
  if (count) std::memcpy(r.s->av, values, size_t(count) * 4);
  r.s->avCount = uint16_t(count);
  return 1;
}

int32_t WINAPI PSGFILEGetAVSelect(HBIOFILE handle, int32_t section, int32_t* out) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  if (out && r.s->avCount) std::memcpy(out, r.s->av, size_t(r.s->avCount) * 4);
  return r.s->avCount;
}

int32_t WINAPI PSGFILECreateAVSelect(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r || r.s->avCount == 0) return 0;
  const SectionRecord& s = *r.s;
  return AppendListBlock(r, PSGBLK_AVSELECT, s.avCount, 4, [&](ByteWriter& w) {
    w.I32(s.wave[27]), w.I32(s.wave[28]), w.I32(s.wave[29]);
    for (int i = 0; i < s.avCount; ++i) w.I32(s.av[i]);
  });
}

int32_t WINAPI PSGFILEReadAVSelect(HBIOFILE handle, int32_t section) {
  // Every value the block holds is read back, up to the list's 255.
  const ListBlock block = FindListBlock(handle, section, PSGBLK_AVSELECT, 4, uint32_t(kMaxAvValues));
  if (!block) return 0;
  const SectionRef& r = block.r;
  const uint32_t count = block.count;
  ByteReader rd(block.head + 20, 12, r.f->order());
  SectionRecord& s = *r.s;
  s.wave[27] = rd.I32(), s.wave[28] = rd.I32(), s.wave[29] = rd.I32();
  std::vector<uint8_t> b(size_t(count) * 4);
  // The values are read before the old list is cleared, so a failed read keeps that list and its
  // count.
  if (count && !r.f->file.ReadAt(int64_t(block.at) + 32, b.data(), b.size())) return 0;
  ByteReader values(b.data(), b.size(), r.f->order());
  std::fill(std::begin(s.av), std::end(s.av), 0);
  for (uint32_t i = 0; i < count; ++i) s.av[i] = values.I32();
  s.avCount = uint16_t(count);
  s.wave[31] = s.wave[32] = 1;
  return int32_t(count);
}

int32_t WINAPI PSGFILESetSDPattern(HBIOFILE handle, int32_t section, int32_t item, int32_t pattern, int32_t index,
                                   int32_t value) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  SectionRecord& s = *r.s;
  if (item == 1) {
    if (value < 0 || value > kMaxSdPatterns) return 0;
    // The count must be set before any pattern, since items 2 to 5 are refused for patterns at or
    // above it. Patterns already stored are not cleared.
    s.sdCount = uint16_t(value);
    return 1;
  }
  if (pattern < 0 || pattern >= s.sdCount) return 0;
  SdPattern& p = s.sd[pattern];
  switch (item) {
    case 2: p.a = uint16_t(value); return 1;
    case 3: p.b = uint16_t(value); return 1;
    case 4: if (index < 0 || index >= kSdPairs) return 0; p.w[index] = uint16_t(value); return 1;
    case 5: if (index < 0 || index >= kSdPairs) return 0; p.v[index] = value; return 1;
  }
  return 0;
}

int32_t WINAPI PSGFILEGetSDPattern(HBIOFILE handle, int32_t section, int32_t item, int32_t pattern, int32_t index) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  const SectionRecord& s = *r.s;
  if (item == 1) return s.sdCount;
  if (pattern < 0 || pattern >= s.sdCount) return 0;
  const SdPattern& p = s.sd[pattern];
  switch (item) {
    case 2: return p.a;
    case 3: return p.b;
    case 4: return index >= 0 && index < kSdPairs ? p.w[index] : 0;
    case 5: return index >= 0 && index < kSdPairs ? p.v[index] : 0;
  }
  return 0;
}

int32_t WINAPI PSGFILECreateSDPattern(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r || r.s->sdCount == 0) return 0;
  const SectionRecord& s = *r.s;
  return AppendListBlock(r, PSGBLK_SDPATTERN, s.sdCount, 64, [&](ByteWriter& w) {
    w.U32(0), w.U32(0), w.U32(0);
    for (int i = 0; i < s.sdCount; ++i) {
      const SdPattern& p = s.sd[i];
      w.U32((uint32_t(p.a) << 16) | p.b), w.U32(0);
      // With w = 3 and v = 5 the word is 0x00030005. A pattern takes 8 bytes, the pairs and 8
      // more, which must add up to the 64 passed above; a change of kSdPairs has to change that
      // size here and in the reader.
      for (int k = 0; k < kSdPairs; ++k) w.U32((uint32_t(p.w[k]) << 16) | (uint32_t(p.v[k]) & 0xFFFF));
      w.U32(0), w.U32(0);
    }
  });
}

int32_t WINAPI PSGFILEReadSDPattern(HBIOFILE handle, int32_t section) {
  const ListBlock block = FindListBlock(handle, section, PSGBLK_SDPATTERN, 64, uint32_t(kMaxSdPatterns));
  if (!block) return 0;
  const SectionRef& r = block.r;
  const uint32_t count = block.count;
  std::vector<uint8_t> b(size_t(count) * 64);
  if (count && !r.f->file.ReadAt(int64_t(block.at) + 32, b.data(), b.size())) return 0;
  ByteReader rd(b.data(), b.size(), r.f->order());
  SectionRecord& s = *r.s;
  for (uint32_t i = 0; i < count; ++i) {
    SdPattern& p = s.sd[i];
    uint32_t w0 = rd.U32();
    p.a = uint16_t(w0 >> 16), p.b = uint16_t(w0);
    rd.Skip(4);
    for (int k = 0; k < kSdPairs; ++k) {
      uint32_t w = rd.U32();
      p.w[k] = uint16_t(w >> 16);
      // The low half comes back without a sign, in 0 to 65535.
      p.v[k] = int32_t(w & 0xFFFF);
    }
    rd.Skip(8);
  }
  s.sdCount = uint16_t(count);
  s.wave[33] = 1;
  return int32_t(count);
}

}  // extern "C"
