// What the monitor's and the montage table's notifications do, as tables: the window side
// carries out the effect.
#pragma once
#include <cstdint>

#include "app/somnara/recording/view.h"

namespace somnara {

enum class MonitorEffect : uint8_t {
  Nothing, ModeChanged, MagChanged, Redraw, SensChanged, ChannelsChanged, PageRequest,
  CursorMove, CursorSet, AreaSet, PanelMessage, AreaDelete, WheelBack, WheelForward,
  HideChannel, ManualEvent, PostCommand,
};

struct MonitorNotice {
  MonitorEffect effect;
  int32_t value;  // panel message index 0-7, area-delete index 0-4, or the command to post
};
MonitorNotice MonitorNoticeFor(int32_t code);

enum class MontageEffect : uint8_t { Nothing, Update, UpdateAndRequest, Request };
struct MontageNotice {
  MontageEffect effect;
  int32_t request;  // OPTM_REQUEST code
};
MontageNotice MontageNoticeFor(int32_t code);

// The display channel of the s-th shown channel (shown flag above 0, counted from 0), -1 when
// there is none.
int32_t ShownToDisplay(const RecordingView& v, int32_t s);

}  // namespace somnara
