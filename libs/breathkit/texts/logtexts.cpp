// The event log texts. Each is built whole first and then copied into a new movable block of
// its own size, so that no row, however long its figures print, can run past the block.
#include "logtexts.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "libs/breathkit/events/lists.h"
#include "platform/celltext.h"
#include "platform/movable.h"
#include "libs/breathkit/figures/reportwork.h"
#include "summarytext.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit {
namespace {

// ---- the texts of the codes ----

// Respiration codes without their position: the text and the number the log gives them.
struct CodeName {
  // The low 12 bits of an event's code only. NameOf masks the rest off before it compares, so an
  // entry with higher bits set would never match.
  int32_t code;
  const char* text;
  // Not the order of the codes: in the respiration table the apneas (512-515) take 1-4 and the
  // hypopneas (256-259) take 5-8.
  int32_t number;
};
constexpr CodeName kRespCodes[] = {{256, "Hypopnea(-)", 5}, {257, "Hypopnea(O)", 6}, {258, "Hypopnea(C)", 7},
                                   {259, "Hypopnea(M)", 8}, {512, "Apnea(-)", 1},    {513, "Apnea(O)", 2},
                                   {514, "Apnea(C)", 3},    {515, "Apnea(M)", 4},    {768, "C-Stokes", 9}};
// The trailing blanks are part of the cell: they bring each text to 17 characters and go into the
// log as they stand.
constexpr CodeName kPlmCodes[] = {
    {256, "PLM-Left         ", 1},  {257, "PLM-Left -arousal", 2},  {258, "PLM-Left -awaking", 3},
    {259, "PLM-Left -resp   ", 4},  {512, "PLM-Right        ", 5},  {513, "PLM-Right-arousal", 6},
    {514, "PLM-Right-awaking", 7},  {515, "PLM-Right-resp   ", 8},  {768, "PLM-Both         ", 9},
    {769, "PLM-Both -arousal", 10}, {770, "PLM-Both -awaking", 11}, {771, "PLM-Both -resp   ", 12}};
constexpr CodeName kPesCodes[] = {
    {256, "Pes(-)     ", 1}, {257, "Pes-arousal", 2}, {258, "Pes-prenadir", 3}, {259, "Pes-postnadir", 4}};

// The first entry whose code equals the low 12 bits. 4609 is 0x1201, so 0x201 = 513 is looked up
// and gives "Apnea(O)" with number 2.
template <size_t N>
CodeName NameOf(const CodeName (&table)[N], int32_t code) {
  for (const CodeName& c : table)
    if (c.code == (code & 0x0FFF)) return c;
  // An unlisted code still gets its row, as number 0 and "---". The code goes back unmasked here;
  // the callers read only number and text.
  return {code, "---", 0};
}

const char* PositionText(int32_t code) {
  static const char* const kPositions[5] = {"---", "Supine", "Right", "Prone", "Left"};
  // The mask keeps p within 0-15 even for a negative code, so the upper bound is the only check
  // needed. 4609 gives 1, Supine.
  const int32_t p = (code >> RESPPOS_SHIFT) & 0xF;
  return p < 5 ? kPositions[p] : "---";
}

// Expects a value that is not negative, since only the upper end is checked; ArousalLog passes the
// low four bits, 0-15.
const char* ArousalText(int32_t association) {
  static const char* const kAssociations[5] = {"---", "Independ", "Resp", "PLM", "CSR"};
  return association < 5 ? kAssociations[association] : "---";
}

// Stage 0 prints one blank, a stage outside the table two, so the two cases stay distinct in the
// output.
const char* StageText(int32_t stage) {
  static const char* const kStages[10] = {" ", "W", "R", "1", "2", "3", "4", "M", "1R", "AD"};
  return stage >= 0 && stage < 10 ? kStages[stage] : "  ";
}
// The Pes log has its own spellings: "MT" where the Stage column of the other logs has "M", and
// "-" both for stage 0 and for an unknown one.
const char* PesStageText(int32_t stage) {
  static const char* const kStages[10] = {"-", "W", "R", "1", "2", "3", "4", "MT", "1R", "AD"};
  return stage >= 0 && stage < 10 ? kStages[stage] : "-";
}

// Matches the whole value, without the masking NameOf does: a code with position bits set, or an
// unlisted one such as 260, gives two blanks.
const char* RespEventText(int32_t code) {
  switch (code) {
    case 256: return "XH";
    case 257: return "OH";
    case 258: return "CH";
    case 259: return "MH";
    case 512: return "XA";
    case 513: return "OA";
    case 514: return "CA";
    case 515: return "MA";
    default: return "  ";
  }
}

// ---- rows ----

// A row's last cell is Put and End.
class Log : public plat::CellText<Log> {
 public:
  Log(HRESPINFO h, char sep) : CellText(sep), h_(h) {}
  // The header row: the names, one separator between them.
  void Header(std::initializer_list<const char*> names, bool stage, const char* after) {
    bool first = true;
    for (const char* n : names) {
      if (!first) Sep();
      first = false;
      Put(n);
      // Compared by content, not by pointer. "Stage" brings its own separator in front, and the
      // next name adds its own as usual. With stage false, after is not looked at.
      if (stage && std::strcmp(n, after) == 0) Sep().Put("Stage");
    }
    End();
  }
  // The integer cells are most of a long log's work: written without the formatter, as "%i",
  // "%3i" and "%02u" print them.
  static std::string Number(int64_t v, int width = 0, char pad = ' ') {
    // The longest int64_t takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code needs no check.
    char b[24];
    const auto done = std::to_chars(b, b + sizeof b, v);
    std::string s(b, done.ptr);
    // Pads but never cuts: 12 at width 3 becomes " 12", 1234 stays whole. The padding goes before
    // a minus sign, so zero padding suits only values that are not negative.
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), pad);
    return s;
  }
  // Tenths as "%{width}.1f" prints tenths x 0.1: the product lies far nearer to its decimal
  // than to a tie, so the digits are the integer's.
  static std::string Tenths(uint32_t tenths, int width) {
    // 871 gives "87", the point and "1". The width counts all of these, and as the shortest result
    // "0.0" has three characters, widths 2 and 3 add no blanks.
    std::string s = Number(tenths / 10) + "." + char('0' + tenths % 10);
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
    return s;
  }
  static std::string Real(const char* format, double v) { return fmt::Format(format, {v}); }
  // Clock or elapsed time of a point, and its elapsed second.
  int32_t Time(int32_t point) {
    // Writes straight to the text with no separator after it, so the caller adds Sep itself. The
    // returned second counts from the recording start even when clock time is printed: 22:30:20 in
    // a night begun at 22:30:00 returns 20, which is what the stage lookup needs.
    uint16_t hms[3] = {0, 0, 0};
    const int32_t second = BRKITGetTimeToPoint(h_, point, hms);
    out_ += Number(hms[0], 2, '0') + ":" + Number(hms[1], 2, '0') + ":" + Number(hms[2], 2, '0');
    return second;
  }
  // Seconds and tenths, "%3i.%i".
  std::string Duration(int32_t points) {
    uint16_t d[4] = {0, 0, 0, 0};
    BRKITGetDurationTimeToPoint(h_, points, d);
    // The seconds are not folded into minutes: 1000 points of 200 ms print as "200.0". The tenth
    // is cut from the fraction, not rounded; 51 such points give " 10.2".
    return Number(d[2], 3) + "." + char('0' + d[3] / 100 % 10);
  }
  // Room on top of what is already written. It only spares reallocations; a longer text still
  // grows.
  void Reserve(size_t bytes) { out_.reserve(out_.size() + bytes); }

 private:
  HRESPINFO h_;
};

