// The mouse in the monitor as plain steps on the state record: the left-button press, its
// moves and its release with every cursor mode and gesture, the double click that opens the
// annotation editor, the event panels' reports and the typed letters that score events.
// The window reads the tick count, the keys and the client rectangle into an InputHost and
// carries out what the steps ask of it, in order; the native tests record the same calls.
#pragma once
#include <cstdint>
#include <vector>

#include "scoring.h"
#include "state.h"

namespace brainwatch {

// Messages the monitor sends its event panels (WM_USER + n).
constexpr uint32_t kPanelClearEvent = 0x400 + 144;
constexpr uint32_t kPanelGetSelection = 0x400 + 145;  // lParam 0 start, 1 end: MAKELONG(element, count)
constexpr uint32_t kPanelEditStart = 0x400 + 170;
constexpr uint32_t kPanelEditDrag = 0x400 + 171;
constexpr uint32_t kPanelEditEnd = 0x400 + 172;
constexpr uint32_t kPanelSetBound = 0x400 + 175;

// The annotation editor's control id and its codes to the monitor.
constexpr int kAnnotEditId = 810;
enum EditorCode : int { kEditCommit = 10, kEditCommitEmpty = 11, kEditCancel = 12 };

// Pointer shapes the input asks for.
enum class Shape : int { kArrow, kHorzResize, kVertResize, kNextPage, kPrevPage, kMag };

class InputHost {
 public:
  virtual ~InputHost() = default;
  virtual uint32_t Tick() = 0;
  virtual bool Shift() = 0;
  virtual bool Ctrl() = 0;
  virtual Rect Client() = 0;
  virtual bool Captured() = 0;  // the monitor holds the mouse capture
  virtual void Capture() = 0;
  virtual void Release() = 0;
  virtual void Focus() = 0;
  virtual void Notify(int code) = 0;  // posted to the owner
  virtual bool PanelExists(int panel) = 0;
  virtual intptr_t SendPanel(int panel, uint32_t msg, uint32_t wParam, intptr_t lParam) = 0;
  virtual void PostPanel(int panel, uint32_t commandId) = 0;  // WM_COMMAND(id, 0)
  virtual void SetShape(Shape shape, int magIndex) = 0;
  // Operation 0 erases the drawn cursor, 1 draws it, 2 erases and draws; values asks the
  // time cursor for its value texts.
  virtual void DrawCursor(int op, bool values) = 0;
  virtual void RedrawCursorLayer() = 0;
  virtual void RedrawLabels() = 0;  // dragChannel's label highlighted
  virtual void Rebuild(int level) = 0;
  virtual void RedrawBack() = 0;
  virtual void AreaPopup(int x, int y) = 0;  // the area popup at the pointer (BuildAreaMenu)
};

// Panel that a channel's panelLink edits: 1 panel 0, 2 panel 1, 3 panel 2, 5 panel 4; else -1.
int LinkedPanel(int32_t panelLink);

void LButtonDown(MonitorState& s, InputHost& h, int x, int y);
void MouseMove(MonitorState& s, InputHost& h, int x, int y);
void LButtonUp(MonitorState& s, InputHost& h, int x, int y);

// A double click: true when the annotation editor is to open on annotEdit* (already filled).
bool DoubleClick(MonitorState& s, InputHost& h, int x, int y);

// Where the editor stands, for a font of charHeight and avgCharWidth.
struct Place {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
Place EditorPlace(const MonitorState& s, const Rect& client, int charHeight, int avgCharWidth);
// The owner's notification after the editor's code (the editor is closed first); 0 for none.
int EditorNotice(const MonitorState& s, int code);

// WM_COMMAND from panel n (control id 2000 + n).
void PanelNotice(MonitorState& s, InputHost& h, int panel, int code);

// BWM_SETCURSORMODE: erase, set the mode, place, draw with values, BWN_MODECHANGED.
void SetCursorMode(MonitorState& s, InputHost& h, int mode);

// A typed character (WM_CHAR): keyboard event scoring while the left button is down.
void TypedKey(MonitorState& s, InputHost& h, unsigned ch);

}  // namespace brainwatch
