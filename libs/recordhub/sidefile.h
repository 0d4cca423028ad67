// INFSIDEFILE: the private-profile file beside an EDF or REC recording that keeps its patient
// texts (PATIENTINFO) and the channel settings changed in the viewer (CHMONT1, CHMONT2, ...).
#pragma once
#include "hub.h"

namespace recordhub {

// The recording path with the text after its last '.' replaced by ext (a '.' is added when the
// name has none); false (and out empty) when the result would not fit a path field.
bool SiblingPath(const char* recording, const char* ext, char* out, size_t size);

void ReadPatientSection(Info& info);
void ReadMontageSection(Info& info);
bool WritePatientSection(const Info& info);
bool WriteMontageSection(const Info& info);

}  // namespace recordhub
