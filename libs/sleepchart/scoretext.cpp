// Score text files (one character per epoch, the first character of its stage's score label,
// 25 to a line) and the report text file (the first report layout). Both are saved whole
// through a temporary file and end with one NUL byte.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "record.h"

namespace sleepchart {
namespace {

constexpr int32_t kEpochsPerLine = 25;
constexpr size_t kPlainReadLimit = 65536;
constexpr size_t kExtendedReadLimit = 131072;
constexpr int32_t kExtendedEpochs = 28800;

// The character of stage codes 0-9; "0" for stage 0, for codes outside the table and for a
// stage whose score label is empty (a NUL would end the text for every reader).
struct LabelChars {
  char of[kStages + 1];
  explicit LabelChars(const HypInfo& r) {
    of[0] = '0';
    for (int k = 1; k <= kStages; ++k) of[k] = r.stages[k - 1].scoreLabel[0] ? r.stages[k - 1].scoreLabel[0] : '0';
  }
  char Char(int16_t stage) const { return stage >= 0 && stage <= kStages ? of[stage] : '0'; }
  // The lowest stage whose character is c, 0 when none.
  int16_t Stage(char c) const {
    for (int k = 1; k <= kStages; ++k)
      if (of[k] == c && c != '0') return int16_t(k);
    return 0;
  }
};

bool SaveWhole(const char* path, const std::string& bytes) {
  if (!path || strnlen(path, kPathField) > plat::kMaxPath) return false;
  plat::SaveTransaction save(path);
  if (!save.ok()) return false;
  save.Write(bytes.data(), bytes.size());
  return save.Commit();
}

// Up to limit bytes of the file; false when it cannot be opened or read.
bool ReadHead(const char* path, size_t limit, std::vector<char>& out) {
  if (!path || strnlen(path, kPathField) > plat::kMaxPath) return false;
  plat::File f;
  if (!f.Open(path, plat::OpenMode::Read)) return false;
  // No more room than the file holds: the limits are far above a night's score.
  const int64_t size = f.Size();
  if (size >= 0 && uint64_t(size) < limit) limit = size_t(size);
  out.assign(limit, '\0');
  size_t got = 0;
  while (got < limit) {
    const int64_t n = f.Read(out.data() + got, limit - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  out.resize(got);
  return true;
}

// Fills epochs from 0 with the stages of the text, at most limit of them; the epochs read.
int32_t ParseScores(HypInfo& r, const std::vector<char>& text, int32_t limit) {
  const LabelChars chars(r);
  limit = std::min(limit, r.slots);
  int32_t n = 0;
  for (char c : text) {
    if (c == '\0' || n >= limit) break;
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ',' || u < 32 || u > 127) continue;
    HypStageRec& s = r.stageBuffer[n++];
    s.stage = s.topics = 0;
    s.stageCopy = 0;
    if (c != '0') s.stage = s.stageCopy = chars.Stage(c);
  }
  if (n > 0) r.modified = 1;
  return n;
}

void ClearForLoad(HypInfo& r) {
  HypReport& p = r.report;
  p.sleepOnset = p.sleepOffset = p.tib = p.spt = p.tst = p.waso = p.remLatency = 0;
  r.viewStart = 0;
}

}  // namespace

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

int32_t WINAPI NSLEEPCHARTSaveScoreTextFile(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r || !r->stageBuffer || r->epochCount <= 0) return 0;
  const LabelChars chars(*r);
  const int32_t epochs = std::min(r->epochCount, r->slots);
  std::string text;
  text.reserve(size_t(epochs) * 2 + size_t(epochs / kEpochsPerLine + 1) * 2 + 1);
  for (int32_t e = 0; e < epochs; ++e) {
    text += chars.Char(r->stageBuffer[e].stage);
    const bool lineEnd = (e + 1) % kEpochsPerLine == 0 || e + 1 == epochs;
    text += lineEnd ? "\r\n" : ",";
  }
  text += '\0';
  return SaveWhole(path, text) ? int32_t(uint16_t(epochs)) : 0;
}

int32_t WINAPI NSLEEPCHARTLoadScoreTextFile(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  ClearForLoad(*r);
  std::vector<char> text;
  if (!r->stageBuffer || !ReadHead(path, kPlainReadLimit, text)) return 0;
  return int32_t(uint16_t(ParseScores(*r, text, r->epochCount)));
}

int32_t WINAPI NSLEEPCHARTLoadScoreTextFileEx(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  ClearForLoad(*r);
  if (!CreateStageBuffer(*r, kExtendedEpochs)) return 0;
  std::vector<char> text;
  if (!ReadHead(path, kExtendedReadLimit, text)) return 0;
  const int32_t n = ParseScores(*r, text, kExtendedEpochs);
  if (n > 0 && n < kExtendedEpochs) r->epochCount = n;
  return int32_t(uint16_t(n));
}

int32_t WINAPI NSLEEPCHARTSaveReportTextFile(HHYPINFO h, int32_t language, int32_t separator, const char* path) {
  HypInfo* r = Lock(h);
  ReportText report;
  if (!r || !BuildReportText(*r, 1, language, separator, report) || report.lines <= 0) return 0;
  report.text += '\0';
  return SaveWhole(path, report.text) ? int32_t(uint16_t(report.lines)) : 0;
}

}  // extern "C"
