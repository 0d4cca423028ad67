// Taking respiratory, arousal and PLM events scored by another system from a text file into
// the current score set. An import format (RespEventImportFormat, one EVENTTYPE section of
// SCORELOAD.INF) says which delimiter separates the columns, how many header lines to skip and,
// per family, which columns hold the event kind, its start and its duration and which texts
// name which event kinds. The parser turns the file's bytes into RespImportEvent records on the
// shared score-import readers; applying one family hands its events to a sink (BREATHKIT's
// index setters in the plug-in). Portable: texts are code page 932 byte strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace airscan_plug {

constexpr int kEventFormats = 16;
constexpr int kEventFamilies = 3;    // respiratory, arousal, PLM
constexpr int kEventIds = 8;         // event-id texts per family
constexpr int kEventIdSize = 64;     // an event-id text: 63 characters and the NUL
constexpr int kEventFieldSize = 65;  // a field of an event line: 64 characters and the NUL
constexpr int kEventTitleSize = 101;

struct RespEventImportFormat {
  char title[kEventTitleSize];
  int32_t familySw[kEventFamilies];  // RespSw, ArousalSw, PLMSw
  int32_t delimitChar;               // 0 comma, 1 space, 2 tab
  int32_t dataStartLine;
  int32_t subjectInfo;               // read and written back only
  int32_t lineBias[kEventFamilies];  // column of the event-kind text, 0-based
  int32_t startBias[kEventFamilies];
  int32_t durBias[kEventFamilies];
  char id[kEventFamilies][kEventIds][kEventIdSize];
};

// One event read: family 1 respiratory, 2 arousal, 3 PLM; start and duration in tenths of a
// second after the recording start. The layout is that of the plug-in's event list.
#pragma pack(push, 1)
struct RespImportEvent {
  uint16_t family;
  uint16_t code;
  int32_t start;
  int32_t duration;
};
#pragma pack(pop)
static_assert(sizeof(RespImportEvent) == 12, "an imported event is 12 bytes");

// The key of event-id text k of family f ("NA", "ArN", "PLMB", ...), its dialog label and
// the code it produces (0: read and counted, never applied).
const char* EventIdKey(int family, int k);
const char* EventIdLabel(int family, int k);
uint16_t EventIdCode(int family, int k);

void DefaultEventFormat(RespEventImportFormat& f);
// Format index 0-15 from section EVENTTYPE<index + 1>; a missing key takes its default.
// False (and the defaults) for an index outside 0-15.
bool ReadEventFormat(RespEventImportFormat& f, int index, const char* inf);
// All keys in their order, in one save of the file.
bool WriteEventFormat(const RespEventImportFormat& f, int index, const char* inf);
// The title of format index 0-15 into out (kEventTitleSize); its length, 0 for none.
int32_t ReadEventFormatTitle(int index, const char* inf, char* out);
// The indexes of the formats with a title, in order: the format list of the dialog.
std::vector<int> ListedEventFormats(const char* inf);

// The recording the events are for.
struct EventTarget {
  int32_t recordSeconds;  // length of the recording
  int32_t start[3];       // hour, minute, second of the recording start
};

struct EventImport {
  std::vector<RespImportEvent> events;
  int32_t capacity = 0;                  // recording seconds / 5, shared by every family
  int32_t count[kEventFamilies] = {};    // events read per family
  int32_t dropped[kEventFamilies] = {};  // events starting outside the recording, or with a
                                         // negative duration or one running past its end
  bool full = false;                     // the capacity was reached
  int32_t notTaken[kEventFamilies] = {};  // events of lines read after the capacity was reached
  int32_t NotTaken() const {
    int32_t n = 0;
    for (int32_t v : notTaken) n += v;
    return n;
  }
};

// The event-kind code of a field: the first of the family's texts (in their order) that
// occurs in it; -1 when none does (empty texts never match).
int32_t MatchEventId(const RespEventImportFormat& f, int family, const char* field);

// Where the reader's debug lines go: per event read, the text of its start field (when the
// line has one) and "Event<n>=<family> <code> <start> <duration>" (when it has a duration
// field), n counting the events read before it.
struct EventDebug {
  void* context;
  void (*line)(void* context, const char* text);
};

// Reads every family whose switch is on from the file's bytes, each from the line after the
// format's header lines (counted in the file's first 8,192 bytes, as the dialog shows them).
// A line ends at a line feed, a carriage return ends its text, 2,000 characters without a
// line feed end it too; the last line counts without a line feed. The events taken stop at
// the capacity for every family; the lines after it are still read, to count the events that
// were not taken (notTaken), so that the import can say so.
EventImport ParseEvents(const char* bytes, size_t size, const RespEventImportFormat& f, const EventTarget& t,
                        const EventDebug* debug = nullptr);

// The status line's words for an import that reached its capacity: how many lines were not
// taken and why, in the interface's language (language 1 Japanese). Empty when all were taken.
std::string NotTakenStatus(const EventImport& im, int language);

// What applying one family does with each event: index n of the family's list; false when
// the list cannot hold it (applying stops there).
struct EventSink {
  void* context;
  bool (*put)(void* context, int32_t n, int32_t code, int32_t start, int32_t duration);
};

// The events of family 0-2 with a code and a duration above 0, in list order, as points at
// 1000 / divTime points per second, into indexes 0, 1, ... until the sink refuses one: the
// number put. 0 for a divTime that is not positive.
int32_t ApplyFamily(const EventImport& im, int family, int32_t divTime, const EventSink& sink);

}  // namespace airscan_plug
