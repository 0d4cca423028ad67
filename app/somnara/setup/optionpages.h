// The Option Setup sheet's logic, apart from its windows: the lists of every page with their
// entry <-> value mapping, the copies each page works on, what confirming a page writes back,
// and the monitor refresh that follows the sheet. A list shows the entry whose value equals
// the copy; a value that no entry carries shows no entry and stays as it was.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/somnara/settings.h"
#include "app/somnara/recording/view.h"
#include "recordhub.h"

namespace somnara {

struct ListEntry {
  const char* text;
  int32_t value;
};

struct ValueList {
  const ListEntry* entries;
  int32_t count;
};

// The entry index that carries value, -1 when none does.
int32_t ListIndexOf(const ValueList& list, int32_t value);
// The value of entry index; `keep` when index names no entry (no selection).
int32_t ListValueAt(const ValueList& list, int32_t index, int32_t keep);

// The signal types the per-type rows of the pages edit, in row order (EEG ... Position, External).
constexpr int kOptionTypeRows = 13;
const int16_t* OptionTypeRows();
// Row label of each per-type row ("EEG", ..., "External").
const char* OptionTypeLabel(int row);

ValueList AutoBaseList();   // "  OFF  ", " AUTO  ", " MANUAL"
ValueList LowCutList();     // 0.001 Hz
ValueList HighCutList();    // 0.001 Hz
ValueList MainsList();      // " OFF ", "  50 ", "  60 "
// The 38 function-key actions in list order, with Japanese captions, or English ones for an
// English viewer (the page's one template serves both languages).
ValueList FnActionList(bool english = false);

// Control ids of the pages.
constexpr int kShowCurValBoxes[kOptionTypeRows] = {1353, 1354, 1355, 1356, 1358, 1359, 1360,
                                                    1361, 1362, 1363, 1364, 1365, 1366};
constexpr int kLinkAplBox = 1367, kDelayEdit = 1392;
constexpr int kAutoBaseCombo0 = 1601;   // 1601-1612 and 1613, the rows in order
constexpr int kFreeComment1 = 1300, kFreeComment2 = 1301, kPreviewBox = 1303, kPrivateMaskBox = 1490,
              kDoubleExeBox = 1304;
constexpr int kOriginalFilterBox = 1600, kFilterAtOpenBox = 1614;
constexpr int kLowCutCombo0 = 1601, kHighCutCombo0 = 1650, kMainsCombo = 1663;
constexpr int kFnCombo0 = 1376;         // F1-F12: 1376-1387
constexpr int kFnGroup = 1375;          // the frame around the twelve lists
constexpr int kFreeTextSize = 128;      // 127 characters and the terminator

// The delay edit: decimal seconds, multiplied by 1000 and truncated to whole milliseconds.
// False (and *ms untouched) for a text that is not one number or lies outside -300 to 300 s.
bool ParseDelaySeconds(const char* text, int32_t* ms);
// The delay as the edit shows it ("%3.1f" seconds).
void FormatDelaySeconds(int32_t ms, char* out, size_t size);

struct DisplayCopy {
  int16_t showCurVal[kSignalTypes];
  int16_t linkAplSw;
  int32_t videoLinkDelay;
};
struct AutoBaseCopy {
  int16_t autoBase[kSignalTypes];
};
struct PrintCopy {
  char text0[kFreeTextSize], text1[kFreeTextSize];
  int16_t previewPrint, privateMask, doubleExe;
};
struct FilterCopy {
  int16_t autoFilterSet;      // RHINFO_AUTO_FILTER_SET as read; a click stores 2 or 1
  int16_t initFilterOn;
  int32_t mainsFrequency;     // PLAYINFO DefaultHumFreq
  int32_t lowCut[kSignalTypes], highCut[kSignalTypes];
};
struct FnKeyCopy {
  int16_t fn[kFunctionKeys];
};

// Page 1 to 5 of the sheet: its copy is taken when the page is first shown (`shown`), and only
// a page shown writes anything back.
struct OptionCopies {
  bool shown[5];
  DisplayCopy display;
  AutoBaseCopy autoBase;
  PrintCopy print;
  FilterCopy filter;
  FnKeyCopy fnKeys;
};

void TakeDisplay(const ViewerSettings& s, DisplayCopy* c);
void CommitDisplay(const DisplayCopy& c, ViewerSettings* s);
void TakeAutoBase(const ViewerSettings& s, AutoBaseCopy* c);
void CommitAutoBase(const AutoBaseCopy& c, ViewerSettings* s);
// The free texts and DoubleExe are read from the settings file (PRINTFREE0, INITIAL).
void TakePrint(const ViewerSettings& s, const char* iniPath, PrintCopy* c);
// PreviewPrint and PrivateMask into the settings; both free-text sections and DoubleExe into the
// settings file at once, in one replacement of the file. False when the file was not written.
bool CommitPrint(const PrintCopy& c, ViewerSettings* s, const char* iniPath);
void TakeFilter(const ViewerSettings& s, HRECORDHUB hub, FilterCopy* c);
void CommitFilter(const FilterCopy& c, ViewerSettings* s, HRECORDHUB hub);
void TakeFnKeys(const ViewerSettings& s, FnKeyCopy* c);
void CommitFnKeys(const FnKeyCopy& c, ViewerSettings* s);

// "Load Original Filter" is shown checked for a setting of 0 or 2.
inline bool OriginalFilterChecked(int16_t autoFilterSet) { return autoFilterSet == 0 || autoFilterSet == 2; }

// After the sheet, whichever button closed it: the default mains frequency into RECORDHUB, then
// per display channel the value mode (low 4 bits from the channel type's setting, the upper 12
// kept from the monitor) and the auto-baseline mode. Nothing per channel without a recording.
void RefreshMonitorAfterOptions(MonitorPort& m, HRECORDHUB hub, const RecordingView& v, const ViewerSettings& s);

}  // namespace somnara
