// PNG writer for pictures of windows and pages: 8-bit RGB, each row with the filter that
// suits it, deflated through zlib at level 6.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// rgb: width * height * 3 bytes, top row first. Answers false when the picture cannot be
// compressed or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
