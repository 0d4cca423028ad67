// Test and bench fixtures: data folders of small recordings written through the recording
// libraries themselves (native files through SIGSTORE's exports, EDF files byte by byte)
// with their patient data, and the INF side files that carry an EDF recording's patient data.
#pragma once
#include <string>
#include <vector>

namespace archivist_test {

struct Patient {
  std::string id, name1, name2, sex, age, birth, hospital, department, technician;
};

struct Stamp {
  int year, month, day, hour, minute, second;
};

// A native recording (channel file, or element file with element), `seconds` frames of 1 s.
bool WriteNativeRecording(const std::string& path, const Stamp& start, const Patient& patient, int seconds,
                          bool element = false);
// An EDF file with one signal, `seconds` data records of 1 s (years 1985-2084).
bool WriteEdfRecording(const std::string& path, const Stamp& start, int seconds);
// INFSIDEFILE with CreateApl (below 0: the keys are there but do not count).
bool WriteSideFile(const std::string& path, const Patient& patient, int createApl = 0, int height = 0,
                   int weight = 0);
// An empty file (a side file of a group, an unreadable recording).
bool Touch(const std::string& path, const std::string& content = "x");

// The folder that the window's pictures and the window tests show: native recordings and
// EDF recordings with side files, patients in Japanese and in Latin letters. Answers the
// names as the list shows them, newest first; empty when a file could not be written.
std::vector<std::string> WriteSampleFolder(const std::string& folder);

}  // namespace archivist_test
