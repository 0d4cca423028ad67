// The report layout file's place and switches, the form choice and section names, and the
// number formatter that every report cell goes through.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "plugins/stagewise/engine/settings.h"
#include "plugins/stagewise/engine/testfolder.h"
#include "plugins/stagewise/views/reportformat.h"
#include "plugins/stagewise/views/reportlayout.h"

namespace stagewise {
namespace {

using stagewise_test::ReadFile;
using stagewise_test::TestFolder;
using stagewise_test::WriteFile;

// A program and a settings folder of their own for each test, entered in a fresh record. COND is
// created but left empty, so a test decides by writing layout() or HYPNOLOG.INI which file
// SetReportLayoutFile finds.
struct Folders {
  TestFolder program, settings;
  std::unique_ptr<AUTOSTAGEINFO> info = AllocAutoStageInfo(nullptr);
  Folders() {
    std::filesystem::create_directory(std::filesystem::path(program.folder()) / "COND");
    // Joining an empty path leaves a separator at the end of the folder name.
    std::snprintf(info->programFolder, kPathSize, "%s", (std::filesystem::path(program.folder()) / "").string().c_str());
    SetSettingsFolder(*info, settings.folder().c_str());
  }
  std::string layout() const { return (std::filesystem::path(program.folder()) / "COND" / "ASTAGERPTX.INF").string(); }
};

// layout() is not written here, so the search falls through to the settings folder. The form stays
// 0 because kind 0 skips FindReportForm.
TEST(ReportLayoutFile, WithoutItTheManualPluginsFileServesAsKindZero) {
  Folders f;
  WriteFile(f.settings.file("HYPNOLOG.INI"), "[INITIAL]\r\nReportLanguage=1\r\nReportErrorColor=1\r\n");
  ASSERT_TRUE(SetReportLayoutFile(*f.info));
  EXPECT_EQ(std::string(f.info->reportLayoutFile), f.settings.file("HYPNOLOG.INI"));
  EXPECT_EQ(f.info->reportKind, 0);
  EXPECT_EQ(f.info->reportLanguage, 1);
  EXPECT_EQ(f.info->reportErrorColor, 1);
  EXPECT_EQ(f.info->reportForm, 0);
}

TEST(ReportLayoutFile, PresentGivesKindOneOrItsOrgReport) {
  // Only a value above 0 replaces the kind, so 0 and -1 both leave the 1 that the file's presence
  // gave.
  const struct {
    const char* initial;
    int kind;
  } cases[] = {{"", 1}, {"OrgReport=2\r\n", 2}, {"OrgReport=0\r\n", 1}, {"OrgReport=-1\r\n", 1}};
  for (const auto& c : cases) {
    // Made anew for each case, so no file or record field carries over from the case before.
    Folders f;
    WriteFile(f.layout(), std::string("[INITIAL]\r\n") + c.initial);
    ASSERT_TRUE(SetReportLayoutFile(*f.info));
    EXPECT_EQ(std::string(f.info->reportLayoutFile), f.layout());
    EXPECT_EQ(f.info->reportKind, c.kind) << c.initial;
  }
}

TEST(ReportLayoutFile, OrgReportAlsoRaisesTheManualPluginsFile) {
  Folders f;
  // The title sits in the portrait section of special form 3, whose number is 14 + 2 = 16.
  WriteFile(f.settings.file("HYPNOLOG.INI"), "[INITIAL]\r\nOrgReport=2\r\n[SPECIALFORM3-0]\r\nSleepReportTitle=Grid\r\n");
  ASSERT_TRUE(SetReportLayoutFile(*f.info));
  EXPECT_EQ(f.info->reportKind, 2);
  EXPECT_EQ(f.info->reportForm, 16);  // FindReportForm runs for any kind but 0
}

TEST(ReportLayoutFile, FindReportFormTakesTheFirstTitledForm) {
  // A result of 7 means that nothing was found and the form was left alone. The fifth case has a
  // one-character title in special form 1, which is passed over for form 2, number 15.
  const struct {
    const char* text;
    int form;
  } cases[] = {
      {"[SPECIALFORM3-0]\r\nSleepReportTitle=Special 3\r\n", 16},  // also when printing landscape
      {"[SPECIALFORM3-1]\r\nSleepReportTitle=Special 3\r\n", 7},   // only portrait sections count
      {"[FREEFORM1-1]\r\nSleepReportTitle=Free\r\n[SPECIALFORM1-0]\r\nSleepReportTitle=S1\r\n", 10},
      {"[FREEFORM1-0]\r\nSleepReportTitle=Free\r\n", 7},  // form 10 only by its landscape section
      {"[SPECIALFORM1-0]\r\nSleepReportTitle=X\r\n[SPECIALFORM2-0]\r\nSleepReportTitle=S2\r\n", 15},
      {"[SPECIALFORM6-0]\r\nSleepReportTitle=S6\r\n", 19},
  };
  for (const auto& c : cases) {
    Folders f;
    WriteFile(f.layout(), c.text);
    // A number that the search itself cannot set, so an untouched form is told apart from a found
    // one.
    f.info->reportForm = 7;
    // The path is entered directly, so that FindReportForm runs alone, without SetReportLayoutFile
    // calling it first.
    std::snprintf(f.info->reportLayoutFile, kPathSize, "%s", f.layout().c_str());
    FindReportForm(*f.info);
    EXPECT_EQ(f.info->reportForm, c.form) << c.text;
  }
}

TEST(ReportLayoutFile, SectionNames) {
  // The number in the name is form - 9 or form - 13: 13 gives FREEFORM4 and 19 gives SPECIALFORM6.
  // Orientation 2 shows that anything but 1 means landscape, and 2, 9, 20 and -1 lie just outside
  // the known forms.
  const struct {
    int form, orientation;
    const char* name;
  } cases[] = {{0, 1, "PRINTCOND0"},      {0, 0, "PRINTCOND1"},       {0, 2, "PRINTCOND1"},
               {1, 1, "PRINTTRENDCOND0"}, {1, 0, "PRINTTRENDCOND1"},  {10, 1, "FREEFORM1-0"},
               {13, 0, "FREEFORM4-1"},    {14, 1, "SPECIALFORM1-0"},  {19, 0, "SPECIALFORM6-1"},
               {2, 1, ""},                {9, 1, ""},                 {20, 1, ""},
               {-1, 1, ""}};
  for (const auto& c : cases) {
    char out[kSectionNameSize];
    // Filled with a non-zero byte, so an unknown form passes only if the function itself writes
    // the NUL.
    std::memset(out, 'x', sizeof out);
    ReportSectionName(c.form, c.orientation, out);
    EXPECT_STREQ(out, c.name) << c.form;
  }
}

// One and two characters stand on either side of the limit in ReadReportTitle.
TEST(ReportLayoutFile, AOneCharacterTitleIsNoTitle) {
  TestFolder d;
  WriteFile(d.file("L.INF"), "[A]\r\nSleepReportTitle=X\r\n[B]\r\nSleepReportTitle=XY\r\n");
  char title[kReportTitleSize];
  EXPECT_FALSE(ReadReportTitle("A", d.file("L.INF").c_str(), title));
  EXPECT_TRUE(ReadReportTitle("B", d.file("L.INF").c_str(), title));
  EXPECT_STREQ(title, "XY");
}

TEST(ReportLayoutFile, ReportLanguageIsSavedWhole) {
  Folders f;
  // The second section is there to show that saving one key keeps the rest of the file.
  WriteFile(f.layout(), "[INITIAL]\r\nReportLanguage=0\r\n[PRINTCOND0]\r\nHypnoPos=1,2,3,4\r\n");
  ASSERT_TRUE(SetReportLayoutFile(*f.info));
  ASSERT_TRUE(WriteReportLanguage(*f.info, 1));
  EXPECT_EQ(f.info->reportLanguage, 1);
  // Read back from disk, since the record would hold the new language even if nothing had been
  // saved.
  const std::string text = ReadFile(f.layout());
  EXPECT_NE(text.find("ReportLanguage=1"), std::string::npos);
  EXPECT_NE(text.find("HypnoPos=1,2,3,4"), std::string::npos);
  // A folder that is gone: the save fails and says so.
  std::snprintf(f.info->reportLayoutFile, kPathSize, "%s", (f.program.folder() + "/gone/L.INF").c_str());
  EXPECT_FALSE(WriteReportLanguage(*f.info, 0));
}

// The refused formats each break one rule: "%100f" is wider than 64, "%.20f" more precise than 9,
// "%lf" has a length modifier, "%*f" takes its width from an argument and "%" ends before its
// conversion. "100%% %3.1f" fits because "%%" is text and does not count. For a triple, two or
// four integers are as wrong as a real among them.
TEST(ReportFormat, OneConversionOfTheItemsKindOrTheDefault) {
  const struct {
    CellKind kind;
    const char* format;
    bool fits;
  } cases[] = {
      {CellKind::Real, "%4.1f", true},      {CellKind::Real, "%3.1f min", true}, {CellKind::Real, "%-8.2f|", true},
      {CellKind::Real, "%i", false},        {CellKind::Real, "%s", false},       {CellKind::Real, "%n", false},
      {CellKind::Real, "%4.1f %4.1f", false}, {CellKind::Real, "abc", false},   {CellKind::Real, "%*f", false},
      {CellKind::Real, "%lf", false},       {CellKind::Real, "%e", false},       {CellKind::Real, "%100f", false},
      {CellKind::Real, "%.20f", false},     {CellKind::Real, "100%% %3.1f", true}, {CellKind::Real, "%", false},
      {CellKind::Integer, "%i", true},      {CellKind::Integer, "%04d", true},   {CellKind::Integer, "%f", false},
      {CellKind::Integer, "%x", true},      {CellKind::Integer, "%p", false},    {CellKind::Integer, "%c", false},
      {CellKind::Triple, "%2i:%02i:%02i", true}, {CellKind::Triple, "%04i/%02i/%02i", true},
      {CellKind::Triple, "%i:%i", false},   {CellKind::Triple, "%i:%i:%i:%i", false}, {CellKind::Triple, "%i:%f:%i", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CellFormatFits(c.format, c.kind), c.fits) << c.format;
  char out[kCellTextSize];
  // "%s%s%s" is refused, so the fallback prints. 12.25 is exact in binary and thus a true tie,
  // which goes up to 12.3; rounding ties to even would give 12.2.
  EXPECT_EQ(FormatReal(out, sizeof out, "%s%s%s", 12.25, "%4.1f"), 4u);
  EXPECT_STREQ(out, "12.3");
  EXPECT_EQ(FormatInteger(out, sizeof out, "%n", 7, "%i"), 1u);
  EXPECT_STREQ(out, "7");
}

TEST(ReportFormat, DigitsAsPrintfButTiesAwayFromZero) {
  // Ties are judged on the binary value: 0.25 is exact and becomes 0.3, while 0.35 lies just below
  // the tie and stays 0.3. Negative ties move away from zero as well, so -1.25 gives -1.3. The
  // last row takes 28799 s through the single-precision sixtieth, about 479.98 minutes, which
  // prints as a full 480.0.
  const struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"%4.1f", 0.0, " 0.0"},       {"%4.1f", 480.0, "480.0"},   {"%4.1f", 0.25, " 0.3"},
      {"%4.1f", 0.35, " 0.3"},      // 0.35 is 0.34999... in binary
      {"%3.1f", 100.0, "100.0"},    {"%3.1f", 2.0 / 3.0 * 100.0, "66.7"}, {"%4.1f", -1.25, "-1.3"},
      {"%.0f", 2.5, "3"},           {"%.0f", 0.4, "0"},          {"%6.2f", 3.14159, "  3.14"},
      {"%-6.1f|", 1.0, "1.0   |"},  {"%06.1f", -2.5, "-002.5"},  {"%+.1f", 2.0, "+2.0"},
      {"%f", 1.5, "1.500000"},      {"%.1f", 7.9999999, "8.0"},  {"%.3f", 1e-300, "0.000"},
      {"%.1f", 28799.0 * double(1.0f / 60.0f), "480.0"},
  };
  for (const auto& c : cases) {
    char out[kCellTextSize];
    FormatReal(out, sizeof out, c.format, c.value, "%4.1f");
    EXPECT_STREQ(out, c.text) << c.format << " " << c.value;
  }
  // Unsigned conversions read the same 32 bits, so -1 under "%u" is 4294967295. A zero-padded
  // width counts the sign, giving "-007" for width 4, whereas a precision counts digits alone.
  const struct {
    const char* format;
    int32_t value;
    const char* text;
  } ints[] = {{"%i", 0, "0"},         {"%i", -12, "-12"},      {"%4i", 7, "   7"}, {"%-4i|", 7, "7   |"},
              {"%04i", -7, "-007"},   {"%.3i", 5, "005"},      {"%x", 255, "ff"},   {"%#X", 255, "0XFF"},
              {"%u", -1, "4294967295"}, {"%i", INT32_MIN, "-2147483648"}, {"%+i", 3, "+3"}, {"% i", 3, " 3"}};
  for (const auto& c : ints) {
    char out[kCellTextSize];
    FormatInteger(out, sizeof out, c.format, c.value, "%i");
    EXPECT_STREQ(out, c.text) << c.format;
  }
  char out[kCellTextSize];
  // The formatter prints 26 hours as they are; wrapping at 24 is done by the caller that wants a
  // clock time.
  const int32_t clock[3] = {26, 5, 9};
  FormatTriple(out, sizeof out, "%2i:%02i:%02i", clock, "%2i:%02i:%02i");
  EXPECT_STREQ(out, "26:05:09");
}

TEST(ReportFormat, TextIsBoundedToTheCell) {
  // 300 letters overrun the cell before the number is reached, so the text ends after 255
  // characters and the answer is the stored length, not the full one.
  std::string longFormat(300, 'a');
  longFormat += "%i";
  char out[kCellTextSize];
  EXPECT_EQ(FormatInteger(out, sizeof out, longFormat.c_str(), 1, "%i"), kCellTextSize - 1);
  EXPECT_EQ(std::strlen(out), kCellTextSize - 1);
  // Room for three characters and the NUL, so 123456 is cut to its first three digits.
  char small[4];
  EXPECT_EQ(FormatInteger(small, sizeof small, "%i", 123456, "%i"), 3u);
  EXPECT_STREQ(small, "123");
  // A double-byte character is never cut in two at the end.
  EXPECT_EQ(FormatInteger(small, sizeof small, "a\x88\x9f\x88\x9f%i", 1, "%i"), 3u);
  // The letter and one pair make 3 bytes; the next pair would need 5.
  EXPECT_STREQ(small, "a\x88\x9f");
  // After two letters a pair would need 4 bytes where 3 fit, so Emit stops at 2 and leaves a byte
  // unused.
  EXPECT_EQ(FormatInteger(small, sizeof small, "ab\x88\x9f%i", 1, "%i"), 2u);
}

}  // namespace
}  // namespace stagewise
