// Files, the atomic save, code page 932 helpers and the byte reader, in both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/bytes.h"
#include "platform/debugsink.h"
#include "platform/failingsteps.h"
#include "platform/file.h"
#include "platform/library.h"
#include "platform/livehandles.h"
#include "platform/mbcs.h"
#include "platform/movable.h"
#include "platform/seams.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("platform-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(PlatformFiles, ReadWriteSeekAndShareBetweenHandles) {
  std::string path = (dir_ / "a.bin").string();
  plat::File w;
  ASSERT_TRUE(w.Open(path.c_str(), plat::OpenMode::Create));
  ASSERT_TRUE(w.Write("0123456789", 10));
  // A second handle reads the file while the first one still has it open for writing.
  plat::File r;
  ASSERT_TRUE(r.Open(path.c_str(), plat::OpenMode::Read));
  char buf[16] = {};
  EXPECT_EQ(r.ReadUpTo(4, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "456789");
  ASSERT_TRUE(w.WriteAt(10, "AB", 2));
  EXPECT_EQ(r.Size(), 12);
  EXPECT_FALSE(r.ReadAt(11, buf, 2)) << "a short read is a failure";
  EXPECT_EQ(r.ReadUpTo(20, buf, 4), 0);
  EXPECT_FALSE(r.Write("x", 1)) << "read-only handle";
  EXPECT_FALSE(r.Seek(-1));
  w.Close();
  EXPECT_FALSE(w.Write("x", 1));
  EXPECT_EQ(w.Size(), -1);

  plat::File missing;
  EXPECT_FALSE(missing.Open((dir_ / "none.bin").string().c_str(), plat::OpenMode::ReadWrite));
  std::string tooLong = (dir_ / std::string(260, 'n')).string();
  EXPECT_FALSE(missing.Open(tooLong.c_str(), plat::OpenMode::Create));
  EXPECT_TRUE(plat::FileExists(path.c_str()));
  EXPECT_NE(plat::FileAttributes(path.c_str()), 0u);
  EXPECT_FALSE(plat::FileExists((dir_ / "none.bin").string().c_str()));
}

TEST_F(PlatformFiles, SaveReplacesTheOldFileOnlyOnCommit) {
  fs::path target = dir_ / "events.ref";
  { std::ofstream(target, std::ios::binary) << "old contents"; }
  {
    plat::SaveTransaction t(target.string().c_str());
    ASSERT_TRUE(t.ok());
    t.Write("half", 4);
    // No commit: the old file stays and the temporary is gone.
  }
  EXPECT_EQ(Slurp(target), "old contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  {
    plat::SaveTransaction t(target.string().c_str());
    ASSERT_TRUE(t.Write("new ", 4));
    ASSERT_TRUE(t.Write("contents", 8));
    EXPECT_TRUE(fs::exists(t.temp_path()));
    EXPECT_EQ(fs::path(t.temp_path()).parent_path(), dir_) << "the temporary lies beside the target";
    ASSERT_TRUE(t.Commit());
    EXPECT_FALSE(t.Commit());
  }
  EXPECT_EQ(Slurp(target), "new contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  plat::SaveTransaction nowhere((dir_ / "no-such-folder" / "x.ref").string().c_str());
  EXPECT_FALSE(nowhere.ok());
  EXPECT_FALSE(nowhere.Write("x", 1));
  EXPECT_FALSE(nowhere.Commit());
}

// A disk that fails at any step of a save (making the temporary, a write, the flush, the
// replace) costs the save, never the old file, and leaves no temporary behind.
TEST_F(PlatformFiles, SaveFailedAtAnyStepKeepsTheOldFile) {
  const fs::path target = dir_ / "events.ref";
  { std::ofstream(target, std::ios::binary) << "old contents"; }
  auto save = [&] {
    plat::SaveTransaction t(target.string().c_str());
    t.Write("new ", 4);
    t.Write("contents", 8);
    return t.Commit();
  };
  int steps = 0;
  bool saved = plat::WithEachFileStepFailed(
      save,
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(Slurp(target), "old contents") << "step " << n;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "step " << n;
      },
      &steps);
  EXPECT_TRUE(saved);
  EXPECT_EQ(steps, 5) << "create, two writes, flush, replace";
  EXPECT_EQ(Slurp(target), "new contents");
}

