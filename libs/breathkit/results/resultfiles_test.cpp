// The result files (.RSP and .RTD): what a save writes and an open reads back, the save by file
// state, saves that fail part-way, and files that this library did not write. Linked with the
// core in both builds, so that the file-step seam reaches every file the save touches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/failingsteps.h"
#include "platform/file.h"
#include "platform/movable.h"
#include "resultfiles.h"
#include "resultfiles_fixture.h"
#include "sigstore.h"

using namespace breathkit_test;
using breathkit_files::NightShape;
using breathkit_files::ScoreNight;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
bool Exists(const std::string& path) { return plat::FileExists(path.c_str()); }

std::string Settings() { return SettingsFile("files.ini", "[BASEINFO]\r\nDivTime=200\r\n"); }

// A list block's memory image from its count on, as the event file stores it.
std::vector<uint32_t> ListImage(HRESPBLOCK h, int entryWords) {
  plat::MovableLockGuard<RespIndexListHead> head(h);
  if (!head) return {};
  const int32_t n = head.get()->count;
  std::vector<uint32_t> w(size_t(10 + n * entryWords));
  std::memcpy(w.data(), &head.get()->count, w.size() * 4);
  return w;
}

std::vector<unsigned char> BlockBytes(HRESPBLOCK h, size_t n) {
  plat::MovableLockGuard<unsigned char> p(h);
  return p ? std::vector<unsigned char>(p.get(), p.get() + n) : std::vector<unsigned char>{};
}

// The path of the event file the record holds, empty when none.
std::string HeldPath(const Record& r) {
  char path[260] = {};
  if (r.fields().eventFile) PSGFILEGetWaveText(static_cast<HBIOFILE>(r.fields().eventFile), 0, 2, path);
  return path;
}

// A scored record with its paths set, as the plug-in has it before its first save (state 1).
struct Scored {
  std::string rsp, rtd;
  Record rec;
  explicit Scored(const std::string& name, NightShape shape = {})
      : rsp(Scratch(name + ".RSP")), rtd(Scratch(name + ".RTD")), rec(Settings().c_str()) {
    ScoreNight(rec, shape);
    BRKITSetTextInfo(rec, RESPTEXT_RSPPATH, 0, rsp.c_str());
    BRKITSetInfo(rec, RESPINFO_FILESTATE, 0, 1);
  }
  ~Scored() {
    BRKITCloseRespData(rec);
    std::remove(rsp.c_str());
    std::remove(rtd.c_str());
  }
  int32_t Save(const char* e, const char* t) { return BRKITSaveRespData(rec, e, t); }
  int32_t SaveBoth() { return Save(rsp.c_str(), rtd.c_str()); }
};

// A fresh record of the same shape (code buffers, Pes on) that opens the files.
struct Reader {
  Record rec;
  explicit Reader(int32_t divTime = 200, int32_t epochs = 30) : rec(Settings().c_str()) {
    BRKITSetInfo(rec, RESPINFO_DIVTIME, 0, divTime);
    BRKITSetInfo(rec, RESPINFO_PESENABLE, 0, 1);
    BRKITCreateRespBuffer(rec, epochs);
  }
  ~Reader() {
    BRKITCloseRespData(rec);
    BRKITDeleteTrendBuffer(rec);
  }
  RESPINFO& r() const { return rec.fields(); }
};

constexpr int kEntryWords[6] = {4, 4, 4, 4, 4, 20};
constexpr int kLists[] = {RESPLIST_RESP, RESPLIST_AROUSAL, RESPLIST_PLMS, RESPLIST_SAO2, RESPLIST_PES};

}  // namespace

