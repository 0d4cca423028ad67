// The open native recording file behind an HBIOFILE, and the container operations
// that every record, frame and table call shares.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/lazyarray.h"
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

constexpr int kNonLinearEntries = 16;
constexpr int kMaxNonLinearCount = 15;
constexpr int kMaxAvValues = 255;
constexpr int kMaxSdPatterns = 32;
constexpr int kSdPairs = 12;
// Larger frame records than this are not taken from a file: 256 channels at 1000 Hz
// over 60 s stay below it.
constexpr uint32_t kMaxFrameRecord = 64u << 20;

struct NonLinearEntry {
  int32_t a = 0, b = 0;
  char text[24] = {};
};

// One channel, montage-channel or element record of a section, preset as a fresh
// handle holds it. item[n] holds item n of FRAMECHINFO (1 = the flags).
struct ChannelRecord {
  int32_t flags = 2;
  int16_t reserved = 1;
  int16_t nonLinearCount = 0;
  int32_t item[30] = {};
  char label[64] = {};
  char unit[32] = {};
  NonLinearEntry nonLinear[kNonLinearEntries];
  std::vector<int16_t> buffer;  // frame buffer (write or read set)
  int32_t Rate() const { return item[4] > 0 ? item[4] : 0; }
};

struct EventEntry {
  uint32_t size = 0;  // entry size word as stored or preset
  int32_t code = 0;
  std::vector<char> label;  // label bytes
};

struct EventTable {
  uint32_t subId = 0;
  std::vector<EventEntry> entries;
};

struct SdPattern {
  uint16_t a = 0, b = 0;
  uint16_t w[kSdPairs] = {};
  int32_t v[kSdPairs] = {};
};

// What a handle keeps per section besides the section's place in the file.
struct SectionRecord {
  int32_t wave[35] = {};  // WAVEINFO items by number
  char title[64] = {};
  char montageTitle[96] = {};
  uint32_t waveInfoOffset = 0;  // block 100 as written or read, for the update
  bool channelsRead = false;
  // Frame data.
  bool readBuffers = false;  // the buffers are a read set (readRecords), not the channels' write set
  bool framesCreated = false;  // item 8 is this handle's frame-data head, not its first record
  bool haveBuffers = false;
  int32_t framesWritten = 0;
  int32_t readPosition = 0;
  int32_t firstFrame = 0, endFrame = 0, framesRead = 0;
  int32_t window = 0, bufferFrames = 0;
  // The read set: the window's frame records as the file holds them, slot k holding
  // frame readBase + k. Samples go from here straight to the caller, so each is copied
  // once; slots are taken from the file only when a copy first needs them.
  std::vector<uint8_t> readRecords;
  int64_t readBase = 0, readTotal = 0;  // frame of slot 0; frames recorded when the window was read
  int32_t readRecordSize = 0, slotsLoaded = 0;
  // The layout the window was read with: where each frame-carrying record's samples start in
  // a frame record (bytes) and how many it has per frame, so that a copy finds its channel
  // without adding up the ones before it.
  struct Place {
    int64_t at = 0, samples = 0;
  };
  std::vector<Place> readLayout;
  // What the layout was made from, beside it: while the frame records have had no write
  // access since, and the frame length and the kind of records are the same, it still holds.
  unsigned long long readLayoutChanges = 0;
  int32_t readLayoutFrameLength = 0;
  bool readLayoutElements = false;
  bool hasEvents = false;
  EventTable events;
  uint16_t avCount = 0;
  int32_t av[kMaxAvValues + 1] = {};
  uint16_t sdCount = 0;
  SdPattern sd[kMaxSdPatterns];
  plat::LazyArray<ChannelRecord, kMaxChannels> channels;
  plat::LazyArray<ChannelRecord, kMaxChannels> montageChannels;
  plat::LazyArray<ChannelRecord, kMaxChannels> elements;
};

struct ScoreTable {
  uint32_t w[16] = {};
  char title[64] = {};
  std::vector<uint32_t> epochs;
  uint32_t capacity() const { return uint32_t(epochs.size()); }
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
  bool cutShort = false;  // the last scan found a section running past the end of the file
  char path[plat::kMaxPath + 1] = {};
  std::array<std::unique_ptr<SectionRecord>, kMaxSections> sections;
  std::unique_ptr<ScoreTable> score;

  plat::ByteOrder order() const { return info[3] == 1 ? plat::ByteOrder::Big : plat::ByteOrder::Little; }
  int sectionCount() const { return info[5]; }
  bool elementFile() const { return info[2] == 1; }
  // The section's record, made on first use: every record of a section not yet used
  // reads as preset.
  SectionRecord* Section(int index);
  int lastSection() const { return sectionCount() > 0 ? sectionCount() - 1 : -1; }
};

// A call's handle and section record: nullptr for a dead handle or a section outside 0-31.
struct SectionRef {
  BioFile* f = nullptr;
  SectionRecord* s = nullptr;
  int index = -1;
  explicit operator bool() const { return s != nullptr; }
};
SectionRef LockSection(HBIOFILE handle, int32_t section);
// The last (written) section of the handle.
SectionRef LockLastSection(HBIOFILE handle);

