// What the channel panel decides without a window: which recording channels each slot's list
// offers and which entry it shows, and which of its controls are shown and enabled. Every
// refresh recomputes these from the instance record alone; the panel keeps no state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

enum ChannelPanelControl : int32_t {
  IDC_PANEL_HELP = 1400,
  IDC_PANEL_READONLY = 2322,
  IDC_PANEL_DETECTION = 1308,
  IDC_PANEL_COMPBAR = 1307,   // in the template, never shown
  IDC_PANEL_JUDGESETUP = 1309,  // in the template, never shown
  IDC_PANEL_TREND = 1520,
  IDC_PANEL_IMPORT = 1310,
  IDC_PANEL_COPY = 1311,
  IDC_PANEL_EVENTS = 1312,
  IDC_PANEL_EXPORT = 1313,
};
// The lists in slot order (EEG1, EEG2, Alpha-EEG1, Alpha-EEG2, EOG1, EOG2, EMG).
constexpr int kPanelLists = 7;
constexpr int32_t kPanelListIds[kPanelLists] = {2301, 2302, 2303, 2309, 2304, 2305, 2306};
// The slot of a list's id; -1 for another id.
int32_t PanelListSlot(int32_t id);

// The notification the panel sends its parent after a channel choice (control 1000, code 10).
constexpr uint16_t kPanelChannelsChanged = 10;
// The plug-in window's command that opens the detection setup sheet.
constexpr int32_t kDetectionSetupCommand = 1060;

struct ChannelList {
  std::vector<std::string> entries;  // "OFF" first, then the labels the slot accepts
  int32_t selection;                 // the entry equal to the slot's label; -1 none
};
ChannelList PanelChannelList(const AUTOSTAGEINFO& info, int32_t slot);

struct PanelState {
  bool readOnlyShown;
  bool importShown, exportShown;
  bool copyShown, eventsShown;  // once shown they stay
  bool listsEnabled;            // and Detection Setup, Trend Setup, Data Copy, Set Stage Event
  bool importEnabled, exportEnabled;
};
// scoreLoadEnable: Enable of the score import file's [INITIAL]; copyShown and eventsShown: the
// buttons were shown by an earlier refresh.
PanelState ChannelPanelState(const AUTOSTAGEINFO& info, bool scoreLoadEnable, bool copyShown, bool eventsShown);

// A channel choice copies the chosen entry's text (also "OFF") into the slot's label; nothing
// without an open recording. True when the label was set (the parent is then told).
bool PanelChooseChannel(AUTOSTAGEINFO& info, int32_t slot, const char* entry);

// The panel's own vertical scroll: its controls stand taller than the slot the plug-in window
// gives it, so the panel moves them under a fixed view. Positions are pixels from the top of
// the controls' column (content); the view shows content pos .. pos + view - 1.
struct PanelScroll {
  int32_t content;  // height of the column: the lowest shown control's bottom and a margin
  int32_t view;     // height of the panel's client area
  int32_t pos;      // content row at the top of the view
};
// The scroll bar's actions as the scroll bar sends them.
enum PanelScrollCode : int32_t {
  kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
  kScrollThumbPosition = 4, kScrollThumbTrack = 5, kScrollTop = 6, kScrollBottom = 7,
};
// The highest position: 0 when the whole column fits.
int32_t PanelScrollMax(const PanelScroll& s);
// The position after a scroll bar action (thumb: the bar's position), kept within 0 .. max; a
// line is `line` pixels, a page the view less one line.
int32_t PanelScrollAfter(const PanelScroll& s, int32_t code, int32_t thumb, int32_t line);
// The position after a wheel turn of `delta` (120 a notch, positive away from the user): three
// lines a notch, upward for a positive delta.
int32_t PanelScrollWheel(const PanelScroll& s, int32_t delta, int32_t line);
// The nearest position that shows content rows top .. bottom - 1 (a control that took the
// focus); a control taller than the view shows its top.
int32_t PanelScrollToShow(const PanelScroll& s, int32_t top, int32_t bottom);

}  // namespace stagewise
