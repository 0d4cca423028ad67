// Time and keyboard state as seams: production reads the system, tests inject their own.
#pragma once
#include <cstdint>

namespace plat {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};

// Milliseconds since some start, wrapping at 2^32 like the system tick count.
uint32_t TickCount();
LocalTime NowLocal();
// State of a virtual key as GetKeyState reports it (high bit set while down).
int16_t KeyState(int virtualKey);

using TickSource = uint32_t (*)();
using ClockSource = LocalTime (*)();
using KeyStateSource = int16_t (*)(int virtualKey);

// nullptr restores the system source.
void SetTickSource(TickSource source);
void SetClockSource(ClockSource source);
void SetKeyStateSource(KeyStateSource source);

}  // namespace plat
