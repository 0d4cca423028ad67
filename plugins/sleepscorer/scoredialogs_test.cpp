/*
 * Checks the scorer's settings files, the score book and the dialog functions on real files in the
 * test folder. The ScoreFiles tests share one book: Make sets it up, Open opens the slots, Cur
 * gives the current record and CloseRecording ends the test. The dialogs never appear: their
 * outcomes are passed as plain values, and a callback takes the place of the new-score dialog.
 * File names and slot files are looked at directly, so a test also notices a file that was written
 * or left out against expectation.
 */
#include "plugins/sleepscorer/scoredialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "libs/scoreload/scoreload.h"
#include "platform/failingsteps.h"
#include "platform/inifile.h"
#include "plugins/sleepscorer/scorebook_fixture.h"

namespace fs = std::filesystem;
using namespace sleepscorer;

namespace {

// Binary mode keeps CR and LF as they are on disk, so two results compare byte for byte. A file
// that cannot be opened reads as an empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ScoreFiles, SettingsRoundTrip) {
  const std::string ini = (dir_ / "HYPNOLOG.INI").string(), load = (dir_ / "SCORELOAD.INF").string();
  // A fresh folder: the defaults, and every key written at exit.
  ScorerSettings s{};
  // Neither file exists yet, so the values checked next are the built-in defaults.
  ReadScorerSettings(s, ini.c_str(), load.c_str());
  EXPECT_EQ(s.trendHeight, 50);
  EXPECT_EQ(s.maxEpoch, 4320);
  EXPECT_EQ(s.epochTime, 20);
  EXPECT_EQ(s.previewPrint, 1);
  EXPECT_EQ(s.autoUpdateFile, 1);
  EXPECT_STREQ(s.textFile, "");
  EXPECT_EQ(s.scoreLoadEnable, 0);
  ASSERT_TRUE(WriteScorerSettings(s, ini.c_str(), load.c_str()));
  const char* order[] = {"TrendHeight=50", "TrendWidth=75", "MaxEpoch=4320", "EpochTime=20", "PreviewPrint=1",
                         "ReportTextMode=0", "NonScoreSPTSw=0", "AutoPanelHide=0", "LastChgEpochSw=0",
                         "ShowUpdateMarkSw=0", "AutoUpdateFile=1", "WriteMaskOFF=0", "InitScoreType=0",
                         "TextFile=", "CSVFile="};
  // Each key is searched from the place where the one before it was found, so the loop fails when
  // a key is missing and also when the keys stand in another order.
  const std::string text = ReadAll(ini);
  size_t at = 0;
  for (const char* k : order) {
    const size_t p = text.find(k, at);
    ASSERT_NE(p, std::string::npos) << k;
    at = p;
  }
  EXPECT_EQ(text.find("LoadScoreFilePath"), std::string::npos);  // the format import is off
  // A save with the format import off must not create the import's settings file.
  EXPECT_FALSE(fs::exists(load));

  // With the format import on, its keys go along.
  plat::IniWriteString("INITIAL", "Enable", "1", load.c_str());
  // The values differ from the defaults checked above, so a key that is not written or not read
  // back shows up in the comparison below.
  s.trendWidth = 60, s.reportTextMode = 1, s.initScoreType = 3, s.txLoadType = 4;
  std::strcpy(s.textFile, "C:\\SCORES\\\x83\x5C\x83\x74\x83\x67.TXT");  // a trail byte 0x5C inside
  std::strcpy(s.csvFile, "C:\\R.CSV");
  std::strcpy(s.loadScoreFilePath, "D:\\IN\\A.TXT");
  // The switch is set by hand because s was read before Enable was in the file; back gets its 1
  // from the file itself.
  s.scoreLoadEnable = 1;
  ASSERT_TRUE(WriteScorerSettings(s, ini.c_str(), load.c_str()));
  ScorerSettings back{};
  ReadScorerSettings(back, ini.c_str(), load.c_str());
  // The comparison covers the whole struct, with the bytes behind each text's NUL. It holds only
  // because both structs start zeroed and the reader leaves no remains in the path buffers.
  EXPECT_EQ(std::memcmp(&s, &back, sizeof s), 0);
  // Without SCORELOAD.INF's Enable the import keys are neither read nor written.
  ScorerSettings off{};
  ReadScorerSettings(off, ini.c_str(), nullptr);
  EXPECT_STREQ(off.loadScoreFilePath, "");
  EXPECT_EQ(off.txLoadType, 0);
  EXPECT_STREQ(off.csvFile, "C:\\R.CSV");
}

