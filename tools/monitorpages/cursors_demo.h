// One picture of every cursor on the page last fed to a monitor: the time cursor with its
// window and values, a zoom box, an area box and %TIME bars, laid over one page together
// with the calibration scale and a few overlay items. Each cursor is placed with the mouse
// as the user places it. The monitor shows one cursor at a time, so each is printed in turn
// and the pixels it changed are laid over the first. pagePath (when not empty) gets the
// window's own picture with the clicked time cursor. False when a picture was not written or
// a cursor left the page as it was.
#pragma once
#include <windows.h>

#include <string>

bool WriteCursorDemo(HWND monitor, int pageRate, const std::string& path, const std::string& pagePath);
