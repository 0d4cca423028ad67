#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plugins/stagewise/window/compograph.h"

namespace stagewise {

namespace {

constexpr int32_t kHitTolerance = 2;

int32_t Truncated(double v) {
  v = std::trunc(v);
  return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

// A lower line outside the range goes to its minimum, an upper one to its maximum.
void ClampPair(int32_t& lower, int32_t& upper, int32_t min, int32_t max, bool doLower, bool doUpper) {
  if (doLower && (lower < min || lower > max)) lower = min;
  if (doUpper && (upper < min || upper > max)) upper = max;
}

bool Near(int32_t a, int32_t b) { return a >= 0 && std::abs(a - b) <= kHitTolerance; }

}  // namespace

const char* CompoGraphTitle(int32_t type) {
  switch (type) {
    case GRAPH_FREQAMP: return "Freq-Amp Graph";
    case GRAPH_DIVISION:
    case GRAPH_DIVISION2:
    case GRAPH_DIVISION5: return "Division Graph";
    case GRAPH_REMS: return "REMs (Dur-Amp)";
    case GRAPH_DURAMP: return "Dur-Amp Graph";
    default: return "No Graph";
  }
}

PlotArea PlotAreaOf(int32_t gl, int32_t gt, int32_t gr, int32_t gb, int32_t charWidth, int32_t charHeight) {
  PlotArea a{};
  a.left = gl + 4 * charWidth;
  a.right = gr - 4 * charWidth;
  a.top = gt + (4 * charHeight) / 3;
  a.bottom = gb - (4 * charHeight) / 3;
  a.W = std::max(a.right - a.left + 1, 0);
  a.H = std::max(a.bottom - a.top + 1, 0);
  return a;
}

bool XOfValue(const PlotArea& a, const Axis& ax, double v, int32_t* x) {
  if (!ax.xUsable()) return false;
  *x = a.left + Truncated((v - ax.xmin) * a.W / (static_cast<double>(ax.xmax) - ax.xmin));
  return true;
}

bool YOfValue(const PlotArea& a, const Axis& ax, double v, int32_t* y) {
  if (!ax.yUsable()) return false;
  *y = a.bottom - Truncated((v - ax.ymin) * a.H / (static_cast<double>(ax.ymax) - ax.ymin));
  return true;
}

bool YOfSigned(const PlotArea& a, const Axis& ax, double v, int32_t* y) {
  if (!ax.yUsable()) return false;
  *y = a.middle() - Truncated((v - ax.ymin) * (a.H / 2) / (static_cast<double>(ax.ymax) - ax.ymin));
  return true;
}

RankLines PlaceRankLines(AUTOSTAGECOMPCOND& c, int32_t type, uint16_t mask, const PlotArea& a, const Axis& ax) {
  RankLines l;
  if (ax.yUsable()) {
    ClampPair(c.RankMinLevel, c.RankMaxLevel, ax.ymin, ax.ymax, mask & RANK_MINLEVEL, mask & RANK_MAXLEVEL);
    auto place = [&](int32_t value, int32_t& y, int32_t& y2) {
      if (type == GRAPH_REMS) {
        const int32_t d = Truncated((static_cast<double>(value) - ax.ymin) * a.H / (2.0 * (static_cast<double>(ax.ymax) - ax.ymin)));
        y = a.middle() - d, y2 = a.middle() + d;
      } else {
        YOfValue(a, ax, value, &y);
      }
    };
    if (mask & RANK_MINLEVEL) place(c.RankMinLevel, l.minLevelY, l.minLevelY2);
    if (mask & RANK_MAXLEVEL) place(c.RankMaxLevel, l.maxLevelY, l.maxLevelY2);
  }
  if (HasFreqLines(type) && ax.xUsable()) {
    // The Freq-Amp graph keeps its frequencies in hundredths against an axis in hertz.
    const int32_t scale = type == GRAPH_FREQAMP ? 100 : 1;
    ClampPair(c.RankMinFreq, c.RankMaxFreq, ax.xmin * scale, ax.xmax * scale, mask & RANK_MINFREQ, mask & RANK_MAXFREQ);
    if (mask & RANK_MINFREQ) XOfValue(a, ax, static_cast<double>(c.RankMinFreq) / scale, &l.minFreqX);
    if (mask & RANK_MAXFREQ) XOfValue(a, ax, static_cast<double>(c.RankMaxFreq) / scale, &l.maxFreqX);
  }
  return l;
}

int32_t RankHitTest(const RankLines& l, int32_t type, uint16_t mask, const PlotArea& a, int32_t x, int32_t y) {
  const bool across = x >= a.left && x <= a.right;
  const bool down = y >= a.top && y <= a.bottom;
  const bool rems = type == GRAPH_REMS;
  if ((mask & RANK_MINLEVEL) && across) {
    if (Near(l.minLevelY, y)) return rems ? 5 : 1;
    if (rems && Near(l.minLevelY2, y)) return 6;
  }
  if ((mask & RANK_MAXLEVEL) && across) {
    if (Near(l.maxLevelY, y)) return rems ? 7 : 2;
    if (rems && Near(l.maxLevelY2, y)) return 8;
  }
  if (HasFreqLines(type) && down) {
    if ((mask & RANK_MINFREQ) && Near(l.minFreqX, x)) return 3;
    if ((mask & RANK_MAXFREQ) && Near(l.maxFreqX, x)) return 4;
  }
  return 0;
}

bool RankDragTo(AUTOSTAGECOMPCOND& c, int32_t type, int32_t code, const PlotArea& a, const Axis& ax, int32_t x, int32_t y) {
  const int64_t yr = static_cast<int64_t>(ax.ymax) - ax.ymin, xr = static_cast<int64_t>(ax.xmax) - ax.xmin;
  int64_t v = 0;
  int32_t* into = nullptr;
  switch (code) {
    case 1:
    case 2:
      if (a.H <= 0 || yr == 0) return false;
      v = ax.ymin + yr * (a.bottom - y) / a.H;
      into = code == 1 ? &c.RankMinLevel : &c.RankMaxLevel;
      break;
    case 3:
    case 4:
      if (!HasFreqLines(type) || a.W <= 0 || xr == 0) return false;
      v = type == GRAPH_FREQAMP ? ax.xmin * 100LL + (x - a.left) * xr * 100 / a.W : ax.xmin + (x - a.left) * xr / a.W;
      into = code == 3 ? &c.RankMinFreq : &c.RankMaxFreq;
      break;
    case 5:
    case 6:
    case 7:
    case 8: {
      if (type != GRAPH_REMS || a.H / 2 <= 0 || yr == 0) return false;
      const int64_t d = (code == 5 || code == 7) ? a.middle() - y : y - a.middle();
      v = ax.ymin + d * yr / (a.H / 2);
      into = code <= 6 ? &c.RankMinLevel : &c.RankMaxLevel;
      break;
    }
    default: return false;
  }
  if (v < 0 || v > INT32_MAX) return false;
  *into = static_cast<int32_t>(v);
  return true;
}

uint16_t RankRelease(AUTOSTAGECOMPCOND& c, int32_t code) {
  auto settle = [](int32_t& lower, int32_t& upper, int32_t gap) {
    if (lower == upper) upper = lower + gap;
    else if (lower > upper) std::swap(lower, upper);
  };
  if (code == 3 || code == 4) {
    settle(c.RankMinFreq, c.RankMaxFreq, 10);
    return SGN_RANKFREQ;
  }
  if (code >= 1 && code <= 8) {
    settle(c.RankMinLevel, c.RankMaxLevel, 2);
    return SGN_RANKLEVEL;
  }
  return 0;
}

}  // namespace stagewise
