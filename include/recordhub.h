/* RECORDHUB: the recording control library, the viewer's one gateway to an open recording.
 *
 * One instance (HRECORDHUB) holds the open recording's record information, its 128 channel
 * records, patient texts, type defaults and base settings. Every export keeps the ordinal of
 * libs/recordhub/recordhub.def and takes the instance first; a NULL or dead instance answers
 * the call's failure result (0, NULL, -1 or -2 as noted) and changes nothing. Item codes and
 * indexes are taken as unsigned 16-bit values. Texts are code page 932 byte strings.
 * Native recordings are read through SIGSTORE, EDF/EDF+ (*.edf) and Sandman (*.rec) files
 * through EXCHANGER.dll, which the version export binds by name. */
#ifndef RECORDHUB_H
#define RECORDHUB_H

#include "sysabi.h"

struct RECORDHUB__;
typedef struct RECORDHUB__* HRECORDHUB;

#define RECORDHUB_CHANNELS 128     /* channel records and calibration rows per instance */
#define RECORDHUB_EVENT_ITEMS 16384 /* capacity of the instance's event list */
#define RECORDHUB_TYPES 24         /* SIGNALTYPE codes 0-23 with type defaults */
#define RECORDHUB_BPF_PRESETS 16
#define RECORDHUB_PATH_SIZE 260

/* RHINFO_ items of RECORDHUBSetInfo / RECORDHUBGetInfo ("get" = get only) */
#define RHINFO_CHANNEL_SLOTS 1       /* 16; 0..128 */
#define RHINFO_CHANNEL_COUNT 2       /* 16; 0..128 */
#define RHINFO_FILE_SUBVERSION 3     /* 16; get */
#define RHINFO_FILE_VERSION 4        /* 16; get */
#define RHINFO_MAX_MARKS 5           /* 16 */
#define RHINFO_EVENT_CHANNEL 6       /* 16; 1 when channel record 0 is the event channel */
#define RHINFO_PRELOAD_SECONDS 7     /* 32 */
#define RHINFO_READ_ONLY 8           /* get: 1 unless the open mode is 1 (also while closed) */
#define RHINFO_READER_KIND 9         /* 16; get: 0 none, 1 SIGSTORE, 2 EXCHANGER */
#define RHINFO_START_TIME 10         /* 16, index 0-7: year, month, day, hour, minute, second, spare */
#define RHINFO_SECTION_COUNT 11      /* 16 */
#define RHINFO_AUTO_FILTER_SET 12    /* 16 */
#define RHINFO_DIGITAL_FILTER 13     /* 16 */
#define RHINFO_MAINS_FREQUENCY 15    /* 32, Hz */
#define RHINFO_SHOW_TC 16            /* 16 */
#define RHINFO_TC_INIT_TYPE 17       /* 16: 0 from the file, 1 frequency, 2 time constant */
#define RHINFO_LANGUAGE 18           /* 16: 0 English, other Japanese */
#define RHINFO_FRAME_SECONDS 20      /* 32 */
#define RHINFO_FRAME_COUNT 21        /* 32 */
#define RHINFO_TOTAL_SECONDS 22      /* 32 */
#define RHINFO_SAMPLE_RATE 23        /* 32: samples per second of a point */
#define RHINFO_EPOCH_COUNT 24        /* get: (total - 1) / epoch + 1; 0 while the epoch length is 0 */
#define RHINFO_EPOCH_OFFSET 25       /* 32, seconds from the recording start to epoch 1 */
#define RHINFO_EPOCHS_AFTER_OFFSET 26 /* get: (total - offset - 1) / epoch + 1 */
#define RHINFO_EVENT_TYPE_COUNT 27   /* 32; get */
#define RHINFO_EVENT_FILE_STATE 28   /* 16; get */
#define RHINFO_POSITION 30           /* 32, page start in seconds from the recording start */
#define RHINFO_PAGE_SECONDS 31       /* 32 */
#define RHINFO_EPOCH_SECONDS 32      /* 32 */
#define RHINFO_POSITION_CLOCK 33     /* get, index 0-2: clock hour, minute, second of the page */
#define RHINFO_EPOCH_NUMBER 34       /* get: position / epoch + 1 */
#define RHINFO_EPOCH_INDEX 35        /* get: (position - offset) / epoch */
#define RHINFO_POSITION_POINT 36     /* get: position x base rate */
#define RHINFO_POSITION_ELAPSED 37   /* get, index 0-2: elapsed hours (not wrapped), minutes, seconds */
#define RHINFO_DEFAULT_MAINS 38      /* 32 */
#define RHINFO_OPEN_MODE 40          /* 16; get: 0 closed, 1 read/write, 2 read-only */
#define RHINFO_CALTABLE_COLUMN 50    /* 32; get (kept by the calibration table window) */
#define RHINFO_POLARITY_SWITCH 52    /* 16 */
#define RHINFO_COLOR_SWITCH 53       /* 16 */
#define RHINFO_UNIT_SWITCH 55        /* 16 */
#define RHINFO_TYPE_LOWCUT 60        /* 32, index 0-23: display low cut of the type, 0.001 Hz */
#define RHINFO_TYPE_HIGHCUT 61       /* 32, index 0-23: display high cut of the type, 0.001 Hz */
#define RHINFO_SECTION 81            /* 16; get: the section chosen at open */

