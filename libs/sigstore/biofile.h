// The open native recording file behind an HBIOFILE, and the container operations
// that every record, frame and table call shares.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/bytes.h"
#include "platform/file.h"
#include "sigstore.h"

namespace sigstore {

constexpr int kMaxSections = 32;
constexpr int kMaxChannels = 256;
constexpr int kOwnTextEntries = 128;
constexpr uint32_t kReadBufferSize = 8192;
constexpr uint32_t kFileHeaderSize = 32;
constexpr uint32_t kSectionHeadSize = 16;
constexpr uint32_t kEndBlockSize = 16;
constexpr uint32_t kBlockHeadSize = 16;
constexpr int kMaxBlocksSearched = 1000;
constexpr uint32_t kMaxFindHead = 2080;
constexpr int32_t kMaxCopyOffset = 0x80000;

// One channel, montage-channel or element record of a section, preset as a fresh
// handle holds it.
struct ChannelRecord {
  int32_t flags = 2;
  int16_t reserved = 1;
  int16_t nonLinearCount = 0;
};

// What a handle keeps per section besides the section's place in the file.
struct SectionRecord {
  std::array<ChannelRecord, kMaxChannels> channels{};
  std::array<ChannelRecord, kMaxChannels> montageChannels{};
  std::array<ChannelRecord, kMaxChannels> elements{};
};

struct BioFile {
  uint32_t size = sizeof(BioFile);
  uint16_t openMarker = 0;
  plat::File file;
  uint16_t info[6] = {};  // BIOINFO_ACCEPTED .. BIOINFO_SECTIONS
  uint16_t readOnly = 1;
  uint16_t lastScoreSection = 0, lastScoreSubId = 0;
  uint32_t attributes = 0;
  std::unique_ptr<uint8_t[]> readBuffer;
  uint32_t readBufferSize = 0;
  HTEXTBUFFER ownText = nullptr;
  uint32_t writeOffset = 0;
  uint32_t framesPerBuffer = 1;
  uint32_t sectionOffset[kMaxSections] = {};
  uint32_t sectionLength[kMaxSections] = {};
  char path[plat::kMaxPath + 1] = {};
  std::array<std::unique_ptr<SectionRecord>, kMaxSections> sections;

  plat::ByteOrder order() const { return info[3] == 1 ? plat::ByteOrder::Big : plat::ByteOrder::Little; }
  int sectionCount() const { return info[5]; }
  // The section's record, made on first use.
  SectionRecord* Section(int index);
};

// The library's module instance (for its string table), set when the DLL is attached.
extern void* g_moduleInstance;

// The live-handle table: a handle that is not in it "cannot be locked".
BioFile* Lock(HBIOFILE handle);
HBIOFILE Register(BioFile* file);
void Unregister(BioFile* file);

// The library's one error ring, shared by all handles.
void PushFileError(uint16_t id);
uint16_t PopFileError();
void ClearFileErrors();

// Text buffers: the handle's own one when buffer is NULL.
HTEXTBUFFER NewTextBuffer(uint16_t capacity);
void FreeTextBuffer(HTEXTBUFFER buffer);
SIGSTORE_TEXTBUFFERHEAD* TextHead(HTEXTBUFFER buffer);  // nullptr when not a valid buffer
SIGSTORE_TEXTENTRY* TextEntries(SIGSTORE_TEXTBUFFERHEAD* head);

// Container: header, sections and blocks.
enum class HeaderResult { Ok, Short, BadMagic, BadVersion, NoSection };
HeaderResult ReadFileHeader(BioFile& f);
bool ScanRecordSections(BioFile& f);
// First matching block of a section: its offset (0 when none), its first headSize bytes
// in file byte order in head (zero-filled past the end of the file), and its number.
uint32_t FindBlock(BioFile& f, int section, uint32_t id, uint32_t subId, uint32_t headSize, uint8_t* head,
                   int* blockNumber);
bool WriteFileHeaderCount(BioFile& f);

// Appending to the last section: writes the bytes at the write offset; on success the
// write offset and the last section's length grow by size.
bool AppendBlock(BioFile& f, const void* data, uint32_t size);

}  // namespace sigstore
