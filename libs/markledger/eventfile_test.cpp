// Event files and device logs through the exports, against fixtures written byte by byte
// from the file layouts (ledger_fixtures.cpp), in both builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "ledger_fixtures.h"
#include "markledger.h"

namespace fs = std::filesystem;
using namespace markledger_test;

namespace {

class EventFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("markledger-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    h_ = MARKLEDGERCreateInfo(16);
  }
  void TearDown() override {
    MARKLEDGERDeleteInfo(h_);
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir_, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  int32_t Info(int16_t item, uint16_t index = 0) const { return MARKLEDGERGetInfo(h_, item, index); }
  std::string Text(int32_t i) const {
    char buf[128] = {};
    MARKLEDGERGetEventItemText(h_, i, MLITEM_TEXT, buf);
    return buf;
  }
  size_t FilesInDir() const {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir_)) n += e.is_regular_file();
    return n;
  }

  fs::path dir_;
  HMARKLEDGER h_ = nullptr;
};

const RefRecord kRecords[] = {
    {3, 0x1120, 11, 22, 33, 44, 7, 1000, "picture"},
    {2, 5, -1, -2, -3, -4, int32_t(0x0B010005), 2000, "PS START"},
    {10, int16_t(0xFFFF), 0, 0, 0, 0, -9, 123456, std::string(95, 'w')},
};

void AddRecord(HMARKLEDGER h, const RefRecord& r) {
  ASSERT_GT(MARKLEDGERAddEventItem(h, r.type, r.code, r.value, r.aux1, r.aux2, r.time, r.text.c_str()), 0);
  int32_t i = MARKLEDGERGetEventLogCount(h) - 1;
  MARKLEDGERSetEventItem(h, i, MLITEM_AUX3, r.aux3);
  MARKLEDGERSetEventItem(h, i, MLITEM_AUX4, r.aux4);
}

}  // namespace

TEST_F(EventFile, SaveWritesTheLayoutByteForByte) {
  RefFile expected;
  expected.rate = 500;
  int32_t start[6] = {2026, 12, 16, 22, 30, 5};
  for (int k = 0; k < 6; ++k) MARKLEDGERSetInfo(h_, MLINFO_START_TIME, uint16_t(k), start[k]);
  MARKLEDGERSetInfo(h_, MLINFO_SAMPLE_RATE, 0, 500);
  for (const RefRecord& r : kRecords) {
    AddRecord(h_, r);
    expected.records.push_back(r);
  }
  // A text over 95 characters is cut to 95 in the file.
  MARKLEDGERSetEventItemText(h_, 2, MLITEM_TEXT, std::string(127, 'w').c_str());
  std::string path = Path("N1.REF");
  ASSERT_EQ(MARKLEDGERSaveEventFile(h_, path.c_str()), 3);
  Bytes got = ReadFile(path);
  ASSERT_EQ(got.size(), 640u);
  EXPECT_EQ(GetLE32(got, 16), 3);
  EXPECT_EQ(got, expected.Build());
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_READWRITE);
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary is left behind";
}

TEST_F(EventFile, LoadReadsTheFixtureAndSavesItBackUnchanged) {
  RefFile fixture;
  fixture.rate = 1000;
  fixture.records.assign(std::begin(kRecords), std::end(kRecords));
  std::string path = Path("FIX.REF");
  ASSERT_TRUE(WriteFile(path, fixture.Build()));
  MARKLEDGERAddEventItem(h_, 3, 0, 0, 0, 0, 1, "old");
  MARKLEDGERSetEventItem(h_, 0, MLITEM_TIME, 5);
  ASSERT_EQ(MARKLEDGERLoadEventFile(h_, path.c_str()), 3);
  EXPECT_EQ(Info(MLINFO_MODIFIED), 0);
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_READWRITE);
  EXPECT_EQ(Info(MLINFO_SAMPLE_RATE), 1000);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Info(MLINFO_START_TIME, uint16_t(k)), fixture.start[k]);
  for (int i = 0; i < 3; ++i) {
    const RefRecord& r = kRecords[i];
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_TYPE), uint16_t(r.type));
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_CODE), uint16_t(r.code));
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_VALUE), r.value);
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_TIME), r.time);
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_AUX1), uint16_t(r.aux1));
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_AUX2), uint16_t(r.aux2));
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_AUX3), uint16_t(r.aux3));
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_AUX4), uint16_t(r.aux4));
    EXPECT_EQ(Text(i), r.text);
  }
  char stored[260];
  MARKLEDGERGetTextInfo(h_, MLTEXT_PATH, 0, stored);
  EXPECT_EQ(std::string(stored), path);
  // A save with no path goes back to the loaded file, byte for byte the same.
  ASSERT_EQ(MARKLEDGERSaveEventFile(h_, nullptr), 3);
  EXPECT_EQ(ReadFile(path), fixture.Build());
}

