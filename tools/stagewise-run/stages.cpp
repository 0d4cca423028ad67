/*
 * Turns the text of a night's stage file into stage indices and back, refusing text that departs
 * from the exact layout. Reading loads the file whole under a size limit and hands the text to the
 * parser, whose message then gets the path in front. Writing builds the full text first and saves
 * it only when each stage has a name. Both directions share one header and one name table, so what
 * is written reads back the same.
 */
#include "stages.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace stagewise_run {

namespace {

constexpr const char* kHeader = "epoch,start,stage";
// The position of a name is its stage index, so the order must match the Stage enum: reading
// searches this table and writing indexes it.
constexpr const char* kNames[] = {"none", "W", "REM", "S1", "S2", "S3", "S4", "MT"};
// A full week at 30-s epochs is under 2 MB; anything much larger is not a stage file.
constexpr long kMaxFileBytes = 16L << 20;

std::string Line(size_t n) { return "line " + std::to_string(n) + ": "; }

// A field of decimal digits only, at most nine of them (no sign, no blank, no overflow).
bool Number(const char* p, size_t len, int64_t* v) {
  // Nine digits reach at most 999999999, so r cannot overflow; the largest start in a full week,
  // 604770, has six.
  if (len == 0 || len > 9) return false;
  int64_t r = 0;
  for (size_t i = 0; i < len; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    r = r * 10 + (p[i] - '0');
  }
  *v = r;
  return true;
}

// Stage index of a field, -1 when it names none.
int32_t StageOf(const char* p, size_t len) {
  // Length is compared first, so S does not pass for S1 and memcmp stays within the field; case
  // and blanks count.
  for (int32_t s = 0; s < 8; ++s)
    if (std::strlen(kNames[s]) == len && std::memcmp(kNames[s], p, len) == 0) return s;
  return -1;
}

std::string Shown(const char* p, size_t len) {
  std::string s;
  // Messages quote at most 24 bytes, with a question mark for each one outside printable ASCII, so
  // a damaged line cannot flood or garble them.
  for (size_t i = 0; i < len && i < 24; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    s += c >= 0x20 && c < 0x7F ? char(c) : '?';
  }
  if (len > 24) s += "...";
  return "\"" + s + "\"";
}

}  // namespace

const char* StageFileName(int32_t s) { return s >= 0 && s <= 7 ? kNames[s] : nullptr; }

bool ParseStageText(const std::string& text, StageTable* out, std::string* error) {
  out->stages.clear();
  // Epochs gather in a local list that reaches out only at the end, so a failure halfway leaves
  // out empty.
  std::vector<uint8_t> stages;
  size_t pos = 0, lineNo = 0;
  bool sawEnd = false;
  auto fail = [&](const std::string& why) {
    *error = why;
    return false;
  };
  while (pos < text.size()) {
    ++lineNo;
    size_t end = text.find('\n', pos);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    size_t len = end - pos;
    const char* p = text.data() + pos;
    pos = last ? text.size() : end + 1;
    if (len > 0 && p[len - 1] == '\r') --len;
    if (std::memchr(p, '\0', len)) return fail(Line(lineNo) + "holds a NUL byte");
    if (len == 0) {
      // Empty lines may end the file; an empty line between epochs is a damaged file.
      sawEnd = true;
      continue;
    }
    if (sawEnd) return fail(Line(lineNo - 1) + "empty line before the end of the file");
    if (lineNo == 1) {
      if (len != std::strlen(kHeader) || std::memcmp(p, kHeader, len) != 0)
        return fail(Line(1) + "expected the header \"epoch,start,stage\", found " + Shown(p, len));
      continue;
    }
    const char* c1 = static_cast<const char*>(std::memchr(p, ',', len));
    const char* c2 = c1 ? static_cast<const char*>(std::memchr(c1 + 1, ',', len - (c1 + 1 - p))) : nullptr;
    if (!c1 || !c2) return fail(Line(lineNo) + "expected three fields epoch,start,stage, found " + Shown(p, len));
    const char* f3 = c2 + 1;
    const size_t n3 = len - (f3 - p);
    if (std::memchr(f3, ',', n3)) return fail(Line(lineNo) + "more than three fields in " + Shown(p, len));
    // The count so far is the number of the epoch due next, which rules out gaps, repeats and
    // reordering at once.
    const size_t expected = stages.size();
    if (expected >= kMaxEpochs)
      return fail(Line(lineNo) + "more than " + std::to_string(kMaxEpochs) + " epochs");
    int64_t epoch = 0, start = 0;
    if (!Number(p, c1 - p, &epoch)) return fail(Line(lineNo) + "epoch " + Shown(p, c1 - p) + " is not a number");
    if (epoch != int64_t(expected))
      return fail(Line(lineNo) + "epoch " + std::to_string(epoch) + " where epoch " + std::to_string(expected) +
                  " belongs (epochs run from 0 without gaps)");
    if (!Number(c1 + 1, c2 - c1 - 1, &start))
      return fail(Line(lineNo) + "start " + Shown(c1 + 1, c2 - c1 - 1) + " is not a number");
    if (start != epoch * kEpochSeconds)
      return fail(Line(lineNo) + "start " + std::to_string(start) + " s is not epoch " + std::to_string(epoch) +
                  "'s start " + std::to_string(epoch * kEpochSeconds) + " s (30-s epochs)");
    const int32_t s = StageOf(f3, n3);
    if (s < 0)
      return fail(Line(lineNo) + "stage " + Shown(f3, n3) + " is none of W, REM, S1, S2, S3, S4, MT, none");
    stages.push_back(uint8_t(s));
  }
  if (lineNo == 0) return fail("the file is empty");
  if (stages.empty()) return fail("no epochs after the header");
  out->stages = std::move(stages);
  return true;
}

bool ReadStageFile(const std::string& path, StageTable* out, std::string* error) {
  out->stages.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = path + ": cannot be opened";
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n = 0;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (text.size() + n > size_t(kMaxFileBytes)) {
      tooLarge = true;
      break;
    }
    text.append(buf, n);
  }
  // The error flag must be read while f is still open.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || tooLarge) {
    *error = path + (tooLarge ? ": too large for a stage file" : ": cannot be read");
    return false;
  }
  if (!ParseStageText(text, out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

std::string StageText(const std::vector<uint8_t>& stages) {
  std::string text = std::string(kHeader) + "\n";
  // With a 64-bit size_t, two 20-digit numbers, two commas, the name none, the newline and the
  // terminator fill exactly 48 bytes.
  char line[48];
  for (size_t i = 0; i < stages.size(); ++i) {
    const char* name = StageFileName(stages[i]);
    // A good text holds at least the header, so an empty one can signal a stage without a name.
    if (!name) return std::string();
    std::snprintf(line, sizeof line, "%zu,%zu,%s\n", i, i * size_t(kEpochSeconds), name);
    text += line;
  }
  return text;
}

bool WriteStageFile(const std::string& path, const std::vector<uint8_t>& stages, std::string* error) {
  if (stages.empty() || stages.size() > kMaxEpochs) return *error = path + ": no night of stages to write", false;
  const std::string text = StageText(stages);
  if (text.empty()) return *error = path + ": a stage that no stage file holds", false;
  plat::SaveTransaction save(path.c_str());
  // Commit is reached only after Write has taken the whole text.
  if (!save.ok() || !save.Write(text.data(), text.size()) || !save.Commit())
    return *error = path + ": cannot be written", false;
  return true;
}

}  // namespace stagewise_run
