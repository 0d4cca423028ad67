// The filter calls for processors with AVX2 and fused multiply-add (built with -mavx2 -mfma).
#define WS_ISA fused
#define WS_FUSED 1
#include "filter_impl.h"