TEST_F(EventFile, LoadErrorCodesAsATable) {
  auto withMagic = [](const char* m) {
    RefFile f;
    f.magic = m;
    return f.Build();
  };
  auto withCount = [](int32_t count, int records) {
    RefFile f;
    f.count = count;
    f.records.assign(size_t(records), RefRecord{3, 1, 0, 0, 0, 0, 0, 10, "e"});
    return f.Build();
  };
  auto withLayout = [](int32_t first, int32_t recordSize) {
    RefFile f;
    f.records.assign(2, RefRecord{3, 1, 0, 0, 0, 0, 0, 10, "e"});
    Bytes b = f.Build();
    PutLE32(b, 8, first);
    PutLE32(b, 20, recordSize);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t result;
  };
  const Case cases[] = {
      {"short.REF", Bytes(100, 'Z'), MLLOAD_SHORT},
      {"exact.REF", withCount(0, 0), 0},
      {"lastletter.REF", withMagic("ZELEVENS"), MLLOAD_BADMAGIC},
      {"lower.REF", withMagic("zelevent"), MLLOAD_BADMAGIC},
      {"toomany.REF", withCount(17, 0), MLLOAD_TOOMANY},
      {"negative.REF", withCount(-2, 0), MLLOAD_TOOMANY},
      {"hugecount.REF", withCount(INT32_MIN, 0), MLLOAD_TOOMANY},
      {"small-record.REF", withLayout(256, 31), MLLOAD_SHORT},
      {"large-record.REF", withLayout(256, 161), MLLOAD_SHORT},
      {"neg-record.REF", withLayout(256, -128), MLLOAD_SHORT},
      {"first-inside-header.REF", withLayout(8, 128), MLLOAD_SHORT},
      {"first-outside.REF", withLayout(100000, 128), MLLOAD_SHORT},
      {"first-negative.REF", withLayout(-256, 128), MLLOAD_SHORT},
      {"full.REF", withCount(16, 16), 16},
  };
  for (const Case& c : cases) {
    std::string path = Path(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    MARKLEDGERAddEventItem(h_, 3, 0, 0, 0, 0, 1, "before");
    MARKLEDGERSetInfo(h_, MLINFO_SAMPLE_RATE, 0, 1);
    EXPECT_EQ(MARKLEDGERLoadEventFile(h_, path.c_str()), c.result) << c.name;
    EXPECT_EQ(Info(MLINFO_MODIFIED), 0) << c.name;
    if (c.result < 0) {
      EXPECT_EQ(MARKLEDGERGetEventLogCount(h_), 0) << c.name;
      EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_NONE) << c.name;
    } else {
      EXPECT_EQ(MARKLEDGERGetEventLogCount(h_), c.result) << c.name;
      EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_READWRITE) << c.name;
    }
  }
  // Too many records: the file's rate and start time are taken over all the same.
  RefFile f;
  f.count = 40;
  f.rate = 256;
  f.start[0] = 1999;
  ASSERT_TRUE(WriteFile(Path("rate.REF"), f.Build()));
  EXPECT_EQ(MARKLEDGERLoadEventFile(h_, Path("rate.REF").c_str()), MLLOAD_TOOMANY);
  EXPECT_EQ(Info(MLINFO_SAMPLE_RATE), 256);
  EXPECT_EQ(Info(MLINFO_START_TIME, 0), 1999);
  // Missing file, null and overlong paths.
  EXPECT_EQ(MARKLEDGERLoadEventFile(h_, Path("missing.REF").c_str()), MLLOAD_FAILED);
  EXPECT_EQ(MARKLEDGERLoadEventFile(h_, nullptr), MLLOAD_FAILED);
  EXPECT_EQ(MARKLEDGERLoadEventFile(h_, (std::string(300, 'a') + ".REF").c_str()), MLLOAD_FAILED);
}

