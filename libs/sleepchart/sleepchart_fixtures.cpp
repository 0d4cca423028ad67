/*
 * Builds the inputs of the record tests and takes their results apart again. Paths and byte
 * helpers prepare files, FillNight and Score write stages into a record through its public calls,
 * and TakeImage and TextBlock turn text memory into strings. Score creates its own stage buffer,
 * whereas FillNight writes into one that must already exist. Text memory is a movable global block
 * on Windows, locked for each read, and comes from the portable shell or the C heap elsewhere.
 */
#include "sleepchart_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#else
#include "shell_portable.h"
#endif

#include <gtest/gtest.h>

namespace sleepchart_test {

const char* FactoryInf() {
#ifdef _WIN32
  // Built once and kept static, so the returned pointer stays valid after the call.
  static std::string path = [] {
    char dir[MAX_PATH];
    GetCurrentDirectoryA(sizeof dir, dir);
    return std::string(dir) + "\\COND\\DEFAULT\\NHYPVIEW.INF";
  }();
  return path.c_str();
#else
  return SLEEPCHART_FACTORY_INF;
#endif
}

std::string Scratch(const std::string& name) {
#ifdef _WIN32
  // A settings file without a full path would be looked for in the Windows folder.
  char dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof dir, dir);
  std::string path = std::string(dir) + "\\schart-" + name;
#else
  std::string path = "schart-" + name;
#endif
  std::remove(path.c_str());
  return path;
}

bool WriteBytes(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector may have a null data pointer, so it skips fwrite. The file is closed even
  // after a short write, and a failing close also counts, as buffered bytes may reach the disk
  // only then.
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

Bytes ReadBytes(const std::string& path) {
  Bytes b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(uint8_t(c));
  std::fclose(f);
  return b;
}

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

std::string TakeImage(HHYPTEXT image, int32_t length) {
  if (!image) return {};
#ifdef _WIN32
  const char* p = static_cast<const char*>(GlobalLock(image));
  // The length must not exceed the block: exactly that many bytes are copied, NULs included.
  std::string s(p, size_t(length));
  GlobalUnlock(image);
  GlobalFree(image);
#else
  std::string s(static_cast<const char*>(image), size_t(length));
  std::free(image);
#endif
  return s;
}

// Repeatable pattern: epoch 20 gives 20 / 7 + 20 % 3 = 2 + 2 = stage 4.
int16_t NightStage(int32_t e) { return int16_t((e / 7 + e % 3) % 10); }
// Epoch 5 sets bit 5 and, as a multiple of 5, bits 0 and 15 too: 0x8021.
uint16_t NightTopics(int32_t e) { return uint16_t(1u << (e % 16) | (e % 5 == 0 ? 0x8001u : 0u)); }

void FillNight(HHYPINFO h, int32_t n) {
  for (int32_t e = 0; e < n; ++e) NSLEEPCHARTSetStageInfo(h, e, NightStage(e), NightTopics(e), 0);
}

TextBlock::TextBlock(size_t size) : size_(size) {
#ifdef _WIN32
  h_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
#else
  h_ = sleepchart::shell::NewTextBlock(size);
#endif
}

TextBlock::~TextBlock() {
#ifdef _WIN32
  GlobalFree(h_);
#else
  sleepchart::shell::FreeTextBlock(h_);
#endif
}

std::string TextBlock::Text() const {
#ifdef _WIN32
  const char* p = static_cast<const char*>(GlobalLock(h_));
  std::string s(p, strnlen(p, size_));
  GlobalUnlock(h_);
  return s;
#else
  size_t size = 0;
  const char* p = sleepchart::shell::LockTextBlock(h_, &size);
  return std::string(p, strnlen(p, size));
#endif
}

std::string Runs(std::initializer_list<std::pair<char, int>> runs) {
  std::string s;
  for (const auto& [c, n] : runs) s.append(size_t(n), c);
  return s;
}

int16_t StageOfChar(char c) {
  static const char kChars[] = "0WR1234MSA";
  const char* at = std::strchr(kChars, c);
  // strchr also finds the terminating NUL, hence the test of c. 'R' gives 2; an unknown character
  // gives 0, not scored.
  return c && at ? int16_t(at - kChars) : 0;
}

void Score(HHYPINFO h, const std::string& stages) {
  // A failed assertion leaves this function but not the calling test. An empty string fails here,
  // since a buffer of 0 epochs is refused.
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, int32_t(stages.size())), 1);
  for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int32_t(e), StageOfChar(stages[e]), 0, 0);
}

std::string Golden(const std::string& name) {
#ifdef _WIN32
  return std::string(SLEEPCHART_TESTDATA) + "\\" + name;
#else
  return std::string(SLEEPCHART_TESTDATA) + "/" + name;
#endif
}

void ExpectGolden(const std::string& name, const std::string& text) {
  // An unreadable golden arrives as empty bytes, so it shows up as a mismatch with any text that
  // is not empty.
  const Bytes want = ReadBytes(Golden(name));
  const std::string golden(want.begin(), want.end());
#ifndef _WIN32
  if (std::getenv("SLEEPCHART_WRITE_GOLDENS") && golden != text) {
    WriteText(Golden(name), text);
    return;
  }
#endif
  EXPECT_EQ(text, golden) << "golden " << name;
}

}  // namespace sleepchart_test
