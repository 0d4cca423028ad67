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
/* @30 (zero-terminated text) -> nothing used. The caller reuses the buffer at once. */
int32_t WINAPI PaneUtilDebugText(const char* text);

/* Tests only (@900): queues one answer for the next numbered dialog; answer < 0 clears the queue.
 * Answers the number of answers queued. */
int32_t WINAPI PaneUtilQueueDialogAnswer(int32_t answer);

#ifdef __cplusplus
}
#endif

#endif