TEST(Mbcs932, PathsAndComparisonsStepOverDoubleByteCharacters) {
  // "表" is 0x95 0x5C: its trail byte is a backslash, which is no separator.
  const char* path = "C:\\data\\\x95\x5C.dat";
  EXPECT_EQ(plat::LastPathSeparator(path), path + 7);
  EXPECT_STREQ(plat::FindExtension(path), ".dat");
  EXPECT_EQ(plat::FindExtension("C:\\dir.x\\name"), nullptr) << "a dot before the last separator";
  EXPECT_STREQ(plat::FindExtension("a.b.EDF"), ".EDF");
  EXPECT_EQ(plat::CompareNoCase932("night.edf", "NIGHT.EDF"), 0);
  // Trail bytes are letters here ("ア" is 0x83 0x41): they must not fold.
  EXPECT_NE(plat::CompareNoCase932("\x83\x41", "\x83\x61"), 0);
  EXPECT_LT(plat::CompareNoCase932("abc", "abd"), 0);
  EXPECT_GT(plat::CompareNoCase932("abcd", "abc"), 0);

  char out[6];
  EXPECT_EQ(plat::CopyText932(out, sizeof out, "abcd\x82\xa0xyz"), 4u) << "never half a character";
  EXPECT_STREQ(out, "abcd");
  EXPECT_EQ(plat::CopyText932(out, sizeof out, "ab"), 2u);
  EXPECT_EQ(plat::BoundedLength932("\x82\xa0\x82\xa2", 3), 2u);
  EXPECT_EQ(plat::CopyText932(out, 0, "ab"), 0u);
}

TEST(LineBreaks932, AtBlanksAndBetweenJapaneseCharactersButNotAroundPunctuation) {
  struct Case {
    const char* text;
    std::vector<std::pair<size_t, size_t>> breaks;
  };
  const Case cases[] = {
      {"Sleep period (min)", {{5, 6}, {12, 13}}},
      {"a  b", {{1, 3}}},                     // a run of blanks is one break
      {" lead", {}},                          // nothing may stand alone
      {"trail ", {}},
      {"Awakenings", {}},                     // a word is never split
      {"睡眠（分）", {{2, 2}, {4, 4}}},       // not after "（", not before "）"
      {"0-150分", {}},                        // a figure keeps its unit
      {"覚醒ー", {{2, 2}}},                   // the long vowel mark never starts a line
      {"\x83\x5C \x83\x5C", {{2, 3}}},        // a trail byte 0x5C is not a character of its own
      {"呼吸、指数", {{2, 2}, {6, 6}, {8, 8}}},  // after a closing mark, never before it
      {"\x82", {}},                            // a lead byte without its trail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<plat::TextBreak> got = plat::LineBreaks932(c.text);
    ASSERT_EQ(got.size(), c.breaks.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].firstEnd, c.breaks[i].first);
      EXPECT_EQ(got[i].secondStart, c.breaks[i].second);
    }
  }
}

// The most even of the breaks whose two lines fit; none when no break fits. Widths: 10 units a
// byte.
TEST(EvenTwoLines, TheMostEvenBreakThatFits) {
  const plat::LineWidth width = [](const std::string& l) { return int32_t(l.size()) * 10; };
  struct Case {
    const char* text;
    int32_t room;
    bool found;
    const char *first, *second;
  };
  const Case cases[] = {
      {"Sleep period (min)", 120, true, "Sleep", "period (min)"},  // the first of equals
      {"Sleep period (min)", 110, false, "", ""},
      {"Wake after sustained sleep (min)", 200, true, "Wake after sustained", "sleep (min)"},
      {"Wake after sustained sleep (min)", 260, true, "Wake after sustained", "sleep (min)"},  // the most even
      {"平均持続時間", 60, true, "平均持", "続時間"},
      {"平均持続時間", 50, false, "", ""},
      {"Obstructive", 1000, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string first, second;
    EXPECT_EQ(plat::EvenTwoLines(c.text, c.room, width, &first, &second), c.found);
    if (c.found) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(second, c.second);
    }
  }
}

TEST(Bytes, BothOrdersAndShortBuffers) {
  uint8_t buf[10];
  for (auto order : {plat::ByteOrder::Little, plat::ByteOrder::Big}) {
    plat::ByteWriter w(buf, sizeof buf, order);
    w.U32(0x11223344), w.I16(-2), w.F32(1.5f);
    EXPECT_TRUE(w.ok());
    w.U16(1);
    EXPECT_FALSE(w.ok()) << "past the end";
    EXPECT_EQ(buf[0], order == plat::ByteOrder::Big ? 0x11 : 0x44);
    plat::ByteReader r(buf, sizeof buf, order);
    EXPECT_EQ(r.U32(), 0x11223344u);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.U8(), 0) << "stays failed";
  }
}

TEST(Library, LoadsByNameAndResolvesExports) {
#ifdef _WIN32
  // Our own DLLs sit beside the tests in the program folder and load by name.
  plat::LibraryHandle lib = plat::LoadLibraryByName("SIGSTORE.dll");
  ASSERT_NE(lib, nullptr);
  void* byName = plat::ResolveExport(lib, "SIGSTOREGetErrorInfo");
  EXPECT_NE(byName, nullptr);
  EXPECT_EQ(plat::ResolveOrdinal(lib, 1), byName);
  EXPECT_EQ(plat::ResolveOrdinal(lib, 2), nullptr);
#else
  plat::LibraryHandle lib = plat::LoadLibraryByName("libc.so.6");
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(plat::ResolveExport(lib, "strlen"), nullptr);
  EXPECT_EQ(plat::ResolveOrdinal(lib, 1), nullptr);
#endif
  EXPECT_EQ(plat::ResolveExport(lib, "NoSuchExport"), nullptr);
  plat::FreeLibraryHandle(lib);
  EXPECT_EQ(plat::LoadLibraryByName("NOSUCHLIBRARY.dll"), nullptr);
  EXPECT_EQ(plat::LoadLibraryByName(""), nullptr);
}

