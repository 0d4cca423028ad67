// The concordance of two scorings: the pairing rules case by case in one table, the working
// marks, the report text's form, and the reports of the known-answer night against a copy with
// edited events, against the committed goldens (the same bytes in both builds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "concordance.h"
#include "libs/breathkit/texts/golden_text.h"
#include "libs/breathkit/figures/known_night.h"
#include "platform/movable.h"

using namespace breathkit_test;
using breathkit::EventConcordanceFigures;
using breathkit::RespConcordanceFigures;

namespace {

// A respiration code holds the type in its low bits, the class in bits 8-11 and the stage from bit
// 16 up. In the class matrix a hypopnea lands at index 1 and an apnea at index 2, and the
// expectations below rely on that.
constexpr int32_t kApnea = RESPCLASS_APNEA, kHypopnea = RESPCLASS_HYPOPNEA;
// A respiration code with the stage the report figures stamp.
int32_t Resp(int32_t code, int32_t stage = HYPSTAGE_S2) { return code | stage << 16; }
int32_t Arousal(int32_t association) { return AROUSALCODE_AROUSAL | association; }

// Two scorings of a 3,000-second recording, the window its whole length.
struct Pair {
  // 100 epochs of 30 seconds give the 3,000 seconds. The constructor's own initializers replace
  // these defaults, so both nights share one DivTime, the milliseconds per point. Event starts and
  // durations are in points: at the default 200 ms, point 250 is second 50.
  ReportNight one{100, 30}, two{100, 30};
  explicit Pair(int32_t divTime = 200) : one(100, 30, divTime), two(100, 30, divTime) {}
  // Replaces one family's list in both scorings; lists of the other families stay as they were, so
  // a test can fill several families in turn.
  void Set(int list, const std::vector<RespIndexRecord>& a, const std::vector<RespIndexRecord>& b) {
    one.SetList(list, a);
    two.SetList(list, b);
  }
  // Both nights must get the same window, since events outside it are left out in each scoring.
  void Window(int32_t onset, int32_t end) {
    for (ReportNight* n : {&one, &two}) n->fields().onsetSecond = onset, n->fields().sleepEndSecond = end;
  }
};

// One row of the table, filled by position, so the order of the fields matters. The last three
// have defaults, and a case that sets the window must also spell out DivTime.
struct Case {
  const char* name;
  int family;  // RESPLIST_RESP, _AROUSAL or _PLMS
  std::vector<RespIndexRecord> one, two;
  int32_t p;
  // Receives the figures of both kinds, but just those of the case's own family were computed for
  // it. The other argument still holds what an earlier comparison left, which is why the lambdas
  // leave it unnamed.
  std::function<void(const RespConcordanceFigures&, const EventConcordanceFigures&)> expect;
  int32_t divTime = 200;
  int32_t onset = -1, end = -1;  // -1: the whole recording
};

// An apnea of type 1 lasting 50 points, which is 10 seconds at 200 ms a point.
std::vector<RespIndexRecord> OneApneaAt(int32_t start) { return {Event(Resp(kApnea | 1), start, 50)}; }

// Respiration candidates against a reference at 100 for 50 points, P 50.
void ExpectPaired(const RespConcordanceFigures& f) {
  // A pair of equal class sits on the diagonal and counts once, even though the comparison runs in
  // two passes. One pair and nothing unpaired gives 1 of 1, or 100 %.
  EXPECT_EQ(f.classMatrix[2][2], 1);
  EXPECT_EQ(f.classMatrix[2][0] + f.classMatrix[0][2], 0);
  EXPECT_FLOAT_EQ(f.classAgreement, 100.0f);
}
// One apnea on each side without partner. Respiration puts an unpaired event into one cell, so row
// 0 and column 0 get 1 each; the arousal and PLM matrices count such an event in both, as the PLM
// cases below show with 2 and 2.
void ExpectUnpaired(const RespConcordanceFigures& f) {
  EXPECT_EQ(f.classMatrix[2][2], 0);
  EXPECT_EQ(f.classMatrix[2][0], 1);
  EXPECT_EQ(f.classMatrix[0][2], 1);
  EXPECT_FLOAT_EQ(f.classAgreement, 0.0f);
}

// The lambdas capture nothing, so the table can be returned by value and run later. Several cases
// reuse ExpectPaired and ExpectUnpaired, which assume that exactly one apnea per side takes part.
std::vector<Case> Cases() {
  std::vector<Case> c;
  c.push_back({"identical respiration scorings", RESPLIST_RESP, OneApneaAt(100), OneApneaAt(100), 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) {
                 // The respiration type is used as matrix index without a shift, so type 1 is cell
                 // (1, 1). That differs from the arousal and PLM matrices, where type t sits at 2
                 // + t.
                 EXPECT_FLOAT_EQ(f.classAgreement, 100.0f);
                 EXPECT_FLOAT_EQ(f.typeAgreement, 100.0f);
                 EXPECT_FLOAT_EQ(f.apneaTypeAgreement, 100.0f);
                 EXPECT_EQ(f.classMatrix[2][2], 1);
                 EXPECT_EQ(f.typeMatrix[1][1], 1);
                 EXPECT_EQ(f.apneaTypeMatrix[1][1], 1);
               }});
  // Starting at 75 to 124 a candidate pairs with the reference; at 125 the reference lies in
  // the candidate's own window (pass 2); 74 and 126 pair in neither.
  for (int32_t start : {75, 100, 124, 125})
    c.push_back({"candidate pairs", RESPLIST_RESP, OneApneaAt(100), OneApneaAt(start), 50,
                 [](const RespConcordanceFigures& f, const EventConcordanceFigures&) { ExpectPaired(f); }});
  // P 50 of 50 points asks for 25 points in common. A candidate at 75 covers 75 to 125 and shares
  // exactly 25 with the reference at 100; one at 74 or at 126 shares 24, so it fails whichever of
  // the two events is the reference.
  for (int32_t start : {74, 126})
    c.push_back({"candidate stays unpaired", RESPLIST_RESP, OneApneaAt(100), OneApneaAt(start), 50,
                 [](const RespConcordanceFigures& f, const EventConcordanceFigures&) { ExpectUnpaired(f); }});
  // Pairing goes by time alone, so events of different class and type still pair. Such a pair is
  // entered in both mirrored cells, (1, 2) and (2, 1), and lowers the agreement because it lies
  // off the diagonal.
  c.push_back({"a hypopnea against an apnea of another type", RESPLIST_RESP, {Event(Resp(kHypopnea | 1), 100, 50)},
               {Event(Resp(kApnea | 2), 100, 50)}, 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) {
                 EXPECT_EQ(f.classMatrix[1][2], 1);
                 EXPECT_EQ(f.classMatrix[2][1], 1);
                 EXPECT_FLOAT_EQ(f.classAgreement, 0.0f);
                 EXPECT_EQ(f.typeMatrix[1][2], 1);
                 EXPECT_EQ(f.apneaTypeMatrix[1][2], 0);  // not two apneas
               }});
  c.push_back({"arousals of association 1 in both", RESPLIST_AROUSAL, {Event(Arousal(1), 100, 40)},
               {Event(Arousal(1), 100, 40)}, 50, [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 // The pair shows up twice in the matrix: in the pair counter (1, 1) and, by
                 // association 1, at 2 + 1 = 3 on the diagonal.
                 EXPECT_EQ(f.matrix[1][1], 1);
                 EXPECT_EQ(f.matrix[3][3], 1);
                 EXPECT_FLOAT_EQ(f.eventConcordance, 100.0f);
                 EXPECT_FLOAT_EQ(f.typeConcordance, 100.0f);
               }});
  c.push_back({"associations 1 and 2 and an unpaired 3", RESPLIST_AROUSAL,
               {Event(Arousal(1), 100, 40), Event(Arousal(3), 1000, 40)}, {Event(Arousal(2), 100, 40)}, 50,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 // The pair of associations 1 and 2 goes to row 3, column 4 and its mirror. The
                 // unpaired association 3 goes to index 5, in column 0 and in row 0.
                 EXPECT_EQ(f.matrix[3][4], 1);
                 EXPECT_EQ(f.matrix[5][0], 1);
                 EXPECT_EQ(f.matrix[0][5], 1);
                 // One pair over four entries: two for the mirrored pair and two for the unpaired
                 // event, 1 / 4 = 25 %. No pair has equal associations, so the type figure is 0
                 // although the event figure is not.
                 EXPECT_FLOAT_EQ(f.eventConcordance, 25.0f);
                 EXPECT_FLOAT_EQ(f.typeConcordance, 0.0f);
               }});
  // The arousal cursor steps back, so the event at 110 pairs with both references.
  c.push_back({"the arousal cursor steps back", RESPLIST_AROUSAL, {Event(Arousal(1), 100, 40), Event(Arousal(1), 130, 40)},
               {Event(Arousal(1), 110, 40), Event(Arousal(1), 300, 10)}, 50,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 // P 50 of 40 points is 20. The event at 110 to 150 shares 30 points with the
                 // reference at 100 and exactly 20 with the one at 130, so it counts twice. The
                 // event at 300 is the one left over, entered in (3, 0) and (0, 3); that makes 2 /
                 // 4 = 50 %.
                 EXPECT_EQ(f.matrix[1][1], 2);
                 EXPECT_EQ(f.matrix[3][3], 2);
                 EXPECT_EQ(f.matrix[3][0], 1);
                 EXPECT_EQ(f.matrix[0][3], 1);
                 EXPECT_FLOAT_EQ(f.eventConcordance, 50.0f);
                 EXPECT_FLOAT_EQ(f.typeConcordance, 50.0f);
               }});
  // The same times as in the arousal case above, but a respiration event is used up by its first
  // partner. The reference at 130 therefore stays unpaired, as does the candidate at 300, one on
  // each side.
  c.push_back({"the same events as apneas pair once", RESPLIST_RESP,
               {Event(Resp(kApnea | 1), 100, 40), Event(Resp(kApnea | 1), 130, 40)},
               {Event(Resp(kApnea | 1), 110, 40), Event(Resp(kApnea | 1), 300, 10)}, 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) {
                 EXPECT_EQ(f.classMatrix[2][2], 1);
                 EXPECT_EQ(f.classMatrix[2][0], 1);
                 EXPECT_EQ(f.classMatrix[0][2], 1);
               }});
  // PLMs: the candidate's end must lie before the reference's end plus P x 40 ms.
  const std::vector<RespIndexRecord> plm = {Event(PLMSIDE_LEFT, 100, 10)};
  // At 200 ms a point, P 4 is 160 ms, which is still no whole point. Both events end at point 110,
  // and 110 does not lie before 110 + 0, so even identical movements fail to pair for P 0 to 4.
  for (int32_t p = 0; p <= 4; ++p)
    c.push_back({"identical PLMs without tolerance", RESPLIST_PLMS, plm, plm, p,
                 [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                   EXPECT_EQ(f.matrix[1][1], 0);
                   // Two unpaired events, one from each scoring, each entered in both mirrored
                   // cells. Pattern 0 gives index 2; the side bits of the code have no part in the
                   // index.
                   EXPECT_EQ(f.matrix[2][0], 2);
                   EXPECT_EQ(f.matrix[0][2], 2);
                   EXPECT_FLOAT_EQ(f.eventConcordance, 0.0f);
                 }});
  // P 5 is 200 ms, the first value worth a whole point at this DivTime: the end at 110 now lies
  // before 111.
  c.push_back({"identical PLMs with P 5", RESPLIST_PLMS, plm, plm, 5,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 EXPECT_EQ(f.matrix[1][1], 1);
                 EXPECT_EQ(f.matrix[2][2], 1);
                 EXPECT_FLOAT_EQ(f.eventConcordance, 100.0f);
               }});
  // At 100 ms a point the tolerance of P 2 (80 ms) is no point, that of P 3 (120 ms) one.
  c.push_back({"PLM tolerance at 100 ms, P 2", RESPLIST_PLMS, plm, plm, 2,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) { EXPECT_EQ(f.matrix[1][1], 0); },
               100});
  c.push_back({"PLM tolerance at 100 ms, P 3", RESPLIST_PLMS, plm, plm, 3,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) { EXPECT_EQ(f.matrix[1][1], 1); },
               100});
  // The marked event of scoring 1 cannot act as reference in pass 1, but it can still be found as
  // partner when the event of scoring 2 is the reference in pass 2. It must then count as a pair,
  // with nothing left unpaired.
  c.push_back({"a stage-7 reference pairs only in pass 2", RESPLIST_RESP,
               {Event(Resp(kApnea | 1, HYPSTAGE_MT), 100, 50)}, OneApneaAt(100), 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) { ExpectPaired(f); }});
  // Counting starts from a reference, so without one on either side the events vanish from the
  // matrix altogether. They are not reported as unpaired either.
  c.push_back({"two stage-7 events are no references", RESPLIST_RESP,
               {Event(Resp(kApnea | 1, HYPSTAGE_MT), 100, 50)}, {Event(Resp(kApnea | 1, HYPSTAGE_MT), 100, 50)}, 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) {
                 EXPECT_EQ(f.classMatrix[2][2] + f.classMatrix[2][0] + f.classMatrix[0][2], 0);
               }});
  // Onset at second 100: events at second 50 are left out in both scorings.
  c.push_back({"events before the onset are ignored", RESPLIST_RESP,
               {Event(Resp(kApnea | 1), 250, 50), Event(Resp(kApnea | 1), 1000, 50)},
               {Event(Resp(kHypopnea | 2), 240, 50), Event(Resp(kApnea | 1), 1000, 50)}, 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) {
                 // The early events share 40 of their 50 points and would pair as apnea against
                 // hypopnea if they took part. A zero in (2, 1) as well as in the unpaired cells
                 // shows that they drop out before pairing. Point 1,000 is second 200, inside the
                 // window.
                 EXPECT_EQ(f.classMatrix[2][2], 1);
                 EXPECT_EQ(f.classMatrix[1][0] + f.classMatrix[0][1] + f.classMatrix[2][1], 0);
                 EXPECT_FLOAT_EQ(f.classAgreement, 100.0f);
               },
               200, 100, 3000});
  // The second follows DivTime: at 100 ms point 1,500 is second 150, before an onset at 200.
  c.push_back({"the event second follows DivTime", RESPLIST_RESP, OneApneaAt(1500), OneApneaAt(1500), 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) {
                 // With a fixed 200 ms a point, 1,500 would be second 300 and the pair would
                 // count. The zeros hold only when the recording's own DivTime is used.
                 EXPECT_EQ(f.classMatrix[2][2] + f.classMatrix[2][0] + f.classMatrix[0][2], 0);
               },
               100, 200, 3000});
  // Same events and same DivTime as above, with the onset moved to second 100, so that second 150
  // is inside the window. This shows that the window alone emptied the case before.
  c.push_back({"the same events after the onset", RESPLIST_RESP, OneApneaAt(1500), OneApneaAt(1500), 50,
               [](const RespConcordanceFigures& f, const EventConcordanceFigures&) { ExpectPaired(f); }, 100, 100,
               3000});
  c.push_back({"pairs of association 4 stay at 100 %", RESPLIST_AROUSAL, {Event(Arousal(4), 100, 40)},
               {Event(Arousal(4), 100, 40)}, 50, [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 EXPECT_EQ(f.matrix[1][1], 1);
                 EXPECT_EQ(f.matrix[6][6], 1);
                 EXPECT_FLOAT_EQ(f.eventConcordance, 100.0f);
                 EXPECT_FLOAT_EQ(f.typeConcordance, 100.0f);
               }});
  // The pair adds one entry at (6, 6), and the unpaired event one each at (6, 0) and (0, 6), hence
  // 1 / 3. Doubling of the unpaired event is what makes it 33.3 % and not 50 %.
  c.push_back({"association 4 with an unpaired one", RESPLIST_AROUSAL,
               {Event(Arousal(4), 100, 40), Event(Arousal(4), 1000, 40)}, {Event(Arousal(4), 100, 40)}, 50,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 EXPECT_EQ(f.matrix[6][0], 1);
                 EXPECT_NEAR(f.eventConcordance, 100.0 / 3.0, 1e-4);
                 EXPECT_NEAR(f.typeConcordance, 100.0 / 3.0, 1e-4);
               }});
  // Codes without a cell: a respiration class 5, a type 8, an association 6 take no part.
  c.push_back({"out-of-range respiration codes are skipped", RESPLIST_RESP,
               {Event(Resp(0x0500 | 1), 50, 50), Event(Resp(kApnea | 1), 100, 50), Event(Resp(kApnea | 8), 300, 50)},
               {Event(Resp(0x0F00 | 1), 60, 50), Event(Resp(kApnea | 1), 100, 50), Event(Resp(kHypopnea | 0xF), 1000, 50)},
               50, [](const RespConcordanceFigures& f, const EventConcordanceFigures&) { ExpectPaired(f); }});
  // Association t needs index 2 + t in a matrix of 8, so 5 is the highest that fits: 6 would give
  // index 8, one past the end. Skipped events must not appear in the percentages, so the remaining
  // pair yields 100 %.
  c.push_back({"out-of-range associations are skipped", RESPLIST_AROUSAL,
               {Event(Arousal(6), 100, 40), Event(Arousal(1), 500, 40)},
               {Event(Arousal(15), 100, 40), Event(Arousal(1), 500, 40)}, 50,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 EXPECT_EQ(f.matrix[1][1], 1);
                 EXPECT_FLOAT_EQ(f.eventConcordance, 100.0f);
               }});
  // With one list empty, the event of the other is not even counted as unpaired. The case before
  // left an event concordance of 100 %, so the zero here also shows that the old figures are wiped
  // and not kept.
  c.push_back({"one empty scoring gives zero figures", RESPLIST_AROUSAL, {Event(Arousal(1), 100, 40)}, {}, 50,
               [](const RespConcordanceFigures&, const EventConcordanceFigures& f) {
                 EXPECT_EQ(f.matrix[2 + 1][0], 0);
                 EXPECT_FLOAT_EQ(f.eventConcordance, 0.0f);
               }});
  return c;
}

