/*
 * Describes each drop-down of the condition dialogs as a row tying a control id to a field of the
 * working copy, and builds its items on demand from the id. CondListSelection turns a stored value
 * into an item index and CondListChoose turns an index back into a value, so both depend on
 * CondListItems giving the same order each time. CondCopyLoad takes the values out of the record
 * and CondCopyStore puts them back, with the report-only mode stopping before the detection
 * values. Between those two calls nothing here touches the record.
 */
#include "plugins/airscan/panels/condlists.h"

#include "platform/ctext.h"

namespace airscan_plug {

namespace {

using W = CondWorkingCopy;

// Both ends are included when the step lands on them: 5 to 60 by 5 gives 12 items. The default
// format pads to two characters, so 5 is shown as " 5".
void Range(std::vector<CondItem>& out, int from, int to, int step, const char* f = "%2i") {
  for (int v = from; v <= to; v += step) out.push_back({plat::CText(f, v), v});
}
// Values stored in units of 1/scale, shown as decimals.
void Scaled(std::vector<CondItem>& out, int from, int to, int step, double scale, const char* f) {
  // The loop counts in stored integers and divides only for the text, so the stored value carries
  // no rounding: 600 with scale 1000 is shown as "0.6" and stored as 600.
  for (int v = from; v <= to; v += step) out.push_back({plat::CText(f, v / scale), v});
}

// Each row holds id, caption, field, recovery field and report flag. Only the two level rows name
// a recovery field, and only the last three are flagged for the report dialog. Rows with an empty
// caption hold the upper bound of the row before them.
const std::vector<CondList> kLists = {
    {2318, "Apnea Level (%)", &W::apneaLevel, &W::apneaRecoverLevel, false},
    {2319, "Hypopnea Level (%)", &W::hypopneaLevel, &W::hypopneaRecoverLevel, false},
    {2320, "Apnea Dur.(sec)", &W::apneaDuration, nullptr, false},
    {2321, "Hypopnea Dur.(sec)", &W::hypopneaDuration, nullptr, false},
    {2322, "Combine Dur. (sec)", &W::respCombineDur, nullptr, false},
    {2315, "SaO2 Down Level(%)", &W::hypoSaO2DownLevel, nullptr, false},
    {2317, "SaO2 Delay Time(s)", &W::hypoSaO2Delay, nullptr, false},
    {2310, "Duration (sec)", &W::legMinDuration, nullptr, false},
    {2311, "", &W::legMaxDuration, nullptr, false},
    {2313, "Periodic Interval", &W::legMinInterval, nullptr, false},
    {2312, "", &W::legMaxInterval, nullptr, false},
    {2314, "Group Count", &W::legGroupCount, nullptr, false},
    {2323, "Duration (sec)", &W::arousalMinDur, nullptr, false},
    {2324, "", &W::arousalMaxDur, nullptr, false},
    {2325, "Combine Dur. (sec)", &W::arousalCombineDur, nullptr, false},
    {2326, "EMG LFF (Hz)", &W::eegPassEMG, nullptr, false},
    {2336, "HR Level (%)", &W::arousalHRLevel, nullptr, false},
    {2329, "SaO2 Desaturation Level(%)", &W::desaturationLevel, nullptr, false},
    {2333, "SaO2 Min Limit Level (%)", &W::sao2LimitLevel, nullptr, false},
    {2334, "Time Unit Mode", &W::reportTimeMode, nullptr, true},
    {2335, "Index Mode", &W::reportIndexMode, nullptr, true},
    {2338, "SaO2 Index Mode", &W::reportSaO2IndexMode, nullptr, true},
};

}  // namespace

const std::vector<CondList>& CondLists() { return kLists; }

// The pointer leads into the constant table and stays valid; an unknown id gives nullptr, which
// callers must test.
const CondList* CondListOf(int id) {
  for (const CondList& l : kLists)
    if (l.id == id) return &l;
  return nullptr;
}

// The position of an item is the index the drop-down reports, so reordering items changes what a
// choice stores. An unknown id gives an empty list.
std::vector<CondItem> CondListItems(int id) {
  std::vector<CondItem> v;
  switch (id) {
    case 2318: Range(v, 5, 60, 5); break;
    case 2319: Range(v, 30, 90, 5); break;
    case 2320:
    case 2321:
    case 2313:
      Range(v, 3, 9, 1);
      // Single steps up to 9, then steps of 2 from 10. For 2313 that makes 7 + 16 = 23 items, for
      // 2320 and 2321 7 + 6 = 13; odd values above 9 are not offered.
      Range(v, 10, id == 2313 ? 40 : 20, 2);
      break;
    case 2322: Scaled(v, 600, 5000, 200, 1000.0, "%1.1f"); break;
    case 2315:
    case 2329: Scaled(v, 5, 80, 5, 10.0, "%1.1f"); break;
    case 2317: Range(v, 10, 60, 2); break;
    case 2310:
      // 0.5 s, the factory lower bound of a limb movement (LEGMinDuration 500), between the
      // 0.2-s steps: without it the factory condition would open with nothing chosen.
      Scaled(v, 200, 400, 200, 1000.0, "%2.1f");
      // Equal bounds add exactly one item, which lands at index 2, after 0.2 and 0.4.
      Scaled(v, 500, 500, 100, 1000.0, "%2.1f");
      Scaled(v, 600, 5000, 200, 1000.0, "%2.1f");
      break;
    case 2311: Scaled(v, 1000, 30000, 1000, 1000.0, "%2.1f"); break;
    // The first run stops at 58 so that 60 appears once, from the second run: 25 + 13 = 38 items.
    case 2312: Range(v, 10, 58, 2), Range(v, 60, 120, 5); break;
    case 2314: Range(v, 2, 8, 1); break;
    case 2323: Range(v, 1, 15, 1); break;
    case 2324: Range(v, 3, 40, 1); break;
    case 2325: Range(v, 1, 20, 1); break;
    case 2326: Scaled(v, 1500, 3000, 100, 100.0, "%.0f"); break;
    // OFF takes index 0 with value 0, so from there on index and value agree: index 5 stores 5.
    case 2336: v.push_back({" OFF ", 0}), Range(v, 1, 20, 1, " %2i "); break;
    case 2333: Range(v, 0, 70, 5, "%i"); break;
    case 2334: v = {{"Clock", 0}, {"min", 1}, {"sec", 2}}; break;
    case 2335:
    case 2338: v = {{"%TST", 0}, {"%SPT", 1}}; break;
    default: break;
  }
  return v;
}

// Looks for an exact match and does no rounding to a neighbour. For list 2320 the value 12 gives
// index 8 and the value 11 gives -1.
int CondListSelection(const CondWorkingCopy& c, int id) {
  const CondList* l = CondListOf(id);
  if (!l) return -1;
  const std::vector<CondItem> items = CondListItems(id);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].value == c.*l->field) return int(i);
  return -1;
}