uint32_t FixedTick() { return 4242; }
int16_t ShiftDown(int vk) { return vk == 0x10 ? int16_t(0x8000) : 0; }
plat::LocalTime FixedClock() { return {2038, 1, 19, 3, 14, 8, 0}; }

TEST(Seams, TestsInjectTimeKeysAndDebugSink) {
  plat::SetTickSource(FixedTick);
  plat::SetKeyStateSource(ShiftDown);
  plat::SetClockSource(FixedClock);
  EXPECT_EQ(plat::TickCount(), 4242u);
  EXPECT_LT(plat::KeyState(0x10), 0);
  EXPECT_EQ(plat::KeyState(0x11), 0);
  EXPECT_EQ(plat::NowLocal().year, 2038);
  plat::SetTickSource(nullptr);
  plat::SetKeyStateSource(nullptr);
  plat::SetClockSource(nullptr);
  EXPECT_GE(plat::NowLocal().year, 2024);

  std::string seen;
  plat::SetDebugSink([](const char* text, void* ctx) { *static_cast<std::string*>(ctx) += text; }, &seen);
  plat::DebugText("page 3");
  plat::SetDebugSink(nullptr, nullptr);
  plat::DebugText("dropped");
  EXPECT_EQ(seen, "page 3");
}

}  // namespace

namespace {
struct LiveThing {
  int value = 7;
};
}  // namespace

TEST(LiveHandles, MakeLiveKeepsOnlyWhatWasMadeReady) {
  struct Case {
    const char* name;
    int outcome;  // 0 ready, 1 refused, 2 throws
  };
  for (const Case& c : {Case{"ready", 0}, Case{"refused", 1}, Case{"throws", 2}}) {
    SCOPED_TRACE(c.name);
    LiveThing* seen = nullptr;
    LiveThing* made = plat::MakeLive<LiveThing>([&](LiveThing& t) {
      seen = &t;
      EXPECT_EQ(t.value, 7);  // value-initialised
      EXPECT_TRUE(plat::LiveHandles<LiveThing>().count(&t));  // live while it is made ready
      t.value = 9;
      if (c.outcome == 2) throw std::bad_alloc();
      return c.outcome == 0;
    });
    ASSERT_NE(seen, nullptr);
    if (c.outcome == 0) {
      ASSERT_EQ(made, seen);
      EXPECT_EQ(made->value, 9);
      EXPECT_TRUE(plat::LiveHandles<LiveThing>().count(made));
      EXPECT_EQ(plat::FreeIfLive(made), nullptr);  // the delete call's answer
    } else {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(plat::FreeIfLive<LiveThing>(nullptr), nullptr);  // a handle the lookup refused
    }
    EXPECT_TRUE(plat::LiveHandles<LiveThing>().empty());
  }
}

TEST(Movable, ZeroedSizedLockableAndGoneOnceFreed) {
  plat::MovableHandle h = plat::MovableAlloc(12856);
  ASSERT_NE(h, nullptr);
  EXPECT_GE(plat::MovableSize(h), 12856u);
  {
    plat::MovableLockGuard<uint8_t> lock(h);
    ASSERT_TRUE(lock);
    for (size_t i = 0; i < 12856; ++i) ASSERT_EQ(lock.get()[i], 0) << i;
    lock.get()[12855] = 7;
  }
  EXPECT_EQ(plat::MovableLockCount(h), 0);
  {
    plat::MovableLockGuard<uint8_t> again(h);
    EXPECT_EQ(again.get()[12855], 7);
  }
  plat::MovableFree(h);
  EXPECT_EQ(plat::MovableLock(nullptr), nullptr);
  EXPECT_EQ(plat::MovableSize(nullptr), 0u);
#ifndef _WIN32
  // Natively a freed handle locks to nothing instead of to freed memory.
  plat::MovableHandle gone = plat::MovableAlloc(16);
  plat::MovableFree(gone);
  EXPECT_EQ(plat::MovableLock(gone), nullptr);
  EXPECT_EQ(plat::MovableSize(gone), 0u);
  plat::MovableFree(gone);  // a second free is ignored
#endif
}

TEST(Seams, SecondsSince1970AreInjectableAndTurnIntoLocalParts) {
  const int64_t before = plat::NowSeconds1970();
  EXPECT_GT(before, 1700000000);  // the machine's clock is past 2023
  plat::SetSecondsSource([]() -> int64_t { return 1800000000; });  // mid-January 2027 in every zone
  EXPECT_EQ(plat::NowSeconds1970(), 1800000000);
  plat::LocalTime t{};
  ASSERT_TRUE(plat::LocalTimeOf(plat::NowSeconds1970(), &t));
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_GE(t.day, 14);
  EXPECT_LE(t.day, 16);
  plat::SetSecondsSource(nullptr);
  EXPECT_GE(plat::NowSeconds1970(), before);
}
