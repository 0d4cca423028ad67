#include "patient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baseinfo.h"

namespace recordhub {

const PatientRow kPatientTable[kPatientRows] = {
    {RHPAT_ID, true, "ID"},
    {RHPAT_NAME1, true, "Name1"},
    {RHPAT_NAME2, true, "Name2"},
    {RHPAT_SEX, true, "Sex"},
    {RHPAT_BIRTH, true, "Birth"},
    {RHPAT_AGE, true, "Age"},
    {RHPAT_HEIGHT, true, "Height"},
    {RHPAT_WEIGHT, true, "Weight"},
    {RHPAT_HOSPITAL, true, "Hospital"},
    {RHPAT_DEPARTMENT, true, "Departmemt"},  // the key is spelled so in existing side files
    {RHPAT_REQ_DOCTOR, true, "ReqDoctor"},
    {RHPAT_TECHNICIAN, true, "Technician"},
    {RHPAT_READER_DOCTOR, true, "ReaderDoctor"},
    {RHPAT_MEDICATION, true, nullptr},
    {301, true, "Comment1"},
    {302, true, "Comment2"},
    {303, true, "Comment3"},
    {304, true, "Comment4"},
    {305, true, "Comment5"},
    {306, false, nullptr},
    {307, false, nullptr},
    {308, false, nullptr},
    {309, false, nullptr},
    {310, false, nullptr},
};

int PatientIndex(uint16_t item) {
  for (int i = 0; i < kPatientRows; ++i)
    if (kPatientTable[i].item == item) return i;
  return -1;
}

void DisplayForm(const char* stored, double scale, char* out, size_t size) {
  long number = std::strtol(stored, nullptr, 10);
  std::snprintf(out, size, "%3.1f", static_cast<double>(number) * scale);
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBGetPatientText(HRECORDHUB h, int32_t item, char* buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  Info* info = Lookup(h);
  if (!info) return 0;
  int k = PatientIndex(static_cast<uint16_t>(item));
  if (k < 0) return 0;
  return static_cast<int32_t>(CopyField(buffer, kPatientTextMax + 1, info->patient[k]));
}

int32_t WINAPI RECORDHUBSetPatientText(HRECORDHUB h, int32_t item, const char* text) {
  Info* info = Lookup(h);
  if (!info || !text) return 0;
  int k = PatientIndex(static_cast<uint16_t>(item));
  if (k < 0 || std::strlen(text) > kPatientTextMax) return 0;
  CopyField(info->patient[k], sizeof info->patient[k], text);
  // The viewer sets height and weight back in stored form; that is what the side file keeps.
  if (item == RHPAT_HEIGHT) CopyField(info->storedHeight, sizeof info->storedHeight, text);
  if (item == RHPAT_WEIGHT) CopyField(info->storedWeight, sizeof info->storedWeight, text);
  return 0;
}

}  // extern "C"
