// HBIOFILE: opening in its modes, closing, committing, copying a set-up into a new
// file, the file information items and the block lookup.
#include <cstdio>
#include <cstring>
#include <new>

#include "biofile.h"
#include "platform/mbcs.h"
#include "platform/livehandles.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sigstore {

namespace {

// Creates, opens, copies and closes BioFile objects and hands them out as opaque handles. Exported
// calls that take a handle go through Lock, which looks the pointer up in the live set kept here
// before reading anything through it. A new file is built in order: open in create mode, write the
// base header, then start and end a section. Those steps share writeOffset, where the next section
// head goes, and info[5], which takes the section count. Failed opens and copies free the
// half-built object and return nullptr.
std::unordered_set<BioFile*>& LiveHandles() { return plat::LiveHandles<BioFile>(); }

// Matters only in create mode, where Open stores it in info[2]; for an existing file Open ignores
// it.
enum class Kind { Normal, Element };

// The length limit also bounds the later memcpy of strlen + 1 bytes into the handle's path field.
bool ValidPath(const char* path) { return path && path[0] && std::strlen(path) <= plat::kMaxPath; }

// Unregisters before deleting, so Lock can no longer find the pointer once the memory is gone.
// Erasing a handle that was never registered does nothing, which lets failed opens use this too.
void Destroy(BioFile* f) {
  if (!f) return;
  Unregister(f);
  f->file.Close();
  FreeTextBuffer(f->ownText);
  delete f;
}

// Steps 1-2 and 4 of every open: the handle, its read buffer and its own text buffer.
BioFile* NewHandle(int32_t frames) {
  // Both allocations use nothrow, so running out of memory becomes a pushed error and a nullptr
  // instead of an exception crossing the C interface.
  auto* f = new (std::nothrow) BioFile();
  if (!f) {
    PushFileError(FILEERR_NOMEMORY);
    return nullptr;
  }
  f->openMarker = 1;
  // Zero or a negative count falls back to 1, so framesPerBuffer starts at 1 or more.
  f->framesPerBuffer = frames > 0 ? uint32_t(frames) : 1;
  f->readBuffer.reset(new (std::nothrow) uint8_t[kReadBufferSize]());
  if (!f->readBuffer) {
    PushFileError(FILEERR_NOBUFFER);
    delete f;
    return nullptr;
  }
  f->readBufferSize = kReadBufferSize;
  // Handles start read-only; Open and the copy clear this only once their own file is open.
  f->readOnly = 1;
  return f;
}

// Section records are made on first use and come preset (flags 2, reserved half 1,
// no non-linear entries), so a fresh handle holds no large tables.
bool PresetSections(BioFile&) { return true; }

// Registers the handle as its very last step, so callers never hold one whose header was refused.
// A mode out of range or an unusable path returns nullptr without pushing an error.
HBIOFILE Open(const char* path, int32_t mode, int32_t frames, Kind kind) {
  if (mode < BIOFILE_READ || mode > BIOFILE_CREATE || !ValidPath(path)) return nullptr;
  BioFile* f = NewHandle(frames);
  if (!f) return nullptr;
  // Write mode opens with read access too: the file header must be read back.
  static const plat::OpenMode kModes[] = {plat::OpenMode::Read, plat::OpenMode::ReadWrite,
                                          plat::OpenMode::ReadWrite, plat::OpenMode::Create};
  // A plain delete is enough here: no file is open, no text buffer exists and the handle is not
  // registered yet.
  if (!f->file.Open(path, kModes[mode - 1])) {
    delete f;
    return nullptr;
  }
  std::memcpy(f->path, path, std::strlen(path) + 1);
  f->attributes = plat::FileAttributes(path);
  f->ownText = NewTextBuffer(kOwnTextEntries);
  if (!f->ownText || !PresetSections(*f)) {
    PushFileError(FILEERR_NOMEMORY);
    Destroy(f);
    return nullptr;
  }
  // A created file has no header to read, so its kind comes from the caller and writing starts at
  // offset 0. The other modes must get through ReadFileHeader first.
  if (mode == BIOFILE_CREATE) {
    f->info[2] = kind == Kind::Element ? 1 : 0;
    f->writeOffset = 0;
  } else {
    switch (ReadFileHeader(*f)) {
      case HeaderResult::Ok: break;
      case HeaderResult::BadMagic: PushFileError(FILEERR_BADMAGIC); Destroy(f); return nullptr;
      case HeaderResult::BadVersion: PushFileError(FILEERR_BADVERSION); Destroy(f); return nullptr;
      default: Destroy(f); return nullptr;
    }
  }
  if (mode != BIOFILE_READ) {
    // A recording cut short opens for reading only: writing in place would build on
    // blocks that the file no longer holds.
    if (mode != BIOFILE_CREATE && CutShort(*f)) {
      Destroy(f);
      return nullptr;
    }
    f->readOnly = 0;
  }
  return Register(f);
}

// A value past the end of the letters becomes '-': with "LB" and n = 2, 0 gives 'L', 1 gives 'B'
// and 2 gives '-'.
char Letter(uint16_t v, const char* letters, int n) { return v < n ? letters[v] : '-'; }

}  // namespace

