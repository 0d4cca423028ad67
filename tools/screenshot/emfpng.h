// Pictures of printed pages: an enhanced metafile played onto a white page and written as PNG.
#pragma once
#include <windows.h>

#include <string>

// Plays emf into a width-pixel-wide picture in the proportions of its frame (height: 0 keeps
// them) and writes it as PNG; false when the picture cannot be made or written.
bool WriteEmfPng(HENHMETAFILE emf, const std::string& path, int width, int height = 0);
// The same for a metafile file.
bool WriteEmfFilePng(const std::string& emfPath, const std::string& pngPath, int width);
// A bitmap (a DDB or DIB section not selected into any DC) written as PNG.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path);
