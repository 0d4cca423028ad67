// A stand-in reader library for the binding tests: it exports the entry names of one reader
// (READER_PREFIX, or the native library's names with READER_NATIVE), each answering a mark
// that tells the test which file was bound. OMIT_<name> leaves one entry out.
#include <windows.h>

#include <cstdint>

#define CAT2(a, b) a##b
// The extra step lets READER_PREFIX expand before ## pastes it. With a prefix of ABC the result is
// ABCGetVersion; pasting directly would give READER_PREFIXGetVersion.
#define CAT(a, b) CAT2(a, b)
// extern "C" keeps C++ type mangling out of the exported names. WINAPI is stdcall on 32-bit x86,
// where the callee pops its arguments, so each parameter list must agree with the type the binder
// calls through.
#define EXPORT extern "C" __declspec(dllexport)

namespace {
// Only the address matters: it is a non-null handle that needs no release, and the value is
// neither read nor written here.
int32_t g_file;  // the address handed out as a file handle
}

#ifdef READER_NATIVE
#ifndef OMIT_SIGSTOREGetSupportType
// The mark is set per build, so two libraries with the same entry names can be told apart by this
// answer.
EXPORT int32_t WINAPI SIGSTOREGetSupportType(int32_t, char*) { return READER_MARK; }
#endif
EXPORT int32_t WINAPI SIGSTOREGetErrorInfo(int32_t, char*) { return 0; }
// Every path opens, since the name is ignored, and all opens share the one handle.
EXPORT void* WINAPI SIGSTOREOpenBioFile(const char*, int32_t, int32_t) { return &g_file; }
EXPORT void* WINAPI SIGSTORECloseBioFile(void*) { return nullptr; }
EXPORT intptr_t WINAPI SIGSTOREGetFileHandle(void*) { return 0; }
// In the native set this entry answers the mark too, while the prefixed GetInfo answers 0.
EXPORT int32_t WINAPI SIGSTOREGetInfo(void*, int32_t) { return READER_MARK; }
EXPORT int32_t WINAPI SIGSTORESetInfo(void*, int32_t, int32_t) { return 0; }
EXPORT int32_t WINAPI SIGSTOREGetTextIDBuffer(void*, void*, int32_t, char*) { return 0; }
EXPORT int32_t WINAPI PSGFILESetWaveInfo(void*, int32_t, int32_t, int32_t) { return 0; }
// Echoing the item number shows the caller that its third argument arrived in the right place.
EXPORT int32_t WINAPI PSGFILEGetWaveInfo(void*, int32_t, int32_t item) { return item; }
EXPORT int32_t WINAPI PSGFILEGetWaveText(void*, int32_t, int32_t, char*) { return 0; }
EXPORT int32_t WINAPI PSGFILEReadTextInfo(void*, void*, int32_t, int32_t) { return 0; }
EXPORT int32_t WINAPI PSGFILEReadRecordInfo(void*, int32_t) { return 1; }
EXPORT int32_t WINAPI PSGFILEReadFrameInfo(void*, int32_t) { return 1; }
#ifndef OMIT_SIGSTOREOpenBioFileEx
// Gives the same handle as SIGSTOREOpenBioFile, so the handle doesn't tell which of the two was
// called.
EXPORT void* WINAPI SIGSTOREOpenBioFileEx(const char*, int32_t, int32_t, int32_t) { return &g_file; }
#endif
#else
#ifndef OMIT_GetVersion
// For a prefixed reader this is the one entry that carries the mark.
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetVersion)() { return READER_MARK; }
#endif
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetErrorInfo)(int32_t, char*) { return 0; }
EXPORT void* WINAPI CAT(READER_PREFIX, OpenFile)(const char*, int32_t, int32_t) { return &g_file; }
EXPORT void* WINAPI CAT(READER_PREFIX, CloseFile)(void*) { return nullptr; }
EXPORT intptr_t WINAPI CAT(READER_PREFIX, GetFileHandle)(void*) { return 0; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetInfo)(void*, int32_t) { return 0; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, SetInfo)(void*, int32_t, int32_t) { return 0; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, SetWaveInfo)(void*, int32_t, int32_t, int32_t, int32_t) { return 0; }
// Echoes the item as the native set does, but with one more trailing parameter.
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetWaveInfo)(void*, int32_t, int32_t item, int32_t) { return item; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetWaveText)(void*, int32_t, int32_t, int32_t, char* out) {
  // Leaves an empty string rather than the caller's old bytes; a null buffer is accepted. The
  // other text entries don't touch their buffer.
  if (out) out[0] = 0;
  return 0;
}
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetChInfo)(void*, int32_t, int32_t, int32_t) { return 0; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetChText)(void*, int32_t, int32_t, int32_t, char*) { return 0; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, CreateReadFrameBuf)(void*, int32_t, int32_t) { return 0; }
EXPORT int32_t WINAPI CAT(READER_PREFIX, ReadFrameWave)(void*, int32_t, int32_t) { return 0; }
#ifndef OMIT_GetFrameWave
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetFrameWave)(void*, int32_t, int32_t, int16_t*) { return 0; }
#endif
#ifdef READER_MONTAGE
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetMontChInfo)(void*, int32_t, int32_t, int32_t) { return 0; }
#ifndef OMIT_GetMontChText
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetMontChText)(void*, int32_t, int32_t, int32_t, char*) { return 0; }
#endif
#endif
#if defined(READER_FRAMEWAVEEX) && !defined(OMIT_GetFrameWaveEx)
// Exported only when the build asks for it and doesn't omit it, so OMIT_GetFrameWaveEx alone
// changes nothing. Like GetFrameWave, it writes no samples.
EXPORT int32_t WINAPI CAT(READER_PREFIX, GetFrameWaveEx)(void*, int32_t, int32_t, int16_t*, int32_t, int32_t) {
  return 0;
}
#endif
#endif
