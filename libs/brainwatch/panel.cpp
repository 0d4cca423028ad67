/*
 * Keeps the scored events of each panel as an array of 16-bit codes, one per time step, and
 * provides the placing, selecting, editing and colouring around it. SetPanelEvents sizes and fills
 * the array; PanelHitTest turns a mouse position into an element, which the selection functions
 * record in the panel. BuildPanelMenu offers commands for that selection, and ApplyPanelCommand
 * carries them out, mostly through PanelSetCode, which marks the panel as edited so that
 * CopyEditedEvents will hand the codes back. PanelBars and PanelSelectionMark derive from the same
 * state what is to be drawn. Functions that use the array first check HasEvents, as an allocation
 * may have failed.
 */
#include "panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "layout.h"

namespace brainwatch {
namespace {

const char* const kTitles[kPanelWindows] = {"Resp Panel", "Arousal Panel", "PLMs Panel1", "Snore Panel", "Pes Panel"};

// A code holds the class in bits 8 to 11 and the subtype in the low byte: 0x0203 is class 2,
// subtype 3. The top four bits are ignored here but still count when a whole code is compared or
// tested for zero.
int Class(uint16_t code) { return (code >> 8) & 0x0F; }
int Subtype(uint16_t code) { return code & 0xFF; }

MenuEntry Item(int id, std::string text, bool grayed = false) {
  MenuEntry e;
  e.id = id;
  e.text = std::move(text);
  e.grayed = grayed;
  return e;
}

// Zeroes the maximal run of non-zero codes through element i, both ways.
bool ClearRun(std::vector<uint16_t>& e, int32_t i) {
  const int32_t n = int32_t(e.size());
  if (i < 0 || i >= n || e[size_t(i)] == 0) return false;
  // The backward pass also clears element i, so the forward pass must start at i + 1 or it would
  // stop at once. Only a zero ends the run: with codes 0, 5, 5, 7, 0 and i = 2, the 7 goes as
  // well.
  for (int32_t j = i; j >= 0 && e[size_t(j)] != 0; --j) e[size_t(j)] = 0;
  for (int32_t j = i + 1; j < n && e[size_t(j)] != 0; ++j) e[size_t(j)] = 0;
  return true;
}

// Both ends are included.
struct Sel {
  int32_t lo, hi;
};
// The selection ordered and inside the array; false when it lies outside (the array was
// replaced since, or nothing was ever selected there).
bool Selected(const MonitorPanel& p, Sel& out) {
  // The ends may be reversed while a drag is under way. Only the lower one must exist; the upper
  // is cut off, so 8 to 12 in an array of 10 becomes 8 to 9.
  const int32_t lo = std::min(p.selStart, p.selEnd), hi = std::max(p.selStart, p.selEnd);
  if (lo < 0 || lo >= p.elementCount) return false;
  out = {lo, std::min(hi, p.elementCount - 1)};
  return true;
}

// The names a panel's menus use: panel 3 borrows panel 2's.
const MonitorPanel& NamesOf(const MonitorState& s, int panel) { return s.panels[panel == 3 ? 2 : panel]; }

}  // namespace

const char* PanelTitle(int panel) { return panel >= 0 && panel < kPanelWindows ? kTitles[panel] : nullptr; }

// Returned after a successful edit, with 0 meaning that nothing was done. Panels 0 and 1 share 51,
// so the code alone does not tell them apart.
int PanelEditCode(int panel) {
  static constexpr int kCodes[kPanels] = {51, 51, 53, 55, 57, 59};
  return panel >= 0 && panel < kPanels ? kCodes[panel] : 0;
}

// The size is compared as well because a failed allocation leaves a positive elementCount with an
// empty array.
bool HasEvents(const MonitorPanel& p) {
  return p.elementCount > 0 && p.events.size() == size_t(p.elementCount);
}

int32_t SetPanelEvents(MonitorState& s, int panel, int32_t stepMs, const uint16_t* codes, size_t avail) {
  if (panel < 0 || panel >= kPanels || stepMs < 1) return 0;  // a step of 0 ms would divide by zero
  MonitorPanel& p = s.panels[panel];
  // Swapping with an empty vector gives up the old storage before the new array is requested, and
  // leaves events empty should that request fail.
  std::vector<uint16_t>().swap(p.events);
  p.edited = 0;
  p.stepMs = stepMs;
  // A partial last step is dropped: 10 s in steps of 300 ms gives 33 elements.
  p.elementCount = int32_t(int64_t(s.pageSpanSec) * 1000 / stepMs);
  p.selectionKind = -1;
  if (p.elementCount < 0) p.elementCount = 0;
  try {
    p.events.assign(size_t(p.elementCount), 0);
  } catch (const std::bad_alloc&) {
    return 0;  // no array: nothing is drawn or read back until the next one
  }
  // Without codes the return is 0, yet the zeroed array is in place and can be edited.
  if (!codes) return 0;
  // avail counts codes, not bytes. Elements beyond it stay 0, and surplus codes are ignored.
  const size_t take = std::min(avail, size_t(p.elementCount));
  if (take) std::memcpy(p.events.data(), codes, take * sizeof(uint16_t));
  return p.elementCount;
}

// Copies n codes but returns the panel's full element count. An n larger than the array is refused
// outright, not shortened.
int32_t CopyEditedEvents(const MonitorPanel& p, size_t n, uint16_t* out) {
  if (!out || !p.edited || !HasEvents(p) || n > size_t(p.elementCount)) return 0;
  if (n) std::memcpy(out, p.events.data(), n * sizeof(uint16_t));
  return p.elementCount;
}

PanelPlace PlacePanel(const MonitorPanel& p, const Rect& client, uint32_t monitorStyle, int32_t lineHeight) {
  const int32_t inset = FrameInset(monitorStyle);
  PanelPlace r{inset, 0, client.right - 2 * inset, 0};
  // A height in percent scales both height and position with the client area. Without one the
  // panel is four thirds of a line high (21 pixels for a 16-pixel line) and sits 2 pixels from the
  // top or bottom edge, whichever half positionPercent names.
  if (p.heightPercent) {
    r.height = int32_t(int64_t(p.heightPercent) * client.bottom / 100);
    r.y = int32_t(int64_t(p.positionPercent) * client.bottom / 100);
  } else {
    r.height = lineHeight * 4 / 3;
    r.y = p.positionPercent <= 50 ? client.top + 2 : client.bottom - r.height - 2;
  }
  return r;
}

PanelSpan ElementSpan(const Rect& inner, int32_t count, int32_t i) {
  if (count <= 0) return {inner.left, inner.left};
  const int64_t w = inner.right - inner.left;
  // Multiplying before dividing spreads the rounding over the row: 3 elements on 100 pixels from 0
  // cover 0 to 32, 33 to 65 and 66 to 99, last pixel included. With more elements than pixels the
  // end could fall before the start, so each keeps at least one pixel.
  const int32_t x0 = inner.left + int32_t(int64_t(i) * w / count);
  const int32_t x1 = inner.left + int32_t((int64_t(i) + 1) * w / count) - 1;
  return {x0, std::max(x0, x1)};
}

int32_t PanelHitTest(const Rect& inner, int32_t count, int32_t x, int32_t y) {
  if (count <= 0 || x < inner.left || x >= inner.right || y < inner.top || y >= inner.bottom) return -1;
  // Each element is taken to reach q + 1 pixels from its left edge. Left edges are never further
  // apart than that, so there are no gaps; where two elements overlap by a pixel, the search below
  // finds the earlier one.
  const int64_t w = inner.right - inner.left, q = w / count;
  auto left = [&](int32_t i) { return inner.left + int64_t(i) * w / count; };
  // Elements are ordered: the first whose right end lies past x is the only candidate.
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (left(mid) + q + 1 > x) hi = mid;
    else lo = mid + 1;
  }
  return lo < count && left(lo) <= x ? lo : -1;
}

