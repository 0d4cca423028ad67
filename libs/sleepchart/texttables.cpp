// The score list and the two agreement tables, built as text images for the clipboard and
// for dialog lists. Japanese headings are code page 932 (the sources compile to it).
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/celltext.h"
#include "record.h"
#include "shell.h"

namespace sleepchart {
namespace {

constexpr int kCodes = 10;  // stage codes 0-9; 0 = not scored

// Stage codes outside 0-9 count as not scored, so that they never index a matrix.
int Code(int16_t stage) { return stage >= 0 && stage < kCodes ? stage : 0; }

class Text : public plat::CellText<Text> {
 public:
  explicit Text(char separator) : CellText(separator) {}
  Text& Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buf[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return Cell(buf);
  }

  // The text and its two closing NULs, as a new image; the out length counts the NULs.
  HHYPTEXT Image(int32_t* length) {
    out_.push_back('\0');
    out_.push_back('\0');
    HHYPTEXT block = shell::NewTextImage(out_.data(), out_.size());
    if (block && length) *length = int32_t(out_.size());
    return block;
  }
};

char ListSeparator(int32_t type) {
  switch (uint16_t(type)) {
    case HYPSEP_BLANK: return ' ';
    case HYPSEP_TAB: return '\t';
  }
  return ',';
}

// The nine list places of the agreement tables: each the first stage whose score label is the
// place's letter in the record's ScoreMode, 0 when no stage carries it.
struct Places {
  int stage[kStages] = {};
  bool sws = false;  // ScoreMode 0: the slow-wave columns
  int p = 0, q = 0;  // the stages of places 4 and 5
};

Places ListPlaces(const HypInfo& r) {
  static const char* const kLetters[4][kStages] = {
      {"W", "1", "2", "3", "4", "R", "M", "S", "A"},
      {"W", "1", "2", "3", "4", "R", "M", "S", "A"},
      {"W", "1", "2", "3", "N", "R", "M", "S", "A"},
      {"W", "I", "Q", nullptr, nullptr, "A", "O", nullptr, nullptr},
  };
  Places pl;
  if (r.scoreMode < 0 || r.scoreMode > 3) return pl;
  for (int k = 0; k < kStages; ++k)
    if (const char* letter = kLetters[r.scoreMode][k]) pl.stage[k] = StageWithScoreLabel(r, letter);
  pl.sws = r.scoreMode == 0;
  pl.p = pl.stage[3], pl.q = pl.stage[4];
  return pl;
}

const char* Label(const HypInfo& r, int stage) { return r.stages[stage - 1].label; }
// Rows and columns are tested against the Pos of the stage numbered by the place.
bool PlaceHasRow(const HypInfo& r, int place) { return r.stages[place].pos != 0; }

struct Matrix {
  int32_t m[kCodes][kCodes] = {};
  int32_t at(int a, int b) const { return a > 0 && b > 0 ? m[a][b] : 0; }
};

}  // namespace

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

HHYPTEXT WINAPI NSLEEPCHARTCreateScoreTextImage(HHYPINFO h, int32_t separator, int32_t* length) {
  HypInfo* r = Lock(h);
  if (!r || r->epochCount <= 0 || !r->stageBuffer) return nullptr;
  const int topics = r->topicEnable < 0 ? 0 : r->topicEnable > kTopics ? kTopics : r->topicEnable;
  Text t(ListSeparator(separator));
  t.Cell("Epoch").Cell("Time").Cell("Score");
  for (int j = 0; j < topics; ++j) t.Cell(r->topicLabel[j]);
  t.End();
  const int32_t epochs = r->epochCount < r->slots ? r->epochCount : r->slots;
  const int64_t seconds = EpochSeconds(*r);
  for (int32_t e = 0; e < epochs; ++e) {
    const HypStageRec& s = r->stageBuffer[e];
    const HYPCLOCK c = ClockOfSeconds(*r, e * seconds);
    t.Format("%i", e + 1).Format("%02u:%02u:%02u", unsigned(c.hour), unsigned(c.minute), unsigned(c.second));
    char score[2] = {'0', '\0'};
    if (s.stage >= 1 && s.stage <= kStages && r->stages[s.stage - 1].scoreLabel[0])
      score[0] = r->stages[s.stage - 1].scoreLabel[0];
    t.Cell(score);
    for (int j = 0; j < topics; ++j) t.Cell(s.topics >> j & 1 ? "1" : "0");
    t.End();
  }
  return t.Image(length);
}

HHYPTEXT WINAPI NSLEEPCHARTCreateScoreErrorTextImage(HHYPINFO h, int32_t separator, int32_t* length) {
  HypInfo* r = Lock(h);
  if (!r || r->epochCount <= 0 || !r->stageBuffer) return nullptr;
  const Places pl = ListPlaces(*r);
  Matrix mx;
  int32_t n[kCodes] = {};
  // The range of the last agreement, its last epoch included.
  int32_t first = r->agreement.first < 0 ? 0 : r->agreement.first;
  int32_t last = r->agreement.last;
  if (last >= r->epochCount) last = r->epochCount - 1;
  if (last >= r->slots) last = r->slots - 1;
  for (int32_t e = first; e <= last; ++e) {
    const int a = Code(r->stageBuffer[e].preStage), b = Code(r->stageBuffer[e].stage);
    ++mx.m[a][b];
    ++n[b];
  }
  Text t(ListSeparator(separator));
  t.Put("スコア一致率テーブル").End();
  t.Cell("一致率").Format("%3.1f", r->agreement.agreement * 0.01).End().End();
  t.Cell("スコア一致率");
  for (int s : pl.stage)
    if (s) t.Cell(Label(*r, s));
  if (pl.sws) t.Put("SWS");
  t.End();
  t.Cell("正答率(一致数/本スコア数)");
  for (int b : pl.stage) {
    if (!b) continue;
    if (n[b] == 0) t.Cell("---");
    else t.Format("%2.2f", 100.0 * mx.m[b][b] / n[b]);
  }
  if (pl.sws && pl.p && pl.q) {
    const int32_t sum = n[pl.p] + n[pl.q];
    if (sum <= 0) t.Cell("---");
    else t.Format("%2.2f", 100.0 * (mx.m[pl.p][pl.p] + mx.m[pl.q][pl.q]) / sum);
  }
  t.End().End();
  t.Cell("Score Count");
  for (int s : pl.stage)
    if (s) t.Cell(Label(*r, s));
  t.End();
  for (int k = 0; k < kStages; ++k) {
    const int a = pl.stage[k];
    if (a && PlaceHasRow(*r, k)) {
      t.Cell(Label(*r, a));
      for (int j = 0; j < kStages; ++j)
        if (pl.stage[j] && PlaceHasRow(*r, j)) t.Format("%i", mx.m[a][pl.stage[j]]);
    }
    t.End();
  }
  return t.Image(length);
}

HHYPTEXT WINAPI NSLEEPCHARTCreateScoreCmpareTextImage(HHYPINFO firstHandle, HHYPINFO secondHandle,
                                                      int32_t separator, int32_t* length) {
  HypInfo* r1 = Lock(firstHandle);
  HypInfo* r2 = Lock(secondHandle);
  if (!r1 || !r2 || r1->epochCount <= 0 || r2->epochCount <= 0 || !r1->stageBuffer || !r2->stageBuffer ||
      r1->epochSeconds != r2->epochSeconds)
    return nullptr;
  const Places pl = ListPlaces(*r1);
  // The range where either record has a stage, both ends included; the second record is read
  // only up to its own count.
  int32_t c = -1, d = -1;
  for (int32_t e = 0; e < r1->epochCount; ++e) {
    if (StageAt(*r1, e) == 0 && StageAt(*r2, e) == 0) continue;
    if (c < 0) c = e;
    d = e;
  }
  if (c < 0) c = 0, d = r1->epochCount - 1;
  Matrix mx;
  int32_t u[kCodes] = {}, w[kCodes] = {}, differing = 0;
  for (int32_t e = c; e <= d; ++e) {
    const int a = Code(StageAt(*r1, e)), b = Code(StageAt(*r2, e));
    ++mx.m[a][b], ++u[a], ++w[b];
    if (a != b) ++differing;
  }
  const int32_t total = d - c + 1;
  const int32_t agreement = total > 0 ? int32_t(int64_t(total - differing) * 10000 / total) : 0;
  const int32_t sws =
      total > 0 ? int32_t((int64_t(mx.at(pl.p, pl.q)) + mx.at(pl.q, pl.p) + 2 * int64_t(total - differing)) * 10000 /
                          (2 * int64_t(total)))
                : 0;
  auto present = [&](int b) { return b > 0 && u[b] > 0 && w[b] > 0; };
  auto uu = [&](int b) { return b > 0 ? u[b] : 0; };
  auto ww = [&](int b) { return b > 0 ? w[b] : 0; };

  const bool compare = uint16_t(separator) == HYPSEP_COMPARE;
  Text t(compare ? '\t' : ListSeparator(separator));
  // Type 3 doubles the separator after each line's first cell.
  auto first = [&](const char* cell) -> Text& {
    t.Cell(cell);
    return compare ? t.Sep() : t;
  };
  t.Put("スコア一致率テーブル").End();
  first("一致率(TOTAL)").Format("%3.2f", agreement * 0.01).End();
  if (pl.sws) first("一致率(SWS)").Format("%3.2f", sws * 0.01).End();
  t.End();
  first("スコア");
  for (int b : pl.stage)
    if (present(b)) t.Cell(Label(*r1, b));
  if (pl.sws) t.Put("SWS");
  t.End();
  first("一致率");
  for (int b : pl.stage)
    if (present(b)) t.Format("%2.2f", 200.0 * mx.m[b][b] / (u[b] + w[b]));
  if (pl.sws && pl.p && pl.q) {
    const int32_t sum = u[pl.p] + w[pl.p] + u[pl.q] + w[pl.q];
    if (sum <= 0) t.Cell("---");
    else t.Format("%2.2f", 200.0 * (mx.m[pl.p][pl.p] + mx.m[pl.q][pl.q]) / sum);
  }
  t.End().End();
  first("Score ");
  for (int b : pl.stage)
    if (present(b)) t.Cell(Label(*r1, b));
  if (pl.sws) t.Cell("SWS");
  t.Put("TOTAL").End();
  auto column = [&](int j) { return present(pl.stage[j]) && PlaceHasRow(*r1, j); };
  for (int k = 0; k < kStages; ++k) {
    const int a = pl.stage[k];
    if (!column(k)) continue;
    first(Label(*r1, a));
    for (int j = 0; j < kStages; ++j)
      if (column(j)) t.Format("%i", mx.m[a][pl.stage[j]]);
    if (pl.sws) t.Format("%i", mx.at(a, pl.q) + mx.at(a, pl.p));
    t.Format("%i", u[a]).End();
  }
  if (pl.sws) {
    first("SWS");
    for (int j = 0; j < kStages; ++j)
      if (column(j)) t.Format("%i", mx.at(pl.q, pl.stage[j]) + mx.at(pl.p, pl.stage[j]));
    t.Format("%i", mx.at(pl.q, pl.q) + mx.at(pl.p, pl.p)).Format("%i", uu(pl.q) + uu(pl.p)).End();
  }
  first("TOTAL");
  for (int j = 0; j < kStages; ++j)
    if (column(j)) t.Format("%i", w[pl.stage[j]]);
  if (pl.sws) t.Format("%i", ww(pl.q) + ww(pl.p));
  t.Format("%i", total).End();
  return t.Image(length);
}

}  // extern "C"
