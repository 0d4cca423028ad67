/*
 * Maps the entries of the setting sheet's drop-down lists to stored values and back, and moves
 * settings between their stores and the copies the pages edit. Each Take function fills one copy
 * from ViewerSettings, RECORDHUB or the settings file, and its Commit partner writes it back, so
 * an edit has no effect before the commit. RefreshMonitorAfterOptions reads the settings and never
 * the copies, so it has to run after the commits to pass their values on.
 */
#include "app/somnara/setup/optionpages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brainwatch.h"
#include "platform/inifile.h"
#include "viewerlink.h"

namespace somnara {

namespace {

// Row index to signal type. The last row jumps from 15 to 20, so a row number must go through this
// table and not be turned into a type by adding 4.
constexpr int16_t kTypeRows[kOptionTypeRows] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20};
// Read with the same row index as kTypeRows, so both tables change together. A label left out
// would still compile, as a null pointer.
constexpr const char* kTypeLabels[kOptionTypeRows] = {"EEG",  "EOG",   "EMG",  "ECG", "Resp",     "Temp",    "Pressure",
                                                      "SaO2", "Audio", "Pulse", "GSR", "Position", "External"};

constexpr ListEntry kAutoBase[] = {{"  OFF  ", 0}, {" AUTO  ", 1}, {" MANUAL", 2}};

constexpr ListEntry kLowCut[] = {{" OFF", 0},      {"0.01", 10},     {"0.03", 30},     {"0.05", 50},
                                 {" 0.1", 100},    {" 0.3", 300},    {" 0.5", 500},    {" 1.0", 1000},
                                 {" 1.5", 1500},   {" 2.0", 2000},   {" 3.0", 3000},   {" 5.0", 5000},
                                 {"  10", 10000},  {"  20", 20000},  {"  30", 30000}};

constexpr ListEntry kHighCut[] = {{" OFF", 0},       {"  2K", 2000000}, {"  1K", 1000000}, {" 500", 500000},
                                  {" 300", 300000},  {" 200", 200000},  {" 100", 100000},  {"  60", 60000},
                                  {"  40", 40000},   {"  30", 30000},   {"  20", 20000},   {"  15", 15000},
                                  {"  10", 10000},   {"   5", 5000},    {"   2", 2000},    {"   1", 1000}};

// Whole hertz, unlike the two cut lists, whose values are in 0.001 Hz: 2K there is 2000000.
constexpr ListEntry kMains[] = {{" OFF ", 0}, {"  50 ", 50}, {"  60 ", 60}};

// The function-key actions in the order the lists offer them; each caption names the action.
constexpr ListEntry kFnActions[] = {
    {"プラグインへ送る", 0},
    {"前ページ", 100},
    {"半ページ戻る", 102},
    {"次ページ", 101},
    {"半ページ進む", 103},
    {"ページをエポックに合わせる", 108},
    {"カーソル モード 1", 20},
    {"カーソル モード 2", 21},
    {"カーソル モード 3", 22},
    {"カーソル モード 4", 23},
    {"計測スケール 表示/消去", 24},
    {"ページ時間 = エポック時間", 30},
    {"ページ時間 5 秒", 31},
    {"ページ時間 10 秒", 32},
    {"ページ時間 15 秒", 33},
    {"ページ時間 20 秒", 34},
    {"ページ時間 30 秒", 35},
    {"ページ時間 60 秒", 36},
    {"ページ時間 120 秒", 37},
    {"ページ時間 180 秒", 38},
    {"ページ時間 240 秒", 39},
    {"ページ時間 300 秒", 40},
    {"表示タイプ 切り替え", 70},
    {"表示タイプ 全体", 71},
    {"表示タイプ 脳波", 72},
    {"表示タイプ 呼吸", 73},
    {"呼吸・覚醒パネル ON/OFF", 80},
    {"肢運動・覚醒パネル ON/OFF", 81},
    {"マニュアル イベント 1", 120},
    {"マニュアル イベント 2", 121},
    {"マニュアル イベント 3", 122},
    {"マニュアル イベント 4", 123},
    {"マニュアル イベント 5", 124},
    {"マニュアル イベント 6", 125},
    {"マニュアル イベント 7", 126},
    {"マニュアル イベント 8", 127},
    {"マニュアル イベント 9", 128},
    {"マニュアル イベント 10", 129},
};
static_assert(sizeof kFnActions / sizeof kFnActions[0] == 38, "the 38 function-key actions");

// Holds the same codes in the same order as kFnActions, so an index means the same action in
// either language. The size checks compare counts only; two swapped entries would pass them.
constexpr ListEntry kFnActionsEnglish[] = {
    {"Send to plug-ins", 0},
    {"Previous page", 100},
    {"Half page back", 102},
    {"Next page", 101},
    {"Half page forward", 103},
    {"Align page to epoch", 108},
    {"Cursor mode 1", 20},
    {"Cursor mode 2", 21},
    {"Cursor mode 3", 22},
    {"Cursor mode 4", 23},
    {"Measuring scale on/off", 24},
    {"Page time = epoch time", 30},
    {"Page time 5 s", 31},
    {"Page time 10 s", 32},
    {"Page time 15 s", 33},
    {"Page time 20 s", 34},
    {"Page time 30 s", 35},
    {"Page time 60 s", 36},
    {"Page time 120 s", 37},
    {"Page time 180 s", 38},
    {"Page time 240 s", 39},
    {"Page time 300 s", 40},
    {"Display type: next", 70},
    {"Display type: Total", 71},
    {"Display type: EEG", 72},
    {"Display type: RESP", 73},
    {"Resp./arousal panels", 80},
    {"Limb/arousal panels", 81},
    {"Manual event 1", 120},
    {"Manual event 2", 121},
    {"Manual event 3", 122},
    {"Manual event 4", 123},
    {"Manual event 5", 124},
    {"Manual event 6", 125},
    {"Manual event 7", 126},
    {"Manual event 8", 127},
    {"Manual event 9", 128},
    {"Manual event 10", 129},
};
static_assert(sizeof kFnActionsEnglish / sizeof kFnActionsEnglish[0] == 38, "the 38 function-key actions");

// Takes the array by reference so that the count follows the table. The result only points at the
// entries, which last as long as the program.
template <size_t N>
constexpr ValueList ListOf(const ListEntry (&e)[N]) {
  return ValueList{e, static_cast<int32_t>(N)};
}

// The filter settings span the types 4 to 20; the lower types are not the sheet's.
constexpr int kFilterFirstType = 4, kFilterLastType = 20;

void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

int32_t ListIndexOf(const ValueList& list, int32_t value) {
  for (int32_t i = 0; i < list.count; ++i)
    if (list.entries[i].value == value) return i;
  return -1;
}

// Pairs with ListIndexOf: a low cut of 200 has no entry and gives -1, and -1 with keep = 200 gives
// 200 again. An index equal to count is refused too.
int32_t ListValueAt(const ValueList& list, int32_t index, int32_t keep) {
  return index >= 0 && index < list.count ? list.entries[index].value : keep;
}

const int16_t* OptionTypeRows() { return kTypeRows; }
const char* OptionTypeLabel(int row) { return row >= 0 && row < kOptionTypeRows ? kTypeLabels[row] : ""; }

ValueList AutoBaseList() { return ListOf(kAutoBase); }
ValueList LowCutList() { return ListOf(kLowCut); }
ValueList HighCutList() { return ListOf(kHighCut); }
ValueList MainsList() { return ListOf(kMains); }
ValueList FnActionList(bool english) { return english ? ListOf(kFnActionsEnglish) : ListOf(kFnActions); }

bool ParseDelaySeconds(const char* text, int32_t* ms) {
  if (!text || !ms) return false;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text) return false;  // no number at all
  while (*end == ' ' || *end == '\t') ++end;
  // strtod also accepts nan and inf, which the finite test stops. Anything left after trailing
  // blanks, such as the x of 1.5x, refuses the text.
  if (*end != 0 || !std::isfinite(seconds)) return false;
  const double value = std::trunc(seconds * 1000.0);
  // Tested on the truncated number and before the cast, so the conversion to int32_t cannot
  // overflow. 300.0009 s becomes 300000 and passes; 300.1 s becomes 300100 and is refused.
  if (value < LINK_DELAY_MIN || value > LINK_DELAY_MAX) return false;
  *ms = static_cast<int32_t>(value);
  return true;
}

