// Writes a whole multi-channel recording with its events as one EDF+ file, through the
// writer exports. This is the one call for programs that hold a night in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace exchanger {

struct RecordingChannel {
  std::string label;      // at most 16 characters, e.g. "EEG C3-A2"
  std::string unit;       // e.g. "uV"
  std::string transducer;
  std::string prefilter;
  int32_t type = 4;       // SIGNALTYPE
  int32_t rate = 200;     // samples per second, whole
  int32_t physicalCentre = 0, physicalHalfRange = 500;
  int32_t digitalCentre = 0, digitalHalfRange = 32767;
  std::vector<int16_t> samples;  // digital values, rate x seconds of the recording
};

struct RecordingEvent {
  double onset = 0;  // seconds from the start
  std::string text;
};

struct Recording {
  std::string patient = "X X X X";  // EDF+ patient subfields
  std::string recording;            // empty: "Startdate dd-MMM-yyyy X X X" from the start date
  int32_t year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int32_t seconds = 0;              // length of the recording in whole seconds
  std::vector<RecordingChannel> channels;
  std::vector<RecordingEvent> events;
};

// Writes the recording as EDF+ with 1-second records, an "EDF Annotations" signal and
// one event annotation per record (events in time order). The file is written beside
// the target and replaces it only when complete. False when the recording cannot be
// described (no channels, a channel without rate x seconds samples, more events than
// records) or a write fails; the old file then stays.
bool WriteEdfPlus(const char* path, const Recording& recording);

}  // namespace exchanger