// A press outside the elements hides the selection through selectionKind but leaves selStart and
// selEnd as they were.
void BeginSelection(MonitorPanel& p, int32_t hit) {
  if (hit < 0) {
    p.selectionKind = -1;
    p.tracking = 0;
    return;
  }
  p.tracking = 1;
  p.selectionKind = 0;
  p.selStart = p.selEnd = hit;
}

// The ends are not ordered here: selStart stays where the drag began, and a drag to the left puts
// selEnd before it.
bool DragSelection(MonitorPanel& p, int32_t hit) {
  if (!p.tracking || hit < 0) return false;
  p.selEnd = hit;
  return true;
}

// Orders the ends only when the release hits an element. Otherwise the last dragged end stands,
// possibly before the start, but tracking stops in both cases.
bool EndSelection(MonitorPanel& p, int32_t hit) {
  const bool done = p.tracking && hit >= 0;
  if (done) {
    const int32_t start = p.selStart;
    p.selStart = std::min(start, hit);
    p.selEnd = std::max(start, hit);
  }
  p.tracking = 0;
  return done;
}

// Moves one end on its own, so the two may cross; Selected puts them in order when they are used.
void SetBound(MonitorPanel& p, int side, int32_t hit) {
  if (hit < 0) return;
  (side == 0 ? p.selStart : p.selEnd) = hit;
  p.selectionKind = 0;
}