// A family other than respiration and arousal falls through to the PLM comparison, so the table
// must use no further values.
void RunCompare(int family, HRESPINFO a, HRESPINFO b, int32_t p) {
  if (family == RESPLIST_RESP) breathkit::CompareRespScore(a, b, p);
  else if (family == RESPLIST_AROUSAL) breathkit::CompareArousalScore(a, b, p);
  else breathkit::ComparePLMsScore(a, b, p);
}

// The figures are shared by the whole library, so they are checked right after each comparison,
// before the next one overwrites them. The nights are built anew per case, so no list or window
// carries over.
TEST(Concordance, TheWorkedExamples) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    Pair s(k.divTime);
    s.Set(k.family, k.one, k.two);
    if (k.onset >= 0) s.Window(k.onset, k.end);
    RunCompare(k.family, s.one, s.two, k.p);
    // A respiration case gets the arousal figures as its second argument just to fill the call;
    // its lambda ignores them.
    k.expect(breathkit::RespConcordance(), k.family == RESPLIST_PLMS ? breathkit::PlmConcordance()
                                                                      : breathkit::ArousalConcordance());
  }
}

// The paired counts sit symmetric in every matrix, whatever the events.
TEST(Concordance, MatricesAreSymmetricInTheirPairs) {
  Pair s;
  std::vector<RespIndexRecord> a, b;
  // Events of one scoring lie 200 points apart and last at most 46, so neighbours cannot mix.
  // Wherever k is a multiple of 5, the second scoring's event starts 150 points late and shares
  // nothing with its counterpart; elsewhere the shift is at most 15 points and they can pair.
  // Differing remainders mix the classes and types.
  for (int k = 0; k < 40; ++k) {
    a.push_back(Event(Resp((k % 2 ? kApnea : kHypopnea) | k % 4), 200 * k, 40 + k % 7));
    b.push_back(Event(Resp((k % 3 ? kApnea : kHypopnea) | k % 3), k % 5 == 0 ? 200 * k + 150 : 200 * k + 5 * (k % 4), 45));
  }
  s.Set(RESPLIST_RESP, a, b);
  breathkit::CompareRespScore(s.one, s.two, 50);
  const RespConcordanceFigures& f = breathkit::RespConcordance();
  // Index 0 is left out: row 0 and column 0 hold the unpaired events of respiration, whose numbers
  // may differ between the scorings.
  for (int i = 1; i < 5; ++i)
    for (int j = 1; j < 5; ++j) EXPECT_EQ(f.classMatrix[i][j], f.classMatrix[j][i]);
  for (int i = 1; i < 8; ++i)
    for (int j = 1; j < 8; ++j) EXPECT_EQ(f.typeMatrix[i][j], f.typeMatrix[j][i]) << i << "," << j;
  EXPECT_GT(f.classMatrix[2][2] + f.classMatrix[1][1], 0);
  // Both bounds are strict because the data contains agreement and disagreement: at k = 1 both
  // events are apneas, at k = 3 an apnea meets a hypopnea.
  EXPECT_GT(f.classAgreement, 0.0f);
  EXPECT_LT(f.classAgreement, 100.0f);
}