// Every list (Pes included), every int16 and DSA slot, the stamps, the position table and the
// titles come back bit for bit; the code buffers hold exactly the replayed entries.
TEST(ResultFiles, RoundTripIsBitExact) {
  Scored s("roundtrip");
  ASSERT_EQ(s.SaveBoth(), 1);
  EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), 2);
  EXPECT_EQ(HeldPath(s.rec), s.rsp);
  Reader in;
  // Codes left over from an earlier scoring must not come back with the file's.
  {
    plat::MovableLockGuard<uint16_t> p(in.r().codeBuffers[0]);
    p.get()[17] = 0x0201;
  }
  ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), s.rtd.c_str()), 1);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_FILESTATE, 0), 2);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_READONLY, 0), 0);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_MODIFIED, 0), 0);
  const RESPINFO& a = s.rec.fields();
  const RESPINFO& b = in.r();
  for (int slot : kLists) {
    const std::vector<uint32_t> want = ListImage(a.lists[slot], kEntryWords[slot]);
    ASSERT_GT(want.size(), 10u) << slot;
    EXPECT_EQ(ListImage(b.lists[slot], kEntryWords[slot]), want) << "list " << slot;
  }
  for (int f = 0; f < 4; ++f) {
    plat::MovableLockGuard<uint16_t> x(a.codeBuffers[f]), y(b.codeBuffers[f]);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(std::memcmp(x.get(), y.get(), size_t(a.bufferPoints) * 2), 0) << "codes " << f;
  }
  EXPECT_EQ(std::memcmp(a.startTime, b.startTime, sizeof a.startTime), 0);
  EXPECT_EQ(std::memcmp(a.updateLevel, b.updateLevel, 3 * 4), 0);
  EXPECT_EQ(std::memcmp(a.updateTime, b.updateTime, 3 * 4), 0);
  EXPECT_EQ(b.posLevelCount, 4);
  EXPECT_EQ(std::memcmp(a.posLevelLow, b.posLevelLow, sizeof a.posLevelLow), 0);
  EXPECT_EQ(std::memcmp(a.posLevelHigh, b.posLevelHigh, sizeof a.posLevelHigh), 0);
  EXPECT_EQ(std::memcmp(a.posLabel, b.posLabel, sizeof a.posLabel), 0);
  EXPECT_STREQ(b.trendTitle, a.trendTitle);
  EXPECT_EQ(b.hypoSaO2Down, 40);
  EXPECT_EQ(b.emgLevel, 12);
  EXPECT_EQ(b.desaturationLevel, 30);
  ASSERT_EQ(b.trendSlotCount, 4);
  for (int n = 0; n < 4; ++n) {
    const RespTrendSlot &x = a.slots[n], &y = b.slots[n];
    EXPECT_EQ(y.mode, x.mode) << n;
    EXPECT_EQ(y.divTime, x.divTime) << n;
    EXPECT_EQ(y.minScale, x.minScale) << n;
    EXPECT_EQ(y.maxScale, x.maxScale) << n;
    EXPECT_EQ(y.fftPoint, x.fftPoint) << n;
    EXPECT_EQ(y.samplesPerPoint, x.samplesPerPoint) << n;
    EXPECT_STREQ(y.label, x.label) << n;
    EXPECT_STREQ(y.selLabel, x.selLabel) << n;
    ASSERT_EQ(y.pointsInUse, x.pointsInUse) << n;
    const size_t bytes = size_t(x.pointsInUse) * (x.mode == RESPTRACE_DSA ? 256 : 2);
    EXPECT_EQ(BlockBytes(y.data, bytes), BlockBytes(x.data, bytes)) << "slot " << n;
  }
  // The Position slot takes the record's position table as its level table.
  EXPECT_EQ(b.slots[1].levelCount, 4);
  EXPECT_STREQ(b.slots[1].levelLabel[2], "Prone");
  EXPECT_EQ(b.slots[1].levelHigh[3], 380);
}