// The panel index is not checked here; BuildPanelMenu does that before calling. A class above 3
// gets the bare heading. Subtype 0 adds nothing on panel 0 but "PLM" on the others.
std::string PresetText(const MonitorState& s, int panel) {
  const MonitorPanel& p = s.panels[panel];
  const MonitorPanel& names = NamesOf(s, panel);
  const int cls = Class(p.presetCode), sub = Subtype(p.presetCode);
  std::string t;
  if (panel == 0) {
    static const char* const kHead[4] = {"(&S) Preset-", "(&S) Preset-Hypopnea", "(&S) Preset-Apnea",
                                         "(&S) Preset-CheyneStokes"};
    t = kHead[cls <= 3 ? cls : 0];
    if (sub >= 1 && sub <= 3) t += names.subtypeNames[sub];
  } else {
    static const char* const kHead[4] = {"(&S) Preset-", "(&S) Preset-Left-", "(&S) Preset-Right-",
                                         "(&S) Preset-Both-"};
    t = kHead[cls <= 3 ? cls : 0];
    if (sub == 0) t += "PLM";
    else if (sub <= 3) t += names.subtypeNames[sub];
  }
  return t;
}

namespace {

// One row of a panel menu: its text is prefix + N[event], or prefix + S[subtype] alone, or
// prefix + N[event] + "-" + S[subtype]; the preset item's text is made apart.
enum class When : uint8_t { kAlways, kD2, kPreset, kLongD2, kLongPreset };
// None of these is positive, so they cannot clash with a command id.
constexpr int kSep = 0, kSubBegin = -1, kSubEnd = -2;
// An event or subtype of -1 means that no name is added.
struct MenuRow {
  When when;
  int id;  // kSep, kSubBegin (titled N[event]), kSubEnd, or the command
  const char* prefix;
  int8_t event, subtype;
  bool grey;  // greyed when d < 2
};
using W = When;

// Rows between kSubBegin and kSubEnd go into the submenu; only one level is supported.
constexpr MenuRow kRespSimple[] = {
    {W::kAlways, 2500, "(&N) ", 0, -1, false},
    {W::kAlways, kSubBegin, "", 1, -1, false},
    {W::kAlways, 2510, "(&H) ", -1, 0, false}, {W::kAlways, 2511, "(&o) ", -1, 1, false},
    {W::kAlways, 2512, "(&c) ", -1, 2, false}, {W::kAlways, 2513, "(&m) ", -1, 3, false},
    {W::kAlways, kSubEnd, "", -1, -1, false},
    {W::kAlways, kSubBegin, "", 2, -1, false},
    {W::kAlways, 2520, "(&A) ", -1, 0, false}, {W::kAlways, 2521, "(&O) ", -1, 1, false},
    {W::kAlways, 2522, "(&C) ", -1, 2, false}, {W::kAlways, 2523, "(&M) ", -1, 3, false},
    {W::kAlways, kSubEnd, "", -1, -1, false},
};
// Used when the selection lasts at least minEventMs. A selection of fewer than three elements
// still shows the scoring rows, but greyed.
constexpr MenuRow kRespFull[] = {
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2520, "(&A) ", 2, 0, true}, {W::kAlways, 2521, "(&O) ", 2, 1, true},
    {W::kAlways, 2522, "(&C) ", 2, 2, true}, {W::kAlways, 2523, "(&M) ", 2, 3, true},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2510, "(&H) ", 1, 0, true}, {W::kAlways, 2511, "(&O) ", 1, 1, true},
    {W::kAlways, 2512, "(&C) ", 1, 2, true}, {W::kAlways, 2513, "(&M) ", 1, 3, true},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2530, "(&T) ", 3, -1, false},
    {W::kPreset, kSep, "", -1, -1, false}, {W::kPreset, 2501, "", -1, -1, false},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2500, "(&N) ", 0, -1, true},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2800, "(&D) Delete", -1, -1, false},
};
// For a selection shorter than minEventMs: apneas and hypopneas are not offered.
constexpr MenuRow kRespShort[] = {
    {W::kD2, 2500, "(&N) ", 0, -1, false}, {W::kD2, kSep, "", -1, -1, false},
    {W::kAlways, 2530, "(&T) ", 3, -1, false},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2800, "(&D) Delete", -1, -1, false},
};
constexpr MenuRow kArousalFull[] = {
    {W::kAlways, 2601, "(&W) ", 1, -1, true}, {W::kAlways, 2600, "(&N) ", 0, -1, true},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2801, "(&D) Delete", -1, -1, false},
};
constexpr MenuRow kArousalShort[] = {
    {W::kD2, 2600, "(&N) ", 0, -1, false}, {W::kD2, kSep, "", -1, -1, false},
    {W::kAlways, 2801, "(&D) Delete", -1, -1, false},
};
// Both legs first, then left and right, plain and with each subtype.
constexpr MenuRow kLimb[] = {
    {W::kD2, 2700, "(&N) ", 0, -1, false}, {W::kD2, kSep, "", -1, -1, false},
    {W::kAlways, 2802, "(&D) Delete", -1, -1, false},
    {W::kLongD2, kSep, "", -1, -1, false},
    {W::kLongD2, 2730, "(&G) ", 3, -1, false}, {W::kLongD2, 2710, "(&G) ", 1, -1, false},
    {W::kLongD2, 2720, "(&G) ", 2, -1, false},
    {W::kLongD2, kSep, "", -1, -1, false},
    {W::kLongD2, 2731, "(&A) ", 3, 1, false}, {W::kLongD2, 2711, "(&A) ", 1, 1, false},
    {W::kLongD2, 2721, "(&A) ", 2, 1, false},
    {W::kLongD2, kSep, "", -1, -1, false},
    {W::kLongD2, 2732, "(&W) ", 3, 2, false}, {W::kLongD2, 2712, "(&W) ", 1, 2, false},
    {W::kLongD2, 2722, "(&W) ", 2, 2, false},
    {W::kLongD2, kSep, "", -1, -1, false},
    {W::kLongD2, 2733, "(&R) ", 3, 3, false}, {W::kLongD2, 2713, "(&R) ", 1, 3, false},
    {W::kLongD2, 2723, "(&R) ", 2, 3, false},
    {W::kLongPreset, kSep, "", -1, -1, false}, {W::kLongPreset, 2501, "", -1, -1, false},
};
// Commands 2781 to 2784 take their names from events 1 to 4, but ApplyPanelCommand stores them as
// class 1 with subtypes 0 to 3.
constexpr MenuRow kPes[] = {
    {W::kAlways, 2804, "(&D) Delete", -1, -1, false},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2780, "", 0, -1, false},
    {W::kAlways, kSep, "", -1, -1, false},
    {W::kAlways, 2781, "", 1, -1, false}, {W::kAlways, 2782, "", 2, -1, false},
    {W::kAlways, 2783, "", 3, -1, false}, {W::kAlways, 2784, "", 4, -1, false},
};

