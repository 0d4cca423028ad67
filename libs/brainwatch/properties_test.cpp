#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "properties.h"
#include "state_testing.h"

namespace brainwatch {
namespace {

TEST(PropertyTable, HasEveryNumberOnceInOrderWithItsFieldWidth) {
  auto t = PropertyTable();
  EXPECT_EQ(t.size(), 124u);
  std::set<int> ids;
  int last = 0;
  auto s = Fresh();
  for (const Property& p : t) {
    EXPECT_GT(p.id, last) << p.name;
    last = p.id;
    ids.insert(p.id);
    EXPECT_EQ(FindProperty(p.id), &p);
    if (p.field) {
      EXPECT_EQ(p.field(*s, 0).bits, p.bits) << p.name;
    }
  }
  for (int unserved : {0, 67, 68, 69, 79, 99, 102, 109, 113, 115, 119, 128, 129, 135, 139, 146, 149, 152, 159, 163})
    EXPECT_EQ(FindProperty(unserved), nullptr) << unserved;
}

TEST(PropertyTable, FreshMonitorDefaults) {
  auto s = Fresh();
  const struct {
    int id, index;
    int32_t value;
  } cases[] = {{2, 0, 512},       {3, 0, 8},      {6, 0, 1000},  {7, 0, 200},      {9, 0, 12},   {10, 7, 7},
               {11, 0, 0xE9F2FF}, {11, 31, 0xA0}, {12, 0, 220},  {13, 0, 5},       {14, 0, -1},  {14, 1, -1},
               {15, 0, 1},        {15, 1, 1},     {16, 0, 10},   {20, 511, 1},     {22, 3, 50},  {23, 511, 409},
               {26, 0, 10000},    {29, 9, 1},     {32, 0, 2},    {34, 0, -1},      {34, 1, -1},  {34, 2, 0},
               {38, 0, 500},      {39, 0, 75},    {40, 0, 1},    {42, 0, 1},       {43, 0, 3},   {47, 0, 1},
               {54, 0, 1},        {60, 2, 94},    {60, 5, 0},    {61, 4, 6},       {61, 5, 0},   {62, 3, 3},
               {62, 5, 0},        {70, 0, 1},     {72, 0, 5},    {87, 0, 5},       {141, 31, 1}, {1, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetProperty(*s, c.id, c.index), c.value) << c.id << "[" << c.index << "]";
  EXPECT_STREQ(s->channels[511].label, "Ch512");
}

// Every plain read-and-write property: -1 reads back 65535 in 16 bits and -1 in 32, an
// index past the range is skipped but still marks the record changed and reads 0.
TEST(PropertyTable, WidthsAndIndexRanges) {
  for (const Property& p : PropertyTable()) {
    if (p.access != Access::ReadWrite || p.effect != Effect::None) continue;
    auto s = Fresh();
    const int last = IndexLimit(p.index) - 1;
    SetProperty(*s, p.id, last, -1);
    EXPECT_EQ(GetProperty(*s, p.id, last), p.bits == 16 ? 65535 : -1) << p.name;
    EXPECT_EQ(GetProperty(*s, 1, 0), 1) << p.name;
    if (p.index == Index::None) continue;
    auto t = Fresh();
    const int32_t before = GetProperty(*t, p.id, 0);
    SetProperty(*t, p.id, last + 1, 77);
    EXPECT_EQ(GetProperty(*t, 1, 0), 1) << p.name;
    EXPECT_EQ(GetProperty(*t, p.id, last + 1), 0) << p.name;
    EXPECT_EQ(GetProperty(*t, p.id, 0), before) << p.name;
  }
}

TEST(PropertyTable, ReadOnlyIgnoresWritesAndWriteOnlyReadsZero) {
  for (const Property& p : PropertyTable()) {
    auto s = Fresh();
    if (p.access == Access::ReadOnly) {
      const int32_t before = GetProperty(*s, p.id, 0);
      SetProperty(*s, p.id, 0, 12345);
      EXPECT_EQ(GetProperty(*s, p.id, 0), before) << p.name;
      EXPECT_EQ(s->changed, 0) << p.name;
    } else if (p.access == Access::WriteOnly) {
      SetProperty(*s, p.id, 0, 9);
      EXPECT_EQ(GetProperty(*s, p.id, 0), 0) << p.name;
      EXPECT_EQ(s->changed, 1) << p.name;
    }
  }
}

TEST(PropertyTable, SideEffects) {
  auto s = Fresh();
  SetProperty(*s, 1, 0, 0);
  EXPECT_EQ(GetProperty(*s, 1, 0), 1);

  s = Fresh();
  SetProperty(*s, 15, 2, 4);  // no such index: not even a change
  EXPECT_EQ(s->changed, 0);
  SetProperty(*s, 15, 0, 0);  // zero is no magnification
  EXPECT_EQ(s->changed, 1);
  EXPECT_EQ(GetProperty(*s, 15, 0), 1);
  SetProperty(*s, 15, 1, 3);
  EXPECT_EQ(s->magDen, 3);

  SetProperty(*s, 14, 1, -1);
  EXPECT_EQ(GetProperty(*s, 14, 1), 65535);

  SetProperty(*s, 26, 4, 7000);
  EXPECT_EQ(s->channels[4].sens, 7000);
  EXPECT_EQ(s->channels[4].sensCopy, 7000);

  s->cursorPlaced = 1;
  s->cursorPos = 300;
  EXPECT_EQ(GetProperty(*s, 37, 0), 300);
  EXPECT_EQ(SetProperty(*s, 32, 0, 1), uint32_t(kActCursorMode));
  EXPECT_EQ(s->cursorPlaced, 0);
  EXPECT_EQ(GetProperty(*s, 37, 0), 0);
  EXPECT_EQ(GetProperty(*s, 35, 0), 0);

  s->channels[0].level1 = 1234;
  SetProperty(*s, 75, 0, 1);
  EXPECT_EQ(s->wrapNotify, 1);
  EXPECT_EQ(GetProperty(*s, 75, 0), 1234);

  s->channels[2].baseline = 55;
  SetProperty(*s, 120, 2, 99);
  EXPECT_EQ(s->channels[2].baseline, 0);

  EXPECT_EQ(SetProperty(*s, 145, 0, 3), uint32_t(kActValueFont));
  EXPECT_EQ(s->valueFontSize, 3);

  s->channelCount = 2;
  s->channels[0].calEU = 100;
  s->channels[0].calVU = 1000;
  s->channels[1].calVU = 0;  // no factor, and no division by zero
  s->channels[2].calEU = 100;
  SetProperty(*s, 17, 0, 0);
  EXPECT_FLOAT_EQ(s->channels[0].unitsPerCount, 0.1f);
  EXPECT_EQ(s->channels[1].unitsPerCount, 0.0f);
  EXPECT_EQ(s->channels[2].unitsPerCount, 0.0f);  // beyond the strips in use

  s->pageStart = 6000;
  s->annotEditPos = 40;
  s->annotEditIndex = -1;
  EXPECT_EQ(GetProperty(*s, 131, 0), 6040);
  EXPECT_EQ(GetProperty(*s, 133, 0), 0);
}

TEST(PropertyTable, ChannelWords) {
  auto s = Fresh();
  SetChannelWord(*s, 153, 0, 5);
  EXPECT_EQ(s->changed, 0);
  SetChannelWord(*s, 150, 512, 5);
  EXPECT_EQ(s->changed, 1);
  SetChannelWord(*s, 150, 3, 12);
  SetChannelWord(*s, 151, 3, 4);
  SetChannelWord(*s, 152, 3, 2);
  EXPECT_EQ(GetProperty(*s, 150, 3), 12);
  EXPECT_EQ(GetProperty(*s, 151, 3), 4);
  EXPECT_EQ(s->channels[3].valueOffsetScale, 2);
}

}  // namespace
}  // namespace brainwatch
