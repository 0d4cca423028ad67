/*
 * Maps command ids to actions by inclusive id ranges and works out which menu items are enabled
 * and checked. MenuStates expands the menu rows into single ids and asks Rule about each one;
 * MenuStatesNow runs it first and then looks the ids up again with FindCommand to grey those
 * without an action. The tables are constant and the functions keep no state, so a result depends
 * on the arguments alone. The order of the rows is also the order in which menu states are listed.
 */
#include "app/somnara/commands.h"

#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

// Ranges must not overlap, because FindCommand stops at the first row that holds the id. A range
// row gives all its ids the same action and menu flag: the delay row stands for seven items, 4319
// to 4325. A new menu item also needs a case in Rule unless it is to be enabled and unchecked at
// all times.
constexpr CommandRow kCommands[] = {
    {CMD_STARTUP_DONE, CMD_STARTUP_DONE, Action::StartupDone, false, "start-up continuation"},
    {CMD_SUBJECT_SAVED, CMD_SUBJECT_SAVED, Action::SubjectSaved, false, "header and patient texts to the plug-ins"},
    {CMD_OPEN_STARTUP_PATH, CMD_OPEN_STARTUP_PATH, Action::OpenStartupPath, false, "open the start-up path"},
    {CMD_AV_CLOSED, CMD_AV_CLOSED, Action::AVClosed, false, "AV window closed"},
    {CMD_CAL_CHANGED, CMD_CAL_CHANGED, Action::Setup, false, "calibration changed"},
    {IDC_HSPLITTER, IDC_VSPLITTER, Action::Splitter, false, "splitter dropped"},
    {IDC_MONITOR, IDC_MONITOR, Action::Recording, false, "monitor notifications"},
    {IDC_LIST, IDC_LIST, Action::FileList, false, "List button"},
    {IDC_OPEN, IDC_OPEN, Action::Recording, false, "Open button"},
    {IDC_CLOSE, IDC_CLOSE, Action::Recording, false, "Close button"},
    {IDC_EXIT, IDC_EXIT, Action::Exit, false, "Exit button"},
    {IDC_SIDETAB_FIRST, IDC_SIDETAB_LAST, Action::SideTab, false, "side-panel tabs"},
    {IDC_SIDETABLE, IDC_SIDETABLE, Action::Recording, false, "montage table notifications"},
    {IDC_FILTER, IDC_FILTER, Action::Recording, false, "display filter toggle"},
    {IDC_PAGECLOCK, IDC_PAGECLOCK, Action::Recording, false, "page clock time mode"},
    {IDC_PREV, IDC_PREV, Action::Recording, false, "previous page"},
    {IDC_NEXT, IDC_NEXT, Action::Recording, false, "next page"},
    {IDC_STOP, IDC_STOP, Action::Recording, false, "stop continuous paging"},
    {IDC_RUN, IDC_RUN, Action::Recording, false, "start continuous paging"},
    {IDC_FIRST, IDC_FIRST, Action::Recording, false, "first page"},
    {IDC_FULL, IDC_FULL, Action::FullView, false, "full-view toggle"},
    {IDC_MONTAGE_TOTAL, IDC_MONTAGE_RESP, Action::Recording, false, "montage buttons"},
    {IDC_PAGELENGTH, IDC_PAGELENGTH, Action::Recording, false, "page length list"},
    {IDC_MAGNIFY, IDC_MAGNIFY, Action::Recording, false, "magnification list"},
    {IDC_PLUGIN_A_FIRST, IDC_PLUGIN_A_LAST, Action::PluginRequest, false, "A plug-in requests"},
    {IDC_PLUGIN_B_FIRST, IDC_PLUGIN_B_LAST, Action::PluginRequest, false, "B plug-in requests"},
    {IDC_ANALYSISTAB_FIRST, IDC_ANALYSISTAB_LAST, Action::AnalysisTab, false, "analysis tabs"},
    {CMD_EXIT, CMD_EXIT, Action::Exit, true, "Exit"},
    {CMD_HELP, CMD_HELP, Action::Help, true, "Help"},
    {CMD_ABOUT, CMD_ABOUT, Action::About, true, "About"},
    {CMD_FONT_LARGE, CMD_FONT_SMALLEX, Action::FontSize, true, "Display Font"},
    {CMD_WAVEDISPLAY, CMD_WAVEDISPLAY, Action::SetupDialog, true, "Wave Display Setup"},
    {CMD_OPEN, CMD_OPEN, Action::Recording, true, "Open"},
    {CMD_CLOSE, CMD_CLOSE, Action::Recording, true, "Close"},
    {CMD_PRINTSETUP, CMD_PRINTSETUP, Action::Print, true, "Print Setup"},
    {CMD_PRINTPAGE, CMD_PRINTPAGE, Action::Print, true, "Print Page Wave"},
    {CMD_OPTIONS, CMD_OPTIONS, Action::SetupDialog, true, "Options"},
    {CMD_TEXTCHANNEL, CMD_TEXTCHANNEL, Action::Export, true, "Text File (Channel)"},
    {CMD_TEXTALL, CMD_TEXTALL, Action::Export, true, "Text File (All Channel)"},
    {CMD_NEXT, CMD_NEXT, Action::Recording, true, "Next"},
    {CMD_PREV, CMD_PREV, Action::Recording, true, "Previous"},
    {CMD_SETSTART, CMD_SETSTART, Action::Recording, false, "page start as epoch offset"},
    {CMD_CLEARSTART, CMD_CLEARSTART, Action::Recording, true, "Clear Start Epoch"},
    {CMD_CALSETUP, CMD_CALSETUP, Action::Setup, true, "Calibration Setup"},
    {CMD_SAVERESULTS, CMD_SAVERESULTS, Action::Recording, false, "save results"},
    {CMD_WAVEIMAGE, CMD_WAVEIMAGE, Action::Print, true, "Wave Image (Meta File)"},
    // Listed with no action; its item stays grey rather than offer a command that does nothing.
    {CMD_WAVEDATA, CMD_WAVEDATA, Action::None, true, "Wave Data (Text)"},
    {CMD_EVENTSETUP, CMD_EVENTSETUP, Action::EventSetup, true, "Event Setup"},
    {CMD_DELAY0, CMD_DELAY50, Action::Recording, true, "Page Delay Time"},
    {CMD_STACK, CMD_SPLIT, Action::LayoutSwitch, true, "STACK, SPLIT"},
    {CMD_POSSETUP, CMD_POSSETUP, Action::Setup, true, "Position Setup"},
    {CMD_WAVEEXPORT, CMD_WAVEEXPORT, Action::Export, true, "Wave File Export (PSG Format)"},
    {CMD_FILELIST, CMD_FILELIST, Action::FileList, true, "File List"},
    {CMD_KEY2, CMD_KEY3, Action::KeyCommand, false, "key commands 2 and 3 to the plug-ins"},
    {CMD_PAGEUP, CMD_PAGEUP, Action::Recording, false, "Page Up"},
    {CMD_PAGEDOWN, CMD_PAGEDOWN, Action::Recording, false, "Page Down"},
    {CMD_KEYPAD_FIRST, CMD_KEYPAD_LAST, Action::KeyCommand, false, "keypad keys to the plug-ins"},
    {CMD_FKEY_FIRST, CMD_FKEY_LAST, Action::Recording, false, "function keys"},
    {CMD_BASELINE, CMD_BASELINE, Action::Recording, true, "Base Line"},
    {CMD_NEXT_SECOND, CMD_HALF_PREV, Action::Recording, false, "second and half-page steps"},
    {CMD_ALIGN_EPOCH, CMD_ALIGN_EPOCH, Action::Recording, false, "align the page to its epoch"},
    {CMD_FAST_FORWARD, CMD_FAST_BACKWARD, Action::Recording, false, "fast forward and backward"},
    {CMD_VIDEO, CMD_VIDEO, Action::Video, true, "Show Video ON/OFF"},
};

