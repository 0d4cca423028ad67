#include "libs/widgetry/editor_keys.h"

#include "platform/mbcs.h"

namespace widgetry {

namespace {

using A = EditorAction;

// One cell: the action while the flag is set, while it is clear, and with Shift down
// (which wins over both), plus whether the flag is cleared first.
struct Cell {
  A editing;
  A idle;
  A shifted;
  bool clear;
};

constexpr Cell Same(A a, bool clear = false) { return {a, a, a, clear}; }

// Rows: EditorInput; columns: EditorFamily.
constexpr int kInputs = 8;
constexpr int kFamilies = 5;
constexpr Cell kTable[kInputs][kFamilies] = {
    // GetDlgCode
    {Same(A::WantAllKeys), Same(A::WantAllKeys), Same(A::WantAllKeys), Same(A::WantAllKeys), Same(A::WantAllKeys)},
    // KeyTab
    {Same(A::MoveFocus, true), Same(A::MoveFocus, true), Same(A::MoveFocus, true), Same(A::MoveFocus, true),
     Same(A::NotifyTab, true)},
    // KeyEnter
    {Same(A::PostRight, true), Same(A::PostRight, true), Same(A::CommitStaticEdit, true), Same(A::PostRight, true),
     Same(A::NotifyEnter, true)},
    // KeyLeftRight
    {{A::ToEditor, A::PostKey, A::ToEditor, false}, {A::ToEditor, A::PostKey, A::ToEditor, false},
     {A::ToEditor, A::PostKey, A::ToEditor, false}, {A::ToEditor, A::PostKey, A::ToEditor, false},
     {A::ToEditor, A::PostKey, A::ToEditor, false}},
    // KeyUpDown
    {Same(A::PostKey), {A::ToEditor, A::PostKey, A::PostKey, false}, Same(A::ToEditor),
     {A::ToEditor, A::PostKey, A::PostKey, false}, Same(A::Swallow)},
    // KillFocus
    {Same(A::ToEditor), Same(A::ToEditor), Same(A::CommitStaticEdit, true), Same(A::CommitComboThenPass, true),
     Same(A::NotifyKillFocus, true)},
    // CommandOrLButtonUp
    {Same(A::ToEditor), Same(A::ToEditor), Same(A::ToEditor), Same(A::CommitComboThenPass, true), Same(A::ToEditor)},
    // Other
    {Same(A::ToEditor), Same(A::ToEditor), Same(A::ToEditor), Same(A::ToEditor), Same(A::ToEditor)},
};

}  // namespace

EditorDecision DecideEditorInput(EditorFamily family, EditorInput input, bool editing, bool shift) {
  const Cell& c = kTable[static_cast<int>(input)][static_cast<int>(family)];
  // Shift only matters where a row says so; Left and Right ignore it.
  A a = editing ? c.editing : c.idle;
  if (shift && input == EditorInput::KeyUpDown) a = c.shifted;
  return {a, c.clear};
}

CharAction DecideEditorChar(EditorFamily family, bool editing, unsigned ch) {
  if (!editing) return family == EditorFamily::InPlace ? CharAction::Swallow : CharAction::Pass;
  uint8_t b = static_cast<uint8_t>(ch & 0xFF);
  if (ch == 13 || ch == 9) return CharAction::Swallow;
  if (ch <= 0xFF && plat::IsLeadByte932(b)) return CharAction::PassWithTrail;
  return CharAction::Pass;
}

}  // namespace widgetry
