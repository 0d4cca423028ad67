// Opening and closing recordings of both kinds over the fake libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "baseinfo.h"
#include "binding.h"
#include "fakes.h"
#include "platform/failingsteps.h"
#include "hub.h"
#include "patient.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/seams.h"
#include "recordhub.h"
#include "testpath.h"

using namespace recordhub;

namespace {

const std::string kEdf = Here("rh_night.EDF"), kInf = Here("rh_night.INF"), kRec = Here("rh_night.rec"),
                  kDat = Here("rh_rec.dat"), kRef = Here("rh_rec.REF");

// Global because FakeKeys is a plain function with no state of its own. Open::SetUp clears it, so
// a test that leaves Shift held does not affect the next one.
bool g_shift = false;
// Stands in for the keyboard: 0x10 is the Windows virtual-key code for Shift, and the high bit
// 0x8000 marks a key as down. Other keys read as up.
int16_t FakeKeys(int key) { return (key == 0x10 && g_shift) ? static_cast<int16_t>(0x8000) : 0; }

// One byte is enough, since the recording's content comes from the fake libraries and the hub just
// needs a file that exists. A failed ASSERT here returns from this helper, not from the test that
// called it.
void Touch(const char* path) {
  plat::File f;
  ASSERT_TRUE(f.Open(path, plat::OpenMode::Create));
  ASSERT_TRUE(f.Write("x", 1));
}

// Items are keyed by the native library's item numbers. Neighbouring items get different values,
// such as 530 for item 11 and 300 for item 12, so a field filled from the wrong item shows up in
// the checks.
fake::NativeChannel Chan(int type, int rate = 200, const char* label = "C3-A2") {
  fake::NativeChannel c;
  c.items = {{1, 2}, {3, type}, {4, rate}, {6, 100}, {7, 2048}, {8, 3}, {9, 4}, {11, 530}, {12, 300},
             {13, 120}, {14, 50}, {25, 7}, {26, 0}, {27, 2}, {28, 15}, {23, 111}, {29, 222}};
  c.label = label;
  c.unit = "uV";
  return c;
}

// Builds a section with one channel per listed type. Item 4 is the frame count and item 3 the
// seconds each frame covers, so 10 frames give 10 seconds; items 10 to 15 hold the start,
// 2026-03-04 22:15:05.
fake::NativeSection Section(std::initializer_list<int> types, int frames) {
  fake::NativeSection s;
  s.wave = {{3, 1}, {4, frames}, {21, 200}, {22, 50}, {10, 2026}, {11, 3}, {12, 4}, {13, 22}, {14, 15}, {15, 5}};
  s.title = "Night";
  for (int t : types) s.channels.push_back(Chan(t));
  return s;
}

class Open : public ::testing::Test {
 protected:
  // The fakes go in before the instance is created, and the key source before any recording is
  // read, because channel selection depends on the state of Shift at that time.
  void SetUp() override {
    fake::Install();
    g_shift = false;
    plat::SetKeyStateSource(FakeKeys);
    Touch(kDat.c_str());
    h = RECORDHUBCreateInfo(nullptr);
  }
  // Undoes SetUp in reverse: the recording is closed and the instance deleted while the fakes are
  // still installed. A test that has already closed its recording just gets 0 from the extra
  // close.
  void TearDown() override {
    RECORDHUBClosePSGFile(h);
    RECORDHUBDeleteInfo(h);
    plat::SetKeyStateSource(nullptr);
    fake::Uninstall();
  }
  HRECORDHUB h = nullptr;
  // Gives tests the record behind the handle, for fields that the exported calls don't reach and
  // for settings that must be in place before an open.
  Info* I() { return Lookup(h); }
};

// Without Shift, channels of type 0 are left out and later ones move up: source 3 is skipped, so
// source 4 lands in record 3 and record 4 stays unused with source -1. The channel count still
// reports the file's 5.
TEST_F(Open, NativeChannelTypesWithAndWithoutShift) {
  fake::g_native.sections = {Section({1, 4, 5, 0, 6}, 10)};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0), 5);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_CHANNEL, 0), 1);
  struct {
    int32_t source, type;
  } const expect[] = {{0, 1}, {1, 4}, {2, 5}, {4, 6}, {-1, 0}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(I()->channels[k].source, expect[k].source) << k;
    EXPECT_EQ(I()->channels[k].signalType, expect[k].type) << k;
  }
  // The type 1 channel becomes the event record with fixed values: the label is EVENT instead of
  // the file's C3-A2, and the sensitivity is 100 instead of the 50 in item 14.
  EXPECT_STREQ(I()->channels[0].label, "EVENT");
  EXPECT_EQ(I()->channels[0].sensitivity, 100);
  EXPECT_EQ(I()->eventChannelIndex, 0);
  EXPECT_EQ(I()->signalChannelCount, 4);

  // Shift is looked at on each read, so reading the section again is enough to change the
  // selection. Now source 0 appears twice, first as the event record and then in its own place,
  // and the type 0 channel is kept as record 4.
  g_shift = true;
  ASSERT_EQ(RECORDHUBReadRecordInformation(h, 0), 1);
  struct {
    int32_t source, type;
  } const shifted[] = {{0, 1}, {0, 1}, {1, 4}, {2, 5}, {3, 0}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(I()->channels[k].source, shifted[k].source) << k;
    EXPECT_EQ(I()->channels[k].signalType, shifted[k].type) << k;
  }
}

