// The respiratory report page as plain data: the layout file's section of each page kind, which
// blocks a page kind draws and in which order, what the header, free texts, user item tables,
// report tables, sleep tables and graph blocks draw, as a list of drawing steps that the window
// side plays into a printer, preview or metafile context. Key readings and the texts of the
// scoring and hypnogram libraries come in through callbacks, so nothing here needs a device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace airscan_plug {

// ---- page kinds and their sections --------------------------------------------------------

// RespReportPageKind
enum RespReportPageKind : int16_t {
  REPORTPAGE_RESP = 0, REPORTPAGE_SLEEP = 1, REPORTPAGE_POSITION = 2, REPORTPAGE_SAO2 = 3, REPORTPAGE_TREND = 4,
  REPORTPAGE_PLMS = 5, REPORTPAGE_HR = 6, REPORTPAGE_CPAP = 7, REPORTPAGE_EMG = 8, REPORTPAGE_NONE = 9,
  REPORTPAGE_FREE1 = 10, REPORTPAGE_FREE6 = 15
};

constexpr size_t kReportSectionSize = 20;
constexpr size_t kReportTextSize = 128;  // text keys: up to 127 characters

// The section of a page kind: orientation 1 (portrait) the name ending in 0 (or -0), any other
// the one ending in 1 (or -1); "" for kind 9, negative kinds and kinds above 15. out holds
// kReportSectionSize bytes; answers out.
char* RespReportSection(int32_t kind, int32_t orientation, char* out);
// The header's own section (PRINTCOND0/1) and the page decorations' (PRINTFREE0/1).
const char* RespReportHeaderSection(int32_t orientation);
const char* RespReportFreeSection(int32_t orientation);

// ---- blocks -------------------------------------------------------------------------------

enum class BlockClass : uint8_t { Table, SleepTable, Graph };

// The blocks after the header, free texts and user items.
enum class ReportBlock : uint8_t {
  RespReport, RespIndex, RespIndexX, RespIndexL, RespIndexR, RespIndexP, RespIndexY, Oxygen, OxygenX, Arousal, Chs,
  PlmsIndex, Hr, Cpap, Emg,
  SleepReport, SleepReportEx, SleepReportEx2, Topic,
  RespGraph, SaO2Graph, PosGraph, HypnoGraph, PlmsGraph, HrGraph, CpapGraph, EmgGraph, TrendGraph, PlmsHistgram,
  SaO2Histgram, SaO2DevGraph, HrDevGraph,
};

struct ReportBlockInfo {
  ReportBlock block;
  BlockClass cls;
  const char* key;        // the block key (the CPAP block: RespCPAPReportPos; histograms: the first)
  const char* columnKey;  // tables: the column position keys' stem ("RespTablePos" -> RespTablePos%i)
  int32_t arg;            // tables: the result block; graphs: the trace mode (0: painter or special)
};
const ReportBlockInfo& BlockInfo(ReportBlock b);

// The blocks of a page kind in their order (empty for 9 and unknown kinds); preview: the
// preview's own order of a free-form page (the same set).
const std::vector<ReportBlock>& PageBlocks(int32_t kind, bool preview = false);
// True when the page kind draws the block of this key.
bool PageListsKey(int32_t kind, const char* key);

// ---- page lists ---------------------------------------------------------------------------

struct ReportPageEntry {
  int32_t kind;
  std::string title;
};
struct ReportPageFlags {
  bool hrDone, cpapDone, emg;   // RESPINFO_REPORTDONE 92 and 93 above 0; EMG trend on with a slot
  std::string freeTitle[6];     // SleepReportTitle of FREEFORM%i-1
};
// The preview's page list: the free-form pages with a title of 2 characters or more, then the
// others in their order.
std::vector<ReportPageEntry> ReportPageList(const ReportPageFlags& flags);
// The pages of "ALL Print...": kinds 0 to 5.
std::vector<int32_t> PrintAllPages();
// The page a report from the main window starts on: 10 when free-form page 1 has a title of 2
// characters or more, else 0.
int32_t FirstReportPage(const std::string& freeTitle1);

// ---- drawing steps ------------------------------------------------------------------------

