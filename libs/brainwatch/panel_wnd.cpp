// The event panel class. Its menus, selection and editing come with the panel work; until
// then a panel window is a plain light-grey strip that its monitor can place.
#include "monitor.h"

namespace brainwatch::win {

LRESULT CALLBACK PanelWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }

}  // namespace brainwatch::win
