// The periodic leg movement table of the report: the series count, then for the whole period,
// NREM and REM the count, index and mean interval of the series movements by association,
// the isolated movements, and a total of the associations the PLM select pattern chooses.
#include <string>

#include "trendtexts.h"

namespace breathkit {
namespace {

constexpr CellFormat kCount{"%4i", ">%4i   "}, kReal{"%3.1f", ">%3.1f   "};

// The figure columns of the patterns: 1 plain, 2 "-arousal", 3 "-awaking", 4 "-resp".
constexpr int kPlain = 1;
constexpr Label kPatternLabel[4] = {Label::PlmAlone, Label::PlmArousal, Label::PlmAwaking, Label::PlmResp};
constexpr const char* kPatternMark[3] = {"A+", "W+", "R+"};

void PlmTable(const RESPINFO& r, SummaryTable& t) {
  const RespPlmReportFigures& f = r.report.plms;
  const bool tst = r.reportIndexMode == 0;
  // The index rows of each group: series members, and isolated movements, of the same basis.
  // NREM and REM keep their own time bases whatever the heading says.
  const int seriesRow[3] = {tst ? 0 : 1, 4, 7}, isolatedRow[3] = {tst ? 2 : 3, 10, 13};
  const int32_t select = r.plmSelectPattern & 7;

  t.Put(Label::PlmTitle).End();
  t.Cell(Label::PlmGroupCount).Number({"%i", ">%i  "}, {f.seriesCount}).Sep().End();
  // Each group's name over the middle of its three columns.
  t.Cell(Label::PlmCount).Sep().Heading(Label::Total).Sep(3).Heading(Label::Nrem).Sep(3).Heading(Label::Rem).Sep().End();
  t.Sep();
  for (int g = 0; g < 3; ++g) {
    t.Heading(Label::Count).Sep().Heading(Label::PlmIndex).Put(tst ? "(%TST)" : "(%SPT)").Sep();
    t.Heading(Label::PlmInterval).Sep();
  }
  t.End();
  for (int p = 0; p < 4; ++p) {
    const int col = kPlain + p;
    t.Cell(kPatternLabel[p]);
    for (int g = 0; g < 3; ++g) {
      t.Number(kCount, {f.counts[g][col]}).Sep().Number(kReal, {f.rows[seriesRow[g]][col]}).Sep();
      t.Number(kReal, {f.meanInterval[g][col]}).Sep();
    }
    t.End();
  }
  // The isolated count is that of every pattern; so is its index.
  t.Cell(Label::PlmIsolated);
  for (int g = 0; g < 3; ++g) {
    t.Number(kCount, {f.isolated[g]}).Sep().Number(kReal, {f.rows[isolatedRow[g]][0]}).Sep();
    t.Put(t.layout() ? ">---     " : "---").Sep();
  }
  t.End();
  std::string label = t.Text(Label::Total);
  if (select != 0) {
    std::string marks = "(N+";
    for (int bit = 0; bit < 3; ++bit)
      if (select >> bit & 1) marks += kPatternMark[bit];
    marks.pop_back();
    label += marks + ")";
  }
  t.Cell(label);
  for (int g = 0; g < 3; ++g) {
    int64_t count = 0;
    float index = 0.0f;
    double weighted = 0.0;
    for (int col = kPlain; col <= kPlain + 3; ++col) {
      if (col != kPlain && !(select >> (col - kPlain - 1) & 1)) continue;
      count += f.counts[g][col];
      index += f.rows[seriesRow[g]][col];
      weighted += double(f.counts[g][col]) * double(f.meanInterval[g][col]);
    }
    const float interval = count > 0 ? float(weighted / double(count)) : 0.0f;
    t.Number(kCount, {count}).Sep().Number(kReal, {index}).Sep().Number(kReal, {interval}).Sep();
  }
  t.End();
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateRespPLMsText(HRESPINFO info, HHYPINFO, int32_t option, int32_t language, HRESPBLOCK text,
                                       int32_t separator) {
  return WriteRecordTable(info, option, language, text, separator, PlmTable);
}

}  // extern "C"
