/*
 * Exports a generated recording of 6 seconds at 4 Hz to text files and compares the result byte
 * for byte, then checks the helper functions on literal inputs. The TinyNight fixture builds the
 * recording, the open hub and the export settings anew for each test, and the tests then change
 * the settings they are about and run the export. FakeUi plays the user: it gives the scripted
 * answers and records the notices and questions that are counted afterwards.
 */
#include "app/somnara/export/textexport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/somnara/export/export_testing.h"
#include "platform/failingsteps.h"
#include "platform/file.h"

namespace somnara {
namespace {

using testing::FakeUi;

struct TinyNight : ::testing::Test {
  void SetUp() override {
    dir = testing::TempDir("somnara-textexport");
    path = dir + "TINY.DAT";
    ASSERT_TRUE(testing::WriteTinyRecording(path.c_str(), 6, 23, 59, 58));
    hub = testing::OpenHub(path.c_str(), 2);
    ASSERT_NE(hub, nullptr);
    int16_t defaults[21];
    for (int16_t& d : defaults) d = 1;
    defaults[1] = 3;
    FillExportEntries(hub, defaults, &s);
    s.startPoint = 0;
    // The index of the last sample, 23 at 4 Hz. The export takes this as the whole recording,
    // while 22 would already drop the last second.
    s.endPoint = 6 * testing::kTinyRate - 1;
  }
  void TearDown() override {
    if (hub) RECORDHUBDeleteInfo(hub);
  }
  // Expects the answer 1 before reading the file back, so it suits only runs that should succeed;
  // a header alone or an empty file counts as success too.
  std::string Run(bool header = true) {
    const std::string out = dir + "OUT.CSV";
    EXPECT_EQ(TextExportAllChannels(hub, s, out.c_str(), header, ui), 1);
    return testing::ReadAll(out);
  }
  std::string dir, path;
  HRECORDHUB hub = nullptr;
  TextExportState s;
  FakeUi ui;
};


// The header lines and the page of seconds 1 and 2 (23:59:59 and the clock's wrap to 00:00:00).
TEST_F(TinyNight, GoldenAcrossModePointTypeSeparatorAndScale) {
  struct Case {
    int16_t pointType, separator, mean;
    int32_t divisor;
    int16_t eegScale, eegPolarity, flowScale;
    const char* golden;
  };
  // C3-A2 prints 4.00 plus a tenth of the raw sample, so -6 gives 3.40. The mean is taken on raw
  // samples and cut toward zero: -10 and -3 average to -6, again 3.40. Without the mean a window
  // prints its first sample, but the event column still shows a code that comes later in the
  // window. Flow has 2 samples a second, so at 4 rows a second each value appears twice.
  const Case cases[] = {
      {kPointClock, 0, 0, 1, kScaleOne, 0, kScaleOne,
       "Sampling Rate(Hz),4\r\nType,CODE, 1/1, 1/1\r\nUnit, ,uV,%\r\n\"CLOCK\",\" EVENT\",\" C3-A2\",\" Flow\"\r\n"
       "23:59:59.000,0, 3.40,-10.00\r\n23:59:59.250,3, 4.10,-10.00\r\n23:59:59.500,0, 4.80, 0.00\r\n"
       "23:59:59.750,0, 3.20, 0.00\r\n00:00:00.000,0, 3.90,10.00\r\n00:00:00.250,0, 4.60,10.00\r\n"
       "00:00:00.500,0, 3.00,20.00\r\n00:00:00.750,0, 3.70,20.00\r\n"},
      // Mean of two: (-6 + 1) / 2 = -2; the code in the window's second sample is kept.
      {kPointTime, 2, 1, 2, kScaleOne, 0, kScaleOne,
       "Sampling Rate(Hz)\t2\r\nType\tCODE\t 1/1\t 1/1\r\nUnit\t \tuV\t%\r\n\"TIME\"\t\" EVENT\"\t\" C3-A2\"\t\" Flow\"\r\n"
       "000:00:00.000\t3\t 3.80\t-10.00\r\n000:00:00.500\t0\t 4.00\t 0.00\r\n000:00:01.000\t0\t 4.20\t10.00\r\n"
       "000:00:01.500\t0\t 3.40\t20.00\r\n"},
      {kPointTime, 2, 0, 2, kScaleOne, 0, kScaleOne,
       "Sampling Rate(Hz)\t2\r\nType\tCODE\t 1/1\t 1/1\r\nUnit\t \tuV\t%\r\n\"TIME\"\t\" EVENT\"\t\" C3-A2\"\t\" Flow\"\r\n"
       "000:00:00.000\t3\t 3.40\t-10.00\r\n000:00:00.500\t0\t 4.80\t 0.00\r\n000:00:01.000\t0\t 3.90\t10.00\r\n"
       "000:00:01.500\t0\t 3.00\t20.00\r\n"},
      {kPointPoint, 1, 0, 1, kScaleAD, 1, kScaleMilli,
       "Sampling Rate(Hz) 4\r\nType CODE AD  1/1000\r\nUnit   uV %\r\n\"POINT\" \" EVENT\" \" C3-A2\" \" Flow\"\r\n"
       "00000000 0 6 -0.01\r\n00000001 3 -1 -0.01\r\n00000002 0 -8 0.00\r\n00000003 0 8 0.00\r\n"
       "00000004 0 1 0.01\r\n00000005 0 -6 0.01\r\n00000006 0 10 0.02\r\n00000007 0 3 0.02\r\n"},
      // Separator 5 writes commas; Mean of four negated samples 6 - 1 - 8 + 8 = 5 gives 1.
      {kPointOff, 5, 1, 4, kScaleMilli, 1, kScaleMilli,
       "Sampling Rate(Hz),1\r\nType,CODE, 1/1000, 1/1000\r\nUnit, ,uV,%\r\n\" EVENT\",\" C3-A2\",\" Flow\"\r\n"
       "3,0.00,-0.01\r\n0,0.00,0.01\r\n"},
  };
  for (const Case& c : cases) {
    s.pointType = c.pointType, s.separator = c.separator, s.mean = c.mean, s.divisor = c.divisor;
    s.entries[1].scale = c.eegScale, s.entries[1].polarity = c.eegPolarity, s.entries[2].scale = c.flowScale;
    // Point 12 opens second 3, which is not exported: the rows cover points 4 to 11.
    s.startPoint = 4, s.endPoint = 12;
    EXPECT_EQ(Run(), c.golden) << c.pointType << " " << c.separator;
  }
  EXPECT_EQ(ui.messages.size(), 0u);
  EXPECT_EQ(ui.notices, ui.closed);
}

// "All Period" presets the end point on the recording's last sample: every second is exported,
// the last one too (it used to be left out).
TEST_F(TinyNight, WholeRangeKeepsTheLastSecondAndHeaderFlagZeroStartsWithData) {
  s.pointType = kPointPoint;
  const std::string all = Run(false);
  EXPECT_EQ(all.rfind("00000000,0, 2.90,-30.00\r\n", 0), 0u);  // first page still read at S
  EXPECT_NE(all.find("00000023,"), std::string::npos);  // 6 of 6 seconds
  EXPECT_EQ(all.find("00000024,"), std::string::npos);
  size_t lines = 0;
  for (char ch : all) lines += ch == '\n';
  EXPECT_EQ(lines, 24u);
  // An end point inside its second still ends the range before that second.
  s.endPoint = 6 * testing::kTinyRate - 2;
  // Point 22 lies in second 5 but is not its last sample, so the range stops after second 4: 5 * 4
  // = 20 rows, numbered 0 to 19.
  const std::string short_ = Run(false);
  EXPECT_NE(short_.find("00000019,"), std::string::npos);
  EXPECT_EQ(short_.find("00000020,"), std::string::npos);
  s.endPoint = 6 * testing::kTinyRate - 1;
  EXPECT_EQ(ui.progress.back(), "<hidden>");
  // Start and end in one second: the header alone.
  s.startPoint = s.endPoint = 8;
  const std::string header = Run();
  EXPECT_EQ(header.find("00000000"), std::string::npos);
  EXPECT_EQ(header.rfind("Sampling Rate(Hz),4\r\n", 0), 0u);
  // End before start: an empty file.
  s.startPoint = 12, s.endPoint = 4;
  EXPECT_EQ(Run(), "");
}

// The number in a file name is the channel's row, not a running count: with the second row
// switched off, the files are 01 and 03.
TEST_F(TinyNight, PerChannelFilesAreNamedByRowAndAskedBeforeReplacing) {
  s.mode = 1;
  s.pointType = kPointOff;
  s.entries[0].output = 1, s.entries[1].output = 0, s.entries[2].output = 1;
  s.startPoint = 4, s.endPoint = 12;
  const std::string chosen = dir + "NIGHT.CSV";
  testing::WriteTinyRecording(chosen.c_str(), 1, 0, 0, 0);  // a file of the user's that the run never touches
  const std::string before = testing::ReadAll(chosen);
  // A leftover from an earlier run would bring up the question that the first export must not ask.
  std::remove((dir + "NIGHT01.CSV").c_str());
  std::remove((dir + "NIGHT03.CSV").c_str());
  ASSERT_EQ(TextExportPerChannel(hub, s, chosen.c_str(), true, ui), 1);
  EXPECT_TRUE(ui.asked.empty());
  // Each file keeps its channel's own rate: 8 event rows at 4 Hz here, but 4 Flow rows at 2 Hz
  // below, with no value doubled.
  EXPECT_EQ(testing::ReadAll(dir + "NIGHT01.CSV"),
            "Sampling Rate(Hz),4\r\nType,CODE\r\nUnit, \r\n\" EVENT\"\r\n0\r\n3\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  EXPECT_EQ(testing::ReadAll(dir + "NIGHT03.CSV"),
            "Sampling Rate(Hz),2\r\nType, 1/1\r\nUnit,%\r\n\" Flow\"\r\n-10.00\r\n 0.00\r\n10.00\r\n20.00\r\n");
  EXPECT_FALSE(plat::FileExists((dir + "NIGHT02.CSV").c_str()));
  // A second run asks once; declined, every file stays as it was.
  s.entries[2].scale = kScaleAD;
  // The scale was just changed to AD, which prints raw integers, so a rewritten Flow file would no
  // longer contain 20.00.
  ui.replace = false;
  EXPECT_EQ(TextExportPerChannel(hub, s, chosen.c_str(), true, ui), 0);
  // Declining the first file that is in the way ends the run, so file 03 is never asked about.
  ASSERT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(ui.asked[0], dir + "NIGHT01.CSV");
  EXPECT_NE(testing::ReadAll(dir + "NIGHT03.CSV").find("20.00"), std::string::npos);
  EXPECT_EQ(testing::ReadAll(chosen), before);
}

// Every file step of a run failed in turn: the run answers 0 and the old file stays.
TEST_F(TinyNight, AFailedWriteFailsTheRunAndKeepsTheOldFile) {
  const std::string out = dir + "KEEP.CSV";
  ASSERT_TRUE(testing::WriteTinyRecording(out.c_str(), 1, 0, 0, 0));
  const std::string before = testing::ReadAll(out);
  int steps = 0;
  const bool last = plat::WithEachFileStepFailed(
      [&] { return TextExportAllChannels(hub, s, out.c_str(), true, ui) == 1; },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(testing::ReadAll(out), before) << "step " << n;
      },
      &steps);
  EXPECT_TRUE(last);
  // Guards against an empty pass: if no steps were failed, the checks in the callback would prove
  // nothing.
  EXPECT_GT(steps, 1);
  EXPECT_EQ(testing::ReadAll(out).rfind("Sampling Rate(Hz),4", 0), 0u);
}

TEST_F(TinyNight, FailuresToStartAnswerZero) {
  ui.noticeOk = false;
  EXPECT_EQ(TextExportAllChannels(hub, s, (dir + "A.CSV").c_str(), true, ui), 0);
  ui.noticeOk = true;
  EXPECT_EQ(TextExportAllChannels(hub, s, (dir + "missing-folder/A.CSV").c_str(), true, ui), 0);
  // Both calls ask for a notice but only the second gets one, so exactly one must be closed, even
  // though its file could not be created.
  EXPECT_EQ(ui.notices, 2);
  EXPECT_EQ(ui.closed, 1);
}

TEST(TextExport, OutputFrequencies) {
  int32_t d[16];
  ASSERT_EQ(OutputDivisors(200, d, 16), 10u);
  // Not every divisor is offered: 8 and 25 divide 200 and are absent, as is 8 for 256.
  const int32_t want200[] = {1, 2, 4, 5, 10, 20, 40, 50, 100, 200};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d[i], want200[i]);
  ASSERT_EQ(OutputDivisors(256, d, 16), 3u);
  EXPECT_EQ(d[0] * 1000 + d[1] * 100 + d[2], 1000 + 200 + 4);
  EXPECT_EQ(OutputDivisors(0, d, 16), 0u);
}

