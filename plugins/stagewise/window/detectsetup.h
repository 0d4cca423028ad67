// What the component detection setup sheet decides without a window: its edit fields and their
// ranges as one table, how a typed text becomes a stored value, the wave-count and angle lists,
// and the working and backup copies that OK, Cancel and "Page Check" move between the pages and
// the instance record. The sheet's pages (setupsheet.cpp) only carry these out.
#pragma once
#include <cstdint>
#include <string>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// The pages in their sheet order: the nine components, then the FFT bands.
constexpr int kSetupPages = 10;
constexpr int kFFTPage = 9;

enum class FieldKind : uint8_t {
  Hundredths,  // hertz typed with decimals, stored in hundredths (the format says the decimals shown)
  Integer,
};

// Where a field's value lives: a component's condition, the EOG-EMG epoch level, or the FFT
// filter edges.
enum class FieldHome : uint8_t { Condition, EpochLevel, FFTMin, FFTMax };

struct SetupField {
  int8_t page;
  int32_t id;
  FieldKind kind;
  FieldHome home;
  int32_t AUTOSTAGECOMPCOND::*member;  // for FieldHome::Condition
  int32_t min, max;                    // stored units, both ends included
  const char* format;
};

// Every edit field of the sheet, page by page.
const SetupField* SetupFields(int32_t* count);
// The field of a page's control id; null when the page has no such edit.
const SetupField* FindSetupField(int page, int32_t id);

// A typed text read as its field stores it. Decimals are read digit by digit (8.567 gives 856,
// 2.01 gives 201: no binary fraction in between); a text that is not a number reads 0. Only the
// first 31 characters count.
int32_t ReadFieldText(FieldKind kind, const char* text);
// A stored value as its field shows it.
std::string ShowFieldValue(const SetupField& f, int32_t value);

struct FieldCommit {
  bool accepted;      // false: the page beeps and keeps the old value
  int32_t value;      // the value now held
  std::string shown;  // the field's text again
};
FieldCommit CommitFieldText(const SetupField& f, const char* text, int32_t current);

// ---- lists ------------------------------------------------------------------------------

// The wave-count list of a wave-train page ("   OFF ", then the counts): the counts it offers;
// false for a page without one. The list stores the count itself (OFF = 0), which is what the
// analysis takes as the least number of waves in a train.
bool WaveCountRange(int page, int32_t* first, int32_t* last);
int32_t WaveCountOfEntry(int page, int32_t entry);
// The entry that shows a stored count; -1 when the list has no such count.
int32_t WaveCountEntry(int page, int32_t count);
std::string WaveCountText(int32_t count);  // "   OFF " for 0, else "  %2i  "
// The REMs angle list: " %2i " for 5, 10, ... 75.
constexpr int32_t kAngleEntries = 15;
constexpr int32_t AngleOfEntry(int32_t entry) { return 5 * entry + 5; }
constexpr int32_t AngleEntry(int32_t angle) { return angle / 5 - 1; }

// The graph of a component page.
struct PageGraph {
  int32_t id, type, rankLines, fontIndex;
  uint32_t slots;  // bit n: analysis slot n shown
};
PageGraph PageGraphOf(int page);
// Control ids of a page: its enable box, filter combo, wave-count combo (0: none), angle combo
// (0: none) and its Page Check, << and >> buttons.
struct PageControls {
  int32_t enable, filter, waveCount, angle, pageCheck, prev, next;
};
PageControls PageControlsOf(int page);

// ---- working and backup copies ------------------------------------------------------------

struct FFTCopy {
  int16_t FFTScoreSw;
  int32_t FFTMinFreq, FFTMaxFreq;
  AUTOSTAGEFFTBAND band[kFFTBands];
};

// The sheet's module-wide storage: one sheet at a time.
struct SetupCopies {
  AUTOSTAGECOMPCOND work[kComponentPlaces], backup[kComponentPlaces];
  FFTCopy fftWork, fftBackup;
  int32_t epochLevelWork, epochLevelBackup;
  bool shown[kSetupPages];
};

// A page shown for the first time takes its working and backup copies from the record.
void SetupPageInit(SetupCopies& c, const AUTOSTAGEINFO& info, int page);
// "Page Check": the working copy into the record (the EOG-EMG epoch level waits for OK).
void SetupPageCheck(SetupCopies& c, AUTOSTAGEINFO& info, int page);
// OK and Cancel of a page: the working copy (with the EOG-EMG epoch level) or the backup into
// the record; a page never shown leaves the record as it is. The sheet's forms do every page.
void SetupPageApply(SetupCopies& c, AUTOSTAGEINFO& info, int page);
void SetupPageReset(SetupCopies& c, AUTOSTAGEINFO& info, int page);
void SetupSheetApply(SetupCopies& c, AUTOSTAGEINFO& info);
void SetupSheetReset(SetupCopies& c, AUTOSTAGEINFO& info);
// The rank graph moved a rank pair in the record: the working copy follows.
void SetupTakeRanks(SetupCopies& c, const AUTOSTAGEINFO& info, int page, bool frequencies);
// A band read back from its scale: equal limits open to 0.50 Hz, a reversed pair is swapped.
void SetupBandLimits(int32_t* low, int32_t* high);
// The working value an edit field shows and commits into.
int32_t* SetupFieldValue(SetupCopies& c, const SetupField& f);

}  // namespace stagewise
