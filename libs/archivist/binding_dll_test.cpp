// The binders' result table over real libraries: the test readers of each scenario folder,
// loaded, resolved and freed by the system's loader.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "binding.h"
#include "platform/library.h"

namespace {

std::string g_folder;  // the scenario folder the loader takes files from

std::string InFolder(const char* file) { return "testreaders\\" + g_folder + "\\" + file; }

const archivist::LibraryLoader kFolderLoader = {
    [](const char* file) -> void* { return plat::LoadLibraryByName(InFolder(file).c_str()); },
    [](void* lib) { return FreeLibrary(static_cast<HMODULE>(lib)) != 0; },
    [](void* lib, const char* name) { return plat::ResolveExport(lib, name); },
};

bool Loaded(const std::string& scenario, const char* file) {
  char full[MAX_PATH];
  std::string relative = "testreaders\\" + scenario + "\\" + file;
  if (!GetFullPathNameA(relative.c_str(), sizeof full, full, nullptr)) return false;
  return GetModuleHandleA(full) != nullptr;
}

using Binder = int32_t (*)(int16_t);
using Probe = int32_t (*)();  // a guarded call answering the bound file's mark, 0 when unbound

int32_t NativeMark() { return archivist::NativeGetInfo(nullptr, 0); }
int32_t EdfMark() { return archivist::EdfGetVersion(); }
int32_t KappaMark() { return archivist::KappaGetVersion(); }
int32_t FerroMark() { return archivist::FerroGetVersion(); }

TEST(BindingDll, ResultTableWithTheTestReaders) {
  archivist::SetLibraryLoader(&kFolderLoader);
  struct Case {
    const char* scenario;
    Binder bind;
    int16_t mode;
    int32_t result;
    Probe probe;
    int32_t mark;
    const char* file;  // the file that stays loaded, or the one tried
  } const cases[] = {
      {"all", archivist::BindSIGSTOREReader, 0, 0, NativeMark, 'Y', "SIGSTOREY.dll"},
      {"second", archivist::BindSIGSTOREReader, 0, 0, NativeMark, 'X', "SIGSTOREX.dll"},
      {"short", archivist::BindSIGSTOREReader, 0, 0, NativeMark, 'S', "SIGSTORE.dll"},
      {"none", archivist::BindSIGSTOREReader, 0, -2, NativeMark, 0, "SIGSTORE.dll"},
      {"all", archivist::BindSIGSTOREReader, 1, -3, NativeMark, 0, "SIGSTOREY.dll"},
      {"all", archivist::BindEXCHANGERReader, 0, 0, EdfMark, 'E', "EXCHANGER.dll"},
      {"short", archivist::BindEXCHANGERReader, 0, 15, EdfMark, 0, "EXCHANGER.dll"},
      {"none", archivist::BindEXCHANGERReader, 0, -2, EdfMark, 0, "EXCHANGER.dll"},
      {"all", archivist::BindEXCHANGERReader, 5, -3, EdfMark, 0, "EXCHANGER.dll"},
      {"all", archivist::BindKAPPAFMTReader, 0, 0, KappaMark, 'K', "KAPPAFMT.dll"},
      {"short", archivist::BindKAPPAFMTReader, 0, 17, KappaMark, 0, "KAPPAFMT.dll"},
      {"none", archivist::BindKAPPAFMTReader, 0, -2, KappaMark, 0, "KAPPAFMT.dll"},
      {"all", archivist::BindFERROFMTReader, 0, 0, FerroMark, 'F', "FERROFMT.dll"},
      {"short", archivist::BindFERROFMTReader, 0, 16, FerroMark, 0, "FERROFMT.dll"},
      {"all", archivist::BindFERROFMTReader, -1, -3, FerroMark, 0, "FERROFMT.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " " + c.file + " mode " + std::to_string(c.mode));
    g_folder = c.scenario;
    EXPECT_EQ(c.bind(c.mode), c.result);
    EXPECT_EQ(c.probe(), c.mark);
    EXPECT_EQ(Loaded(c.scenario, c.file), c.result == 0);
    if (c.result == 0) {
      EXPECT_EQ(c.bind(0), -1);
    }
    archivist::UnbindAllReaders();
    EXPECT_FALSE(Loaded(c.scenario, c.file));
    EXPECT_EQ(c.probe(), 0);
  }
  archivist::SetLibraryLoader(nullptr);
}

// The plain native build binds without its *.HDR opener: *.DAT files open, *.HDR ones do not.
TEST(BindingDll, PlainNativeBuildOpensOnlyItsOwnFiles) {
  archivist::SetLibraryLoader(&kFolderLoader);
  g_folder = "short";
  ASSERT_EQ(archivist::BindSIGSTOREReader(0), 0);
  EXPECT_NE(archivist::NativeOpenBioFile("A.DAT", 0, 0), nullptr);
  EXPECT_EQ(archivist::NativeOpenBioFileEx("A.HDR", 1, 0, 0), nullptr);
  EXPECT_EQ(archivist::UnbindSIGSTOREReader(), 1);
  g_folder = "all";
  ASSERT_EQ(archivist::BindSIGSTOREReader(0), 0);
  EXPECT_NE(archivist::NativeOpenBioFileEx("A.HDR", 1, 0, 0), nullptr);
  EXPECT_EQ(archivist::UnbindSIGSTOREReader(), 1);
  EXPECT_EQ(archivist::UnbindSIGSTOREReader(), 0);
  archivist::SetLibraryLoader(nullptr);
}

}  // namespace