// Presets 1 to 6 pair a scale with a polarity: odd ones give polarity 0, even ones 1. Preset 0
// turns output off and clears both. 7 and -1 are refused, and the 9s put in beforehand show that
// the entry stays untouched.
TEST(TextExport, DefaultsPresetOutputScaleAndPolarity) {
  struct Case { int16_t preset; bool applied; int16_t output, scale, polarity; };
  for (const Case& c : {Case{0, true, 0, 0, 0}, Case{1, true, 1, 1, 0}, Case{2, true, 1, 1, 1}, Case{3, true, 1, 0, 0},
                        Case{4, true, 1, 0, 1}, Case{5, true, 1, 2, 0}, Case{6, true, 1, 2, 1}, Case{7, false, 9, 9, 9},
                        Case{-1, false, 9, 9, 9}}) {
    ExportChannel e{};
    e.output = e.scale = e.polarity = 9;
    EXPECT_EQ(ApplyExportDefault(c.preset, &e), c.applied);
    EXPECT_EQ(e.output * 100 + e.scale * 10 + e.polarity, c.output * 100 + c.scale * 10 + c.polarity) << c.preset;
  }
}

TEST(TextExport, FixedPointMatchesTheLibrary) {
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The cast to signed comes before the subtraction, as an unsigned remainder below 2000000
    // would wrap instead of going negative.
    const double v = (static_cast<int64_t>(x % 4000001) - 2000000) / static_cast<double>(1 + (x >> 40) % 1000) *
                     (i % 7 == 0 ? 1e5 : 1.0);
    for (int width : {5, 3}) {
      char mine[512], theirs[512];
      const size_t n = FormatFixed2(mine, v, width);
      mine[n] = 0;
      std::snprintf(theirs, sizeof theirs, "%*.2f", width, v);
      ASSERT_STREQ(mine, theirs) << v;
    }
  }
  // Hard cases for rounding and sign: 0.125 is an exact tie in binary, 0.005 and -2.675 only look
  // like ties, -0.0 prints its sign, and 1e300 needs 304 characters, hence the large buffers.
  for (double v : {0.005, -0.005, 0.125, -0.0, 1e300, -2.675, 70368744177664.0}) {
    char mine[512], theirs[512];
    mine[FormatFixed2(mine, v, 5)] = 0;
    std::snprintf(theirs, sizeof theirs, "%5.2f", v);
    EXPECT_STREQ(mine, theirs);
  }
}

