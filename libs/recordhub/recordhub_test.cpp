// The instance, its items, the base settings file, notifications and the file library binding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "binding.h"
#include "fakes.h"
#include "hub.h"
#include "notify.h"
#include "platform/failingsteps.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/livehandles.h"
#include "sidefile.h"
#include "recordhub.h"
#include "testpath.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__))
#include <sanitizer/lsan_interface.h>
// Defined only when the header exists and the build has the address or leak sanitizer. Elsewhere
// the name stays undefined, which the #if further down reads as 0.
#define SOMNARA_LEAK_CHECK 1
#endif
#endif

using namespace recordhub;

namespace {

// The fakes are installed before a test makes its first instance and removed after h is deleted,
// because deleting an instance still calls the fake event list. A test that makes a second
// instance has to delete that one itself, as TearDown knows only h.
class Hub : public ::testing::Test {
 protected:
  void SetUp() override { fake::Install(); }
  void TearDown() override {
    if (h) RECORDHUBDeleteInfo(h);
    fake::Uninstall();
  }
  HRECORDHUB h = nullptr;
};

// An ASSERT in a helper returns from the helper alone, so a failed write is reported but the
// calling test runs on.
void WriteFile(const char* path, const std::string& text) {
  plat::File f;
  ASSERT_TRUE(f.Open(path, plat::OpenMode::Create));
  ASSERT_TRUE(f.Write(text.data(), text.size()));
}

std::string Ini(const char* section, const char* key, const char* path) {
  char text[260];
  plat::IniGetString(section, key, "<none>", text, sizeof text, path);
  return text;
}

// These are the values without a base settings file. Naming a file, even an absent one, gives
// others: preload 2 in place of 1 and 100 marks in place of 0.
TEST_F(Hub, NewInstanceAnswersItsDefaults) {
  h = RECORDHUBCreateInfo(nullptr);
  ASSERT_NE(h, nullptr);
  struct {
    int item;
    int32_t value;
  } const cases[] = {
      {RHINFO_CHANNEL_SLOTS, 32}, {RHINFO_EPOCH_SECONDS, 20}, {RHINFO_PAGE_SECONDS, 20},
      {RHINFO_PRELOAD_SECONDS, 1}, {RHINFO_LANGUAGE, 1},      {RHINFO_AUTO_FILTER_SET, 1},
      {RHINFO_READ_ONLY, 1},      {RHINFO_OPEN_MODE, 0},      {RHINFO_READER_KIND, 0},
      {RHINFO_MAX_MARKS, 0},      {RHINFO_CHANNEL_COUNT, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RECORDHUBGetInfo(h, c.item, 0), c.value) << "item " << c.item;
  // The channel records are reached through Lookup, which turns the handle into the Info behind
  // it.
  Info* info = Lookup(h);
  ASSERT_NE(info, nullptr);
  for (const Channel& ch : info->channels) {
    ASSERT_EQ(ch.calEU, 50);
    ASSERT_EQ(ch.calVU, 409);
    ASSERT_EQ(ch.colour, 1);
  }
  EXPECT_EQ(fake::g_events.creates, 1);
  // The instance hands out the event list it got from the fake library itself, not a copy or a
  // wrapper.
  EXPECT_EQ(RECORDHUBGetEventLogHandle(h), &fake::g_events);
}

// Memory running out while a new instance is filled (here in its event list) answers NULL and
// leaves nothing behind: no handle, no half-made instance, no list. The sanitizer build asks
// its leak checker at once (and at exit); a create afterwards works as ever.
TEST_F(Hub, CreateOutOfMemoryLeavesNothingHalfMade) {
  // The base file carries a mark count of its own, so the create at the end can show that the file
  // was really read and not just that a handle came back.
  const std::string base = Here("rh_oom.inf");
  WriteFile(base.c_str(), "[RECORDHUB]\r\nMaxMarkN=7\r\n");
  // The live count is compared with this starting value, not with 0, so handles that were already
  // live don't disturb the test.
  const size_t live = plat::LiveHandles<Info>().size();
  fake::g_events.outOfMemory = true;
  // Both ways of creating are tried, without and with a base file. The cast gives the two list
  // elements one common type.
  for (const char* path : {static_cast<const char*>(nullptr), base.c_str()}) {
    EXPECT_EQ(RECORDHUBCreateInfo(path), nullptr) << (path ? path : "no base file");
    EXPECT_EQ(plat::LiveHandles<Info>().size(), live);
  }
  // A list that could not be made is not counted as created, so there must be no delete for it
  // either.
  EXPECT_EQ(fake::g_events.creates, 0);
  EXPECT_EQ(fake::g_events.deletes, 0);
#if SOMNARA_LEAK_CHECK
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a half-made instance was left";
#endif
  fake::g_events.outOfMemory = false;
  h = RECORDHUBCreateInfo(base.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plat::LiveHandles<Info>().size(), live + 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_MAX_MARKS, 0), 7);
  EXPECT_EQ(RECORDHUBGetEventLogHandle(h), &fake::g_events);
  plat::RemoveFile(base.c_str());
}

// Two instances are made so that one handle is dead while h stays live. A dead handle is harder to
// refuse than null, because it was valid once; each export must answer both alike.
TEST_F(Hub, DeadAndNullHandlesAnswerFailure) {
  h = RECORDHUBCreateInfo(nullptr);
  HRECORDHUB dead = RECORDHUBCreateInfo(nullptr);
  EXPECT_EQ(RECORDHUBDeleteInfo(dead), nullptr);
  for (HRECORDHUB bad : {static_cast<HRECORDHUB>(nullptr), dead}) {
    // The text starts as "x", so the empty string below shows that the buffer is cleared even when
    // the handle is refused.
    char text[260] = "x";
    EXPECT_EQ(RECORDHUBSetInfo(bad, RHINFO_LANGUAGE, 0, 0), 0);
    EXPECT_EQ(RECORDHUBGetInfo(bad, RHINFO_READ_ONLY, 0), 0);
    EXPECT_EQ(RECORDHUBSetTextInfo(bad, RHTEXT_HOSPITAL, 0, "a"), 0);
    EXPECT_EQ(RECORDHUBGetTextInfo(bad, RHTEXT_HOSPITAL, 0, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(RECORDHUBLoadBaseInfo(bad, nullptr), 0);
    EXPECT_EQ(RECORDHUBSaveBaseInfo(bad, nullptr), 0);
    EXPECT_EQ(RECORDHUBOpenPSGFile(bad, "x.dat"), 0);
    EXPECT_EQ(RECORDHUBClosePSGFile(bad), 0);
    EXPECT_EQ(RECORDHUBGetFileHandle(bad), nullptr);
    EXPECT_EQ(RECORDHUBGetEventLogHandle(bad), nullptr);
    EXPECT_EQ(RECORDHUBDeleteInfo(bad), nullptr);
  }
  EXPECT_EQ(fake::g_events.deletes, 1);  // the dead one's list only, once
}

// Each row sets an item and reads it back, all on one instance, so the order of rows matters. The
// last row sets code RHINFO_LANGUAGE + 0x10000, which is cut to 16 bits and lands on the language;
// the 0 it stores replaces the 0x2345 left by the first row. For refused rows the read shows the
// value that was there before.
TEST_F(Hub, EverySettableItemKeepsItsWidth) {
  h = RECORDHUBCreateInfo(nullptr);
  struct {
    int item;
    int index;
    int32_t set;
    int32_t setResult;
    int32_t get;
  } const cases[] = {
      {RHINFO_LANGUAGE, 0, 0x12345, 1, 0x2345},  // 16-bit: low half kept
      {RHINFO_MAX_MARKS, 0, -1, 1, 0xFFFF},      // 16-bit items are answered zero-extended
      {RHINFO_PRELOAD_SECONDS, 0, -7, 1, -7},
      {RHINFO_POSITION, 0, 0x123456, 1, 0x123456},
      {RHINFO_CHANNEL_SLOTS, 0, 200, 1, 128},    // counts of channel records never pass 128
      {RHINFO_CHANNEL_COUNT, 0, 129, 1, 128},
      {RHINFO_START_TIME, 7, 99, 1, 99},
      {RHINFO_START_TIME, 8, 99, 0, 0},          // index 8 refused
      {RHINFO_TYPE_LOWCUT, 23, 300, 1, 300},
      {RHINFO_TYPE_HIGHCUT, 24, 300, 0, 0},      // index above 23 refused
      {RHINFO_READ_ONLY, 0, 0, 0, 1},            // get only
      {RHINFO_OPEN_MODE, 0, 1, 0, 0},
      {RHINFO_SECTION, 0, 3, 0, 0},
      {RHINFO_FILE_VERSION, 0, 3, 0, 0},
      {14, 0, 5, 0, 0},                          // not an item
      {RHINFO_LANGUAGE + 0x10000, 0, 0, 1, 0},   // item codes are 16-bit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RECORDHUBSetInfo(h, c.item, c.index, c.set), c.setResult) << "item " << c.item;
    EXPECT_EQ(RECORDHUBGetInfo(h, c.item, c.index), c.get) << "item " << c.item;
  }
}

TEST_F(Hub, TableServesEachItemOnce) {
  // The room for 128 codes is well above the 43 expected, so an added item changes the count and
  // is not hidden by a full array.
  uint16_t codes[128];
  size_t n = InfoItemCodes(codes, 128);
  EXPECT_EQ(n, 43u);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) EXPECT_NE(codes[i], codes[j]);
}

// Epoch counts round up: 3601 s in 20 s epochs give 181, and 3600 s less an offset of 30 s give
// 179. The clock runs past midnight: 23:59:30 plus 45 s is 0:00:15. Elapsed hours don't wrap at
// 24, so 90061 s is 25:01:01. The epoch number counts from 1 (45 / 20 + 1 = 3), the epoch index
// from 0 after the offset (35 / 20 = 1).
TEST_F(Hub, DerivedItemsFollowPositionAndEpochs) {
  h = RECORDHUBCreateInfo(nullptr);
  struct {
    int32_t total, epoch, offset, position, rate;
    int start[3];
    int item, index;
    int32_t expect;
  } const cases[] = {
      {3600, 20, 0, 0, 200, {0, 0, 0}, RHINFO_EPOCH_COUNT, 0, 180},
      {3601, 20, 0, 0, 200, {0, 0, 0}, RHINFO_EPOCH_COUNT, 0, 181},
      {3601, 0, 0, 0, 200, {0, 0, 0}, RHINFO_EPOCH_COUNT, 0, 0},  // an epoch length of 0 is never divided by
      {3600, 20, 30, 0, 200, {0, 0, 0}, RHINFO_EPOCHS_AFTER_OFFSET, 0, 179},
      {3600, 20, 0, 45, 200, {23, 59, 30}, RHINFO_POSITION_CLOCK, 0, 0},
      {3600, 20, 0, 45, 200, {23, 59, 30}, RHINFO_POSITION_CLOCK, 1, 0},
      {3600, 20, 0, 45, 200, {23, 59, 30}, RHINFO_POSITION_CLOCK, 2, 15},
      {3600, 20, 0, 45, 200, {23, 59, 30}, RHINFO_POSITION_CLOCK, 3, 0},
      {99999, 20, 0, 90061, 200, {0, 0, 0}, RHINFO_POSITION_ELAPSED, 0, 25},
      {99999, 20, 0, 90061, 200, {0, 0, 0}, RHINFO_POSITION_ELAPSED, 1, 1},
      {99999, 20, 0, 90061, 200, {0, 0, 0}, RHINFO_POSITION_ELAPSED, 2, 1},
      {3600, 20, 0, 45, 200, {0, 0, 0}, RHINFO_EPOCH_NUMBER, 0, 3},
      {3600, 0, 0, 45, 200, {0, 0, 0}, RHINFO_EPOCH_NUMBER, 0, 0},
      {3600, 20, 10, 45, 200, {0, 0, 0}, RHINFO_EPOCH_INDEX, 0, 1},
      {3600, 0, 10, 45, 200, {0, 0, 0}, RHINFO_EPOCH_INDEX, 0, 0},
      {3600, 20, 0, 45, 200, {0, 0, 0}, RHINFO_POSITION_POINT, 0, 9000},
      // Wraps to 32 bits like the product it stands for, without overflowing on the way.
      {3600, 20, 0, 0x7FFFFFFF, 200, {0, 0, 0}, RHINFO_POSITION_POINT, 0, -200},
      {3600, 20, 0, 0x7FFFFFFF, 200, {23, 59, 59}, RHINFO_POSITION_CLOCK, 2, (0x7FFFFFFF + 86399LL) % 60},
  };
  // All inputs are set again for each row, so no row depends on what the one before it left.
  for (const auto& c : cases) {
    RECORDHUBSetInfo(h, RHINFO_TOTAL_SECONDS, 0, c.total);
    RECORDHUBSetInfo(h, RHINFO_EPOCH_SECONDS, 0, c.epoch);
    RECORDHUBSetInfo(h, RHINFO_EPOCH_OFFSET, 0, c.offset);
    RECORDHUBSetInfo(h, RHINFO_POSITION, 0, c.position);
    RECORDHUBSetInfo(h, RHINFO_SAMPLE_RATE, 0, c.rate);
    // Indexes 3, 4 and 5 of the start time are the hour, minute and second.
    for (int w = 0; w < 3; ++w) RECORDHUBSetInfo(h, RHINFO_START_TIME, 3 + w, c.start[w]);
    // The wrapped row works out as (2^31 - 1) * 200 = 100 * 2^32 - 200, whose low 32 bits are
    // -200.
    EXPECT_EQ(RECORDHUBGetInfo(h, c.item, c.index), c.expect) << "item " << c.item << " index " << c.index;
  }
}

// A field of n bytes holds n - 1 characters and the terminator, so the 300 letters are cut to 259
// or 127. A text that is too long is still accepted with 1, and the get answers the length of what
// was kept.
TEST_F(Hub, TextItemsAreCutToTheirFields) {
  h = RECORDHUBCreateInfo(nullptr);
  std::string longText(300, 'a');
  struct {
    int item;
    size_t field;
  } const cases[] = {
      {RHTEXT_BASE_FILE, 260}, {RHTEXT_RECORDING_PATH, 260}, {RHTEXT_HOSPITAL, 128}, {RHTEXT_DEPARTMENT, 128}};
  for (const auto& c : cases) {
    char buffer[300];
    EXPECT_EQ(RECORDHUBSetTextInfo(h, c.item, 0, "short"), 1);
    EXPECT_EQ(RECORDHUBGetTextInfo(h, c.item, 0, buffer), 5);
    EXPECT_STREQ(buffer, "short");
    EXPECT_EQ(RECORDHUBSetTextInfo(h, c.item, 0, longText.c_str()), 1);
    EXPECT_EQ(RECORDHUBGetTextInfo(h, c.item, 0, buffer), static_cast<int32_t>(c.field - 1));
    EXPECT_EQ(std::string(buffer), longText.substr(0, c.field - 1));
  }
  char buffer[16] = "x";
  // 5 is no text item: the set is refused, and the get empties the buffer as it does for a dead
  // handle.
  EXPECT_EQ(RECORDHUBSetTextInfo(h, 5, 0, "a"), 0);
  EXPECT_EQ(RECORDHUBGetTextInfo(h, 5, 0, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(RECORDHUBGetTextInfo(h, RHTEXT_HOSPITAL, 0, nullptr), 0);
}

// A path that names no file is no error: the instance is made, keeps the path as its base file and
// takes the default of each key.
TEST_F(Hub, MissingBaseSettingsGiveTheirDefaults) {
  std::string missing = Here("rh_missing.inf");
  // A file left by an earlier run would supply values of its own, so it is removed first.
  plat::RemoveFile(missing.c_str());
  h = RECORDHUBCreateInfo(missing.c_str());
  ASSERT_NE(h, nullptr);
  // The notch, band pass and label fields checked below are read from the record itself.
  Info* info = Lookup(h);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_PRELOAD_SECONDS, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_MAX_MARKS, 0), 100);
  EXPECT_FLOAT_EQ(info->notchQ, 2.0f);
  EXPECT_EQ(info->useBpf, 8);
  for (int t = 0; t < kTypes; ++t) {
    // Type 16 is the one type with a label by default.
    EXPECT_STREQ(info->typeDefaults[t].label, t == 16 ? "Analysis" : "") << t;
    EXPECT_EQ(info->typeDefaults[t].bpfWidth, 100);
  }
  for (const BpfPreset& b : info->bpf) {
    EXPECT_EQ(b.bpFreq, 1000);
    EXPECT_EQ(b.bpfWidth, 200);
  }
  char path[260];
  RECORDHUBGetTextInfo(h, RHTEXT_BASE_FILE, 0, path);
  EXPECT_EQ(path, missing);
}

// The values are picked to differ from the defaults, so a key that was not read shows up. Filter
// limits are scaled by ten on reading, NotchQ=150 becomes 1.5, and the BPF numbers are stored as
// they stand.
TEST_F(Hub, BaseSettingsRoundTrip) {
  std::string basePath = Here("rh_base.inf");
  const char* path = basePath.c_str();
  WriteFile(path,
            "[RECORDHUB]\r\nAutoFilterSet=2\r\nDigitalFilterSw=1\r\nNotchQ=150\r\nTCInitType=2\r\nMaxMarkN=40\r\n"
            "PreLoadTime=5\r\nPolChgSw=1\r\nColorChgSw=1\r\nUnitChgSw=1\r\nDelayEnableSw=1\r\n"
            "Hospital=North Clinic\r\nDepart=Sleep Lab\r\nUseBPF=3\r\n"
            "[Signal4]\r\nLabel=EEG\r\nLFF=30\r\nHFF=3500\r\nNotch=1\r\nBPFreq=12\r\nBPFWidth=4\r\n"
            "[Signal13]\r\nLabel=Pluse\r\n[Signal16]\r\nLabel=Other\r\n"
            "[BPF2]\r\nName=Spindle\r\nBPFreq=1300\r\nBPFWidth=300\r\n");
  h = RECORDHUBCreateInfo(path);
  Info* info = Lookup(h);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TYPE_LOWCUT, 4), 300);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TYPE_HIGHCUT, 4), 35000);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_AUTO_FILTER_SET, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_DIGITAL_FILTER, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TC_INIT_TYPE, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_PRELOAD_SECONDS, 0), 5);
  EXPECT_FLOAT_EQ(info->notchQ, 1.5f);
  EXPECT_EQ(info->delayEnable, 1);
  // The file says "Pluse"; the reader turns that spelling into "Pulse", and the save below writes
  // the new form.
  EXPECT_STREQ(info->typeDefaults[13].label, "Pulse");
  // The label "Other" from the file is overruled, since type 16 keeps its fixed name.
  EXPECT_STREQ(info->typeDefaults[16].label, "Analysis");
  EXPECT_STREQ(info->bpf[2].name, "Spindle");
  char text[128];
  RECORDHUBGetTextInfo(h, RHTEXT_HOSPITAL, 0, text);
  EXPECT_STREQ(text, "North Clinic");

  std::string outPath = Here("rh_base_out.inf");
  const char* out = outPath.c_str();
  // With the old output gone, each key found in it must have been written by this save.
  plat::RemoveFile(out);
  RECORDHUBSetInfo(h, RHINFO_MAX_MARKS, 0, 77);
  ASSERT_EQ(RECORDHUBSaveBaseInfo(h, out), 1);
  EXPECT_EQ(Ini("Signal4", "LFF", out), "30");
  EXPECT_EQ(Ini("Signal4", "HFF", out), "3500");
  EXPECT_EQ(Ini("Signal13", "Label", out), "Pulse");
  EXPECT_EQ(Ini("RECORDHUB", "MaxMarkN", out), "77");
  EXPECT_EQ(Ini("RECORDHUB", "NotchQ", out), "<none>");        // read, never written
  EXPECT_EQ(Ini("RECORDHUB", "DelayEnableSw", out), "<none>");
  EXPECT_EQ(Ini("BPF2", "BPFreq", out), "1300");
  // The source file had no BPF15 section; the save writes the presets that hold defaults too.
  EXPECT_EQ(Ini("BPF15", "BPFWidth", out), "200");

  // What was written reads back into the same record.
  HRECORDHUB again = RECORDHUBCreateInfo(out);
  // This second instance is not in h, so the test deletes it itself once the records are compared.
  Info* back = Lookup(again);
  for (int t = 0; t < kTypes; ++t) {
    EXPECT_EQ(back->typeDefaults[t].lowCut, info->typeDefaults[t].lowCut);
    EXPECT_EQ(back->typeDefaults[t].highCut, info->typeDefaults[t].highCut);
    EXPECT_STREQ(back->typeDefaults[t].label, info->typeDefaults[t].label);
  }
  EXPECT_EQ(back->maxMarks, 77);
  EXPECT_EQ(back->useBpf, 3);
  EXPECT_EQ(std::strcmp(back->hospital, "North Clinic"), 0);
  RECORDHUBDeleteInfo(again);

  // The reader keys are in the writer's order.
  plat::File f;
  ASSERT_TRUE(f.Open(out, plat::OpenMode::Read));
  std::string all(static_cast<size_t>(f.Size()), '\0');
  f.Read(all.data(), all.size());
  const char* order[] = {"AutoFilterSet=", "DigitalFilterSw=", "PolChgSw=", "ColorChgSw=", "UnitChgSw=",
                         "MaxMarkN=",      "TCInitType=",      "PreLoadTime=", "Hospital=", "Depart=", "UseBPF="};
  // Each search starts where the previous key was found, so a key written earlier than its place
  // in the list is not found and fails.
  size_t at = 0;
  for (const char* key : order) {
    size_t next = all.find(key, at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
}

// The base settings are saved whole or not at all: failed at any file step (each of the Win32
// profile writes into the copy among them), the save answers 0 and the old file is byte for byte
// what it was; unfailed, every key holds its new value.
TEST_F(Hub, BaseSettingsSaveIsAllOrNothing) {
  std::string basePath = Here("rh_base_whole.inf");
  const char* path = basePath.c_str();
  // The comment line and the [Other] section don't belong to the settings. They are here because a
  // save must carry over the rest of the file.
  WriteFile(path, "; kept\r\n[RECORDHUB]\r\nMaxMarkN=40\r\nHospital=Old Clinic\r\n[Signal4]\r\nLFF=30\r\n[Other]\r\nKey=1\r\n");
  // The whole file is kept as bytes, since comparing single keys would miss a partly written or
  // reordered file.
  const std::string before = FileBytes(basePath);
  h = RECORDHUBCreateInfo(path);
  // These changes live only in memory until the save, so the failed attempts below all try to
  // write the same new values.
  RECORDHUBSetInfo(h, RHINFO_MAX_MARKS, 0, 77);
  RECORDHUBSetTextInfo(h, RHTEXT_HOSPITAL, 0, "New Clinic");
  RECORDHUBSetInfo(h, RHINFO_TYPE_LOWCUT, 23, 50);

  int steps = 0;
  // The first lambda is one complete save, the second checks the answer and the file after a save
  // whose step n was made to fail. The save can be repeated on one instance because a failed
  // attempt leaves the values in memory as they were.
  bool saved = plat::WithEachFileStepFailed(
      [&] { return RECORDHUBSaveBaseInfo(h, nullptr) == 1; },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(FileBytes(basePath), before) << "step " << n;
      },
      &steps);
  EXPECT_TRUE(saved);
  // Without a lower bound the test would also pass if no step had ever been failed.
  EXPECT_GE(steps, 4);
  EXPECT_EQ(Ini("RECORDHUB", "MaxMarkN", path), "77");
  EXPECT_EQ(Ini("RECORDHUB", "Hospital", path), "New Clinic");
  // The item holds 50 tenths, so the file gets "5".
  EXPECT_EQ(Ini("Signal23", "LFF", path), "5");
  EXPECT_EQ(Ini("BPF15", "BPFWidth", path), "200");
  // The foreign section has come through the save.
  EXPECT_EQ(Ini("Other", "Key", path), "1");
}