void FormatDelaySeconds(int32_t ms, char* out, size_t size) {
  std::snprintf(out, size, "%3.1f", ms / 1000.0);
}

// Copies the whole array, including types without a row on the page. The size is that of the copy,
// so both arrays must keep the same element type and length.
void TakeDisplay(const ViewerSettings& s, DisplayCopy* c) {
  std::memcpy(c->showCurVal, s.showCurVal, sizeof c->showCurVal);
  c->linkAplSw = s.linkAplSw;
  c->videoLinkDelay = s.videoLinkDelay;
}

// Writes every type back, so a change made to these settings after TakeDisplay is overwritten by
// the copy.
void CommitDisplay(const DisplayCopy& c, ViewerSettings* s) {
  std::memcpy(s->showCurVal, c.showCurVal, sizeof s->showCurVal);
  s->linkAplSw = c.linkAplSw;
  s->videoLinkDelay = c.videoLinkDelay;
}

void TakeAutoBase(const ViewerSettings& s, AutoBaseCopy* c) { std::memcpy(c->autoBase, s.autoBase, sizeof c->autoBase); }
void CommitAutoBase(const AutoBaseCopy& c, ViewerSettings* s) { std::memcpy(s->autoBase, c.autoBase, sizeof s->autoBase); }

void TakePrint(const ViewerSettings& s, const char* iniPath, PrintCopy* c) {
  plat::IniGetString("PRINTFREE0", "Text0", "", c->text0, sizeof c->text0, iniPath);
  plat::IniGetString("PRINTFREE0", "Text1", "", c->text1, sizeof c->text1, iniPath);
  c->previewPrint = s.previewPrint;
  c->privateMask = s.privateMask;
  c->doubleExe = static_cast<int16_t>(plat::IniGetInt("INITIAL", "DoubleExe", 0, iniPath));
}

