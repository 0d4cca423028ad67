#include "scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "binding.h"
#include "folder.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace archivist {

namespace {

template <size_t N>
void Put(char (&field)[N], const char* text) {
  plat::CopyText932(field, N, text ? text : "");
}

// The start time, date and time texts, name and extension that every reader ends with.
// False when the name does not fit its field (such a file is skipped, never cut).
bool Finish(DBaseEntry& e, const char* found, const char* ext) {
  std::string base = BaseName(found);
  if (base.size() >= sizeof e.name) return false;
  Put(e.name, base.c_str());
  Put(e.extension, ext);
  // Values out of the calendar's range are cut with their field, never overrun it.
  char text[64];
  std::snprintf(text, sizeof text, "%4i/%02i/%02i", e.start[0], e.start[1], e.start[2]);
  Put(e.date, text);
  std::snprintf(text, sizeof text, "%02i:%02i:%02i", e.start[3], e.start[4], e.start[5]);
  Put(e.time, text);
  return true;
}

void Measures(DBaseEntry& e, int32_t height, int32_t weight) {
  std::snprintf(e.height, sizeof e.height, "%3.1f", height * 0.1);
  std::snprintf(e.weight, sizeof e.weight, "%3.1f", weight * 0.001);
}

// Texts read by item number from a reader, into the entry's fields.
struct TextRow {
  int16_t item;
  char* (*field)(DBaseEntry&);
  size_t size;
};
#define ENTRY_TEXT(f) [](DBaseEntry& e) -> char* { return e.f; }, sizeof(DBaseEntry::f)
#define ENTRY_COMMENT(i) [](DBaseEntry& e) -> char* { return e.comments[i]; }, kEntryCommentSize

const TextRow kNativeTexts[] = {
    {11, ENTRY_TEXT(id)},         {13, ENTRY_TEXT(name1)},       {14, ENTRY_TEXT(name2)},
    {21, ENTRY_TEXT(sex)},        {22, ENTRY_TEXT(birth)},       {23, ENTRY_TEXT(age)},
    {24, ENTRY_TEXT(height)},     {25, ENTRY_TEXT(weight)},      {101, ENTRY_TEXT(hospital)},
    {104, ENTRY_TEXT(department)}, {105, ENTRY_TEXT(requestingDoctor)}, {106, ENTRY_TEXT(technician)},
    {107, ENTRY_TEXT(readingDoctor)}, {201, ENTRY_TEXT(medication)}, {301, ENTRY_COMMENT(0)},
    {302, ENTRY_COMMENT(1)},      {303, ENTRY_COMMENT(2)},       {304, ENTRY_COMMENT(3)},
    {305, ENTRY_COMMENT(4)},
};
const TextRow kVelmTexts[] = {
    {20, ENTRY_TEXT(id)},         {21, ENTRY_TEXT(name1)},       {22, ENTRY_TEXT(name2)},
    {23, ENTRY_TEXT(sex)},        {30, ENTRY_TEXT(hospital)},    {25, ENTRY_TEXT(department)},
    {26, ENTRY_TEXT(requestingDoctor)}, {27, ENTRY_TEXT(technician)}, {28, ENTRY_TEXT(readingDoctor)},
    {29, ENTRY_TEXT(medication)}, {40, ENTRY_COMMENT(0)},        {41, ENTRY_COMMENT(1)},
    {42, ENTRY_COMMENT(2)},       {43, ENTRY_COMMENT(3)},        {44, ENTRY_COMMENT(4)},
};
const TextRow kEegTexts[] = {
    {20, ENTRY_TEXT(id)},         {21, ENTRY_TEXT(name1)},       {22, ENTRY_TEXT(name2)},
    {23, ENTRY_TEXT(sex)},        {24, ENTRY_TEXT(birth)},       {25, ENTRY_TEXT(age)},
    {26, ENTRY_TEXT(department)}, {27, ENTRY_TEXT(requestingDoctor)}, {28, ENTRY_TEXT(technician)},
    {29, ENTRY_TEXT(readingDoctor)}, {30, ENTRY_TEXT(medication)}, {31, ENTRY_TEXT(hospital)},
    {32, ENTRY_TEXT(height)},     {33, ENTRY_TEXT(weight)},      {40, ENTRY_COMMENT(0)},
    {41, ENTRY_COMMENT(1)},       {42, ENTRY_COMMENT(2)},        {43, ENTRY_COMMENT(3)},
    {44, ENTRY_COMMENT(4)},
};

// The side file's keys of section PATIENTINFO; height and weight only for EDF and REC.
struct SideKey {
  const char* key;
  char* (*field)(DBaseEntry&);
  size_t size;
};
const SideKey kSideKeys[] = {
    {"ID", ENTRY_TEXT(id)},           {"Name1", ENTRY_TEXT(name1)},     {"Name2", ENTRY_TEXT(name2)},
    {"Sex", ENTRY_TEXT(sex)},         {"Age", ENTRY_TEXT(age)},         {"Birth", ENTRY_TEXT(birth)},
    {"Hospital", ENTRY_TEXT(hospital)}, {"Departmemt", ENTRY_TEXT(department)},
    {"ReqDoctor", ENTRY_TEXT(requestingDoctor)}, {"Technician", ENTRY_TEXT(technician)},
    {"ReaderDoctor", ENTRY_TEXT(readingDoctor)},
};
#undef ENTRY_TEXT
#undef ENTRY_COMMENT

// Reader texts come through a buffer larger than any reader writes (its own 256-byte texts).
template <typename Get>
void ReadTexts(DBaseEntry& e, const TextRow* rows, size_t count, Get get) {
  for (size_t i = 0; i < count; ++i) {
    char text[1024] = {};
    get(rows[i].item, text);
    text[sizeof text - 1] = 0;
    plat::CopyText932(rows[i].field(e), rows[i].size, text);
  }
}

// INFSIDEFILE beside an EDF, REC or EEG recording: with CreateApl 0 or more its patient keys
// replace what the reader gave, and a missing key empties its field.
void ApplySideFile(DBaseEntry& e, const char* path, bool measures) {
  std::string base = BaseName(path);
  if (base.size() == std::strlen(path)) return;  // no "." after the first character
  // A cut inside the folder part (a path whose file name has no "."): no side file.
  const char* sep = plat::LastPathSeparator(path);
  if (sep && base.size() <= static_cast<size_t>(sep - path)) return;
  std::string inf = base + ".INF";
  if (inf.size() > plat::kMaxPath) return;
  const char* side = inf.c_str();
  if (static_cast<int32_t>(plat::IniGetInt("EDFINFO", "CreateApl", -1, side)) < 0) return;
  for (const SideKey& k : kSideKeys) {
    char value[128] = {};
    plat::IniGetString("PATIENTINFO", k.key, "", value, sizeof value, side);
    plat::CopyText932(k.field(e), k.size, value);
  }
  if (!measures) return;
  char h[128] = {}, w[128] = {};
  plat::IniGetString("PATIENTINFO", "Height", "", h, sizeof h, side);
  plat::IniGetString("PATIENTINFO", "Weight", "", w, sizeof w, side);
  e.height[0] = e.weight[0] = 0;
  if (h[0]) std::snprintf(e.height, sizeof e.height, "%3.1f", std::atoi(h) * 0.1);
  if (w[0]) std::snprintf(e.weight, sizeof e.weight, "%3.1f", std::atoi(w) * 0.001);
}

template <typename Info>
void StartFrom(DBaseEntry& e, Info info) {
  for (int i = 0; i < 6; ++i) e.start[i] = static_cast<int16_t>(info(static_cast<int16_t>(10 + i)));
}

// What every reader's wave info of section 0 gives an entry: channels, frames, rate, start.
template <typename Info>
void EntryWave(DBaseEntry& e, Info wave, int16_t channelItem) {
  e.channels = wave(channelItem);
  e.totalFrames = wave(4);
  e.samplingRate = wave(21);
  StartFrom(e, wave);
}

// What the native library's wave info of section 0 gives a native or VELM entry.
template <typename Info>
void NativeWave(DBaseEntry& e, Info wave, int16_t channelItem) {
  EntryWave(e, wave, channelItem);
  e.frameSeconds = wave(3);
  e.frameMilliseconds = FrameMilliseconds(wave(3));
}

}  // namespace