// The respiration block word by word: the head from the count on, then four words an entry.
TEST(ResultFiles, RespirationBlockWordByWord) {
  Scored s("words");
  ASSERT_EQ(s.SaveBoth(), 1);
  const std::vector<uint32_t> list = ListImage(s.rec.fields().lists[RESPLIST_RESP], 4);
  BRKITCloseRespData(s.rec);
  const int32_t n = int32_t(list[0]);
  ASSERT_GT(n, 10);
  HBIOFILE f = SIGSTOREOpenBioFile(s.rsp.c_str(), BIOFILE_READ, 1);
  ASSERT_NE(f, nullptr);
  const int32_t words = PSGFILEReadUserInfo(f, 0, 3100, 1, nullptr);
  EXPECT_EQ(words, n * 4 + 10);
  std::vector<uint32_t> w(static_cast<size_t>(words));
  EXPECT_EQ(PSGFILEReadUserInfo(f, 0, 3100, 1, w.data()), words);
  EXPECT_EQ(w[0], uint32_t(n));
  EXPECT_EQ(w[1], 0u);
  EXPECT_EQ(w[2], 200u);
  EXPECT_EQ(w[3], 0u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(w[size_t(4 + k)], uint32_t(100 * (k + 1) + k));
  // The entries: code (with the stage stamp above it), start, duration, extra.
  for (size_t i = 10; i < w.size() && i < list.size(); ++i) EXPECT_EQ(w[i], list[i]) << "word " << i;
  EXPECT_EQ(w[10] >> 16, 3u);
  EXPECT_GT(SIGSTOREFindIndexPtr(f, 0, 3320, 1, nullptr), 0);
  EXPECT_GT(SIGSTOREFindIndexPtr(f, 0, 3400, 1, nullptr), 0);
  char title[64] = {};
  PSGFILEReadRecordInfo(f, 0);
  PSGFILEGetWaveText(f, 0, 1, title);
  EXPECT_STREQ(title, "Resp Apnea/Hypopnea Data");
  SIGSTORECloseBioFile(f);
}

// The save by file state: what each writes, the state it leaves, and its answer.
TEST(ResultFiles, SaveByState) {
  {  // State 1 without an event-file path writes only the trend file.
    Scored s("state1");
    EXPECT_EQ(s.Save(nullptr, s.rtd.c_str()), 1);
    EXPECT_FALSE(Exists(s.rsp));
    EXPECT_TRUE(Exists(s.rtd));
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), 1);
    EXPECT_EQ(s.rec.fields().eventFile, nullptr);
  }
  {  // State 2 with a new path writes there and keeps the kept path; without one, the kept path.
    Scored s("state2");
    ASSERT_EQ(s.SaveBoth(), 1);
    const std::string other = Scratch("state2-other.RSP");
    BRKITSetRespIndexData(s.rec, 0, 0x0203, 5, 60, 0);
    EXPECT_EQ(s.Save(other.c_str(), s.rtd.c_str()), 1);
    char kept[260];
    BRKITGetTextInfo(s.rec, RESPTEXT_RSPPATH, 0, kept);
    EXPECT_EQ(kept, s.rsp);
    EXPECT_EQ(HeldPath(s.rec), other);
    EXPECT_NE(Bytes(other), Bytes(s.rsp));
    EXPECT_EQ(s.Save(nullptr, s.rtd.c_str()), 1);
    EXPECT_EQ(HeldPath(s.rec), s.rsp);
    EXPECT_EQ(Bytes(other), Bytes(s.rsp));
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), 2);
    std::remove(other.c_str());
  }
  {  // A new night's first save keeps its trend path: an edit after it is saved without paths,
     // as the plug-in saves when the night closes, into both files.
    Scored s("firstsave");
    ASSERT_EQ(s.SaveBoth(), 1);
    ASSERT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), 2);
    BRKITSetRespIndexData(s.rec, 0, 0x0203, 5, 60, 0);
    BRKITSetInfo(s.rec, RESPINFO_MODIFIED, 0, 1);
    const std::string trendBefore = Bytes(s.rtd);
    std::remove(s.rtd.c_str());
    EXPECT_EQ(s.Save(nullptr, nullptr), 1) << "the edit is lost";
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_MODIFIED, 0), 0);
    EXPECT_EQ(Bytes(s.rtd), trendBefore) << "the trend file written again where it was";
    Reader in;
    ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), nullptr), 1);
    int32_t start, duration, extra;
    EXPECT_EQ(BRKITGetRespIndexData(in.rec, 0, &start, &duration, &extra), 0x0203);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(duration, 60);
  }
  {  // State 3 writes the lists as they stand to the kept path and leaves state 2.
    Scored s("state3");
    ASSERT_EQ(s.SaveBoth(), 1);
    BRKITSetInfo(s.rec, RESPINFO_FILESTATE, 0, 3);
    BRKITSetInfo(s.rec, RESPINFO_MODIFIED, 0, 1);
    BRKITSetArousalIndexData(s.rec, 1, AROUSALCODE_AROUSAL | 2, 1000, 20, 0);
    EXPECT_EQ(s.Save(nullptr, s.rtd.c_str()), 1);
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), 2);
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_MODIFIED, 0), 0);
    Reader in;
    ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), nullptr), 1);
    int32_t start, duration, extra;
    EXPECT_EQ(BRKITGetArousalIndexData(in.rec, 1, &start, &duration, &extra), AROUSALCODE_AROUSAL | 2);
    EXPECT_EQ(start, 1000);
  }
  {  // Read only: the event file is never written and the save answers 0; the trend file is.
    Scored s("readonly");
    ASSERT_EQ(s.SaveBoth(), 1);
    const std::string before = Bytes(s.rsp);
    BRKITSetInfo(s.rec, RESPINFO_READONLY, 0, 1);
    BRKITSetInfo(s.rec, RESPINFO_MODIFIED, 0, 1);
    BRKITClearRespIndexData(s.rec, -1, 0);
    std::remove(s.rtd.c_str());
    EXPECT_EQ(s.SaveBoth(), 0);
    EXPECT_EQ(Bytes(s.rsp), before);
    EXPECT_TRUE(Exists(s.rtd));
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_MODIFIED, 0), 1);
    EXPECT_EQ(HeldPath(s.rec), s.rsp);
  }
  {  // No slot in use: no trend file is made, and an existing one stays as it was.
    Scored s("noslots");
    BRKITSetTrendInfo(s.rec, RESPTREND_SLOTCOUNT, 0, 0, 0);
    EXPECT_EQ(s.SaveBoth(), 1);
    EXPECT_TRUE(Exists(s.rsp));
    EXPECT_FALSE(Exists(s.rtd));
    PutBytes(s.rtd, "kept");
    EXPECT_EQ(s.SaveBoth(), 1);
    EXPECT_EQ(Bytes(s.rtd), "kept");
  }
  {  // State 0 writes no event file.
    Scored s("state0");
    BRKITSetInfo(s.rec, RESPINFO_FILESTATE, 0, 0);
    EXPECT_EQ(s.SaveBoth(), 1);
    EXPECT_FALSE(Exists(s.rsp));
    EXPECT_TRUE(Exists(s.rtd));
  }
}

