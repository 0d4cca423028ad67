// The display properties as one table: number, width, index range, access and side
// effect per row, walked by SetProperty and GetProperty.
#pragma once
#include <cstdint>
#include <span>

#include "state.h"

namespace brainwatch {

enum class Index : uint8_t { None, Channel, Table, Panel, Caption, Pair, Four };
enum class Access : uint8_t { ReadWrite, ReadOnly, WriteOnly };
enum class Effect : uint8_t {
  None,
  AlwaysOne,      // 1: a write stores 1
  LowWord,        // 14: a write stores the low 16 bits
  NonZero,        // 15: a value of 0 is ignored; a bad index leaves `changed` alone
  CalcFactors,    // 17: unitsPerCount of the shown channels
  SensBoth,       // 26: sens and sensCopy
  CursorMode,     // 32: the window erases the cursor and posts BWN_MODECHANGED
  NeedsCursor,    // 35-37: read 0 while no cursor is placed
  WrapOrLevel1,   // 75: write wrapNotify, read the channel's level1
  ClearBaseline,  // 120
  ValueFont,      // 145: the window remakes the value font
  PlusPageStart,  // 131
  PlusOne,        // 133
};

struct Property {
  uint16_t id;
  const char* name;
  Index index;
  uint8_t bits;  // 16 or 32; 0 for a property without a field
  Access access;
  Effect effect;
  struct Ref {
    void* p;
    uint8_t bits;  // width of the field itself
  };
  Ref (*field)(MonitorState&, int index);
};

std::span<const Property> PropertyTable();
const Property* FindProperty(int id);
// Largest index + 1 of an index kind (1 for none).
int IndexLimit(Index kind);

// What the window still has to do after a write that the table accepted.
enum WriteAction : uint32_t { kActNone = 0, kActCursorMode = 1, kActValueFont = 2 };

uint32_t SetProperty(MonitorState& s, int id, int index, int32_t value);
int32_t GetProperty(const MonitorState& s, int id, int index);
// BWM_SETCHWORDS: 150 valueOffset, 151 its divisor, 152 its scale.
void SetChannelWord(MonitorState& s, int word, int channel, int32_t value);

}  // namespace brainwatch
