// The stage buffer: stages and pre-stages per epoch with their topic bits, acceptance of a
// temporary score, the agreement of stage and pre-stage, update marks and sleep classes.
#include <cstdlib>
#include <cstring>

#include "platform/seams.h"
#include "record.h"

namespace sleepchart {
namespace {

void StampUpdateTime(HypInfo& r) {
  const plat::LocalTime t = plat::NowLocal();
  const int v[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; ++i) r.updateTime[i] = uint16_t(v[i]);
}


// Where a writer puts epoch e given the count it appends at; -1 when refused.
int32_t Target(const HypInfo& r, int32_t epoch, int32_t count) {
  // A negative epoch means append. With 1000 epochs counted it targets epoch 1000, and once the
  // count reaches the capacity it is refused.
  if (epoch < 0) return count < r.capacity ? count : -1;
  return epoch < r.capacity ? epoch : -1;
}

// With advance the cursor goes to the epoch after the one written, which may lie at the count
// itself.
void MoveCurrent(HypInfo& r, int32_t epoch, int32_t advance) { r.currentEpoch = advance ? epoch + 1 : epoch; }

// Score labels of the sleep classes, by ScoreMode: NREM, then REM.
struct ClassLabels {
  // Each array is longer than its longest list, so the unfilled entries are null and end the walk
  // in InList. A longer list needs a larger array.
  const char* nrem[7];
  const char* rem[3];
};
const ClassLabels kClasses[4] = {
    {{"1", "2", "3", "4", "A"}, {"R", "S"}},
    {{"1", "2", "3", "4", "A"}, {"R", "S"}},
    {{"1", "2", "3", "4", "N", "A"}, {"R", "S"}},
    {{"I", "Q"}, {"A"}},
};

bool InList(const char* const* list, const char* label) {
  for (; *list; ++list)
    if (std::strcmp(*list, label) == 0) return true;
  return false;
}

}  // namespace

// Leaves stageBuffer and slots alone: CreateStageBuffer still needs them, and it sets the counts
// again after this call. Latencies restart at -1 rather than 0.
void ResetScoreState(HypInfo& r) {
  r.modified = 0;
  r.userInfo = 0;
  std::memset(r.userData, 0, sizeof r.userData);
  r.epochCount = r.capacity = r.currentEpoch = r.startOffset = 0;
  r.preStageCount = r.loadedEpochs = 0;
  r.report = HypReport{};
  for (int32_t& l : r.report.latency) l = -1;
  r.agreement.first = r.agreement.last = 0;
}

HypStageRec* Slot(HypInfo& r, int32_t epoch) {
  // Bounded by the allocated slots, not the epoch count, so that writers can reach the spare
  // slots. The pointer goes stale once the buffer is freed or replaced.
  return r.stageBuffer && epoch >= 0 && epoch < r.slots ? &r.stageBuffer[epoch] : nullptr;
}

int16_t StageAt(const HypInfo& r, int32_t epoch) {
  return r.stageBuffer && epoch >= 0 && epoch < r.epochCount && epoch < r.slots ? r.stageBuffer[epoch].stage : 0;
}

void FreeStageBuffer(HypInfo& r) {
  std::free(r.stageBuffer);
  r.stageBuffer = nullptr;
  r.slots = 0;
}

bool CreateStageBuffer(HypInfo& r, int32_t epochs) {
  if (epochs <= 0 || epochs > kMaxStageEpochs) return false;
  // The spare slots let a record grow past its initial count: 1000 epochs with 100 spare accept
  // writes up to epoch 1099.
  const int32_t slots = epochs + kSpareSlots;
  // A buffer of the same size is cleared in place (each score file load asks for one again).
  if (r.stageBuffer && r.slots == slots) {
    ResetScoreState(r);
    std::memset(r.stageBuffer, 0, size_t(slots) * sizeof(HypStageRec));
  } else {
    FreeStageBuffer(r);
    ResetScoreState(r);
    r.stageBuffer = static_cast<HypStageRec*>(std::calloc(size_t(slots), sizeof(HypStageRec)));
  }
  // On a failed allocation the old buffer is already gone, and its counts and slots are zero, so
  // the record is left empty but consistent.
  if (!r.stageBuffer) return false;
  r.slots = slots;
  r.epochCount = r.loadedEpochs = epochs;
  r.capacity = slots;
  return true;
}

int StageWithScoreLabel(const HypInfo& r, const char* label) {
  // The first match wins and is returned as a 1-based stage number; 0 means no stage has the
  // label.
  for (int k = 0; k < kStages; ++k)
    if (std::strcmp(r.stages[k].scoreLabel, label) == 0) return k + 1;
  return 0;
}

int32_t HypSetTopicInfoAt(HypInfo& r, int32_t epoch, int32_t topics, int32_t advance) {
  HypStageRec* s = Slot(r, epoch);
  if (!s || epoch >= r.capacity) return -1;
  // Topics set here go to the stage and the pre-stage alike, so they show in either score and
  // survive acceptance.
  s->topics = s->preTopics = uint16_t(topics);
  if (epoch >= r.epochCount) r.epochCount = epoch + 1;
  MoveCurrent(r, epoch, advance);
  return r.epochCount;
}

int32_t HypSetTopicInfo(HypInfo& r, int32_t epoch, int32_t topics, int32_t advance) {
  if (epoch >= 0) return HypSetTopicInfoAt(r, epoch, topics, advance);
  HypStageRec* s = Slot(r, Target(r, epoch, r.epochCount));
  if (!s) return -1;
  s->topics ^= uint16_t(topics);
  s->preTopics = uint16_t(topics);
  // Must come before the count grows: appending at 10 with advance moves the cursor to 11, the new
  // count.
  MoveCurrent(r, r.epochCount, advance);
  ++r.epochCount;
  return r.epochCount;
}

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

int32_t WINAPI NSLEEPCHARTCreateStageBuffer(HHYPINFO h, int32_t epochs) {
  HypInfo* r = Lock(h);
  if (!r || epochs <= 0) return 0;
  return CreateStageBuffer(*r, epochs) ? 1 : 0;
}

int32_t WINAPI NSLEEPCHARTClearStageData(HHYPINFO h, int32_t mode) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer) return -1;
  // Covers the spare slots as well. The counts stay as they are, so cleared epochs still exist as
  // unscored ones, and a mode other than 0, 1 or 2 changes nothing yet returns 1.
  for (int32_t e = 0; e < r->slots; ++e) {
    HypStageRec& s = r->stageBuffer[e];
    if (mode == 0) s = HypStageRec{};
    if (mode == 1) s.stage = 0, s.topics = 0, s.stageCopy = 0;
    if (mode == 2) s.preStage = 0, s.preTopics = 0;
  }
  return 1;
}

