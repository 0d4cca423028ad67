// Body position levels: the window's working copy of a position channel's bands, the values as
// shown and entered in converter units or millivolts, and the default table of the settings
// file. Portable.
#pragma once
#include <cstdint>

#include "app/somnara/settings.h"
#include "app/somnara/recording/view.h"

namespace somnara {

constexpr int kPosLabelChars = 27;  // a band label of the window's working copy
constexpr int kPosEntryChars = 5;   // digits of a centre or width entry (besides its sign)

struct PosTable {
  int16_t count;  // 0 .. kBands
  int32_t centre[kBands], width[kBands];
  char label[kBands][kPosLabelChars + 1];
};

// The calibration a millivolt value is converted by: the last display channel of type POS.
struct PosConversion {
  bool millivolts;
  int32_t eu, vu;
};

// The first display channel of signal type 15 (-1 when there is none) and the last one.
int32_t FirstPositionChannel(const RecordingView& v);
int32_t LastPositionChannel(const RecordingView& v);

// The working copy of a display channel's level table, and the table it is written back to.
void PosTableFromChannel(PosTable* t, const ViewChannel& c);
void PosTableToChannel(const PosTable& t, ViewChannel* c);
// The default table of the settings (PosLevelN, PosCenter, PosWidth, PosLabel%i).
void PosTableFromDefaults(PosTable* t, const ViewerSettings& s);
// The working copy becomes the default table, and is written to POSCALINFO of the settings file.
bool PosStoreDefaults(const PosTable& t, ViewerSettings* s, const char* iniPath);

// A centre or width as shown: millivolts "%5i" (value x EU / VU; "---" while VU is not above 0),
// converter units "%i".
void PosValueText(const PosConversion& c, int32_t value, char* out, int size);
// An entered centre or width: true and the stored converter value when the text is an integer of
// at most five digits in range (centre -2500..2500 mV or -32767..32767; width 0..2500 mV or 0..32767);
// false for anything else, and in millivolt mode while EU is 0 or VU is not above 0, or when the
// converted value falls outside the converter range.
bool PosParseEntry(const PosConversion& c, const char* text, bool width, int32_t* stored);

// The count list's entry of a count (count - 1, the first entry for 0) and the label an edit gives.
int PosCountEntry(int16_t count);
void PosSetLabel(PosTable* t, int row, const char* text);

}  // namespace somnara