// Each file step of the settings save failed in turn, with and without the format import:
// the save answers false and both files stay byte for byte; the save that fails nothing
// writes every key.
TEST_F(ScoreFiles, FailedSettingsSaveLeavesBothFiles) {
  const std::string ini = (dir_ / "HYPNOLOG.INI").string(), load = (dir_ / "SCORELOAD.INF").string();
  for (const bool import : {false, true}) {
    SCOPED_TRACE(import ? "format import on" : "format import off");
    std::ofstream(ini, std::ios::binary) << "[INITIAL]\r\nTrendWidth=40\r\nLoadScoreFilePath=C:\\OLD.TXT\r\n";
    std::ofstream(load, std::ios::binary) << "[INITIAL]\r\nEnable=1\r\nTxLoadType=2\r\n";
    const std::string iniBefore = ReadAll(ini), loadBefore = ReadAll(load);
    ScorerSettings s{};
    ReadScorerSettings(s, ini.c_str(), load.c_str());
    // The file says Enable=1 in both rounds; only the value in s decides whether the save takes
    // the import keys along.
    s.trendWidth = 60, s.txLoadType = 5, s.scoreLoadEnable = import ? 1 : 0;
    std::strcpy(s.loadScoreFilePath, "D:\\NEW.TXT");
    int steps = 0;
    // The first callback is the save, the second judges each run in which step n failed, and the
    // returned value is that of the run where nothing failed.
    const bool saved = plat::WithEachFileStepFailed(
        [&] { return WriteScorerSettings(s, ini.c_str(), load.c_str()); },
        [&](int n, bool answer) {
          EXPECT_FALSE(answer) << "step " << n;
          EXPECT_EQ(ReadAll(ini), iniBefore) << "step " << n;
          EXPECT_EQ(ReadAll(load), loadBefore) << "step " << n;
        },
        &steps);
    EXPECT_TRUE(saved);
    // The lower bound makes sure that steps were really failed. With a count of 0 the callback
    // would never have run and its checks would have proved nothing.
    EXPECT_GE(steps, import ? 8 : 4);
    // The disk full from each step on: putting the first file back must need no space.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << iniBefore;
    // The successful save above changed the files, so both get their earlier bytes back. Without
    // this the comparisons with iniBefore and loadBefore would fail for the wrong reason.
    std::ofstream(load, std::ios::binary | std::ios::trunc) << loadBefore;
    const bool savedFull = plat::WithDiskFullFromEachStep(
        [&] { return WriteScorerSettings(s, ini.c_str(), load.c_str()); },
        [&](int n, bool answer) {
          EXPECT_FALSE(answer) << "disk full from step " << n;
          EXPECT_EQ(ReadAll(ini), iniBefore) << "disk full from step " << n;
          EXPECT_EQ(ReadAll(load), loadBefore) << "disk full from step " << n;
        });
    EXPECT_TRUE(savedFull);
    ScorerSettings back{};
    ReadScorerSettings(back, ini.c_str(), load.c_str());
    EXPECT_EQ(back.trendWidth, 60);
    // SCORELOAD.INF still holds Enable=1, so this read takes the import keys in both rounds. With
    // the import off they show the old 2 and C:\OLD.TXT, which proves that the save left them
    // alone.
    EXPECT_EQ(back.txLoadType, import ? 5 : 2);
    EXPECT_STREQ(back.loadScoreFilePath, import ? "D:\\NEW.TXT" : "C:\\OLD.TXT");
  }
}

