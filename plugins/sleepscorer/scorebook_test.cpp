/*
 * Checks the score book at three levels: path and epoch arithmetic on plain values, the scorer
 * window's layout and minimum height, and whole sessions on real files. The session tests use the
 * ScoreFiles fixture, whose Answer function plays the viewer for a one-hour night at 200 Hz. Make
 * builds an empty book, Open runs OpenRecording, and each test then scores, saves or closes and
 * looks at both the record and the folder.
 */
#include "plugins/sleepscorer/scorebook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "plugin.h"
#include "plugins/sleepscorer/scorebook_fixture.h"
#include "plugins/sleepscorer/scorerlayout.h"

namespace fs = std::filesystem;
using namespace sleepscorer;

namespace {

// "N.1.DAT" loses only its last extension, and "A.B" is refused for its length of 3 although it
// has one.
TEST(ScoreBook, BasePathCutsOnlyTheFileNameExtension) {
  struct Case { const char* path; bool ok; const char* base; };
  const Case cases[] = {
      {"C:\\DATA\\NIGHT1.DAT", true, "C:\\DATA\\NIGHT1"},
      {"C:\\DATA\\N.1.DAT", true, "C:\\DATA\\N.1"},
      {"C:\\V1.2\\NIGHT", false, ""},  // the dot belongs to the folder
      {"A.B", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    char out[kPathSize];
    EXPECT_EQ(ScoreBasePath(c.path, out), c.ok) << c.path;
    // A refused path may still leave text in the buffer, so the base is compared only on success.
    if (c.ok) {
      EXPECT_STREQ(out, c.base) << c.path;
    }
  }
  // 304 characters do not fit the 260 of kPathSize; the call must refuse instead of cutting.
  std::string longPath(300, 'A');
  longPath += ".DAT";
  char out[kPathSize];
  EXPECT_FALSE(ScoreBasePath(longPath.c_str(), out));
}

TEST(ScoreBook, SlotFilesAndArithmetic) {
  char out[kPathSize];
  ASSERT_TRUE(ScoreSlotPath("D\\N", 1, out));
  EXPECT_STREQ(out, "D\\N.HYP");
  ASSERT_TRUE(ScoreSlotPath("D\\N", 5, out));
  EXPECT_STREQ(out, "D\\N.HYP5");
  ASSERT_TRUE(ScoreSlotPath("D\\N", 16, out));
  EXPECT_STREQ(out, "D\\N.HYP16");
  // Slots 0 and 17 lie just outside the valid range on either side.
  EXPECT_FALSE(ScoreSlotPath("D\\N", 0, out));
  EXPECT_FALSE(ScoreSlotPath("D\\N", 17, out));
  EXPECT_EQ(RecordEpochs(200 * 3600, 200, 30), 120);
  // 28,800 s divide evenly into 1,440 epochs; ten seconds more, in the next line, begin one
  // further epoch.
  EXPECT_EQ(RecordEpochs(200 * 28800, 200, 20), 1440);  // no epoch after the night's end
  EXPECT_EQ(RecordEpochs(200 * 28810, 200, 20), 1441);  // a part epoch at the end is one
  EXPECT_EQ(RecordEpochs(1000, 0, 30), 0);  // never divided by a rate or epoch of 0
  EXPECT_EQ(RecordEpochs(1000, 200, 0), 0);
  const int32_t expected[] = {HYPSTAGE_WAKE, HYPSTAGE_S1, HYPSTAGE_S2, HYPSTAGE_S3, HYPSTAGE_S4,
                              HYPSTAGE_REM, HYPSTAGE_S1REM, HYPSTAGE_MT, HYPSTAGE_ALPHADELTA, 0, 0};
  // Runs two past the nine mapped actions, where 0 is expected.
  for (int n = 0; n < 11; ++n) EXPECT_EQ(KeyStage(n), expected[n]) << n;
  EXPECT_EQ(KeyStage(-1), 0);
}

TEST(ScoreBook, SplitterAndLayout) {
  ScorerSettings s{};
  // With no file to read, the settings take their defaults, which the checks below rely on.
  ReadScorerSettings(s, "no-such-file.ini");
  EXPECT_EQ(s.trendWidth, 75);
  EXPECT_EQ(s.autoUpdateFile, 1);
  // 600 of 800 is a share of 75 per cent.
  SplitterDropped(s, true, 600, 800);
  EXPECT_EQ(s.trendWidth, 75);
  SplitterDropped(s, false, 100, 0);  // an empty window changes nothing
  EXPECT_EQ(s.trendHeight, 50);
  // At a width of 150 the two limits cross, vMin lying above vMax.
  ScorerGeometry g = ComputeLayout(150, 400, 16, 1024, s, false, false, 20);
  EXPECT_EQ(g.vMin, 80);
  EXPECT_EQ(g.vMax, 70);
  s.autoPanelHide = 1;
  // Compact needs both autoPanelHide and a low window: 150 is under a fifth of 1024, about 205.
  g = ComputeLayout(800, 150, 16, 1024, s, false, false, 20);
  EXPECT_TRUE(g.compact);
  for (const ScorerPlace& p : g.places)
    if (p.id == 1001 || p.id == 1018) {
      EXPECT_FALSE(p.shown) << p.id;
    }
}

// The lowest height the window lays its children out at: at it, each topic row of the stage
// panel keeps a line and the hypnogram five (at a row share the splitter leaves between 30 and
// 70 per cent; beyond, the user gave the other side the room); a compact or write-protected
// window has none.
TEST(ScoreBook, TheMinimumHeightKeepsThePanelRowsAndTheHypnogramWhole) {
  ScorerSettings s{};
  ReadScorerSettings(s, "no-such-file.ini");
  struct Case {
    int share, line;
  } const cases[] = {{50, 16}, {50, 20}, {30, 16}, {70, 16}, {10, 16}, {90, 20}};
  for (const Case& c : cases) {
    // The share changes the height that is needed, so the minimum is worked out afresh for each
    // case and the layout is then made at exactly that height.
    s.trendHeight = c.share;
    const int need = ScorerMinHeight(400, c.line, 1024, s, false);
    ASSERT_GT(need, 0) << c.share << " " << c.line;
    const ScorerGeometry g = ComputeLayout(800, need, c.line, 1024, s, false, false, 20);
    EXPECT_FALSE(g.compact);
    for (const ScorerPlace& p : g.places) {
      // The cases with shares of 10 and 90 skip the row checks, but still must not be compact and
      // must keep the foot row at the bottom.
      if (p.id == 1002 && c.share >= 30 && c.share <= 70) {
        EXPECT_GE((p.cy - 32) / 6 - 2, c.line) << c.share << " " << c.line << ": a topic row";
      }
      if (p.id == 1004 && c.share >= 30 && c.share <= 70) {
        EXPECT_GE(p.cy, 5 * c.line) << c.share << " " << c.line << ": the hypnogram";
      }
      if (p.id == 1016) {
        EXPECT_EQ(p.y + p.cy, need) << "the foot row at the foot";
      }
    }
  }
  s.trendHeight = 50;
  EXPECT_LT(ScorerMinHeight(400, 16, 1024, s, false), 400) << "the factory pane of about 409 pixels does not scroll";
  EXPECT_EQ(ScorerMinHeight(400, 16, 1024, s, true), 0) << "write-protected";
  s.autoPanelHide = 1;
  // A fifth of 1024 is about 205: 150 falls below it and needs no minimum, 250 lies above it and
  // does.
  EXPECT_EQ(ScorerMinHeight(150, 16, 1024, s, false), 0) << "compact below a fifth of the screen";
  EXPECT_GT(ScorerMinHeight(250, 16, 1024, s, false), 250);
}

// One full session: score by key, close, reopen, and find the same stages in the file.
TEST_F(ScoreFiles, KeysScoreCloseWritesAndReopenRestores) {
  Make(false);
  Open();
  ASSERT_EQ(book_.openState, kScoreCreated);
  // Open passes 121, but the night's 3,600 s in 30-s epochs give 120, and that count wins.
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_RECORDEPOCHS, 0), 120);
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_CURRENTEPOCH, 0, 10);
  ASSERT_TRUE(ScoreKey(book_, 0, 5));
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 10) & 0xFFFF, HYPSTAGE_REM);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_CURRENTEPOCH, 0), 11);
  EXPECT_EQ(book_.lastStage, HYPSTAGE_REM);
  EXPECT_EQ(book_.lastEpoch, 10);
  // No epoch is set before this key; it lands on 11 because the previous one moved on. The check
  // after the reopen confirms it.
  EXPECT_TRUE(ScoreKey(book_, 0, 2));
  // Action 9 is outside the key map, and kind 1 in the next line is not key scoring; neither may
  // write.
  EXPECT_FALSE(ScoreKey(book_, 0, 9));
  EXPECT_FALSE(ScoreKey(book_, 1, 2));
  char label[OPT_EPOCHLABEL_SIZE];
  EXPECT_EQ(EpochLabel(book_, 10, label), 1);
  EXPECT_STRNE(label, "");
  // Epoch 50 was never scored, so the label left over from epoch 10 must be cleared.
  EXPECT_EQ(EpochLabel(book_, 50, label), 0);
  EXPECT_STREQ(label, "");

  CloseRecording(book_);
  EXPECT_EQ(book_.openState, kScoreNone);
  ASSERT_TRUE(fs::exists(Slot(1)));
  Open();
  ASSERT_EQ(book_.openState, kScoreOpened);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 10) & 0xFFFF, HYPSTAGE_REM);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 11) & 0xFFFF, HYPSTAGE_S2);
  CloseRecording(book_);
}

