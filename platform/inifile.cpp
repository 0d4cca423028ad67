// Private-profile (INI) files. On Windows the system's own functions read and write single
// keys; natively this file re-creates their behaviour on the raw code page 932 bytes of the
// file. A save of many keys (IniSave) edits the file's text in memory in both builds and writes
// it once.
#include "platform/inifile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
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

// What the name and blank rules need of each byte, looked up once per byte: its ASCII
// upper-case form, whether it leads a double-byte character of code page 932, and whether it is
// a blank (Win32 counts ^Z, a DOS end-of-file mark, as a blank too).
struct ByteClasses {
  unsigned char upper[256];
  bool lead[256];
  bool blank[256];
};
constexpr ByteClasses MakeByteClasses() {
  ByteClasses t{};
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    t.lead[c] = IsLeadByte932(static_cast<uint8_t>(c));
    t.blank[c] = c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
  }
  return t;
}
constexpr ByteClasses kBytes = MakeByteClasses();

bool IsBlank(unsigned char c) { return kBytes.blank[c]; }

std::string_view Trim(std::string_view s) {
  size_t from = 0, to = s.size();
  while (from < to && IsBlank(static_cast<unsigned char>(s[from]))) ++from;
  while (to > from && IsBlank(static_cast<unsigned char>(s[to - 1]))) --to;
  return s.substr(from, to - from);
}

size_t CharLength(std::string_view s, size_t i) {
  return (kBytes.lead[static_cast<unsigned char>(s[i])] && i + 1 < s.size()) ? 2 : 1;
}