// Checks the mapping from item numbers to Channel fields one by one. The expected numbers are
// those set in Chan and Section, so a change there has to be matched here.
TEST_F(Open, NativeChannelItemsComeFromTheirOwnItems) {
  fake::g_native.sections = {Section({4}, 10)};
  // The three lists run in parallel: entry 1 is made of 2, 12 and "Down". Their length becomes
  // labelCount.
  fake::g_native.sections[0].channels[0].labelsA = {1, 2};
  fake::g_native.sections[0].channels[0].labelsB = {11, 12};
  fake::g_native.sections[0].channels[0].labelTexts = {"Up", "Down"};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  const Channel& ch = I()->channels[0];
  EXPECT_EQ(ch.source, 0);
  EXPECT_EQ(ch.rate, 200);
  EXPECT_EQ(ch.calEU, 100);
  EXPECT_EQ(ch.calVU, 2048);
  EXPECT_EQ(ch.euOffset, 3);
  EXPECT_EQ(ch.vuOffset, 4);
  EXPECT_EQ(ch.recLFF, 530);  // item 11: low cut in 0.001 Hz
  EXPECT_EQ(ch.recTC, 300);   // item 12: time constant in ms
  EXPECT_EQ(ch.recHFF, 120);
  EXPECT_EQ(ch.sensitivity, 50);
  EXPECT_EQ(ch.colour, 7);
  EXPECT_EQ(ch.recNotch, 1);  // 2 -> 1
  EXPECT_EQ(ch.delay, 15);
  EXPECT_EQ(ch.show, 1);
  EXPECT_EQ(ch.polarity, 1);
  EXPECT_STREQ(ch.label, "C3-A2");
  EXPECT_STREQ(ch.unit, "uV");
  EXPECT_EQ(ch.labelTableFlag, 1);
  EXPECT_EQ(ch.labelCount, 2);
  EXPECT_EQ(ch.labelB[1], 12);
  EXPECT_STREQ(ch.labelText[1], "Down");
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0), 10);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SAMPLE_RATE, 0), 200);
  // Index 3 of the start time is the hour, after year, month and day.
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_START_TIME, 3), 22);
  EXPECT_STREQ(I()->recordTitle, "Night");
}

// Cut-offs come from one of three places. With autoFilterSet 1 a section that has user channels
// supplies its own, 111 and 222, and one without falls back to the defaults of the signal type.
// With 2 the defaults win even over user channels, and with 0 the values already in the record
// stay.
TEST_F(Open, DisplayCutOffsFollowAutoFilterSet) {
  struct {
    uint16_t autoFilter;
    bool userChannels;
    int32_t low, high;
  } const cases[] = {{1, false, 300, 35000}, {1, true, 111, 222}, {2, true, 300, 35000}, {0, false, 9, 9}};
  for (const auto& c : cases) {
    fake::g_native.sections = {Section({4}, 10)};
    fake::g_native.sections[0].userChannels = c.userChannels;
    I()->autoFilterSet = c.autoFilter;
    // The defaults are indexed by signal type, here 4 to match the section's channel, and must be
    // set before the open that applies them.
    I()->typeDefaults[4].lowCut = 300;
    I()->typeDefaults[4].highCut = 35000;
    // 9 is a marker that neither the file nor the defaults contain, so finding it after the open
    // proves that the fields were left alone.
    I()->channels[0].dispLowCut = I()->channels[0].dispHighCut = 9;
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
    EXPECT_EQ(I()->channels[0].dispLowCut, c.low) << c.autoFilter << c.userChannels;
    EXPECT_EQ(I()->channels[0].dispHighCut, c.high);
    RECORDHUBClosePSGFile(h);
    I()->channels[0].dispLowCut = I()->channels[0].dispHighCut = 9;
  }
}

// The section with the larger frame count is chosen. On a tie, including 0 against 0, the first
// one stays. A section without channel information is passed over even when it is longer, as with
// 500 against 300, yet it still counts in the section total of 2.
TEST_F(Open, SectionWithMostFramesWins) {
  struct {
    int framesA, framesB;
    bool completeA;
    int32_t section;
  } const cases[] = {{100, 300, true, 1}, {300, 300, true, 0}, {0, 0, true, 0}, {500, 300, false, 1}};
  for (const auto& c : cases) {
    fake::g_native.sections = {Section({4}, c.framesA), Section({4, 5}, c.framesB)};
    fake::g_native.sections[0].channelInfo = c.completeA;
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SECTION, 0), c.section) << c.framesA << "/" << c.framesB;
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SECTION_COUNT, 0), 2);
    RECORDHUBClosePSGFile(h);
  }
}

// The hub's open mode is its own number, 2 for read-only, and differs from the modes passed to the
// library: 3 is tried first, then 1. After the close the mode is 0, and a second close answers 0
// because nothing is open.
TEST_F(Open, ReadOnlyFileOpensInModeTwo) {
  fake::g_native.sections = {Section({4}, 10)};
  fake::g_native.writable = false;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READ_ONLY, 0), 1);
  // Both updates are refused on a read-only recording, although the section and its channels were
  // read normally.
  EXPECT_EQ(RECORDHUBUpdatePatientInfo(h, 0), 0);
  EXPECT_EQ(RECORDHUBUpdateRecordInformation(h, 0), 0);
  EXPECT_EQ((std::vector<int32_t>{3, 1}), fake::g_native.openModes);
  EXPECT_EQ(RECORDHUBClosePSGFile(h), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 0);
  EXPECT_EQ(RECORDHUBClosePSGFile(h), 0);
}

