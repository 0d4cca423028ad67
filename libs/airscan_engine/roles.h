// Signal roles: the role labels matched against the recording's channel table, the automatic
// choice of labels by signal type when a recording is opened, the body-position table handed to
// the scoring record, and the re-check of an epoch just scored Wake or MT.
#pragma once
#include <cstdint>

#include "libs/airscan_engine/records.h"

namespace airscan {

// Labels to channels: the first channel (lowest index) of the role's type whose label equals the
// role label exactly. A channel without a sampling rate, or (for the roles whose values are
// converted to physical units) with a CalEU or CalVU of 0, cannot serve: the role stays -1.
void RespEngineApplyCondition(RespEngineState& s, const EnginePorts& ports);

// Proposes the role labels from the channel types (with AutoChSearchSw on) and matches them;
// false when the switch is off and nothing changed. The caller runs the set-up after it.
bool RespAutoChannelSearch(RespEngineState& s, const EnginePorts& ports);

// The stage just scored for an epoch (1 Wake, 7 MT): arousals (Wake, MT) and limb movements (MT)
// of the epoch are deleted when the switches say so. Answers the families edited (bits 1, 2).
int32_t RespStageRecheck(RespEngineState& s, const EnginePorts& ports, int32_t stage, int32_t epoch);

// A channel of the channel table with its level table: a channel with bands is the position
// channel. The viewer names every channel in turn, 0 bands for the channels without a table, so
// a channel without bands leaves the position channel as it is.
void NoteLevelChannel(RespEngineState& s, int32_t channel);

// The signal types a role takes.
bool RoleTakesType(int32_t role, uint16_t type);
// True when the role converts its samples with the channel's calibration (every role but the
// position and the snore).
bool RoleNeedsCalibration(int32_t role);

}  // namespace airscan
