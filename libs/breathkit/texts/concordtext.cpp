// The concordance report of two scorings: the family's comparison is run, its matrices and
// percentages are printed into a new text block that the caller owns, and the working marks of
// both records are cleared again before the call returns.
#include <cstring>
#include <string>

#include "libs/breathkit/events/concordance.h"
#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "summarytext.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit {

std::string PadScoreCompareCell(int32_t count) {
  std::string s = fmt::Format(" %4i", {count});
  if (s.size() < 8) s.append(8 - s.size(), ' ');
  return s;
}

namespace {

constexpr size_t kReportBlockBytes = 131072;

class ReportLines {
 public:
  explicit ReportLines(char sep) : sep_(sep) {}
  // A line of cells joined by the separator, ended by CR LF.
  ReportLines& Line(std::initializer_list<std::string> cells) {
    bool first = true;
    for (const std::string& c : cells) {
      if (!first) text_ += sep_;
      text_ += c;
      first = false;
    }
    text_ += "\r\n";
    return *this;
  }
  ReportLines& Blank() { return Line({}); }
  // A matrix row: its label and the cells of columns 0 to n - 1.
  template <size_t N>
  ReportLines& Row(const char* label, const int32_t (&row)[N], int n) {
    text_ += label;
    for (int c = 0; c < n; ++c) text_ += sep_, text_ += PadScoreCompareCell(row[c]);
    text_ += "\r\n";
    return *this;
  }
  const std::string& text() const { return text_; }

  static std::string Percent(float v) { return fmt::Format("%3.2f", {double(v)}) + "%"; }

 private:
  char sep_;
  std::string text_;
};

void RespBody(ReportLines& t) {
  const RespConcordanceFigures& f = RespConcordance();
  t.Line({"Event Type1 Matrix", ReportLines::Percent(f.classAgreement)});
  t.Line({"        ", "  Non   ", "Hypopnea", " Apnea  "});
  static const char* const kClasses[3] = {"  Non   ", "Hypopnea", " Apnea  "};
  for (int k = 0; k < 3; ++k) t.Row(kClasses[k], f.classMatrix[k], 3);
  static const char* const kTypes[4] = {"Unknown ", "Obstruct", "Central ", "  Mix   "};
  struct Matrix {
    const char* title;
    float agreement;
    const int32_t (*m)[8];
  };
  const Matrix matrices[2] = {{"Event Type2(ALL) Matrix", f.typeAgreement, f.typeMatrix},
                              {"Event Type3(Apnea) Matrix", f.apneaTypeAgreement, f.apneaTypeMatrix}};
  for (const Matrix& m : matrices) {
    t.Blank();
    t.Line({m.title, ReportLines::Percent(m.agreement)});
    t.Line({"        ", kTypes[0], kTypes[1], kTypes[2], kTypes[3]});
    for (int k = 0; k < 4; ++k) t.Row(kTypes[k], m.m[k], 4);
  }
}

void EventBody(ReportLines& t, const EventConcordanceFigures& f, const char* const (&columns)[6],
               const char* const (&rows)[6]) {
  t.Line({"Event Concordance", ReportLines::Percent(f.eventConcordance)});
  t.Line({"Event Type Matrix", ReportLines::Percent(f.typeConcordance)});
  t.Line({"        ", columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]});
  for (int k = 0; k < 6; ++k) t.Row(rows[k], f.matrix[k], 6);
}

std::string ConcordanceReport(HRESPINFO one, HRESPINFO two, int32_t family, int32_t index1, int32_t index2,
                              int32_t parameter, char sep) {
  static const char* const kTitles[3] = {"Respiration Concordance Report", "Arousal Concordance Report",
                                         "PLMs Concordance Report"};
  switch (family) {
    case 0: CompareRespScore(one, two, parameter); break;
    case 1: CompareArousalScore(one, two, parameter); break;
    case 2: ComparePLMsScore(one, two, parameter); break;
    default: break;
  }
  ReportLines t(sep);
  t.Line({family >= 0 && family <= 2 ? kTitles[family] : ""});
  t.Line({"Compare1", fmt::Format("Score%i", {index1 + 1})});
  t.Line({"Compare2", fmt::Format("Score%i", {index2 + 1})});
  t.Blank();
  static const char* const kArousals[6] = {"  Non   ", "Arousal ", " Wake   ", "Independ", " Resp   ", " PLM    "};
  static const char* const kPlmColumns[6] = {"  Non   ", " PLM    ", " Simple ", "Arousal ", " AWake  ", " Resp   "};
  static const char* const kPlmRows[6] = {" Non    ", " PLM    ", " Simple ", "Arousal ", " AWake  ", " Resp   "};
  switch (family) {
    case 0: RespBody(t); break;
    case 1: EventBody(t, ArousalConcordance(), kArousals, kArousals); break;
    case 2: EventBody(t, PlmConcordance(), kPlmColumns, kPlmRows); break;
    default: break;
  }
  t.Blank();
  return t.text();
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

HRESPBLOCK WINAPI BRKITCreateScoreCompareTextImage(HRESPINFO info1, HRESPINFO info2, int32_t family, int32_t index1,
                                                   int32_t index2, int32_t parameter, int32_t separator,
                                                   int32_t* length) {
  if (length) *length = 0;
  if (!Lock(info1) || !Lock(info2)) return nullptr;
  ClearScoreCompareMarks(info1);
  ClearScoreCompareMarks(info2);
  HRESPBLOCK block = plat::MovableAlloc(kReportBlockBytes);
  if (!block) return nullptr;
  {
    plat::MovableLockGuard<char> bytes(block);
    if (bytes) {
      const std::string text = ConcordanceReport(info1, info2, uint16_t(family), uint16_t(index1), uint16_t(index2),
                                                 parameter, SeparatorOf(separator));
      // Far below the block for any figures; a text that would not fit with its NUL is cut at
      // the last whole line, so the block stays a text of complete lines.
      size_t n = text.size();
      if (n >= kReportBlockBytes) {
        const size_t cut = text.rfind("\r\n", kReportBlockBytes - 3);
        n = cut == std::string::npos ? 0 : cut + 2;
      }
      std::memcpy(bytes.get(), text.data(), n);
      bytes.get()[n] = '\0';
      if (length) *length = int32_t(n);
    }
  }
  ClearScoreCompareMarks(info1);
  ClearScoreCompareMarks(info2);
  return block;
}

}  // extern "C"
