// Test fixtures written byte by byte from the file layouts, independently of the library's
// own encoder: an event file (*.REF) and an ACQLOG-1 device log (*.LOG).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace markledger_test {

using Bytes = std::vector<uint8_t>;

struct RefRecord {
  int16_t type, code, aux1, aux2, aux3, aux4;
  int32_t value, time;
  std::string text;
};

struct RefFile {
  std::string magic = "ZELEVENT";
  int32_t first = 256;
  std::optional<int32_t> count;  // none: the number of records
  int32_t recordSize = 128;
  int32_t rate = 200;
  int32_t start[6] = {2026, 12, 16, 22, 30, 5};
  std::vector<RefRecord> records;
  Bytes Build() const;
};

struct DeviceEntry {
  std::string text;  // up to 20 bytes
  std::string hh, mm, ss;
};

struct DeviceLog {
  std::string year = "2026", month = "03", day = "04", hour = "21", minute = "45", second = "07";
  uint8_t check = 7;         // byte 145: must lie in 1..43
  int32_t block = 1024;      // byte 146: offset of the event block
  std::string signature = "ACQLOG-1  V01.00";
  int entrySize = 32;
  int countOverride = -1;    // byte 18, -1: the number of entries
  std::vector<DeviceEntry> entries;
  Bytes Build() const;
};

void PutLE32(Bytes& b, size_t at, int32_t v);
void PutLE16(Bytes& b, size_t at, int16_t v);
int32_t GetLE32(const Bytes& b, size_t at);
bool WriteFile(const std::string& path, const Bytes& b);
Bytes ReadFile(const std::string& path);

}  // namespace markledger_test
