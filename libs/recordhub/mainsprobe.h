// The mains line of an opened recording that states none (an EDF file has no mains-frequency
// field), taken from its signal as the viewer and the engine runners take it (mainsline.h):
// the EEG and EMG channels over the middle 20 s of each of ten equal parts of the night; a
// signal whose EDF prefiltering text says its recorder notched it does not vote and needs no
// notch. Over RECORDHUB's interface only: compiled into the programs that hold a hub (the
// viewer, the runners), not into the library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "recordhub.h"

namespace mainsprobe {

// 50, 60 or 0 from the signal of the recording open in `hub` (read from `path`, whose EDF
// header gives the prefiltering texts); `notched` gets, per hub channel, whether its recorder
// notched it. The hub is left at the page it was on, its page read again with new buffers.
int32_t LineFromSignal(HRECORDHUB hub, const std::string& path, std::vector<bool>* notched);

// The line becomes the recording's mains frequency, and each display notch that is already on
// (but not that of a signal its recorder notched) is designed again at it.
void TakeLine(HRECORDHUB hub, int32_t line, const std::vector<bool>& notched);

}  // namespace mainsprobe
