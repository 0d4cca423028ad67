// The instance's items and texts and the open-window command table, through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archivist.h"
#include "dbase.h"

namespace {

struct Posted {
  HWND window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};
std::vector<Posted> g_posted;

void RecordPost(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  g_posted.push_back({window, message, wParam, lParam});
}

HWND const kOwner = reinterpret_cast<HWND>(0x1234);
HWND const kParent = reinterpret_cast<HWND>(0x5678);
constexpr uint32_t kOwnerMessage = 0x8123;

class Instance : public ::testing::Test {
 protected:
  void SetUp() override {
    g_posted.clear();
    archivist::SetPoster(RecordPost);
    h_ = ARCHIVISTCreateInfo("C:\\SOMNARA\\COND\\DBINFO.INF");
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ARCHIVISTDeleteInfo(h_), nullptr);
    archivist::SetFileListWindowApi(nullptr);
    archivist::SetPoster(nullptr);
  }
  std::string Text(int16_t item, int16_t index = 0) {
    char buffer[ARCHIVIST_TEXT_SIZE];
    std::memset(buffer, 'x', sizeof buffer);
    int16_t n = ARCHIVISTGetTextInfo(h_, item, index, buffer);
    EXPECT_EQ(n, static_cast<int16_t>(std::strlen(buffer)));
    return buffer;
  }
  HDBASEINFO h_ = nullptr;
};

const int16_t kAllInfoItems[] = {DBI_LANGUAGE, DBI_OPENMODE, DBI_FILETYPES, DBI_READONLY, DBI_FOLDER, DBI_IMAGEDELETE,
                                 DBI_DELETEBACKUP, DBI_LISTALLOC, DBI_LISTCOUNT, DBI_ITEM12, DBI_AUTOSCAN};

TEST_F(Instance, NewInstanceHasLanguageOneAndEverythingElseZero) {
  for (int16_t item : kAllInfoItems) EXPECT_EQ(ARCHIVISTGetInfo(h_, item, 0), item == DBI_LANGUAGE ? 1 : 0) << item;
  EXPECT_EQ(Text(DBT_INIPATH), "C:\\SOMNARA\\COND\\DBINFO.INF");
  for (int16_t i = 0; i < DBT_DATAFOLDER_COUNT; ++i) EXPECT_EQ(Text(DBT_DATAFOLDER, i), "");
  for (int16_t item : {DBT_FILEPATH, DBT_EXPORTPATH, DBT_SELECTED, DBT_ITEM11}) EXPECT_EQ(Text(item), "");
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_QUERY, nullptr, 0), 0);
}

TEST_F(Instance, InfoItemsKeepTheirWidth) {
  struct Case {
    int16_t item;
    int32_t value;
    int32_t set, get;
  } const cases[] = {
      {DBI_LANGUAGE, 0, 1, 0},          {DBI_OPENMODE, 3, 1, 3},
      {DBI_FILETYPES, 0x1001F, 1, 0x1F}, {DBI_READONLY, -1, 1, 0xFFFF},
      {DBI_FOLDER, 0x12345678, 1, 0x12345678}, {DBI_IMAGEDELETE, 1, 1, 1},
      {DBI_DELETEBACKUP, 1, 1, 0},      // set only
      {DBI_LISTALLOC, 70000, 1, 70000}, {DBI_LISTCOUNT, -5, 1, -5},
      {DBI_ITEM12, 123456, 1, 123456},  {DBI_AUTOSCAN, 0x20001, 1, 1},
      {0, 9, 0, 0},  {8, 9, 0, 0},  {9, 9, 0, 0},  {13, 9, 0, 0},  {21, 9, 0, 0},  {-1, 9, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ARCHIVISTSetInfo(h_, c.item, 7, c.value), c.set) << c.item;
    EXPECT_EQ(ARCHIVISTGetInfo(h_, c.item, 3), c.get) << c.item;
  }
}

TEST_F(Instance, TextItemsAndTheirIndexes) {
  struct Case {
    int16_t item, index;
    int32_t set;
  } const cases[] = {
      {DBT_INIPATH, 9, 1},      {DBT_DATAFOLDER, 0, 1}, {DBT_DATAFOLDER, 4, 1},
      {DBT_DATAFOLDER, 5, 0},   {DBT_DATAFOLDER, -1, 0}, {DBT_FILEPATH, 3, 1},
      {DBT_EXPORTPATH, 0, 1},   {DBT_SELECTED, 0, 1},   {DBT_ITEM11, 2, 1},
      {0, 0, 0},  {5, 0, 0},  {9, 0, 0},  {12, 0, 0},
  };
  for (const auto& c : cases) {
    std::string text = "D:\\PSG\\item" + std::to_string(c.item) + "-" + std::to_string(c.index);
    EXPECT_EQ(ARCHIVISTSetTextInfo(h_, c.item, c.index, text.c_str()), c.set) << text;
    EXPECT_EQ(Text(c.item, c.index), c.set ? text : "") << text;
  }
  // The refused index changed none of the five folders.
  EXPECT_EQ(Text(DBT_DATAFOLDER, 1), "");
  EXPECT_EQ(Text(DBT_DATAFOLDER, 4), "D:\\PSG\\item2-4");
  // NULL stores an empty text.
  EXPECT_EQ(ARCHIVISTSetTextInfo(h_, DBT_SELECTED, 0, nullptr), 1);
  EXPECT_EQ(Text(DBT_SELECTED), "");
}

