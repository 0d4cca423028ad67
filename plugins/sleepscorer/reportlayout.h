// The printed sleep report as plain data: which layout section a page reads, where its four
// blocks go and what each draws, as a list of drawing steps that the window side plays into a
// printer, preview or metafile device context. Nothing here needs a device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sleepscorer {

struct ReportRect {
  int32_t left, top, right, bottom;
};

// The layout sections of a page: portrait (orientation 1) or landscape.
const char* ReportPageSection(int32_t orientation);
const char* ReportFreeSection(int32_t orientation);

// The page rectangle from the job's page size and margins.
ReportRect ReportPageRect(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The hypnogram's scale on a page of this height: one step per 768 device units, at least 1.
int32_t ReportHypnogramScale(int32_t pageHeight);

// A position key of the page section mapped into the page: the count of numbers it holds (2 or
// more make left and top valid, 4 the whole rectangle). The printing library does the mapping.
using ReportKeyReader = std::function<int(const char* key, ReportRect& out)>;

// One drawing step. Fonts are the job's report fonts 0-3.
struct ReportStep {
  // kEdges: the area's left, bottom and right edges; kBox: those and the top edge.
  enum Kind { kText, kGreyRow, kEdges, kBox, kHypnogram, kFreeTexts } kind;
  int font;
  int32_t x, y;       // kText: the text's top-left
  ReportRect rect;    // kGreyRow, kEdges, kBox, kHypnogram: the area
  std::string text;   // kText: the bytes; kFreeTexts: the free-text section
  int16_t monochrome; // kHypnogram
  int32_t scale;      // kHypnogram
};
using ReportSteps = std::vector<ReportStep>;

// The header of the page: its lines are plugsupport::kPageHeaderRows.
struct ReportHeaderInputs {
  ReportKeyReader position;
  std::function<std::string(const char* key)> label;  // a label of the page section
  std::function<std::string(int32_t id)> patientText;
  int32_t date[3];  // year, month, day of the recording
  bool privateMask;
  std::string title;  // SleepReportTitle
  std::string freeSection;
};

// A masked text: as many asterisks as it has characters (a double-byte character is one).
std::string MaskedText(const std::string& text);

void PlanReportHeader(const ReportHeaderInputs& in, ReportSteps& out);

// The column edges: TablePos1 .. TablePos10, up to the first key with fewer than 2 numbers.
std::vector<int32_t> ReportColumns(const ReportKeyReader& position);

// The cells of a table text (cells ended by TAB or CR, rows by LF, the text by NUL or its end)
// written at the columns, row r at top + (bottom - top) * r / rowDivisor. A cell past the last
// column is left out; a cell of 255 characters ends the walk.
void WalkReportTable(const char* text, size_t size, const ReportRect& area, int32_t rowDivisor,
                     const std::vector<int32_t>& columns, ReportSteps& out);

// The sleep report table of lines lines (nothing but the edges when the text is empty), and the
// topic table, whose rows are fifths of its rectangle. Both need their position key.
void PlanSleepReportTable(const ReportKeyReader& position, const std::string& text, int32_t lines, ReportSteps& out);
void PlanTopicReportTable(const ReportKeyReader& position, bool topicsEnabled, const std::string& text,
                          int32_t lines, ReportSteps& out);

// The hypnogram: colour kind 1 monochrome, 2 colour, any other none.
void PlanReportHypnogram(const ReportKeyReader& position, int32_t colourKind, int32_t pageHeight, ReportSteps& out);

}  // namespace sleepscorer
