// The truth of a night (the demo night generator's events.csv: kind,start,duration,detail) and
// the scoring of the runner's events against it: per kind the events matched one to one (onset
// within 3 s; a desaturation by its nadir, within 3 s of the truth's nadir where the truth
// gives it, else within its fall and rise and 3 s either side; an arousal also by a found one
// that begins while it lasts),
// sensitivity, precision, and each index beside the truth's over the same sleep.
#pragma once
#include <string>
#include <vector>

#include "batch.h"

namespace airscan_batch {

// false with "FILE: line N: reason" for a file that is not such a table.
bool ReadTruth(const std::string& path, std::vector<Found>* events, std::string* error);
// Marks each truth event asleep by the stage of its start's epoch.
void MarkSleep(std::vector<Found>& events, const std::vector<int32_t>& stages, int32_t epochTime);

struct KindScore {
  std::string kind;
  int truth = 0, found = 0, matched = 0;
  int onsetMatched = 0;  // matched one to one with onsets within 3 s (arousals; others: matched)
  double sensitivity = 0, precision = 0;  // 0 with nothing to divide by
};
std::vector<KindScore> Score(const std::vector<Found>& truth, const std::vector<Found>& found);

}  // namespace airscan_batch
