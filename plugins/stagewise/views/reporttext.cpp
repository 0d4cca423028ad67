/*
 * Builds a report as text in memory and then writes it to a file in one save. A builder fills a
 * ReportTextBlock through a Writer, which joins cells into rows and counts lines. For the special
 * layouts the keys of the layout file decide titles, items and formats, and a missing key drops
 * its line or cell. The sleep parameter summary has a fixed shape instead, and has to calculate
 * its four areas on the chart before it reads their stage counts. A builder's line count decides
 * whether a file is written at all.
 */
#include "plugins/stagewise/views/reporttext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "sleepchart.h"
#include "plugins/stagewise/views/reportformat.h"
#include "plugins/stagewise/views/reportitems.h"
#include "plugins/stagewise/views/reportlayout.h"

namespace stagewise {
namespace {

constexpr size_t kKeyText = 256;  // layout texts: 255 characters
constexpr const char* kCrLf = "\r\n";
// A block's grid as the layout file may give it: larger counts are held here, so that a
// mistyped count cannot keep the export reading keys for hours.
constexpr int32_t kMaxColumns = 64;
// At both limits a block is 12800 cells of three keys each, or 38400 reads.
constexpr int32_t kMaxRows = 200;

// One layout being written into the block, with its line count.
class Writer {
 public:
  // The separator is held as a string of exactly one character; EndRow relies on that when it
  // removes the last one. The block is held by reference and must outlive the writer.
  Writer(ReportTextBlock& block, int32_t separator) : block_(block), sep_(1, ReportSeparator(separator)) {}
  void Put(const std::string& s) { block_.Append(s); }
  void Cell(const std::string& s) {
    row_ += s;
    row_ += sep_;
    ++cells_;
  }
  // A row that wrote a cell: its last separator becomes the line end; an empty row leaves nothing.
  void EndRow() {
    // Cells "A" and "B" with a comma leave "A,B," in row_, written as "A,B". Counting cells, not
    // characters, guarantees there is a separator to remove.
    if (cells_ > 0) {
      row_.pop_back();
      Line(row_);
    }
    row_.clear();
    cells_ = 0;
  }
  // Counts the line even when the block has dropped its text, so lines() is the length of the
  // layout and not of a cut block.
  void Line(const std::string& s) {
    Put(s + kCrLf);
    ++lines_;
  }
  void Pair(const std::string& label, const std::string& value) { Line(label + sep_ + value); }
  const std::string& sep() const { return sep_; }
  int32_t lines() const { return lines_; }
  // Lets the row loops stop reading keys once nothing more can be stored.
  bool full() const { return block_.cut(); }

 private:
  ReportTextBlock& block_;
  std::string sep_, row_;
  int32_t cells_ = 0, lines_ = 0;
};

// A missing key reads as an empty string, which callers take to mean that the line or cell is not
// wanted.
std::string Text(const char* section, const char* key, const char* path) {
  char text[kKeyText];
  plat::IniGetString(section, key, "", text, sizeof text, path);
  text[plat::BoundedLength932(text, kKeyText - 1)] = '\0';
  return text;
}
// A missing key reads as 0, which callers take as no grid, no item or no wake list.
int32_t Number(const char* section, const char* key, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, 0, path));
}

// The buffer is zeroed and one byte longer than the library's size, so the text ends inside it
// even if all kPatientTextBuffer bytes are filled.
std::string Patient(Hypno& chart, int32_t id) {
  char text[kPatientTextBuffer + 1] = {};
  chart.GetPatientText(id, text);
  text[kPatientTextBuffer] = '\0';
  return text;
}

