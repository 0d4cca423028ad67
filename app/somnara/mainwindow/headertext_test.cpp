/*
 * Compares the header and title texts with literal strings, mainly for short fields and
 * double-byte characters. The first test reuses one 32-byte buffer, so text left in it shows
 * whether a refused path touched the field.
 */
#include "app/somnara/mainwindow/headertext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace somnara {
namespace {

TEST(HeaderText, DateNameAndFileFields) {
  char out[32];
  HeaderDateText(2024, 3, 7, out, sizeof out);
  EXPECT_STREQ(out, "2024/03/07");
  // Five bytes hold four characters and the zero, so only the year is left.
  HeaderDateText(2024, 3, 7, out, 5);
  EXPECT_STREQ(out, "2024");
  struct Name {
    const char* first;
    bool mask;
    const char* shown;
  } const names[] = {
      {"Anna", false, "Anna"},
      {"Anna", true, "****"},
      {"\x91\xBE\x98\x59", true, "**"},  // two double-byte characters
      {"\x95\x5C", false, "\x95\x5C"},    // a trail byte of '\' stays in its character
      {"", true, ""},
  };
  for (const Name& n : names) {
    HeaderNameText(n.first, n.mask, out, sizeof out);
    EXPECT_STREQ(out, n.shown) << n.first;
  }
  const std::string longName(100, 'x');
  HeaderNameText(longName.c_str(), true, out, sizeof out);
  EXPECT_EQ(std::string(out), std::string(31, '*')) << "bounded by the field";
  HeaderNameText(longName.c_str(), false, out, sizeof out);
  EXPECT_EQ(std::string(out).size(), 31u);
  std::strcpy(out, "kept");
  // This path has just two characters and fails on its length, although it holds a backslash; the
  // next one is long enough but has none.
  EXPECT_FALSE(HeaderFileText("a\\", out, sizeof out));
  EXPECT_FALSE(HeaderFileText("night.DAT", out, sizeof out));
  EXPECT_STREQ(out, "kept");
  // The folder name's trail byte is 0x5C too, right before the real separator.
  EXPECT_TRUE(HeaderFileText("C:\\PSG\\\x95\x5C\\night.DAT", out, sizeof out));
  EXPECT_STREQ(out, "night.DAT");
  EXPECT_TRUE(HeaderFileText("C:\\\x95\x5C", out, sizeof out)) << "the 0x5C trail byte is no separator";
  EXPECT_STREQ(out, "\x95\x5C");
  const std::string longPath = "C:\\" + std::string(300, 'n');
  EXPECT_TRUE(HeaderFileText(longPath.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out).size(), 31u);
}

TEST(HeaderText, TitleByEditionAndOpenMode) {
  struct Case {
    int16_t type, reader;
    const char* title;
    const char* shown;
  } const cases[] = {
      {0, 0, "", "Marlix"},           {0, 1, "", "Tolvane"},      {1, 0, "", "Keldascope"},
      {2, 0, "Ward 4", "Drovalis-Ward 4"}, {0, 0, "Lab", "Marlix-Lab"}, {7, 0, "", ""},
  };
  char out[64];
  for (const Case& c : cases) {
    WindowTitleText(c.type, c.reader, c.title, out, sizeof out);
    EXPECT_STREQ(out, c.shown) << c.type;
  }
  // The text is cut twice, first by the function's 512-byte work buffer and then by this 64-byte
  // field, which leaves 63 characters.
  const std::string longTitle(600, 't');
  WindowTitleText(1, 0, longTitle.c_str(), out, sizeof out);
  EXPECT_EQ(std::string(out).size(), 63u);
  EXPECT_STREQ(OpenModeText(0), "No File");
  EXPECT_STREQ(OpenModeText(1), "READ/WRITE");
  EXPECT_STREQ(OpenModeText(2), "  READ  ");
  EXPECT_STREQ(OpenModeText(3), "--");
  EXPECT_STREQ(OpenModeText(-1), "--");
}

}  // namespace
}  // namespace somnara