TEST_F(ScoreFiles, OnlyTheFifthScoreOpensItAndCreatesTheFirst) {
  // A score written as the fifth file by a single-score session.
  Make(false);
  Open();
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_CURRENTEPOCH, 0, 3);
  ScoreKey(book_, 0, 2);
  // Saving to the fifth file reopens on its base name, which creates a fresh first score. The
  // close below writes that one too, hence the removal of slot 1's file.
  ASSERT_EQ(SaveResult(book_, 1, Slot(5).c_str(), host_), 0);
  CloseRecording(book_);
  // Make overwrites the whole book, so the old record has to be deleted first or its handle would
  // be lost.
  book_.slots[0] = NSLEEPCHARTDeleteInfo(book_.slots[0]);
  fs::remove(Slot(1));
  ASSERT_TRUE(fs::exists(Slot(5)));
  Make(true);
  Open();
  EXPECT_EQ(book_.slotStates[4], kScoreOpened);
  // openState describes the current slot alone: the first was created although the fifth was
  // opened.
  EXPECT_EQ(book_.openState, kScoreCreated);
  EXPECT_EQ(book_.current, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(book_.slots[4], 3) & 0xFFFF, HYPSTAGE_S2);
  CloseRecording(book_);
  EXPECT_TRUE(fs::exists(Slot(1)));
}

