/*
 * Checks the start-up decisions with tables and with inputs at the exact buffer limits. The output
 * buffers are filled beforehand, by hand or by an earlier passing call, so an empty result shows
 * that the function cleared them.
 */
#include "app/somnara/startup.h"

#include <gtest/gtest.h>

#include <string>

namespace somnara {
namespace {

struct PathCase {
  const char* commandLine;
  const char* path;
};

TEST(StartupPath, CommandLineTable) {
  // In the last rows 0x81 leads a double-byte character whose second byte has the code of a blank
  // or a quote, and that byte must stay. In the final row the last two bytes are both 0x20: the
  // first is a trail byte and is skipped, the second is a real blank and ends the path.
  const PathCase cases[] = {
      {"", ""},
      {"x", "x"},
      {"\"", "\""},  // one character: used unchanged
      {"C:\\PSG\\night.DAT", "C:\\PSG\\night.DAT"},
      {"\"C:\\PSG\\night.DAT\"", "C:\\PSG\\night.DAT"},  // quoted gives the bare path
      {"\"C:\\My PSG\\night.DAT\"", "C:\\My PSG\\night.DAT"},  // inner blanks stay
      {"C:\\PSG\\night.DAT ", "C:\\PSG\\night.DAT"},      // trailing blank
      {"C:\\PSG\\night.DAT a", "C:\\PSG\\night.DAT"},     // a blank and one letter go together
      {"C:\\PSG\\a b.DAT", "C:\\PSG\\a b.DAT"},           // blanks earlier stay
      {"\"C:\\x.DAT", "C:\\x.DAT"},                       // only the leading quote
      // Double-byte characters: their trail bytes are never a quote or a blank.
      {"C:\\\x95\x5C.DAT", "C:\\\x95\x5C.DAT"},
      {"C:\\PSG\\\x81\x20", "C:\\PSG\\\x81\x20"},
      {"\"C:\\PSG\\\x81\x22", "C:\\PSG\\\x81\x22"},
      {"C:\\PSG\\\x81\x20 ", "C:\\PSG\\\x81\x20"},
  };
  for (const PathCase& c : cases) {
    char out[kStartupPathSize] = "junk";
    EXPECT_TRUE(StartupPathFromCommandLine(c.commandLine, out, sizeof out)) << c.commandLine;
    // The brackets make leading and trailing blanks visible in a failure message.
    EXPECT_STREQ(out, c.path) << "from [" << c.commandLine << "]";
  }
}

TEST(StartupPath, OverLongCommandLineIsRefusedNotCut) {
  // 575 characters and the terminator fill the 576 bytes exactly; one character more is refused.
  std::string fits(kStartupPathSize - 1, 'a');
  char out[kStartupPathSize];
  EXPECT_TRUE(StartupPathFromCommandLine(fits.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), fits);
  std::string tooLong(kStartupPathSize, 'a');
  EXPECT_FALSE(StartupPathFromCommandLine(tooLong.c_str(), out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST(FolderPaths, SuffixesAndRefusalOfLongFolders) {
  FolderPaths p;
  ASSERT_TRUE(BuildFolderPaths("C:\\Somnara", &p));
  EXPECT_STREQ(p.cond, "C:\\Somnara\\COND\\");
  EXPECT_STREQ(p.ini, "C:\\Somnara\\COND\\SOMNARA.INI");
  EXPECT_STREQ(p.hubBase, "C:\\Somnara\\COND\\SOMNARA.INF");
  EXPECT_STREQ(p.dbInfo, "C:\\Somnara\\COND\\DBINFO.INF");
  EXPECT_STREQ(p.fnKeys, "C:\\Somnara\\COND\\VIEWFKEY.INF");
  EXPECT_STREQ(p.title, "C:\\Somnara\\COND\\PRGTITLE.INF");
  EXPECT_STREQ(p.manual, "C:\\Somnara\\HELP\\SOMNARA.PDF");
  // The longest suffix is "\COND\VIEWFKEY.INF" (18): a folder of 270 characters still fits.
  std::string folder(kSettingsPathSize - 1 - 18, 'f');
  // 269 characters and a suffix of 18 make 287, which with the terminator fills the 288 bytes. The
  // letter added next makes it 288 characters, one too many.
  EXPECT_TRUE(BuildFolderPaths(folder.c_str(), &p));
  folder += "f";
  EXPECT_FALSE(BuildFolderPaths(folder.c_str(), &p));
  EXPECT_STREQ(p.ini, "");
  // The short "\COND\" path would have fitted by itself, but one path that does not fit empties
  // them all.
  EXPECT_STREQ(p.cond, "");
}

// Lengths 4 and 5 stand on either side of the limit for a path worth handing over. The -1 row
// shows that only a positive doubleExe brings the running viewer forward.
TEST(SecondStart, DecisionTable) {
  struct Case {
    bool running;
    size_t length;
    int32_t doubleExe;
    SecondStart expected;
  } const cases[] = {
      {false, 0, 0, SecondStart::Run},          {false, 20, 1, SecondStart::Run},
      {true, 5, 0, SecondStart::HandOverPath},  {true, 5, 1, SecondStart::HandOverPath},
      {true, 4, 0, SecondStart::Run},           {true, 4, 1, SecondStart::BringForward},
      {true, 0, 1, SecondStart::BringForward},  {true, 0, 0, SecondStart::Run},
      {true, 0, -1, SecondStart::Run},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideSecondStart(c.running, c.length, c.doubleExe), c.expected)
        << c.running << " " << c.length << " " << c.doubleExe;
}

}  // namespace
}  // namespace somnara
