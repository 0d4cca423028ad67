/*
 * Checks the portable plug-in host against an in-memory platform, so no DLL or real window is
 * needed. The fixture fills a table of fake libraries and slot settings, PluginLoadAll turns them
 * into numbered fake windows, and each test then broadcasts or plays a plug-in's request. Every
 * message sent is written to one trace, and most tests compare that trace line by line, so order
 * and recipients are checked together. Window numbers follow creation order, A slots before B
 * slots, and the expected lines depend on that.
 */
#include "app/somnara/pluginhost/pluginhost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace somnara {
namespace {

// A platform of files that exist by name, each with its own export and class, and windows that
// record every message they get as "window:message:wParam:lParam".
class FakePlatform : public PluginPlatform {
 public:
  // The defaults describe a plug-in that attaches. SetUp fills the members by position, so their
  // order matters.
  struct Library {
    bool hasExport = true;
    uint16_t version = 100;
    std::string className = "GOODCLASS";
  };
  // Keyed by full path. The address of a map element doubles as its library handle, which works
  // because a std::map does not move its elements when others are added.
  std::map<std::string, Library> files;
  std::vector<std::string> loaded, freed;
  std::vector<std::string> trace;
  // A message without an entry is answered with 0.
  std::map<uint32_t, std::function<intptr_t(int, uintptr_t, intptr_t)>> answers;  // per message
  // Runs while a message is being delivered, which lets a test act as a plug-in that makes a
  // request from inside its window procedure.
  std::function<void(int, uint32_t, uintptr_t, intptr_t)> onMessage;
  int windows = 0;
  // Entry i belongs to window i + 1. Tests clear entries instead of removing them, so the numbers
  // keep their meaning.
  std::vector<bool> alive;

  PluginLibrary LoadLibraryAt(const char* path) override {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    // Only loads that succeed are listed, once per call, so a file used by two slots appears
    // twice.
    loaded.push_back(path);
    return &it->second;
  }
  bool FreeLibraryHandle(PluginLibrary lib) override {
    // The handle is the element's address, so the name is found by comparing addresses.
    for (auto& [name, l] : files)
      if (&l == lib) freed.push_back(name);
    return true;
  }
  bool CallVersion(PluginLibrary lib, uint16_t* v) override {
    auto* l = static_cast<Library*>(lib);
    // False means that the export is missing and leaves *v alone. A version of 0 is still a
    // successful call, so the host has to reject it itself.
    if (!l->hasExport) return false;
    *v = l->version;
    return true;
  }
  PluginWindow CreatePluginWindow(const char* cls, int) override {
    bool known = false;
    // A class counts as registered when a file in the table names it, loaded or not. NOCLASS.dll
    // has an empty class name, so asking for "UNREGISTERED" finds nothing and creation fails.
    for (auto& [name, l] : files) known |= l.className == cls;
    if (!known) return nullptr;
    alive.push_back(true);
    // Numbering starts at 1, so a valid handle is never null. A failed creation uses up no number.
    return reinterpret_cast<PluginWindow>(static_cast<intptr_t>(++windows));
  }
  bool WindowExists(PluginWindow w) override {
    const auto i = reinterpret_cast<intptr_t>(w);
    // The range is tested before the index is used, so null and invented handles such as W(99)
    // count as missing windows.
    return i >= 1 && i <= static_cast<intptr_t>(alive.size()) && alive[i - 1];
  }
  intptr_t Send(PluginWindow w, uint32_t msg, uintptr_t wp, intptr_t lp) override {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(w));
    char line[96];
    // These four messages carry text in lParam, so the text itself is recorded instead of an
    // address. With %#lx a wParam of 960 is written 0x3c0, but 0 is written as a plain 0.
    if (msg == OPTM_SETPATH || msg == OPTM_OPENRECORD || msg == OPTM_SETTEXT || msg == OPTM_EVENTNAME)
      std::snprintf(line, sizeof line, "%i:%u:%#lx:%s", id, msg, static_cast<unsigned long>(wp), reinterpret_cast<const char*>(lp));
    else
      std::snprintf(line, sizeof line, "%i:%u:%#lx:%li", id, msg, static_cast<unsigned long>(wp), static_cast<long>(lp));
    // Recorded before the hook runs, so messages sent by a nested request appear after the one
    // that caused them.
    trace.push_back(line);
    if (onMessage) onMessage(id, msg, wp, lp);
    auto it = answers.find(msg);
    return it == answers.end() ? 0 : it->second(id, wp, lp);
  }
};

