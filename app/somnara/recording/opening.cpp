/*
 * Copies what RECORDHUB reports about an opened recording into the viewer's RecordingView and
 * Subject, and builds the base name and window title from its path. ReadRecordItems has to run
 * before ReadPositionChannel, which loops over the displayChannels it sets. ReadSubject fetches
 * the patient texts first and then derives the numbers from them with the parsers, which give 0
 * for a missing part instead of reporting an error. ForgetRecording resets part of the same view
 * when the recording is closed.
 */
#include "app/somnara/recording/opening.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mbcs.h"

namespace somnara {

namespace {

constexpr int32_t kPositionType = 15;  // SIGNALTYPE of a body-position channel

// The decimal number at the start of text (0 when there is none).
int32_t Leading(const char* text) {
  if (!text) return 0;
  // strtol stops at the first character that does not belong to the number, so "12Y8M" gives 12,
  // and a text without leading digits such as "Y5M" gives 0.
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

template <size_t N>
void PatientText(HRECORDHUB hub, int32_t item, char (&out)[N]) {
  // Zeroed first, so an item the hub leaves unwritten reads as an empty text. The copy below is
  // bounded by N, the size of the destination.
  char text[kPatientText] = {};
  RECORDHUBGetPatientText(hub, item, text);
  plat::CopyText932(out, N, text);
}

}  // namespace

void ParseAge(const char* text, int32_t* years, int32_t* months) {
  *years = *months = 0;
  if (!text || !text[0]) return;
  const char* y = std::strchr(text, 'Y');
  *years = Leading(text);
  // A bare number counts as years: "45" gives 45 and 0.
  if (!y) return;
  // Months need their own "M" after the "Y": "12Y8M" gives 8, while "7Y2" keeps 0.
  if (std::strchr(y + 1, 'M')) *months = Leading(y + 1);
}

void ParseBirth(const char* text, int32_t* year, int32_t* month, int32_t* day) {
  *year = *month = *day = 0;
  if (!text || !text[0]) return;
  const char* a = std::strchr(text, '.');
  *year = Leading(text);
  // Parts are filled from the left, so "1970" leaves month and day at 0 and "1970.4" leaves just
  // the day at 0.
  if (!a) return;
  *month = Leading(a + 1);
  const char* b = std::strchr(a + 1, '.');
  if (b) *day = Leading(b + 1);
}

int32_t ParseScaled(const char* text, int32_t factor) {
  if (!text || !text[0]) return 0;
  const double v = std::strtod(text, nullptr) * factor;
  // Written as a negated range test so that NaN is refused too. Without it, a value such as "1e30"
  // would reach the cast, where a double that does not fit int32_t is undefined behaviour.
  if (!(v > -2.0e9 && v < 2.0e9)) return 0;
  return static_cast<int32_t>(v);
}

bool BaseNameOf(const char* path, char* out, size_t size) {
  if (!path || !out || size == 0) return false;
  const size_t n = std::strlen(path);
  // The terminator needs a byte as well, so a buffer of 8 takes at most 7 characters. On refusal
  // out is left as an empty string.
  if (n >= size) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, path, n + 1);
  const char* sep = plat::LastPathSeparator(out);
  const char* name = sep ? sep + 1 : out;
  char* dot = nullptr;
  // Starting at the name keeps a dot in a directory from being cut. Later dots replace earlier
  // ones, so "a.b.c" becomes "a.b"; the test against out leaves ".hidden" whole.
  for (const char* p = name; *p; p = plat::NextChar932(p))
    if (*p == '.' && p != out) dot = const_cast<char*>(p);
  if (dot) *dot = 0;
  return true;
}

void WindowTitle(int16_t viewerType, int16_t reader, const char* viewTitle, const char* path, char* out, size_t size) {
  // The reader flag matters for type 0 alone, and a type outside 0 to 2 gets the same edition as
  // type 0 without the flag.
  const char* edition = viewerType == 0 ? (reader ? "Tolvane" : "Marlix")
                        : viewerType == 1 ? "Keldascope"
                        : viewerType == 2 ? "Drovalis"
                                          : "Marlix";
  // A path of more than 127 characters is shown by its end: "..." and whole characters.
  const char* shown = path ? path : "";
  const char* lead = "";
  // The limits count bytes: 3 for the dots plus at most 124 of the path make 127. A double-byte
  // character at the cut is dropped whole, which can leave 123.
  if (std::strlen(shown) > 127) {
    lead = "...";
    while (std::strlen(shown) > 124) shown = plat::NextChar932(shown);
  }
  if (viewTitle && viewTitle[0]) std::snprintf(out, size, "%s-%s [ %s%s ]", edition, viewTitle, lead, shown);
  else std::snprintf(out, size, "%s [ %s%s ]", edition, lead, shown);
}

bool ReadRecordItems(HRECORDHUB hub, RecordingView& v, int32_t maxCh) {
  v.readerKind = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_READER_KIND, 0));
  v.showTc = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_SHOW_TC, 0));
  v.section = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_SECTION, 0));
  RECORDHUBCreateWaveBuffer(hub, v.section, 1);
  v.eventChannels = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0);
  v.readOnly = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_READ_ONLY, 0));
  const int32_t channels = RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0);
  v.channels = static_cast<int16_t>(channels);
  // Tests the full 32-bit count, not the narrowed v.channels. An event channel is allowed on top
  // of kViewChannels. On refusal the fields above are already overwritten and the wave buffer is
  // made, while those below keep their former values.
  if (channels > maxCh || channels > kViewChannels + v.eventChannels) return false;
  v.epochs = RECORDHUBGetInfo(hub, RHINFO_EPOCHS_AFTER_OFFSET, 0);
  v.pageSeconds = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  v.baseRate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  const int32_t display = channels - v.eventChannels;
  // Clamped because it bounds loops over the channel arrays; an event channel with a channel count
  // of 0 would otherwise give -1.
  v.displayChannels = static_cast<int16_t>(display < 0 ? 0 : display > kViewChannels ? kViewChannels : display);
  v.totalSeconds = RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0);
  v.mainsFrequency = RECORDHUBGetInfo(hub, RHINFO_MAINS_FREQUENCY, 0);
  for (int i = 0; i < 6; ++i) v.start[i] = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_START_TIME, i));
  return true;
}

