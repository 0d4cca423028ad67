// The monitor's tables filled by the owner: event items that label marks, the caption table
// and the position bands of body-position channels. Names, labels and captions longer than
// their slots are cut at a character boundary (code page 932), never inside a double-byte one.
#pragma once
#include <cstdint>

#include "state.h"

namespace brainwatch {

// BWM_SETEVENTITEM: entry below 100, its event code and name (31 bytes kept).
void SetEventItem(MonitorState& s, int entry, uint16_t code, const char* name);
// BWM_SETCAPTION: a low word below 1280; its high byte is the entry, the whole word its code.
void SetCaption(MonitorState& s, uint16_t word, const char* text);
// BWM_SETLEVELTABLE: item 0 the band count (at most kBands are kept), item 2 + 2j band j's
// centre, 3 + 2j its width.
void SetLevelTable(MonitorState& s, int channel, int item, int32_t value);
// BWM_SETLEVELLABEL: band below bandCount.
void SetLevelLabel(MonitorState& s, int channel, int band, const char* label);
// The label of the first band that holds v (A/D counts), or nullptr.
const char* BandLabel(const MonitorChannel& c, int32_t v);

}  // namespace brainwatch