int32_t WINAPI NSLEEPCHARTSetStageInfo(HHYPINFO h, int32_t epoch, int32_t stage, int32_t topics, int32_t advance) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer) return -1;
  const int32_t e = Target(*r, epoch, r->epochCount);
  HypStageRec* s = Slot(*r, e);
  if (!s) return -1;
  s->stage = s->stageCopy = int16_t(stage);
  if (uint16_t(topics) != HYPTOPIC_KEEP) s->topics = uint16_t(topics);
  // Writing past the count extends it: epoch 1050 in a record of 1000 makes the count 1051, and
  // the skipped epochs now count too.
  if (e >= r->epochCount) r->epochCount = e + 1;
  MoveCurrent(*r, e, advance);
  return r->epochCount;
}

int32_t WINAPI NSLEEPCHARTSetPreStageInfo(HHYPINFO h, int32_t epoch, int32_t stage, int32_t topics,
                                          int32_t advance) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer) return -1;
  // Appending uses the pre-stage count, which grows apart from the epoch count, but both writers
  // move the same cursor.
  const int32_t e = Target(*r, epoch, r->preStageCount);
  HypStageRec* s = Slot(*r, e);
  if (!s) return -1;
  s->preStage = int16_t(stage);
  if (uint16_t(topics) != HYPTOPIC_KEEP) s->preTopics = uint16_t(topics);
  if (e >= r->preStageCount) r->preStageCount = e + 1;
  MoveCurrent(*r, e, advance);
  return r->preStageCount;
}

