// Instances deleted without a close, over the real SIGSTORE, in a program of its own that runs
// with leak detection: nothing a recording held (its file handle, section records and read
// buffer) may outlive the instance, whether the open failed or succeeded.
#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "recordhub.h"
#include "testpath.h"

namespace {

// A file header the file library accepts (version 110, one section) and a section without any
// record block: the open fails at the section scan, after the file library has opened it.
void WriteSectionWithoutRecords(const char* path) {
  std::string header = "JSSR-SPG   11000LE   1";
  header.resize(32, ' ');
  std::string section(16, '\0');
  section[0] = 16;  // a section head that was never ended: the section runs to the end of the file
  plat::File f;
  ASSERT_TRUE(f.Open(path, plat::OpenMode::Create));
  ASSERT_TRUE(f.Write(header.data(), header.size()));
  ASSERT_TRUE(f.Write(section.data(), section.size()));
}

TEST(DeleteWithoutClose, FailedOpenHoldsNothing) {
  const std::string path = Here("rh_leak_norecords.dat");
  WriteSectionWithoutRecords(path.c_str());
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, path.c_str()), 0);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_FILE_VERSION, 0), 110) << "the file library did open it";
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SECTION_COUNT, 0), 1);
  EXPECT_EQ(RECORDHUBGetFileHandle(h), nullptr);
  EXPECT_EQ(RECORDHUBDeleteInfo(h), nullptr);
  plat::RemoveFile(path.c_str());
}

#ifdef RECORDHUB_DEMO_NIGHT
TEST(DeleteWithoutClose, OpenRecordingIsClosed) {
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, RECORDHUB_DEMO_NIGHT), 1);
  ASSERT_NE(RECORDHUBGetFileHandle(h), nullptr);
  EXPECT_EQ(RECORDHUBDeleteInfo(h), nullptr);
}
#endif

}  // namespace