// Without any stored path there is nowhere to write, and the save answers 1 all the same. Once the
// base file text is set, a load with a null path reads from there.
TEST_F(Hub, SaveWithoutPathDoesNothingAndLoadUsesStoredPath) {
  h = RECORDHUBCreateInfo(nullptr);
  EXPECT_EQ(RECORDHUBSaveBaseInfo(h, nullptr), 1);
  std::string storedPath = Here("rh_stored.inf");
  const char* path = storedPath.c_str();
  WriteFile(path, "[RECORDHUB]\r\nMaxMarkN=12\r\n");
  RECORDHUBSetTextInfo(h, RHTEXT_BASE_FILE, 0, path);
  EXPECT_EQ(RECORDHUBLoadBaseInfo(h, nullptr), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_MAX_MARKS, 0), 12);
}

// A notification needs both a window and a message number other than 0. The first three posts each
// lack a part and must be dropped without a trace.
TEST_F(Hub, NotificationsArePostedOnlyToACompleteTarget) {
  h = RECORDHUBCreateInfo(nullptr);
  Info* info = Lookup(h);
  // The handle is an invented number; the fake only records the posts, so no window has to exist.
  HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
  PostNotification(*info, RHN_EVENT_ADDED);  // no target yet
  RECORDHUBSetMsgWnd(h, window, 0);
  PostNotification(*info, RHN_EVENT_ADDED);  // message number 0
  RECORDHUBSetMsgWnd(h, nullptr, 0x8001);
  PostNotification(*info, RHN_EVENT_ADDED);  // no window
  EXPECT_TRUE(fake::g_posted.empty());
  RECORDHUBSetMsgWnd(h, window, 0x8001);
  PostNotification(*info, RHN_EVENT_DELETED);
  ASSERT_EQ(fake::g_posted.size(), 1u);
  EXPECT_EQ(fake::g_posted[0].window, window);
  EXPECT_EQ(fake::g_posted[0].message, 0x8001u);
  // The code sits in the high 16 bits of wParam, with the low half and lParam at 0, so a receiver
  // shifts right by 16 to get it.
  EXPECT_EQ(fake::g_posted[0].wParam, static_cast<uintptr_t>(RHN_EVENT_DELETED) << 16);
  EXPECT_EQ(fake::g_posted[0].lParam, 0);
}

