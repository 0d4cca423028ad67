// Small EDF files written by the tests: every header field as text, so that a test can
// break any one of them, and data records from a known pattern.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace exchanger_test {

struct EdfSignalLayout {
  std::string label = "EEG Fpz-Cz";
  std::string transducer = "AgAgCl electrode";
  std::string unit = "uV";
  std::string physMin = "-500", physMax = "500";
  std::string digMin = "-32768", digMax = "32767";
  std::string prefilter = "HP:0.1Hz LP:75Hz";
  std::string samples = "100";
};

// A signal's label, unit and ranges as header texts, for tables of signals.
struct EdfRange {
  const char* label;
  const char* unit;
  const char* physMin;
  const char* physMax;
  const char* digMin;
  const char* digMax;
};

EdfSignalLayout SignalWithRange(const EdfRange& range, const char* samples);

struct EdfLayout {
  std::string version = "0";
  std::string patient = "X X X X";
  std::string recording = "Startdate 05-JUL-2019 X X X";
  std::string date = "05.07.19", time = "09.08.07";
  std::string headerBytes;  // empty: 256 x (signals + 1)
  std::string reserved;
  std::string records = "-1";
  std::string duration = "1";
  std::string signalCount;  // empty: the number of signals
  std::vector<EdfSignalLayout> signals{EdfSignalLayout{}};
  int dataRecords = 4;      // records of data actually written
  int extraBytes = 0;       // a trailing partial record
  // Samples wrapped into each signal's digital range (the pattern otherwise runs over +-32767).
  bool withinRange = false;
  // Onset texts of the records' time-keeping annotations ("+6", "+2.5"), written into every
  // "EDF Annotations" signal; records beyond the list get the pattern like any signal.
  std::vector<std::string> onsets;
};

// The digital sample n (counted over the whole recording) of signal s.
int16_t Pattern(int s, int64_t n);
// The same sample wrapped into the digital range lo..hi, sweeping the range from end to end.
int16_t PatternWithin(int s, int64_t n, int32_t lo, int32_t hi);

std::vector<uint8_t> BuildEdf(const EdfLayout& layout);
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> LoadFile(const std::string& path);

}  // namespace exchanger_test