PluginWindow W(int i) { return reinterpret_cast<PluginWindow>(static_cast<intptr_t>(i)); }

// Has to format exactly as the numeric branch of FakePlatform::Send, or no expected line would
// match. Messages that carry text are spelled out by hand in the tests.
std::string Line(int w, uint32_t msg, uintptr_t wp, long lp) {
  char line[96];
  std::snprintf(line, sizeof line, "%i:%u:%#lx:%li", w, msg, static_cast<unsigned long>(wp), lp);
  return line;
}

struct HostFixture : ::testing::Test {
  FakePlatform fake;
  PluginHost host{};
  PluginSlotConfig config[kPluginSlotCount]{};

  void SetUp() override {
    host.platform = &fake;
    // Arbitrary values that are easy to recognise in the trace: the window comes back as wParam of
    // OPTM_ATTACH and the language as the value of item 19.
    host.mainWindow = 0x77;
    host.language = 1;
    std::strcpy(host.programFolder, "C:\\SOMNARA");
    std::strcpy(host.iniPath, "C:\\SOMNARA\\COND\\SOMNARA.INI");
    std::strcpy(host.settingsFolder, "C:\\SOMNARA\\COND\\");
    // The keys hold the whole path, so a host that asked for a bare file name would fail to load
    // anything.
    fake.files["C:\\SOMNARA\\GOOD.dll"] = {};
    fake.files["C:\\SOMNARA\\NOEXPORT.dll"] = {false, 100, "NOEXPORTCLASS"};
    fake.files["C:\\SOMNARA\\ZERO.dll"] = {true, 0, "ZEROCLASS"};
    fake.files["C:\\SOMNARA\\NOCLASS.dll"] = {true, 100, ""};
  }
  void Configure(int slot, const char* dll, const char* cls, const char* label = "") {
    std::strcpy(config[slot].dllName, dll);
    std::strcpy(config[slot].className, cls);
    std::strcpy(config[slot].label, label);
  }
  // n good plug-ins in A slots and m in B slots, attached, trace cleared.
  void Good(int a, int b) {
    host.aCount = static_cast<int16_t>(a);
    host.bCount = static_cast<int16_t>(b);
    for (int i = 0; i < a; ++i) Configure(SlotIndexA(i + 1), "GOOD.dll", "GOODCLASS");
    for (int i = 0; i < b; ++i) Configure(SlotIndexB(i + 1), "GOOD.dll", "GOODCLASS");
    ASSERT_TRUE(PluginLoadAll(&host, config));
    // Drops the attach and language messages, so a test's trace begins with what it triggers
    // itself.
    fake.trace.clear();
  }
  // Sends a request as the slot's own window with its own control id. The answer is true only if
  // the host both accepted and finished it; a request left to the viewer gives false.
  bool Request(int slot, int code) {
    bool handled = false;
    return PluginOnRequest(&host, SlotControlId(slot), code, host.slots[slot].window, &handled) && handled;
  }
};