// Rule indexes this by id - CMD_DELAY0, so it needs one entry for each id of the range, in id
// order. Index 5 is 40, which belongs to 4319 + 5 = 4324.
constexpr int kIntervalValues[] = {0, 2, 5, 10, 20, 40, 50};  // the items CMD_DELAY0 to CMD_DELAY50

// Runs from the largest ratio to the smallest. Each text is padded to six characters, so entries
// keep one width in the list.
constexpr MagEntry kMags[] = {
    {10, 1, " 10/1 "}, {8, 1, "  8/1 "}, {6, 1, "  6/1 "}, {5, 1, "  5/1 "}, {4, 1, "  4/1 "}, {3, 1, "  3/1 "},
    {2, 1, "  2/1 "},  {3, 2, "  3/2 "}, {1, 1, "  1/1 "}, {2, 3, "  2/3 "}, {1, 2, "  1/2 "}, {1, 3, "  1/3 "},
    {1, 4, "  1/4 "},  {1, 5, "  1/5 "}, {1, 6, "  1/6 "}, {1, 8, "  1/8 "}, {1, 10, "  1/10"},
};

// The state of one menu item by the menu rules.
MenuItemState Rule(uint16_t id, const MenuInputs& in) {
  // An id without a case below keeps this start state, enabled and unchecked, as Exit and Open do.
  MenuItemState s{id, true, false};
  switch (id) {
    case CMD_CLEARSTART: s.enabled = in.epochOffset != 0; break;
    case CMD_VIDEO: s.enabled = in.videoFlag; break;
    case CMD_CLOSE: case CMD_PRINTPAGE: case CMD_NEXT: case CMD_PREV: case CMD_SAVERESULTS: case CMD_WAVEIMAGE:
    case CMD_POSSETUP: case CMD_BASELINE:
      s.enabled = in.recordingOpen;
      break;
    case CMD_TEXTCHANNEL: case CMD_TEXTALL: case CMD_CALSETUP: case CMD_WAVEEXPORT:
      // Any nonzero reader value greys these, even with a recording open.
      s.enabled = !in.reader && in.recordingOpen;
      break;
    case CMD_EVENTSETUP: s.enabled = !in.reader && in.recordingOpen && in.eventTypeCount > 0; break;
    case CMD_STACK: case CMD_SPLIT:
      // Layout type 0 checks STACK and 1 checks SPLIT; another value checks neither. Full view
      // greys both items but leaves the check mark where it was.
      s.checked = id == CMD_STACK + in.layoutType;
      s.enabled = !in.fullView;
      break;
    case CMD_FONT_LARGE: case CMD_FONT_MIDDLE: case CMD_FONT_SMALL: case CMD_FONT_SMALLEX:
      // Font sizes 0 to 3 select the four items in id order; a value outside that range leaves all
      // four unchecked.
      s.checked = id == CMD_FONT_LARGE + in.fontSize;
      break;
    default:
      // The range test comes first because it guards the array index. An interval that is not in
      // the array, such as 7, leaves all the delay items unchecked.
      if (id >= CMD_DELAY0 && id <= CMD_DELAY50) s.checked = in.intervalTime == kIntervalValues[id - CMD_DELAY0];
      break;
  }
  return s;
}

}  // namespace