void* g_moduleInstance = nullptr;

// The set lookup must stay ahead of the openMarker test, because reading the marker of a freed
// pointer would be undefined.
BioFile* Lock(HBIOFILE handle) {
  auto* f = reinterpret_cast<BioFile*>(handle);
  if (!f || !LiveHandles().count(f) || f->openMarker != 1) return nullptr;
  return f;
}

// Insertion may throw, and the exception must not reach C callers. On failure the object is
// destroyed here, so Open can return this result as it is.
HBIOFILE Register(BioFile* f) {
  try {
    LiveHandles().insert(f);
  } catch (...) {
    PushFileError(FILEERR_NOMEMORY);
    Destroy(f);
    return nullptr;
  }
  return reinterpret_cast<HBIOFILE>(f);
}

void Unregister(BioFile* f) { LiveHandles().erase(f); }

}  // namespace sigstore

using namespace sigstore;

extern "C" {

HBIOFILE WINAPI SIGSTOREOpenBioFile(const char* path, int32_t mode, int32_t frames) {
  return Open(path, mode, frames, Kind::Normal);
}

HBIOFILE WINAPI SIGSTOREOpenBioExFile(const char* path, int32_t mode, int32_t frames) {
  return Open(path, mode, frames, Kind::Element);
}

HBIOFILE WINAPI SIGSTOREOpenBioFileEx(const char* path, int32_t kind, int32_t mode, int32_t frames) {
  switch (kind) {
    case 0: return Open(path, mode, frames, Kind::Normal);
    case 1: return Open(path, mode, frames, Kind::Element);
  }
  return nullptr;
}

// Returns nullptr when the handle was closed and the same value back when it was not live, so
// callers can assign the result to their handle variable.
HBIOFILE WINAPI SIGSTORECloseBioFile(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  if (!f) return handle;
  Destroy(f);
  return nullptr;
}

// Closes the file and opens it again from the stored path, while the handle and its in-memory
// state stay as they are.
int32_t WINAPI SIGSTOREUpdateDirectory(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  if (!f || !f->file.IsOpen()) return 0;
  f->file.Close();
  // A failed reopen leaves the handle without a file: every later call fails cleanly.
  return f->file.Open(f->path, plat::OpenMode::ReadWrite) ? 1 : 0;
}

// The result is the address of the file object inside the handle, not an operating system handle.
// It dies with the handle.
intptr_t WINAPI SIGSTOREGetFileHandle(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  return f && f->file.IsOpen() ? reinterpret_cast<intptr_t>(&f->file) : 0;
}

// Items 1 to 6 map to info[0] to info[5]. A dead handle or an unknown item also gives 0, so 0
// alone does not prove a stored value.
int32_t WINAPI SIGSTOREGetInfo(HBIOFILE handle, int32_t item) {
  BioFile* f = Lock(handle);
  if (!f) return 0;
  if (item >= 1 && item <= 6) return f->info[item - 1];
  if (item == BIOINFO_WRITEOFFSET) return static_cast<int32_t>(f->writeOffset);
  return 0;
}

int32_t WINAPI SIGSTORESetInfo(HBIOFILE handle, int32_t item, int32_t value) {
  BioFile* f = Lock(handle);
  if (!f || item < 1 || item > 6) return 0;
  // Only the low 16 bits are kept: 65537 is stored as 1.
  f->info[item - 1] = static_cast<uint16_t>(value);
  return 1;
}

// Returns the block's file offset, or 0 when there is none, in which case head64 is left
// untouched. The 64 bytes are decoded as sixteen words in the file's byte order, so callers get
// native integers.
int32_t WINAPI SIGSTOREFindIndexPtr(HBIOFILE handle, int32_t section, int32_t id, int32_t subId, uint32_t* head64) {
  BioFile* f = Lock(handle);
  if (!f) return 0;
  uint8_t head[64];
  uint32_t offset = FindBlock(*f, section, uint32_t(id), uint32_t(subId), sizeof head, head, nullptr);
  if (offset && head64) {
    plat::ByteReader r(head, sizeof head, f->order());
    for (int i = 0; i < 16; ++i) head64[i] = r.U32();
  }
  return static_cast<int32_t>(offset);
}

int32_t WINAPI SIGSTOREGetSupportType(int32_t kind, char* buffer) {
  if (kind != 1) return 0;
  // The format name is loaded with room for four characters, as callers size their buffers.
  if (buffer) {
#ifdef _WIN32
    // The limit of 4 includes the terminator, so at most three characters arrive. A failed load
    // leaves an empty string.
    if (LoadStringA(static_cast<HINSTANCE>(g_moduleInstance), 1, buffer, 4) <= 0) buffer[0] = '\0';
#else
    plat::CopyText932(buffer, 4, "JSSR-PSG File Format");
#endif
  }
  return 1;
}

HBIOFILE WINAPI SIGSTORECopyNewBioFile(HBIOFILE source, const char* path, int32_t frames) {
  BioFile* src = Lock(source);
  if (!src || !ValidPath(path)) return nullptr;
  BioFile* f = NewHandle(frames);
  if (!f) return nullptr;
  if (!f->file.Open(path, plat::OpenMode::Create)) {
    delete f;
    return nullptr;
  }
  std::memcpy(f->path, path, std::strlen(path) + 1);
  f->attributes = plat::FileAttributes(path);
  f->ownText = NewTextBuffer(kOwnTextEntries);
  HBIOFILE h = (f->ownText && PresetSections(*f)) ? Register(f) : nullptr;
  if (!h) {
    if (f->ownText) PushFileError(FILEERR_NOMEMORY);
    Destroy(f);
    return nullptr;
  }
  f->readOnly = 0;
  uint8_t head[32];
  uint32_t frameData = FindBlock(*src, 0, PSGBLK_FRAMEDATA, 0, sizeof head, head, nullptr);
  // The frame data must start after section 0 does; otherwise the subtraction for sectionLength
  // below would wrap around.
  bool ok = frameData > 0 && frameData <= uint32_t(kMaxCopyOffset) && frameData > src->sectionOffset[0];
  if (ok) {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[frameData + 1024]());
    const uint8_t zero[4] = {};
    // The four zero bytes land just past the copied data, but writeOffset is later set to
    // frameData, so the next block written there replaces them.
    ok = bytes && src->file.ReadAt(0, bytes.get(), frameData) && f->file.WriteAt(0, bytes.get(), frameData) &&
         f->file.Write(zero, sizeof zero);
  }
  if (ok) {
    std::memcpy(f->info, src->info, 5 * sizeof f->info[0]);
    f->info[5] = 1;
    f->sectionOffset[0] = src->sectionOffset[0];
    // The section now ends where the frames would begin: a section at 32 with frame data at 4096
    // gets length 4064.
    f->sectionLength[0] = frameData - src->sectionOffset[0];
    SectionRecord* from = src->Section(0);
    SectionRecord* to = f->Section(0);
    ok = from && to;
    if (ok) {
      *to = *from;
      // The copy starts its own frames: no buffers and no frame state travel with it.
      for (auto* set : {&to->channels, &to->montageChannels, &to->elements})
        if (set->made())
          for (ChannelRecord& c : *set) c.buffer = std::vector<int16_t>();
      // Swapping with an empty vector releases the memory, which clear() would not have to do.
      std::vector<uint8_t>().swap(to->readRecords);
      to->haveBuffers = to->readBuffers = false;
      to->slotsLoaded = 0;
      to->framesWritten = to->firstFrame = to->endFrame = to->framesRead = 0;
    }
    f->writeOffset = frameData;
  }
  if (ok) {
    uint8_t sectionHead[16];
    plat::ByteWriter w(sectionHead, sizeof sectionHead, f->order());
    // The copied head still carries the source's section length, so it is reset to the bare head
    // size, as for a newly started section. PSGFILEEndRecordWave writes the real length.
    w.U32(kSectionHeadSize), w.U32(PSGBLK_SECTION), w.U32(1), w.U32(0);
    // The copy holds one section, whatever the source's header counted.
    ok = f->file.WriteAt(src->sectionOffset[0], sectionHead, sizeof sectionHead) && WriteFileHeaderCount(*f);
  }
  if (!ok) {
    Destroy(f);
    return nullptr;
  }
  return h;
}

