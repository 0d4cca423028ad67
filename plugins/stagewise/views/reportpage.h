// The stager's printed report page as plain data: where the grids of report items, the
// multi-period table, the text tables and the header lines go and what each draws, as a list of
// drawing steps that the window side plays into a printer, preview or metafile context. The
// figures come in through callbacks, so nothing here needs a device or a hypnogram record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stagewise {

struct PageRect {
  int32_t left, top, right, bottom;
};

// A position key of the form's section mapped into the page by the printing library: the count
// of numbers it held (2 or more make left and top valid, 4 the whole rectangle).
using PageKeyReader = std::function<int(const char* key, PageRect& out)>;

// One drawing step. Fonts are the job's report fonts 0-4.
struct PageStep {
  enum Kind {
    kText,         // text with its top-left at (rect.left, rect.top)
    kCentred,      // text centred in rect, measured as one line; red when flagged
    kCream,        // rect filled with the cream brush
    kGreyRow,      // rect filled with the light grey stock brush
    kThinLine,     // from (rect.left, rect.top) to (rect.right, rect.bottom), thin pen
    kCross,        // the same line with the pen the context had before the block
    kFrame,        // rect outlined with the thick pen
    kEdges,        // left, bottom and right edge of rect with the black stock pen (no top)
    kBox,          // the same edges and the top one: rect closed with the black stock pen
    kHypnogram,    // the hypnogram in rect: flag 1 black and white, 0 colour; scale its line width
    kTrendBand,    // trend record `flag` draws itself in rect
    kFreeSection,  // the printing library draws the free items of section `text`
  } kind;
  int font;
  PageRect rect;
  std::string text;
  int32_t flag;  // kCentred: 1 red; kHypnogram: monochrome; kTrendBand: the trend record
  int32_t scale; // kHypnogram: its line width; kCentred: 1 the text keeps within rect's height
};
using PageSteps = std::vector<PageStep>;

// The report's cream brush.
constexpr uint32_t kReportCream = 0xE9F2FF;  // RGB(255, 242, 233) as a COLORREF

// ---- the page header ----------------------------------------------------------------------

// The header of the page: its lines are plugsupport::kPageHeaderRows.
struct PageHeaderInputs {
  PageKeyReader position;
  std::function<std::string(const char* key)> label;  // a text of the form's section
  std::function<std::string(int32_t id)> patientText;
  int32_t date[3];    // year, month, day of the recording
  bool privateMask;   // names and doctors as asterisks
  std::string title;  // SleepReportTitle (up to 127 characters are printed)
};

// One asterisk for each byte of the text.
std::string MaskedPageText(const std::string& text);

// The title in font 0 at PrgNamePos, then each line in font 1 whose key gives 2 numbers and
// whose label has 3 characters or more (the ID's: 2 or more).
void PlanPageHeader(const PageHeaderInputs& in, PageSteps& out);

// ---- the two text tables of the sleep summary -------------------------------------------

// The column edges: TablePos1 .. TablePos10, up to the first key with fewer than 2 numbers.
std::vector<int32_t> PageTableColumns(const PageKeyReader& position);

// The cells of a table text (a TAB or CR ends a cell, LF the line, the text ends at NUL or its
// size; a cell the text's end closes is not drawn; a cell of 255 characters ends the walk), line
// i at top + (bottom - top) * i / rowDivisor. A cell past the last column is drawn in the last
// column, so no figure of the table is lost.
void WalkPageTable(const char* text, size_t size, const PageRect& area, int32_t rowDivisor,
                   const std::vector<int32_t>& columns, PageSteps& out);

// The sleep report table (key SleepReportPos) of `lines` lines: grey header row, the edges, the
// cells. The topic table (TopicReportPos) only when topics are in use and lines > 0, its lines
// at fifths of the block, closed on all four sides (it has no grey row to close its top, and
// stands apart below the hypnogram). Both need 2 numbers in their key.
void PlanSleepTable(const PageKeyReader& position, const std::string& text, int32_t lines, PageSteps& out);
void PlanTopicTable(const PageKeyReader& position, bool topicsInUse, const std::string& text, int32_t lines,
                    PageSteps& out);

