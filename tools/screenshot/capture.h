// A window's client area, printed into a bitmap (WM_PRINTCLIENT) and written as a PNG; the
// folders of the path are made first. False when the picture cannot be made or written.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Makes the folders of a file path that do not exist yet.
void MakeFolders(const std::string& path);
bool CaptureClient(HWND window, const std::string& path);
// The whole window as the headless driver cannot show it: a plain caption bar, then the
// window and each visible child, bottom of the Z order first, printed into one picture.
bool CaptureWindowTree(HWND window, const std::string& path);
// The same picture as 8-bit RGB rows, top row first (empty on failure).
std::vector<uint8_t> PrintClientRGB(HWND window, int* width, int* height);
