// A synthetic night of polysomnography, deterministic from a seed: the hypnogram and
// scored events (the ground truth) and the signals that follow them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace demonight {

enum Stage : uint8_t { W, REM, S1, S2, S3, S4, MT };
const char* StageName(Stage s);

struct Event {
  std::string kind;  // obstructive, central, mixed, hypopnea, desaturation, arousal, leg_movement, position
  double start = 0, duration = 0;
  std::string detail;
  int code = 0;  // code written on the event channel at the start
};

struct Channel {
  const char* label;
  int32_t rate;
  int type;  // SIGNALTYPE
  const char* unit;
  int32_t calPhysical, calDigital;  // item 6 and item 7: physical units per converter units
  int32_t lowCutMilliHz, highCutHz;
};

// The channels of the demo night, in file order; the event channel is last.
const std::vector<Channel>& Channels();

// The converter value of a channel's physical value, and back. The nights are modelled in
// physical units with the physiological sign (a K-complex is a negative sharp wave, then a
// positive one); EEG leads are stored as the amplifiers of this system store them, with the
// sign inverted, so that a negative potential is a positive value, drawn upwards on the
// monitor (EEG is read negative up) and seen first by the stager's K-complex detector. Every
// other signal keeps its sign. A text export with the factory EEG form ("1/1 (Neg)") gives
// the physical value back. The default night alone predates this and keeps its bytes (the
// tests and pictures of every subsystem are written on it): it stores every lead with its
// physiological sign, so its K-complexes reach the stager trough first.
int16_t Digital(double physical, const Channel& c);
double Physical(int16_t digital, const Channel& c);
// The value an EDF copy holds for a native converter value: EDF stores the physiological sign,
// so an EEG value is turned over (the system's EDF reader turns it back); every other signal
// as it is. The default night's EDF copy follows the same rule, so that its EDF is read as its
// native file is, trough first.
int32_t EdfValue(int16_t digital, const Channel& c);
constexpr int kBaseRate = 200;
constexpr int kEpoch = 30;

// Body positions as the position channel codes them, with their value-label class.
struct Position {
  int32_t code, cls;
  const char* label;
};
const std::vector<Position>& Positions();

// Event-type table of the recording: (code, label).
struct EventType {
  int code;
  const char* label;
};
const std::vector<EventType>& EventTypes();

// The default night, and the variants that look like real nights: `realistic` (a healthy
// sleeper) and `fragmented` (a night broken by apnoeas, arousals and limb movements); the
// respiratory nights with a planned truth: `known-answer` (two hours with fixed counts of each
// event), `cut-short` (the same night, its hypnogram ending before the recording does),
// `apnea` (a night of a chosen AHI) and `24h` (a night, a day with a nap and an evening).
enum class Variant : uint8_t { kDefault, kRealistic, kFragmented, kKnownAnswer, kCutShort, kApnea, kDay };
class VariantSource;

// Figures of a respiratory night that only its generator knows: the oximeter's time below
// 90 %, a clean stretch for a physiological calibration. (name, value) in writing order.
using Figures = std::vector<std::pair<std::string, double>>;

class Night {
 public:
  Night(uint64_t seed, int64_t seconds);
  Night(uint64_t seed, int64_t seconds, Variant variant);
  // ahi: the apnoea-hypopnoea index an `apnea` or `24h` night is planned for (0-60).
  Night(uint64_t seed, int64_t seconds, Variant variant, int ahi);
  // clinic: a night as a clinic records it. A variant night is a clinic's sleeper (amplitudes of
  // its own, a frontal lead, sweat drift and mains hum on some epochs), its stages and scored
  // events those of the same night without (its sweat stretches join the artefacts); a
  // respiratory night breathes as a clinic's sensors show it: the thermistor shows a
  // hypopnoea's fall by less than the nasal pressure does, a central apnoea's belts keep the
  // heart's beat and a trace of the breath (4-5 % of their breathing RMS), and movements of the
  // two legs within 0.5 s of each other are one movement, as a technician scores them.
  Night(uint64_t seed, int64_t seconds, Variant variant, int ahi, bool clinic);
  int64_t seconds() const { return seconds_; }
  const std::vector<Stage>& stages() const { return stages_; }
  const std::vector<Event>& events() const { return events_; }
  // The respiratory nights' own figures (empty for the others).
  const Figures& figures() const { return figures_; }
  // Generates the next `count` seconds of every channel at its own rate, in converter
  // units: out[c] gets count x rate samples. Seconds are produced in order from 0.
  void Next(int count, std::vector<std::vector<int16_t>>& out);
  // A clinic variant night's frontal lead (F4, with its frontal slow waves) for the seconds
  // the last Next gave, 200 Hz EEG converter values; empty for the other nights.
  const std::vector<int16_t>& Frontal() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  std::shared_ptr<VariantSource> variant_;
  int64_t seconds_;
  std::vector<Stage> stages_;
  std::vector<Event> events_;
  Figures figures_;
};

}  // namespace demonight