struct MenuTable {
  const MenuRow* rows;
  size_t count;
};
// Takes the row count from the array's type, so adding a row needs no count changed by hand.
template <size_t N>
constexpr MenuTable Table(const MenuRow (&rows)[N]) {
  return {rows, N};
}

}  // namespace

std::vector<MenuEntry> BuildPanelMenu(const MonitorState& s, int panel) {
  std::vector<MenuEntry> m;
  if (panel < 0 || panel >= kPanelWindows) return m;
  const MonitorPanel& p = s.panels[panel];
  const MonitorPanel& names = NamesOf(s, panel);
  // The distance between the ends, one less than the number of elements, from the raw ends rather
  // than those Selected cuts off. The subtraction is done in 64 bits so that it cannot overflow.
  const int64_t d = p.selStart > p.selEnd ? int64_t(p.selStart) - p.selEnd : int64_t(p.selEnd) - p.selStart;
  // With 500-ms steps and a minimum of 2000 ms, d must be at least 3, that is four elements.
  const bool longEnough = (d + 1) * p.stepMs >= p.minEventMs;
  MenuTable t{nullptr, 0};
  switch (panel) {
    case 0:
      if (p.panelKind == 0) t = Table(kRespSimple);
      else if (p.panelKind == 1) t = longEnough ? Table(kRespFull) : Table(kRespShort);
      break;
    case 1: t = longEnough ? Table(kArousalFull) : Table(kArousalShort); break;
    case 2:
    case 3: t = Table(kLimb); break;
    case 4: t = Table(kPes); break;
  }
  // Points to the list that receives rows: the menu itself or the open submenu. While it points
  // into the last entry, m must not grow, as a reallocation would leave it dangling; kSubEnd
  // resets it first.
  std::vector<MenuEntry>* out = &m;
  for (size_t i = 0; i < t.count; ++i) {
    const MenuRow& r = t.rows[i];
    const bool on = r.when == W::kAlways || (r.when == W::kD2 && d >= 2) || (r.when == W::kPreset && d > 2 && p.presetCode) ||
                    (r.when == W::kLongD2 && longEnough && d >= 2) ||
                    (r.when == W::kLongPreset && longEnough && d >= 3 && p.presetCode);
    if (!on) continue;
    if (r.id == kSubEnd) {
      out = &m;
      continue;
    }
    std::string text = r.prefix;
    if (r.event >= 0) text += names.eventNames[r.event];
    if (r.subtype >= 0) text += (r.event >= 0 ? "-" : "") + std::string(names.subtypeNames[r.subtype]);
    if (r.id == 2501) text = PresetText(s, panel);
    if (r.id == kSubBegin) {
      MenuEntry sub;
      sub.text = std::move(text);
      m.push_back(std::move(sub));
      out = &m.back().sub;
    } else if (r.id == kSep) {
      out->push_back(Separator());
    } else {
      out->push_back(Item(r.id, std::move(text), r.grey && d < 2));
    }
  }
  return m;
}

