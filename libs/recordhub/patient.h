// Patient texts of a recording: RHPAT_ items, native text ids and side-file keys in one table.
#pragma once
#include <cstdint>
#include <string>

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

// The subfields of an EDF+ patient identification, "code sex dd-MMM-yyyy name" (each without
// blanks, a blank of the name written '_', "X" when unknown), as the patient texts hold them:
// the code, "M" or "F", the birth date "yyyy.mm.dd", the given and the family name (the name
// field's words after and before its first '_'). A subfield that is unknown or not of its form
// stays empty; a field that is no EDF+ identification (fewer than four subfields) gives none.
struct EdfPatient {
  std::string id, sex, birth, name1, name2;
};
EdfPatient ParseEdfPatient(const char* field);

// "%3.1f" of a stored number in 0.1 (height) or 0.001 (weight) units.
void DisplayForm(const char* stored, double scale, char* out, size_t size);

}  // namespace recordhub