struct ReportRect {
  int32_t left, top, right, bottom;
};

// A key of a section, mapped by the printing library into the page: the count of numbers it
// held (2 or more make left and top valid, 4 the whole rectangle).
using ReportKeyReader = std::function<int(const char* key, ReportRect& out)>;
// A text or integer key of a section.
using ReportTextReader = std::function<std::string(const char* key)>;
using ReportIntReader = std::function<int32_t(const char* key)>;

enum class CellAlign : uint8_t { Left, Centre, Right };

struct ReportStep {
  enum Kind : uint8_t {
    kText,        // text with its top-left at (rect.left, rect.top), in colour; with room
                  // (rect.right above rect.left) a text wider than it is drawn smaller to fit
    kCell,        // text on one line at the top of rect, clipped to it, aligned
    kGreyBand,    // rect filled with the light grey stock brush (bottom included)
    kFrame,       // (L, T-1), (L, B), (R, B), (R, T-1), back: the black stock pen
    kLine,        // (L, T) to (R, B), black stock pen
    kGraph,       // graph block `block` in rect; arg: trace index or painter kind
    kFreeSection, // the printing library's page decorations of section `text`
  } kind;
  int font;
  ReportRect rect;
  std::string text;
  CellAlign align = CellAlign::Left;
  uint32_t colour = 0;  // kText: a COLORREF
  int32_t percent = 100;  // kCell: drawn in the step's font scaled to this share of its height
  ReportBlock block = ReportBlock::RespReport;
  int32_t arg = 0;
};
using ReportSteps = std::vector<ReportStep>;

// ---- header, free texts, user items -------------------------------------------------------

// The header's rows in their printed order; textId 0 the date, -1 the height, -2 the weight,
// -3 the BMI.
struct RespHeaderItem {
  const char* posKey;
  const char* labelKey;
  int32_t textId;
  bool masked;
  const char* separator;
};
extern const RespHeaderItem kRespHeaderItems[];
extern const size_t kRespHeaderItemCount;

// A masked text: one "*" for each character (a double-byte character is one).
std::string MaskedReportText(const std::string& text);
size_t ReportCharacters(const std::string& text);

struct RespHeaderInputs {
  ReportKeyReader pagePosition;      // keys of the page's section (PrgNamePos)
  ReportKeyReader headerPosition;    // keys of PRINTCOND0/1
  ReportTextReader headerLabel;      // labels of PRINTCOND0/1
  std::string title;                 // SleepReportTitle of the page's section
  std::function<std::string(int32_t id)> patientText;
  int32_t date[3] = {};              // year, month, day of the recording
  bool privateMask = false;
  int32_t height = 0, weight = 0;    // 0.1 cm, g
  std::string freeSection;           // PRINTFREE0/1
};
// One header line: label, separator and value; "" when the label is 2 characters or shorter.
std::string RespHeaderLine(const std::string& label, const char* separator, const std::string& value);
void PlanRespHeader(const RespHeaderInputs& in, ReportSteps& out);

// FreeTextPos%i / FreeText%i, %i = 1 to 8, in font 6.
void PlanFreeTexts(const ReportKeyReader& position, const ReportTextReader& text, ReportSteps& out);

// The eight user item tables in font 7; value gives the text of a report field id (ids 500 and
// above are not served here).
void PlanUserItems(const ReportKeyReader& position, const ReportTextReader& text, const ReportIntReader& number,
                   const std::function<std::string(int32_t id)>& value, ReportSteps& out);

// ---- report tables ------------------------------------------------------------------------

// One cell of a RespReportTableText.
struct ReportTableCell {
  int32_t row, column;
  std::string text;  // without its alignment mark
  CellAlign align;
  std::string raw;   // as written, mark included
};
// LF ends a line, TAB or CR a cell, NUL or the size the text; a cell holds at most 254
// characters: a longer one is cut there (never inside a double-byte character) and ends the
// table. A cell that the text's end closes is drawn too.
std::vector<ReportTableCell> TokenizeReportTable(const char* text, size_t size);

