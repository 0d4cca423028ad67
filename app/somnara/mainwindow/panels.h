// The main window's placement, side panels, analysis area, fonts and header row. All run on
// the main window's thread inside its message handling.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/somnara/viewer.h"

namespace somnara {

constexpr int kSideTable = 1132;  // the montage table's child id

// Places every child for the client size and starts the page request (timer 802).
void PlateLayout(HWND w, PlateRecord* rec, int width, int height);
// The status bar and the children for a new client size, then the header.
void PlateOnSize(HWND w, PlateRecord* rec, int width, int height);
// Font size 0-3 (menu items 4201-4204, start-up command 1000): row heights, fonts, panels again.
void PlateSetFontSize(HWND w, PlateRecord* rec, int size);
// Splitter drops (1020, 1021 with CBDN_DROPPED).
void PlateSplitterDrop(HWND w, PlateRecord* rec, int bar);
// The Full button (1160) and the layout menu items (4326 STACK, 4327 SPLIT).
void PlateToggleFullView(HWND w, PlateRecord* rec);
void PlateSwitchLayout(HWND w, PlateRecord* rec, int16_t layoutType);

// Side panel index: -1 none, 0 subject, 1 montage table, 2 events, 3-8 A tab (index - 3).
void SidePanelSelect(HWND w, PlateRecord* rec, int32_t index);
LRESULT SidePanelRefresh(HWND w, PlateRecord* rec, WPARAM kind);
// Analysis index: -1 none, 0-5 B tab.
void AnalysisPanelSelect(HWND w, PlateRecord* rec, int32_t index);
LRESULT AnalysisPanelRefresh(HWND w, PlateRecord* rec, WPARAM kind);
// The window shown for the side-panel index and for the analysis index (nullptr for none).
HWND SidePanelWindow(const PlateRecord* rec);
HWND AnalysisWindow(const PlateRecord* rec);

// The page-length list of control 1165 for the layout in use; the current length selected.
void PageTimeListFill(PlateRecord* rec);
// The header row, the two drop-down statics, status part 1, the Full button and the title.
void PlateShowHeader(HWND w, PlateRecord* rec);
// Opens the manual: the PDF through the shell, else the help file (contents for context 0).
// A missing help file, or no help program, is reported on the status line.
void HelpOpen(HWND owner, uint32_t context);

}  // namespace somnara
