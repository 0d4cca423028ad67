// Apnoeas, hypopnoeas and their classification. Thresholds start from the calibrated breath and
// then follow running means of the measured amplitude through the night. Integer arithmetic
// throughout (x % of y is y x x / 100), except the effort ratios of the classification.
#include <algorithm>
#include <new>
#include <vector>

#include "libs/airscan_engine/detect.h"

namespace airscan {

namespace {

// The record is packed: its fields are read by name, never through pointers.
int32_t MaxOf(const RespSecondRecord& r, int32_t role) {
  return role == ROLE_FLOW ? r.flowMax : role == ROLE_CHEST ? r.chestMax : r.abdomenMax;
}
int32_t MinOf(const RespSecondRecord& r, int32_t role) {
  return role == ROLE_FLOW ? r.flowMin : role == ROLE_CHEST ? r.chestMin : r.abdomenMin;
}

// The maxima and minima of one role's records side by side: the passes below slide their
// windows over these rather than over the large records.
struct Envelope {
  // False, and nothing read, when the memory cannot be had.
  bool Read(const std::vector<RespSecondRecord>& rec, int32_t role) {
    try {
      hi.resize(rec.size());
      lo.resize(rec.size());
    } catch (const std::bad_alloc&) {
      std::vector<int32_t>().swap(hi);
      std::vector<int32_t>().swap(lo);
      return false;
    }
    for (size_t i = 0; i < rec.size(); ++i) hi[i] = MaxOf(rec[i], role), lo[i] = MinOf(rec[i], role);
    return true;
  }
  std::vector<int32_t> hi, lo;
};

// The amplitude of records i .. i + n - 2 (record i alone for n of 1 or less), clipped to the
// block.
int32_t Window(const Envelope& e, int64_t i, int32_t n) {
  const int64_t last = std::min<int64_t>(i + std::max(n - 2, 0), int64_t(e.hi.size()) - 1);
  int64_t hi = e.hi[size_t(i)], lo = e.lo[size_t(i)];
  for (int64_t k = i + 1; k <= last; ++k) {
    hi = std::max<int64_t>(hi, e.hi[size_t(k)]);
    lo = std::min<int64_t>(lo, e.lo[size_t(k)]);
  }
  return int32_t(std::clamp<int64_t>(hi - lo, INT32_MIN, INT32_MAX));
}

int32_t Pct(int32_t y, int32_t x) { return int32_t(int64_t(y) * x / 100); }

// The last `size` values pushed and their sum.
class Ring {
 public:
  explicit Ring(int32_t size) : v_(size_t(std::max(size, 1)), 0) {}
  void Push(int32_t x) {
    sum_ += int64_t(x) - v_[next_];
    v_[next_] = x;
    next_ = (next_ + 1) % v_.size();
    if (count_ < v_.size()) ++count_;
  }
  bool Full() const { return count_ == v_.size(); }
  bool Any() const { return count_ > 0; }
  int32_t Mean() const { return count_ ? int32_t(sum_ / int64_t(count_)) : 0; }

 private:
  std::vector<int32_t> v_;
  size_t next_ = 0, count_ = 0;
  int64_t sum_ = 0;
};

enum class State { Idle, Event, Reset };

class Scorer {
 public:
  Scorer(RespEngineState& s, RespPort& resp, int32_t rate) : s_(s), resp_(resp), rate_(rate) {}
  // Seconds a..b as class c: held inside the records, whole seconds at the flow rate, from the
  // first sample of second a to the last of second b. (Up to b's first sample only, an event
  // of n seconds was listed n - 1 seconds and a point long, and the list dropped every apnoea
  // and hypopnoea of exactly the minimum duration that the passes had measured and scored.)
  void Score(int64_t a, int64_t b, int32_t code) {
    const int64_t last = int64_t(s_.secondBlock.size()) - 1;
    a = std::max<int64_t>(a, 0);
    b = std::min(b, last);
    if (a > b || rate_ <= 0) return;
    const int64_t from = a * rate_, to = (b + 1) * rate_ - 1;
    if (to > INT32_MAX) return;
    resp_.SetRespContData(rate_, int32_t(from), int32_t(to), code);
  }
  int32_t rate() const { return rate_; }