// Changes nothing when it returns false, so a negative index from an empty selection and an index
// past the end are both harmless to the copy.
bool CondListChoose(CondWorkingCopy& c, int id, int index) {
  const CondList* l = CondListOf(id);
  const std::vector<CondItem> items = CondListItems(id);
  if (!l || index < 0 || size_t(index) >= items.size()) return false;
  c.*l->field = items[size_t(index)].value;
  // The recovery level follows the level by 10: index 3 of list 2318 stores 20 and sets recovery
  // to 30. A recovery value loaded from the record is kept until a level is chosen.
  if (l->recover) c.*l->recover = items[size_t(index)].value + 10;
  return true;
}

CondWorkingCopy CondCopyLoad(const RespAnalyInfo& r) {
  const airscan::RespAutoCondition& k = r.engine.cond;
  // The initialisers are matched by position to the declaration order of CondWorkingCopy. The
  // members share one type, so two swapped entries would still compile; a new field must be added
  // at the same place in both.
  return CondWorkingCopy{r.reportTimeMode,       r.reportIndexMode,     r.reportAwakeMode,
                         r.reportSaO2IndexMode,  r.showAmpGridSw,       r.showMarkEventSw,
                         r.autoLogHideSw,        r.autoGainWaveSw,      k.autoChSearchSw,
                         r.respFilterSw,         k.apneaLevel,          k.apneaRecoverLevel,
                         k.hypopneaLevel,        k.hypopneaRecoverLevel, k.apneaDuration,
                         k.hypopneaDuration,     k.respCombineDur,      k.plmAutoDetectPattern,
                         r.plmSelectPattern,     k.legMinDuration,      k.legMaxDuration,
                         k.legMinInterval,       k.legMaxInterval,      k.legGroupCount,
                         k.hypoSaO2DownLevel,    k.hypoSaO2Delay,       k.sao2LimitLevel,
                         k.eegPassEMG,           k.arousalMinDur,       k.arousalMaxDur,
                         k.arousalCombineDur,    k.arousalHRLevel,      k.desaturationLevel,
                         k.aCorrectArousalSw,    k.aCorrectPLMSw,       r.plmWakeStageSw};
}

