// RECORDHUB.dll with the real EXCHANGER.dll beside it: an EDF recording written by the test
// opens through the reader library, and its side file survives open and close cycles.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "recordhub.h"
#include "testpath.h"

namespace {

// A plain EDF file: fixed-width ASCII fields, then the data records.
struct EdfSignalLayout {
  const char* label;
  int samplesPerRecord;
};

void Field(std::string& out, const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  out += f;
}

// The digital value of sample i of a signal in the test files: a slow saw within +-1000.
int16_t SampleValue(size_t signal, int64_t i) { return static_cast<int16_t>((i * 7 + int64_t(signal) * 300) % 2000 - 1000); }

bool WriteEdf(const std::string& path, int records, int recordSeconds, const std::vector<EdfSignalLayout>& signals) {
  std::string h;
  const size_t ns = signals.size();
  Field(h, "0", 8);
  Field(h, "X X X X", 80);
  Field(h, "Sandman Startdate 02-JAN-2026 X X X", 80);
  Field(h, "02.01.26", 8);
  Field(h, "22.30.00", 8);
  Field(h, std::to_string(256 + 256 * ns), 8);
  Field(h, "", 44);
  Field(h, std::to_string(records), 8);
  Field(h, std::to_string(recordSeconds), 8);
  Field(h, std::to_string(ns), 4);
  for (const auto& s : signals) Field(h, s.label, 16);
  for (size_t i = 0; i < ns; ++i) Field(h, "AgAgCl electrode", 80);
  for (size_t i = 0; i < ns; ++i) Field(h, "uV", 8);
  for (size_t i = 0; i < ns; ++i) Field(h, "-500", 8);
  for (size_t i = 0; i < ns; ++i) Field(h, "500", 8);
  for (size_t i = 0; i < ns; ++i) Field(h, "-2048", 8);
  for (size_t i = 0; i < ns; ++i) Field(h, "2047", 8);
  for (size_t i = 0; i < ns; ++i) Field(h, "HP:0.3Hz LP:35Hz", 80);
  for (const auto& s : signals) Field(h, std::to_string(s.samplesPerRecord), 8);
  for (size_t i = 0; i < ns; ++i) Field(h, "", 32);
  plat::File f;
  if (!f.Open(path.c_str(), plat::OpenMode::Create) || !f.Write(h.data(), h.size())) return false;
  size_t perRecord = 0;
  for (const auto& s : signals) perRecord += 2 * static_cast<size_t>(s.samplesPerRecord);
  std::vector<char> record(perRecord, 0);
  for (int r = 0; r < records; ++r) {
    size_t at = 0;
    for (size_t k = 0; k < ns; ++k) {
      for (int i = 0; i < signals[k].samplesPerRecord; ++i, at += 2) {
        const auto v = static_cast<uint16_t>(SampleValue(k, int64_t(r) * signals[k].samplesPerRecord + i));
        record[at] = static_cast<char>(v & 0xFF);
        record[at + 1] = static_cast<char>(v >> 8);
      }
    }
    if (!f.Write(record.data(), record.size())) return false;
  }
  return true;
}

TEST(RecordHubEdf, EightHourRecordingThroughTheReaderLibrary) {
  ASSERT_EQ(RECORDHUBGetVersion(), 100);  // binds EXCHANGER.dll
  std::string edf = Here("rh_edf_night.EDF");
  std::string side = Here("rh_edf_night.INF");
  ASSERT_TRUE(WriteEdf(edf, 960, 30, {{"EEG C3-A2", 6000}, {"Resp Flow", 750}}));
  DeleteFileA(side.c_str());
  WritePrivateProfileStringA("PATIENTINFO", "Height", "1705", side.c_str());
  WritePrivateProfileStringA("PATIENTINFO", "Weight", "62500", side.c_str());

  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, edf.c_str()), 1) << cycle;
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READER_KIND, 0), 2);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 1);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SAMPLE_RATE, 0), 200);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0), 28800);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0), 2);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_START_TIME, 3), 22);
    EXPECT_NE(RECORDHUBGetFileHandle(h), nullptr);
    char text[256];
    RECORDHUBGetPatientText(h, RHPAT_HEIGHT, text);
    EXPECT_STREQ(text, "170.5") << cycle;
    RECORDHUBGetPatientText(h, RHPAT_WEIGHT, text);
    EXPECT_STREQ(text, "62.5") << cycle;
    // Unchanged, the first two closes keep nothing new; the last one keeps a changed sensitivity.
    if (cycle == 2) {
      EXPECT_EQ(RECORDHUBPageControl(h, RHPAGE_RELOAD), 1);
      RECORDHUBSetChInfo(h, RHCH_SENSITIVITY, 1, 70000);
    }
    EXPECT_EQ(RECORDHUBClosePSGFile(h), 1);
    char label[32];
    GetPrivateProfileStringA("CHMONT2", "Label", "", label, sizeof label, side.c_str());
    if (cycle < 2) EXPECT_STREQ(label, "") << "an unchanged recording's channels are not written";
  }
  char text[32];
  GetPrivateProfileStringA("CHMONT2", "Label", "", text, sizeof text, side.c_str());
  EXPECT_STRNE(text, "");
  EXPECT_EQ(GetPrivateProfileIntA("CHMONT2", "Sens", 0, side.c_str()), 70000);
  RECORDHUBDeleteInfo(h);
}

// Pages of an EDF recording read through the reader library, 20-second pages over 30-second
// records: one after another they give each signal's samples in order, as the reader maps
// them (an affine map of the stored values for the types it scales).
TEST(RecordHubEdf, PagesFollowOneAnotherThroughTheReaderLibrary) {
  ASSERT_EQ(RECORDHUBGetVersion(), 100);
  std::string edf = Here("rh_edf_pages.EDF");
  ASSERT_TRUE(WriteEdf(edf, 20, 30, {{"EEG C3-A2", 6000}, {"Resp Flow", 750}}));
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, edf.c_str()), 1);
  for (int k = 0; k < 2; ++k) {
    const int rate = RECORDHUBGetChInfo(h, RHCH_SAMPLE_RATE, k);
    ASSERT_EQ(rate, k == 0 ? 200 : 25);
    std::vector<int16_t> pages;
    ASSERT_EQ(RECORDHUBJumpTimeControl(h, 0), 1);
    do {
      auto* raw = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(h, k, RHWAVE_RAW));
      ASSERT_NE(raw, nullptr);
      pages.insert(pages.end(), raw, raw + RECORDHUBGetChInfo(h, RHCH_PAGE_SAMPLES, k));
    } while (RECORDHUBPageControl(h, RHPAGE_NEXT) == 1);
    ASSERT_EQ(pages.size(), size_t(600 * rate));
    // y = a x + b, fitted on two samples, holds for every one.
    const int64_t x0 = SampleValue(k, 0), x1 = SampleValue(k, 1);
    const int64_t a = (pages[1] - pages[0]) / (x1 - x0), b = pages[0] - a * x0;
    for (size_t i = 0; i < pages.size(); ++i)
      ASSERT_EQ(pages[i], static_cast<int16_t>(a * SampleValue(k, int64_t(i)) + b)) << "signal " << k << " sample " << i;
  }
  RECORDHUBClosePSGFile(h);
  RECORDHUBDeleteInfo(h);
  DeleteFileA(edf.c_str());
}

}  // namespace
