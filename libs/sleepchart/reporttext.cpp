// The sleep report as text: the three layouts of the summary and stage table (the first with
// the REM period table), the topic table, and single values for the respiratory report's
// pages. English and Japanese texts come from one table per language; Japanese texts are code
// page 932 (the sources compile to it).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/celltext.h"
#include "record.h"
#include "shell.h"

namespace sleepchart {
namespace {

// A label in its three forms, by ReportTimeMode 0 (h:mm:ss), 1 (minutes), 2 (seconds).
struct Timed {
  const char* mode[3];
};

// kEnglish and kJapanese fill this struct by position, so a field added or moved here needs the
// same change in both tables. The type of a field decides which Label overload serves it: plain
// strings ignore the time mode, Timed ones follow it. The digits of tib, spt and tst match the
// layout numbers in kLayouts.
struct Texts {
  const char *title, *start, *end;
  Timed trp, tib1, tib2, tib3, spt1, spt2, spt3, tst1, tst2, tst3;
  const char *eff1, *eff2, *eff3, *awakenings;
  Timed waso, latency, bedOut, remLatency;
  const char *stageTitle, *stageColumn;
  Timed latencyColumn;
  const char *remTitle, *remCount;
  Timed remDuration, remCycle, remInterval;
  const char *topicTitle, *topicColumn;
  // Under the stage table: which span its columns count (no separator character in it).
  const char* stageSpans;
};

const Texts kEnglish = {
    "Sleep Summary",
    "Start time (in bed)",
    "End time (out bed)",
    {"Total recording period", "Total recording period (min)", "Total recording period (sec)"},
    {"Time in bed (TIB)", "Time in bed (min)", "Time in bed (sec)"},
    {"Time in bed", "Time in bed (min)", "Time in bed (sec)"},
    {"Time in bed", "Time in bed (min)", "Time in bed (sec)"},
    {"Sleep period time (SPT)", "Sleep period time (min)", "Sleep period time (sec)"},
    {"Sleep period time", "Sleep period time (min)", "Sleep period time (sec)"},
    {"Sleep period time", "Sleep period time (min)", "Sleep period time (sec)"},
    {"Total sleep time (TST)", "Total sleep time (min)", "Total sleep time (sec)"},
    {"Total sleep time", "Total sleep time (min)", "Total sleep time (sec)"},
    {"Total sleep time", "Total sleep time (min)", "Total sleep time (sec)"},
    "Sleep efficiency (% TST/TIB)",
    "Sleep efficiency (% TST/SPT)",
    "Sleep efficiency (% TST-S1)",
    "Number of awakening",
    {"Wake time after sleep onset", "Wake time after sleep onset(min)", "Wake time after sleep onset(sec)"},
    {"Sleep latency", "Sleep latency (min)", "Sleep latency (sec)"},
    {"Bed Out Time", "Bed Out Time (min)", "Bed Out Time (sec)"},
    {"REM latency", "REM latency (min)", "REM latency (sec)"},
    "Score % Table",
    "Stage",
    {"Latency", "Latency(min)", "Latency(sec)"},
    "REM table",
    "Count",
    {"Duration", "Dur(min)", "Dur(sec)"},
    {"Cycle", "Cycle(min)", "Cycle(sec)"},
    {"Interval", "Interval(min)", "Interval(sec)"},
    "Topics % table",
    "Topics",
    "(Time and %TST/%SPT: within the sleep period; %TIB: within the time in bed)",
};

const Texts kJapanese = {
    "睡眠サマリ",
    "開始時刻(in bed)",
    "終了時刻(out bed)",
    {"全記録時間", "全記録時間(min)", "全記録時間(sec)"},
    {"全就床時間(TIB)", "全就床時間(min)", "全就床時間(sec)"},
    {"全就床時間", "全就床時間(min)", "全就床時間(sec)"},
    {"全就床時間TIB", "全就床時間TIB(min)", "全就床時間TIB(sec)"},
    {"睡眠期間(SPT)", "睡眠期間(min)", "睡眠期間(sec)"},
    {"睡眠期間", "睡眠期間(min)", "睡眠期間(sec)"},
    {"睡眠期間SPT", "睡眠期間SPT(min)", "睡眠期間SPT(sec)"},
    {"全睡眠時間(TST)", "全睡眠時間(min)", "全睡眠時間(sec)"},
    {"全睡眠時間", "全睡眠時間(min)", "全睡眠時間(sec)"},
    {"全睡眠時間TST", "全睡眠時間TST(min)", "全睡眠時間TST(sec)"},
    "睡眠効率(% TST/TIB)",
    "睡眠効率(% TST/SPT)",
    "睡眠効率(% TST-S1)",
    "中途覚醒回数",
    {"中途覚醒", "中途覚醒(min)", "中途覚醒(sec)"},
    {"入眠潜時", "入眠潜時(min)", "入眠潜時(sec)"},
    {"離床潜時", "離床潜時(min)", "離床潜時(sec)"},
    {"REM潜時", "REM潜時(min)", "REM潜時(sec)"},
    "段階出現率テーブル",
    "ｽﾃｰｼﾞ",
    {"潜時", "潜時(min)", "潜時(sec)"},
    "REM情報テーブル",
    "番号",
    {"持続期間", "持続期間(min)", "持続期間(sec)"},
    {"周期", "周期(min)", "周期(sec)"},
    {"間隔", "間隔(min)", "間隔(sec)"},
    "トピックス出現率テーブル",
    "ﾄﾋﾟｯｸｽ",
    "(時間と%TST/%SPT: 睡眠期間内; %TIB: 就床時間内)",
};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buf[80];
  va_list args;
  va_start(args, format);
  // Longer results are cut to 79 characters and still end in a NUL, as vsnprintf guarantees.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// The values and formats one report text is written from.
class Report {
 public:
  // Keeps references to the record and its report, so the record must outlive this object. A
  // language other than 0 or 1 leaves texts_ null, and the labels come out empty while the values
  // are still written.
  Report(HypInfo& r, int32_t language, int32_t separator)
      : r_(r), p_(r.report), texts_(language == 0 ? &kEnglish : language == 1 ? &kJapanese : nullptr),
        mode_(r.reportTimeMode), et_(EpochSeconds(r)) {
    // Only the low 16 bits of the separator count: 65538 becomes 2 and selects the tab. Values
    // other than 1 and 2, such as 0, give a comma.
    const int16_t s = int16_t(separator);
    sep_ = s == 1 ? ' ' : s == 2 ? '\t' : ',';
  }

