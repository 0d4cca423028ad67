// The apply of imported events into a BREATHKIT record: the list holds exactly the family's
// applied events, in points, and stops at its capacity.
#include "plugins/airscan/events/eventapply.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace airscan_plug;

namespace {

class Record {
 public:
  Record(int32_t epochs, int32_t divTime, int32_t capacity) {
    settings_ = (fs::temp_directory_path() / ("airscan-eventapply-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".ini")).string();
    std::FILE* f = std::fopen(settings_.c_str(), "wb");
    if (f) std::fclose(f);
    h_ = BRKITCreateInfo(nullptr, settings_.c_str());
    BRKITSetInfo(h_, RESPINFO_DIVTIME, 0, divTime);
    BRKITCreateRespBuffer(h_, epochs);
    BRKITCreateRespIndexData(h_, capacity);
    BRKITCreateArousalIndexData(h_, capacity);
    BRKITCreatePLMsIndexData(h_, capacity);
  }
  ~Record() {
    BRKITDeleteInfo(h_);
    fs::remove(settings_);
  }
  operator HRESPINFO() const { return h_; }

 private:
  std::string settings_;
  HRESPINFO h_;
};

EventImport Parse(const char* text) {
  RespEventImportFormat f;
  DefaultEventFormat(f);
  f.familySw[0] = f.familySw[1] = f.familySw[2] = 1;
  std::strcpy(f.id[1][0], "AR");
  std::strcpy(f.id[2][0], "PLMB");
  std::strcpy(f.id[2][6], "LM1");
  return ParseEvents(text, std::strlen(text), f, EventTarget{300, {22, 0, 0}});
}

}  // namespace

TEST(EventApply, FamilyListHoldsItsEventsInPoints) {
  Record r(10, 10, 50);  // 100 points a second
  const EventImport im = Parse("1,OA,10,5\n2,AR,12,3\n3,CA,22:01:00,10.5\n4,OH,40,0\n5,PLMB,50,1.5\n6,LM1,60,1\n");
  // An earlier list of the family is replaced.
  BRKITSetInfo(r, RESPINFO_INDEXCOUNT, 0, 5);
  EXPECT_EQ(ApplyEventFamily(r, im, 0, PlmGrouping{4, 5, 90}), 2);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, 0), 2);
  int32_t start = 0, duration = 0, extra = 0;
  EXPECT_EQ(BRKITGetRespIndexData(r, 0, &start, &duration, &extra) & 0xFFFF, 513);
  EXPECT_EQ(start, 1000);
  EXPECT_EQ(duration, 500);
  EXPECT_EQ(BRKITGetRespIndexData(r, 1, &start, &duration, &extra) & 0xFFFF, 514);
  EXPECT_EQ(start, 6000);
  EXPECT_EQ(duration, 1050);
  EXPECT_EQ(ApplyEventFamily(r, im, 1, PlmGrouping{4, 5, 90}), 1);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, 1), 1);
  EXPECT_EQ(ApplyEventFamily(r, im, 2, PlmGrouping{4, 5, 90}), 1);  // LM1 is not applied
  EXPECT_EQ(BRKITGetPLMsIndexData(r, 0, &start, &duration, &extra) & 0xFFFF, 768);
  EXPECT_EQ(duration, 150);
  // A family without events read is left without events.
  EXPECT_EQ(ApplyEventFamily(r, Parse(""), 0, PlmGrouping{4, 5, 90}), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, 0), 0);
}

TEST(EventApply, StopsAtTheListCapacity) {
  Record r(10, 10, 3);
  std::string text;
  for (int i = 0; i < 8; ++i) text += "1,OA," + std::to_string(10 + i * 10) + ",5\n";
  const EventImport im = Parse(text.c_str());
  ASSERT_EQ(im.count[0], 8);
  EXPECT_EQ(ApplyEventFamily(r, im, 0, PlmGrouping{4, 5, 90}), 3);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_INDEXCOUNT, 0), 3);
}

// Imported respiratory events take the saturation at each event as a run measures it (the
// baseline over the event, the nadir after it); an event the run's length rules would not list
// stays in the list, unmeasured.
TEST(EventApply, ImportedEventsTakeTheirSaturation) {
  Record r(10, 10, 50);
  BRKITSetInfo(r, RESPINFO_APNEATIME, 0, 10);
  BRKITSetInfo(r, RESPINFO_HYPOTIME, 0, 10);
  const EventImport im = Parse("1,OH,100,20\n2,OA,200,5\n3,CA,240,12\n");
  ASSERT_EQ(ApplyEventFamily(r, im, 0, PlmGrouping{4, 5, 90}), 3);
  // 96.0 % all night, 89.0 % from 125 s to 135 s and 93.5 % at 260 s (raw 1000 = 100 %).
  std::vector<RespSecondRecord> seconds(300);
  for (size_t s = 0; s < seconds.size(); ++s) seconds[s].sao2Low = seconds[s].sao2High = 960;
  for (size_t s = 125; s < 135; ++s) seconds[s].sao2Low = 890;
  seconds[260].sao2Low = 935;
  SaO2Source src;
  src.channel = 0, src.seconds = seconds.data(), src.records = int32_t(seconds.size());
  src.physSpan = 100, src.digSpan = 1000, src.nadirDelay = 30, src.hypoFall = 3;
  int32_t start = 0, duration = 0, extra = 0;
  BRKITGetRespIndexData(r, 0, &start, &duration, &extra);
  EXPECT_EQ(extra, 0) << "imported events come without their saturation";
  EXPECT_EQ(MeasureEventSaO2(r, src), 2);
  ASSERT_EQ(BRKITGetRespIndexCount(r), 3) << "every imported event is kept";
  struct Want {
    int32_t code, start, duration, low, high;
  };
  const Want want[] = {{257, 10000, 2000, 890, 960}, {513, 20000, 500, 0, 0}, {514, 24000, 1200, 935, 960}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(BRKITGetRespIndexData(r, i, &start, &duration, &extra) & 0xFFFF, want[i].code) << i;
    EXPECT_EQ(start, want[i].start) << i;
    EXPECT_EQ(duration, want[i].duration) << i;
    EXPECT_EQ(extra & 0xFFFF, want[i].low) << i;
    EXPECT_EQ((extra >> 16) & 0xFFFF, want[i].high) << i;
  }
  // Without the run's records the record's SaO2 trend is read; without one, nothing is measured
  // and nothing is lost.
  EXPECT_EQ(MeasureEventSaO2(r, SaO2Source{}), 0);
  EXPECT_EQ(BRKITGetRespIndexCount(r), 3);
  EXPECT_EQ(BRKITGetRespIndexData(r, 0, &start, &duration, &extra) & 0xFFFF, 257);
  EXPECT_EQ(extra & 0xFFFF, 890) << "a source that measures nothing leaves the measures";
}
