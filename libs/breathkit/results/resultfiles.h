// The result files beside a recording: the respiratory event file (.RSP: the five event lists)
// and the trend file (.RTD: the slot table and every used slot's points), both native recording
// files read and written through SIGSTORE. What the exports, the tests and the fuzz targets
// share about their layout.
#pragma once
#include <cstdint>

#include "breathkit.h"

namespace breathkit {

// User blocks of the event file, each with sub-id 1.
constexpr int32_t kRspBlockResp = 3100;
constexpr int32_t kRspBlockArousal = 3200;
constexpr int32_t kRspBlockPlms = 3300;
constexpr int32_t kRspBlockPes = 3320;
constexpr int32_t kRspBlockSaO2 = 3400;
// User blocks of the trend file: the slot table, then slot n's points as 3511 + n.
constexpr int32_t kRtdBlockTable = 3500;
constexpr int32_t kRtdBlockSlotData = 3511;
constexpr int32_t kResultSubId = 1;

// A list block: the ten head words from the entry count on, then the entries.
constexpr int32_t kListHeadWords = 10;
// The slot table: always 2,186 words; slot n's record of 64 words from word 124 + 64 n.
constexpr int32_t kTableWords = 2186;
constexpr int32_t kTableSlotWords = 64;
constexpr int32_t kTableFirstSlot = 124;
// Trend points a slot's data block holds beyond the stored recording seconds.
constexpr int32_t kTrendFileMarginSeconds = 1800;

// A DSA point is 64 float32 values; the other stored kinds keep one int16 per point.
constexpr int32_t kDsaValues = 64;
bool StoresInt16Points(int16_t mode);
// The words of a slot's data block for that many points of its kind (0: the kind stores none).
int64_t SlotDataWords(int16_t mode, int64_t points);

}  // namespace breathkit
