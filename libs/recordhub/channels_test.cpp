// Channel items, value labels, the show mask, calibration files and the save time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calfile.h"
#include "hubtest.h"
#include "platform/inifile.h"

using namespace recordhub;
using namespace recordhub::test;

namespace {

class Channels : public HubTest {
 protected:
  void OpenTypes(std::initializer_list<int> types) {
    fake::NativeSection s = RecordingSection(1, 20);
    int seed = 0;
    for (int t : types) s.channels.push_back(t == 1 ? EventChannel(100, 20) : SignalChannel(t, 200, 20, ++seed));
    fake::g_native.sections = {s};
    OpenNative();
  }
};

TEST_F(Channels, ItemsSetAndGet) {
  OpenTypes({4, 5});
  struct {
    int32_t item, value, answer;
  } const cases[] = {
      {RHCH_SIGNAL_TYPE, 7, 7},   {RHCH_SAMPLE_RATE, 500, 500}, {RHCH_CAL_EU, 11, 11},
      {RHCH_SENSITIVITY, 70, 70}, {RHCH_SHOW, 0x10001, 1},     {RHCH_VIEW_VALUE, 3, 3},
      {RHCH_SPARE30, 9, 9},       {RHCH_DISP_LOWCUT, 300, 300}, {RHCH_CALROW_EU, 77, 77},
      {RHCH_CALROW_MODE, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RECORDHUBSetChInfo(h, c.item, 1, c.value), 1) << c.item;
    EXPECT_EQ(RECORDHUBGetChInfo(h, c.item, 1), c.answer) << c.item;
  }
  // Get-only items, unknown items and channels not below the count.
  for (int32_t item : {RHCH_PAGE_SAMPLES, RHCH_LABEL_COUNT, RHCH_CALROW_EXTRA, 16, 33, 50})
    EXPECT_EQ(RECORDHUBSetChInfo(h, item, 1, 5), 0) << item;
  EXPECT_EQ(RECORDHUBSetChInfo(h, RHCH_CAL_EU, 2, 5), 0);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_SAMPLE_RATE, 2), 0);
  EXPECT_EQ(RECORDHUBGetChInfo(nullptr, RHCH_SAMPLE_RATE, 0), 0);
}

TEST_F(Channels, PolarityNegatesOffsetsAndColourFollowsItsSwitch) {
  OpenTypes({4});
  RECORDHUBSetChInfo(h, RHCH_VU_OFFSET, 0, 12);
  RECORDHUBSetChInfo(h, RHCH_CALROW_AD_OFFSET, 0, 5);
  RECORDHUBSetChInfo(h, RHCH_POLARITY, 0, -1);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_POLARITY, 0), -1);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_VU_OFFSET, 0), -12);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_CALROW_AD_OFFSET, 0), -5);
  RECORDHUBSetChInfo(h, RHCH_POLARITY, 0, 3);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_POLARITY, 0), 1);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_VU_OFFSET, 0), 12);

  struct {
    int32_t colourSwitch, colour, answer;
  } const colours[] = {{0, 5, 1}, {1, 0, 1}, {1, 5, 5}, {1, -3, 1}, {0, 0, 1}};
  for (const auto& c : colours) {
    RECORDHUBSetInfo(h, RHINFO_COLOR_SWITCH, 0, c.colourSwitch);
    RECORDHUBSetChInfo(h, RHCH_COLOR, 0, c.colour);
    EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_COLOR, 0), c.answer) << c.colourSwitch << " " << c.colour;
  }
}

