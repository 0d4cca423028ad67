/* SLEEPCHART: the hypnogram and sleep-report library.
 *
 * One HYPINFO record holds one scoring of one night: the settings read from a hypnogram
 * settings file (NHYPVIEW.INF form), the stage table, the stage buffer (stage and pre-stage
 * of every epoch with their topic bits), counts, patient texts and report values. Its
 * creator frees it with NSLEEPCHARTDeleteInfo; borrowers never do.
 *
 * Every call but NSLEEPCHARTGetVersion takes the handle first; a NULL or dead handle answers
 * the call's failure result (0, -1 for the stage writers, NULL) and changes nothing.
 * Epochs count from 0. Texts are code page 932 byte strings.
 *
 * Text images (NSLEEPCHARTCreateScore*TextImage) are new blocks the caller owns: on Windows
 * a GMEM_MOVEABLE global block (GlobalLock to read, GlobalFree or hand it to the clipboard),
 * natively a malloc block (read it directly, free it). The exports take no ordinals of
 * their own: callers import them by the ordinals of libs/sleepchart/sleepchart.def. */
#ifndef SLEEPCHART_H
#define SLEEPCHART_H

#include "sysabi.h"

struct HYPINFO__;
typedef struct HYPINFO__* HHYPINFO;
typedef void* HHYPTEXT; /* a text image or a caller's text block */

struct BIOFILE__;
typedef struct BIOFILE__* HBIOFILE;
struct tagRECT;

/* A clock time of day. */
typedef struct HYPCLOCK {
  int16_t hour; /* 0-23 */
  int16_t minute;
  int16_t second;
} HYPCLOCK;

/* One entry of the stage table: entry k describes stage code k + 1. */
typedef struct HYPSTAGEDEF {
  int16_t type;  /* non-zero when the stage is in use */
  int16_t color; /* palette index 0-8 */
  int16_t width; /* line width in the hypnogram */
  int16_t pos;   /* row in the hypnogram */
  char label[16];
  char shortLabel[4];
  char scoreLabel[4]; /* the character(s) of score files and of the report's sleep classes */
  int32_t sptEpochs;  /* stage epochs within the sleep period (report) */
  int32_t scoredEpochs; /* stage epochs within the scored range (report) */
} HYPSTAGEDEF;

/* Stage codes (HYPSTAGE_*) */
#define HYPSTAGE_NONE 0
#define HYPSTAGE_WAKE 1
#define HYPSTAGE_REM 2
#define HYPSTAGE_S1 3
#define HYPSTAGE_S2 4
#define HYPSTAGE_S3 5
#define HYPSTAGE_S4 6
#define HYPSTAGE_MT 7
#define HYPSTAGE_S1REM 8
#define HYPSTAGE_ALPHADELTA 9

#define HYPTOPIC_KEEP 0xFFFF /* topics argument of the stage writers: keep the epoch's topic bits */

/* Data states (HYPINFO_DATASTATE) */
#define HYPDATA_NONE 0
#define HYPDATA_NEW 1     /* not yet written; set by the caller */
#define HYPDATA_OPENED 2  /* opened from or written to its file */
#define HYPDATA_REWRITE 3 /* to be rewritten to its stored path; set by the caller */

