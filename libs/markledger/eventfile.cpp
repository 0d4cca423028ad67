// Event files (*.REF): load, whole-file save, create and append; and the ACQLOG-1
// device log (*.LOG), which loads read-only into the same list.
#include <cstring>

#include "ledger.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/mbcs.h"

namespace markledger {

namespace {

constexpr char kMagic[8] = {'Z', 'E', 'L', 'E', 'V', 'E', 'N', 'T'};
constexpr int kHeaderSize = 256;
constexpr int kRecordSize = 128;
constexpr int kRecordTextOffset = 32;
constexpr size_t kSavedTextMax = kRecordSize - kRecordTextOffset - 1;  // 95 characters and the NUL
// Record sizes that hold every field and whose text fits the item's text field.
constexpr int32_t kMinRecordSize = 32;
constexpr int32_t kMaxRecordSize = kRecordTextOffset + kTextSize;

constexpr auto kLE = plat::ByteOrder::Little;

bool PathFits(const char* path) { return path && std::strlen(path) <= plat::kMaxPath; }

void StorePath(List& l, const char* path) {
  std::memset(l.path, 0, sizeof l.path);
  std::memcpy(l.path, path, std::strlen(path));
}

void EncodeHeader(const List& l, int32_t count, uint8_t (&out)[kHeaderSize]) {
  plat::ByteWriter w(out, sizeof out, kLE);
  w.Bytes(kMagic, sizeof kMagic);
  w.I32(kHeaderSize);
  w.I32(0);
  w.I32(count);
  w.I32(kRecordSize);
  w.I32(l.sampleRate);
  w.I32(0);
  for (int32_t v : l.startTime) w.I32(v);
  w.Zeros(kHeaderSize - w.pos());
}

void EncodeRecord(const Item& it, uint8_t (&out)[kRecordSize]) {
  plat::ByteWriter w(out, sizeof out, kLE);
  w.I32(kRecordSize);
  w.I16(it.code);
  w.I16(it.type);
  w.I32(it.value);
  w.I16(it.aux2);
  w.I16(it.aux1);
  w.I32(it.time);
  w.I16(it.aux4);
  w.I16(it.aux3);
  w.Zeros(8);
  char text[kSavedTextMax + 1] = {};
  plat::CopyText932(text, sizeof text, it.text);
  w.Bytes(text, sizeof text);
}

// One record of recordSize bytes (kMinRecordSize..kMaxRecordSize) into an item.
Item DecodeRecord(const uint8_t* rec, int32_t recordSize) {
  plat::ByteReader r(rec, size_t(recordSize), kLE);
  Item it{};
  r.Skip(4);  // the record's own size word says nothing the header does not
  it.code = r.I16();
  it.type = r.I16();
  it.value = r.I32();
  it.aux2 = r.I16();
  it.aux1 = r.I16();
  it.time = r.I32();
  it.aux4 = r.I16();
  it.aux3 = r.I16();
  size_t textBytes = size_t(recordSize - kRecordTextOffset);
  size_t n = textBytes ? plat::BoundedLength932(reinterpret_cast<const char*>(rec + kRecordTextOffset), textBytes - 1) : 0;
  std::memcpy(it.text, rec + kRecordTextOffset, n);
  return it;
}

int32_t LoadOwnFile(List& l, plat::File& f) {
  uint8_t head[kHeaderSize];
  if (f.ReadUpTo(0, head, sizeof head) != kHeaderSize) return MLLOAD_SHORT;
  if (std::memcmp(head, kMagic, sizeof kMagic) != 0) return MLLOAD_BADMAGIC;
  plat::ByteReader r(head, sizeof head, kLE);
  r.Skip(8);
  int32_t first = r.I32();
  r.Skip(4);
  int32_t count = r.I32();
  int32_t recordSize = r.I32();
  // The rate and the start time are taken over even when the file is refused below.
  l.sampleRate = r.I32();
  r.Skip(4);
  for (int32_t& v : l.startTime) v = r.I32();
  if (count < 0 || count > l.capacity) return MLLOAD_TOOMANY;
  int64_t size = f.Size();
  if (recordSize < kMinRecordSize || recordSize > kMaxRecordSize || first < kHeaderSize || first > size)
    return MLLOAD_SHORT;
  // A file that ends early holds the records it has: the list ends at the last whole one.
  uint8_t rec[kMaxRecordSize];
  int32_t got = 0;
  for (; got < count; ++got) {
    if (!f.ReadAt(int64_t(first) + int64_t(got) * recordSize, rec, size_t(recordSize))) break;
    l.items[size_t(got)] = DecodeRecord(rec, recordSize);
  }
  l.count = got;
  return got;
}

// A decimal field of the device log: leading blanks skipped, the first non-digit ends it.
int32_t DeviceDigits(const uint8_t* p, int width) {
  int i = 0;
  while (i < width && p[i] == ' ') ++i;
  int32_t v = 0;
  for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

constexpr int kDeviceHead1 = 128;
constexpr int kDeviceHead2 = 896;
constexpr int kDeviceBlockHead = 20;
// Each entry's time digits end at byte 26.
constexpr int kDeviceMinEntry = 26;

int32_t ReadDeviceLogFile(List& l, plat::File& f) {
  uint8_t head[kDeviceHead1 + kDeviceHead2];
  if (f.ReadUpTo(0, head, sizeof head) != int64_t(sizeof head)) return -1;
  uint8_t check = head[145];
  if (check < 1 || check > 43) return -1;
  static const struct { int offset, width; } kStart[6] = {{64, 4}, {68, 2}, {70, 2}, {72, 2}, {74, 2}, {76, 2}};
  for (int k = 0; k < 6; ++k) l.startTime[k] = DeviceDigits(head + kStart[k].offset, kStart[k].width);
  l.count = 0;
  int32_t block = int32_t(plat::Load32(head + 146, kLE));
  int64_t size = f.Size();
  if (block < 0 || int64_t(block) + kDeviceBlockHead > size) return -1;
  uint8_t bhead[kDeviceBlockHead];
  if (!f.ReadAt(block, bhead, sizeof bhead)) return -1;
  int entries = bhead[18], entrySize = bhead[19];
  if (entries == 0) return 0;
  if (entrySize < kDeviceMinEntry) return -1;
  uint8_t entry[256];
  int64_t at = int64_t(block) + kDeviceBlockHead;
  for (int e = 0; e < entries && l.count < l.capacity; ++e, at += entrySize) {
    if (!f.ReadAt(at, entry, size_t(entrySize))) break;
    Item it{};
    it.type = MLTYPE_DEVICELOG;
    size_t n = plat::BoundedLength932(reinterpret_cast<const char*>(entry), 20);
    std::memcpy(it.text, entry, n);
    int64_t secs = int64_t(Clamp(DeviceDigits(entry + 20, 2), 99)) * 3600 + Clamp(DeviceDigits(entry + 22, 2), 59) * 60 +
                   Clamp(DeviceDigits(entry + 24, 2), 59);
    // A fast rate would carry the last hours past the 32-bit time: they stop at its end.
    int64_t t = secs * l.sampleRate;
    it.time = t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : int32_t(t);
    l.items[size_t(l.count++)] = it;
  }
  return l.count;
}

bool IsDeviceLogPath(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot && dot - path >= 5 && std::strcmp(dot + 1, "LOG") == 0;
}

}  // namespace

}  // namespace markledger

using markledger::List;
using markledger::Lock;

extern "C" {

int32_t WINAPI MARKLEDGERLoadEventFile(HMARKLEDGER list, const char* path) {
  List* l = Lock(list);
  if (!l || !markledger::PathFits(path)) return -1;
  l->fileKind = markledger::IsDeviceLogPath(path) ? markledger::kKindDeviceLog : markledger::kKindOwn;
  l->ClearItems();
  l->fileState = MLFILE_NONE;
  plat::File f;
  if (f.Open(path, plat::OpenMode::ReadWrite)) l->fileState = MLFILE_READWRITE;
  else if (f.Open(path, plat::OpenMode::Read)) l->fileState = MLFILE_READONLY;
  else return -1;
  markledger::StorePath(*l, path);
  int32_t result;
  if (l->fileKind == markledger::kKindDeviceLog) {
    result = markledger::ReadDeviceLogFile(*l, f);
    if (result < 0) l->ClearItems();
  } else {
    result = markledger::LoadOwnFile(*l, f);
    if (result < 0) {
      l->ClearItems();
      l->fileState = MLFILE_NONE;
    }
  }
  l->modified = 0;
  return result;
}

int32_t WINAPI MARKLEDGERSaveEventFile(HMARKLEDGER list, const char* path) {
  List* l = Lock(list);
  if (!l || l->fileKind == markledger::kKindDeviceLog) return -1;
  if (!path) {
    if (l->fileState != MLFILE_READWRITE || !l->path[0]) return -1;
    path = l->path;
  }
  if (!markledger::PathFits(path)) return -1;
  plat::SaveTransaction save(path);
  uint8_t head[markledger::kHeaderSize];
  markledger::EncodeHeader(*l, l->count, head);
  save.Write(head, sizeof head);
  uint8_t rec[markledger::kRecordSize];
  for (int32_t i = 0; i < l->count && save.ok(); ++i) {
    markledger::EncodeRecord(l->items[size_t(i)], rec);
    save.Write(rec, sizeof rec);
  }
  if (!save.Commit()) return -1;
  if (l->fileState != MLFILE_APPEND) l->fileState = MLFILE_READWRITE;
  return l->count;
}

int32_t WINAPI MARKLEDGERCreateEventFile(HMARKLEDGER list, const char* path) {
  List* l = Lock(list);
  if (!l || !markledger::PathFits(path)) return -1;
  l->fileState = MLFILE_NONE;
  l->appended = 0;
  plat::SaveTransaction save(path);
  uint8_t head[markledger::kHeaderSize];
  markledger::EncodeHeader(*l, 0, head);
  save.Write(head, sizeof head);
  if (!save.Commit()) return -1;
  markledger::StorePath(*l, path);
  l->fileState = MLFILE_APPEND;
  return 1;
}

int32_t WINAPI MARKLEDGERUpdateEventFile(HMARKLEDGER list) {
  List* l = Lock(list);
  if (!l || l->fileState != MLFILE_APPEND || l->appended >= l->count) return -1;
  plat::File f;
  if (!f.Open(l->path, plat::OpenMode::ReadWrite)) return -1;
  uint8_t rec[markledger::kRecordSize];
  for (int32_t i = l->appended; i < l->count; ++i) {
    markledger::EncodeRecord(l->items[size_t(i)], rec);
    if (!f.WriteAt(markledger::kHeaderSize + int64_t(i) * markledger::kRecordSize, rec, sizeof rec)) return -1;
  }
  uint8_t count[4];
  plat::Store32(count, uint32_t(l->count), markledger::kLE);
  if (!f.WriteAt(16, count, sizeof count)) return -1;
  l->appended = l->count;
  return l->count;
}

}  // extern "C"
