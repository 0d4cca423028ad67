// The RESPINFO record behind its handle, and what the files of the library share about it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "breathkit.h"

namespace breathkit {

constexpr size_t kPathField = 260;       // paths of 260 bytes or more are refused
constexpr int32_t kMarginSeconds = 1200; // code buffers reach this far past the recording
// The most code points one buffer holds: at 200 ms a point that is 77 days, at 1 ms over 9 hours.
constexpr int64_t kMaxCodePoints = int64_t(1) << 25;
// The largest trend data or work block; a larger one is not made (the slot keeps no block).
constexpr int64_t kMaxTrendBlockBytes = int64_t(1) << 26;
// The most entries a list holds: far beyond any night, small enough that no block is huge.
constexpr int32_t kMaxListEntries = int32_t(1) << 22;

// The live record behind a handle, or nullptr.
RESPINFO* Lock(HRESPINFO h);
inline HRESPINFO Handle(RESPINFO* r) { return reinterpret_cast<HRESPINFO>(r); }

// DivTime must lie in 1-1000 ms for any seconds or positions to become points.
constexpr bool ValidDivTime(int32_t divTime) { return divTime >= 1 && divTime <= 1000; }
// 1000 / DivTime, 0 while DivTime is not valid (every converting call then fails).
inline int32_t PointsPerSecond(const RESPINFO& r) { return ValidDivTime(r.divTime) ? 1000 / r.divTime : 0; }

// Copies text into a field of cap bytes, cut at a character boundary when it does not fit.
void CopyText(char* field, size_t cap, const char* text);
// Copies a field of cap bytes out into a caller's buffer; answers the length copied.
int32_t CopyFieldOut(char* out, const char* field, size_t cap);

// Item-coded fields are 16 or 32 bits wide; 16-bit ones keep the low word and read back
// zero-extended.
enum class Width : uint8_t { Word, Int };
void StoreItem(void* field, Width width, int index, int32_t value);
int32_t ReadItem(const void* field, Width width, int index);

// Frees every block of an array of block handles and clears the handles.
void FreeBlocks(HRESPBLOCK* blocks, size_t count);
template <size_t N>
void FreeBlocks(HRESPBLOCK (&blocks)[N]) {
  FreeBlocks(blocks, N);
}

// ---- settings (settings.cpp) ----
void ReadBaseInfo(RESPINFO& r, const char* path);
bool WriteBaseInfo(const RESPINFO& r, const char* path);

// ---- trend slots (trendslots.cpp) ----
void SetTrendDefaults(RESPINFO& r);
void DeleteTrendBuffers(RESPINFO& r);

// The lowest SaO2 of a CPAP pressure bin as the reports show it. A bin without an SaO2 reading
// keeps the 200 its search starts from; a report shows 0.0 there, as it does for the bin's mean,
// never an impossible saturation.
inline float ShownBinSaO2Lowest(const RespCPAPTrendFigures& f, int bin) {
  return f.binSaO2Lowest[bin] > 100.0f ? 0.0f : f.binSaO2Lowest[bin];
}

}  // namespace breathkit