/* Items of NSLEEPCHARTSetInfo / NSLEEPCHARTGetInfo; 16-bit items read back zero-extended */
#define HYPINFO_MAXSTAGE 1
#define HYPINFO_DATASTATE 2
#define HYPINFO_READONLY 3
#define HYPINFO_SCOREMODE 4       /* 0 R&K, 1 AASM2007 adult, 2 AASM2007 baby, 3 baby standard */
#define HYPINFO_STARTTIME 5       /* index 0-5: year, month, day, hour, minute, second */
#define HYPINFO_STARTOFFSET 6
#define HYPINFO_EPOCHCOUNT 10     /* get answers the pre-stage count while HYPINFO_TEMPSCORE is set */
#define HYPINFO_CURRENTEPOCH 11
#define HYPINFO_LOADEDEPOCHS 12
#define HYPINFO_RECORDEPOCHS 13
#define HYPINFO_MAXUPDATEEPOCH 14
#define HYPINFO_UPDATETIME 15     /* index 0-5 */
#define HYPINFO_MODIFIED 20
#define HYPINFO_FLAG21 21         /* patient texts changed */
#define HYPINFO_REPORTTIMEMODE 22 /* 0 h:mm:ss, 1 minutes, 2 seconds */
#define HYPINFO_COMPACTPANEL 25
#define HYPINFO_PANELSTRIP 26     /* get only: 20 */
#define HYPINFO_VIEWEPOCH 30
#define HYPINFO_VIEWSTART 31
#define HYPINFO_EPOCHTIME 32      /* epoch length in seconds */
#define HYPINFO_WAVELINK 33
#define HYPINFO_TOPICENABLE 34    /* topic columns in use, 0-16 */
#define HYPINFO_TEMPSCORE 40      /* a temporary score (the pre-stages) is shown */
#define HYPINFO_TIMEMODE 41       /* 0 clock time, non-zero elapsed time */
#define HYPINFO_SHOWUPDATEMARK 42
#define HYPINFO_FLAG43 43         /* adds " TOTAL" to the hypnogram's range menu */
#define HYPINFO_NONSCORESPT 44
#define HYPINFO_USERINFO 50
#define HYPINFO_USERDATA 51       /* index 0-7 */

/* Text types of NSLEEPCHARTSetTextInfo / NSLEEPCHARTGetTextInfo */
#define HYPTEXT_SETTINGSPATH 1
#define HYPTEXT_DATAPATH 2
#define HYPTEXT_STAGELABEL 5    /* index 0-8, field 16; index 16: "SWS" in ScoreMode 0 */
#define HYPTEXT_STAGESHORT 6    /* index 0-8, field 4; index 16: "S" in ScoreMode 0 */
#define HYPTEXT_TOPICLABEL 7    /* index 0-15, field 16 */
#define HYPTEXT_TOPICSHORT 8    /* index 0-15, field 4 */
#define HYPTEXT_SCORELABEL 9    /* index 0-8, field 4 */
#define HYPTEXT_STANDARDNAME 10 /* get only, index 0-3 */
#define HYPTEXT_SCORESTANDARD 11 /* get only: the name of the record's ScoreMode */

/* Separator types of the text images */
#define HYPSEP_COMMA 0
#define HYPSEP_BLANK 1
#define HYPSEP_TAB 2
#define HYPSEP_COMPARE 3 /* comma; the two-record table: TAB and a doubled first separator */

/* ---- the hypnogram window classes --------------------------------------------------------
 *
 * NHYPHYPNOGRAPH (the hypnogram), NHYPSTAGEPANEL (the stage panel) and NHYPSCORELOG (the score
 * log) are registered when SLEEPCHART.dll loads and unregistered when it unloads. A host creates
 * one as a child with a control id, attaches it with HYPM_SETINFO, names the window that takes
 * its notifications with HYPM_SETOWNER and destroys it before it deletes the record. Until it is
 * attached, or once its record was deleted, a window ignores what needs a record. Window longs:
 * 0 the record (the score log: its own state), 8 the owner, 16 the font; word 24 the view index.
 * Style bits 0-1 ask for a frame (bit 1 black, else sunken), bits 8-11 give its width.
 *
 * Notifications are posted as WM_COMMAND, wParam = MAKEWPARAM(control id, HYPN_*), lParam = the
 * window, to the owner; HYPN_WAVELINK and HYPN_LIGHTS go to the parent. */
#define HYPCLASS_HYPNOGRAPH "NHYPHYPNOGRAPH"
#define HYPCLASS_STAGEPANEL "NHYPSTAGEPANEL"
#define HYPCLASS_SCORELOG "NHYPSCORELOG"

