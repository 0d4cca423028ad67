// make_hum_edf: a short EDF+ night with mains hum on its EEG and chin EMG, for the runners'
// mains-line tests.
//
//   make_hum_edf OUT.EDF HZ [PREFILTER] [SECONDS]   HZ 0 for no hum
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/exchanger/edfplus_recording.h"
#include "platform/fpmath.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_hum_edf OUT.EDF HZ [PREFILTER] [SECONDS]\n", stderr);
    return 2;
  }
  const int32_t hz = std::atoi(argv[2]);
  const std::string prefilter = argc > 3 ? argv[3] : "HP:0.3Hz LP:100Hz";
  const int32_t seconds = argc > 4 ? std::atoi(argv[4]) : 300;
  if (hz < 0 || hz > 90 || seconds <= 0 || seconds > 36000) return 2;
  exchanger::Recording r;
  r.seconds = seconds;
  struct Signal { const char* label; int32_t type; };
  uint32_t x = 12345;
  for (const Signal& s : {Signal{"EEG C3-A2", 4}, Signal{"EEG O1-A2", 4}, Signal{"EOG LOC-A2", 5}, Signal{"EMG Chin", 6}}) {
    exchanger::RecordingChannel c;
    c.label = s.label;
    c.unit = "uV";
    c.type = s.type;
    c.rate = 200;
    c.prefilter = prefilter;
    c.physicalHalfRange = 500;
    for (int64_t j = 0; j < int64_t{c.rate} * seconds; ++j) {
      x = x * 1664525u + 1013904223u;
      double v = double(int32_t(x >> 20) - 2048) * 2.0;  // about +-60 uV
      double sine = 0.0, cosine = 0.0;
      fpmath::SinCosOfTurn(10 * j, c.rate, &sine, &cosine);
      v += 1500.0 * sine;
      if (hz) {
        fpmath::SinCosOfTurn(int64_t{hz} * j, c.rate, &sine, &cosine);
        v += 3000.0 * sine;  // about 46 uV of hum
      }
      c.samples.push_back(int16_t(v));
    }
    r.channels.push_back(std::move(c));
  }
  return exchanger::WriteEdfPlus(argv[1], r) ? 0 : 1;
}
