// Test-side builder of native recording files byte by byte, so that tests can make the
// files that the writer exports never would: broken chains, odd versions, either order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sigstore_test {

class BioFileBuilder {
 public:
  explicit BioFileBuilder(char order = 'L') : order_(order) {}

  // The 32-byte file header with the given digit fields.
  BioFileBuilder& Header(const char* version = "000110", const char* sub = "00", char charset = 'S',
                         const char* count = "0001");
  // A section head with length 16 (a section being written); EndSection patches it.
  BioFileBuilder& BeginSection(uint32_t number);
  // A block of the given total length (at least 16): head words, then extra words, then zeros.
  BioFileBuilder& Block(uint32_t id, uint32_t subId, uint32_t length, const std::vector<uint32_t>& extra = {});
  BioFileBuilder& EndBlock();
  // Writes the section's final length into its head.
  BioFileBuilder& EndSection();
  BioFileBuilder& Raw(const std::vector<uint8_t>& bytes);

  void Word(uint32_t v);
  void PutWord(size_t at, uint32_t v);
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool Save(const std::string& path) const;

 private:
  char order_;
  std::vector<uint8_t> bytes_;
  size_t sectionStart_ = 0;
};

uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t at, char order);
std::vector<uint8_t> LoadFile(const std::string& path);
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Frees a text buffer the way its creator must.
void FreeTextBufferForTest(void* buffer);

}  // namespace sigstore_test