bool CommitPrint(const PrintCopy& c, ViewerSettings* s, const char* iniPath) {
  // Both settings are assigned before the file is touched and stay assigned when the save fails.
  s->previewPrint = c.previewPrint;
  s->privateMask = c.privateMask;
  char text0[kFreeTextSize], text1[kFreeTextSize], doubleExe[16];
  CopyText(text0, sizeof text0, c.text0);
  CopyText(text1, sizeof text1, c.text1);
  std::snprintf(doubleExe, sizeof doubleExe, "%i", c.doubleExe);
  plat::IniSave save(iniPath);
  save.Write("PRINTFREE0", "Text0", text0);
  save.Write("PRINTFREE0", "Text1", text1);
  save.Write("PRINTFREE1", "Text0", text0);
  save.Write("PRINTFREE1", "Text1", text1);
  save.Write("INITIAL", "DoubleExe", doubleExe);
  return save.Commit();
}

void TakeFilter(const ViewerSettings& s, HRECORDHUB hub, FilterCopy* c) {
  c->autoFilterSet = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_AUTO_FILTER_SET, 0));
  c->initFilterOn = s.initFilterOn;
  c->mainsFrequency = s.defaultHumFreq;
  for (int t = 0; t < kSignalTypes; ++t) {
    // Types outside 4 to 20 get 0, which leaves no element of the copy unset; CommitFilter skips
    // them, so those zeros never reach the hub. Types 16 to 19 have no row but are read and
    // written back as well.
    const bool edited = t >= kFilterFirstType && t <= kFilterLastType;
    c->lowCut[t] = edited ? RECORDHUBGetInfo(hub, RHINFO_TYPE_LOWCUT, t) : 0;
    c->highCut[t] = edited ? RECORDHUBGetInfo(hub, RHINFO_TYPE_HIGHCUT, t) : 0;
  }
}

void CommitFilter(const FilterCopy& c, ViewerSettings* s, HRECORDHUB hub) {
  // Reduces the setting to the two values a click can give: 0 and 2 become 2, 1 stays 1. A stored
  // 0 is therefore gone after a commit.
  RECORDHUBSetInfo(hub, RHINFO_AUTO_FILTER_SET, 0, OriginalFilterChecked(c.autoFilterSet) ? 2 : 1);
  s->initFilterOn = c.initFilterOn;
  s->defaultHumFreq = c.mainsFrequency;
  for (int t = kFilterFirstType; t <= kFilterLastType; ++t) {
    RECORDHUBSetInfo(hub, RHINFO_TYPE_LOWCUT, t, c.lowCut[t]);
    RECORDHUBSetInfo(hub, RHINFO_TYPE_HIGHCUT, t, c.highCut[t]);
  }
}

void TakeFnKeys(const ViewerSettings& s, FnKeyCopy* c) { std::memcpy(c->fn, s.fn, sizeof c->fn); }
void CommitFnKeys(const FnKeyCopy& c, ViewerSettings* s) { std::memcpy(s->fn, c.fn, sizeof s->fn); }

void RefreshMonitorAfterOptions(MonitorPort& m, HRECORDHUB hub, const RecordingView& v, const ViewerSettings& s) {
  // Sent before the openMode test, so the hub gets the mains frequency even with no recording
  // open.
  RECORDHUBSetInfo(hub, RHINFO_DEFAULT_MAINS, 0, s.defaultHumFreq);
  if (!v.openMode) return;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    const int32_t type = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, v.HubChannel(i));
    // A type outside the tables uses the settings of type 0, which keeps the two array reads below
    // in range.
    const int t = type >= 0 && type < kSignalTypes ? type : 0;
    const int64_t current = m.Get(BWP_CHVALUEMODE, i);
    // With a current mode of 0x1235 and a setting of 2 this gives 0x1230 | 2 = 0x1232. Masking the
    // setting keeps a larger value from spilling into the upper bits.
    m.Set(BWP_CHVALUEMODE, i, (current & 0xFFF0) | (s.showCurVal[t] & 0x000F));
    m.Set(BWP_CHAUTOBASE, i, s.autoBase[t]);
  }
}

}  // namespace somnara
