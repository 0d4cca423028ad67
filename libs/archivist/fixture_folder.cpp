/*
 * Writes small sleep recordings with known content for tests to list and read. Native recordings
 * go through the SIGSTORE and PSGFILE calls, while an EDF recording is built from a layout and
 * gets its patient data from a separate INF file. WriteSampleFolder runs a fixed table of rows
 * through these writers and gives up at the first failure. The writers report failure by returning
 * false.
 */
#include "fixture_folder.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "libs/exchanger/edf_fixture.h"
#include "platform/inifile.h"
#include "sigstore.h"

namespace archivist_test {

bool WriteNativeRecording(const std::string& path, const Stamp& t, const Patient& p, int seconds, bool element) {
  constexpr int kRate = 10, kChannels = 2;
  // Failing to open is the one early exit; from here on each path must reach SIGSTORECloseBioFile,
  // so later failures are carried in ok instead of returned.
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, 1);
  if (!h) return false;
  SIGSTORESetInfo(h, BIOINFO_ACCEPTED, 1);
  SIGSTORESetInfo(h, BIOINFO_VERSION, 110);
  SIGSTORESetInfo(h, BIOINFO_SUBVERSION, element ? 1 : 0);
  for (int item = 4; item <= 6; ++item) SIGSTORESetInfo(h, item, 0);
  PSGFILECreateBaseHeader(h);
  PSGFILEStartRecordWave(h);
  // Pairs of item and value for PSGFILESetWaveInfo. Item 20 is the total number of samples per
  // channel, so 600 seconds at 10 per second gives 6000; the same product is checked again when
  // the recording is finished.
  const int32_t values[][2] = {{1, 1}, {2, kChannels}, {3, 1}, {6, kChannels}, {10, t.year}, {11, t.month},
                               {12, t.day}, {13, t.hour}, {14, t.minute}, {15, t.second},
                               {20, seconds * kRate}, {21, kRate}, {22, 5}};
  for (const auto& v : values) PSGFILESetWaveInfo(h, 0, v[0], v[1]);
  for (int c = 0; c < kChannels; ++c) {
    PSGFILESetFrameChInfo(h, 0, 2, c, c + 1);
    PSGFILESetFrameChInfo(h, 0, 3, c, 10);
    PSGFILESetFrameChInfo(h, 0, 4, c, kRate);
    PSGFILESetFrameChInfo(h, 0, 6, c, 1);
    PSGFILESetFrameChInfo(h, 0, 7, c, 1);
    PSGFILESetFrameChText(h, 0, 1, c, c ? "C4-A1" : "C3-A2");
    PSGFILESetFrameChText(h, 0, 2, c, "uV");
  }
  PSGFILECreateWaveInfo(h);
  PSGFILECreateFrameChInfo(h);
  const std::pair<int, const std::string*> texts[] = {
      {11, &p.id},    {13, &p.name1},     {14, &p.name2},      {21, &p.sex},        {22, &p.birth},
      {23, &p.age},   {101, &p.hospital}, {104, &p.department}, {106, &p.technician}};
  // Counts the texts really stored, because PSGFILECreateTextInfo is given that number. A patient
  // without name2 but with all other fields stores 8 of the 9.
  int count = 0;
  for (const auto& [id, text] : texts) {
    if (text->empty()) continue;
    // The length includes the terminating null, hence the + 1.
    SIGSTORESetTextBuffer(h, nullptr, -1, int32_t(text->size()) + 1, id, text->c_str());
    ++count;
  }
  PSGFILECreateTextInfo(h, nullptr, PSGBLK_TEXTINFO, count);
  bool ok = PSGFILECreateFrameBuf(h, 1) > 0;
  std::vector<int16_t> samples(kRate);
  for (int s = 0; s < seconds && ok; ++s) {
    // A ramp that rises by 1 per sample and carries on across frames: second 0 holds -100 to -91,
    // second 19 ends at 99, and second 20 starts again at -100. Both channels get the same
    // samples.
    for (int i = 0; i < kRate; ++i) samples[size_t(i)] = int16_t((s * kRate + i) % 200 - 100);
    for (int c = 0; c < kChannels; ++c) PSGFILESetFramePointWave(h, 0, 1, c, 2, samples.data());
    ok = PSGFILESaveFrameWave(h, 1) == 1;
  }
  // Finishing counts as success only if the library answers the full sample count. After a failed
  // frame, this call and PSGFILEEndRecordWave are skipped, but the file is still closed.
  ok = ok && PSGFILEUpdateWaveInfo(h, seconds * kRate) == seconds * kRate;
  ok = ok && PSGFILEEndRecordWave(h) > 0;
  SIGSTORECloseBioFile(h);
  return ok;
}

