// The binders' result table over a loader of fake libraries: which file is taken, which names
// must resolve, and what the guarded calls answer while a library is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "binding.h"

namespace {

int32_t WINAPI FakeVersion() { return 77; }
int32_t WINAPI FakeGetInfo(void*, int32_t item) { return 1000 + item; }
void* WINAPI FakeOpen(const char*, int32_t, int32_t) { return reinterpret_cast<void*>(0x42); }
void* WINAPI FakeOpenEx(const char*, int32_t, int32_t, int32_t) { return reinterpret_cast<void*>(0x43); }
int32_t WINAPI FakeWaveInfo(void*, int32_t section, int32_t item, int32_t index) {
  return section * 10000 + item * 10 + index;
}

// Fake library files: each name lists the exports it leaves out.
struct FakeFile {
  std::set<std::string> missing;
};
std::map<std::string, FakeFile> g_files;
std::vector<std::string> g_loads;
std::multiset<std::string> g_held;
bool g_refuseRelease = false;

void* AnyEntry(const std::string& name) {
  auto ends = [&](const char* s) {
    std::string t(s);
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  if (ends("GetVersion")) return reinterpret_cast<void*>(FakeVersion);
  if (name == "SIGSTOREGetInfo") return reinterpret_cast<void*>(FakeGetInfo);
  if (ends("OpenBioFileEx")) return reinterpret_cast<void*>(FakeOpenEx);
  if (ends("OpenFile") || ends("OpenBioFile")) return reinterpret_cast<void*>(FakeOpen);
  if (ends("GetWaveInfo")) return reinterpret_cast<void*>(FakeWaveInfo);
  return reinterpret_cast<void*>(FakeVersion);  // never called by these tests
}

const archivist::LibraryLoader kFakeLoader = {
    [](const char* name) -> void* {
      auto it = g_files.find(name);
      if (it == g_files.end()) return nullptr;
      g_loads.push_back(name);
      g_held.insert(name);
      return &it->second;
    },
    [](void* lib) {
      if (g_refuseRelease) return false;
      for (auto& [name, file] : g_files)
        if (&file == lib) g_held.erase(g_held.find(name));
      return true;
    },
    [](void* lib, const char* name) -> void* {
      auto* file = static_cast<FakeFile*>(lib);
      return file->missing.count(name) ? nullptr : AnyEntry(name);
    },
};

class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    g_files.clear();
    g_loads.clear();
    g_held.clear();
    g_refuseRelease = false;
    archivist::SetLibraryLoader(&kFakeLoader);
  }
  void TearDown() override {
    g_refuseRelease = false;
    archivist::UnbindAllReaders();
    archivist::SetLibraryLoader(nullptr);
  }
};

using Binder = int32_t (*)(int16_t);
using Unbinder = int32_t (*)();

