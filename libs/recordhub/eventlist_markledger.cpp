// The instance's event list is a MARKLEDGER list.
#include "markledger.h"
#include "seams.h"

namespace recordhub {
namespace {

HMARKLEDGER L(void* l) { return static_cast<HMARKLEDGER>(l); }

const EventListApi kMarkledger = {
    [](int32_t capacity) -> void* { return MARKLEDGERCreateInfo(capacity); },
    [](void* l) -> void* { return MARKLEDGERDeleteInfo(L(l)); },
    [](void* l) { return MARKLEDGERClearEventItem(L(l)); },
    [](void* l, const char* path) { return MARKLEDGERLoadEventFile(L(l), path); },
    [](void* l, int16_t item, uint16_t index) { return MARKLEDGERGetInfo(L(l), item, index); },
};
static_assert(kEventListFileState == MLINFO_FILE_STATE);

}  // namespace

const EventListApi* MarkledgerApi() { return &kMarkledger; }

}  // namespace recordhub