TEST(Concordance, MarksAreSetReadAndCleared) {
  Pair s;
  s.Set(RESPLIST_AROUSAL, {Event(Arousal(1), 100, 40), Event(Arousal(2), 200, 40)}, {});
  breathkit::SetArousalCompareMark(s.one, 1);
  breathkit::SetArousalCompareMark(s.one, 2);  // beyond the count: nothing
  EXPECT_EQ(breathkit::GetArousalCompareMark(s.one, 0), 0);
  // Get masks bits 4-7 without shifting them down, so a set mark reads 0x10 and not 1.
  EXPECT_EQ(breathkit::GetArousalCompareMark(s.one, 1), 0x10);
  EXPECT_EQ(breathkit::GetArousalCompareMark(s.one, -1), 0);
  // Filling the other two lists leaves the arousal list and its mark in place, so all three
  // families carry a mark when the clearing is tested.
  s.Set(RESPLIST_PLMS, {Event(PLMSIDE_BOTH | PLMASSOC_RESP, 100, 10)}, {});
  s.Set(RESPLIST_RESP, {Event(Resp(kApnea | 2), 100, 50)}, {});
  breathkit::SetPLMsCompareMark(s.one, 0);
  breathkit::SetRespCompareMark(s.one, 0);
  EXPECT_EQ(breathkit::GetPLMsCompareMark(s.one, 0), 0x10);
  EXPECT_EQ(breathkit::GetRespCompareMark(s.one, 0), 0x10);
  EXPECT_EQ(breathkit::GetRespCompareMark(s.two, 0), 0);  // an empty list
  breathkit::ClearScoreCompareMarks(s.one);
  EXPECT_EQ(breathkit::GetArousalCompareMark(s.one, 1), 0);
  // The code must come back bit for bit: clearing may touch bits 4-7 alone, since side,
  // association, class, type and stage share the same word.
  EXPECT_EQ(s.one.List(RESPLIST_PLMS)[0].code, PLMSIDE_BOTH | PLMASSOC_RESP);
  EXPECT_EQ(s.one.List(RESPLIST_RESP)[0].code, Resp(kApnea | 2));
  EXPECT_EQ(s.one.List(RESPLIST_AROUSAL)[1].code, Arousal(2));  // nothing else changes
}