// The row band of row r in a table of n rows over [top, bottom] (product first); fixed: rows of
// fixed height instead (the CPAP tables).
ReportRect ReportRowBand(int32_t top, int32_t bottom, int32_t rows, int32_t r, int32_t fixedHeight = 0);

// Column x positions of stem%i, %i = 1 to max, up to the first key with fewer than 2 numbers.
std::vector<int32_t> ReportColumns(const ReportKeyReader& position, const char* stem, int max);

// The width of a text in the table's font (device units).
using ReportTextWidth = std::function<int32_t(const std::string& text)>;

// Right-aligned figures carry trailing spaces that set them in from their column's right edge.
// In a table with a column too narrow for its padded figures, every right-aligned cell of the
// table loses the same number of trailing spaces (the fewest that let the figures of every
// column fit, never more than a cell has), so the figures keep one right edge down each column
// and sit as far in from it in every column, instead of a narrow column's figures losing their
// padding while the next column's keep theirs and look left-aligned under their heading. A
// figure too wide for its column even unpadded does not count (it is drawn from the column's
// left edge). Cells of a column without a right boundary are left alone.
void FitRightAlignedColumns(std::vector<ReportTableCell>& cells, const std::vector<int32_t>& columns,
                            const ReportTextWidth& width);

// The right edge of a left-aligned cell of the event table: it runs on over the empty cells
// after it in its row, up to the column of the next cell with text (the title line and the
// type names of the heading to the table's edge or the next heading), and stops there.
int32_t LeftCellRight(const std::vector<ReportTableCell>& cells, size_t at, const std::vector<int32_t>& columns,
                      int32_t tableRight);

// The width of a text in the table's font scaled to percent of its height (100: the font itself).
using ReportScaledWidth = std::function<int32_t(const std::string& text, int32_t percent)>;

// How a text cell (a heading or a row title, never a figure) too wide for its room is drawn
// whole: broken onto two lines where the row's band holds two text lines of lineHeight and both
// halves fit (the most even of the breaks plat::LineBreaks932 allows), else on one line in the largest smaller font that fits, down to
// kSmallestCellPercent of the table's font (below that, the smallest, clipped as ever). A text
// that fits its room stays one line in the table's font.
constexpr int32_t kSmallestCellPercent = 50;
struct CellFit {
  std::vector<std::string> lines;
  int32_t percent = 100;
};
CellFit FitTextCell(const std::string& text, int32_t room, int32_t bandHeight, int32_t lineHeight,
                    const ReportScaledWidth& width);

// A report table (font 4, CPAP font 8 with rowHeight fixed): grey heading band, frame, the
// cells. clipToColumn: RespReportPos clips left cells where the next cell of their row with
// text begins (LeftCellRight), the others widen them to the table's right edge. Nothing when the key holds fewer than 4 numbers or lines <= 0. width,
// when given, measures the right-aligned columns (FitRightAlignedColumns). maxRowHeight, when
// above 0, caps the row height: a table the builder left with fewer lines than its frame was
// made for (a heading alone) keeps rows of a text line's height instead of one grey block.
// scaled, when given with the font's lineHeight, fits the centred and left-aligned cells too
// wide for their cell (FitTextCell): a two-line cell is two steps, one under the other.
void PlanReportTable(const ReportRect& area, const std::vector<int32_t>& columns, const char* text, size_t size,
                     int32_t lines, int font, bool clipToColumn, int32_t fixedRowHeight, ReportSteps& out,
                     const ReportTextWidth& width = {}, int32_t maxRowHeight = 0, const ReportScaledWidth& scaled = {},
                     int32_t lineHeight = 0);

// What the oxygenation table's "SaO2 Times" Total counts, said on the page (language 0
// English, 1 Japanese): with sao2IndexMode 0 the total sleep time (Total = NREM + REM); with any
// other value the sleep period, its wake and MT included (Total above NREM + REM).
std::string OxygenTotalCaption(int32_t sao2IndexMode, int32_t language);