#define HYPM_SETOWNER 1127
/* (owner window, 0) -> 0: later notifications go to the owner; all three classes */
#define HYPM_SETINFO 1129
/* hypnogram: (view index 0-3, record) -> 0; the view's kind is fixed by the first attach:
 * scrolling with WS_HSCROLL, else fixed. Panel and log: (0, record) -> 0 */
#define HYPM_REFRESH 1149
/* hypnogram: (0 measure and rebuild | 1 rebuild the image | other repaint, 0) -> 0
 * panel: (0 relabel the buttons | 1 re-enable the topic buttons | other nothing, 0) -> 0
 * log: (low word 0 re-read counts and labels | other repaint, 0) -> 0 */
#define HYPM_SETEPOCH 1154
/* hypnogram: (0, epoch) -> 0: the current epoch, the cursor redrawn
 * log: (0, epoch number from 1) -> 0: selected and scrolled into view */
#define HYPM_GETEPOCH 1155
/* hypnogram: (0, 0) -> the current epoch, -1 without a record
 * log: (0, 0) -> the last selected epoch number (from 1), 0 without one */
#define HYPM_SETTIME 1156
/* hypnogram: (0, seconds from the start) -> 0: current epoch = seconds / epoch length */
#define HYPM_GETTIME 1157
/* hypnogram: (0, 0) -> current epoch x epoch length, -1 without a record */
#define HYPM_STAGEKEY 1164
/* panel: (button number 1-9, 0) -> 0: enters that button's stage on the stage shown (the
 * temporary score while one is shown); nothing while the record is read-only */
#define HYPM_DRAW 1184
/* hypnogram: (HDC, const RECT*) -> 0, -1 without a record: NSLEEPCHARTDrawHypnoGraph in colour */

/* Notification codes (HIWORD of the WM_COMMAND wParam) */
#define HYPN_WAVELINK 20    /* panel, to the parent: show the epoch the panel moved to */
#define HYPN_THUMBTRACK 21  /* hypnogram: the scroll box is dragged (the view has not moved) */
#define HYPN_SCROLLED 22    /* hypnogram: the view start changed by the scroll bar */
#define HYPN_CURSORGRAB 30  /* hypnogram: the button went down on the cursor */
#define HYPN_CURSORSET 31   /* hypnogram, panel: the current epoch was set by a click or drag end */
#define HYPN_CURSORDRAG 32  /* hypnogram: the current epoch moves with the dragged cursor */
#define HYPN_OUTOFRANGE 33  /* panel: a strip cell before epoch 0 or past the last epoch */
#define HYPN_RANGE 35       /* hypnogram: the range menu changed HYPINFO_VIEWEPOCH; send HYPM_REFRESH */
#define HYPN_STAGE 40       /* panel: 40 + the stage entered (41 Wake .. 49 AlphaDelta) */
#define HYPN_BUTTON10 50    /* panel: a button whose Btn%u value is 10 */
#define HYPN_BUTTON11 51    /* panel: a button whose Btn%u value is 11 */
#define HYPN_SLEEPONSET 55  /* panel: the current epoch became the sleep onset */
#define HYPN_SLEEPOFFSET 56 /* panel: the current epoch became the sleep offset */
#define HYPN_TOPICS 57      /* panel: the topic marks of the current epoch changed */
#define HYPN_LIGHTS 58      /* panel, to the parent: Light Off or Light On cleared scores */
#define HYPN_LOGSELECT 63   /* log: a selection was made; HYPM_GETEPOCH gives its last epoch */
#define HYPN_LOGEDIT 64     /* log: stages or topics of the selection were changed from its menu */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the record ------------------------------------------------------------------------ */

/* () -> 100 */
uint16_t WINAPI NSLEEPCHARTGetVersion(void);
/* (ignored window, settings path or NULL) -> new record, NULL without memory or for a path
 * longer than 259 bytes; with a path the settings file is read */