TEST_F(ScoreFiles, ModeAndStandardFiles) {
  const std::string opt = (dir_ / "HYPNOOPT.INI").string();
  // Without the options file the mode is single score; any of the tested values other than 0 turns
  // multi-score on.
  EXPECT_FALSE(ReadMultiScore(opt.c_str()));
  for (const char* v : {"0", "1", "2"}) {
    plat::IniWriteString("INITIAL", "ScoreOption", v, opt.c_str());
    EXPECT_EQ(ReadMultiScore(opt.c_str()), std::strcmp(v, "0") != 0) << v;
  }
  EXPECT_STREQ(StandardFile(0), "NHYPVIEW.INF");
  EXPECT_STREQ(StandardFile(3), "NHYPVIEW4.INF");
  // A number outside the four standards falls back to the file of standard 0.
  EXPECT_STREQ(StandardFile(9), "NHYPVIEW.INF");
  Make(true);
  book_.standardFlags[2] = book_.standardFlags[3] = 0;
  EXPECT_EQ(OfferedStandards(book_), (std::vector<int>{0, 1}));
  book_.standardFlags[1] = 0;
  EXPECT_EQ(OfferedStandards(book_).size(), 1u);  // one entry: the list stays hidden
  // Standard 0 still has its flag here, so the empty list comes from the mode alone.
  book_.multiScore = 0;
  EXPECT_TRUE(OfferedStandards(book_).empty());
}

TEST(ScoreDialogs, NewScoreArithmeticAndChoices) {
  // 8 hours at 200 Hz in 30-second epochs.
  EXPECT_EQ(DialogTotalEpochs(28800 * 200, 200, 30), 960);
  // 28800 * 200 points at 200 points a second are 28800 seconds, and 28800 / 30 gives 960 epochs.
  EXPECT_EQ(NewScoreEpochs(28800 * 200, 200, 30), 960);
  // A rate or an epoch length of 0 must answer 0 before it is used as a divisor.
  EXPECT_EQ(DialogTotalEpochs(28800 * 200, 0, 30), 0);
  EXPECT_EQ(NewScoreEpochs(28800 * 200, 200, 0), 0);
  EXPECT_EQ(EpochLengthChoices(0).size(), 3u);
  EXPECT_EQ(EpochLengthChoices(1).size(), 3u);
  ASSERT_EQ(EpochLengthChoices(2).size(), 4u);
  EXPECT_EQ(EpochLengthChoices(3).back().text, " 60 sec ");
  EXPECT_EQ(EpochLengthChoices(3).back().data, 60);
  struct Case { int32_t epoch, type, epochAfter; };
  // Each row holds the epoch length before, the chosen standard and the length after. Types 1 and
  // 2 force 30 seconds, so 20 and 10 both become 30; types 0 and 3 leave the length as it was,
  // even 60 for type 3.
  const Case cases[] = {{20, 0, 20}, {20, 1, 30}, {10, 2, 30}, {60, 3, 60}, {30, 0, 30}};
  for (const Case& c : cases) {
    NewScoreValues v{c.epoch, 0};
    ChooseScoreType(v, c.type);
    EXPECT_EQ(v.epochTime, c.epochAfter) << c.type;
    EXPECT_EQ(v.scoreType, c.type);
  }
}