int32_t FrameMilliseconds(int64_t seconds) {
  constexpr int64_t kTop = INT32_MAX, kBottom = INT32_MIN;
  const int64_t ms = seconds * 1000;
  return static_cast<int32_t>(ms > kTop ? kTop : (ms < kBottom ? kBottom : ms));
}

uint32_t SortKey(const int16_t s[6]) {
  uint32_t days = static_cast<uint32_t>(s[0]) * 377u + static_cast<uint32_t>(s[1]) * 31u + static_cast<uint32_t>(s[2]);
  return (days * 24u + static_cast<uint32_t>(s[3])) * 60u + static_cast<uint32_t>(s[4]) - 1031518080u;
}

int ReadNativeFileEntry(DBaseEntry& e, const char* path, const char* found, const char* ext) {
  BioFile f = NativeOpenBioFile(path, 1, 30);
  if (!f) return 0;
  int ok = 0;
  if (NativeGetInfo(f, 1) == 1) {
    e.kind = static_cast<uint16_t>(NativeGetInfo(f, 3));
    e.sections = static_cast<uint16_t>(NativeGetInfo(f, 6));
    e.format = kFormatNative;
    if (NativeReadRecordInfo(f, 0) && NativeReadFrameInfo(f, 0)) {
      NativeReadTextInfo(f, nullptr, 0, 130);
      auto wave = [&](int16_t item) { return NativeGetWaveInfo(f, 0, item); };
      NativeWave(e, wave, e.kind == kKindElement ? 6 : 2);
      ReadTexts(e, kNativeTexts, std::size(kNativeTexts),
                [&](int16_t id, char* out) { NativeGetTextIDBuffer(f, nullptr, id, out); });
      ok = Finish(e, found, ext) ? 1 : 0;
    }
  }
  NativeCloseBioFile(f);
  return ok;
}

