// The mains line of a recording that states none (an EDF file has no mains-frequency field):
// 50 Hz, 60 Hz or none, taken from the signal. Each EEG or EMG channel's spectrum over a
// sample of the night is read at the two lines and at their neighbours; a channel votes for a
// line that stands clearly above its neighbours and clearly above the other line, and the line
// with more votes is the night's (none on a tie or without a vote). A signal whose recorder
// already notched it (its EDF prefiltering text says so) does not vote and needs no notch.
//
// Same input, same answer in every build: 1-s Hann-windowed blocks, Goertzel at whole hertz,
// the window and the coefficients from fpmath, plain double arithmetic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mainsline {

constexpr int32_t kMains50 = 50;
constexpr int32_t kMains60 = 60;
// A line votes when its power is this many times its neighbours' mean (about 10 dB)...
constexpr double kLineOverNeighbours = 10.0;
// ...and this many times the other line's own ratio.
constexpr double kLineOverOther = 4.0;
// Bins each side of a line that are its neighbours: line +- 3, 4, 5 Hz.
constexpr int32_t kNeighbourFrom = 3, kNeighbourTo = 5;

// The notch an EDF prefiltering text says the recorder applied ("N:50Hz", "N:60Hz",
// "Notch 50Hz", "notch: 60 Hz", "HP:0.1Hz LP:75Hz N:50Hz"): its frequency in hertz, -1 for a
// notch without a frequency, 0 for none ("N:off", "N:0", no notch word).
int32_t PrefilterNotch(const std::string& prefiltering);

// One channel's sample of the night: samples at a whole rate, in any number of 1-s blocks
// (a part block at the end is not read).
struct Sample {
  int32_t rate = 0;
  std::vector<int16_t> samples;
  std::string prefiltering;  // the EDF signal's prefiltering text; a notch in it: no vote
};

// What one channel's spectrum says.
struct LineRatios {
  int32_t blocks = 0;      // 1-s blocks read
  double ratio50 = 0.0;    // power at 50 Hz over its neighbours' mean; 0 when not measurable
  double ratio60 = 0.0;    // the same at 60 Hz
  int32_t vote = 0;        // 50, 60 or 0
};
LineRatios MeasureLines(const Sample& s);

// The night's line from its channels' samples: 50, 60 or 0 (none).
int32_t DetectMains(const std::vector<Sample>& channels);

// The prefiltering texts of an EDF or EDF+ file's signals, in signal order, read from its
// header; false (and nothing in `texts`) for a file that is not one or is cut short.
bool ReadEdfPrefilters(const std::string& path, std::vector<std::string>* texts);

}  // namespace mainsline
