/*
 * Checks the option pages' logic without opening a window. The list and delay tests run tables of
 * cases through the plain functions. The copy tests fill the settings, take a copy, edit it,
 * commit it and then look where the values ended up: in the settings, a temporary INI file or a
 * RECORDHUB handle. The refresh test uses a monitor object that logs its messages, so their order
 * is checked as well as their values.
 */
#include "app/somnara/setup/optionpages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/somnara/recording/view_testing.h"
#include "brainwatch.h"
#include "platform/inifile.h"

namespace somnara {
namespace {

namespace fs = std::filesystem;

// Every entry maps to its value and back; a value no entry carries shows none and is kept.
TEST(OptionLists, EntriesAndValuesMapBothWays) {
  struct Case {
    const char* name;
    ValueList list;
    int32_t count;
    int32_t unlisted;
  };
  for (const Case& c : {Case{"auto base", AutoBaseList(), 3, 3}, Case{"low cut", LowCutList(), 15, 200},
                        Case{"high cut", HighCutList(), 16, 70000}, Case{"mains", MainsList(), 3, 55},
                        Case{"fn keys", FnActionList(), 38, 50}}) {
    ASSERT_EQ(c.list.count, c.count) << c.name;
    for (int32_t i = 0; i < c.list.count; ++i) {
      // Also catches a value listed twice: the search stops at the first match, so the second
      // entry would come back with the wrong index.
      EXPECT_EQ(ListIndexOf(c.list, c.list.entries[i].value), i) << c.name << " " << i;
      EXPECT_EQ(ListValueAt(c.list, i, -7), c.list.entries[i].value) << c.name;
    }
    EXPECT_EQ(ListIndexOf(c.list, c.unlisted), -1) << c.name;
    EXPECT_EQ(ListValueAt(c.list, -1, c.unlisted), c.unlisted) << c.name << ": no selection keeps the value";
    EXPECT_EQ(ListValueAt(c.list, c.count, c.unlisted), c.unlisted) << c.name;
  }
}

TEST(OptionLists, TextsOfTheEdgeEntries) {
  struct Case {
    ValueList list;
    int32_t value;
    const char* text;
  };
  for (const Case& c : {Case{HighCutList(), 1000, "   1"}, Case{HighCutList(), 2000000, "  2K"},
                        Case{LowCutList(), 10, "0.01"}, Case{LowCutList(), 30000, "  30"},
                        Case{AutoBaseList(), 2, " MANUAL"}, Case{MainsList(), 60, "  60 "}}) {
    const int32_t i = ListIndexOf(c.list, c.value);
    // Stops the test before the next line would read entries[-1].
    ASSERT_GE(i, 0) << c.value;
    EXPECT_STREQ(c.list.entries[i].text, c.text);
  }
}

TEST(OptionLists, FunctionKeyActionsInListOrder) {
  // Both language tables are compared with this one list, which ties their order together; the
  // size checks beside the tables cannot see two swapped entries.
  const int32_t order[] = {0,  100, 102, 101, 103, 108, 20,  21,  22,  23,  24,  30,  31,  32,  33,  34,  35,  36,  37,
                           38, 39,  40,  70,  71,  72,  73,  80,  81,  120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
  for (bool english : {false, true}) {
    const ValueList l = FnActionList(english);
    ASSERT_EQ(l.count, static_cast<int32_t>(sizeof order / sizeof order[0]));
    for (int32_t i = 0; i < l.count; ++i) {
      EXPECT_EQ(l.entries[i].value, order[i]) << i;
      EXPECT_GT(std::strlen(l.entries[i].text), 0u);
      // The English captions are plain ASCII; the Japanese ones name the action in Japanese.
      bool ascii = true;
      // The cast matters where char is signed: bytes from 0x80 up would be negative there and
      // count as ASCII.
      for (const char* c = l.entries[i].text; *c; ++c) ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
      EXPECT_EQ(ascii, english) << i;
    }
  }
}

TEST(OptionLists, TypeRows) {
  const int16_t* t = OptionTypeRows();
  EXPECT_EQ(t[0], 4);
  EXPECT_EQ(t[11], 15);
  // The jump that adding 4 to the row number would miss: row 12 would give 16.
  EXPECT_EQ(t[12], 20);
  EXPECT_STREQ(OptionTypeLabel(12), "External");
  EXPECT_STREQ(OptionTypeLabel(13), "");
}

// The delay edit: seconds to whole milliseconds (truncated), +-300 s, a text that is not one
// number refused (it must not read as a delay of 0).
TEST(DelayEdit, ParsedOrRefused) {
  struct Case {
    const char* text;
    bool ok;
    int32_t ms;
  };
  // 0.0019 s is 1.9 ms and gives 1; -0.0019 gives -1 and not -2, as truncation goes towards zero.
  // Both limits themselves are accepted, and 1e9 is a valid number that fails only on the range.
  for (const Case& c : {Case{"1.5", true, 1500}, Case{"-300", true, -300000}, Case{"300.0", true, 300000},
                        Case{" 2", true, 2000}, Case{"2  ", true, 2000}, Case{"0.0019", true, 1},
                        Case{"-0.0019", true, -1}, Case{"300.1", false, 0}, Case{"-300.001", false, 0},
                        Case{"abc", false, 0}, Case{"", false, 0}, Case{"1.5x", false, 0}, Case{"nan", false, 0},
                        Case{"inf", false, 0}, Case{"1e9", false, 0}}) {
    // A start value that no case expects, so a refused text that still wrote to ms would show.
    int32_t ms = 777;
    EXPECT_EQ(ParseDelaySeconds(c.text, &ms), c.ok) << c.text;
    EXPECT_EQ(ms, c.ok ? c.ms : 777) << c.text;
  }
  EXPECT_FALSE(ParseDelaySeconds(nullptr, nullptr));
  char t[16];
  FormatDelaySeconds(1500, t, sizeof t);
  EXPECT_STREQ(t, "1.5");
  FormatDelaySeconds(-2500, t, sizeof t);
  EXPECT_STREQ(t, "-2.5");
  FormatDelaySeconds(0, t, sizeof t);
  EXPECT_STREQ(t, "0.0");
}

TEST(OptionCopies, DisplayAutoBaseAndKeysComeBackAsTaken) {
  ViewerSettings s;
  SettingsDefaults(&s);
  s.showCurVal[5] = 3;
  s.autoBase[20] = 2;
  s.linkAplSw = 1;
  s.videoLinkDelay = -1500;
  s.fn[11] = 129;
  DisplayCopy d;
  AutoBaseCopy a;
  FnKeyCopy f;
  TakeDisplay(s, &d);
  TakeAutoBase(s, &a);
  TakeFnKeys(s, &f);
  EXPECT_EQ(d.showCurVal[5], 3);
  d.showCurVal[4] = 0;
  a.autoBase[4] = 1;
  f.fn[0] = 24;
  // Starts as a copy of s, so the checks below show both that edited elements arrive and that the
  // others are not disturbed.
  ViewerSettings out = s;
  CommitDisplay(d, &out);
  CommitAutoBase(a, &out);
  CommitFnKeys(f, &out);
  EXPECT_EQ(out.showCurVal[5], 3) << "a value of 3 stays while its box is untouched";
  EXPECT_EQ(out.showCurVal[4], 0);
  EXPECT_EQ(out.autoBase[20], 2);
  EXPECT_EQ(out.autoBase[4], 1);
  EXPECT_EQ(out.linkAplSw, 1);
  EXPECT_EQ(out.videoLinkDelay, -1500);
  EXPECT_EQ(out.fn[0], 24);
  EXPECT_EQ(out.fn[11], 129);
}

class PrintCopyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / "somnara-options-print";
    // The folder name is fixed, so files left by an interrupted run would otherwise be read as
    // this test's own.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ini_ = (dir_ / "SOMNARA.INI").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The default text tells a key that is absent from one that is present but empty.
  std::string Get(const char* section, const char* key) {
    char buf[256];
    plat::IniGetString(section, key, "<missing>", buf, sizeof buf, ini_.c_str());
    return buf;
  }
  fs::path dir_;
  std::string ini_;
};

// The free texts come from PRINTFREE0 and go to both sections with DoubleExe, at once.
TEST_F(PrintCopyFile, FreeTextsReadFromTheFirstSectionWrittenToBoth) {
  ASSERT_TRUE(plat::IniWriteString("PRINTFREE0", "Text0", "Clinic A", ini_.c_str()));
  // Must not show up in the copy, and must be gone after the commit, when both sections hold the
  // same texts.
  ASSERT_TRUE(plat::IniWriteString("PRINTFREE1", "Text0", "older", ini_.c_str()));
  ASSERT_TRUE(plat::IniWriteString("INITIAL", "DoubleExe", "1", ini_.c_str()));
  ViewerSettings s;
  SettingsDefaults(&s);
  s.previewPrint = 1;
  s.privateMask = 0;
  PrintCopy c;
  TakePrint(s, ini_.c_str(), &c);
  EXPECT_STREQ(c.text0, "Clinic A");
  EXPECT_STREQ(c.text1, "");
  EXPECT_EQ(c.doubleExe, 1);
  EXPECT_EQ(c.previewPrint, 1);
  std::snprintf(c.text1, sizeof c.text1, "Night tech");
  c.privateMask = 1;
  c.doubleExe = 0;
  ASSERT_TRUE(CommitPrint(c, &s, ini_.c_str()));
  EXPECT_EQ(s.privateMask, 1);
  for (const char* section : {"PRINTFREE0", "PRINTFREE1"}) {
    EXPECT_EQ(Get(section, "Text0"), "Clinic A") << section;
    EXPECT_EQ(Get(section, "Text1"), "Night tech") << section;
  }
  EXPECT_EQ(Get("INITIAL", "DoubleExe"), "0");
}

// A settings file that cannot be written reports failure; the main record still takes its values.
TEST_F(PrintCopyFile, UnwritableFileIsReported) {
  ViewerSettings s;
  SettingsDefaults(&s);
  // Zeroed, since TakePrint is not called here and CommitPrint reads every field.
  PrintCopy c{};
  c.previewPrint = 0;
  const std::string missing = (dir_ / "no-such-folder" / "SOMNARA.INI").string();
  EXPECT_FALSE(CommitPrint(c, &s, missing.c_str()));
  EXPECT_EQ(s.previewPrint, 0);
}

// Owns one hub handle and deletes it at the end of the scope, also when a failed ASSERT returns
// early. It must not be copied, or the handle would be deleted twice.
struct Hub {
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  ~Hub() { RECORDHUBDeleteInfo(h); }
};

// Types 4 to 20 go back, 16 to 19 with the values read at page start; the lower types are
// not touched; "Load Original Filter" writes 2 (checked, also for an untouched 0) or 1.
TEST(FilterCopy, TakenAndWrittenPerType) {
  Hub hub;
  ASSERT_NE(hub.h, nullptr);
  ViewerSettings s;
  SettingsDefaults(&s);
  s.defaultHumFreq = 60;
  s.initFilterOn = 1;
  // Three kinds of type: 4 has a row but 200 is in no list, 17 is in the range without a row, and
  // 2 lies below the range.
  RECORDHUBSetInfo(hub.h, RHINFO_TYPE_LOWCUT, 4, 200);
  RECORDHUBSetInfo(hub.h, RHINFO_TYPE_LOWCUT, 17, 1500);
  RECORDHUBSetInfo(hub.h, RHINFO_TYPE_LOWCUT, 2, 4242);
  for (int16_t stored : {0, 1, 2}) {
    RECORDHUBSetInfo(hub.h, RHINFO_AUTO_FILTER_SET, 0, stored);
    FilterCopy c;
    TakeFilter(s, hub.h, &c);
    EXPECT_EQ(c.lowCut[4], 200);
    EXPECT_EQ(ListIndexOf(LowCutList(), c.lowCut[4]), -1) << "200 is no entry of the list";
    EXPECT_EQ(c.mainsFrequency, 60);
    EXPECT_EQ(OriginalFilterChecked(c.autoFilterSet), stored != 1);
    c.highCut[5] = 1000;
    RECORDHUBSetInfo(hub.h, RHINFO_TYPE_LOWCUT, 17, 9999);  // changed behind the page
    CommitFilter(c, &s, hub.h);
    EXPECT_EQ(RECORDHUBGetInfo(hub.h, RHINFO_AUTO_FILTER_SET, 0), stored == 1 ? 1 : 2);
    EXPECT_EQ(RECORDHUBGetInfo(hub.h, RHINFO_TYPE_LOWCUT, 4), 200) << "kept though not listed";
    EXPECT_EQ(RECORDHUBGetInfo(hub.h, RHINFO_TYPE_HIGHCUT, 5), 1000);
    EXPECT_EQ(RECORDHUBGetInfo(hub.h, RHINFO_TYPE_LOWCUT, 17), 1500) << "the page start value";
    EXPECT_EQ(RECORDHUBGetInfo(hub.h, RHINFO_TYPE_LOWCUT, 2), 4242) << "not the sheet's type";
    RECORDHUBSetInfo(hub.h, RHINFO_TYPE_LOWCUT, 17, 1500);
    RECORDHUBSetInfo(hub.h, RHINFO_AUTO_FILTER_SET, 0, stored);
  }
  FilterCopy c;
  TakeFilter(s, hub.h, &c);
  // These two fields go to the settings and not to the hub, so they are checked in s.
  c.initFilterOn = 0;
  c.mainsFrequency = 50;
  CommitFilter(c, &s, hub.h);
  EXPECT_EQ(s.initFilterOn, 0);
  EXPECT_EQ(s.defaultHumFreq, 50);
}

// After the sheet: the mains frequency always; per display channel the value mode's low 4 bits
// from the type's setting with the monitor's upper 12 kept, and the auto-baseline mode.
TEST(OptionRefresh, MonitorGetsValueModeAndAutoBasePerChannel) {
  ViewerSettings s;
  SettingsDefaults(&s);
  s.defaultHumFreq = 50;
  {
    Hub hub;
    // Zeroed, so openMode is 0 and the refresh returns right after sending the mains frequency.
    RecordingView none{};
    testing::RecordingMonitor m;
    RefreshMonitorAfterOptions(m, hub.h, none, s);
    EXPECT_TRUE(m.sent.empty()) << "no recording, no channels";
    EXPECT_EQ(RECORDHUBGetInfo(hub.h, RHINFO_DEFAULT_MAINS, 0), 50);
  }
  auto v = std::make_unique<RecordingView>();
  HRECORDHUB hub = testing::OpenShortNight(v.get());
  if (!hub) GTEST_SKIP() << "no short night in this build";
  // Neighbouring types get different settings, and the two cycles differ in length, so a wrong
  // index or a mixed-up table shows.
  for (int t = 0; t < kSignalTypes; ++t) {
    s.showCurVal[t] = static_cast<int16_t>(t % 4);
    s.autoBase[t] = static_cast<int16_t>(t % 3);
  }
  testing::RecordingMonitor m;
  // The mode the monitor reports for a channel. Its low digit 5 is no result of t % 4, so a
  // refresh that left it in place would fail.
  m.property = 0x1235;
  RefreshMonitorAfterOptions(m, hub, *v, s);
  ASSERT_GT(v->displayChannels, 0);
  size_t next = 0;
  // Each channel must produce three messages in this order: read the value mode, write it, write
  // the auto base.
  for (int32_t i = 0; i < v->displayChannels; ++i) {
    const int t = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, v->HubChannel(i));
    ASSERT_LT(next + 2, m.sent.size() + 1);
    const testing::SentMessage& get = m.sent[next];
    const testing::SentMessage& mode = m.sent[next + 1];
    const testing::SentMessage& base = m.sent[next + 2];
    next += 3;
    EXPECT_EQ(get.msg, MonitorPort::kGetProperty);
    // The parameter carries the property in its low 16 bits and the channel above them: channel 2
    // adds 0x20000.
    EXPECT_EQ(get.wp, static_cast<uint64_t>(BWP_CHVALUEMODE | (i << 16)));
    EXPECT_EQ(mode.wp, static_cast<uint64_t>(BWP_CHVALUEMODE | (i << 16)));
    // For type 6 this is 0x1230 | 2 = 0x1232.
    EXPECT_EQ(mode.lp, 0x1230 | (t % 4)) << i;
    EXPECT_EQ(base.wp, static_cast<uint64_t>(BWP_CHAUTOBASE | (i << 16)));
    EXPECT_EQ(base.lp, t % 3) << i;
  }
  // Nothing may be left over, so a message beyond the three per channel fails here.
  EXPECT_EQ(next, m.sent.size());
  RECORDHUBDeleteInfo(hub);
}

}  // namespace
}  // namespace somnara