// ---- binding ----------------------------------------------------------------------------------

TEST_F(Hub, BindingResolvesAllEntriesOnce) {
  // Asking for the version is what binds the library here; there is no bind call before the check
  // that follows.
  EXPECT_EQ(RECORDHUBGetVersion(), 100);
  EXPECT_TRUE(EdfBound());
  EXPECT_EQ(CallEdfGetVersion(), 110);
  EXPECT_EQ(BindEDFLibrary(0), -1);  // a second bind keeps the binding
  EXPECT_TRUE(EdfBound());
  EXPECT_EQ(fake::g_libraryLoads, 1);
  // The first unbind answers 1 and the second 0, as nothing is bound any more. Calls through the
  // binding then answer 0.
  EXPECT_EQ(UnbindEDFLibrary(), 1);
  EXPECT_EQ(UnbindEDFLibrary(), 0);
  EXPECT_EQ(CallEdfGetVersion(), 0);
}

// Each entry is left out in turn, and the bind answers its place counted from 1, so the first
// missing name gives 1 and 0 remains free to mean success.
TEST_F(Hub, BindingRefusesAnIncompleteLibrary) {
  for (int i = 0; i < kEdfEntries; ++i) {
    fake::g_missingEntry = kEdfEntryNames[i];
    // Taken before the bind, so the check below shows exactly one free for each refused library.
    int frees = fake::g_libraryFrees;
    EXPECT_EQ(BindEDFLibrary(0), i + 1) << kEdfEntryNames[i];
    EXPECT_FALSE(EdfBound());
    EXPECT_EQ(fake::g_libraryFrees, frees + 1);
    // Pointers resolved before the failure are never called.
    EXPECT_EQ(CallEdfGetVersion(), 0);
    // An unbound call answers the null or zero of its own result type, so callers see an ordinary
    // failure.
    EXPECT_EQ(CallEdfOpenFile("a.edf", 1, 30), nullptr);
    EXPECT_EQ(CallEdfGetWaveInfo(nullptr, 0, 2, 0), 0);
  }
  // The fake's missing name outlasts the loop and must be cleared, or the last bind would fail
  // too.
  fake::g_missingEntry.clear();
  EXPECT_EQ(BindEDFLibrary(0), 0);  // a later version call tries again
}

