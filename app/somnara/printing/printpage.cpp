/*
 * Turns numbers and stored texts into the strings, grid positions, scale factors and buffer sizes
 * of a printed page. The functions keep no state and draw nothing: they work from their arguments
 * and one constant header table, so they can be called in any order. Divisors are checked first,
 * and a zero one yields 0 or an empty text instead of a division. Products that could outgrow 32
 * bits in the grid, scale and index arithmetic are formed in 64 bits.
 */
#include "app/somnara/printing/printpage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/somnara/panels/subject.h"
#include "platform/mbcs.h"
#include "recordhub.h"

namespace somnara {

namespace {

// HeaderElements hands out this array itself and callers index it, so inserting or moving a row
// changes what an index means as well as the drawing order.
constexpr HeaderElement kHeader[] = {
    {"PageTimePos", nullptr, 0, false},
    {"DatePos", "DateItem", 0, false},
    {"IDPos", "IDItem", RHPAT_ID, false},
    {"Name1Pos", "Name1Item", RHPAT_NAME1, true},
    {"Name2Pos", "Name2Item", RHPAT_NAME2, true},
    {"SexPos", "SexItem", RHPAT_SEX, false},
    {"AgePos", "AgeItem", RHPAT_AGE, false},
    {"BirthPos", "BirthItem", RHPAT_BIRTH, false},
};

// The format must consume exactly three int values, because the elements go straight to snprintf.
std::string Clock(const char* format, const int32_t t[3]) {
  char text[64];
  std::snprintf(text, sizeof text, format, t[0], t[1], t[2]);
  return text;
}

}  // namespace

const HeaderElement* HeaderElements(size_t* count) {
  if (count) *count = sizeof kHeader / sizeof kHeader[0];
  return kHeader;
}

std::string PageTimeText(int32_t epoch, int16_t mode, const int32_t clock[3], const int32_t elapsed[3]) {
  const int32_t same[3] = {epoch, epoch, epoch};
  // Only the chosen array is read: epoch 7 in mode 5 touches neither and prints 07:07:07.
  const int32_t* t = mode == 0 ? clock : mode == 1 ? elapsed : same;
  char text[96];
  std::snprintf(text, sizeof text, "Epoch %i [ %02i:%02i:%02i ] ", epoch, t[0], t[1], t[2]);
  return text;
}

std::string ImageTimeText(int16_t mode, const int32_t clock[3], const int32_t elapsed[3]) {
  return Clock(" %02i:%02i:%02i", mode == 1 ? elapsed : clock);
}

std::string DateText(int32_t year, int32_t month, int32_t day) {
  const int32_t t[3] = {year, month, day};
  return Clock("%04i/%02i/%02i", t);
}

std::string PrintedAgeText(const char* birth, const char* storedAge, int32_t startYear, int32_t startMonth) {
  const std::string stored = storedAge ? storedAge : "";
  int32_t year = 0, month = 0;
  char* end = nullptr;
  if (birth && birth[0]) {
    year = static_cast<int32_t>(std::strtol(birth, &end, 10));
    // strtol stops at the first character that is no digit. "1970.12.31" gives 1970, then 12, and
    // the day is never read; "1970" leaves the month at 0, which fails the range test below.
    if (end && *end == '.') month = static_cast<int32_t>(std::strtol(end + 1, nullptr, 10));
  }
  int32_t years = 0, months = 0;
  // The range tests come first, so AgeOn is called only with months from 1 to 12; when it answers
  // false, the stored text is used as well.
  if (year < 1800 || year > 2200 || month < 1 || month > 12 || startMonth < 1 || startMonth > 12 ||
      !AgeOn(year, month, startYear, startMonth, &years, &months))
    return stored;
  char text[32];
  AgeText(years, months, text, sizeof text);
  return text;
}

// The length is counted in bytes, so one double-byte character alone is too short and two are
// enough.
bool CaptionUsable(const char* caption) { return caption && std::strlen(caption) >= 3; }

std::string CaptionText(const char* caption, const char* value, bool mask) {
  std::string text = caption ? caption : "";
  text += ' ';
  if (!value) return text;
  if (!mask) return text + value;
  // Steps by code page 932 characters, not bytes, so the value must be in that encoding for the
  // count to be right.
  for (const char* p = value; *p; p = plat::NextChar932(p)) text += '*';
  return text;
}

int32_t EpochGridFirst(int32_t baseRate, int32_t epochSeconds, int32_t positionPoint) {
  const int64_t e = static_cast<int64_t>(baseRate) * epochSeconds;
  if (e <= 0 || e > INT32_MAX) return 0;
  const int64_t p = positionPoint < 0 ? 0 : positionPoint;
  // At rate 200 and 30 s, e is 6000: position 6001 gives 5999, and position 6000 gives 6000, not
  // 0, so no line falls on the page's own start.
  return static_cast<int32_t>(e - p % e);
}

bool TenSecondScale(int32_t pageSeconds) { return pageSeconds > 30; }

int32_t TimeGridStep(int32_t baseRate, int32_t pageSeconds) {
  return TenSecondScale(pageSeconds) ? baseRate * 10 : baseRate;
}

int32_t ScaleItem(int32_t measure, int32_t height, int32_t pageHeight) {
  if (pageHeight == 0) return 0;
  const int64_t inner = static_cast<int64_t>(measure) * height / pageHeight;
  if (inner == 0) return 0;
  // Both divisions truncate, so their order matters: 2100 x 1000 / 1240 is 1693, and 50000 / 1693
  // is 29. An inner value above 50000 gives 0.
  return static_cast<int32_t>(50000 / inner);
}

int32_t ConverterUnitsPerMm(int32_t sensitivity, int32_t vu, int32_t eu) {
  if (eu == 0) return 0;
  const float v = (static_cast<float>(sensitivity) * static_cast<float>(vu) * 5.0f) / (static_cast<float>(eu) * 1000.0f);
  // Keeps the cast within int32_t. For 1000, 4096 and 100 the value is 204.8, which becomes 204.
  if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
  return static_cast<int32_t>(v);
}

InkModes ModesOfColourKind(intptr_t colourKind) { return colourKind == 2 ? InkModes{0, 2} : InkModes{1, 1}; }

std::string SampleValueText(int32_t type, int32_t sample, int32_t vuOffset, int32_t eu, int32_t vu, int32_t euOffset) {
  if (vu == 0) return "";
  const float v = static_cast<float>(sample - vuOffset) * static_cast<float>(eu) / static_cast<float>(vu) +
                  static_cast<float>(euOffset);
  char text[48];
  switch (type) {
    case 4: case 5: case 6: case 7: case 8: case 12: case 13: case 14: case 20:
      std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(v));
      break;
    case 9: std::snprintf(text, sizeof text, "%2.1f", static_cast<double>(v)); break;
    case 10: case 11: case 15:
      // The cast drops the fraction instead of rounding: 97.5 prints as 97 and -2.5 as -2. A value
      // outside the bounds prints as 0.
      std::snprintf(text, sizeof text, "%i", v > -2.0e9f && v < 2.0e9f ? static_cast<int32_t>(v) : 0);
      break;
    default: return "";
  }
  return text;
}

