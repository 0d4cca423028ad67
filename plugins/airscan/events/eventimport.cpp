// The event import: the EVENTTYPE formats of SCORELOAD.INF, the line parser and the apply.
#include "plugins/airscan/events/eventimport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "libs/scoreload/scoreload.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace airscan_plug {

namespace {

// Event-import formats are read from and written to INF sections, a file's text is parsed into
// events, and one family's events are handed to a sink. The tables below drive the keys, defaults
// and codes, so reading, writing and matching share one order. ParseEvents walks the file once per
// family switched on; ReadLine takes each line, picks its columns and asks MatchEventId for the
// code. One EventImport is passed through all those passes, so its capacity and full flag are
// shared and earlier families use up room first. ApplyFamily runs on the finished result and turns
// tenths of a second into points.
struct EventId {
  const char* key;
  const char* def;
  const char* label;
  uint16_t code;
};

// In the order they are tried within a family.
const EventId kIds[kEventFamilies][kEventIds] = {
    {{"NA", "", "NA", 512}, {"OA", "OA", "OA", 513}, {"CA", "CA", "CA", 514}, {"MA", "MA", "MA", 515},
     {"NH", "", "NH", 256}, {"OH", "OH", "OH", 257}, {"CH", "CH", "CH", 258}, {"MH", "MH", "MH", 259}},
    {{"ArN", "", "A(Non)", 257}, {"ArR", "", "A(Resp)", 258}, {"ArP", "", "A(PLM)", 259},
     {"Ar3", "", "A(Non2)", 257}, {"Ar4", "", "A(Resp2)", 258}, {"Ar5", "", "A(PLM2)", 259},
     {"Ar6", "", "A(Non3)", 257}, {"Ar7", "", "A(Non4)", 257}},
    {{"PLMB", "", "PLM(B)", 768}, {"PLML", "", "PLM(L)", 256}, {"PLMR", "", "PLM(R)", 512},
     {"PLM3", "", "PLM1", 768}, {"PLM4", "", "PLM2", 768}, {"PLM5", "", "PLM3", 768}, {"PLM6", "", "LM1", 0},
     {"PLM7", "", "LM2", 0}},
};

const char* const kFamilyKey[kEventFamilies] = {"Resp", "Arousal", "PLM"};

// The accessor returns a pointer into the format, so one table serves defaults, reading and
// writing. It takes a non-const reference, which is why WriteEventFormat works on a copy.
struct NumberKey {
  const char* name;
  int32_t def;
  int32_t* (*field)(RespEventImportFormat&);
};

// In the order in which they are written.
const NumberKey kNumbers[] = {
    {"RespSw", 0, [](RespEventImportFormat& f) { return &f.familySw[0]; }},
    {"ArousalSw", 0, [](RespEventImportFormat& f) { return &f.familySw[1]; }},
    {"PLMSw", 0, [](RespEventImportFormat& f) { return &f.familySw[2]; }},
    {"DelimitChar", 0, [](RespEventImportFormat& f) { return &f.delimitChar; }},
    {"DataStartLine", 0, [](RespEventImportFormat& f) { return &f.dataStartLine; }},
    {"SubjectInfo", 0, [](RespEventImportFormat& f) { return &f.subjectInfo; }},
};

// The full key is the family's prefix plus this suffix: "Arousal" and "StartBias" make
// "ArousalStartBias".
struct ColumnKey {
  const char* suffix;
  int32_t def;
};
const ColumnKey kColumns[] = {{"LineBias", 1}, {"StartBias", 2}, {"DurBias", 3}};

// The index which follows the order of kColumns; a value other than 0 or 1 selects the duration
// column, so a new entry there needs a case here.
int32_t* Column(RespEventImportFormat& f, int which, int family) {
  switch (which) {
    case 0: return &f.lineBias[family];
    case 1: return &f.startBias[family];
    default: return &f.durBias[family];
  }
}

constexpr char kKind[] = "EVENTTYPE";

bool Section(int index, char (&out)[16]) { return scoreload::FormatSection(kKind, index, kEventFormats, out); }

using scoreload::ReadFormatText;

constexpr int32_t kMaxLine = scoreload::kMaxLine;

}  // namespace

// Out-of-range indexes give an empty text, never a null pointer.
const char* EventIdKey(int family, int k) {
  return family >= 0 && family < kEventFamilies && k >= 0 && k < kEventIds ? kIds[family][k].key : "";
}
const char* EventIdLabel(int family, int k) {
  return family >= 0 && family < kEventFamilies && k >= 0 && k < kEventIds ? kIds[family][k].label : "";
}
uint16_t EventIdCode(int family, int k) {
  return family >= 0 && family < kEventFamilies && k >= 0 && k < kEventIds ? kIds[family][k].code : 0;
}

