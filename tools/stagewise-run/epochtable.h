// The judged night's epoch records as one table for study: for each stored epoch its stage of
// the epoch's own scores, the stage after the night's judgement, every score, rank and count,
// the EMG values and the spectrum values the rules read. A line per epoch, comma-separated,
// after a header naming the columns; stage codes are the stager's own (0 none, 1 W, 2 REM,
// 4-7 S1-S4, 8 MT).
#pragma once
#include <string>

namespace stagewise {
struct AUTOSTAGEINFO;
}

namespace stagewise_run {

std::string EpochTableText(const stagewise::AUTOSTAGEINFO& info);
// Writes the table whole, or leaves what stood at the path; false, with the reason in `error`.
bool WriteEpochTable(const std::string& path, const stagewise::AUTOSTAGEINFO& info, std::string* error);

}  // namespace stagewise_run