/* RHCH_ items of RECORDHUBSetChInfo / RECORDHUBGetChInfo ("get" = get only) */
#define RHCH_SOURCE 1
#define RHCH_SIGNAL_TYPE 2
#define RHCH_SAMPLE_RATE 3
#define RHCH_CAL_EU 4
#define RHCH_CAL_VU 5
#define RHCH_VU_OFFSET 6         /* get: negated while the polarity is negative */
#define RHCH_EU_OFFSET 7         /* get: negated while the polarity is negative */
#define RHCH_REC_TC 8
#define RHCH_REC_LFF 9
#define RHCH_REC_HFF 10
#define RHCH_SENSITIVITY 11
#define RHCH_REC_NOTCH 12
#define RHCH_DISP_LOWCUT 13      /* 0.001 Hz; stored only */
#define RHCH_DISP_HIGHCUT 14     /* 0.001 Hz; stored only */
#define RHCH_SHOW 15             /* 16 */
#define RHCH_DISP_NOTCH 17       /* set: the switch, then the display filter is designed again */
#define RHCH_VIEW_VALUE 18       /* 16 */
#define RHCH_POLARITY 19         /* set: factor (+1, -1); get: -1 while negative, else 1 */
#define RHCH_PAGE_SAMPLES 20     /* get: page seconds x rate */
#define RHCH_LABEL_COUNT 21      /* 16; get */
#define RHCH_LABEL_A 22          /* RECORDHUBGetChInfoEx, index: value A of a value label */
#define RHCH_LABEL_B 23          /* RECORDHUBGetChInfoEx, index: value B of a value label */
#define RHCH_SPARE30 30          /* 16 */
#define RHCH_SPARE31 31          /* 16 */
#define RHCH_COLOR 32            /* get: the colour while RHINFO_COLOR_SWITCH is set and it is positive, else 1 */
#define RHCH_CALROW_EU 44
#define RHCH_CALROW_VU 45
#define RHCH_CALROW_AD_OFFSET 46 /* get: negated while the polarity is negative */
#define RHCH_CALROW_CAL_OFFSET 47 /* get: negated while the polarity is negative */
#define RHCH_CALROW_MODE 48      /* 16 */
#define RHCH_CALROW_EXTRA 49     /* 16; get */

/* Text items of RECORDHUBGetChText / RECORDHUBGetChTextEx */
#define RHCHTEXT_LABEL 1
#define RHCHTEXT_UNIT 2
#define RHCHTEXT_CALROW_LABEL 11
#define RHCHTEXT_CALROW_UNIT 12
#define RHCHTEXT_VALUE_LABEL 20  /* RECORDHUBGetChTextEx, index */

/* Page-control codes of RECORDHUBPageControl */
#define RHPAGE_NONE 0
#define RHPAGE_REFILTER 1
#define RHPAGE_RELOAD 2
#define RHPAGE_NEXT 3
#define RHPAGE_PREV 4
#define RHPAGE_NEXT_SECOND 5
#define RHPAGE_PREV_SECOND 6
#define RHPAGE_FIRST 8
#define RHPAGE_HALF_NEXT 9
#define RHPAGE_HALF_PREV 10

/* Wave buffer kinds of RECORDHUBGetWaveBufHandle */
#define RHWAVE_PAGE 0     /* raw for event and mark channels (types 1-3), else filtered */
#define RHWAVE_RAW 1
#define RHWAVE_FILTERED 2

