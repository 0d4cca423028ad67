/*
 * Checks the parsers, the base name and title builders, and the opening steps run in sequence on a
 * short sample night. The text tests are tables of input and expected result, including incomplete
 * and out-of-range input. The last test needs a real hub handle and is skipped when the build has
 * no sample recording.
 */
#include "app/somnara/recording/opening.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/somnara/recording/view_testing.h"

namespace somnara {
namespace {

TEST(SubjectParse, AgeBirthHeightWeight) {
  struct Age { const char* text; int32_t years, months; };
  for (const Age& c : {Age{"12Y8M", 12, 8}, Age{"12Y", 12, 0}, Age{"", 0, 0}, Age{"45", 45, 0},
                       Age{"3Y11M", 3, 11}, Age{"Y5M", 0, 5}, Age{"7Y2", 7, 0}}) {
    // Starting from -1 shows that the parser writes its outputs even for an empty text, where 0 is
    // expected.
    int32_t y = -1, m = -1;
    ParseAge(c.text, &y, &m);
    EXPECT_EQ(y, c.years) << c.text;
    EXPECT_EQ(m, c.months) << c.text;
  }
  struct Birth { const char* text; int32_t y, m, d; };
  for (const Birth& c : {Birth{"1970.4.23", 1970, 4, 23}, Birth{"1970.4", 1970, 4, 0}, Birth{"1970", 1970, 0, 0},
                         Birth{"", 0, 0, 0}}) {
    int32_t y = -1, m = -1, d = -1;
    ParseBirth(c.text, &y, &m, &d);
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(m, c.m) << c.text;
    EXPECT_EQ(d, c.d) << c.text;
  }
  EXPECT_EQ(ParseScaled("172.5", 10), 1725);
  EXPECT_EQ(ParseScaled("64.25", 1000), 64250);
  EXPECT_EQ(ParseScaled("-1.99", 1), -1);  // toward zero
  EXPECT_EQ(ParseScaled("", 10), 0);
  EXPECT_EQ(ParseScaled("1e30", 10), 0);    // out of range reads as nothing
}

TEST(OpenNames, BaseNameCutsOnlyTheFileNamesExtension) {
  struct Case { const char* path; const char* base; };
  // In the last case the bytes 0x95 and 0x5C form one character of code page 932, whose second
  // byte equals a backslash; the cut must leave it whole.
  for (const Case& c : {Case{"C:\\DATA\\NIGHT.DAT", "C:\\DATA\\NIGHT"}, Case{"C:\\D.X\\NIGHT", "C:\\D.X\\NIGHT"},
                        Case{".hidden", ".hidden"}, Case{"a.b.c", "a.b"}, Case{"C:\\\x95\\.DAT", "C:\\\x95\\"}}) {
    char out[RECORDHUB_PATH_SIZE];
    ASSERT_TRUE(BaseNameOf(c.path, out, sizeof out));
    EXPECT_STREQ(out, c.base) << c.path;
  }
  char small[8];
  // The path has 16 characters and the buffer room for 7 and the terminator.
  EXPECT_FALSE(BaseNameOf("C:\\long\\path.DAT", small, sizeof small));
}

TEST(OpenNames, TitleByEditionTitleAndPath) {
  struct Case { int16_t type, reader; const char* title; const char* expect; };
  for (const Case& c : {Case{0, 0, "", "Marlix [ C:\\N.DAT ]"}, Case{0, 1, "", "Tolvane [ C:\\N.DAT ]"},
                        Case{1, 0, "Lab", "Keldascope-Lab [ C:\\N.DAT ]"}, Case{2, 1, "", "Drovalis [ C:\\N.DAT ]"}}) {
    char out[400];
    WindowTitle(c.type, c.reader, c.title, "C:\\N.DAT", out, sizeof out);
    EXPECT_STREQ(out, c.expect);
  }
  // The path is 213 characters long, so 89 are dropped from its front and the remaining 124 follow
  // the dots.
  const std::string longPath = "C:\\" + std::string(200, 'a') + "\\NIGHT.DAT";
  char out[400];
  WindowTitle(0, 0, "", longPath.c_str(), out, sizeof out);
  const std::string t = out;
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(t.rfind("Marlix [ ...", 0), 0u);
  EXPECT_NE(t.find("NIGHT.DAT ]"), std::string::npos);
  EXPECT_LE(t.size() - std::string("Marlix [  ]").size(), 127u);
}

TEST(OpenSteps, RecordItemsOfTheShortNightAndTheChannelLimit) {
  auto v = std::make_unique<RecordingView>();
  HRECORDHUB hub = testing::OpenShortNight(nullptr);
  if (!hub) GTEST_SKIP() << "no short night in this build";
  EXPECT_TRUE(ReadRecordItems(hub, *v, 128));
  EXPECT_EQ(v->channels, RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0));
  EXPECT_EQ(v->displayChannels, v->channels - v->eventChannels);
  EXPECT_EQ(v->totalSeconds, 600);
  // 600 seconds in 20 epochs means epochs of 30 seconds.
  EXPECT_EQ(v->epochs, 20);
  EXPECT_GT(v->baseRate, 0);
  // More channels than MaxCh: refused.
  EXPECT_FALSE(ReadRecordItems(hub, *v, v->channels - 1));
  // No default table is passed, so a channel can be taken only through its own labels, and the
  // channels before it must have none.
  ReadPositionChannel(hub, *v);
  if (v->positionChannel >= 0) {
    EXPECT_GT(v->patterns[0][v->positionChannel].bandCount, 0);
    for (int32_t j = 0; j < v->positionChannel; ++j) EXPECT_EQ(v->patterns[0][j].bandCount, 0);
  }
  ReadSubject(hub, v->subject);
  // Set by hand because none of the steps above sets it; otherwise the reset could not be seen.
  v->openMode = 1;
  ForgetRecording(*v);
  EXPECT_EQ(v->openMode, 0);
  EXPECT_EQ(v->positionChannel, -1);
  for (int i = 0; i < kViewChannels; ++i) EXPECT_EQ(v->patterns[0][i].bandCount, 0);
  RECORDHUBDeleteInfo(hub);
}

}  // namespace
}  // namespace somnara