// Every refusal rule, in A and in B slots, with the good plug-in behind each.
TEST_F(HostFixture, SlotOutcomeTable) {
  struct Row {
    const char* dll;
    const char* cls;
    SlotOutcome outcome;
  } rows[] = {
      {"", "GOODCLASS", SlotOutcome::NoLibrary},
      {"G", "GOODCLASS", SlotOutcome::NoLibrary},
      {"MISSING.dll", "GOODCLASS", SlotOutcome::LoadFailed},
      {"NOEXPORT.dll", "NOEXPORTCLASS", SlotOutcome::NoExport},
      {"ZERO.dll", "ZEROCLASS", SlotOutcome::VersionZero},
      {"GOOD.dll", "G", SlotOutcome::NoClass},
      {"NOCLASS.dll", "UNREGISTERED", SlotOutcome::NoWindow},
  };
  // The same rows run first in the A slots (base 0), then in the B slots, with the other kind's
  // count at 0.
  for (const int base : {0, kPluginSlotsPerKind}) {
    SCOPED_TRACE(base);
    for (PluginSlotConfig& c : config) c = {};
    host.aCount = host.bCount = 0;
    (base ? host.bCount : host.aCount) = 6;
    // Rows 0 to 4 stay in the first five slots. The sixth is overwritten below by the good
    // plug-in, which is why rows 5 and 6 get loads of their own at the end.
    for (int i = 0; i < 6 && i < static_cast<int>(std::size(rows)); ++i) Configure(base + i, rows[i].dll, rows[i].cls);
    Configure(base + 5, "GOOD.dll", "GOODCLASS", "Trend");
    // Five refusals in front do not stop the load: one attached slot is enough for true.
    EXPECT_TRUE(PluginLoadAll(&host, config));
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(host.outcomes[base + i], rows[i].outcome) << i;
      EXPECT_EQ(host.slots[base + i].used, 0);
    }
    EXPECT_EQ(host.outcomes[base + 5], SlotOutcome::Attached);
    EXPECT_STREQ(PluginTabCaption(&host, base + 5, true), "Trend");
    EXPECT_STREQ(PluginTabCaption(&host, base + 0, false), "Option");
    // Refused before any slot was attached: released; the good one stays loaded.
    EXPECT_EQ(host.libraries[base + 3], nullptr);
    EXPECT_NE(host.libraries[base + 5], nullptr);
  }
  // The last two rows on their own in A slot 1.
  for (int i = 5; i < static_cast<int>(std::size(rows)); ++i) {
    for (PluginSlotConfig& c : config) c = {};
    // With a single slot that is refused nothing attaches, so the load as a whole answers false.
    host.aCount = 1;
    host.bCount = 0;
    Configure(0, rows[i].dll, rows[i].cls);
    EXPECT_FALSE(PluginLoadAll(&host, config));
    EXPECT_EQ(host.outcomes[0], rows[i].outcome) << i;
  }
}

TEST_F(HostFixture, AttachSendsAttachThenLanguageAndLabelsDefaultToThePluginName) {
  host.aCount = 1;
  // B1 stays unconfigured, so B2 gets window 2 while keeping its own control id 2011: window
  // numbers count creations, control ids count slots.
  host.bCount = 2;
  Configure(SlotIndexA(1), "GOOD.dll", "GOODCLASS", "Base");
  // A full path with no label: folder and extension are both stripped to give the label "GOOD".
  Configure(SlotIndexB(2), "C:\\SOMNARA\\GOOD.dll", "GOODCLASS");
  EXPECT_TRUE(PluginLoadAll(&host, config));
  // Each slot gets its attach message and then its language before the next slot is attached.
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(1, OPTM_ATTACH, 0x77, 2000), Line(1, OPTM_SETVALUE, 19, 1),
                                                  Line(2, OPTM_ATTACH, 0x77, 2011), Line(2, OPTM_SETVALUE, 19, 1)}));
  EXPECT_STREQ(host.slots[SlotIndexA(1)].label, "Base");
  // No label of its own: the plug-in's name, never the section's key.
  EXPECT_STREQ(host.slots[SlotIndexB(2)].label, "GOOD");
  EXPECT_EQ(host.outcomes[SlotIndexB(1)], SlotOutcome::NoLibrary);
  // Every library is taken from the program folder by its full path.
  for (const std::string& p : fake.loaded) EXPECT_EQ(p.rfind("C:\\SOMNARA\\", 0), 0u) << p;
}

TEST_F(HostFixture, CountsAboveSixAreClamped) {
  host.aCount = 40;
  host.bCount = -3;
  // Every slot is configured, so only the clamped counts limit the load: 40 becomes 6 and -3
  // becomes 0, giving six windows.
  for (int i = 0; i < kPluginSlotCount; ++i) Configure(i, "GOOD.dll", "GOODCLASS");
  EXPECT_TRUE(PluginLoadAll(&host, config));
  EXPECT_EQ(host.aCount, 6);
  EXPECT_EQ(host.bCount, 0);
  EXPECT_EQ(fake.windows, 6);
}

