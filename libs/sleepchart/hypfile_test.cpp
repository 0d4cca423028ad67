// The hypno data file through SIGSTORE: round trip, data states, copies, score tables of a held
// file, and saves that must leave the old file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "sigstore.h"
#include "sleepchart_fixtures.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace sleepchart_test;

namespace {

// At the 30 s epochs PrepareNight sets, 900 epochs are 27000 s or 7.5 hours, so a night begun at
// 23:50 ends at 07:20 on the next day.
constexpr int32_t kNight = 900;

// Values fill the STARTTIME slots in the order given: year, month, day, hour, minute, second. A
// shorter list would leave the later slots as they were.
void SetStart(HHYPINFO h, std::initializer_list<int32_t> t) {
  int i = 0;
  for (int32_t v : t) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i++, v);
}

// A scored night in state 1 (new), with patient texts and user values.
void PrepareNight(HHYPINFO h, int32_t epochs = kNight) {
  // A failed ASSERT returns from this helper only, not from the test that called it, and it
  // compiles here because the helper returns void.
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, epochs), 1);
  FillNight(h, epochs);
  SetStart(h, {2026, 12, 31, 23, 50, 0});
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTSetInfo(h, HYPINFO_SCOREMODE, 0, 2);
  NSLEEPCHARTSetInfo(h, HYPINFO_USERINFO, 0, 1);
  // The eight values run from -3 to 6997 and all differ, so a lost sign or two swapped slots would
  // show when they are read back.
  for (int i = 0; i < 8; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_USERDATA, i, 1000 * i - 3);
  NSLEEPCHARTSetPatientText(h, 11, "ID-0042");
  NSLEEPCHARTSetPatientText(h, 13, "山田");
  // 131 characters are more than the 127 a file keeps per text, so the round trip also covers the
  // cut.
  NSLEEPCHARTSetPatientText(h, 305, std::string(131, 'c').c_str());
  // The state decides what SaveHypnoData does: new makes it write to the path it is given, while
  // HYPDATA_NONE writes nothing.
  NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
}

int32_t State(HHYPINFO h) { return NSLEEPCHARTGetInfo(h, HYPINFO_DATASTATE, 0); }
int32_t Count(HHYPINFO h) { return NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0); }

void ExpectNight(HHYPINFO h, int32_t epochs = kNight) {
  ASSERT_EQ(Count(h), epochs);
  // The stage is in the low 16 bits and the topics in the high 16. The shift is done unsigned
  // because topic bit 15 lands on bit 31, the sign bit of an int32_t. ASSERT stops at the first
  // wrong epoch instead of reporting up to 900.
  for (int32_t e = 0; e < epochs; ++e)
    ASSERT_EQ(NSLEEPCHARTGetStageInfo(h, e), int32_t(uint32_t(NightStage(e)) | uint32_t(NightTopics(e)) << 16)) << e;
}

// Returns true on success. Switching off sets fixed normal attributes or mode 0644; it does not
// bring back what the file had before.
bool MakeReadOnly(const std::string& path, bool on) {
#ifdef _WIN32
  return SetFileAttributesA(path.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
  return chmod(path.c_str(), on ? 0444 : 0644) == 0;
#endif
}

}  // namespace

TEST(HypFile, RoundTripOfNineHundredEpochs) {
  const std::string path = Scratch("night.HYP");
  {
    // This record ends with the block, so what is checked after it can come only from the file.
    Record r;
    PrepareNight(r);
    ASSERT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
    EXPECT_EQ(State(r), HYPDATA_OPENED);
    EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_MODIFIED, 0), 0);
    EXPECT_EQ(NSLEEPCHARTCloseHypnoData(r), 1);
  }
  Record r;
  ASSERT_EQ(NSLEEPCHARTOpenHypnoData(r, path.c_str()), 1);
  EXPECT_EQ(State(r), HYPDATA_OPENED);
  ExpectNight(r);  // stages and topics 1 to 16
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_TEMPSCORE, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_LOADEDEPOCHS, 0), kNight);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_SCOREMODE, 0), 2);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 30);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_USERINFO, 0), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_USERDATA, i), 1000 * i - 3);
  const int32_t start[6] = {2026, 12, 31, 23, 50, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_STARTTIME, i), start[i]);
  char text[132];
  NSLEEPCHARTGetPatientText(r, 13, text);
  EXPECT_STREQ(text, "山田");
  EXPECT_EQ(NSLEEPCHARTGetPatientText(r, 305, text), 127) << "a file holds 127 characters per text";
  char dataPath[260];
  NSLEEPCHARTGetTextInfo(r, HYPTEXT_DATAPATH, 0, dataPath);
  EXPECT_EQ(path, dataPath);
  // Capacity: the stored table of 1000 raised to 2000 epochs, plus 100.
  EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, 2099, 1, 0, 0), 2100);
  // The call above returned the new epoch count, 2100, for the last slot, 2099. Index 2100 is one
  // past the table and gives -1.
  EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, 2100, 1, 0, 0), -1);
}