// The stage of each second from 0, from the hypnogram's scored epochs; none without any.
struct LogStages {
  LogStages(const RESPINFO& r, const HypnogramPort* hyp) {
    if (hyp) stages.emplace(*hyp, r.epochTime);
  }
  // Decides the header's Stage column and the cell in each row alike. Both must ask the same
  // question, or the columns would shift against their names.
  bool present() const { return stages && bool(*stages); }
  int32_t At(int64_t second) const { return present() ? stages->At(second) : 0; }
  std::optional<SecondStages> stages;
};

// The title and header go out before the list is opened, so an empty or unavailable list still
// yields a valid table of two lines.
void RespLog(const RESPINFO& r, Log& log, const LogStages& stages) {
  log.Put("Respiration Event Table").End();
  log.Header({"No", "Time", "Type(code)", "Type", "Duration(sec)", "Position", "Min-SaO2", "Max-SaO2",
              "C-Stokes Interval"},
             stages.present(), "Time");
  EventList list(r.lists[RESPLIST_RESP]);
  if (!list) return;
  log.Reserve(size_t(list.count()) * 64);
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    // Used for the name and the range checks below; PositionText needs the full e.code, as the
    // position sits above these bits.
    const int32_t code = e.code & 0x0FFF;
    const CodeName name = NameOf(kRespCodes, code);
    log.Cell(log.Number(i + 1));
    const int32_t second = log.Time(e.start);
    log.Sep();
    if (stages.present()) log.Cell(StageText(stages.At(second)));
    log.Cell(log.Number(name.number)).Cell(name.text).Cell(log.Duration(e.duration)).Cell(PositionText(e.code));
    if ((code >= 256 && code <= 259) || (code >= 512 && code <= 515)) {
      // For apneas and hypopneas extra packs two saturations in tenths, lowest in the low half,
      // highest in the high half: 900 * 65536 + 800 prints 80.0 and 90.0. The unsigned cast keeps
      // the shift from dragging a sign bit in.
      const uint32_t low = uint32_t(e.extra) & 0xFFFF, high = uint32_t(e.extra) >> 16;
      // Both or neither: if one is 0, both cells are left out and the row ends after the position
      // and its separator.
      if (low != 0 && high != 0) log.Cell(Log::Tenths(low, 3)).Cell(Log::Tenths(high, 3));
    } else if (code >= 768 && code <= 771) {
      // Two empty cells stand in for the SaO2 columns, so that the interval falls under its own
      // heading. Here extra is a length in points. The range is wider than the name table: 769 is
      // named "---" yet still shows its interval.
      log.Sep().Sep();
      if (e.extra >= 1) log.Cell(log.Duration(e.extra));
    }
    log.End();
  }
}