// A relative name is joined to the folder with exactly one backslash, whether or not the folder
// ends in one, and may include a subfolder. Names that start with a drive or a server are taken as
// they are.
TEST(PluginLibraryPath, FullPathsUnderTheProgramFolder) {
  struct Row {
    const char* folder;
    const char* dll;
    const char* path;  // nullptr: refused
  } rows[] = {
      {"C:\\P", "PLUGBASE.dll", "C:\\P\\PLUGBASE.dll"},
      {"C:\\P\\", "PLUGBASE.dll", "C:\\P\\PLUGBASE.dll"},
      {"C:\\P", "SUB\\X.dll", "C:\\P\\SUB\\X.dll"},
      {"C:\\P", "D:\\OTHER\\X.dll", "D:\\OTHER\\X.dll"},
      {"C:\\P", "\\\\server\\X.dll", "\\\\server\\X.dll"},
      {"C:\\ｿﾑ\\表", "X.dll", "C:\\ｿﾑ\\表\\X.dll"},  // a trail byte 0x5C is no separator
  };
  for (const Row& r : rows) {
    char out[260];
    ASSERT_TRUE(PluginLibraryPath(r.folder, r.dll, out, sizeof out)) << r.dll;
    EXPECT_STREQ(out, r.path);
  }
  // 250 characters, a separator and the 12 of the file name make 263, which with the terminator
  // exceeds 260. The path is refused and the buffer emptied, not cut short.
  std::string longFolder(250, 'a');
  char out[260];
  EXPECT_FALSE(PluginLibraryPath(longFolder.c_str(), "PLUGBASE.dll", out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST_F(HostFixture, LibrariesAreNotReleasedWhileTheirWindowExists) {
  Good(1, 1);
  // The number 1 covers both A1 and B1. A library holds the code of its window procedure, so it
  // must not be unloaded while the window exists.
  EXPECT_FALSE(PluginReleaseSlotLibraries(&host, 1));
  EXPECT_TRUE(fake.freed.empty());
  fake.alive.assign(fake.alive.size(), false);  // both windows gone
  EXPECT_TRUE(PluginReleaseSlotLibraries(&host, 1));
  // Both slots loaded the same GOOD.dll, and each load is released separately.
  EXPECT_EQ(fake.freed.size(), 2u);
  EXPECT_EQ(host.libraries[SlotIndexA(1)], nullptr);
}

TEST_F(HostFixture, RequestsFromForeignOrUnknownWindowsAreRefused) {
  // Windows 1 and 2 belong to A1 and A2 (ids 2000 and 2001), window 3 to B1 (id 2010). A request
  // counts only if id and window name the same slot.
  Good(2, 1);
  // Starts as true to show that a refusal resets it.
  bool handled = true;
  EXPECT_FALSE(PluginOnRequest(&host, 2000, OPTN_PAGEDATAON, W(2), &handled));  // A2's window as A1
  EXPECT_FALSE(handled);
  EXPECT_FALSE(PluginOnRequest(&host, 2000, OPTN_PAGEDATAON, W(99), &handled));
  EXPECT_FALSE(PluginOnRequest(&host, 2002, OPTN_PAGEDATAON, W(1), &handled));  // beyond TrendOptionN
  EXPECT_FALSE(PluginOnRequest(&host, 1999, OPTN_PAGEDATAON, W(1), &handled));
  EXPECT_FALSE(PluginOnRequest(&host, 2010, OPTN_PAGEDATAON, nullptr, &handled));
  // None of the refused requests may have switched on a subscription in the slots they named.
  EXPECT_EQ(host.slots[0].pageData + host.slots[1].pageData + host.slots[6].pageData, 0);
  EXPECT_TRUE(PluginOnRequest(&host, 2010, OPTN_PAGEDATAON, W(3), &handled));
  EXPECT_TRUE(handled);
  EXPECT_EQ(host.slots[6].pageData, 1);
  // Accepted and handled are separate answers: the requester is valid here, but the host leaves
  // the work to its caller.
  EXPECT_TRUE(PluginOnRequest(&host, 2010, OPTN_WANTCHANNELS, W(3), &handled));
  EXPECT_FALSE(handled);  // the viewer's own request handler takes it
}

TEST_F(HostFixture, SubscriptionFlagsAndTheHandshake) {
  Good(1, 0);
  // Each pair of codes switches one flag on and then off. The rows must run in this order, since a
  // clear shows something only after its set.
  struct Row {
    int code;
    int16_t PluginSlot::*flag;
    int16_t value;
  } rows[] = {
      {10, &PluginSlot::pageData, 1},  {11, &PluginSlot::pageData, 0},   {12, &PluginSlot::area, 1},
      {13, &PluginSlot::area, 0},      {14, &PluginSlot::cursorSet, 1},  {15, &PluginSlot::cursorSet, 0},
      {18, &PluginSlot::cursorMove, 1}, {19, &PluginSlot::cursorMove, 0},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(Request(0, r.code));
    EXPECT_EQ(host.slots[0].*r.flag, r.value) << r.code;
  }
  EXPECT_TRUE(Request(0, OPTN_ATTACHED));
  // The trace was not cleared after the flag requests, so this also shows that they send nothing.
  // Attaching is answered with three paths, numbered 2, 1 and 0.
  EXPECT_EQ(fake.trace, (std::vector<std::string>{"1:1126:0x2:C:\\SOMNARA", "1:1126:0x1:C:\\SOMNARA\\COND\\SOMNARA.INI",
                                                  "1:1126:0:C:\\SOMNARA\\COND\\"}));
}

// Only a broadcast that a request started skips the requester.
TEST_F(HostFixture, BroadcastsSkipTheRequesterOnlyWhenARequestStartedThem) {
  Good(2, 2);
  PluginBroadcastPosition(&host, 40);
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(1, 1156, 0, 40), Line(2, 1156, 0, 40), Line(3, 1156, 0, 40),
                                                  Line(4, 1156, 0, 40)}));
  fake.trace.clear();
  // The value the host reads back from the requester and passes on.
  fake.answers[OPTM_GETVALUE] = [](int, uintptr_t, intptr_t) { return 300; };
  EXPECT_TRUE(Request(SlotIndexB(1), OPTN_VIEWSPAN));
  // B1 is window 3: it is asked for item 100, then the other three windows get its 300.
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(3, OPTM_GETVALUE, 100, 0), Line(1, OPTM_SETVALUE, 100, 300),
                                                  Line(2, OPTM_SETVALUE, 100, 300), Line(4, OPTM_SETVALUE, 100, 300)}));
  fake.trace.clear();
  PluginBroadcastRequest(&host, 151);
  // The skip must end with the request. If the requester were still remembered, only three windows
  // would get this broadcast.
  EXPECT_EQ(fake.trace.size(), 4u);
}

