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
// The scroll bar and trace k of used for a client of w x h and a font h high.
TrendBox TrendScrollBox(int w, int h, int fontHeight);
TrendBox TrendTraceBox(int k, int used, int w, int h, int fontHeight);

// The trend window's factory place within a work area w wide (relative to its corner): right
// of the stager's trend window (100, 50, 500 x 600) with a gap where both fit, else one
// caption (captionHeight) plus a frame lower and further right, so that neither hides the other.
using TrendPlace = TrendBox;
TrendPlace FactoryTrendPlace(int workWidth, int captionHeight);

// The window a trace kind is shown in.
enum class TraceWindowKind { Static, BioGraph, Hypnogram, RespGraph, PlmGraph, DsaGraph, NoTrend };
TraceWindowKind TraceWindowOf(int16_t mode, bool dsaEnabled);
// A trace that takes the cursor and refreshes (a DSA trace only with the DSA set-up).
bool TraceFollows(int16_t mode, bool dsaEnabled);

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
