// Exports whose work is not built yet: drawing into a caller's device context. It answers its
// failure result and touches nothing, so that callers bound by ordinal fail cleanly.
#include "sleepchart.h"

extern "C" {

int32_t WINAPI NSLEEPCHARTDrawHypnoGraph(HHYPINFO, int16_t, HDC, const struct tagRECT*, int32_t) { return 0; }

}  // extern "C"