TEST_F(HostFixture, RequestsRelayToTheOthers) {
  Good(2, 1);
  // The low word 3 becomes wParam and the high word 5 becomes lParam of the relayed message.
  fake.answers[OPTM_GETRELAY] = [](int, uintptr_t, intptr_t) { return 0x00050003; };
  // The high word of wParam is the index, so index 0 answers 7 and index 1 answers 8, which shows
  // that each value is asked for separately.
  fake.answers[OPTM_GETVALUE] = [](int, uintptr_t wp, intptr_t) { return static_cast<intptr_t>(((wp >> 16) & 0xFFFF) + 7); };
  EXPECT_TRUE(Request(1, OPTN_RELAY));
  EXPECT_TRUE(Request(1, OPTN_INFOCHANGED));
  EXPECT_TRUE(Request(1, OPTN_HYPNOCHANGED));
  EXPECT_TRUE(Request(1, OPTN_HYPNORANGE));
  // PluginWord puts the item in the low word and the index in the high word. Indexes 0 and 1 are
  // asked for and relayed; index 10 is sent last with 0, without a question.
  const uintptr_t r0 = PluginWord(OPTI_HYPNORANGE, 0), r1 = PluginWord(OPTI_HYPNORANGE, 1),
                  r10 = PluginWord(OPTI_HYPNORANGE, 10);
  EXPECT_EQ(fake.trace,
            (std::vector<std::string>{
                Line(2, 1147, 0, 0), Line(1, 1146, 3, 5), Line(3, 1146, 3, 5), Line(1, 1150, 0, 0), Line(3, 1150, 0, 0),
                Line(1, 1136, 170, 0), Line(3, 1136, 170, 0), Line(2, 1137, r0, 0), Line(1, 1136, r0, 7),
                Line(3, 1136, r0, 7), Line(2, 1137, r1, 0), Line(1, 1136, r1, 8), Line(3, 1136, r1, 8),
                Line(1, 1136, r10, 0), Line(3, 1136, r10, 0)}));
  fake.trace.clear();
  fake.answers[OPTM_GETRELAY] = [](int, uintptr_t, intptr_t) { return 0; };
  EXPECT_TRUE(Request(1, OPTN_RELAY));
  EXPECT_EQ(fake.trace.size(), 1u);  // nothing to relay: only the question
}