  const HypReport& values() const { return p_; }
  int64_t et() const { return et_; }

  // Labels: empty for a language without texts or a time mode without its form.
  const char* Label(const char* Texts::*field) const { return texts_ ? texts_->*field : ""; }
  const char* Label(Timed Texts::*field) const {
    return texts_ && mode_ >= 0 && mode_ <= 2 ? (texts_->*field).mode[mode_] : "";
  }
  const char* TimeColumn() const { return mode_ == 0 || mode_ == 1 ? "Time(min)" : mode_ == 2 ? "Time(sec)" : ""; }

  std::string Clock(int64_t epoch) const {
    // startTime[3] to [5] are hour, minute and second. A start of 22:30:00 and epoch 200 at 30 s
    // give 81000 + 6000 = 87000 s, so 24 hours wrap to 0 and the result is 00:10:00.
    const int64_t t = epoch * et_ + int64_t(r_.startTime[3]) * 3600 + int64_t(r_.startTime[4]) * 60 + r_.startTime[5];
    return Printf("%02i:%02i:%02i", int((t / 3600) % 24), int((t % 3600) / 60), int(t % 60));
  }
  std::string ParenClock(int64_t epoch) const { return "( " + Clock(epoch) + " )"; }
  // Durations of s seconds; the hours of the long form do not wrap; parts keep their signs.
  std::string Long(int64_t s) const {
    // 26 hours print as 26:00:00. A negative time shows its sign in the parts that are not zero:
    // -600 s becomes 0:-10:00.
    if (mode_ == 0) return Printf("%2i:%02i:%02i", int(s / 3600), int((s % 3600) / 60), int(s % 60));
    return Minutes(s);
  }
  std::string Short(int64_t s) const {
    if (mode_ == 0) return Printf("%3i:%02i", int(s / 60), int(s % 60));
    return Minutes(s);
  }
  // The base is not checked here, so a caller must keep it from being 0; 90 of 120 gives 75.0.
  static std::string Percent(int64_t value, int64_t base) { return Printf("%3.1f", double(value) * 100.0 / double(base)); }
  // An efficiency: "  0" when its base is below 1.
  static std::string Efficiency(int64_t value, int64_t base) { return base < 1 ? "  0" : Percent(value, base); }

