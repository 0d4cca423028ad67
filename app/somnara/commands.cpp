#include "app/somnara/commands.h"

namespace somnara {

namespace {

constexpr CommandRow kCommands[] = {
    {1000, 1000, Action::StartupDone, false, "start-up continuation"},
    {1001, 1001, Action::SubjectSaved, false, "header and patient texts to the plug-ins"},
    {1002, 1002, Action::OpenStartupPath, false, "open the start-up path"},
    {1003, 1003, Action::AVClosed, false, "AV window closed"},
    {1015, 1015, Action::Setup, false, "calibration changed"},
    {1020, 1021, Action::Splitter, false, "splitter dropped"},
    {1022, 1022, Action::Recording, false, "monitor notifications"},
    {1100, 1100, Action::FileList, false, "List button"},
    {1101, 1101, Action::Recording, false, "Open button"},
    {1102, 1102, Action::Recording, false, "Close button"},
    {1109, 1109, Action::Exit, false, "Exit button"},
    {1121, 1129, Action::SideTab, false, "side-panel tabs"},
    {1132, 1132, Action::Recording, false, "montage table notifications"},
    {1149, 1149, Action::Recording, false, "display filter toggle"},
    {1151, 1151, Action::Recording, false, "page clock time mode"},
    {1153, 1153, Action::Recording, false, "previous page"},
    {1154, 1154, Action::Recording, false, "next page"},
    {1155, 1155, Action::Recording, false, "stop continuous paging"},
    {1156, 1156, Action::Recording, false, "start continuous paging"},
    {1157, 1157, Action::Recording, false, "first page"},
    {1160, 1160, Action::FullView, false, "full-view toggle"},
    {1162, 1164, Action::Recording, false, "montage buttons"},
    {1165, 1165, Action::Recording, false, "page length list"},
    {1166, 1166, Action::Recording, false, "magnification list"},
    {2000, 2005, Action::PluginRequest, false, "A plug-in requests"},
    {2010, 2015, Action::PluginRequest, false, "B plug-in requests"},
    {2020, 2025, Action::AnalysisTab, false, "analysis tabs"},
    {4002, 4002, Action::Exit, true, "Exit"},
    {4040, 4040, Action::Help, true, "Help"},
    {4041, 4041, Action::About, true, "About"},
    {4201, 4204, Action::FontSize, true, "Display Font"},
    {4230, 4230, Action::SetupDialog, true, "Wave Display Setup"},
    {4301, 4301, Action::Recording, true, "Open"},
    {4302, 4302, Action::Recording, true, "Close"},
    {4303, 4303, Action::Print, true, "Print Setup"},
    {4305, 4305, Action::Print, true, "Print Page Wave"},
    {4306, 4306, Action::SetupDialog, true, "Options"},
    {4307, 4307, Action::Export, true, "Text File (Channel)"},
    {4308, 4308, Action::Export, true, "Text File (All Channel)"},
    {4310, 4310, Action::Recording, true, "Next"},
    {4311, 4311, Action::Recording, true, "Previous"},
    {4312, 4312, Action::Recording, false, "page start as epoch offset"},
    {4313, 4313, Action::Recording, true, "Clear Start Epoch"},
    {4314, 4314, Action::Setup, true, "Calibration Setup"},
    {4315, 4315, Action::Recording, false, "save results"},
    {4316, 4316, Action::Print, true, "Wave Image (Meta File)"},
    // Listed with no action; its item stays grey rather than offer a command that does nothing.
    {4317, 4317, Action::None, true, "Wave Data (Text)"},
    {4318, 4318, Action::EventSetup, true, "Event Setup"},
    {4319, 4325, Action::Recording, true, "Page Delay Time"},
    {4326, 4327, Action::LayoutSwitch, true, "STACK, SPLIT"},
    {4328, 4328, Action::Setup, true, "Position Setup"},
    {4329, 4329, Action::Export, true, "Wave File Export (PSG Format)"},
    {4330, 4330, Action::FileList, true, "File List"},
    {4340, 4341, Action::KeyCommand, false, "key commands 2 and 3 to the plug-ins"},
    {4342, 4342, Action::Recording, false, "Page Up"},
    {4343, 4343, Action::Recording, false, "Page Down"},
    {4350, 4360, Action::KeyCommand, false, "keypad keys to the plug-ins"},
    {4500, 4511, Action::Recording, false, "function keys"},
    {4514, 4514, Action::Recording, true, "Base Line"},
    {4515, 4518, Action::Recording, false, "second and half-page steps"},
    {4519, 4519, Action::Recording, false, "align the page to its epoch"},
    {4521, 4522, Action::Recording, false, "fast forward and backward"},
    {4554, 4554, Action::Video, true, "Show Video ON/OFF"},
};

constexpr int kIntervalValues[] = {0, 2, 5, 10, 20, 40, 50};  // items 4319-4325

constexpr MagEntry kMags[] = {
    {10, 1, " 10/1 "}, {8, 1, "  8/1 "}, {6, 1, "  6/1 "}, {5, 1, "  5/1 "}, {4, 1, "  4/1 "}, {3, 1, "  3/1 "},
    {2, 1, "  2/1 "},  {3, 2, "  3/2 "}, {1, 1, "  1/1 "}, {2, 3, "  2/3 "}, {1, 2, "  1/2 "}, {1, 3, "  1/3 "},
    {1, 4, "  1/4 "},  {1, 5, "  1/5 "}, {1, 6, "  1/6 "}, {1, 8, "  1/8 "}, {1, 10, "  1/10"},
};

// The state of one menu item by the menu rules.
MenuItemState Rule(uint16_t id, const MenuInputs& in) {
  MenuItemState s{id, true, false};
  switch (id) {
    case 4313: s.enabled = in.epochOffset != 0; break;
    case 4554: s.enabled = in.videoFlag; break;
    case 4302: case 4305: case 4310: case 4311: case 4315: case 4316: case 4328: case 4514:
      s.enabled = in.recordingOpen;
      break;
    case 4307: case 4308: case 4314: case 4329: s.enabled = !in.reader && in.recordingOpen; break;
    case 4318: s.enabled = !in.reader && in.recordingOpen && in.eventTypeCount > 0; break;
    case 4326: case 4327:
      s.checked = id == 4326 + in.layoutType;
      s.enabled = !in.fullView;
      break;
    case 4201: case 4202: case 4203: case 4204: s.checked = id == 4201 + in.fontSize; break;
    default:
      if (id >= 4319 && id <= 4325) s.checked = in.intervalTime == kIntervalValues[id - 4319];
      break;
  }
  return s;
}

}  // namespace

const CommandRow* CommandTable(size_t* count) {
  if (count) *count = sizeof kCommands / sizeof kCommands[0];
  return kCommands;
}

const CommandRow* FindCommand(uint16_t id) {
  for (const CommandRow& r : kCommands)
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}

size_t MenuStates(const MenuInputs& in, MenuItemState* out, size_t capacity) {
  size_t n = 0;
  for (const CommandRow& r : kCommands) {
    if (!r.menuItem) continue;
    for (uint32_t id = r.first; id <= r.last; ++id) {
      if (n < capacity && out) out[n] = Rule(static_cast<uint16_t>(id), in);
      ++n;
    }
  }
  return n;
}

size_t MenuStatesNow(const MenuInputs& in, MenuItemState* out, size_t capacity) {
  size_t n = MenuStates(in, out, capacity);
  for (size_t i = 0; i < n && i < capacity; ++i) {
    const CommandRow* r = FindCommand(out[i].id);
    if (r && r->action == Action::None) out[i].enabled = false;
  }
  return n;
}

bool KeyCommandOf(uint16_t id, int32_t* kind, int32_t* n) {
  int32_t k = -1, v = 0;
  if (id >= 4350 && id <= 4360) k = 0, v = id - 4350;
  else if (id == 4340 || id == 4341) k = 1, v = id - 4338;
  if (k < 0) return false;
  if (kind) *kind = k;
  if (n) *n = v;
  return true;
}

OpenReport OpenReportFor(int32_t result) {
  if (result == 0) return OpenReport{0, 0, 0};
  if (result == 1) return OpenReport{1, 1, 9};
  if (result == -2) return OpenReport{2, 41, 47};
  return OpenReport{2, 2, 10};
}

const MagEntry* MagnificationTable(size_t* count) {
  if (count) *count = sizeof kMags / sizeof kMags[0];
  return kMags;
}

}  // namespace somnara
