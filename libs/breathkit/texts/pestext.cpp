// The tables of the Pes report: an overview of one sleep class (Pes events with and without
// subtype against three groups of respiratory events) and a detail table of one Pes kind and
// one sleep class (seven respiratory columns: count, index and the means of the measures).
// Unlike the other report tables, no line carries a separator after its last cell, layout
// value cells carry ">" only, and the table closes with an empty line.
#include <string>

#include "libs/breathkit/figures/pesreport.h"
#include "platform/movable.h"
#include "summarytext.h"

namespace breathkit {
namespace {

// The table of a selector: overview (0-2) or detail (10-12, 20-22, 30-32, 40-42).
struct Selection {
  bool detail;
  int sleepClass;  // 0 whole period, 1 NREM, 2 REM
  int kind;        // Pes kind of the first section of a detail table
  Label title;
};

bool Select(int32_t selector, Selection* s) {
  const int group = selector / 10, sleepClass = selector % 10;
  if (selector < 0 || group > 4 || sleepClass > 2) return false;
  static constexpr int kKinds[5] = {0, 0, 2, 3, 4};
  static constexpr Label kTitles[5] = {Label::PesTitle, Label::PesTitle, Label::PesArousalTitle,
                                       Label::PesPreNadirTitle, Label::PesPostNadirTitle};
  *s = Selection{group > 0, sleepClass, kKinds[group], kTitles[group]};
  return true;
}

constexpr const char* kClassNames[3] = {" (Total)", " (NREM)", " (REM)"};
constexpr const char* kNotShown = "  ";

class PesTable {
 public:
  PesTable(const RESPINFO& r, int32_t language, bool layout, char sep, const Selection& s)
      : r_(r), f_(r.pes), language_(language), layout_(layout), sel_(s), t_(language, layout, sep) {}

  int32_t Write(char* bytes, size_t size) {
    const int32_t seconds = sel_.sleepClass == 1 ? r_.reportTimeBases[2]
                            : sel_.sleepClass == 2 ? r_.reportTimeBases[3]
                            : PerTst() ? r_.reportTimeBases[0] : r_.reportTimeBases[1];
    t_.Put(Text(sel_.title)).Put(kClassNames[sel_.sleepClass]).Sep(2);
    t_.Put(fmt::Format("%4.2fmin", {float(seconds) * (1.0f / 60.0f)})).End();
    if (sel_.detail) Detail();
    else Overview();
    t_.End();
    return t_.Deliver(bytes, size);
  }

 private:
  const char* Text(Label id) const { return LabelText(language_, id); }
  bool PerTst() const { return r_.reportIndexMode == 0; }
  std::string IndexLabel() const { return PerTst() ? "Index(%TST)" : "Index(%SPT)"; }
  // The counts and per-hour figures of the table's sleep class.
  const int32_t* Counts() const {
    return sel_.sleepClass == 1 ? f_.nrem.count : sel_.sleepClass == 2 ? f_.rem.count : f_.count;
  }
  const float* PerHour() const {
    return sel_.sleepClass == 1 ? f_.nrem.perHour : sel_.sleepClass == 2 ? f_.rem.perHour
           : PerTst() ? f_.perTstHour : f_.perSptHour;
  }
  const float (*Means() const)[RESPPES_VALUES] {
    return sel_.sleepClass == 1 ? f_.nrem.means : sel_.sleepClass == 2 ? f_.rem.means : f_.means;
  }
  // A value cell after a separator.
  void Value(const char* plain, fmt::Arg v) {
    t_.Sep();
    const std::string text = fmt::Format(plain, {v});
    t_.Put(layout_ ? ">" + text : text);
  }
  void Line(const char* first, const std::string& second) { t_.Put(first).Sep().Put(second); }

  void Overview() {
    t_.Put(kNotShown).Sep().Put(kNotShown).Sep().Put("OAH+MAH(+)").Sep().Put("CAH(+)").Sep().Put("AH(-)").End();
    for (int kind : {0, 1}) {
      const int k = kind * 8;
      const int32_t* n = Counts();
      const float* h = PerHour();
      Line(kind == 0 ? "Pes(+)" : "Pes(-)", Text(Label::Count));
      Value("%i", n[k + 2] + n[k + 4] + n[k + 5] + n[k + 7]);
      Value("%i", n[k + 3] + n[k + 6]);
      Value("%i", n[k + 1]);
      t_.End();
      Line(kNotShown, IndexLabel());
      Value("%4.2f", h[k + 2] + h[k + 4] + h[k + 5] + h[k + 7]);
      Value("%4.2f", h[k + 3] + h[k + 6]);
      Value("%4.2f", h[k + 1]);
      t_.End();
    }
  }