TEST_F(Open, FailedOpenReleasesTheFileAndKeepsWhatItRead) {
  // Header refused, and header accepted without a complete section: both answer 0 and give
  // the file back at once, while the version and sub-version read stay readable.
  for (int accepted : {0, 1}) {
    fake::g_native.accepted = accepted;
    fake::g_native.subVersion = 1;
    fake::g_native.sections = {Section({4}, 10)};
    fake::g_native.sections[0].frameInfo = false;
    EXPECT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 0);
    EXPECT_EQ(fake::g_native.openHandles, 0);
    // The fake holds sub-version 1 in both passes. With the header refused the hub still reports
    // 0; with it accepted the value 1 outlasts the failed open.
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_FILE_SUBVERSION, 0), accepted ? 1 : 0);
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 0);
    EXPECT_EQ(RECORDHUBGetFileHandle(h), nullptr);
    EXPECT_EQ(RECORDHUBClosePSGFile(h), 0) << "nothing is left open to close";
  }
}

// Uses a second instance so that the fixture's own handle stays valid for TearDown. Deleting
// returns null, which lets a caller overwrite its handle with the result.
TEST_F(Open, DeletingAnInstanceClosesItsRecording) {
  fake::g_native.sections = {Section({4}, 10)};
  HRECORDHUB other = RECORDHUBCreateInfo(nullptr);
  ASSERT_EQ(RECORDHUBOpenPSGFile(other, kDat.c_str()), 1);
  ASSERT_EQ(fake::g_native.openHandles, 1);
  EXPECT_EQ(RECORDHUBDeleteInfo(other), nullptr);
  EXPECT_EQ(fake::g_native.openHandles, 0);
}

// Two opens with one handle left at the end show that the first handle was given back rather than
// lost.
TEST_F(Open, OpeningOverAnOpenRecordingClosesItFirst) {
  fake::g_native.sections = {Section({4}, 10)};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(fake::g_native.opens, 2);
  EXPECT_EQ(fake::g_native.openHandles, 1);
}

TEST_F(Open, MissingFileOrUnknownKindFails) {
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, "rh_absent.dat"), 0);
  // An empty list means the library was not asked at all: a missing file is turned down before any
  // open mode is tried.
  EXPECT_TRUE(fake::g_native.openModes.empty());
  Touch(kEdf.c_str());
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 0);  // EXCHANGER not bound
  EXPECT_EQ(fake::g_edf.openCount, 0);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 0);
}

// The event file is looked for under the recording's name with the extension REF. The state
// reported is the fake's fileState, 2, not the load result, 3.
TEST_F(Open, EventFileBesideTheRecordingIsLoaded) {
  fake::g_native.sections = {Section({4}, 10)};
  fake::g_events.exists = true;
  fake::g_events.loadResult = 3;
  fake::g_events.fileState = 2;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(fake::g_events.loadedPath, kRef);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), 2);
  RECORDHUBClosePSGFile(h);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), 0);

  // fileState is still 2 in the fake, so the 0 below shows that the state is not taken over when
  // there is no event file.
  fake::g_events.exists = false;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), 0);
}

TEST_F(Open, EventTypesAndPatientTexts) {
  fake::g_native.sections = {Section({4}, 10)};
  fake::g_native.sections[0].eventTypes = {{101, "Apnoea"}, {102, "Arousal"}};
  // Height is stored in tenths and weight in thousandths, so 1705 reads as 170.5 and 62500 as
  // 62.5.
  fake::g_native.texts = {{11, "P-1"}, {13, "Yamada"}, {24, "1705"}, {25, "62500"}, {301, "first"}};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_TYPE_COUNT, 0), 2);
  EXPECT_STREQ(I()->eventTypes[1].label, "Arousal");
  struct {
    int item;
    const char* text;
  } const cases[] = {{RHPAT_ID, "P-1"},        {RHPAT_NAME1, "Yamada"}, {RHPAT_NAME2, ""},
                     {RHPAT_HEIGHT, "170.5"},  {RHPAT_WEIGHT, "62.5"},  {RHPAT_COMMENT1, "first"},
                     {RHPAT_SEX, ""}};
  for (const auto& c : cases) {
    char text[256];
    // The answer is the length of the text without its terminator, so an item with no text gives 0
    // and an empty string.
    EXPECT_EQ(RECORDHUBGetPatientText(h, c.item, text), static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(text, c.text) << c.item;
  }
  // The buffer starts as "x" to prove that an unknown item number clears it instead of leaving old
  // text behind.
  char text[256] = "x";
  EXPECT_EQ(RECORDHUBGetPatientText(h, 12, text), 0);
  EXPECT_STREQ(text, "");
  // A text of 256 characters is refused outright, not cut short, and the earlier ID stays in
  // place.
  std::string tooLong(256, 'a');
  EXPECT_EQ(RECORDHUBSetPatientText(h, RHPAT_ID, tooLong.c_str()), 0);
  RECORDHUBGetPatientText(h, RHPAT_ID, text);
  EXPECT_STREQ(text, "P-1");
}

// Height and weight go through a number on the way out, so a missing one reads as "0.0", while
// other missing texts, such as the second name above, read as empty.
TEST_F(Open, MissingHeightAndWeightReadAsZero) {
  fake::g_native.sections = {Section({4}, 10)};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  char text[256];
  RECORDHUBGetPatientText(h, RHPAT_HEIGHT, text);
  EXPECT_STREQ(text, "0.0");
  RECORDHUBGetPatientText(h, RHPAT_WEIGHT, text);
  EXPECT_STREQ(text, "0.0");
}

