/*
 * Plans the printed sleep report as steps appended to a list the caller owns. The header, table
 * and hypnogram planners look up their places through Place, and a block or header row whose key
 * holds too few numbers is left out. Table text goes from PlanTable through ReportColumns to
 * WalkReportTable, which turns cells into text steps. The planners share only the output list, so
 * the order of calls sets the order of steps.
 */
#include "plugins/sleepscorer/reportlayout.h"

#include <cstdio>
#include <iterator>

#include "platform/mbcs.h"
#include "platform/inkpress/inklayout.h"
#include "platform/plugsupport/headerrows.h"
#include "platform/plugsupport/tablecells.h"

namespace sleepscorer {

namespace {

// Characters, not bytes: a double-byte character counts once.
size_t Characters(const std::string& s) {
  size_t n = 0;
  for (const char* p = s.c_str(); *p; p = plat::NextChar932(p)) ++n;
  return n;
}

// The initialisers are positional, so a field moved or inserted in ReportStep must be matched here
// and in Area.
ReportStep Text(int font, int32_t x, int32_t y, std::string text) {
  ReportStep s{ReportStep::kText, font, x, y, {}, std::move(text), 0, 0};
  return s;
}
ReportStep Area(ReportStep::Kind kind, int font, const ReportRect& r) {
  ReportStep s{kind, font, r.left, r.top, r, {}, 0, 0};
  return s;
}

// The key's place, or false when it holds fewer than need numbers.
bool Place(const ReportKeyReader& position, const char* key, int need, ReportRect& out) {
  // Zeroed first, so numbers the reader doesn't write stay 0. An empty reader counts as a missing
  // key.
  out = ReportRect{0, 0, 0, 0};
  return position && position(key, out) >= need;
}

constexpr int kTitleFont = 0, kHeaderFont = 1, kTableFont = 2, kGraphFont = 3;
constexpr size_t kLongestCell = 255;
constexpr size_t kMaxColumns = 10;

}  // namespace

// Any orientation other than 1 selects the landscape section.
const char* ReportPageSection(int32_t orientation) { return orientation == 1 ? "PRINTCOND0" : "PRINTCOND1"; }
const char* ReportFreeSection(int32_t orientation) { return orientation == 1 ? "PRINTFREE0" : "PRINTFREE1"; }

ReportRect ReportPageRect(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const ink::Rect r = ink::PageRectFromMargins(width, height, left, top, right, bottom);
  return ReportRect{r.left, r.top, r.right, r.bottom};
}

int32_t ReportHypnogramScale(int32_t pageHeight) {
  // Whole steps only: a height of 1535 gives 1, 1536 gives 2, and 700 gives 0, which is raised to
  // 1.
  const int32_t s = pageHeight / 768;
  return s < 1 ? 1 : s;
}

std::string MaskedText(const std::string& text) { return std::string(Characters(text), '*'); }

void PlanReportHeader(const ReportHeaderInputs& in, ReportSteps& out) {
  ReportRect at;
  if (Place(in.position, "PrgNamePos", 2, at) && !in.title.empty())
    out.push_back(Text(kTitleFont, at.left, at.top, in.title));
  for (const plugsupport::PageHeaderRow& item : plugsupport::kPageHeaderRows) {
    if (!Place(in.position, item.posKey, 2, at)) continue;
    const std::string label = in.label ? in.label(item.labelKey) : std::string();
    // A label of two characters or fewer drops the whole row, value included; so does a missing
    // label reader, which leaves the label empty.
    if (Characters(label) <= 2) continue;
    std::string value;
    // Text id 0 marks the recording date row, which is never masked.
    if (item.textId == 0) {
      char date[40];
      std::snprintf(date, sizeof date, "%04i/%02i/%02i", int(in.date[0]), int(in.date[1]), int(in.date[2]));
      value = date;
    } else if (in.patientText) {
      value = in.patientText(item.textId);
      // Only the value is masked; the label stays readable.
      if (item.masked && in.privateMask) value = MaskedText(value);
    }
    out.push_back(Text(kHeaderFont, at.left, at.top, label + " " + value));
  }
  if (!in.freeSection.empty()) {
    // This step needs no position key and has an empty rectangle; it carries just the section
    // name.
    ReportStep free = Area(ReportStep::kFreeTexts, kHeaderFont, {});
    free.text = in.freeSection;
    out.push_back(free);
  }
}

std::vector<int32_t> ReportColumns(const ReportKeyReader& position) {
  std::vector<int32_t> columns;
  for (size_t i = 1; i <= kMaxColumns; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "TablePos%zu", i);
    ReportRect at;
    // Stopping at the first gap keeps index and cell column in step: with TablePos1, 2 and 4 set,
    // only two columns result.
    if (!Place(position, key, 2, at)) break;
    columns.push_back(at.left);
  }
  return columns;
}