TEST_F(Instance, LongTextsAreCutTo259BytesWithoutSplittingACharacter) {
  std::string ascii(300, 'a');
  ASSERT_EQ(ARCHIVISTSetTextInfo(h_, DBT_FILEPATH, 0, ascii.c_str()), 1);
  EXPECT_EQ(Text(DBT_FILEPATH), std::string(259, 'a'));
  // 258 bytes, then a double-byte character whose trail would be byte 260.
  std::string wide = std::string(258, 'a') + "\x83\x5C" + "b";
  ASSERT_EQ(ARCHIVISTSetTextInfo(h_, DBT_FILEPATH, 0, wide.c_str()), 1);
  EXPECT_EQ(Text(DBT_FILEPATH), std::string(258, 'a'));
}

TEST_F(Instance, GetTextRefusesNullBufferAndEmptiesItForUnknownItems) {
  ASSERT_EQ(ARCHIVISTSetTextInfo(h_, DBT_ITEM11, 0, " "), 1);
  EXPECT_EQ(ARCHIVISTGetTextInfo(h_, DBT_ITEM11, 0, nullptr), 0);
  char buffer[ARCHIVIST_TEXT_SIZE] = "old";
  EXPECT_EQ(ARCHIVISTGetTextInfo(h_, 7, 0, buffer), 0);
  EXPECT_EQ(buffer[0], 0);
  std::strcpy(buffer, "old");
  EXPECT_EQ(ARCHIVISTGetTextInfo(h_, DBT_DATAFOLDER, 5, buffer), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(InstanceHandles, DeadHandlesAnswerTheirFailureResults) {
  HDBASEINFO dead = ARCHIVISTCreateInfo(nullptr);
  ASSERT_NE(dead, nullptr);
  ASSERT_EQ(ARCHIVISTDeleteInfo(dead), nullptr);
  int stray = 0;
  for (HDBASEINFO h : {static_cast<HDBASEINFO>(nullptr), dead, reinterpret_cast<HDBASEINFO>(&stray)}) {
    char buffer[ARCHIVIST_TEXT_SIZE] = "old";
    EXPECT_EQ(ARCHIVISTSetInfo(h, DBI_LANGUAGE, 0, 1), 0);
    EXPECT_EQ(ARCHIVISTGetInfo(h, DBI_LANGUAGE, 0), 0);
    EXPECT_EQ(ARCHIVISTSetTextInfo(h, DBT_INIPATH, 0, "x"), 0);
    EXPECT_EQ(ARCHIVISTGetTextInfo(h, DBT_INIPATH, 0, buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    ARCHIVISTSetMsgWnd(h, kOwner, kOwnerMessage);
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h, DBCMD_QUERY, nullptr, 0), -1);
    EXPECT_EQ(ARCHIVISTDeleteInfo(h), nullptr);
  }
}

TEST(InstanceHandles, CreateCopiesThePathAndRefusesOneThatDoesNotFit) {
  std::string fits(259, 'p');
  HDBASEINFO h = ARCHIVISTCreateInfo(fits.c_str());
  ASSERT_NE(h, nullptr);
  char buffer[ARCHIVIST_TEXT_SIZE];
  EXPECT_EQ(ARCHIVISTGetTextInfo(h, DBT_INIPATH, 0, buffer), 259);
  ARCHIVISTDeleteInfo(h);
  EXPECT_EQ(ARCHIVISTCreateInfo(std::string(260, 'p').c_str()), nullptr);
}

// The product's window cannot be created yet: show and toggle answer -1, leave the shown flag
// clear and post nothing, even with an owner to tell.
TEST_F(Instance, WindowThatCannotBeCreatedAnswersMinusOneAndPostsNothing) {
  ARCHIVISTSetMsgWnd(h_, kOwner, kOwnerMessage);
  ARCHIVISTSetInfo(h_, DBI_AUTOSCAN, 0, 1);
  struct Case {
    int16_t command;
    int32_t result;
  } const cases[] = {{DBCMD_SHOW, -1}, {DBCMD_TOGGLE, -1}, {DBCMD_HIDE, 0}, {DBCMD_QUERY, 0},
                     {3, -1}, {9, -1}, {11, -1}, {-1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, c.command, kParent, 0), c.result) << c.command;
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_QUERY, kParent, 0), 0) << c.command;
  }
  EXPECT_TRUE(g_posted.empty());
  EXPECT_EQ(archivist::WindowOwner(), nullptr);
}

