// Opens any bytes as a trend file (.RTD) beside a small sound event file, reads every slot's
// points back, saves the trend file again and reads what it wrote.
#include <cstdint>
#include <cstring>
#include <string>

#include "breathkit.h"
#include "platform/movable.h"
#include "platform/fuzzing/scratch.h"

namespace {

// Every point of every slot that claims points, read where a caller reads them.
void ReadSlots(HRESPINFO h) {
  const RESPINFO& r = *reinterpret_cast<const RESPINFO*>(h);
  uint64_t sum = 0;
  for (int n = 0; n < RESPTREND_DATASLOTS; ++n) {
    const RespTrendSlot& s = r.slots[n];
    if (!s.data || s.pointsInUse <= 0) continue;
    plat::MovableLockGuard<unsigned char> data(s.data);
    const size_t bytes = size_t(s.pointsInUse) * (s.mode == RESPTRACE_DSA ? 256 : 2);
    if (bytes > plat::MovableSize(s.data)) __builtin_trap();
    for (size_t i = 0; i < bytes; i += 64) sum += data.get()[i];
    sum += data.get()[bytes - 1];
  }
  // Kept, so that the reads above are not left out.
  static volatile uint64_t sink;
  sink = sum;
  char text[64];
  for (int n = 0; n < RESPTREND_SLOTS; ++n) {
    BRKITGetTrendTextInfo(h, RESPTRENDTEXT_LABEL, n, 0, text);
    BRKITGetTrendTextInfo(h, RESPTRENDTEXT_SELLABEL, n, 0, text);
    if (std::strlen(r.slots[n].label) >= 64 || std::strlen(r.slots[n].selLabel) >= 32) __builtin_trap();
  }
  if (std::strlen(r.trendTitle) >= 64) __builtin_trap();
  for (int i = 0; i < 8; ++i)
    if (std::strlen(r.posLabel[i]) >= 32) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string rsp = fuzzing::ScratchPath("rtdfile", ".RSP");
  static const std::string in = fuzzing::ScratchPath("rtdfile", ".RTD");
  static const std::string out = fuzzing::ScratchPath("rtdfile", "-out.RTD");
  static const std::string settings = fuzzing::ScratchPath("rtdfile", ".ini");
  static const bool ready = [] {
    const uint8_t text[] = "[BASEINFO]\r\nDivTime=200\r\n";
    fuzzing::WriteScratch(settings, text, sizeof text - 1);
    // An event file of empty lists, for the trend file to be read beside.
    HRESPINFO h = BRKITCreateInfo(nullptr, settings.c_str());
    BRKITCreateRespBuffer(h, 3);
    BRKITCreateRespIndexData(h, 0);
    BRKITSetTextInfo(h, RESPTEXT_RSPPATH, 0, rsp.c_str());
    BRKITSetInfo(h, RESPINFO_FILESTATE, 0, 1);
    const bool saved = BRKITSaveRespData(h, rsp.c_str(), nullptr) == 1;
    BRKITCloseRespData(h);
    BRKITDeleteInfo(h);
    return saved;
  }();
  if (!ready || !fuzzing::WriteScratch(in, data, size)) return 0;
  HRESPINFO h = BRKITCreateInfo(nullptr, settings.c_str());
  BRKITCreateRespBuffer(h, 3);
  const int32_t opened = BRKITOpenRespData(h, rsp.c_str(), in.c_str());
  // Only the trend file can be damaged here: the event file beside it is sound.
  if (opened != 1 && opened != RESPFILE_DAMAGEDTREND) __builtin_trap();
  if (opened == 1) {
    ReadSlots(h);
    const int32_t slots = BRKITGetTrendInfo(h, RESPTREND_SLOTCOUNT, 0, 0);
    if (slots > 0) {
      if (BRKITSaveRespData(h, nullptr, out.c_str()) != 1) __builtin_trap();
      HRESPINFO again = BRKITCreateInfo(nullptr, settings.c_str());
      BRKITCreateRespBuffer(again, 3);
      if (BRKITOpenRespData(again, rsp.c_str(), out.c_str()) != 1) __builtin_trap();
      if (BRKITGetTrendInfo(again, RESPTREND_SLOTCOUNT, 0, 0) != slots) __builtin_trap();
      ReadSlots(again);
      BRKITCloseRespData(again);
      BRKITDeleteTrendBuffer(again);
      BRKITDeleteInfo(again);
    }
    BRKITCloseRespData(h);
  }
  BRKITDeleteTrendBuffer(h);
  BRKITDeleteInfo(h);
  return 0;
}
