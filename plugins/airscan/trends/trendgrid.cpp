/*
 * Turns the trend condition of one recording into grid texts and cell classes, and writes popup
 * commands and typed edits back into it. For painting, GridCellOf asks ColumnClasses whether a
 * column applies to the trace's kind before CellText formats the stored number. GridMenu builds a
 * popup, and GridApply builds the same menu again for each selected row to turn the command id
 * back into a value, so the recording must not change between the two. No state is kept here:
 * useTrend decides which rows have content, and Insert and Delete shift the traces before they
 * adjust it.
 */
#include "plugins/airscan/trends/trendgrid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mbcs.h"
#include "platform/plugsupport/divtime.h"

namespace airscan_plug {

namespace {

// Indexed by GridColumn, so the order must follow that enum.
const char* const kHeaders[kGridColumns] = {"No.",     "Graph Type", "Title", "Signal",   "Ch Label", "Analysis",
                                            "DivTime", "Min.",       "Max.",  "Lo-Limit", "Hi-Limit", "Color"};
// Indexed directly by a trace's mode, so a new kind needs its name at the position of its TRACE_
// value. GridCellOf checks the range first.
const char* const kKindNames[] = {"Not Used", "BioSignal",      "Hypnogram", "Respiration", "SaO2", "Position",
                                  "PLMs",     "Resp Correlate", "HR",        "DSA",         "CPAP"};
// Blue, purple, red, black.
const char* const kColors[] = {"\x90\xc2", "\x8e\x87", "\x90\xd4", "\x8d\x95"};
// The position in this list is the number stored in analyType, so reordering changes what stored
// traces mean. GridMenu has its own padded copy of the texts, which must keep the same order.
const char* const kListA[] = {"None", "Mean", "AbsMean", "(P-P)/2", "Min", "Max", "P-P"};
// Sum, respiratory effort index, regression coefficient, correlation coefficient.
const char* const kListB[] = {"SUM", "\x8c\xc4\x8b\x7a\x93\x77\x97\xcd\x8e\x77\x90\x94", "\x89\xf1\x8b\x41\x8c\x57\x90\x94",
                              "\x91\x8a\x8a\xd6\x8c\x57\x90\x94"};
// The same in an English window.
const char* const kColorsEnglish[] = {"Blue", "Purple", "Red", "Black"};
// Same order as kListB, because one stored analyType indexes either language.
const char* const kListBEnglish[] = {"SUM", "Effort Index", "Regression", "Correlation"};

// For columns Title .. Color of each kind: E editable, F fixed for the kind, - not applicable.
const char* ColumnClasses(int mode) {
  // Indexed by column - GC_TITLE, so each string needs ten characters. For SaO2, DivTime is column
  // 6 and reads index 4 of "EEEEFEE--E", which is F. GridEditable repeats the E entries for Title,
  // Min. and Max., so change both together.
  switch (mode) {
    case TRACE_BIOSIGNAL:
    case TRACE_HR: return "EEEEEEEEEE";
    case TRACE_SAO2: return "EEEEFEE--E";
    case TRACE_POSITION: return "EEEEEEE--E";
    case TRACE_RESPCORRELATE: return "E--EEEE--E";
    case TRACE_DSA: return "EEEFFEEEEE";
    case TRACE_CPAP: return "FEEFFEE--E";
    default: return "----------";
  }
}

// A spectrum trace offers no time under 1 s.
std::string ListD(int32_t divTime, bool dsa) {
  if (dsa && (divTime == 200 || divTime == 500)) return " --- ";
  return plugsupport::DivTimeLabel(divTime);
}

std::string Printf(const char* format, double v) {
  char b[32];
  std::snprintf(b, sizeof b, format, v);
  return b;
}
std::string Int(int32_t v) { return std::to_string(v); }

template <size_t N>
std::string Listed(const char* const (&list)[N], int32_t v) {
  // A stored number outside the list shows dashes instead of reading past it: 9 in the seven-entry
  // kListA gives "---".
  return v >= 0 && size_t(v) < N ? list[v] : "---";
}

bool HasChannel(const RespAnalyInfo& r, int32_t type, const char* label) {
  // The stored count is held to the array size before it bounds the loop.
  const int n = std::clamp<int>(r.engine.channelCount, 0, kMaxChannels);
  for (int c = 0; c < n; ++c)
    if (r.engine.channels[size_t(c)].signalType == type && std::strcmp(r.engine.channels[size_t(c)].label, label) == 0)
      return true;
  return false;
}

std::string CellText(const RespAnalyInfo& r, const RespTrendTrace& t, int column, SignalNameFn names) {
  switch (column) {
    case GC_TITLE: return t.label;
    case GC_SIGNAL: {
      const char* n = names ? names(t.selSignal) : nullptr;
      return n ? n : "---";
    }
    case GC_CHLABEL: return t.selLabel;
    case GC_ANALYSIS:
      // A nonzero language picks the non-English list; the numbering is shared.
      if (t.mode == TRACE_RESPCORRELATE) return r.language ? Listed(kListB, t.analyType) : Listed(kListBEnglish, t.analyType);
      if (t.mode == TRACE_DSA) return "Power";
      if (t.mode == TRACE_CPAP) return "Mean";
      return Listed(kListA, t.analyType);
    case GC_DIVTIME:
      // These kinds print the stored milliseconds directly, so 3000 shows "3.0 s", where the label
      // list used below has no such entry and gives dashes.
      if (t.mode == TRACE_SAO2 || t.mode == TRACE_CPAP) return Printf("%2.1f s", t.divTime / 1000.0);
      return ListD(t.divTime, t.mode == TRACE_DSA);
    case GC_MIN: return Int(t.minScale);
    case GC_MAX: return Int(t.maxScale);
    case GC_LOLIMIT:
    case GC_HILIMIT:
      // Only two zeros together mean no limits. With 0 and 150 the cells show "0" and "150".
      if (t.lowLimit == 0 && t.hiLimit == 0) return "OFF";
      return Int(column == GC_LOLIMIT ? t.lowLimit : t.hiLimit);
    case GC_COLOR: return r.language ? Listed(kColors, t.bioColor) : Listed(kColorsEnglish, t.bioColor);
    default: return "";
  }
}

// The values of the scale popups (columns 7 and 8) and of the limit popups after "OFF".
std::vector<int32_t> ScaleValues() {
  // The ranges meet without repeating a value: 3 + 18 + 20 + 18 + 4 = 63 entries, with the finest
  // steps around zero. The position becomes the command id in GridMenu.
  std::vector<int32_t> v;
  for (int x = -2500; x < -1000; x += 500) v.push_back(x);
  for (int x = -1000; x <= -150; x += 50) v.push_back(x);
  for (int x = -100; x <= 90; x += 10) v.push_back(x);
  for (int x = 100; x <= 950; x += 50) v.push_back(x);
  for (int x = 1000; x <= 2500; x += 500) v.push_back(x);
  return v;
}
std::vector<int32_t> LimitValues() {
  // 10 + 18 + 20 + 18 + 11 = 77 entries. Zero is one of them, so "OFF" cannot be recognised by its
  // value.
  std::vector<int32_t> v;
  for (int x = -2000; x <= -1100; x += 100) v.push_back(x);
  for (int x = -1000; x <= -150; x += 50) v.push_back(x);
  for (int x = -100; x <= 90; x += 10) v.push_back(x);
  for (int x = 100; x <= 950; x += 50) v.push_back(x);
  for (int x = 1000; x <= 2000; x += 100) v.push_back(x);
  return v;
}

void Empty(RespTrendTrace& t) {
  // The reset must leave the kind at TRACE_NOTUSED, since IsEmpty reads nothing else and the
  // counting in Insert and Delete depends on it.
  t = RespTrendTrace{};
  t.label[0] = 0;
  t.maxScale = 100;
}

bool IsEmpty(const RespTrendTrace& t) { return t.mode == TRACE_NOTUSED; }

}  // namespace

const char* GridHeader(int column) { return column >= 0 && column < kGridColumns ? kHeaders[column] : ""; }

GridCell GridCellOf(const RespAnalyInfo& r, int row, int column, SignalNameFn names) {
  GridCell cell;
  if (row < 1 || row > kUserTraces || column < 0 || column >= kGridColumns) return cell;
  // Answered before the useTrend test, so unused rows still show their number.
  if (column == GC_NO) return GridCell{Int(row), CellClass::Editable, false};
  if (row > r.trend.useTrend) return cell;
  const RespTrendTrace& t = r.trend.traces[row - 1];
  // Answered before the class lookup, where column - GC_TITLE would be -1. An unknown kind gets
  // dashes because it cannot index kKindNames.
  if (column == GC_TYPE) {
    const bool known = t.mode >= TRACE_NOTUSED && t.mode <= TRACE_CPAP;
    return GridCell{known ? kKindNames[t.mode] : " --- ", CellClass::Editable, false};
  }
  const char c = ColumnClasses(t.mode)[column - GC_TITLE];
  if (c == '-') return GridCell{column == GC_COLOR ? "--" : "---", CellClass::NotApplicable, false};
  cell.text = CellText(r, t, column, names);
  cell.cls = c == 'F' ? CellClass::Fixed : CellClass::Editable;
  // Type and label must match on the same channel. Choosing another signal leaves selLabel as it
  // was, so the old label can turn red.
  if (column == GC_CHLABEL) cell.red = !HasChannel(r, t.selSignal, t.selLabel);
  return cell;
}

// Sets just the fields named in the kind's case; the rest survive the switch. BioSignal keeps the
// analysis and limits, Resp Correlate changes nothing but the mode, and only HR, DSA and CPAP
// replace the title.
void ApplyKindDefaults(RespTrendTrace& t, int kind, int32_t respDivTime) {
  t.mode = int16_t(kind);
  auto scales = [&](int32_t lo, int32_t hi, int32_t div) { t.minScale = lo, t.maxScale = hi, t.divTime = div; };
  auto limits = [&](int32_t lo, int32_t hi) { t.lowLimit = lo, t.hiLimit = hi; };
  auto label = [&](const char* s) { plat::CopyText932(t.label, sizeof t.label, s); };
  switch (kind) {
    case TRACE_BIOSIGNAL: scales(0, 1000, 1000), t.selSignal = 20; break;
    case TRACE_HYPNOGRAM: t.divTime = 20000, t.selSignal = 0, t.analyType = 0, limits(0, 0); break;
    case TRACE_RESPIRATION: scales(0, 60, respDivTime), t.analyType = 0, limits(0, 0); break;
    case TRACE_SAO2: scales(60, 100, 1000), t.analyType = 1, t.selSignal = 11, limits(0, 0); break;
    case TRACE_POSITION: scales(0, 1000, 1000), t.analyType = 1, t.selSignal = 15, limits(0, 0); break;
    case TRACE_PLMS: scales(0, 10, respDivTime), t.analyType = 0, limits(0, 0); break;
    case TRACE_HR: scales(40, 120, 1000), label("HR"), t.analyType = 1, t.selSignal = 7, limits(40, 150); break;
    case TRACE_DSA: scales(0, 500, 10000), label("DSA"), t.analyType = 1, t.selSignal = 4, limits(0, 0); break;
    case TRACE_CPAP: scales(0, 20, 1000), label("CPAP"), t.analyType = 1, t.selSignal = 20, limits(0, 0); break;
    default: break;
  }
}

std::vector<GridMenuItem> GridMenu(const RespAnalyInfo& r, int column, int row, bool dsaEnabled, SignalNameFn names) {
  std::vector<GridMenuItem> m;
  if (row < 1 || row > kUserTraces) return m;
  const RespTrendTrace& t = r.trend.traces[row - 1];
  // The number k identifies the entry and need not be its position, so ids can have gaps.
  auto add = [&](int k, std::string text, int32_t value) { m.push_back({kGridCommandBase + k, std::move(text), value}); };
  char b[32];
  switch (column) {
    case GC_NO:
      m.push_back({kInsertTraceCommand, " Insert Trace ", 0});
      m.push_back({kDeleteTraceCommand, " Delete Trace ", 0});
      break;
    case GC_TYPE: {
      // Listed in popup order, while the id comes from the kind: DSA stands ninth but gets 2000 +
      // 9. Kind 7, Resp Correlate, is not offered.
      const struct { int kind; const char* text; } kinds[] = {
          {0, " Not Used"}, {1, " Bio Signal"}, {2, " Hypnogram"}, {3, "Respiration"}, {4, "   SaO2    "},
          {5, "  Position "}, {8, "    HR     "}, {10, "   CPAP    "}, {9, "   DSA     "}, {6, "   PLMs    "}};
      for (const auto& k : kinds)
        if (k.kind != TRACE_DSA || dsaEnabled) add(k.kind, k.text, k.kind);
      break;
    }
    case GC_SIGNAL:
      for (int type = 4; type <= 20; ++type)
        if (const char* n = names ? names(type) : nullptr) add(type, n, type);
      break;
    case GC_CHLABEL: {
      const int n = std::clamp<int>(r.engine.channelCount, 0, kMaxChannels);
      // The channel index serves as id and value, so matches at channels 0 and 2 give ids 2000 and
      // 2002. GridApply uses that index to fetch the label.
      for (int c = 0; c < n; ++c)
        if (r.engine.channels[size_t(c)].signalType == t.selSignal) add(c, r.engine.channels[size_t(c)].label, c);
      break;
    }
    case GC_ANALYSIS:
      // DSA and CPAP leave the menu empty, which also makes GridApply skip such rows.
      if (t.mode == TRACE_RESPCORRELATE) {
        const char* const* b = r.language ? kListB : kListBEnglish;
        const char* const items[] = {" SUM ", b[1], b[2], b[3]};
        for (int k = 0; k < 4; ++k) add(k, items[k], k);
      } else if (t.mode != TRACE_DSA && t.mode != TRACE_CPAP) {
        const char* const items[] = {" None", " Mean", "AbsMean", "(P-P)/2", " Min ", " Max ", " P-P "};
        for (int k = 0; k < 7; ++k) add(k, items[k], k);
      }
      break;
    case GC_DIVTIME: {
      const int32_t v[] = {500, 1000, 2000, 4000, 5000, 10000};
      for (int k = 0; k < 6; ++k) add(k, ListD(v[k], false), v[k]);
      break;
    }
    case GC_MIN:
    case GC_MAX: {
      int k = 0;
      for (int32_t v : ScaleValues()) std::snprintf(b, sizeof b, " %4i ", v), add(k++, b, v);
      break;
    }
    case GC_LOLIMIT:
    case GC_HILIMIT: {
      // OFF takes the base id itself and the numbers start one later; GridApply relies on this.
      add(0, " OFF ", 0);
      int k = 1;
      for (int32_t v : LimitValues()) std::snprintf(b, sizeof b, " %4i ", v), add(k++, b, v);
      break;
    }
    case GC_COLOR:
      for (int k = 0; k < 4; ++k) add(k, std::string(" ") + (r.language ? kColors : kColorsEnglish)[k] + " ", k);
      break;
    default: break;
  }
  return m;
}

bool GridApply(RespAnalyInfo& r, int column, int first, int last, int id, int32_t respDivTime, SignalNameFn names,
               bool dsaEnabled) {
  // A selection made upwards arrives reversed: rows 3 to 1 become 1 to 3.
  if (first > last) std::swap(first, last);
  first = std::max(first, 1);
  last = std::min<int>(last, r.trend.useTrend);
  bool changed = false;
  for (int row = first; row <= last; ++row) {
    // Built per row because the Analysis and Ch Label entries depend on the row's kind and signal.
    const std::vector<GridMenuItem> menu = GridMenu(r, column, row, dsaEnabled, names);
    const auto it = std::find_if(menu.begin(), menu.end(), [&](const GridMenuItem& m) { return m.id == id; });
    // An id missing from this row's menu skips the row and leaves the others to be handled. The
    // menu is also empty for a row beyond kUserTraces, so traces is not indexed there.
    if (it == menu.end()) continue;
    RespTrendTrace& t = r.trend.traces[row - 1];
    const int32_t v = it->value;
    const int mode = t.mode;
    switch (column) {
      case GC_TYPE: ApplyKindDefaults(t, v, respDivTime); break;
      case GC_SIGNAL: t.selSignal = v; break;
      case GC_CHLABEL:
        plat::CopyText932(t.selLabel, sizeof t.selLabel, r.engine.channels[size_t(v)].label);
        break;
      case GC_ANALYSIS: t.analyType = v; break;
      case GC_DIVTIME:
        // The popup offers times for any kind, so the kinds with a fixed or no DivTime are refused
        // here. The continue moves on to the next row without setting changed.
        if (mode == TRACE_BIOSIGNAL || mode == TRACE_POSITION || mode == TRACE_RESPCORRELATE || mode == TRACE_HR)
          t.divTime = v;
        else
          continue;
        break;
      case GC_MIN: t.minScale = v; break;
      case GC_MAX: t.maxScale = v; break;
      case GC_LOLIMIT:
      case GC_HILIMIT:
        if (mode != TRACE_BIOSIGNAL && mode != TRACE_HR && mode != TRACE_DSA) continue;
        // Compared by id, since the ordinary entry 0 has the value 0 too but sets one limit only.
        // OFF clears both, which is what CellText shows as "OFF".
        if (it->id == kGridCommandBase) t.lowLimit = t.hiLimit = 0;
        else (column == GC_LOLIMIT ? t.lowLimit : t.hiLimit) = v;
        break;
      case GC_COLOR: t.bioColor = v; break;
      // Insert and Delete are found in the No. menu but end here without effect.
      default: continue;
    }
    changed = true;
  }
  return changed;
}

bool GridInsertTrace(RespTrendCondition& c, int row) {
  if (c.useTrend >= kUserTraces || row < 1 || row >= kUserTraces) return false;
  // Runs from the end down so that each trace is copied before it is overwritten. The last slot's
  // content drops out, which is why a full table is refused above.
  for (int k = kUserTraces - 1; k >= row; --k) c.traces[k] = c.traces[k - 1];
  Empty(c.traces[row - 1]);
  // After the shift this slot holds the former last used trace, if the insertion was at or above
  // it. The count grows only when that trace has a kind, so a Not Used last row is absorbed.
  if (!IsEmpty(c.traces[c.useTrend])) ++c.useTrend;
  return true;
}

bool GridCanDeleteTrace(const RespTrendCondition& c, int row) {
  // A count below kUserTraces also keeps traces[useTrend] inside the array in GridDeleteTrace.
  return c.useTrend < kUserTraces && row >= 1 && row <= kUserTraces && c.useTrend >= 2;
}

void GridDeleteTrace(RespTrendCondition& c, int row) {
  if (!GridCanDeleteTrace(c, row)) return;
  for (int k = row - 1; k < kUserTraces - 1; ++k) c.traces[k] = c.traces[k + 1];
  Empty(c.traces[kUserTraces - 1]);
  // Reads the slot just past the used rows after the shift. With 4 used and nothing beyond, index
  // 4 is Not Used and the count becomes 3.
  if (IsEmpty(c.traces[c.useTrend])) --c.useTrend;
}

bool GridEditable(const RespTrendTrace& t, int column) {
  const int m = t.mode;
  if (column == GC_TITLE)
    return m == TRACE_BIOSIGNAL || m == TRACE_SAO2 || m == TRACE_POSITION || m == TRACE_RESPCORRELATE ||
           m == TRACE_HR || m == TRACE_DSA;
  // The range test keeps out unknown kinds, which the inequalities alone would let through.
  if (column == GC_MIN || column == GC_MAX)
    return m != TRACE_NOTUSED && m != TRACE_HYPNOGRAM && m != TRACE_RESPIRATION && m != TRACE_PLMS &&
           m >= TRACE_NOTUSED && m <= TRACE_CPAP;
  return false;
}

std::string GridEditText(const RespTrendTrace& t, int column) {
  if (column == GC_TITLE) return t.label;
  return Int(column == GC_MIN ? t.minScale : t.maxScale);
}

bool GridStoreEdit(RespTrendTrace& t, int column, const char* text) {
  if (!GridEditable(t, column) || !text) return false;
  if (column == GC_TITLE) {
    // Cut to kGridTitleChars bytes first, so the limit holds whatever the size of label.
    char cut[kGridTitleChars + 1];
    plat::CopyText932(cut, sizeof cut, text);
    plat::CopyText932(t.label, sizeof t.label, cut);
    return true;
  }
  // Reading stops at the first character that is no digit: "10.9" gives 10, and text without a
  // number gives 0.
  const int32_t v = int32_t(std::strtol(text, nullptr, 10));
  if (column == GC_MIN) {
    // An equal value is refused, as it would leave the axis without a range.
    if (v == t.maxScale) return false;
    // The old maximum must move before it is overwritten. With 0 to 40, a minimum of 50 gives 40
    // to 50.
    if (v > t.maxScale) t.minScale = t.maxScale, t.maxScale = v;
    else t.minScale = v;
  } else {
    if (v == t.minScale) return false;
    if (v < t.minScale) t.maxScale = t.minScale, t.minScale = v;
    else t.maxScale = v;
  }
  return true;
}

GridSpan GridColumnSpan(int column, int unit, int width) {
  const int fixed[3] = {3 * unit, 12 * unit, 12 * unit};
  // A window narrower than the fixed columns leaves zero for the others instead of a negative
  // width.
  const int rest = std::max(0, width - fixed[0] - fixed[1] - fixed[2]);
  int left = 0;
  for (int c = 0; c < column && c < kGridColumns; ++c) left += c < 3 ? fixed[c] : rest / 9;
  // The last column takes what the division by nine leaves over. With 455 left, eight columns get
  // 50 and the last gets 55. The column must not be negative, as it indexes fixed.
  const int w = column < 3 ? fixed[column] : column == kGridColumns - 1 ? width - left : rest / 9;
  return GridSpan{left, left + w};
}

int GridColumnAt(int x, int unit, int width) {
  for (int c = 0; c < kGridColumns; ++c) {
    const GridSpan s = GridColumnSpan(c, unit, width);
    // The right edge belongs to the next column, so neighbours do not overlap and a column of zero
    // width is not hit.
    if (x >= s.left && x < s.right) return c;
  }
  return -1;
}

int GridScroll(int code, int top, int used, int rowsPerPage) {
  // The last top row that still fills a page: 16 used with 5 per page gives 11, and a list shorter
  // than the page gives 0.
  const int end = std::max(0, used - std::max(1, rowsPerPage));
  switch (code) {
    case 0: top -= 1; break;
    case 1: top += 1; break;
    case 2: top -= rowsPerPage; break;
    case 3: top += rowsPerPage; break;
    default: break;
  }
  // Unknown codes come here too, so they merely bring top back into range.
  return std::clamp(top, 0, end);
}

}  // namespace airscan_plug
