// The apply of imported events into a BREATHKIT record: the list holds exactly the family's
// applied events, in points, and stops at its capacity.
#include "plugins/airscan/eventapply.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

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
