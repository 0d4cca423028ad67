// The main window's command table (menu items, buttons, keys, notifications) and the
// menu state rules, as data: one row per command id range, walked by PlateOnCommand and by
// the menu state computed each time a menu drops down.
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

// What a command does.
enum class Action : uint8_t {
  None,            // listed with no action: its menu item stays grey
  StartupDone,     // 1000: font size, close the start-up panel, open the start-up path
  OpenStartupPath, // 1002
  FileList,        // 1100, 4330: toggle the file list window
  Exit,            // 1109, 4002
  Help,            // 4040
  About,           // 4041
  FontSize,        // 4201-4204
  Splitter,        // 1020, 1021: a splitter bar was dropped
  Monitor,         // 1022: monitor notifications
  SideTab,         // 1121-1129: side-panel tabs
  AnalysisTab,     // 2020-2025: analysis tabs
  FullView,        // 1160: the Full button
  LayoutSwitch,    // 4326 STACK, 4327 SPLIT
  Recording,       // opening, closing, paging and the page display (RecordingCommand)
  Print,           // 4303 printer set-up, 4305 print page, 4316 page image
  EventSetup,      // 4318: the event item setup
  SetupDialog,     // 4230 wave display, 4306 options (SetupDialogCommand)
  Setup,           // 4314, 4328: the calibration and position windows; 1015 after a calibration change
  Video,           // 4554: the plug-ins show or hide their video
  Export,          // 4307, 4308 text export setup, 4329 cut-out setup (ExportCommand)
  SubjectSaved,    // 1001: the header again and the subject texts to the plug-ins
  AVClosed,        // 1003: the AV window went
  PluginRequest,   // 2000-2005, 2010-2015: requests of the plug-in windows
  KeyCommand,      // 4340, 4341, 4350-4360: keys for the plug-ins (KeyCommandOf)
};

struct CommandRow {
  uint16_t first, last;
  Action action;
  bool menuItem;        // an item of menus 103 and 104
  const char* what;     // the command's job in a few words
};

const CommandRow* CommandTable(size_t* count);
// The row of a command id, or nullptr for ids that do nothing.
const CommandRow* FindCommand(uint16_t id);

// What the menu state depends on.
struct MenuInputs {
  bool recordingOpen;
  int16_t reader;
  int32_t eventTypeCount;
  int32_t epochOffset;  // set by command 4312
  bool videoFlag;       // plug-in requests 640 / 641
  int16_t layoutType;
  bool fullView;
  int32_t intervalTime;
  int16_t fontSize;
};

struct MenuItemState {
  uint16_t id;
  bool enabled;
  bool checked;
};

// The OPTM_KEYCOMMAND kind and action number of a key command: keypad 0-9 and the decimal
// point (4350-4360) kind 0 with n 0-10, commands 4340 and 4341 kind 1 with n 2 and 3. False
// for any other id.
bool KeyCommandOf(uint16_t id, int32_t* kind, int32_t* n);

// Every menu item's state by the menu rules.
size_t MenuStates(const MenuInputs& in, MenuItemState* out, size_t capacity);
// The same with every item whose command has no action greyed.
size_t MenuStatesNow(const MenuInputs& in, MenuItemState* out, size_t capacity);

// The status message that reports an opening (commands 1002, 1101, 4301, the file list's
// DBWN_OPENFILE): kind 1 a note, 2 an error, 0 nothing (cancelled); the string ids in Japanese
// and English.
struct OpenReport {
  int16_t kind;
  uint16_t japanese, english;
};
OpenReport OpenReportFor(int32_t openResult);

// The 17 magnification pairs with their list texts, in list order.
struct MagEntry {
  int32_t numerator, denominator;
  const char* text;
};
const MagEntry* MagnificationTable(size_t* count);

}  // namespace somnara
