// The sleep report's two table texts as SLEEPCHART writes them (the summary table and the
// topic table, cells split by TAB), for the report pages of the scorer and the stager.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "sleepchart.h"

namespace plugsupport {

// A table text written into a zeroed movable block of blockSize bytes: its bytes and line count.
struct SleepTableText {
  std::string text;
  int32_t lines = 0;
};
inline SleepTableText SleepTableTextOf(HHYPINFO record, int32_t language, bool topics, size_t blockSize) {
  SleepTableText t;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
  if (!block) return t;
  t.lines = topics ? NSLEEPCHARTCreateSleepTopicText(record, language, block, HYPSEP_TAB)
                   : NSLEEPCHARTCreateSleepReportText(record, language, block, HYPSEP_TAB);
  if (const char* p = static_cast<const char*>(GlobalLock(block))) {
    t.text.assign(p, strnlen(p, blockSize));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return t;
}

}  // namespace plugsupport