// ---- the report text -----------------------------------------------------------------------------

struct Report {
  // A length of -1 cannot come from a built report, and made keeps a refused report apart from an
  // empty text.
  std::string text;
  int32_t length = -1;
  bool made = false;
};

// Builds a report and takes over its block: the caller owns it and must free it. i1 and i2 are
// zero-based score numbers, printed one higher; sep 0 is a comma, 1 a blank and 2 a tab.
Report Build(HRESPINFO a, HRESPINFO b, int32_t family, int32_t i1, int32_t i2, int32_t p, int32_t sep) {
  Report out;
  HRESPBLOCK block = BRKITCreateScoreCompareTextImage(a, b, family, i1, i2, p, sep, &out.length);
  if (!block) return out;
  out.made = true;
  // The block has a fixed size of 128 KiB whatever the text needs, so its size says nothing about
  // the length of the report.
  EXPECT_EQ(plat::MovableSize(block), 131072u);
  {
    // The text is copied up to its NUL while the block is locked. The inner scope ends the lock
    // before the block is freed.
    plat::MovableLockGuard<char> bytes(block);
    out.text = bytes.get();
  }
  plat::MovableFree(block);
  return out;
}

// Splits at CR LF and keeps empty lines, so that "A", CR LF, CR LF gives "A" and "". The search
// ends behind the last CR LF, which must be the end of the text; a line without its ending is
// reported.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) lines.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "text after the last CR LF";
  return lines;
}

