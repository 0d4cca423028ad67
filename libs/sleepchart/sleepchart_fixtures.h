// Shared helpers of the SLEEPCHART tests: records made from the factory settings, scratch
// files in the working folder, and the bytes of text images.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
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

// A caller's text block of size bytes (a movable global block on Windows), freed at the end.
class TextBlock {
 public:
  explicit TextBlock(size_t size);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;
  HHYPTEXT get() const { return h_; }
  operator HHYPTEXT() const { return h_; }
  // The block's text up to its first NUL (or its end).
  std::string Text() const;

 private:
  HHYPTEXT h_;
  size_t size_;
};

// Stages as a string of score-label characters of the factory table ("0" not scored, W, R,
// 1-4, M, S, A), and runs of them: Runs({{'W', 10}, {'2', 100}}).
std::string Runs(std::initializer_list<std::pair<char, int>> runs);
// A new stage buffer of the string's length filled from it.
void Score(HHYPINFO h, const std::string& stages);
int16_t StageOfChar(char c);

// The folder of the committed goldens; with SLEEPCHART_WRITE_GOLDENS set in the environment
// (native build) a golden that differs is written instead of compared.
std::string Golden(const std::string& name);
// Compares text with the golden file name (or writes it, see above).
void ExpectGolden(const std::string& name, const std::string& text);

}  // namespace sleepchart_test
