#include "plugins/stagewise/window/chpanel.h"

#include <algorithm>
#include <cstring>

namespace stagewise {

namespace {

constexpr int16_t kEEG = 4, kEOG = 5, kEMG = 6;

bool Accepts(const AUTOSTAGEINFO& info, int32_t slot, int16_t type) {
  if (slot <= 3) return type == kEEG;
  // With the extension switch the polygraph lists also offer the other two kinds.
  if (info.AutoChExtendSw) return type == kEEG || type == kEOG || type == kEMG;
  return type == (slot == 6 ? kEMG : kEOG);
}

}  // namespace

int32_t PanelListSlot(int32_t id) {
  for (int32_t i = 0; i < kPanelLists; ++i)
    if (kPanelListIds[i] == id) return i;
  return -1;
}

ChannelList PanelChannelList(const AUTOSTAGEINFO& info, int32_t slot) {
  ChannelList l{{"OFF"}, -1};
  if (slot < 0 || slot >= kPanelLists) return l;
  const int32_t count = std::clamp<int32_t>(info.channelCount, 0, kChannels);
  for (int32_t ch = 0; ch < count; ++ch)
    if (Accepts(info, slot, info.channel[ch].SignalType))
      l.entries.emplace_back(info.channel[ch].Label, strnlen(info.channel[ch].Label, kLabelSize));
  const std::string label(info.slot[slot].Label, strnlen(info.slot[slot].Label, kLabelSize));
  for (size_t i = 0; i < l.entries.size(); ++i)
    if (l.entries[i] == label) {
      l.selection = static_cast<int32_t>(i);
      break;
    }
  return l;
}

PanelState ChannelPanelState(const AUTOSTAGEINFO& info, bool scoreLoadEnable, bool copyShown, bool eventsShown) {
  PanelState s{};
  s.readOnlyShown = info.hypReadOnly != 0;
  s.importShown = scoreLoadEnable && info.hostItem159 == 1;
  s.exportShown = info.meas.MeasWndEnable != 0;
  s.copyShown = copyShown || info.hostItem144 != 0;
  s.eventsShown = eventsShown || (info.hostItem144 != 0 && info.markChannels > 0);
  const bool e = info.runState == 0 && info.recordOpen && info.eventMode == 0;
  s.listsEnabled = e;
  s.importEnabled = e && !info.hypReadOnly;
  s.exportEnabled = e && info.epochHighWater > 10;
  return s;
}

bool PanelChooseChannel(AUTOSTAGEINFO& info, int32_t slot, const char* entry) {
  if (!info.recordOpen || slot < 0 || slot >= kPanelLists || !entry) return false;
  std::strncpy(info.slot[slot].Label, entry, kLabelSize - 1);
  info.slot[slot].Label[kLabelSize - 1] = 0;
  return true;
}

int32_t PanelScrollMax(const PanelScroll& s) { return std::max<int32_t>(s.content - std::max<int32_t>(s.view, 0), 0); }

namespace {
int32_t Clamped(const PanelScroll& s, int64_t pos) { return int32_t(std::clamp<int64_t>(pos, 0, PanelScrollMax(s))); }
}  // namespace

int32_t PanelScrollAfter(const PanelScroll& s, int32_t code, int32_t thumb, int32_t line) {
  const int64_t page = std::max<int64_t>(int64_t(s.view) - line, 1);
  switch (code) {
    case kScrollLineUp: return Clamped(s, int64_t(s.pos) - line);
    case kScrollLineDown: return Clamped(s, int64_t(s.pos) + line);
    case kScrollPageUp: return Clamped(s, s.pos - page);
    case kScrollPageDown: return Clamped(s, s.pos + page);
    case kScrollThumbPosition:
    case kScrollThumbTrack: return Clamped(s, thumb);
    case kScrollTop: return 0;
    case kScrollBottom: return PanelScrollMax(s);
  }
  return Clamped(s, s.pos);
}

int32_t PanelScrollWheel(const PanelScroll& s, int32_t delta, int32_t line) {
  return Clamped(s, int64_t(s.pos) - int64_t(delta) * 3 * line / 120);
}

int32_t PanelScrollToShow(const PanelScroll& s, int32_t top, int32_t bottom) {
  if (top < s.pos || bottom - top > s.view) return Clamped(s, top);
  if (bottom > int64_t(s.pos) + s.view) return Clamped(s, int64_t(bottom) - s.view);
  return Clamped(s, s.pos);
}

}  // namespace stagewise
