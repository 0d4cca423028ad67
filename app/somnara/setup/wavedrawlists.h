// The wave display condition and polarity dialogs' logic, apart from their windows: the lists
// with their texts and values (list order is not code order), the copies the dialogs work on
// and what OK writes back. A value that no entry carries shows no entry (the page delay shows
// its first) and stays as it was unless another entry is chosen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/somnara/settings.h"

namespace somnara {

// One generated list: texts formatted once, values in list order.
struct ChoiceList {
  static constexpr int kMax = 128;
  static constexpr int kText = 16;
  int32_t count;
  char text[kMax][kText];
  int32_t value[kMax];
};

enum class WaveList : uint8_t { CrtHeight, CrtWidth, CalSize, PageDelay, EpochTime, PageTimeType, LffType };
// The list of one wave display control, in list order.
void BuildWaveList(WaveList which, ChoiceList* out);

// The entry index carrying value, -1 when none does.
int32_t ChoiceIndexOf(const ChoiceList& list, int32_t value);
// The value of entry index, `keep` when index names no entry.
int32_t ChoiceValueAt(const ChoiceList& list, int32_t index, int32_t keep);
// What a list shows at init for value: its entry, the first entry for the page delay when none
// matches, else -1 (no selection).
int32_t WaveListInitialIndex(WaveList which, const ChoiceList& list, int32_t value);

// Control ids of the wave display dialog.
constexpr int kGridRadio0 = 1350;  // 1350 + ShowGrid
constexpr int kEpochGridBox = 1290, kLabelBox = 1281, kCalValueBox = 1282, kMarkBox = 1283;
constexpr int kMarkLineBox = 1284, kMarkLabelBox = 1285;
constexpr int kCrtHeightCombo = 1286, kCrtWidthCombo = 1289, kCalSizeCombo = 1287, kPageDelayCombo = 1288;
constexpr int kEpochTimeCombo = 1305, kPageTimeTypeCombo = 1304, kLffTypeCombo = 1303;
constexpr int kSamePaperBox = 1370, kMinFullViewBox = 1371, kPageTimeChangeBox = 1388, kGestureBox = 1389;
constexpr int kWaveHelpButton = 1273;
constexpr uint32_t kWaveDrawHelp = 10024;

struct WaveDrawCopy {
  int16_t showGrid, showEpochGrid, showLabel, showCalValue, showMark, showMarkMode;
  int32_t crtHeight, crtWidth, calSize;
  int16_t fitPaperWidth, minFullViewSw;
  int32_t intervalTime, epochTime;
  int16_t pageTimeMode, pageTimeModeSw, gestureSw;
  int16_t lffType;  // RECORDHUB RHINFO_TC_INIT_TYPE
};

// The copy of the settings; GestureSw reads as 0 unless a plug-in made gestures available.
void TakeWaveDraw(const ViewerSettings& s, int16_t lffType, bool gestureShown, WaveDrawCopy* c);
// Every setting into s; answers the LFF type for RECORDHUB.
int16_t CommitWaveDraw(const WaveDrawCopy& c, ViewerSettings* s);

// A check box of the dialog changed: the copy field it stands for, or the mark bit it sets.
// False for an id that is no check box of the dialog.
bool WaveDrawCheck(WaveDrawCopy* c, int id, bool checked);
// A list selection: the entry's value (the two type lists store the entry index); false for an
// id that is no list of the dialog.
bool WaveDrawChoose(WaveDrawCopy* c, int id, int32_t index);
// The list that a control id shows, false for none.
bool WaveListOfControl(int id, WaveList* out);

// Polarity: the list of a signal type (Event and MARK have their own short list).
struct PolarityRow {
  int id;
  const char* label;
  int16_t type;
};
constexpr int kPolarityRows = 16;
const PolarityRow* PolarityRows();
// Codes in list order and their texts for a type.
int32_t PolarityListFor(int16_t type, const int16_t** codes, const char* const** texts);
// The list index for a code, -1 when the type's list has no such code.
int32_t PolarityIndexOf(int16_t type, int16_t code);
// The code of list index for the type, `keep` when index names no entry.
int16_t PolarityCodeAt(int16_t type, int32_t index, int16_t keep);

struct PolarityCopy {
  int16_t polarity[kSignalTypes];
};
void TakePolarity(const ViewerSettings& s, PolarityCopy* c);
void CommitPolarity(const PolarityCopy& c, ViewerSettings* s);

}  // namespace somnara