TEST(ConcordanceReport, TwoIdenticalOneEventScorings) {
  Pair s;
  s.Set(RESPLIST_RESP, OneApneaAt(100), OneApneaAt(100));
  const Report r = Build(s.one, s.two, 0, 2, 4, 20, 0);
  ASSERT_TRUE(r.made);
  const std::vector<std::string> l = Lines(r.text);
  // Four heading lines including the blank one, then three matrices, each with a title, a column
  // heading, its rows and a blank line: 4 + 6 + 7 + 7 = 24, as the class matrix prints 3 rows and
  // the type matrices 4.
  ASSERT_EQ(l.size(), 24u);
  EXPECT_EQ(l[0], "Respiration Concordance Report");
  EXPECT_EQ(l[1], "Compare1,Score3");
  EXPECT_EQ(l[2], "Compare2,Score5");
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l[4], "Event Type1 Matrix,100.00%");
  EXPECT_EQ(l[5], "        ,  Non   ,Hypopnea, Apnea  ");
  EXPECT_EQ(l[8], " Apnea  ,    0   ,    0   ,    1   ");
  EXPECT_EQ(l[10], "Event Type2(ALL) Matrix,100.00%");
  EXPECT_EQ(l[11], "        ,Unknown ,Obstruct,Central ,  Mix   ");
  EXPECT_EQ(l[13], "Obstruct,    0   ,    1   ,    0   ,    0   ");
  EXPECT_EQ(l[17], "Event Type3(Apnea) Matrix,100.00%");
  EXPECT_EQ(l[22], "  Mix   ,    0   ,    0   ,    0   ,    0   ");
  EXPECT_EQ(l[23], "");
  // Counted with CR LF: 68 characters of heading, then 178, 265 and 267 for the three matrices.
  // Any change of a label, a cell width or a separator shows here.
  EXPECT_EQ(r.length, 778);
  EXPECT_EQ(size_t(r.length), r.text.size());  // the length is the position of the NUL
  // The marks are clear again.
  EXPECT_EQ(breathkit::GetRespCompareMark(s.one, 0), 0);
  EXPECT_EQ(breathkit::GetRespCompareMark(s.two, 0), 0);
}

