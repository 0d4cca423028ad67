// The concordance of two scorings of one recording: the events of one family (respiration,
// arousal, PLMs) of scoring 1 are paired with those of scoring 2 by a time rule, and the pairs
// and the unpaired events are counted into agreement matrices with their percentages. The
// figures are library-wide, one record per family, each kept until the family is compared
// again; the concordance report prints them.
#pragma once
#include <cstdint>
#include <string>

#include "breathkit.h"

namespace breathkit {

// Respiration: classes (0 stands for an event without partner) and types.
struct RespConcordanceFigures {
  int32_t classMatrix[5][5];
  int32_t typeMatrix[8][8];
  int32_t apneaTypeMatrix[8][8];  // pairs of two apneas only
  float classAgreement, typeAgreement, apneaTypeAgreement;
};

// Arousals and PLMs: cell (1, 1) counts the pairs; 2 + t stands for association or pattern t.
struct EventConcordanceFigures {
  int32_t matrix[8][8];
  float eventConcordance, typeConcordance;
};
using ArousalConcordanceFigures = EventConcordanceFigures;
using PLMsConcordanceFigures = EventConcordanceFigures;

const RespConcordanceFigures& RespConcordance();
const ArousalConcordanceFigures& ArousalConcordance();
const PLMsConcordanceFigures& PlmConcordance();

// P: overlap in per cent of the reference event's duration (respiration, arousal); for PLMs a
// tolerance of P x 40 ms.
void CompareRespScore(HRESPINFO one, HRESPINFO two, int32_t p);
void CompareArousalScore(HRESPINFO one, HRESPINFO two, int32_t p);
void ComparePLMsScore(HRESPINFO one, HRESPINFO two, int32_t p);

// The working marks (bits 4-7 of an entry's code) of the respiration, arousal and PLM lists.
void ClearScoreCompareMarks(HRESPINFO info);
// family: RESPFAMILY_RESP, _AROUSAL or _PLMS. Set marks the record index when it is in the
// list; Get answers bits 4-7 of its code, 0 without a list or for an index out of range.
void SetCompareMark(HRESPINFO info, int32_t family, int32_t index);
int32_t GetCompareMark(HRESPINFO info, int32_t family, int32_t index);
inline void SetRespCompareMark(HRESPINFO info, int32_t index) { SetCompareMark(info, RESPFAMILY_RESP, index); }
inline void SetArousalCompareMark(HRESPINFO info, int32_t index) { SetCompareMark(info, RESPFAMILY_AROUSAL, index); }
inline void SetPLMsCompareMark(HRESPINFO info, int32_t index) { SetCompareMark(info, RESPFAMILY_PLMS, index); }
inline int32_t GetRespCompareMark(HRESPINFO info, int32_t index) { return GetCompareMark(info, RESPFAMILY_RESP, index); }
inline int32_t GetArousalCompareMark(HRESPINFO info, int32_t index) {
  return GetCompareMark(info, RESPFAMILY_AROUSAL, index);
}
inline int32_t GetPLMsCompareMark(HRESPINFO info, int32_t index) { return GetCompareMark(info, RESPFAMILY_PLMS, index); }

// A count cell of the report: " %4i", padded on the right with blanks to 8 characters.
std::string PadScoreCompareCell(int32_t count);

}  // namespace breathkit