HHYPINFO WINAPI NSLEEPCHARTCreateInfo(HWND owner, const char* settingsPath);
/* (handle) -> NULL; frees the stage buffer, the palette, pens and brushes, closes a held file */
HHYPINFO WINAPI NSLEEPCHARTDeleteInfo(HHYPINFO h);
/* (handle, HYPINFO_*, index, value) -> 1, 0 for an item not served or an index out of range */
int32_t WINAPI NSLEEPCHARTSetInfo(HHYPINFO h, int32_t item, int32_t index, int32_t value);
/* (handle, HYPINFO_*, index) -> the value, 0 for items not served */
int32_t WINAPI NSLEEPCHARTGetInfo(HHYPINFO h, int32_t item, int32_t index);
/* (handle, HYPTEXT_*, index, text) -> 1, 0 for a type not served, a bad index or a text that does
 * not fit its field (paths: 260 with the terminator) */
int32_t WINAPI NSLEEPCHARTSetTextInfo(HHYPINFO h, int32_t type, int32_t index, const char* text);
/* (handle, HYPTEXT_*, index, out) -> length copied (16-bit); out is emptied first */
int32_t WINAPI NSLEEPCHARTGetTextInfo(HHYPINFO h, int32_t type, int32_t index, char* out);
/* (handle) -> 1; empties every patient text and the changed flag */
int32_t WINAPI NSLEEPCHARTClearPatientText(HHYPINFO h);
/* (handle, PATIENTTEXTID (306-310 too), text) -> 1, 0 for an id without a slot; cut to 131 */
int32_t WINAPI NSLEEPCHARTSetPatientText(HHYPINFO h, int32_t textId, const char* text);
/* (handle, text id, out of 132) -> length (16-bit), 0 and an empty out for an id without a slot */
int32_t WINAPI NSLEEPCHARTGetPatientText(HHYPINFO h, int32_t textId, char* out);
/* (handle, epoch, out) -> epoch x epoch length in seconds; out gets the clock of that time */
int32_t WINAPI NSLEEPCHARTGetEpochToClock(HHYPINFO h, int32_t epoch, HYPCLOCK* out);
/* (handle, seconds from the start, out) -> seconds */
int32_t WINAPI NSLEEPCHARTGetTimeToClock(HHYPINFO h, int32_t seconds, HYPCLOCK* out);
/* (handle, delta) -> the new current epoch, kept within 0 .. epoch count - 1 */
int32_t WINAPI NSLEEPCHARTRelativeJumpEpoch(HHYPINFO h, int32_t delta);

/* ---- the settings file ----------------------------------------------------------------- */

/* (handle, path or NULL = the record's settings path) -> 1; reads every key, rebuilds the palette */
int32_t WINAPI NSLEEPCHARTLoadBaseInfo(HHYPINFO h, const char* path);
/* (handle, path or NULL) -> 1; writes only the values changed at run time (no ScoreTitle, stages) */
int32_t WINAPI NSLEEPCHARTSaveBaseInfo(HHYPINFO h, const char* path);

/* ---- the stage buffer ------------------------------------------------------------------ */

/* (handle, epochs) -> 1 with capacity epochs + 100, 0 for 0 epochs, too many or no memory */
int32_t WINAPI NSLEEPCHARTCreateStageBuffer(HHYPINFO h, int32_t epochs);
/* (handle, 0 all | 1 stages | 2 pre-stages) -> 1, -1 without a buffer */
int32_t WINAPI NSLEEPCHARTClearStageData(HHYPINFO h, int32_t mode);
/* (handle, epoch or -1 = append, stage, topics or HYPTOPIC_KEEP, advance) -> epoch count, -1 refused */
int32_t WINAPI NSLEEPCHARTSetStageInfo(HHYPINFO h, int32_t epoch, int32_t stage, int32_t topics, int32_t advance);
/* as above on the pre-stages -> pre-stage count, -1 refused */
int32_t WINAPI NSLEEPCHARTSetPreStageInfo(HHYPINFO h, int32_t epoch, int32_t stage, int32_t topics,
                                          int32_t advance);