TEST_F(HostFixture, PageFeedReachesSubscribersOnlyInChannelOrder) {
  Good(2, 2);
  // Only windows 2 and 3 subscribe, so windows 1 and 4 must not appear in the trace.
  ASSERT_TRUE(Request(SlotIndexA(2), OPTN_PAGEDATAON));
  ASSERT_TRUE(Request(SlotIndexB(1), OPTN_PAGEDATAON));
  fake.trace.clear();
  const int16_t s0[4] = {}, s1[4] = {}, marks[2] = {};
  // The second channel is number 2, not 1, so the trace shows whether the channel's number or its
  // place in the array is sent.
  const PluginPageChannel channels[] = {{0, 200, s0}, {2, 10, s1}};
  PluginPage page{30, channels, 2, marks, 1, 6000};
  PluginBroadcastPageFeed(&host, page);
  const uintptr_t pt = PluginWord(OPTI_PAGETIME, 0);
  // The address is part of the expected line, so the plug-in must be handed the caller's own
  // sample buffer.
  auto wave = [&](int w, int ch, int rate, const int16_t* p) { return Line(w, 1176, PluginWord(ch, rate), reinterpret_cast<intptr_t>(p)); };
  // Channels form the outer loop and windows the inner one. The page time is repeated before each
  // waveform; marks and the closing message follow once all channels are out.
  EXPECT_EQ(fake.trace, (std::vector<std::string>{
                            Line(2, 1136, pt, 30), wave(2, 0, 200, s0), Line(3, 1136, pt, 30), wave(3, 0, 200, s0),
                            Line(2, 1136, pt, 30), wave(2, 2, 10, s1), Line(3, 1136, pt, 30), wave(3, 2, 10, s1),
                            Line(2, 1175, PluginWord(0, 1), reinterpret_cast<intptr_t>(marks)),
                            Line(3, 1175, PluginWord(0, 1), reinterpret_cast<intptr_t>(marks)), Line(2, 1174, 0, 6000),
                            Line(3, 1174, 0, 6000)}));
  fake.trace.clear();
  page.marks = nullptr;  // no event channel: no marks
  page.channelCount = 0;
  PluginBroadcastPageFeed(&host, page);
  // The closing message is sent even for a page with no channels or marks.
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(2, 1174, 0, 6000), Line(3, 1174, 0, 6000)}));
}

TEST_F(HostFixture, TheSameWindowInBothKindsGetsTheFeedTwice) {
  Good(1, 1);
  // Both slots now name window 1. Subscriptions are stored by window, but the feed walks the
  // slots, so the window is served once for each.
  host.slots[SlotIndexB(1)].window = host.slots[SlotIndexA(1)].window;
  ASSERT_TRUE(Request(0, OPTN_PAGEDATAON));  // sets the flag of both slots of that window
  EXPECT_EQ(host.slots[SlotIndexB(1)].pageData, 1);
  fake.trace.clear();
  PluginPage page{30, nullptr, 0, nullptr, 0, 1};
  PluginBroadcastPageFeed(&host, page);
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(1, 1174, 0, 1), Line(1, 1174, 0, 1)}));
}

