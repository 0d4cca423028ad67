// Event-type table (200), score table (3000), text-information blocks (130 and any id),
// user-information blocks and the typed USERDATA blocks (2000-2200).
#include <algorithm>
#include <cstring>
#include <new>

#include "biofile.h"

namespace sigstore {
namespace {

using plat::ByteOrder;
using plat::ByteReader;
using plat::ByteWriter;

constexpr uint32_t kMaxEventEntries = 65535;
constexpr uint32_t kMaxEpochs = 1u << 22;
constexpr size_t kEventLabelKept = 32;  // label bytes a read entry keeps

uint32_t Round4(uint32_t n) { return (n + 3) & ~3u; }

EventEntry* EventAt(SectionRecord& s, int32_t entry) {
  if (!s.hasEvents || entry < 1 || entry > int32_t(s.events.entries.size())) return nullptr;
  return &s.events.entries[size_t(entry - 1)];
}

// One item of a text block: its length word and text id, as this kind of block stores them.
struct TextItem {
  uint32_t length = 0, id = 0;
};

enum class TextKind { Info, User };

TextItem TakeTextItem(const uint8_t* p, ByteOrder order, TextKind kind) {
  TextItem t;
  if (kind == TextKind::User) {
    t.length = plat::Load32(p, ByteOrder::Big);
    t.id = plat::Load32(p + 4, ByteOrder::Little);
    return t;
  }
  t.length = plat::Load32(p, order);
  t.id = plat::Load32(p + 4, order);
  // Words that look byte-swapped were written in the other order.
  const ByteOrder other = order == ByteOrder::Big ? ByteOrder::Little : ByteOrder::Big;
  if (t.length > 65535) t.length = plat::Load32(p, other);
  if (t.id > 65535) t.id = plat::Load32(p + 4, other);
  return t;
}

// A block's head words 0 and 4 and where it lies; items of its body are bounded by its length.
struct Block {
  uint32_t offset = 0, length = 0, count = 0, subId = 0;
};

bool Find(BioFile& f, int section, uint32_t id, uint32_t subId, Block& b) {
  uint8_t head[64];
  b.offset = FindBlock(f, section, id, subId, sizeof head, head, nullptr);
  if (!b.offset) return false;
  b.length = plat::Load32(head, f.order());
  b.subId = plat::Load32(head + 8, f.order());
  b.count = plat::Load32(head + 16, f.order());
  return b.length >= 24;
}

int32_t WriteTextBlock(BioFile& f, HTEXTBUFFER buffer, uint32_t id, uint32_t subId, int32_t count, TextKind kind) {
  SIGSTORE_TEXTBUFFERHEAD* head = TextHead(buffer ? buffer : f.ownText);
  if (!head || f.lastSection() < 0) return 0;
  const int n = std::clamp<int>(count, 0, head->used);
  SIGSTORE_TEXTENTRY* e = TextEntries(head);
  uint32_t length = 24;
  for (int i = 0; i < n; ++i) length += std::min<uint32_t>(e[i].storedLength, 256) + 8;
  std::vector<uint8_t> b(length, 0);
  ByteWriter w(b.data(), 24, f.order());
  w.U32(length), w.U32(id), w.U32(subId), w.U32(0), w.U32(uint32_t(n)), w.U32(0);
  size_t at = 24;
  for (int i = 0; i < n; ++i) {
    const uint32_t area = std::min<uint32_t>(e[i].storedLength, 256);
    if (kind == TextKind::User) {
      plat::Store32(&b[at], area + 8, ByteOrder::Big);
      plat::Store32(&b[at + 4], e[i].textId, ByteOrder::Little);
    } else {
      plat::Store32(&b[at], area + 8, f.order());
      plat::Store32(&b[at + 4], e[i].textId, f.order());
    }
    std::memcpy(&b[at + 8], e[i].text, strnlen(e[i].text, area));
    at += area + 8;
  }
  if (!AppendBlock(f, b.data(), length)) return 0;
  return int32_t(f.writeOffset);
}

int32_t ReadTextBlock(BioFile& f, HTEXTBUFFER buffer, int section, uint32_t id, uint32_t subId, TextKind kind) {
  SIGSTORE_TEXTBUFFERHEAD* head = TextHead(buffer ? buffer : f.ownText);
  if (!head) return 0;
  SIGSTORE_TEXTENTRY* e = TextEntries(head);
  for (int i = 0; i < head->capacity; ++i) e[i].storedLength = 0, e[i].textId = 0, e[i].text[0] = '\0';
  head->used = 0;
  Block b;
  if (!Find(f, section, id, subId, b)) return 0;
  const uint32_t n = std::min<uint32_t>(b.count, head->capacity);
  const size_t keep = kind == TextKind::User ? 255 : 250;
  uint32_t at = 24, made = 0;
  uint8_t item[264];
  for (uint32_t i = 0; i < n && at + 8 <= b.length; ++i) {
    const uint32_t room = std::min<uint32_t>(b.length - at, sizeof item);
    if (!f.file.ReadAt(int64_t(b.offset) + at, item, room)) break;
    TextItem t = TakeTextItem(item, f.order(), kind);
    // An item must step forward and stay inside its block.
    if (t.length == 0 || t.length > b.length - at) break;
    if (t.length >= 8) {
      SIGSTORE_TEXTENTRY& out = e[made++];
      out.storedLength = std::min<uint32_t>(t.length - 8, 256);
      out.textId = t.id;
      const size_t avail = std::min<size_t>({size_t(t.length - 8), size_t(room - 8), keep});
      size_t len = strnlen(reinterpret_cast<const char*>(item + 8), avail);
      std::memcpy(out.text, item + 8, len);
      out.text[len] = '\0';
    }
    at += t.length;
  }
  head->used = uint16_t(made);
  return int32_t(made);
}

int32_t CreateUserData(HBIOFILE handle, uint32_t id, int32_t subId, int32_t count, const void* values, size_t width) {
  BioFile* f = Lock(handle);
  if (!f || f->lastSection() < 0 || count < 0 || (count > 0 && !values)) return 0;
  const uint64_t data = uint64_t(count) * width;
  if (data > (64u << 20)) return 0;
  const uint32_t length = 24 + Round4(uint32_t(data));
  std::vector<uint8_t> b(length, 0);
  ByteWriter w(b.data(), length, f->order());
  w.U32(length), w.U32(id), w.U32(uint32_t(subId)), w.U32(0), w.U32(uint32_t(count)), w.U32(0);
  const auto* in = static_cast<const uint8_t*>(values);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = in + size_t(i) * width;
    if (width == 1) {
      w.U8(*p);
    } else if (width == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      w.U16(v);
    } else {
      uint32_t v;
      std::memcpy(&v, p, 4);
      w.U32(v);
    }
  }
  if (!AppendBlock(*f, b.data(), length)) return 0;
  return int32_t(f->writeOffset);
}

int32_t ReadUserData(HBIOFILE handle, int32_t section, uint32_t id, int32_t subId, void* out, int32_t capacity,
                     size_t width) {
  BioFile* f = Lock(handle);
  if (!f || !out || capacity <= 0) return 0;
  Block b;
  if (!Find(*f, section, id, uint32_t(subId), b)) return 0;
  // The stored count holds no more items than the block's own length.
  const uint32_t n = std::min<uint32_t>({b.count, uint32_t((b.length - 24) / width), uint32_t(capacity)});
  std::vector<uint8_t> data(size_t(n) * width);
  if (n && !f->file.ReadAt(int64_t(b.offset) + 24, data.data(), data.size())) return 0;
  ByteReader r(data.data(), data.size(), f->order());
  auto* o = static_cast<uint8_t*>(out);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* p = o + size_t(i) * width;
    if (width == 1) {
      *p = r.U8();
    } else if (width == 2) {
      uint16_t v = r.U16();
      std::memcpy(p, &v, 2);
    } else {
      uint32_t v = r.U32();
      std::memcpy(p, &v, 4);
    }
  }
  return int32_t(n);
}