// A label in the layout file switches its line on, even when the patient text itself is empty.
// Comment ids are counted up from kPatientTextComment1, so they must stay consecutive.
void Head(Writer& w, Hypno& chart, const char* section, const char* path, int comments) {
  const std::string title = Text(section, "SleepReportTitle", path);
  if (!title.empty()) w.Line(title);
  const std::string date = Text(section, "DateItem", path);
  if (!date.empty()) {
    char value[kCellTextSize];
    const int32_t ymd[3] = {chart.GetInfo(HYPINFO_STARTTIME, 0), chart.GetInfo(HYPINFO_STARTTIME, 1),
                            chart.GetInfo(HYPINFO_STARTTIME, 2)};
    FormatTriple(value, sizeof value, "%04i/%02i/%02i", ymd, "%04i/%02i/%02i");
    w.Pair(date, value);
  }
  const std::string id = Text(section, "IDItem", path);
  if (!id.empty()) w.Pair(id, Patient(chart, kPatientTextId));
  for (int n = 1; n <= comments; ++n) {
    char key[24];
    std::snprintf(key, sizeof key, "CommentItem%i", n);
    const std::string label = Text(section, key, path);
    if (!label.empty()) w.Pair(label, Patient(chart, kPatientTextComment1 + n - 1));
  }
  // Written unconditionally, so a layout with no keys at all still has a line and is saved.
  w.Line("");
}

// One block of cells. prefix names its keys ("Base" or "Stage"); block is its number, or -1
// for the one block of SPECIALTXOUT2 (keys without the block number).
void Block(Writer& w, const AUTOSTAGEINFO& info, const char* section, const char* prefix,
           int block) {
  const char* path = info.reportLayoutFile;
  char key[48];
  // Column comes before row: block 2, column 1, row 0 gives "BaseTitle2-1-0", and block -1 gives
  // "BaseTitle1-0". Each call overwrites the shared key buffer, so use the result before the next
  // call.
  auto name = [&](const char* what, int c, int r) {
    if (block < 0) std::snprintf(key, sizeof key, "%s%s%i-%i", prefix, what, c, r);
    else std::snprintf(key, sizeof key, "%s%s%i-%i-%i", prefix, what, block, c, r);
    return key;
  };
  if (block < 0) std::snprintf(key, sizeof key, "%sColumn", prefix);
  else std::snprintf(key, sizeof key, "%sColumn%i", prefix, block);
  // Only the upper end is limited here; a zero or negative count is caught by the test before the
  // loops.
  const int32_t columns = std::min(Number(section, key, path), kMaxColumns);
  if (block < 0) std::snprintf(key, sizeof key, "%sRow", prefix);
  else std::snprintf(key, sizeof key, "%sRow%i", prefix, block);
  const int32_t rows = std::min(Number(section, key, path), kMaxRows);
  if (columns >= 1 && rows >= 1) {
    for (int32_t r = 0; r < rows && !w.full(); ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        // Title and value are separate cells, so one column may give two, one or none. A missing
        // one leaves no gap: the cells after it move left.
        const std::string title = Text(section, name("Title", c, r), path);
        if (!title.empty()) w.Cell(title);
        const int32_t item = Number(section, name("Sel", c, r), path);
        const std::string form = Text(section, name("Form", c, r), path);
        if (item > 0 && !form.empty()) {
          char value[kCellTextSize];
          if (FormatReportItem(info, 0, item, 0, form.c_str(), value) != 0) w.Cell(value);
        }
      }
      w.EndRow();
    }
  }
  // Closes the block even when its grid is empty, so the number of blocks always shows in the
  // text.
  w.Line("");
}

// The 64-bit count makes the product 64-bit too. For example, 45 epochs of 30 seconds are 1350
// seconds, or 22.5 minutes.
std::string Minutes(int64_t epochs, int32_t epoch) {
  char text[kCellTextSize];
  FormatReal(text, sizeof text, "%4.1f", SecondsToMinutes(epochs * epoch), "%4.1f");
  return text;
}
// 120 of 480 gives "25.0"; a base of zero or less gives dashes instead of a division.
std::string Rate(int64_t value, int64_t base) {
  if (base <= 0) return "--";
  char text[kCellTextSize];
  FormatReal(text, sizeof text, "%3.1f", double(value) * 100.0 / double(base), "%3.1f");
  return text;
}

}  // namespace

