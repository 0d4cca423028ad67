#include "app/somnara/setup/possetup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace somnara {

namespace {

constexpr int32_t kPositionType = 15;
constexpr int kLabelEditChars = 19;  // what a label edit gives the row
constexpr int32_t kMvLimit = 2500, kAdLimit = 32767;

// Five characters besides a sign. A longer text is refused rather than cut, so that "-32767" is
// not taken as -3276 nor "123456" as 12345.
bool ParseInteger(const char* text, int64_t* value) {
  const char* p = text ? text : "";
  while (*p == ' ') ++p;
  const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
  size_t n = 0;
  while (digits[n] && digits[n] != ' ') ++n;
  if (n == 0 || n > static_cast<size_t>(kPosEntryChars)) return false;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  if (end != digits + n) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

int16_t ClampCount(int32_t n) { return static_cast<int16_t>(n < 0 ? 0 : n > kBands ? kBands : n); }

}  // namespace

int32_t FirstPositionChannel(const RecordingView& v) {
  const ViewChannel* p = v.Pattern();
  for (int32_t i = 0; v.ValidDisplay(i); ++i)
    if (p[i].type == kPositionType) return i;
  return -1;
}

int32_t LastPositionChannel(const RecordingView& v) {
  const ViewChannel* p = v.Pattern();
  int32_t last = -1;
  for (int32_t i = 0; v.ValidDisplay(i); ++i)
    if (p[i].type == kPositionType) last = i;
  return last;
}

void PosTableFromChannel(PosTable* t, const ViewChannel& c) {
  *t = PosTable{};
  t->count = ClampCount(c.bandCount);
  for (int k = 0; k < kBands; ++k) {
    t->centre[k] = c.bandCentre[k];
    t->width[k] = c.bandWidth[k];
    // A recording's label may be longer than the window keeps: cut on a character boundary.
    char whole[sizeof c.bandLabel[k] + 1] = {};
    std::memcpy(whole, c.bandLabel[k], sizeof c.bandLabel[k]);
    plat::CopyText932(t->label[k], sizeof t->label[k], whole);
  }
}

void PosTableToChannel(const PosTable& t, ViewChannel* c) {
  c->bandCount = ClampCount(t.count);
  for (int k = 0; k < kBands; ++k) {
    c->bandCentre[k] = t.centre[k];
    c->bandWidth[k] = t.width[k];
    plat::CopyText932(c->bandLabel[k], sizeof c->bandLabel[k], t.label[k]);
  }
}

void PosTableFromDefaults(PosTable* t, const ViewerSettings& s) {
  *t = PosTable{};
  t->count = ClampCount(s.posLevelN);
  for (int k = 0; k < kBands && k < kPosLevels; ++k) {
    t->centre[k] = s.posCenter[k];
    t->width[k] = s.posWidth[k];
    plat::CopyText932(t->label[k], sizeof t->label[k], s.posLabel[k]);
  }
}

bool PosStoreDefaults(const PosTable& t, ViewerSettings* s, const char* iniPath) {
  const int n = ClampCount(t.count);
  s->posLevelN = static_cast<int16_t>(n);
  char centres[kBands * 12 + 1] = {}, widths[kBands * 12 + 1] = {};
  size_t cl = 0, wl = 0;
  for (int k = 0; k < kPosLevels && k < kBands; ++k) {
    s->posCenter[k] = t.centre[k];
    s->posWidth[k] = t.width[k];
    plat::CopyText932(s->posLabel[k], sizeof s->posLabel[k], t.label[k]);
    if (k >= n) continue;
    cl += static_cast<size_t>(std::snprintf(centres + cl, sizeof centres - cl, "%i,", static_cast<int>(t.centre[k])));
    wl += static_cast<size_t>(std::snprintf(widths + wl, sizeof widths - wl, "%i,", static_cast<int>(t.width[k])));
  }
  char count[12];
  std::snprintf(count, sizeof count, "%i", n);
  // The keys go in together: a failed write leaves the settings file as it was.
  plat::IniSave save(iniPath);
  save.Write("POSCALINFO", "PosLevelN", count);
  save.Write("POSCALINFO", "PosCenter", centres);
  save.Write("POSCALINFO", "PosWidth", widths);
  for (int k = 0; k < n; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "PosLabel%i", k + 1);
    save.Write("POSCALINFO", key, s->posLabel[k]);
  }
  return save.Commit();
}

void PosValueText(const PosConversion& c, int32_t value, char* out, int size) {
  if (!out || size <= 0) return;
  if (!c.millivolts) {
    std::snprintf(out, static_cast<size_t>(size), "%i", static_cast<int>(value));
  } else if (c.vu <= 0) {
    std::snprintf(out, static_cast<size_t>(size), "---");
  } else {
    const int64_t mv = static_cast<int64_t>(value) * c.eu / c.vu;
    std::snprintf(out, static_cast<size_t>(size), "%5lli", static_cast<long long>(mv));
  }
}

bool PosParseEntry(const PosConversion& c, const char* text, bool width, int32_t* stored) {
  int64_t v = 0;
  if (!ParseInteger(text, &v)) return false;
  const int64_t limit = c.millivolts ? kMvLimit : kAdLimit;
  if (v > limit || v < (width ? 0 : -limit)) return false;
  if (c.millivolts) {
    if (c.eu == 0 || c.vu <= 0) return false;
    v = v * c.vu / c.eu + 1;
    if (v > kAdLimit || v < (width ? 0 : -kAdLimit)) return false;
  }
  *stored = static_cast<int32_t>(v);
  return true;
}

int PosCountEntry(int16_t count) { return count > 0 ? ClampCount(count) - 1 : 0; }

void PosSetLabel(PosTable* t, int row, const char* text) {
  if (row < 0 || row >= kBands) return;
  char cut[kLabelEditChars + 1] = {};
  plat::CopyText932(cut, sizeof cut, text ? text : "");
  plat::CopyText932(t->label[row], sizeof t->label[row], cut);
}

}  // namespace somnara
