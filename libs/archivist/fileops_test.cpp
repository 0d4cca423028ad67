// File operations on recording groups in scratch folders, through a shell that records what
// it was asked and works on the scratch files; every refusal leaves every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fileops.h"
#include "pickers.h"
#include "scan.h"
#include "scratch.h"

namespace {

using namespace archivist;
using archivist_test::Exists;
using archivist_test::MakeFolder;
using archivist_test::Read;
using archivist_test::Scratch;

// Returns void because ASSERT_NE leaves the function with a bare return when the file cannot be
// opened; the caller itself runs on.
void Write(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// The recording shell: the portable shell's work, with every recycled path, the name the
// rename dialog answers and the drive kind chosen by the test.
struct Recorder {
  // Full paths in the order they were handed over, added up over every recycle call of one test.
  std::vector<std::string> recycled;
  // Targets of the confirmed copy only; plainCopy leaves no trace here, so plain copies show up
  // only through the files.
  std::vector<std::string> copies;
  int askAnswer = 1;
  std::string newName;
  // Kind 1 makes CheckDriveKind return 0, so a delete makes no backup unless the test picks
  // another kind.
  int driveKind = 1;
  bool failCopies = false;
} g_rec;

// Shell holds plain function pointers, so these lambdas cannot capture and reach their state
// through the global g_rec. The initializers are matched by position and must stay in the field
// order of Shell.
const Shell kRecording = {
    [](const std::vector<std::string>& paths) {
      g_rec.recycled.insert(g_rec.recycled.end(), paths.begin(), paths.end());
      return PortableShell().recycle(paths);
    },
    [](HWND o, const std::string& from, const std::string& to, const char* title, bool progress) {
      // Recorded before the answer is decided, so a refused copy is listed too and an empty list
      // proves that no copy was even asked for.
      g_rec.copies.push_back(to);
      return !g_rec.failCopies && PortableShell().copy(o, from, to, title, progress);
    },
    [](HWND o, const std::string& from, const std::string& to) { return PortableShell().rename(o, from, to); },
    [](const std::string& from, const std::string& to, bool replace) {
      return PortableShell().plainCopy(from, to, replace);
    },
    [](const std::string& path) { return PortableShell().makeFolder(path); },
    [](char) { return g_rec.driveKind; },
    [](int) {},
    [](HWND, const DBaseInfo&, char* name) {
      // The caller's buffer has 33 bytes, so a test's newName may have at most 32 bytes before the
      // terminator.
      std::strcpy(name, g_rec.newName.c_str());
      return g_rec.askAnswer;
    },
};

std::string Leaf(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

class Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_rec is global and outlives each test, so paths and answers from the previous test are
    // dropped here.
    g_rec = Recorder{};
    SetShell(&kRecording);
    // Recording ABC with its side files and folder, and the neighbours that are not its group.
    for (const char* f : {"ABC.DAT", "ABC.REF", "ABC.HYP", "ABC.IMG", "ABC.WAV", "ABC.VCL", "ABC.VTD1", "ABC.VTM02",
                          "ABC.X.DAT", "ABC.EDF", "ABCD.DAT", "OTHER.DAT"})
      Write(dir_ / f, f);
    ASSERT_TRUE(MakeFolder(dir_ / "ABC"));
    Write(dir_ / "ABC" + FolderSeparator() + "page1.bmp", "p1");
    // A folder with an extension joins the group through its base name, while the folder ABC above
    // joins by matching the name exactly.
    ASSERT_TRUE(MakeFolder(dir_ / "ABC.IMGS"));
    Write(dir_ / "ABC.IMGS" + FolderSeparator() + "a.jpg", "a");
    // The operations append file names directly to this text, so it must end with a separator, as
    // the scratch path does.
    std::snprintf(info_.dataFolders[0], kTextSize, "%s", dir_.path().c_str());
    // The list: ABC.DAT at position 1, ABC.EDF at 2.
    info_.entries.assign(3, DBaseEntry{});
    info_.order = {1, 2, 0};
    // Two listed entries against three allocated ones make position 3 a place past the end, which
    // the refusal test uses.
    info_.listAlloc = info_.listCount = 2;
    std::strcpy(info_.entries[0].name, "ABC");
    std::strcpy(info_.entries[0].extension, "DAT");
    std::strcpy(info_.entries[1].name, "ABC");
    std::strcpy(info_.entries[1].extension, "EDF");
    // Taken last, once all files stand; a test that adds files of its own must take it again
    // before ExpectUnchanged.
    before_ = Snapshot();
  }
  void TearDown() override { SetShell(nullptr); }
  // Every item of the scratch folders with its content.
  std::map<std::string, std::string> Snapshot() const {
    // Keys are paths and values are contents, so a file that was moved, replaced or lost changes
    // the map. Folders are read one level deep and an empty folder leaves no key, so its coming or
    // going goes unseen.
    std::map<std::string, std::string> out;
    for (const Scratch* s : {&dir_, &out_}) {
      for (const FolderItem& i : ListFolder(s->path().c_str())) {
        if (!i.folder) {
          out[s->path() + i.name] = Read(s->path() + i.name);
          continue;
        }
        for (const FolderItem& j : ListFolder((s->path() + i.name + FolderSeparator()).c_str()))
          out[s->path() + i.name + "/" + j.name] = Read(s->path() + i.name + FolderSeparator() + j.name);
      }
    }
    return out;
  }
  void ExpectUnchanged() { EXPECT_EQ(Snapshot(), before_); }
  Scratch dir_{"ops"}, out_{"ops-out"};
  DBaseInfo info_{};
  std::map<std::string, std::string> before_;
};

TEST(GroupMembers, NameWithAnyExtensionButNoOtherRecordingsMainFile) {
  const std::vector<FolderItem> items = {
      {"ABC.DAT", false}, {"ABC.REF", false}, {"abc.hyp", false}, {"ABC", true},     {"ABC.IMGS", true},
      {"ABC.X.DAT", false}, {"ABC.EDF", false}, {"ABC.REC", false}, {"ABCD.DAT", false}, {"AB.DAT", false},
      {"ABC.INF", false}, {"XABC.DAT", false}};
  struct Case {
    const char* ext;
    std::vector<std::string> members;
  } cases[] = {
      {"DAT", {"ABC.DAT", "ABC.REF", "abc.hyp", "ABC", "ABC.IMGS", "ABC.INF"}},
      {"EDF", {"ABC.REF", "abc.hyp", "ABC", "ABC.IMGS", "ABC.EDF", "ABC.INF"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // Members keep the order of items, so the lists compare without sorting. ABC.REC appears in
    // neither case because it is the main file of a third recording.
    for (const FolderItem& m : GroupMembers(items, "ABC", c.ext)) got.push_back(m.name);
    EXPECT_EQ(got, c.members) << c.ext;
  }
  std::vector<std::string> other;
  // The base name ends at the last dot, so ABC.X.DAT belongs to ABC.X and not to ABC.
  for (const FolderItem& m : GroupMembers(items, "ABC.X", "DAT")) other.push_back(m.name);
  EXPECT_EQ(other, std::vector<std::string>{"ABC.X.DAT"});
}

TEST_F(Operations, DeleteSendsTheWholeGroupToTheRecycleBinAndNothingElse) {
  EXPECT_EQ(DeleteEntryFiles(nullptr, info_, 1), 1);
  std::vector<std::string> leaves;
  for (const std::string& p : g_rec.recycled) leaves.push_back(Leaf(p));
  // Sorted because the group comes in the order of the folder listing, which the test does not
  // depend on.
  std::sort(leaves.begin(), leaves.end());
  EXPECT_EQ(leaves, (std::vector<std::string>{"ABC", "ABC.DAT", "ABC.HYP", "ABC.IMG", "ABC.IMGS", "ABC.REF", "ABC.VCL",
                                              "ABC.VTD1", "ABC.VTM02", "ABC.WAV"}));
  for (const char* kept : {"ABC.X.DAT", "ABC.EDF", "ABCD.DAT", "OTHER.DAT"}) EXPECT_TRUE(Exists(dir_ / kept)) << kept;
  EXPECT_FALSE(Exists(dir_ / "ABC.DAT"));
}

TEST_F(Operations, DeleteBacksUpFirstAndStopsWhenTheBackupFails) {
  info_.deleteBackup = 1;
  std::snprintf(info_.backupFolder, kTextSize, "%s", (out_ / "BACKUP").c_str());
  g_rec.driveKind = 2;  // removable: backed up
  g_rec.failCopies = true;
  // All eight files of the group fail to copy, while the two folders still get through because
  // they use plainCopy. One failure is enough to return 2 before anything is recycled.
  EXPECT_EQ(DeleteEntryFiles(nullptr, info_, 1), 2);
  EXPECT_TRUE(g_rec.recycled.empty());
  EXPECT_TRUE(Exists(dir_ / "ABC.DAT"));
  g_rec.failCopies = false;
  // The first try left page1.bmp and a.jpg in the backup folder. This run succeeds only because a
  // backup replaces such files; without that, both folders would count as failed and block the
  // delete.
  EXPECT_EQ(DeleteEntryFiles(nullptr, info_, 1), 1);
  const std::string backup = out_ / "BACKUP" + FolderSeparator();
  EXPECT_EQ(Read(backup + "ABC.REF"), "ABC.REF");
  EXPECT_EQ(Read(backup + "ABC" + FolderSeparator() + "page1.bmp"), "p1");
  EXPECT_FALSE(Exists(backup + "ABC.X.DAT"));
}

TEST_F(Operations, RefusalsLeaveEveryFileAsItWas) {
  DBaseInfo& i = info_;
  // A valid destination, so that the refused exports below are due to the entry and not to an
  // empty path.
  std::snprintf(i.exportPath, kTextSize, "%s", out_.path().c_str());
  // The recording in use, by either text.
  for (char* field : {i.selected, i.item11}) {
    std::snprintf(field, kTextSize, "%sABC.DAT", dir_.path().c_str());
    EXPECT_EQ(DeleteEntryFiles(nullptr, i, 1), 2);
    EXPECT_EQ(DeleteImageFiles(nullptr, i, 1), 0);
    EXPECT_EQ(ExportEntryFiles(nullptr, i, 1), 2);
    g_rec.newName = "NEW";
    EXPECT_EQ(RenameEntryFiles(nullptr, i, 1), 2);
    // Cleared so that the next round tests the other field alone.
    field[0] = 0;
  }
  // Positions that hold no entry.
  for (int32_t p : {0, 3, -1}) {
    // Actionable itself turns away 0 and -1; position 3 passes its range check and is left to the
    // entry lookup.
    EXPECT_EQ(DeleteEntryFiles(nullptr, i, p), 2);
    EXPECT_EQ(DeleteImageFiles(nullptr, i, p), 0);
    EXPECT_EQ(ExportEntryFiles(nullptr, i, p), 2);
    EXPECT_EQ(RenameEntryFiles(nullptr, i, p), 2);
  }
  // A rename whose one target exists renames nothing; a cancelled or empty name neither.
  Write(out_ / "unused", "");
  // Only ABC.HYP would collide, yet ABC.DAT and the rest must stay too, since every target is
  // checked before the first rename.
  Write(dir_ / "NEW.HYP", "someone else's");
  before_ = Snapshot();
  g_rec.newName = "NEW";
  EXPECT_EQ(RenameEntryFiles(nullptr, i, 1), 2);
  // The dialog's answer is returned as it is, before the new name is looked at.
  g_rec.askAnswer = 2;
  EXPECT_EQ(RenameEntryFiles(nullptr, i, 1), 2);
  g_rec.askAnswer = 1;
  g_rec.newName = "";
  EXPECT_EQ(RenameEntryFiles(nullptr, i, 1), 2);
  // Export into the list's own folder and copy into the group's own folder.
  std::snprintf(i.exportPath, kTextSize, "%s", dir_.path().c_str());
  EXPECT_EQ(ExportEntryFiles(nullptr, i, 1), 2);
  EXPECT_EQ(CopyFilesIntoFolder(nullptr, i, (dir_ / "ABC.DAT").c_str()), 0);
  // A picked file without an extension.
  EXPECT_EQ(CopyFilesIntoFolder(nullptr, i, (out_ / "unused").c_str()), 0);
  EXPECT_TRUE(g_rec.recycled.empty());
  // Only confirmed copies are recorded, so the snapshot below is what rules out plain ones.
  EXPECT_TRUE(g_rec.copies.empty());
  ExpectUnchanged();
}

TEST_F(Operations, RenameMovesTheGroupWithForbiddenCharactersAsSpaces) {
  g_rec.newName = "X/Y";
  EXPECT_EQ(RenameEntryFiles(nullptr, info_, 1), 1);
  for (const char* f : {"X Y.DAT", "X Y.REF", "X Y.HYP", "X Y.IMGS", "X Y"}) EXPECT_TRUE(Exists(dir_ / f)) << f;
  // Each file was written with its own name as content, so the old name inside proves a move and
  // not a new file.
  EXPECT_EQ(Read(dir_ / "X Y.DAT"), "ABC.DAT");
  for (const char* kept : {"ABC.X.DAT", "ABC.EDF", "ABCD.DAT"}) EXPECT_TRUE(Exists(dir_ / kept)) << kept;
  EXPECT_FALSE(Exists(dir_ / "ABC.REF"));
  // The text has 16 letters and 15 forbidden characters, 31 bytes in all, so it passes through
  // without being cut.
  EXPECT_EQ(CleanNewName("a*b+c,d.e/f:g;h<i=j>k?l[m\\n]o|p"), "a b c d e f g h i j k l m n o p");
  EXPECT_EQ(CleanNewName("ソ検査"), "ソ検査");  // the trail byte 0x5C of ソ is not a '\'
  EXPECT_EQ(CleanNewName(std::string(40, 'n').c_str()).size(), 32u);
}

TEST_F(Operations, ImageDeleteTakesTheImagesAndTheFolderOnly) {
  EXPECT_EQ(DeleteImageFiles(nullptr, info_, 1), 1);
  std::vector<std::string> leaves;
  for (const std::string& p : g_rec.recycled) leaves.push_back(Leaf(p));
  // Compared unsorted: the order is fixed by the code as .IMG, .WAV, .VCL, then the .VTD and .VTM
  // prefixes, and the folder last in a recycle call of its own.
  EXPECT_EQ(leaves, (std::vector<std::string>{"ABC.IMG", "ABC.WAV", "ABC.VCL", "ABC.VTD1", "ABC.VTM02", "ABC"}));
  EXPECT_TRUE(Exists(dir_ / "ABC.DAT"));
  // .IMG is looked up as a complete file name and not as a prefix, so the folder ABC.IMGS stays.
  EXPECT_TRUE(Exists(dir_ / "ABC.IMGS"));
}

TEST_F(Operations, ExportCopiesTheGroupAndItsFoldersOneLevelDeep) {
  std::snprintf(info_.exportPath, kTextSize, "%s", out_.path().c_str());
  EXPECT_EQ(ExportEntryFiles(nullptr, info_, 1), 8);  // the main file and seven side files
  EXPECT_EQ(Read(out_ / "ABC.DAT"), "ABC.DAT");
  EXPECT_EQ(Read(out_ / "ABC.REF"), "ABC.REF");
  EXPECT_EQ(Read(out_ / "ABC.IMGS" + FolderSeparator() + "a.jpg"), "a");
  EXPECT_FALSE(Exists(out_ / "ABC.EDF"));
  EXPECT_FALSE(Exists(out_ / "ABC.X.DAT"));
  // A second export never replaces what is there without confirmation (the shell here says no).
  Write(out_ / "ABC.REF", "changed");
  // The count is not checked here; what matters is that neither the confirmed copy nor the plain
  // one replaces an existing file.
  ExportEntryFiles(nullptr, info_, 1);
  EXPECT_EQ(Read(out_ / "ABC.REF"), "changed");
}

TEST_F(Operations, CopyInBringsAPickedGroupIntoTheCurrentFolder) {
  Write(out_ / "NIGHT.DAT", "n");
  Write(out_ / "NIGHT.HYP", "h");
  Write(out_ / "NIGHT.EDF", "e");
  ASSERT_TRUE(MakeFolder(out_ / "NIGHT"));
  Write(out_ / "NIGHT" + FolderSeparator() + "p.bmp", "p");
  Write(dir_ / "NIGHT.HYP", "already here");
  // Only NIGHT.DAT counts: NIGHT.HYP already exists and is refused, the folder is copied but not
  // counted, and NIGHT.EDF is another recording's main file.
  EXPECT_EQ(CopyFilesIntoFolder(nullptr, info_, (out_ / "NIGHT.DAT").c_str()), 1);
  EXPECT_EQ(Read(dir_ / "NIGHT.DAT"), "n");
  EXPECT_EQ(Read(dir_ / "NIGHT.HYP"), "already here");  // not replaced without confirmation
  EXPECT_EQ(Read(dir_ / "NIGHT" + FolderSeparator() + "p.bmp"), "p");
  EXPECT_FALSE(Exists(dir_ / "NIGHT.EDF"));
}

TEST(DriveKind, BackupOnRemovableNetworkAndOtherDrives) {
  // Static so that the lambda can read it without a capture, which the conversion to a function
  // pointer requires.
  static int kind;
  // SetShell keeps only the pointer, so the shell must live as long as it is installed.
  static const Shell shell = [] {
    Shell s = PortableShell();
    s.driveKind = [](char) { return kind; };
    return s;
  }();
  SetShell(&shell);
  // Pairs of drive kind and expected result. Kinds without a case of their own, such as 3 and 11,
  // come back unchanged, and a delete makes its backup for any result above 0.
  const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 4}, {8, 1}, {9, 1}, {10, 1}, {11, 11}};
  for (const auto& c : cases) {
    kind = c[0];
    EXPECT_EQ(CheckDriveKind("C:\\DATA\\A.DAT"), c[1]) << c[0];
  }
  SetShell(nullptr);
}

TEST(CurrentYear, CorrectAfter2037) {
  // Mid-year times, far from any time zone's new year.
  const struct {
    uint32_t t;
    int32_t year;
  } cases[] = {{1718000000u, 2024}, {2145916800u + 86400u * 180, 2038}, {2222035200u, 2040},
               {4102444800u + 86400u * 180, 2100}, {4133980800u + 86400u * 180, 2101}, {4294967295u, 2106}};
  // All times but the first exceed 2147483647, the largest signed 32-bit value, so a signed
  // conversion would give a wrong year; the last is the largest value the type holds.
  for (const auto& c : cases) EXPECT_EQ(LocalYearAt(c.t), c.year) << c.t;
}

TEST(ListFolderMenu, YearlyFoldersOfKindOneDrivesUpTo160) {
  static std::vector<std::string> present;
  auto exists = [](const std::string& f) { return std::find(present.begin(), present.end(), f) != present.end(); };
  present = {"C:\\PSGF2023", "C:\\PSGF2024", "E:\\PSGF2024"};
  // D: has the right kind but no folder, and E: has a folder but kind 2, so neither adds a row.
  const std::vector<ListRoot> roots = {{"C:\\", 1}, {"D:\\", 1}, {"E:\\", 2}};
  std::vector<std::string> got;
  for (const ListFolderRow& r : ListFolderRows(roots, 2024, exists)) got.push_back(r.folder);
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\PSGF2023" + FolderSeparator(), "C:\\PSGF2024" + FolderSeparator(), ""}));
  auto all = [](const std::string&) { return true; };
  std::vector<ListRoot> many;
  for (char d = 'A'; d <= 'Z'; ++d) many.push_back({std::string(1, d) + ":\\", 1});
  int folders = 0;
  // The row with an empty folder, seen at the end of the list above, is left out of the count.
  for (const ListFolderRow& r : ListFolderRows(many, 2030, all)) folders += !r.folder.empty();
  EXPECT_EQ(folders, 160);
}

}  // namespace
