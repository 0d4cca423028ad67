// Pairing the events of two scorings. Four passes: references of scoring 1 against scoring 2,
// the references of scoring 2 still unpaired against scoring 1, then the unpaired events of
// each. Each pass walks its reference list once with a cursor into the other list that only
// moves on, except that the arousal and PLM cursors step back by one at each stop, so a
// candidate can pair with two references.
#include "concordance.h"

#include <algorithm>

#include "lists.h"
#include "sleepchart.h"

namespace breathkit {
namespace {

RespConcordanceFigures gResp;
EventConcordanceFigures gArousal, gPlm;

enum class Family { Resp, Arousal, Plm };

int ListSlotOf(Family f) {
  return f == Family::Resp ? RESPLIST_RESP : f == Family::Arousal ? RESPLIST_AROUSAL : RESPLIST_PLMS;
}

constexpr int32_t kMarkBits = 0xF0;

int32_t TypeOf(const RespIndexRecord& e) { return e.code & 0x0F; }
int32_t ClassOf(const RespIndexRecord& e) { return (e.code >> 8) & 0x0F; }
int32_t StageOf(const RespIndexRecord& e) { return (e.code >> 16) & 0x0F; }
bool Marked(const RespIndexRecord& e) { return (e.code & kMarkBits) != 0; }
void Mark(RespIndexRecord& e) { e.code |= 0x10; }

// One scoring's list, locked for the comparison, with the clock that turns its points into
// seconds (seconds = points x DivTime / 1000, truncated toward zero).
struct Scoring {
  EventList list;
  int32_t divTime;
  Scoring(RESPINFO* r, Family f)
      : list(r ? r->lists[ListSlotOf(f)] : nullptr), divTime(r && ValidDivTime(r->divTime) ? r->divTime : 0) {}
  int32_t count() const { return list ? list.count() : 0; }
  RespIndexRecord& at(int32_t i) const { return list.records()[i]; }
  int64_t SecondOf(const RespIndexRecord& e) const { return int64_t(e.start) * divTime / 1000; }
};

// What one comparison needs besides the two lists.
struct Run {
  Family family;
  int64_t onset, end;
  int32_t p;    // overlap per cent
  int64_t tol;  // PLM tolerance in points
};

// An event whose class or type has no cell in the matrices takes no part.
bool HasCells(const Run& run, const RespIndexRecord& e) {
  if (run.family == Family::Resp) return ClassOf(e) <= 4 && TypeOf(e) <= 7;
  return TypeOf(e) <= 5;
}

// A respiration event of no stage or of MT is no reference.
bool RejectedStage(const Run& run, const RespIndexRecord& e) {
  return run.family == Family::Resp && (StageOf(e) == 0 || StageOf(e) == HYPSTAGE_MT);
}

bool Pairs(const Run& run, const RespIndexRecord& r, const RespIndexRecord& c) {
  const int64_t rs = r.start, rd = r.duration, re = rs + rd, cs = c.start, ce = cs + int64_t(c.duration);
  if (run.family == Family::Plm) return cs >= rs - run.tol && ce < re + run.tol;
  return cs >= rs - rd / 2 && ce < rs + (3 * rd) / 2 && std::min(ce, re) - std::max(cs, rs) >= (rd * run.p) / 100;
}

void CountPair(const Run& run, const RespIndexRecord& a, const RespIndexRecord& b) {
  if (ClassOf(a) == 0 || ClassOf(b) == 0) return;
  const int32_t ta = TypeOf(a), tb = TypeOf(b);
  if (run.family == Family::Resp) {
    RespConcordanceFigures& f = gResp;
    const int32_t ca = ClassOf(a), cb = ClassOf(b);
    ++f.classMatrix[ca][cb], ++f.classMatrix[cb][ca];
    ++f.typeMatrix[ta][tb], ++f.typeMatrix[tb][ta];
    if (ca == 2 && cb == 2) ++f.apneaTypeMatrix[ta][tb], ++f.apneaTypeMatrix[tb][ta];
    return;
  }
  EventConcordanceFigures& f = run.family == Family::Arousal ? gArousal : gPlm;
  ++f.matrix[1][1];
  ++f.matrix[2 + ta][2 + tb], ++f.matrix[2 + tb][2 + ta];
}

void CountUnpaired(const Run& run, const RespIndexRecord& e, bool firstScoring) {
  const int32_t t = TypeOf(e);
  if (run.family == Family::Resp) {
    RespConcordanceFigures& f = gResp;
    const int32_t c = ClassOf(e);
    const bool apnea = c == 2;
    if (firstScoring) {
      ++f.classMatrix[c][0], ++f.typeMatrix[t][0];
      if (apnea) ++f.apneaTypeMatrix[t][0];
    } else {
      ++f.classMatrix[0][c], ++f.typeMatrix[0][t];
      if (apnea) ++f.apneaTypeMatrix[0][t];
    }
    return;
  }
  EventConcordanceFigures& f = run.family == Family::Arousal ? gArousal : gPlm;
  ++f.matrix[2 + t][0], ++f.matrix[0][2 + t];
}

// Pass 1 (refs of scoring 1, unpairedOnly false) or pass 2 (the unmarked refs of scoring 2).
void PairPass(const Run& run, const Scoring& refs, const Scoring& cands, bool unpairedOnly) {
  const bool resp = run.family == Family::Resp;
  const int32_t n = cands.count();
  int32_t k = 0;
  for (int32_t i = 0; i < refs.count(); ++i) {
    RespIndexRecord& r = refs.at(i);
    const int64_t second = refs.SecondOf(r);
    if (second >= run.end) break;
    if (second < run.onset) continue;
    if (unpairedOnly && Marked(r)) continue;
    if (!HasCells(run, r) || RejectedStage(run, r)) continue;
    if (k >= n) continue;
    const int64_t re = int64_t(r.start) + r.duration;
    while (k < n) {
      RespIndexRecord& c = cands.at(k);
      const int64_t cs = cands.SecondOf(c);
      if (resp ? (cs < run.onset || cs >= run.end) : cs < run.onset) {
        ++k;
        continue;
      }
      if (cs >= run.end) break;  // arousal and PLMs: stays the first candidate of the next reference
      if (c.start >= re) {
        // Respiration keeps c as the first candidate of the next reference; arousal and PLMs
        // look at c's predecessor again.
        if (!resp) k = std::max(k - 1, 0);
        break;
      }
      if ((unpairedOnly && Marked(c)) || !HasCells(run, c)) {
        ++k;
        continue;
      }
      if (Pairs(run, r, c)) {
        Mark(r), Mark(c);
        CountPair(run, r, c);
      }
      ++k;
    }
  }
}

// Passes 3 and 4: what stayed unpaired.
void UnpairedPass(const Run& run, const Scoring& s, bool firstScoring) {
  for (int32_t i = 0; i < s.count(); ++i) {
    const RespIndexRecord& e = s.at(i);
    const int64_t second = s.SecondOf(e);
    if (second >= run.end) break;
    if (second < run.onset || Marked(e) || !HasCells(run, e)) continue;
    if (run.family == Family::Resp ? RejectedStage(run, e) : ClassOf(e) == 0) continue;
    CountUnpaired(run, e, firstScoring);
  }
}

// (2 d 100) / (2 (d + o)) for a given numerator, 0 without any count.
float Percent(int64_t numerator, int64_t d, int64_t o) {
  if (d + o <= 0) return 0.0f;
  return float(double(2 * numerator) * 100.0 / double(2 * (d + o)));
}

// Sums the diagonal (d) and the other cells (o) over an index set.
template <size_t N>
void DiagonalAndRest(const int32_t (&m)[N][N], const int* set, int setSize, int64_t* d, int64_t* o) {
  *d = *o = 0;
  for (int a = 0; a < setSize; ++a)
    for (int b = 0; b < setSize; ++b) (a == b ? *d : *o) += m[set[a]][set[b]];
}

constexpr int kRespSet[] = {0, 1, 2, 3};
// Index 1 (the pair count) stays out; every association and pattern, 4 ("CSR") included, is in,
// so the event concordance cannot pass 100 %.
constexpr int kEventSet[] = {0, 2, 3, 4, 5, 6, 7};

template <size_t N>
void HalveDiagonal(int32_t (&m)[N][N], const int* set, int setSize) {
  for (int a = 0; a < setSize; ++a) m[set[a]][set[a]] /= 2;
}

void Finish(const Run& run) {
  int64_t d = 0, o = 0;
  if (run.family == Family::Resp) {
    RespConcordanceFigures& f = gResp;
    HalveDiagonal(f.classMatrix, kRespSet, 4);
    HalveDiagonal(f.typeMatrix, kRespSet, 4);
    HalveDiagonal(f.apneaTypeMatrix, kRespSet, 4);
    DiagonalAndRest(f.classMatrix, kRespSet, 4, &d, &o);
    f.classAgreement = Percent(d, d, o);
    DiagonalAndRest(f.typeMatrix, kRespSet, 4, &d, &o);
    f.typeAgreement = Percent(d, d, o);
    DiagonalAndRest(f.apneaTypeMatrix, kRespSet, 4, &d, &o);
    f.apneaTypeAgreement = Percent(d, d, o);
    return;
  }
  EventConcordanceFigures& f = run.family == Family::Arousal ? gArousal : gPlm;
  constexpr int kSetSize = int(sizeof kEventSet / sizeof kEventSet[0]);
  HalveDiagonal(f.matrix, kEventSet, kSetSize);
  DiagonalAndRest(f.matrix, kEventSet, kSetSize, &d, &o);
  f.typeConcordance = Percent(d, d, o);
  f.eventConcordance = Percent(f.matrix[1][1], d, o);
}

void Compare(Family family, HRESPINFO one, HRESPINFO two, int32_t p) {
  if (family == Family::Resp) gResp = RespConcordanceFigures{};
  else (family == Family::Arousal ? gArousal : gPlm) = EventConcordanceFigures{};
  RESPINFO* r1 = Lock(one);
  RESPINFO* r2 = Lock(two);
  const Scoring s1(r1, family), s2(r2, family);
  if (s1.count() < 1 || s2.count() < 1) return;
  // The window of scoring 1 bounds the events of both.
  const Run run{family, BRKITGetInfo(one, RESPINFO_ONSETSECOND, 0), BRKITGetInfo(one, RESPINFO_ANALYSISEND, 0), p,
                s1.divTime > 0 ? int64_t(p) * 40 / s1.divTime : 0};
  PairPass(run, s1, s2, false);
  PairPass(run, s2, s1, true);
  UnpairedPass(run, s1, true);
  UnpairedPass(run, s2, false);
  Finish(run);
}

}  // namespace

const RespConcordanceFigures& RespConcordance() { return gResp; }
const EventConcordanceFigures& ArousalConcordance() { return gArousal; }
const EventConcordanceFigures& PlmConcordance() { return gPlm; }

void CompareRespScore(HRESPINFO one, HRESPINFO two, int32_t p) { Compare(Family::Resp, one, two, p); }
void CompareArousalScore(HRESPINFO one, HRESPINFO two, int32_t p) { Compare(Family::Arousal, one, two, p); }
void ComparePLMsScore(HRESPINFO one, HRESPINFO two, int32_t p) { Compare(Family::Plm, one, two, p); }

void ClearScoreCompareMarks(HRESPINFO info) {
  RESPINFO* r = Lock(info);
  if (!r) return;
  for (Family f : {Family::Resp, Family::Arousal, Family::Plm}) {
    EventList list(r->lists[ListSlotOf(f)]);
    if (!list) continue;
    for (int32_t i = 0; i < list.count(); ++i) list.records()[i].code &= ~kMarkBits;
  }
}

namespace {
Family FamilyOf(int32_t family) {
  return family == RESPFAMILY_AROUSAL ? Family::Arousal : family == RESPFAMILY_PLMS ? Family::Plm : Family::Resp;
}
}  // namespace

void SetCompareMark(HRESPINFO info, int32_t family, int32_t index) {
  RESPINFO* r = Lock(info);
  if (!r) return;
  EventList list(r->lists[ListSlotOf(FamilyOf(family))]);
  if (list && list.Valid(index)) Mark(list.records()[index]);
}

int32_t GetCompareMark(HRESPINFO info, int32_t family, int32_t index) {
  RESPINFO* r = Lock(info);
  if (!r) return 0;
  EventList list(r->lists[ListSlotOf(FamilyOf(family))]);
  return list && list.Valid(index) ? list.records()[index].code & kMarkBits : 0;
}

}  // namespace breathkit
