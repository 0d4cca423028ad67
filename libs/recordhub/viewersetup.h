// What the viewer sets up on an opened recording over RECORDHUB's interface, which the engine
// runners set up the same way so that their pages and channel table are the viewer's. Compiled
// into the programs that hold a hub (the viewer, the runners), not into the library.
//
// The mains line of a recording that states none (an EDF file has no mains-frequency field),
// taken from its signal (mainsline.h):
// the EEG and EMG channels over the middle 20 s of each of ten equal parts of the night; a
// signal whose EDF prefiltering text says its recorder notched it does not vote and needs no
// notch.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "recordhub.h"

namespace viewersetup {

// 50, 60 or 0 from the signal of the recording open in `hub` (read from `path`, whose EDF
// header gives the prefiltering texts); `notched` gets, per hub channel, whether its recorder
// notched it. The hub is left at the page it was on, its page read again with new buffers.
int32_t LineFromSignal(HRECORDHUB hub, const std::string& path, std::vector<bool>* notched);

// The line becomes the recording's mains frequency, and each display notch that is already on
// (but not that of a signal its recorder notched) is designed again at it.
void TakeLine(HRECORDHUB hub, int32_t line, const std::vector<bool>& notched);

// The viewer's factory sensitivity of a signal type (thousandths of its unit per millimetre),
// chosen so that with the factory layout each trace of a night of 18 channels keeps to its own
// strip; 0 for the types that are not drawn.
int32_t DefaultSensitivity(int32_t type);
// The same for an EDF recording's channel, whose breathing and DC channels come in the units
// of their recorder.
int32_t DefaultSensitivity(int32_t type, const char* unit);
// Every channel of an EDF recording, and each channel of a native one that stores none, takes
// its factory sensitivity (channels 0 .. count - 1 of the hub).
void ApplyDefaultSensitivities(HRECORDHUB hub, int32_t firstChannel, int32_t count);

bool UnitIs(const char* unit, std::initializer_list<const char*> names);

}  // namespace viewersetup
