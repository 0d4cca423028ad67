// What the bio and spectrum trend graphs and their setting dialogs compute, as plain numbers and
// texts: the physical value of a trend point, the value scale and its labels, the selection the
// trend edits cover, the trend data text, the spectrum map's divisions and colours, the EMG level
// and scale dialog values, and the desaturation and heart-rate distribution tables. The window
// procedures and dialogs only draw and store what these give them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "breathkit.h"

namespace breathkit::view {

// ---- trend points and the value scale -----------------------------------------------------------

// The unit the slot's values are in, as its graph's title line names it: SaO2 in %, CPAP in cm
// (of water), the heart rate in beats a minute; a bio signal, and the breathing sum of a Resp
// Correlate slot, in the unit of its channel (the main source's text, which the plug-in fills
// from the recording when it binds the channel; empty when the recording names none). The effort
// index has no unit and is named "index"; the regression and correlation coefficients are drawn
// ten times their value ("coef. x10"). A Position graph names its rows instead: "".
std::string TrendUnit(const RespTrendSlot& s);

// PHYSSPAN / DIGSPAN of the slot's main source; 0 when either is 0, so that such a slot draws
// flat at its physical minimum instead of dividing by zero.
double TrendRatio(const RespTrendSlot& s);
// The physical value of a raw trend point: HR hundredths of a bpm; a bio signal of analysis
// type 3 or 6 (peak-to-peak) raw x ratio; anything else its calibrated value.
double PhysicalValue(const RespTrendSlot& s, int32_t raw);
// The raw value of physical 0 (what "SpO2 Delete Data" writes); DIGMIN when PHYSSPAN is 0.
int16_t RawOfZero(const RespTrendSlot& s);

// The trend points a selection of seconds covers, cut at the end of the data; count 0 when the
// first point lies outside the data or the slot has no milliseconds per point.
struct PointSpan {
  int64_t first = 0, count = 0;
};
PointSpan SelectionPoints(int32_t selStart, int32_t selEnd, int32_t divTime, int64_t pointsInUse);

// The height of value v over plotHeight pixels on the scale min-max, limited to 0..plotHeight;
// 0 (flat) for a scale without span.
int32_t ValueHeight(double v, int32_t minScale, int32_t maxScale, int32_t plotHeight);
// The label of quarter line k (1-4): "%3.1f " for a scale starting below 100 and spanning less
// than 200, else "%i ".
std::string QuarterLabel(int32_t minScale, int32_t maxScale, int k);
// The Position graph's scale from its level rows; false (scale untouched) without rows.
bool PositionScale(const RespTrendSlot& s, int32_t* minScale, int32_t* maxScale);
// A Position graph without level rows: the codes its n points hold (as physical values), one
// code more on either side, so that every code has its own line and none lies on the plot's
// edge; codes the codes from the lowest to the highest held (empty when they are more than 8,
// which keep the four quarter lines). False (scale untouched) without points.
bool PositionCodeScale(const RespTrendSlot& s, const int16_t* points, int64_t n, int32_t* minScale,
                       int32_t* maxScale, std::vector<int32_t>* codes);

// A bio signal's amplitude trace ((P-P)/2 or P-P): each point is the swing of a window that may
// be shorter than a breath, so that neighbouring points differ with the breath's phase. Where a
// pixel column holds several points a line through all of them is as high as that spread (over
// a night a solid band); the column is drawn at the mean of its points instead.
bool AmplitudeTrace(const RespTrendSlot& s);
struct TraceColumn {
  int32_t x;
  double sum;
  int32_t count;
  double Mean() const { return sum / count; }
};
// Adds a point at column x: to the last column when it is x, else as a new column.
void AddToColumn(std::vector<TraceColumn>& columns, int32_t x, double v);

// The hour marks of the bio and spectrum graphs: every TickSeconds after t0, x from the plot's
// left edge.
struct HourMark {
  int32_t x;
  int32_t hour;
  int32_t minute;  // 0 on the hour; under 3 hours of view marks between the hours
};
std::vector<HourMark> BioHourMarks(const RESPINFO& r, int32_t plotWidth);

// ---- the popup ---------------------------------------------------------------------------------

// The "Min Scale" entries 3001-3060 and the "Max Scale" entries 3201-3260 (i = id - 3001 or
// id - 3201), and the spectrum graph's "Power Range Scale" 3200-3226 and "Freq Scale" 3400-3404;
// 0 for an index out of range (check it with the count first).
constexpr int kScaleEntries = 60, kPowerEntries = 27, kFreqEntries = 5;
int32_t MinScaleEntry(int i);
int32_t MaxScaleEntry(int i);
int32_t PowerEntry(int i);
int32_t FreqEntry(int i);

// The bio graph's commands on its record and slot that need no window: scales, colour, view
// time, the EMG trend switches and the detect marker (shift: Shift held). The copies and the
// dialogs are the window's.
struct BioEffect {
  bool acted = false;
  bool modified = false;  // RESPINFO_MODIFIED set
  int refresh = -1;       // the refresh level, -1 none
  int notify = 0;         // an RVWN_* code
  bool imageCopy = false;
};
BioEffect BioGraphCommand(RESPINFO& r, int slot, uint32_t id, bool shift);
// "Position Change" (1180-1187) and "SpO2 Delete Data" (1190) over the selection: the points
// overwritten, 0 when nothing was.
int64_t SelectionEdit(RESPINFO& r, int slot, uint32_t id, int32_t selStart, int32_t selEnd);
// The spectrum graph's commands.
BioEffect DsaGraphCommand(RESPINFO& r, int slot, uint32_t id);

// ---- the trend data text ------------------------------------------------------------------------

// The stage of every second (stage index in the low 16 bits, 0 none) as the hypnogram gives it
// per epoch; the table reaches past the sleep end. stageOf(ctx, e) answers the stage word of
// epoch e; epochs is what the hypnogram holds. Empty when there are neither epochs nor a sleep
// end.
std::vector<uint16_t> SecondStages(const RESPINFO& r, int32_t epochs, uint32_t (*stageOf)(void*, int32_t),
                                   void* ctx);
// "W", "R", "1" ... "AD" for stages 1-9, "" for anything else.
const char* StageLetter(uint16_t stage);
// The trend data text of a slot: title, empty line, header, one line per point. withStage adds
// the stage column from stages (empty fields beyond it).
std::string TrendDataText(const RESPINFO& r, const RespTrendSlot& s, bool withStage,
                          const std::vector<uint16_t>& stages);

// ---- the spectrum map ---------------------------------------------------------------------------

constexpr int kDsaRows = 60;
constexpr int kDsaFloats = 64;
// Frequency divisions: 4 when the span divides by 4, else 5; 0 for a span of 0 or less.
int DsaDivisions(int32_t freq);
// The rows drawn in a column plotHeight pixels high for freq Hz: those whose top lies within
// the plot.
int DsaVisibleRows(int32_t plotHeight, int32_t freq);
// Row r spans [top, rowBottom] for the bottom line at bottom.
void DsaRowSpan(int r, int32_t bottom, int32_t plotHeight, int32_t freq, int32_t* top, int32_t* rowBottom);
// The colour index of a power: whole steps of (max - min) above min, 0..15; 0 for a range
// without span.
int DsaColorIndex(float power, int32_t minScale, int32_t maxScale);
// The spectrum trend's text: the value column is the total power of each point's 60 rows.
std::string DsaDataText(const RESPINFO& r, const RespTrendSlot& s);

// ---- the setting dialogs ------------------------------------------------------------------------

// The EMG level edit: the text x 100 truncated, kept only from 0 to 10000; *level unchanged
// (false) otherwise or for a text that is no number.
bool ReadEmgLevel(const char* text, int32_t* level);
std::string EmgLevelText(int32_t level);  // "%3.2f" of level x 0.01
// A scale edit: the text as a number truncated toward zero; false for no number.
bool ReadScaleValue(const char* text, int32_t* value);
// OK of the scale dialog: false (beep, stay open) for equal values, else the ordered pair.
bool OrderScale(int32_t a, int32_t b, int32_t* minScale, int32_t* maxScale);

// ---- the distribution tables --------------------------------------------------------------------

// The desaturation and heart-rate distribution texts; sepKind 0 comma, 1 blank, 2 tab, else
// comma. Empty when the list is missing or empty.
std::string DesatDistributionText(const RESPINFO& r, int sepKind);
std::string HrDistributionText(const RESPINFO& r, int sepKind);
// The text in a zero-filled movable block of at least (records + 4) x 256 bytes; null for an
// empty text or no memory.
HRESPBLOCK TextBlock(const std::string& text, int64_t records);

// The heart-rate rise records the SaO2 report keeps beside the desaturations (eight of their
// twelve words), with the low heart-rate cutoff (hundredths of a bpm) of their head.
struct HrRise {
  int32_t recoverySecond, nadirSecond, reference, atNadir;
  int32_t peakSecond, peak, unused, base;
};
bool ReadHrRises(const RESPINFO& r, int32_t* cutoff, std::vector<HrRise>* out);
bool ReadDesaturations(const RESPINFO& r, std::vector<SaO2IndexRecord>* out);
// Recovery seconds from the sleep onset to the sleep end (the record's end when the sleep end
// is not usable).
bool InAnalysisRange(const RESPINFO& r, int64_t second);

}  // namespace breathkit::view
