// The SIGSTORE calls of the recording control library, behind the native-file seam.
#include "seams.h"
#include "sigstore.h"

namespace recordhub {
namespace {

// A table of function pointers forwards the hub's file operations to SIGSTORE, so that code such
// as open.cpp works with a plain void* and needs none of the library's own types. An opened file
// travels as that void*, and B turns it back into an HBIOFILE before the call. The entries keep no
// state and pass arguments and results through unchanged, so return codes, index bases and the
// order of calls remain the caller's concern.
HBIOFILE B(void* f) { return static_cast<HBIOFILE>(f); }

// Filled by position: the entries must stand in the order of NativeFileApi's members. Neighbours
// such as the record, channel and frame readers share one signature, so swapping two of them would
// still compile and call the wrong function.
const NativeFileApi kSigstore = {
    [](const char* path, int32_t mode, int32_t frames) -> void* { return SIGSTOREOpenBioFile(path, mode, frames); },
    [](void* f) -> void* { return SIGSTORECloseBioFile(B(f)); },
    [](void* f, int32_t item) { return SIGSTOREGetInfo(B(f), item); },
    [](void* f, int32_t id, char* out) { return SIGSTOREGetTextIDBuffer(B(f), nullptr, id, out); },
    [](void* f, int32_t id, const char* text) { return SIGSTORESetTextIDBuffer(B(f), nullptr, id, text); },
    [](void* f, int32_t s, int32_t block) { return PSGFILEReadTextInfo(B(f), nullptr, s, block); },
    [](void* f, int32_t s, int32_t block, int32_t id, const char* text) {
      // Takes no null second argument, unlike the text calls above it. RECORDHUBUpdatePatientInfo
      // reads a negative result as a failed save.
      return PSGFILEUpdateTextInfo(B(f), s, block, id, text);
    },
    [](void* f, int32_t s) { return PSGFILEReadRecordInfo(B(f), s); },
    [](void* f, int32_t s) { return PSGFILEReadChannelInfo(B(f), s); },
    [](void* f, int32_t s) { return PSGFILEReadFrameInfo(B(f), s); },
    [](void* f, int32_t s) { return PSGFILEReadUserChannelInfo(B(f), s); },
    [](void* f, int32_t s, int32_t sub) { return PSGFILEReadScoreInfo(B(f), s, sub); },
    [](void* f, int32_t s, int32_t item) { return PSGFILEGetWaveInfo(B(f), s, item); },
    [](void* f, int32_t s, int32_t item, char* out) { return PSGFILEGetWaveText(B(f), s, item, out); },
    [](void* f, int32_t s, int32_t item, int32_t ch) { return PSGFILEGetFrameChInfo(B(f), s, item, ch); },
    [](void* f, int32_t s, int32_t item, int32_t ch, char* out) { return PSGFILEGetFrameChText(B(f), s, item, ch, out); },
    [](void* f, int32_t s, int32_t item, int32_t ch, int32_t v) { return PSGFILESetFrameChInfo(B(f), s, item, ch, v); },
    [](void* f, int32_t s, int32_t item, int32_t ch, const char* text) {
      // RECORDHUBUpdateRecordInformation makes these per-channel sets first and then calls the
      // update entry below once for the section.
      return PSGFILESetFrameChText(B(f), s, item, ch, text);
    },
    [](void* f, int32_t s) { return PSGFILEUpdateFrameChInfo(B(f), s); },
    [](void* f, int32_t s, int32_t sub) { return PSGFILEReadNonLinearInfo(B(f), s, sub); },
    [](void* f, int32_t s, int32_t item, int32_t ch, int32_t entry, int32_t* a, int32_t* b, char* text) {
      // Hands back one value label through a, b and text. ReadNativeRecord counts channels from 0
      // here but passes i + 1 to the read entry above, and neither is adjusted on the way.
      return PSGFILEGetNonLinearInfo(B(f), s, item, ch, entry, a, b, text);
    },
    [](void* f, int32_t s) { return PSGFILEReadUpdateTotalFrame(B(f), s); },
    [](void* f, int32_t s) { return PSGFILEReadEventInfo(B(f), s); },
    [](void* f, int32_t s, int32_t entry, int32_t* code, char* label) {
      // Entries count from 1 as ReadNativeRecord calls this: its list element j is filled from
      // entry j + 1.
      return PSGFILEGetEventTableInfo(B(f), s, entry, code, label);
    },
    [](void* f, int32_t s, int32_t seconds) { return PSGFILECreateReadFrameBuf(B(f), s, seconds); },
    [](void* f, int32_t s, int32_t seconds) { return PSGFILEReadFrameWave(B(f), s, seconds); },
    [](void* f, int32_t s, int32_t ch, int16_t* out) { return PSGFILEGetFrameWave(B(f), s, ch, out); },
    [](void* f, int32_t s, int32_t seconds, int32_t span) { return PSGFILEReadFrameWaveEx(B(f), s, seconds, span); },
    [](void* f, int32_t s, int32_t ch, int16_t* out, int32_t offset, int32_t seconds) {
      return PSGFILEGetFrameWaveEx(B(f), s, ch, out, offset, seconds);
    },
    [](void* f, int32_t s, int32_t code, int32_t ch, int32_t frame, int32_t sample) {
      // All six numbers have one type, so the compiler would not notice two of them exchanged.
      return PSGFILEChangeEventData(B(f), s, code, ch, frame, sample);
    },
    [](void* f, int32_t s, int32_t entry, int32_t code, const char* label) {
      return PSGFILESetEventTableInfo(B(f), s, entry, code, label);
    },
    [](void* f, int32_t s) { return PSGFILEUpdateEventInfo(B(f), s); },
};

}  // namespace

// The table has static storage, so the pointer stays valid while the program runs and the caller
// must not free it.
const NativeFileApi* SigstoreApi() { return &kSigstore; }

}  // namespace recordhub
