// The six window classes of the respiratory graphs and the event table, registered while the
// library is loaded; their procedures are in graphframe.h.
#pragma once
#include <windows.h>

namespace breathkit::win {

// 1 on the Windows 95 family, 2 on the NT family, 0 otherwise; the graphs draw long polylines
// in pieces on the first.
int OsKind();
HINSTANCE ModuleInstance();

// Process attach: keeps the instance and the OS kind, registers the classes in their order.
// Process detach: unregisters them in the same order. Answers TRUE for every reason.
BOOL AttachDetach(HINSTANCE instance, DWORD reason);

}  // namespace breathkit::win