// With argument 1 the bind answers -3 and leaves the library unbound even though it is there. A
// library that can't be found gives -2, and the version is still 100, since it does not depend on
// the binding.
TEST_F(Hub, BindingLoadTestAndMissingLibrary) {
  EXPECT_EQ(BindEDFLibrary(1), -3);
  EXPECT_FALSE(EdfBound());
  fake::g_libraryPresent = false;
  EXPECT_EQ(BindEDFLibrary(0), -2);
  EXPECT_EQ(RECORDHUBGetVersion(), 100);
  EXPECT_FALSE(EdfBound());
}

// The answers are 1 for a recording, 0 for a file with another extension and -1 when there is no
// such file. Upper and lower case both count, but the mixed "Edf" does not. The '*' is not
// expanded, so that row gives -1 although rh_night files were made by earlier rows.
TEST_F(Hub, RecordingTypeFollowsTheExactExtension) {
  struct {
    const char* name;
    bool create;
    int32_t expect;
  } const cases[] = {
      {"rh_night.EDF", true, 1}, {"rh_night.edf", true, 1}, {"rh_night.rec", true, 1},
      {"rh_night.REC", true, 1}, {"rh_night.Edf", true, 0}, {"rh_night.dat", true, 0},
      {"rh_nightedf", true, 0},  {"rh_absent.EDF", false, -1}, {"rh_*.EDF", false, -1},
      {"rh_night.EDF.bak", true, 0},
  };
  for (const auto& c : cases) {
    plat::RemoveFile(c.name);
    // One byte of content is enough, as the answer rests on the name and on the file being there.
    if (c.create) WriteFile(c.name, "x");
    EXPECT_EQ(CheckEDFFileType(c.name), c.expect) << c.name;
  }
  EXPECT_EQ(CheckEDFFileType("."), -1);  // a directory is no recording
  EXPECT_EQ(CheckEDFFileType(nullptr), -1);
}