TEST(ConcordanceReport, LinesByFamilyAndSeparator) {
  Pair s;
  s.Set(RESPLIST_AROUSAL, {Event(Arousal(1), 100, 40)}, {Event(Arousal(1), 100, 40)});
  s.Set(RESPLIST_PLMS, {Event(PLMSIDE_LEFT, 100, 10)}, {Event(PLMSIDE_LEFT, 100, 10)});
  const Report arousal = Build(s.one, s.two, 1, 0, 1, 50, 2);
  const std::vector<std::string> a = Lines(arousal.text);
  ASSERT_EQ(a.size(), 14u);
  EXPECT_EQ(a[0], "Arousal Concordance Report");
  EXPECT_EQ(a[4], "Event Concordance\t100.00%");
  EXPECT_EQ(a[6], "        \t  Non   \tArousal \t Wake   \tIndepend\t Resp   \t PLM    ");
  EXPECT_EQ(a[7].substr(0, 8), "  Non   ");
  EXPECT_EQ(a[13], "");
  const Report plms = Build(s.one, s.two, 2, 0, 1, 5, 1);
  const std::vector<std::string> p = Lines(plms.text);
  ASSERT_EQ(p.size(), 14u);
  EXPECT_EQ(p[0], "PLMs Concordance Report");
  EXPECT_EQ(p[6], std::string("        ") + ' ' + "  Non   " + ' ' + " PLM    " + ' ' + " Simple " + ' ' + "Arousal " + ' ' +
                     " AWake  " + ' ' + " Resp   ");
  // The row label starts with one blank where the column heading above starts with two. Both are 8
  // characters wide, so the columns still line up.
  EXPECT_EQ(p[7].substr(0, 8), " Non    ");
  // Separator 1: label and cells joined by single blanks.
  EXPECT_EQ(p[8], " PLM         0        1        0        0        0        0   ");
  EXPECT_EQ(size_t(plms.length), plms.text.size());
  // Family 3: the heading lines, a blank line, nothing computed.
  const Report none = Build(s.one, s.two, 3, 0, 1, 5, 0);
  // The title is empty but keeps its line ending, so an unknown family still gives a block with a
  // well-formed text and not a failure.
  EXPECT_EQ(none.text, "\r\nCompare1,Score1\r\nCompare2,Score2\r\n\r\n\r\n");
  EXPECT_EQ(none.length, int32_t(none.text.size()));
}

