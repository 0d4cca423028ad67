// Patient texts of a recording: RHPAT_ items, native text ids and side-file keys in one table.
#pragma once
#include <cstdint>

#include "hub.h"

namespace recordhub {

struct PatientRow {
  uint16_t item;       // RHPAT_*, also the native text id when kept there
  bool nativeKept;     // read from and written to the native file's text block
  const char* sideKey; // INFSIDEFILE key, nullptr when not kept
};

constexpr int kPatientRows = kPatientTexts;
extern const PatientRow kPatientTable[kPatientRows];

// Index of the item in the table (and in Info::patient), -1 when not an RHPAT_ item.
int PatientIndex(uint16_t item);

// "%3.1f" of a stored number in 0.1 (height) or 0.001 (weight) units.
void DisplayForm(const char* stored, double scale, char* out, size_t size);

}  // namespace recordhub