// Each file step of a save failed in turn, from each state that writes the event file: the
// save answers 0 and both old files, the state, the modified flag and the held file stay as
// they were. The run that fails nothing writes both.
TEST(ResultFiles, FailedSaveLeavesBothOldFiles) {
  struct Case {
    const char* name;
    int16_t state;
    bool oldFiles;
  } const cases[] = {{"first", 1, false}, {"rewrite", 2, true}, {"kept", 3, true}};
  for (const Case& c : cases) {
    Scored s(std::string("fail-") + c.name);
    if (c.oldFiles) {
      ASSERT_EQ(s.SaveBoth(), 1) << c.name;
    }
    // Something to save that differs from the old files.
    BRKITSetPLMsIndexData(s.rec, 0, PLMSIDE_BOTH, 11, 7, 0);
    s.rec.fields().slots[0].pointsInUse -= 3;
    BRKITSetInfo(s.rec, RESPINFO_FILESTATE, 0, c.state);
    BRKITSetInfo(s.rec, RESPINFO_MODIFIED, 0, 1);
    const std::string rsp = Bytes(s.rsp), rtd = Bytes(s.rtd);
    const bool rspThere = Exists(s.rsp), rtdThere = Exists(s.rtd);
    const std::string held = HeldPath(s.rec);
    int steps = 0;
    const bool saved = plat::WithEachFileStepFailed(
        [&] { return s.SaveBoth() == 1; },
        [&](int n, bool answer) {
          EXPECT_FALSE(answer) << c.name << " step " << n;
          EXPECT_EQ(Exists(s.rsp), rspThere) << c.name << " step " << n;
          EXPECT_EQ(Exists(s.rtd), rtdThere) << c.name << " step " << n;
          EXPECT_EQ(Bytes(s.rsp), rsp) << c.name << " step " << n;
          EXPECT_EQ(Bytes(s.rtd), rtd) << c.name << " step " << n;
          EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), c.state) << c.name << " step " << n;
          EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_MODIFIED, 0), 1) << c.name << " step " << n;
          EXPECT_EQ(HeldPath(s.rec), held) << c.name << " step " << n;
        },
        &steps);
    EXPECT_TRUE(saved) << c.name;
    // Create, writes, flush and replace of each of the two files.
    EXPECT_GE(steps, 8) << c.name;
    EXPECT_EQ(BRKITGetInfo(s.rec, RESPINFO_FILESTATE, 0), 2) << c.name;
    EXPECT_EQ(HeldPath(s.rec), s.rsp) << c.name;
    Reader in;
    ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), s.rtd.c_str()), 1) << c.name;
    int32_t start, duration, extra;
    EXPECT_EQ(BRKITGetPLMsIndexData(in.rec, 0, &start, &duration, &extra), PLMSIDE_BOTH) << c.name;
    EXPECT_EQ(in.r().slots[0].pointsInUse, s.rec.fields().slots[0].pointsInUse) << c.name;
  }
}

// A respiration entry that ends at the buffer's last point is cleared, not replayed; one that
// ends a point earlier is replayed.
TEST(ResultFiles, EntryEndingAtTheBufferEndIsCleared) {
  Scored s("bufferend");
  const int32_t points = s.rec.fields().bufferPoints;
  BRKITSetRespIndexData(s.rec, 0, 0x0201, points - 20, 20, 0);
  BRKITSetRespIndexData(s.rec, 1, 0x0202, points - 41, 20, 0);
  BRKITSetRespIndexData(s.rec, 2, 0x0203, -5, 20, 0);
  ASSERT_EQ(s.SaveBoth(), 1);
  Reader in;
  ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), nullptr), 1);
  int32_t start, duration, extra;
  EXPECT_EQ(BRKITGetRespIndexData(in.rec, 0, &start, &duration, &extra), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(duration, 0);
  EXPECT_EQ(BRKITGetRespIndexData(in.rec, 1, &start, &duration, &extra), 0x0202);
  EXPECT_EQ(BRKITGetRespIndexData(in.rec, 2, &start, &duration, &extra), 0);
  std::vector<uint16_t> codes(static_cast<size_t>(points));
  {
    plat::MovableLockGuard<uint16_t> p(in.r().codeBuffers[0]);
    std::memcpy(codes.data(), p.get(), codes.size() * 2);
  }
  EXPECT_EQ(codes[size_t(points - 1)], 0);
  EXPECT_EQ(codes[size_t(points - 22)], 0x0202);
  EXPECT_EQ(codes[size_t(points - 21)], 0);
  EXPECT_EQ(codes[size_t(points - 41)], 0x0202);
}

// A stored desaturation reference value of 0 reads back as 30.
TEST(ResultFiles, LevelZeroReadsThirty) {
  Scored s("level0");
  s.rec.fields().desaturationLevel = 0;
  ASSERT_EQ(s.SaveBoth(), 1);
  Reader in;
  in.r().desaturationLevel = 77;
  ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), s.rtd.c_str()), 1);
  EXPECT_EQ(in.r().desaturationLevel, 30);
}

// A file written at 100 ms per point opens at 200 ms with every event at the same seconds, and
// one written at 200 ms opens at 100 ms the same way.
TEST(ResultFiles, OtherDivTimeKeepsTheSeconds) {
  for (const auto& [from, to] : {std::pair{100, 200}, std::pair{200, 100}}) {
    NightShape shape;
    shape.divTime = from;
    Scored s("divtime" + std::to_string(from), shape);
    ASSERT_EQ(s.SaveBoth(), 1);
    Reader in(to);
    ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), nullptr), 1);
    using Get = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t*, int32_t*, int32_t*);
    for (Get get : {Get(BRKITGetRespIndexData), Get(BRKITGetArousalIndexData), Get(BRKITGetPLMsIndexData)}) {
      int32_t n = 0;
      for (int32_t i = 0;; ++i) {
        int32_t s0, d0, e0, s1, d1, e1;
        const int32_t c0 = get(s.rec, i, &s0, &d0, &e0);
        const int32_t c1 = get(in.rec, i, &s1, &d1, &e1);
        if (!c0 && !d0) break;
        EXPECT_EQ(c1, c0) << from << " entry " << i;
        EXPECT_EQ(int64_t(s1) * to / 1000, int64_t(s0) * from / 1000) << from << " entry " << i;
        EXPECT_EQ(int64_t(s1 + d1) * to / 1000, int64_t(s0 + d0) * from / 1000) << from << " entry " << i;
        ++n;
      }
      EXPECT_GT(n, 5);
    }
    plat::MovableLockGuard<RespIndexListHead> head(in.r().lists[RESPLIST_RESP]);
    EXPECT_EQ(head.get()->divTime, to);
  }
}