int32_t WINAPI NSLEEPCHARTGetStageInfo(HHYPINFO h, int32_t epoch) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  const HypStageRec* s = Slot(*r, epoch);
  if (!s) return 0;
  if (r->tempScore)
    return epoch < r->preStageCount ? int32_t(uint32_t(uint16_t(s->preStage)) | uint32_t(s->preTopics) << 16) : 0;
  // Stage in the low half, topics in the high half: stage 4 with topics 3 gives 0x00030004. The
  // cast to 16 bits keeps a negative stage from spreading its sign into the topics.
  return epoch < r->epochCount ? int32_t(uint32_t(uint16_t(s->stage)) | uint32_t(s->topics) << 16) : 0;
}

int32_t WINAPI NSLEEPCHARTGetCmpStageInfo(HHYPINFO h, int32_t epoch) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  const HypStageRec* s = Slot(*r, epoch);
  if (!s || epoch >= r->preStageCount) return 0;
  return int32_t(uint32_t(uint16_t(s->preStage)) << 16 | uint16_t(s->stage));
}

int32_t WINAPI NSLEEPCHARTDeterminatePreStage(HHYPINFO h) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer) return -1;
  // Every slot is copied, so stages beyond the pre-stage count are overwritten too rather than
  // left to reappear if the count grows again.
  for (int32_t e = 0; e < r->slots; ++e) {
    HypStageRec& s = r->stageBuffer[e];
    s.stage = s.stageCopy = s.preStage;
    s.topics = s.preTopics;
  }
  // The count can shrink here: 1000 epochs with 900 pre-stages become 900.
  r->epochCount = r->preStageCount;
  // An offset of 0 is taken as not set; an offset already entered is kept.
  if (r->report.sleepOffset == 0) r->report.sleepOffset = r->preStageCount;
  r->lastUpdatedEpoch = r->furthestUpdatedEpoch = 0;
  StampUpdateTime(*r);
  r->tempScore = 0;
  return r->epochCount;
}

int32_t WINAPI NSLEEPCHARTCalculateErrorScore(HHYPINFO h, int32_t* differing, int32_t* compared) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer) return 0;
  // These start values make an unscored record come out with first greater than last, which
  // returns 0 before the division and leaves the caller's outputs untouched.
  int32_t first = r->epochCount, last = -1;
  for (int32_t e = 0; e < r->epochCount && e < r->slots; ++e) {
    if (r->stageBuffer[e].stage == 0) continue;
    if (first > e) first = e;
    last = e;
  }
  if (last < 0) first = r->epochCount;
  r->agreement.first = first;
  r->agreement.last = last;
  if (first > last) return 0;
  // Every scored epoch counts, the last one included.
  const int32_t n = last - first + 1;
  int32_t diff = 0;
  // Unscored epochs between the first and last scored ones are compared as well, and differ when
  // they have a pre-stage.
  for (int32_t e = first; e <= last; ++e)
    if (r->stageBuffer[e].stage != r->stageBuffer[e].preStage) ++diff;
  // In hundredths of a percent: 1 difference in 10 epochs gives 9000. The product is 64-bit
  // because it would pass the 32-bit range above 214748 epochs.
  r->agreement.agreement = int32_t(int64_t(n - diff) * 10000 / n);
  r->agreement.compared = n;
  if (differing) *differing = diff;
  if (compared) *compared = n;
  return r->agreement.agreement;
}

int32_t WINAPI NSLEEPCHARTSetUpdateScoreInfo(HHYPINFO h) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  r->lastUpdatedEpoch = r->currentEpoch;
  // The last mark follows the cursor back, while this one only rises: updates at 40 and then 20
  // leave 20 and 40.
  if (r->currentEpoch > r->furthestUpdatedEpoch) r->furthestUpdatedEpoch = r->currentEpoch;
  StampUpdateTime(*r);
  return 1;
}

int32_t WINAPI NSLEEPCHARTGetStageNREMInfo(HHYPINFO h, int32_t stage) {
  HypInfo* r = Lock(h);
  // The mode indexes kClasses and the stage indexes the table, so both are checked before use; out
  // of range means no class.
  if (!r || stage < 1 || stage > kStages || r->scoreMode < 0 || r->scoreMode > 3) return 0;
  const char* label = r->stages[stage - 1].scoreLabel;
  const ClassLabels& c = kClasses[r->scoreMode];
  // The class follows the score label, not the stage number, so "A" is NREM in modes 0 to 2 and
  // REM in mode 3.
  if (InList(c.nrem, label)) return 1;
  if (InList(c.rem, label)) return 2;
  return 0;
}

}  // extern "C"
