// The handle of an open EDF file: open, close, the file items and the error ring.
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "libs/exchanger/recordfile.h"
#include "platform/debugsink.h"
#include "platform/errorring.h"
#include "platform/livehandles.h"

namespace exchanger {

namespace {

// Holds the handles now open: EXCHANGEROpenFile adds one as its last step and EXCHANGERCloseFile
// takes it out before the delete.
std::unordered_set<RecordFile*>& LiveHandles() { return plat::LiveHandles<RecordFile>(); }

plat::ErrorRing g_ring;

void DefaultTrace(const char* text) { plat::DebugText(text); }
void NoQuietErrors() {}
// Neither hook is ever null, since the setters put the default back when given null, so Trace and
// QuietErrors call them without a check.
TraceOutput g_trace = DefaultTrace;
QuietErrorsCall g_quiet = NoQuietErrors;

}  // namespace

// Looks the pointer up by value and does not dereference it, so a null, closed or made-up handle
// gives null instead of a read of freed memory.
RecordFile* Live(HRECORDFILE h) {
  auto* f = reinterpret_cast<RecordFile*>(h);
  if (!f) return nullptr;
  return LiveHandles().count(f) ? f : nullptr;
}

void PushFileError(uint16_t id) { g_ring.Push(id); }
uint16_t PopFileError() { return g_ring.Pop(); }
void ClearFileErrors() { g_ring.Clear(); }

void SetTraceOutput(TraceOutput out) { g_trace = out ? out : DefaultTrace; }
void SetQuietErrors(QuietErrorsCall call) { g_quiet = call ? call : NoQuietErrors; }
void Trace(const char* text) { g_trace(text); }
void QuietErrors() { g_quiet(); }

// Clamps before the cast, because casting an out-of-range double or a NaN to int32_t is undefined.
// 3e9 gives 2147483647, NaN gives 0, and -2.9 is cut towards zero to -2.
int32_t SatInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t SatInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace exchanger

using namespace exchanger;

extern "C" int32_t WINAPI EXCHANGERGetVersion(void) { return 110; }

// Command 1 takes one id out of the ring, so asking again gives the next result; command 2 empties
// the ring.
extern "C" int32_t WINAPI EXCHANGERGetErrorInfo(int32_t command, char* text) {
  // The library has no texts for its error ids, so the buffer never receives one.
  (void)text;
  switch (command) {
    case 1: return PopFileError();
    case 2: ClearFileErrors(); return 0;
  }
  return 0;
}

extern "C" HRECORDFILE WINAPI EXCHANGEROpenFile(const char* path, int32_t mode, int32_t frames) {
  return Guarded<HRECORDFILE>(nullptr, [&]() -> HRECORDFILE {
    // Until the release below, every early return also destroys the record, and with it the buffer
    // and the file.
    std::unique_ptr<RecordFile> f(new (std::nothrow) RecordFile);
    if (!f) {
      PushFileError(FILEERR_NOMEMORY);
      return nullptr;
    }
    f->recordsPerWindow = frames < 1 ? 1 : frames;
    // This first size stands only if the opened file later reports a negative one.
    if (path && plat::FileExists(path)) {
      plat::File probe;
      if (probe.Open(path, plat::OpenMode::Read)) f->fileSize = probe.Size();
    }
    try {
      f->work.assign(8192, 0);
    } catch (const std::bad_alloc&) {
      PushFileError(FILEERR_NOBUFFER);
      return nullptr;
    }
    QuietErrors();
    plat::OpenMode how;
    switch (mode) {
      case RECFILE_READ: how = plat::OpenMode::Read; break;
      // The header is read in every mode but creation, so writing needs reading too.
      case RECFILE_WRITE: how = plat::OpenMode::ReadWrite; break;
      case RECFILE_READWRITE: how = plat::OpenMode::ReadWrite; break;
      case RECFILE_CREATE: how = plat::OpenMode::Create; break;
      default: return nullptr;
    }
    if (!path || !f->file.Open(path, how)) return nullptr;
    f->path = path;
    if (mode != RECFILE_CREATE) {
      // The size as the open file sees it, so that a file replaced in between is measured right.
      int64_t size = f->file.Size();
      if (size >= 0) f->fileSize = size;
      if (!ReadEDFHeader(*f)) return nullptr;
    } else {
      f->fileSize = 0;
    }
    // Ownership passes to the caller's handle here, and only EXCHANGERCloseFile deletes the
    // record.
    RecordFile* raw = f.release();
    LiveHandles().insert(raw);
    return reinterpret_cast<HRECORDFILE>(raw);
  });
}

extern "C" HRECORDFILE WINAPI EXCHANGERCloseFile(HRECORDFILE h) {
  RecordFile* f = Live(h);
  if (!f) return nullptr;
  // Must come before the delete, so that Live no longer finds the handle. The result is null
  // either way, so a caller can assign it back to its handle.
  LiveHandles().erase(f);
  QuietErrors();
  delete f;  // buffers, the event table and the file go with it
  return nullptr;
}

extern "C" intptr_t WINAPI EXCHANGERGetFileHandle(HRECORDFILE h) {
  RecordFile* f = Live(h);
  return f ? f->file.NativeHandle() : 0;
}

extern "C" int32_t WINAPI EXCHANGERGetInfo(HRECORDFILE h, int32_t item) {
  RecordFile* f = Live(h);
  // Only the low 16 bits count: 65537 reads item 1, while -1 becomes 65535 and is refused.
  uint16_t i = uint16_t(item);
  if (!f || i < 1 || i > 8) return 0;
  return f->info[i];
}

extern "C" int32_t WINAPI EXCHANGERSetInfo(HRECORDFILE h, int32_t item, int32_t value) {
  RecordFile* f = Live(h);
  uint16_t i = uint16_t(item);
  // The creator item can be read but not set; a refusal returns 0.
  if (!f || i < 1 || i > 8 || i == RECFILEINFO_CREATOR) return 0;
  // Keeps the low 16 bits, so 65536 is stored as 0.
  f->info[i] = uint16_t(value);
  return 1;
}