bool WriteEdfRecording(const std::string& path, const Stamp& t, int seconds) {
  exchanger_test::EdfLayout layout;
  char date[16], time[16];
  // EDF keeps the start date as dd.mm.yy, so only the last two digits of the year are written: 12
  // April 2024 becomes "12.04.24".
  std::snprintf(date, sizeof date, "%02d.%02d.%02d", t.day, t.month, t.year % 100);
  std::snprintf(time, sizeof time, "%02d.%02d.%02d", t.hour, t.minute, t.second);
  layout.date = date;
  layout.time = time;
  layout.recording = "Startdate X X X X";
  // The record count goes in twice, as header text and as a number; both come from seconds so that
  // they agree.
  layout.records = std::to_string(seconds);
  layout.dataRecords = seconds;
  layout.withinRange = true;
  layout.signals[0].samples = "10";
  return exchanger_test::SaveFile(path, exchanger_test::BuildEdf(layout));
}

bool WriteSideFile(const std::string& path, const Patient& p, int createApl, int height, int weight) {
  const char* f = path.c_str();
  bool ok = plat::IniWriteString("EDFINFO", "CreateApl", std::to_string(createApl).c_str(), f);
  const std::pair<const char*, const std::string*> keys[] = {
      {"ID", &p.id},          {"Name1", &p.name1},     {"Name2", &p.name2},
      {"Sex", &p.sex},        {"Age", &p.age},         {"Birth", &p.birth},
      {"Hospital", &p.hospital}, {"Departmemt", &p.department}, {"Technician", &p.technician}};
  // An empty field leaves its key out of the file instead of writing an empty value. After a
  // failed write, ok stops the remaining ones.
  for (const auto& [key, value] : keys)
    if (!value->empty()) ok = ok && plat::IniWriteString("PATIENTINFO", key, value->c_str(), f);
  // Zero means not given, so no key is written for it; the same holds for weight.
  if (height) ok = ok && plat::IniWriteString("PATIENTINFO", "Height", std::to_string(height).c_str(), f);
  if (weight) ok = ok && plat::IniWriteString("PATIENTINFO", "Weight", std::to_string(weight).c_str(), f);
  return ok;
}

bool Touch(const std::string& path, const std::string& content) {
  // Opening this way truncates an existing file, and binary mode keeps the content byte for byte.
  // A failed open leaves the stream in a failed state, which the return value reports.
  std::ofstream out(path, std::ios::binary);
  out << content;
  return bool(out);
}

std::vector<std::string> WriteSampleFolder(const std::string& folder) {
  struct Row {
    const char* file;
    Stamp start;
    Patient patient;
    int seconds;
    // edf chooses the writer; element is passed on only for native rows.
    bool edf, element;
  };
  // Rows stand newest first, and the names are returned in this order without sorting, so a new
  // row must be placed by its start time.
  const Row rows[] = {
      {"PSG0412.DAT", {2024, 4, 12, 22, 5, 10},
       {"P-000412", "山田 太郎", "ﾔﾏﾀﾞ ﾀﾛｳ", "M", "54Y", "1970/02/11", "北浜睡眠クリニック", "睡眠外来", "佐藤"}, 600, false, false},
      {"PSG0411.DAT", {2024, 4, 11, 21, 40, 0},
       {"P-000411", "Maria Keller", "", "F", "38Y", "1986/09/30", "Lakeside Sleep Lab", "Sleep clinic", "J. Hart"}, 540, false, false},
      {"睡眠検査0410.DAT", {2024, 4, 10, 23, 15, 30},
       {"P-000410", "鈴木 花子", "ｽｽﾞｷ ﾊﾅｺ", "F", "61Y", "1963/01/05", "北浜睡眠クリニック", "呼吸器内科", "田中"}, 480, false, false},
      {"EEG0409.DAT", {2024, 4, 9, 20, 0, 0},
       {"P-000409", "Oliver Brandt", "", "M", "12Y", "2012/03/18", "Lakeside Sleep Lab", "Paediatrics", "J. Hart"}, 300, false, true},
      {"HOME0408.EDF", {2024, 4, 8, 22, 30, 0},
       {"P-000408", "高橋 一郎", "ﾀｶﾊｼ ｲﾁﾛｳ", "M", "47Y", "1977/06/21", "北浜睡眠クリニック", "在宅検査", "佐藤"}, 420, true, false},
      {"HOME0407.EDF", {2024, 4, 7, 23, 0, 0},
       {"P-000407", "Ana Ruiz", "", "F", "29Y", "1995/11/02", "Lakeside Sleep Lab", "Home study", "K. Obi"}, 360, true, false},
  };
  std::vector<std::string> names;
  for (const Row& r : rows) {
    // Plain concatenation: folder must already end in its separator.
    std::string path = folder + r.file;
    // The side file shares the recording's name with the last four bytes replaced, so HOME0408.EDF
    // gets HOME0408.INF. It is written only once the recording itself has succeeded.
    bool ok = r.edf ? WriteEdfRecording(path, r.start, r.seconds) &&
                          WriteSideFile(path.substr(0, path.size() - 4) + ".INF", r.patient, 1, 1720, 68000)
                    : WriteNativeRecording(path, r.start, r.patient, r.seconds, r.element);
    // Files written by earlier rows stay on disk.
    if (!ok) return {};
    // Cuts a dot and three letters, PSG0412.DAT to PSG0412, so each file in the table needs an
    // extension of that length.
    names.push_back(std::string(r.file).substr(0, std::strlen(r.file) - 4));
  }
  return names;
}

}  // namespace archivist_test