TEST_F(Open, PatientUpdateThatDoesNotFitReportsFailure) {
  fake::g_native.sections = {Section({4}, 10)};
  fake::g_native.texts = {{11, "P-1"}, {13, "Yamada"}};
  // Limits the room for item 13, the first name, to 8. "Suzuki" fits and is written; the 18
  // characters of the later name do not, so that update answers 0 and the file keeps "Suzuki".
  fake::g_native.textRoom = {{13, 8}};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  RECORDHUBSetPatientText(h, RHPAT_NAME1, "Suzuki");
  EXPECT_EQ(RECORDHUBUpdatePatientInfo(h, 0), 1);
  EXPECT_EQ(fake::g_native.updatedTexts[13], "Suzuki");
  RECORDHUBSetPatientText(h, RHPAT_NAME1, "Nakamura-Takahashi");
  EXPECT_EQ(RECORDHUBUpdatePatientInfo(h, 0), 0);
  EXPECT_EQ(fake::g_native.texts[13], "Suzuki");
}

TEST_F(Open, RecordInformationIsWrittenBackPerSourceChannel) {
  fake::g_native.sections = {Section({1, 4}, 10)};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  // Changes to a record reach the file through its source channel: record 1 has source 1, so calEU
  // lands in item 6 of the file's channel 1, the item it was read from.
  I()->channels[1].calEU = 75;
  CopyField(I()->channels[1].label, 32, "Fp1");
  EXPECT_EQ(RECORDHUBUpdateRecordInformation(h, 0), 1);
  EXPECT_EQ(fake::g_native.sections[0].channels[1].items[6], 75);
  EXPECT_EQ(fake::g_native.sections[0].channels[1].label, "Fp1");
  EXPECT_EQ(RECORDHUBUpdateRecordInformation(h, 1), 0);  // no such section
}

// Simulates a recording still being written. The rescan raises the frame count from 10 to 15, and
// the length is worked out again from it: 15 frames of 2 seconds give 30.
TEST_F(Open, GrowingFileRescan) {
  fake::g_native.sections = {Section({4}, 10)};
  fake::g_native.sections[0].wave[3] = 2;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(RECORDHUBUpdateTotalFrame(h, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_FRAME_COUNT, 0), 15);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0), 30);
  EXPECT_EQ(RECORDHUBUpdateTotalFrame(h, 1), 0);
}

// Closing returns the channel records to their starting values, which are not zero throughout:
// polarity goes back to 1, hence the -1 set beforehand. The reader kind and the path are kept, but
// reading a section needs an open recording and answers 0.
TEST_F(Open, CloseResetsTheChannelRecords) {
  fake::g_native.sections = {Section({4, 5}, 10)};
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  ASSERT_NE(RECORDHUBGetFileHandle(h), nullptr);
  I()->channels[0].polarity = -1;
  EXPECT_EQ(RECORDHUBClosePSGFile(h), 1);
  EXPECT_EQ(RECORDHUBGetFileHandle(h), nullptr);
  for (int k = 0; k < 2; ++k) {
    const Channel& ch = I()->channels[k];
    EXPECT_EQ(ch.signalType, 0);
    EXPECT_EQ(ch.rate, 0);
    EXPECT_EQ(ch.calEU, 0);
    EXPECT_EQ(ch.polarity, 1);
    EXPECT_EQ(ch.show, 0);
  }
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READER_KIND, 0), 1);  // survives the close
  char path[260];
  RECORDHUBGetTextInfo(h, RHTEXT_RECORDING_PATH, 0, path);
  EXPECT_STREQ(path, kDat.c_str());
  EXPECT_EQ(RECORDHUBReadRecordInformation(h, 0), 0);
}

// channelSlots limits how many records are filled. Of 200 channels the first 128 are taken, and as
// none has type 0 the record and source numbers stay equal up to 127.
TEST_F(Open, ManyFileChannelsFillAtMost128Records) {
  fake::g_native.sections = {Section({}, 10)};
  for (int i = 0; i < 200; ++i) fake::g_native.sections[0].channels.push_back(Chan(4));
  I()->channelSlots = 128;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0), 128);
  EXPECT_EQ(I()->channels[127].source, 127);
}

// ---- EDF and REC recordings ------------------------------------------------------------------

class Edf : public Open {
 protected:
  // The base SetUp runs first because binding needs the fakes in place. A leftover INF file is
  // removed, since its texts and channel settings would override what the fake reports.
  void SetUp() override {
    Open::SetUp();
    ASSERT_EQ(BindEDFLibrary(0), 0);
    Touch(kEdf.c_str());
    plat::RemoveFile(kInf.c_str());
    fake::g_edf.rate = 200;
    // Eight hours at 200 samples a second make 5,760,000 samples, which the hub has to turn back
    // into 28,800 seconds.
    fake::g_edf.totalSamples = 8 * 3600 * 200;
    // The second signal carries its own calibration, offset and sensitivity, while the first
    // leaves them at 0 so that the hub's substitute values can be checked. Types 4, 8 and 15
    // differ, so a mixed-up record is easy to spot.
    fake::g_edf.signals = {{4, 200, 0, 0, 0, 0, 0, "C3-A2", "uV"}, {8, 25, 10, 20, 1, 0, 5, "Flow", "mV"},
                           {15, 1, 0, 0, 0, 0, 0, "Pos", ""}};
  }
};

