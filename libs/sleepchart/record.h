// The HYPINFO record: everything the library keeps about one scoring of one night.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "sleepchart.h"

namespace sleepchart {

constexpr int32_t kSizeWord = 6712;
constexpr int32_t kPatientSizeWord = 3176;
constexpr int kStages = 9;
constexpr int kTopics = 16;
constexpr int kPatientSlots = 24;
constexpr int kRemPeriods = 32;
constexpr size_t kPatientSlotSize = 132;  // 131 characters and the terminator
constexpr size_t kPathField = 260;
constexpr int32_t kSpareSlots = 100;      // a stage buffer holds epochs + 100 slots
// No night needs more: a whole day at one-second epochs is 86400.
constexpr int32_t kMaxStageEpochs = 1 << 20;
constexpr int32_t kDefaultEpochSeconds = 30;  // stands in for an epoch length of 0

// One epoch slot of the stage buffer.
struct HypStageRec {
  int16_t preStage;
  uint16_t preTopics;
  int16_t stage;
  uint16_t topics;
  int16_t stageCopy;  // always the stage; the hypnogram draws it
};

struct HypAgreement {
  int32_t first, last;  // first and last scored epoch of the last calculation
  int32_t agreement;    // 1/100 percent
  int32_t compared;
};

struct HypArea {
  int32_t epochs, first, last;
  int32_t stageEpochs[kStages];
};

// The values of the sleep report that the files and the clocks share with the report.
struct HypReport {
  int32_t item1;  // added to clock times as seconds and kept as score item 4
  int32_t firstEpoch, endEpoch, sleepOnset, sleepOffset;
  int32_t tib, spt, tst, tstNoS1, waso, nremEpochs, remEpochs, remLatency, awakenings;
  int32_t latency[kStages];
  int32_t topicCount[3][kTopics];
  int32_t remCount, remMeanCycle, remMeanDuration;
  int32_t remStart[kRemPeriods], remDuration[kRemPeriods], remCycle[kRemPeriods], remInterval[kRemPeriods];
  int32_t firstS1Rem;  // first stage-1 REM epoch of the sleep period, 0 when none
};

// GDI objects of the record, opaque to the core (created and released by the gdi layer).
struct HypGdi {
  void* palette;
  void* pens[kStages];
  void* brushes[kStages];
};

// The drawing state of one hypnogram view; the windows on the record keep it here.
struct HypView {
  int16_t kind;            // 0 unattached, 1 fixed, 2 scrolling
  int32_t left, top, right, bottom;  // the layout rectangle of the last image
  void* image;             // the cached picture (a bitmap), nullptr: rebuild at the next paint
  int32_t cursorX;         // where the cursor line was last placed
  int32_t margin;          // the label column left of the graph, pixels
  int32_t topBand, bottomBand;  // the bands above and below the graph, pixels
  int32_t labelHeight;     // text height of the window's font without its internal leading
  int32_t rebuilds;        // pictures painted into the image (the tests watch it)
};

struct HypInfo {
  int32_t sizeWord;
  HypInfo* self;
  HBIOFILE heldFile;
  int16_t dataState, readOnly;
  int16_t waveLink, topicEnable, tempScore, timeMode, reportTimeMode, nonScoreSpt, flag43, dividChar;
  HypGdi gdi;
  uint16_t startTime[6];
  int16_t maxStage;
  HYPSTAGEDEF stages[kStages];
  HypArea areas[8];
  char scoreTitle[32];
  int16_t modified, scoreMode, userInfo;
  int32_t leftSpaceChrN;
  int32_t userData[8];
  int32_t remDetectEpochs;
  int32_t capacity;
  int32_t epochCount, preStageCount, loadedEpochs, recordEpochs, startOffset, epochSeconds, viewEpochs, viewStart;
  HypReport report;
  HypAgreement agreement;
  char recordTitle[64];
  char topicLabel[kTopics][16];
  char topicShort[kTopics][4];
  int32_t windowTick;
  int16_t windowFlags[2];
  int16_t showUpdateMark, compactPanel;
  int32_t currentEpoch, lastUpdatedEpoch, furthestUpdatedEpoch;
  uint16_t updateTime[6];
  int32_t scrollTrack;
  HypView views[4];
  HypStageRec* stageBuffer;  // capacity slots, or nullptr
  int32_t slots;             // slots allocated in stageBuffer
  int32_t patientSizeWord;
  int16_t patientChanged;
  char patient[kPatientSlots][kPatientSlotSize];
  uint32_t colors[kStages];  // COLORREF: red in the low byte
  int16_t buttons[kStages];
  char settingsPath[kPathField], dataPath[kPathField], csvFile[kPathField], metaFile[kPathField];
};

// The live record behind a handle, or nullptr.
HypInfo* Lock(HHYPINFO h);
inline HHYPINFO Handle(HypInfo* r) { return reinterpret_cast<HHYPINFO>(r); }

// The epoch length, 30 s when the record holds 0 (the record keeps the 30).
int32_t EpochSeconds(HypInfo& r);

// Slot index of a patient text id, -1 for an id without one.
int PatientSlot(int32_t textId);

// Copies text into a field of cap bytes when it fits (terminator included); false otherwise.
bool CopyIfFits(char* field, size_t cap, const char* text);

// ---- the stage buffer (stages.cpp) ----
// Slot e, or nullptr outside the buffer.
HypStageRec* Slot(HypInfo& r, int32_t epoch);
// Frees the buffer and resets the score state; allocates epochs + 100 slots.
bool CreateStageBuffer(HypInfo& r, int32_t epochs);
void FreeStageBuffer(HypInfo& r);
// Clears the score state of the record (counts, report, user values); the buffer stays.
void ResetScoreState(HypInfo& r);
// The stage of epoch e below the epoch count, 0 beyond it.
int16_t StageAt(const HypInfo& r, int32_t epoch);
// The stage panel's topic writers.
int32_t HypSetTopicInfo(HypInfo& r, int32_t epoch, int32_t topics, int32_t advance);
int32_t HypSetTopicInfoAt(HypInfo& r, int32_t epoch, int32_t topics, int32_t advance);
// The first table entry (stage code 1-9) whose score label equals label, 0 when none.
int StageWithScoreLabel(const HypInfo& r, const char* label);

// ---- clocks (record.cpp) ----
HYPCLOCK ClockOfSeconds(HypInfo& r, int64_t seconds);

// ---- settings (settings.cpp) ----
void HypReadBaseInfo(HypInfo& r, const char* path);
bool HypWriteBaseInfo(HypInfo& r, const char* path);
int32_t HypCreateStagePalette(HypInfo& r);

// ---- files (hypfile.cpp) ----
void CloseHeldFile(HypInfo& r);

// ---- the sleep report (report.cpp, reporttext.cpp) ----
void CalculateSleepReport(HypInfo& r);
// A report text: the layout's whole text (without its NUL) and the lines it holds.
struct ReportText {
  std::string text;
  int32_t lines = 0;
};
// Layout 1, 2 or 3 of the report; false for another layout.
bool BuildReportText(HypInfo& r, int layout, int32_t language, int32_t separator, ReportText& out);

}  // namespace sleepchart
