/* The window-utility services that the libraries call by ordinal.
 * Our own stand-in answers each call as the callers rely on it. */
#ifndef PANEUTIL_H
#define PANEUTIL_H

#include "sysabi.h"

#define PANEFONT_HANDLE 0 /* what: the font handle, selected by the caller and never deleted */
#define PANEFONT_WIDTH 1  /* what: character width of the font in pixels */
#define PANEFONT_HEIGHT 2 /* what: character height of the font in pixels */

#ifdef __cplusplus
extern "C" {
#endif

/* @2  (what, font number) -> HFONT cast to intptr_t for PANEFONT_HANDLE, pixels for WIDTH/HEIGHT;
 *     0 for an unknown what. Font numbers 0..15 are shared; others answer 0. */
intptr_t WINAPI PaneUtilSharedFont(int32_t what, int32_t font);
/* @3  (dialog) -> nothing read back. Centres the dialog on the screen's work area. */
void WINAPI PaneUtilPlaceDialog(HWND dialog);
/* @4  (dialog, parent) -> nothing read back. Centres the dialog over its parent. */
void WINAPI PaneUtilPlaceDialogOver(HWND dialog, HWND parent);
/* @14 (height px, face name, weight, 0) -> a new font the caller owns and deletes. */
HFONT WINAPI PaneUtilCreateFont(int32_t height, const char* face, int32_t weight, int32_t reserved);
/* @22 (owner, module instance, dialog resource number) -> id of the button that ended
 *     the modal dialog; only 1 (OK) lets the caller go on. With scripted answers queued,
 *     the next one is answered at once and no dialog is shown. */
int32_t WINAPI PaneUtilNumberedDialog(HWND owner, HINSTANCE module, int32_t resource);
/* @30 (zero-terminated text) -> nothing used. The caller reuses the buffer at once.
 *     Written only while the debug output is on (@31; on when the library loads). */
int32_t WINAPI PaneUtilDebugText(const char* text);
/* @31 (on) -> the previous switch. Nonzero lets @30 write its texts. */
int32_t WINAPI PaneUtilDebugSwitch(int32_t on);

/* @10 (module instance, out buffer, buffer size) -> length of the folder of the module's file,
 *     without a trailing backslash; 0 and an empty buffer when it does not fit (never cut). */
int32_t WINAPI PaneUtilProgramFolder(HINSTANCE module, char* folder, int32_t size);
/* @11 (folder) -> its length. Keeps the folder as the program folder of the process (the
 *     caller hands back the buffer @10 filled); a folder of 260 characters or more is refused (0). */
int32_t WINAPI PaneUtilSetProgramFolder(const char* folder);
/* @12 () -> 1. The start-up call: made once before the first window; repeated calls are harmless. */
int32_t WINAPI PaneUtilStartup(void);
/* @13 (main window, settings file path) -> 0. The exit call: closes the modeless panels and
 *     notices still open for that window. */
int32_t WINAPI PaneUtilExit(HWND mainWindow, const char* settingsPath);
/* @24 (owner, module instance, dialog resource number) -> the modeless panel or notice, shown
 *     and painted at once; NULL when the dialog cannot be made. WM_CLOSE destroys it. */
HWND WINAPI PaneUtilModelessDialog(HWND owner, HINSTANCE module, int32_t resource);
/* @25 (owner, module instance, dialog resource number) -> the button that ended the About box
 *     (0 when it cannot be made). Scripted answers (@900) are taken as for @22. */
int32_t WINAPI PaneUtilAboutBox(HWND owner, HINSTANCE module, int32_t resource);

/* @5 (window, section, settings file, flag) -> 1 when the window was moved. Moves and sizes the
 *     window to the keys PosX, PosY, Width and Height of the section; with no stored values (or
 *     a width or height below 1) the window keeps its place and the answer is 0. The flag is
 *     not read. */
int32_t WINAPI PaneUtilRestoreWindowPos(HWND window, const char* section, const char* path, int32_t flag);
/* @40 (out, text, text length, most values) -> the number of values parsed into out, in text
 *     order: decimal numbers (an optional sign) separated by commas, blanks ignored, a trailing
 *     comma allowed; parsing stops at the first field that is not a number, at the text length or
 *     the terminator, and after the most values. Values beyond 16 bits are clamped. */
int32_t WINAPI PaneUtilParseNumbers(int16_t* out, const char* text, int32_t length, int32_t most);

/* Tests only (@900): queues one answer for the next numbered dialog; answer < 0 clears the queue.
 * Answers the number of answers queued. */
int32_t WINAPI PaneUtilQueueDialogAnswer(int32_t answer);

#ifdef __cplusplus
}
#endif

#endif
