// The respiration analysis of one recording as the plug-in runs it in the viewer: the channel
// roles, the physiological calibration over a range, every page fed as the viewer feeds its
// subscribers, the run end's detections into a BREATHKIT record, its result files, and the
// night's figures from the record's lists over the hypnogram's sleep.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace airscan_batch {

struct BatchOptions {
  std::string recording, hypnogram, conds, out;
  int32_t calStart = 0, calSeconds = 300;
  // The conditions of the run's start dialog: every event family on.
  bool respiration = true, arousals = true, legs = true;
  bool secondTable = false;  // NAME.seconds.csv: the arousal detection's values of every second
  bool dsa = false;          // the spectrum trend traces are fed too (DSASetupEnable)
  // --positions: the body-position levels of a recording that holds none, "CENTRE:WIDTH:LABEL"
  // bands separated by commas; empty: the default table of the settings folder's SOMNARA.INI
  // (POSCALINFO, as the viewer's position setup stores it), as the viewer applies it.
  std::string positions;
};

// One band of a position level table as --positions gives it.
struct PositionBand {
  int32_t centre = 0, width = 0;
  std::string label;
};
// "CENTRE:WIDTH:LABEL,..." (1 to 8 bands; centre -32767..32767 and width 0..32767 in converter
// units, as the position setup takes them; a label of at most 19 bytes, no comma): false with
// the reason in error for anything else.
bool ParsePositions(const std::string& text, std::vector<PositionBand>* bands, std::string* error);

// One scored event as the runner reports it, seconds from the recording's start.
struct Found {
  std::string kind;  // obstructive, central, mixed, hypopnea, arousal, leg_movement, desaturation
  double start = 0, duration = 0;
  double fall = 0;      // desaturations: per cent
  double nadir = -1;    // a truth desaturation: its nadir second when the truth gives it
  bool periodic = false;  // leg movements: member of a series
  bool asleep = false;    // the start (a desaturation's nadir) lies in a sleep epoch
};

struct Figures {
  double tstHours = 0;
  int32_t obstructive = 0, central = 0, mixed = 0, hypopneas = 0;  // in sleep
  double ahi = 0, odi3 = 0, odi4 = 0, t90 = 0, arousalIndex = 0, plmi = 0;
};

struct BatchResult {
  std::vector<Found> events;
  Figures figures;
  std::string rspPath, rtdPath;  // rtdPath empty when no trend slot was written
  std::string foundPath;         // NAME.found.csv: the events found (empty when not written)
  std::string secondsPath;       // NAME.seconds.csv when asked for (empty when not written)
  int32_t pages = 0, seconds = 0, epochs = 0, epochTime = 30;
  std::vector<int32_t> stages;  // the hypnogram's stage of every epoch
  std::string roles;  // the channel of each matched role, "Flow=Flow, ..."
  int32_t positioned = 0;  // respiratory events that carry a body position
  std::string mains;       // the feed's mains line: "mains: 50 Hz (from the signal)", "mains: none"
  std::string positionLevels;  // where the position levels came from: "the recording", ...
};

// A sleep stage (REM, stages 1 to 4, stage 1 REM).
bool Asleep(int32_t stage);
// The figures of a list of events over a night of tstHours sleep.
Figures FiguresOf(const std::vector<Found>& events, double tstHours);

// false with a one-line reason in error for input that cannot be analysed.
bool RunBatch(const BatchOptions& options, BatchResult* result, std::string* error);

}  // namespace airscan_batch
