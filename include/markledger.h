/* MARKLEDGER: the event list library.
 *
 * An event list holds up to 81920 time-stamped events (MARKLEDGERITEM) of one recording;
 * it is stored in an event file (*.REF, magic "ZELEVENT") beside the recording and can
 * import the event log of an ACQLOG-1 acquisition device (*.LOG, read only).
 *
 * Every export keeps the ordinal of libs/markledger/markledger.def; callers import by it.
 * Every call but MARKLEDGERGetVersion and MARKLEDGERGetOptionEventLabel takes the handle
 * first; a NULL or dead handle answers the call's failure result and changes nothing.
 * Item indexes count from 0. Texts are code page 932 byte strings. Item times are points:
 * samples at the list's sample rate, counted from the recording start. */
#ifndef MARKLEDGER_H
#define MARKLEDGER_H

#include "sysabi.h"

struct MARKLEDGER__;
typedef struct MARKLEDGER__* HMARKLEDGER;

#define MARKLEDGER_MAX_ITEMS 81920
#define MARKLEDGER_TEXT_SIZE 128 /* item text field, terminator included */
#define MARKLEDGER_PATH_SIZE 260 /* event file path field, terminator included */

/* Item types (MLITEM_TYPE); 0 marks a free record, other non-zero types are kept as given. */
#define MLTYPE_CHANNEL 1   /* read from the recording's event channel */
#define MLTYPE_OPTION 2    /* acquisition setting; the value is the option code */
#define MLTYPE_MANUAL 3    /* manual event */
#define MLTYPE_DEVICELOG 10 /* entry of an ACQLOG-1 device log */

/* Field codes of MARKLEDGERSetEventItem / MARKLEDGERGetEventItem (16-bit fields read zero-extended) */
#define MLITEM_TYPE 1
#define MLITEM_CODE 2
#define MLITEM_VALUE 3
#define MLITEM_TIME 4
#define MLITEM_AUX3 5
#define MLITEM_AUX4 6
#define MLITEM_AUX1 7
#define MLITEM_AUX2 8
#define MLITEM_TEXT 10 /* text calls only */

/* Info items of MARKLEDGERSetInfo / MARKLEDGERGetInfo */
#define MLINFO_CAPACITY 1      /* get only */
#define MLINFO_COUNT 2         /* set accepts 0..capacity; records above a lowered count are cleared */
#define MLINFO_MODIFIED 3      /* 1 after every item change, 0 after clear and load */
#define MLINFO_FILE_STATE 4    /* MLFILE_* */
#define MLINFO_START_TIME 5    /* index 0-5: year, month, day, hour, minute, second */
#define MLINFO_SAMPLE_RATE 6   /* samples per second of the item times */
#define MLINFO_TIME_MODE 10    /* 0 clock time, non-zero elapsed time in the list windows */
#define MLINFO_TEXT_FILTER 11  /* non-zero limits the event log window and the item text call */
#define MLINFO_SELECTED_ROW 20 /* event log window's selected row, 1-based, 0 none */
#define MLINFO_ANALYSIS_MODE 30

/* File states (MLINFO_FILE_STATE) */
#define MLFILE_NONE 0
#define MLFILE_READONLY 1
#define MLFILE_READWRITE 2 /* opened read/write, or saved */
#define MLFILE_APPEND 10   /* created for appending */

/* Text items of MARKLEDGERSetTextInfo / MARKLEDGERGetTextInfo */
#define MLTEXT_PATH 1 /* the event file last loaded or created */

/* Load results below 0 */
#define MLLOAD_FAILED -1    /* path null or too long, file cannot be opened, device log unreadable */
#define MLLOAD_SHORT -2     /* header shorter than 256 bytes, or record layout outside the file */
#define MLLOAD_BADMAGIC -3  /* magic is not "ZELEVENT" */
#define MLLOAD_TOOMANY -4   /* record count negative or above the list's capacity */

