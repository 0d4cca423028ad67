// The automation service over a fake DDE library: the topic table and the refused connects,
// post or send per slot, the execute text's bound, the answers, TMPDEL's own copy of its path,
// and the TMPDEL path rule as a table over a fake file system.
#include "plugins/airscan/automation/dde.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/airscan/automation/ddetmpdel.h"

namespace airscan_plug {
namespace {

// String handles are 1 + the index of their text; data handles index the executes' texts.
class FakeDde final : public DdeLibrary {
 public:
  // The attempt is counted even when initWorks makes it fail.
  bool Initialize() override { return ++inits, initWorks; }
  void Uninitialize() override { ++uninits; }
  // strings and live grow together, so handle - 1 indexes both; the size after the push is the new
  // handle, and 0 stays free to mean none.
  uintptr_t MakeString(const char* text) override {
    strings.push_back(text);
    live.push_back(true);
    return strings.size();
  }
  // Handle 0 or one never made throws from at() and fails the test. Freeing the same handle twice
  // goes unnoticed, because the flag is just set to false again.
  void FreeString(uintptr_t s) override { live.at(s - 1) = false; }
  // DDEML compares string handles without case.
  bool SameString(uintptr_t a, uintptr_t b) override { return Upper(Text(a)) == Upper(Text(b)); }
  static std::string Upper(std::string s) {
    for (char& c : s) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    return s;
  }
  bool NameService(uintptr_t s, bool reg) override {
    names.push_back((reg ? "+" : "-") + Text(s));
    return true;
  }
  // As the interface asks, a null buffer yields the whole size and copies nothing; otherwise a
  // long text is cut at `size` without any sign except the count.
  size_t ReadData(uintptr_t d, uint8_t* buffer, size_t size) override {
    const std::string& bytes = data.at(d - 1);
    if (!buffer) return bytes.size();
    const size_t n = std::min(size, bytes.size());
    std::memcpy(buffer, bytes.data(), n);
    return n;
  }
  // The command is recorded even when postWorks is false, so a failed post still shows up in
  // commands.
  bool PostCommand(void* w, int command) override {
    commands.push_back({w, command, true});
    return postWorks;
  }
  void SendCommand(void* w, int command) override { commands.push_back({w, command, false}); }

  // A client's string (its own handle, as another instance's would be).
  uintptr_t Client(const std::string& text) { return MakeString(text.c_str()); }
  uintptr_t Data(const std::string& bytes) {
    data.push_back(bytes);
    return data.size();
  }
  // Handle 0 reads as a text that no test uses, so comparing it with a real string gives false
  // instead of an index error.
  std::string Text(uintptr_t s) const { return s ? strings.at(s - 1) : std::string("\x01null"); }

