// The demo night's native recording opened through the real SIGSTORE: every channel record
// holds what the file holds for its source channel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hub.h"
#include "recordhub.h"
#include "sigstore.h"

#ifndef RECORDHUB_DEMO_NIGHT
#error "RECORDHUB_DEMO_NIGHT names the demo night's recording"
#endif

using namespace recordhub;

namespace {

TEST(DemoNight, NativeRecordingOpensWithTheFilesChannels) {
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  ASSERT_NE(h, nullptr);
  RECORDHUBSetInfo(h, RHINFO_CHANNEL_SLOTS, 0, 128);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, RECORDHUB_DEMO_NIGHT), 1);
  auto file = static_cast<HBIOFILE>(RECORDHUBGetFileHandle(h));
  ASSERT_NE(file, nullptr);
  int32_t s = RECORDHUBGetInfo(h, RHINFO_SECTION, 0);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READER_KIND, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_SAMPLE_RATE, 0), PSGFILEGetWaveInfo(file, s, 21));
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0),
            PSGFILEGetWaveInfo(file, s, 3) * PSGFILEGetWaveInfo(file, s, 4));
  EXPECT_GT(RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0), 0);
  for (int w = 0; w < 6; ++w) EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_START_TIME, w), PSGFILEGetWaveInfo(file, s, 10 + w));

  Info* info = Lookup(h);
  int count = RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0);
  ASSERT_EQ(count, PSGFILEGetWaveInfo(file, s, 2));
  int used = 0;
  for (int k = 0; k < count; ++k) {
    const Channel& ch = info->channels[k];
    if (ch.source < 0) continue;
    ++used;
    int i = ch.source;
    EXPECT_EQ(ch.signalType, PSGFILEGetFrameChInfo(file, s, 3, i)) << k;
    EXPECT_EQ(ch.rate, PSGFILEGetFrameChInfo(file, s, 4, i)) << k;
    EXPECT_EQ(ch.calEU, PSGFILEGetFrameChInfo(file, s, 6, i)) << k;
    EXPECT_EQ(ch.calVU, PSGFILEGetFrameChInfo(file, s, 7, i)) << k;
    if (k == 0 && info->eventChannelFlag) {
      EXPECT_EQ(ch.signalType, 1);
      EXPECT_STREQ(ch.label, "EVENT");
      continue;
    }
    EXPECT_EQ(ch.euOffset, PSGFILEGetFrameChInfo(file, s, 8, i)) << k;
    EXPECT_EQ(ch.vuOffset, PSGFILEGetFrameChInfo(file, s, 9, i)) << k;
    EXPECT_EQ(ch.recLFF, PSGFILEGetFrameChInfo(file, s, 11, i)) << k;
    EXPECT_EQ(ch.recTC, PSGFILEGetFrameChInfo(file, s, 12, i)) << k;
    EXPECT_EQ(ch.recHFF, PSGFILEGetFrameChInfo(file, s, 13, i)) << k;
    EXPECT_EQ(ch.sensitivity, PSGFILEGetFrameChInfo(file, s, 14, i)) << k;
    char text[260] = {};
    PSGFILEGetFrameChText(file, s, 1, i, text);
    EXPECT_EQ(std::string(ch.label), std::string(text).substr(0, 31)) << k;
    PSGFILEGetFrameChText(file, s, 2, i, text);
    EXPECT_EQ(std::string(ch.unit), std::string(text).substr(0, 15)) << k;
  }
  EXPECT_GT(used, 1);
  EXPECT_EQ(RECORDHUBClosePSGFile(h), 1);
  RECORDHUBDeleteInfo(h);
}

}  // namespace