// Point 2001 at 2000 Hz is 1 second and one sample of 500 microseconds, which needs the extra
// field; at 500 Hz a sample is 2 ms and the field is left out. Elapsed hours run on past 24, while
// the clock wraps: 23:59:59 plus 200 points at 200 Hz is 00:00:00.
TEST(TextExport, TimeFieldsCarryMicrosecondsAboveOneKilohertz) {
  const int16_t clock[4] = {23, 59, 59, 0};
  struct Case { int16_t type; int64_t p; int32_t rate, base; const char* text; };
  for (const Case& c : {Case{kPointTime, 2001, 2000, 2000, "000:00:01.000.500"},
                        Case{kPointTime, 501, 500, 500, "000:00:01.002"},
                        Case{kPointTime, 3600 * 500 * 101, 500, 500, "101:00:00.000"},
                        Case{kPointClock, 200, 200, 200, "00:00:00.000"},
                        Case{kPointClock, 3, 4, 4, "23:59:59.750"},
                        Case{kPointPoint, 42, 200, 200, "00000042"},
                        Case{kPointOff, 42, 200, 200, ""}}) {
    char out[64];
    out[FormatTimeField(out, c.type, c.p, c.rate, c.base, clock)] = 0;
    EXPECT_STREQ(out, c.text);
  }
}

