// The portable core has no window system: no file-list window can be created there, so the
// open-window export answers -1 for show and toggle and tells the owner nothing. The DLL
// links the real window side (filelist_window.cpp) in place of this file.
#include "dbase.h"

namespace archivist {

namespace {

const FileListWindowApi kNoWindow = {
    [](DBaseInfo&, HWND) -> HWND { return nullptr; },
    [](HWND) { return false; },
    [](HWND) {},
    [](HWND) {},
    [](HWND) {},
};

}  // namespace

const FileListWindowApi* ProductFileListWindowApi() { return &kNoWindow; }

}  // namespace archivist