size_t UserDataWidth(uint32_t id) {
  switch (id) {
    case PSGBLK_USERBYTE: return 1;
    case PSGBLK_USERWORD:
    case PSGBLK_USERSHORT: return 2;
    case PSGBLK_USERDWORD:
    case PSGBLK_USERLONG:
    case PSGBLK_USERFLOAT: return 4;
  }
  return 0;
}

void FillScoreHead(const BioFile& f, const ScoreTable& t, const uint32_t* words0to3, uint8_t* head) {
  std::memset(head, 0, 128);
  ByteWriter w(head, 128, f.order());
  for (int i = 0; i < 4; ++i) w.U32(words0to3[i]);
  for (int i = 4; i < 16; ++i) w.U32(t.w[i]);
  std::memcpy(head + 64, t.title, 63);
}

bool WriteEpochs(BioFile& f, int64_t at, const ScoreTable& t) {
  std::vector<uint8_t> b(size_t(t.capacity()) * 4);
  ByteWriter w(b.data(), b.size(), f.order());
  for (uint32_t v : t.epochs) w.U32(v);
  return b.empty() || f.file.WriteAt(at, b.data(), b.size());
}

}  // namespace
}  // namespace sigstore

using namespace sigstore;

extern "C" {

// ---- event table --------------------------------------------------------------------

int32_t WINAPI PSGFILECreateEventTable(HBIOFILE handle, int32_t section, int32_t subId, int32_t entries,
                                       int32_t labelSize) {
  SectionRef r = LockSection(handle, section);
  if (!r || uint16_t(subId) == 0 || entries < 0 || uint32_t(entries) > kMaxEventEntries || labelSize < 0 ||
      labelSize > 65535)
    return 0;
  EventTable t;
  t.subId = uint16_t(subId);
  try {
    t.entries.resize(size_t(entries));
    for (EventEntry& e : t.entries) {
      e.size = Round4(uint32_t(labelSize)) + 8;
      e.label.assign(e.size - 8, 0);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  r.s->events = std::move(t);
  r.s->hasEvents = true;
  return 1;
}

int32_t WINAPI PSGFILESetEventTableInfo(HBIOFILE handle, int32_t section, int32_t entry, int32_t code,
                                        const char* label) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  EventEntry* e = EventAt(*r.s, entry);
  if (!e) return 0;
  e->code = code;
  std::fill(e->label.begin(), e->label.end(), 0);
  if (label && !e->label.empty()) std::memcpy(e->label.data(), label, strnlen(label, e->label.size()));
  return 1;
}

int32_t WINAPI PSGFILEGetEventTableInfo(HBIOFILE handle, int32_t section, int32_t entry, int32_t* code, char* label) {
  if (code) *code = 0;
  if (label) label[0] = '\0';
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  EventEntry* e = EventAt(*r.s, entry);
  if (!e || e->size < 8) return 0;
  if (code) *code = e->code;
  // An entry read from a file may have no label bytes at all.
  if (label && !e->label.empty()) {
    size_t n = strnlen(e->label.data(), e->label.size());
    std::memcpy(label, e->label.data(), n);
    label[n] = '\0';
  }
  return 1;
}

int32_t WINAPI PSGFILECreateEventInfo(HBIOFILE handle) {
  SectionRef r = LockLastSection(handle);
  if (!r || !r.s->hasEvents) return 0;
  const EventTable& t = r.s->events;
  uint32_t length = 24;
  for (const EventEntry& e : t.entries) length += 8 + uint32_t(e.label.size());
  std::vector<uint8_t> b(length, 0);
  ByteWriter w(b.data(), length, r.f->order());
  w.U32(length), w.U32(PSGBLK_EVENTTABLE), w.U32(t.subId), w.U32(0), w.U32(uint32_t(t.entries.size())), w.U32(0);
  for (const EventEntry& e : t.entries) {
    w.U32(8 + uint32_t(e.label.size())), w.I32(e.code);
    w.Bytes(e.label.data(), e.label.size());
  }
  if (!AppendBlock(*r.f, b.data(), length)) return 0;
  return int32_t(r.f->writeOffset);
}

int32_t WINAPI PSGFILEReadEventInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  r.s->hasEvents = false;
  r.s->events = EventTable();
  Block b;
  if (!Find(*r.f, section, PSGBLK_EVENTTABLE, 0, b)) return 0;
  EventTable t;
  t.subId = uint16_t(b.subId);
  // Entries are walked by their own size words and must stay inside the block.
  uint32_t at = 24;
  for (uint32_t i = 0; i < b.count && i < kMaxEventEntries && at + 8 <= b.length; ++i) {
    uint8_t e[8 + kEventLabelKept] = {};
    const uint32_t room = std::min<uint32_t>(b.length - at, sizeof e);
    if (!r.f->file.ReadAt(int64_t(b.offset) + at, e, room)) break;
    const uint32_t size = plat::Load32(e, r.f->order());
    if (size < 8 || size > b.length - at) break;
    EventEntry entry;
    entry.size = size;
    entry.code = int32_t(plat::Load32(e + 4, r.f->order()));
    const size_t kept = std::min<size_t>(size - 8, kEventLabelKept);
    entry.label.assign(e + 8, e + 8 + kept);
    t.entries.push_back(std::move(entry));
    at += size;
  }
  r.s->events = std::move(t);
  r.s->hasEvents = true;
  return int32_t(r.s->events.entries.size());
}

int32_t WINAPI PSGFILEUpdateEventInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r || r.f->readOnly || !r.s->hasEvents) return 0;
  Block b;
  if (!Find(*r.f, section, PSGBLK_EVENTTABLE, 0, b)) return 0;
  const auto& entries = r.s->events.entries;
  uint32_t at = 24;
  for (size_t i = 0; i < entries.size() && i < b.count && at + 8 <= b.length; ++i) {
    uint8_t word[4];
    if (!r.f->file.ReadAt(int64_t(b.offset) + at, word, 4)) break;
    const uint32_t size = plat::Load32(word, r.f->order());
    if (size < 8 || size > b.length - at) break;
    std::vector<uint8_t> label(size - 8, 0);
    // Either label may be empty (no bytes, no storage to copy from or to).
    if (const size_t n = std::min(label.size(), entries[i].label.size())) std::memcpy(label.data(), entries[i].label.data(), n);
    if (!label.empty()) r.f->file.WriteAt(int64_t(b.offset) + at + 8, label.data(), label.size());
    at += size;
  }
  return 0;
}