// Points near the 32-bit limit converted to another DivTime neither wrap nor land inside the
// buffer: the entry is cleared.
TEST(ResultFiles, ConvertedPointsBeyondTheBufferAreCleared) {
  NightShape shape;
  shape.divTime = 200;
  Scored s("divtime-edge", shape);
  BRKITSetRespIndexData(s.rec, 0, 0x0201, 2147483000, 2000000000, 0);
  BRKITSetRespIndexData(s.rec, 1, 0x0202, -1867639433, 40, 0);
  ASSERT_EQ(s.SaveBoth(), 1);
  Reader in(100);
  ASSERT_EQ(BRKITOpenRespData(in.rec, s.rsp.c_str(), nullptr), 1);
  int32_t start, duration, extra;
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(BRKITGetRespIndexData(in.rec, i, &start, &duration, &extra), 0) << i;
    EXPECT_EQ(start, 0) << i;
    EXPECT_EQ(duration, 0) << i;
  }
}

namespace {

// A saved pair of files, and where each block of them starts.
struct Saved {
  std::string rsp, rtd, rspBytes, rtdBytes;
  explicit Saved(const std::string& name) {
    Scored s(name);
    EXPECT_EQ(s.SaveBoth(), 1);
    BRKITCloseRespData(s.rec);
    rspBytes = Bytes(s.rsp);
    rtdBytes = Bytes(s.rtd);
    rsp = Scratch(name + "-hostile.RSP");
    rtd = Scratch(name + "-hostile.RTD");
  }
  ~Saved() {
    std::remove(rsp.c_str());
    std::remove(rtd.c_str());
  }
  static int32_t BlockAt(const std::string& path, int32_t id) {
    HBIOFILE f = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
    const int32_t at = f ? SIGSTOREFindIndexPtr(f, 0, id, 1, nullptr) : 0;
    SIGSTORECloseBioFile(f);
    return at;
  }
};

void PutWord(std::string& bytes, size_t at, uint32_t v) {
  if (at + 4 <= bytes.size()) std::memcpy(&bytes[at], &v, 4);
}

}  // namespace

namespace {

// What a record holds of an opened pair, to see that a refused open left it as it was.
struct Held {
  int32_t counts[5] = {}, slots = 0, state = 0, points0 = 0;
  std::string rspPath, file;
  explicit Held(const Reader& in) {
    const int32_t n[5] = {BRKITGetRespIndexCount(in.rec), BRKITGetArousalIndexCount(in.rec),
                          BRKITGetPLMsIndexCount(in.rec), BRKITGetSaO2IndexCount(in.rec), BRKITGetPesIndexCount(in.rec)};
    std::copy(n, n + 5, counts);
    slots = BRKITGetTrendInfo(in.rec, RESPTREND_SLOTCOUNT, 0, 0);
    state = BRKITGetInfo(in.rec, RESPINFO_FILESTATE, 0);
    points0 = in.r().slots[0].pointsInUse;
    char path[260] = {};
    BRKITGetTextInfo(in.rec, RESPTEXT_RSPPATH, 0, path);
    rspPath = path;
    file = HeldPath(in.rec);
  }
  bool operator==(const Held& o) const {
    return std::equal(counts, counts + 5, o.counts) && slots == o.slots && state == o.state &&
           points0 == o.points0 && rspPath == o.rspPath && file == o.file;
  }
};

// A record that holds a sound pair, copied beside the one under test.
struct HoldingReader : Reader {
  std::string rsp, rtd;
  HoldingReader(const std::string& name, const std::string& rspBytes, const std::string& rtdBytes, int32_t epochs = 30)
      : Reader(200, epochs), rsp(Scratch(name + "-held.RSP")), rtd(Scratch(name + "-held.RTD")) {
    PutBytes(rsp, rspBytes);
    PutBytes(rtd, rtdBytes);
    EXPECT_EQ(BRKITOpenRespData(rec, rsp.c_str(), rtd.c_str()), 1);
  }
  ~HoldingReader() {
    BRKITCloseRespData(rec);
    std::remove(rsp.c_str());
    std::remove(rtd.c_str());
  }
};

}  // namespace

