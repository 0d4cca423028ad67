// Calibration condition files and the save time they carry.
#pragma once
#include <cstdint>

#include "hub.h"
#include "platform/seams.h"

namespace recordhub {

// Turns seconds since 1970 into a local calendar time; nullptr is the system's conversion.
using LocalConverter = plat::LocalTime (*)(int64_t seconds);

// The unsigned 32-bit time t in local calendar time, also for dates after 2037: the converter
// is only ever asked for times up to 2037.
plat::LocalTime ConvertLocalTime(uint32_t t, LocalConverter toLocal);

bool SaveCalCondition(const Info& info, const char* path);
bool LoadCalCondition(Info& info, const char* path);

}  // namespace recordhub