// The hypnogram (HypnoPos, 4 numbers): colour mode 1 black and white, 2 colour, other none; the
// line width is the page height / 768, at least 1.
void PlanPageHypnogram(const PageKeyReader& position, int32_t colourMode, int32_t pageHeight, PageSteps& out);

// The trend graphs (TrendGraphPos, 4 numbers): record i of n owns the band from
// top + H*i/n to top + H*(i+1)/n - 2; bands whose record does not draw (drawable false) stay
// empty but keep their place.
void PlanTrendBands(const PageKeyReader& position, int32_t records, const std::function<bool(int32_t)>& drawable,
                    PageSteps& out);

// ---- special forms ------------------------------------------------------------------------

// The special-form head of form 14-19: the title in font 0, the comment lines (form 14: comment
// 1 in font 0 without label, comments 2-5 in font 4 with labels Comment2Item..Comment5Item;
// forms 15-19: comments 1-4 in font 4 with Comment1Item..Comment4Item; a label needs 3
// characters), then the free section PRINTFREE0 (portrait) or PRINTFREE1.
void PlanSpecialHead(int32_t form, bool portrait, const PageHeaderInputs& in, PageSteps& out);

// A grid of report items: its rectangle (count of numbers given), columns and rows, and per
// cell its title, item code (Sel) and format.
struct PageGridCell {
  std::string title;
  int32_t sel;
  std::string format;
};
struct PageGrid {
  int numbers;  // of its position key; fewer than 2: no grid
  PageRect rect;
  int32_t columns, rows;
  std::function<PageGridCell(int32_t column, int32_t row)> cell;
};
// An item's cell text: the formatter's result (0 or an empty text: none; negative: flagged).
using PageItemFormatter = std::function<int32_t(int32_t sel, const std::string& format, std::string& text)>;

// The cell (c, r) of a grid.
PageRect PageGridCellRect(const PageGrid& g, int32_t c, int32_t r);

// A grid in font 4: per cell the title on cream, else the item (Sel 10 blank), else a cross;
// the inner thin lines; the thick frame. `multiple` grids (forms 16-19) of one row are texts
// only and draw their frame only from 2 rows; a single grid (form 15) always has its frame.
void PlanPageGrid(const PageGrid& g, bool multiple, const PageItemFormatter& format, PageSteps& out);

// The multi-period table of form 14.
struct MultiPeriodFigures {
  int32_t epochSeconds;           // s; 0 or less leaves every time and period blank
  int32_t spt, tst, latency, tib; // epochs (latency: index 0 of the onset item)
  int32_t wasoSeconds, awakenings;
  int32_t outOfBedEpochs;         // last scored epoch + 1 minus the sleep offset
  std::function<int32_t(int32_t stage)> nightEpochs;          // stage index 0-8 within the sleep period
  int32_t areaCount[4];                                       // epochs counted in area k
  std::function<int32_t(int32_t area, int32_t stage)> areaEpochs;
};

// The four areas of the table: 0 onset .. E1-1, 1 E1 .. E2-1, 2 E2 .. offset-1, 3 first .. E3-1,
// with periods of 9000 / s epochs (150 minutes); with scored epochs only, ends come from
// `enableCount` (start, n -> the epoch n scored epochs on). False (no areas) when s is 0 or less.
struct PeriodArea {
  int32_t first, last;
};
bool MultiPeriodAreas(int32_t epochSeconds, int32_t onset, int32_t offset, int32_t firstEpoch, bool scoredOnly,
                      const std::function<int32_t(int32_t start, int32_t n)>& enableCount, PeriodArea (&out)[4]);

// A time of epochs in minutes ("%4.1f"), and a rate ("%3.1f").
std::string PeriodMinutes(int32_t epochs, int32_t epochSeconds);

// The table on its 22 rows and percent columns (SleepMultiReportPos, 4 numbers), in font 4:
// fills, thin lines, crosses, texts, frame. Its labels are in the report language (1
// Japanese, any other value English), as the sleep summary's tables are.
void PlanMultiPeriodTable(const PageKeyReader& position, const MultiPeriodFigures& f, int32_t language,
                          PageSteps& out);

}  // namespace stagewise
