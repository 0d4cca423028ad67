// Record, frame, table and element-file operations that this build answers with
// their failure result: each one refuses cleanly until it is built out.
#include "sigstore.h"

extern "C" {
// Answers calls on records, frames, tables, user data and element files with a fixed result,
// without looking at any argument. The handle is not checked, so a null or closed one gets the
// same answer as a live one, and no error is pushed. Most calls return 0 and a few return -1, so
// callers must test for the value of the call they use. Output pointers are never written, so what
// a caller passes in keeps its earlier contents. No call here changes a file or depends on another
// having run first.
int32_t WINAPI PSGFILESetWaveInfo(HBIOFILE, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILEGetWaveInfo(HBIOFILE, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILESetWaveText(HBIOFILE, int32_t, int32_t, const char*) { return 0; }
// The text buffer is not even terminated, so a caller must set it to an empty string first or
// check the result before reading it.
int32_t WINAPI PSGFILEGetWaveText(HBIOFILE, int32_t, int32_t, char*) { return 0; }
int32_t WINAPI PSGFILESetFrameChInfo(HBIOFILE, int32_t, int32_t, int32_t, int32_t) { return 0; }
// The fuzz harness takes the larger of this and PSGFILEGetFrameEleInfo as a rate; with both at 0,
// the rate is 0 and passes its limit of 8192.
int32_t WINAPI PSGFILEGetFrameChInfo(HBIOFILE, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILESetFrameChText(HBIOFILE, int32_t, int32_t, int32_t, const char*) { return 0; }
int32_t WINAPI PSGFILEGetFrameChText(HBIOFILE, int32_t, int32_t, int32_t, char*) { return 0; }
int32_t WINAPI PSGFILECreateWaveInfo(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILECreateFrameChInfo(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILEReadRecordInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadChannelInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILEUpdateWaveInfo(HBIOFILE, int32_t) { return 0; }
// Fails with -1, unlike PSGFILEUpdateWaveInfo beside it, so a plain truth test would take this
// failure for success.
int32_t WINAPI PSGFILEUpdateFrameChInfo(HBIOFILE, int32_t) { return -1; }
int32_t WINAPI PSGFILESetNonLinearInfo(HBIOFILE, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*) { return 0; }
// Both integer outputs and the text stay unset, so none of the three may be used after the 0.
int32_t WINAPI PSGFILEGetNonLinearInfo(HBIOFILE, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, char*) { return 0; }
int32_t WINAPI PSGFILECreateNonLineaInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateUserChInfo(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILEReadUserChannelInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadNonLinearInfo(HBIOFILE, int32_t, int32_t) { return 0; }
// The failure value is -1, which keeps it apart from a total of 0 frames.
int32_t WINAPI PSGFILEReadUpdateTotalFrame(HBIOFILE, int32_t) { return -1; }
int32_t WINAPI PSGFILECreateFrameBuf(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILESetFramePointWave(HBIOFILE, int32_t, int32_t, int32_t, int32_t, const int16_t*) { return 0; }
int32_t WINAPI PSGFILESaveFrameWave(HBIOFILE, int32_t) { return 0; }
// This 0 gates the frame work in the fuzz harness: its read buffer, wave reads and event change
// are all skipped.
int32_t WINAPI PSGFILEReadFrameInfo(HBIOFILE, int32_t) { return 0; }
// Callers should test for a result above 0, as the harness does, since -1 counts as true in a bare
// condition.
int32_t WINAPI PSGFILEReadFrameWave(HBIOFILE, int32_t, int32_t) { return -1; }
// Samples are not filled in or zeroed; the output holds whatever the caller put there.
int32_t WINAPI PSGFILEGetFrameWave(HBIOFILE, int32_t, int32_t, int16_t*) { return 0; }
int32_t WINAPI PSGFILECreateReadFrameBuf(HBIOFILE, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILESetFramePointEvent(HBIOFILE, int32_t, int32_t, int32_t, int32_t, int32_t, const int16_t*) { return 0; }
int32_t WINAPI PSGFILESetFramePointWaveEx(HBIOFILE, int32_t, int32_t, int32_t, int32_t, int32_t, const int16_t*) { return 0; }
// Another -1 among neighbours that return 0; a change to this value affects callers that compare
// against it.
int32_t WINAPI PSGFILEChangeEventData(HBIOFILE, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WINAPI PSGFILEReadFrameWaveEx(HBIOFILE, int32_t, int32_t, int32_t) { return -1; }
int32_t WINAPI PSGFILEGetFrameWaveEx(HBIOFILE, int32_t, int32_t, int16_t*, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateEventInfo(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILECreateTextInfo(HBIOFILE, HTEXTBUFFER, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateScoreInfo(HBIOFILE, int32_t) { return 0; }
// The text buffer handle is ignored, so nullptr is accepted and nothing is added to a real one.
int32_t WINAPI PSGFILEReadTextInfo(HBIOFILE, HTEXTBUFFER, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadScoreInfo(HBIOFILE, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadEventInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateEventTable(HBIOFILE, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateScoreTable(HBIOFILE, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILESetEventTableInfo(HBIOFILE, int32_t, int32_t, int32_t, const char*) { return 0; }
// Neither the code nor the label is written. The harness passes both uninitialised and never reads
// them back.
int32_t WINAPI PSGFILEGetEventTableInfo(HBIOFILE, int32_t, int32_t, int32_t*, char*) { return 0; }
int32_t WINAPI PSGFILESetScoreTableInfo(HBIOFILE, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILEGetScoreTableInfo(HBIOFILE, int32_t, int32_t, int32_t*) { return 0; }
int32_t WINAPI PSGFILESetScoreTableText(HBIOFILE, int32_t, int32_t, const char*) { return 0; }
int32_t WINAPI PSGFILEGetScoreTableText(HBIOFILE, int32_t, int32_t, char*) { return 0; }
// A count of 0 means a caller that sizes a buffer from it has nothing to allocate or read.
int32_t WINAPI PSGFILEGetUserDataNum(HBIOFILE, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateUserText(HBIOFILE, HTEXTBUFFER, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateUserByte(HBIOFILE, int32_t, int32_t, const uint8_t*) { return 0; }
int32_t WINAPI PSGFILECreateUserWord(HBIOFILE, int32_t, int32_t, const uint16_t*) { return 0; }
int32_t WINAPI PSGFILECreateUserShort(HBIOFILE, int32_t, int32_t, const int16_t*) { return 0; }
int32_t WINAPI PSGFILECreateUserDword(HBIOFILE, int32_t, int32_t, const uint32_t*) { return 0; }
int32_t WINAPI PSGFILECreateUserLong(HBIOFILE, int32_t, int32_t, const int32_t*) { return 0; }
int32_t WINAPI PSGFILECreateUserFloat(HBIOFILE, int32_t, int32_t, const float*) { return 0; }
int32_t WINAPI PSGFILEReadUserText(HBIOFILE, HTEXTBUFFER, int32_t, int32_t) { return 0; }
// The size argument has no effect and no bytes are stored, as in the other typed user reads below.
int32_t WINAPI PSGFILEReadUserByte(HBIOFILE, int32_t, int32_t, uint8_t*, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadUserWord(HBIOFILE, int32_t, int32_t, uint16_t*, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadUserShort(HBIOFILE, int32_t, int32_t, int16_t*, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadUserDword(HBIOFILE, int32_t, int32_t, uint32_t*, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadUserLong(HBIOFILE, int32_t, int32_t, int32_t*, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadUserFloat(HBIOFILE, int32_t, int32_t, float*, int32_t) { return 0; }
int32_t WINAPI PSGFILEUpdateEventInfo(HBIOFILE, int32_t) { return 0; }
// Returns -1 where the event and score updates on either side return 0, so the three cannot share
// one failure test.
int32_t WINAPI PSGFILEUpdateTextInfo(HBIOFILE, int32_t, int32_t, int32_t, const char*) { return -1; }
int32_t WINAPI PSGFILEUpdateScoreInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateUserInfo(HBIOFILE, int32_t, int32_t, int32_t, const uint32_t*, int32_t) { return 0; }
// The harness calls this twice: first with a null buffer to learn the word count, then with a
// buffer of that size. The 0 here fails its n > 0 test, so the second call is never made.
int32_t WINAPI PSGFILEReadUserInfo(HBIOFILE, int32_t, int32_t, int32_t, uint32_t*) { return 0; }
int32_t WINAPI PSGFILESetFrameEleInfo(HBIOFILE, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILEGetFrameEleInfo(HBIOFILE, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILESetFrameEleText(HBIOFILE, int32_t, int32_t, int32_t, const char*) { return 0; }
int32_t WINAPI PSGFILEGetFrameEleText(HBIOFILE, int32_t, int32_t, int32_t, char*) { return 0; }
int32_t WINAPI PSGFILECreateFrameEleInfo(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILECreateFrameMontInfo(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILEReadMontageInfo(HBIOFILE, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILESetAVSelect(HBIOFILE, int32_t, int32_t, const int32_t*) { return 0; }
// The output value is left alone, so callers need their own default.
int32_t WINAPI PSGFILEGetAVSelect(HBIOFILE, int32_t, int32_t*) { return 0; }
int32_t WINAPI PSGFILECreateAVSelect(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILEReadAVSelect(HBIOFILE, int32_t) { return 0; }
int32_t WINAPI PSGFILESetSDPattern(HBIOFILE, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
// This getter has no output pointer, so the returned 0 is all a caller learns.
int32_t WINAPI PSGFILEGetSDPattern(HBIOFILE, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI PSGFILECreateSDPattern(HBIOFILE) { return 0; }
int32_t WINAPI PSGFILEReadSDPattern(HBIOFILE, int32_t) { return 0; }

}  // extern "C"
