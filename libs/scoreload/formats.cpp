// The import formats of SCORELOAD.INF: sixteen FILETYPE sections and the current one.
#include <cstdio>
#include <cstring>

#include "libs/scoreload/scoreload.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace scoreload {

namespace {

constexpr char kInitial[] = "INITIAL";
// The position is both the stage index and the number in the key name: "W" is Score1, so a line
// with that text gets stage 1. Each text must fit kLabelSize with its NUL, since DefaultFormat
// copies it with strcpy.
const char* const kScoreDefaults[10] = {"", "W", "R", "1", "2", "3", "4", "M", "1R", "AD"};

// Ties a key name and its default to the struct field through a member pointer, so that
// DefaultFormat, ReadFormat and WriteFormat walk the same rows and cannot disagree on a name.
struct NumberKey {
  const char* name;
  int32_t def;
  int32_t StageImportFormat::*field;
};
// In the order in which they are written, the topic columns after them.
const NumberKey kNumbers[] = {
    {"DelimitChar", 0, &StageImportFormat::delimitChar},
    {"DataStartLine", 0, &StageImportFormat::dataStartLine},
    {"DataLineBias", 0, &StageImportFormat::dataLineBias},
    {"EpochStep", 0, &StageImportFormat::epochStep},
    {"EpochTime", 30, &StageImportFormat::epochTime},
    {"SubjectInfo", 0, &StageImportFormat::subjectInfo},
    {"CheckEpochNo", 0, &StageImportFormat::checkEpochNo},
    {"CheckEpochNoStart", 1, &StageImportFormat::checkEpochNoStart},
    {"CheckTimeSw", 0, &StageImportFormat::checkTimeSw},
    {"TimeLineBias", 0, &StageImportFormat::timeLineBias},
};

constexpr char kKind[] = "FILETYPE";

bool Section(int number, char (&out)[16]) { return FormatSection(kKind, number, kFormats, out); }

}  // namespace

// Index 0 gives "FILETYPE1". On false out is left untouched, so a caller must test the answer
// before using it.
bool FormatSection(const char* kind, int index, int count, char (&out)[16]) {
  if (index < 0 || index >= count) return false;
  std::snprintf(out, sizeof out, "%s%i", kind, index + 1);
  return true;
}

// The value is read into a larger buffer first, so that the cut to size falls to CopyText932,
// which keeps double-byte characters whole.
void ReadFormatText(const char* section, const char* key, const char* def, char* out, size_t size, const char* inf) {
  char text[256];
  plat::IniGetString(section, key, def, text, sizeof text, inf);
  plat::CopyText932(out, size, text);
}

int32_t ReadSectionTitle(const char* kind, int index, int count, const char* inf, char* out, size_t size) {
  if (!out) return 0;
  // Emptied before the range check, so a bad index leaves an empty string and not old text.
  out[0] = 0;
  char section[16];
  if (!FormatSection(kind, index, count, section)) return 0;
  ReadFormatText(section, "Title", "", out, size, inf);
  return static_cast<int32_t>(std::strlen(out));
}

void DefaultFormat(StageImportFormat& f) {
  // Value-initializing also zeroes the bytes behind each text, which matters when two formats are
  // compared with memcmp.
  f = StageImportFormat{};
  for (const NumberKey& k : kNumbers) f.*k.field = k.def;
  for (int i = 0; i < 10; ++i) std::strcpy(f.score[i], kScoreDefaults[i]);
  for (auto& t : f.topic) std::strcpy(t, "1");
}

bool ReadFormat(StageImportFormat& f, int number, const char* inf) {
  // Runs before the number check, so a false answer still leaves a complete format.
  DefaultFormat(f);
  char section[16];
  if (!Section(number, section)) return false;
  ReadFormatText(section, "Title", "", f.title, sizeof f.title, inf);
  for (const NumberKey& k : kNumbers)
    f.*k.field = static_cast<int32_t>(plat::IniGetInt(section, k.name, k.def, inf));
  char key[24];
  // These keys count from 1 while the array counts from 0: TopocLineBias1 fills slot 0. The Score
  // keys below count from 0. WriteFormat must build the same names.
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "TopocLineBias%i", i + 1);
    f.topocLineBias[i] = static_cast<int32_t>(plat::IniGetInt(section, key, 0, inf));
  }
  for (int i = 0; i < 10; ++i) {
    std::snprintf(key, sizeof key, "Score%i", i);
    ReadFormatText(section, key, kScoreDefaults[i], f.score[i], kLabelSize, inf);
  }
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "Topic%i", i + 1);
    ReadFormatText(section, key, "1", f.topic[i], kLabelSize, inf);
  }
  return true;
}

bool WriteFormat(const StageImportFormat& f, int number, const char* inf) {
  char section[16];
  if (!Section(number, section)) return false;
  // Built only after the number is known to be in range; the writes below all go to this one save,
  // and Commit gives the result.
  plat::IniSave save(inf);
  char key[24];
  save.Write(section, "Title", f.title);
  for (const NumberKey& k : kNumbers) save.WriteInt(section, k.name, f.*k.field);
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "TopocLineBias%i", i + 1);
    save.WriteInt(section, key, f.topocLineBias[i]);
  }
  for (int i = 0; i < 10; ++i) {
    std::snprintf(key, sizeof key, "Score%i", i);
    save.Write(section, key, f.score[i]);
  }
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "Topic%i", i + 1);
    save.Write(section, key, f.topic[i]);
  }
  return save.Commit();
}

int32_t ReadFormatTitle(int number, const char* inf, char* out) {
  return ReadSectionTitle(kKind, number, kFormats, inf, out, kTitleSize);
}

bool ImportEnabled(const char* inf) { return plat::IniGetInt(kInitial, "Enable", 0, inf) != 0; }

int32_t ReadLoadType(const char* inf) {
  const int32_t t = static_cast<int32_t>(plat::IniGetInt(kInitial, "TxLoadType", 0, inf));
  // The range is checked here because WriteLoadType stores any number: 16 is written as "16" and
  // reads back as 0.
  return t >= 0 && t < kFormats ? t : 0;
}

bool WriteLoadType(int32_t type, const char* inf) {
  char value[16];
  // The longest value, -2147483648, takes 11 characters and the NUL.
  std::snprintf(value, sizeof value, "%i", type);
  plat::IniSave save(inf);
  save.Write(kInitial, "TxLoadType", value);
  return save.Commit();
}

}  // namespace scoreload
