// What only the portable core shows: the record's GDI objects, the temporary-score question,
// the update time from the clock seam, a save onto a full disk, and an independent reading of
// a written file by tools/hypcheck.py.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/failingsteps.h"
#include "platform/seams.h"
#include "shell_portable.h"
#include "sleepchart_fixtures.h"

using namespace sleepchart_test;
namespace shell = sleepchart::shell;

// Counts are differences from `before`, because the counter covers the whole program. One palette,
// nine pens and nine brushes make 19. A reload must not raise that to 38, and a record without
// settings adds nothing.
TEST(Core, GdiObjectsLiveWithTheRecord) {
  const int before = shell::LiveObjects();
  {
    Record r;
    EXPECT_EQ(shell::LiveObjects() - before, 19) << "palette, nine pens, nine brushes";
    NSLEEPCHARTLoadBaseInfo(r, nullptr);
    EXPECT_EQ(shell::LiveObjects() - before, 19) << "a reload replaces them";
    Record bare(nullptr);
    EXPECT_EQ(shell::LiveObjects() - before, 19) << "no settings, no palette";
  }
  EXPECT_EQ(shell::LiveObjects(), before);
}

// The first save in state HYPDATA_NEW reopens the written file and keeps it as the record's held
// file, so the handle is deleted while a file is still open.
TEST(Core, DeleteClosesAHeldFile) {
  const std::string path = Scratch("core-held.HYP");
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, FactoryInf());
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, 10), 1);
  NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  ASSERT_EQ(NSLEEPCHARTSaveHypnoData(h, path.c_str()), 1);
  // The held file is released here; a leak would be reported when the test program ends.
  EXPECT_EQ(NSLEEPCHARTDeleteInfo(h), nullptr);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_DATASTATE, 0), 0) << "a dead handle";
}

TEST(Core, TemporaryScoreIsAcceptedOnlyWhenConfirmed) {
  for (int32_t answer : {2, 1}) {
    const std::string path = Scratch("core-temp.HYP");
    Record r;
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 20), 1);
    NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
    // This save leaves the record with a held file, without which NSLEEPCHARTSaveScoreFile returns
    // 0 whatever the answer.
    ASSERT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
    for (int32_t e = 0; e < 20; ++e) NSLEEPCHARTSetPreStageInfo(r, e, HYPSTAGE_S2, 0, 0);
    NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 1);
    const int asked = shell::ConfirmationsAsked();
    shell::QueueConfirmAnswer(answer);
    // The answer does not alter the result: 1 runs NSLEEPCHARTDeterminatePreStage first, 2 skips
    // it, and both go on to write the score table.
    EXPECT_EQ(NSLEEPCHARTSaveScoreFile(r, 0), 1);
    EXPECT_EQ(shell::ConfirmationsAsked(), asked + 1);
    EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_TEMPSCORE, 0), answer == 1 ? 0 : 1);
    // After answer 2 the flag is still 1. Clearing it lets both passes read the stage under the
    // same flag value.
    NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 0);
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 5), answer == 1 ? HYPSTAGE_S2 : 0);
  }
}

TEST(Core, UpdateTimeComesFromTheClock) {
  // The six compared fields differ from each other, so two swapped fields would show.
  plat::SetClockSource([] { return plat::LocalTime{2027, 2, 3, 4, 5, 6, 0}; });
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 10), 1);
  NSLEEPCHARTSetUpdateScoreInfo(r);
  plat::SetClockSource(nullptr);
  const int32_t expected[6] = {2027, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_UPDATETIME, i), expected[i]);
}

TEST(Core, SaveOntoAFullDiskKeepsTheOldFile) {
  const std::string path = Scratch("core-full.HYP");
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 900), 1);
  FillNight(r, 900);
  NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  ASSERT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
  const Bytes before = ReadBytes(path);
  // The record must now differ from the file, or the comparisons with `before` could not tell an
  // old file from a new one.
  NSLEEPCHARTSetStageInfo(r, 0, HYPSTAGE_REM, 0, 0);
  // Files may not grow past 2 KB while the save runs: the disk is full for it.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // A write past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write fails with an error the save can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The score block alone takes at least 128 + 4 * 900 = 3728 bytes, so 2048 cannot hold the file.
  // Only the soft limit is lowered, as an unprivileged process could not raise the hard one again.
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is checked only after limit and handler are restored, so that they affect nothing
  // but the save. A null path means the record's own data path.
  const int32_t saved = NSLEEPCHARTSaveHypnoData(r, nullptr);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_DATASTATE, 0), HYPDATA_OPENED);
  // A successful save in this state closes the data and zeroes the count, so 900 shows that the
  // failed one returned before that and the edit can still be saved.
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 900);
  EXPECT_EQ(ReadBytes(path), before);
  // With room again the same save goes through.
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, nullptr), 1);
  EXPECT_NE(ReadBytes(path), before);
}