TEST_F(EventFile, AShortFileEndsTheListAtTheRecordsRead) {
  RefFile f;
  f.records.assign(std::begin(kRecords), std::end(kRecords));
  Bytes b = f.Build();
  b.resize(256 + 2 * 128 + 60);  // the third record is cut
  ASSERT_TRUE(WriteFile(Path("cut.REF"), b));
  EXPECT_EQ(MARKLEDGERLoadEventFile(h_, Path("cut.REF").c_str()), 2);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(h_), 2);
  EXPECT_EQ(Text(1), "PS START");
}

TEST_F(EventFile, RecordSizesFrom32To160ReadTheirTextWithinTheRecord) {
  struct Case {
    int32_t recordSize;
    size_t textLength;
  };
  const Case cases[] = {{32, 0}, {33, 0}, {40, 7}, {128, 95}, {160, 127}};
  for (const Case& c : cases) {
    RefFile f;
    f.recordSize = c.recordSize;
    f.first = 300;
    f.records.push_back({3, 1, 0, 0, 0, 0, 5, 77, std::string(200, 'q')});
    f.records.push_back({3, 2, 0, 0, 0, 0, 6, 88, "second"});
    std::string path = Path("sizes.REF");
    ASSERT_TRUE(WriteFile(path, f.Build()));
    ASSERT_EQ(MARKLEDGERLoadEventFile(h_, path.c_str()), 2) << c.recordSize;
    EXPECT_EQ(Text(0).size(), c.textLength) << c.recordSize;
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, 1, MLITEM_TIME), 88) << c.recordSize;
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, 1, MLITEM_VALUE), 6) << c.recordSize;
  }
}

TEST_F(EventFile, AFailedSaveReturnsMinusOneAndKeepsTheOldFile) {
  MARKLEDGERAddEventItem(h_, 3, 0, 0, 0, 0, 1, "kept");
  std::string path = Path("KEEP.REF");
  ASSERT_EQ(MARKLEDGERSaveEventFile(h_, path.c_str()), 1);
  Bytes before = ReadFile(path);
  // A folder that does not exist cannot take the temporary.
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, Path("nofolder/x.REF").c_str()), -1);
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, (std::string(300, 'a') + ".REF").c_str()), -1);
  // The target is a folder: the replace fails after a complete write.
  fs::create_directories(dir_ / "DIR.REF" / "inner");
  MARKLEDGERAddEventItem(h_, 3, 0, 0, 0, 0, 2, "more");
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, Path("DIR.REF").c_str()), -1);
  EXPECT_TRUE(fs::is_directory(dir_ / "DIR.REF"));
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary is left behind";
}

TEST_F(EventFile, SaveWithoutPathNeedsAReadWriteFile) {
  MARKLEDGERAddEventItem(h_, 3, 0, 0, 0, 0, 1, "x");
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, nullptr), -1) << "no file yet";
  std::string path = Path("RO.REF");
  ASSERT_EQ(MARKLEDGERSaveEventFile(h_, path.c_str()), 1);
  char stored[260];
  EXPECT_EQ(MARKLEDGERGetTextInfo(h_, MLTEXT_PATH, 0, stored), 0) << "a save does not change the stored path";
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
#endif
  // Wine maps the attribute to the file's mode, which root opens for writing all the same.
  if (FILE* f = std::fopen(path.c_str(), "r+b")) {
    std::fclose(f);
    GTEST_SKIP() << "this user opens read-only files for writing";
  }
  EXPECT_EQ(MARKLEDGERLoadEventFile(h_, path.c_str()), 1);
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_READONLY);
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, nullptr), -1);
}