void WalkReportTable(const char* text, size_t size, const ReportRect& area, int32_t rowDivisor,
                     const std::vector<int32_t>& columns, ReportSteps& out) {
  if (!text || rowDivisor <= 0) return;
  // 64 bits keep height * row from overflowing. Multiplying before dividing avoids accumulated
  // rounding: with height 1000 and divisor 7, row 6 lies at 857, not 6 * 142 = 852.
  const int64_t height = int64_t(area.bottom) - area.top;
  plugsupport::WalkTableCells(text, size, kLongestCell, [&](size_t column, int64_t row, const std::string& cell) {
    // A row with more cells than the layout has columns keeps its first cells only: the rest
    // would have no place of their own and would overprint the last column.
    if (column < columns.size() && !cell.empty())
      out.push_back(Text(kTableFont, columns[column], int32_t(area.top + height * row / rowDivisor), cell));
  });
}

namespace {

void PlanTable(const ReportKeyReader& position, const char* key, bool greyFirstRow, int32_t rowDivisor,
               const std::string& text, int32_t lines, ReportSteps& out) {
  ReportRect area;
  // The check on lines also protects the division for the grey row below.
  if (!Place(position, key, 2, area) || lines <= 0) return;
  const std::vector<int32_t> columns = ReportColumns(position);
  if (greyFirstRow) {
    ReportRect first = area;
    // Ends one unit above the second row: top 100, bottom 1100 and 8 lines give 224, and row 1
    // starts at 225.
    first.bottom = static_cast<int32_t>(area.top + (int64_t(area.bottom) - area.top) / lines - 1);
    out.push_back(Area(ReportStep::kGreyRow, kTableFont, first));
  }
  // The grey first row closes the sleep table's top; the topic table, without one, is closed by
  // a top edge of its own.
  out.push_back(Area(greyFirstRow ? ReportStep::kEdges : ReportStep::kBox, kTableFont, area));
  // The text comes after the grey fill and edges, so steps played in order draw it on top.
  WalkReportTable(text.data(), text.size(), area, rowDivisor, columns, out);
}

}  // namespace

void PlanSleepReportTable(const ReportKeyReader& position, const std::string& text, int32_t lines, ReportSteps& out) {
  // The line count is also the row divisor, so the rows share out the full height.
  PlanTable(position, "SleepReportPos", true, lines, text, lines, out);
}

void PlanTopicReportTable(const ReportKeyReader& position, bool topicsEnabled, const std::string& text,
                          int32_t lines, ReportSteps& out) {
  // Here lines only decides whether the table appears; row spacing stays a fifth of the height for
  // 2 lines or 5.
  if (topicsEnabled) PlanTable(position, "TopicReportPos", false, 5, text, lines, out);
}

void PlanReportHypnogram(const ReportKeyReader& position, int32_t colourKind, int32_t pageHeight, ReportSteps& out) {
  ReportRect area;
  if ((colourKind != 1 && colourKind != 2) || !Place(position, "HypnoPos", 4, area)) return;
  ReportStep s = Area(ReportStep::kHypnogram, kGraphFont, area);
  s.monochrome = colourKind == 1 ? 1 : 0;
  // The scale follows the page height, not the height of the hypnogram's area.
  s.scale = ReportHypnogramScale(pageHeight);
  out.push_back(s);
}

}  // namespace sleepscorer
