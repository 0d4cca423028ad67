// INFSIDEFILE: the private-profile file beside an EDF or REC recording that keeps its patient
// texts (PATIENTINFO) and the channel settings changed in the viewer (CHMONT1, CHMONT2, ...).
#pragma once
#include <string>

#include "hub.h"

namespace recordhub {

// The recording path with the text after its last '.' replaced by ext (a '.' is added when the
// name has none); false (and out empty) when the result would not fit a path field.
bool SiblingPath(const char* recording, const char* ext, char* out, size_t size);

void ReadPatientSection(Info& info);
void ReadMontageSection(Info& info);

constexpr int kMontageSections = 1;  // CHMONT1, CHMONT2, ...
constexpr int kPatientSections = 2;  // PATIENTINFO
// Writes the sections named (the channel sections first) into one save that replaces the side
// file once; false when no side file is open or the save failed, and the file then stays as it was.
bool SaveSideFile(const Info& info, int sections);

// What the side file would hold of the recording as the viewer first showed it (taken at the
// opening and again at the first page read, after the viewer's own set-up), and whether the
// settings or the patient texts have changed since: a close writes no side file for a
// recording left as it was shown.
std::string SideFileText(const Info& info, int sections);
void NoteSideFileAsShown(Info& info);
bool SideFileChanged(const Info& info);

}  // namespace recordhub
