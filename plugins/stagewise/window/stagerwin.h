// The small window routines every window class of the stager shares: the answers that only
// reach the record (the skeleton's ignore and 16-bit zero), the null handler, the painter that
// draws nothing, the notice to the parent, and the guard that holds the instance record for
// one message.
#pragma once
#include <windows.h>

#include "platform/winskel/winskel.h"
#include "plugins/plugbase/plugskeleton.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

using plugbase::PlugAnswerZero;
using plugbase::PlugIgnoreMessage;

// Reaches the window's record and does nothing else: 0.
LRESULT WndNullHandler(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// Validates the window with nothing drawn: its children cover it.
LRESULT PlugPaintNothing(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// Tells the parent what happened to a child: WM_COMMAND with the child's id and the code, and
// the child's window, posted (the skeleton's notice; nothing without a parent).
inline void NotifyParent(HWND w, uint16_t code) { winskel::NotifyParent(w, code, winskel::Delivery::Post); }

// The instance record of a stager window whose window record (long 0) is the skeleton's and
// holds the instance record first after the base (StagerRecordBase).
struct StagerRecordBase {
  plugbase::PlugRecord base;
  AUTOSTAGEINFO* info;  // owned by the plug-in window, borrowed by every other window
};
// The record held for one message; false without a record (the handler then does nothing).
inline StageInfoLock HoldRecord(HWND w) {
  auto* r = plugbase::PlugRecordAs<StagerRecordBase>(w);
  return StageInfoLock(r ? r->info : nullptr);
}

}  // namespace stagewise