  // The first stage labelled "W", stage 1 when none is.
  int WakeStage() const {
    const int w = StageWithScoreLabel(r_, "W");
    return w ? w : 1;
  }
  int32_t RecordingPeriod() const {
    // The result is in seconds, unlike the report's TIB, SPT and TST, which are in epochs.
    // recordEpochs wins when it is positive; otherwise loadedEpochs is used.
    return int32_t((r_.recordEpochs > 0 ? int64_t(r_.recordEpochs) : int64_t(r_.loadedEpochs)) * et_);
  }
  const HYPSTAGEDEF& Stage(int k) const { return r_.stages[k - 1]; }
  int MaxStage() const { return std::clamp<int>(r_.maxStage, 0, kStages); }
  int Topics() const { return std::clamp<int>(r_.topicEnable, 0, kTopics); }
  const char* TopicLabel(int v) const { return r_.topicLabel[v]; }
  char sep() const { return sep_; }

 private:
  std::string Minutes(int64_t s) const {
    if (mode_ == 1) {
      const float m = 1.0f / 60.0f;
      // Factor and product are single precision, so a change to double could alter the last
      // printed digit. 5430 s print as 90.50.
      return Printf("%6.2f", double(float(s) * m));
    }
    if (mode_ == 2) return Printf("%6i", int(s));
    return "";
  }

