// The stage files of a night: one line `epoch,start,stage` per 30-s epoch after the header
// "epoch,start,stage", as the demo night's truth is written and as the runner writes its own.
// Stages are the hypnogram's stage indices (0 not scored, 1 W, 2 REM, 3-6 S1-S4, 7 MT); an
// epoch that a stager left unstaged is written "none".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stagewise_run {

constexpr int32_t kEpochSeconds = 30;
// More epochs than a week of recording is not a night.
constexpr size_t kMaxEpochs = 7 * 24 * 3600 / kEpochSeconds;

enum Stage : uint8_t { kUnscored = 0, kWake = 1, kRem = 2, kS1 = 3, kS2 = 4, kS3 = 5, kS4 = 6, kMovement = 7 };

// The name a stage file carries for stage index s ("none", "W", "REM", "S1" ... "MT"),
// nullptr for an index that no stage file holds.
const char* StageFileName(int32_t s);

struct StageTable {
  std::vector<uint8_t> stages;  // epoch n's stage index
};

// Reads a whole stage file's text. On failure `error` names the line and what is wrong with it
// and `out` is left empty.
bool ParseStageText(const std::string& text, StageTable* out, std::string* error);
// The same for a file; a missing, unreadable or oversized file is refused with its name.
bool ReadStageFile(const std::string& path, StageTable* out, std::string* error);

// The text of a stage file for these stages; empty when one is no stage index.
std::string StageText(const std::vector<uint8_t>& stages);
// Writes the stage file whole, or leaves what stood at the path as it was; false, with the
// reason in `error`, when the stages or the save failed.
bool WriteStageFile(const std::string& path, const std::vector<uint8_t>& stages, std::string* error);

}  // namespace stagewise_run