void DefaultEventFormat(RespEventImportFormat& f) {
  // Clears the title and the bytes behind each id text, which the short copies below don't reach.
  f = RespEventImportFormat{};
  for (const NumberKey& k : kNumbers) *k.field(f) = k.def;
  for (int c = 0; c < 3; ++c)
    for (int fam = 0; fam < kEventFamilies; ++fam) *Column(f, c, fam) = kColumns[c].def;
  // strcpy has no bound: a default in kIds must stay shorter than kEventIdSize.
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int k = 0; k < kEventIds; ++k) std::strcpy(f.id[fam][k], kIds[fam][k].def);
}

// Defaults go in before the index is checked, so a refused index still leaves a usable format in
// f.
bool ReadEventFormat(RespEventImportFormat& f, int index, const char* inf) {
  DefaultEventFormat(f);
  char section[16];
  if (!Section(index, section)) return false;
  ReadFormatText(section, "Title", "", f.title, sizeof f.title, inf);
  for (const NumberKey& k : kNumbers)
    *k.field(f) = static_cast<int32_t>(plat::IniGetInt(section, k.name, k.def, inf));
  char key[32];
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int c = 0; c < 3; ++c) {
      std::snprintf(key, sizeof key, "%s%s", kFamilyKey[fam], kColumns[c].suffix);
      *Column(f, c, fam) = static_cast<int32_t>(plat::IniGetInt(section, key, kColumns[c].def, inf));
    }
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int k = 0; k < kEventIds; ++k)
      ReadFormatText(section, kIds[fam][k].key, kIds[fam][k].def, f.id[fam][k], kEventIdSize, inf);
  return true;
}

bool WriteEventFormat(const RespEventImportFormat& f, int index, const char* inf) {
  char section[16];
  if (!Section(index, section)) return false;
  // The table accessors need a mutable format; f itself stays untouched.
  RespEventImportFormat copy = f;
  plat::IniSave save(inf);
  char key[32], value[16];
  save.Write(section, "Title", f.title);
  for (const NumberKey& k : kNumbers) {
    std::snprintf(value, sizeof value, "%i", *k.field(copy));
    save.Write(section, k.name, value);
  }
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int c = 0; c < 3; ++c) {
      std::snprintf(key, sizeof key, "%s%s", kFamilyKey[fam], kColumns[c].suffix);
      std::snprintf(value, sizeof value, "%i", *Column(copy, c, fam));
      save.Write(section, key, value);
    }
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int k = 0; k < kEventIds; ++k) save.Write(section, kIds[fam][k].key, f.id[fam][k]);
  // The result is that of the commit, not of the single writes.
  return save.Commit();
}

int32_t ReadEventFormatTitle(int index, const char* inf, char* out) {
  return scoreload::ReadSectionTitle(kKind, index, kEventFormats, inf, out, kEventTitleSize);
}

std::vector<int> ListedEventFormats(const char* inf) {
  std::vector<int> listed;
  char title[kEventTitleSize];
  // A format without a title is left out even if its section holds other keys.
  for (int i = 0; i < kEventFormats; ++i)
    if (ReadEventFormatTitle(i, inf, title) > 0) listed.push_back(i);
  return listed;
}

// A plain, case-sensitive substring search in table order. With the default texts "OCA" gives 514,
// since it contains "CA" but not "OA". Code 0 is a real match, so a miss has to be -1.
int32_t MatchEventId(const RespEventImportFormat& f, int family, const char* field) {
  if (family < 0 || family >= kEventFamilies || !field) return -1;
  for (int k = 0; k < kEventIds; ++k) {
    const char* id = f.id[family][k];
    // strstr finds an empty text in every field; without the id[0] test the empty NA default would
    // claim each respiratory line as 512.
    if (id[0] && std::strstr(field, id)) return kIds[family][k].code;
  }
  return -1;
}