TEST_F(ScoreFiles, NewScoreReplacesTheCurrentOne) {
  Make(false);
  Open();
  // Set after Open, so that the 960 epochs expected below can only come from the newly made score
  // and not from the record that Open prepared.
  book_.totalPoints = 28800 * 200;
  // The key below scores epoch 2, which gives the new score an old stage to lose.
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_CURRENTEPOCH, 0, 2);
  ASSERT_TRUE(ScoreKey(book_, 0, 1));
  ASSERT_TRUE(MakeNewScore(book_, NewScoreValues{30, 0}));
  EXPECT_EQ(book_.openState, kScoreCreated);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_RECORDEPOCHS, 0), 960);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_EPOCHTIME, 0), 30);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_DATASTATE, 0), HYPDATA_NEW);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_MODIFIED, 0), 1);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 2) & 0xFFFF, 0);  // the old stages are gone
  char path[kPathSize];
  NSLEEPCHARTGetTextInfo(Cur(), HYPTEXT_DATAPATH, 0, path);
  // The new score keeps the slot's data path, so a later write goes to the same slot file.
  EXPECT_EQ(std::string(path), Slot(1));
  book_.rate = 0;  // never divided by
  EXPECT_FALSE(MakeNewScore(book_, NewScoreValues{30, 0}));
  book_.rate = 200;
  book_.openState = kScoreNone;
  EXPECT_FALSE(MakeNewScore(book_, NewScoreValues{30, 0}));
  CloseRecording(book_);
}

// Plays the new-score dialog: make says whether it ends with a score, pick is the epoch length
// chosen in it, and calls counts how often it was asked. The book is borrowed and must outlive the
// struct.
struct Asked {
  bool make;
  int32_t pick;
  ScoreBook* book;
  int calls = 0;
};
// Matches the callback in NewScoreAsk. The picked length is handed back before the outcome is
// decided, because the caller needs it after a cancel too; MakeNewScore runs only when make is
// set.
bool Ask(void* c, int32_t* epochTime) {
  auto* a = static_cast<Asked*>(c);
  ++a->calls;
  *epochTime = a->pick;
  return a->make && MakeNewScore(*a->book, NewScoreValues{a->pick, 0});
}

TEST_F(ScoreFiles, SelectStateTable) {
  Make(true);
  Open();
  ASSERT_EQ(book_.openState, kScoreCreated);
  Asked none{false, 30, &book_};
  const NewScoreAsk ask{&none, Ask};
  // Starts as true, so the first check proves that SwitchScore itself writes false when nothing
  // changes.
  bool switched = true;
  // The current slot again, or a dialog that was cancelled: nothing changes, nothing is written.
  EXPECT_EQ(SwitchScore(book_, 0, kSelectChosen, ask, &switched), 0);
  EXPECT_FALSE(switched);
  // 2 is neither kSelectChosen nor kSelectNew, so it stands for a cancelled dialog although slot 4
  // differs from the current one.
  EXPECT_EQ(SwitchScore(book_, 4, 2, ask, &switched), 0);
  EXPECT_FALSE(switched);
  EXPECT_FALSE(fs::exists(Slot(1)));
  // SlotText counts slots from 1, while SwitchScore, SelectEnabled and NewEnabled count from 0:
  // text 12 belongs to choice 11.
  EXPECT_EQ(SlotText(book_, 1), " Epoch 30  R&K Standard");
  EXPECT_EQ(SlotText(book_, 12), " No Data ");
  EXPECT_TRUE(SelectEnabled(book_, 0));
  EXPECT_FALSE(NewEnabled(book_, 0));
  EXPECT_FALSE(SelectEnabled(book_, 11));
  EXPECT_TRUE(NewEnabled(book_, 11));

  // Selecting slot 12: slot 1 is written first, slot 12 is created.
  EXPECT_EQ(SwitchScore(book_, 11, kSelectChosen, ask, &switched), kScoreOpened);
  EXPECT_TRUE(switched);
  EXPECT_EQ(book_.current, 11);
  EXPECT_TRUE(fs::exists(Slot(1)));
  EXPECT_EQ(book_.slotStates[11], kScoreOpened);

  // New on an empty slot, cancelled after picking 10 s: the slot is made with 10-second epochs.
  Asked cancel{false, 10, &book_};
  EXPECT_EQ(SwitchScore(book_, 6, kSelectNew, NewScoreAsk{&cancel, Ask}, &switched), kScoreOpened);
  EXPECT_EQ(cancel.calls, 1);
  EXPECT_EQ(book_.current, 6);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_EPOCHTIME, 0), 10);
  // The picked length also becomes the book's own epoch length, not just that of the record.
  EXPECT_EQ(book_.epochTime, 10);
  EXPECT_EQ(SlotText(book_, 7), " Epoch 10  R&K Standard");

  // New that makes a score: the outcome is 1.
  Asked make{true, 20, &book_};
  // Ask makes the score in the book's current slot, so SwitchScore must have moved to slot index 2
  // before it calls back; the record's 20 seconds below come from there.
  EXPECT_EQ(SwitchScore(book_, 2, kSelectNew, NewScoreAsk{&make, Ask}, &switched), kScoreCreated);
  EXPECT_EQ(book_.openState, kScoreCreated);
  EXPECT_EQ(NSLEEPCHARTGetInfo(Cur(), HYPINFO_EPOCHTIME, 0), 20);
  CloseRecording(book_);
}

