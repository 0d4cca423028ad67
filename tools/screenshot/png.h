// A minimal PNG writer (8-bit RGB, stored deflate blocks): enough for pictures of windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// rgb: width * height * 3 bytes, top row first. Answers false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
