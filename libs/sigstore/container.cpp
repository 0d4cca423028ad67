// File header, sections and the block chain of a native recording file.
#include <algorithm>
#include <cstdio>
#include <new>
#include <cstring>

#include "biofile.h"

namespace sigstore {

namespace {

const char kMagic[8] = {'J', 'S', 'S', 'R', '-', 'S', 'P', 'G'};

// The decimal number of a fixed-width ASCII field, read as the C library reads it:
// leading blanks, an optional sign, then digits up to the first other byte.
int32_t DecimalField(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  int32_t v = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
  return negative ? -v : v;
}

}  // namespace

SectionRecord* BioFile::Section(int index) {
  if (index < 0 || index >= kMaxSections) return nullptr;
  if (!sections[index]) sections[index].reset(new (std::nothrow) SectionRecord());
  return sections[index].get();
}

HeaderResult ReadFileHeader(BioFile& f) {
  uint8_t h[128] = {};
  int64_t got = f.file.ReadUpTo(0, h, sizeof h);
  if (got < 16) return HeaderResult::Short;
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return HeaderResult::BadMagic;
  f.info[0] = 1;
  int32_t version = DecimalField(h + 8, 6);
  if (version >= 300) return HeaderResult::BadVersion;
  f.info[1] = static_cast<uint16_t>(version);
  f.info[2] = static_cast<uint16_t>(DecimalField(h + 14, 2));
  f.info[3] = h[16] == 'B' ? 1 : 0;
  f.info[4] = h[17] == 'E' ? 2 : h[17] == 'J' ? 1 : 0;
  // A header shorter than 22 bytes has no section count: the scan then finds nothing.
  int32_t sections = got >= 22 ? DecimalField(h + 18, 4) : 0;
  if (sections < 0) sections = 0;
  f.info[5] = static_cast<uint16_t>(sections > kMaxSections ? kMaxSections : sections);
  return ScanRecordSections(f) ? HeaderResult::Ok : HeaderResult::NoSection;
}

bool ScanRecordSections(BioFile& f) {
  int count = f.sectionCount();
  if (count == 0) return false;
  int64_t fileSize = f.file.Size();
  if (fileSize < 0) return false;
  int64_t position = kFileHeaderSize;
  int scanned = 0;
  bool chainEnded = false;
  f.cutShort = false;
  for (int k = 0; k < count; ++k) {
    uint8_t word[4];
    int64_t length = 0;
    if (!chainEnded && position + 4 <= fileSize && position <= UINT32_MAX && f.file.ReadAt(position, word, 4)) {
      length = plat::Load32(word, f.order());
      if (k == 0 && length <= kSectionHeadSize) {
        // A first section that was never ended runs to the end of the file.
        length = fileSize > kFileHeaderSize ? fileSize - kFileHeaderSize : fileSize;
      }
      if (length < kSectionHeadSize) {
        length = 0;  // a broken chain: no later section head can be trusted
        chainEnded = true;
      } else if (position + length > fileSize) {
        length = fileSize - position;  // a truncated file keeps what it still holds
        chainEnded = f.cutShort = true;
      }
      if (length > 0) ++scanned;
    } else {
      chainEnded = true;
    }
    // Sections behind the end of the chain stay counted but hold nothing.
    f.sectionOffset[k] = static_cast<uint32_t>(std::min<int64_t>(position, UINT32_MAX));
    f.sectionLength[k] = static_cast<uint32_t>(length);
    position += length;
  }
  return scanned > 0;
}

uint32_t FindBlock(BioFile& f, int section, uint32_t id, uint32_t subId, uint32_t headSize, uint8_t* head,
                   int* blockNumber) {
  if (section < 0 || section >= f.sectionCount() || section >= kMaxSections) return 0;
  if (headSize < 8) headSize = 8;
  if (headSize > kMaxFindHead) headSize = kMaxFindHead;
  int64_t fileSize = f.file.Size();
  if (fileSize < 0) return 0;
  const int64_t sectionEnd = std::min<int64_t>(int64_t(f.sectionOffset[section]) + f.sectionLength[section], fileSize);
  const plat::ByteOrder order = f.order();
  constexpr uint32_t kFrameDataHead = 32;
  int64_t position = int64_t(f.sectionOffset[section]) + kSectionHeadSize;
  int64_t sum = 0;
  for (int count = 0; count < kMaxBlocksSearched; ++count) {
    int64_t got = position < fileSize ? f.file.ReadUpTo(position, head, headSize) : 0;
    if (got < 8) return 0;
    if (got < int64_t(headSize)) std::memset(head + got, 0, headSize - got);
    uint32_t length = plat::Load32(head, order);
    if (length == 0) return 0;  // end block
    const bool match = plat::Load32(head + 4, order) == id && (subId == 0 || plat::Load32(head + 8, order) == subId);
    // A block must hold its own head and stay inside its section and the file. Only the
    // frame-data block may run past them (a recording cut short): its head is still
    // whole, and so are the frames before the cut.
    if (length < kBlockHeadSize) return 0;
    if (position + length > sectionEnd && !(match && id == PSGBLK_FRAMEDATA && position + kFrameDataHead <= sectionEnd))
      return 0;
    if (match) {
      if (blockNumber) *blockNumber = count;
      return static_cast<uint32_t>(position);
    }
    sum += length;
    if (sum >= f.sectionLength[section]) return 0;
    position += length;
  }
  return 0;
}

int64_t SectionEnd(BioFile& f, int section) {
  const int64_t end = int64_t(f.sectionOffset[section]) + f.sectionLength[section];
  const int64_t size = f.file.Size();
  return size < 0 ? 0 : std::min(end, size);
}

bool WriteFileHeaderCount(BioFile& f) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(f.sectionCount()));
  return f.file.WriteAt(18, digits, 4);
}

bool AppendBlock(BioFile& f, const void* data, uint32_t size) {
  if (!f.file.WriteAt(f.writeOffset, data, size)) return false;
  f.writeOffset += size;
  if (int last = f.sectionCount() - 1; last >= 0 && last < kMaxSections) f.sectionLength[last] += size;
  return true;
}

}  // namespace sigstore
