// The report as a text file, for the print preview's "Save CSV..": the special forms' layouts
// of the report layout file (sections SPECIALTXOUT2 and SPECIALTXOUT3-6), the sleep parameter
// summary of the first special form, and for every other form the hypnogram library's own
// sleep report text. Cells end with the separator, lines with CR LF; a file ends with the
// text's terminating NUL byte, as the hypnogram library's report files do.
#pragma once
#include <cstdint>
#include <string>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "plugins/stagewise/views/stagereport.h"

namespace stagewise {

constexpr size_t kReportTextBlock = 65536;

// The text being built: appends that would not leave room for the two terminating NULs in the
// 64 KB block are dropped whole (and every later one too), so a layout too large for the
// block is cut at a piece that fitted.
class ReportTextBlock {
 public:
  void Append(const std::string& s);
  const std::string& text() const { return text_; }
  bool cut() const { return cut_; }

 private:
  std::string text_;
  bool cut_ = false;
};

// Separator 0 comma, 1 blank, 2 TAB, any other value comma.
char ReportSeparator(int32_t separator);

// Layout 0 the sleep parameter summary, 1 the SPECIALTXOUT2 layout, 2-5 SPECIALTXOUT3-6,
// written to path in one save (a failed save leaves the old file). Answers the layout's line
// count, 0 when nothing was written (another layout, no lines, a failed save).
int32_t WriteReportText(const AUTOSTAGEINFO& info, Hypno& chart, int32_t language,
                        int32_t layout, int32_t separator, const char* path);

// SPECIALTXOUT<section> (3-6): the head with five comments, base blocks 0-3, stage blocks 0-15.
int32_t BuildSpecialTextLayout(const AUTOSTAGEINFO& info, Hypno& chart,
                               int32_t section, ReportTextBlock& block, int32_t separator);
// SPECIALTXOUT2: the head with four comments, one base and one stage block, the wake list.
int32_t BuildSpecialText2Layout(const AUTOSTAGEINFO& info, Hypno& chart,
                                ReportTextBlock& block, int32_t separator);
// The summary over the hypnogram library's whole-night report and four areas that it computes
// there (areas 0-3 of the hypnogram are overwritten). 31 lines; 0 without an epoch length.
int32_t BuildSleepParameterSummary(const AUTOSTAGEINFO& info, Hypno& chart, int32_t language,
                                   ReportTextBlock& block, int32_t separator);

// What "Save CSV.." does once a path is chosen: the path becomes the record's CSVFile, and the
// form of the preview picks the text (14 the summary, 15 SPECIALTXOUT2, 16-19 SPECIALTXOUT3-6,
// any other the hypnogram library's English report with commas). True when a file was written.
bool SaveReportText(AUTOSTAGEINFO& info, Hypno& chart, const char* path);

}  // namespace stagewise