// One record is taken through the states in turn, each save starting from what the previous step
// left, so the order of the steps matters.
TEST(HypFile, DataStates) {
  const std::string path = Scratch("states.HYP");
  Record r;
  PrepareNight(r, 50);
  NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_NONE);
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 0);
  // This needs a scratch path with no file on it yet. The failed open must also keep the 50 epochs
  // in r, because the save further down writes them.
  EXPECT_FALSE(NSLEEPCHARTOpenHypnoData(r, path.c_str())) << "state 0 writes nothing";
  NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  // A new record has to be given a path; without one the save fails and the state stays new, so it
  // can be tried again.
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, nullptr), 0);
  EXPECT_EQ(State(r), HYPDATA_NEW);
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
  EXPECT_EQ(State(r), HYPDATA_OPENED);
  // State 2 writes to the stored path and ends closed with the counts cleared.
  NSLEEPCHARTSetStageInfo(r, 3, HYPSTAGE_REM, 0, 0);
  // No path is needed now: the save in state new stored it in the record.
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, nullptr), 1);
  EXPECT_EQ(State(r), HYPDATA_NONE);
  EXPECT_EQ(Count(r), 0);
  ASSERT_EQ(NSLEEPCHARTOpenHypnoData(r, path.c_str()), 1);
  EXPECT_EQ(Count(r), 50);
  // The mask drops the topics in the upper half and leaves the stage code.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 3) & 0xFFFF, HYPSTAGE_REM);
  // State 3 rewrites the stored path and ends in state 2 with the counts cleared.
  NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_REWRITE);
  NSLEEPCHARTSetStageInfo(r, 4, HYPSTAGE_S4, 0, 0);
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, nullptr), 1);
  EXPECT_EQ(State(r), HYPDATA_OPENED);
  EXPECT_EQ(Count(r), 0);
  // A second record reads the result, since r ended with its counts cleared and so has no epochs
  // to compare.
  Record again;
  ASSERT_EQ(NSLEEPCHARTOpenHypnoData(again, path.c_str()), 1);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(again, 4) & 0xFFFF, HYPSTAGE_S4);
}

TEST(HypFile, UnreadableFilesLeaveTheRecord) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 10), 1);
  NSLEEPCHARTSetStageInfo(r, 2, HYPSTAGE_WAKE, 0, 0);
  EXPECT_EQ(NSLEEPCHARTOpenHypnoData(r, Scratch("missing.HYP").c_str()), 0);
  const std::string junk = Scratch("junk.HYP");
  WriteText(junk, "not a recording at all, only text");
  EXPECT_EQ(NSLEEPCHARTOpenHypnoData(r, junk.c_str()), 0);
  EXPECT_EQ(State(r), HYPDATA_NONE);
  // The value is compared unmasked: the epoch was set with topics 0, so the packed value is the
  // stage code alone.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 2), HYPSTAGE_WAKE);
}

