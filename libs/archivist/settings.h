// The instance's section of its settings file (DBINFO.INF, section ARCHIVIST). Nothing is read
// or written while the instance has no settings path.
#pragma once
#include <cstdint>

#include "dbase.h"

namespace archivist {

constexpr int kButtonLabelRead = 16;   // characters of a folder-button label read
constexpr int kButtonLabelWrite = 8;   // characters of a folder-button label written

// The window rectangle as the settings keep it: left, top, width and height.
struct Placement {
  int32_t x, y, width, height;
};

// At window creation: the folder-button labels, the export folder, the list folder (a value
// shorter than 3 characters becomes "C:\PSGF<year>\" for the current year), the list-folder
// menu's roots (ListRoots, ";"-separated; empty: the drives A to Z), the backup folder
// (BackupPath; empty: C:\QORVELDUST) and the placement.
Placement LoadSettings(DBaseInfo& info);

// Each answers false when nothing could be written (no settings path or a failed write).
bool SavePlacement(const DBaseInfo& info, const Placement& placement);
// button 1-4; the label is cut to 8 characters.
bool SaveButtonLabel(DBaseInfo& info, int button, const char* label);
// Stores the folder with a trailing "\" in the instance and the settings.
bool SaveExportPath(DBaseInfo& info, const char* folder);
bool SaveListFolder(DBaseInfo& info, const char* folder);

}  // namespace archivist
