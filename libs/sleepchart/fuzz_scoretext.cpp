// Reads any bytes as a score text file with both loaders, computes the report and its texts
// from what was read, and writes the score back: a written score must read back the same.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fuzzing/scratch.h"
#include "shell_portable.h"
#include "sleepchart.h"

namespace {

// The figures; with texts, the report texts of every layout and the item texts too (the plain
// loader's record gets the figures only: its texts would take the same paths as the other's).
void Report(HHYPINFO h, bool texts) {
  NSLEEPCHARTCalculateSleepReport(h, 0);
  if (!texts) return;
  // One caller's block for every run, as a plug-in keeps its own.
  static HHYPTEXT block = sleepchart::shell::NewTextBlock(65536);
  for (int layout = 0; layout < 3; ++layout) NSLEEPCHARTCreateSleepReportTextType(h, layout, 1, block, 2);
  NSLEEPCHARTCreateSleepTopicText(h, 0, block, 0);
  char item[64];
  for (int32_t i = 10; i <= 71; ++i) NSLEEPCHARTGetSleepReportItemText(h, i, item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = fuzzing::ScratchPath("scoretext", ".txt");
  static const std::string out = fuzzing::ScratchPath("scoretext", "-out.txt");
  if (!fuzzing::WriteScratch(in, data, size)) return 0;
  // The factory table gives the stages their score labels. The records live across runs (the
  // settings file is read once); each run starts them on a new stage buffer.
  static HHYPINFO plain = NSLEEPCHARTCreateInfo(nullptr, SLEEPCHART_FACTORY_INF);
  static HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, SLEEPCHART_FACTORY_INF);
  static HHYPINFO again = NSLEEPCHARTCreateInfo(nullptr, SLEEPCHART_FACTORY_INF);
  NSLEEPCHARTCreateStageBuffer(plain, 300);
  NSLEEPCHARTLoadScoreTextFile(plain, in.c_str());
  Report(plain, false);

  const int32_t n = NSLEEPCHARTLoadScoreTextFileEx(h, in.c_str());
  // A text without a score leaves the whole 28,800-epoch buffer unscored, whose report is the
  // same every time: it is made once, the others are reports of what the text held.
  static bool emptyReported = false;
  if (n > 0 || !emptyReported) {
    Report(h, true);
    emptyReported = emptyReported || n <= 0;
  }
  if (n > 0 && NSLEEPCHARTSaveScoreTextFile(h, out.c_str()) == n) {
    if (NSLEEPCHARTLoadScoreTextFileEx(again, out.c_str()) != n) __builtin_trap();
    for (int32_t e = 0; e < n; ++e)
      if (NSLEEPCHARTGetStageInfo(again, e) != NSLEEPCHARTGetStageInfo(h, e)) __builtin_trap();
  }
  return 0;
}