TEST(HypFile, CopyOfARangeCarriesTheNextDay) {
  // Epoch 100 begins 3000 s or 50 minutes after 23:50, at 00:40, so the date moves on: over a
  // year's end, into 29 February of a leap year and over the end of a 30-day month. Epoch 10
  // begins after 5 minutes, at 23:55, and keeps its date.
  const struct {
    std::initializer_list<int32_t> start;
    int32_t first;
    int32_t date[3];
  } cases[] = {
      {{2026, 12, 31, 23, 50, 0}, 100, {2027, 1, 1}},
      {{2028, 2, 28, 23, 50, 0}, 100, {2028, 2, 29}},
      {{2026, 4, 30, 23, 50, 0}, 100, {2026, 5, 1}},
      {{2026, 4, 30, 23, 50, 0}, 10, {2026, 4, 30}},
  };
  for (const auto& c : cases) {
    const std::string path = Scratch("copy.HYP");
    Record r;
    PrepareNight(r, 400);
    SetStart(r, c.start);
    // The last epoch given is not copied: 100 to 200 fills entries 0 to 99 of the copy, and entry
    // 100 is expected to be 0.
    EXPECT_EQ(NSLEEPCHARTCopyHypnoData(r, path.c_str(), c.first, c.first + 100), 1);
    EXPECT_EQ(State(r), HYPDATA_NEW) << "a copy moves no state";
    Record copy;
    ASSERT_EQ(NSLEEPCHARTOpenHypnoData(copy, path.c_str()), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(NSLEEPCHARTGetInfo(copy, HYPINFO_STARTTIME, i), c.date[i]) << c.first;
    // Only the date is expected to change; hour and minute stay as set on the source.
    EXPECT_EQ(NSLEEPCHARTGetInfo(copy, HYPINFO_STARTTIME, 3), 23);
    EXPECT_EQ(NSLEEPCHARTGetInfo(copy, HYPINFO_STARTTIME, 4), 50);
    // The copy keeps the source's epoch count, not the length of the range.
    EXPECT_EQ(Count(copy), 400);
    for (int32_t e = 0; e < 100; ++e)
      ASSERT_EQ(NSLEEPCHARTGetStageInfo(copy, e),
                int32_t(uint32_t(NightStage(c.first + e)) | uint32_t(NightTopics(c.first + e)) << 16));
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(copy, 100), 0) << "later entries stay 0";
  }
  Record none;
  EXPECT_EQ(NSLEEPCHARTCopyHypnoData(none, Scratch("none.HYP").c_str(), 0, 10), 0) << "state 0";
}

TEST(HypFile, ScoreTableOfAHeldFile) {
  const std::string path = Scratch("held.HYP");
  {
    Record r;
    PrepareNight(r, 200);
    ASSERT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
    // Epoch 7 lies within the night, so the count returned stays 200. The record still holds the
    // file after the save, which is what lets SaveScoreFile update it.
    EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, 7, HYPSTAGE_S1REM, 0x4000, 0), 200);
    EXPECT_EQ(NSLEEPCHARTSaveScoreFile(r, 0), 1) << "updated in place";
    NSLEEPCHARTCloseHypnoData(r);
    EXPECT_EQ(NSLEEPCHARTSaveScoreFile(r, 0), 0) << "nothing held, no epochs";
  }
  HBIOFILE f = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 30);
  ASSERT_NE(f, nullptr);
  // The score info is read through the same handle that LoadScoreFile is given next.
  ASSERT_GT(PSGFILEReadScoreInfo(f, 0, 1), 0);
  Record r;
  EXPECT_EQ(NSLEEPCHARTLoadScoreFile(r, f), 1);
  EXPECT_EQ(Count(r), 200);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 7), int32_t(HYPSTAGE_S1REM | 0x4000u << 16));
  // The neighbouring epoch still has its first values, so the update in place changed epoch 7
  // without shifting the table.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 8), int32_t(uint32_t(NightStage(8)) | uint32_t(NightTopics(8)) << 16));
  // The caller still owns the handle after LoadScoreFile and closes it here.
  SIGSTORECloseBioFile(f);
  EXPECT_EQ(NSLEEPCHARTLoadScoreFile(r, nullptr), 0);
}

TEST(HypFile, FailedSaveOntoReadOnlyTargetKeepsTheOldFile) {
  const std::string path = Scratch("readonly.HYP");
  Record r;
  PrepareNight(r, 100);
  ASSERT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 1);
  NSLEEPCHARTCloseHypnoData(r);
  const Bytes before = ReadBytes(path);
  ASSERT_TRUE(MakeReadOnly(path, true));
  // Some users, such as root, can write despite mode 0444, and then the save would succeed. Mode
  // r+b tests for this without truncating the file.
  FILE* probe = std::fopen(path.c_str(), "r+b");
  if (probe) {
    std::fclose(probe);
    MakeReadOnly(path, false);
    GTEST_SKIP() << "this user writes read-only files";
  }
  ASSERT_EQ(NSLEEPCHARTOpenHypnoData(r, path.c_str()), 1);
  NSLEEPCHARTSetStageInfo(r, 0, HYPSTAGE_REM, 0, 0);
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, nullptr), 0);
  EXPECT_EQ(State(r), HYPDATA_OPENED) << "the state moves only on success";
  // A successful save in this state clears the counts, so 100 shows that a failed one keeps the
  // night in memory.
  EXPECT_EQ(Count(r), 100);
  // The same target is tried again through the path argument, as a new record would be saved.
  NSLEEPCHARTSetInfo(r, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, path.c_str()), 0);
  EXPECT_EQ(State(r), HYPDATA_NEW);
  NSLEEPCHARTCloseHypnoData(r);
  EXPECT_EQ(ReadBytes(path), before);
  // Made writable again so that a later run can replace or remove the scratch file.
  MakeReadOnly(path, false);
}