#ifdef __cplusplus
extern "C" {
#endif

/* @1  (capacity) -> a new empty list; NULL when capacity is below 0 or above 81920. */
HMARKLEDGER WINAPI MARKLEDGERCreateInfo(int32_t capacity);
/* @2  (list) -> NULL always; frees the list and its row arrays. */
HMARKLEDGER WINAPI MARKLEDGERDeleteInfo(HMARKLEDGER list);
/* @3  (list, MLINFO_*, index, value) -> 1 set; 0 for an item that cannot be set or an index out of range. */
int32_t WINAPI MARKLEDGERSetInfo(HMARKLEDGER list, int16_t item, uint16_t index, int32_t value);
/* @4  (list, MLINFO_*, index) -> the value (16-bit fields zero-extended); 0 otherwise. */
int32_t WINAPI MARKLEDGERGetInfo(HMARKLEDGER list, int16_t item, uint16_t index);
/* @5  (list, MLTEXT_PATH, ignored, text) -> 1 stored; 0 for another item, NULL text or a text over 259 bytes. */
int32_t WINAPI MARKLEDGERSetTextInfo(HMARKLEDGER list, int16_t item, int16_t ignored, const char* text);
/* @6  (list, MLTEXT_PATH, ignored, buffer of 260) -> length copied; 0 and "" for other items; 0 for NULL buffer. */
int16_t WINAPI MARKLEDGERGetTextInfo(HMARKLEDGER list, int16_t item, int16_t ignored, char* buffer);
/* @7  (list) -> item count; 0 for a dead list. */
int32_t WINAPI MARKLEDGERGetEventLogCount(HMARKLEDGER list);
/* @10 (list) -> 0 after emptying the list (path, state, rate and start time stay); -1. */
int32_t WINAPI MARKLEDGERClearEventItem(HMARKLEDGER list);
/* @11 (list, type, code, value, aux1, aux2, time, text) -> new count; -1 for type 0 or a full list.
 *     A text over 127 bytes is cut at a whole character. */
int32_t WINAPI MARKLEDGERAddEventItem(HMARKLEDGER list, int16_t type, int16_t code, int32_t value, int16_t aux1,
                                      int16_t aux2, int32_t time, const char* text);
/* @12 (list, index) -> new count; -1 for an index out of range. */
int32_t WINAPI MARKLEDGERDeleteEventItem(HMARKLEDGER list, int32_t index);
/* @13 (list, index, MLITEM_* 1-8, value) -> index; -1. */
int32_t WINAPI MARKLEDGERSetEventItem(HMARKLEDGER list, int32_t index, int16_t field, int32_t value);
/* @14 (list, index, MLITEM_* 1-8) -> the field (16-bit fields zero-extended); 0. */
int32_t WINAPI MARKLEDGERGetEventItem(HMARKLEDGER list, int32_t index, int16_t field);
/* @15 (list, index, MLITEM_TEXT, text) -> index; -1 (NULL text too). Over 127 bytes is cut. */
int32_t WINAPI MARKLEDGERSetEventItemText(HMARKLEDGER list, int32_t index, int16_t code, const char* text);
/* @16 (list, index, MLITEM_TEXT, buffer of 128) -> text length; -1, also for an item the text filter hides. */
int32_t WINAPI MARKLEDGERGetEventItemText(HMARKLEDGER list, int32_t index, int16_t code, char* buffer);
/* @17 (option code, first channel, last channel, buffer of 64) -> -1 always; the label is in the buffer.
 *     Kind in bits 24-31, item in 16-23, value in 0-15. */
int32_t WINAPI MARKLEDGERGetOptionEventLabel(int32_t code, int16_t firstChannel, int16_t lastChannel, char* buffer);
/* @18 (as @11) -> index of the new item, placed after every item whose time is not later; -1. */
int32_t WINAPI MARKLEDGERInsEventItem(HMARKLEDGER list, int16_t type, int16_t code, int32_t value, int16_t aux1,
                                      int16_t aux2, int32_t time, const char* text);
/* @19 (list, time, tolerance) -> lowest index with time in [max(0, time - tol), time + tol]; -1. */
int32_t WINAPI MARKLEDGERFindEventItem(HMARKLEDGER list, int32_t time, int32_t tolerance);
/* @20 (list, path) -> item count; MLLOAD_* below 0. "*.LOG" (upper case) reads an ACQLOG-1 device log. */
int32_t WINAPI MARKLEDGERLoadEventFile(HMARKLEDGER list, const char* path);
/* @21 (list, path or NULL for the stored path in file state 2) -> item count; -1 and the old file kept. */
int32_t WINAPI MARKLEDGERSaveEventFile(HMARKLEDGER list, const char* path);
/* @22 (list, path) -> 1 when an empty event file was created for appending (file state 10); -1. */
int32_t WINAPI MARKLEDGERCreateEventFile(HMARKLEDGER list, const char* path);
/* @23 (list) -> count after writing the items added since the last append; -1. */
int32_t WINAPI MARKLEDGERUpdateEventFile(HMARKLEDGER list);
/* @24 (list, type, from index, lowest time, highest time) -> first item of the type at or after
 *     from with a time of at least lowest; -1 when an item of the type beyond highest comes first. */
int32_t WINAPI MARKLEDGERFindEventItemEx(HMARKLEDGER list, int16_t type, int32_t from, int32_t lowest, int32_t highest);
/* @25 (list, ignored, time, buffer of 128) -> length of the text of the first item at exactly that time; -1. */
int32_t WINAPI MARKLEDGERGetEventItemTextEx(HMARKLEDGER list, int32_t ignored, int32_t time, char* buffer);
/* @99 () -> 100. */
int16_t WINAPI MARKLEDGERGetVersion(void);

#ifdef __cplusplus
}
#endif