// The count is optional. The pointer refers to static data, so it stays valid and the caller must
// not free it.
const CommandRow* CommandTable(size_t* count) {
  if (count) *count = sizeof kCommands / sizeof kCommands[0];
  return kCommands;
}

// A linear scan with both range ends included. Ids between rows, such as 4304, give nullptr, which
// callers must test before they read the action.
const CommandRow* FindCommand(uint16_t id) {
  for (const CommandRow& r : kCommands)
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}

// Returns the number of menu items, not the number written, so a result above capacity tells the
// caller that the list was cut short. With a null out it only counts.
size_t MenuStates(const MenuInputs& in, MenuItemState* out, size_t capacity) {
  size_t n = 0;
  for (const CommandRow& r : kCommands) {
    if (!r.menuItem) continue;
    // The counter is wider than the ids, so the loop would still end if a row's last id were
    // 65535.
    for (uint32_t id = r.first; id <= r.last; ++id) {
      if (n < capacity && out) out[n] = Rule(static_cast<uint16_t>(id), in);
      ++n;
    }
  }
  return n;
}

size_t MenuStatesNow(const MenuInputs& in, MenuItemState* out, size_t capacity) {
  size_t n = MenuStates(in, out, capacity);
  // Stops at capacity because n can be larger than the number of entries filled in. Check marks
  // stay as Rule set them.
  for (size_t i = 0; i < n && i < capacity; ++i) {
    const CommandRow* r = FindCommand(out[i].id);
    if (r && r->action == Action::None) out[i].enabled = false;
  }
  return n;
}

bool KeyCommandOf(uint16_t id, int32_t* kind, int32_t* n) {
  // A kind of -1 marks an id that is no key command; the outputs are then left untouched.
  int32_t k = -1, v = 0;
  // Keypad ids count from 0, so 4355 gives 5. The two key commands count from 2, so 4341 gives
  // 4341 - 4340 + 2 = 3.
  if (id >= CMD_KEYPAD_FIRST && id <= CMD_KEYPAD_LAST) k = 0, v = id - CMD_KEYPAD_FIRST;
  else if (id == CMD_KEY2 || id == CMD_KEY3) k = 1, v = id - CMD_KEY2 + 2;
  if (k < 0) return false;
  if (kind) *kind = k;
  if (n) *n = v;
  return true;
}

// Results 0, 1 and -2 have reports of their own. Any other value, -1 and 2 included, ends in the
// general error with texts 2 and 10.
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