TEST_F(ScoreFiles, SwitchingUnderWriteProtectionWritesNothing) {
  Make(true);
  book_.writeProtect = 1;
  Open();
  ASSERT_NE(book_.openState, kScoreNone);
  Asked none{false, 30, &book_};
  // The switched pointer may be null when the caller does not need the answer.
  EXPECT_EQ(SwitchScore(book_, 4, kSelectChosen, NewScoreAsk{&none, Ask}, nullptr), kScoreOpened);
  EXPECT_EQ(SwitchScore(book_, 0, kSelectChosen, NewScoreAsk{&none, Ask}, nullptr), kScoreOpened);
  CloseRecording(book_);
  // Looked at after CloseRecording, so a write at closing would be caught as well as one at
  // switching.
  for (int n = 1; n <= kSlots; ++n) EXPECT_FALSE(fs::exists(Slot(n))) << n;
}

TEST_F(ScoreFiles, SetupTakesSlotOneAndWritesEverySlot) {
  Make(true);
  Open();
  Asked none{false, 30, &book_};
  // Moves the current slot away from slot 1, so that the test can tell values taken from slot 1's
  // record from those of the current record.
  ASSERT_EQ(SwitchScore(book_, 4, kSelectChosen, NewScoreAsk{&none, Ask}, nullptr), kScoreOpened);
  NSLEEPCHARTSetInfo(book_.slots[0], HYPINFO_TOPICENABLE, 0, 2);
  NSLEEPCHARTSetTextInfo(book_.slots[0], HYPTEXT_TOPICLABEL, 1, "Snore");
  NSLEEPCHARTSetInfo(book_.slots[0], HYPINFO_MAXSTAGE, 0, 8);
  // Slot 1 has 8 and the current record 9. An alphaDelta of 1 therefore proves that the switch
  // comes from the current record, while the topics come from slot 1.
  NSLEEPCHARTSetInfo(book_.slots[4], HYPINFO_MAXSTAGE, 0, 9);
  ScorerSettings s{};
  ReadScorerSettings(s, "no-such-file.ini");
  SetupValues v = SetupOpen(book_, s);
  EXPECT_EQ(v.topicCount, 2);
  EXPECT_STREQ(v.topicLabel[1], "Snore");
  EXPECT_EQ(v.alphaDelta, 1);
  EXPECT_EQ(v.autoUpdateFile, 1);
  v.topicCount = 0, v.timeUnit = 2, v.nonScoreSpt = 1, v.lastChgEpoch = 1, v.initScoreType = 3;
  std::strcpy(v.topicShort[0], "Sn");
  SetupApply(book_, s, v);
  EXPECT_EQ(s.nonScoreSpt, 1);
  EXPECT_EQ(s.lastChgEpoch, 1);
  EXPECT_EQ(book_.initScoreType, 3);
  // Slots that were never selected are checked too. Slot 1 goes from 8 to 9 because alphaDelta was
  // left at 1 in the values.
  for (int i = 0; i < kSlots; ++i) {
    EXPECT_EQ(NSLEEPCHARTGetInfo(book_.slots[i], HYPINFO_TOPICENABLE, 0), 0) << i;
    EXPECT_EQ(NSLEEPCHARTGetInfo(book_.slots[i], HYPINFO_MAXSTAGE, 0), 9) << i;
    EXPECT_EQ(NSLEEPCHARTGetInfo(book_.slots[i], HYPINFO_REPORTTIMEMODE, 0), 2) << i;
    EXPECT_EQ(NSLEEPCHARTGetInfo(book_.slots[i], HYPINFO_NONSCORESPT, 0), 1) << i;
    char t[16];
    NSLEEPCHARTGetTextInfo(book_.slots[i], HYPTEXT_TOPICSHORT, 0, t);
    EXPECT_STREQ(t, "Sn") << i;
  }
  CloseRecording(book_);
}