// Records that carry the frames: the elements in element files, else the channels.
inline plat::LazyArray<ChannelRecord, kMaxChannels>& FrameRecords(BioFile& f, SectionRecord& s) {
  return f.elementFile() ? s.elements : s.channels;
}
// The same records for reading: a record never written reads as preset, and none is made.
inline const plat::LazyArray<ChannelRecord, kMaxChannels>& FrameRecords(const BioFile& f, const SectionRecord& s) {
  return f.elementFile() ? s.elements : s.channels;
}
inline int FrameRecordCount(const BioFile& f, const SectionRecord& s) {
  int n = f.elementFile() ? s.wave[6] : s.wave[2];
  return n < 0 ? 0 : n > kMaxChannels ? kMaxChannels : n;
}
// 24 + the frame sizes of every frame-carrying record, in bytes (64-bit: a file may claim anything).
int64_t FrameRecordSize(const BioFile& f, const SectionRecord& s);
// Total frames as the writers compute them: ceil(samples / base rate) / frame length.
int32_t TotalFrames(int32_t samples, int32_t baseRate, int32_t frameLength);
// The reciprocal of a low-cut frequency or time constant, as the readers compute it.
int32_t FilterReciprocal(int32_t value);
// Copies at most max characters of text into out (terminated, out holds max + 1), answers the length.
size_t CopyCut(char* out, const char* text, size_t max);
// Writes at most max characters of text into a zeroed fixed field.
void PutField(uint8_t* field, const char* text, size_t max);
// The bytes of a fixed text field: at most max characters, trailing blanks removed.
void TakeField(char* out, size_t outSize, const uint8_t* field, size_t max);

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
// The end of a section's bytes: its length as scanned, and no further than the file.
int64_t SectionEnd(BioFile& f, int section);

// The frame-data head of a section and the whole frames its block holds. In a recording
// cut short (a copy or a recorder that stopped) the block runs past the end of the file;
// the frames before the cut are still read, as a second handle reads a growing file.
struct FrameData {
  uint32_t at = 0, length = 0;
  int32_t frameLength = 0, recordSize = 0, written = 0;
  int64_t held = 0;  // whole frame records inside the section and the file
  bool cutShort = false;
};
bool FindFrameData(BioFile& f, int section, FrameData& d);
// A total frame count read from the record information, bounded by the frames the
// section's frame data holds once those are known.
int32_t BoundByFramesHeld(BioFile& f, int section, const SectionRecord& s, int32_t total);
// True when a section or its frame data runs past the end of the file: such a file is
// read, never written in place.
bool CutShort(BioFile& f);

// Appending to the last section: writes the bytes at the write offset; on success the
// write offset and the last section's length grow by size.
bool AppendBlock(BioFile& f, const void* data, uint32_t size);

// Channel records and lists, shared by the channel and element-file operations.
void SetChannelItem(ChannelRecord& c, int item, int32_t value);
void TakeRate(ChannelRecord& c, int32_t stored, int32_t replacement);
void TakeFilter(ChannelRecord& c, int32_t stored, int constantItem, int cutItem);
// Steps 2-6 of a channel list or montage entry, common to both: number, flags, type, rate (a
// missing one replaced by `replacement`), gains, filters, high cut, item 14, label and unit.
// The reader it gives back stands after item 14.
plat::ByteReader TakeEntryHead(const BioFile& f, ChannelRecord& c, int index, const uint8_t* entry, int32_t replacement);
uint32_t ChannelEntryId(const BioFile& f);
void FillChannelEntry(const BioFile& f, const ChannelRecord& c, int index, uint8_t* entry);
// The channel or element list of the last section, written after its frames: the section's
// total frames settled first, then a block of n entries of 256 bytes under the head (length,
// id, two zero words, the count, the entry size), entry i written by fill(i, entry). The file's
// write offset, 0 when the block could not be written.
template <class Fill>
int32_t AppendEntryList(BioFile& f, SectionRecord& s, uint32_t id, int n, Fill fill) {
  s.wave[4] = TotalFrames(s.wave[20], s.wave[21], s.wave[3]);
  std::vector<uint8_t> b(32 + size_t(n) * 256);
  plat::ByteWriter w(b.data(), 32, f.order());
  w.U32(uint32_t(n) * 256 + 32), w.U32(id), w.U32(0), w.U32(0), w.U32(uint32_t(n)), w.U32(256);
  for (int i = 0; i < n; ++i) fill(i, b.data() + 32 + size_t(i) * 256);
  if (!AppendBlock(f, b.data(), uint32_t(b.size()))) return 0;
  return int32_t(f.writeOffset);
}
// A list head found in the file, with its entry count bounded by the block itself and by 256.
struct ListHead {
  uint32_t offset = 0, length = 0, count = 0, entrySize = 0;
  uint32_t word6 = 0, word7 = 0;
};
bool FindList(BioFile& f, int section, uint32_t id, ListHead& list);
// Entry i of a list in a zero-filled 256-byte buffer; false when the file ends first.
bool ReadEntry(BioFile& f, const ListHead& list, uint32_t i, uint8_t* entry);
bool ReadElementList(BioFile& f, SectionRecord& s, int section);
int32_t RewriteElementFile(BioFile& f, SectionRecord& s, int section);

}  // namespace sigstore