TEST_F(HostFixture, AreaAndCursorValuesGoToTheirSubscribers) {
  Good(3, 0);
  ASSERT_TRUE(Request(0, OPTN_AREAON));
  ASSERT_TRUE(Request(1, OPTN_CURSORSETON));
  ASSERT_TRUE(Request(2, OPTN_CURSORMOVEON));
  fake.trace.clear();
  // One call sends three items, 120 to 122. Setting the cursor sends the same value as items 123
  // and 124, while moving it sends only item 125.
  PluginBroadcastArea(&host, 4, 10, 90);
  PluginBroadcastCursorSet(&host, 55);
  PluginBroadcastCursorMove(&host, 56);
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(1, 1136, 120, 4), Line(1, 1136, 121, 10), Line(1, 1136, 122, 90),
                                                  Line(2, 1136, 123, 55), Line(2, 1136, 124, 55),
                                                  Line(3, 1136, 125, 56)}));
}

TEST(PluginPageEpochs, LabelsAskedPerPage) {
  int32_t out[16];
  // A page of one epoch yields three labels and a page of two yields four, so the list runs past
  // the page's own epochs.
  ASSERT_EQ(PluginPageEpochs(0, 30, 30, 200, out, 16), 3u);  // k = 0, 1, 2
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 2);
  // The start is in sample points: 12000 at 200 per second is 60 seconds, which is epoch 2 at 30
  // seconds each.
  ASSERT_EQ(PluginPageEpochs(200 * 60, 60, 30, 200, out, 16), 4u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[3], 5);
  // An epoch length or sample rate of zero yields no labels instead of a division by zero.
  EXPECT_EQ(PluginPageEpochs(0, 30, 0, 200, out, 16), 0u);
  EXPECT_EQ(PluginPageEpochs(0, 30, 30, 0, out, 16), 0u);
  // The page holds far more epochs than the array, so the count stops at its capacity of 16.
  EXPECT_EQ(PluginPageEpochs(0, 3000, 1, 1, out, 16), 16u);
}

TEST_F(HostFixture, FirstNonZeroEpochLabelWinsAndEndsInsideTheBuffer) {
  Good(2, 2);
  // The plug-in writes its label straight into the buffer passed as lParam, and the low word of
  // its answer says whether there is one. Text left by a window that answers no must not count.
  fake.answers[OPTM_GETEPOCHLABEL] = [](int w, uintptr_t, intptr_t lp) -> intptr_t {
    char* b = reinterpret_cast<char*>(lp);
    if (w == 1) { std::strcpy(b, "junk"); return 0x10000; }  // high word only: no label
    if (w == 3) { std::memset(b, 'W', 32); return 1; }       // no terminator of its own
    return 0;
  };
  char label[OPT_EPOCHLABEL_SIZE];
  EXPECT_TRUE(PluginQueryEpochLabel(&host, 7, label));
  // The host itself has to end the text in the buffer's last byte: 32 bytes of 'W' leave 31
  // characters.
  EXPECT_EQ(std::strlen(label), 31u);
  EXPECT_EQ(fake.trace.size(), 3u);  // slots 1, 2, then B1 answered; B2 is not asked
  fake.answers.clear();
  fake.trace.clear();
  EXPECT_FALSE(PluginQueryEpochLabel(&host, 7, label));
  // The buffer still held the earlier label, so a query that nobody answers has to empty it.
  EXPECT_STREQ(label, "");
  EXPECT_EQ(fake.trace.size(), 4u);
}

TEST_F(HostFixture, KeyCommandsGoToTheCapturingWindowAlone) {
  Good(2, 1);
  ASSERT_TRUE(Request(1, OPTN_CAPTUREKEYS));
  fake.trace.clear();
  fake.answers[OPTM_KEYCOMMAND] = [](int, uintptr_t, intptr_t) { return 9; };
  // The capturing window's answer is passed back to the caller.
  EXPECT_EQ(PluginSendKeyCommand(&host, 0, 5), 9);
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(2, 1194, PluginWord(0, 5), 0)}));
  ASSERT_TRUE(Request(1, OPTN_RELEASEKEYS));
  fake.trace.clear();
  PluginSendKeyCommand(&host, 2, 12);
  // Once the keys are released, a command goes to all three windows again.
  EXPECT_EQ(fake.trace.size(), 3u);
}

