// A window's client area, printed into a bitmap (WM_PRINTCLIENT) and written as a PNG; the
// folders of the path are made first. False when the picture cannot be made or written.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The texts of the static controls inside window, joined in child order (a message box's
// message, say).
std::string StaticTexts(HWND window);
// Makes the folders of a file path that do not exist yet.
void MakeFolders(const std::string& path);
// Whether the window shows on the screen as the user sees it. A dialog whose template lacks
// WS_VISIBLE is shown by the dialog manager only once its queue first goes empty after
// WM_INITDIALOG, so a timer or hook that finds the dialog by caption can run while it is
// still hidden: with the dialog hidden its controls are too, and a picture of it is a bare
// face. A driver waits (returns, and tries again on its next tick) until this is true.
bool ShownToUser(HWND window);
// The client area. The captures below take only a window shown to the user: the paints it
// and its children have pending are handled first; a hidden window gives false, and no
// picture (an older one at the path is removed, so that no stale picture stands for it).
bool CaptureClient(HWND window, const std::string& path);
// The whole window as the headless driver cannot show it: a plain caption bar, then the
// window and each visible child, bottom of the Z order first, printed into one picture.
bool CaptureWindowTree(HWND window, const std::string& path);
// That picture as 8-bit RGB rows, top row first (empty on failure).
std::vector<uint8_t> PrintTreeRGB(HWND window, int* width, int* height);
// The same picture as 8-bit RGB rows, top row first (empty on failure).
std::vector<uint8_t> PrintClientRGB(HWND window, int* width, int* height);
// 8-bit RGB rows from pixels pixels of a 32-bit top-down DIB (blue, green, red, unused).
std::vector<uint8_t> RgbFromDib(const void* bits, size_t pixels);
// The window and each visible child, bottom of the Z order first, printed into dc with the
// window's top-left corner at origin. Each window prints into a bitmap of its own at origin 0
// (the system's controls take their DC's origin for their own), copied to its place after.
// Each child is clipped to its parent's client area, as the screen clips it.
void PrintTree(HWND window, HDC dc, POINT origin);
