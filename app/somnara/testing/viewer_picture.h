// Pictures of the viewer's main window as PNG files: from the screen when a display driver
// draws one (X11), else drawn here (frame, caption, menu bar, then every child printing itself),
// as under the headless driver of the tests.
#pragma once
#include <windows.h>

#include <string>

namespace somnara {

// Writes the whole window (non-client area included); the folders of the path are made.
bool WriteWindowPicture(HWND window, const std::string& path, bool fromScreen);

}  // namespace somnara