// The extension starts at the last '.' after the last separator; without one the new extension is
// appended. In the fourth row 0x95 and 0x5C form one double-byte character, so no separator
// follows the '.', and everything from "x" on is replaced.
TEST_F(Hub, SiblingFilesReplaceOnlyTheNamesExtension) {
  struct {
    const char* recording;
    const char* expect;
  } const cases[] = {
      {"C:\\data\\night.DAT", "C:\\data\\night.REF"},
      {"C:\\data.v2\\night", "C:\\data.v2\\night.REF"},  // a '.' in a folder is no extension
      {"night.edf.DAT", "night.edf.REF"},
      {"C:\\dir.x\x95\\name", "C:\\dir.REF"},  // the trail byte 0x5C of a character is no separator
  };
  for (const auto& c : cases) {
    char out[260];
    EXPECT_TRUE(SiblingPath(c.recording, "REF", out, sizeof out)) << c.recording;
    EXPECT_STREQ(out, c.expect);
  }
  // 256 letters and ".REF" make 260 bytes, which leaves no room for the terminator in a buffer of
  // 260. With 255 letters the path takes 259 bytes and just fits.
  std::string longName(256, 'a');
  char out[260] = "x";
  EXPECT_FALSE(SiblingPath((longName + ".DAT").c_str(), "REF", out, sizeof out));  // 260 bytes: refused
  // A refused path leaves an empty string rather than a cut one, which could name some other file.
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(SiblingPath((longName.substr(0, 255) + ".DAT").c_str(), "REF", out, sizeof out));
}

}  // namespace