// Writes one code over the selection, where code 0 erases. Returns 0 and changes nothing if there
// is no array or the selection lies outside it.
int PanelSetCode(MonitorState& s, int panel, uint16_t code) {
  if (panel < 0 || panel >= kPanels) return 0;
  MonitorPanel& p = s.panels[panel];
  Sel sel;
  if (!HasEvents(p) || !Selected(p, sel)) return 0;
  const int32_t n = p.elementCount;
  int64_t e = sel.hi;
  // A single selected element stretches to the right by the default length: at 3000 ms and 500-ms
  // steps the end moves six elements on, or one if no default is set. The next line stops it at
  // the last element.
  if (sel.lo == sel.hi) e = sel.lo + (p.defaultEventMs ? p.defaultEventMs / std::max(p.stepMs, 1) : 1);
  e = std::min<int64_t>(e, n - 1);
  if (panel == 2) {  // a limb movement replaces the movements it starts or ends in
    // Clearing has to come before the writing below, since ClearRun would otherwise take the new
    // movement with it. Neighbours that lie wholly outside the range and do not touch these runs
    // are kept.
    ClearRun(p.events, sel.lo);
    if (e > 0 && e < n) ClearRun(p.events, int32_t(e));
  }
  for (int64_t i = sel.lo; i <= e; ++i) p.events[size_t(i)] = code;
  p.edited = 1;
  // Erasing does not change the preset, so command 2501 can still repeat the last event scored.
  if (code) p.presetCode = code;
  return PanelEditCode(panel);
}

// Works from selStart alone, even if selEnd lies before it. An element that is already empty gives
// false and leaves edited untouched.
bool ClearEventAtSelection(MonitorPanel& p) {
  if (!HasEvents(p) || p.selStart < 0 || p.selStart >= p.elementCount) return false;
  if (!ClearRun(p.events, p.selStart)) return false;
  p.edited = 1;
  return true;
}

