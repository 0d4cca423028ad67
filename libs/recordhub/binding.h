// EXCHANGER, loaded by file name and reached through its recording reader interface. The
// binding is process-wide; every call into the library goes through one guarded wrapper.
#pragma once
#include <cstdint>

#include "seams.h"

namespace recordhub {

constexpr int kEdfEntries = 14;
extern const char* const kEdfEntryNames[kEdfEntries];

// 0 bound; -1 already bound; -2 the library does not load; -3 load test only (flag non-zero);
// 1-14 the number of the first missing entry (the library is freed again).
int32_t BindEDFLibrary(int32_t flag);
// 0 when all 14 entries resolve, else the 1-based number of the first missing one.
int32_t ResolveEDFEntries();
// 1 when a bound library was freed, else 0.
int32_t UnbindEDFLibrary();
bool EdfBound();

// Tests replace the loader (nullptr restores the platform's).
void SetLibraryLoader(const LibraryLoader* loader);

// -1 missing file (or 4 GiB and more, or a path of at most one character), 1 for the exact
// extensions ".edf", ".EDF", ".rec", ".REC", else 0.
int32_t CheckEDFFileType(const char* path);

using RecordFile = void*;  // HRECORDFILE

int16_t CallEdfGetVersion();
RecordFile CallEdfOpenFile(const char* path, int32_t mode, int32_t frames);
RecordFile CallEdfCloseFile(RecordFile file);
int32_t CallEdfGetInfo(RecordFile file, int32_t item);
int32_t CallEdfGetWaveInfo(RecordFile file, int32_t section, int32_t item, int32_t index);
int16_t CallEdfGetWaveText(RecordFile file, int32_t section, int32_t item, int32_t index, char* buffer);
int32_t CallEdfGetChInfo(RecordFile file, int32_t section, int32_t item, int32_t signal);
int16_t CallEdfGetChText(RecordFile file, int32_t section, int32_t item, int32_t signal, char* buffer);
int32_t CallEdfCreateReadFrameBuf(RecordFile file, int32_t section, int32_t windowSeconds);
int32_t CallEdfReadFrameWave(RecordFile file, int32_t section, int32_t positionSeconds);
int32_t CallEdfGetFrameWave(RecordFile file, int32_t section, int32_t signal, int16_t* out);

}  // namespace recordhub