// A receiver's request is handled within the broadcast, and the later slots see its effect.
TEST_F(HostFixture, ReentrantRequestsDuringABroadcast) {
  Good(2, 1);
  bool once = false;
  // Window 1 makes two requests from inside the position message: one broadcasts at once, the
  // other subscribes window 3 to page data. The flag limits this to a single time.
  fake.onMessage = [&](int w, uint32_t msg, uintptr_t, intptr_t) {
    if (w == 1 && msg == OPTM_SETPOSITION && !once) {
      once = true;
      bool handled;
      PluginOnRequest(&host, 2000, OPTN_HYPNOCHANGED, W(1), &handled);
      PluginOnRequest(&host, 2011 - 1, OPTN_PAGEDATAON, W(3), &handled);
    }
  };
  PluginBroadcastPosition(&host, 20);
  PluginPage page{20, nullptr, 0, nullptr, 0, 4000};
  PluginBroadcastPageFeed(&host, page);
  // The nested broadcast reaches windows 2 and 3 before their position message, then the outer one
  // resumes at window 2. The later page feed finds window 3 subscribed.
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(1, 1156, 0, 20), Line(2, 1136, 170, 0), Line(3, 1136, 170, 0),
                                                  Line(2, 1156, 0, 20), Line(3, 1156, 0, 20), Line(3, 1174, 0, 4000)}));
}

TEST_F(HostFixture, OpenRecordNamesPatientTextsAndSave) {
  Good(1, 1);
  PluginBroadcastOpenRecord(&host, 960, "C:\\DATA\\NIGHT.DAT");
  // The code goes into the high word and the place in the list into the low word: code 7 at place
  // 1 is sent as 0x70001.
  const PluginEventName names[] = {{3, "Apnea"}, {7, "Arousal"}};
  PluginSendEventNames(&host, names, 2);
  // Texts are grouped by window, each group opened by item 18. The number 11 becomes the high word
  // of 0xb000a.
  const PluginPatientText texts[] = {{11, "ID"}, {13, "Name"}};
  PluginSendPatientTexts(&host, 1, texts, 2);
  // Only the second window answers -1, so a true result shows that the first window's 0 does not
  // end the round.
  fake.answers[OPTM_SAVERESULT] = [](int w, uintptr_t, intptr_t) { return w == 2 ? -1 : 0; };
  EXPECT_TRUE(PluginBroadcastSaveResult(&host));
  PluginBroadcastCloseRecord(&host);
  EXPECT_EQ(fake.trace,
            (std::vector<std::string>{
                "1:1131:0x3c0:C:\\DATA\\NIGHT.DAT", "2:1131:0x3c0:C:\\DATA\\NIGHT.DAT", "1:1179:0x30000:Apnea",
                "1:1179:0x70001:Arousal", "2:1179:0x30000:Apnea", "2:1179:0x70001:Arousal", Line(1, 1136, 18, 1),
                "1:1138:0xb000a:ID", "1:1138:0xd000a:Name", Line(2, 1136, 18, 1), "2:1138:0xb000a:ID",
                "2:1138:0xd000a:Name", Line(1, 1136, 170, 0), Line(2, 1136, 170, 0), Line(1, 1133, 0, 0),
                Line(2, 1133, 0, 0), Line(1, 1132, 0, 0), Line(2, 1132, 0, 0)}));
}

TEST_F(HostFixture, EmptySlotsReceiveNothing) {
  host.aCount = 2;
  host.bCount = 0;
  // A1 stays empty, so the plug-in in A2 owns window 1, and every broadcast below must reach it
  // exactly once.
  Configure(1, "GOOD.dll", "GOODCLASS");
  ASSERT_TRUE(PluginLoadAll(&host, config));
  fake.trace.clear();
  PluginBroadcastPosition(&host, 1);
  PluginBroadcastVideo(&host);
  PluginBroadcastRunEnded(&host, 3);
  PluginBroadcastDisplayToggle(&host, 2);
  PluginBroadcastPanel(&host, OPTM_FILLRESPPANEL, 0x55, 8);
  EXPECT_EQ(fake.trace, (std::vector<std::string>{Line(1, 1156, 0, 1), Line(1, 1224, 2, 0), Line(1, 1158, 3, 0),
                                                  Line(1, 1195, PluginWord(1, 2), 0), Line(1, 1166, 0x55, 8)}));
}

}  // namespace
}  // namespace somnara