TEST_F(ScoreFiles, WriteProtectionWritesNothing) {
  Make(false);
  book_.writeProtect = 1;
  Open();
  // A score still exists in memory for viewing; only keys and files are refused.
  ASSERT_EQ(book_.openState, kScoreCreated);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_READONLY, 0), 1);
  EXPECT_FALSE(ScoreKey(book_, 0, 2));
  EXPECT_EQ(SaveResult(book_, 0, nullptr, host_), -1);
  // True, since skipping the write is no failure.
  EXPECT_TRUE(AutoUpdateScore(book_, true, 0));
  CloseRecording(book_);
  EXPECT_FALSE(fs::exists(Slot(1)));
}

TEST_F(ScoreFiles, AnUnreadableScoreFileIsNeverReplaced) {
  { std::ofstream(Slot(1), std::ios::binary) << "not a score"; }
  Make(false);
  Open();
  EXPECT_EQ(book_.openState, kScoreNone);
  // The close must not write either: no slot counts as open.
  CloseRecording(book_);
  std::ifstream in(Slot(1), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "not a score");
}

TEST_F(ScoreFiles, SaveWritesReopensAndAFailedWriteIsReportedAndKept) {
  Make(false);
  Open();
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_CURRENTEPOCH, 0, 0);
  ScoreKey(book_, 0, 0);
  ASSERT_EQ(SaveResult(book_, 0, nullptr, host_), 0);
  EXPECT_EQ(book_.openState, kScoreOpened);
  EXPECT_TRUE(fs::exists(Slot(1)));
  // The automatic update rewrites the file and reads it back.
  ScoreKey(book_, 0, 1);
  EXPECT_TRUE(AutoUpdateScore(book_, true, 1));
  // Epoch 0 keeps its wake stage through the save, the next key and the read-back.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 0) & 0xFFFF, HYPSTAGE_WAKE);
  // A file that cannot be written: the score stays in memory and the save says so.
  const std::string missing = (dir_ / "gone" / "X.HYP").string();
  // The folder "gone" is never created, so the write has to fail.
  EXPECT_EQ(SaveResult(book_, 1, missing.c_str(), host_), -1);
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_CURRENTEPOCH, 0, 5);
  ScoreKey(book_, 0, 3);
  // The automatic update writes to the record's own data path, so pointing that at the missing
  // folder makes it fail.
  NSLEEPCHARTSetTextInfo(Cur(), HYPTEXT_DATAPATH, 0, missing.c_str());
  EXPECT_FALSE(AutoUpdateScore(book_, true, 6));
  // The stage is still there because a failed write skips the read-back.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 5) & 0xFFFF, HYPSTAGE_S3);
  EXPECT_EQ(SaveResult(book_, 7, nullptr, host_), -1);
}

}  // namespace
