// The night as a clinic's recorder writes it in EDF+: 19 signals under clinic labels
// ("F4-M1", "E1-M2", "Chin EMG", "SpO2", "Leg L", ...), physical limits with decimals, in
// millivolts and asymmetric about zero, a 1-Hz SpO2 and position, and the events as
// annotations. Written second by second beside the native night.
//
// Two recorders' layouts: `kScaled` keeps the native converter values and fits the physical
// limits to them (decimal, millivolt and offset limits); `kFullRange`, as another recorder
// writes its nights, puts every signal over the whole 16-bit range (SpO2 0..100 %, pulse
// 0..250 bpm, position codes 1 to 5 as their own physical values, thorax and abdomen in mV and
// nasal pressure in cmH2O at 25 Hz, EMG at 200 Hz) and fills the EDF+ patient field.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "night.h"

namespace demonight {

enum class ClinicLayout : uint8_t { kScaled, kFullRange };
// "scaled" or "full-range"; false for another name.
bool ParseClinicLayout(const std::string& name, ClinicLayout& layout);

class ClinicNight {
 public:
  ClinicNight(const Night& night, const std::vector<Channel>& channels, ClinicLayout layout = ClinicLayout::kScaled);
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
  ClinicLayout layout_;
  std::vector<Event> events_;  // in time order
  std::string path_, temp_;
  FILE* file_ = nullptr;
  int64_t second_ = 0;
  size_t event_ = 0;
};

}  // namespace demonight