/* (handle, epoch) -> stage | topics << 16 (the pre-stage while HYPINFO_TEMPSCORE is set), 0 outside */
int32_t WINAPI NSLEEPCHARTGetStageInfo(HHYPINFO h, int32_t epoch);
/* (handle, epoch) -> pre-stage << 16 | stage below the pre-stage count, else 0 */
int32_t WINAPI NSLEEPCHARTGetCmpStageInfo(HHYPINFO h, int32_t epoch);
/* (handle) -> the new epoch count after the pre-stages became the stages, -1 without a buffer */
int32_t WINAPI NSLEEPCHARTDeterminatePreStage(HHYPINFO h);
/* (handle, out differing, out compared) -> agreement of stage and pre-stage in 1/100 percent over
 * the first to the last scored epoch; 0 when nothing is scored (outs untouched) */
int32_t WINAPI NSLEEPCHARTCalculateErrorScore(HHYPINFO h, int32_t* differing, int32_t* compared);
/* (handle) -> 1; the update marks move to the current epoch, the update time to now */
int32_t WINAPI NSLEEPCHARTSetUpdateScoreInfo(HHYPINFO h);
/* (handle, stage code) -> 0 not sleep, 1 NREM, 2 REM, by the stage's score label and ScoreMode */
int32_t WINAPI NSLEEPCHARTGetStageNREMInfo(HHYPINFO h, int32_t stage);

/* ---- the hypno data file (*.HYP) and score tables of recordings --------------------------- */

/* (handle, path) -> 1 opened (state 2, the file is held), 0 when it cannot be opened */
int32_t WINAPI NSLEEPCHARTOpenHypnoData(HHYPINFO h, const char* path);
/* (handle, path or NULL) -> 1 when the file was written and replaced, 0 when nothing was written;
 * the data state moves only after a successful save */
int32_t WINAPI NSLEEPCHARTSaveHypnoData(HHYPINFO h, const char* path);
/* (handle, path, first epoch, end epoch) -> 1 when the range was written as a new file, else 0 */
int32_t WINAPI NSLEEPCHARTCopyHypnoData(HHYPINFO h, const char* path, int32_t first, int32_t end);
/* (handle) -> 1; closes a held file and clears the counts and the state; stages stay */
int32_t WINAPI NSLEEPCHARTCloseHypnoData(HHYPINFO h);
/* (handle, flag) -> 0 nothing written, 1 updated in place or appended with end block,
 * 2 appended without end block (flag non-zero); into the held recording file */
int32_t WINAPI NSLEEPCHARTSaveScoreFile(HHYPINFO h, int32_t flag);
/* (handle, file whose score table the caller has read) -> 1, 0 without a table or buffer */
int32_t WINAPI NSLEEPCHARTLoadScoreFile(HHYPINFO h, HBIOFILE file);

/* ---- score text files and the report text file ------------------------------------------ */

/* (handle, path) -> epochs written (16-bit): one character per epoch (the first of its stage's
 * score label, "0" for none or an empty label), comma-separated, 25 to a CR LF line, then a NUL;
 * 0 without a buffer or epochs, or when the file cannot be written (the old file then stays) */
int32_t WINAPI NSLEEPCHARTSaveScoreTextFile(HHYPINFO h, const char* path);
/* (handle, path) -> epochs read (16-bit) into the existing buffer, at most the epoch count and
 * 65536 bytes; commas and bytes below 32 or above 127 are skipped, a NUL ends the text; the
 * onset, offset, TIB, SPT, TST, WASO, REM latency and view start are cleared first */
int32_t WINAPI NSLEEPCHARTLoadScoreTextFile(HHYPINFO h, const char* path);
/* (handle, path) -> epochs read (16-bit) into a new buffer of 28800 epochs (at most 131072 bytes);
 * the epoch count becomes the number read */