TEST(ConcordanceReport, CountCellsAndFailures) {
  // The number takes at least 5 characters, a blank and a width of 4, and blanks fill up to 8: "
  // 1" gets three more. Seven digits fill the cell exactly; eight make it 9 characters wide,
  // because a count is never cut and the column shifts instead.
  EXPECT_EQ(breathkit::PadScoreCompareCell(1), "    1   ");
  EXPECT_EQ(breathkit::PadScoreCompareCell(12345), " 12345  ");
  EXPECT_EQ(breathkit::PadScoreCompareCell(1234567), " 1234567");
  EXPECT_EQ(breathkit::PadScoreCompareCell(12345678), " 12345678");
  Pair s;
  // Starts at a value other than 0, so the check below proves that the failing call writes the
  // length.
  int32_t length = 7;
  EXPECT_EQ(BRKITCreateScoreCompareTextImage(s.one, nullptr, 0, 0, 0, 20, 0, &length), nullptr);
  EXPECT_EQ(length, 0);
  // Without a length pointer the block still comes, and nothing is written through it.
  HRESPBLOCK block = BRKITCreateScoreCompareTextImage(s.one, s.two, 0, 0, 0, 20, 0, nullptr);
  ASSERT_NE(block, nullptr);
  plat::MovableFree(block);
}