  // One detail cell of a measure (0 count, 1 index, 2-11 the means) for a kind and column.
  void PesReportCell(int measure, int kind, int column) {
    const int at = kind * 8 + column;
    if (measure == 0) return Value("%i", Counts()[at]);
    if (measure == 1) return Value("%4.2f", PerHour()[at]);
    const float (*m)[RESPPES_VALUES] = Means();
    struct Rule {
      const char* format;
      bool scaled, nonZero;  // x 0.001; shown when not 0 (else when above 0)
    };
    static constexpr Rule kRules[12] = {{}, {}, {"%4.1f", true, false}, {"%4.2f", false, false},
                                        {"%4.2f", false, true}, {"%4.2f", false, false}, {"%2.4f", false, true},
                                        {"%3.3f", false, true}, {"%5.1f", true, false}, {"%6.1f", false, false},
                                        {"%6.1f", false, false}, {"%6.1f", false, false}};
    float v = measure == 9 ? m[7][at] + m[8][at] : measure >= 10 ? m[measure - 3][at] : m[measure - 2][at];
    const Rule& rule = kRules[measure];
    if (rule.scaled) v *= 0.001f;
    if (rule.nonZero ? v != 0.0f : v > 0.0f) return Value(rule.format, v);
    t_.Sep().Put(kNotShown);
  }
  void DetailLine(const char* first, const std::string& second, int measure, int kind) {
    static constexpr int kColumns[7] = {2, 5, 4, 7, 3, 6, 1};
    Line(first, second);
    for (int c : kColumns) PesReportCell(measure, kind, c);
    t_.End();
  }
  void Detail() {
    t_.Put(kNotShown).Sep().Put(kNotShown);
    for (const char* h : {"OA(+)", "OH(+)", "MA(+)", "MH(+)", "CA(+)", "CH(+)", "AH(-)"}) t_.Sep().Put(h);
    t_.End();
    const int k = sel_.kind;
    DetailLine("Pes(+)", Text(Label::Count), 0, k);
    DetailLine(kNotShown, IndexLabel(), 1, k);
    static constexpr Label kMeasures[7] = {Label::PesDuration, Label::PesCount,      Label::PesNadirAmp,
                                           Label::PesNadirPP,   Label::PesRatio,      Label::PesRatioIndex,
                                           Label::PesCycle};
    for (int m = 0; m < 7; ++m) DetailLine(kNotShown, Text(kMeasures[m]), 2 + m, k);
    Area(k);
    DetailLine("Pes(-)", Text(Label::Count), 0, 1);
    DetailLine(kNotShown, IndexLabel(), 1, 1);
    DetailLine(kNotShown, Text(Label::PesDuration), 2, 1);
    Area(1);
  }
  // The area line the record's area mode chooses, none for a mode beyond 2.
  void Area(int kind) {
    const int32_t mode = r_.pesAreaMode;
    if (mode < 0 || mode > 2) return;
    static constexpr Label kAreas[3] = {Label::PesAreaBoth, Label::PesAreaBelow, Label::PesAreaAbove};
    DetailLine(kNotShown, Text(kAreas[mode]), 9 + mode, kind);
  }

  const RESPINFO& r_;
  const PesReportFigures& f_;
  int32_t language_;
  bool layout_;
  Selection sel_;
  SummaryTable t_;
};

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateRespPesText(HRESPINFO info, int32_t option, int32_t language, HRESPBLOCK text,
                                      int32_t separator, int32_t selector) {
  const RESPINFO* r = Lock(info);
  if (!r) return 0;
  const int32_t lang = uint16_t(language);
  if (lang > 1) return 0;
  plat::MovableLockGuard<char> bytes(text);
  const size_t size = plat::MovableSize(text);
  if (!bytes || size == 0) return 0;
  Selection s;
  if (!Select(uint16_t(selector), &s)) {
    bytes.get()[0] = '\0';
    return 0;
  }
  PesTable table(*r, lang, uint16_t(option) != 0, SeparatorOf(separator), s);
  return table.Write(bytes.get(), size);
}

}  // extern "C"
