// The Pes trend graph's numbers.
#include "pesview.h"

#include <algorithm>
#include <cmath>

#include "libs/breathkit/record/textfmt.h"

namespace breathkit::view {

namespace {

// One row per display kind, indexed by the kind number, so the row order must follow the kinds. A
// null unit means the kind has none, and PesUnit hands it on as null.
struct KindRow {
  const char* title;
  const char* unit;
  const char* entry;
  const char* menu;
};
const KindRow kKinds[kPesKinds] = {
    {"Pes Event Duration", " (sec)", " Pes Event Duration ", "Duration Scale"},
    {"Pes Count", nullptr, " Pes Count ", "Count Scale"},
    {"Pes Nadir Amp", " (cm)", " Pes Nadir Amp ", "Nadir Amp Scale"},
    {"Pes Nadir P-P", " (cm)", " Pes Nadir P-P ", "Nadir P-P Scale"},
    {"Pes Cycle", " (sec)", " Pes Cycle ", "Cycle Scale"},
    {"Pes Ratio", " (cm/sec)", " Pes Ratio ", "Ratio Scale"},
    {"Pes Ratio Index", " (cm/sec)", " Pes Ratio Index", "Ratio Scale"},
    {"Pes Base Level", " (cm)", " Pes Base Level ", "Base Level Scale"},
    {"Pes Area", " (cm*sec)", " Pes Area ", "Area Scale"},
    {"Pes(-) Area", " (cm*sec)", " Pes Area(-) ", "Area Scale"},
    {"Pes(+) Area", " (cm*sec)", " Pes Area(+) ", "Area Scale"},
};

// Guards each lookup that uses the caller's kind as an index, because the tables have exactly
// kPesKinds rows.
bool KindOk(int kind) { return kind >= 0 && kind < kPesKinds; }

// The scale entries: which bound they write and their values.
struct ScaleTable {
  // Entry i of a table has id firstId + i, so reordering or inserting values changes what an id
  // stores.
  uint32_t firstId;
  int count;
  const int32_t* values;
  bool lower;  // the lower bound (kinds 2 and 5); kind 7 writes both
};
const int32_t kDur[] = {10, 20, 30, 40, 50, 60, 80, 100, 120, 140, 160, 180};
const int32_t kCount[] = {5, 10, 15, 20, 25, 30};
const int32_t kAmp[] = {-10, -20, -30, -40, -50, -60, -70, -80, -90, -100};
const int32_t kPp[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150, 180, 200};
const int32_t kCycle[] = {5, 10, 15, 20};
// Stored in hundredths, like the slot's bounds for this kind: -50 stands for -0.5 cm/sec.
const int32_t kRatio[] = {-50, -100, -150, -200, -250, -300};
const int32_t kIndex[] = {100, 150, 200, 300, 400, 500, 1000, 1500, 2000};
const int32_t kBase[] = {5, 10, 15, 20, 25, 30, 40, 50};
const int32_t kArea[] = {200, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000};
// The count must match the length of its array, since it is the only limit on indexing. The three
// area kinds share the ids from 1500, so an area id alone does not tell which kind it belongs to.
const ScaleTable kTables[kPesKinds] = {
    {1250, 12, kDur, false}, {1400, 6, kCount, false}, {1420, 10, kAmp, true}, {1450, 14, kPp, false},
    {1410, 4, kCycle, false}, {1480, 6, kRatio, true}, {1490, 9, kIndex, false}, {1550, 8, kBase, false},
    {1500, 11, kArea, false}, {1500, 11, kArea, false}, {1500, 11, kArea, false},
};

// Takes the stored value; only kinds 5 and 6 are scaled by 0.01 for display, so 1000 of kind 6
// reads 10.0.
std::string ScaleLabel(int kind, int32_t v) {
  switch (kind) {
    case 0: return fmt::Format("%3isec", {v});
    case 1: return fmt::Format("%3i ", {v});
    case 2: return fmt::Format("%5icm ", {v});
    case 3: return fmt::Format("%4icm ", {v});
    case 4: return fmt::Format("%3isec", {v});
    case 5: return fmt::Format(" %3.1fcm/sec", {v * 0.01});
    case 6: return fmt::Format("%5.1f ", {v * 0.01});
    case 7: return fmt::Format("%4icm ", {v});
    default: return fmt::Format("%5icm*sec", {v});
  }
}

}  // namespace

const char* PesTitle(int kind) { return KindOk(kind) ? kKinds[kind].title : "---"; }
const char* PesUnit(int kind, bool print) {
  if (!KindOk(kind)) return nullptr;
  if (print && kind == 6) return " ";
  return kKinds[kind].unit;
}
const char* PesKindEntry(int kind) { return KindOk(kind) ? kKinds[kind].entry : ""; }
const char* PesScaleMenuName(int kind) { return KindOk(kind) ? kKinds[kind].menu : ""; }

// The duration counts steps of divTime milliseconds: 75 steps of 200 give 15 s. Kind 2 is taken
// relative to the base level that kind 7 shows: -30.5 with a base of 2.5 gives -33.
double PesMeasure(int kind, const PesIndexRecord& e, int32_t divTime) {
  switch (kind) {
    case 0: return e.duration * double(divTime) * 0.001;
    case 1: return e.a[0];
    case 2: return double(e.b[0]) - e.b[7];
    case 3: return e.b[1];
    case 4: return e.b[3] * 0.001;
    case 5: return e.b[2];
    case 6: return e.b[4];
    case 7: return e.b[7];
    case 8: return double(e.b[6]) + e.b[5];
    case 9: return e.b[5];
    case 10: return e.b[6];
    default: return 0;
  }
}

// For a valid kind both bounds are written even when the result is false; for an invalid kind they
// stay untouched.
bool PesScale(const RespTrendSlot& s, int kind, double* lower, double* upper) {
  if (!KindOk(kind)) return false;
  const double unit = kind == 5 || kind == 6 ? 0.01 : 1.0;
  *lower = s.itemMin[kind] * unit, *upper = s.itemMax[kind] * unit;
  return *upper > *lower;
}

// Labels count up from the lower bound in fifths of the span: -2 to 0 gives -1.60 for k = 1. Wider
// spans get fewer decimals, and counts are cut to whole numbers.
std::string PesScaleLabel(int kind, double lower, double upper, int k) {
  const double span = upper - lower, v = lower + span * k / 5;
  if (kind == 1 || span > 100) return fmt::Format("%i", {int32_t(std::trunc(v))});
  if (span > 10) return fmt::Format("%3.1f", {v});
  return fmt::Format("%2.2f", {v});
}

// Only the low 16 bits select the colour; higher bits of the code are ignored.
int PesColor(int32_t code) {
  const int32_t c = code & 0xFFFF;
  return c >= 256 && c <= 260 ? int(c - 255) : -1;
}

PesBar PesBarOf(double m, double lower, double upper, int32_t plotHeight) {
  const double span = upper - lower;
  // Written as a negated comparison so that a NaN span is turned away too, before the division
  // below.
  if (!(span > 0) || plotHeight <= 0) return {0, 0};
  auto at = [&](double v) {
    const double h = std::trunc((v - lower) * plotHeight / span);
    // Clamped while still a double, so a measure far off the scale cannot overflow the conversion
    // to int32_t.
    return int32_t(std::clamp(h, 0.0, double(plotHeight)));
  };
  // On a scale of -80 to 0 over 160 pixels, -20 gives 60 * 160 / 80 = 120 and zero gives 160. When
  // zero lies outside the scale, its end rests on the nearer edge of the plot.
  return {at(m), at(0.0)};
}

bool PesScaleCommand(RespTrendSlot& s, int kind, uint32_t id) {
  if (!KindOk(kind)) return false;
  // The ratio index entries write the upper bound of the current kind, as the area entries do.
  if (id >= 1490 && id < 1499) {
    s.itemMax[kind] = kIndex[id - 1490];
    return true;
  }
  if (id >= 1500 && id < 1511) {
    s.itemMax[kind] = kArea[id - 1500];
    return true;
  }
  for (int k = 0; k < kPesKinds; ++k) {
    const ScaleTable& t = kTables[k];
    // Kinds 6 and 8 to 10 were handled by the ranges above. Other ids belong to one table each,
    // and that table's kind is written whatever the current kind is: 1429 sets the lower bound of
    // kind 2 even while kind 0 is shown. Testing id against firstId first keeps the unsigned
    // subtraction below from wrapping.
    if (k == 6 || k >= 8 || id < t.firstId || id >= t.firstId + uint32_t(t.count)) continue;
    const int32_t v = t.values[id - t.firstId];
    // The base level scale is kept symmetric about zero: 5 stores -5 to 5.
    if (k == 7) s.itemMax[7] = v, s.itemMin[7] = -v;
    else if (t.lower) s.itemMin[k] = v;
    else s.itemMax[k] = v;
    return true;
  }
  return false;
}

// For kind 7 the current value is the upper bound, the positive half of its pair. An invalid kind
// returns an empty list and leaves current unset.
std::vector<PesScaleEntry> PesScaleEntries(const RespTrendSlot& s, int kind, int32_t* current) {
  std::vector<PesScaleEntry> v;
  if (!KindOk(kind)) return v;
  const ScaleTable& t = kTables[kind];
  *current = t.lower ? s.itemMin[kind] : s.itemMax[kind];
  for (int i = 0; i < t.count; ++i) v.push_back({t.firstId + uint32_t(i), ScaleLabel(kind, t.values[i]), t.values[i]});
  return v;
}

}  // namespace breathkit::view