// Page buffers of exactly their page's size: a window of points never reads past them.
struct ExactPage : PageSource {
  PageChannel Channel(int i) override { return {buf[i].data(), static_cast<int32_t>(buf[i].size())}; }
  std::vector<int16_t> buf[2];
};

// Eight points with divisor 3 make the windows 0 to 2, 3 to 5 and 6 to 7. The last one sums to
// 65534; divided by 2 that is 32767, divided by 3 it would be 21844. The large factor makes each
// value 17 characters long, so the empty buffer has to grow.
TEST(TextExport, ReadsStopAtThePageEndAndTheBufferGrowsForLongValues) {
  TextExportState s;
  s.channels = 2;
  s.baseRate = 4;
  s.divisor = 3;  // does not divide the page: the last window is cut at the page's end
  s.mean = 1;
  s.pointType = kPointOff;
  s.entries[0] = ExportChannel{1, 1, 0, 0, 4, 1, 1, 0, 0, 0, 0, 0, 0, "Event", ""};
  s.entries[1] = ExportChannel{4, 1, kScaleOne, 0, 4, 2147483647, 1, 0, 0, 1, 0, 0, 0, "Big", "uV"};
  ExactPage page;
  page.buf[0] = {0, 0, 0, 0, 0, 0, 0, 9};
  page.buf[1] = {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767};
  TextBuffer out;  // nothing reserved
  ASSERT_TRUE(FormatAllChannelChunk(s, page, 0, 8, 8, false, out));
  const std::string text(out.data(), out.size());
  char big[64];
  std::snprintf(big, sizeof big, "%5.2f", 32767.0 * 2147483647.0);
  // The last window holds two samples: their mean, not two thirds of their sum.
  EXPECT_EQ(text, std::string("0,") + big + "\r\n0," + big + "\r\n9," + big + "\r\n");
  // Each of the three rows advances the counter by the full divisor, also the last one with two
  // points.
  EXPECT_EQ(s.pointCounter, 9);
}

TEST(TextExport, ChannelFileNames) {
  char out[300];
  ASSERT_TRUE(ChannelFilePath("C:\\DATA\\NIGHT.CSV", 0, out, sizeof out));
  EXPECT_STREQ(out, "C:\\DATA\\NIGHT01.CSV");
  // The only dot belongs to the folder, so nothing is cut off and the number and extension are
  // simply appended.
  ASSERT_TRUE(ChannelFilePath("C:\\D.X\\NIGHT", 11, out, sizeof out));
  EXPECT_STREQ(out, "C:\\D.X\\NIGHT12.CSV");  // the last "." at the fourth character or later
  ASSERT_TRUE(ChannelFilePath("a.b", 2, out, sizeof out));
  EXPECT_STREQ(out, "a.b03.CSV");
  // With the 6 added characters the name would still fit in out, so the refusal comes from a limit
  // on the path itself.
  EXPECT_FALSE(ChannelFilePath(std::string(258, 'a').c_str(), 0, out, sizeof out));
}

}  // namespace
}  // namespace somnara