void ArousalLog(const RESPINFO& r, Log& log) {
  log.Put("Arousal Event Table").End();
  log.Header({"No", "Time", "Type(code)", "Type", "Duration(sec)"}, false, "");
  EventList list(r.lists[RESPLIST_AROUSAL]);
  if (!list) return;
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    log.Cell(log.Number(i + 1));
    log.Time(e.start);
    // The low four bits serve as both number and text index: 257 gives 1 and "Independ", 271 gives
    // 15 and "---".
    log.Sep().Cell(log.Number(e.code & 15)).Cell(ArousalText(e.code & 15)).Put(log.Duration(e.duration)).End();
  }
}

void PlmLog(const RESPINFO& r, Log& log, const LogStages& stages) {
  log.Put("PLM Event Table").End();
  log.Header({"No", "Time", "Type(code)", "Type", "Duration(sec)", "Group", "Interval(sec)"}, stages.present(), "Time");
  EventList list(r.lists[RESPLIST_PLMS]);
  if (!list) return;
  log.Reserve(size_t(list.count()) * 56);
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    const CodeName name = NameOf(kPlmCodes, e.code);
    log.Cell(log.Number(i + 1));
    const int32_t second = log.Time(e.start);
    log.Sep();
    if (stages.present()) log.Cell(StageText(stages.At(second)));
    // The low half is the group number, the high half the interval in tenths of a second: 7 *
    // 65536 + 1 prints group 1 and 0.7.
    const uint32_t group = uint32_t(e.extra) & 0xFFFF, interval = uint32_t(e.extra) >> 16;
    log.Cell(log.Number(name.number)).Cell(name.text).Cell(log.Duration(e.duration)).Cell(log.Number(group));
    // Outside a group the interval is a bare "0", whatever the high half holds; a zero interval
    // within a group prints "0.0".
    log.Put(group == 0 ? std::string("0") : Log::Tenths(interval, 2)).End();
  }
}

