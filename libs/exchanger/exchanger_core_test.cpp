// What only the portable core shows: the trace lines handed to the debug output while a
// header is parsed, and the error ring's pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exchanger.h"
#include "libs/exchanger/edf_fixture.h"
#include "libs/exchanger/recordfile.h"
#include "platform/debugsink.h"

namespace {

// The context must be the vector registered with the sink; push_back copies the text, so a line
// outlives the call that traced it.
void Collect(const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); }

TEST(ExchangerCore, TraceLinesOfAHeader) {
  exchanger_test::EdfLayout layout;
  layout.signals = {exchanger_test::EdfSignalLayout{}, exchanger_test::EdfSignalLayout{}};
  layout.signals[1].label = "EDF Annotations";
  layout.signals[1].samples = "30";
  std::string path = (std::filesystem::temp_directory_path() / "exchanger-core-trace.edf").string();
  ASSERT_TRUE(exchanger_test::SaveFile(path, exchanger_test::BuildEdf(layout)));
  std::vector<std::string> lines;
  plat::SetDebugSink(Collect, &lines);
  HRECORDFILE h = EXCHANGEROpenFile(path.c_str(), RECFILE_READ, 1);
  // The sink is removed before the first assertion that can leave the test, because it points at
  // the local vector.
  plat::SetDebugSink(nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXCHANGERCloseFile(h);
  std::remove(path.c_str());
  // Header fields are traced at their full width, blanks included: 8 characters for the version, 7
  // + 73 = 80 for the patient.
  const std::vector<std::string> head = {"0       ", std::string("X X X X") + std::string(73, ' ')};
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0], head[0]);
  EXPECT_EQ(lines[1], head[1]);
  EXPECT_EQ(lines[3], "05.07.19");
  EXPECT_EQ(lines[4], "09.08.07");
  EXPECT_EQ(lines[5], "05.07.19 09.08.07");
  // The header size is 256 bytes for the file plus 256 for each of the two signals.
  EXPECT_EQ(lines[6], "768     ");
  EXPECT_EQ(lines[9], "2   ");
  EXPECT_EQ(lines[10], "EEG Fpz-Cz");
  EXPECT_EQ(lines[11], "EDF Annotations");
  EXPECT_EQ(lines[12], "Annotation EDF+ Detect!!");
  const std::vector<std::string> tail = {"EEG@", "ChInfo0=1000 65535 0 100 100", "EDF@", "ChInfo1=1000 65535 -500 30 30"};
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), tail);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "EUMin1=-500    "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VUMax0=32767   "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Rate1=30      "), lines.end());
}

TEST(ExchangerCore, ErrorRingKeepsTheEightNewest) {
  // Mode 2 empties the ring, so errors left by earlier tests cannot appear in the reads below.
  EXCHANGERGetErrorInfo(2, nullptr);
  // Nine pushes into eight places drop id 1. Mode 1 takes the newest entry out, giving 9 down to 2
  // and then 0 for an empty ring. Had the push of 0 been stored, the first read would return 0
  // instead of 9.
  for (uint16_t id = 1; id <= 9; ++id) exchanger::PushFileError(id);
  exchanger::PushFileError(0);  // ignored
  for (int id = 9; id >= 2; --id) EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), id);
  EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
  exchanger::PushFileError(FILEERR_NOBUFFER);
  EXPECT_EQ(EXCHANGERGetErrorInfo(2, nullptr), 0);
  EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
}

}  // namespace