/* RHTEXT_ items of RECORDHUBSetTextInfo / RECORDHUBGetTextInfo (field sizes with the terminator) */
#define RHTEXT_BASE_FILE 1      /* 260 */
#define RHTEXT_RECORDING_PATH 2 /* 260 */
#define RHTEXT_HOSPITAL 3       /* 128 */
#define RHTEXT_DEPARTMENT 4     /* 128 */

/* RHPAT_ items of RECORDHUBGetPatientText / RECORDHUBSetPatientText (texts up to 255 characters) */
#define RHPAT_ID 11
#define RHPAT_NAME1 13
#define RHPAT_NAME2 14
#define RHPAT_SEX 21
#define RHPAT_BIRTH 22
#define RHPAT_AGE 23
#define RHPAT_HEIGHT 24 /* read as "%3.1f" of the stored 0.1 units; set back as the stored number */
#define RHPAT_WEIGHT 25 /* read as "%3.1f" of the stored 0.001 units; set back as the stored number */
#define RHPAT_HOSPITAL 101
#define RHPAT_DEPARTMENT 104
#define RHPAT_REQ_DOCTOR 105
#define RHPAT_TECHNICIAN 106
#define RHPAT_READER_DOCTOR 107
#define RHPAT_MEDICATION 201
#define RHPAT_COMMENT1 301 /* 301-310: comments 1-10; 306-310 are kept in memory only */

/* Notification codes, posted as (notify message, MAKEWPARAM(0, code), 0) */
#define RHN_EVENTS_RELABELLED 11
#define RHN_EVENT_ADDED 60
#define RHN_EVENT_CHANGED 61
#define RHN_EVENT_DELETED 62

/* EDFCREATOR codes offered by the creator dialog EDFSELSETUP */
#define RHCREATOR_ALICE 10
#define RHCREATOR_SANDMAN 50
#define RHCREATOR_SANDMAN_DIGITAL 51
#define RHCREATOR_SOMNOSTAR_PRO 40
#define RHCREATOR_SOMNOSTAR 41
#define RHCREATOR_SLEEP_WATCHER 30
#define RHCREATOR_REMBRANDT 70
#define RHCREATOR_AURORA 20
#define RHCREATOR_PSG60 60
#define RHCREATOR_OTHERS 0 /* 0-4: "Others", "Others1" ... "Others4" */

/* Window classes registered when the library loads */
#define RECORDHUB_TABLE_CLASS "RECORDHUBTABLE"
#define RECORDHUB_CALTABLE_CLASS "RECORDHUBCALTABLE"
#define RECORDHUB_EVENTTABLE_CLASS "RECORDHUBEVENTTABLE"

/* Messages of the channel control table (RECORDHUBTABLE). Its notifications are WM_COMMAND
 * posted to the owner: MAKEWPARAM(control id, code), lParam = the table. */
#define CHTBLM_ATTACH 1124  /* (HRECORDHUB or 0, owner window) -> 0; rows measured at once */
#define CHTBLM_REFRESH 1125 /* (0: rows per page and scroll range again; other: repaint only) -> 0 */
#define CHTBLM_REDRAW 1134  /* (0, 0) -> 0; the selection is drawn plain and forgotten (-1) */
#define CHTBLN_CHANGED 20   /* after every menu value (after its own code) and mains frequency */
#define CHTBLN_SHOW 30
#define CHTBLN_SIGNAL 31
#define CHTBLN_SENS 32
#define CHTBLN_LOWCUT 33
#define CHTBLN_HIGHCUT 34
#define CHTBLN_NOTCH 35     /* also: a mains frequency chosen */
#define CHTBLN_POLARITY 38
#define CHTBLN_COLOR 40     /* also: "Show Color Setup" toggled (alone) */

/* Messages of the calibration table (RECORDHUBCALTABLE). */
#define CALTBLM_ATTACH 1124   /* (HRECORDHUB or 0, owner window) -> 0; makes the in-place editor */
#define CALTBLM_TRANSFER 1224 /* (0: records into the rows, 1: rows into the records) -> 0 */
#define CALTBLN_SELSTART 10   /* posted to the parent: a left-button selection began */
#define CALTBLN_SELMOVE 11    /* ... it was extended */
#define CALTBLN_SELEND 12     /* ... it ended (RHINFO_CALTABLE_COLUMN, RHCH_CALROW_EXTRA are set) */
#define CALTBLN_CHANGED 20    /* posted to the owner: a menu value went into the rows */