// Keeping 2 bytes free limits the text to 65534 bytes. Testing cut_ first stops a short piece from
// slipping in after a dropped long one and leaving a hole in the middle.
void ReportTextBlock::Append(const std::string& s) {
  if (cut_ || text_.size() + s.size() + 2 > kReportTextBlock) {
    cut_ = true;
    return;
  }
  text_ += s;
}

// Only the low 16 bits count, so 65537 acts as 1 and gives a blank.
char ReportSeparator(int32_t separator) {
  const int16_t s = static_cast<int16_t>(separator);
  return s == 1 ? ' ' : s == 2 ? '\t' : ',';
}

int32_t BuildSpecialTextLayout(const AUTOSTAGEINFO& info, Hypno& chart,
                               int32_t section, ReportTextBlock& block, int32_t separator) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  if (section < 3 || section > 6) return 0;
  char name[kSectionNameSize];
  std::snprintf(name, sizeof name, "SPECIALTXOUT%i", section);
  Writer w(block, separator);
  Head(w, chart, name, info.reportLayoutFile, 5);
  // Each block adds at least its closing blank line, so with the head's own a layout without keys
  // comes to 1 + 4 + 16 = 21 lines.
  for (int k = 0; k < 4; ++k) Block(w, info, name, "Base", k);
  for (int k = 0; k < 16; ++k) Block(w, info, name, "Stage", k);
  return w.lines();
}

int32_t BuildSpecialText2Layout(const AUTOSTAGEINFO& info, Hypno& chart,
                                ReportTextBlock& block, int32_t separator) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  const char* name = "SPECIALTXOUT2";
  const char* path = info.reportLayoutFile;
  Writer w(block, separator);
  Head(w, chart, name, path, 4);
  Block(w, info, name, "Base", -1);
  Block(w, info, name, "Stage", -1);
  // WakeRow is only a switch: the number of rows comes from the record's WakeEpisodes, not from
  // this value.
  if (Number(name, "WakeRow", path) > 0) {
    const std::string title = Text(name, "WakeListTitle", path);
    if (!title.empty()) w.Line(title);
    w.Line("No." + w.sep() + "開始Epoch" + w.sep() + "Epoch数");
    const int32_t no = Number(name, "WakeNo", path), start = Number(name, "WakeStart", path),
                  count = Number(name, "WakeCount", path);
    for (int32_t j = 0; j < info.reports.record[0].WakeEpisodes && !w.full(); ++j) {
      // Without a WakeNo item no episode is listed, whatever the other two keys hold.
      if (no < 1) continue;
      for (int32_t item : {no, start, count}) {
        if (item < 1) continue;
        char value[kCellTextSize];
        // Here j selects the wake episode, where the grid blocks pass 0.
        if (FormatReportItem(info, 0, item, j, "%i", value) != 0) w.Cell(value);
      }
      w.EndRow();
    }
  }
  return w.lines();
}

