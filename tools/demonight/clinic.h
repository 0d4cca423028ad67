// The night as a clinic's recorder writes it in EDF+: 19 signals under clinic labels
// ("F4-M1", "E1-M2", "Chin EMG", "SpO2", "Leg L", ...), physical limits with decimals, in
// millivolts and asymmetric about zero, a 1-Hz SpO2 and position, and the events as
// annotations. Written second by second beside the native night.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "night.h"

namespace demonight {

class ClinicNight {
 public:
  ClinicNight(const Night& night, const std::vector<Channel>& channels);
  ~ClinicNight();
  ClinicNight(const ClinicNight&) = delete;
  ClinicNight& operator=(const ClinicNight&) = delete;
  // Starts the file (beside the target; Close replaces the target when the night is whole).
  bool Open(const std::string& path);
  // The next `count` seconds, as Night::Next gave them (native converter values).
  bool Append(const std::vector<std::vector<int16_t>>& out, int count);
  bool Close();

 private:
  const Night& night_;
  const std::vector<Channel>& channels_;
  std::vector<Event> events_;  // in time order
  std::string path_, temp_;
  FILE* file_ = nullptr;
  int64_t second_ = 0;
  size_t event_ = 0;
};

}  // namespace demonight