void CondCopyStore(RespAnalyInfo& r, const CondWorkingCopy& c, bool reportOnly) {
  airscan::RespAutoCondition& k = r.engine.cond;
  // The switch and mode fields are 16 bits wide in the record while the copy uses 32, because the
  // lists point at int32_t members. The cast keeps the low 16 bits.
  auto u = [](int32_t v) { return uint16_t(v); };
  // What both dialogs show.
  r.reportTimeMode = u(c.reportTimeMode), r.reportIndexMode = u(c.reportIndexMode);
  r.reportAwakeMode = u(c.reportAwakeMode), r.reportSaO2IndexMode = u(c.reportSaO2IndexMode);
  r.showAmpGridSw = u(c.showAmpGridSw), r.showMarkEventSw = u(c.showMarkEventSw);
  r.autoLogHideSw = u(c.autoLogHideSw), r.autoGainWaveSw = u(c.autoGainWaveSw);
  r.plmSelectPattern = u(c.plmSelectPattern), r.plmWakeStageSw = u(c.plmWakeStageSw);
  // These two switches live in the condition struct but are written in both modes, so they must
  // stay above the early return.
  k.aCorrectArousalSw = u(c.aCorrectArousalSw), k.aCorrectPLMSw = u(c.aCorrectPLMSw);
  if (reportOnly) return;
  k.autoChSearchSw = u(c.autoChSearchSw);
  r.respFilterSw = u(c.respFilterSw);
  k.apneaLevel = c.apneaLevel, k.apneaRecoverLevel = c.apneaRecoverLevel;
  k.hypopneaLevel = c.hypopneaLevel, k.hypopneaRecoverLevel = c.hypopneaRecoverLevel;
  k.apneaDuration = c.apneaDuration, k.hypopneaDuration = c.hypopneaDuration;
  k.respCombineDur = c.respCombineDur, k.plmAutoDetectPattern = u(c.plmAutoDetectPattern);
  k.legMinDuration = c.legMinDuration, k.legMaxDuration = c.legMaxDuration;
  k.legMinInterval = c.legMinInterval, k.legMaxInterval = c.legMaxInterval, k.legGroupCount = c.legGroupCount;
  k.hypoSaO2DownLevel = c.hypoSaO2DownLevel, k.hypoSaO2Delay = c.hypoSaO2Delay;
  k.sao2LimitLevel = c.sao2LimitLevel, k.eegPassEMG = c.eegPassEMG;
  k.arousalMinDur = c.arousalMinDur, k.arousalMaxDur = c.arousalMaxDur;
  k.arousalCombineDur = c.arousalCombineDur, k.arousalHRLevel = c.arousalHRLevel;
  k.desaturationLevel = c.desaturationLevel;
}

}  // namespace airscan_plug