int32_t BuildSleepParameterSummary(const AUTOSTAGEINFO& info, Hypno& chart, int32_t language,
                                   ReportTextBlock& block, int32_t separator) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  // The record's epoch length takes precedence and the chart's is the fallback. With neither, the
  // function leaves before any area of the chart is overwritten.
  int32_t ep = info.epochTime > 0 ? info.epochTime : chart.GetInfo(HYPINFO_EPOCHTIME, 0);
  if (ep <= 0) return 0;  // the periods are counted in epochs of this length
  // The summary periods as areas 0-3 of the hypnogram.
  const int32_t k150 = 9000 / ep, k300 = 18000 / ep;
  // The areas start from index 1 of this item, while the latency line further down reads index 0;
  // do not merge the two reads.
  const int32_t onset = chart.GetStageReport(1, HYPREPORT_SLEEPONSET);
  const int32_t offset = chart.GetStageReport(0, HYPREPORT_SLEEPOFFSET);
  const int32_t first = chart.GetStageReport(0, HYPREPORT_FIRSTEPOCH);
  int32_t from[4], to[4];
  // Area ends are inclusive. With 30 second epochs k150 is 300 and k300 is 600, so onset 20 gives
  // areas 20-319, 320-619 and 620 to offset - 1. Area 3 has the length of area 0 but starts at
  // first.
  if (info.nonScoredSPT == 0) {
    from[0] = onset, to[0] = onset + k150 - 1;
    from[1] = onset + k150, to[1] = onset + k300 - 1;
    from[2] = onset + k300, to[2] = offset - 1;
    from[3] = first, to[3] = first + k150 - 1;
  } else {
    // The answer is used as the epoch after the span, hence the - 1 on each end. The second call
    // starts from e1, so the second area follows the first without gap or overlap.
    const int32_t e1 = chart.GetEnableEpochCount(onset, k150), e2 = chart.GetEnableEpochCount(e1, k150);
    from[0] = onset, to[0] = e1 - 1;
    from[1] = e1, to[1] = e2 - 1;
    from[2] = e2, to[2] = offset - 1;
    from[3] = first, to[3] = chart.GetEnableEpochCount(first, k150) - 1;
  }
  int32_t base[4];
  // Must come before the stage rows, which read these areas back by number. The counts returned
  // become the divisors of the area rates.
  for (int a = 0; a < 4; ++a) base[a] = chart.CalculateAreaSleepReport(a, from[a], to[a]);

  Writer w(block, separator);
  const std::string& sep = w.sep();
  // The language changes only this title and the comment labels; the rest of the labels are the
  // same for both.
  w.Line(language == 1 ? "睡眠パラメータ表" : "Sleep Parameter Summary");
  w.Line("");
  static const char* const kCommentsJP[5] = {"コメント１", "コメント２", "コメント３", "コメント４", "コメント５"};
  for (int n = 0; n < 5; ++n) {
    char label[16];
    std::snprintf(label, sizeof label, "Comment%i", n + 1);
    w.Pair(language == 1 ? kCommentsJP[n] : label, Patient(chart, kPatientTextComment1 + n));
  }
  w.Line("");
  const int32_t spt = chart.GetStageReport(0, HYPREPORT_SPT), tst = chart.GetStageReport(0, HYPREPORT_TST);
  const int32_t tib = chart.GetStageReport(0, HYPREPORT_TIB);
  char text[kCellTextSize];
  w.Pair("睡眠時間（分）", Minutes(spt, ep));
  // This value is already in seconds, so it must not go through Minutes, which would multiply it
  // by the epoch length.
  FormatReal(text, sizeof text, "%4.1f", SecondsToMinutes(chart.GetStageReport(0, HYPREPORT_WASOSECONDS)), "%4.1f");
  w.Pair("睡眠後覚醒時間（分）", text);
  w.Pair("総睡眠時間（分）", Minutes(tst, ep));
  FormatInteger(text, sizeof text, "%i", chart.GetStageReport(0, HYPREPORT_AWAKENINGS), "%i");
  w.Pair("睡眠後覚醒回数（回）", text);
  w.Pair("睡眠潜時（分）", Minutes(chart.GetStageReport(0, HYPREPORT_SLEEPONSET), ep));
  // Widened before the subtraction, so the difference is taken in 64 bits.
  w.Pair("離床潜時（分）", Minutes(int64_t(chart.GetStageReport(0, HYPREPORT_ENDEPOCH)) - offset, ep));
  w.Pair("睡眠効率（％）", Rate(tst, tib));
  w.Line("");
  std::string header;
  // Seven headings match the rows below: stage, kind of value, whole night and the four areas.
  // These lines keep their last separator, unlike those ended by EndRow.
  for (const char* cell : {"睡眠段階", " ", "終夜", "0-150分", "150-300分", "300分-最終覚醒", "服薬後150分"})
    header += std::string(cell) + sep;
  w.Line(header);
  struct Row {
    const char* label;
    int index;  // report index (stage code - 1); -1 NREM, the sum of S1-S4
  } const rows[7] = {{"St.W", 0}, {"St.1", 2}, {"St.2", 3}, {"St.3", 4}, {"St.4", 5}, {"NREM", -1}, {"REM", 1}};
  for (const Row& row : rows) {
    // Takes the reader as a parameter so that night and area counts share the NREM rule: S1 40, S2
    // 200, S3 30 and S4 10 give 280.
    auto epochs = [&](auto get) {
      if (row.index >= 0) return int64_t(get(row.index));
      int64_t sum = 0;
      for (int i = 2; i <= 5; ++i) sum += get(i);
      return sum;
    };
    const int64_t night = epochs([&](int i) { return chart.GetStageReport(i, kHypReportStageSpt); });
    int64_t area[4];
    for (int a = 0; a < 4; ++a) area[a] = epochs([&](int i) { return chart.GetAreaStageReport(HYPAREA_STAGEEPOCHS, a, i); });
    std::string time = std::string(row.label) + sep + "時間(分)" + sep + Minutes(night, ep) + sep;
    std::string rate = std::string("  ") + sep + "率(％)" + sep + Rate(night, spt) + sep;
    for (int a = 0; a < 4; ++a) {
      time += Minutes(area[a], ep) + sep;
      // Without a sleep period the area rates show dashes too, even if an area has a count of its
      // own.
      rate += (spt <= 0 ? std::string("--") : Rate(area[a], base[a])) + sep;
    }
    w.Line(time);
    w.Line(rate);
  }
  // 31 lines: 8 up to the blank after the comments, 7 values, a blank, the table heading and 14
  // for the seven stages.
  return w.lines();
}

