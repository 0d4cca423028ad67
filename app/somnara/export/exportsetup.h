// The text export and cut-out export setups of the main window: the modeless dialogs
// TEXTCNVSETUP and WAVEOUTSETUP, their channel grids PSGTXCONVTABLE and PSGWAVEOUTTABLE, and the
// file commands that run the exports.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

namespace somnara {

struct PlateRecord;

// Grid messages (wParam: the main record).
constexpr UINT TXTBLM_ATTACH = WM_USER + 100;
constexpr UINT WOTBLM_ATTACH = WM_USER + 100;
constexpr const char* kTextGridClass = "PSGTXCONVTABLE";
constexpr const char* kCutGridClass = "PSGWAVEOUTTABLE";

// Registers both grid classes once; true when they are there.
bool ExportRegisterClasses(HINSTANCE instance);

// Menu commands 4307 (per channel), 4308 (all channels) and 4329 (cut-out): open the setup, or
// beep while one is open.
void ExportCommand(HWND main, PlateRecord* rec, int id);
HWND TextConvSetupOpen(HWND main, PlateRecord* rec);
HWND WaveOutSetupOpen(HWND main, PlateRecord* rec);

// 0 the file dialog was cancelled, 1 nothing written or the run failed, 2 written.
int16_t TextExportToFile(HWND main, PlateRecord* rec);
int16_t WaveOutToFile(HWND main, PlateRecord* rec);

// The save-file call of the export dialogs (tests script the answer).
using ExportSaveDialogCall = BOOL(WINAPI*)(OPENFILENAMEA*);
void SetExportSaveDialogCall(ExportSaveDialogCall call);
// The polarity setup dialog, run by "Polarity Setup.."; 1 when the defaults changed.
using PolarityDialogCall = int32_t (*)(HWND owner, PlateRecord* rec);
void SetPolarityDialogCall(PolarityDialogCall call);

}  // namespace somnara
