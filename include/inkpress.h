/* The printing services that the viewer and the plug-ins call by ordinal.
 * Our own stand-in is a virtual printer: a print job records its page into an enhanced
 * metafile and files it as one .EMF per page in the folder that the printer settings name;
 * a preview job paints into a page bitmap of its own; a metafile job only measures.
 *
 * Printer settings (section INKPRESS of the settings file handed to @1, the viewer's
 * SOMNARA.INI; every key optional):
 *   Printer=1        0: no printer is installed (@10 answers NULL)
 *   Orientation=2    1 portrait, 2 landscape
 *   ColorMode=2      1 monochrome, 2 colour
 *   Dpi=150          device units per inch of a printed page (A4 paper), 72-600
 *   PrintFolder=     where printed pages are filed; empty: PRINTS beside the settings file
 *
 * Layout keys (@15) hold up to four integers separated by commas or blanks:
 * x, y[, right, bottom] in thousandths of the page rectangle, counted from its top-left.
 * Values outside 0-1000 are held at the page rectangle's edges.
 *
 * Free sections (@13): keys Text0 and Text1 (up to 127 characters). Text%iPos places one
 * (a layout key); without it Text0 goes to the bottom-left and Text1 to the bottom-right
 * corner of the page rectangle. A key WaveImagePos (4 numbers) asks the job's owner window
 * for the page image with INKM_PRINTPAGE in that rectangle (job value 30). */
#ifndef INKPRESS_H
#define INKPRESS_H

#include "sysabi.h"

struct HBITMAP__; typedef struct HBITMAP__ *HBITMAP;
struct tagRECT;
/* A job: page geometry, fonts, a page bitmap (preview jobs) and the print document. */
struct INKJOB__; typedef struct INKJOB__ *HINKJOB;

/* Job values of @6 (item, index). */
#define INKJOB_FONT 6          /* index 0-8: a font of the job (HFONT), owned by the job:
                                * 0 title, 1 header lines, 2 tables, 3 graphs, 4 comments,
                                * 5 grid tables, 6 page-image values, 7 small notes, 8 CPAP rows */
#define INKJOB_ROWHEIGHT 8     /* index 8: row height of the CPAP tables (font 8 and a gap) */
#define INKJOB_MEASURE 11      /* page height in 0.1 mm: value 11 / value 13 is mm/10 per unit */
#define INKJOB_PAGEWIDTH 12    /* device units */
#define INKJOB_PAGEHEIGHT 13   /* device units */
#define INKJOB_ORIENTATION 14  /* 1 portrait, 2 landscape */
#define INKJOB_COLORKIND 15    /* 1 monochrome, 2 colour */
#define INKJOB_MARGINLEFT 24
#define INKJOB_MARGINTOP 25
#define INKJOB_MARGINRIGHT 26
#define INKJOB_MARGINBOTTOM 27
#define INKJOB_PRINTRECT 30    /* index 0-3: left, top, right, bottom of an INKM_PRINTPAGE call */

/* Sent by @13 to the job's owner window: wParam the device context, lParam the job (HINKJOB).
 * The window draws its page image into job value 30; answers 1 when drawn. */
#define INKM_PRINTPAGE (0x0400 + 702)
/* Sent to the print window of @3: wParam 0, lParam 0 -> the print job (HINKJOB), 0 when
 * the user cancelled. */
#define INKM_GETJOB (0x0400 + 100)

/* The print window kind the callers pass to @3. */
#define INKPRINT_WINDOW 900