namespace {

// A scored night saved by the library itself, its bytes, and where its blocks end.
struct SavedNight {
  std::string path;
  Bytes bytes;
  std::vector<size_t> blockEnds;  // wave info, texts, user values, score table
};

SavedNight SaveNight(const std::string& name, int32_t epochs) {
  SavedNight n{Scratch(name), {}, {}};
  Record r;
  PrepareNight(r, epochs);
  // EXPECT is used because ASSERT cannot return from a function with a result; after a failure the
  // helper runs on.
  EXPECT_EQ(NSLEEPCHARTSaveHypnoData(r, n.path.c_str()), 1);
  NSLEEPCHARTCloseHypnoData(r);
  n.bytes = ReadBytes(n.path);
  HBIOFILE f = SIGSTOREOpenBioFile(n.path.c_str(), BIOFILE_READ, 30);
  EXPECT_NE(f, nullptr);
  uint32_t head[16];
  for (auto [id, sub] : {std::pair{PSGBLK_WAVEINFO, 0}, {PSGBLK_TEXTINFO, 0}, {PSGBLK_HYPUSERINFO, 1}, {PSGBLK_SCORE, 1}}) {
    const int32_t at = SIGSTOREFindIndexPtr(f, 0, id, sub, head);
    EXPECT_GT(at, 0) << id;
    // The first header word is the block's length, so offset plus length is the first byte after
    // the block. The tests also take it as the start of the next block, so the list above must
    // stay in file order.
    n.blockEnds.push_back(size_t(at) + head[0]);
  }
  SIGSTORECloseBioFile(f);
  return n;
}

// Another night of 40 REM epochs, saved at path.
void SaveOtherNight(const std::string& path) {
  Record other;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(other, 40), 1);
  for (int32_t e = 0; e < 40; ++e) NSLEEPCHARTSetStageInfo(other, e, HYPSTAGE_REM, 0, 0);
  // Creating a stage buffer leaves the state at HYPDATA_NONE, in which a save would write nothing.
  NSLEEPCHARTSetInfo(other, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  ASSERT_EQ(NSLEEPCHARTSaveHypnoData(other, path.c_str()), 1);
}

// A record that holds the other night (opened from its file), to show that a refused file
// leaves it as it was.
void OpenOtherNight(HHYPINFO h, const std::string& path) { ASSERT_EQ(NSLEEPCHARTOpenHypnoData(h, path.c_str()), 1); }

// Path, state, count and last epoch are checked together, so a refused file that had replaced only
// part of the record would be noticed.
void ExpectOtherNight(HHYPINFO h, const std::string& path, const std::string& what) {
  char held[260];
  NSLEEPCHARTGetTextInfo(h, HYPTEXT_DATAPATH, 0, held);
  EXPECT_EQ(std::string(held), path) << what;
  EXPECT_EQ(State(h), HYPDATA_OPENED) << what;
  EXPECT_EQ(Count(h), 40) << what;
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 39) & 0xFFFF, HYPSTAGE_REM) << what;
}

}  // namespace