/* Messages of the event table (RECORDHUBEVENTTABLE); it posts no notifications. */
#define EVTBLM_ATTACH 1124  /* (HRECORDHUB or 0, owner window) -> 0; makes the in-place editor */
#define EVTBLM_REFRESH 1125 /* (0, 0) -> 0; row height, rows per page and scroll range again */

/* The tables' in-place editor: control id 900, WM_COMMAND to the table with its code. */
#define RHTBL_EDITOR_ID 900

#ifdef __cplusplus
extern "C" {
#endif

/* ---- instance, items, base settings -------------------------------------------------- */

/* @1  (base settings path or NULL) -> new instance with its defaults (and the base settings
 *     read from the path); NULL when it cannot be made. */
HRECORDHUB WINAPI RECORDHUBCreateInfo(const char* baseFile);
/* @2  (h) -> NULL always. Closes a recording still open (as RECORDHUBClosePSGFile does), then
 *     frees the instance, its event list and buffers. */
HRECORDHUB WINAPI RECORDHUBDeleteInfo(HRECORDHUB h);
/* @3  (h, RHINFO_*, index, value) -> 1 set; 0 for an item it does not set or an index out of range.
 *     16-bit items keep the low 16 bits. */
int32_t WINAPI RECORDHUBSetInfo(HRECORDHUB h, int32_t item, int32_t index, int32_t value);
/* @4  (h, RHINFO_*, index) -> the value (16-bit items zero-extended); 0 for items it does not serve. */
int32_t WINAPI RECORDHUBGetInfo(HRECORDHUB h, int32_t item, int32_t index);
/* @5  (h, RHTEXT_*, ignored, text) -> 1 stored (cut to the field); 0. */
int32_t WINAPI RECORDHUBSetTextInfo(HRECORDHUB h, int32_t item, int32_t ignored, const char* text);
/* @6  (h, RHTEXT_*, ignored, buffer of the field's size) -> length; 0 with the buffer emptied. */
int32_t WINAPI RECORDHUBGetTextInfo(HRECORDHUB h, int32_t item, int32_t ignored, char* buffer);
/* @7  (h, path or NULL = the stored base settings path) -> 1; 0 for a dead instance. */
int32_t WINAPI RECORDHUBLoadBaseInfo(HRECORDHUB h, const char* path);
/* @8  (h, path or NULL = the stored path) -> 1 written (nothing to do without a path); 0 when
 *     the instance is dead or the file could not be written, which then stays as it was. */
int32_t WINAPI RECORDHUBSaveBaseInfo(HRECORDHUB h, const char* path);

/* ---- opening and closing -------------------------------------------------------------- */

/* @11 (h, path) -> 1 when the recording was opened and read, else 0. A recording still open
 *     is closed first. A failed open leaves nothing open; the file version, sub-version and
 *     section count it read stay readable. */
int32_t WINAPI RECORDHUBOpenPSGFile(HRECORDHUB h, const char* path);
/* @12 (h) -> 1 when a recording was open (and is now closed), else 0. */
int32_t WINAPI RECORDHUBClosePSGFile(HRECORDHUB h);
/* @13 (h) -> the HBIOFILE or HRECORDFILE of the open recording; NULL while none is open. */
void* WINAPI RECORDHUBGetFileHandle(HRECORDHUB h);
/* @14 (h, section) -> 1 after reading record, channel, patient and event-type information;
 *     0 when nothing is open or the section is not below the section count. */
int32_t WINAPI RECORDHUBReadRecordInformation(HRECORDHUB h, int32_t section);
/* @17 (h, section) -> native: PSGFILEUpdateFrameChInfo's answer; EDF: 1 after rewriting the
 *     side file's CHMONT sections; 0 unless open read/write with the section below the count. */
int16_t WINAPI RECORDHUBUpdateRecordInformation(HRECORDHUB h, int32_t section);
/* @22 (h, RHPAT_*, buffer of 256) -> length; 0 with the buffer emptied. */
int32_t WINAPI RECORDHUBGetPatientText(HRECORDHUB h, int32_t item, char* buffer);
/* @28 (h, RHPAT_*, text) -> 0; texts of 256 characters or more are ignored. */
int32_t WINAPI RECORDHUBSetPatientText(HRECORDHUB h, int32_t item, const char* text);
/* @45 (h, section) -> 1 after writing every patient text back (native file or side file);
 *     0 when not open read/write, or when a text could not be written (it did not fit). */
int32_t WINAPI RECORDHUBUpdatePatientInfo(HRECORDHUB h, int32_t section);
/* @46 (h, section) -> 1 after rescanning a growing native file's frame count; 0. */
int32_t WINAPI RECORDHUBUpdateTotalFrame(HRECORDHUB h, int32_t section);

/* ---- notifications and version ---------------------------------------------------------- */

/* @60 (h, window, message number); notifications are posted only while both are non-zero. */
void WINAPI RECORDHUBSetMsgWnd(HRECORDHUB h, HWND window, uint32_t message);
/* @99 () -> 100; binds EXCHANGER.dll by name first (a missing or incomplete one only keeps
 *     EDF and REC recordings from opening). */
int16_t WINAPI RECORDHUBGetVersion(void);

/* ---- channel records -------------------------------------------------------------------
 * Channels are records 0 .. RHINFO_CHANNEL_COUNT - 1; any other channel answers the failure
 * result and changes nothing. */

/* @26 (h, RHCH_*, channel, value) -> 1 set (16-bit items keep the low 16 bits); 0 for an item it
 *     does not set. RHCH_DISP_NOTCH designs the channel's display filters again. */
int32_t WINAPI RECORDHUBSetChInfo(HRECORDHUB h, int32_t item, int32_t channel, int32_t value);
/* @20 (h, RHCH_*, channel) -> the value; 0. */
int32_t WINAPI RECORDHUBGetChInfo(HRECORDHUB h, int32_t item, int32_t channel);
/* @36 (h, RHCH_*, channel, index) -> RHCH_LABEL_A/B of value label index (0 past the count),
 *     other items as @20. */
int32_t WINAPI RECORDHUBGetChInfoEx(HRECORDHUB h, int32_t item, int32_t channel, int32_t index);
/* @21 (h, RHCHTEXT_*, channel, buffer of 33) -> length; 0 with the buffer emptied. */
int32_t WINAPI RECORDHUBGetChText(HRECORDHUB h, int32_t item, int32_t channel, char* buffer);
/* @37 (h, RHCHTEXT_*, channel, index, buffer of 33) -> RHCHTEXT_VALUE_LABEL: the text of value
 *     label index; other items as @21. */
int32_t WINAPI RECORDHUBGetChTextEx(HRECORDHUB h, int32_t item, int32_t channel, int32_t index,
                                    char* buffer);
/* @27 (h, mask) -> 1: signal channels of types 2-15 and 20 are shown while bit (1 << type) is set. */
int32_t WINAPI RECORDHUBChangeSignalShowChannel(HRECORDHUB h, int32_t mask);
/* @40 (h, channel) -> 1 after emptying the channel's wave marks; 0. */
int32_t WINAPI RECORDHUBClearWaveMarkInfo(HRECORDHUB h, int32_t channel);
/* @41 (h, channel, index (below 0 appends), four 32-bit values) -> -1 always. Indexes not below
 *     RHINFO_MAX_MARKS, or past the buffer as it was made, are ignored. */
int32_t WINAPI RECORDHUBSetWaveMarkInfo(HRECORDHUB h, int32_t channel, int32_t index, const void* mark);
/* @42 (h, channel, 16-bit count out) -> the channel's wave-mark buffer (owned by the instance); NULL. */
void* WINAPI RECORDHUBGetWaveMarkHandle(HRECORDHUB h, int32_t channel, int16_t* countOut);
/* @35 (h, RHWAVE_* kind, channel A, channel B, count out) -> new zero-filled block of 2n + 64
 *     bytes holding A[i] - B[i] for the n page samples, which the caller frees (GlobalFree);
 *     NULL (count 0) for channels without buffers or with different page samples. */
void* WINAPI RECORDHUBCretaeDiffWaveHandle(HRECORDHUB h, int32_t kind, int32_t channelA, int32_t channelB,
                                           int32_t* countOut);
/* @43 (h, path) -> 1 after saving the calibration table (the old file is kept when it fails: 0). */
int32_t WINAPI RECORDHUBSaveCalCondition(HRECORDHUB h, const char* path);
/* @44 (h, path) -> 1 when the file (a SaveTime of 5 or more characters, a positive CH) was taken; 0. */
int32_t WINAPI RECORDHUBLoadCalCondition(HRECORDHUB h, const char* path);

/* ---- paging and wave buffers ----------------------------------------------------------- */

/* @15 (h, section, read flag) -> 1 after making every channel's page buffers (and, with the
 *     flag, sizing the reader's window and reading the page); 0 while closed or for another section. */
int32_t WINAPI RECORDHUBCreateWaveBuffer(HRECORDHUB h, int32_t section, int32_t readFlag);
/* @16 (h, channel, RHWAVE_* kind) -> the page buffer of signed 16-bit samples (owned by the
 *     instance; read it during the call that uses it); NULL. */
void* WINAPI RECORDHUBGetWaveBufHandle(HRECORDHUB h, int32_t channel, int32_t kind);
/* @30 (h, RHPAGE_*) -> 1 moved and read; 0 while closed, for a move beyond the recording
 *     (position and pages kept) or an unknown code. */
int32_t WINAPI RECORDHUBPageControl(HRECORDHUB h, int32_t code);
/* @31 (h, seconds) -> 1 after reading the page at 0 <= seconds < total; 0. */
int32_t WINAPI RECORDHUBJumpTimeControl(HRECORDHUB h, int32_t seconds);
/* @32 (h, n) -> @31 at epoch offset + n x epoch seconds; 0. */
int32_t WINAPI RECORDHUBJumpEpochControl(HRECORDHUB h, int32_t epoch);
/* @23 (h, seconds, RECORDHUBTIME out: hour, minute, second as int16) -> epoch number; 0. */
int32_t WINAPI RECORDHUBGetTimeToEpoch(HRECORDHUB h, int32_t seconds, void* timeOut);
/* @29 (h, elapsed flag, seconds, RECORDHUBTIME out) -> epoch number; 0. With the flag the hours
 *     count from the recording start and are not wrapped. */
int32_t WINAPI RECORDHUBGetTimeToEpochEx(HRECORDHUB h, int32_t elapsed, int32_t seconds, void* timeOut);
/* @33 (h, point, RECORDHUBPOINTTIME out: hour, minute, second, samples as int16) -> seconds from
 *     the start; -1 (also for a NULL out or a base rate of 0). */
int32_t WINAPI RECORDHUBGetPointToTime(HRECORDHUB h, int32_t point, void* pointTimeOut);
/* @34 (h, point, offset out) -> first second of the frame holding the point (the offset is the
 *     point's samples into it); -1. */
int32_t WINAPI RECORDHUBGetPointToFrameTime(HRECORDHUB h, int32_t point, int32_t* offsetOut);

/* ---- events of a recording --------------------------------------------------------------- */

/* @19 (h) -> the instance's event list (HMARKLEDGER), lent, never freed by the caller; NULL. */
void* WINAPI RECORDHUBGetEventLogHandle(HRECORDHUB h);
/* @24 (h, index, code out, label out of 128) -> 1 for an entry of the event-type table; 0. */
int32_t WINAPI RECORDHUBGetEventInfo(HRECORDHUB h, int32_t index, int32_t* code, char* label);
/* @25 (h, code, label out of 128 or NULL) -> the code when the table knows its low 16 bits; 0. */
int16_t WINAPI RECORDHUBFindEventInfo(HRECORDHUB h, int32_t code, char* label);
/* @18 (h, section) -> the file library's answer after writing the event-type table back; 0. */
int16_t WINAPI RECORDHUBUpdateEventTableInfo(HRECORDHUB h, int32_t section);
/* @61 (h, code or 0 = ask with ADDEVENTSETUP, point) -> 0. Inserts a manual event, writes it
 *     into the event channel, saves the event file and posts RHN_EVENT_ADDED. */
int32_t WINAPI RECORDHUBAddManualEvent(HRECORDHUB h, int32_t code, int32_t time);
/* @62 (h, code or 0 = ask with CHANGEEVENTSETUP, index) -> 0; posts RHN_EVENT_CHANGED. */
int32_t WINAPI RECORDHUBChangeManualEvent(HRECORDHUB h, int32_t code, int32_t index);
/* @63 (h, index) -> 0; after PANEUTIL's confirmation (531, or 532 in English) posts RHN_EVENT_DELETED. */
int32_t WINAPI RECORDHUBDeleteManualEvent(HRECORDHUB h, int32_t index);
/* @64 (h) -> 1 list rebuilt from the event channel and saved, 2 cancelled; 0 without an event
 *     channel or when the list ran full. */
int32_t WINAPI RECORDHUBMakeEventLogFile(HRECORDHUB h);
/* @65 (h, point, tolerance) -> index of the first event within the tolerance, -1 none; -2 while
 *     manual events are disabled. */
int32_t WINAPI RECORDHUBFindManualEventID(HRECORDHUB h, int32_t time, int32_t tolerance);

#ifdef __cplusplus
}
#endif

#endif