// Native files that do not hold together are refused whole, naming which of the pair is
// damaged, and the record keeps what it held (the sanitizers watch the native run). Labels
// without their terminator are no damage: they are cut at their fields.
TEST(ResultFiles, DamagedFilesAreRefusedWhole) {
  Saved saved("hostile");
  // Block offsets in the sound files.
  PutBytes(saved.rsp, saved.rspBytes);
  PutBytes(saved.rtd, saved.rtdBytes);
  const size_t r3100 = size_t(Saved::BlockAt(saved.rsp, 3100)), r3200 = size_t(Saved::BlockAt(saved.rsp, 3200));
  const size_t r3320 = size_t(Saved::BlockAt(saved.rsp, 3320)), t3500 = size_t(Saved::BlockAt(saved.rtd, 3500));
  const size_t t3511 = size_t(Saved::BlockAt(saved.rtd, 3511));
  ASSERT_TRUE(r3100 && r3200 && r3320 && t3500 && t3511);
  constexpr int32_t kEvent = RESPFILE_DAMAGEDEVENT, kTrend = RESPFILE_DAMAGEDTREND;
  // Head words of a user block: length, id, sub-id, 0, count, 0; its words from +24.
  struct Case {
    const char* name;
    void (*patchRsp)(std::string&, size_t r3100, size_t r3200, size_t r3320);
    void (*patchRtd)(std::string&, size_t t3500, size_t t3511);
    int32_t answer;
  } const cases[] = {
      {"count over capacity", [](std::string& b, size_t r, size_t, size_t) { PutWord(b, r + 24, 0x7FFFFFF0); }, nullptr,
       kEvent},
      {"negative count", [](std::string& b, size_t r, size_t, size_t) { PutWord(b, r + 24, 0xFFFFFFFF); }, nullptr, kEvent},
      {"DivTime 0", [](std::string& b, size_t, size_t a, size_t) { PutWord(b, a + 24 + 8, 0); }, nullptr, kEvent},
      {"DivTime 5000", [](std::string& b, size_t, size_t a, size_t) { PutWord(b, a + 24 + 8, 5000); }, nullptr, kEvent},
      {"Pes count beyond its block", [](std::string& b, size_t, size_t, size_t p) { PutWord(b, p + 24, 1000); }, nullptr,
       kEvent},
      {"block count beyond its length", [](std::string& b, size_t r, size_t, size_t) { PutWord(b, r + 16, 0x40000000); },
       nullptr, kEvent},
      {"block length beyond the section", [](std::string& b, size_t r, size_t, size_t) { PutWord(b, r, 0x40000000); },
       nullptr, kEvent},
      {"truncated list", [](std::string& b, size_t r, size_t, size_t) { b.resize(r + 100); }, nullptr, kEvent},
      {"both damaged: the event file is named",
       [](std::string& b, size_t r, size_t, size_t) { b.resize(r + 100); },
       [](std::string& b, size_t, size_t d) { b.resize(d + 200); }, kEvent},
      {"40 slots", nullptr, [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + 4, 40); }, kTrend},
      {"level count 9", nullptr, [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + 28, 9); }, kTrend},
      {"EMG slot 17", nullptr, [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + 64, 17); }, kTrend},
      {"point time 0", nullptr, [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + (124 + 3) * 4, 0); }, kTrend},
      {"huge capacity", nullptr, [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + 24, 0x7FFFFFFF); }, kTrend},
      {"short table", nullptr, [](std::string& b, size_t t, size_t) { PutWord(b, t + 16, 2000); }, kTrend},
      {"unterminated labels",
       nullptr,
       [](std::string& b, size_t t, size_t) {
         for (size_t i = t + 24 + 44 * 4; i < t + 24 + 124 * 4; ++i) b[i] = 'A';
         for (size_t i = t + 24 + (124 + 16) * 4; i < t + 24 + (124 + 40) * 4; ++i) b[i] = 'B';
       },
       1},
      {"points beyond the data block", nullptr,
       [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + (124 + 8) * 4, 100000); }, kTrend},
      {"data block longer than its points", nullptr,
       [](std::string& b, size_t t, size_t) { PutWord(b, t + 24 + (124 + 8) * 4, 500); }, kTrend},
      {"data block count beyond its length", nullptr,
       [](std::string& b, size_t, size_t d) { PutWord(b, d + 16, 0x7FFFFFFF); }, kTrend},
      {"truncated data block", nullptr, [](std::string& b, size_t, size_t d) { b.resize(d + 200); }, kTrend},
      {"the end block lost", nullptr, [](std::string& b, size_t, size_t) { b.resize(b.size() - 16); }, kTrend},
  };
  HoldingReader in("hostile", saved.rspBytes, saved.rtdBytes);
  const Held before(in);
  ASSERT_EQ(before.slots, 4);
  for (const Case& c : cases) {
    std::string rsp = saved.rspBytes, rtd = saved.rtdBytes;
    if (c.patchRsp) c.patchRsp(rsp, r3100, r3200, r3320);
    if (c.patchRtd) c.patchRtd(rtd, t3500, t3511);
    PutBytes(saved.rsp, rsp);
    PutBytes(saved.rtd, rtd);
    const int32_t answer = BRKITOpenRespData(in.rec, saved.rsp.c_str(), saved.rtd.c_str());
    ASSERT_EQ(answer, c.answer) << c.name;
    if (answer != 1) {
      EXPECT_TRUE(Held(in) == before) << c.name;
      continue;
    }
    // Labels are cut at their fields, never read past them.
    EXPECT_LT(std::strlen(in.r().trendTitle), 64u) << c.name;
    EXPECT_LT(std::strlen(in.r().slots[0].label), 64u) << c.name;
    EXPECT_LT(std::strlen(in.r().slots[0].selLabel), 32u) << c.name;
    for (int i = 0; i < 8; ++i) EXPECT_LT(std::strlen(in.r().posLabel[i]), 32u) << c.name;
    EXPECT_EQ(BRKITSaveRespData(in.rec, nullptr, nullptr), 1) << c.name;
    // Back to the sound pair for the next case.
    ASSERT_EQ(BRKITOpenRespData(in.rec, in.rsp.c_str(), in.rtd.c_str()), 1);
  }
}