int32_t WriteReportText(const AUTOSTAGEINFO& info, Hypno& chart, int32_t language,
                        int32_t layout, int32_t separator, const char* path) {
  if (layout < 0 || layout > 5 || !path) return 0;
  ReportTextBlock block;
  int32_t lines = 0;
  // Layouts 2-5 become sections 3-6 by adding 1, which the range check above keeps within what the
  // builder accepts.
  if (layout == 0) lines = BuildSleepParameterSummary(info, chart, language, block, separator);
  else if (layout == 1) lines = BuildSpecialText2Layout(info, chart, block, separator);
  else lines = BuildSpecialTextLayout(info, chart, layout + 1, block, separator);
  // Leaves before the save is opened, so an empty result does not touch an existing file.
  if (lines <= 0) return 0;
  plat::SaveTransaction save(path);
  if (!save.ok()) return 0;
  // The text and its terminating NUL.
  save.Write(block.text().c_str(), block.text().size() + 1);
  return save.Commit() ? lines : 0;
}

bool SaveReportText(AUTOSTAGEINFO& info, Hypno& chart, const char* path) {
  if (!path || !*path) return false;
  // Stored before the text is written, so CSVFile holds the new path even when the save then
  // fails.
  plat::CopyText932(info.CSVFile, kPathSize, path);
  const int16_t form = info.reportForm;
  // The distance from the first special form is the layout number: form 16 gives 16 - 14 = 2,
  // which is SPECIALTXOUT3. The form constants must therefore stay consecutive and in layout
  // order.
  if (form >= REPORTFORM_SPECIAL1 && form <= REPORTFORM_SPECIAL6)
    return WriteReportText(info, chart, 0, form - REPORTFORM_SPECIAL1, 0, path) != 0;
  return chart.SaveReportTextFile(0, 0, path) != 0;
}

}  // namespace stagewise