#ifdef __cplusplus
extern "C" {
#endif

/* @1  (printer settings file path) -> 1. Keeps the path: the INKPRESS section of that file
 *     is read at each @10. A path of 260 characters or more is refused (0). */
int32_t WINAPI INKPRESSStart(const char* settingsPath);
/* @2  (owner window) -> 1 when a printer was chosen, 0 when cancelled or no printer.
 *     The set-up dialog edits orientation and colour mode and writes them back. */
int32_t WINAPI INKPRESSSetupPrinter(HWND owner);
/* @3  (owner window, printer DC of @10, 900) -> the print window, NULL without a printer DC.
 *     INKM_GETJOB answers the print's job; the caller brackets each page with StartPage and
 *     INKPRESSEndPage (@902) on the printer DC and posts WM_CLOSE: the window then files the
 *     document, one PAGEnnnn.EMF per page, and ends it. Pages are filed only when they were
 *     asked for and ended whole. */
HWND WINAPI INKPRESSOpenPrintWindow(HWND owner, HDC printerDC, int32_t kind);
/* @4  (owner window, printer DC, 1800, layout file) -> the job of the print window open on
 *     that printer DC, NULL when none is open or the user cancelled; asked for here as by
 *     INKM_GETJOB, the print's pages are filed when its window closes. */
HINKJOB WINAPI INKPRESSGetPrintJob(HWND owner, HDC printerDC, int32_t kind, const char* layoutPath);
/* @5  (job) -> 1 when freed; jobs of @7, @8 and @23 (a print job belongs to its window). */
int32_t WINAPI INKPRESSFreeJob(HINKJOB job);
/* @6  (job, item, index) -> the value; fonts as their handle; 0 for an unknown item or job. */
intptr_t WINAPI INKPRESSGetJobItem(HINKJOB job, int32_t item, int32_t index);
/* @7  (owner, printer DC, 0, layout file) -> a preview job (as @23 with 0, 0). */
HINKJOB WINAPI INKPRESSCreatePreviewJob4(HWND owner, HDC printerDC, int32_t reserved, const char* layoutPath);
/* @8  (owner, printer DC, 0, layout file, 0, 0) -> a job for a metafile page, NULL on failure. */
HINKJOB WINAPI INKPRESSCreateJob(HWND owner, HDC printerDC, int32_t reserved, const char* layoutPath,
                                 int32_t width, int32_t height);
/* @10 (owner window) -> the printer DC (the virtual printer's page), NULL when no printer is
 *     installed. The library owns it; callers never delete it. */
HDC WINAPI INKPRESSGetPrinterDC(HWND owner);
/* @13 (job, settings file, section, page rectangle) -> 1 when the section was drawn on the
 *     job's drawing DC (@14; else the print DC or the preview bitmap), 0 otherwise. */
int32_t WINAPI INKPRESSDrawFreeSection(HINKJOB job, const char* file, const char* section,
                                       const struct tagRECT* page);
/* @14 (job, device context) -> 1. The DC that @13 draws on for this job (a metafile job's
 *     metafile DC); NULL returns to the job's own. */
int32_t WINAPI INKPRESSSetDrawDC(HINKJOB job, HDC dc);
/* @15 (layout file, section, key, page rectangle, out rectangle) -> how many numbers the key
 *     holds (0-4; 0 when missing); out gets left, top (2 or more) and right, bottom (4) in
 *     device units inside the page rectangle; the rest of out is set to left/top. */
int16_t WINAPI INKPRESSReadLayoutRect(const char* file, const char* section, const char* key,
                                      const struct tagRECT* page, struct tagRECT* out);
/* @20 (job of @7 or @23) -> the page bitmap (value 12 by value 13, white at first), owned by
 *     the job; NULL for other jobs. */
HBITMAP WINAPI INKPRESSGetPreviewBitmap(HINKJOB job);
/* @23 (owner, printer DC, 0, layout file, width, height) -> a job with a page bitmap; width and
 *     height, when both positive, give the page in device units without margins (a picture
 *     page), else the printer's paper. NULL on failure. */
HINKJOB WINAPI INKPRESSCreatePreviewJob(HWND owner, HDC printerDC, int32_t reserved, const char* layoutPath,
                                        int32_t width, int32_t height);
/* @99 (file path) -> 1. The layout file of the latest caller (kept; @13 and @15 take theirs). */
int32_t WINAPI INKPRESSSetSettingsFile(const char* path);

/* @902 (printer DC) -> what the system's EndPage answers on it (callers report only a negative
 *     answer). Ends the page on the printer DC: the next drawing goes on the document's next
 *     page, filed as its own metafile with the drawing state the pages before it left. */
int32_t WINAPI INKPRESSEndPage(HDC printerDC);

/* Tests only (@900): scripted answers, so that no test waits on a dialog.
 *   what 1: the next @2 answers value (1 chosen, 0 cancelled) without a dialog
 *   what 2: the next print window answers INKM_GETJOB with no job when value is 0
 *   what 3: the printer folder of the next pages (value is a const char* path), "" the default
 *   what 4: answers how many pages the virtual printer has filed since the library loaded
 *   what 5: answers the live jobs
 *   what -1: clears the scripted answers
 * Answers the number of scripted answers queued (what 4 and 5: the count asked for). */
intptr_t WINAPI INKPRESSScript(int32_t what, intptr_t value);
/* Tests only (@901): the path of the last page filed into buffer (size bytes); its length. */
int32_t WINAPI INKPRESSLastPage(char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
