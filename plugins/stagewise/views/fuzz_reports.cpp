// The report figures and cells over any night and any layout file. The input's first 16 bytes
// are the record's values (epoch length, recording length, time mode, the computation), the
// next 240 the night (one stage code a byte, low 4 bits), and the rest the layout file; every
// eighth report item is formatted, each with one of the stager's formats or the layout file's own
// text and one list place (the input chooses), and then one of four (the computation value's bits
// 22-23 choose): the special text layout (one of its kinds, one language), the second special
// layout, the sleep parameter summary, or the layout file's text laid into a cell as a label.
// Cells must stay within their 256 bytes and texts within the 64 KB block.
#include <cstdint>
#include <cstring>
#include <string>

#include "plugins/stagewise/engine/fuzz_record.h"
#include "plugins/stagewise/engine/nullhypno.h"
#include "platform/mbcs.h"
#include "plugins/stagewise/views/cellfit.h"
#include "plugins/stagewise/views/reportitems.h"
#include "plugins/stagewise/views/reporttext.h"
#include "plugins/stagewise/views/stagereport.h"
#include "sleepchart.h"
#include "platform/fuzzing/input.h"
#include "platform/fuzzing/scratch.h"

namespace {

using namespace stagewise;

class Night final : public NullHypno {
 public:
  const uint8_t* codes = nullptr;
  int32_t count = 0, seed = 0;
  int32_t GetInfo(int32_t item, int32_t index) override {
    return item == HYPINFO_EPOCHCOUNT ? count : (seed >> (index & 15)) & 0xFFF;
  }
  uint32_t GetStageInfo(int32_t epoch) override {
    if (epoch < 0 || epoch >= count) __builtin_trap();  // only the epochs it said it has
    return codes[epoch];
  }
  int32_t SetStageReport(int32_t, int32_t, int32_t) override { return 1; }
  int32_t GetStageReport(int32_t index, int32_t item) override { return (seed ^ (item * 7919 + index)) % 4000 - 100; }
  int32_t GetPatientText(int32_t id, char* b) override {
    std::memset(b, 'p', kPatientTextBuffer - 1);
    b[kPatientTextBuffer - 1] = 0;
    return id;
  }
  int32_t GetEnableEpochCount(int32_t start, int32_t n) override { return start + n - (seed & 3); }
  int32_t CalculateAreaSleepReport(int32_t area, int32_t, int32_t) override { return (seed >> area) % 300 - 10; }
  int32_t GetAreaStageReport(int32_t, int32_t area, int32_t stage) override { return (seed >> (area + stage)) % 200; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string layout = fuzzing::ScratchPath("reports", ".inf");
  fuzzing::Input in{data, size < 16 ? size : 16};
  const RunRecord info;
  const int32_t a = in.Next(), b = in.Next(), c = in.Next(), d = in.Next();
  info->epochTime = (a & 0xFF) - 4;  // zero and negative lengths too
  info->sampleRate = (a >> 8) & 0x3FF;
  info->totalPoints = b & 0x7FFFFFF;
  info->timeMode = static_cast<int16_t>(c & 1);
  info->reportErrorColor = static_cast<int16_t>((c >> 1) & 1);
  info->nonScoredSPT = static_cast<int16_t>((c >> 2) & 1);
  info->reportKind = static_cast<int16_t>((c >> 3) & 3);
  for (int i = 0; i < 6; ++i) info->startClock[i] = (d >> (i * 5)) & 63;
  const size_t head = size < 16 ? size : 16;
  // Two hours of 30-s epochs: every figure's paths (onset, latencies, the night's thirds and
  // areas) with a night whose report costs a run little (every figure goes over the night).
  constexpr size_t kMostEpochs = 240;
  const size_t nightBytes = size - head < kMostEpochs ? size - head : kMostEpochs;
  Night night;
  night.codes = data + head;
  night.count = static_cast<int32_t>(nightBytes);
  night.seed = a ^ b;
  info->reports.ReportCheckOff = static_cast<int16_t>((c >> 5) & 1);
  ComputeStageReport(*info, &night);
  const uint8_t* rest = data + head + nightBytes;
  const size_t restSize = size - head - nightBytes;
  if (!fuzzing::WriteScratch(layout, rest, restSize)) return 0;
  std::snprintf(info->reportLayoutFile, kPathSize, "%s", layout.c_str());
  // The layout file's own texts as formats, and the stager's.
  std::string formats(reinterpret_cast<const char*>(rest), restSize < 64 ? restSize : 64);
  const char* fixed[] = {"%4.1f", "%i", "%2i:%02i:%02i", formats.c_str()};
  // Every eighth item (the input chooses which eighth), each with one of the formats and one of
  // the list places the input chooses: the other items and pairings come with other inputs, so
  // that an input costs little and the runs a second stay many.
  const int32_t lists[] = {0, 199, 200, -1};
  for (REPORTITEM item = -1 + ((c >> 19) & 1) + 2 * ((c >> 20) & 3); item <= 340; item += 8) {
    const int32_t pick = item / 2 + (c >> 14);
    const char* f = fixed[pick & 3];
    const int32_t list = lists[(pick >> 2) & 3];
    char out[kCellTextSize + 8];
    std::memset(out, 0x55, sizeof out);
    const int32_t n = FormatReportItem(*info, (item & 7) == 7 ? 8 : 0, item, list, f, out);
    if (out[kCellTextSize] != 0x55 || (n != 0 && (n > 255 || n < -255))) __builtin_trap();
  }
  const int part = (c >> 22) & 3;  // 0 to 2 a text layout, 3 the label
  if (part < 3) {
    ReportTextBlock block;
    if (part == 0) BuildSpecialTextLayout(*info, night, 3 + ((c >> 16) & 3), block, c >> 8);
    if (part == 1) BuildSpecialText2Layout(*info, night, block, c >> 10);
    if (part == 2) BuildSleepParameterSummary(*info, night, (c >> 18) & 1, block, c >> 12);
    if (block.text().size() > kReportTextBlock - 2) __builtin_trap();
    return 0;
  }
  // The layout's texts as labels laid into cells of any size: every break lies within the text
  // and every line drawn is a piece of it.
  const std::string label(reinterpret_cast<const char*>(rest), restSize < 200 ? restSize : 200);
  for (const plat::TextBreak& br : plat::LineBreaks932(label))
    if (br.firstEnd == 0 || br.firstEnd > br.secondStart || br.secondStart >= label.size()) __builtin_trap();
  const PageRect cell{0, 0, (d & 0x3FF) - 8, ((d >> 10) & 0xFF) - 8};
  const FittedCellText fit = FitCellText(label, cell, [](const std::string& t, int32_t percent) {
    return TextExtent{static_cast<int32_t>(t.size()) * 7 * percent / 100, 12 * percent / 100};
  });
  if (fit.percent < kSmallestTextPercent || fit.percent > 100 || fit.lines.empty() || fit.lines.size() > 2) __builtin_trap();
  for (const PlacedLine& l : fit.lines)
    if (label.find(l.text) == std::string::npos) __builtin_trap();
  return 0;
}
