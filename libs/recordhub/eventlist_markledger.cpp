// The instance's event list is a MARKLEDGER list.
#include "markledger.h"
#include "seams.h"

namespace recordhub {
namespace {

// Adapts MARKLEDGER to the EventListApi function table, so the hub can hold a list as an opaque
// pointer. The lambdas cast that pointer back through L and forward to the library, filling in the
// arguments the table leaves out. Item, field and type numbers pass through untranslated.
HMARKLEDGER L(void* l) { return static_cast<HMARKLEDGER>(l); }

// Entries are matched to EventListApi by position. The add and insert lambdas share a signature,
// so swapping them would still compile unnoticed.
const EventListApi kMarkledger = {
    [](int32_t capacity) -> void* { return MARKLEDGERCreateInfo(capacity); },
    [](void* l) -> void* { return MARKLEDGERDeleteInfo(L(l)); },
    [](void* l) { return MARKLEDGERClearEventItem(L(l)); },
    [](void* l, const char* path) { return MARKLEDGERLoadEventFile(L(l), path); },
    [](void* l, int16_t item, uint16_t index) { return MARKLEDGERGetInfo(L(l), item, index); },
    [](void* l, int16_t item, uint16_t index, int32_t v) { return MARKLEDGERSetInfo(L(l), item, index, v); },
    [](void* l, int16_t item, const char* text) { return MARKLEDGERSetTextInfo(L(l), item, 0, text); },
    [](void* l) { return MARKLEDGERGetEventLogCount(L(l)); },
    [](void* l, int16_t type, int16_t code, int32_t time, const char* text) {
      // The table has no parameters for the three values between code and time, so they go in as
      // zero.
      return MARKLEDGERAddEventItem(L(l), type, code, 0, 0, 0, time, text);
    },
    [](void* l, int16_t type, int16_t code, int32_t time, const char* text) {
      return MARKLEDGERInsEventItem(L(l), type, code, 0, 0, 0, time, text);
    },
    [](void* l, int32_t index) { return MARKLEDGERDeleteEventItem(L(l), index); },
    [](void* l, int32_t index, int16_t field, int32_t v) { return MARKLEDGERSetEventItem(L(l), index, field, v); },
    [](void* l, int32_t index, int16_t field) { return MARKLEDGERGetEventItem(L(l), index, field); },
    [](void* l, int32_t index, const char* text) { return MARKLEDGERSetEventItemText(L(l), index, MLITEM_TEXT, text); },
    [](void* l, int32_t time, int32_t tol) { return MARKLEDGERFindEventItem(L(l), time, tol); },
    [](void* l, const char* path) { return MARKLEDGERSaveEventFile(L(l), path); },
};
// These checks stop the build if a number the hub passes through no longer matches the library's.
static_assert(kEventListFileState == MLINFO_FILE_STATE);
static_assert(kEventListStartTime == MLINFO_START_TIME && kEventListSampleRate == MLINFO_SAMPLE_RATE);
static_assert(kItemType == MLITEM_TYPE && kItemCode == MLITEM_CODE && kItemTime == MLITEM_TIME);
static_assert(kManualEvent == MLTYPE_MANUAL && kChannelEvent == MLTYPE_CHANNEL);

}  // namespace

const EventListApi* MarkledgerApi() { return &kMarkledger; }

}  // namespace recordhub