TEST_F(Channels, ValueLabelsAndTexts) {
  fake::NativeSection s = RecordingSection(1, 20);
  s.channels = {SignalChannel(17, 10, 20, 1)};
  s.channels[0].labelsA = {1, 2};
  s.channels[0].labelsB = {11, 12};
  s.channels[0].labelTexts = {"Supine", "Left"};
  fake::g_native.sections = {s};
  OpenNative();
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_LABEL_COUNT, 0), 2);
  EXPECT_EQ(RECORDHUBGetChInfoEx(h, RHCH_LABEL_A, 0, 1), 2);
  EXPECT_EQ(RECORDHUBGetChInfoEx(h, RHCH_LABEL_B, 0, 1), 12);
  EXPECT_EQ(RECORDHUBGetChInfoEx(h, RHCH_LABEL_B, 0, 2), 0);
  EXPECT_EQ(RECORDHUBGetChInfoEx(h, RHCH_SAMPLE_RATE, 0, 9), 10);
  char text[64] = "junk";
  EXPECT_EQ(RECORDHUBGetChTextEx(h, RHCHTEXT_VALUE_LABEL, 0, 1, text), 4);
  EXPECT_STREQ(text, "Left");
  EXPECT_EQ(RECORDHUBGetChTextEx(h, RHCHTEXT_VALUE_LABEL, 0, 2, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(RECORDHUBGetChText(h, RHCHTEXT_LABEL, 0, text), 2);
  EXPECT_STREQ(text, "C1");
  std::strcpy(I().calRows[0].label, "Row label");
  EXPECT_EQ(RECORDHUBGetChText(h, RHCHTEXT_CALROW_LABEL, 0, text), 9);
  EXPECT_STREQ(text, "Row label");
  std::strcpy(text, "junk");
  EXPECT_EQ(RECORDHUBGetChText(h, 3, 0, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(RECORDHUBGetChText(h, RHCHTEXT_LABEL, 1, text), 0);
  EXPECT_EQ(RECORDHUBGetChText(h, RHCHTEXT_LABEL, 0, nullptr), 0);
}

TEST_F(Channels, ShowMaskSwitchesSignalTypes) {
  OpenTypes({1, 4, 2, 5, 11, 16, 20, 0});
  // Records: 0 event, then 4, 2, 5, 11, 16, 20 (the off channel is not taken).
  for (int k = 0; k < 7; ++k) RECORDHUBSetChInfo(h, RHCH_SHOW, k, 1);
  EXPECT_EQ(RECORDHUBChangeSignalShowChannel(h, 0x10), 1);
  const int shown[] = {1, 1, 0, 0, 0, 1, 0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_SHOW, k), shown[k]) << k;
  RECORDHUBChangeSignalShowChannel(h, 0x800 | (1 << 20));
  const int shown2[] = {1, 0, 0, 0, 1, 1, 1};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_SHOW, k), shown2[k]) << k;
  EXPECT_EQ(RECORDHUBChangeSignalShowChannel(nullptr, 0), 0);
}

std::string Ini(const char* section, const char* key, const std::string& path) {
  char text[260];
  plat::IniGetString(section, key, "<none>", text, sizeof text, path.c_str());
  return text;
}

TEST_F(Channels, CalibrationConditionRoundTrip) {
  const std::string cal = Here("rh_cal.CAL");
  std::remove(cal.c_str());
  RECORDHUBSetInfo(h, RHINFO_CHANNEL_SLOTS, 0, 4);
  CalRow* rows = I().calRows;
  rows[0] = CalRow{4, 200, 50, 100, 2048, -7, 12, 0, 1, 0, "C3-A2", "uV"};
  rows[2] = CalRow{11, 1, 1, 100, 1000, 0, 3, 0, 2, 0, "SaO2", "%"};
  rows[1].signalType = 0;
  rows[3].signalType = 0;
  ASSERT_EQ(RECORDHUBSaveCalCondition(h, cal.c_str()), 1);
  EXPECT_EQ(Ini("CALINFO", "CH", cal), "4");
  EXPECT_EQ(Ini("CALINFO", "SaveTime", cal).size(), 14u);
  EXPECT_EQ(Ini("CH1", "Label", cal), "C3-A2");
  EXPECT_EQ(Ini("CH3", "OffsetAD", cal), "3");
  EXPECT_EQ(Ini("CH2", "Signal", cal), "<none>");

  HRECORDHUB other = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(other, RHINFO_CHANNEL_SLOTS, 0, 4);
  CalRow* back = Lookup(other)->calRows;
  back[1].calEU = 1;  // a row without a section is reset
  back[1].calVU = 1;
  ASSERT_EQ(RECORDHUBLoadCalCondition(other, cal.c_str()), 1);
  for (int i : {0, 2}) {
    EXPECT_EQ(back[i].signalType, rows[i].signalType) << i;
    EXPECT_EQ(back[i].calEU, rows[i].calEU) << i;
    EXPECT_EQ(back[i].calVU, rows[i].calVU) << i;
    EXPECT_EQ(back[i].offsetCal, rows[i].offsetCal) << i;
    EXPECT_EQ(back[i].offsetAD, rows[i].offsetAD) << i;
    EXPECT_EQ(back[i].calMode, rows[i].calMode) << i;
    EXPECT_STREQ(back[i].label, rows[i].label) << i;
    EXPECT_STREQ(back[i].unit, rows[i].unit) << i;
  }
  EXPECT_EQ(back[1].calEU, 50);
  EXPECT_EQ(back[1].calVU, 409);
  RECORDHUBDeleteInfo(other);
  std::remove(cal.c_str());
}