int32_t PrintedValues(int32_t pageSeconds) { return std::clamp(pageSeconds, 0, 30); }

int32_t PrintedValueIndex(int32_t rate, int32_t k, int32_t pageSeconds, int32_t n) {
  if (n <= 0) return 0;
  // Multiplying before dividing keeps the steps even: 200 x 1 x 60 / 30 is 400.
  return static_cast<int32_t>(static_cast<int64_t>(rate) * k * pageSeconds / n);
}

std::string SensitivityText(int32_t sensitivity) {
  char text[48];
  std::snprintf(text, sizeof text, "%4.1f", sensitivity * 0.005);
  return text;
}

size_t PageBlockBytes(int32_t channels, int32_t slotSamples) {
  if (channels < 0 || slotSamples < 0) return 0;
  // Three channels of 100 samples need 600 + 256 = 856 bytes. A result of 0 means refusal, since
  // even no channels would need 256.
  const uint64_t bytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(slotSamples) * 2 + 256;
  return bytes > (uint64_t{1} << 31) ? 0 : static_cast<size_t>(bytes);
}

int32_t CopyToSlot(int16_t* slot, int32_t slotSamples, const int16_t* page, int32_t pageSamples) {
  if (!slot || !page) return 0;
  // Counts are in samples. A page shorter than the slot leaves the rest of the slot as it was.
  const int32_t n = std::clamp(pageSamples, 0, std::max(0, slotSamples));
  if (n > 0) std::memcpy(slot, page, static_cast<size_t>(n) * sizeof(int16_t));
  return n;
}

}  // namespace somnara
