// The demo night's native recording opened through the real SIGSTORE: every channel record
// holds what the file holds for its source channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hub.h"
#include "recordhub.h"
#include "sigstore.h"
#ifdef RECORDHUB_DEMO_TOOL
#include "markledger.h"
#endif

#ifndef RECORDHUB_DEMO_NIGHT
#error "RECORDHUB_DEMO_NIGHT names the demo night's recording"
#endif

using namespace recordhub;

namespace {

// Reads every value twice, once through the hub and once straight from the file handle the hub
// holds, so no expected numbers of the demo night are written here.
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
  // The length is the product of two values from the file, compared with the hub's single figure
  // in seconds.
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
    // A record's place k and its source channel in the file can differ, so the file is asked with
    // the source index; a negative one has no file channel to compare with.
    if (ch.source < 0) continue;
    ++used;
    int i = ch.source;
    EXPECT_EQ(ch.signalType, PSGFILEGetFrameChInfo(file, s, 3, i)) << k;
    EXPECT_EQ(ch.rate, PSGFILEGetFrameChInfo(file, s, 4, i)) << k;
    EXPECT_EQ(ch.calEU, PSGFILEGetFrameChInfo(file, s, 6, i)) << k;
    EXPECT_EQ(ch.calVU, PSGFILEGetFrameChInfo(file, s, 7, i)) << k;
    // With the event flag set, record 0 has a fixed type and label, so the offsets, filters,
    // sensitivity and texts below are not compared for it.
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
    // The record keeps at most 31 characters of a label and 15 of a unit, so the file's text is
    // cut to the same length; a 40-character label is compared by its first 31.
    EXPECT_EQ(std::string(ch.label), std::string(text).substr(0, 31)) << k;
    PSGFILEGetFrameChText(file, s, 2, i, text);
    EXPECT_EQ(std::string(ch.unit), std::string(text).substr(0, 15)) << k;
  }
  // Without this the loop could pass having compared nothing, or only the event channel.
  EXPECT_GT(used, 1);
  EXPECT_EQ(RECORDHUBClosePSGFile(h), 1);
  RECORDHUBDeleteInfo(h);
}

#ifdef RECORDHUB_DEMO_TOOL
// A short night from the generator, an empty event file beside it, and a manual event added
// through the real libraries: its code lands in the event channel and in the event file.
TEST(DemoNight, ManualEventLandsInTheFileAndTheEventFile) {
  const std::string dat = "rh_short.DAT", ref = "rh_short.REF";
  // A failed assertion leaves the test before the removal at its end, so an event file from an
  // earlier run may still be here.
  std::remove(ref.c_str());
  ASSERT_EQ(std::system((std::string(RECORDHUB_DEMO_TOOL) + " --seconds 60 --out " + dat).c_str()), 0);
  HMARKLEDGER empty = MARKLEDGERCreateInfo(16);
  // Saving reports success as 0, unlike the open and load calls, which are expected to give 1.
  ASSERT_EQ(MARKLEDGERSaveEventFile(empty, ref.c_str()), 0);
  MARKLEDGERDeleteInfo(empty);

  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(h, RHINFO_CHANNEL_SLOTS, 0, 128);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, dat.c_str()), 1);
  // Only the recording's name was passed to the open, so this shows that the hub found the event
  // file with the same stem and can write to it.
  ASSERT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), MLFILE_READWRITE);
  // The positions below rest on these two values: at 200 samples a second, sample 2000 is second
  // 10, and with one-second frames it is the first sample of frame 10.
  ASSERT_EQ(RECORDHUBGetInfo(h, RHINFO_SAMPLE_RATE, 0), 200);
  ASSERT_EQ(RECORDHUBGetInfo(h, RHINFO_FRAME_SECONDS, 0), 1);
  const int32_t section = RECORDHUBGetInfo(h, RHINFO_SECTION, 0);
  // Taken while the recording is open, because the check of the file after the close needs the
  // channel's index and no longer has the hub's record.
  const int32_t eventSource = Lookup(h)->eventChannelIndex;
  ASSERT_GE(eventSource, 0);
  RECORDHUBAddManualEvent(h, 0x1088, 2000);
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 2000, 0), 0);
  // The page at 10 s shows the code at its first event-channel sample.
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 10), 1);
  EXPECT_EQ(static_cast<const uint16_t*>(RECORDHUBGetWaveBufHandle(h, 0, RHWAVE_PAGE))[0], 0x1088);
  // The hub lets go of the recording before it is opened again, so the checks below see what
  // reached the disk and not the hub's own buffers.
  RECORDHUBClosePSGFile(h);
  RECORDHUBDeleteInfo(h);

  HBIOFILE f = SIGSTOREOpenBioFile(dat.c_str(), 1, 2);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(PSGFILEReadRecordInfo(f, section), 1);
  ASSERT_EQ(PSGFILEReadChannelInfo(f, section), 1);
  ASSERT_EQ(PSGFILEReadFrameInfo(f, section), 1);
  PSGFILECreateReadFrameBuf(f, section, 1);
  // Frame 10 is 2000 / 200 with one-second frames, so the code is expected at index 0 of what is
  // read.
  ASSERT_GT(PSGFILEReadFrameWaveEx(f, section, 10, 1), 0);
  // Item 4 is the channel's rate, which for a one-second frame is also its number of samples; the
  // 16 more are spare room.
  std::vector<int16_t> frame(PSGFILEGetFrameChInfo(f, section, 4, eventSource) + 16);
  ASSERT_GT(PSGFILEGetFrameWaveEx(f, section, eventSource, frame.data(), 0, 1), 0);
  EXPECT_EQ(static_cast<uint16_t>(frame[0]), 0x1088);
  SIGSTORECloseBioFile(f);

  HMARKLEDGER list = MARKLEDGERCreateInfo(16);
  ASSERT_EQ(MARKLEDGERLoadEventFile(list, ref.c_str()), 1);
  // The event file started empty, so the added event is item 0, and its time is kept as the sample
  // number 2000, not as 10 seconds.
  EXPECT_EQ(MARKLEDGERGetEventItem(list, 0, MLITEM_CODE), 0x1088);
  EXPECT_EQ(MARKLEDGERGetEventItem(list, 0, MLITEM_TIME), 2000);
  EXPECT_EQ(MARKLEDGERGetEventItem(list, 0, MLITEM_TYPE), MLTYPE_MANUAL);
  MARKLEDGERDeleteInfo(list);
  std::remove(dat.c_str());
  std::remove(ref.c_str());
}
#endif

}  // namespace