namespace {

// Every cut of a pair at the given positions: a cut file is refused (the other file whole)
// and the record keeps the pair it held; the uncut pair opens with what the whole pair holds.
void ExpectCutsRefused(const std::string& name, const std::string& rspBytes, const std::string& rtdBytes,
                       size_t stride, int32_t epochs) {
  HoldingReader in(name, rspBytes, rtdBytes, epochs);
  const Held whole(in);
  const std::string rsp = Scratch(name + "-cut.RSP"), rtd = Scratch(name + "-cut.RTD");
  struct File {
    const std::string& bytes;
    const std::string& path;
    int32_t answer;
  } const files[] = {{rspBytes, rsp, RESPFILE_DAMAGEDEVENT}, {rtdBytes, rtd, RESPFILE_DAMAGEDTREND}};
  int opened = 0;
  for (const File& f : files) {
    PutBytes(rsp, rspBytes);
    PutBytes(rtd, rtdBytes);
    ASSERT_EQ(BRKITOpenRespData(in.rec, rsp.c_str(), rtd.c_str()), 1) << name;
    Held got(in);
    got.rspPath = whole.rspPath, got.file = whole.file;  // the same pair under another name
    EXPECT_TRUE(got == whole) << name;
    ++opened;
    ASSERT_EQ(BRKITOpenRespData(in.rec, in.rsp.c_str(), in.rtd.c_str()), 1);
    // The cuts from the longest down, each made by shortening the file in place.
    for (size_t cut = f.bytes.size() - 1;; cut = cut >= stride ? cut - stride : 0) {
      std::filesystem::resize_file(f.path, cut);
      ASSERT_EQ(BRKITOpenRespData(in.rec, rsp.c_str(), rtd.c_str()), f.answer)
          << name << " " << f.path << " cut at " << cut << " of " << f.bytes.size();
      ASSERT_TRUE(Held(in) == whole) << name << " cut at " << cut;
      if (cut == 0) break;
    }
  }
  EXPECT_EQ(opened, 2);
  std::remove(rsp.c_str());
  std::remove(rtd.c_str());
}

}  // namespace

// A small committed pair cut at every byte.
TEST(ResultFiles, CutAtEveryByteIsRefused) {
  const std::string rsp = Bytes(BREATHKIT_CORPUS "-rsp/night200.rsp"), rtd = Bytes(BREATHKIT_CORPUS "-rtd/night200.rtd");
  ASSERT_GT(rsp.size(), 1000u);
  ASSERT_GT(rtd.size(), 10000u);
  ExpectCutsRefused("cut-small", rsp, rtd, 1, 30);
}

// A full night (8 h of 20-s epochs, every list and trend slot filled) cut at a stride.
TEST(ResultFiles, CutFullNightIsRefused) {
  NightShape shape;
  shape.epochs = 1440;
  shape.respEvents = 400, shape.arousals = 300, shape.plms = 500, shape.pesEvents = 100, shape.desaturations = 300;
  Scored s("cut-full", shape);
  ASSERT_EQ(s.SaveBoth(), 1);
  BRKITCloseRespData(s.rec);
  const std::string rsp = Bytes(s.rsp), rtd = Bytes(s.rtd);
  ASSERT_GT(rtd.size(), 500000u);
  ExpectCutsRefused("cut-full", rsp, rtd, 997, 1440);
}

