/*
 * Checks the score import from the bottom up: tokens, fields, times and stage texts first, then
 * the format keys and the preview, then whole imports. The plain functions run over tables of
 * cases, while tests that need files use a fixture with a directory of its own for each test. An
 * import test sets a format, writes the bytes to a file, opens it and calls RunImport with the
 * sink Put, which gathers the epochs in an Imported. The count, the gathered stages and the
 * skipped lines are then compared with what the case expects. TimedLines and LineStage make input
 * and expected stages from the same cycle of six texts, so the two must change together.
 */
#include "libs/scoreload/scoreload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "platform/inifile.h"

namespace fs = std::filesystem;
using namespace scoreload;

namespace {

TEST(ScoreLoadToken, Table) {
  struct Case {
    const char* text;
    int32_t size, type;
    const char* token;
    // Counts bytes of the source and not of the token: "W" in quotes with its tab uses 4 bytes for
    // a token of one. For "   5  R" it is 5, three blanks, the digit and one ending blank; the
    // second blank is left for the next call.
    int32_t used;
  };
  const Case cases[] = {
      {"12,W,,1", 30, kComma, "12", 3},
      {"W\x01X,", 30, kComma, "WX", 4},            // control characters are dropped
      {"\xB3\xDE,", 30, kComma, "\xB3\xDE", 3},     // half-width katakana are single bytes
      {"\x82\x2C\x41,", 30, kComma, "\x82\x2C\x41", 4},  // a trail byte that reads as ',' stays
      {"   5  R", 30, kBlank, "5", 5},
      {"5\tR", 30, kBlank, "5", 2},
      {"\"W\"\t", 30, kTabOrComma, "W", 4},
      {"a'b c,", 30, kTabOrComma, "ab c", 6},
      {"7", 30, kComma, "7", -1},
      {"", 30, kComma, "", -1},
      {"abcdef", 4, kComma, "abc", 3},              // cut at size - 1, the rest stays
      {"ab\x82\xA0", 4, kComma, "ab", 2},           // a character that no longer fits stays
      {"\x82\xA0x", 2, kComma, "", 2},              // one that can never fit is dropped
      {"a\x82", 30, kComma, "a", -1},               // a lead byte before the end is dropped
      {"x,y", 30, 3, "", -1},
  };
  for (const Case& c : cases) {
    char out[64];
    // Filled with a byte other than NUL, so that a terminator GetToken failed to write cannot be
    // hidden by a zero already there.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(GetToken(c.text, out, c.size, c.type), c.used) << c.text;
    EXPECT_STREQ(out, c.token) << c.text;
    EXPECT_LT(std::strlen(out), size_t(c.size)) << c.text;
  }
}

// The limit of 2000 holds for one call whatever the buffer size; the buffer of 3000 is larger so
// that it cannot be what ends the token.
TEST(ScoreLoadToken, LongRunsEndAfter2000Bytes) {
  const std::string run(2500, 'a');
  char out[3000];
  EXPECT_EQ(GetToken(run.c_str(), out, 3000, kComma), 2000);
  EXPECT_EQ(std::strlen(out), 2000u);
  const std::string blanks = std::string(2100, ' ') + "x";
  // At most 2000 leading blanks are skipped; the next blank then ends an empty token.
  EXPECT_EQ(GetToken(blanks.c_str(), out, 3000, kBlank), 2001);
  EXPECT_STREQ(out, "");
}

// An empty field and a field past the end both give length 0: in "12,W,,1" field 2 is empty and
// field 4 does not exist, and a caller cannot tell them apart.
TEST(ScoreLoadField, FieldsAndNumbers) {
  struct Case {
    const char* text;
    int32_t type, n;
    const char* field;
  };
  const Case cases[] = {
      {"12,W,,1", kComma, 0, "12"}, {"12,W,,1", kComma, 1, "W"}, {"12,W,,1", kComma, 2, ""},
      {"12,W,,1", kComma, 3, "1"},  {"12,W,,1", kComma, 4, ""},  {"1 2  3", kBlank, 2, "3"},
      {"a\tb,c", kTabOrComma, 2, "c"}, {"12,", kComma, 1, ""},    {"x", kComma, -1, ""},
  };
  for (const Case& c : cases) {
    char out[kFieldSize];
    EXPECT_EQ(GetField(c.text, out, c.type, c.n), int32_t(std::strlen(c.field))) << c.text << " " << c.n;
    EXPECT_STREQ(out, c.field) << c.text << " " << c.n;
  }
  EXPECT_EQ(GetNumber("12,W,,1", kComma), 12);
  // A number needs a separator after it, so a line that holds only "7" has no epoch number.
  EXPECT_EQ(GetNumber("7", kComma), -1);
  EXPECT_EQ(GetNumber("", kComma), -1);
  EXPECT_EQ(GetNumber("3.9,W", kComma), 3);
  EXPECT_EQ(GetNumber("-4,W", kComma), -4);
  EXPECT_EQ(GetNumber("99999999999,W", kComma), INT32_MAX);
  // A text that is no number reads as 0. With the default checkEpochNoStart of 1 that becomes
  // epoch -1, and the import skips the line.
  EXPECT_EQ(GetNumber("x,W", kComma), 0);
}

// Times before the start wrap by one day: 00:30:00 is 1800, less 82800 for 23:00:00 gives -81000,
// and adding 86400 gives 5400. Parts that are absent count as 0, so the empty text is midnight, 10
// seconds before a start at 0:00:10, hence 86390.
TEST(ScoreLoadTime, SecondsAfterTheStart) {
  struct Case {
    const char* text;
    int32_t start[3];
    int32_t seconds;
  };
  const Case cases[] = {
      {"00:30:00", {23, 0, 0}, 5400}, {"23:00:30", {23, 0, 0}, 30}, {"23:01", {23, 0, 0}, 60},
      {"::45", {0, 0, 0}, 45},        {"22:59:59", {23, 0, 0}, 86399}, {"1:2:3.9", {0, 0, 0}, 3723},
      {"", {0, 0, 10}, 86390},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeToSeconds(c.text, c.start), c.seconds) << c.text;
}

// A label must match from end to end: "1RX" is not taken for "1R", and "w" is not taken for "W".
// Both fall back to stage 0, the same answer as for any unknown text.
TEST(ScoreLoadStage, LabelsAreWholeAndCaseSensitive) {
  StageImportFormat f;
  DefaultFormat(f);
  EXPECT_EQ(FindStage(f, "W"), 1);
  EXPECT_EQ(FindStage(f, "1R"), 8);
  EXPECT_EQ(FindStage(f, "AD"), 9);
  EXPECT_EQ(FindStage(f, "w"), 0);
  EXPECT_EQ(FindStage(f, "1RX"), 0);
  std::strcpy(f.score[2], "\xDA\xD1");  // half-width katakana
  EXPECT_EQ(FindStage(f, "\xDA\xD1"), 2);
}

class ScoreLoadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("scoreload-" + std::to_string(::getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A directory left by an earlier process with the same id would otherwise bring old files into
    // the test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string p = (dir_ / name).string();
    // Binary mode keeps line ends and NULs exactly as given. The stream is a temporary that closes
    // at the end of the statement, so the file is complete before its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST_F(ScoreLoadFiles, FormatRoundTrip) {
  const std::string inf = (dir_ / "SCORELOAD.INF").string();
  StageImportFormat f;
  // The file does not exist yet, so what is read here is the defaults; ReadFormat is false only
  // for a number out of range.
  ASSERT_TRUE(ReadFormat(f, 0, inf.c_str()));
  EXPECT_EQ(f.epochTime, 30);
  EXPECT_EQ(f.checkEpochNoStart, 1);
  EXPECT_STREQ(f.score[8], "1R");
  EXPECT_STREQ(f.topic[3], "1");
  std::strcpy(f.title, "\x83\x65\x83\x58\x83\x67 CSV");  // Japanese title
  // The numbers set here all differ from their defaults, so a key that is not written or not read
  // back falls to its default and the comparison fails.
  f.delimitChar = 2, f.dataStartLine = 3, f.dataLineBias = 4, f.epochStep = 5, f.epochTime = 20;
  f.subjectInfo = 6, f.checkEpochNo = 1, f.checkEpochNoStart = 0, f.checkTimeSw = 1, f.timeLineBias = 7;
  // The comma joins both assignments into one statement, so both belong to the loop.
  for (int i = 0; i < 4; ++i) f.topocLineBias[i] = 10 + i, std::snprintf(f.topic[i], kLabelSize, "T%i", i);
  std::strcpy(f.score[0], "?");
  ASSERT_TRUE(WriteFormat(f, 15, inf.c_str()));
  StageImportFormat g;
  ASSERT_TRUE(ReadFormat(g, 15, inf.c_str()));
  // Compares the whole struct, including the bytes behind each NUL. The texts set above are longer
  // than the ones they replace, so no remains of an old text lie behind them.
  EXPECT_EQ(std::memcmp(&f, &g, sizeof f), 0);
  char title[kTitleSize];
  // The length is in bytes: three double-byte characters and " CSV" make 10.
  EXPECT_EQ(ReadFormatTitle(15, inf.c_str(), title), int32_t(std::strlen(f.title)));
  // Only FILETYPE16 has been written, so format 0 has no title to find.
  EXPECT_EQ(ReadFormatTitle(0, inf.c_str(), title), 0);
  EXPECT_FALSE(ReadFormat(g, 16, inf.c_str()));
  EXPECT_FALSE(WriteFormat(f, -1, inf.c_str()));
  // The keys go into the file in their order.
  std::ifstream in(inf);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();  // the saves below replace the file, which Windows refuses while it is open
  const char* order[] = {"[FILETYPE16]", "Title=", "DelimitChar=2", "DataStartLine=3", "DataLineBias=4",
                         "EpochStep=5", "EpochTime=20", "SubjectInfo=6", "CheckEpochNo=1", "CheckEpochNoStart=0",
                         "CheckTimeSw=1", "TimeLineBias=7", "TopocLineBias1=10", "TopocLineBias4=13", "Score0=?",
                         "Score9=AD", "Topic1=T0", "Topic4=T3"};
  size_t at = 0;
  for (const char* k : order) {
    // Each search starts where the last one hit, so a key that stands before its predecessor is
    // not found and the test fails.
    const size_t p = text.find(k, at);
    ASSERT_NE(p, std::string::npos) << k;
    at = p;
  }
  // The current format: 0-15, anything else reads as 0.
  EXPECT_FALSE(ImportEnabled(inf.c_str()));
  ASSERT_TRUE(WriteLoadType(7, inf.c_str()));
  EXPECT_EQ(ReadLoadType(inf.c_str()), 7);
  // The 7 stored before shows that this write arrived: had it been refused, the next read would
  // still give 7.
  ASSERT_TRUE(WriteLoadType(16, inf.c_str()));
  EXPECT_EQ(ReadLoadType(inf.c_str()), 0);
  // Written through the INI functions directly, as the library only reads this key.
  plat::IniWriteString("INITIAL", "Enable", "1", inf.c_str());
  EXPECT_TRUE(ImportEnabled(inf.c_str()));
}

// A NUL put in at any byte of the file, or put over any byte: the format that a save writes
// reads back as it was read. A NUL between a line's CR and its LF once left the CR in the value
// read, which the save wrote into the line and the read-back trimmed.
TEST_F(ScoreLoadFiles, ANulAnywhereReadsBackAsRead) {
  const std::string inf = (dir_ / "SCORELOAD.INF").string();
  const std::string file =
      "[INITIAL]\r\nEnable=1\r\nTxLoadType=2\r\n[FILETYPE1]\r\nTitle=Alice\r\nDelimitChar=1\r\n"
      "DataLineBias=2\r\nEpochTime=30\r\nScore0=W\r\nScore1=R\r\nTopic1=A\r\n[FILETYPE2]\r\nTitle=Bob\r\n";
  int compared = 0;
  // The first pass inserts a NUL before each byte and so lengthens the file by one; the second
  // replaces the byte and keeps the length.
  for (const bool over : {false, true})
    for (size_t at = 0; at < file.size(); ++at) {
      std::string bytes = file;
      if (over) bytes[at] = '\0';
      else bytes.insert(at, 1, '\0');
      Write("SCORELOAD.INF", bytes);
      StageImportFormat read{}, back{};
      ASSERT_TRUE(ReadFormat(read, 0, inf.c_str()));
      // The values outside FILETYPE1 are taken before the save, since WriteFormat rewrites the
      // file; the checks after it show that saving one format leaves INITIAL and FILETYPE2 reading
      // as they did.
      const bool enabled = ImportEnabled(inf.c_str());
      const int32_t type = ReadLoadType(inf.c_str());
      char title[kTitleSize] = {}, titleBack[kTitleSize] = {};
      ReadFormatTitle(1, inf.c_str(), title);
      ASSERT_TRUE(WriteFormat(read, 0, inf.c_str()));
      ASSERT_TRUE(ReadFormat(back, 0, inf.c_str()));
      ReadFormatTitle(1, inf.c_str(), titleBack);
      EXPECT_EQ(std::memcmp(&read, &back, sizeof read), 0) << (over ? "over " : "before ") << at << ": \"" << read.title
                                                         << "\" read back as \"" << back.title << "\"";
      EXPECT_EQ(ImportEnabled(inf.c_str()), enabled) << at;
      EXPECT_EQ(ReadLoadType(inf.c_str()), type) << at;
      EXPECT_STREQ(titleBack, title) << at;
      ++compared;
    }
  // Guards against loops that ran short: two passes over each byte of the file.
  EXPECT_EQ(compared, int(2 * file.size()));
}

TEST(ScoreLoadPreview, LinesOfTheHead) {
  // The literal is split after \x01 because a following "c" would be read as another hex digit.
  // The line feed before the carriage return covers files that end lines in that order, and the
  // 2005 characters exceed kMaxLine by five.
  const std::string head = "a\tb\x01" "c\n\rline2\r\nhalf-\xB1\n" + std::string(2005, 'x') + "\nlast";
  const auto lines = PreviewLines(head.data(), head.size());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "a bc");
  EXPECT_EQ(lines[1], "line2");
  EXPECT_EQ(lines[2], "half-\xB1");
  EXPECT_EQ(lines[3], std::string(2000, 'x'));
  EXPECT_EQ(lines[4], "xxxxx");  // "last" has no line feed inside the head
  std::string many;
  for (int i = 0; i < 300; ++i) many += "W\n";
  EXPECT_EQ(PreviewLines(many.data(), many.size()).size(), 200u);
  // The first line is six bytes with its line feed, and the carriage return after it is passed
  // over as well, giving 7.
  EXPECT_EQ(SkipLines(head.data(), head.size(), 1), 7u);
  EXPECT_EQ(SkipLines(head.data(), head.size(), 99), head.size());
}

// An import over a fixture file: the pre-stages that it gives, as epoch -> (stage, topics).
struct Imported {
  int32_t count = 0;
  std::map<int32_t, std::pair<int32_t, int32_t>> stages;
  // Counts each call of the sink, while the map keeps only the last put of an epoch.
  int puts = 0;
};

void Put(void* c, int32_t e, int32_t stage, int32_t topics) {
  auto* im = static_cast<Imported*>(c);
  ++im->puts;
  im->stages[e] = {stage, topics};
}

// One import and its expected outcome. An epoch that is placed but not listed in stages must have
// stage 0.
struct Fixture {
  const char* name;
  std::string bytes;
  StageImportFormat format;
  int32_t startEpoch;
  int32_t count;
  std::map<int32_t, int32_t> stages;  // the stages expected (topics checked separately)
};

// Takes a plain function pointer, so the lambdas passed in must not capture; null leaves the
// defaults.
StageImportFormat Format(void (*edit)(StageImportFormat&)) {
  StageImportFormat f;
  DefaultFormat(f);
  if (edit) edit(f);
  return f;
}

// Epochs from..to-1 of stage, after unscored epochs before from.
std::map<int32_t, int32_t> Filled(int32_t from, int32_t to, int32_t stage) {
  std::map<int32_t, int32_t> m;
  for (int32_t e = 0; e < to; ++e) m[e] = e < from ? 0 : stage;
  return m;
}

std::string Lines(int n, const char* each) {
  std::string s;
  for (int i = 0; i < n; ++i) s += each;
  return s;
}

// The limit here is 5,760,000 points / 200 / 30 = 960 epochs, plus 200, so 1160.
TEST_F(ScoreLoadFiles, ImportsGiveThePreStages) {
  // An 8-hour recording at 200 Hz starting at 23:00:00, scored in 30-second epochs.
  const ImportTarget target{28800 * 200, 200, 30, {23, 0, 0}};
  const Fixture fixtures[] = {
      {"plain comma", "W\n1\n2\nR\n", Format(nullptr), 0, 4, {{0, 1}, {1, 3}, {2, 4}, {3, 2}}},
      {"column and header", "Epoch,Stage\r\n1,W\r\n2,R\r\n",
       Format([](StageImportFormat& f) { f.dataStartLine = 1, f.dataLineBias = 1; }), 0, 2, {{0, 1}, {1, 2}}},
      {"epoch numbers from 1", "1,W\n3,2\n",
       Format([](StageImportFormat& f) { f.checkEpochNo = 1, f.dataLineBias = 1; }), 0, 3, {{0, 1}, {2, 4}}},
      {"epoch numbers outside the record", "0,W\n-5,R\n1,2\n999999,3\n2,4\n",
       Format([](StageImportFormat& f) { f.checkEpochNo = 1, f.dataLineBias = 1; }), 0, 2, {{0, 4}, {1, 6}}},
      {"every second line", "W\n1\n2\nR\n", Format([](StageImportFormat& f) { f.epochStep = 2; }), 0, 2,
       {{0, 3}, {1, 2}}},
      {"blank separated", "  1   W\n  2   R\n",
       Format([](StageImportFormat& f) { f.delimitChar = kBlank, f.dataLineBias = 1; }), 0, 2, {{0, 1}, {1, 2}}},
      {"tab and quotes", "\"23:00:00\"\t\"W\"\n\"23:00:30\"\t\"2\"\n",
       Format([](StageImportFormat& f) { f.delimitChar = kTabOrComma, f.dataLineBias = 1; }), 0, 2,
       {{0, 1}, {1, 4}}},
      {"time column", "23:00:00,W\n23:00:30,1\n23:05:00,2\n23:01:00,R\n",
       Format([](StageImportFormat& f) { f.checkTimeSw = 1, f.dataLineBias = 1; }), 0, 3,
       {{0, 1}, {1, 3}, {2, 2}}},
      {"start epoch", Lines(100, "2\n"), Format(nullptr), 10, 110, Filled(10, 110, 4)},
      {"last line without a line feed", "W\nR", Format(nullptr), 0, 2, {{0, 1}, {1, 2}}},
      {"a short rest", "W\r\n", Format(nullptr), 0, 1, {{0, 1}}},
      {"unknown stage texts", "W\nX\n\nR\n", Format(nullptr), 0, 4, {{0, 1}, {3, 2}}},
      {"carriage returns only", "W\r1\r2\r", Format(nullptr), 0, 1, {{0, 1}}},
      {"epoch length 0 in the format", "W\n", Format([](StageImportFormat& f) { f.epochTime = 0; }), 5, 0, {}},
  };
  for (const Fixture& fx : fixtures) {
    SCOPED_TRACE(fx.name);
    ScoreImport im;
    im.format = fx.format;
    im.startEpoch = fx.startEpoch;
    ASSERT_TRUE(OpenImportFile(im, Write("in.txt", fx.bytes).c_str()));
    Imported got;
    EXPECT_EQ(RunImport(im, target, StageSink{&got, Put}), fx.count);
    for (const auto& [e, stage] : fx.stages) {
      ASSERT_TRUE(got.stages.count(e)) << "epoch " << e;
      EXPECT_EQ(got.stages[e].first, stage) << "epoch " << e;
    }
    // A line with an unknown text at the count moves the count on without calling the sink, so
    // such an epoch may be absent from the map; if it is present, its stage must be 0.
    for (const auto& [e, v] : got.stages) {
      EXPECT_GE(e, 0);
      if (!fx.stages.count(e)) {
        EXPECT_EQ(v.first, 0) << "epoch " << e;
      }
    }
    CloseImportFile(im);
  }
}

// Timed lines "hh:mm:ss,<stage>" of a night that starts at 23:00:00, one every step seconds
// from second first after the start; line damaged (0-based) is replaced by damage.
std::string TimedLines(int n, int first = 0, int step = 30, int damaged = -1, const char* damage = nullptr) {
  const char* texts[] = {"W", "1", "2", "3", "4", "R"};
  std::string s;
  for (int i = 0; i < n; ++i) {
    const int t = 23 * 3600 + first + i * step;
    char line[64];
    std::snprintf(line, sizeof line, "%02d:%02d:%02d,%s\n", t / 3600 % 24, t / 60 % 60, t % 60, texts[i % 6]);
    // The line is replaced and not inserted, so the lines after it keep their times. The damage
    // text has to bring its own line feed.
    s += i == damaged ? damage : line;
  }
  return s;
}

// The stage index of timed line i (W 1 2 3 4 R in turn); -1 for an epoch that no line fills.
int32_t LineStage(int32_t i) {
  // The indexes of the default Score texts in the order of TimedLines: "1" is slot 3 and "R" is
  // slot 2.
  static const int32_t kStages[] = {1, 3, 4, 5, 6, 2};
  return i < 0 ? -1 : kStages[i % 6];
}

// Damaged lines: each is skipped alone and counted; the count never moves back.
TEST_F(ScoreLoadFiles, DamagedLinesAreSkippedAlone) {
  const ImportTarget target{28800 * 200, 200, 30, {23, 0, 0}};
  const auto timed = Format([](StageImportFormat& f) { f.checkTimeSw = 1, f.dataLineBias = 1; });
  const auto numbered = Format([](StageImportFormat& f) { f.checkEpochNo = 1, f.dataLineBias = 1; });
  const struct {
    const char* name;
    std::string bytes;
    StageImportFormat format;
    int32_t count, skipped;
    int32_t (*stageAt)(int32_t epoch);  // the stage expected, -1 for none
  } cases[] = {
      {"sound timed lines", TimedLines(40), timed, 40, 0, [](int32_t e) { return LineStage(e); }},
      {"a time that cannot be read", TimedLines(40, 0, 30, 7, "2x:03:30,R\n"), timed, 40, 1,
       [](int32_t e) { return LineStage(e == 7 ? -1 : e); }},
      {"a line without its time column", TimedLines(40, 0, 30, 7, "\n"), timed, 40, 1,
       [](int32_t e) { return LineStage(e == 7 ? -1 : e); }},
      {"a time that goes back", TimedLines(40, 0, 30, 20, "23:01:00,R\n"), timed, 40, 1,
       [](int32_t e) { return LineStage(e == 20 ? -1 : e); }},
      {"a time off the epoch grid, inside the next epoch", TimedLines(40, 0, 30, 7, "23:04:10,R\n"), timed, 40, 1,
       [](int32_t e) { return LineStage(e == 7 ? -1 : e); }},
      {"a time off the epoch grid, inside its own epoch", TimedLines(40, 0, 30, 7, "23:03:31,R\n"), timed, 40, 1,
       [](int32_t e) { return LineStage(e == 7 ? -1 : e); }},
      {"a time that jumps ahead", TimedLines(40, 0, 30, 5, "23:17:30,R\n"), timed, 40, 1,
       [](int32_t e) { return LineStage(e == 5 ? -1 : e); }},
      {"the last time jumps ahead", TimedLines(40, 0, 30, 39, "23:59:30,R\n"), timed, 39, 1,
       [](int32_t e) { return LineStage(e); }},
      {"lines lost from the file", TimedLines(10) + TimedLines(30, 12 * 30), timed, 42, 0,
       [](int32_t e) { return e < 10 ? LineStage(e) : LineStage(e < 12 ? -1 : e - 12); }},
      {"a file that starts later", TimedLines(20, 15 * 30), timed, 35, 0,
       [](int32_t e) { return LineStage(e < 15 ? -1 : e - 15); }},
      {"ten-second lines take the first of each epoch", TimedLines(60, 0, 10), timed, 20, 40,
       [](int32_t e) { return LineStage(3 * e); }},
      {"an epoch number that goes back", "1,W\n2,1\n3,2\n4,3\n2,R\n5,4\n6,R\n", numbered, 6, 0,
       [](int32_t e) { return e == 1 ? 2 : LineStage(e); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreImport im;
    im.format = c.format;
    ASSERT_TRUE(OpenImportFile(im, Write("damaged.txt", c.bytes).c_str()));
    Imported got;
    EXPECT_EQ(RunImport(im, target, StageSink{&got, Put}), c.count);
    EXPECT_EQ(im.skipped, c.skipped);
    CloseImportFile(im);
    for (int32_t e = 0; e < c.count; ++e) {
      const int32_t stage = c.stageAt(e);
      if (stage < 0) {
        // An epoch whose line was skipped must have no put at all; a put of stage 0 would also be
        // wrong.
        EXPECT_FALSE(got.stages.count(e)) << "epoch " << e;
      } else {
        ASSERT_TRUE(got.stages.count(e)) << "epoch " << e;
        EXPECT_EQ(got.stages[e].first, stage) << "epoch " << e;
      }
    }
  }
}

TEST_F(ScoreLoadFiles, TopicsLongLinesAndTheLimit) {
  const ImportTarget target{600 * 100, 100, 30, {0, 0, 0}};  // 10 minutes: limit 20 + 200
  ScoreImport im;
  DefaultFormat(im.format);
  // Column 1 marks topic 1 with the default "1", column 2 marks topic 2 with "A". So "W,1,A" sets
  // bits 1 and 2, a mask of 3, while "1,0,A" sets only bit 2.
  im.format.topocLineBias[0] = 1, im.format.topocLineBias[1] = 2;
  std::strcpy(im.format.topic[1], "A");
  std::string bytes = "W,1,A\n1,0,A\n" + std::string(4500, 'z') + "\n2,1,\n";
  // More lines than the 216 epochs that are left, so the import has to stop at the limit and not
  // at the end of the file.
  bytes += Lines(400, "R\n");
  ASSERT_TRUE(OpenImportFile(im, Write("t.txt", bytes).c_str()));
  Imported got;
  EXPECT_EQ(RunImport(im, target, StageSink{&got, Put}), 220);
  EXPECT_EQ(got.stages[0], std::make_pair(1, 3));
  EXPECT_EQ(got.stages[1], std::make_pair(3, 2));
  // The 4500 bytes without a line feed: two dropped runs of 2000, then a line of 500 unknown.
  EXPECT_EQ(got.stages[3], std::make_pair(4, 1));
  EXPECT_EQ(got.stages[219].first, 2);
  // Asks with count, because the index operator would add the epoch to the map.
  EXPECT_FALSE(got.stages.count(220));
}

// A slice ends after 1200 / 30 = 40 lines, and nextOffset must then stand right behind the last
// one. The stages repeat every six lines, so a line lost or read twice shifts all later stages; a
// whole slice read twice shows too, as 40 is not a multiple of 6.
TEST_F(ScoreLoadFiles, FilesAcrossBlocksAndSlices) {
  // 5,000 lines: many slices of 40 epochs and several 32 KB blocks, lines split across them.
  const ImportTarget target{8 * 3600 * 10, 10, 30, {0, 0, 0}};
  std::string bytes;
  const char* texts[] = {"W", "1", "2", "3", "4", "R"};
  // The blanks before the comma and the growing number vary the line length; they fall outside
  // column 1, which holds the stage.
  for (int i = 0; i < 5000; ++i) bytes += std::string(i % 7, ' ') + "," + texts[i % 6] + ",pad-" + std::string(40, 'p') + std::to_string(i) + "\r\n";
  ScoreImport im;
  DefaultFormat(im.format);
  im.format.dataLineBias = 1;
  ASSERT_TRUE(OpenImportFile(im, Write("big.txt", bytes).c_str()));
  Imported got;
  EXPECT_EQ(RunImport(im, target, StageSink{&got, Put}), 960 + 200);  // stops at the limit
  const int32_t expected[] = {1, 3, 4, 5, 6, 2};
  // A missing epoch reads as stage 0 through the index operator, which is not among the expected
  // values, so it fails as well.
  for (int e = 0; e < 1160; ++e) ASSERT_EQ(got.stages[e].first, expected[e % 6]) << e;
}

// With no file open ParseLines answers 0 at once, which ends the slices after the fill; the limit
// of 3000 / 100 / 30 + 200 = 201 leaves room for the three epochs.
TEST(ScoreLoadRun, WithoutAFileOnlyTheStartFill) {
  ScoreImport im;
  DefaultFormat(im.format);
  im.startEpoch = 3;
  EXPECT_FALSE(OpenImportFile(im, "/nonexistent/dir/none.txt"));
  Imported got;
  EXPECT_EQ(RunImport(im, ImportTarget{3000, 100, 30, {}}, StageSink{&got, Put}), 3);
  EXPECT_EQ(got.puts, 3);
  // A rate of 0 leaves no limit to compute: nothing is placed.
  Imported none;
  // Reuses the same import, which works because RunImport resets the count, the skipped lines and
  // the limit. A limit of 0 stops the fill as well.
  EXPECT_EQ(RunImport(im, ImportTarget{3000, 0, 30, {}}, StageSink{&none, Put}), 0);
  EXPECT_EQ(none.puts, 0);
}

}  // namespace
