// The key table of the in-place editors: what each editor family does with a message,
// by the family's editing flag and the Shift key. The subclass procedures only carry
// the chosen action out.
#pragma once
#include <cstdint>

namespace widgetry {

enum class EditorFamily : uint8_t { ListEdit, ListCombo, StaticEdit, StaticCombo, InPlace };

enum class EditorInput : uint8_t {
  GetDlgCode,
  KeyTab,
  KeyEnter,
  KeyLeftRight,
  KeyUpDown,
  KillFocus,
  CommandOrLButtonUp,
  Other,
};

enum class EditorAction : uint8_t {
  ToEditor,          // the editor's own procedure
  WantAllKeys,       // answer DLGC_WANTALLKEYS
  MoveFocus,         // next (previous with Shift) tab item after the parent in the dialog
  PostRight,         // WM_KEYDOWN VK_RIGHT, lParam 0, posted to the parent
  PostKey,           // the same WM_KEYDOWN posted to the parent
  CommitStaticEdit,  // UpdateCustomStaticEdit, not passed on
  CommitComboThenPass,  // UpdateCustomStaticCombo, then the editor's own procedure
  Swallow,           // answer 0
  NotifyEnter,       // InPlaceEditProc: post IPEN_ENTER
  NotifyTab,         // post IPEN_TAB
  NotifyKillFocus,   // post IPEN_KILLFOCUS, not passed on
};

struct EditorDecision {
  EditorAction action = EditorAction::ToEditor;
  bool clearFlag = false;
};

EditorDecision DecideEditorInput(EditorFamily family, EditorInput input, bool editing, bool shift);

enum class CharAction : uint8_t { Pass, Swallow, PassWithTrail };

// WM_CHAR: Enter and Tab never reach an editing editor; a lead byte of code page 932
// takes its trail byte from the queue with it so the trail is never read as a character
// of its own.
CharAction DecideEditorChar(EditorFamily family, bool editing, unsigned ch);

}  // namespace widgetry
