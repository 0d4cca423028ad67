// The event import: the parser as a table of lines, the formats of SCORELOAD.INF (the factory
// file among them) and the apply of one family.
#include "plugins/airscan/events/eventimport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace airscan_plug;

namespace {

// Tests run short texts through ParseEvents and compare events, counters and debug lines, then
// check the status words, ApplyFamily with a small sink, and formats written to and read from an
// INF file. Most parser tests start from RespFormat, which switches on the respiratory family
// alone, and add families or texts as needed. Expected times are tenths of a second from the
// recording start; after ApplyFamily they are points. This night lasts 288000 tenths from
// 23:00:00, the limit behind the range cases.
const EventTarget kNight{8 * 3600, {23, 0, 0}};

// Comma-separated, no header lines, kind, start and duration in columns 1, 2 and 3. Arousal and
// PLM texts are empty by default, so a test that wants those families must set a text as well as
// the switch.
RespEventImportFormat RespFormat() {
  RespEventImportFormat f;
  DefaultEventFormat(f);
  f.familySw[0] = 1;
  return f;
}

// With a count of 0 the last three values are fillers and aren't compared.
struct LineCase {
  const char* name;
  const char* text;
  int32_t delimit;
  const char* na;  // the NA text ("" keeps the default)
  int32_t count, code, start, duration;
};

}  // namespace

