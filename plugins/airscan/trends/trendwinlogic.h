// What the trend window NVIEWRESPTREND decides without windows: where each trace and the scroll
// bar go, which window class a trace kind gets, and the order in which the report text is put
// together from BREATHKIT's pieces. Its scroll arithmetic is the panel's (tables.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

struct TrendBox {
  int x = 0, y = 0, cx = 0, cy = 0;
};
// The scroll bar and trace k of used for a client of w x h and a font h high: the traces share
// the height above the bar evenly.
TrendBox TrendScrollBox(int w, int h, int fontHeight);
TrendBox TrendTraceBox(int k, int used, int w, int h, int fontHeight);

// The height a trace's window wants so that it reads well, the least it keeps when another
// trace takes height from it, and whether it takes height from the others for its want (the
// stage strip, whose rows' labels need it) or only shares the height evenly.
struct TraceNeed {
  int want = 0, least = 0;
  bool takes = false;
  bool capped = false;  // never more than its want where the strip takes height (a text)
};
// A stage strip (the hypnogram) in a graph font fontHeight high with `stages` stage rows and
// `topics` topic rows: its title and time bands, and every row a label's height apart.
TraceNeed StageStripNeed(int fontHeight, int stages, int topics);
// A BREATHKIT graph wants its title band, its hour labels and a line of plot between them, and
// keeps half a line of plot; a text trace wants and keeps a line.
TraceNeed GraphNeed(int fontHeight);
TraceNeed TextTraceNeed(int fontHeight);
// The traces' boxes above the scroll bar: a trace that takes height gets its want where that is
// more than its even share, as long as every other trace keeps its least height (else as much
// as leaves them that, never less than the even share); the others share the rest evenly, a
// text trace taking no more than its line. Otherwise the boxes are TrendTraceBox's.
std::vector<TrendBox> TrendTraceBoxes(const std::vector<TraceNeed>& needs, int w, int h, int fontHeight);
// The client height at which every trace gets its want, with the scroll bar.
int TrendClientHeight(const std::vector<TraceNeed>& needs, int fontHeight);

// The trend window's factory place within a work area w x h (relative to its corner): right
// of the stager's trend window (100, 50, 500 x 600) with a gap where both fit, else one
// caption (captionHeight) plus a frame lower and further right, so that neither hides the other.
// It is 600 high, taller where its traces want more (wantHeight) as far as the work area reaches.
using TrendPlace = TrendBox;
TrendPlace FactoryTrendPlace(int workWidth, int workHeight, int captionHeight, int wantHeight);

// The window a trace kind is shown in.
enum class TraceWindowKind { Static, BioGraph, Hypnogram, RespGraph, PlmGraph, DsaGraph, NoTrend };
TraceWindowKind TraceWindowOf(int16_t mode, bool dsaEnabled);
// A trace that takes the cursor and refreshes (a DSA trace only with the DSA set-up).
bool TraceFollows(int16_t mode, bool dsaEnabled);
// The need of a trace of that kind: the stage strip's for the hypnogram, a graph's for the
// BREATHKIT graphs, a text's for the static traces.
TraceNeed TraceNeedOf(int16_t mode, bool dsaEnabled, int graphFontHeight, int stages, int topics);

// The report text's pieces in order: which BREATHKIT text, its variant, the line breaks that
// follow it and whether it is added even when its call wrote nothing.
enum class ReportPieceKind { Resp, Index, Arousal, Oxygen, SaO2, PLMs };
struct ReportPieceSpec {
  ReportPieceKind kind;
  int32_t variant;
  int breaks;
  bool always;
};
const std::vector<ReportPieceSpec>& ReportTextPlan();
// One piece as its call left it: the text and the call's answer (lines written).
struct ReportPiece {
  std::string text;
  int32_t lines;
};
// The pieces joined by the plan (pieces[i] belongs to plan entry i); the whole is cut to at most
// cap - 1 bytes so that it and its NUL fit the clipboard block.
std::string AssembleReportText(const std::vector<ReportPiece>& pieces, size_t cap);
constexpr size_t kReportTextBlock = 393216, kReportPieceBlock = 32768;

}  // namespace airscan_plug