namespace {

// One line (a NUL-terminated text) of family fam: an event taken, or counted as dropped (outside
// the recording) or not taken (the list full).
void ReadLine(EventImport& im, const RespEventImportFormat& f, const EventTarget& t, int fam, const char* line,
              const EventDebug* debug) {
  const int32_t type = f.delimitChar;
  char field[kEventFieldSize];
  // A line without a kind field leaves no trace in any counter, and neither does one whose kind is
  // unknown.
  if (scoreload::GetField(line, field, kEventFieldSize, type, f.lineBias[fam], false) <= 0) return;
  const int32_t code = MatchEventId(f, fam, field);
  if (code < 0) return;
  // Start and duration begin at 0, so a missing column keeps that value. The stored family is
  // 1-based.
  RespImportEvent e{static_cast<uint16_t>(fam + 1), static_cast<uint16_t>(code), 0, 0};
  if (scoreload::GetField(line, field, kEventFieldSize, type, f.startBias[fam], false) > 0) {
    if (debug) debug->line(debug->context, field);
    // A colon marks a clock time, anything else seconds from the recording start. With a start of
    // 23:00:00, "23:10:05" is 605 s and becomes 6050, while "605.5" becomes 6055.
    if (std::strchr(field, ':')) {
      // Multiplied in 64 bits and clamped before narrowing, so a huge time cannot wrap into the
      // valid range.
      const int64_t s = int64_t(scoreload::TimeToSeconds(field, t.start)) * 10;
      e.start = static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
    } else {
      e.start = scoreload::TenthsValue(field);
    }
  }
  if (scoreload::GetField(line, field, kEventFieldSize, type, f.durBias[fam], false) > 0) {
    e.duration = scoreload::TenthsValue(field);
    // Written before the range and capacity checks, so an event dropped below can still show up
    // here. The number is the list size before this event is added.
    if (debug) {
      char text[80];
      std::snprintf(text, sizeof text, "Event%i=%i %i %i %i", int(im.events.size()), int(e.family), int(e.code),
                    int(e.start), int(e.duration));
      debug->line(debug->context, text);
    }
  }
  // An event outside the recording would be drawn and counted where no signal is.
  const int64_t length = int64_t(std::max(t.recordSeconds, 0)) * 10;
  // The end may touch the recording's end: in 8 hours (288000 tenths) 287900 + 100 is kept and
  // 287900 + 200 is dropped. The sum is 64-bit to avoid overflow. A zero duration passes here and
  // is skipped in ApplyFamily.
  if (e.start < 0 || e.start >= length || e.duration < 0 || int64_t(e.start) + e.duration > length) {
    ++im.dropped[fam];
    return;
  }
  // Tested after the range check, so lines outside the recording count as dropped even when the
  // list is full.
  if (im.full) {
    ++im.notTaken[fam];
    return;
  }
  im.events.push_back(e);
  ++im.count[fam];
  // Set when the last place is filled, not when an event is refused; full with nothing in notTaken
  // is possible.
  if (static_cast<int32_t>(im.events.size()) >= im.capacity) im.full = true;
}

}  // namespace

EventImport ParseEvents(const char* bytes, size_t size, const RespEventImportFormat& f, const EventTarget& t,
                        const EventDebug* debug) {
  EventImport im;
  // Integer division: 100 s give 20 places, and under 5 s gives 0, which keeps the loop below from
  // reading anything.
  im.capacity = std::max(t.recordSeconds, 0) / 5;
  if (!bytes) size = 0;
  size_t first = 0;
  if (f.dataStartLine > 0)
    first = scoreload::SkipLines(bytes, std::min(size, scoreload::kPreviewBytes), f.dataStartLine);
  char line[kMaxLine + 1];
  // The file is read again for each family, so the list is grouped by family and in file order
  // within one.
  for (int fam = 0; fam < kEventFamilies && im.capacity > 0; ++fam) {
    if (!f.familySw[fam]) continue;
    for (size_t p = first; p < size;) {
      // Bounds both the search and the copy, so line has room for the text and its NUL. The rest
      // of an overlong line is read as a line of its own.
      const size_t stop = std::min(size, p + kMaxLine);
      const void* lf = std::memchr(bytes + p, '\n', stop - p);
      const size_t e = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes) : stop;
      std::memcpy(line, bytes + p, e - p);
      line[e - p] = 0;
      if (char* cr = std::strchr(line, '\r')) *cr = 0;
      // Steps over the line feed if there is one. Otherwise e is stop, which lies beyond p, so the
      // loop still advances.
      p = lf ? e + 1 : e;
      // Debug output ends once the list is full; later lines are read just for the counters.
      ReadLine(im, f, t, fam, line, debug && debug->line && !im.full ? debug : nullptr);
    }
  }
  return im;
}

std::string NotTakenStatus(const EventImport& im, int language) {
  const int32_t n = im.NotTaken();
  if (n <= 0) return std::string();
  char text[256];
  if (language)
    std::snprintf(text, sizeof text,
                  "イベント読み込み: 取り込める %d 件(記録 5 秒に 1 件)に達したため、%d 行を取り込みませんでした。",
                  int(im.capacity), int(n));
  else
    std::snprintf(text, sizeof text,
                  "Event import: %d lines were not taken: the import holds at most %d events (one for every 5 s of "
                  "the recording).",
                  int(n), int(im.capacity));
  return text;
}

int32_t ApplyFamily(const EventImport& im, int family, int32_t divTime, const EventSink& sink) {
  if (divTime <= 0 || family < 0 || family >= kEventFamilies || !sink.put) return 0;
  // Points per second: a divTime of 10 gives 100, so a start of 100 tenths lands on point 1000.
  const double p = 1000.0 / divTime;
  int32_t n = 0;
  for (const RespImportEvent& e : im.events) {
    // Code 0 and zero-length events were counted on import but are not applied. They use no index,
    // so the sink sees 0, 1, 2 without gaps.
    if (e.family != family + 1 || e.code == 0 || e.duration <= 0) continue;
    const double start = e.start * p * 0.1, duration = e.duration * p * 0.1;
    // Clamped while still a double, because converting a value outside int32_t is undefined.
    if (!sink.put(sink.context, n, e.code, static_cast<int32_t>(std::clamp(start, 0.0, double(INT32_MAX))),
                  static_cast<int32_t>(std::clamp(duration, 0.0, double(INT32_MAX)))))
      break;  // the family's list is full
    ++n;
  }
  return n;
}

}  // namespace airscan_plug