TEST_F(Channels, CalibrationFilesWithoutTimeOrRowsAreRefused) {
  const std::string cal = Here("rh_bad.CAL");
  struct {
    const char* text;
    int32_t result;
  } const cases[] = {
      {"[CALINFO]\r\nSaveTime=2024\r\nCH=2\r\n[CH1]\r\nSignal=4\r\nCalEU=9\r\n", 0},
      {"[CALINFO]\r\nSaveTime=20240101000000\r\nCH=0\r\n[CH1]\r\nSignal=4\r\nCalEU=9\r\n", 0},
      {"[CALINFO]\r\nSaveTime=20240101000000\r\n[CH1]\r\nSignal=4\r\nCalEU=9\r\n", 0},
      {"[CALINFO]\r\nSaveTime=20240\r\nCH=1\r\n[CH1]\r\nSignal=4\r\nCalEU=9\r\n", 1},
  };
  for (const auto& c : cases) {
    {
      plat::File f;
      ASSERT_TRUE(f.Open(cal.c_str(), plat::OpenMode::Create));
      ASSERT_TRUE(f.Write(c.text, std::strlen(c.text)));
    }
    I().calRows[0].calEU = 50;
    EXPECT_EQ(RECORDHUBLoadCalCondition(h, cal.c_str()), c.result) << c.text;
    EXPECT_EQ(I().calRows[0].calEU, c.result ? 9 : 50) << c.text;
  }
  std::remove(cal.c_str());
  EXPECT_EQ(RECORDHUBLoadCalCondition(h, cal.c_str()), 0);
  EXPECT_EQ(RECORDHUBSaveCalCondition(nullptr, cal.c_str()), 0);
}

// Days from 1970-01-01 to a civil date and back, in 64 bits (the reference calendar).
plat::LocalTime Utc64(int64_t t) {
  int64_t days = t / 86400, rem = t % 86400;
  if (rem < 0) rem += 86400, --days;
  const int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1), m = int(mp < 10 ? mp + 3 : mp - 9);
  const int y = int(yoe + era * 400 + (m <= 2));
  return {y, m, d, int(rem / 3600), int(rem % 3600 / 60), int(rem % 60), 0};
}

// The converter under the reduction must only ever see times up to 2037.
plat::LocalTime Utc32(int64_t t) {
  EXPECT_LE(t, 2145916799);
  return Utc64(t);
}

TEST(SaveTime, DatesAfter2037ConvertAsA64BitCalendarDoes) {
  const uint32_t times[] = {0u, 1700000000u, 2145916799u, 2145916800u, 2208988800u /* 2040 */,
                            2240611199u, 4102444799u, 4102444800u /* 2100 */, 4107542400u /* 2100-03-01 */,
                            4133980799u, 4133980800u, 4294967295u};
  for (uint32_t t : times) {
    const plat::LocalTime got = ConvertLocalTime(t, Utc32), want = Utc64(t);
    EXPECT_EQ(got.year, want.year) << t;
    EXPECT_EQ(got.month, want.month) << t;
    EXPECT_EQ(got.day, want.day) << t;
    EXPECT_EQ(got.hour, want.hour) << t;
    EXPECT_EQ(got.minute, want.minute) << t;
    EXPECT_EQ(got.second, want.second) << t;
  }
  EXPECT_EQ(Utc64(2208988800).year, 2040);
  EXPECT_EQ(Utc64(4102444800).year, 2100);
}

}  // namespace