TEST_F(Edf, EightHourRecording) {
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0), 28800);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READ_ONLY, 0), 0);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READER_KIND, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0), 3);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SECTION_COUNT, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_START_TIME, 0), 2026);
  EXPECT_EQ(std::string(I()->sidePath), kInf);
  const Channel& c0 = I()->channels[0];
  // A calibration of 0 is replaced by 500 units and 256 steps. The second signal's 10 and 20 pass
  // through unchanged.
  EXPECT_EQ(c0.calEU, 500);  // 0 in the file
  EXPECT_EQ(c0.calVU, 256);
  EXPECT_EQ(c0.show, 1);
  const Channel& c1 = I()->channels[1];
  EXPECT_EQ(c1.calEU, 10);
  EXPECT_EQ(c1.calVU, 20);
  EXPECT_EQ(c1.euOffset, 1);
  EXPECT_EQ(c1.sensitivity, 5);
  EXPECT_STREQ(c1.label, "Flow");
  EXPECT_STREQ(c1.unit, "mV");
  EXPECT_EQ(fake::g_creatorAsks, 0);
}

// A label is shown whole unless its first word names a signal type.
TEST_F(Edf, LabelsAreWholeUnlessTheFirstWordIsATypeWord) {
  // The columns are the label as the file has it, the part the library hands over, and the one to
  // be shown. For "Chin EMG" the library gives "EMG", but "Chin" is no type word, so the whole
  // label is shown. A comma ends the first word just as a space does, and a label that is a lone
  // type word stays as it is.
  const struct {
    const char *whole, *text, *shown;
  } cases[] = {{"Chin EMG", "EMG", "Chin EMG"}, {"Nasal Pressure", "Pressure", "Nasal Pressure"}, {"Leg L", "L", "Leg L"},
               {"EEG Fpz-Cz", "Fpz-Cz", "Fpz-Cz"},  {"EMG,Chin", "Chin", "Chin"},                 {"Resp Thorax", "Thorax", "Thorax"},
               {"SpO2", "SpO2", "SpO2"},            {"EEG", "EEG", "EEG"}};
  for (const auto& c : cases) {
    fake::g_edf.signals[1].wholeLabel = c.whole;
    fake::g_edf.signals[1].label = c.text;
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
    char label[64] = {};
    RECORDHUBGetChText(h, RHCHTEXT_LABEL, 1, label);
    EXPECT_STREQ(label, c.shown) << c.whole;
    RECORDHUBClosePSGFile(h);
    // Removed on each pass so that a label saved for one case cannot override the next.
    plat::RemoveFile(kInf.c_str());
  }
}

// The EDF+ patient identification fills the subject's texts that the side file leaves empty.
TEST_F(Edf, PatientTextsFromTheEdfPlusPatientField) {
  // The four parts are code, sex, birth date and name. In the name, the part before the underscore
  // goes to NAME2 and the part after it to NAME1.
  fake::g_edf.patient = "PAT-0417 F 02-MAY-1951 Doe_Jane";
  auto text = [&](int32_t item) {
    char t[256] = {};
    RECORDHUBGetPatientText(h, item, t);
    return std::string(t);
  };
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(text(RHPAT_ID), "PAT-0417");
  EXPECT_EQ(text(RHPAT_NAME1), "Jane");
  EXPECT_EQ(text(RHPAT_NAME2), "Doe");
  EXPECT_EQ(text(RHPAT_SEX), "F");
  EXPECT_EQ(text(RHPAT_BIRTH), "1951.05.02");
  RECORDHUBClosePSGFile(h);
  // What the technician saved beside the recording stays.
  plat::IniWriteString("PATIENTINFO", "Name1", "Janet", kInf.c_str());
  // The two sources are merged text by text: the saved "Janet" wins for NAME1, while NAME2, which
  // the side file does not have, still comes from the recording.
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(text(RHPAT_NAME1), "Janet");
  EXPECT_EQ(text(RHPAT_NAME2), "Doe");
}

// Each part is judged separately, so a bad one comes out empty without spoiling the others. The
// exception is a field with too few parts: "Jane Doe" yields nothing, since its words can't be
// assigned.
TEST(EdfPatient, SubfieldsAsThePatientTextsHoldThem) {
  // X means unknown and gives an empty text, as do a sex other than M or F, an unknown month such
  // as FOO and a day with one digit. The first underscore splits the name and later ones turn into
  // spaces, so Haagse_Harry_van gives "Harry van" and "Haagse". Repeated spaces are skipped, and
  // words after the fourth part are ignored.
  const struct {
    const char* field;
    const char *id, *sex, *birth, *name1, *name2;
  } cases[] = {
      {"PAT-0417 F 02-MAY-1951 Doe_Jane", "PAT-0417", "F", "1951.05.02", "Jane", "Doe"},
      {"MCH-0234567 M 17-DEC-2001 Haagse_Harry_van", "MCH-0234567", "M", "2001.12.17", "Harry van", "Haagse"},
      {"X X X X", "", "", "", "", ""},
      {"P1 M X Keller", "P1", "M", "", "", "Keller"},
      {"P1 U 31-FOO-1990 X", "P1", "", "", "", ""},
      {"P1 F 1-MAY-1951 A_B", "P1", "F", "", "B", "A"},
      {"Jane Doe", "", "", "", "", ""},
      {"", "", "", "", "", ""},
      {"  P2   F   05-JAN-1960   Roe_Ann  extra", "P2", "F", "1960.01.05", "Ann", "Roe"},
  };
  for (const auto& c : cases) {
    const EdfPatient p = ParseEdfPatient(c.field);
    EXPECT_EQ(p.id, c.id) << c.field;
    EXPECT_EQ(p.sex, c.sex) << c.field;
    EXPECT_EQ(p.birth, c.birth) << c.field;
    EXPECT_EQ(p.name1, c.name1) << c.field;
    EXPECT_EQ(p.name2, c.name2) << c.field;
  }
}

