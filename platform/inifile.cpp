// Private-profile (INI) files. On Windows the system's own functions read and write single
// keys; natively this file re-creates their behaviour on the raw code page 932 bytes of the
// file. A save of many keys (IniSave) edits the file's text in memory in both builds and writes
// it once.
#include "platform/inifile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file.h"
#include "platform/guarded.h"
#include "platform/mbcs.h"
#include "platform/seams.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#endif

namespace plat {
namespace {

// A longer path could not have come from the system's path fields, and Win32 would
// silently cut it, so both builds refuse it.
bool PathRefused(const char* path) { return !path || !*path || std::strlen(path) > kMaxPath; }

// Copies the default as Win32 does: trailing blanks dropped, cut to the buffer.
uint32_t CopyDefault(const char* def, char* out, uint32_t size) {
  size_t n = def ? std::strlen(def) : 0;
  while (n > 0 && def[n - 1] == ' ') --n;
  if (n > size - 1) n = size - 1;
  if (n) std::memcpy(out, def, n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

// What a refused path answers: the same as a missing file.
uint32_t RefusedGetString(const char* section, const char* def, char* out, uint32_t size) {
  if (!section) {
    out[0] = '\0';
    return 0;
  }
  return CopyDefault(def, out, size);
}

// Win32 counts ^Z (a DOS end-of-file mark) as a blank too.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

size_t CharLength(std::string_view s, size_t i) {
  return (IsLeadByte932(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Names compare without ASCII case; a double-byte character compares exactly, because its
// trail byte may look like a letter (0x8341 and 0x8361 are different characters).
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    size_t step = CharLength(a, i);
    if (step == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else {
      auto fold = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
      if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    }
    i += step;
  }
  return true;
}

// ']' (0x5D) can be the trail byte of a double-byte character, so only whole characters count.
size_t LastCloseBracket(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i))
    if (s[i] == ']') last = i;
  return last;
}

enum class LineKind { kBlank, kComment, kSection, kKey };

struct LineInfo {
  LineKind kind = LineKind::kBlank;
  std::string_view name;
  std::string_view value;
  bool has_value = false;  // a key line without '=' names nothing that can be read
};

// The system keeps names and values as C strings: a NUL ends them, whatever follows in the line.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

LineInfo Classify(std::string_view raw) {
  LineInfo info;
  std::string_view t = Trim(raw);
  if (t.empty()) return info;
  if (t.front() == ';') {
    info.kind = LineKind::kComment;
    return info;
  }
  if (t.front() == '[') {
    size_t close = LastCloseBracket(t);
    if (close != std::string_view::npos) {
      info.kind = LineKind::kSection;
      info.name = UpToNul(Trim(t.substr(1, close - 1)));
      return info;
    }
    // Without its ']' the line reads as an ordinary key line.
  }
  info.kind = LineKind::kKey;
  size_t eq = t.find('=');  // 0x3D is never a trail byte
  if (eq == std::string_view::npos) {
    info.name = UpToNul(t);
    return info;
  }
  info.name = UpToNul(Trim(t.substr(0, eq)));
  info.value = UpToNul(Trim(t.substr(eq + 1)));
  info.has_value = true;
  return info;
}

// A settings file is small; anything this large is not one, and reading it whole could
// exhaust memory.
constexpr int64_t kLargestFile = 64 * 1024 * 1024;

enum class ReadResult { kOk, kMissing, kFailed };

#ifdef _WIN32
ReadResult ReadWholeFile(const char* path, std::string& data) {
  data.clear();
  File f;
  if (!f.Open(path, OpenMode::Read)) return FileExists(path) ? ReadResult::kFailed : ReadResult::kMissing;
  const int64_t size = f.Size();
  if (size < 0 || size > kLargestFile) return ReadResult::kFailed;
  data.resize(static_cast<size_t>(size));
  size_t got = 0;
  while (got < data.size()) {
    const int64_t n = f.Read(data.data() + got, data.size() - got);
    if (n < 0) return ReadResult::kFailed;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return ReadResult::kOk;
}
#else
// The file's whole text and, in st, what it was when it was read.
ReadResult ReadWholeFile(const char* path, std::string& data, struct stat* st_out = nullptr) {
  data.clear();
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestFile) {
    ::close(fd);
    return ReadResult::kFailed;
  }
  data.reserve(static_cast<size_t>(st.st_size));
  char chunk[16384];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || data.size() + static_cast<size_t>(got) > static_cast<size_t>(kLargestFile)) {
      ::close(fd);
      return ReadResult::kFailed;
    }
    if (got == 0) break;
    data.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  if (st_out) *st_out = st;
  return ReadResult::kOk;
}
#endif

// Lines without their terminator. A line ends at CR LF, at LF or at a CR alone, as the system
// reads them: a CR that a NUL or another byte parts from its LF still ends its line.
std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t cr = data.find('\r'), lf = data.find('\n');  // the next of each from start on
  while (start < data.size()) {
    if (cr < start) cr = data.find('\r', start);
    if (lf < start) lf = data.find('\n', start);
    const size_t end = std::min(cr, lf);
    if (end == std::string::npos) {
      lines.emplace_back(data, start, std::string::npos);
      break;
    }
    lines.emplace_back(data, start, end - start);
    start = end + (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

struct SectionRange {
  size_t header = 0;  // index of the "[name]" line
  size_t end = 0;     // index of the next header, or the line count
};

std::vector<LineInfo> ClassifyAll(const std::vector<std::string>& lines) {
  std::vector<LineInfo> info;
  info.reserve(lines.size());
  for (const std::string& line : lines) info.push_back(Classify(line));
  return info;
}

// The name as SameName compares it: two names are the same when their folded names are equal.
std::string FoldedName(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    const size_t step = CharLength(s, i);
    if (step == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    i += step;
  }
  return out;
}

// The first section of each name, by its folded name: a read of many keys looks each
// section up at once instead of going over every line of the file for each key.
std::unordered_map<std::string, SectionRange> IndexSections(const std::vector<LineInfo>& info) {
  std::unordered_map<std::string, SectionRange> sections;
  SectionRange* open = nullptr;  // the first of its name, waiting for its end
  for (size_t i = 0; i < info.size(); ++i) {
    if (info[i].kind != LineKind::kSection) continue;
    if (open) open->end = i;
    const auto placed = sections.try_emplace(FoldedName(info[i].name), SectionRange{i, info.size()});
    open = placed.second ? &placed.first->second : nullptr;
  }
  return sections;
}

// Only the first section of a name is ever looked at; Wine's Win32 does the same.
std::optional<SectionRange> FindSection(const std::vector<LineInfo>& info, std::string_view name) {
  for (size_t i = 0; i < info.size(); ++i) {
    if (info[i].kind != LineKind::kSection || !SameName(info[i].name, name)) continue;
    SectionRange range{i, info.size()};
    for (size_t j = i + 1; j < info.size(); ++j)
      if (info[j].kind == LineKind::kSection) {
        range.end = j;
        break;
      }
    return range;
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<LineInfo>& info, const SectionRange& range, std::string_view key) {
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (info[i].kind == LineKind::kKey && SameName(info[i].name, key)) return i;
  return std::nullopt;
}

// What a save keeps of its lines across its writes: each line's kind and the index of the
// sections, so that a write finds its section at once and looks only at that section's lines,
// instead of going over every line of the file.
struct LineIndex {
  std::vector<LineKind> kinds;
  std::unordered_map<std::string, SectionRange> sections;  // as IndexSections gives them

  void Make(const std::vector<std::string>& lines) {
    const std::vector<LineInfo> info = ClassifyAll(lines);
    kinds.clear();
    kinds.reserve(info.size());
    for (const LineInfo& line : info) kinds.push_back(line.kind);
    sections = IndexSections(info);
  }
  void Forget() {
    kinds.clear();
    sections.clear();
  }
};

std::optional<size_t> FindKey(const std::vector<std::string>& lines, const LineIndex& index,
                              const SectionRange& range, std::string_view key) {
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (index.kinds[i] == LineKind::kKey && SameName(Classify(lines[i]).name, key)) return i;
  return std::nullopt;
}

// Inserts new lines at index k and keeps the index with them: the section ranges move with
// their lines. A section header at the end of the file opens its section there; any other
// new line that reads as a section header makes the index again.
void InsertLines(std::vector<std::string>& lines, LineIndex& index, size_t k,
                 std::initializer_list<std::string> added) {
  const bool atEnd = k == lines.size();
  // Room for more lines is made ahead, so that a run of new keys at the end of the file moves
  // next to nothing.
  if (lines.size() + added.size() > lines.capacity()) lines.reserve(2 * (lines.size() + added.size()));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), added);
  std::optional<LineInfo> opened;  // the new lines' one section header, first among them
  bool headers = false;
  std::vector<LineKind> kinds;
  for (size_t i = k; i < k + added.size(); ++i) {
    const LineInfo line = Classify(lines[i]);
    kinds.push_back(line.kind);
    if (line.kind != LineKind::kSection) continue;
    if (i == k && !headers) opened = line;
    else opened.reset();
    headers = true;
  }
  index.kinds.insert(index.kinds.begin() + static_cast<std::ptrdiff_t>(k), kinds.begin(), kinds.end());
  if (headers) {
    if (atEnd && opened) index.sections.try_emplace(FoldedName(opened->name), SectionRange{k, lines.size()});
    else index.Make(lines);
    return;
  }
  // Key lines only: the section they went into ends later, the sections after it move.
  for (auto& named : index.sections) {
    SectionRange& r = named.second;
    if (r.header >= k) r.header += added.size();
    if (r.end >= k) r.end += added.size();
  }
}

// Applies one WritePrivateProfileString to the lines; false when they stay as they were.
// index is what the caller keeps of the lines across edits (empty: made here): an edit that
// changes one line in place or adds lines keeps it with them, one that removes lines empties it.
bool Edit(std::vector<std::string>& lines, LineIndex& index, const char* section, const char* key,
          const char* value) {
  const std::string_view sec = Trim(section);
  if (index.kinds.size() != lines.size()) index.Make(lines);
  std::optional<SectionRange> range;
  if (const auto found = index.sections.find(FoldedName(sec)); found != index.sections.end()) range = found->second;
  struct Reclassify {
    LineIndex& index;
    ~Reclassify() { index.Forget(); }
  };
  if (!key) {
    if (!range) return false;
    Reclassify later{index};
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return true;
  }
  if (!value) {
    if (!range) return false;
    std::optional<size_t> at = FindKey(lines, index, *range, Trim(key));
    if (!at) return false;
    Reclassify later{index};
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
  }
  if (!range) {
    InsertLines(lines, index, lines.size(), {"[" + std::string(sec) + "]", std::string(Trim(key)) + "=" + value});
    return true;
  }
  if (std::optional<size_t> at = FindKey(lines, index, *range, Trim(key))) {
    // The key keeps the spelling it has in the file.
    std::string line = std::string(Classify(lines[*at]).name) + "=" + value;
    if (line == lines[*at]) return false;
    lines[*at] = std::move(line);
    index.kinds[*at] = Classify(lines[*at]).kind;
    // A value can make the line read as a section header ("[a=b]"): the sections change.
    if (index.kinds[*at] != LineKind::kKey) index.Make(lines);
    return true;
  }
  // A new key goes after the section's last non-blank line, ahead of any blank lines
  // that separate it from the next section.
  size_t after = range->header;
  for (size_t i = range->header + 1; i < range->end; ++i)
    if (index.kinds[i] != LineKind::kBlank) after = i;
  InsertLines(lines, index, after + 1, {std::string(Trim(key)) + "=" + value});
  return true;
}

// The lines as a file's text, each with CRLF.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// A failed save leaves the old file as it was.
bool SaveWholeFile(const char* path, const std::string& data) {
  SaveTransaction save(path);
  return save.Write(data.data(), data.size()) && save.Commit();
}

}  // namespace

#ifdef _WIN32

uint32_t IniGetString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                      const char* path) {
  if (!out || size == 0) return 0;
  if (PathRefused(path)) return RefusedGetString(section, def, out, size);
  return GetPrivateProfileStringA(section, key, def, out, size, path);
}

uint32_t IniGetInt(const char* section, const char* key, int32_t def, const char* path) {
  if (PathRefused(path)) return static_cast<uint32_t>(def);
  return GetPrivateProfileIntA(section, key, def, path);
}

bool IniWriteString(const char* section, const char* key, const char* value, const char* path) {
  if (PathRefused(path)) return false;
  return WritePrivateProfileStringA(section, key, value, path) != FALSE;
}

namespace {
// The profile functions keep no lock of ours: a save holds nothing, and reads need no news of it.
struct SaveLock {};
void Saved(const char*) {}
}  // namespace

#else  // native

namespace {

// A value wholly enclosed in a matching pair of quotes is read without them.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

uint32_t CopyValue(std::string_view v, char* out, uint32_t size) {
  size_t n = v.size() < size - 1 ? v.size() : size - 1;
  if (n) std::memcpy(out, v.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

// A list of names, each terminated, the whole ended by a second terminator. When it does
// not fit, the last name is cut so that both terminators still fit, and the answer is
// size - 2; a list that would fill the buffer exactly counts as cut, as on Windows.
uint32_t CopyList(const std::vector<std::string_view>& names, char* out, uint32_t size) {
  if (names.empty() || size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::string list;
  for (std::string_view n : names) {
    list.append(n);
    list.push_back('\0');
  }
  if (list.size() <= size - 2) {
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  std::memcpy(out, list.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

// The parsed files. Reading a file's keys one after another (a settings load reads dozens)
// would otherwise read and split the whole file again for every key. An entry serves while the
// file is what it was when it was read: the same file (device and inode: a save replaces it
// by another), size and change times. A file changed within the last second may be changed
// again within the same tick of the file system's clock without a new time, so such an entry
// is checked against the file's bytes at each read until it is older. A save through this
// layer drops the file's entry.
struct Parsed {
  std::string data;
  std::vector<std::string> lines;
  std::vector<LineInfo> info;  // views into lines, which never move once parsed
  std::unordered_map<std::string, SectionRange> sections;  // IndexSections(info)
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {}, ctime {};
  bool recent = false;
};

// The read scope of this thread (IniReadScope): 0 outside one.
thread_local uint64_t t_readScope = 0;
thread_local int t_readScopeDepth = 0;
std::atomic<uint64_t> g_readScopes{0};

class ParsedFiles {
 public:
  // The file parsed, or nullptr when it is missing or cannot be read.
  std::shared_ptr<const Parsed> Get(const char* path) {
    // Inside the caller's read scope a file read once serves the rest of it (a save through
    // this layer drops the entry, so the scope still sees its own saves).
    if (t_readScope) {
      std::lock_guard<std::mutex> hold(lock_);
      if (Entry* e = Find(path); e && e->scope == t_readScope) {
        e->used = ++clock_;
        return e->parsed;
      }
    }
    struct stat st {};
    if (::stat(path, &st) != 0) {
      Drop(path);
      return nullptr;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (Entry* e = Find(path); e && Same(*e->parsed, st) && !e->parsed->recent) {
        e->used = ++clock_;
        e->scope = t_readScope;
        return e->parsed;
      }
    }
    auto parsed = std::make_shared<Parsed>();
    struct stat read {};
    if (ReadWholeFile(path, parsed->data, &read) != ReadResult::kOk) {
      Drop(path);
      return nullptr;
    }
    std::lock_guard<std::mutex> hold(lock_);
    Entry* e = Find(path);
    // A recent file that still holds the same bytes keeps its parse.
    if (e && Same(*e->parsed, read) && e->parsed->data == parsed->data) {
      if (!Recent(read)) std::const_pointer_cast<Parsed>(e->parsed)->recent = false;
      e->used = ++clock_;
      e->scope = t_readScope;
      return e->parsed;
    }
    parsed->lines = SplitLines(parsed->data);
    parsed->info = ClassifyAll(parsed->lines);
    parsed->sections = IndexSections(parsed->info);
    parsed->dev = read.st_dev;
    parsed->ino = read.st_ino;
    parsed->size = read.st_size;
    parsed->mtime = read.st_mtim;
    parsed->ctime = read.st_ctim;
    parsed->recent = Recent(read);
    if (!e) e = Slot(path);
    e->parsed = parsed;
    e->used = ++clock_;
    e->scope = t_readScope;
    return parsed;
  }

  void Drop(const char* path) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Entry* e = Find(path)) {
      e->path.clear();
      e->parsed.reset();
    }
  }

 private:
  struct Entry {
    std::string path;
    std::shared_ptr<const Parsed> parsed;
    uint64_t used = 0;
    uint64_t scope = 0;  // the read scope that last read the file's bytes
  };
  static constexpr size_t kEntries = 32;

  static bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  static bool Same(const Parsed& p, const struct stat& st) {
    return p.dev == st.st_dev && p.ino == st.st_ino && p.size == st.st_size && SameTime(p.mtime, st.st_mtim) &&
           SameTime(p.ctime, st.st_ctim);
  }
  static bool Recent(const struct stat& st) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec& last = st.st_mtim.tv_sec > st.st_ctim.tv_sec ? st.st_mtim : st.st_ctim;
    return now.tv_sec - last.tv_sec < 2;
  }
  Entry* Find(const char* path) {
    for (Entry& e : entries_)
      if (e.parsed && e.path == path) return &e;
    return nullptr;
  }
  // A free entry, else the one used longest ago.
  Entry* Slot(const char* path) {
    Entry* slot = &entries_[0];
    for (Entry& e : entries_) {
      if (!e.parsed) {
        slot = &e;
        break;
      }
      if (e.used < slot->used) slot = &e;
    }
    slot->path = path;
    return slot;
  }

  std::mutex lock_;
  Entry entries_[kEntries];
  uint64_t clock_ = 0;
};

ParsedFiles& Files() {
  static ParsedFiles files;
  return files;
}

// The value as Win32 reads it, or nothing when the file, the section or the key is missing
// (a key line without '=' counts as missing).
std::optional<std::string> LookUp(const char* section, const char* key, const char* path) {
  std::shared_ptr<const Parsed> file = Files().Get(path);
  if (!file) return std::nullopt;
  const auto range = file->sections.find(FoldedName(Trim(section)));
  if (range == file->sections.end()) return std::nullopt;
  std::optional<size_t> at = FindKey(file->info, range->second, Trim(key));
  if (!at || !file->info[*at].has_value) return std::nullopt;
  return std::string(Unquote(file->info[*at].value));
}

// Read-modify-write of one file must not interleave with another thread's.
std::recursive_mutex& WriteLock() {
  static std::recursive_mutex m;
  return m;
}

uint32_t GetStringNative(const char* section, const char* key, const char* def, char* out, uint32_t size,
                         const char* path) {
  if (section && key) {
    std::optional<std::string> value = LookUp(section, key, path);
    return value ? CopyValue(*value, out, size) : CopyDefault(def, out, size);
  }

  const std::shared_ptr<const Parsed> file = Files().Get(path);
  static const std::vector<LineInfo> kNone;
  const std::vector<LineInfo>& lines = file ? file->info : kNone;
  std::vector<std::string_view> names;
  if (!section) {
    for (const LineInfo& info : lines) {
      // An empty name would end the list early.
      if (info.kind == LineKind::kSection && !info.name.empty()) names.push_back(info.name);
    }
    return CopyList(names, out, size);
  }
  if (std::optional<SectionRange> range = FindSection(lines, Trim(section))) {
    for (size_t i = range->header + 1; i < range->end; ++i) {
      const LineInfo& info = lines[i];
      if (info.kind == LineKind::kKey && info.has_value && !info.name.empty()) names.push_back(info.name);
    }
  }
  // A missing section or one without keys answers the default, as Wine's Win32 does.
  if (names.empty()) return CopyDefault(def, out, size);
  return CopyList(names, out, size);
}

uint32_t GetIntNative(const char* section, const char* key, int32_t def, const char* path) {
  std::optional<std::string> value = LookUp(section, key, path);
  if (!value || value->empty()) return static_cast<uint32_t>(def);
  // An optional sign and the leading decimal digits; "102abc" is 102, "abc" and "0x10" are 0.
  // Out-of-range values wrap modulo 2^32 as on Windows.
  std::string_view v = Trim(*value);
  bool negative = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  uint32_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<uint32_t>(c - '0');
  }
  return negative ? 0u - n : n;
}

}  // namespace

// The callers are exported functions and window procedures, which no exception may cross:
// running out of memory answers as a missing file (or a failed write) does.

uint32_t IniGetString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                      const char* path) {
  if (!out || size == 0) return 0;
  if (PathRefused(path)) return RefusedGetString(section, def, out, size);
  try {
    return GetStringNative(section, key, def, out, size, path);
  } catch (...) {
    return RefusedGetString(section, def, out, size);
  }
}

uint32_t IniGetInt(const char* section, const char* key, int32_t def, const char* path) {
  if (PathRefused(path) || !section || !key) return static_cast<uint32_t>(def);
  return plat::Guarded(static_cast<uint32_t>(def), [&] { return GetIntNative(section, key, def, path); });
}

bool IniWriteString(const char* section, const char* key, const char* value, const char* path) {
  IniSave save(path);
  return save.Write(section, key, value) && save.Commit();
}

namespace {
// Read-modify-write of one file must not interleave with another thread's save.
struct SaveLock {
  std::unique_lock<std::recursive_mutex> hold{WriteLock()};
};
// Even a failed replace may have got part of the way: the next read looks at the file.
void Saved(const char* path) { Files().Drop(path); }
}  // namespace

IniReadScope::IniReadScope() {
  if (t_readScopeDepth++ == 0) t_readScope = ++g_readScopes;
}
IniReadScope::~IniReadScope() {
  if (--t_readScopeDepth == 0) t_readScope = 0;
}

#endif

// The copy is the file's lines in memory, read once, edited as the native reader reads them and
// written once at Commit() (on Windows too: writing each key through the profile functions
// would read and write the whole copy again for every key). Natively the lock is held from the
// read to the replace, so that another thread's save cannot come between them.
struct IniSave::Copy {
  explicit Copy(const char* file) : path(file) {}
  SaveLock lock;
  std::string path;
  std::vector<std::string> lines;
  LineIndex index;  // the lines' classification and sections between writes
  bool existed = false;
  bool changed = false;
  bool ok = false;
};

IniSave::IniSave(const char* path) {
  if (PathRefused(path)) return;
  try {
    copy_ = std::make_unique<Copy>(path);
    std::string data;
    const ReadResult read = ReadWholeFile(path, data);
    // There but unreadable: a copy without it would lose its keys.
    if (read == ReadResult::kFailed) return;
    copy_->existed = read == ReadResult::kOk;
    copy_->lines = SplitLines(data);
    copy_->ok = true;
  } catch (...) {
    if (copy_) copy_->ok = false;
  }
}

IniSave::~IniSave() = default;

bool IniSave::Write(const char* section, const char* key, const char* value) {
  if (!copy_ || !copy_->ok) return false;
  try {
    if (!section) copy_->ok = false;
    else if (Edit(copy_->lines, copy_->index, section, key, value)) copy_->changed = true;
  } catch (...) {
    copy_->ok = false;
  }
  return copy_->ok;
}

bool IniSave::WriteInt(const char* section, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
  return Write(section, key, text);
}

const char* IniSave::path() const { return copy_ ? copy_->path.c_str() : ""; }

bool CommitAll(IniSave* const* saves, size_t count) {
  std::vector<FileSnapshot> before;
  before.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    before.emplace_back(saves[i]->path());
    if (saves[i]->Commit()) continue;
    before.pop_back();
    for (FileSnapshot& b : before) b.PutBack();
    return false;
  }
  return true;
}

bool IniSave::Commit() {
  if (!copy_ || !copy_->ok) return false;
  try {
    // Nothing changed: the file stays as it is, but Windows leaves an empty file behind
    // when there was none.
    if (!copy_->changed) copy_->ok = copy_->existed || SaveWholeFile(copy_->path.c_str(), std::string());
    else copy_->ok = SaveWholeFile(copy_->path.c_str(), JoinLines(copy_->lines));
    Saved(copy_->path.c_str());
  } catch (...) {
    copy_->ok = false;
  }
  return copy_->ok;
}

}  // namespace plat