int32_t WINAPI NSLEEPCHARTLoadScoreTextFileEx(HHYPINFO h, const char* path);
/* (handle, language 0/1, separator, path) -> lines of the report text of layout 1 written with
 * its NUL, 0 when nothing was written */
int32_t WINAPI NSLEEPCHARTSaveReportTextFile(HHYPINFO h, int32_t language, int32_t separator, const char* path);

/* ---- sleep report calculation ----------------------------------------------------------- */

/* Report item codes of NSLEEPCHARTGetStageReport / NSLEEPCHARTSetStageReport (counts in epochs) */
#define HYPREPORT_ITEM1 1
#define HYPREPORT_SLEEPONSET 2       /* index 1 the onset epoch, index 0 the sleep latency */
#define HYPREPORT_SLEEPOFFSET 3      /* the first epoch after the sleep period */
#define HYPREPORT_TIB 4
#define HYPREPORT_SPT 5
#define HYPREPORT_TST 6
#define HYPREPORT_WASO 7
#define HYPREPORT_REMLATENCY 8       /* negative when no REM was seen */
#define HYPREPORT_TSTNOS1 9
#define HYPREPORT_REMDETECTEPOCHS 10
#define HYPREPORT_REMCOUNT 11        /* 0-32 */
#define HYPREPORT_REMCYCLEMEAN 12    /* seconds */
#define HYPREPORT_REMDURMEAN 13      /* seconds */
#define HYPREPORT_REMSTART 14        /* index 0-31 */
#define HYPREPORT_REMDURATION 15     /* index 0-31 */
#define HYPREPORT_REMCYCLE 16        /* index 0-31: period end less the previous end (or the onset) */
#define HYPREPORT_REMINTERVAL 17     /* index 0-31: period start less the previous end (or the onset) */
#define HYPREPORT_STAGEEPOCHS 20     /* index 0-8 (also item 22): within the sleep period */
#define HYPREPORT_TOPICCOUNT 21      /* index 0-15: from the onset to the end of the scored range */
#define HYPREPORT_STAGEEPOCHSTIB 23  /* index 0-8: within the scored range */
#define HYPREPORT_NREMEPOCHS 24
#define HYPREPORT_REMEPOCHS 25
#define HYPREPORT_TOPICNREM 26       /* index 0-15 */
#define HYPREPORT_TOPICREM 27        /* index 0-15 */
#define HYPREPORT_WASOSECONDS 30
#define HYPREPORT_AWAKENINGS 31
#define HYPREPORT_FIRSTEPOCH 32
#define HYPREPORT_ENDEPOCH 33        /* last scored epoch + 1, 0 when nothing is scored */

/* Items of NSLEEPCHARTGetAreaStageReport */
#define HYPAREA_EPOCHS 50
#define HYPAREA_FIRST 51
#define HYPAREA_LAST 52
#define HYPAREA_STAGEEPOCHS 53 /* stage index 0-8 */

/* (handle, ignored) -> 0; computes the whole-night report from the stages. Stages play their
 * roles (Wake, sleep, NREM, REM, TST) by their score labels and the ScoreMode. A sleep onset or
 * offset already set (by the caller or a file) is kept. */
int32_t WINAPI NSLEEPCHARTCalculateSleepReport(HHYPINFO h, int32_t ignored);
/* (handle, index, HYPREPORT_*) -> the value; 0 for items not served and indexes out of range */
int32_t WINAPI NSLEEPCHARTGetStageReport(HHYPINFO h, int32_t index, int32_t item);
/* (handle, HYPREPORT_* 1-17, 20, 21, index, value) -> 1, 0 for an item or index not served.
 * Item 1 makes the epoch count the capacity less the value (refused outside 0 .. capacity);
 * an onset at or past the offset moves the offset to onset + 1; an offset at or before the
 * onset moves the onset to offset - 1 (an offset of 0 or less gives onset 1, offset 2). */
int32_t WINAPI NSLEEPCHARTSetStageReport(HHYPINFO h, int32_t item, int32_t index, int32_t value);
/* (handle, ignored, area 0-7, first, last epoch included) -> the area's epochs, 0 when nothing
 * was counted; the range must lie within the scored range of the last whole-night report */