TEST(EventImport, LinesOfOneFamily) {
  // Some rows traced: 12.5 becomes 125 and 10.09 is cut to 100. 22:59:59 is taken as 86399 s after
  // the start, far past 28800, so it is dropped. With "A" as the NA text, "OA" already matches
  // slot 0 and gives 512 rather than 513.
  const LineCase cases[] = {
      {"clock", "1,OA,23:10:05,12.5\n", 0, "", 1, 513, 6050, 125},
      {"before the start is the next day", "1,OA,22:59:59,1\n", 0, "", 0, 0, 0, 0},
      {"at the start", "1,OA,23:00:00,10\n", 0, "", 1, 513, 0, 100},
      {"seconds without a colon", "1,OA,605.5,10.09\n", 0, "", 1, 513, 6055, 100},
      {"CA occurs in OCA, OA does not", "1,OCA,10,10\n", 0, "", 1, 514, 100, 100},
      {"NA is tried before OA", "1,OA,10,10\n", 0, "A", 1, 512, 100, 100},
      {"no kind matches", "1,XX,10,10\n", 0, "", 0, 0, 0, 0},
      {"empty kind field", "1,,10,10\n", 0, "", 0, 0, 0, 0},
      {"tab mode drops quotes", "1\t\"OH\"\t'20'\t8\n", 2, "", 1, 257, 200, 80},
      {"space mode: two spaces are an empty field", "1  OA 10 10\n", 1, "", 0, 0, 0, 0},
      {"space mode", "1 MH 10 10\n", 1, "", 1, 259, 100, 100},
      {"last line without a line feed", "1,MA,30,5", 0, "", 1, 515, 300, 50},
      {"carriage return ends the text", "1,CH,30,5\r,x\n", 0, "", 1, 258, 300, 50},
      {"negative duration dropped", "1,OA,30,-5\n", 0, "", 0, 0, 0, 0},
      {"past the end dropped", "1,OA,28790,20\n", 0, "", 0, 0, 0, 0},
      {"ending at the end kept", "1,OA,28790,10\n", 0, "", 1, 513, 287900, 100},
      {"negative start dropped", "1,OA,-1,5\n", 0, "", 0, 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    RespEventImportFormat f = RespFormat();
    f.delimitChar = c.delimit;
    if (c.na[0]) std::strcpy(f.id[0][0], c.na);
    const EventImport im = ParseEvents(c.text, std::strlen(c.text), f, kNight);
    // Fatal on a mismatch, so events[0] isn't touched when the list is empty.
    ASSERT_EQ(im.count[0], c.count);
    ASSERT_EQ(im.events.size(), size_t(c.count));
    if (c.count) {
      EXPECT_EQ(im.events[0].family, 1);
      EXPECT_EQ(im.events[0].code, c.code);
      EXPECT_EQ(im.events[0].start, c.start);
      EXPECT_EQ(im.events[0].duration, c.duration);
    }
  }
}

TEST(EventImport, StartBeforeTheClockLiesOnTheNextDay) {
  // A whole day of recording so the wrapped start lies inside it.
  const EventTarget day{86400 + 10, {23, 0, 0}};
  const char text[] = "1,OA,22:59:59,1\n";
  const EventImport im = ParseEvents(text, sizeof text - 1, RespFormat(), day);
  ASSERT_EQ(im.events.size(), 1u);
  // 23 hours 59 minutes 59 seconds are 86399 s, or 863990 tenths; with the 10 tenths of duration
  // it ends at 864000, inside the 864100 of this recording.
  EXPECT_EQ(im.events[0].start, 863990);
}

TEST(EventImport, SeventyCharacterFieldSplitsAfterSixtyFour) {
  RespEventImportFormat f = RespFormat();
  // As long as a field can be: kEventFieldSize is 65 with the NUL.
  std::string kind(64, 'x');
  const std::string rest = "OA1234";  // characters 65-70: the next column
  // Column 1 is the first 64 characters and column 2 its last 6, so the start and the
  // duration written in columns 3 and 4 are read as columns 4 and 5.
  f.lineBias[0] = 1, f.startBias[0] = 4, f.durBias[0] = 5;
  // Slot 1 keeps its code 513 whatever text it holds; the code belongs to the position, not to the
  // words.
  std::strcpy(f.id[0][1], "xxxx");
  const std::string line = "1," + kind + rest + ",9,20,7\n";
  EventImport im = ParseEvents(line.data(), line.size(), f, kNight);
  ASSERT_EQ(im.events.size(), 1u);
  EXPECT_EQ(im.events[0].code, 513);
  EXPECT_EQ(im.events[0].start, 200);
  EXPECT_EQ(im.events[0].duration, 70);
  // Column 2 is the rest of the long field: it alone names the kind.
  f.lineBias[0] = 2;
  // Found inside "OA1234". The start and duration columns stay at 4 and 5, as the line still
  // splits the same way.
  std::strcpy(f.id[0][1], "OA12");
  im = ParseEvents(line.data(), line.size(), f, kNight);
  ASSERT_EQ(im.events.size(), 1u);
  EXPECT_EQ(im.events[0].code, 513);
}

TEST(EventImport, DebugLinesNameEachEventRead) {
  RespEventImportFormat f = RespFormat();
  f.familySw[1] = 1;
  // Without a text of its own the arousal family would match nothing, even when switched on.
  std::strcpy(f.id[1][0], "ARO");
  // A start without a duration column gives only its text; a line without a start column
  // only the event line; a kind that matches nothing gives no line at all.
  const char text[] = "1,OA,23:10:05,12.5\n2,XX,10,5\n3,CA,605.5\n4,ARO,,3\n";
  std::vector<std::string> lines;
  // The callback is a plain function pointer, so the lambda captures nothing and reaches the list
  // through the context.
  const EventDebug debug{&lines, [](void* c, const char* t) { static_cast<std::vector<std::string>*>(c)->push_back(t); }};
  const EventImport im = ParseEvents(text, sizeof text - 1, f, kNight, &debug);
  ASSERT_EQ(im.events.size(), 3u);
  // The CA line is event 1 but has no duration, so it leaves just its start text. The arousal pass
  // comes second and finds two events before it, hence Event2, with start 0 from the empty column.
  const std::vector<std::string> want = {"23:10:05", "Event0=1 513 6050 125", "605.5", "Event2=2 257 0 30"};
  EXPECT_EQ(lines, want);
  // Without a sink the same events are read.
  EXPECT_EQ(ParseEvents(text, sizeof text - 1, f, kNight).events.size(), 3u);
}

TEST(EventImport, HeaderLinesAreSkippedInEveryFamily) {
  RespEventImportFormat f = RespFormat();
  f.familySw[2] = 1;
  std::strcpy(f.id[2][0], "PLM");
  // The three skipped lines carry kinds that would match, so a header line read by mistake would
  // raise a count. They mix both line endings, and the last data line has none.
  f.dataStartLine = 3;
  const char text[] = "OA,OA,1,1\r\nPLM,PLM,1,1\nhead,OA,1,1\n1,OA,10,5\n2,PLM,20,5\n3,OA,30,5";
  const EventImport im = ParseEvents(text, sizeof text - 1, f, kNight);
  EXPECT_EQ(im.count[0], 2);
  EXPECT_EQ(im.count[2], 1);
  ASSERT_EQ(im.events.size(), 3u);
  // The respiratory pass puts 10 s and 30 s first; the PLM event at 20 s comes last although it
  // stands between them in the file.
  EXPECT_EQ(im.events[0].start, 100);
  EXPECT_EQ(im.events[1].start, 300);
  EXPECT_EQ(im.events[2].family, 3);
  EXPECT_EQ(im.events[2].code, 768);
}

// The events taken stop at the capacity (recording seconds / 5, shared by every family); the
// lines after it are counted per family as not taken, so that the import can say so.
TEST(EventImport, EventsBeyondTheCapacityAreCountedAsNotTaken) {
  // 100 seconds: 20 events in all.
  const EventTarget shortNight{100, {0, 0, 0}};
  // The three families are on together, because the capacity is shared and the order of the passes
  // decides who gets the places.
  RespEventImportFormat f = RespFormat();
  f.familySw[1] = f.familySw[2] = 1;
  std::strcpy(f.id[1][0], "AR");
  std::strcpy(f.id[2][0], "PLM");
  // In "far over", 290 apnoeas fill the 20 places and leave 270 not taken, the 10 arousals find no
  // room, and the 3 outside lines are dropped although the list is full by then.
  const struct {
    const char* name;
    int apnoeas, arousals, plms, outside;  // lines of the file, in that order
    int taken[3], notTaken[3], dropped;
  } cases[] = {
      {"under the capacity", 10, 5, 4, 0, {10, 5, 4}, {0, 0, 0}, 0},
      {"exactly the capacity", 19, 1, 0, 0, {19, 1, 0}, {0, 0, 0}, 0},
      {"one over: the limb movement", 19, 1, 1, 0, {19, 1, 0}, {0, 0, 1}, 0},
      {"apnoeas fill it: no arousal", 20, 10, 2, 0, {20, 0, 0}, {0, 10, 2}, 0},
      {"far over", 290, 10, 0, 3, {20, 0, 0}, {270, 10, 0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // Starts stay between 0 and 89 s, so with 1 s of duration each event lies inside the 100 s and
    // can't be dropped.
    for (int i = 0; i < c.apnoeas; ++i) text += "1,OA," + std::to_string(i % 90) + ",1\n";
    for (int i = 0; i < c.arousals; ++i) text += "1,AR,5,1\n";
    for (int i = 0; i < c.plms; ++i) text += "1,PLM,5,1\n";
    // Starts at 500 s, beyond the end of the recording.
    for (int i = 0; i < c.outside; ++i) text += "1,OA,500,1\n";
    const EventImport im = ParseEvents(text.data(), text.size(), f, shortNight);
    for (int fam = 0; fam < 3; ++fam) {
      EXPECT_EQ(im.count[fam], c.taken[fam]) << fam;
      EXPECT_EQ(im.notTaken[fam], c.notTaken[fam]) << fam;
    }
    // The outside lines are all OA, so they show up in the respiratory counter.
    EXPECT_EQ(im.dropped[0], c.dropped);
    EXPECT_EQ(im.events.size(), size_t(c.taken[0] + c.taken[1] + c.taken[2]));
    // True in the "exactly the capacity" case too, where no event was refused.
    EXPECT_EQ(im.full, c.taken[0] + c.taken[1] + c.taken[2] == 20);
    EXPECT_EQ(im.NotTaken(), c.notTaken[0] + c.notTaken[1] + c.notTaken[2]);
    // The status line says how many and why, or nothing when all were taken.
    const std::string status = NotTakenStatus(im, 0);
    if (im.NotTaken() == 0) {
      EXPECT_EQ(status, "");
    } else {
      EXPECT_NE(status.find(std::to_string(im.NotTaken()) + " lines were not taken"), std::string::npos) << status;
      EXPECT_NE(status.find("at most 20 events"), std::string::npos) << status;
      // The Japanese text puts the number of lines before its counter word, which sets it apart
      // from the capacity in the same sentence.
      EXPECT_NE(NotTakenStatus(im, 1).find(std::to_string(im.NotTaken()) + " 行"), std::string::npos);
    }
  }
}

TEST(EventImport, ApplyTakesCodedEventsWithADurationUpToTheListCapacity) {
  RespEventImportFormat f = RespFormat();
  f.familySw[2] = 1;
  std::strcpy(f.id[2][0], "PLMB");
  // Slot 6 of the PLM family has code 0: such events are read and counted but not applied.
  std::strcpy(f.id[2][6], "LM1");
  const char text[] = "1,OA,10,5\n2,OA,20,0\n3,PLMB,30,2.5\n4,LM1,40,2\n5,CA,50.5,10\n6,OA,60,1\n";
  const EventImport im = ParseEvents(text, sizeof text - 1, f, kNight);
  // The OA event of zero duration is among the four; it falls out in ApplyFamily, not here.
  EXPECT_EQ(im.count[0], 4);
  EXPECT_EQ(im.count[2], 2);  // LM1 is counted in the confirmation
  struct Put {
    int32_t n, code, start, duration;
  };
  // Stands in for a score list with a fixed size: put refuses once capacity is reached, which is
  // the signal for ApplyFamily to stop.
  struct List {
    std::vector<Put> put;
    size_t capacity;
  } list{{}, 2};
  std::vector<Put>& put = list.put;
  const EventSink sink{&list, [](void* c, int32_t n, int32_t code, int32_t s, int32_t d) {
                         auto* l = static_cast<List*>(c);
                         if (l->put.size() >= l->capacity) return false;
                         l->put.push_back({n, code, s, d});
                         return true;
                       }};
  // 10 ms a point: 100 points a second; the list holds two.
  EXPECT_EQ(ApplyFamily(im, 0, 10, sink), 2);
  ASSERT_EQ(put.size(), 2u);
  EXPECT_EQ(put[0].n, 0);
  EXPECT_EQ(put[0].start, 1000);
  EXPECT_EQ(put[0].duration, 500);
  EXPECT_EQ(put[1].n, 1);
  EXPECT_EQ(put[1].code, 514);
  // 50.5 s are 505 tenths, at 100 points a second 5050.
  EXPECT_EQ(put[1].start, 5050);
  put.clear();
  // Room enough now, so the single PLM event below comes from the code test and not from a full
  // list.
  list.capacity = 100;
  EXPECT_EQ(ApplyFamily(im, 2, 10, sink), 1);
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].code, 768);
  EXPECT_EQ(put[0].duration, 250);
  // A divTime of 0 is turned away before the division that would use it.
  EXPECT_EQ(ApplyFamily(im, 0, 0, sink), 0);
}

namespace {

// Gives each test a path in the temporary directory with no file behind it. Removing it in SetUp
// matters as well: titles left over from an interrupted run would appear in the format list.
class EventFormatFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (fs::temp_directory_path() /
             ("airscan-eventformat-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".INF"))
                .string();
    fs::remove(path_);
  }
  void TearDown() override { fs::remove(path_); }
  std::string path_;
};

}  // namespace

TEST_F(EventFormatFile, WrittenFormatReadsBackAndIsListedByTitle) {
  RespEventImportFormat f;
  DefaultEventFormat(f);
  EXPECT_EQ(f.lineBias[1], 1);
  EXPECT_EQ(f.startBias[2], 2);
  EXPECT_EQ(f.durBias[0], 3);
  EXPECT_STREQ(f.id[0][1], "OA");
  EXPECT_STREQ(f.id[0][0], "");
  std::strcpy(f.title, "Lab CSV");
  f.familySw[1] = 1, f.delimitChar = 2, f.dataStartLine = 4, f.subjectInfo = 7;
  f.lineBias[2] = 5, f.startBias[1] = 6, f.durBias[2] = 9;
  std::strcpy(f.id[2][7], "LM2");
  std::string longId(80, 'z');
  // Cuts the 80 characters to 63 and the NUL, the longest id text a format can hold, so the round
  // trip covers the full size.
  std::snprintf(f.id[1][3], kEventIdSize, "%s", longId.c_str());
  ASSERT_TRUE(WriteEventFormat(f, 4, path_.c_str()));
  RespEventImportFormat g;
  ASSERT_TRUE(ReadEventFormat(g, 4, path_.c_str()));
  // Compares raw bytes, so what lies behind the NUL of each text counts as well. Both formats
  // therefore have to start from DefaultEventFormat, which ReadEventFormat calls itself.
  EXPECT_EQ(0, std::memcmp(&f, &g, sizeof f));
  EXPECT_EQ(std::strlen(g.id[1][3]), 63u);
  // The other fifteen indexes have no title in the new file and must not be listed.
  EXPECT_EQ(ListedEventFormats(path_.c_str()), std::vector<int>{4});
  char title[kEventTitleSize];
  EXPECT_EQ(ReadEventFormatTitle(4, path_.c_str(), title), 7);
  // Index 16 is one past the last format, so there is no section to read and the length is 0.
  EXPECT_EQ(ReadEventFormatTitle(16, path_.c_str(), title), 0);
  EXPECT_FALSE(ReadEventFormat(g, 16, path_.c_str()));
  EXPECT_FALSE(WriteEventFormat(f, -1, path_.c_str()));
  // The keys as the file holds them.
  std::ifstream in(path_);
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Sections count from 1, so index 4 is EVENTTYPE5.
  EXPECT_NE(body.find("[EVENTTYPE5]"), std::string::npos);
  EXPECT_NE(body.find("PLMLineBias=5"), std::string::npos);
  EXPECT_NE(body.find("ArousalStartBias=6"), std::string::npos);
  // The eighth PLM text, index 7, is stored under the key PLM7; keys and labels are numbered
  // differently.
  EXPECT_NE(body.find("PLM7=LM2"), std::string::npos);
}

TEST(EventFactoryFormats, FactoryFileListsItsEventFormatsBesideTheScoreFormats) {
  const std::vector<int> listed = ListedEventFormats(AIRSCAN_FACTORY_SCORELOAD);
  ASSERT_FALSE(listed.empty());
  RespEventImportFormat f;
  ASSERT_TRUE(ReadEventFormat(f, listed[0], AIRSCAN_FACTORY_SCORELOAD));
  // A listed format with no family switched on would import nothing.
  EXPECT_TRUE(f.familySw[0] || f.familySw[1] || f.familySw[2]);
  const char line[] = "No,Kind,Start,Duration\n1,OA,23:10:05,12.5\n";
  // Limits the parse to the respiratory family whatever the factory format has switched on; its
  // delimiter, columns, texts and header count are used as they are.
  f.familySw[1] = f.familySw[2] = 0;
  f.familySw[0] = 1;
  const EventImport im = ParseEvents(line, sizeof line - 1, f, kNight);
  // The header line must not match and the data line must, so the format has to find "OA" in the
  // sample's layout.
  EXPECT_EQ(im.count[0], 1);
}
