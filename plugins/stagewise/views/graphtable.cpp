/*
 * Turns trend graph records into cell texts and menus, and menu choices back into record changes;
 * it also does the table's column and scroll arithmetic. GraphTableMenu and GraphTableApply are
 * two halves of one path: the menu makes an id from a base plus a number, and Apply takes the base
 * off and reads the number by column, so their lists must stay in the same order. Rows are record
 * numbers from 1, with row r in trend[r - 1]. The functions keep nothing between calls and work on
 * the record passed to them.
 */
#include "plugins/stagewise/views/graphtable.h"

#include <algorithm>
#include <cstring>

#include "platform/mbcs.h"
#include "platform/plugsupport/divtime.h"
#include "platform/textfmt.h"

namespace stagewise {

namespace {

using plat::fmt::Format;
using plat::fmt::Ties;

std::string I(const char* f, int64_t v) { return Format(Ties::AwayFromZero, f, {static_cast<long long>(v)}); }

const char* KindText(int16_t kind) {
  // The order is that of the Mode numbers, and of the type menu and the presets below.
  static const char* k[10] = {"Not Used", "Hypnogram", "BioSignal", "Alpha", "Delta",
                              "Spindle",  "Theta",     "EMG",       "REMs",  "K-Complex"};
  return kind >= 0 && kind <= 9 ? k[kind] : " --- ";
}

const char* AnalysisText(int16_t type) {
  static const char* k[11] = {"Mean", "AbsMean", "P-P", "Min", "Max", "FFT Power",
                              "Count", "%TIME", "Mean Amp", "Mean Freq", "Mean Dur."};
  return type >= 0 && type <= 10 ? k[type] : "---";
}

const char* DivTimeText(int32_t ms) { return plugsupport::DivTimeLabel(ms); }

// The whole field is cleared first, so nothing of a longer old label stays behind the new text.
void SetLabel(char (&to)[kLabelSize], const char* text) {
  std::memset(to, 0, sizeof to);
  plat::CopyText932(to, kLabelSize, text);
}

// A record keeps one pair of limits for each analysis type, so changing the type brings back that
// type's own scale.
void SetScales(AUTOSTAGETREND& t, int type, int32_t min, int32_t max) { t.MinScale[type] = min, t.MaxScale[type] = max; }

}  // namespace

const char* GraphTableHeader(int32_t column) {
  static const char* h[kGraphTableColumns] = {"No.", "Graph Type", "Title", "Signal", "Ch Label",
                                              "Analysis", "Analy Time", "Min.", "Max."};
  return column >= 0 && column < kGraphTableColumns ? h[column] : "";
}

// A stored count outside the table is brought into 0 to kGraphTableRows, so loops up to this limit
// stay within trend.
int32_t GraphTableRowLimit(const AUTOSTAGEINFO& info) { return std::clamp<int32_t>(info.UseTrend, 0, kGraphTableRows); }

// Type 2 opens all settings, types 3 to 9 the title, analysis and limits, and types 0 and 1 just
// the graph type. The number column is never open.
bool GraphTableEditable(int16_t kind, int32_t column) {
  switch (column) {
    case GT_TYPE: return true;
    case GT_TITLE:
    case GT_ANALYSIS:
    case GT_MIN:
    case GT_MAX: return kind >= 2 && kind <= 9;
    case GT_SIGNAL:
    case GT_CHLABEL:
    case GT_TIME: return kind == 2;
  }
  return false;
}

// The row is checked against the table size, not the graph count, so a record beyond the count
// still gives its text.
std::string GraphTableCell(const AUTOSTAGEINFO& info, int32_t row, int32_t column, SignalNameFn names) {
  if (row < 1 || row > kGraphTableRows) return {};
  const AUTOSTAGETREND& t = info.trend[row - 1];
  const bool component = t.Mode >= 2 && t.Mode <= 9;
  switch (column) {
    case GT_NO: return I("%i", row);
    case GT_TYPE: return KindText(t.Mode);
    case GT_TITLE: return std::string(t.Label, strnlen(t.Label, kLabelSize - 1));
    case GT_SIGNAL: {
      const char* n = names ? names(t.SelSignal) : nullptr;
      return n ? n : "";
    }
    case GT_CHLABEL: return t.Mode == 2 ? std::string(t.SelLabel, strnlen(t.SelLabel, kLabelSize - 1)) : "---";
    case GT_ANALYSIS: return AnalysisText(t.AnalyType);
    case GT_TIME: return DivTimeText(t.DivTime);
    case GT_MIN:
    case GT_MAX:
      // The analysis type indexes the scale arrays, so a stored value outside them shows dashes
      // instead of being read.
      if (!component || t.AnalyType < 0 || t.AnalyType >= kTrendScales) return "---";
      return I("%i", column == GT_MIN ? t.MinScale[t.AnalyType] : t.MaxScale[t.AnalyType]);
  }
  return {};
}

CellSpan GraphTableColumnSpan(int32_t column, int32_t unit, int32_t width) {
  // The title column is 16 units wide (12 cut the longest preset title, "K-Complex Trend").
  const int32_t w0 = 3 * unit, w1 = 12 * unit, w2 = 16 * unit;
  switch (column) {
    case 0: return {0, w0};
    case 1: return {w0, w0 + w1};
    case 2: return {w0 + w1, w0 + w1 + w2};
  }
  // The last six columns share what is left. Multiplying before dividing makes neighbours meet
  // exactly and the last one end at width: 100 pixels give edges at 0, 16, 33, 50, 66, 83 and 100.
  // In a window narrower than the fixed columns they are empty, and GraphTableColumnAt cannot hit
  // them.
  const int32_t fixed = w0 + w1 + w2, R = std::max(width - fixed, 0), k = column - 3;
  return {fixed + k * R / 6, fixed + (k + 1) * R / 6};
}

int32_t GraphTableColumnAt(int32_t x, int32_t unit, int32_t width) {
  for (int32_t c = 0; c < kGraphTableColumns; ++c) {
    const CellSpan s = GraphTableColumnSpan(c, unit, width);
    if (x >= s.left && x < s.right) return c;
  }
  return -1;
}

std::vector<TableMenuItem> GraphTableMenu(const AUTOSTAGEINFO& info, int32_t column, int32_t row, SignalNameFn names) {
  std::vector<TableMenuItem> m;
  if (row < 1 || row > GraphTableRowLimit(info)) return m;
  const AUTOSTAGETREND& t = info.trend[row - 1];
  switch (column) {
    case GT_TYPE: {
      static const char* k[10] = {" Not Used", " Hypnogram", " BioSignal", "   Alpha  ", "   Delta  ",
                                  "  Spindle ", "   Theta  ", "    EMG   ", "    REMs  ", " K-Complex"};
      for (int i = 0; i < 10; ++i) m.push_back({kChoiceBase + i, k[i]});
      break;
    }
    case GT_SIGNAL:
      // Codes without a name are left out, but the id still carries the code, so gaps do not shift
      // the others.
      for (int code = 0; code <= 20; ++code)
        if (const char* n = names ? names(code) : nullptr; n && *n) m.push_back({kChoiceBase + code, n});
      break;
    case GT_CHLABEL:
      // Lists the channels of the row's signal type; the id carries the channel's index in the
      // record, not its place in the menu.
      for (int c = 0; c < std::min<int32_t>(info.channelCount, kChannels); ++c)
        if (info.channel[c].SignalType == t.SelSignal)
          m.push_back({kChannelChoiceBase + c, std::string(info.channel[c].Label, strnlen(info.channel[c].Label, kLabelSize - 1))});
      break;
    case GT_ANALYSIS:
      if (t.Mode == 2) {
        const char* k[5] = {"   Mean", " AbsMean", "   P-P ", "   Min ", "   Max "};
        for (int i = 0; i < 5; ++i) m.push_back({kChoiceBase + i, k[i]});
      } else {
        // The five empty texts keep each index equal to its analysis type number; types 0 to 4
        // belong to the menu for type 2 above.
        const char* k[11] = {"", "", "", "", "", " FFT Power", "  Count ", "  %TIME ", " Mean Amp ", " Mean Freq ", " Mean Dur "};
        std::vector<int> types;
        if ((t.Mode >= 3 && t.Mode <= 6) || t.Mode == 9) types = {5, 6, 7, 8, 9, 10};
        else if (t.Mode == 7) types = {8};
        else if (t.Mode == 8) types = {6, 8, 10};
        for (int i : types) m.push_back({kChoiceBase + i, k[i]});
      }
      break;
    case GT_TIME: {
      const char* k[7] = {" 0.5 s", " 1.0 s", " 2.0 s", " 4.0 s", " 5.0 s", "10.0 s", "20.0 s"};
      for (int i = 0; i < 7; ++i) m.push_back({kChoiceBase + i, k[i]});
      break;
    }
    case GT_MIN:
    case GT_MAX:
      for (int id = kChoiceFirst; id <= 3070; ++id) m.push_back({id, I(" %4i ", (id - kChoiceBase) * 50)});
      break;
  }
  return m;
}

// Applies one menu choice to the rows first to last and tells whether a record changed. The rows
// may come in either order and are cut to those in use.
bool GraphTableApply(AUTOSTAGEINFO& info, int32_t column, int32_t first, int32_t last, int32_t id) {
  const bool channel = id >= kChannelChoiceBase && id <= kChannelChoiceLast;
  if (!channel && (id < kChoiceFirst || id > kChoiceLast)) return false;
  // Channel ids go with the channel label column alone and the other ids with the rest, so an id
  // that does not fit the selected column changes nothing.
  if (channel != (column == GT_CHLABEL)) return false;
  const int32_t n = channel ? id - kChannelChoiceBase : id - kChoiceBase;
  const int32_t limit = GraphTableRowLimit(info);
  if (first > last) std::swap(first, last);
  first = std::max(first, 1), last = std::min(last, limit);
  bool changed = false;
  const int32_t epochMs = info.epochTime * 1000;
  for (int32_t r = first; r <= last; ++r) {
    AUTOSTAGETREND& t = info.trend[r - 1];
    switch (column) {
      case GT_TYPE: {
        if (n < 0 || n > 32767) break;
        t.Mode = static_cast<int16_t>(n);
        struct Preset { int16_t type, signal; const char* title; };
        static const Preset kPreset[10] = {{0, 0, nullptr},          {0, 0, "Hypnogram"},   {1, 4, "Bio Trend"},
                                           {7, 4, "Alpha Trend"},    {7, 4, "Delta Trend"}, {6, 4, "Spindle Trend"},
                                           {7, 4, "Theta Trend"},    {8, 6, "EMG Trend"},   {6, 5, "REMs Trend"},
                                           {6, 4, "K-Complex Trend"}};
        // Choosing 5 with 30-second epochs sets analysis type 6, signal 4, the title "Spindle
        // Trend" and a time of 30000 ms. Choice 0 changes the mode alone and leaves the other
        // settings in the record.
        if (n >= 1 && n <= 9) {
          t.AnalyType = kPreset[n].type, t.SelSignal = kPreset[n].signal;
          SetLabel(t.Label, kPreset[n].title);
          t.DivTime = n == 2 ? 1000 : epochMs;
          if (n == 8) SetScales(t, 6, 0, 20);
        }
        changed = true;
        break;
      }
      case GT_SIGNAL:
        if (n < 0 || n > 20) break;
        t.SelSignal = static_cast<int16_t>(n), changed = true;
        break;
      case GT_CHLABEL:
        if (n < 0 || n >= std::min<int32_t>(info.channelCount, kChannels)) break;
        SetLabel(t.SelLabel, info.channel[n].Label), changed = true;
        break;
      case GT_ANALYSIS:
        if (n < 0 || n > 10) break;
        t.AnalyType = static_cast<int16_t>(n);
        // Types 0 to 4 keep the limits they have, and type 8 has just its minimum set to 0.
        if (n == 5 || n == 7) SetScales(t, n, 0, 100);
        else if (n == 6 || n == 9) SetScales(t, n, 0, 20);
        else if (n == 8) t.MinScale[n] = 0;
        else if (n == 10) SetScales(t, n, 0, 1000);
        changed = true;
        break;
      case GT_TIME: {
        static const int32_t kTimes[7] = {500, 1000, 2000, 4000, 5000, 10000, 20000};
        if (n >= 0 && n <= 6) t.DivTime = kTimes[n], changed = true;
        break;
      }
      case GT_MIN:
      case GT_MAX:
        // Each row changes the limit of its own analysis type, so a selection of mixed types
        // writes to different scales. Steps of 50 give -1000 to 1000: n = -3 stores -150.
        if (t.AnalyType < 0 || t.AnalyType >= kTrendScales || n < -20 || n > 20) break;
        (column == GT_MIN ? t.MinScale : t.MaxScale)[t.AnalyType] = n * 50, changed = true;
        break;
    }
  }
  return changed;
}

bool GraphTableSetTitle(AUTOSTAGEINFO& info, int32_t row, const char* text) {
  if (!text || row < 1 || row > GraphTableRowLimit(info)) return false;
  SetLabel(info.trend[row - 1].Label, text);
  return true;
}

int32_t GraphTableRangeEnd(int32_t count, int32_t visible) {
  if (count < visible) return 0;
  // The header takes one visible row, hence the + 1: 16 records with 10 visible rows give 7, and
  // at top 7 the nine rows show records 8 to 16.
  return count - visible + 1;
}

// The codes are the scroll bar's own: 0 and 1 move a line up and down, 2 and 3 a page. Moves stop
// at 0 and at end, and other codes leave top as it is.
int32_t GraphTableScroll(int32_t code, int32_t top, int32_t end, int32_t visible) {
  switch (code) {
    case 0: return top > 0 ? top - 1 : top;
    case 1: return top + 1 <= end ? top + 1 : top;
    case 2: return top > 0 ? std::max(top - visible, 0) : top;
    case 3: return top + 1 <= end ? std::min(top + 1 + visible, end) : top;
  }
  return top;
}

}  // namespace stagewise
