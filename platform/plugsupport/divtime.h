// The label of a trend graph's reduction time (its division time in ms) as the graph tables
// of the stager and the respiratory plug-in show it; " --- " for a time not offered.
#pragma once
#include <cstdint>

namespace plugsupport {

inline const char* DivTimeLabel(int32_t ms) {
  switch (ms) {
    case 200: return " 0.2 s";
    case 500: return " 0.5 s";
    case 1000: return " 1.0 s";
    case 2000: return " 2.0 s";
    case 4000: return " 4.0 s";
    case 5000: return " 5.0 s";
    case 10000: return "10.0 s";
    case 20000: return "20.0 s";
  }
  return " --- ";
}

}  // namespace plugsupport