// Hypno data files cut short, right after a whole block too: each copy is refused and the
// record keeps the night it held; only the whole file opens. A committed file is cut at every
// byte, a full night (960 epochs of 30 s) at a stride.
TEST(HypFile, CutCopiesAreRefused) {
  const SavedNight night = SaveNight("cut-source.HYP", 960);
  ASSERT_EQ(night.bytes.size(), night.blockEnds[3] + 16) << "the end block follows the score table";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t stride;
  } files[] = {{"night-900.hyp", ReadBytes(SLEEPCHART_CORPUS "/night-900.hyp"), 1}, {"a full night", night.bytes, 7}};
  const std::string other = Scratch("cut-other.HYP"), cut = Scratch("cut.HYP");
  SaveOtherNight(other);
  for (const auto& f : files) {
    // Guards against a corpus file that could not be read: with no bytes, size() - 1 below would
    // wrap round to a huge length.
    ASSERT_GT(f.bytes.size(), 1000u) << f.name;
    ASSERT_TRUE(WriteBytes(cut, f.bytes));
    Record r;
    // The whole file must open first; otherwise the refusals below could have a cause other than
    // the cut.
    ASSERT_EQ(NSLEEPCHARTOpenHypnoData(r, cut.c_str()), 1) << f.name << " whole";
    ASSERT_GT(Count(r), 0) << f.name;
    OpenOtherNight(r, other);
    int opened = 0;
    // From the longest cut down, each made by shortening the copy in place.
    for (size_t n = f.bytes.size() - 1;; n = n > f.stride ? n - f.stride : 0) {
      std::filesystem::resize_file(cut, n);
      const std::string what = std::string(f.name) + " cut at " + std::to_string(n) + " of " + std::to_string(f.bytes.size());
      if (NSLEEPCHARTOpenHypnoData(r, cut.c_str()) != 0) {
        ADD_FAILURE() << what << " opened";
        ++opened;
        // After an unexpected open r holds the cut file, so the other night is loaded again for
        // the next cut to be compared with.
        OpenOtherNight(r, other);
      } else {
        ExpectOtherNight(r, other, what);
      }
      // The empty file is tested too before the loop ends. The step stops at 0 rather than
      // wrapping: with stride 7, a length of 9 is followed by 2 and then 0.
      if (n == 0) break;
    }
    EXPECT_EQ(opened, 0) << f.name;
  }
}

// Copies with one byte flipped where the file says how it is built or what an epoch holds:
// each is refused and the record keeps the night it held.
TEST(HypFile, FlippedCopiesAreRefused) {
  const SavedNight night = SaveNight("flip-source.HYP", 960);
  // Each name is the offset where a block starts. Stage codes begin 128 bytes into the score block
  // at 4 bytes an epoch, so epoch 500 is at score + 2128.
  const size_t wave = 48, texts = night.blockEnds[0], user = night.blockEnds[1], score = night.blockEnds[2];
  const struct {
    const char* what;
    size_t at;
    uint8_t mask;
  } kFlips[] = {
      {"magic", 0, 0x20},
      {"section length, cutting the score table", 33, 0x10},
      {"wave info length", wave, 0x04},
      {"wave info id", wave + 4, 0x01},
      {"text block length", texts, 0x10},
      {"text block entry count", texts + 16, 0x04},
      {"user block length", user + 1, 0x01},
      {"user block id", user + 4, 0x08},
      {"score block length", score, 0x04},
      {"score block length, high byte", score + 2, 0x01},
      {"score block id", score + 4, 0x01},
      {"score table capacity", score + 20, 0x01},
      {"stage code of epoch 0", score + 128, 0x80},
      {"stage code of epoch 500", score + 128 + 4 * 500, 0x80},
      {"stage code of epoch 959", score + 128 + 4 * 959, 0x40},
  };
  const std::string other = Scratch("flip-other.HYP"), flipped = Scratch("flip.HYP");
  SaveOtherNight(other);
  for (const auto& flip : kFlips) {
    ASSERT_LT(flip.at, night.bytes.size()) << flip.what;
    // Each case starts from a fresh copy, so flips do not add up.
    Bytes b = night.bytes;
    // XOR with a one-bit mask changes the byte whatever it held.
    b[flip.at] ^= flip.mask;
    ASSERT_TRUE(WriteBytes(flipped, b));
    Record r;
    OpenOtherNight(r, other);
    EXPECT_EQ(NSLEEPCHARTOpenHypnoData(r, flipped.c_str()), 0) << flip.what;
    ExpectOtherNight(r, other, flip.what);
  }
  // The high bit of every epoch's stage code, in steps.
  for (int32_t e = 0; e < 960; e += 61) {
    Bytes b = night.bytes;
    // Steps of 61 reach 16 epochs, from 0 to 915.
    b[score + 128 + 4 * size_t(e)] ^= 0x80;
    ASSERT_TRUE(WriteBytes(flipped, b));
    Record r;
    EXPECT_EQ(NSLEEPCHARTOpenHypnoData(r, flipped.c_str()), 0) << "epoch " << e;
  }
}