// A window that can be created, as the window side will give it.
struct FakeWindow {
  static inline bool creatable = true;
  static inline int created = 0, shows = 0, hides = 0, rebuilds = 0;
  static inline HWND made = nullptr;
  static void Reset() {
    creatable = true;
    created = shows = hides = rebuilds = 0;
    made = nullptr;
  }
};
const archivist::FileListWindowApi kFakeWindow = {
    [](archivist::DBaseInfo&, HWND) -> HWND {
      if (!FakeWindow::creatable) return nullptr;
      ++FakeWindow::created;
      return FakeWindow::made = reinterpret_cast<HWND>(0x9000);
    },
    [](HWND w) { return w != nullptr && w == FakeWindow::made; },
    [](HWND) { ++FakeWindow::shows; },
    [](HWND) { ++FakeWindow::hides; },
    [](HWND) { ++FakeWindow::rebuilds; },
};

constexpr uintptr_t kShown = 0xA0000, kHidden = 0xB0000;

TEST_F(Instance, CommandsOnAWindowThatCanBeCreated) {
  FakeWindow::Reset();
  archivist::SetFileListWindowApi(&kFakeWindow);
  ARCHIVISTSetMsgWnd(h_, kOwner, kOwnerMessage);
  struct Step {
    int16_t command;
    int32_t result;
    int32_t shownAfter;
    std::vector<uintptr_t> posts;
  } const steps[] = {
      {DBCMD_HIDE, 0, 0, {}},            // no window yet: nothing
      {DBCMD_TOGGLE, 1, 1, {kShown}},    // creates it
      {DBCMD_TOGGLE, 0, 0, {kHidden}},
      {DBCMD_HIDE, 0, 0, {kHidden}},     // hiding a hidden window still tells the owner
      {DBCMD_SHOW, 1, 1, {kShown}},
      {DBCMD_SHOW, 1, 1, {kShown}},
      {DBCMD_QUERY, 1, 1, {}},
      {4, -1, 1, {}},
  };
  for (const auto& s : steps) {
    g_posted.clear();
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, s.command, kParent, 0), s.result) << s.command;
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_QUERY, kParent, 0), s.shownAfter);
    std::vector<uintptr_t> got;
    for (const auto& p : g_posted) {
      EXPECT_EQ(p.window, kOwner);
      EXPECT_EQ(p.message, kOwnerMessage);
      EXPECT_EQ(p.lParam, 0);
      got.push_back(p.wParam);
    }
    EXPECT_EQ(got, s.posts) << s.command;
  }
  EXPECT_EQ(FakeWindow::created, 1);
  EXPECT_EQ(FakeWindow::shows, 2);
  EXPECT_EQ(FakeWindow::hides, 2);
  EXPECT_EQ(archivist::WindowOwner(), archivist::Live(h_));
}

TEST_F(Instance, AutoScanRebuildsOnlyWhenAnExistingWindowIsShown) {
  FakeWindow::Reset();
  archivist::SetFileListWindowApi(&kFakeWindow);
  ARCHIVISTSetInfo(h_, DBI_AUTOSCAN, 0, 1);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_SHOW, kParent, 0), 1);
  EXPECT_EQ(FakeWindow::rebuilds, 0);  // a new window starts its first rebuild itself
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_HIDE, kParent, 0), 0);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_SHOW, kParent, 0), 1);
  EXPECT_EQ(FakeWindow::rebuilds, 1);
  ARCHIVISTSetInfo(h_, DBI_AUTOSCAN, 0, 0);
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_SHOW, kParent, 0), 1);
  EXPECT_EQ(FakeWindow::rebuilds, 1);
}

TEST_F(Instance, NothingIsPostedWithoutBothOwnerWindowAndMessage) {
  FakeWindow::Reset();
  archivist::SetFileListWindowApi(&kFakeWindow);
  for (auto [window, message] : {std::pair<HWND, uint32_t>{nullptr, kOwnerMessage}, {kOwner, 0u}}) {
    ARCHIVISTSetMsgWnd(h_, window, message);
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_SHOW, kParent, 0), 1);
    EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_HIDE, kParent, 0), 0);
  }
  EXPECT_TRUE(g_posted.empty());
}

TEST(InstanceWindow, DeletingTheOwningInstanceReleasesTheWindow) {
  FakeWindow::Reset();
  archivist::SetFileListWindowApi(&kFakeWindow);
  HDBASEINFO h = ARCHIVISTCreateInfo(nullptr);
  ASSERT_EQ(ARCHIVISTOpenDBaseWindow(h, DBCMD_SHOW, kParent, 0), 1);
  EXPECT_NE(archivist::WindowOwner(), nullptr);
  ARCHIVISTDeleteInfo(h);
  EXPECT_EQ(archivist::WindowOwner(), nullptr);
  archivist::SetFileListWindowApi(nullptr);
}

}  // namespace