 private:
  RespEngineState& s_;
  RespPort& resp_;
  int32_t rate_;
};

// One step of a flow pass: false for a record without valid data (the detector goes idle);
// else the window's amplitude, a negative one resetting the detector, one above `above` (and
// within the limit) pushed into both rings.
bool Measure(const Envelope& flow, int64_t i, int32_t n, int32_t above, int32_t limit, State& state, Ring& a, Ring& b,
             int32_t* amplitude) {
  if (flow.hi[size_t(i)] < flow.lo[size_t(i)]) {
    state = State::Idle;
    return false;
  }
  const int32_t w = *amplitude = Window(flow, i, n);
  if (w < 0) {
    state = State::Reset;
  } else if (w > above && (limit == 0 || w <= limit)) {
    a.Push(w);
    b.Push(w);
  }
  return true;
}

// The last second of an event that the window at i ended: the window spans records i .. i + n - 2
// and the record it took in last, i + n - 2, is the first that breathes again, so the event
// ran to the one before it. (Taking the middle of the window, i + n / 2 - 1, is the same for
// the apnoea pass's three records but cuts a hypopnoea short by n / 2 - 2 seconds: 3-4 s at the
// usual 10-12 s windows, so that hypopnoeas under 13-16 s were never scored.)
int64_t EventEnd(int64_t i, int32_t n) { return i + std::max(n, 2) - 3; }

// How far the moving mean of the breathing maxima spreads one second's maximum on either side.
int64_t MeanReach(const RespAutoCondition& k) { return k.respMAvgTime >= 3 ? k.respMAvgTime / 2 : 0; }

// The effort of a central apnoea's middle, as a share (per cent) of the effort reference, that
// still counts as absent effort: the cardiogenic oscillation and residual movement the belts
// keep when breathing has stopped stay below it, an obstructed breath's effort (most of the
// reference) far above.
constexpr int32_t kAbsentEffortPct = 10;

int32_t CS(int32_t v, bool cs) { return cs ? int32_t(int64_t(v) * 85 / 100) : v; }

void ApnoeaPass(RespEngineState& s, const Envelope& flow, Scorer& score, int32_t ref) {
  const RespAutoCondition& k = s.cond;
  const bool cs = s.cheyneStokes != 0;
  const std::vector<RespSecondRecord>& rec = s.secondBlock;
  const int64_t nRec = int64_t(rec.size());
  // A window of no records is record i alone; a negative length from the settings is taken as
  // that too, so that the scan never runs past the block.
  const int32_t n = std::max(int32_t(int64_t(k.apneaDuration) * 30 / 100), 0);
  int32_t thr = CS(Pct(ref, k.apneaLevel), cs), recover = CS(Pct(ref, k.apneaRecoverLevel), cs);
  const int32_t floor = ref / 50;
  const int32_t limit = int32_t(int64_t(ref) * k.respMaxLimitMag / 10);
  const int64_t reach = MeanReach(k);
  Ring a300(2 * k.apneaMaxDuration), b60(60);
  State state = State::Idle;
  int64_t start = 0;
  for (int64_t i = 0; i < nRec - n; ++i) {
    int32_t a;
    if (!Measure(flow, i, n, floor, limit, state, a300, b60, &a)) continue;
    if (state == State::Idle) {
      if (a300.Full()) {
        thr = CS(Pct(a300.Mean(), k.apneaLevel), cs);
        recover = CS(Pct(a300.Mean(), k.apneaRecoverLevel), cs);
      }
      if (b60.Full()) {
        const int32_t x = CS(Pct(b60.Mean(), k.apneaLevel), cs);
        if (thr < x && int64_t(x) < 3 * int64_t(thr)) thr = x;
      }
    }
    if (i < 4 * int64_t(n)) continue;
    switch (state) {
      case State::Idle:
        if (a < thr) state = State::Event, start = i;
        break;
      case State::Event:
        if (a >= recover) {
          // The moving mean of the maxima carried the last breath `reach` seconds into the
          // pause and brought the first breath after it as far forward: the pause began and
          // ended that much further out than the smoothed maxima show.
          const int64_t first = start - reach, end = EventEnd(i, n) + reach, length = end - first + 1;
          if (k.apneaDuration <= length && length < k.apneaMaxDuration) score.Score(first, end, 0x200);
          state = State::Idle;
        }
        break;
      case State::Reset: state = State::Idle; break;
    }
  }
}

void ScoreHypopnoea(RespEngineState& s, RespPort& resp, Scorer& score, int64_t start, int64_t end, int32_t mean,
                    int32_t arec) {
  const int32_t hd = s.cond.hypopneaDuration;
  const int32_t u = score.rate();
  const int64_t last = int64_t(s.secondBlock.size()) - 1;
  if (start < 0 || end > last || start > end) return;
  if (resp.CheckRespContData(u, int32_t(start * u), int32_t(end * u), 0x200) <= 0) {
    score.Score(start, end, mean > arec ? 0x100 : 0x200);
    return;
  }
  int32_t ea = int32_t(end);
  const int32_t sa = resp.CheckRespEndData(int32_t(start), int32_t(end), 0x200, &ea);
  if (sa < 0) return;
  const int64_t pre = sa - start + 1, alen = int64_t(ea) - sa + 1, post = end - ea + 1;
  if (pre >= hd) score.Score(start, ea, alen >= pre ? 0x200 : 0x100);
  if (post >= hd && alen >= post) score.Score(sa, end, 0x200);
}

// The first second of a hypopnoea that the window pass opened at `start`. The window's amplitude
// falls as soon as the last full breath's inspiration has left it, while that breath's
// expiration still runs over the next seconds: the pass opened 2.5-4 s before the flow fell,
// outside the 3 s a scorer's onset is held to. The event begins after the last of its first five
// seconds whose trough is still clearly deeper (by a fifth) than any of the event's own breaths
// from its sixth second on: that second is still the full breath's.
int64_t HypopnoeaOnset(const std::vector<RespSecondRecord>& rec, int64_t start, int64_t end) {
  const int64_t from = start + 5, to = end - 2;
  if (start < 0 || to >= int64_t(rec.size()) || to - from < 4) return start;
  int64_t trough = 0;
  for (int64_t k = from; k <= to; ++k) trough = std::min<int64_t>(trough, rec[size_t(k)].flowMin);
  int64_t first = start;
  for (int64_t k = start; k < start + 5; ++k)
    if (rec[size_t(k)].flowMin * 5 < trough * 6) first = k + 1;
  return first;
}

void HypopnoeaPass(RespEngineState& s, const Envelope& flow, RespPort& resp, Scorer& score, int32_t ref) {
  const RespAutoCondition& k = s.cond;
  const bool cs = s.cheyneStokes != 0;
  const std::vector<RespSecondRecord>& rec = s.secondBlock;
  const int64_t nRec = int64_t(rec.size());
  const int32_t n = std::max(k.hypopneaDuration, 0);
  int32_t hyp = Pct(ref, k.hypopneaLevel), hrec = Pct(ref, k.hypopneaRecoverLevel);
  int32_t ap = CS(Pct(ref, k.apneaLevel), cs), arec = CS(Pct(ref, k.apneaRecoverLevel), cs);
  int32_t lower = ap;
  const int32_t limit = int32_t(int64_t(ref) * k.respMaxLimitMag / 10);
  Ring a300(2 * k.apneaMaxDuration), b40(40);
  State state = State::Idle;
  int64_t start = 0, sum = 0, count = 0;
  for (int64_t i = 0; i < nRec - n; ++i) {
    int32_t a;
    if (!Measure(flow, i, n, lower / 2, limit, state, a300, b40, &a)) continue;
    if (state == State::Idle) {
      if (a300.Full()) {
        const int32_t m = a300.Mean();
        hyp = Pct(m, k.hypopneaLevel);
        ap = CS(Pct(m, k.apneaLevel), cs);
        arec = CS(Pct(m, k.apneaRecoverLevel), cs);
        hrec = Pct(m, k.hypopneaRecoverLevel);
      }
      if (b40.Full()) {
        const int32_t m = b40.Mean();
        const int32_t x = CS(Pct(m, k.hypopneaLevel), cs);
        if (hyp < x && int64_t(x) < 3 * int64_t(hyp)) hyp = x;
        const int32_t y = CS(Pct(m, k.apneaLevel), cs);
        if (ap < y && int64_t(y) < 3 * int64_t(ap)) ap = y;
      }
      ap = std::max(int32_t(int64_t(ap) * 80 / 100), 4);
      lower = ap;
    }
    if (i < 4 * int64_t(n)) continue;
    switch (state) {
      case State::Idle:
        if (lower <= a && a < hyp) state = State::Event, start = i, sum = a, count = 1;
        break;
      case State::Event:
        if (a < hrec) {
          sum += a, ++count;
        } else {
          const int64_t end = EventEnd(i, n), first = HypopnoeaOnset(rec, start, end), length = end - first + 1;
          if (k.hypopneaDuration <= length && length < k.apneaMaxDuration)
            ScoreHypopnoea(s, resp, score, first, end, int32_t(sum / count), arec);
          state = State::Idle;
        }
        break;
      case State::Reset: state = State::Idle; break;
    }
  }
}

// Effort references of the chest or the abdomen into every record's field of the role.
void EffortReference(RespEngineState& s, int32_t role) {
  const RespAutoCondition& k = s.cond;
  std::vector<RespSecondRecord>& rec = s.secondBlock;
  const int64_t nRec = int64_t(rec.size());
  const int32_t n = std::max(k.apneaDuration / 2, 0);
  const int32_t level = s.calBlock[role].level;
  const int32_t floor = level / 25;
  int32_t cur = level;
  Ring a300(2 * k.apneaMaxDuration), b40(40);
  Envelope effort;
  if (!effort.Read(rec, role)) return;  // the references stay as they were
  for (int64_t i = 0; i < nRec - n; ++i) {
    const int32_t a = Window(effort, i, n);
    if (a > floor) {
      a300.Push(a);
      b40.Push(a);
      if (role == ROLE_CHEST) {
        if (a300.Any()) cur = a300.Mean();
      } else if (a300.Full()) {
        cur = a300.Mean();
      }
      if (b40.Full()) {
        const int32_t x = Pct(b40.Mean(), k.apneaLevel);
        if (cur < x && int64_t(x) < 3 * int64_t(cur)) cur = x;
      }
      if (role == ROLE_CHEST) cur = std::max(int32_t(int64_t(cur) * 80 / 100), 4);
    }
    rec[size_t(i)].effortRef[role] = cur;
  }
}

// The amplitude of a role over records a..b, clipped to the block (the block is not empty).
int64_t RoleAmplitude(const std::vector<RespSecondRecord>& rec, int32_t role, int64_t a, int64_t b) {
  const int64_t nRec = int64_t(rec.size());
  a = std::clamp<int64_t>(a, 0, nRec - 1);
  b = std::clamp<int64_t>(b, a, nRec - 1);
  int64_t hi = MaxOf(rec[size_t(a)], role), lo = MinOf(rec[size_t(a)], role);
  for (int64_t k = a + 1; k <= b; ++k) {
    hi = std::max<int64_t>(hi, MaxOf(rec[size_t(k)], role));
    lo = std::min<int64_t>(lo, MinOf(rec[size_t(k)], role));
  }
  return hi - lo;
}

// An amplitude as a share (per cent) of record s's effort reference of the role; 0 (no effort)
// for a role that is not matched or has no reference.
int32_t ShareOfReference(const RespEngineState& s, int32_t role, bool matched, int64_t refSecond, double amplitude) {
  const std::vector<RespSecondRecord>& rec = s.secondBlock;
  if (!matched || refSecond < 0 || refSecond >= int64_t(rec.size())) return 0;
  const int32_t ref = rec[size_t(refSecond)].effortRef[role];
  if (ref == 0) return 0;
  const double ratio = amplitude * 100.0 / double(ref);
  return int32_t(std::clamp(ratio, -2147483648.0, 2147483647.0));
}

// The effort of a role over [from, to) as a share of record s's reference: the mean of the
// 5-record amplitudes starting there.
int32_t EffortRatio(const RespEngineState& s, int32_t role, bool matched, int64_t refSecond, int64_t from, int64_t to) {
  const std::vector<RespSecondRecord>& rec = s.secondBlock;
  if (!matched || refSecond < 0 || refSecond >= int64_t(rec.size())) return 0;
  double mean;
  if (to <= from) {
    mean = double(RoleAmplitude(rec, role, from, std::max(from, to + 4)));
  } else {
    int64_t sum = 0;
    for (int64_t k = from; k < to; ++k) sum += RoleAmplitude(rec, role, k, k + 4);
    mean = double(sum) / double(to - from);
  }
  return ShareOfReference(s, role, matched, refSecond, mean);
}

// The effort of a role over three seconds (most of one breath) from `skip` seconds into an event,
// as a share of record s's reference. A mixed apnoea begins without effort and ends with it,
// however short its central part: the first and last windows above, split at three fifths of
// the event, see no absent effort when the central part is under about two thirds of it. An
// opening past the recording's end or without the role is never "absent" (INT32_MAX).
int32_t OpeningRatio(const RespEngineState& s, int32_t role, bool matched, int64_t sec, int64_t skip) {
  const int64_t from = sec + skip;
  if (!matched || sec < 0 || from >= int64_t(s.secondBlock.size())) return INT32_MAX;
  return ShareOfReference(s, role, matched, sec, double(RoleAmplitude(s.secondBlock, role, from, from + 2)));
}

}  // namespace

int32_t RespDetectApneas(RespEngineState& s, RespPort& resp, int32_t enable, const RespCalBlock& flow,
                         int32_t flowRate) {
  if (!enable || s.secondBlock.empty()) return 0;
  resp.SetInfo(RESPINFO_ANALYSISSECONDS, 0, int32_t(s.secondBlock.size()));
  // A rate of 0 could place no event: nothing is scored.
  if (flowRate <= 0) return 0;
  Scorer score(s, resp, flowRate);
  Envelope envelope;
  if (!envelope.Read(s.secondBlock, ROLE_FLOW)) return 0;  // nothing scored without the memory
  ApnoeaPass(s, envelope, score, flow.level);
  HypopnoeaPass(s, envelope, resp, score, flow.level);
  return 0;
}

int32_t RespClassifyEvents(RespEngineState& s, RespPort& resp, int32_t, int32_t chestRole, int32_t abdomenRole) {
  if (s.secondBlock.empty()) return 0;
  const bool chest = chestRole >= 0, abdomen = abdomenRole >= 0;
  if (chest) EffortReference(s, ROLE_CHEST);
  if (abdomen) EffortReference(s, ROLE_ABDOMEN);
  const int64_t divMs = resp.GetInfo(RESPINFO_DIVTIME, 0);
  const bool cs = s.cheyneStokes != 0;
  const int32_t al = s.cond.apneaLevel;
  // The smoothed maxima carry the last breath's effort this far into an event.
  const int64_t reach = MeanReach(s.cond);
  const int32_t entries = resp.RespListCount();
  for (int32_t e = 0; e < entries; ++e) {
    int32_t start = 0, duration = 0, extra = 0;
    const int32_t code = resp.RespListEntry(e, &start, &duration, &extra);
    if (code == 0) continue;
    const int64_t sec = int64_t(start) * divMs / 1000;
    const int64_t d = int64_t(duration) * divMs / 1000 + 1;
    const int64_t end = (int64_t(start) + duration) * divMs / 1000 - 5;
    auto ratios = [&](int32_t role, bool matched, int32_t out[3]) {
      out[0] = EffortRatio(s, role, matched, sec, sec + d * (cs ? 35 : 15) / 100, end - d * (cs ? 15 : 10) / 100);
      out[1] = EffortRatio(s, role, matched, sec, sec + d / 8, sec + d * 3 / 5);
      out[2] = EffortRatio(s, role, matched, sec, sec + d * 3 / 5, end - d / 8);
    };
    int32_t c[3], a[3];  // middle, first, last
    ratios(ROLE_CHEST, chest, c);
    ratios(ROLE_ABDOMEN, abdomen, a);
    int32_t next = code & 0xFFFF;
    if ((code & 0xF00) == 0x200) {
      // Effort is absent, as the published rules mean it, when the belts show no breath: what
      // they keep in a central apnoea is the heart's beat and a trace of the last breath, 4-5 %
      // of their breathing RMS, which the 5-s peak-to-peak amplitude over the reference reads
      // as 7-9 % with the belts' noise. Two thirds of ApneaLevel alone put that just above the
      // adult rules' 6.7 % (ApneaLevel 10) and scored nearly every central apnoea obstructive;
      // the threshold is never below kAbsentEffortPct (what the factory ApneaLevel 15 gives).
      const int32_t t = std::max(2 * al / 3, kAbsentEffortPct);
      if (c[0] <= t && a[0] <= t) {
        next = 0x202;
      } else {
        next = 0x201;
        // Absent effort first, effort later: over the event's first part, or over its opening
        // seconds against the effort of its last part (at most a quarter of it; an obstructive
        // apnoea opens with about the effort it ends with).
        const int32_t oc = OpeningRatio(s, ROLE_CHEST, chest, sec, reach), oa = OpeningRatio(s, ROLE_ABDOMEN, abdomen, sec, reach);
        if ((c[1] <= al && c[2] > al && int64_t(c[2]) >= 2 * int64_t(c[1])) ||
            (a[1] <= al && a[2] > al && int64_t(a[2]) >= 2 * int64_t(a[1])) ||
            (c[2] > al && int64_t(c[2]) >= 4 * int64_t(oc)) || (a[2] > al && int64_t(a[2]) >= 4 * int64_t(oa)))
          next = 0x203;
      }
    } else if ((code & 0xF00) == 0x100) {
      const int32_t t = al / 2;
      if (c[0] <= t && a[0] <= t) {
        next = 0x102;
      } else {
        next = 0x101;
        if (c[1] <= al && a[1] <= al && c[2] > al && a[2] > al) next = 0x103;
      }
    }
    const int32_t replaced = int32_t((uint32_t(code) & 0xFFFF0000u) | uint32_t(next));
    if (replaced != code) resp.SetRespListEntry(e, replaced, start, duration, extra);
  }
  return 0;
}

}  // namespace airscan