// A file that cannot be written opens read-only and keeps no side file, changed or not.
TEST_F(Edf, ReadOnlyFileOpensReadOnlyAndKeepsNothing) {
  namespace fs = std::filesystem;
  fs::permissions(kEdf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READ_ONLY, 0), 1);
  // One change comes before the first page and one after it. In a writable recording the second
  // would create a side file at the close; here neither may.
  RECORDHUBSetChInfo(h, RHCH_SENSITIVITY, 0, 7000);
  ASSERT_EQ(RECORDHUBPageControl(h, RHPAGE_RELOAD), 1);
  RECORDHUBSetChInfo(h, RHCH_SENSITIVITY, 0, 9000);
  ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  EXPECT_FALSE(plat::FileExists(kInf.c_str()));
  // Write permission has to come back, both for the second half of this test and because later
  // tests create the same file again in SetUp.
  fs::permissions(kEdf, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 1);
  RECORDHUBClosePSGFile(h);
}

// The length is samples divided by the base rate, so a rate of 0 needs its own path and gives 0
// seconds.
TEST_F(Edf, BaseRateZeroIsNeverDividedBy) {
  fake::g_edf.rate = 0;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0), 0);
}

// The position signal is numbered from 1, so signal 3 is record 2. Signals 4 and 60000 lie beyond
// the three present and give no labels to any record, shown as -1. A count of 12 is cut to the 8
// entries that are kept.
TEST_F(Edf, PositionLabelsAreCheckedAgainstTheRecords) {
  struct {
    int32_t signal, labels;
    int record;
    int16_t count;
  } const cases[] = {{3, 5, 2, 5}, {3, 12, 2, 8}, {4, 5, -1, 0}, {60000, 5, -1, 0}};
  for (const auto& c : cases) {
    fake::g_edf.positionSignal = c.signal;
    fake::g_edf.positionLabels = c.labels;
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(I()->channels[k].labelCount, k == c.record ? c.count : 0) << c.signal;
    if (c.record >= 0) {
      EXPECT_EQ(I()->channels[c.record].labelA[1], 11);
      EXPECT_EQ(I()->channels[c.record].labelB[1], 21);
      EXPECT_STREQ(I()->channels[c.record].labelText[4], "Pos4");
    }
    RECORDHUBClosePSGFile(h);
  }
}

TEST_F(Edf, MoreSignalsThanRecordsAreClamped) {
  // 384 signals against 128 slots: the extra ones are dropped and the open still succeeds.
  fake::g_edf.signals.assign(384, fake::EdfSignal{});
  I()->channelSlots = 128;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0), 128);
  EXPECT_EQ(I()->channels[127].source, 127);
  I()->sidePath[0] = 0;  // 128 CHMONT sections are not this test's concern; keep the close quick
}

// A creator code of 0 in the file brings up the dialog once for each open. The answer applies to
// that open, so closing the box leaves the code at 0 even though 50 was chosen before and is
// offered again.
TEST_F(Edf, CreatorDialogOncePerOpenWhenUnknown) {
  fake::g_edf.creator = 0;
  fake::g_creatorAnswer = 50;
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(fake::g_creatorAsks, 1);
  EXPECT_EQ(I()->creatorCode, 50);
  RECORDHUBClosePSGFile(h);
  fake::g_creatorAnswer = 0;  // closed with the close box: the code stays 0
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  EXPECT_EQ(fake::g_creatorAsks, 2);
  EXPECT_EQ(fake::g_creatorOffered, 50) << "the last choice for this header layout comes first";
  EXPECT_EQ(I()->creatorCode, 0);
  RECORDHUBClosePSGFile(h);
}

// The question comes with the last answer given for a file of the same header layout, and
// with none for another recorder's layout.
TEST_F(Edf, CreatorDialogOffersTheLastChoiceForTheSameLayout) {
  fake::g_edf.creator = 0;
  const struct {
    // The signal label is part of the layout, so Flow and Airflow each keep their own last answer.
    // Flow is answered with 50 and later 41, so its last open offers 41, while the Airflow open in
    // between offers 20.
    const char* label;
    uint16_t answer, offered;
  } opens[] = {{"Flow", 50, 0}, {"Flow", 50, 50}, {"Airflow", 20, 0}, {"Flow", 41, 50}, {"Airflow", 0, 20}, {"Flow", 0, 41}};
  for (const auto& o : opens) {
    fake::g_edf.signals[1].label = o.label;
    fake::g_creatorAnswer = o.answer;
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
    EXPECT_EQ(fake::g_creatorOffered, o.offered) << o.label;
    EXPECT_EQ(I()->creatorCode, o.answer);
    RECORDHUBClosePSGFile(h);
  }
}