int ReadHdrFileEntry(DBaseEntry& e, const char* path, const char* found, const char* ext) {
  BioFile f = NativeOpenBioFileEx(path, 5, 3, 80);
  if (!f) return 0;
  int ok = 0;
  if (NativeGetInfo(f, 1) == 5) {
    e.kind = static_cast<uint16_t>(NativeGetInfo(f, 3));
    e.sections = static_cast<uint16_t>(NativeGetInfo(f, 6));
    e.format = kFormatVelm;
    if (NativeReadRecordInfo(f, 0)) {
      auto wave = [&](int16_t item) { return NativeGetWaveInfo(f, 0, item); };
      NativeWave(e, wave, 6);
      std::snprintf(e.birth, sizeof e.birth, "%04i.%02i.%02i", wave(60), wave(61), wave(62));
      std::snprintf(e.age, sizeof e.age, "%iY%02iM", wave(63), wave(64));
      Measures(e, wave(65), wave(66));
      ReadTexts(e, kVelmTexts, std::size(kVelmTexts),
                [&](int16_t item, char* out) { NativeGetWaveText(f, 0, item, out); });
      ok = Finish(e, found, ext) ? 1 : 0;
    }
  }
  NativeCloseBioFile(f);
  return ok;
}

namespace {

// A reader of one-section recordings (EDF and REC, EEG): its calls, how it opens a file, the
// kind and format of its entries, and whether its side file gives height and weight.
struct SectionReader {
  RecordFile (*open)(const char* path, int32_t mode, int32_t frames);
  RecordFile (*close)(RecordFile file);
  int32_t (*waveInfo)(RecordFile file, int16_t section, int16_t item, int16_t index);
  int32_t openMode;
  uint16_t kind, format;
  bool measures;
};

// The entry of one such file: what the reader's wave info gives, then the reader's own items
// (own), then the side file.
template <typename Own>
int ReadSectionEntry(DBaseEntry& e, const char* path, const char* found, const char* ext, const SectionReader& r,
                     Own own) {
  RecordFile f = r.open(path, r.openMode, 30);
  if (!f) return 0;
  e.kind = r.kind;
  e.format = r.format;
  e.sections = 1;
  auto wave = [&](int16_t item) { return r.waveInfo(f, 0, item, 0); };
  EntryWave(e, wave, 2);
  own(f, wave);
  ApplySideFile(e, path, r.measures);
  int ok = Finish(e, found, ext) ? 1 : 0;
  r.close(f);
  return ok;
}

}  // namespace

int ReadEdfFileEntry(DBaseEntry& e, const char* path, const char* found, const char* ext) {
  static constexpr SectionReader kEdf{EdfOpenFile, EdfCloseFile, EdfGetWaveInfo, 1, kKindChannel, kFormatEdf, true};
  return ReadSectionEntry(e, path, found, ext, kEdf, [&](RecordFile f, auto wave) {
    e.frameSeconds = wave(3);
    e.frameMilliseconds = EdfGetWaveInfo(f, 0, 3, 1);
    if (e.frameMilliseconds < 10) e.frameMilliseconds = FrameMilliseconds(e.frameSeconds);
  });
}

int ReadEegFileEntry(DBaseEntry& e, const char* path, const char* found, const char* ext) {
  static constexpr SectionReader kEeg{KappaOpenFile, KappaCloseFile, KappaGetWaveInfo, 65537, kKindElement, kFormatEeg,
                                      false};
  return ReadSectionEntry(e, path, found, ext, kEeg, [&](RecordFile f, auto) {
    e.frameSeconds = 1;
    e.frameMilliseconds = 1000;
    ReadTexts(e, kEegTexts, std::size(kEegTexts),
              [&](int16_t item, char* out) { KappaGetWaveText(f, 0, item, 0, out); });
  });
}