TEST_F(ScoreFiles, CompareOffersOnlyTheSameStandard) {
  Make(true);
  Open();
  Asked none{false, 30, &book_};
  ASSERT_EQ(SwitchScore(book_, 1, kSelectChosen, NewScoreAsk{&none, Ask}, nullptr), kScoreOpened);
  ASSERT_EQ(SwitchScore(book_, 2, kSelectChosen, NewScoreAsk{&none, Ask}, nullptr), kScoreOpened);
  NSLEEPCHARTSetInfo(book_.slots[1], HYPINFO_SCOREMODE, 0, 1);  // AASM2007(ADULT)
  EXPECT_EQ(CompareFirstSlots(book_), (std::vector<int>{0, 1, 2}));
  // The first slot is offered as its own partner; slot index 1 drops out because its standard was
  // changed to 1.
  EXPECT_EQ(CompareSecondSlots(book_, 0), (std::vector<int>{0, 2}));
  EXPECT_EQ(CompareSecondSlots(book_, 1), (std::vector<int>{1}));
  // A first slot beyond the book gives an empty list instead of being used as an index.
  EXPECT_TRUE(CompareSecondSlots(book_, 20).empty());
  const char table[] = "a,b\r\nc,d\r\n\r\ne\0f";
  // The empty line between two line ends stays as an entry, and the NUL inside the text ends it
  // before the f. The size minus 1 leaves out only the literal's own closing NUL.
  EXPECT_EQ(TableLines(table, sizeof table - 1), (std::vector<std::string>{"a,b", "c,d", "", "e"}));
  // Three characters end before the first carriage return, so a last line without a line end still
  // counts.
  EXPECT_EQ(TableLines(table, 3), (std::vector<std::string>{"a,b"}));
  CloseRecording(book_);
}