/* ---- The list windows (MARKLEDGER.dll only; both classes are registered when it loads) ----
 *
 * Window long 0 holds the attached list, long 8 the owner, long 16 the font (WM_SETFONT; the
 * shared font 0 of PANEUTIL without one). The view state lives in the list. Notifications are
 * posted to the parent as WM_COMMAND(MAKEWPARAM(control id, code), window). Without an attached
 * list every message answers 0 (-1 for the select-by-time messages). */
#define MARKLEDGER_EVENTLOG_CLASS "MARKLEDGEREVENTLOG"
#define MARKLEDGER_ANALYLOG_CLASS "MARKLEDGERANALYLOG"

#define EVLOGM_ATTACH 1124
/* (HMARKLEDGER list, HWND owner) -> 0. Stores both; send EVLOGM_REFRESH next. */
#define EVLOGM_REFRESH 1125
/* (0 rebuild the rows and repaint, other keep the rows, 0) -> 0. Recomputes row height,
 * rows per page and the scroll range. */
#define EVLOGM_NOTIFY 1135
/* (code, 0) -> 0. Posts the code to the parent. */
#define ANLOGM_GETCOUNT 1136
/* analysis log: (0, 0) -> number of shown rows. */
#define ANLOGM_SETFIELD 1137
/* analysis log: (MAKEWPARAM(ANFIELD_*, row from 0), value) -> 0. Writes straight into the item:
 * no modified flag, no repaint. 30 sets the analysis mode, 31 the top/bottom switch. */
#define ANLOGM_GETFIELD 1138
/* analysis log: (ANFIELD_*, row from 0) -> the value; 30 and 31 the two flags; 0 out of range. */
#define ANLOGM_GETTEXT 1139
/* analysis log: (row from 0, char buffer[128]) -> text length; 0 and "" out of range. */
#define EVLOGM_GETSEL 1144
#define ANLOGM_GETSEL 1144
/* (ANFIELD_* 0-7, also 10-13 in the analysis log, 0) -> the field of the selected row's item; 0 none. */
#define EVLOGM_SELECTTIME 1154
#define ANLOGM_SELECTTIME 1154
/* (ignored, time in samples) -> the last row not later than the time (1-based), selected; -1 when
 * the first row is already later, no row is later, or no row is shown. */
#define EVLOGM_COPYTEXT 2424
/* event log: (1 times with milliseconds, other plain; LOWORD separator: 1 blank, 2 tab, other comma)
 * -> HGLOBAL (movable) with the table as text, owned by the caller; NULL when no row is shown. */

/* Fields of the GETSEL / GETFIELD / SETFIELD messages */
#define ANFIELD_NUMBER 0 /* item index + 1, get only */
#define ANFIELD_TYPE 1
#define ANFIELD_CODE 2
#define ANFIELD_VALUE 3
#define ANFIELD_TIME 4
#define ANFIELD_AUX3 5
#define ANFIELD_AUX4 6
#define ANFIELD_SECONDS 7 /* time / sample rate, get only */
#define ANFIELD_SWITCH 10 /* 0 OFF, 1 ON, 2 TOP, 3 BTM */
#define ANFIELD_AREA 11   /* tenths of a second */
#define ANFIELD_COUNT 12  /* 1-5 */
#define ANFIELD_DELAY 13  /* tenths of a second, signed */
#define ANFIELD_ANALYSIS_MODE 30
#define ANFIELD_TOPBOTTOM 31

/* Notification codes */
#define EVLOGN_SELECTED 12 /* a mouse selection ended */
#define ANLOGN_VALUE 20    /* a value was chosen from a popup list */

/* Copy menu of the event log window */
#define EVLOG_CMD_COPY 1100
#define EVLOG_CMD_COPY_MS 1101

#endif
