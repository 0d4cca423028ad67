// One picture of every cursor on the page last fed to a monitor: the time cursor with its
// window and values, a zoom box, an area box and %TIME bars, laid over one page together
// with the calibration scale and a few overlay items. The monitor shows one cursor at a
// time, so each is printed in turn and the pixels it changed are laid over the first.
#pragma once
#include <windows.h>

#include <string>

bool WriteCursorDemo(HWND monitor, int pageRate, const std::string& path);