// An event file that cannot be opened leaves the record as it was; one without wave
// information opens with empty lists.
TEST(ResultFiles, MissingAndEmptyEventFiles) {
  Reader in;
  BRKITCreateRespIndexData(in.rec, 0);
  BRKITSetInfo(in.rec, RESPINFO_READONLY, 0, 1);
  const std::string missing = Scratch("missing.RSP");
  EXPECT_EQ(BRKITOpenRespData(in.rec, missing.c_str(), nullptr), 0);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_READONLY, 0), 0);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_FILESTATE, 0), 0);
  // A native file with a header and an empty section but no wave information.
  const std::string bare = Scratch("bare.RSP");
  HBIOFILE f = SIGSTOREOpenBioFile(bare.c_str(), BIOFILE_CREATE, 1);
  ASSERT_NE(f, nullptr);
  SIGSTORESetInfo(f, 1, 1);
  SIGSTORESetInfo(f, 2, 100);
  PSGFILECreateBaseHeader(f);
  PSGFILEStartRecordWave(f);
  PSGFILEEndRecordWave(f);
  SIGSTORECloseBioFile(f);
  ASSERT_EQ(BRKITOpenRespData(in.rec, bare.c_str(), nullptr), 1);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_FILESTATE, 0), 2);
  EXPECT_EQ(BRKITGetRespIndexCount(in.rec), 0);
  EXPECT_EQ(BRKITGetPesIndexCount(in.rec), 0);
  BRKITCloseRespData(in.rec);
  EXPECT_EQ(BRKITGetInfo(in.rec, RESPINFO_FILESTATE, 0), 0);
  EXPECT_EQ(in.r().eventFile, nullptr);
  std::remove(bare.c_str());
  EXPECT_EQ(BRKITOpenRespData(nullptr, bare.c_str(), nullptr), 0);
  EXPECT_EQ(BRKITSaveRespData(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(BRKITCloseRespData(nullptr), 0);
}

// Opening an event file without a Pes block while Pes is off makes no Pes list.
TEST(ResultFiles, NoPesBlockNoPesList) {
  Scored s("nopes");
  BRKITSetInfo(s.rec, RESPINFO_PESENABLE, 0, 0);
  plat::MovableFree(s.rec.fields().lists[RESPLIST_PES]);
  s.rec.fields().lists[RESPLIST_PES] = nullptr;
  ASSERT_EQ(s.SaveBoth(), 1);
  Record in(Settings().c_str());
  BRKITSetInfo(in, RESPINFO_DIVTIME, 0, 200);
  BRKITCreateRespBuffer(in, 30);
  ASSERT_EQ(BRKITOpenRespData(in, s.rsp.c_str(), nullptr), 1);
  EXPECT_EQ(in.fields().lists[RESPLIST_PES], nullptr);
  EXPECT_GT(BRKITGetRespIndexCount(in), 0);
  BRKITCloseRespData(in);
}

#ifndef _WIN32
// tools/rspcheck.py, written from the file format alone, reads what this library wrote and
// prints the same lists and slot table as the record holds.
TEST(ResultFiles, RspcheckAgrees) {
  if (!plat::FileExists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  Scored s("rspcheck");
  ASSERT_EQ(s.SaveBoth(), 1);
  const std::string out = Scratch("rspcheck.txt");
  const std::string cmd = std::string("/usr/bin/python3 ") + BREATHKIT_RSPCHECK + " " + s.rsp + " " + s.rtd + " >" + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::istringstream lines(Bytes(out));
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  // What the record holds, in rspcheck's words.
  std::vector<std::string> want;
  const RESPINFO& r = s.rec.fields();
  auto line = [&](const std::vector<long long>& v, const char* lead) {
    std::string t = lead;
    for (long long x : v) t += " " + std::to_string(x);
    want.push_back(t);
  };
  const int ids[] = {3100, 3200, 3300, 3400, 3320};
  for (int k = 0; k < 5; ++k) {
    const std::vector<uint32_t> w = ListImage(r.lists[kLists[k]], kEntryWords[kLists[k]]);
    std::vector<long long> head{ids[k]};
    for (int i = 0; i < 10; ++i) head.push_back(int32_t(w[size_t(i)]));
    line(head, "list");
    for (size_t i = 10; i < w.size(); i += size_t(kEntryWords[kLists[k]])) {
      std::vector<long long> e{ids[k], static_cast<long long>((i - 10) / size_t(kEntryWords[kLists[k]]))};
      for (int j = 0; j < kEntryWords[kLists[k]]; ++j) e.push_back(int32_t(w[i + size_t(j)]));
      line(e, "entry");
    }
  }
  line({r.trendSlotCount, r.recordSeconds, r.posLevelCount, r.desaturationLevel, r.emgTrendSlot}, "table");
  for (int n = 0; n < r.trendSlotCount; ++n) {
    const RespTrendSlot& t = r.slots[n];
    line({n, t.mode, t.divTime, t.pointsInUse, t.samplesPerPoint, t.fftPoint}, "slot");
    want.push_back("label " + std::to_string(n) + " " + t.label);
    long long sum = 0;
    plat::MovableLockGuard<unsigned char> data(t.data);
    if (t.mode == RESPTRACE_DSA) {
      const auto* v = reinterpret_cast<const uint32_t*>(data.get());
      uint32_t s32 = 0;
      for (int64_t i = 0; i < int64_t(t.pointsInUse) * 64; ++i) s32 += v[i];
      sum = s32;
    } else {
      const auto* v = reinterpret_cast<const int16_t*>(data.get());
      for (int32_t i = 0; i < t.pointsInUse; ++i) sum += v[i];
    }
    line({n, sum}, "data");
  }
  EXPECT_EQ(got, want);
  // A broken field is named, and the check fails.
  std::string bytes = Bytes(s.rsp);
  HBIOFILE f = SIGSTOREOpenBioFile(s.rsp.c_str(), BIOFILE_READ, 1);
  const size_t at = size_t(SIGSTOREFindIndexPtr(f, 0, 3200, 1, nullptr));
  SIGSTORECloseBioFile(f);
  BRKITCloseRespData(s.rec);
  PutWord(bytes, at + 24, 0x7FFFFFFF);
  PutBytes(s.rsp, bytes);
  const std::string broken = std::string("/usr/bin/python3 ") + BREATHKIT_RSPCHECK + " " + s.rsp + " >" + out + " 2>&1";
  EXPECT_NE(std::system(broken.c_str()), 0);
  EXPECT_NE(Bytes(out).find("3200"), std::string::npos) << Bytes(out);
  EXPECT_NE(Bytes(out).find("count"), std::string::npos) << Bytes(out);
}
#endif
