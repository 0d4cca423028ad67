/*
 * Keeps the texts about a patient that a recording carries and hands them in and out by item
 * number. One table ties each item number to a slot: PatientIndex searches it, and the row it
 * finds is the index into the patient array of the Info record, which both exported functions use
 * after looking the handle up. Two helpers stand apart from that state: one splits the patient
 * field of an EDF header into id, sex, birth date and name, the other turns a stored whole number
 * into display text.
 */
#include "patient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "baseinfo.h"

namespace recordhub {

// The position of a row is also the slot of its text in Info, so reordering rows moves every text.
// A null key means the row has no key name.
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

// "77 F 02-MAY-1951 Doe_Jane_A" gives id 77, sex F, birth 1951.05.02, name2 "Doe" and name1 "Jane
// A". With fewer than four parts everything stays empty, and a part that is "X" or malformed
// leaves only its own field empty.
EdfPatient ParseEdfPatient(const char* field) {
  EdfPatient p;
  std::vector<std::string> sub;
  for (const char* c = field ? field : ""; *c;) {
    while (*c == ' ') ++c;
    const char* start = c;
    while (*c && *c != ' ') ++c;
    // Trailing blanks end the string with no part begun, which must not add an empty one.
    if (c > start) sub.emplace_back(start, c);
  }
  if (sub.size() < 4) return p;
  auto known = [](const std::string& s) { return s != "X"; };
  if (known(sub[0])) p.id = sub[0];
  if (sub[1] == "M" || sub[1] == "F") p.sex = sub[1];
  // dd-MMM-yyyy with the month in English capitals.
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string& b = sub[2];
  if (b.size() == 11 && b[2] == '-' && b[6] == '-') {
    int month = 0;
    for (int m = 0; m < 12; ++m)
      if (b.compare(3, 3, kMonths[m]) == 0) month = m + 1;
    // The casts matter because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    const bool digits = std::isdigit(uint8_t(b[0])) && std::isdigit(uint8_t(b[1])) &&
                        std::all_of(b.begin() + 7, b.end(), [](char c) { return std::isdigit(uint8_t(c)) != 0; });
    // Day 0 stands for a date with stray characters and fails the range check below.
    const int day = digits ? std::atoi(b.substr(0, 2).c_str()) : 0;
    if (month && day >= 1 && day <= 31) {
      char text[16];
      std::snprintf(text, sizeof text, "%s.%02i.%02i", b.substr(7).c_str(), month, day);
      p.birth = text;
    }
  }
  if (known(sub[3])) {
    const std::string& n = sub[3];
    const size_t cut = n.find('_');
    auto blanks = [](std::string s) {
      std::replace(s.begin(), s.end(), '_', ' ');
      return s;
    };
    // Without an underscore cut is npos, and substr then returns the whole part as name2.
    p.name2 = n.substr(0, cut);
    if (cut != std::string::npos) p.name1 = blanks(n.substr(cut + 1));
  }
  return p;
}

void DisplayForm(const char* stored, double scale, char* out, size_t size) {
  // Parsing stops at the first character that is no digit, and text without a number counts as 0.
  // "1725" at scale 0.1 is shown as 172.5.
  long number = std::strtol(stored, nullptr, 10);
  std::snprintf(out, size, "%3.1f", static_cast<double>(number) * scale);
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBGetPatientText(HRECORDHUB h, int32_t item, char* buffer) {
  if (!buffer) return 0;
  // Emptied before any check, so a failed call still leaves a valid string. The buffer must hold
  // kPatientTextMax + 1 bytes.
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
  // Text that is too long is refused whole, not cut, and the old text stays.
  if (k < 0 || std::strlen(text) > kPatientTextMax) return 0;
  CopyField(info->patient[k], sizeof info->patient[k], text);
  // The viewer sets height and weight back in stored form; that is what the side file keeps.
  if (item == RHPAT_HEIGHT) CopyField(info->storedHeight, sizeof info->storedHeight, text);
  if (item == RHPAT_WEIGHT) CopyField(info->storedWeight, sizeof info->storedWeight, text);
  return 0;
}

}  // extern "C"
