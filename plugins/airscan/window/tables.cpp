/*
 * Moves numbered items in and out of the analysis record and does the arithmetic of its panel:
 * boxes, scroll positions, index texts and file names. Nothing here draws or keeps state of its
 * own; the functions work on the record or the plain values passed to them. SetValueItem stores a
 * value and answers with the follow-up work that the change calls for, which is left to the
 * caller. LayoutPanel and PanelMinHeight share the same line heights and the same rule for hiding
 * the log, so they must be changed together. TrendScroll and ScrollTo are likewise two directions
 * of one conversion.
 */
#include "plugins/airscan/window/tables.h"

#include <algorithm>
#include <cstring>

#include "libs/airscan_engine/roles.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/textfmt.h"
#include "plugin.h"

namespace airscan_plug {

namespace {

constexpr int kHypnoRangeEnd = 10;  // OPTI_HYPNORANGE index 10: the range is complete
constexpr int kRematch = 1000;      // OPTI_CHLEVELS index from 1000 on: match the roles again

// Null stands for an index outside the channel array. Callers also pass indexes that mean
// something else for their item, so null is an ordinary answer here and must be tested before use.
airscan::RespAnalyChannel* ChannelAt(RespAnalyInfo& r, int index) {
  return index >= 0 && index < kMaxChannels ? &r.engine.channels[size_t(index)] : nullptr;
}
const airscan::RespAnalyChannel* ChannelAt(const RespAnalyInfo& r, int index) {
  return index >= 0 && index < kMaxChannels ? &r.engine.channels[size_t(index)] : nullptr;
}

// Two decimals and a closing space: 22.491 becomes "22.49 ".
std::string Fixed2(double v) { return plat::fmt::Fixed(plat::fmt::Ties::ToEven, v, 2) + " "; }

}  // namespace

SetEffect SetValueItem(RespAnalyInfo& r, int item, int index, int32_t v) {
  airscan::RespEngineState& s = r.engine;
  airscan::RespAnalyChannel* c = ChannelAt(r, index);
  switch (item) {
    case OPTI_DATAKIND:
      r.dataKind = uint16_t(v);
      return r.recordState > 0 ? SetEffect::DataKindStatus : SetEffect::None;
    // A count out of range, negative ones included, becomes the full number of channels, so -1
    // means all of them and not none.
    case OPTI_CHANNELS: s.channelCount = v < 0 || v > kMaxChannels ? kMaxChannels : v; return SetEffect::None;
    case OPTI_SAMPLERATE: s.sampleRate = v; return SetEffect::None;
    case OPTI_TOTALPOINTS: s.totalPoints = v; return SetEffect::None;
    case OPTI_RECSTART:
      if (index < 0 || index >= 8) return SetEffect::None;
      r.recStart[index] = v;
      return SetEffect::RecStartToHypno;
    case OPTI_STARTCLOCK:
      if (index < 0 || index >= 8) return SetEffect::None;
      r.startClock[index] = v;
      return SetEffect::StartClockToResp;
    case OPTI_PRIVATEMASK: r.privateMask = uint16_t(v); return SetEffect::None;
    case OPTI_LANGUAGE: r.language = uint16_t(v); return SetEffect::None;
    case OPTI_EPOCHTIME: r.epochTime = v; return SetEffect::EpochTimeToResp;
    // The record and the engine each hold a page time, and both are set here so that they stay
    // equal.
    case OPTI_PAGETIME: r.pageTime = v, s.pageTime = v; return SetEffect::None;
    case OPTI_EPOCHOFFSET:
      r.epochOffset = v;
      // The points are worked out with the sample rate of this moment: 200 and 30 give 6000. The
      // rate therefore has to be set before the offset, as setting it later does not recompute
      // them. The product is formed in 64 bits.
      r.epochOffsetPoints = int32_t(int64_t(s.sampleRate) * v);
      return SetEffect::EpochOffsetToHypno;
    case OPTI_CHLEVELS:
      // A valid channel takes the count first and is then noted with the engine. Only an index
      // without a channel gets to the test for a new matching of the roles.
      if (c) {
        c->levelCount = uint16_t(v);
        airscan::NoteLevelChannel(s, index);
        return SetEffect::None;
      }
      return index >= kRematch ? SetEffect::ChannelsRematched : SetEffect::None;
    // The span arrives in seconds and is kept in whole minutes, so 90 is stored as 1 and read back
    // as 60.
    case OPTI_VIEWSPAN: r.graphViewTime = v / 60; return SetEffect::TrendViewChanged;
    case OPTI_VIEWSTART: r.graphViewStart = v; return SetEffect::TrendViewChanged;
    case OPTI_TIMEMODE: r.timeMode = uint16_t(v); return SetEffect::TimeModeToResp;
    case OPTI_TIMEMODESET: return SetEffect::TimeModeSet;
    case OPTI_HEIGHT: r.height = v; return SetEffect::None;
    case OPTI_WEIGHT: r.weight = v; return SetEffect::None;
    case OPTI_AGE: if (index >= 0 && index < 2) r.sex[index] = v; return SetEffect::None;
    case OPTI_READONLY: r.readOnly = uint16_t(v); return SetEffect::None;
    case OPTI_HYPNOCHANGED: return SetEffect::HypnoChanged;
    case OPTI_HYPNOCHANGED + 1: return SetEffect::HypnoCounted;
    case OPTI_HYPNORANGE:
      if (index == 0) r.hypnoRangeStart = uint16_t(v);
      else if (index == 1) r.hypnoRangeEnd = v;
      else if (index == kHypnoRangeEnd) return SetEffect::EventRecheck;
      return SetEffect::None;
    case OPTI_SCOREINDEX: return SetEffect::ScoreIndex;
    default:
      // Items without a case of their own are offered to the table of channel fields. Those it
      // does not take go on to the level ranges below the switch.
      if (plugsupport::SetChannelValue<RespChannelFields>(c, item, v)) return SetEffect::None;
      break;
  }
  // Centres and widths each take eight consecutive item numbers, and the distance from the first
  // is the level. Without a channel the value is dropped.
  if (item >= OPTI_LEVELCENTER && item < OPTI_LEVELCENTER + 8 && c) c->levelCenter[item - OPTI_LEVELCENTER] = v;
  if (item >= OPTI_LEVELWIDTH && item < OPTI_LEVELWIDTH + 8 && c) c->levelWidth[item - OPTI_LEVELWIDTH] = v;
  return SetEffect::None;
}

int32_t GetValueItem(const RespAnalyInfo& r, int item, int index) {
  const airscan::RespEngineState& s = r.engine;
  const airscan::RespAnalyChannel* c = ChannelAt(r, index);
  switch (item) {
    case OPTI_SAMPLERATE: return s.sampleRate;
    case OPTI_TOTALPOINTS: return s.totalPoints;
    case OPTI_RECSTART: return index >= 0 && index < 8 ? r.recStart[index] : 0;
    case OPTI_STARTCLOCK: return index >= 0 && index < 8 ? r.startClock[index] : 0;
    case OPTI_EPOCHTIME: return r.epochTime;
    case OPTI_PAGETIME: return r.pageTime;
    // Turns the stored points back into the offset, 6000 at a rate of 200 giving 30. A rate of 0
    // or less answers 0 instead of dividing.
    case OPTI_EPOCHOFFSET: return s.sampleRate > 0 ? r.epochOffsetPoints / s.sampleRate : 0;
    case OPTI_VIEWSPAN: return r.graphViewTime * 60;
    case OPTI_VIEWSTART: return r.graphViewStart;
    default: return plugsupport::ChannelValue<RespChannelFields>(c, item);
  }
}

// Answers false, with nothing changed, for an index without a channel, a null text or an item that
// is not a text of a channel. Each copy is bounded by the size of its field.
bool SetChannelText(RespAnalyInfo& r, int item, int index, const char* text) {
  airscan::RespAnalyChannel* c = ChannelAt(r, index);
  if (!c || !text) return false;
  if (item == OPTT_CHLABEL) plat::CopyText932(c->label, sizeof c->label, text);
  else if (item == OPTT_CHUNIT) plat::CopyText932(c->unit, sizeof c->unit, text);
  else if (item >= OPTT_LEVELLABEL && item < OPTT_LEVELLABEL + 8)
    plat::CopyText932(c->levelLabel[item - OPTT_LEVELLABEL], kLabelSize, text);
  else
    return false;
  return true;
}

int32_t GetChannelText(const RespAnalyInfo& r, int item, int index, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  // Emptied before anything else can fail, so the caller finds a closed string even when the
  // answer is 0.
  out[0] = 0;
  const airscan::RespAnalyChannel* c = ChannelAt(r, index);
  if (!c) return 0;
  if (item == OPTT_CHLABEL) return int32_t(plat::CopyText932(out, size_t(size), c->label));
  if (item == OPTT_CHUNIT) return int32_t(plat::CopyText932(out, size_t(size), c->unit));
  return 0;
}

int32_t CopyStatusText(const RespAnalyInfo& r, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  return int32_t(plat::CopyText932(out, size_t(size), r.statusText));
}

const char* IndexLabel(int mode) {
  static const char* const kLabels[] = {"BMI ", "AHI ", "AH%Time", "ArI ", "SDI3 ", "SDI4 "};
  return mode >= 0 && mode < 6 ? kLabels[mode] : "- ";
}

// Height comes in millimetres and weight in grams: 1700 and 65000 are 1.7 m and 65 kg, which gives
// "22.49 " in blue. Below 50 or 3000 the field stays empty, which also keeps a height of 0 out of
// the division.
IndexField BmiField(int32_t height, int32_t weight) {
  IndexField f;
  if (height < 50 || weight < 3000) return f;
  const float m = float(height) * 0.001f, kg = float(weight) * 0.001f;
  const float bmi = kg / (m * m);
  f.text = Fixed2(double(bmi));
  // The colour goes by the unrounded value, so 24.996 is shown as "25.00 " and is still blue.
  f.colour = bmi < 25.0f ? IndexColour::Blue : IndexColour::Red;
  return f;
}

// A negative value means that there is none and leaves the field empty, as does a mode outside 1
// to 3. Modes 1 and 3 are coloured by height: 4.9 black, 5 blue, 20 red. Mode 2 only tells zero
// from more than zero.
IndexField IndexValueField(int mode, double v) {
  IndexField f;
  if (v < 0 || mode < 1 || mode > 3) return f;
  f.text = Fixed2(v);
  if (mode == 2) f.colour = v > 0 ? IndexColour::Blue : IndexColour::Black;
  else f.colour = v >= 20 ? IndexColour::Red : v >= 5 ? IndexColour::Blue : IndexColour::Black;
  return f;
}

PanelLayout LayoutPanel(const RespAnalyInfo& r, int w, int h, int pw, int screenHeight) {
  PanelLayout l;
  const int LH = r.lineHeight, RH = LH + 4;
  // A panel lower than a quarter of the screen (a fifth without the second graph) gives up its log
  // when autoLogHideSw is set. On a screen of 1080 these limits are 270 and 216.
  const int T = screenHeight / (r.showPLMsTrend ? 4 : 5);
  int W = 0, y0 = 0, GH = 0;
  if (r.readOnly) {
    W = w - 2;
    l.scroll = {1, h - LH - RH - 3, w - 4, LH, true};
  } else {
    // The channel panel ends at h - LH - 5, just above the buttons, which begin at h - LH - 4 and
    // run across the full width below it.
    if (pw > 0) l.chPanel = {w - 2 - pw, 1, pw, h - LH - 6, true};
    W = w - 2 - pw;
    if (h >= T || r.autoLogHideSw == 0) {
      // trendHeight is the percentage of the height above the splitter: 60 of 500 puts y0 at 300,
      // the splitter at 302 and the log at 306. The scroll bar lies directly above y0.
      y0 = int(int64_t(r.trendHeight) * h / 100);
      l.logShown = true;
      l.splitter = {1, y0 + 2, W - 2, 4, true};
      l.splitMin = 80, l.splitMax = h - 80;
      l.log = {1, y0 + 6, W - 1, h - (y0 + 6) - RH - 1, true};
      l.scroll = {1, y0 + 1 - LH, W - 2, LH, true};
    } else {
      l.scroll = {1, h - LH - RH - 1, W - 2, LH, true};
    }
  }
  int top = 1;
  if (r.showIndex == 0) {
    GH = r.readOnly ? h - LH - RH - 2 : l.logShown ? y0 - LH : h - LH - RH - 1;
  } else {
    // Right edges of the strip's eight cells in percent of its width, label and value in turn. A
    // width of 400 puts the first label's edge at 40 and its value's at 100, and each cell starts
    // one pixel after the last.
    static const int kEdges[8] = {10, 25, 35, 50, 65, 80, 87, 100};
    int x = 1;
    for (int k = 0; k < 8; ++k) {
      const int edge = int(int64_t(W) * kEdges[k] / 100);
      Box b{x, 1, edge - x, RH, true};
      (k % 2 == 0 ? l.labels : l.values)[k / 2] = b;
      x = edge + 1;
    }
    top = RH + 1;
    GH = l.logShown ? y0 - LH - RH - 1 : h - 2 * RH - LH - 1;
  }
  if (r.showPLMsTrend) {
    l.respGraph = {0, top, W - 2, GH / 2 - 1, true};
    l.plmGraph = {0, top + GH / 2, W - 2, GH / 2 - 1, true};
  } else {
    l.respGraph = {0, top, W - 2, GH - 1, true};
  }
  const int W2 = w - 2;
  if (r.readOnly) {
    l.setupRelabelled = true;
    // "Setup", "PLMs Graph", "Trend", "Report"; "Physio CAL" and "Analysis" hidden
    const int order[4] = {0, 5, 3, 4};
    // A read-only panel spreads four buttons over the width but keeps them in their usual slots,
    // so a button's index means the same in both states. Slots 1 and 2 are left as they were
    // constructed.
    for (int k = 0; k < 4; ++k) l.buttons[order[k]] = {k * W2 / 4 + 1, h - RH, W2 / 4 - 1, RH, true};
  } else {
    for (int k = 0; k < 6; ++k) l.buttons[k] = {k * W2 / 6 + 1, h - RH, W2 / 6 - 1, RH, true};
  }
  return l;
}

// Works LayoutPanel backwards: the least height at which the graphs, and the log when it is shown,
// have room for their lines. An editable panel with its log hidden answers 0.
int PanelMinHeight(const RespAnalyInfo& r, int h, int screenHeight) {
  const int LH = std::max<int>(r.lineHeight, 1), RH = LH + 4;
  const int T = screenHeight / (r.showPLMsTrend ? 4 : 5);
  const bool logShown = !r.readOnly && (h >= T || r.autoLogHideSw == 0);
  if (!r.readOnly && !logShown) return 0;
  const int graphs = r.showPLMsTrend ? 2 : 1, strip = r.showIndex ? RH + 1 : 0;
  const int graphArea = graphs * (5 * LH + 1) + strip;
  if (!logShown) return graphArea + LH + RH + 2;
  const int t = std::clamp<int>(r.trendHeight, 30, 70);
  // y0 (the share of the height) holds the graphs and the scroll bar above the splitter; the
  // rest holds the splitter, the table (a header and three rows with its frame) and the buttons.
  const int above = graphArea + LH, below = 6 + 4 * LH + 2 + 1 + RH;
  // Both divisions round up, and the added 1 makes good what LayoutPanel loses by rounding y0
  // down. With lines of 16, one graph, no strip and a share of 60, above is 97 and below 93,
  // giving 163 and 234. At 234 y0 is 140, which leaves 94 for the lower part.
  const int fromAbove = (above * 100 + t - 1) / t + 1, fromBelow = (below * 100 + (100 - t) - 1) / (100 - t) + 1;
  return std::max(fromAbove, fromBelow);
}

// Moves every box up by the same amount, the splitter's limits included, because they are heights
// on the same scale. A box added to PanelLayout has to be added here as well.
void ShiftPanel(PanelLayout& l, int top) {
  for (Box* b : {&l.chPanel, &l.splitter, &l.log, &l.scroll, &l.respGraph, &l.plmGraph}) b->y -= top;
  for (Box& b : l.labels) b.y -= top;
  for (Box& b : l.values) b.y -= top;
  for (Box& b : l.buttons) b.y -= top;
  l.splitMin -= top, l.splitMax -= top;
}

// The reverse of y0 in LayoutPanel: a drop at 300 of 500 gives 60. The result is not limited here,
// and without a height the old share stays.
int32_t TrendHeightFromDrop(int y, int bottom, int32_t old) {
  if (bottom <= 0) return old;
  return int32_t(int64_t(y) * 100 / bottom);
}

ScrollState TrendScroll(const RespAnalyInfo& r) {
  ScrollState s;
  const int64_t view = int64_t(r.graphViewTime) * 60;
  if (r.totalSeconds < view) return s;
  s.enabled = true;
  // The added 1 keeps the divisor above zero when the recording fills the view exactly. With 7200
  // seconds, a view of 3600 and a start at 1800 the position is 1800000 / 3601, which is 499.
  const int64_t divisor = r.totalSeconds - view + 1;
  s.position = divisor >= 1 ? int(std::clamp<int64_t>(int64_t(r.graphViewStart) * 1000 / divisor, 0, 1000)) : 0;
  return s;
}

bool ScrollTo(RespAnalyInfo& r, int p) {
  const int64_t view = int64_t(r.graphViewTime) * 60;
  if (r.totalSeconds <= view) return false;
  // Uses the same range as TrendScroll, so position 500 of the example there starts at 1800. Both
  // directions round down, so reading the position back may give one less.
  r.graphViewStart = int32_t((r.totalSeconds - view + 1) * std::clamp(p, 0, 1000) / 1000);
  return true;
}

ScrollMove ScrollCode(int code, int thumb, int current) {
  // The numbers are those of the Windows scroll bar messages and must stay as they are, since the
  // code is passed in as it arrives.
  enum { LINELEFT = 0, LINERIGHT = 1, PAGELEFT = 2, PAGERIGHT = 3, THUMBPOSITION = 4, THUMBTRACK = 5 };
  ScrollMove m;
  switch (code) {
    case LINELEFT: m.position = current - 1; break;
    case LINERIGHT: m.position = current + 1; break;
    case PAGELEFT: m.position = current - 20; break;
    case PAGERIGHT: m.position = current + 20; break;
    // Letting go of the thumb applies the position, while dragging it only moves the bar. The
    // trend is thus not scrolled at every step of a drag.
    case THUMBPOSITION: m.position = std::clamp(thumb, 0, 1000), m.apply = true; return m;
    case THUMBTRACK: m.position = std::clamp(thumb, 0, 1000), m.moveBar = true; return m;
    default: m.position = current; return m;
  }
  // Steps may run past an end, such as 990 + 20, and are brought back to 0 to 1000 before they are
  // applied.
  m.position = std::clamp(m.position, 0, 1000);
  m.apply = m.moveBar = true;
  return m;
}

// Fills out only when every name fits, so a caller never sees half a set. A path of three
// characters or fewer, such as a bare drive, and one without an extension are refused.
bool ResultNamesOf(const char* path, int set, ResultNames* out) {
  if (!path || std::strlen(path) <= 3 || set < 0 || set >= kScoreSets) return false;
  // Only the file name's extension is cut: a dot in a folder name is part of the folder.
  const char* dot = plat::FindExtension(path);
  if (!dot) return false;
  ResultNames n;
  n.base.assign(path, size_t(dot - path));
  // The first set has no number and the second has 2: "night.dat" gives "night.RSP" for set 0 and
  // "night.RSP2" for set 1.
  const std::string k = set == 0 ? "" : std::to_string(set + 1);
  n.rsp = n.base + ".RSP" + k, n.rtd = n.base + ".RTD" + k, n.pes = n.base + ".PES" + k;
  n.csv = n.base + ".CSV" + k, n.sao2 = n.base + "_SAO2.CSV" + k;
  for (const std::string* s : {&n.rsp, &n.rtd, &n.pes, &n.csv, &n.sao2})
    if (s->size() > plat::kMaxPath) return false;
  *out = n;
  return true;
}

// Must follow the same numbering as ResultNamesOf, or a score file would be looked for under
// another name than it was saved with. The base comes without its extension.
std::string ScoreFileName(const std::string& base, int set) {
  return base + ".RSP" + (set == 0 ? std::string() : std::to_string(set + 1));
}

// With shift the value alternates between 100 and 200, and any other value goes to 100. Without it
// 100 stays and everything else becomes 200.
int32_t DivTimeFor(int32_t current, bool shift) {
  if (shift) return current == 100 ? 200 : 100;
  return current == 100 ? 100 : 200;
}

// 25 and 125 give 5, and multiples of ten from 10 up give 10. Anything else is returned as it is,
// so 32 stays 32.
int32_t EffortRate(int32_t r) {
  if (r == 25 || r == 125) return 5;
  if (r < 10 || r % 10 != 0) return r;
  return 10;
}

// Milliseconds to started seconds: 0 gives 1 and 2500 gives 3, so the result is never 0. The
// unsigned difference stays right when the counter wraps between start and end.
uint32_t RunSeconds(uint32_t start, uint32_t end) { return (end - start) / 1000u + 1u; }

// Epochs count from 0, so second 95 with a length of 30 lies in epoch 3. With a length of 0 or
// less the output is left untouched.
bool EpochOfSecond(int32_t second, int32_t length, int32_t* epoch) {
  if (length <= 0) return false;
  *epoch = second / length;
  return true;
}

}  // namespace airscan_plug