TEST_F(Edf, SideFileRoundTrip) {
  const char* side = kInf.c_str();
  plat::IniWriteString("PATIENTINFO", "ID", "E-7", side);
  // The key is matched with exactly this spelling, so changing it would lose the department in
  // existing side files.
  plat::IniWriteString("PATIENTINFO", "Departmemt", "Neuro", side);
  plat::IniWriteString("PATIENTINFO", "Height", "1650", side);
  plat::IniWriteString("PATIENTINFO", "Weight", "58000", side);
  // Sections count from 1 and records from 0: CHMONT2 belongs to channels[1].
  plat::IniWriteString("CHMONT2", "EU", "40", side);
  plat::IniWriteString("CHMONT2", "EUOff", "0", side);  // 0 keeps the file's offset
  plat::IniWriteString("CHMONT2", "Label", "Nasal", side);
  plat::IniWriteString("CHMONT3", "Show", "0", side);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  char text[256];
  RECORDHUBGetPatientText(h, RHPAT_ID, text);
  EXPECT_STREQ(text, "E-7");
  RECORDHUBGetPatientText(h, RHPAT_DEPARTMENT, text);
  EXPECT_STREQ(text, "Neuro");
  RECORDHUBGetPatientText(h, RHPAT_HEIGHT, text);
  EXPECT_STREQ(text, "165.0");
  RECORDHUBGetPatientText(h, RHPAT_WEIGHT, text);
  EXPECT_STREQ(text, "58.0");
  EXPECT_EQ(I()->channels[1].calEU, 40);
  EXPECT_EQ(I()->channels[1].euOffset, 1);
  EXPECT_STREQ(I()->channels[1].label, "Nasal");
  EXPECT_EQ(I()->channels[2].show, 0);

  // This change is what makes the close write the side file; a recording closed unchanged leaves
  // none, as checked further down.
  I()->channels[0].show = 0;
  ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  auto get = [&](const char* section, const char* key) {
    char v[256];
    plat::IniGetString(section, key, "<none>", v, sizeof v, side);
    return std::string(v);
  };
  EXPECT_EQ(get("CHMONT1", "Show"), "0");
  EXPECT_EQ(get("CHMONT1", "Label"), "C3-A2");
  EXPECT_EQ(get("CHMONT2", "EU"), "40");
  // The offset in use is written, so the 0 placed in the file earlier is replaced by the
  // recording's own 1.
  EXPECT_EQ(get("CHMONT2", "EUOff"), "1");
  EXPECT_EQ(get("CHMONT3", "Signal"), "15");
  // Height goes back in stored form, 1650, not as the 165.0 shown to the viewer.
  EXPECT_EQ(get("PATIENTINFO", "Height"), "1650");
  EXPECT_EQ(get("PATIENTINFO", "ID"), "E-7");
  EXPECT_EQ(get("PATIENTINFO", "Comment5"), "");

  // A recording closed as it was shown gains no side file; one whose settings changed gets
  // one, its CHMONT sections before PATIENTINFO.
  plat::RemoveFile(side);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  // The first page fixes the settings that later channel changes are measured against. Without it
  // the close would have no starting point for telling the viewer's set-up from a user's change.
  ASSERT_EQ(RECORDHUBPageControl(h, RHPAGE_RELOAD), 1);
  ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  EXPECT_FALSE(plat::FileExists(side)) << "nothing changed, nothing written";
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  RECORDHUBSetChInfo(h, RHCH_SENSITIVITY, 0, 7000);  // before the first page: the viewer's own set-up
  ASSERT_EQ(RECORDHUBPageControl(h, RHPAGE_RELOAD), 1);
  ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  EXPECT_FALSE(plat::FileExists(side)) << "the viewer's set-up is no change";
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  ASSERT_EQ(RECORDHUBPageControl(h, RHPAGE_RELOAD), 1);
  RECORDHUBSetPatientText(h, RHPAT_NAME1, "Ann");
  ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  plat::File f;
  ASSERT_TRUE(f.Open(side, plat::OpenMode::Read));
  std::string all(static_cast<size_t>(f.Size()), '\0');
  f.Read(all.data(), all.size());
  EXPECT_LT(all.find("[CHMONT1]"), all.find("[PATIENTINFO]"));
}