TEST(ScoreDialogs, RememberedPathsAndTheSevenCharacterRule) {
  struct Case {
    const char* remembered;
    uint32_t base;
    bool clear;
    const char* folder;
    const char* file;
    uint32_t flags;
    const char* after;
  };
  const Case cases[] = {
      {"A.TXT", kShareAware, true, "", "", kShareAware, ""},                        // import: emptied
      {"A.TXT", kShareAware | kOverwritePrompt, false, "", "", kShareAware | kOverwritePrompt, "A.TXT"},
      {"C:\\D\\S.TXT", kShareAware, true, "C:\\D", "C:\\D\\S.TXT", kShareAware | kPathMustExist, "C:\\D\\S.TXT"},
      {"ABCDEFG", kShareAware, true, "", "ABCDEFG", kShareAware | kPathMustExist, "ABCDEFG"},
      {"C:\\\x95\x5C\\X.TXT", kShareAware, false, "C:\\\x95\x5C", "C:\\\x95\x5C\\X.TXT",
       kShareAware | kPathMustExist, "C:\\\x95\x5C\\X.TXT"},  // a trail byte 0x5C is no separator
  };
  for (const Case& c : cases) {
    // A writable copy for each case, because PrepareFileDialog may empty the remembered path in
    // place.
    char remembered[kSettingsPathSize];
    std::strcpy(remembered, c.remembered);
    const FileDialogStart d = PrepareFileDialog(remembered, c.base, c.clear);
    EXPECT_STREQ(d.folder, c.folder) << c.remembered;
    EXPECT_STREQ(d.file, c.file) << c.remembered;
    EXPECT_EQ(d.flags, c.flags) << c.remembered;
    EXPECT_STREQ(remembered, c.after) << c.remembered;
  }
  char filter[260];
  const char text[] = "Text File(*.TXT)|*.TXT|All Files(*.*)|*.*|";
  // The text has 42 characters and each separator becomes one NUL in place, so with the two
  // closing NULs 44 bytes are used. As sizeof text counts 43, that is sizeof text + 1.
  ASSERT_EQ(FilterBytes(text, filter, sizeof filter), sizeof text + 1);
  EXPECT_STREQ(filter, "Text File(*.TXT)");
  // The first part has 16 characters and its NUL stands at 16, so the pattern begins at 17.
  EXPECT_STREQ(filter + 17, "*.TXT");
  EXPECT_EQ(filter[sizeof text - 1], 0);
  EXPECT_EQ(filter[sizeof text], 0);
  const std::string longText(400, 'x');
  EXPECT_EQ(FilterBytes(longText.c_str(), filter, sizeof filter), 260u);
}

// The format import writes the pre-stages of the current record, which then show as its
// temporary score.
TEST_F(ScoreFiles, ImportedLinesBecomePreStagesOfTheRecord) {
  Make(false);
  Open();
  const std::string in = (dir_ / "IN.TXT").string();
  std::ofstream(in, std::ios::binary) << "Epoch,Stage\r\n1,W\r\n2,2\r\n4,R\r\n0,3\r\n";
  scoreload::ScoreImport im;
  scoreload::DefaultFormat(im.format);
  im.format.dataStartLine = 1, im.format.dataLineBias = 1, im.format.checkEpochNo = 1;
  im.startEpoch = 0;
  ASSERT_TRUE(scoreload::OpenImportFile(im, in.c_str()));
  const scoreload::ImportTarget t{book_.totalPoints, book_.rate, book_.epochTime, {22, 0, 0}};
  // A lambda without captures, so that it converts to the plain function pointer of the sink; the
  // record travels as the context instead.
  auto put = [](void* c, int32_t e, int32_t stage, int32_t topics) {
    NSLEEPCHARTSetPreStageInfo(static_cast<HHYPINFO>(c), e, stage, topics, 0);
  };
  EXPECT_EQ(scoreload::RunImport(im, t, scoreload::StageSink{Cur(), put}), 4);
  // The line numbered 0 lies before the first epoch: skipped, and said so.
  EXPECT_EQ(im.skipped, 1);
  char note[256];
  EXPECT_GT(ImportSkippedText(im.skipped, note, sizeof note), 0);
  EXPECT_NE(std::string(note).find(" 1 "), std::string::npos) << note;
  EXPECT_EQ(ImportSkippedText(0, note, sizeof note), 0);
  EXPECT_STREQ(note, "");
  // With the temporary score switched on, the stage query answers the pre-stages instead of the
  // score's own stages.
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_TEMPSCORE, 0, 1);
  // The number in the line places the stage, not the line's position: 4,R is the third data line
  // but lands at index 3, and index 2 stays 0 because no line is numbered 3.
  const int32_t expected[] = {HYPSTAGE_WAKE, HYPSTAGE_S2, 0, HYPSTAGE_REM};
  for (int e = 0; e < 4; ++e) EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), e) & 0xFFFF, expected[e]) << e;
  NSLEEPCHARTSetInfo(Cur(), HYPINFO_TEMPSCORE, 0, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(Cur(), 0) & 0xFFFF, 0);  // the score itself is untouched
  scoreload::CloseImportFile(im);
  CloseRecording(book_);
}

}  // namespace