int32_t WINAPI NSLEEPCHARTCalculateAreaSleepReport(HHYPINFO h, int32_t ignored, int32_t area, int32_t first,
                                                   int32_t last);
/* (handle, HYPAREA_*, area 0-7, stage index 0-8) -> the value, 0 otherwise */
int32_t WINAPI NSLEEPCHARTGetAreaStageReport(HHYPINFO h, int32_t item, int32_t area, int32_t stage);
/* (handle, ignored, start, n) -> the epoch after the n-th scored epoch from start; 0 when the
 * epoch count comes first or n <= 0; -1 for a start at or past the epoch count or no buffer */
int32_t WINAPI NSLEEPCHARTGetEnableEpochCount(HHYPINFO h, int32_t ignored, int32_t start, int32_t n);

/* ---- sleep report texts -------------------------------------------------------------------- */

/* A caller's text block: on Windows a GMEM_MOVEABLE global block, locked for the call; the
 * text, its CR LF line ends and its NUL are written only when they fit in GlobalSize (natively
 * the library's portable block of the same kind). Language 0 English (ASCII), 1 Japanese
 * (code page 932); separator 1 a blank, 2 a TAB, any other a comma. Durations follow
 * HYPINFO_REPORTTIMEMODE. Results are the lines written, 0 when nothing was written. */

/* (handle, layout 0/1/2, language, block, separator) -> as the layout's call below */
int32_t WINAPI NSLEEPCHARTCreateSleepReportTextType(HHYPINFO h, int32_t layout, int32_t language, HHYPTEXT block,
                                                    int32_t separator);
/* layout 1: summary, stage table, REM latency and REM period table */
int32_t WINAPI NSLEEPCHARTCreateSleepReportText(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator);
/* layout 2: summary with the REM latency and its clock, stage table */
int32_t WINAPI NSLEEPCHARTCreateSleepReportTextEx(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator);
/* layout 3: layout 2 with its values two to a line */
int32_t WINAPI HypCreateSleepReportTextEx2(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator);
/* the topic table, appended after the block's text -> 1 + topics in use */
int32_t WINAPI NSLEEPCHARTCreateSleepTopicText(HHYPINFO h, int32_t language, HHYPTEXT block, int32_t separator);
/* (handle, item, out of at least 32 bytes) -> length of one report value; 0 for an item not
 * served or a value not written (out untouched; item 40 empties it) */
int32_t WINAPI NSLEEPCHARTGetSleepReportItemText(HHYPINFO h, int32_t item, char* out);

/* ---- drawing into a caller's device context ------------------------------------------------ */

/* (handle, monochrome, dc, rect, scale unused) -> 0: the hypnogram laid out from the dc's font,
 * framed and titled; nothing drawn for a NULL or dead handle */
int32_t WINAPI NSLEEPCHARTDrawHypnoGraph(HHYPINFO h, int16_t monochrome, HDC dc, const struct tagRECT* rect,
                                         int32_t scale);

/* ---- score list and agreement text tables --------------------------------------------------- */

/* (handle, separator type, out length with the two closing NULs) -> new text image or NULL */
HHYPTEXT WINAPI NSLEEPCHARTCreateScoreTextImage(HHYPINFO h, int32_t separator, int32_t* length);
/* the one-record agreement table (pre-stage rows, stage columns) over the last agreement's range */
HHYPTEXT WINAPI NSLEEPCHARTCreateScoreErrorTextImage(HHYPINFO h, int32_t separator, int32_t* length);
/* the agreement table of two records' stages; NULL when their epoch lengths differ */
HHYPTEXT WINAPI NSLEEPCHARTCreateScoreCmpareTextImage(HHYPINFO first, HHYPINFO second, int32_t separator,
                                                      int32_t* length);

#ifdef __cplusplus
}
#endif

#endif
