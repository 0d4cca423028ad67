// Small helpers of the setting dialogs: filling and reading drop-down lists and check boxes of a
// dialog by control id, and the dialog's state in DWLP_USER. They are the dialog skeleton's
// (platform/winskel/dialogskel.h). A list index of -1 shows no entry.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/winskel/dialogskel.h"

namespace somnara {

using winskel::BindDialogState;
using winskel::BoxChecked;
using winskel::BoxSet;
using winskel::ComboAdd;
using winskel::ComboReset;
using winskel::ComboSelect;
using winskel::ComboSelection;
using winskel::DialogState;

}  // namespace somnara