// Each save of the side file (channel settings, patient texts, and both at the close) is whole
// or nothing: failed at any file step it leaves the old file byte for byte, and the updates
// answer 0; unfailed, the file holds the new texts and numbers.
TEST_F(Edf, SideFileSavesAreAllOrNothing) {
  const char* side = kInf.c_str();
  // The last two flags tell which part of the side file a save writes. The close writes both parts
  // but does not report a failed save in its answer, so for it just the file's bytes are checked.
  struct {
    const char* name;
    int32_t (*save)(HRECORDHUB h);
    bool answersFailure;
    bool channels, patient;
  } const cases[] = {
      {"record information", [](HRECORDHUB h) { return int32_t{RECORDHUBUpdateRecordInformation(h, 0)}; }, true, true,
       false},
      {"patient information", [](HRECORDHUB h) { return RECORDHUBUpdatePatientInfo(h, 0); }, true, false, true},
      {"close", [](HRECORDHUB h) { return RECORDHUBClosePSGFile(h); }, false, true, true},
  };
  for (const auto& c : cases) {
    // Every case starts from the same small file. The NOTES section is unknown to the hub and must
    // come through each save untouched.
    plat::RemoveFile(side);
    plat::IniWriteString("PATIENTINFO", "ID", "old-id", side);
    plat::IniWriteString("CHMONT1", "EU", "11", side);
    plat::IniWriteString("NOTES", "Kept", "yes", side);
    const std::string before = FileBytes(kInf);
    // One complete attempt, from open to close, so it can be repeated for each failing step. A
    // failed open counts as a failed save.
    auto save = [&] {
      if (RECORDHUBOpenPSGFile(h, kEdf.c_str()) != 1) return false;
      RECORDHUBSetPatientText(h, RHPAT_ID, "new-id");
      I()->channels[0].calEU = 77;
      bool answer = c.save(h) == 1;
      I()->sidePath[0] = 0;  // the close after an update writes nothing
      RECORDHUBClosePSGFile(h);
      return answer;
    };
    // The save is repeated with a different file step failing each time, and the callback checks
    // the old bytes after each failure. The answer returned at the end belongs to the run in which
    // nothing fails.
    int steps = 0;
    bool saved = plat::WithEachFileStepFailed(
        save,
        [&](int n, bool answer) {
          if (c.answersFailure) {
            EXPECT_FALSE(answer) << c.name << " step " << n;
          }
          EXPECT_EQ(FileBytes(kInf), before) << c.name << " step " << n;
        },
        &steps);
    EXPECT_TRUE(saved) << c.name;
    // A minimum number of steps guards against a run that passes because hardly any file work was
    // made to fail.
    EXPECT_GE(steps, 4) << c.name;
    char v[64];
    plat::IniGetString("PATIENTINFO", "ID", "", v, sizeof v, side);
    EXPECT_STREQ(v, c.patient ? "new-id" : "old-id") << c.name;
    EXPECT_EQ(plat::IniGetInt("CHMONT1", "EU", 0, side), c.channels ? 77u : 11u) << c.name;
    // CHMONT3 is not in the starting file, so 15 shows that a channel save writes sections for
    // unchanged channels too, and 0 that a patient save adds none.
    EXPECT_EQ(plat::IniGetInt("CHMONT3", "Signal", 0, side), c.channels ? 15u : 0u) << c.name;
    plat::IniGetString("NOTES", "Kept", "", v, sizeof v, side);
    EXPECT_STREQ(v, "yes") << c.name;
  }
}

// Deleting goes through the full close, so changed settings are saved as well. No page was shown
// here: a changed patient text is kept even without one.
TEST_F(Edf, DeletingAnInstanceClosesTheRecordingAndKeepsItsSettings) {
  HRECORDHUB other = RECORDHUBCreateInfo(nullptr);
  ASSERT_EQ(RECORDHUBOpenPSGFile(other, kEdf.c_str()), 1);
  RECORDHUBSetPatientText(other, RHPAT_ID, "kept-id");
  RECORDHUBDeleteInfo(other);
  EXPECT_EQ(fake::g_edf.openCount, fake::g_edf.closeCount);
  char v[64];
  plat::IniGetString("PATIENTINFO", "ID", "", v, sizeof v, kInf.c_str());
  EXPECT_STREQ(v, "kept-id");
}

TEST_F(Edf, OpenCloseCyclesKeepHeightAndWeight) {
  const char* side = kInf.c_str();
  plat::IniWriteString("PATIENTINFO", "Height", "1705", side);
  plat::IniWriteString("PATIENTINFO", "Weight", "62500", side);
  // Repeated cycles would reveal a value converted once too often, such as 170.5 being saved in
  // place of 1705.
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
    char text[256];
    RECORDHUBGetPatientText(h, RHPAT_HEIGHT, text);
    EXPECT_STREQ(text, "170.5") << cycle;
    RECORDHUBGetPatientText(h, RHPAT_WEIGHT, text);
    EXPECT_STREQ(text, "62.5") << cycle;
    ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  }
  // A height the viewer sets back in stored form is what the file keeps.
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  // Texts are set in stored form but read back in display form, so "1800" returns as "180.0".
  RECORDHUBSetPatientText(h, RHPAT_HEIGHT, "1800");
  EXPECT_EQ(RECORDHUBUpdatePatientInfo(h, 0), 1);
  char v[32];
  plat::IniGetString("PATIENTINFO", "Height", "", v, sizeof v, side);
  EXPECT_STREQ(v, "1800");
  ASSERT_EQ(RECORDHUBClosePSGFile(h), 1);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 1);
  char text[256];
  RECORDHUBGetPatientText(h, RHPAT_HEIGHT, text);
  EXPECT_STREQ(text, "180.0");
  // The last open is still in effect, which accounts for the one extra; TearDown closes it.
  EXPECT_EQ(fake::g_edf.openCount, fake::g_edf.closeCount + 1);
}

TEST_F(Edf, IncompleteExchangerKeepsEdfClosedWhileNativeOpens) {
  // SetUp has already bound the library, so it is released first to make the next bind look up its
  // entries again.
  UnbindEDFLibrary();
  fake::g_missingEntry = "EXCHANGERGetFrameWave";
  // A single missing entry makes the whole bind fail with a code other than 0. EDF files are then
  // refused without a call to the library's open, while native recordings are unaffected.
  EXPECT_EQ(BindEDFLibrary(0), 14);
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, kEdf.c_str()), 0);
  EXPECT_EQ(fake::g_edf.openCount, 0);
  fake::g_native.sections = {Section({4}, 10)};
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, kDat.c_str()), 1);
}

// The extension is matched without regard to case, and REC files go to the same reader as EDF,
// kind 2. Their side file is again the INF with the same stem.
TEST_F(Edf, LowerCaseRecExtensionOpensThroughTheReader) {
  Touch(kRec.c_str());
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, kRec.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READER_KIND, 0), 2);
  EXPECT_EQ(std::string(I()->sidePath), kInf);
}

}  // namespace
