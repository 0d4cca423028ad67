// Shared helpers of the SLEEPCHART tests: records made from the factory settings, scratch
// files in the working folder, and the bytes of text images.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sleepchart.h"

namespace sleepchart_test {

using Bytes = std::vector<uint8_t>;

// The factory NHYPVIEW.INF, as a full path.
const char* FactoryInf();

// A record that deletes itself.
class Record {
 public:
  explicit Record(const char* settings = FactoryInf()) : h_(NSLEEPCHARTCreateInfo(nullptr, settings)) {}
  ~Record() { NSLEEPCHARTDeleteInfo(h_); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  HHYPINFO get() const { return h_; }
  operator HHYPINFO() const { return h_; }

 private:
  HHYPINFO h_;
};

// A file name in the working folder, unique to the test and removed first.
std::string Scratch(const std::string& name);
bool WriteBytes(const std::string& path, const Bytes& b);
Bytes ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// The text of an image up to its length, the image freed.
std::string TakeImage(HHYPTEXT image, int32_t length);

// Stage of epoch e in the test night (codes 0-9) and its topic bits (all sixteen topics occur).
int16_t NightStage(int32_t e);
uint16_t NightTopics(int32_t e);
// Writes epochs 0 .. n - 1 of the test night into h.
void FillNight(HHYPINFO h, int32_t n);

}  // namespace sleepchart_test