// A caption in the heading band of the report table planned from out[first] on (its title the
// first cell): right-aligned against the table's right edge, a margin of a sixth of a line clear
// of the frame and of the title, in the table's font or the largest smaller size down to
// kSmallestCellPercent that fits (clipped below that). Nothing without a title cell or caption.
void PlanHeadingCaption(ReportSteps& out, size_t first, const ReportRect& area, const std::string& caption,
                        const ReportScaledWidth& scaled, int32_t lineHeight);

// A sleep table (font 2): cells at their column x with no alignment, row r at
// T + r x h / divisor; heading band and frame (topics: the three edges only). ex2: the
// column skips of SleepReportPosEx2 in its first six rows.
void PlanSleepTable(const ReportRect& area, const std::vector<int32_t>& columns, const char* text, size_t size,
                    int32_t lines, bool topics, bool ex2, ReportSteps& out);

// ---- graphs -------------------------------------------------------------------------------

// The bands of the stacked trend graph: band i of n over rect.
ReportRect TrendBand(const ReportRect& rect, int32_t n, int32_t i);
// What the stage strip of the stacked trend graph wants, in device units: `want` for its rows'
// labels, while every other band keeps `least` (its title, hour labels and some plot); none
// (0) leaves the bands equal.
struct StripNeed {
  int32_t want = 0, least = 0;
};
// The stage strip's need in a graph font lineHeight high, for `stages` stage rows and `topics`
// topic rows: its title line and time labels, and each row three quarters of a line apart
// (its labels' smallest size with a gap); every other graph keeps four lines.
StripNeed PrintedStripNeed(int32_t lineHeight, int32_t stages, int32_t topics);

// A used trace of the trend condition as the graph blocks see it.
struct TraceView {
  int16_t mode;  // RespTraceKind
  bool window;   // it has a trace window in the trend window
};
// A graph block (key of 4 numbers, font 5): kGraph steps with the trace index (trace graphs),
// the painter's kind (histograms: 0 total, 1 NREM, 2 REM; other painters 0). emgSlot is
// RESPINFO_EMGTRENDSLOT (the trace number + 1); DSA traces print only with dsaEnable. In the
// stacked trend graph the stage strip's band (a hypnogram trace) gets strip.want where that is
// more than an even band, as far as every other band keeps strip.least; the others share the
// rest evenly and keep their order.
void PlanGraph(ReportBlock block, const ReportKeyReader& position, const std::vector<TraceView>& traces,
               int32_t emgSlot, bool dsaEnable, ReportSteps& out, StripNeed strip = {});

// ---- report field ids and the report values CSV -------------------------------------------

// Where the text of a RespReportFieldId comes from.
struct FieldSource {
  enum Kind : uint8_t { None, Fixed, Sleep, Breath, Patient, Date, Height, Weight, FileName } kind = None;
  int32_t item = 0;   // Sleep, Breath: the item; Patient: the text id
  int32_t block = 0;  // Breath: the result block
  const char* text = nullptr;  // Fixed
};
FieldSource RespReportFieldSource(int32_t id);

// The lookups behind the ids.
struct FieldLookups {
  std::function<std::string(int32_t item)> sleepItem;
  std::function<std::string(int32_t block, int32_t item)> breathItem;
  std::function<std::string(int32_t id)> patientText;
  int32_t date[3] = {};
  int32_t height = 0, weight = 0;
  std::string recordPath;
};
// The text of an id ("" for ids outside the table).
std::string RespReportFieldText(int32_t id, const FieldLookups& look);

struct CsvColumn {
  int32_t id;         // 1: an empty column
  std::string title;
};
struct CsvClock {
  int32_t year, month, day, hour, minute, second;
};
// The CSV columns of section CSVFORM: columns 1 to count whose %i-1 is above 0.
std::vector<CsvColumn> CsvColumns(int32_t count, const ReportIntReader& number, const ReportTextReader& text);
// One CSV field: a value holding a comma, a quote or a line end is quoted, its quotes doubled.
std::string CsvField(const std::string& value);
// The bytes of the report values CSV of layout type (0 vertical, 1 heading and values, 2 values,
// other nothing); no closing zero bytes.
std::string RespReportCsvText(int32_t type, const std::vector<CsvColumn>& columns, const CsvClock& now,
                              const std::function<std::string(int32_t id)>& value);

}  // namespace airscan_plug