TEST_F(EventFile, ExtensionDecidesTheReader) {
  // The same device log bytes: only an upper-case LOG behind the last dot at position 5 or
  // later reads them as a device log; anything else reads as an event file.
  DeviceLog log;
  log.entries.push_back({"EYES OPEN", "08", "09", "10"});
  Bytes b = log.Build();
  struct Case {
    const char* name;
    int32_t result;
  };
  const Case cases[] = {{"DEV.LOG", 1}, {"dev.log", MLLOAD_BADMAGIC}, {"DEV.Log", MLLOAD_BADMAGIC},
                        {"DEV.LOGX", MLLOAD_BADMAGIC}, {"DEV.REF", MLLOAD_BADMAGIC}, {"DEV.TXT", MLLOAD_BADMAGIC}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(Path(c.name), b));
    EXPECT_EQ(MARKLEDGERLoadEventFile(h_, Path(c.name).c_str()), c.result) << c.name;
  }
  // A device log cannot be saved as one.
  ASSERT_EQ(MARKLEDGERLoadEventFile(h_, Path("DEV.LOG").c_str()), 1);
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, Path("OUT.REF").c_str()), -1);
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, nullptr), -1);
}

TEST_F(EventFile, DeviceLogEntriesFromTheOffsetTable) {
  MARKLEDGERSetInfo(h_, MLINFO_SAMPLE_RATE, 0, 200);
  DeviceLog log;
  log.block = 1100;
  log.entrySize = 30;
  log.signature = "SOMETHING ELSE!!";  // not required
  log.entries = {{"EYES OPEN", "08", "09", "10"},
                 {"PHOTIC 12345678901234567890", " 1", " 2", " 3"},
                 {"LIMITS", "99", "75", "60"},
                 {"NONDIGIT", "x1", "2x", "  "}};
  ASSERT_TRUE(WriteFile(Path("ACQ.LOG"), log.Build()));
  ASSERT_EQ(MARKLEDGERLoadEventFile(h_, Path("ACQ.LOG").c_str()), 4);
  const int32_t start[6] = {2026, 3, 4, 21, 45, 7};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Info(MLINFO_START_TIME, uint16_t(k)), start[k]);
  // "x1" and "  " read 0, "2x" reads 2: the first non-digit ends a number.
  const int32_t times[] = {(8 * 3600 + 9 * 60 + 10) * 200, (3600 + 120 + 3) * 200, (99 * 3600 + 59 * 60 + 59) * 200,
                           2 * 60 * 200};
  const char* texts[] = {"EYES OPEN", "PHOTIC 1234567890123", "LIMITS", "NONDIGIT"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_TYPE), MLTYPE_DEVICELOG);
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_TIME), times[i]) << i;
    EXPECT_EQ(MARKLEDGERGetEventItem(h_, i, MLITEM_CODE), 0);
    EXPECT_EQ(Text(i), texts[i]);
  }
  EXPECT_EQ(Info(MLINFO_SAMPLE_RATE), 200) << "the reader keeps the rate";
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_READWRITE);
  EXPECT_EQ(Info(MLINFO_MODIFIED), 0);
}

TEST_F(EventFile, DeviceLogRefusalsAsATable) {
  auto variant = [](auto change) {
    DeviceLog log;
    log.entries = {{"A", "01", "00", "00"}, {"B", "02", "00", "00"}};
    change(log);
    return log.Build();
  };
  auto patched = [](Bytes b, size_t at, int32_t v) {
    PutLE32(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t result;
  };
  const Case cases[] = {
      {"ok.LOG", variant([](DeviceLog&) {}), 2},
      {"nocount.LOG", variant([](DeviceLog& l) { l.countOverride = 0; }), 0},
      {"check0.LOG", variant([](DeviceLog& l) { l.check = 0; }), -1},
      {"check44.LOG", variant([](DeviceLog& l) { l.check = 44; }), -1},
      {"check43.LOG", variant([](DeviceLog& l) { l.check = 43; }), 2},
      {"entry25.LOG", variant([](DeviceLog& l) { l.entrySize = 25; }), -1},
      {"entry26.LOG", variant([](DeviceLog& l) { l.entrySize = 26; }), 2},
      {"block-outside.LOG", patched(variant([](DeviceLog&) {}), 146, 5000), -1},
      {"block-at-end.LOG", patched(variant([](DeviceLog&) {}), 146, 1024 + 20 + 2 * 32 - 19), -1},
      {"block-negative.LOG", patched(variant([](DeviceLog&) {}), 146, -20), -1},
      {"short-header.LOG", Bytes(1000, '1'), -1},
      {"cut-entries.LOG", [] {
         DeviceLog l;
         l.entries = {{"A", "01", "00", "00"}, {"B", "02", "00", "00"}};
         Bytes b = l.Build();
         b.resize(b.size() - 5);
         return b;
       }(), 1},
      {"count-beyond.LOG", variant([](DeviceLog& l) { l.countOverride = 200; }), 2},
  };
  for (const Case& c : cases) {
    MARKLEDGERAddEventItem(h_, 3, 0, 0, 0, 0, 1, "before");
    ASSERT_TRUE(WriteFile(Path(c.name), c.bytes));
    EXPECT_EQ(MARKLEDGERLoadEventFile(h_, Path(c.name).c_str()), c.result) << c.name;
    EXPECT_EQ(MARKLEDGERGetEventLogCount(h_), c.result < 0 ? 0 : c.result) << c.name;
    EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_READWRITE) << c.name << ": the state stays as opened";
  }
  // A full list ends the reading.
  HMARKLEDGER small = MARKLEDGERCreateInfo(1);
  EXPECT_EQ(MARKLEDGERLoadEventFile(small, Path("ok.LOG").c_str()), 1);
  MARKLEDGERDeleteInfo(small);
}