// ---- the known-answer night against an edited copy --------------------------------------------------

// The copy: a second scorer dropped some events, moved others, and scored other types.
struct EditedNight : KnownNight {
  // Works on copies of the lists and puts them back with SetList. The events to remove are erased
  // after the loops, so that k always refers to the position in the unedited list. The night must
  // hold at least 11 respiration events, 6 arousals and one PLM for the erasures to be valid.
  EditedNight() {
    std::vector<RespIndexRecord> resp = night.List(RESPLIST_RESP);
    for (size_t k = 0; k < resp.size(); ++k) {
      RespIndexRecord& e = resp[k];
      if (k % 7 == 3) e.start += night.At(12);               // moved past the overlap
      // Clears the low byte alone, so class and stage stay. The next edit replaces just the class
      // bits; at k = 31 both apply, and the event becomes a hypopnea of the central type.
      if (k % 5 == 1) e.code = (e.code & ~0xFF) | RESPTYPE_CENTRAL;  // another type
      if (k % 9 == 4) e.code = (e.code & ~0x0F00) | RESPCLASS_HYPOPNEA;
    }
    resp.erase(resp.begin() + 10);
    night.SetList(RESPLIST_RESP, resp);
    std::vector<RespIndexRecord> arousals = night.List(RESPLIST_AROUSAL);
    for (size_t k = 0; k < arousals.size(); ++k)
      if (k % 3 == 0) arousals[k].code = AROUSALCODE_AROUSAL | AROUSALASSOC_PLM;
    arousals.erase(arousals.begin() + 5);
    arousals.push_back(Event(AROUSALCODE_AROUSAL | AROUSALASSOC_INDEPENDENT, night.At(845 * kEpoch), night.At(5)));
    night.SetList(RESPLIST_AROUSAL, arousals);
    std::vector<RespIndexRecord> plms = night.List(RESPLIST_PLMS);
    for (size_t k = 0; k < plms.size(); ++k) {
      // A shift by a single point stays within reach of the tolerance used for the golden, while
      // the pattern edits below it change the cell a pair falls into.
      if (k % 4 == 0) plms[k].start += 1;
      if (k % 6 == 2) plms[k].code = (plms[k].code & ~0xFF) | PLMASSOC_AROUSAL;
    }
    plms.pop_back();
    night.SetList(RESPLIST_PLMS, plms);
  }
};

TEST(ConcordanceReport, TheKnownNightAgainstAnEditedCopyMatchesItsGoldens) {
  KnownNight first;
  EditedNight second;
  first.Run();
  second.Run();
  // The parameter is a percentage of overlap for the first two reports, but for PLMs it is a
  // tolerance: 10 x 40 ms = 400 ms.
  const struct {
    const char* name;
    int32_t family, parameter;
  } reports[] = {{"concordance-resp.txt", 0, 50}, {"concordance-arousal.txt", 1, 50}, {"concordance-plms.txt", 2, 10}};
  for (const auto& rep : reports) {
    const Report r = Build(first.night, second.night, rep.family, 0, 1, rep.parameter, 2);
    OfferGolden(rep.name, r.text);
    EXPECT_EQ(r.text, ReadGolden(rep.name)) << rep.name;
    EXPECT_EQ(size_t(r.length), r.text.size());
  }
  // The events themselves are untouched: no working mark is left in either list.
  for (const KnownNight* n : {static_cast<const KnownNight*>(&first), static_cast<const KnownNight*>(&second)})
    for (int list : {RESPLIST_RESP, RESPLIST_AROUSAL, RESPLIST_PLMS})
      for (const RespIndexRecord& e : n->night.List(list)) EXPECT_EQ(e.code & 0xF0, 0);
}

}  // namespace
