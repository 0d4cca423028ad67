// The result files through the exports as the plug-in calls them (BREATHKIT.dll under Wine):
// a first save, an open by a second record, a rewrite and the close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "libs/breathkit/events/lists_fixture.h"

using namespace breathkit_test;

TEST(ResultFileExports, SaveOpenRewriteClose) {
  const std::string rsp = Scratch("exports.RSP"), rtd = Scratch("exports.RTD");
  {
    Night night;
    night.Paint(0, 100, 160, 0x0201);
    night.Paint(1, 300, 330, AROUSALCODE_AROUSAL);
    ASSERT_EQ(night.BuildResp(), 1);
    ASSERT_EQ(BRKITCalculateArousalIndex(night), 1);
    BRKITSetTextInfo(night, RESPTEXT_RSPPATH, 0, rsp.c_str());
    BRKITSetInfo(night, RESPINFO_FILESTATE, 0, 1);
    EXPECT_EQ(BRKITSaveRespData(night, rsp.c_str(), rtd.c_str()), 1);
    EXPECT_EQ(BRKITGetInfo(night, RESPINFO_FILESTATE, 0), 2);
    EXPECT_EQ(BRKITCloseRespData(night), 1);
    EXPECT_EQ(BRKITGetInfo(night, RESPINFO_FILESTATE, 0), 0);
  }
  Night other;
  ASSERT_EQ(BRKITOpenRespData(other, rsp.c_str(), rtd.c_str()), 1);
  EXPECT_EQ(BRKITGetInfo(other, RESPINFO_FILESTATE, 0), 2);
  int32_t start, duration, extra;
  EXPECT_EQ(BRKITGetRespIndexData(other, 0, &start, &duration, &extra), 0x0201);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(duration, 60);
  EXPECT_EQ(other.At(0, 159), 0x0201);
  EXPECT_EQ(BRKITGetArousalIndexCount(other), 1);
  // A rewrite to the kept path while the file is held.
  BRKITClearArousalIndexData(other, 0, 0);
  EXPECT_EQ(BRKITSaveRespData(other, nullptr, nullptr), 1);
  EXPECT_EQ(BRKITCloseRespData(other), 1);
  Night again;
  ASSERT_EQ(BRKITOpenRespData(again, rsp.c_str(), nullptr), 1);
  EXPECT_EQ(BRKITGetArousalIndexCount(again), 0);
  EXPECT_EQ(BRKITGetRespIndexCount(again), 1);
  BRKITCloseRespData(again);
  std::remove(rsp.c_str());
  std::remove(rtd.c_str());
}
