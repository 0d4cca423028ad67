// Channel items, paging, wave marks, calibration files and events of a recording: these
// exports refuse cleanly with their failure result until they are built out, and the page
// side of a channel record holds no filter yet.
#include "hub.h"
#include "paging.h"

namespace recordhub {

// Neither function reads or changes the Info it gets, so calling them early, late or repeatedly
// makes no difference to the recording's state.
void SetupDisplayFilter(Info&, int) {}
void ResetFilterStates(Info&) {}

// Swapping with an empty temporary hands the memory back when that temporary dies; clear() would
// keep the capacity. The channel can be freed twice, since the second call swaps empty vectors.
void FreeChannelBuffers(Channel& ch) {
  std::vector<int16_t>().swap(ch.rawBuffer);
  std::vector<int16_t>().swap(ch.filteredBuffer);
  std::vector<uint8_t>().swap(ch.markBuffer);
  // The counts go to 0 together with the vectors, otherwise a reader would still index samples and
  // marks that are gone.
  ch.markCount = 0;
  ch.bufferSamples = 0;
}

}  // namespace recordhub

extern "C" {

int32_t WINAPI RECORDHUBCreateWaveBuffer(HRECORDHUB, int32_t, int32_t) { return 0; }
void* WINAPI RECORDHUBGetWaveBufHandle(HRECORDHUB, int32_t, int32_t) { return nullptr; }
int16_t WINAPI RECORDHUBUpdateEventTableInfo(HRECORDHUB, int32_t) { return 0; }
int32_t WINAPI RECORDHUBGetChInfo(HRECORDHUB, int32_t, int32_t) { return 0; }
// A caller that skips the result still finds an empty string. Only the first byte is written, so a
// buffer of one char is enough, and a null buffer is passed over.
int32_t WINAPI RECORDHUBGetChText(HRECORDHUB, int32_t, int32_t, char* buffer) {
  if (buffer) buffer[0] = 0;
  return 0;
}
int32_t WINAPI RECORDHUBGetTimeToEpoch(HRECORDHUB, int32_t, void*) { return 0; }
// Each output is checked by itself, so a caller may ask for the code alone or the label alone.
int32_t WINAPI RECORDHUBGetEventInfo(HRECORDHUB, int32_t, int32_t* code, char* label) {
  if (code) *code = 0;
  if (label) label[0] = 0;
  return 0;
}
int16_t WINAPI RECORDHUBFindEventInfo(HRECORDHUB, int32_t, char* label) {
  if (label) label[0] = 0;
  return 0;
}
int32_t WINAPI RECORDHUBSetChInfo(HRECORDHUB, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI RECORDHUBChangeSignalShowChannel(HRECORDHUB, int32_t) { return 0; }
int32_t WINAPI RECORDHUBGetTimeToEpochEx(HRECORDHUB, int32_t, int32_t, void*) { return 0; }
int32_t WINAPI RECORDHUBPageControl(HRECORDHUB, int32_t) { return 0; }
int32_t WINAPI RECORDHUBJumpTimeControl(HRECORDHUB, int32_t) { return 0; }
int32_t WINAPI RECORDHUBJumpEpochControl(HRECORDHUB, int32_t) { return 0; }
// The time output is left unwritten here, so the caller must test for -1 before reading it.
int32_t WINAPI RECORDHUBGetPointToTime(HRECORDHUB, int32_t, void*) { return -1; }
int32_t WINAPI RECORDHUBGetPointToFrameTime(HRECORDHUB, int32_t, int32_t*) { return -1; }
// The count is zeroed along with the null result, so a loop that runs up to the count never
// touches the pointer.
void* WINAPI RECORDHUBCretaeDiffWaveHandle(HRECORDHUB, int32_t, int32_t, int32_t, int32_t* countOut) {
  if (countOut) *countOut = 0;
  return nullptr;
}
int32_t WINAPI RECORDHUBGetChInfoEx(HRECORDHUB, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI RECORDHUBGetChTextEx(HRECORDHUB, int32_t, int32_t, int32_t, char* buffer) {
  if (buffer) buffer[0] = 0;
  return 0;
}
int32_t WINAPI RECORDHUBClearWaveMarkInfo(HRECORDHUB, int32_t) { return 0; }
int32_t WINAPI RECORDHUBSetWaveMarkInfo(HRECORDHUB, int32_t, int32_t, const void*) { return -1; }
void* WINAPI RECORDHUBGetWaveMarkHandle(HRECORDHUB, int32_t, int16_t* countOut) {
  if (countOut) *countOut = 0;
  return nullptr;
}
int32_t WINAPI RECORDHUBSaveCalCondition(HRECORDHUB, const char*) { return 0; }
int32_t WINAPI RECORDHUBLoadCalCondition(HRECORDHUB, const char*) { return 0; }
int32_t WINAPI RECORDHUBAddManualEvent(HRECORDHUB, int32_t, int32_t) { return 0; }
int32_t WINAPI RECORDHUBChangeManualEvent(HRECORDHUB, int32_t, int32_t) { return 0; }
int32_t WINAPI RECORDHUBDeleteManualEvent(HRECORDHUB, int32_t) { return 0; }
int32_t WINAPI RECORDHUBMakeEventLogFile(HRECORDHUB) { return 0; }
// The failure result here is -2, not the 0 or -1 of the other exports; the DLL test checks this
// very value.
int32_t WINAPI RECORDHUBFindManualEventID(HRECORDHUB, int32_t, int32_t) { return -2; }

}  // extern "C"