// Names compare without ASCII case; a double-byte character compares exactly, because its
// trail byte may look like a letter (0x8341 and 0x8361 are different characters).
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the common case: the caller spells the name as the file does
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(a[i]);
    if (kBytes.lead[c] && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (kBytes.upper[c] != kBytes.upper[static_cast<unsigned char>(b[i])]) {
      return false;
    }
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

// Each line without its terminator, in order. A line ends at CR LF, at LF or at a CR alone, as
// the system reads them: a CR that a NUL or another byte parts from its LF still ends its line.
template <class Line>
void ForEachLine(std::string_view data, Line&& line) {
  size_t start = 0;
  size_t cr = data.find('\r'), lf = data.find('\n');  // the next of each from start on
  while (start < data.size()) {
    if (cr < start) cr = data.find('\r', start);
    if (lf < start) lf = data.find('\n', start);
    const size_t end = std::min(cr, lf);
    if (end == std::string_view::npos) {
      line(data.substr(start));
      break;
    }
    line(data.substr(start, end - start));
    start = end + (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1);
  }
}

std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  ForEachLine(data, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

struct SectionRange {
  size_t header = 0;  // index of the "[name]" line
  size_t end = 0;     // index of the next header, or the line count
};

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

// FNV-1a over the seed and the name with its single-byte letters folded: names that SameName
// takes as one hash alike.
uint64_t NameHash(std::string_view name, uint64_t seed) {
  uint64_t h = 14695981039346656037ull ^ seed;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (kBytes.lead[c] && i + 1 < name.size()) {
      h = (h ^ c) * 1099511628211ull;
      h = (h ^ static_cast<unsigned char>(name[++i])) * 1099511628211ull;
    } else {
      h = (h ^ kBytes.upper[c]) * 1099511628211ull;
    }
  }
  return h ^ (h >> 29);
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

// What a save keeps of its lines across its writes: each line's kind, each key line's name hash
// and the sections, so that a write finds its section at once and compares only the names
// of that section's keys that hash alike, instead of going over every line of the file.
struct LineIndex {
  static constexpr size_t kNone = ~size_t{0};
  std::vector<LineKind> kinds;
  std::vector<uint64_t> names;  // NameHash(name, 0) of a key line, 0 for other lines
  // The first section of each name, in the order of the file (so their ends are in order too),
  // and where each is in that list by its folded name.
  std::vector<SectionRange> ranges;
  std::unordered_map<std::string, size_t> sections;
  // The section the last write looked up, by its name as the caller gave it: a save writes
  // key after key into one section.
  std::string lastName;
  size_t last = kNone;

  void Make(const std::vector<std::string>& lines) {
    Forget();
    kinds.reserve(lines.size());
    names.reserve(lines.size());
    size_t open = kNone;  // the first of its name, waiting for its end
    for (size_t i = 0; i < lines.size(); ++i) {
      const LineInfo line = Classify(lines[i]);
      kinds.push_back(line.kind);
      names.push_back(line.kind == LineKind::kKey ? NameHash(line.name, 0) : 0);
      if (line.kind != LineKind::kSection) continue;
      if (open != kNone) ranges[open].end = i;
      open = kNone;
      if (sections.try_emplace(FoldedName(line.name), ranges.size()).second) {
        open = ranges.size();
        ranges.push_back(SectionRange{i, lines.size()});
      }
    }
  }
  void Forget() {
    kinds.clear();
    names.clear();
    ranges.clear();
    sections.clear();
    last = kNone;
  }
  // The section of that (trimmed) name, or kNone.
  size_t Find(std::string_view name) {
    if (last != kNone && name == lastName) return last;
    const auto found = sections.find(FoldedName(name));
    if (found == sections.end()) return kNone;
    lastName.assign(name);
    return last = found->second;
  }
};

std::optional<size_t> FindKey(const std::vector<std::string>& lines, const LineIndex& index,
                              const SectionRange& range, std::string_view key, uint64_t hash) {
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (index.names[i] == hash && index.kinds[i] == LineKind::kKey && SameName(Classify(lines[i]).name, key))
      return i;
  return std::nullopt;
}

// A new key line of a name that cannot make it read as anything but a key line of that name
// (no '=' in it, not opening a comment or a header) is known without reading it again.
struct KnownKey {
  bool known = false;
  uint64_t hash = 0;
};
KnownKey KnownKeyLine(std::string_view name, uint64_t hash) {
  const bool plain = !name.empty() && name.front() != '[' && name.front() != ';' &&
                     name.find('=') == std::string_view::npos;
  return KnownKey{plain, hash};
}

// Inserts new lines at index k and keeps the index with them: the section ranges move with
// their lines. A section header at the end of the file opens its section there; any other
// new line that reads as a section header makes the index again. The last of the added lines
// is the key line that known tells of.
template <size_t N>
void InsertLines(std::vector<std::string>& lines, LineIndex& index, size_t k, std::array<std::string, N>&& added,
                 KnownKey known) {
  const bool atEnd = k == lines.size();
  // Room for more lines is made ahead, so that a run of new keys at the end of the file moves
  // next to nothing.
  if (lines.size() + added.size() > lines.capacity()) {
    lines.reserve(2 * (lines.size() + added.size()));
    index.kinds.reserve(lines.capacity());
    index.names.reserve(lines.capacity());
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
  std::optional<LineInfo> opened;  // the new lines' one section header, first among them
  bool headers = false;
  for (size_t i = k; i < k + added.size(); ++i) {
    if (known.known && i + 1 == k + added.size()) {
      index.kinds.insert(index.kinds.begin() + static_cast<std::ptrdiff_t>(i), LineKind::kKey);
      index.names.insert(index.names.begin() + static_cast<std::ptrdiff_t>(i), known.hash);
      continue;
    }
    const LineInfo line = Classify(lines[i]);
    index.kinds.insert(index.kinds.begin() + static_cast<std::ptrdiff_t>(i), line.kind);
    index.names.insert(index.names.begin() + static_cast<std::ptrdiff_t>(i),
                       line.kind == LineKind::kKey ? NameHash(line.name, 0) : 0);
    if (line.kind != LineKind::kSection) continue;
    if (i == k && !headers) opened = line;
    else opened.reset();
    headers = true;
  }
  if (headers) {
    if (atEnd && opened) {
      if (index.sections.try_emplace(FoldedName(opened->name), index.ranges.size()).second)
        index.ranges.push_back(SectionRange{k, lines.size()});
    } else {
      index.Make(lines);
    }
    return;
  }
  // Key lines only: the section they went into ends later, the sections after it move. The
  // ends are in order, so only the sections from the first that ends at or after k change.
  const auto from = std::lower_bound(index.ranges.begin(), index.ranges.end(), k,
                                     [](const SectionRange& r, size_t at) { return r.end < at; });
  for (auto r = from; r != index.ranges.end(); ++r) {
    if (r->header >= k) r->header += added.size();
    r->end += added.size();
  }
}

// "name=value", made at its length at once.
std::string KeyLine(std::string_view name, const char* value) {
  const size_t n = std::strlen(value);
  std::string line;
  line.reserve(name.size() + 1 + n);
  line.append(name).append(1, '=').append(value, n);
  return line;
}

// Applies one WritePrivateProfileString to the lines; false when they stay as they were.
// index is what the caller keeps of the lines across edits (empty: made here): an edit that
// changes one line in place or adds lines keeps it with them, one that removes lines empties it.
bool Edit(std::vector<std::string>& lines, LineIndex& index, const char* section, const char* key,
          const char* value) {
  const std::string_view sec = Trim(section);
  if (index.kinds.size() != lines.size()) index.Make(lines);
  std::optional<SectionRange> range;
  if (const size_t found = index.Find(sec); found != LineIndex::kNone) range = index.ranges[found];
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
  const std::string_view name = Trim(key);
  const uint64_t hash = NameHash(name, 0);
  if (!value) {
    if (!range) return false;
    std::optional<size_t> at = FindKey(lines, index, *range, name, hash);
    if (!at) return false;
    Reclassify later{index};
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
  }
  if (!range) {
    InsertLines(lines, index, lines.size(), std::array<std::string, 2>{"[" + std::string(sec) + "]", KeyLine(name, value)},
                KnownKeyLine(name, hash));
    return true;
  }
  if (std::optional<size_t> at = FindKey(lines, index, *range, name, hash)) {
    // The key keeps the spelling it has in the file.
    std::string line = KeyLine(Classify(lines[*at]).name, value);
    if (line == lines[*at]) return false;
    lines[*at] = std::move(line);
    index.kinds[*at] = Classify(lines[*at]).kind;
    // A value can make the line read as a section header ("[a=b]"): the sections change. Its
    // name stays, and so does its hash.
    if (index.kinds[*at] != LineKind::kKey) index.Make(lines);
    return true;
  }
  // A new key goes after the section's last non-blank line, ahead of any blank lines
  // that separate it from the next section.
  size_t after = range->end - 1;
  while (after > range->header && index.kinds[after] == LineKind::kBlank) --after;
  InsertLines(lines, index, after + 1, std::array<std::string, 1>{KeyLine(name, value)}, KnownKeyLine(name, hash));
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

// The sections and key lines of a parsed file by name, so that a read of one key among many
// finds its line at once instead of going over the file's lines: an open-addressed table of the
// first section of each name and of the first key line of each name in each section.
class NameIndex {
 public:
  static constexpr size_t kNone = ~size_t{0};

  void Make(const std::vector<LineInfo>& info) {
    size_t count = 0;
    for (const LineInfo& line : info) count += line.kind != LineKind::kBlank;
    size_t size = 8;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, Slot{});
    size_t header = kNone;
    for (size_t i = 0; i < info.size(); ++i) {
      if (info[i].kind == LineKind::kSection) {
        header = i;
        Place(info, i, kSection);
      }
      // Keys above the first section belong to none.
      if (info[i].kind == LineKind::kKey && header != kNone) Place(info, i, header);
    }
  }

  // The header line of the first section of that name, or kNone.
  size_t Section(const std::vector<LineInfo>& info, std::string_view name) const {
    return Find(info, name, kSection);
  }
  // The first key line of that name in the section whose header is that line, or kNone.
  size_t Key(const std::vector<LineInfo>& info, size_t header, std::string_view name) const {
    return Find(info, name, header);
  }

 private:
  static constexpr size_t kSection = kNone - 1;  // the owner of a section's own slot
  struct Slot {
    size_t line = kNone;
    size_t owner = kNone;  // the header line of a key's section, kSection for a section
  };
  // The first of a name keeps its slot.
  void Place(const std::vector<LineInfo>& info, size_t line, size_t owner) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = NameHash(info[line].name, owner) & mask;; at = (at + 1) & mask) {
      Slot& s = slots_[at];
      if (s.line == kNone) {
        s = Slot{line, owner};
        return;
      }
      if (s.owner == owner && SameName(info[s.line].name, info[line].name)) return;
    }
  }
  size_t Find(const std::vector<LineInfo>& info, std::string_view name, size_t owner) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t at = NameHash(name, owner) & mask;; at = (at + 1) & mask) {
      const Slot& s = slots_[at];
      if (s.line == kNone) return kNone;
      if (s.owner == owner && SameName(info[s.line].name, name)) return s.line;
    }
  }
  std::vector<Slot> slots_;
};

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
  std::vector<LineInfo> info;  // views into data, which never moves once parsed
  NameIndex names;
  uint64_t serial = 0;  // this parse among all parses
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {}, ctime {};
  bool recent = false;
};

