// Builds without the event list library: the instance has no list, so loading an event file
// fails and the event file state stays 0 (manual events disabled), as for a missing file.
#include "seams.h"

namespace recordhub {
namespace {

const EventListApi kAbsent = {
    [](int32_t) -> void* { return nullptr; },
    [](void*) -> void* { return nullptr; },
    [](void*) { return int32_t{-1}; },
    [](void*, const char*) { return int32_t{-1}; },
    [](void*, int16_t, uint16_t) { return int32_t{0}; },
    [](void*, int16_t, uint16_t, int32_t) { return int32_t{-1}; },
    [](void*, int16_t, const char*) { return int32_t{0}; },
    [](void*) { return int32_t{0}; },
    [](void*, int16_t, int16_t, int32_t, const char*) { return int32_t{-1}; },
    [](void*, int16_t, int16_t, int32_t, const char*) { return int32_t{-1}; },
    [](void*, int32_t) { return int32_t{-1}; },
    [](void*, int32_t, int16_t, int32_t) { return int32_t{-1}; },
    [](void*, int32_t, int16_t) { return int32_t{0}; },
    [](void*, int32_t, const char*) { return int32_t{-1}; },
    [](void*, int32_t, int32_t) { return int32_t{-1}; },
    [](void*, const char*) { return int32_t{-1}; },
};

}  // namespace

const EventListApi* MarkledgerApi() { return &kAbsent; }

}  // namespace recordhub
