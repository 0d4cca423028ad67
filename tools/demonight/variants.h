// The nights that look like real ones: a 1/f background with stage-dependent rhythms and
// graphoelements of varying amplitude, length and density, eye movements, chin tone,
// artefacts, arousals, and respiratory, oximetry, limb and position channels consistent with
// the scored events. Their truth adds the night's indices by the published scoring rules.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "night.h"

namespace demonight {

// "realistic", "fragmented", "known-answer", "cut-short", "apnea" or "24h" (the names the
// command line takes); false for any other.
bool ParseVariant(const std::string& name, Variant& out);

// The generator behind a variant night: the plan of the whole night and the signal state.
class VariantSource {
 public:
  struct State;
  VariantSource(uint64_t seed, int64_t seconds, Variant variant, std::vector<Stage>& stages,
                std::vector<Event>& events, Figures& figures, int ahi, bool clinic = false);
  ~VariantSource();
  // The next `count` seconds into `out`, which holds count x rate zeros per channel.
  void Next(int count, std::vector<std::vector<int16_t>>& out);
  // A clinic night's frontal lead over the same seconds (EEG converter values), else empty.
  const std::vector<int16_t>& Frontal() const;

 private:
  std::unique_ptr<State> state_;
};

// The night's figures over total sleep time (sleep epochs S1-S4 and REM; MT and W are not
// sleep). An event counts when the epoch holding its start is a sleep epoch.
//   AHI: apnoeas (flow drop of 90 % or more for 10 s or longer) and hypopnoeas (30 % or more
//        for 10 s with a desaturation of 3 % or more and/or an arousal) per hour.
//   ODI: desaturations of 3 % or more from the pre-event baseline per hour (ODI4: 4 %).
//   PLMI: limb movements (0.5-10 s) in series of at least four, 5-90 s apart onset to onset,
//         none within 0.5 s of a respiratory event's end, per hour.
//   Arousal index: arousals (an abrupt EEG frequency shift of 3 s or more after 10 s of sleep,
//         with a chin EMG rise in REM) per hour.
struct Indices {
  double timeInBedMin = 0, totalSleepMin = 0, sleepOnsetMin = 0, wasoMin = 0, efficiencyPct = 0;
  double stageMin[7] = {};  // by Stage
  int obstructive = 0, central = 0, mixed = 0, hypopneas = 0, desaturations3 = 0, desaturations4 = 0;
  int arousals = 0, legMovements = 0, periodicLegMovements = 0;
  double ahi = 0, apneaIndex = 0, hypopneaIndex = 0, odi = 0, odi4 = 0, plmi = 0, arousalIndex = 0;
};
// Each leg movement's class by its timing: 0 isolated, 1 periodic, 2 with a respiratory event
// (within 0.5 s of its end); -1 for the other events.
std::vector<int> LegMovementClasses(const std::vector<Event>& events);

Indices ComputeIndices(const std::vector<Stage>& stages, const std::vector<Event>& events);

// The AHI an `apnea` or `24h` night is planned for when none is given.
constexpr int kDefaultAhi = 30;
constexpr int kMaxAhi = 60;
// The known-answer night's length, and the epochs its cut-short hypnogram keeps.
constexpr int64_t kKnownAnswerSeconds = 7200;
constexpr size_t kCutShortEpochs = 203;
bool IsRespiratory(Variant v);

// Writes the indices as `name,value` lines (and the night's own figures after them).
bool WriteIndices(const Night& night, const std::string& path);

}  // namespace demonight
