// Exports that later parts of the library build. Each is numbered in breathkit.def now, so
// that callers bind by ordinal from the start, and answers what its call answers when there is
// nothing to work on: no list, no figures, no text (0, -1 where the call says so, NULL, 0.0).
// Most take no arguments here: a caller's arguments are ignored, and the 64-bit calling
// convention leaves their removal to the caller. Those with outputs a caller reads even on
// failure empty them as the finished calls will.
#include <cstdint>

#include "sysabi.h"

extern "C" {

}  // extern "C"
