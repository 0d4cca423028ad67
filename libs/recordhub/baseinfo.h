// The base settings file (SOMNARA.INF for the viewer): display defaults per signal type,
// band-pass presets and the library's switches, kept as a private-profile file.
#pragma once
#include <cstddef>

#include "hub.h"

namespace recordhub {

// Copies a text cut to the field (never splitting a double-byte character); nullptr copies "".
size_t CopyField(char* field, size_t size, const char* text);

void LoadBaseInfoProfile(Info& info, const char* path);
// Replaces the file once with every key written; false when that failed, and the file then
// stays as it was. A NULL path does nothing and answers true.
bool SaveBaseInfoProfile(const Info& info, const char* path);

}  // namespace recordhub