std::atomic<uint64_t> g_parses{0};

// The read scope of this thread (IniReadScope): 0 outside one.
thread_local uint64_t t_readScope = 0;
thread_local int t_readScopeDepth = 0;
std::atomic<uint64_t> g_readScopes{0};

// Every drop of a parse counts here, so that what a read scope keeps of a file is known to be
// still the file's parse.
std::atomic<uint64_t> g_drops{0};

// The file this thread's read scope read last, kept with its parse until the scope ends: a load
// reads key after key of one file, and this finds its parse without a lock.
struct ScopeFile {
  uint64_t scope = 0;
  uint64_t drops = 0;
  std::shared_ptr<const Parsed> parsed;
  char path[kMaxPath + 1] = {};
};
thread_local ScopeFile t_scopeFile;

class ParsedFiles {
 public:
  // The file parsed, or nullptr when it is missing or cannot be read.
  std::shared_ptr<const Parsed> Get(const char* path) {
    const uint64_t drops = g_drops.load(std::memory_order_acquire);
    std::shared_ptr<const Parsed> parsed = Load(path);
    const size_t length = std::strlen(path);
    if (t_readScope && parsed && length <= kMaxPath) {
      t_scopeFile.scope = t_readScope;
      t_scopeFile.drops = drops;
      t_scopeFile.parsed = parsed;
      std::memcpy(t_scopeFile.path, path, length + 1);
    }
    return parsed;
  }

