/*
 * Turns notification codes of the monitor and the montage table into an effect and a value, and
 * finds the display channel behind a shown one. Nothing here touches a window, so the tables can
 * be tested alone and the caller carries out the effect. Codes without an entry give Nothing.
 */
#include "app/somnara/recording/notices.h"

#include "resources/somnara/somnara_res.h"

namespace somnara {

MonitorNotice MonitorNoticeFor(int32_t code) {
  switch (code) {
    case 10: return {MonitorEffect::ModeChanged, 0};
    case 11: return {MonitorEffect::MagChanged, 0};
    case 13: case 15: return {MonitorEffect::Redraw, 0};
    case 14: return {MonitorEffect::SensChanged, 0};
    case 17: return {MonitorEffect::ChannelsChanged, 0};
    case 19: return {MonitorEffect::PageRequest, 0};
    case 21: case 22: case 31: case 32: case 41: case 42: return {MonitorEffect::CursorMove, 0};
    case 23: return {MonitorEffect::CursorSet, 0};
    case 33: case 43: return {MonitorEffect::AreaSet, 0};
    case 70: return {MonitorEffect::WheelBack, 0};
    case 71: return {MonitorEffect::WheelForward, 0};
    case 80: return {MonitorEffect::HideChannel, 0};
    case 95: return {MonitorEffect::ManualEvent, 0};
    case 100: return {MonitorEffect::PostCommand, IDC_PREV};
    case 101: return {MonitorEffect::PostCommand, IDC_NEXT};
    case 102: return {MonitorEffect::PostCommand, CMD_PREV_SECOND};
    case 103: return {MonitorEffect::PostCommand, CMD_NEXT_SECOND};
    case 104: return {MonitorEffect::PostCommand, CMD_HALF_PREV};
    case 105: return {MonitorEffect::PostCommand, CMD_HALF_NEXT};
    default: break;
  }
  // The two ranges carry their offset as the value: 57 gives panel message 7 and 62 gives area 2.
  // Codes just outside, such as 58 or 65, fall through to Nothing.
  if (code >= 50 && code <= 57) return {MonitorEffect::PanelMessage, code - 50};
  if (code >= 60 && code <= 64) return {MonitorEffect::AreaDelete, code - 60};
  return {MonitorEffect::Nothing, 0};
}

MontageNotice MontageNoticeFor(int32_t code) {
  switch (code) {
    case 20: case 40: return {MontageEffect::Update, 0};
    case 30: return {MontageEffect::UpdateAndRequest, 173};
    case 31: return {MontageEffect::UpdateAndRequest, 169};
    case 32: return {MontageEffect::Request, 170};
    default: return {MontageEffect::Nothing, 0};
  }
}

// Walks the pattern and counts shown channels until the s-th. With flags 0, 1, 1 shown channel 1
// is display channel 2. The loop also stops at kViewChannels, so a larger displayChannels cannot
// read past the pattern.
int32_t ShownToDisplay(const RecordingView& v, int32_t s) {
  if (s < 0) return -1;
  const ViewChannel* pattern = v.Pattern();
  int32_t count = 0;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    if (pattern[i].shown <= 0) continue;
    if (count == s) return i;
    ++count;
  }
  return -1;
}

}  // namespace somnara
