// Shared helpers of the BREATHKIT tests: records that delete themselves, scratch files, a
// hypnogram of the real SLEEPCHART.
#pragma once
#include <cstdint>
#include <string>

#include "breathkit.h"
#include "sleepchart.h"

namespace breathkit_test {

// A record that deletes itself; made from a settings file, or without one (nullptr).
class Record {
 public:
  explicit Record(const char* settings) : h_(BRKITCreateInfo(nullptr, settings)) {}
  ~Record() { BRKITDeleteInfo(h_); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  HRESPINFO get() const { return h_; }
  operator HRESPINFO() const { return h_; }
  // The record itself, as the library's windows see it.
  RESPINFO& fields() const { return *reinterpret_cast<RESPINFO*>(h_); }

 private:
  HRESPINFO h_;
};

// A full path in the working folder, unique to the test and removed first.
std::string Scratch(const std::string& name);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// A settings file holding only the given text (an empty file when text is empty).
std::string SettingsFile(const std::string& name, const std::string& text);

// A record with the factory defaults of an empty settings file.
class DefaultRecord : public Record {
 public:
  DefaultRecord() : Record(SettingsFile("defaults.ini", "").c_str()) {}
};

// The factory hypnogram settings (R&K stages).
const char* HypnogramSettings();

// A SLEEPCHART hypnogram of epochs at epochSeconds, Wake but for sleep (stage 2) in
// [firstSleep, endSleep), its sleep report computed. Deletes itself.
class Hypnogram {
 public:
  Hypnogram(int32_t epochs, int32_t epochSeconds, int32_t firstSleep, int32_t endSleep);
  ~Hypnogram();
  Hypnogram(const Hypnogram&) = delete;
  Hypnogram& operator=(const Hypnogram&) = delete;
  operator HHYPINFO() const { return h_; }

 private:
  HHYPINFO h_;
};

}  // namespace breathkit_test