// ---- score table --------------------------------------------------------------------

int32_t WINAPI PSGFILECreateScoreTable(HBIOFILE handle, int32_t subId, int32_t epochs) {
  BioFile* f = Lock(handle);
  if (!f || epochs <= 0 || uint32_t(epochs) > kMaxEpochs) return 0;
  auto t = std::unique_ptr<ScoreTable>(new (std::nothrow) ScoreTable());
  if (!t) return 0;
  try {
    t->epochs.assign(size_t(epochs), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  t->w[0] = uint32_t(epochs) * 4 + 128;
  t->w[1] = PSGBLK_SCORE;
  t->w[2] = uint32_t(subId);
  t->w[5] = uint32_t(epochs);
  f->score = std::move(t);
  return 1;
}

int32_t WINAPI PSGFILESetScoreTableInfo(HBIOFILE handle, int32_t item, int32_t index, int32_t value) {
  BioFile* f = Lock(handle);
  if (!f || !f->score) return 0;
  ScoreTable& t = *f->score;
  const int64_t cap = t.capacity();
  auto setHalf = [](uint32_t& word, bool high, int32_t v) {
    word = high ? (word & 0xFFFFu) | (uint32_t(uint16_t(v)) << 16) : (word & 0xFFFF0000u) | uint16_t(v);
  };
  switch (item) {
    case 2: if (value < 0 || value > cap) return 0; t.w[6] = uint32_t(value); return 1;
    case 3: if (value <= 0) return 0; t.w[4] = uint32_t(value); return 1;
    case 4: case 5: case 6:
      if (value < 0 || value >= cap) return 0;
      t.w[7 + item - 4] = uint32_t(value) + 1;
      return 1;
    case 7: t.w[10] = uint32_t(value); return 1;
    case 8: setHalf(t.w[15], false, value); return 1;
    case 10: if (index < 0 || index >= cap) return 0; t.epochs[size_t(index)] = uint32_t(value); return 1;
    case 15: setHalf(t.w[14], false, value); return 1;
    case 16: setHalf(t.w[14], true, value); return 1;
    case 17: if (index < 0 || index > 5) return 0; setHalf(t.w[11 + index / 2], index % 2 == 1, value); return 1;
  }
  return 0;
}

int32_t WINAPI PSGFILEGetScoreTableInfo(HBIOFILE handle, int32_t item, int32_t index, int32_t* out) {
  int32_t v = 0, answer = 0;
  BioFile* f = Lock(handle);
  if (f && f->score) {
    const ScoreTable& t = *f->score;
    const int64_t cap = t.capacity();
    switch (item) {
      case 1: v = int32_t(t.w[5]), answer = 1; break;
      case 2: v = int32_t(t.w[6]), answer = 1; break;
      case 3: v = int32_t(t.w[4]), answer = 1; break;
      case 4: case 5: case 6:
        if (uint32_t s = t.w[7 + item - 4]) v = int32_t(s - 1), answer = 1;
        break;
      case 10: if (index >= 0 && index < cap) v = int32_t(t.epochs[size_t(index)] & 0xFFFFFF), answer = 1; break;
      case 11: if (index >= 0 && index < cap) v = int32_t(t.epochs[size_t(index)]), answer = 1; break;
      case 7: v = int32_t(t.w[10]); break;
      case 8: v = int32_t(t.w[15] & 0xFFFF); break;
      case 15: v = int32_t(t.w[14] & 0xFFFF); break;
      case 16: v = int32_t(t.w[14] >> 16); break;
      case 17:
        if (index >= 0 && index <= 5) v = int32_t((index % 2 ? t.w[11 + index / 2] >> 16 : t.w[11 + index / 2]) & 0xFFFF);
        break;
    }
  }
  if (out) *out = v;
  return answer;
}

int32_t WINAPI PSGFILESetScoreTableText(HBIOFILE handle, int32_t item, int32_t, const char* title) {
  BioFile* f = Lock(handle);
  if (!f || !f->score || item != 20 || !title) return 0;
  const size_t n = strnlen(title, 64);
  if (n >= 63) return 0;
  std::memset(f->score->title, 0, sizeof f->score->title);
  std::memcpy(f->score->title, title, n);
  return 1;
}

int32_t WINAPI PSGFILEGetScoreTableText(HBIOFILE handle, int32_t item, int32_t, char* out) {
  if (!out) return 0;
  out[0] = '\0';
  BioFile* f = Lock(handle);
  if (!f || !f->score || item != 20) return 0;
  return int32_t(CopyCut(out, f->score->title, 62));
}

int32_t WINAPI PSGFILECreateScoreInfo(HBIOFILE handle, int32_t closeFlag) {
  BioFile* f = Lock(handle);
  if (!f || f->readOnly || f->lastSection() < 0 || !f->score) return 0;
  const int last = f->lastSection();
  const ScoreTable& t = *f->score;
  uint32_t length = f->sectionLength[last];
  if (closeFlag) length = length >= kSectionHeadSize + kEndBlockSize ? length - kEndBlockSize : kSectionHeadSize;
  const int64_t at = int64_t(f->sectionOffset[last]) + length;
  uint8_t head[128];
  FillScoreHead(*f, t, t.w, head);
  if (!f->file.WriteAt(at, head, sizeof head) || !WriteEpochs(*f, at + 128, t)) return 0;
  int64_t end = at + 128 + int64_t(t.capacity()) * 4;
  if (closeFlag) {
    const uint8_t zero[kEndBlockSize] = {};
    if (!f->file.WriteAt(end, zero, sizeof zero)) return 0;
    end += kEndBlockSize;
  }
  f->sectionLength[last] = uint32_t(end - f->sectionOffset[last]);
  f->writeOffset = uint32_t(end);
  uint8_t sectionHead[16];
  ByteWriter w(sectionHead, sizeof sectionHead, f->order());
  w.U32(f->sectionLength[last]), w.U32(PSGBLK_SECTION), w.U32(uint32_t(f->sectionCount())), w.U32(0);
  if (!f->file.WriteAt(f->sectionOffset[last], sectionHead, sizeof sectionHead)) return 0;
  return int32_t(end);
}

int32_t WINAPI PSGFILEReadScoreInfo(HBIOFILE handle, int32_t section, int32_t subId) {
  BioFile* f = Lock(handle);
  if (!f) return 0;
  uint8_t head[128];
  const uint32_t at = FindBlock(*f, section, PSGBLK_SCORE, uint32_t(subId), sizeof head, head, nullptr);
  if (!at) return 0;
  ByteReader r(head, sizeof head, f->order());
  uint32_t words[16];
  for (uint32_t& w : words) w = r.U32();
  // No more epochs than the block holds.
  const uint32_t held = words[0] >= 128 ? (words[0] - 128) / 4 : 0;
  const uint32_t epochs = std::min({words[5], held, kMaxEpochs});
  auto t = std::unique_ptr<ScoreTable>(new (std::nothrow) ScoreTable());
  if (!t) return 0;
  try {
    t->epochs.assign(epochs, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::vector<uint8_t> b(size_t(epochs) * 4);
  if (epochs && !f->file.ReadAt(int64_t(at) + 128, b.data(), b.size())) return 0;
  ByteReader e(b.data(), b.size(), f->order());
  for (uint32_t& v : t->epochs) v = e.U32();
  for (int i = 4; i < 16; ++i) t->w[i] = words[i];
  t->w[0] = epochs * 4 + 128, t->w[1] = PSGBLK_SCORE, t->w[2] = words[2], t->w[5] = epochs;
  t->w[6] = std::min(t->w[6], epochs);
  f->score = std::move(t);
  f->lastScoreSection = uint16_t(section);
  f->lastScoreSubId = uint16_t(subId);
  return int32_t(epochs);
}

int32_t WINAPI PSGFILEUpdateScoreInfo(HBIOFILE handle, int32_t subId) {
  BioFile* f = Lock(handle);
  if (!f || f->readOnly || !f->score) return 0;
  uint8_t head[128];
  const uint32_t at = FindBlock(*f, f->lastScoreSection, PSGBLK_SCORE, uint32_t(subId), sizeof head, head, nullptr);
  if (!at) return 0;
  ByteReader r(head, sizeof head, f->order());
  uint32_t stored[6];
  for (uint32_t& w : stored) w = r.U32();
  ScoreTable& t = *f->score;
  // The block never grows: a table larger than the stored one is cut to it.
  const uint32_t held = stored[0] >= 128 ? (stored[0] - 128) / 4 : 0;
  const uint32_t storedCapacity = std::min(stored[5], held);
  if (storedCapacity < t.capacity()) {
    t.epochs.resize(storedCapacity);
    t.w[5] = storedCapacity;
    t.w[6] = std::min(t.w[6], storedCapacity);
  }
  uint8_t out[128];
  FillScoreHead(*f, t, stored, out);
  if (!f->file.WriteAt(at, out, sizeof out) || !WriteEpochs(*f, int64_t(at) + 128, t)) return 0;
  return 1;
}

// ---- texts --------------------------------------------------------------------------

int32_t WINAPI PSGFILECreateTextInfo(HBIOFILE handle, HTEXTBUFFER buffer, int32_t id, int32_t count) {
  BioFile* f = Lock(handle);
  return f ? WriteTextBlock(*f, buffer, uint32_t(id), 0, count, TextKind::Info) : 0;
}

int32_t WINAPI PSGFILEReadTextInfo(HBIOFILE handle, HTEXTBUFFER buffer, int32_t section, int32_t id) {
  BioFile* f = Lock(handle);
  return f ? uint16_t(ReadTextBlock(*f, buffer, section, uint32_t(id), 0, TextKind::Info)) : 0;
}

int32_t WINAPI PSGFILEUpdateTextInfo(HBIOFILE handle, int32_t section, int32_t id, int32_t textId, const char* text) {
  BioFile* f = Lock(handle);
  if (!f || f->readOnly || !text) return -1;
  Block b;
  if (!Find(*f, section, uint32_t(id), 0, b)) return -1;
  uint32_t at = 24;
  for (uint32_t i = 0; i < b.count && at + 8 <= b.length; ++i) {
    uint8_t words[8];
    if (!f->file.ReadAt(int64_t(b.offset) + at, words, 8)) return -1;
    TextItem t = TakeTextItem(words, f->order(), TextKind::Info);
    if (t.length == 0 || t.length > b.length - at) return -1;
    if (t.length >= 8 && (t.id & 0xFFFF) == uint32_t(textId & 0xFFFF)) {
      const size_t area = t.length - 8;
      const size_t n = strnlen(text, area);
      std::vector<char> bytes(text, text + n);
      if (n < area) bytes.push_back('\0');
      if (!bytes.empty() && !f->file.WriteAt(int64_t(b.offset) + at + 8, bytes.data(), bytes.size())) return -1;
      return int32_t(i);
    }
    at += t.length;
  }
  return -1;
}

// ---- user information ---------------------------------------------------------------

int32_t WINAPI PSGFILECreateUserInfo(HBIOFILE handle, int32_t, int32_t id, int32_t subId, const uint32_t* words,
                                     int32_t count) {
  BioFile* f = Lock(handle);
  if (!f || f->readOnly) return 0;
  return CreateUserData(handle, uint32_t(id), subId, count, words, 4);
}

int32_t WINAPI PSGFILEReadUserInfo(HBIOFILE handle, int32_t section, int32_t id, int32_t subId, uint32_t* out) {
  BioFile* f = Lock(handle);
  if (!f) return 0;
  Block b;
  if (!Find(*f, section, uint32_t(id), uint32_t(subId), b)) return 0;
  // Callers size their buffer by the count asked first, so it never exceeds the block.
  const uint32_t count = std::min<uint32_t>(b.count, (b.length - 24) / 4);
  if (!out) return int32_t(count);
  return ReadUserData(handle, section, uint32_t(id), int32_t(b.subId), out, int32_t(count), 4) == int32_t(count)
             ? int32_t(count)
             : 0;
}

// ---- USERDATA -----------------------------------------------------------------------

int32_t WINAPI PSGFILEGetUserDataNum(HBIOFILE handle, int32_t section, int32_t id, int32_t subId) {
  BioFile* f = Lock(handle);
  if (!f) return 0;
  Block b;
  if (!Find(*f, section, uint32_t(id), uint32_t(subId), b)) return 0;
  if (size_t width = UserDataWidth(uint32_t(id))) return int32_t(std::min<uint32_t>(b.count, uint32_t((b.length - 24) / width)));
  return int32_t(b.count);
}

int32_t WINAPI PSGFILECreateUserText(HBIOFILE handle, HTEXTBUFFER buffer, int32_t subId, int32_t count) {
  BioFile* f = Lock(handle);
  return f ? WriteTextBlock(*f, buffer, PSGBLK_USERTEXT, uint32_t(subId), count, TextKind::User) : 0;
}

int32_t WINAPI PSGFILEReadUserText(HBIOFILE handle, HTEXTBUFFER buffer, int32_t section, int32_t subId) {
  BioFile* f = Lock(handle);
  return f ? uint16_t(ReadTextBlock(*f, buffer, section, PSGBLK_USERTEXT, uint32_t(subId), TextKind::User)) : 0;
}

int32_t WINAPI PSGFILECreateUserByte(HBIOFILE h, int32_t subId, int32_t count, const uint8_t* v) {
  return CreateUserData(h, PSGBLK_USERBYTE, subId, count, v, 1);
}
int32_t WINAPI PSGFILECreateUserWord(HBIOFILE h, int32_t subId, int32_t count, const uint16_t* v) {
  return CreateUserData(h, PSGBLK_USERWORD, subId, count, v, 2);
}
int32_t WINAPI PSGFILECreateUserShort(HBIOFILE h, int32_t subId, int32_t count, const int16_t* v) {
  return CreateUserData(h, PSGBLK_USERSHORT, subId, count, v, 2);
}
int32_t WINAPI PSGFILECreateUserDword(HBIOFILE h, int32_t subId, int32_t count, const uint32_t* v) {
  return CreateUserData(h, PSGBLK_USERDWORD, subId, count, v, 4);
}
int32_t WINAPI PSGFILECreateUserLong(HBIOFILE h, int32_t subId, int32_t count, const int32_t* v) {
  return CreateUserData(h, PSGBLK_USERLONG, subId, count, v, 4);
}
int32_t WINAPI PSGFILECreateUserFloat(HBIOFILE h, int32_t subId, int32_t count, const float* v) {
  return CreateUserData(h, PSGBLK_USERFLOAT, subId, count, v, 4);
}

int32_t WINAPI PSGFILEReadUserByte(HBIOFILE h, int32_t section, int32_t subId, uint8_t* out, int32_t capacity) {
  return ReadUserData(h, section, PSGBLK_USERBYTE, subId, out, capacity, 1);
}
int32_t WINAPI PSGFILEReadUserWord(HBIOFILE h, int32_t section, int32_t subId, uint16_t* out, int32_t capacity) {
  return ReadUserData(h, section, PSGBLK_USERWORD, subId, out, capacity, 2);
}
int32_t WINAPI PSGFILEReadUserShort(HBIOFILE h, int32_t section, int32_t subId, int16_t* out, int32_t capacity) {
  return ReadUserData(h, section, PSGBLK_USERSHORT, subId, out, capacity, 2);
}
int32_t WINAPI PSGFILEReadUserDword(HBIOFILE h, int32_t section, int32_t subId, uint32_t* out, int32_t capacity) {
  return ReadUserData(h, section, PSGBLK_USERDWORD, subId, out, capacity, 4);
}
int32_t WINAPI PSGFILEReadUserLong(HBIOFILE h, int32_t section, int32_t subId, int32_t* out, int32_t capacity) {
  return ReadUserData(h, section, PSGBLK_USERLONG, subId, out, capacity, 4);
}
int32_t WINAPI PSGFILEReadUserFloat(HBIOFILE h, int32_t section, int32_t subId, float* out, int32_t capacity) {
  return ReadUserData(h, section, PSGBLK_USERFLOAT, subId, out, capacity, 4);
}

}  // extern "C"