  HypInfo& r_;
  const HypReport& p_;
  const Texts* texts_;
  int mode_;
  int64_t et_;
  char sep_;
};

// Lines of cells: each cell is written as given, separators where the layout puts them.
class Lines : public plat::CellText<Lines> {
 public:
  explicit Lines(char sep) : CellText(sep) {}
  // label, separator, value.
  Lines& Pair(const char* label, const std::string& value) { return Put(label).Sep().Put(value); }
  // Moves the text out, so the object is spent after this call. The line count goes with the text
  // and ends up as the return value of the exported text functions.
  ReportText Take() { return ReportText{std::move(out_), lines_}; }
};

// number decides the arrangement in Build; the three member pointers decide only the wording of
// the TIB, SPT and TST labels.
struct Layout {
  int number;
  Timed Texts::*tib;
  Timed Texts::*spt;
  Timed Texts::*tst;
};

// The stage table: header and one row per stage in use up to MaxStage.
void StageTable(const Report& rp, Lines& t, const Layout& layout) {
  const HypReport& p = rp.values();
  t.Cell(rp.Label(&Texts::stageTitle)).Cell(rp.Label(&Texts::stageColumn)).Cell(rp.TimeColumn());
  t.Cell("%TST").Cell("%SPT").Cell("%TIB").Put(rp.Label(&Texts::latencyColumn)).End();
  const int wake = rp.WakeStage();
  for (int k = 1; k <= rp.MaxStage(); ++k) {
    const HYPSTAGEDEF& d = rp.Stage(k);
    if (d.type == 0) continue;
    t.Cell(" ").Cell(d.label).Cell(rp.Short(d.sptEpochs * rp.et()));
    // Wake is no part of total sleep, so its cell stays blank: an empty string in layout 1 and a
    // space in the others. The test of tst comes first and guards the division in Percent.
    if (p.tst <= 0) t.Cell("");
    else if (k == wake) t.Cell(layout.number == 1 ? "" : " ");
    else t.Cell(Report::Percent(d.sptEpochs, p.tst));
    // The cell is written even when there is no base to divide by, which keeps the later columns
    // in place.
    t.Cell(p.spt > 0 ? Report::Percent(d.sptEpochs, p.spt) : "");
    t.Cell(p.tib > 0 ? Report::Percent(d.scoredEpochs, p.tib) : "");
    const int32_t latency = p.latency[k - 1];
    t.Cell(p.spt > 0 && latency >= 0 ? rp.Short(latency * rp.et()) : "");
    t.End();
  }
  // The stage times and their %TST and %SPT are of the sleep period, the %TIB of the scored
  // range: the wake of a night differs between them by its latency and its bed-out time. The
  // line after the table says so (it stood empty).
  t.Put(rp.Label(&Texts::stageSpans)).End();
}

// Writes the report from top to bottom into one Lines object. Layout 3 differs from layout 2 by
// putting two label and value pairs on one line; layout 1 adds the REM table after the stage table
// and returns early.
ReportText Build(const Report& rp, const Layout& layout) {
  const HypReport& p = rp.values();
  const int64_t et = rp.et();
  const bool paired = layout.number == 3;
  Lines t(rp.sep());
  t.Put(rp.Label(&Texts::title)).End();
  if (!paired) t.End();

  // Start and end, the recording period and TIB, SPT and TST: one per line, or in pairs.
  auto pair = [&](const char* a, const std::string& va, const char* b, const std::string& vb) {
    if (paired) {
      t.Pair(a, va).Sep().Pair(b, vb).End();
    } else {
      t.Pair(a, va).End();
      t.Pair(b, vb).End();
    }
  };
  pair(rp.Label(&Texts::start), rp.Clock(p.firstEpoch), rp.Label(&Texts::end), rp.Clock(p.endEpoch));
  pair(rp.Label(&Texts::trp), rp.Long(rp.RecordingPeriod()), rp.Label(layout.tib), rp.Long(p.tib * et));
  pair(rp.Label(layout.spt), rp.Long(p.spt * et), rp.Label(layout.tst), rp.Long(p.tst * et));
  if (p.tib > 0) {
    pair(rp.Label(&Texts::eff1), Report::Efficiency(p.tst, p.tib), rp.Label(&Texts::eff2),
         Report::Efficiency(p.tst, p.spt));
    t.Pair(rp.Label(&Texts::eff3), Report::Efficiency(p.tstNoS1, p.tib)).End();
  }
  if (!paired) t.End();
  pair(rp.Label(&Texts::awakenings), Printf("%i", p.awakenings), rp.Label(&Texts::waso), rp.Short(p.waso * et));
  // Measured from the first scored epoch, not from the start of the record: first epoch 10 and
  // onset 20 at 30 s print as 5:00 in time mode 0. The cast widens the subtraction to 64 bits.
  t.Pair(rp.Label(&Texts::latency), rp.Short((int64_t(p.sleepOnset) - p.firstEpoch) * et))
      .Sep()
      .Put(rp.ParenClock(p.sleepOnset))
      .End();
  t.Pair(rp.Label(&Texts::bedOut), rp.Short((int64_t(p.endEpoch) - p.sleepOffset) * et))
      .Sep()
      .Put(rp.ParenClock(p.sleepOffset))
      .End();

  // A negative latency, as a night without REM has, is shown as dashes instead of a duration.
  const std::string remLatency = p.remLatency < 0 ? " -- " : rp.Long(p.remLatency * et);
  if (layout.number == 1) {
    t.End();
    StageTable(rp, t, layout);
    t.Pair(rp.Label(&Texts::remLatency), remLatency).End();
    t.Cell(rp.Label(&Texts::remTitle)).Cell(rp.Label(&Texts::remCount)).Cell(rp.Label(&Texts::remDuration));
    t.Cell(rp.Label(&Texts::remCycle)).Cell(rp.Label(&Texts::remInterval)).End();
    // The clamp keeps a count outside the range from reading past the REM arrays. Periods are
    // numbered from 1 in the text.
    for (int32_t n = 0; n < std::clamp(p.remCount, 0, kRemPeriods); ++n) {
      t.Cell(" ").Cell(Printf(" %2i", n + 1)).Cell(rp.Short(p.remDuration[n] * et));
      t.Cell(rp.Short(p.remCycle[n] * et)).Cell(rp.Short(p.remInterval[n] * et)).End();
    }
    return t.Take();
  }
  // Layouts 2 and 3 put the REM latency before the stage table and add the clock time of the first
  // REM. That is onset plus latency, since the latency counts from the onset.
  t.Pair(rp.Label(&Texts::remLatency), remLatency)
      .Sep()
      .Put(p.remLatency < 0 ? "( XX:XX:XX )" : rp.ParenClock(int64_t(p.sleepOnset) + p.remLatency))
      .End();
  t.End();
  StageTable(rp, t, layout);
  return t.Take();
}

const Layout kLayouts[3] = {
    {1, &Texts::tib1, &Texts::spt1, &Texts::tst1},
    {2, &Texts::tib2, &Texts::spt2, &Texts::tst2},
    {3, &Texts::tib3, &Texts::spt3, &Texts::tst3},
};

// Row 0 of topicCount holds a topic's total, row 1 its NREM and row 2 its REM epochs, and the last
// two have bases of their own. With 10 of 100 NREM and 3 of 10 REM epochs the cells read 10.0 and
// 30.0.
ReportText TopicTable(const Report& rp) {
  const HypReport& p = rp.values();
  Lines t(rp.sep());
  t.Cell(rp.Label(&Texts::topicTitle)).Cell(rp.Label(&Texts::topicColumn)).Cell("Count");
  t.Cell("%TST").Cell("%SPT").Cell("%NREM").Cell("%REM").End();
  // A cell whose base is 0 stays empty, so that the later cells keep their columns.
  auto percent = [](int64_t value, int64_t base) { return base > 0 ? Report::Percent(value, base) : std::string(); };
  for (int v = 0; v < rp.Topics(); ++v) {
    const int32_t count = p.topicCount[0][v];
    t.Cell(" ").Cell(rp.TopicLabel(v)).Cell(Printf("%4i", count));
    t.Cell(percent(count, p.tst)).Cell(percent(count, p.spt));
    t.Cell(percent(p.topicCount[1][v], p.nremEpochs)).Cell(percent(p.topicCount[2][v], p.remEpochs)).End();
  }
  return t.Take();
}

// Copies text and its NUL into the caller's block at offset, when they fit.
int32_t PutIntoBlock(HHYPTEXT block, const ReportText& text, bool append) {
  size_t size = 0;
  char* p = shell::LockTextBlock(block, &size);
  if (!p) return 0;
  // Appending starts at the NUL of the text already there. strnlen stops at the block's size, so a
  // block without a NUL yields at == size and nothing is written.
  const size_t at = append ? strnlen(p, size) : 0;
  int32_t lines = 0;
  // The strict comparison keeps a byte for the NUL: with 100 bytes and 40 used, 59 characters fit
  // and 60 do not. Text that does not fit is not cut; nothing is copied and the result is 0.
  if (at < size && size - at > text.text.size()) {
    std::memcpy(p + at, text.text.c_str(), text.text.size() + 1);
    lines = text.lines;
  }
  shell::UnlockTextBlock(block);
  return lines;
}

int32_t WriteLayout(HHYPINFO h, int layout, int32_t language, HHYPTEXT block, int32_t separator) {
  HypInfo* r = Lock(h);
  ReportText text;
  if (!r || !BuildReportText(*r, layout, language, separator, text)) return 0;
  return PutIntoBlock(block, text, false);
}

// A single value for the report pages; empty when the item is not served or not written.
std::string ItemText(HypInfo& r, int32_t item, bool& served) {
  const Report rp(r, 0, 0);
  const HypReport& p = rp.values();
  const int64_t et = rp.et();
  served = true;
  switch (item) {
    case 10: case 26: return rp.Clock(p.firstEpoch);
    case 11: case 27: return rp.Clock(p.endEpoch);
    case 12: return rp.Long(rp.RecordingPeriod());
    case 13: case 24: return rp.Long(p.tib * et);
    case 14: case 25: return rp.Long(p.tst * et);
    case 15: return p.tib <= 0 ? "  0" : Report::Percent(p.tst, p.tib);
    case 16: return p.tib <= 0 ? "  0" : Report::Percent(p.tstNoS1, p.tib);
    case 17: case 23: return rp.Long(p.spt * et);
    case 18: return p.spt <= 0 ? "  0" : Report::Percent(p.tst, p.spt);
    case 20: return Printf("%i", p.awakenings);
    case 21: return rp.Long(p.waso * et);
    case 22: return rp.Long((int64_t(p.sleepOnset) - p.firstEpoch) * et);
    // Unlike in the layouts, a negative latency is not turned into dashes here but printed with
    // its sign.
    case 28: return rp.Long(p.remLatency * et);
    // This number falls where the %TST items would have stage 1. It counts as served with an empty
    // text, and NSLEEPCHARTGetSleepReportItemText makes an exception for it.
    case 40: return "";
    case 70: return rp.Clock(p.sleepOnset);
    case 71: return rp.Clock(p.sleepOffset);
  }
  const HYPSTAGEDEF* d = nullptr;
  // Three ranges map to stage codes: 30-37 give codes 1-8 as time, 41-47 codes 2-8 as %TST and
  // 50-57 codes 1-8 as %SPT. Item 43, for example, is the %TST of code 4.
  if (item >= 30 && item <= 37) d = &rp.Stage(item - 29);
  if (item >= 41 && item <= 47) d = &rp.Stage(item - 39);
  if (item >= 50 && item <= 57) d = &rp.Stage(item - 49);
  served = d && d->type != 0;
  if (!served) return "";
  if (item <= 37) return rp.Short(d->sptEpochs * et);
  if (item <= 47) return p.tst > 0 ? Report::Percent(d->sptEpochs, p.tst) : (served = false, "");
  return p.spt > 0 ? Report::Percent(d->sptEpochs, p.spt) : (served = false, "");
}

}  // namespace

bool BuildReportText(HypInfo& r, int layout, int32_t language, int32_t separator, ReportText& out) {
  // Layouts count from 1 here but from 0 in NSLEEPCHARTCreateSleepReportTextType, which adds 1. A
  // refused layout leaves out unchanged.
  if (layout < 1 || layout > 3) return false;
  out = Build(Report(r, language, separator), kLayouts[layout - 1]);
  return true;
}

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

int32_t WINAPI NSLEEPCHARTCreateSleepReportTextType(HHYPINFO h, int32_t layout, int32_t language, HHYPTEXT block,
                                                    int32_t separator) {
  if (layout < 0 || layout > 2) return 0;
  return WriteLayout(h, layout + 1, language, block, separator);
}

int32_t WINAPI NSLEEPCHARTCreateSleepReportText(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator) {
  return WriteLayout(h, 1, language, block, separator);
}

int32_t WINAPI NSLEEPCHARTCreateSleepReportTextEx(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator) {
  return WriteLayout(h, 2, language, block, separator);
}

int32_t WINAPI HypCreateSleepReportTextEx2(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator) {
  return WriteLayout(h, 3, language, block, separator);
}

// Appends to the block, so it belongs after a report text call: those write from the start of the
// block and would cover the topic table. The block must already hold NUL-terminated text, which
// may be empty.
int32_t WINAPI NSLEEPCHARTCreateSleepTopicText(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  return PutIntoBlock(block, TopicTable(Report(*r, language, separator)), true);
}

// Returns the length without the NUL. There is no size argument, so the caller must provide the
// room; a text comes from one Printf call or a short literal, so 80 bytes are enough.
int32_t WINAPI NSLEEPCHARTGetSleepReportItemText(HHYPINFO h, int32_t item, char* out) {
  HypInfo* r = Lock(h);
  if (!r || !out) return 0;
  bool served = false;
  const std::string text = ItemText(*r, item, served);
  if (!served) return 0;
  // An empty text, as an unknown time mode gives, leaves out untouched and returns 0. Item 40 also
  // returns 0 but writes the NUL, so out becomes an empty string.
  if (text.empty() && item != 40) return 0;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return int32_t(text.size());
}

}  // extern "C"
