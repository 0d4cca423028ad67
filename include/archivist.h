/* ARCHIVIST: the recording database window (the viewer's file list).
 *
 * One instance record (HDBASEINFO) holds the file list's settings, folders and list; the
 * caller sets its items, opens and closes the modeless file-list window through
 * ARCHIVISTOpenDBaseWindow and learns what the user did from notifications posted to the
 * window and message given to ARCHIVISTSetMsgWnd. The recording readers are not linked:
 * ARCHIVISTGetVersion loads them by file name (SIGSTOREY.dll, else SIGSTOREX.dll, else
 * SIGSTORE.dll; EXCHANGER.dll; KAPPAFMT.dll; FERROFMT.dll), and a missing one only removes
 * its formats from the list. Call it once before the first folder scan.
 *
 * Every export keeps the ordinal of libs/archivist/archivist.def; callers import by it.
 * A NULL or dead handle answers the call's failure result and changes nothing. Texts are
 * code page 932 byte strings of at most 259 bytes (longer texts are cut). */
#ifndef ARCHIVIST_H
#define ARCHIVIST_H

#include "sysabi.h"

struct DBASEINFO__;
typedef struct DBASEINFO__* HDBASEINFO;

#define ARCHIVIST_VERSION 110
#define ARCHIVIST_TEXT_SIZE 260 /* every text item and buffer, terminator included */

/* Info items of ARCHIVISTSetInfo / ARCHIVISTGetInfo (the index is ignored; 16-bit items keep
 * the low 16 bits of the value and read zero-extended). */
#define DBI_LANGUAGE 1      /* 16: 0 English, nonzero Japanese; a new instance has 1 */
#define DBI_OPENMODE 2      /* 16: 0-3 which entries may be opened, 4 and above none */
#define DBI_FILETYPES 3     /* 16: formats listed beside *.DAT (DBFT_* bits) */
#define DBI_READONLY 4      /* 16: nonzero keeps Delete, Image File Delete.. and Rename.. off */
#define DBI_FOLDER 5        /* 32: 0-3 recent folder 1-4, 8 the list folder */
#define DBI_IMAGEDELETE 6   /* 16: nonzero offers Image File Delete.. for a single selection */
#define DBI_DELETEBACKUP 7  /* 16: set only (reads 0): a delete first copies to the backup folder */
#define DBI_LISTALLOC 10    /* 32: entries the last scan made room for */
#define DBI_LISTCOUNT 11    /* 32: entries in the list */
#define DBI_ITEM12 12       /* 32: kept for the caller, never read by the library */
#define DBI_AUTOSCAN 20     /* 16: nonzero: the next show rebuilds the list; every scan clears it */

/* Format bits of DBI_FILETYPES */
#define DBFT_EDF 1
#define DBFT_REC 2
#define DBFT_EEG 4  /* 4 or 8 */
#define DBFT_EEG2 8
#define DBFT_HDR 16

/* DBI_FOLDER values */
#define DBFOLDER_RECENT1 0
#define DBFOLDER_RECENT4 3
#define DBFOLDER_LIST 8

/* Text items of ARCHIVISTSetTextInfo / ARCHIVISTGetTextInfo */
#define DBT_INIPATH 1     /* settings file (DBINFO.INF); also set by ARCHIVISTCreateInfo */
#define DBT_DATAFOLDER 2  /* index 0 the current data folder, 1-4 the recent folders; above 4 refused */
#define DBT_FILEPATH 3    /* the file last chosen in the copy picker */
#define DBT_EXPORTPATH 4  /* destination folder of Export.. */
#define DBT_SELECTED 10   /* the file chosen with Select File, or the caller's open recording
                             (a single space when none); never deleted, renamed or exported */
#define DBT_ITEM11 11     /* the caller's open recording (a single space when none) */

#define DBT_DATAFOLDER_COUNT 5

/* Notification codes: posted as (owner message, wParam = code << 16, lParam = 0), only when
 * both the owner window and the owner message are nonzero. */
#define DBWN_SHOWN 10     /* wParam 0xA0000: the window was shown or created */
#define DBWN_HIDDEN 11    /* wParam 0xB0000: the window was hidden */
#define DBWN_OPENFILE 20  /* wParam 0x140000: the user chose a file; DBT_SELECTED holds it */

/* Commands of ARCHIVISTOpenDBaseWindow */
#define DBCMD_HIDE 0
#define DBCMD_SHOW 1
#define DBCMD_TOGGLE 2
#define DBCMD_QUERY 10

/* The list control's window class, registered while the library is loaded. */
#define ARCHIVIST_LIST_CLASS "ARCHIVISTTMPLIST"

/* The section of the settings file and its keys */
#define ARCHIVIST_SECTION "ARCHIVIST"

#ifdef __cplusplus
extern "C" {
#endif

/* @1  (settings-file path or NULL) -> a new instance (DBI_LANGUAGE 1, the path in DBT_INIPATH,
 *     everything else 0); NULL when it cannot be made or the path is longer than 259 bytes. */
HDBASEINFO WINAPI ARCHIVISTCreateInfo(const char* iniPath);
/* @2  (instance) -> NULL always; frees the list and the instance. NULL is accepted. */
HDBASEINFO WINAPI ARCHIVISTDeleteInfo(HDBASEINFO info);
/* @3  (instance, DBI_*, ignored, value) -> 1 for items 1-7, 10-12 and 20; 0 otherwise. */
int32_t WINAPI ARCHIVISTSetInfo(HDBASEINFO info, int16_t item, int32_t index, int32_t value);
/* @4  (instance, DBI_*, ignored) -> the value; 0 for other items, DBI_DELETEBACKUP or a bad handle. */
int32_t WINAPI ARCHIVISTGetInfo(HDBASEINFO info, int16_t item, int32_t index);
/* @5  (instance, DBT_*, index, text) -> 1 stored (cut to 259 bytes; NULL stores empty);
 *     0 for an unknown item or DBT_DATAFOLDER index above 4, nothing stored. */
int32_t WINAPI ARCHIVISTSetTextInfo(HDBASEINFO info, int16_t item, int16_t index, const char* text);
/* @6  (instance, DBT_*, index, buffer of 260 bytes) -> empties the buffer, copies the item into
 *     it and answers its length; 0 for an unknown item, an index above 4, NULL buffer or bad handle. */
int16_t WINAPI ARCHIVISTGetTextInfo(HDBASEINFO info, int16_t item, int16_t index, char* buffer);
/* @9  (instance, owner window, owner message): the receiver of the DBWN_ notifications. */
void WINAPI ARCHIVISTSetMsgWnd(HDBASEINFO info, HWND owner, uint32_t message);
/* @10 (instance, DBCMD_*, parent window, ignored) ->
 *     hide: 0 (saves the placement, hides, posts DBWN_HIDDEN when the window exists);
 *     show: 1 (shows or creates the window, posts DBWN_SHOWN; with DBI_AUTOSCAN a rebuild);
 *     toggle: the new shown flag; query: the shown flag; other commands or a bad handle: -1.
 *     When the window cannot be created, show and toggle answer -1, post nothing and leave
 *     the shown flag clear. */
int32_t WINAPI ARCHIVISTOpenDBaseWindow(HDBASEINFO info, int16_t command, HWND parent, intptr_t ignored);
/* @99 () -> 110; binds the reader libraries (once: repeated calls change nothing). */
int16_t WINAPI ARCHIVISTGetVersion(void);

#ifdef __cplusplus
}
#endif

#endif