TEST_F(EventFile, DeviceLogTimesSaturateAtFastRates) {
  MARKLEDGERSetInfo(h_, MLINFO_SAMPLE_RATE, 0, 10000);
  DeviceLog log;
  log.entries = {{"LATE", "90", "00", "00"}, {"EARLY", "00", "00", "01"}};
  ASSERT_TRUE(WriteFile(Path("FAST.LOG"), log.Build()));
  ASSERT_EQ(MARKLEDGERLoadEventFile(h_, Path("FAST.LOG").c_str()), 2);
  EXPECT_EQ(MARKLEDGERGetEventItem(h_, 0, MLITEM_TIME), INT32_MAX);
  EXPECT_EQ(MARKLEDGERGetEventItem(h_, 1, MLITEM_TIME), 10000);
}

TEST_F(EventFile, AppendCreateAndUpdate) {
  MARKLEDGERSetInfo(h_, MLINFO_SAMPLE_RATE, 0, 100);
  std::string path = Path("APP.REF");
  EXPECT_EQ(MARKLEDGERUpdateEventFile(h_), -1) << "not created for appending";
  EXPECT_EQ(MARKLEDGERCreateEventFile(h_, nullptr), -1);
  ASSERT_EQ(MARKLEDGERCreateEventFile(h_, path.c_str()), 1);
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_APPEND);
  RefFile expected;
  expected.rate = 100;
  for (int k = 0; k < 6; ++k) expected.start[k] = 0;
  EXPECT_EQ(ReadFile(path), expected.Build()) << "a header with count 0";
  EXPECT_EQ(MARKLEDGERUpdateEventFile(h_), -1) << "nothing added yet";
  AddRecord(h_, kRecords[0]);
  AddRecord(h_, kRecords[1]);
  EXPECT_EQ(MARKLEDGERUpdateEventFile(h_), 2);
  EXPECT_EQ(GetLE32(ReadFile(path), 16), 2);
  EXPECT_EQ(MARKLEDGERUpdateEventFile(h_), -1) << "no new items";
  AddRecord(h_, kRecords[2]);
  EXPECT_EQ(MARKLEDGERUpdateEventFile(h_), 3);
  expected.records.assign(std::begin(kRecords), std::end(kRecords));
  EXPECT_EQ(ReadFile(path), expected.Build());
  // A whole save leaves the append state alone.
  EXPECT_EQ(MARKLEDGERSaveEventFile(h_, Path("COPY.REF").c_str()), 3);
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_APPEND);
  // The file gone: the append fails and the appended count stays.
  AddRecord(h_, kRecords[0]);
  fs::remove(path);
  fs::create_directories(path);
  EXPECT_EQ(MARKLEDGERUpdateEventFile(h_), -1);
  // A create that fails leaves state 0 and the path unchanged.
  EXPECT_EQ(MARKLEDGERCreateEventFile(h_, Path("no/such/dir.REF").c_str()), -1);
  EXPECT_EQ(Info(MLINFO_FILE_STATE), MLFILE_NONE);
  char stored[260];
  MARKLEDGERGetTextInfo(h_, MLTEXT_PATH, 0, stored);
  EXPECT_EQ(std::string(stored), path);
}