namespace {

using EntryReader = int (*)(DBaseEntry&, const char*, const char*, const char*);

struct Pattern {
  const char* ext;
  EntryReader read;
};

// The patterns of this scan, in the order in which ties keep their places.
std::vector<Pattern> Patterns(const DBaseInfo& info) {
  std::vector<Pattern> p{{"DAT", ReadNativeFileEntry}};
  if (info.fileTypes & DBFT_HDR) p.push_back({"HDR", ReadHdrFileEntry});
  if (EdfGetVersion() != 0) {
    if (info.fileTypes & DBFT_EDF) p.push_back({"EDF", ReadEdfFileEntry});
    if (info.fileTypes & DBFT_REC) p.push_back({"REC", ReadEdfFileEntry});
  }
  if ((KappaGetVersion() != 0 || FerroGetVersion() != 0) && (info.fileTypes & (DBFT_EEG | DBFT_EEG2)))
    p.push_back({"EEG", ReadEegFileEntry});
  return p;
}

}  // namespace

int32_t ScanDataFolder(DBaseInfo& info, const char* folder) {
  info.entries.clear();
  info.order.clear();
  info.listAlloc = info.listCount = 0;
  const std::vector<FolderItem> items = ListFolder(folder);
  const std::vector<Pattern> patterns = Patterns(info);
  // The counting pass and the reading pass walk the same listing, so the count is exact.
  int32_t count = 0;
  for (const Pattern& p : patterns)
    for (const FolderItem& item : items)
      if (!item.folder && MatchesExtension(item.name, p.ext)) ++count;
  if (count > 0) {
    info.entries.assign(static_cast<size_t>(count) + 1, DBaseEntry{});
    info.order.assign(static_cast<size_t>(count) + 32, 0);
    info.listAlloc = count;
    const size_t folderLength = std::strlen(folder);
    for (const Pattern& p : patterns) {
      for (const FolderItem& item : items) {
        if (info.listCount >= info.listAlloc) break;
        if (item.folder || !MatchesExtension(item.name, p.ext)) continue;
        // A path that does not fit the system's 260-character fields is skipped, never cut.
        if (folderLength + item.name.size() > plat::kMaxPath) continue;
        std::string path = std::string(folder) + item.name;
        DBaseEntry& e = info.entries[static_cast<size_t>(info.listCount)];
        e = DBaseEntry{};
        if (p.read(e, path.c_str(), item.name.c_str(), p.ext) != 1) {
          e = DBaseEntry{};
          continue;
        }
        e.sortKey = SortKey(e.start);
        info.order[static_cast<size_t>(info.listCount)] = info.listCount + 1;
        ++info.listCount;
      }
    }
    SortListEntries(info);
  }
  info.list.anchor = info.list.end = 0;
  info.autoScan = 0;
  return info.listCount;
}

void SortListEntries(DBaseInfo& info) {
  if (info.entries.empty() || info.order.empty() || info.listCount <= 0) return;
  std::fill(info.order.begin(), info.order.end(), 0);
  std::vector<int32_t> numbers;
  for (int32_t n = 1; n <= info.listCount; ++n) {
    info.entries[static_cast<size_t>(n - 1)].taken = 0;
    if (info.entries[static_cast<size_t>(n - 1)].sortKey > 0) numbers.push_back(n);
  }
  // The newest first, ties in entry order: what a selection of the largest key, lowest
  // number first, gives, in n log n.
  std::stable_sort(numbers.begin(), numbers.end(), [&](int32_t a, int32_t b) {
    return info.entries[static_cast<size_t>(a - 1)].sortKey > info.entries[static_cast<size_t>(b - 1)].sortKey;
  });
  for (size_t p = 0; p < numbers.size(); ++p) {
    info.order[p] = numbers[p];
    info.entries[static_cast<size_t>(numbers[p] - 1)].taken = 1;
  }
}

const DBaseEntry* EntryAt(const DBaseInfo& info, int32_t position) {
  if (position < 1 || position > info.listCount || static_cast<size_t>(position) > info.order.size()) return nullptr;
  int32_t n = info.order[static_cast<size_t>(position - 1)];
  if (n < 1 || static_cast<size_t>(n) > info.entries.size()) return nullptr;
  return &info.entries[static_cast<size_t>(n - 1)];
}

bool EntryPath(const DBaseInfo& info, const DBaseEntry& entry, char (&out)[kTextSize]) {
  int n = std::snprintf(out, sizeof out, "%s%s.%s", info.dataFolders[0], entry.name, entry.extension);
  if (n < 0 || static_cast<size_t>(n) > plat::kMaxPath) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool EntryInUse(const DBaseInfo& info, const DBaseEntry& entry) {
  char path[kTextSize];
  if (!EntryPath(info, entry, path)) return true;  // a path that cannot be named is never touched
  return plat::CompareNoCase932(path, info.selected) == 0 || plat::CompareNoCase932(path, info.item11) == 0;
}

}  // namespace archivist
