// Page printing, the print preview and the page image: the page on the screen drawn through
// the wave-page library onto a page of the printing library (printer, preview or metafile).
#pragma once
#include <windows.h>

#include <cstdint>

#include "inkpress.h"

namespace somnara {

struct PlateRecord;

// 1 when a page went to the printer.
int32_t PrintPageWave(HWND w, PlateRecord* rec);
// 1 when the user printed from the preview.
int32_t PreviewPageWave(HWND w, PlateRecord* rec);
// 1 when the page image is on the clipboard.
int32_t CopyPageImage(HWND w, PlateRecord* rec);

int32_t DrawPageHeader(HDC dc, HINKJOB job, PlateRecord* rec, const RECT& page, const char* ini);
int32_t DrawPageWaveArea(HWND w, HDC dc, HINKJOB job, PlateRecord* rec, const RECT& page, const char* ini,
                         intptr_t colourKind);
int32_t DrawPageImage(HWND w, HDC dc, HINKJOB job, PlateRecord* rec, const RECT& r, intptr_t colourKind);

// VWM_PRINTPAGE (wParam the DC, lParam the job): the page image into job value 30.
LRESULT PlateOnPrintPage(HWND w, PlateRecord* rec, HDC dc, HINKJOB job);
// Menu commands 4303 (printer set-up), 4305 (print page) and 4316 (page image).
void PrintCommand(HWND w, PlateRecord* rec, int id);

INT_PTR CALLBACK PagePreviewDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace somnara
