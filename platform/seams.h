// Time, keyboard state and file failures as seams: production reads the system, tests inject
// their own.
#pragma once
#include <cstdint>

namespace plat {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};

// Milliseconds since some start, wrapping at 2^32 like the system tick count.
uint32_t TickCount();
LocalTime NowLocal();
// Calendar time in seconds since 1 January 1970 (UTC), as the C library's time() answers it.
int64_t NowSeconds1970();
// Seconds since 1970 as local calendar parts (year four digits, month 1-12, millisecond 0);
// false for a time the system cannot convert.
bool LocalTimeOf(int64_t seconds1970, LocalTime* out);
// State of a virtual key as GetKeyState reports it (high bit set while down).
int16_t KeyState(int virtualKey);

using TickSource = uint32_t (*)();
using ClockSource = LocalTime (*)();
using SecondsSource = int64_t (*)();
using KeyStateSource = int16_t (*)(int virtualKey);

// nullptr restores the system source.
void SetTickSource(TickSource source);
void SetClockSource(ClockSource source);
void SetSecondsSource(SecondsSource source);
void SetKeyStateSource(KeyStateSource source);

// The steps of a file save that a full disk or a lost volume can fail. Tests fail any one of
// them to prove that a save which fails part-way leaves the old file as it was.
enum class FileStep {
  Create,   // a file opened for creation
  Write,    // one write into a file
  Flush,    // written data pushed through to the disk
  Replace,  // a temporary replacing its target
};
using FileFaultSource = bool (*)(FileStep step);  // true fails the step
void SetFileFaultSource(FileFaultSource source);
// True when the injected source fails this step; always false in production.
bool FileStepFails(FileStep step);

}  // namespace plat