int32_t WINAPI PSGFILECreateBaseHeader(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  if (!f) return 0;
  char h[kFileHeaderSize + 1];
  std::memcpy(h, "JSSR-SPG", 8);
  std::memcpy(h + 8, f->info[1] == 200 ? "000200" : "000110", 6);
  std::memcpy(h + 14, f->info[2] == 0 ? "00" : f->info[2] == 1 ? "01" : "--", 2);
  h[16] = Letter(f->info[3], "LB", 2);
  h[17] = Letter(f->info[4], "SJE", 3);
  // The modulo keeps the count to four digits. snprintf also puts a terminator at h[22], so the
  // space fill must come after it.
  std::snprintf(h + 18, 5, "%04u", static_cast<unsigned>(f->sectionCount() % 10000));
  std::memset(h + 22, ' ', 10);
  if (!f->file.WriteAt(0, h, kFileHeaderSize)) return 0;
  f->info[0] = 1;
  f->writeOffset = kFileHeaderSize;
  return 1;
}

// Returns the zero-based index of the new section, or -1. The number stored in the file is one
// higher: the first section has index 0 and number 1.
int32_t WINAPI PSGFILEStartRecordWave(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  if (!f || f->sectionCount() >= kMaxSections) return -1;
  uint8_t head[16];
  plat::ByteWriter w(head, sizeof head, f->order());
  w.U32(kSectionHeadSize), w.U32(PSGBLK_SECTION), w.U32(uint32_t(f->sectionCount() + 1)), w.U32(0);
  if (!f->file.WriteAt(f->writeOffset, head, sizeof head)) return -1;
  int index = f->sectionCount();
  f->sectionOffset[index] = f->writeOffset;
  f->sectionLength[index] = kSectionHeadSize;
  f->writeOffset += kSectionHeadSize;
  f->info[5] = uint16_t(index + 1);
  if (!WriteFileHeaderCount(*f)) {  // the section does not count until the header says so
    f->writeOffset -= kSectionHeadSize;
    f->sectionLength[index] = 0;
    f->info[5] = uint16_t(index);
    return -1;
  }
  return index;
}

// Closes the last section: appends an all-zero end block, then rewrites the section head with the
// length now held in sectionLength. Returns the write offset, or 0 on failure or when no section
// was started.
int32_t WINAPI PSGFILEEndRecordWave(HBIOFILE handle) {
  BioFile* f = Lock(handle);
  if (!f || f->sectionCount() == 0) return 0;
  const int last = f->sectionCount() - 1;
  const uint8_t end[kEndBlockSize] = {};
  if (!AppendBlock(*f, end, sizeof end)) return 0;
  uint8_t head[16];
  plat::ByteWriter w(head, sizeof head, f->order());
  w.U32(f->sectionLength[last]), w.U32(PSGBLK_SECTION), w.U32(uint32_t(f->sectionCount())), w.U32(0);
  if (!f->file.WriteAt(f->sectionOffset[last], head, sizeof head)) return 0;
  return static_cast<int32_t>(f->writeOffset);
}

}  // extern "C"