TEST_F(Binding, ResultTable) {
  struct Case {
    const char* name;
    std::map<std::string, FakeFile> files;
    Binder bind;
    int16_t mode;
    int32_t result;
    std::vector<std::string> loads;  // files loaded, in order
    bool held;                       // a library stays loaded
  } const cases[] = {
      {"native prefers Y", {{"SIGSTOREY.dll", {}}, {"SIGSTOREX.dll", {}}, {"SIGSTORE.dll", {}}},
       archivist::BindSIGSTOREReader, 0, 0, {"SIGSTOREY.dll"}, true},
      {"native then X", {{"SIGSTOREX.dll", {}}, {"SIGSTORE.dll", {}}}, archivist::BindSIGSTOREReader, 0, 0,
       {"SIGSTOREX.dll"}, true},
      {"native plain without Ex binds", {{"SIGSTORE.dll", {{"SIGSTOREOpenBioFileEx"}}}},
       archivist::BindSIGSTOREReader, 0, 0, {"SIGSTORE.dll"}, true},
      {"native missing any name binds", {{"SIGSTORE.dll", {{"SIGSTOREGetSupportType", "PSGFILEReadFrameInfo"}}}},
       archivist::BindSIGSTOREReader, 0, 0, {"SIGSTORE.dll"}, true},
      {"native none", {}, archivist::BindSIGSTOREReader, 0, -2, {}, false},
      {"native presence test", {{"SIGSTORE.dll", {}}}, archivist::BindSIGSTOREReader, 1, -3, {"SIGSTORE.dll"},
       false},
      {"edf bound", {{"EXCHANGER.dll", {}}}, archivist::BindEXCHANGERReader, 0, 0, {"EXCHANGER.dll"}, true},
      {"edf first name missing", {{"EXCHANGER.dll", {{"EXCHANGERGetVersion"}}}}, archivist::BindEXCHANGERReader,
       0, 1, {"EXCHANGER.dll"}, false},
      {"edf last name missing", {{"EXCHANGER.dll", {{"EXCHANGERGetFrameWave"}}}}, archivist::BindEXCHANGERReader,
       0, 15, {"EXCHANGER.dll"}, false},
      {"edf none", {}, archivist::BindEXCHANGERReader, 0, -2, {}, false},
      {"edf presence test", {{"EXCHANGER.dll", {}}}, archivist::BindEXCHANGERReader, -7, -3, {"EXCHANGER.dll"},
       false},
      {"kappa bound", {{"KAPPAFMT.dll", {}}}, archivist::BindKAPPAFMTReader, 0, 0, {"KAPPAFMT.dll"}, true},
      {"kappa without montage text", {{"KAPPAFMT.dll", {{"KAPPAFMTGetMontChText"}}}}, archivist::BindKAPPAFMTReader,
       0, 17, {"KAPPAFMT.dll"}, false},
      {"kappa without montage info", {{"KAPPAFMT.dll", {{"KAPPAFMTGetMontChInfo"}}}}, archivist::BindKAPPAFMTReader,
       0, 16, {"KAPPAFMT.dll"}, false},
      {"kappa none", {}, archivist::BindKAPPAFMTReader, 0, -2, {}, false},
      {"ferro bound", {{"FERROFMT.dll", {}}}, archivist::BindFERROFMTReader, 0, 0, {"FERROFMT.dll"}, true},
      {"ferro without frame wave ex", {{"FERROFMT.dll", {{"FERROFMTGetFrameWaveEx"}}}},
       archivist::BindFERROFMTReader, 0, 16, {"FERROFMT.dll"}, false},
      {"ferro open missing", {{"FERROFMT.dll", {{"FERROFMTOpenFile"}}}}, archivist::BindFERROFMTReader, 0, 3,
       {"FERROFMT.dll"}, false},
      {"ferro presence test", {{"FERROFMT.dll", {}}}, archivist::BindFERROFMTReader, 2, -3, {"FERROFMT.dll"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    archivist::UnbindAllReaders();
    g_files = c.files;
    g_loads.clear();
    g_held.clear();
    EXPECT_EQ(c.bind(c.mode), c.result);
    EXPECT_EQ(g_loads, c.loads);
    EXPECT_EQ(g_held.size(), c.held ? 1u : 0u);
    // Bound: a second bind is refused and loads nothing.
    if (c.held) {
      EXPECT_EQ(c.bind(0), -1);
      EXPECT_EQ(g_loads.size(), 1u);
    }
  }
}

TEST_F(Binding, GuardedCallsAnswerZeroUntilBound) {
  char text[260] = "";
  EXPECT_EQ(archivist::NativeOpenBioFile("a.DAT", 0, 0), nullptr);
  EXPECT_EQ(archivist::NativeGetInfo(nullptr, 3), 0);
  EXPECT_EQ(archivist::NativeReadRecordInfo(nullptr, 0), 0);
  EXPECT_EQ(archivist::EdfGetVersion(), 0);
  EXPECT_EQ(archivist::EdfOpenFile("a.EDF", 0, 0), nullptr);
  EXPECT_EQ(archivist::KappaGetWaveText(nullptr, 0, 1, 2, text), 0);
  EXPECT_EQ(archivist::FerroGetVersion(), 0);

  g_files = {{"SIGSTORE.dll", {{"SIGSTOREOpenBioFileEx"}}}, {"EXCHANGER.dll", {}}, {"KAPPAFMT.dll", {}},
             {"FERROFMT.dll", {}}};
  archivist::BindAllReaders();
  EXPECT_EQ(archivist::NativeOpenBioFile("a.DAT", 0, 0), reinterpret_cast<void*>(0x42));
  EXPECT_EQ(archivist::NativeOpenBioFileEx("a.HDR", 1, 0, 0), nullptr);  // the plain build has no Ex
  EXPECT_EQ(archivist::NativeGetInfo(nullptr, -1), 1000 + 0xFFFF);      // items travel as 16 bits
  EXPECT_EQ(archivist::EdfGetVersion(), 77);
  EXPECT_EQ(archivist::EdfGetWaveInfo(nullptr, 1, 2, 3), 10023);
  EXPECT_EQ(archivist::KappaGetVersion(), 77);
  EXPECT_EQ(archivist::KappaOpenFile("a.EEG", 0, 0), reinterpret_cast<void*>(0x42));
  EXPECT_EQ(archivist::FerroGetVersion(), 77);

  archivist::UnbindAllReaders();
  EXPECT_TRUE(g_held.empty());
  EXPECT_EQ(archivist::NativeOpenBioFile("a.DAT", 0, 0), nullptr);
  EXPECT_EQ(archivist::EdfGetVersion(), 0);
  EXPECT_EQ(archivist::FerroGetVersion(), 0);
}

TEST_F(Binding, BindingTwiceLoadsEachLibraryOnce) {
  g_files = {{"SIGSTOREX.dll", {}}, {"EXCHANGER.dll", {}}, {"KAPPAFMT.dll", {{"KAPPAFMTGetMontChText"}}},
             {"FERROFMT.dll", {}}};
  archivist::BindAllReaders();
  archivist::BindAllReaders();
  // KAPPAFMT failed once and is tried again on the second call, as the binder has no memory of failure.
  EXPECT_EQ(g_held, (std::multiset<std::string>{"SIGSTOREX.dll", "EXCHANGER.dll", "FERROFMT.dll"}));
  EXPECT_EQ(std::count(g_loads.begin(), g_loads.end(), "SIGSTOREX.dll"), 1);
  EXPECT_EQ(std::count(g_loads.begin(), g_loads.end(), "EXCHANGER.dll"), 1);
}

TEST_F(Binding, UnbindAnswersWhetherItFreed) {
  const Unbinder unbinders[] = {archivist::UnbindSIGSTOREReader, archivist::UnbindEXCHANGERReader,
                                archivist::UnbindKAPPAFMTReader, archivist::UnbindFERROFMTReader};
  for (Unbinder u : unbinders) EXPECT_EQ(u(), 0);
  g_files = {{"SIGSTORE.dll", {}}, {"EXCHANGER.dll", {}}, {"KAPPAFMT.dll", {}}, {"FERROFMT.dll", {}}};
  archivist::BindAllReaders();
  // A library that the system refuses to free stays bound.
  g_refuseRelease = true;
  EXPECT_EQ(archivist::UnbindEXCHANGERReader(), 0);
  EXPECT_EQ(archivist::BindEXCHANGERReader(0), -1);
  EXPECT_EQ(archivist::EdfGetVersion(), 77);
  g_refuseRelease = false;
  for (Unbinder u : unbinders) EXPECT_EQ(u(), 1);
  for (Unbinder u : unbinders) EXPECT_EQ(u(), 0);
  EXPECT_TRUE(g_held.empty());
}

}  // namespace