  // The parse this thread's read scope keeps of the file, or nullptr.
  static const Parsed* InScope(const char* path) {
    if (!t_readScope || t_scopeFile.scope != t_readScope || !t_scopeFile.parsed ||
        t_scopeFile.drops != g_drops.load(std::memory_order_acquire) || std::strcmp(t_scopeFile.path, path) != 0)
      return nullptr;
    return t_scopeFile.parsed.get();
  }

  void Drop(const char* path) {
    std::lock_guard<std::mutex> hold(lock_);
    g_drops.fetch_add(1, std::memory_order_acq_rel);
    if (Entry* e = Find(path)) {
      e->path.clear();
      e->parsed.reset();
    }
  }

 private:
  std::shared_ptr<const Parsed> Load(const char* path) {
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
    ForEachLine(parsed->data, [&](std::string_view line) { parsed->info.push_back(Classify(line)); });
    parsed->names.Make(parsed->info);
    parsed->serial = ++g_parses;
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
  // A load reads key after key of one file: the entry found last is looked at first.
  Entry* Find(const char* path) {
    if (entries_[last_].parsed && entries_[last_].path == path) return &entries_[last_];
    for (size_t i = 0; i < kEntries; ++i)
      if (entries_[i].parsed && entries_[i].path == path) {
        last_ = i;
        return &entries_[i];
      }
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
  size_t last_ = 0;
  uint64_t clock_ = 0;
};

ParsedFiles& Files() {
  static ParsedFiles files;
  return files;
}

// The value as Win32 reads it, or nothing when the file, the section or the key is missing
// (a key line without '=' counts as missing); file holds what the value is in.
std::optional<std::string_view> LookUp(const char* section, const char* key, const char* path,
                                       std::shared_ptr<const Parsed>& file) {
  const Parsed* parsed = ParsedFiles::InScope(path);
  if (!parsed) {
    file = Files().Get(path);
    parsed = file.get();
  }
  if (!parsed) return std::nullopt;
  // A load reads key after key of one section: the section last looked up on this thread is
  // known again by its name as the caller gave it.
  struct LastSection {
    uint64_t serial = 0;
    size_t header = 0;
    size_t size = 0;
    char name[48];
  };
  thread_local LastSection last;
  const std::string_view name = Trim(section);
  size_t header;
  if (last.serial == parsed->serial && name == std::string_view(last.name, last.size)) {
    header = last.header;
  } else {
    header = parsed->names.Section(parsed->info, name);
    if (name.size() <= sizeof last.name) {
      last.serial = parsed->serial;
      last.header = header;
      last.size = name.size();
      std::memcpy(last.name, name.data(), name.size());
    }
  }
  if (header == NameIndex::kNone) return std::nullopt;
  const size_t at = parsed->names.Key(parsed->info, header, Trim(key));
  if (at == NameIndex::kNone || !parsed->info[at].has_value) return std::nullopt;
  return Unquote(parsed->info[at].value);
}

// Read-modify-write of one file must not interleave with another thread's.
std::recursive_mutex& WriteLock() {
  static std::recursive_mutex m;
  return m;
}

uint32_t GetStringNative(const char* section, const char* key, const char* def, char* out, uint32_t size,
                         const char* path) {
  if (section && key) {
    std::shared_ptr<const Parsed> file;
    const std::optional<std::string_view> value = LookUp(section, key, path, file);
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
  std::shared_ptr<const Parsed> file;
  const std::optional<std::string_view> value = LookUp(section, key, path, file);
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
  if (--t_readScopeDepth != 0) return;
  t_readScope = 0;
  t_scopeFile.parsed.reset();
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