// Most ids carry the code in their last digits: 2732 is class 3, subtype 2, stored as 0x0302.
// PanelSetCode checks the selection for those; the preset and delete commands further down rely on
// the check made here.
int ApplyPanelCommand(MonitorState& s, int panel, int id) {
  if (panel < 0 || panel >= kPanels) return 0;
  MonitorPanel& p = s.panels[panel];
  auto code = [](int cls, int sub) { return uint16_t(cls * 256 + sub); };
  if (id == 2500 || id == 2600 || id == 2700 || id == 2780) return PanelSetCode(s, panel, 0);
  if (id >= 2510 && id <= 2513) return PanelSetCode(s, panel, code(1, id - 2510));
  if (id >= 2520 && id <= 2523) return PanelSetCode(s, panel, code(2, id - 2520));
  if (id == 2530) return PanelSetCode(s, panel, code(3, 0));
  if (id == 2601) return PanelSetCode(s, panel, code(1, 0));
  if (id >= 2710 && id <= 2733 && id % 10 <= 3) return PanelSetCode(s, panel, code(id / 10 % 10, id % 10));
  if (id >= 2781 && id <= 2784) return PanelSetCode(s, panel, code(1, id - 2781));
  Sel sel;
  if (!HasEvents(p) || !Selected(p, sel)) return 0;
  if (id == 2501) {
    // The preset on a single element covers two, unless it is the last one. Unlike PanelSetCode,
    // this neither uses the default length nor clears neighbouring runs.
    const int32_t hi = sel.lo == sel.hi ? std::min(sel.lo + 1, p.elementCount - 1) : sel.hi;
    for (int32_t i = sel.lo; i <= hi; ++i) p.events[size_t(i)] = p.presetCode;
    p.edited = 1;
    return PanelEditCode(panel);
  }
  if (id == 2800 || id == 2801 || id == 2802 || id == 2804) {
    // The owner deletes in its own lists and sends new arrays; the array stays as it is.
    p.edited = 1;
    // Whole seconds, rounded down: with 500-ms steps, elements 5 to 7 give 2 and 3. The end is the
    // time at which the last element starts.
    p.areaStartSec = int32_t(int64_t(p.selStart) * p.stepMs / 1000);
    p.areaEndSec = int32_t(int64_t(std::min(p.selEnd, p.elementCount - 1)) * p.stepMs / 1000);
    // From 60 upwards, so a delete request cannot be mistaken for an edit code, the largest of
    // which is 59.
    return 60 + panel;
  }
  return 0;
}

// Gives an id for ApplyPanelCommand, or 0 when the selected channel has no quick score on this
// panel. On panel 2, shift scores both legs whichever channel is selected.
int QuickScoreCommand(const MonitorState& s, int panel, bool shift) {
  if (s.selChannel < 0) return 0;
  if (panel == 1) return 2601;
  if (panel != 2) return 0;
  if (shift) return 2730;
  if (s.selChannel == s.legChannels[0]) return 2710;
  if (s.selChannel == s.legChannels[1]) return 2720;
  return 0;
}

// Classes and subtypes outside the tables add no text. On panel 0, 0x0201 reads "Apnea[Obs]".
std::string PanelLabel(int panel, uint16_t code) {
  const int cls = Class(code), sub = Subtype(code);
  std::string t;
  switch (panel) {
    case 0: {
      static const char* const kClass[4] = {"", "Hypopnea", "Apnea", "CSR"};
      static const char* const kSub[4] = {"", "[Obs]", "[Cent]", "[Mix]"};
      if (cls <= 3) t = kClass[cls];
      if (sub <= 3) t += kSub[sub];
      break;
    }
    case 1:
      if (cls == 1) t = "Arousal";
      break;
    case 2: {
      static const char* const kClass[4] = {"", "Left", "Right", "Both"};
      if (cls <= 3) t = kClass[cls];
      if (sub == 1) t += "-arousal";
      else if (sub == 2) t += "-awake";
      break;
    }
    case 3:
      if (cls == 1) t = "Snore";
      break;
    case 4: {
      static const char* const kPes[4] = {"Pes(-)", "Pes-arousal", "Pes-prenadir", "Pes-postnadir"};
      if (cls == 1 && sub <= 3) t = kPes[sub];
      break;
    }
  }
  return t;
}

