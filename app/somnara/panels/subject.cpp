/*
 * Turns what is typed or picked into stored subject values and back into text, and works out row
 * layout, access and result messages from plain numbers. A control id finds its row in one
 * constant table, and that row decides where SubjectText points and how far StoreFieldText cuts.
 * Remembered entries pass through ReadRemembered, RewriteRemembered and WriteRemembered in that
 * order, as the rewrite works on a list in memory. No state is kept between calls: callers own the
 * subject, the lists and the output buffers.
 */
#include "app/somnara/panels/subject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "recordhub.h"
#include "resources/somnara/subject_res.h"
#include "platform/rows.h"

namespace somnara {

namespace {

// The doctors' fields hold 35 characters although their controls give 39: what reaches them is
// cut to the field. The medication is read to its control's limit of 80.
constexpr SubjectField kFields[] = {
    {IDC_SUBJECT_ID, RHPAT_ID, 19, 24, 0, nullptr, &Subject::id},
    {IDC_SUBJECT_NAME1, RHPAT_NAME1, 31, 36, 0, nullptr, &Subject::name1},
    {IDC_SUBJECT_NAME2, RHPAT_NAME2, 31, 36, 0, nullptr, &Subject::name2},
    {IDC_SUBJECT_SEX, RHPAT_SEX, 3, 8, 0, nullptr, &Subject::sex},
    {IDC_SUBJECT_DEPARTMENT, RHPAT_DEPARTMENT, 39, 88, 40, "DEPARMENT", &Subject::department},
    {IDC_SUBJECT_REQDOCTOR, RHPAT_REQ_DOCTOR, 39, 36, 32, "REQDOCTOR", &Subject::reqDoctor},
    {IDC_SUBJECT_TECHNICIAN, RHPAT_TECHNICIAN, 39, 36, 32, "TECHNICIAN", &Subject::technician},
    {IDC_SUBJECT_READER, RHPAT_READER_DOCTOR, 39, 36, 32, "READER", &Subject::readerDoctor},
    {IDC_SUBJECT_MEDICATION, RHPAT_MEDICATION, 80, 168, 80, "MEDICINE", &Subject::medication},
    {IDC_SUBJECT_COMMENT1 + 0, RHPAT_COMMENT1 + 0, 127, 132, 128, "COMMENT1", nullptr},
    {IDC_SUBJECT_COMMENT1 + 1, RHPAT_COMMENT1 + 1, 127, 132, 128, "COMMENT2", nullptr},
    {IDC_SUBJECT_COMMENT1 + 2, RHPAT_COMMENT1 + 2, 127, 132, 128, "COMMENT3", nullptr},
    {IDC_SUBJECT_COMMENT1 + 3, RHPAT_COMMENT1 + 3, 127, 132, 128, "COMMENT4", nullptr},
    {IDC_SUBJECT_COMMENT1 + 4, RHPAT_COMMENT1 + 4, 127, 132, 128, "COMMENT5", nullptr},
};

// A decimal number from at most the first 5 characters, in single precision.
float Leading5(const char* text) {
  char five[6] = {};
  if (text) plat::CopyText932(five, sizeof five, text);
  return static_cast<float>(std::atof(five));
}

bool ParseScaledRange(const char* text, float low, float high, int32_t scale, int32_t* out) {
  const float v = Leading5(text);
  // Written as a negated "inside" test so that a NaN is refused too; *out stays untouched on
  // refusal.
  if (!(v >= low && v <= high)) return false;
  // The cast below truncates, so 0.49 lifts a product that single precision left just under a
  // whole number, while an exact half still goes down: "65.55" at scale 10 gives about 655.5, then
  // 655.99, and 655 is stored.
  const float scaled = v * static_cast<float>(scale);
  *out = static_cast<int32_t>(scaled + 0.49);
  return true;
}

}  // namespace

const SubjectField* SubjectFields(size_t* count) {
  *count = sizeof kFields / sizeof kFields[0];
  return kFields;
}

const SubjectField* FindSubjectField(int control) { return plat::FindRow(kFields, &SubjectField::control, control); }

char* SubjectText(Subject& s, const SubjectField& f) {
  if (f.text) return s.*f.text;
  // The comment rows carry no member pointer; their control ids are consecutive, so the distance
  // from the first one is the index into s.comment.
  const int c = f.control - IDC_SUBJECT_COMMENT1;
  return c >= 0 && c < 5 ? s.comment[c] : nullptr;
}

bool StoreFieldText(Subject& s, const SubjectField& f, const char* src) {
  char* dst = SubjectText(s, f);
  if (!dst) return false;
  // The cut is made in a zero-filled buffer first, so the comparison sees the text as it would be
  // stored: 84 characters whose first 80 match a full medication count as unchanged. The zeros
  // also supply the terminator that the final copy of n + 1 bytes takes along.
  char cut[kPatientText] = {};
  const size_t n = plat::BoundedLength932(src ? src : "", static_cast<size_t>(f.Accepted()));
  std::memcpy(cut, src ? src : "", n);
  if (std::strcmp(cut, dst) == 0) return false;
  std::memcpy(dst, cut, n + 1);
  return true;
}

std::vector<std::string> RewriteRemembered(const std::vector<std::string>& list, const std::string& t, bool dropT) {
  std::vector<std::string> keys;
  keys.reserve(kRememberedKeys);
  if (!dropT) keys.push_back(t);
  for (const std::string& e : list) {
    if (keys.size() >= kRememberedKeys) break;
    if (e != t) keys.push_back(e);
  }
  // Padding with empty strings makes a later WriteRemembered overwrite keys left from a longer
  // list.
  keys.resize(kRememberedKeys);
  return keys;
}

std::vector<std::string> ReadRemembered(const char* path, const char* section) {
  std::vector<std::string> out;
  for (unsigned k = 0; k < kRememberedKeys; ++k) {
    // Read a little further than an entry keeps, so that the cut at 127 falls on a whole
    // character rather than on a lead byte left alone.
    char key[8], value[kRememberedEntry * 2] = {};
    std::snprintf(key, sizeof key, "%u", k);
    plat::IniGetString(section, key, "", value, sizeof value, path);
    value[plat::BoundedLength932(value, kRememberedEntry - 1)] = 0;
    // Holes close up here, so a position in the result can be lower than the entry's key number.
    if (value[0]) out.emplace_back(value);
  }
  return out;
}

bool WriteRemembered(const char* path, const char* section, const std::vector<std::string>& values) {
  plat::IniSave save(path);
  for (unsigned k = 0; k < kRememberedKeys; ++k) {
    char key[8];
    std::snprintf(key, sizeof key, "%u", k);
    const std::string v = k < values.size() && !values[k].empty() ? "\"" + values[k] + "\"" : std::string();
    save.Write(section, key, v.c_str());
  }
  return save.Commit();
}

bool ParseHeight(const char* text, int32_t* tenths) { return ParseScaledRange(text, 50.0f, 220.0f, 10, tenths); }
bool ParseWeight(const char* text, int32_t* grams) { return ParseScaledRange(text, 5.0f, 300.0f, 1000, grams); }

void HeightText(int32_t tenths, char* out, size_t size) { std::snprintf(out, size, "%3.1f", tenths / 10.0); }
void WeightText(int32_t grams, char* out, size_t size) { std::snprintf(out, size, "%3.1f", grams / 1000.0); }

void BirthText(int32_t year, int32_t month, int32_t day, char* out, size_t size) {
  std::snprintf(out, size, "%4i.%02i.%02i", year, month, day);
}
void AgeText(int32_t years, int32_t months, char* out, size_t size) {
  std::snprintf(out, size, "%iY%iM", years, months);
}

bool AgeOn(int32_t birthYear, int32_t birthMonth, int32_t year, int32_t month, int32_t* years, int32_t* months) {
  int32_t y = year - birthYear, m = month - birthMonth;
  if (m < 0) {
    y -= 1;
    m += 12;
  }
  // Checked after the borrow: March 1960 to February 2020 gives 60 and -1, then 59 years 11
  // months, while May 2020 to February 2020 gives -1 and 9 and is refused.
  if (y < 0 || m < 0) return false;
  *years = y;
  *months = m;
  return true;
}

SubjectAccess SubjectAccessFor(int16_t privateMask, int16_t reader, bool readOnly) {
  SubjectAccess a{};
  a.masked = privateMask != 0;
  a.editable = reader <= 1;
  // The mask alone blocks the file update but leaves editable true, so the two flags must be read
  // separately.
  a.updateFile = !a.masked && !readOnly && a.editable;
  return a;
}

std::string Masked(const char* text) { return std::string(text ? std::strlen(text) : 0, '*'); }

int32_t FittedTop(int32_t top, int32_t firstTop, int32_t pitch, int32_t newPitch) {
  if (pitch <= 0 || top < firstTop) return top;
  // A label stands a little below its row's top, the button a little above: the nearest row.
  const int32_t row = (top - firstTop + pitch / 2) / pitch;
  // Each row moves up by its number times the pixels saved, which keeps a control's offset within
  // its row: top 222 with first top 4 and pitch 22 is row 10, and at pitch 21 it lands on 212.
  return top - row * (pitch - newPitch);
}

PanelFit FitPanelRows(const PanelItem* items, size_t count, int32_t firstTop, int32_t pitch, int32_t height) {
  auto extent = [&](int32_t p) {
    int32_t bottom = 0;
    for (size_t i = 0; i < count; ++i) bottom = std::max(bottom, FittedTop(items[i].top, firstTop, pitch, p) + items[i].height);
    return bottom + std::max(firstTop, 0);
  };
  PanelFit fit{pitch, extent(pitch)};
  if (fit.extent <= height || pitch <= 0 || count == 0) return fit;
  int32_t tallest = 0, lastRow = 0;
  for (size_t i = 0; i < count; ++i) {
    // A pinned control is left out because a tall button would otherwise set the closest pitch and
    // keep the rows from closing up.
    if (!items[i].pinned) tallest = std::max(tallest, items[i].height);
    if (items[i].top >= firstTop) lastRow = std::max(lastRow, (items[i].top - firstTop + pitch / 2) / pitch);
  }
  // With everything in the first row there is no gap to close, and the division below needs a
  // nonzero row count.
  if (lastRow == 0) return fit;
  const int32_t closest = std::min(pitch, tallest + 1);
  const int32_t over = fit.extent - height;
  // The excess is shared over the gaps and rounded up: 1 pixel over 10 gaps takes 1 from each, so
  // 22 becomes 21. An excess of 112 would ask for 10, but with a tallest control of 20 the pitch
  // stops at 21 and the extent remains above the height.
  fit.pitch = std::max(closest, pitch - (over + lastRow - 1) / lastRow);
  fit.extent = extent(fit.pitch);
  return fit;
}

EventMakeOutcome EventMakeResult(int32_t result) {
  switch (result) {
    case 1: return {true, true, 1, IDS_EVMADE_JP, IDS_EVMADE_EG};
    case 2: return {true, false, 2, IDS_EVABORTED_JP, IDS_EVABORTED_EG};
    case 7: return {true, false, 2, IDS_EVNONE_JP, IDS_EVNONE_EG};
    default: return {false, false, 0, 0, 0};
  }
}

}  // namespace somnara
