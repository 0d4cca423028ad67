// The recording readers, loaded by file name and reached only through guarded calls that
// answer 0 while a library or one of its entry points is missing. The binding is process-wide.
#pragma once
#include <cstdint>

#include "platform/library.h"
#include "sysabi.h"

namespace archivist {

// Results of the binders (any nonzero result means the library is not bound).
constexpr int32_t kBindDone = 0;
constexpr int32_t kBindAlreadyLoaded = -1;
constexpr int32_t kBindNoFile = -2;
constexpr int32_t kBindPresent = -3;  // presence test passed; the library was freed again
// A positive result: the 1-based number of the first missing entry of a strictly bound library.

// mode 0 binds; any other mode only tests whether the library loads.
int32_t BindSIGSTOREReader(int16_t mode);
int32_t BindEXCHANGERReader(int16_t mode);
int32_t BindKAPPAFMTReader(int16_t mode);
int32_t BindFERROFMTReader(int16_t mode);
// 1 when the library was loaded and freeing it succeeded, else 0.
int32_t UnbindSIGSTOREReader();
int32_t UnbindEXCHANGERReader();
int32_t UnbindKAPPAFMTReader();
int32_t UnbindFERROFMTReader();

// In the order the viewer's start-up and the library's unload need.
void BindAllReaders();
void UnbindAllReaders();

// Loading by name, replaceable by tests (nullptr restores the platform's).
using LibraryLoader = plat::LibraryLoader;
void SetLibraryLoader(const LibraryLoader* loader);

using BioFile = void*;     // HBIOFILE
using RecordFile = void*;  // HRECORDFILE
using TextBuffer = void*;  // HTEXTBUFFER

// Native recording files (*.DAT, *.HDR).
BioFile NativeOpenBioFile(const char* path, int32_t mode, int32_t frames);
BioFile NativeOpenBioFileEx(const char* path, int16_t kind, int32_t mode, int32_t frames);
BioFile NativeCloseBioFile(BioFile file);
int32_t NativeGetInfo(BioFile file, int16_t item);
int32_t NativeGetTextIDBuffer(BioFile file, TextBuffer buffer, int16_t textId, char* out);
int32_t NativeGetWaveInfo(BioFile file, int16_t section, int16_t item);
int32_t NativeGetWaveText(BioFile file, int16_t section, int16_t item, char* out);
int32_t NativeReadTextInfo(BioFile file, TextBuffer buffer, int16_t section, int16_t blockId);
int32_t NativeReadRecordInfo(BioFile file, int16_t section);
int32_t NativeReadFrameInfo(BioFile file, int16_t section);

// EDF and Sandman EDF (*.EDF, *.REC).
int16_t EdfGetVersion();
RecordFile EdfOpenFile(const char* path, int32_t mode, int32_t frames);
RecordFile EdfCloseFile(RecordFile file);
int32_t EdfGetWaveInfo(RecordFile file, int16_t section, int16_t item, int16_t index);

// The first outside EEG reader (*.EEG).
int16_t KappaGetVersion();
RecordFile KappaOpenFile(const char* path, int32_t mode, int32_t frames);
RecordFile KappaCloseFile(RecordFile file);
int32_t KappaGetWaveInfo(RecordFile file, int16_t section, int16_t item, int16_t index);
int32_t KappaGetWaveText(RecordFile file, int16_t section, int16_t item, int16_t index, char* out);

// The second outside EEG reader: its presence decides whether *.EEG files are counted.
int16_t FerroGetVersion();

}  // namespace archivist