std::vector<PanelBar> PanelBars(const MonitorState& s, int panel, const Rect& inner) {
  std::vector<PanelBar> bars;
  if (panel < 0 || panel >= kPanels) return bars;
  const MonitorPanel& p = s.panels[panel];
  if (!HasEvents(p)) return bars;
  const int32_t n = p.elementCount;
  const bool bySubtype = panel == 4 || (panel == 0 && s.colourBySubtype);
  // Each pass handles one run of equal codes and then jumps past it. Differing codes side by side
  // thus make separate bars, though ClearRun treats them as one event.
  for (int32_t i = 0; i < n;) {
    const uint16_t code = p.events[size_t(i)];
    int32_t j = i;
    while (j + 1 < n && p.events[size_t(j + 1)] == code) ++j;
    const int index = bySubtype ? Subtype(code) : Class(code);
    // Eight fill colours and text colours up to entry 15: a larger index has none, and
    // such a run stays empty rather than borrowing another event's colours.
    if (code != 0 && index <= 6) {
      PanelBar b;
      b.first = i;
      b.last = j;
      b.span = {ElementSpan(inner, n, i).x0, ElementSpan(inner, n, j).x1};
      b.code = code;
      b.fill = p.panelColors[1 + index];
      b.text = p.panelColors[9 + index];
      // -1 stands for no second fill; the field is wide enough to keep that apart from every
      // 32-bit colour.
      b.lowerFill = -1;
      if (panel == 2) {
        static constexpr int64_t kLower[4] = {-1, 0xFF00FF, 0x0000FF, 0x00FF00};
        if (Subtype(code) <= 3) b.lowerFill = kLower[Subtype(code)];
      }
      b.label = PanelLabel(panel, code);
      // Must follow the choice of lowerFill, because the label has to be legible on both fills.
      b.text = ReadableTextColour(b.text, b.fill, b.lowerFill);
      bars.push_back(std::move(b));
    }
    i = j + 1;
  }
  return bars;
}

namespace {

// Luma of a COLORREF (0x00BBGGRR), 0 to 255.
int Luma(uint32_t c) { return int((299 * (c & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * ((c >> 16) & 0xFF)) / 1000); }

}  // namespace

// Keeps the wanted colour if its luma is far enough from both fills; without a lower fill the
// upper one counts twice. Black on red (luma 76) is too close, and white is 179 away, so white is
// used. On a tie black wins.
uint32_t ReadableTextColour(uint32_t text, uint32_t fill, int64_t lowerFill) {
  constexpr int kEnough = 125;  // luma apart: a label that reads at a glance
  const int a = Luma(fill), b = lowerFill >= 0 ? Luma(uint32_t(lowerFill)) : a;
  const int own = Luma(text);
  if (std::abs(own - a) >= kEnough && std::abs(own - b) >= kEnough) return text;
  // Black or white: the one farther from the nearer of the two fills.
  const int black = std::min(a, b), white = 255 - std::max(a, b);
  return black >= white ? 0x000000 : 0xFFFFFF;
}

SelectionMark PanelSelectionMark(const MonitorState& s, int panel, const Rect& inner) {
  SelectionMark mark;
  if (panel < 0 || panel >= kPanels) return mark;
  const MonitorPanel& p = s.panels[panel];
  Sel sel;
  if (p.selectionKind == -1 || !HasEvents(p) || !Selected(p, sel)) return mark;
  mark.shown = true;
  mark.span = {ElementSpan(inner, p.elementCount, sel.lo).x0, ElementSpan(inner, p.elementCount, sel.hi).x1};
  if (s.showSelDuration) {
    // Both ends count: elements 4 to 7 at 500 ms last 2000 ms and read "2.0". shortEvent is set
    // only here, so it stays at its default when durations are off.
    const int64_t ms = (int64_t(sel.hi) - sel.lo + 1) * p.stepMs;
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", double(ms) / 1000.0);
    mark.duration = text;
    mark.shortEvent = ms < p.minEventMs;
  }
  return mark;
}

}  // namespace brainwatch
