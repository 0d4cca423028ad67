#include "biofile_writer.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif

namespace sigstore_test {

BioFileBuilder& BioFileBuilder::Header(const char* version, const char* sub, char charset, const char* count) {
  char h[32];
  std::memset(h, ' ', sizeof h);
  std::memcpy(h, "JSSR-SPG", 8);
  std::memcpy(h + 8, version, 6);
  std::memcpy(h + 14, sub, 2);
  h[16] = order_;
  h[17] = charset;
  std::memcpy(h + 18, count, 4);
  bytes_.insert(bytes_.end(), h, h + sizeof h);
  return *this;
}

void BioFileBuilder::Word(uint32_t v) {
  bytes_.resize(bytes_.size() + 4);
  PutWord(bytes_.size() - 4, v);
}

void BioFileBuilder::PutWord(size_t at, uint32_t v) {
  uint8_t* p = &bytes_[at];
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(order_ == 'B' ? v >> (24 - 8 * i) : v >> (8 * i));
}

BioFileBuilder& BioFileBuilder::BeginSection(uint32_t number) {
  sectionStart_ = bytes_.size();
  Word(16), Word(10), Word(number), Word(0);
  return *this;
}

BioFileBuilder& BioFileBuilder::Block(uint32_t id, uint32_t subId, uint32_t length, const std::vector<uint32_t>& extra) {
  size_t start = bytes_.size();
  Word(length), Word(id), Word(subId), Word(0);
  for (uint32_t w : extra) Word(w);
  if (length > bytes_.size() - start) bytes_.resize(start + length, 0);
  return *this;
}

BioFileBuilder& BioFileBuilder::EndBlock() {
  bytes_.resize(bytes_.size() + 16, 0);
  return *this;
}

BioFileBuilder& BioFileBuilder::EndSection() {
  PutWord(sectionStart_, uint32_t(bytes_.size() - sectionStart_));
  return *this;
}

BioFileBuilder& BioFileBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

bool BioFileBuilder::Save(const std::string& path) const { return SaveFile(path, bytes_); }

uint32_t ReadWord(const std::vector<uint8_t>& b, size_t at, char order) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (order == 'B' ? 24 - 8 * i : 8 * i);
  return v;
}

std::vector<uint8_t> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

void FreeTextBufferForTest(void* buffer) {
#ifdef _WIN32
  GlobalFree(buffer);
#else
  std::free(buffer);
#endif
}

}  // namespace sigstore_test
