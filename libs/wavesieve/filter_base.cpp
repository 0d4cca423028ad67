// The filter calls for every x86-64 processor.
#define WS_ISA base
#define WS_FUSED 0
#include "filter_impl.h"