void PesLog(const RESPINFO& r, Log& log) {
  log.Put("Pes Event Table").End();
  log.Header({"No", "Time", "Type(code)", "Type", "Stage", "Resp Event", "Duration(sec)", "Count", "Nadir Point",
              "Nadir Amp", "Nadir P-P", "Ratio(cm/sec)", "Cycle(sec)", "Base Level(cm)", "Area(total)", "Area(base-)",
              "Area(base+)"},
             false, "");
  // With Pes switched off the log ends after its two header rows, even if the record still holds a
  // Pes list.
  if (!r.pesEnable) return;
  PesList list(r.lists[RESPLIST_PES]);
  if (!list) return;
  for (int32_t i = 0; i < list.count(); ++i) {
    const PesIndexRecord& e = list.records()[i];
    const CodeName name = NameOf(kPesCodes, e.code);
    const int32_t* a = e.a;
    const float* b = e.b;
    // Two independent conditions for the figures: a[0] governs the count and the measures of the
    // cycles, a[1] the three nadir cells. Either group can be dashes while the other shows values.
    const bool counted = a[0] != 0, nadir = a[1] != 0;
    log.Cell(log.Number(i + 1));
    log.Time(e.start);
    log.Sep().Cell(log.Number(name.number)).Cell(name.text);
    // The stage comes from the event itself, upper half of a[3], with the respiration code in the
    // lower half. That is why this log takes no hypnogram and its Stage column is fixed.
    log.Cell(PesStageText(int32_t(uint32_t(a[3]) >> 16))).Cell(RespEventText(int32_t(uint32_t(a[3]) & 0xFFFF)));
    log.Cell(log.Duration(e.duration));
    // A hidden value becomes "---" instead of being dropped, so every row keeps all 17 columns.
    // The text is formatted before the choice is made.
    auto cell = [&](bool shown, const std::string& text) { log.Cell(shown ? text : std::string("---")); };
    cell(counted, log.Number(a[0]));
    cell(nadir, log.Number(a[1]));
    // The nadir is given relative to the base level b[7]: -12.5 with a base of 2.5 prints -15.00.
    cell(nadir, log.Real("%2.2f", double(b[0] - b[7])));
    cell(nadir, log.Real("%2.2f", double(b[1])));
    cell(counted, log.Real("%2.3f", double(b[2])));
    cell(counted, log.Real("%2.2f", double(b[3]) * 0.001));
    cell(counted, log.Real("%3.2f", double(b[7])));
    const float area = b[4] + b[5];
    // A total of exactly 0 shows dashes although its parts are still printed: 2 and -2 give "---",
    // 2.00, -2.00.
    cell(counted && area != 0.0f, log.Real("%4.2f", double(area)));
    cell(counted, log.Real("%4.2f", double(b[4])));
    log.Put(counted ? log.Real("%4.2f", double(b[5])) : std::string("---")).End();
  }
}

}  // namespace

bool EventLogText(HRESPINFO h, LogFamily family, const HypnogramPort* hyp, int32_t separator, std::string* out) {
  const RESPINFO* r = Lock(h);
  if (!r || !out) return false;
  Log log(h, SeparatorOf(separator));
  // Only the respiration and PLM logs build stages; the temporary lives until the call that uses
  // it has returned.
  switch (family) {
    case LogFamily::kResp: RespLog(*r, log, LogStages(*r, hyp)); break;
    case LogFamily::kArousal: ArousalLog(*r, log); break;
    case LogFamily::kPlms: PlmLog(*r, log, LogStages(*r, hyp)); break;
    case LogFamily::kPes: PesLog(*r, log); break;
  }
  *out = std::move(log.text());
  return true;
}

namespace {

// The log in a new movable block of its own size and NUL, for the caller or the clipboard.
HRESPBLOCK NewLogBlock(HRESPINFO h, LogFamily family, int32_t separator) {
  // Locked here as well as in EventLogText, because the record's own hypnogram has to be read
  // first. Without one a null port is passed and the Stage column is absent.
  const RESPINFO* r = Lock(h);
  if (!r) return nullptr;
  const SleepchartPort port(r->report.hypnogram);
  std::string text;
  if (!EventLogText(h, family, r->report.hypnogram ? &port : nullptr, separator, &text)) return nullptr;
  HRESPBLOCK block = plat::MovableAlloc(text.size() + 1);
  plat::MovableLockGuard<char> bytes(block);
  if (!bytes) {
    // A block that could not be locked is released here, so the caller gets either a filled block
    // or null.
    plat::MovableFree(block);
    return nullptr;
  }
  std::memcpy(bytes.get(), text.data(), text.size());
  bytes.get()[text.size()] = '\0';
  // The guard unlocks on the way out, so the block arrives with no lock held. From then on it is
  // the caller's to free.
  return block;
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

// Separator 0 is a comma, 1 a blank and 2 a tab; 9, for one, gives the comma too. Null is returned
// for a record that is not live.
HRESPBLOCK WINAPI BRKITCreateRespLogText(HRESPINFO info, int32_t separator) {
  return NewLogBlock(info, LogFamily::kResp, separator);
}
HRESPBLOCK WINAPI BRKITCreateArousalLogText(HRESPINFO info, int32_t separator) {
  return NewLogBlock(info, LogFamily::kArousal, separator);
}
HRESPBLOCK WINAPI BRKITCreatePLMsLogText(HRESPINFO info, int32_t separator) {
  return NewLogBlock(info, LogFamily::kPlms, separator);
}
HRESPBLOCK WINAPI BRKITCreatePesLogText(HRESPINFO info, int32_t separator) {
  return NewLogBlock(info, LogFamily::kPes, separator);
}

}  // extern "C"
