#include "scoring.h"

#include <algorithm>

namespace brainwatch {
namespace {

struct Span {
  int32_t lo = 0, hi = 0, loPos = -1, hiPos = -1;
  bool empty = true;
  int32_t P2P() const { return empty ? 0 : hi - lo; }
};

// Minimum and maximum over [a, b), clipped to the samples.
Span Over(const int16_t* x, int n, int64_t a, int64_t b) {
  Span s;
  if (a < 0) a = 0;
  if (b > n) b = n;
  for (int64_t i = a; i < b; ++i) {
    if (s.empty || x[i] < s.lo) s.lo = x[i], s.loPos = static_cast<int32_t>(i);
    if (s.empty || x[i] > s.hi) s.hi = x[i], s.hiPos = static_cast<int32_t>(i);
    s.empty = false;
  }
  return s;
}

int64_t Step(int r) { return std::max<int64_t>(r / 5, 2); }

// (sens / 100) x calVU x factor / calEU, guarded against a zero calibration.
int64_t Counts(const AmpUnit& u, int64_t factor) {
  if (u.calEU == 0) return 0;
  return static_cast<int64_t>(u.sens / 100) * u.calVU * factor / u.calEU;
}
int64_t Scaled(const AmpUnit& u, int64_t v) { return u.magDen == 0 ? 0 : u.magNum * v / u.magDen; }

}  // namespace

int64_t AmpUnit::U(int64_t k) const {
  if (calEU == 0 || magDen == 0) return 0;
  return static_cast<int64_t>(sens / 100) * calVU / calEU * magNum * k / (static_cast<int64_t>(magDen) * 100);
}

AmpUnit UnitOf(const MonitorState& s, const MonitorChannel& c) {
  return AmpUnit{c.sens, c.calEU, c.calVU, s.magNum, s.magDen};
}

Found RespiratoryEvent(const int16_t* x, int n, int c, int r, const AmpUnit& u, int32_t minEventMs) {
  Found f;
  if (!x || n <= 0 || r <= 0) return f;
  int64_t seg[10];
  for (int k = 0; k < 10; ++k) seg[k] = Over(x, n, int64_t(k) * n / 10, int64_t(k + 1) * n / 10).P2P();
  for (int drop = 0; drop < 2; ++drop) *std::max_element(seg, seg + 10) = 0;
  int64_t g = 0;
  for (int64_t v : seg) g += v > 0 ? v : 0;
  g /= 8;
  g = std::min(g, Scaled(u, Counts(u, 3)));
  const int64_t B = Over(x, n, int64_t(c) - 2 * r, int64_t(c) + 2 * r).P2P();
  const int64_t L = u.U(20);
  const int cls = B < L ? 1 : 2;
  int64_t T = B + std::max<int64_t>((g - B) * (cls == 1 ? 15 : 40) / 100, 4);
  T = std::max(T, L);
  const int64_t E = Step(r), R = r;

  int64_t end = -1;
  for (int64_t w = c - 3 * R; w + 4 * R <= n; w += E) {
    const Span s = Over(x, n, w, w + 4 * R);
    if (s.P2P() < T) continue;
    if (cls == 1) {
      const int64_t fallback = w + 4 * R - 2 * E;
      const int64_t I = s.lo >= -T / 2 ? fallback : s.loPos;
      const int64_t F2 = s.hi > T / 2 ? s.hiPos : fallback;
      end = std::min(I, F2) - 2 * E;
    } else {
      end = std::min(s.loPos, s.hiPos) - E;
    }
    end = std::max<int64_t>(end, c);
    break;
  }
  T = std::max<int64_t>(T, 2);
  int64_t start = -1;
  for (int64_t w = c - R; w >= 0; w -= E) {
    const Span s = Over(x, n, w, w + 4 * R);
    if (s.P2P() < T) continue;
    start = cls == 1 ? w + 4 * R + E - 4 * R : std::max(s.hiPos, s.loPos) + E;
    start = std::min<int64_t>(start, c);
    break;
  }
  if (start < 0 || end < 0 || (end - start) * 1000 / r < minEventMs) return f;
  f.start = static_cast<int32_t>(start);
  f.end = static_cast<int32_t>(end);
  f.cls = cls;
  return f;
}

int FlowClass(const int16_t* x, int n, int c, int r, const AmpUnit& u) {
  return Over(x, n, int64_t(c) - 2 * int64_t(r), int64_t(c) + 2 * int64_t(r)).P2P() < u.U(15) ? 1 : 2;
}

int EffortClass(const int16_t* x, int n, int a, int b, const AmpUnit& u) {
  const int64_t e = std::max<int64_t>(u.U(25), 3);
  const int64_t T = 2 * e / 3;
  const int64_t len = int64_t(b) - a + 1;
  Span seg[10];
  int64_t share[10] = {};
  for (int k = 0; k < 10; ++k) {
    const int64_t lo = a + k * len / 10, hi = a + (k + 1) * len / 10;
    seg[k] = Over(x, n, lo, hi);
    int64_t count = 0, total = 0;
    for (int64_t i = std::max<int64_t>(lo, 0); i < std::min<int64_t>(hi, n); ++i, ++total)
      if (x[i] >= T || x[i] <= -T) ++count;
    share[k] = total > 0 ? count * 100 / total : 0;
  }
  auto range = [&](int from, int to) {
    Span all;
    for (int k = from; k <= to; ++k) {
      if (seg[k].empty) continue;
      if (all.empty || seg[k].lo < all.lo) all.lo = seg[k].lo;
      if (all.empty || seg[k].hi > all.hi) all.hi = seg[k].hi;
      all.empty = false;
    }
    return all.P2P();
  };
  int64_t S = 0;
  for (int k = 2; k <= 5; ++k) S += share[k];
  if (range(2, 5) >= e && S >= 80) return 1;
  if (range(1, 8) < e) return 2;
  const int64_t P = S + share[8];
  if (2 * S < P) return 3;
  return (S >= 4 || P >= 4) ? 1 : 2;
}

Found LimbMovement(const int16_t* x, int n, int c, int r, const AmpUnit& u, int32_t minEventMs) {
  Found f;
  if (!x || n <= 0 || r <= 0) return f;
  const int64_t D = Over(x, n, c - int64_t(r) * 4 / 10, c + int64_t(r) * 4 / 10).P2P();
  const int64_t h = std::max<int64_t>(std::max(D, u.U(20)) * 50 / 100, 2);
  const int64_t s = Step(r);
  int64_t end = -1;
  for (int64_t w = c; w + s <= n; w += s) {
    if (Over(x, n, w, w + s).P2P() < h) {
      end = w;
      break;
    }
  }
  int64_t start = c;
  for (;;) {
    if (start - s < 0) {
      start = -1;
      break;
    }
    if (Over(x, n, start - s, start).P2P() < h) break;
    start -= s;
  }
  if (start < 0 || end < 0 || (end - start) * 1000 / r < minEventMs) return f;
  f.start = static_cast<int32_t>(start);
  f.end = static_cast<int32_t>(end);
  f.cls = 1;
  return f;
}

Found PesEvent(const int16_t* x, int n, int c, int r, const AmpUnit& u) {
  Found f;
  if (!x || n <= 0 || r <= 0) return f;
  const int64_t R = r;
  const Span around = Over(x, n, c - 5 * R, c + R);
  if (around.empty) return f;
  const int64_t m0 = around.lo, M0 = around.hi;
  const int64_t e = std::min(m0 + Scaled(u, Counts(u, 5)), M0);
  const int64_t qUnit = u.magDen == 0 ? 0 : u.magNum * Counts(u, 1) * 15 / (int64_t(u.magDen) * 100);
  const int64_t q = std::max({(e - m0) * 20 / 100, qUnit, int64_t(2)});
  const int64_t s = Step(r);
  int64_t end = -1;
  for (int64_t w = c; w + 5 * R <= n; w += s) {
    const Span win = Over(x, n, w, w + 5 * R);
    if (win.P2P() * 100 < (e - m0) * 80) {
      end = win.hiPos;
      break;
    }
  }
  int64_t start = -1, v = m0 - 1;
  for (int64_t w = c; w - 5 * R >= 0; w -= s) {
    const Span win = Over(x, n, w - 5 * R, w);
    if (win.P2P() < q || win.hi > e + q || win.lo < v - q / 2) {
      start = win.hiPos;
      break;
    }
    v = std::max<int64_t>(v, win.lo);
  }
  if (start < 0 || end < 0 || (end - start) * 1000 / r < 10) return f;
  f.start = static_cast<int32_t>(start);
  f.end = static_cast<int32_t>(end);
  f.cls = 1;
  return f;
}

int AutoType(int j, int h, int32_t durationSec) {
  int type;
  if (j == 1) type = 1;
  else if (j == 2) type = h == 1 ? 1 : h == 3 ? 3 : 2;
  else type = h == 1 ? 1 : 3;
  if (type == 3 && durationSec < 15) type = 1;
  return type;
}

namespace {

int32_t PageX(const MonitorState& s, int64_t pageSample) {
  const int64_t width = s.traceRect.right - s.traceRect.left;
  int64_t x = s.traceRect.left;
  if (s.pageSamples > 0) x += (width + 1) * pageSample / s.pageSamples;
  return static_cast<int32_t>(std::min<int64_t>(x, s.traceRect.right));
}
int32_t ChannelX(const MonitorState& s, const MonitorChannel& c, int64_t i) {
  return PageX(s, c.rate > 0 ? int64_t(s.baseRate2) * i / c.rate : 0);
}
int32_t Centre(const MonitorState& s, const MonitorChannel& c) {
  return s.baseRate2 > 0 ? static_cast<int32_t>(int64_t(c.rate) * s.cursorPos / s.baseRate2) : 0;
}
int32_t Bound(int side, int channel) { return static_cast<int32_t>((uint32_t(uint16_t(channel)) << 16) | uint16_t(side)); }

void Mark(const MonitorState& s, const KeyContext& k, int panel, bool clear, int32_t xStart, int32_t xEnd,
          int id, std::vector<PanelAction>& out) {
  if (!k.panelExists[panel]) return;
  if (clear) out.push_back({PanelAction::kClearEvent, panel, 0, xStart});
  out.push_back({PanelAction::kSetBound, panel, Bound(0, s.selChannel), xStart});
  out.push_back({PanelAction::kSetBound, panel, Bound(1, s.selChannel), xEnd});
  out.push_back({PanelAction::kPost, panel, id, 0});
}

int RoleChannel(const MonitorState& s, int role) {
  for (int i = 0; i < UsedChannels(s); ++i)
    if ((s.channels[i].overlaySpecs[0] & 0xFFFF) == role) return i;
  return -1;
}

int BoxClass(const KeyContext& k, int fallback) {
  if (k.boxWidth >= 3 || k.boxHeight >= 3) return k.boxHeight > k.boxWidth ? 2 : 1;
  return fallback;
}

}  // namespace

bool ScoreKey(MonitorState& s, const KeyContext& k, unsigned ch, std::vector<PanelAction>& out) {
  const int used = UsedChannels(s);
  if (!k.captured || k.scaleDrag || !(s.activeCursorMode == 0 || s.activeCursorMode == 3)) return false;
  if (s.selChannel < 0 || s.selChannel >= used || s.menuChannel < 0 || s.menuChannel >= used) return false;
  if (!s.areaMenuEnabled) return false;
  const MonitorChannel& c = s.channels[s.menuChannel];
  const int link = c.panelLink;
  if (link != 1 && link != 2 && link != 3 && link != 5) return false;
  s.activeCursorMode = 3;
  const unsigned up = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
  const int n = static_cast<int>(c.pageCopy.size());
  const int16_t* x = c.pageCopy.empty() ? nullptr : c.pageCopy.data();
  const AmpUnit unit = UnitOf(s, c);
  const int centre = Centre(s, c);
  auto finish = [&] {
    s.activeCursorMode = 0;
    return true;
  };
  if (up == 'D') {
    static constexpr int kPanelOf[6] = {0, 0, 1, 2, 0, 4};
    const int panel = kPanelOf[link];
    if (k.panelExists[panel]) out.push_back({PanelAction::kPost, panel, 2800 + panel, 0});
    return finish();
  }
  if (link == 1 && (up == ' ' || up == 'B' || up == 'O' || up == 'C' || up == 'M')) {
    if (!x) return finish();
    Found f = RespiratoryEvent(x, n, centre, c.rate, unit, s.panels[0].minEventMs);
    if (f.cls == 0) return finish();
    f.cls = BoxClass(k, f.cls);
    int type = up == 'C' ? 2 : up == 'M' ? 3 : 1;
    int flow = f.cls;
    if (up == ' ') {
      const int roles[3] = {RoleChannel(s, 1), RoleChannel(s, 2), RoleChannel(s, 3)};
      if (roles[0] < 0 || roles[1] < 0 || roles[2] < 0) return finish();
      const MonitorChannel& fc = s.channels[roles[0]];
      flow = BoxClass(k, FlowClass(fc.pageCopy.data(), int(fc.pageCopy.size()), Centre(s, fc), fc.rate, UnitOf(s, fc)));
      int effort[2];
      for (int j = 0; j < 2; ++j) {
        const MonitorChannel& ec = s.channels[roles[j + 1]];
        const int a = c.rate > 0 ? int(int64_t(f.start) * ec.rate / c.rate) : 0;
        const int b = c.rate > 0 ? int(int64_t(f.end) * ec.rate / c.rate) : 0;
        effort[j] = EffortClass(ec.pageCopy.data(), int(ec.pageCopy.size()), a, b, UnitOf(s, ec));
      }
      type = AutoType(effort[0], effort[1], c.rate > 0 ? (f.end - f.start) / c.rate : 0);
    }
    if (flow != 1 && flow != 2) return finish();
    const int id = (flow == 1 ? 2520 : 2510) + type;
    Mark(s, k, 0, true, ChannelX(s, c, f.start), ChannelX(s, c, f.end), id, out);
    return finish();
  }
  if (link == 2 && (up == ' ' || up == 'A')) {
    if (x && k.panelExists[1]) {
      const int64_t span = int64_t(s.panels[1].defaultEventMs) * s.baseRate2 / 1000;
      Mark(s, k, 1, false, PageX(s, s.cursorPos), PageX(s, s.cursorPos + span), 2601, out);
    }
    return finish();
  }
  if ((link == 3 || link == 5) && (up == ' ' || up == 'B' || up == 'C' || up == 'M')) {
    if (!x) return finish();
    const Found f = link == 3 ? LimbMovement(x, n, centre, c.rate, unit, s.panels[2].minEventMs)
                              : PesEvent(x, n, centre, c.rate, unit);
    if (f.cls == 0) return finish();
    const int id = link == 3 ? (up == 'C' ? 2710 : up == 'M' ? 2720 : 2730)
                             : (up == 'C' ? 2782 : up == 'M' ? 2784 : 2783);
    Mark(s, k, link == 3 ? 2 : 4, link == 5, ChannelX(s, c, f.start), ChannelX(s, c, f.end), id, out);
    return finish();
  }
  return finish();
}

}  // namespace brainwatch