void ReadPositionChannel(HRECORDHUB hub, RecordingView& v, const ViewerSettings* defaults) {
  v.positionChannel = -1;
  ViewChannel* pattern = v.patterns[0];
  for (int32_t j = 0; j < v.displayChannels && j < kViewChannels; ++j) {
    const int32_t c = v.HubChannel(j);
    ViewChannel& vc = pattern[j];
    vc.type = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c);
    const int32_t count = RECORDHUBGetChInfo(hub, RHCH_LABEL_COUNT, c);
    vc.bandCount = static_cast<int16_t>(count < 0 ? 0 : count > kBands ? kBands : count);
    if (count == 0) continue;
    for (int32_t k = 0; k < vc.bandCount; ++k) {
      vc.bandCentre[k] = RECORDHUBGetChInfoEx(hub, RHCH_LABEL_A, c, k);
      vc.bandWidth[k] = RECORDHUBGetChInfoEx(hub, RHCH_LABEL_B, c, k);
      char label[40] = {};
      RECORDHUBGetChTextEx(hub, RHCHTEXT_VALUE_LABEL, c, k, label);
      plat::CopyText932(vc.bandLabel[k], sizeof vc.bandLabel[k], label);
    }
    v.positionChannel = j;
    break;
  }
  // Past this line the first loop has run through the display channels without a break, so the
  // types compared below have been read.
  if (v.positionChannel >= 0 || !defaults || !PositionDefaultsHoldLevels(*defaults)) return;
  for (int32_t j = 0; j < v.displayChannels && j < kViewChannels; ++j) {
    ViewChannel& vc = pattern[j];
    if (vc.type != kPositionType) continue;
    vc.bandCount = static_cast<int16_t>(defaults->posLevelN < 0 ? 0 : std::min<int>(defaults->posLevelN, kBands));
    // Runs over the whole table so that slots past the used levels are cleared, not left with
    // older values. The kPosLevels test keeps the reads inside the settings' arrays.
    for (int32_t k = 0; k < kBands; ++k) {
      const bool used = k < vc.bandCount && k < kPosLevels;
      vc.bandCentre[k] = used ? defaults->posCenter[k] : 0;
      vc.bandWidth[k] = used ? defaults->posWidth[k] : 0;
      plat::CopyText932(vc.bandLabel[k], sizeof vc.bandLabel[k], used ? defaults->posLabel[k] : "");
    }
    v.positionChannel = j;
    return;
  }
}

void ReadSubject(HRECORDHUB hub, Subject& s) {
  // The patient texts in the order they are read (the hospital is not).
  static constexpr struct {
    int32_t item;
    char (Subject::*field)[kPatientText];
  } kTexts[] = {
      {RHPAT_ID, &Subject::id},           {RHPAT_NAME1, &Subject::name1},         {RHPAT_NAME2, &Subject::name2},
      {RHPAT_SEX, &Subject::sex},         {RHPAT_AGE, &Subject::age},             {RHPAT_BIRTH, &Subject::birth},
      {RHPAT_HEIGHT, &Subject::height},   {RHPAT_WEIGHT, &Subject::weight},       {RHPAT_DEPARTMENT, &Subject::department},
      {RHPAT_REQ_DOCTOR, &Subject::reqDoctor}, {RHPAT_TECHNICIAN, &Subject::technician},
      {RHPAT_READER_DOCTOR, &Subject::readerDoctor}, {RHPAT_MEDICATION, &Subject::medication},
  };
  // The member pointer yields the array itself with its size, so PatientText can deduce N. A new
  // row needs a field of exactly kPatientText characters.
  for (const auto& t : kTexts) PatientText(hub, t.item, s.*t.field);
  for (int i = 0; i < 5; ++i) PatientText(hub, RHPAT_COMMENT1 + i, s.comment[i]);
  ParseAge(s.age, &s.ageYears, &s.ageMonths);
  ParseBirth(s.birth, &s.birthYear, &s.birthMonth, &s.birthDay);
  // Held as scaled integers: "172.5" becomes 1725 and a weight of "64.25" becomes 64250.
  s.height10 = ParseScaled(s.height, 10);
  s.weight1000 = ParseScaled(s.weight, 1000);
}

void ForgetRecording(RecordingView& v) {
  v.epochs = 0;
  v.openMode = 0;
  v.positionChannel = -1;
  // Clears the band count alone; types, labels and sensitivities stay in the pattern until they
  // are overwritten.
  for (ViewChannel* vc = v.Pattern(); vc < v.Pattern() + kViewChannels; ++vc) vc->bandCount = 0;
  v.eventList = nullptr;
  v.showSelection = 0;
  v.pendingMedia = false;
  for (int32_t& w : v.typeWord) w = 0;
}

}  // namespace somnara
