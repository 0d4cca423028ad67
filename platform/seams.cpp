#include "platform/seams.h"

#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace plat {

namespace {
TickSource g_tick = nullptr;
ClockSource g_clock = nullptr;
SecondsSource g_seconds = nullptr;
KeyStateSource g_keys = nullptr;
FileFaultSource g_faults = nullptr;
}  // namespace

uint32_t TickCount() {
  if (g_tick) return g_tick();
#ifdef _WIN32
  return GetTickCount();
#else
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
#endif
}

LocalTime NowLocal() {
  if (g_clock) return g_clock();
#ifdef _WIN32
  SYSTEMTIME st;
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
#else
  // <chrono> cannot be compiled with the code page 932 execution character set.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t t = ts.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(ts.tv_nsec / 1000000);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
#endif
}

int64_t NowSeconds1970() {
  if (g_seconds) return g_seconds();
  return static_cast<int64_t>(std::time(nullptr));
}

bool LocalTimeOf(int64_t seconds1970, LocalTime* out) {
  std::tm tm{};
#ifdef _WIN32
  const __time64_t t = seconds1970;
  if (_localtime64_s(&tm, &t) != 0) return false;
#else
  const std::time_t t = static_cast<std::time_t>(seconds1970);
  if (!localtime_r(&t, &tm)) return false;
#endif
  *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  return true;
}

int16_t KeyState(int virtualKey) {
  if (g_keys) return g_keys(virtualKey);
#ifdef _WIN32
  return GetKeyState(virtualKey);
#else
  (void)virtualKey;
  return 0;
#endif
}

void SetTickSource(TickSource source) { g_tick = source; }
void SetClockSource(ClockSource source) { g_clock = source; }
void SetSecondsSource(SecondsSource source) { g_seconds = source; }
void SetKeyStateSource(KeyStateSource source) { g_keys = source; }
void SetFileFaultSource(FileFaultSource source) { g_faults = source; }
bool FileStepFails(FileStep step) { return g_faults && g_faults(step); }

}  // namespace plat
