// The Pes report figures: the Pes events of the analysis window counted and averaged by kind
// (with a subtype, without, and each subtype), by the respiratory event they lie in, and for
// the whole period, NREM and REM.
#include <cstring>

#include "libs/breathkit/events/lists.h"
#include "pesreport.h"

namespace breathkit {
namespace {

// Whether a Pes code (its low 12 bits) counts in a kind.
bool InKind(int32_t code, int kind) {
  const int32_t c = code & 0x0FFF;
  switch (kind) {
    case 0: return c >= PESCODE_AROUSAL && c <= PESCODE_POSTNADIR;
    case 1: return c == PESCODE_PLAIN;
    case 2: return c == PESCODE_AROUSAL;
    case 3: return c == PESCODE_PRENADIR;
    case 4: return c == PESCODE_POSTNADIR;
    default: return false;
  }
}

// The respiratory column of the context bits: one typed apnea or hypopnea, else column 1.
int ColumnOf(int32_t context) {
  switch (context & 0xFFFF) {
    case RESPCLASS_APNEA | RESPTYPE_OBSTRUCTIVE: return 2;
    case RESPCLASS_APNEA | RESPTYPE_CENTRAL: return 3;
    case RESPCLASS_APNEA | RESPTYPE_MIXED: return 4;
    case RESPCLASS_HYPOPNEA | RESPTYPE_OBSTRUCTIVE: return 5;
    case RESPCLASS_HYPOPNEA | RESPTYPE_CENTRAL: return 6;
    case RESPCLASS_HYPOPNEA | RESPTYPE_MIXED: return 7;
    default: return 1;
  }
}

// The measures of one event in the order of the means.
void MeasuresOf(const PesIndexRecord& e, int32_t divTime, float (&m)[RESPPES_MEANS]) {
  m[0] = float(double(e.duration) * divTime);
  m[1] = float(e.a[0]);
  m[2] = e.b[0] - e.b[7];
  for (int k = 1; k <= 6; ++k) m[2 + k] = e.b[k];
}

void Add(int32_t* count, float (*means)[RESPPES_VALUES], int at, const float (&m)[RESPPES_MEANS]) {
  ++count[at];
  for (int k = 0; k < RESPPES_MEANS; ++k) means[k][at] += m[k];
}

float PerHour(int32_t count, int32_t seconds) { return float(double(count) * 3600.0 / double(seconds)); }

void Average(const int32_t* count, float (*means)[RESPPES_VALUES], int at) {
  if (count[at] <= 0) return;
  for (int k = 0; k < RESPPES_MEANS; ++k) means[k][at] /= float(count[at]);
}

}  // namespace

int32_t PesReport(RESPINFO& r) {
  PesReportFigures& f = r.pes;
  f = PesReportFigures{};
  if (!r.pesEnable || !ValidDivTime(r.divTime)) return 0;
  PesList list(r.lists[RESPLIST_PES]);
  if (!list) return 0;
  const int32_t tst = r.reportTimeBases[0], spt = r.reportTimeBases[1];
  const int32_t nremSeconds = r.reportTimeBases[2], remSeconds = r.reportTimeBases[3];
  for (int kind = 0; kind < 5; ++kind) {
    for (int32_t i = 0; i < list.count(); ++i) {
      const PesIndexRecord& e = list.records()[i];
      const int64_t second = int64_t(e.start) * r.divTime / 1000;
      if (second < r.onsetSecond || second >= r.sleepEndSecond || !InKind(e.code, kind)) continue;
      const int at[2] = {kind * 8, kind * 8 + ColumnOf(e.a[3])};
      // A stage index beyond the stage class table has no sleep class.
      const uint32_t stage = uint32_t(e.a[3]) >> 16;
      const int32_t sleepClass = stage < 10 ? r.stageClass[stage] : 0;
      PesClassFigures* inClass = sleepClass == 1 ? &f.nrem : sleepClass == 2 ? &f.rem : nullptr;
      float m[RESPPES_MEANS];
      MeasuresOf(e, r.divTime, m);
      for (int a : at) {
        Add(f.count, f.means, a, m);
        if (inClass) Add(inClass->count, inClass->means, a, m);
      }
    }
    for (int c = 0; c < 8; ++c) {
      const int at = kind * 8 + c;
      if (tst > 0) f.perTstHour[at] = PerHour(f.count[at], tst);
      if (spt > 0) f.perSptHour[at] = PerHour(f.count[at], spt);
      if (nremSeconds > 0) f.nrem.perHour[at] = PerHour(f.nrem.count[at], nremSeconds);
      if (remSeconds > 0) f.rem.perHour[at] = PerHour(f.rem.count[at], remSeconds);
      Average(f.count, f.means, at);
      Average(f.nrem.count, f.nrem.means, at);
      Average(f.rem.count, f.rem.means, at);
    }
  }
  return 0;
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCalculatePesReportInfo(HRESPINFO info, HHYPINFO) {
  if (RESPINFO* r = Lock(info)) PesReport(*r);
  return 0;
}

}  // extern "C"
