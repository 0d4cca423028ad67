// The file-list window and its list control are not built yet. Until they are, this file is
// the whole window side of the library: no window can be created, so the open-window export
// answers -1 for show and toggle and tells the owner nothing, and the list class is a plain
// window that draws nothing.
#include "dbase.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace archivist {

namespace {

const FileListWindowApi kPendingWindow = {
    [](DBaseInfo&, HWND) -> HWND { return nullptr; },
    [](HWND) { return false; },
    [](HWND) {},
    [](HWND) {},
    [](HWND) {},
};

}  // namespace

const FileListWindowApi* ProductFileListWindowApi() { return &kPendingWindow; }

#ifdef _WIN32
LRESULT CALLBACK PendingListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
#endif

}  // namespace archivist