TEST(Core, WrittenFileIsValidByAnIndependentReading) {
  const std::string path = Scratch("core-check.HYP"), report = Scratch("core-check.txt");
  {
    // The inner scope ends the record, and with it the held file, before the script reads the
    // path.
    Record r;
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 900), 1);
    FillNight(r, 900);
    const int32_t start[6] = {2026, 7, 8, 22, 15, 30};
    for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(r, HYPINFO_STARTTIME, i, start[i]);
    NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHTIME, 0, 0);  // written as 30
    // The writer stores the user values only when this flag is set.
    NSLEEPCHARTSetInfo(r, HYPINFO_USERINFO, 0, 1);
    for (int i = 0; i < 8; ++i) NSLEEPCHARTSetInfo(r, HYPINFO_USERDATA, i, i + 1);
    NSLEEPCHARTSetPatientText(r, 11, "AB");
    NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
    ASSERT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
  }
  const std::string command = std::string("/usr/bin/python3 ") + SLEEPCHART_HYPCHECK + " " + path + " > " + report;
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(report).data();
  std::ifstream in(report);
  std::map<std::string, std::string> lines;
  std::string line;
  int epochs = 0;
  // Indexed by stage, 0 being unscored: stage 5 is stored as 10 and stage 6 as 20. The table is
  // repeated here so that a changed code in the writer fails the test.
  const uint16_t kCodes[10] = {0, 11, 12, 13, 14, 10, 20, 30, 50, 60};
  while (std::getline(in, line)) {
    if (line.rfind("epoch ", 0) == 0) {
      const std::string expect = "epoch " + std::to_string(epochs) + " " + std::to_string(kCodes[NightStage(epochs)]) +
                                 " " + std::to_string(NightTopics(epochs));
      // The running counter is the expected epoch number, so a missing, repeated or misplaced line
      // stops the test at once.
      ASSERT_EQ(line, expect);
      ++epochs;
    } else {
      // Keyed by the first word: "start 2026 7 8 22 15 30" goes under "start". A key that never
      // came reads as an empty string below and fails its comparison.
      lines[line.substr(0, line.find(' '))] = line;
    }
  }
  // The loop checks only the lines that are there; this catches a report that ends early.
  EXPECT_EQ(epochs, 900);
  EXPECT_EQ(lines["sections"], "sections 1");
  EXPECT_EQ(lines["start"], "start 2026 7 8 22 15 30");
  EXPECT_EQ(lines["score"], "score 1000 900 30");
  EXPECT_EQ(lines["user"], "user 1 2 3 4 5 6 7 8");
}

namespace {
// Binary mode keeps the \r\n pairs as they are on disk. A file that cannot be opened gives an
// empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// The hypnogram settings file with each file step of its save failed in turn (the seam is the
// core's own; the DLL keeps another): the save answers 0 and the old file stays byte for
// byte; the save that fails nothing writes the new values.
TEST(Core, FailedSettingsSaveLeavesTheOldFile) {
  const std::string path = Scratch("failing.INF");
  WriteText(path, "[BASEINFO]\r\nScoreTitle=Kept\r\nEpochTime=20\r\n[STAGEINFO]\r\nTopicLabel1=Old\r\n");
  const std::string before = FileText(path);
  Record r(path.c_str());
  NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHTIME, 0, 30);
  // Index 0 is the key TopicLabel1: the index counts from zero, the key from one.
  NSLEEPCHARTSetTextInfo(r, HYPTEXT_TOPICLABEL, 0, "New");
  int steps = 0;
  const bool saved = plat::WithEachFileStepFailed(
      [&] { return NSLEEPCHARTSaveBaseInfo(r, nullptr) == 1; },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(FileText(path), before) << "step " << n;
      },
      &steps);
  EXPECT_TRUE(saved);
  // Without a lower bound, a save that bypassed the seam would pass with no step ever failed.
  EXPECT_GE(steps, 3);
  const std::string text = FileText(path);
  // The untouched title must survive next to the two changed values.
  for (const char* written : {"ScoreTitle=Kept", "EpochTime=30", "TopicLabel1=New"})
    EXPECT_NE(text.find(written), std::string::npos) << written;
}