  struct Command {
    void* window;
    int id;
    bool posted;
  };
  bool initWorks = true, postWorks = true;
  int inits = 0, uninits = 0;
  std::vector<std::string> strings, data, names;
  std::vector<bool> live;
  std::vector<Command> commands;
};

// Paths as the fake file system knows them: a file, a folder, or a link with its final path.
class FakeFiles final : public TempFiles {
 public:
  // An empty finalPath means the entry resolves to the very path that was asked for.
  struct Entry {
    bool folder = false, link = false;
    std::string finalPath;
  };
  // The named folder ends in a backslash and the final one does not, so the path rule has to cope
  // with both spellings.
  bool TempFolder(std::string* named, std::string* finalPath) override {
    *named = "C:\\Users\\tech\\AppData\\Local\\Temp\\";
    *finalPath = "C:\\Users\\tech\\AppData\\Local\\Temp";
    return true;
  }
  // A path without an entry leaves the facts untouched and `open` unchanged, though `opened`
  // already names it. DeleteOpened depends on `open`, so a missing file can't be recorded as
  // deleted.
  void Open(const std::string& path, TempFileFacts* facts) override {
    opened = path;
    auto it = entries.begin();  // the file system compares names without case
    while (it != entries.end() && FakeDde::Upper(it->first) != FakeDde::Upper(path)) ++it;
    if (it == entries.end()) return;
    facts->found = true;
    facts->folder = it->second.folder;
    facts->link = it->second.link;
    facts->finalPath = it->second.finalPath.empty() ? path : it->second.finalPath;
    open = true;
  }
  // Only the path is recorded; the entry stays, so later rows of a table still find the file.
  bool DeleteOpened() override {
    if (!open) return false;
    deleted.push_back(opened);
    return true;
  }
  void Close() override { open = false; }
  std::map<std::string, Entry> entries;
  std::string opened;
  bool open = false;
  std::vector<std::string> deleted;
};

// An address that is only compared and recorded, never dereferenced.
void* const kWindow = reinterpret_cast<void*>(0x1234);
const std::string kTemp = "C:\\Users\\tech\\AppData\\Local\\Temp";

// A started service with its fakes. The service keeps pointers to dde and files, and the
// destructor's body stops it while all three members are still alive.
struct Rig {
  Rig() { EXPECT_EQ(service.Start(kWindow, dde, files), 1); }
  ~Rig() { service.Stop(kWindow); }
  // In a connect string1 is the topic and string2 the service name. Each call makes fresh handles,
  // so a match has to come from SameString and not from equal numbers.
  uintptr_t Connect(const std::string& topic, const std::string& name = kDdeService) {
    return service.Callback(DDE_CONNECT, dde.Client(topic), dde.Client(name), 0);
  }
  uintptr_t Execute(const std::string& topic, const std::string& bytes) {
    return service.Callback(DDE_EXECUTE, dde.Client(topic), 0, dde.Data(bytes));
  }
  FakeDde dde;
  FakeFiles files;
  RespDdeService service;
};

TEST(AirscanDde, TheTopicTableHas21TopicsInTheirSlots) {
  int used = 0;
  // A topic that isn't empty adds 1: five named commands, ten REPTPAGE and six REPTFREE topics
  // make 21.
  for (int i = 0; i < kDdeSlots; ++i) used += *DdeTopicName(i) != 0;
  EXPECT_EQ(used, 21);
  // The rows sit on both sides of each gap in the table; 32 and -1 lie outside it and must give
  // the empty string instead of reading past the array.
  const std::pair<int, const char*> rows[] = {{0, "CHECK"}, {1, "TMPDEL"}, {2, "SETPATH"}, {3, "REPORTEXPORT"},
                                              {4, "TRENDWMF"}, {5, ""}, {7, ""}, {8, "REPTPAGE01"},
                                              {17, "REPTPAGE10"}, {18, "REPTFREE01"}, {23, "REPTFREE06"},
                                              {24, ""}, {31, ""}, {32, ""}, {-1, ""}};
  for (auto [slot, name] : rows) EXPECT_STREQ(DdeTopicName(slot), name) << slot;
}

TEST(AirscanDde, StartRegistersTheNameAndStopFreesEveryHandle) {
  FakeDde dde;
  FakeFiles files;
  RespDdeService s;
  EXPECT_EQ(s.Stop(kWindow), 1) << "never started";
  EXPECT_EQ(dde.uninits, 0);
  ASSERT_EQ(s.Start(kWindow, dde, files), 1);
  EXPECT_EQ(dde.strings.size(), 22u) << "the service and 21 topics";
  // Start makes the service's string before those of the topics, so it has index 0.
  EXPECT_EQ(dde.strings[0], kDdeService);
  EXPECT_EQ(dde.names, std::vector<std::string>{"+NVIEWRESPANALYDDE"});
  EXPECT_EQ(s.Start(reinterpret_cast<void*>(0x99), dde, files), 0) << "one service per module";
  EXPECT_EQ(s.Stop(reinterpret_cast<void*>(0x99)), 1);
  EXPECT_TRUE(s.Running()) << "another window's stop leaves it";
  EXPECT_EQ(s.Stop(kWindow), 1);
  EXPECT_FALSE(s.Running());
  EXPECT_EQ(dde.names.back(), "-NVIEWRESPANALYDDE");
  EXPECT_EQ(dde.uninits, 1);
  // This loop must run before the next Client calls: those add live handles that belong to the
  // client and that the service doesn't free.
  for (bool l : dde.live) EXPECT_FALSE(l);
  EXPECT_EQ(s.Callback(DDE_CONNECT, dde.Client("CHECK"), dde.Client(kDdeService), 0), 0u) << "stopped";
}

// Start returns before it stores the library or makes a string, so there is nothing to stop or
// free afterwards.
TEST(AirscanDde, AFailedInitialisationLeavesNoService) {
  FakeDde dde;
  dde.initWorks = false;
  FakeFiles files;
  RespDdeService s;
  EXPECT_EQ(s.Start(kWindow, dde, files), 0);
  EXPECT_FALSE(s.Running());
  EXPECT_TRUE(dde.names.empty());
}

// The lower-case row connects because the fake compares without case. The empty topic has a real
// handle but finds no partner, since empty slots have no string.
TEST(AirscanDde, ConnectsOnlyToThisServiceAndAListedTopic) {
  Rig g;
  const struct {
    const char* topic;
    const char* service;
    uintptr_t answer;
  } rows[] = {{"REPTPAGE05", kDdeService, 1}, {"CHECK", kDdeService, 1}, {"reptfree06", kDdeService, 1},
              {"REPTPAGE11", kDdeService, 0}, {"REPTFREE07", kDdeService, 0}, {"", kDdeService, 0},
              {"CHECK", "NVIEWRESPANALY", 0}, {"CHECK", "OTHERDDE", 0}};
  for (const auto& row : rows) EXPECT_EQ(g.Connect(row.topic, row.service), row.answer) << row.topic << " " << row.service;
  EXPECT_EQ(g.service.Callback(DDE_CONNECT, 0, g.dde.Client(kDdeService), 0), 0u) << "no topic";
  EXPECT_EQ(g.service.Callback(DDE_CONNECT, g.dde.Client("CHECK"), 0, 0), 0u) << "no service";
  EXPECT_EQ(g.service.Callback(DDE_WILDCONNECT, 0, 0, 0), 0u);
  EXPECT_EQ(g.service.Callback(DDE_WILDCONNECT, g.dde.Client("CHECK"), g.dde.Client(kDdeService), 0), 0u);
  EXPECT_EQ(g.service.Callback(DDE_CONNECT_CONFIRM, 0, 0, 0), 0u);
  EXPECT_EQ(g.service.Callback(DDE_DISCONNECT, 0, 0, 0), 0u);
}

TEST(AirscanDde, CheckAndTmpdelArePostedTheOthersSent) {
  Rig g;
  const struct {
    const char* topic;
    int command;
    bool posted;
  } rows[] = {{"CHECK", 1050, true}, {"TMPDEL", 1051, true}, {"SETPATH", 1052, false},
              {"REPORTEXPORT", 1053, false}, {"TRENDWMF", 1054, false}, {"REPTPAGE01", 1058, false},
              {"REPTPAGE10", 1067, false}, {"REPTFREE01", 1068, false}, {"REPTFREE06", 1073, false}};
  for (const auto& row : rows) {
    // Cleared per row, so the count of one below also proves that no execute sends or posts twice.
    g.dde.commands.clear();
    // The text is a path under the temporary folder so that the TMPDEL row passes the path rule;
    // the other topics don't look at it. The appended NUL must not reach AutomationText.
    EXPECT_EQ(g.Execute(row.topic, kTemp + "\\" + row.topic + '\0'), kDdeAck) << row.topic;
    ASSERT_EQ(g.dde.commands.size(), 1u) << row.topic;
    EXPECT_EQ(g.dde.commands[0].id, row.command);
    EXPECT_EQ(g.dde.commands[0].posted, row.posted) << row.topic;
    EXPECT_EQ(g.dde.commands[0].window, kWindow);
    EXPECT_EQ(std::string(g.service.AutomationText()), kTemp + "\\" + row.topic);
  }
}

// An unknown topic or missing data returns before the text is copied, so the earlier "kept"
// survives. The last topic tried is the service's own name, which is no topic.
TEST(AirscanDde, AnExecuteOutsideTheTableDoesNothingAndAnswersZero) {
  Rig g;
  g.Execute("SETPATH", std::string("kept\0", 5));
  g.dde.commands.clear();
  for (const char* topic : {"REPTPAGE11", "", "NVIEWRESPANALYDDE"}) EXPECT_EQ(g.Execute(topic, "other"), 0u) << topic;
  EXPECT_EQ(g.service.Callback(DDE_EXECUTE, g.dde.Client("CHECK"), 0, 0), 0u) << "no data";
  EXPECT_TRUE(g.dde.commands.empty());
  EXPECT_STREQ(g.service.AutomationText(), "kept");
}

TEST(AirscanDde, TheTextIsBoundedAt259Characters) {
  // The limit applies to what precedes the first NUL: 259 letters and a NUL fit exactly, 260
  // letters lose one, and the bytes after the NUL in "ab\0cd" don't count as cut. In the last row
  // the lead byte is the 259th, so keeping 259 would split the pair.
  const struct {
    std::string data;
    size_t kept;
    bool cut;
  } rows[] = {{std::string(259, 'a') + '\0', 259, false}, {std::string(260, 'a'), 259, true},
              {std::string(5000, 'b'), 259, true}, {std::string("abc"), 3, false},
              {std::string("ab\0cd", 5), 2, false}, {std::string(), 0, false},
              // a double-byte character that would straddle the bound is left out whole
              {std::string(258, 'a') + "\x83\x41" + "z", 258, true}};
  for (const auto& row : rows) {
    bool cut = false;
    const std::string t = DdeExecuteText(reinterpret_cast<const uint8_t*>(row.data.data()), row.data.size(), &cut);
    EXPECT_EQ(t.size(), row.kept) << row.data.size();
    EXPECT_EQ(cut, row.cut) << row.data.size();
  }
  Rig g;
  // ReadData hands over 261 of the 400 bytes and 259 are kept. A cut text is still acknowledged
  // here; only TMPDEL refuses it.
  EXPECT_EQ(g.Execute("SETPATH", std::string(400, 'p')), kDdeAck);
  EXPECT_EQ(std::string(g.service.AutomationText()), std::string(259, 'p'));
}

// The two paths come back oldest first, and the SETPATH between them changes text_ but adds
// nothing to the queue.
TEST(AirscanDde, EachTmpdelPostCarriesItsOwnPath) {
  Rig g;
  const std::string one = kTemp + "\\one.tmp", two = kTemp + "\\two.tmp";
  EXPECT_EQ(g.Execute("TMPDEL", one), kDdeAck);
  EXPECT_EQ(g.Execute("SETPATH", kTemp + "\\precious.txt"), kDdeAck) << "a later execute changes the shared text";
  EXPECT_EQ(g.Execute("TMPDEL", two), kDdeAck);
  std::string path;
  ASSERT_TRUE(g.service.TakeDeletion(&path));
  EXPECT_EQ(path, one);
  ASSERT_TRUE(g.service.TakeDeletion(&path));
  EXPECT_EQ(path, two);
  EXPECT_FALSE(g.service.TakeDeletion(&path)) << "a stray command 1051 finds nothing";
  // Refused at once, nothing queued or posted: a path that had to be cut, an empty one, one the
  // path rule refuses by its text, one whose post failed.
  g.dde.commands.clear();
  for (const std::string& text : {kTemp + "\\" + std::string(300, 'q'), std::string(), std::string("C:\\Windows\\win.ini"),
                                  kTemp + "\\..\\keep.txt", std::string("NUL")})
    EXPECT_EQ(g.Execute("TMPDEL", text), 0u) << text;
  EXPECT_TRUE(g.dde.commands.empty());
  // The text is copied before TMPDEL's checks, so even the last refused one replaces what was
  // there.
  EXPECT_EQ(std::string(g.service.AutomationText()), "NUL") << "the text is still kept";
  // With posting broken the queued path is taken back, which is why TakeDeletion finds nothing;
  // CHECK queues nothing and just answers 0.
  g.dde.postWorks = false;
  EXPECT_EQ(g.Execute("TMPDEL", kTemp + "\\three.tmp"), 0u);
  EXPECT_EQ(g.Execute("CHECK", "x"), 0u);
  EXPECT_FALSE(g.service.TakeDeletion(&path));
  g.dde.postWorks = true;
  // The queue is empty at this point, so exactly 16 posts fit and the 17th is refused. The same
  // path sixteen times counts as sixteen entries.
  for (size_t k = 0; k < kPendingDeletions; ++k) EXPECT_EQ(g.Execute("TMPDEL", one), kDdeAck);
  EXPECT_EQ(g.Execute("TMPDEL", one), 0u) << "the queue is bounded";
}

// ---- the TMPDEL path rule -----------------------------------------------------------------------

TEST(AirscanTmpdel, OnlyARegularFileInsideTheTempFolderIsDeleted) {
  const std::string t = "C:\\Users\\tech\\AppData\\Local\\Temp";
  FakeFiles fs;
  fs.entries[t + "\\report.tmp"] = {};
  // The table asks for this file with forward slashes, a doubled separator and a "." step. The
  // fake ignores only case, so the rule must tidy the path before opening it.
  fs.entries[t + "\\sub\\a.tmp"] = {};
  fs.entries[t + "\\folder"] = {true, false, ""};
  // Marked as a link, whereas the junction entry below is not: there only the final path outside
  // the folder gives it away.
  fs.entries[t + "\\link.tmp"] = {false, true, "C:\\Windows\\win.ini"};
  fs.entries[t + "\\junction\\win.ini"] = {false, false, "C:\\Windows\\win.ini"};  // a junction on the way
  // This file exists, so its rows can't pass merely because nothing was found. Three ".." steps
  // from Temp lead through Local and AppData to tech, where it lies.
  fs.entries["C:\\Users\\tech\\keep.txt"] = {};
  using V = TempDeleteVerdict;
  // TempOther begins with the temporary folder's own 32 characters, so a plain prefix test without
  // a separator would let it through. gone.tmp has an acceptable text and fails only when it is
  // opened.
  const struct {
    std::string text;
    V verdict;
  } rows[] = {
      {t + "\\report.tmp", V::Deleted},
      {"c:/users/TECH/AppData/Local/Temp//sub/./a.tmp", V::Deleted},
      {t + "\\..\\..\\..\\keep.txt", V::DotDot},
      {t + "\\sub\\..\\report.tmp", V::DotDot},
      {t + "\\link.tmp", V::Link},
      {t + "\\junction\\win.ini", V::Link},
      {t + "\\folder", V::Folder},
      {t, V::OutsideTemp},
      {t + "\\", V::OutsideTemp},
      {t + "\\NUL", V::Device},
      {t + "\\con.txt", V::Device},
      {t + "\\COM1", V::Device},
      {"\\\\.\\PhysicalDrive0", V::Device},
      {"\\\\?\\" + t + "\\report.tmp", V::Device},
      {"D:\\Users\\tech\\AppData\\Local\\Temp\\report.tmp", V::OtherDrive},
      {"\\\\server\\share\\report.tmp", V::OtherDrive},
      {"report.tmp", V::NotAbsolute},
      {"C:report.tmp", V::NotAbsolute},
      {"\\Users\\tech\\AppData\\Local\\Temp\\report.tmp", V::NotAbsolute},
      {"", V::NotAbsolute},
      {"C:\\Users\\tech\\keep.txt", V::OutsideTemp},
      {"C:\\Users\\tech\\AppData\\Local\\TempOther\\x.tmp", V::OutsideTemp},
      {t + "\\report.tmp:stream", V::BadName},
      {t + "\\*.tmp", V::BadName},
      {t + "\\report.tmp.", V::BadName},
      {t + "\\...\\x", V::BadName},
      {t + "\\gone.tmp", V::Missing},
      {t + "\\" + std::string(260, 'x'), V::TooLong},
  };
  for (const auto& row : rows) {
    // Emptied per row, so the count below is 1 for a deletion and 0 for each refusal.
    fs.deleted.clear();
    const V v = RespTempDelete(row.text.c_str(), fs);
    EXPECT_EQ(v, row.verdict) << row.text << ": " << TempDeleteVerdictName(v);
    EXPECT_EQ(fs.deleted.size(), row.verdict == V::Deleted ? 1u : 0u) << row.text;
    EXPECT_FALSE(fs.open) << "closed after " << row.text;
  }
}

// The first literal is written in two pieces because the "a" of "a.tmp" is a hex digit and would
// otherwise be read as part of \x5C.
TEST(AirscanTmpdel, TheFolderPrefixStepsOverDoubleByteCharacters) {
  // "\x95\x5C" is one character whose trail byte is '\': the folder "C:\\\x95" is not its prefix.
  EXPECT_FALSE(PathBelow("C:\\\x95\x5C" "a.tmp", "C:\\\x95"));
  // Here a real separator follows the double-byte name, so the folder matches. The next two lines
  // show that case and a trailing backslash don't matter, and that a folder isn't below itself.
  EXPECT_TRUE(PathBelow("C:\\\x95\x5C\\a.tmp", "C:\\\x95\x5C"));
  EXPECT_TRUE(PathBelow("C:\\TEMP\\a", "c:\\temp\\"));
  EXPECT_FALSE(PathBelow("C:\\TEMP", "C:\\TEMP"));
  std::string path;
  // TempDeletePath judges the text alone, without a file system, and must hand back the trail byte
  // still joined to its lead byte.
  EXPECT_EQ(TempDeletePath("C:\\\x95\x5C\\a.tmp", "C:\\\x95\x5C\\", &path), TempDeleteVerdict::Deleted);
  EXPECT_EQ(path, "C:\\\x95\x5C\\a.tmp");
}

}  // namespace
}  // namespace airscan_plug
