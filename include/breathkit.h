/* BREATHKIT: the respiratory scoring library.
 *
 * One RESPINFO record holds one scoring of one night: the BASEINFO settings, the event code
 * buffers of the four event families, the event lists, the trend slots, the report figures
 * and the result files. The respiration plug-in creates it with BRKITCreateInfo and frees it
 * with BRKITDeleteInfo; the graph and event-table windows of this library borrow the handle
 * and read and write the fields below directly while they hold the record (BrkLockInfo).
 *
 * Every export takes the info handle first; a NULL or dead handle answers the call's failure
 * result (0, -1 where a call says so, NULL, an empty text) and changes nothing. Item and index
 * arguments are taken as 16-bit values; 16-bit fields read back zero-extended (-1 reads 65535).
 * Time inside the library counts code points of RESPINFO_DIVTIME milliseconds from the
 * recording start. Texts are code page 932 byte strings.
 *
 * Blocks the record owns (code buffers, event lists, trend data) and blocks handed to or from a
 * caller are movable blocks: on Windows GMEM_MOVEABLE global memory, natively the portable
 * table of platform/movable.h. The exports take the ordinals of libs/breathkit/breathkit.def;
 * exports that are numbered there but not declared here answer their failure value for now. */
#ifndef BREATHKIT_H
#define BREATHKIT_H

#include "sysabi.h"

struct RESPINFO__;
typedef struct RESPINFO__* HRESPINFO; /* the info handle */
typedef void* HRESPBLOCK;             /* a movable block */

struct HYPINFO__;
typedef struct HYPINFO__* HHYPINFO; /* SLEEPCHART's info handle */

#define BRKIT_VERSION 100
#define BRKIT_SIZESTAMP 94708 /* the first word of every record */

/* ---- items of BRKITSetInfo / BRKITGetInfo ------------------------------------------------- */
#define RESPINFO_FILESTATE 2   /* 0 none, 1 new, 2 opened or written, 3 to be rewritten */
#define RESPINFO_READONLY 3
#define RESPINFO_PANELMODE 4   /* set only: get answers 0 */
#define RESPINFO_STARTTIME 5   /* index 0-5: year, month, day, hour, minute, second */
#define RESPINFO_SPAREVALUE 6
#define RESPINFO_REPORTLANGUAGE 7
#define RESPINFO_PESENABLE 8
#define RESPINFO_EMGTRENDENABLE 9
#define RESPINFO_EPOCHCOUNT 10
#define RESPINFO_CURSOR 11
#define RESPINFO_EPOCHTIME 12
#define RESPINFO_DIVTIME 13    /* 1-1000 ms; set refuses any other value */
#define RESPINFO_SAMPLERATE 14
#define RESPINFO_RECORDSECONDS 15
#define RESPINFO_ONSETSECOND 16   /* get only */
#define RESPINFO_ANALYSISEND 17   /* get only: the end second, or the recording seconds when the end
                                     is not after the onset or not above two epoch lengths */
#define RESPINFO_TIMEMODE 18      /* 0 clock time, non-zero elapsed time */
#define RESPINFO_MODIFIED 20
#define RESPINFO_REPORTTIMEMODE 21
#define RESPINFO_REPORTAWAKEMODE 22
#define RESPINFO_INDEXCOUNT 25    /* index a RespEventFamily 0, 1, 2 or 4: the list's entry count;
                                     set refuses a count below 0 or above the list's capacity */
#define RESPINFO_ANALYSISSECONDS 26
#define RESPINFO_REPORTINDEXMODE 27
#define RESPINFO_CHANNEL 28       /* index 0-15 */
#define RESPINFO_REPORTSAO2INDEXMODE 29
#define RESPINFO_VIEWMINUTES 30
#define RESPINFO_VIEWSTART 31
#define RESPINFO_SHOWCURSOR 32
#define RESPINFO_SHOWAROUSAL 33
#define RESPINFO_RESPTRENDTYPE 34
#define RESPINFO_RESPTRENDCOLOR 35
#define RESPINFO_SHOWCHS 36
#define RESPINFO_SHOWINVCHS 37
#define RESPINFO_SHOWPES 38
#define RESPINFO_UPDATELEVELRESP 50
#define RESPINFO_UPDATETIMERESP 51     /* get only, index 0-5: local year, month, day, hour, minute, second */
#define RESPINFO_UPDATELEVELAROUSAL 52
#define RESPINFO_UPDATETIMEAROUSAL 53
#define RESPINFO_UPDATELEVELPLMS 54
#define RESPINFO_UPDATETIMEPLMS 55
#define RESPINFO_APNEATIME 60
#define RESPINFO_APNEAALARM 61
#define RESPINFO_HYPOTIME 62
#define RESPINFO_AROUSALTIME 63
#define RESPINFO_SAO2LIMITLEVEL 70
#define RESPINFO_SAO2SMOOTH 71
#define RESPINFO_SAO2TABLEMODE 72      /* set only */
#define RESPINFO_HYPOSAO2DOWN 73       /* get only */
#define RESPINFO_PLMSELECTPATTERN 80
#define RESPINFO_EMGTRENDSLOT 81
#define RESPINFO_EMGLEVEL 82
#define RESPINFO_PLMWAKESTAGE 83
#define RESPINFO_PESAREAMODE 90        /* set only */
#define RESPINFO_REPORTDONE 91         /* 91, 92, 93: get only */
#define RESPINFO_POSLEVELCOUNT 100     /* 0-7 */
#define RESPINFO_POSLEVELLOW 101       /* index 0-7 */
#define RESPINFO_POSLEVELHIGH 102      /* index 0-7 */
#define RESPINFO_POSVALUE 105          /* index 0-4 */

/* ---- text items of BRKITSetTextInfo / BRKITGetTextInfo (capacities include the NUL) -------- */
#define RESPTEXT_INIPATH 1      /* 260: paths of 260 bytes or more are refused */
#define RESPTEXT_RSPPATH 2      /* 260 */
#define RESPTEXT_TRENDTITLE 10  /* 64: longer texts are cut at a character boundary */
#define RESPTEXT_POSLABEL 100   /* index 0-7, 32 */
#define RESPTEXT_POSNAME 110    /* index 0-4, 32 */

/* ---- event families (RespEventFamily) ------------------------------------------------------ */
#define RESPFAMILY_RESP 0
#define RESPFAMILY_AROUSAL 1
#define RESPFAMILY_PLMS 2
#define RESPFAMILY_SAO2 3
#define RESPFAMILY_PES 4

/* ---- event codes: the class of every code is code & 0x0F00 --------------------------------- */
#define RESPCODE_CLASSMASK 0x0F00
/* RespEventCode: class in bits 8-11, type in bits 0-7, body position (RESPPOS) in bits 12-15 */
#define RESPCLASS_HYPOPNEA 0x0100
#define RESPCLASS_APNEA 0x0200
#define RESPCLASS_CSTOKES 0x0300
#define RESPTYPE_UNCLASSIFIED 0
#define RESPTYPE_OBSTRUCTIVE 1
#define RESPTYPE_CENTRAL 2
#define RESPTYPE_MIXED 3
#define RESPPOS_SHIFT 12
#define RESPPOS_NONE 0
#define RESPPOS_SUPINE 1
#define RESPPOS_RIGHT 2
#define RESPPOS_PRONE 3
#define RESPPOS_LEFT 4
/* ArousalEventCode: 0x0100 an arousal; low four bits its association */
#define AROUSALCODE_AROUSAL 0x0100
#define AROUSALASSOC_INDEPENDENT 1
#define AROUSALASSOC_RESP 2
#define AROUSALASSOC_PLM 3
#define AROUSALASSOC_CSR 4
/* PlmEventCode: side in bits 8-11 (1 left, 2 right, 3 both), association in bits 0-7
 * (0 plain, 1 arousal, 2 awaking, 3 respiration) */
#define PLMSIDE_LEFT 0x0100
#define PLMSIDE_RIGHT 0x0200
#define PLMSIDE_BOTH 0x0300
#define PLMASSOC_AROUSAL 1
#define PLMASSOC_AWAKING 2
#define PLMASSOC_RESP 3
/* PesEventCode */
#define PESCODE_PLAIN 0x0100
#define PESCODE_AROUSAL 0x0101
#define PESCODE_PRENADIR 0x0102
#define PESCODE_POSTNADIR 0x0103

/* ---- trend slots ----------------------------------------------------------------------------- */
#define RESPTREND_SLOTS 19        /* 0-15 the traces of the trend condition, 16-18 fixed */
#define RESPTREND_DATASLOTS 16
#define RESPTREND_RESPSLOT 16     /* respiration event graph */
#define RESPTREND_PLMSSLOT 17     /* limb-movement graph */
#define RESPTREND_PESSLOT 18      /* Pes graph */

/* RespTraceKind */
#define RESPTRACE_NONE 0
#define RESPTRACE_BIOSIGNAL 1
#define RESPTRACE_HYPNOGRAM 2
#define RESPTRACE_RESPIRATION 3
#define RESPTRACE_SAO2 4
#define RESPTRACE_POSITION 5
#define RESPTRACE_PLMS 6
#define RESPTRACE_RESPCORRELATE 7
#define RESPTRACE_HR 8
#define RESPTRACE_DSA 9
#define RESPTRACE_CPAP 10

/* items of BRKITSetTrendInfo / BRKITGetTrendInfo */
#define RESPTREND_SLOTCOUNT 1     /* slot not used; 0-18 */
#define RESPTREND_MODE 10
#define RESPTREND_SELSIGNAL 11
#define RESPTREND_CHANNEL 12      /* sub-index source 0-2 */
#define RESPTREND_DIVTIME 13
#define RESPTREND_ANALYTYPE 14
#define RESPTREND_MINSCALE 15
#define RESPTREND_MAXSCALE 16
#define RESPTREND_BIOCOLOR 17
#define RESPTREND_LOWLIMIT 18
#define RESPTREND_HILIMIT 19
#define RESPTREND_FFTPOINT 20
#define RESPTREND_SAMPLERATE 21
#define RESPTREND_WAVETYPE 30     /* 30-37: sub-index source 0-2 */
#define RESPTREND_WAVECODE 31
#define RESPTREND_WAVERATE 32
#define RESPTREND_PHYSSPAN 33
#define RESPTREND_DIGSPAN 34
#define RESPTREND_PHYSMIN 35
#define RESPTREND_DIGMIN 36
#define RESPTREND_WAVEEXTRA 37
#define RESPTREND_LEVELCOUNT 50   /* 0-7 */
#define RESPTREND_LEVELLOW 51     /* row 0-7 */
#define RESPTREND_LEVELHIGH 52
/* text items of BRKITSetTrendTextInfo / BRKITGetTrendTextInfo */
#define RESPTRENDTEXT_SELLABEL 100    /* 32 */
#define RESPTRENDTEXT_LABEL 101       /* 64 */
#define RESPTRENDTEXT_SOURCETEXT1 110 /* 32 */
#define RESPTRENDTEXT_SOURCETEXT2 111 /* 36 */
#define RESPTRENDTEXT_LEVELLABEL 120  /* row 0-7, 32 */

/* ---- window classes (registered while the library is loaded) -------------------------------- */
#define RESPWNDCLASS_RESPGRAPH "NVIEWRESPGRAPH"
#define RESPWNDCLASS_PLMSGRAPH "NVIEWPLMSGRAPH"
#define RESPWNDCLASS_PESGRAPH "NVIEWPESGRAPH"
#define RESPWNDCLASS_BIOGRAPH "NVIEWBIOGRAPH"
#define RESPWNDCLASS_DSAGRAPH "NVIEWRESPDSAGRAPH"
#define RESPWNDCLASS_RESPLOG "NVIEWRESPLOG"
/* Window extras of the six classes (pointer-sized places first, then three words). */
#define RESPWND_LONGSTATE 0  /* the window's state block */
#define RESPWND_LONGOWNER 8  /* the window that receives the notifications */
#define RESPWND_LONGFONT 16  /* the font of every text of the window */
#define RESPWND_WORDSLOT 24  /* the RespTrendSlot shown */
#define RESPWND_WORDID 26    /* the control id put into every notification */
#define RESPWND_WORDKIND 28  /* the display kind */
#define RESPWND_EXTRA 30

/* Messages of the graph windows and the event table (WM_USER + n). wParam and lParam are given
 * as (wParam, lParam) -> result. */
#define RVW_SETOWNER 1124  /* (owner window, control id in the low 16 bits) -> 0 */
#define RVW_SETINFO 1129   /* (slot in the low 16 bits; the table ignores it, RESPINFO) -> 1 (the table 0);
                              nothing is redrawn */
#define RVW_SETITEM 1136   /* NVIEWPESGRAPH only */
#define RVW_GETITEM 1137
#define RVW_REFRESH 1149   /* (level, 0) -> 0: levels 0-2 draw everything again, 3 and above only the
                              cursor; the table computes its page again at level 0 */
#define RVW_SETCURSOR 1156 /* (0, second) -> 0: no notification */
#define RVW_GETCURSOR 1157 /* (0, 0) -> the cursor second (the table: the selected event's start, its
                              end while Shift or Ctrl is held), 0 without state */
#define RVW_SETKIND 1130   /* the table: (RespEventFamily, 0) -> 0; nothing else changes */
#define RVW_DRAW 1184      /* (device context, const RECT*) -> 0: the whole graph into the rectangle */
/* Notification codes: WM_COMMAND(MAKEWPARAM(control id, code), window) posted to the owner. */
#define RVWN_EVENTEDIT 15    /* the table changed the type of events or deleted events */
#define RVWN_POSITIONEDIT 16 /* the table changed the body position of events */
#define RVWN_CURSOR 32       /* the user moved the cursor: the owner reads RVW_GETCURSOR */
#define RVWN_VIEWTIME 35     /* RESPINFO_VIEWMINUTES changed */
#define RVWN_SCALE 37        /* a slot scale changed */
#define RVWN_SETTING 38      /* a display setting kept in the RESPINFO changed */

/* ---- report items (RespReportItem) --------------------------------------------------------------
 * The numbers under which a report layout or the CSV export names a respiratory figure; the
 * lookups BRKITGetReportItemText / BRKITGetReportItemTextEx format one at a time. Groups whose
 * numbers are built from digits give the rule beside their base. */
#define BRKIT_ITEMTEXT_CAP 64 /* the most bytes an item text takes in the caller's buffer, NUL included */
#define RESPITEM_SPT 4        /* time figures by RESPINFO_REPORTTIMEMODE */
#define RESPITEM_TST 5
/* 10-67: respiratory events of the position, set + figure digit */
#define RESPITEM_APNEAHYPOPNEA 10
#define RESPITEM_APNEA 20
#define RESPITEM_HYPOPNEA 30
#define RESPITEM_OBSTRUCTIVE 40 /* index figures of 40, 50, 60: the apnea index of the type */
#define RESPITEM_CENTRAL 50
#define RESPITEM_MIXED 60
#define RESPITEMDIGIT_INDEX 0       /* all counted stages, by RESPINFO_REPORTINDEXMODE */
#define RESPITEMDIGIT_REMINDEX 1    /* per REM hour */
#define RESPITEMDIGIT_NREMINDEX 2   /* per NREM hour */
#define RESPITEMDIGIT_COUNT 3
#define RESPITEMDIGIT_REMCOUNT 4
#define RESPITEMDIGIT_NREMCOUNT 5
#define RESPITEMDIGIT_SLEEPINDEX 6  /* per hour of the position's sleep (TST for position 0) */
#define RESPITEMDIGIT_PERIODINDEX 7 /* per hour of the position's period (SPT for position 0) */
/* counts by type t (0 obstructive, 1 central, 2 mixed) and stages s (0 all, 1 REM, 2 NREM):
 * base + 3t + s */
#define RESPITEM_APNEACOUNTS 100
#define RESPITEM_HYPOPNEACOUNTS 120
/* durations in seconds over apneas and hypopneas: + 0 all counted stages, + 1 REM, + 2 NREM;
 * the mean and the shortest print "---" without events */
#define RESPITEM_MEANDURATION 200
#define RESPITEM_LONGESTDURATION 203
#define RESPITEM_SHORTESTDURATION 206
/* arousal groups g (0 all, 1 independent, 2 respiratory, 3 leg movement, 4 Cheyne-Stokes) */
#define RESPITEM_AROUSALCOUNT 150   /* + 2g */
#define RESPITEM_AROUSALINDEX 151   /* + 2g, by RESPINFO_REPORTINDEXMODE */
#define RESPITEM_AROUSALPERTST 210  /* + 2g */
#define RESPITEM_AROUSALPERSPT 211  /* + 2g */
/* periodic limb movement series: base + digit, digits 0-2 all stages, 3-5 REM, 6-8 NREM, each
 * count, index, mean interval; the selected series sums the plain column and the columns of
 * RESPINFO_PLMSELECTPATTERN */
#define RESPITEM_PLMSELECTED 160
#define RESPITEM_PLMAROUSAL 170
#define RESPITEM_PLMAWAKING 180
#define RESPITEM_PLMRESP 190
#define RESPITEM_PLMINDEXPERTST 220 /* + 2 x series (0 selected, 1-3 as above); + 1 per SPT */
/* oximetry and desaturations */
#define RESPITEM_SAO2PREONSET 300
#define RESPITEM_SAO2MEAN 301
#define RESPITEM_SAO2LOWEST 302
#define RESPITEM_SAO2BANDTIME 310   /* + band 0-6 (at least 90, 80, ... 30 %) */
#define RESPITEM_SAO2BELOW90TIME 317
#define RESPITEM_SAO2BELOW80TIME 318
#define RESPITEM_SAO2BANDSHARE 320  /* + band 0-6 */
#define RESPITEM_SAO2BELOWSHARE 330 /* + k: below 90, 80, 70, 60, 50, 40, 30 % */
#define RESPITEM_DESATURATIONS 340
#define RESPITEM_DESATINDEX 350     /* + 0 2 %, + 1 3 %, + 2 4 %, by RESPINFO_REPORTSAO2INDEXMODE */
#define RESPITEM_DESATPERTST 353
#define RESPITEM_DESATPERSPT 356
/* body position */
#define RESPITEM_POSITIONTIME 400   /* minutes */
#define RESPITEM_POSITIONSHARE 401  /* per cent of the four single positions; "---" with result 0 */
/* heart rate: mean at + 0, deviation at + 1 */
#define RESPITEM_HRPREONSET 450
#define RESPITEM_HRALL 452
#define RESPITEM_HRNREM 454
#define RESPITEM_HRREM 456
#define RESPITEM_HRSTAGE 458        /* + 2 x (stage index - 1), stage indexes 1-8 */
/* CPAP titration, one pressure bin 0-40 (BRKITGetReportItemTextEx only) */
#define RESPITEM_CPAPTIME 500
#define RESPITEM_CPAPEVENTS 510     /* + 0 all, + 1-3 apneas, + 4-6 hypopneas by type, per hour */
#define RESPITEM_CPAPAROUSALS 520
#define RESPITEM_CPAPSAO2MEAN 530
#define RESPITEM_CPAPSAO2LOWEST 531
/* EMG inhibition, + column: 0 NREM, 1 and 2 REM, 3-6 stages 1-4, 7 Stage1REM, 8 AlphaDelta */
#define RESPITEM_EMGTIME 600
#define RESPITEM_EMGINHIBITEDTIME 610
#define RESPITEM_EMGINHIBITEDSHARE 620 /* "--" without points */
#define RESPITEM_EMGMEAN 630           /* microvolts; "--" without points */
/* the headline figures of BRKITGetRespIndexValue */
#define RESPVALUE_AHI 1
#define RESPVALUE_EVENTTIMESHARE 2
#define RESPVALUE_AROUSALINDEX 3
#define RESPVALUE_DESAT3 4
#define RESPVALUE_DESAT4 5
#define RESPVALUE_DESAT2 6

/* ---- report summary tables --------------------------------------------------------------- */
#define RESPTABLE_PLAIN 0  /* option: 0 plain text, any other value layout text */
#define RESPTABLE_LAYOUT 1
#define RESPSEP_COMMA 0    /* separator: 0 comma, 1 blank, 2 TAB, any other value comma */
#define RESPSEP_BLANK 1
#define RESPSEP_TAB 2

/* ---- the records ------------------------------------------------------------------------------ */

/* Calibration of one source channel of a trend slot:
 * digital = (physical - physMin) x digSpan / physSpan + digMin. */
typedef struct RespTrendSource {
  int16_t waveType; /* the channel's signal type; 15 position */
  int16_t waveCode;
  int32_t waveRate; /* samples per second */
  int32_t physSpan, digSpan, physMin, digMin;
  int32_t waveExtra; /* thousandths of the physical unit */
} RespTrendSource;

/* One trend slot. The data block holds int16 points (64 float32 per point for DSA). */
typedef struct RespTrendSlot {
  int16_t mode;      /* RespTraceKind */
  int16_t selSignal;
  int16_t analyType;
  int16_t detectMarker; /* 0 off, 1 on, 2 on with the alternative deviation graph */
  int32_t divTime;   /* milliseconds per trend point */
  int32_t minScale, maxScale;
  int32_t itemMin[12], itemMax[12]; /* per-item display ranges of the Pes graph (slot 18) */
  int32_t lowLimit, hiLimit; /* artefact window in physical units; both 0: none */
  int32_t bioColor;
  int32_t fftPoint;
  int32_t sampleRate;
  char selLabel[32];
  char label[64];
  uint32_t colors[24]; /* COLORREF: 0-6 the graph's elements, 8-23 a 16-step ramp */
  int32_t channel0;    /* main source, -1 none */
  int32_t capacity;    /* points the data block takes */
  int32_t pointsInUse;
  int32_t samplesPerPoint;
  HRESPBLOCK data;
  void* fftObject;     /* the FFT object of a DSA slot */
  int32_t channel1, workCapacity1, workFill1, reserved1;
  HRESPBLOCK work1;
  int32_t channel2, workCapacity2, workFill2, reserved2;
  HRESPBLOCK work2;
  RespTrendSource sources[3];
  int16_t levelCount;
  int16_t reserved3;
  int32_t levelLow[8], levelHigh[8];
  char levelLabel[8][32];
  char sourceText1[32];
  char sourceText2[36];
  int32_t reserved4;
} RespTrendSlot;

/* The 48-byte head of an event list block (RespIndexList); records follow it. */
typedef struct RespIndexListHead {
  int32_t blockSize;
  int32_t capacity;
  int32_t count;
  int32_t unused0;
  int32_t divTime; /* RESPINFO_DIVTIME when the list was made */
  int32_t unused1;
  int32_t positionSeconds[6]; /* respiration list: supine, non-supine, and each in REM and NREM */
} RespIndexListHead;

/* One entry of the respiration, arousal and PLM lists. code: the family's event code in the
 * low 16 bits (bits 16-19 of a respiration entry: the stage the report figures stamp; bits
 * 4-7: the working mark of a scoring comparison). extra: respiration (baseline << 16) | nadir
 * in tenths of a per cent (0 unmeasured; Cheyne-Stokes: the interval to the next one), PLMs
 * the series number in the low and the interval to the next PLM in tenths of a second in the
 * high 16 bits, arousals 0. */
typedef struct RespIndexRecord {
  int32_t code;
  int32_t start;    /* first point in the family's code buffer */
  int32_t duration; /* points */
  int32_t extra;
} RespIndexRecord;

/* One entry of the Pes list. a[0] Pes count, a[1] nadir point, a[3] stage of the middle
 * second << 16 | class and type bits of the respiration events there; b[0] level at the
 * nadir, b[1] nadir peak-to-peak, b[2] ratio, b[3]-b[6] further measures, b[7] base level. */
typedef struct PesIndexRecord {
  int32_t code;
  int32_t start;
  int32_t duration;
  int32_t a[9];
  float b[8];
} PesIndexRecord;

/* One desaturation: the second the saturation has risen again, the nadir second, and the
 * saturation at both in hundredths of a per cent. */
typedef struct SaO2IndexRecord {
  int32_t recoverySecond;
  int32_t nadirSecond;
  int32_t reference;
  int32_t atNadir;
} SaO2IndexRecord;

/* The respiration analysis's record of one second (record n: seconds n to n + 1 after the
 * recording start), filled page by page by the analysis and lent to this library at the run
 * end. The library reads three fields: the lowest and highest raw saturation sample of the
 * second (sao2Low, sao2High) and the mean raw position value (position). Amplitudes are A/D
 * units of the channel; "1"/"2" are EEG1 and EEG2. Packed: 314 bytes. */
#pragma pack(push, 1)
typedef struct RespSecondRecord {
  uint16_t secondFlags;   /* EEG candidate bits (0x01-0x80) and arousal marks */
  uint16_t arousalWord;   /* spectral arousal bits */
  uint16_t stage;         /* stage code of the second's epoch */
  int32_t arousalScore;
  int32_t flowMin, chestMin, abdomenMin; /* minimum of the filtered wave (0 in absolute mode) */
  int32_t flowMax, chestMax, abdomenMax; /* maximum; twice the moving mean plus 1 after the run */
  int32_t effortRef[3];   /* flow (unused), chest and abdomen references of the detection */
  int32_t fftBandPP[2];   /* P-P of the FFT band (FFTFilterMin-FFTFilterMax) */
  int32_t emgBandPP[2];   /* P-P above EEGPassEMG */
  int32_t alphaPP[2];
  int32_t alphaMean[2];   /* mean absolute value of the alpha band */
  int32_t highAlphaPP[2];
  int32_t highAlphaMean[2];
  int32_t betaMean[2];
  int32_t thetaMean[2];
  int32_t sao2Low, sao2High; /* SaO2Min, SaO2Max: raw saturation samples */
  int32_t position;       /* PositionMean: mean raw position sample */
  int32_t reserved[2];
  int32_t emgPP;          /* chin EMG P-P above EEGPassEMG */
  int32_t heartRate;      /* 0.01 beats per minute after the second */
  int32_t hrSmooth, hrBefore, hrAhead, hrRise;
  float emgMean;          /* mean absolute chin EMG value */
  float alphaHighRatio[2], alphaThetaRatio[2], betaAlphaRatio[2], betaThetaRatio[2];
  float arousalBases[15]; /* TotalBase .. EMGBase of the arousal detection */
  float fftTotal[2];      /* amplitude of FFTFilterMin-FFTFilterMax */
  float fftWide[2];       /* amplitude of 8-32 Hz */
  float fftAlpha[2], fftBeta[2], fftTheta[2], fftSws[2];
  float fftFreq[2];       /* characteristic frequency of 3-45 Hz (Hz) */
  float fftEdge[2];       /* edge frequency at FFTEdgePercent of 5-45 Hz (Hz) */
} RespSecondRecord;
#pragma pack(pop)

/* ---- report figures (BRKITCalculate*ReportInfo) ----------------------------------------------
 * Snapshots: nothing updates them until the next report run; every run starts from zero, so a
 * run over fewer events leaves what a fresh record's run leaves. Counts per hour are float32
 * and written only over a time base above 0. */

/* One event type's statistics: durations in ms (duration points x DivTime). */
typedef struct RespEventStats {
  int32_t count, meanMs, shortestMs, longestMs;
} RespEventStats;

/* Figures of one body position: 0 whole night, 1 supine, 2 left, 3 right, 4 prone, 5 every
 * position but supine. Block 0 keeps its time fields at 0 and reads the report time bases. */
typedef struct RespPosBlock {
  int32_t sleepSeconds, periodSeconds;           /* block 5: 0 below 120 */
  int32_t supineSleepSeconds, supinePeriodSeconds; /* block 5 only, 0 below 120 */
  int32_t sleepSecondsCopy, periodSecondsCopy;   /* block 5 only */
  int32_t remSeconds, nremSeconds;
  /* [type]: 0 obstructive, 1 central, 2 mixed */
  RespEventStats apnea[3], nremApnea[3], remApnea[3];
  RespEventStats hypopnea[3], nremHypopnea[3], remHypopnea[3];
  /* 16 rows (RESPROW_*) of per-hour figures: all three types, obstructive, central, mixed */
  float rows[16][4];
} RespPosBlock;
/* the rows by counted events and time base (row numbers 1-16 less one) */
#define RESPROW_APNEA_SLEEP 0
#define RESPROW_APNEA_PERIOD 1
#define RESPROW_HYPOPNEA_SLEEP 2
#define RESPROW_HYPOPNEA_PERIOD 3
#define RESPROW_NREMAPNEA_NREM 4
#define RESPROW_REMAPNEA_REM 7
#define RESPROW_NREMHYPOPNEA_NREM 10
#define RESPROW_REMHYPOPNEA_REM 13

/* SaO2 trend slot: percent, over the accepted points of the sleep period. Bands 0-7: at least
 * 90, 80, 70, 60, 50, 40, 30, below 30 (8 and 9 stay 0). Points count the slot's own
 * intervals. */
typedef struct RespSaO2TrendFigures {
  float preOnsetMean;
  float mean, lowest, highest;
  float nremMean, nremLowest, nremHighest;
  float remMean, remLowest, remHighest;
  int32_t bandPoints[10], nremBandPoints[10], remBandPoints[10];
  float bandShare[10], nremBandShare[10], remBandShare[10];
  int32_t trendInterval; /* ms per point of the slot, for the texts that turn points into time */
} RespSaO2TrendFigures;

/* One arousal group: 0 all, 1 independent, 2 respiratory, 3 leg movement, 4 Cheyne-Stokes. */
typedef struct RespArousalFigures {
  int32_t count;
  float perTstHour, perSptHour;
  float meanSeconds, shortestSeconds, longestSeconds; /* 0 for an empty group */
} RespArousalFigures;

/* Limb movements: rows 0 all stages, 1 NREM, 2 REM; columns 0 all patterns, 1 plain,
 * 2 "-arousal", 3 "-awaking", 4 "-resp". */
typedef struct RespPlmReportFigures {
  int32_t seriesCount; /* distinct series among the counted members */
  int32_t isolated[3];
  int32_t counts[3][5];
  int32_t histogramLow, histogramHigh; /* the caller's bounds */
  int32_t histogram[3][240];           /* series members by whole seconds of interval */
  float rows[16][5];
  float meanInterval[3][5]; /* seconds */
} RespPlmReportFigures;

/* Desaturations; falls in hundredths of a per cent. */
typedef struct RespSaO2ReportFigures {
  int32_t desaturations, hrResponses;
  int32_t histogramBins, histogramLow, histogramHigh; /* 20, 0, 30 */
  int32_t histogram[100];
  int32_t desat2, desat3, desat4; /* falls of at least 2, 3, 4 % */
  int32_t smallestFall, largestFall;
  float meanFall;              /* per cent */
  float perTstHour[3], fallPerTstHour;
  float perSptHour[3], fallPerSptHour;
  float summedFall;            /* per cent */
  float largeFallMean, largeFallSd;
  float recoveryMean, recoverySd; /* seconds */
  float hrRiseMean, hrRiseSd;     /* bpm */
  int32_t regressionCount;
  float slope, intercept, correlation; /* fall per cent over recovery seconds */
} RespSaO2ReportFigures;

/* Cheyne-Stokes: durations and intervals in seconds. */
typedef struct RespCsrFigures {
  int32_t periods, periodTenths;
  float periodShareTst, periodShareSpt; /* per cent */
  int32_t events;
  float perTstHour, perSptHour;
  float meanDuration, sdDuration, shortestDuration, longestDuration; /* 10000 and 0 with none */
  float meanInterval, sdInterval, shortestInterval, longestInterval;
} RespCsrFigures;

/* Heart-rate trend slot, bpm; [0] all points of the sleep period, [s] stage s. */
typedef struct RespHRTrendFigures {
  int32_t preOnsetPoints, nremPoints, remPoints;
  int32_t points[10];
  float preOnsetMean, preOnsetSd, nremMean, nremSd, remMean, remSd;
  float means[10], sds[10];
} RespHRTrendFigures;

/* CPAP trend slot by pressure bin 0-40. */
typedef struct RespCPAPTrendFigures {
  int32_t points;
  int32_t binPoints[41];
  int32_t binStagePoints[41][10];
  int32_t binEvents[41][8]; /* 0 all, 1-3 apneas, 4-6 hypopneas by type */
  int32_t binArousals[41][8];
  float binSaO2Mean[41];
  float binSaO2Lowest[41]; /* 200 without an SaO2 point */
} RespCPAPTrendFigures;

/* EMG inhibition: points of the EMG trend slot by stage, below RESPINFO_EMGLEVEL. */
typedef struct RespEmgFigures {
  int16_t done;
  int16_t reserved;
  int32_t trendInterval; /* ms per point */
  int32_t nremPoints, remPoints, nremInhibited, remInhibited;
  int32_t stagePoints[16], stageInhibited[16];
  float nremMean, remMean;
  float stageMean[16];
} RespEmgFigures;

/* The report figures of the record. The report time bases (TST, SPT, NREM, REM, SPT, TST) and
 * the onset and end seconds are fields of RESPINFO itself. */
typedef struct RespReportResults {
  HHYPINFO hypnogram; /* of the last report run */
  RespPosBlock positions[6];
  RespSaO2TrendFigures sao2Trend;
  RespArousalFigures arousals[5];
  RespPlmReportFigures plms;
  int16_t sao2TrendDone; /* RESPINFO_REPORTDONE 91 */
  int16_t reserved0;
  RespSaO2ReportFigures sao2;
  RespCsrFigures csr;
  int16_t hrTrendDone; /* 92 */
  int16_t reserved1;
  int32_t trendInterval; /* ms per point of the last HR or CPAP slot computed */
  RespHRTrendFigures hr;
  int16_t cpapTrendDone; /* 93 */
  int16_t reserved2;
  RespCPAPTrendFigures cpap;
  RespEmgFigures emg;
  int32_t reserved3;
} RespReportResults;

/* The Pes report figures: 34 planes of 40 values, the value of Pes kind k (0 codes 257-259,
 * 1 code 256, 2 257 arousal, 3 258 pre-nadir, 4 259 post-nadir) and respiratory column c (0
 * every event, 1 none of 2-7 or several joined, 2-4 obstructive, central, mixed apnea, 5-7
 * obstructive, central, mixed hypopnea) being element k x 8 + c. The means are, in order, the
 * duration in ms, A[0], B[0] - B[7], and B[1] to B[6]. */
#define RESPPES_VALUES 40
#define RESPPES_MEANS 9
typedef struct PesClassFigures {
  int32_t count[RESPPES_VALUES];
  float perHour[RESPPES_VALUES];
  float means[RESPPES_MEANS][RESPPES_VALUES];
} PesClassFigures;
typedef struct PesReportFigures {
  int32_t count[RESPPES_VALUES];
  float perTstHour[RESPPES_VALUES], perSptHour[RESPPES_VALUES];
  float means[RESPPES_MEANS][RESPPES_VALUES];
  PesClassFigures nrem, rem; /* per hour of NREM, of REM time */
} PesReportFigures;

#define RESPLIST_RESP 0
#define RESPLIST_AROUSAL 1
#define RESPLIST_PLMS 2
#define RESPLIST_SAO2 3
#define RESPLIST_SAO2WORK 4
#define RESPLIST_PES 5

/* The info record. */
typedef struct RESPINFO {
  uint32_t sizeStamp; /* BRKIT_SIZESTAMP */
  int32_t reserved0;
  HRESPINFO self;
  void* eventFile;    /* the open event file (an HBIOFILE), NULL when none */
  HHYPINFO hypnogram; /* the one given to BRKITSetStageTrendHandle */
  int16_t fileState, modified, panelMode, readOnly;
  int16_t fileVersion, fileInfo6, reportLanguage, emgTrendEnable;
  int16_t pesEnable, pesAreaMode, timeMode, reserved1;
  int32_t apneaTime, hypoTime, arousalTime, detectMaxTime, apneaAlarm;
  int32_t sao2LimitLevel, hypoSaO2Down, desaturationLevel;
  int32_t sao2DevLowcut, sao2DevTimeout, sao2BoderA, sao2BoderB;
  int16_t sao2Smooth, sao2TableMode, reportSaO2IndexMode, sao2DelAwakeMode;
  int16_t plmSelectPattern, plmWakeStage;
  int32_t dsaLowEdge;
  int32_t fftScaleFreq;
  int16_t fftOption, reserved2;
  int32_t hrParaDetectLevel, hrParaPreTime, hrParaPostTime;
  int32_t channels[16];
  int32_t emgTrendSlot;   /* slot + 1, 0 none */
  int32_t emgAwakeReject; /* EMGTrendAWRej */
  int32_t emgLevel;
  int16_t reportIndexMode, reportAwakeMode, respTrendType, respTrendColor;
  int16_t showArousal, showPes, showChs, showInvChs, showCursor, reserved3;
  int32_t viewMinutes, viewStart, analysisSeconds;
  int16_t dividChar, reportTimeMode;
  int16_t startTime[6];
  int16_t posLevelCount, reserved4;
  int32_t posLevelLow[8], posLevelHigh[8];
  char posLabel[8][32];
  int32_t posValue[5];
  char posName[5][32];
  int32_t bufferCapacity; /* points per code buffer */
  int32_t epochCount;
  int32_t bufferSeconds;
  int32_t trendEpochOffset; /* the start second of the latest trend page */
  int32_t recordSeconds;
  int32_t epochTime;
  int32_t divTime;
  int32_t bufferPoints; /* points in use per code buffer */
  int32_t sampleRate;
  int32_t spareValue;
  int32_t reportTimeBases[6];
  int32_t cursor;
  int16_t stageClass[10];    /* 0 not sleep, 1 NREM, 2 REM per hypnogram stage index */
  int16_t plmStageClass[10];
  int32_t updateLevel[5];    /* per RespEventFamily */
  int32_t updateTime[5];     /* seconds since 1970, 0 never stamped */
  int32_t onsetSecond;
  int32_t sleepEndSecond;    /* as BRKITSetOnsetTimeInfo took it; RESPINFO_ANALYSISEND reads it */
  int32_t reserved8;
  RespReportResults report;
  HRESPBLOCK codeBuffers[4]; /* uint16 per point: respiration, arousal, PLMs, Pes */
  HRESPBLOCK lists[6];       /* RESPLIST_* */
  char eventFileTitle[256], trendFileTitle[256];
  int16_t trendSlotCount;
  char trendTitle[64];
  int16_t reserved5;
  int32_t reserved6;
  RespTrendSlot slots[RESPTREND_SLOTS];
  char iniPath[260], rspPath[260], rtdPath[260];
  int32_t reserved7;
  PesReportFigures pes; /* BRKITCalculatePesReportInfo */
} RESPINFO;

/* The library and its windows are built from this one declaration: its layout is fixed. */
#ifdef __cplusplus
#  define BRKIT_ASSERT(c, m) static_assert(c, m)
#else
#  define BRKIT_ASSERT(c, m) _Static_assert(c, m)
#endif
BRKIT_ASSERT(sizeof(RespTrendSource) == 28, "RespTrendSource layout");
BRKIT_ASSERT(sizeof(RespTrendSlot) == 888, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, divTime) == 8, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, colors) == 232, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, channel0) == 328, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, data) == 344, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, sources) == 408, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, levelCount) == 492, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, levelLabel) == 560, "RespTrendSlot layout");
BRKIT_ASSERT(offsetof(RespTrendSlot, sourceText2) == 848, "RespTrendSlot layout");
BRKIT_ASSERT(sizeof(RespIndexListHead) == 48, "RespIndexListHead layout");
BRKIT_ASSERT(sizeof(RespIndexRecord) == 16, "RespIndexRecord layout");
BRKIT_ASSERT(sizeof(PesIndexRecord) == 80, "PesIndexRecord layout");
BRKIT_ASSERT(offsetof(PesIndexRecord, b) == 48, "PesIndexRecord layout");
BRKIT_ASSERT(sizeof(SaO2IndexRecord) == 16, "SaO2IndexRecord layout");
BRKIT_ASSERT(sizeof(RespSecondRecord) == 314, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, sao2Low) == 110, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, sao2High) == 114, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, position) == 118, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, flowMin) == 10, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, fftBandPP) == 46, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, emgPP) == 130, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, heartRate) == 134, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, emgMean) == 154, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, arousalBases) == 190, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, fftTotal) == 250, "RespSecondRecord layout");
BRKIT_ASSERT(offsetof(RespSecondRecord, fftEdge) == 306, "RespSecondRecord layout");
BRKIT_ASSERT(sizeof(RespReportResults) == 12952, "RespReportResults layout");
BRKIT_ASSERT(sizeof(PesReportFigures) == 34 * 160, "PesReportFigures layout");
BRKIT_ASSERT(sizeof(RESPINFO) == 37640, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, self) == 8, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, fileState) == 32, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, apneaTime) == 56, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, channels) == 140, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, viewMinutes) == 236, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, startTime) == 252, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, posLabel) == 332, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, recordSeconds) == 784, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, divTime) == 792, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, updateLevel) == 876, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, onsetSecond) == 916, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, report) == 928, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, codeBuffers) == 13880, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, lists) == 13912, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, trendSlotCount) == 14472, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, slots) == 14544, "RESPINFO layout");
BRKIT_ASSERT(offsetof(RESPINFO, iniPath) == 31416, "RESPINFO layout");
#undef BRKIT_ASSERT

#ifdef __cplusplus
extern "C" {
#endif

/* ---- frame and accessors ---------------------------------------------------------------------- */
/* () -> 100 */
uint16_t WINAPI BRKITGetVersion(void);
/* (owner, settings path or NULL) -> a new record that has read BASEINFO from the path;
 * NULL without memory or for a path of 260 bytes or more. Without a path DivTime is 0 and
 * every call that converts seconds or positions into points fails until settings are given. */
HRESPINFO WINAPI BRKITCreateInfo(HWND owner, const char* settingsPath);
/* (info) -> NULL; closes a held event file, releases the FFT objects, frees every block */
HRESPINFO WINAPI BRKITDeleteInfo(HRESPINFO info);
/* (info, item, index, value) -> 1 stored, 0 refused */
int32_t WINAPI BRKITSetInfo(HRESPINFO info, int32_t item, int32_t index, int32_t value);
/* (info, item, index) -> the value, 0 for an item or index not served */
int32_t WINAPI BRKITGetInfo(HRESPINFO info, int32_t item, int32_t index);
/* (info, text item, index, text) -> 1 copied, 0 refused */
int32_t WINAPI BRKITSetTextInfo(HRESPINFO info, int32_t item, int32_t index, const char* text);
/* (info, text item, index, buffer) -> length of the text copied (16-bit); the buffer is emptied
 * first and must hold the item's capacity */
int32_t WINAPI BRKITGetTextInfo(HRESPINFO info, int32_t item, int32_t index, char* buffer);

/* ---- BASEINFO settings and stage classes ---------------------------------------------------- */
/* (info, path or NULL for the record's) -> 1 */
int32_t WINAPI BRKITLoadBaseInfo(HRESPINFO info, const char* path);
/* (info, path or NULL) -> 1 when the eight writable keys were all written, else 0; a failed
 * save leaves the file as it was */
int32_t WINAPI BRKITSaveBaseInfo(HRESPINFO info, const char* path);
/* (info, hypnogram) -> 1; keeps the hypnogram and takes its stage classes */
int32_t WINAPI BRKITSetStageTrendHandle(HRESPINFO info, HHYPINFO hypnogram);

/* ---- event code buffers ------------------------------------------------------------------------ */
/* (info, epochs) -> 1, 0 for a count that is not above 0 or a night too long to hold */
int32_t WINAPI BRKITCreateRespBuffer(HRESPINFO info, int32_t epochs);
/* (info) -> points cleared; the list is rebuilt once the list builders exist */
int32_t WINAPI BRKITClearRespData(HRESPINFO info);
int32_t WINAPI BRKITClearArousalData(HRESPINFO info);
int32_t WINAPI BRKITClearPLMsData(HRESPINFO info);
int32_t WINAPI BRKITClearPesData(HRESPINFO info);
/* (info, codes, second, seconds) -> points copied into the buffer, 0 refused */
int32_t WINAPI BRKITSetRespData(HRESPINFO info, const uint16_t* codes, int32_t second, int32_t seconds);
int32_t WINAPI BRKITSetArousalData(HRESPINFO info, const uint16_t* codes, int32_t second, int32_t seconds);
int32_t WINAPI BRKITSetPLMsData(HRESPINFO info, const uint16_t* codes, int32_t second, int32_t seconds);
int32_t WINAPI BRKITSetPesData(HRESPINFO info, const uint16_t* codes, int32_t second, int32_t seconds);
/* (info, units per second, from, to, code) -> points written (both ends included), 0 or less
 * when nothing was written; positions count units of 1/u second */
int32_t WINAPI BRKITSetRespContData(HRESPINFO info, int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code);
int32_t WINAPI BRKITSetArousalContData(HRESPINFO info, int32_t unitsPerSecond, int32_t from, int32_t to,
                                       int32_t code);
int32_t WINAPI BRKITSetPLMsContData(HRESPINFO info, int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code);
int32_t WINAPI BRKITSetPesContData(HRESPINFO info, int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code);
/* (info, u, from, to, code, minimum) -> 0; fills only the gaps of at least minimum units */
int32_t WINAPI BRKITSetRespContDataNoSection(HRESPINFO info, int32_t unitsPerSecond, int32_t from, int32_t to,
                                             int32_t code, int32_t minimum);
/* (info, u, from, to, class) -> points of the range whose code & 0x0F00 equals the class */
int32_t WINAPI BRKITCheckRespContData(HRESPINFO info, int32_t unitsPerSecond, int32_t from, int32_t to,
                                      int32_t eventClass);
/* (info, from second, to second, class, out end second) -> first second of the class in the
 * range (from when none, out untouched); -1 refused */
int32_t WINAPI BRKITCheckRespEndData(HRESPINFO info, int32_t fromSecond, int32_t toSecond, int32_t eventClass,
                                     int32_t* endSecond);
/* (info, codes out, second, seconds) -> points copied out; zeros when the span reaches the end */
int32_t WINAPI BRKITGetRespData(HRESPINFO info, uint16_t* codes, int32_t second, int32_t seconds);
int32_t WINAPI BRKITGetArousalData(HRESPINFO info, uint16_t* codes, int32_t second, int32_t seconds);
int32_t WINAPI BRKITGetPLMsData(HRESPINFO info, uint16_t* codes, int32_t second, int32_t seconds);
int32_t WINAPI BRKITGetPesData(HRESPINFO info, uint16_t* codes, int32_t second, int32_t seconds);
/* (info, from second, to second) -> points cleared: every event in or touching the range */
int32_t WINAPI BRKITDeleteRespAreaData(HRESPINFO info, int32_t fromSecond, int32_t toSecond);
int32_t WINAPI BRKITDeleteArousalAreaData(HRESPINFO info, int32_t fromSecond, int32_t toSecond);
int32_t WINAPI BRKITDeletePLMsAreaData(HRESPINFO info, int32_t fromSecond, int32_t toSecond);
int32_t WINAPI BRKITDeletePesAreaData(HRESPINFO info, int32_t fromSecond, int32_t toSecond);

/* ---- time conversion and update stamps ----------------------------------------------------- */
/* (info, point, out hours/minutes/seconds) -> elapsed seconds of the point; 0 and out
 * untouched when refused (a negative point or no valid DivTime) */
int32_t WINAPI BRKITGetTimeToPoint(HRESPINFO info, int32_t point, uint16_t* hms);
/* (info, points, out 0, 0, seconds, milliseconds); out untouched when refused */
void WINAPI BRKITGetDurationTimeToPoint(HRESPINFO info, int32_t points, uint16_t* out);
/* (info, family 0-4, level): stamps now and keeps the largest level since a level 0 */
void WINAPI BRKITSetScoreUpdateInfo(HRESPINFO info, int32_t family, int32_t level);
/* (info, hypnogram) -> 0; takes the sleep window [onset second, end second) */
int32_t WINAPI BRKITSetOnsetTimeInfo(HRESPINFO info, HHYPINFO hypnogram);

/* ---- trend slots ---------------------------------------------------------------------------------- */
/* (info, item, slot 0-18, sub-index, value) -> 1 stored, 0 refused */
int32_t WINAPI BRKITSetTrendInfo(HRESPINFO info, int32_t item, int32_t slot, int32_t sub, int32_t value);
/* (info, item, slot, sub-index) -> the value, 16-bit fields zero-extended; 0 refused */
int32_t WINAPI BRKITGetTrendInfo(HRESPINFO info, int32_t item, int32_t slot, int32_t sub);
/* (info, text item, slot, row 0-7, text) -> 1 copied (cut at a character boundary), 0 refused */
int32_t WINAPI BRKITSetTrendTextInfo(HRESPINFO info, int32_t item, int32_t slot, int32_t row, const char* text);
/* (info, text item, slot, row, buffer) -> length; the buffer is emptied first */
int32_t WINAPI BRKITGetTrendTextInfo(HRESPINFO info, int32_t item, int32_t slot, int32_t row, char* buffer);
/* (info, recording seconds) -> slots 0-15 that received a data block */
int32_t WINAPI BRKITCreateTrendBuffer(HRESPINFO info, int32_t seconds);
/* (info) -> 0; frees the trend blocks and releases the FFT objects */
int32_t WINAPI BRKITDeleteTrendBuffer(HRESPINFO info);

/* ---- trend reduction ------------------------------------------------------------------------------ */
/* (info, slot 0-18, start second 0 or above, int16 samples, count) -> 1, 0 refused: the page's
 * points appended from the start second's point on, up to the data block's capacity */
int32_t WINAPI BRKITMakeTrendDivData(HRESPINFO info, int32_t slot, int32_t startSecond, const int16_t* samples,
                                     int32_t count);
/* (info, slot, rate, value A, shortest and longest beat interval in ms, values B, C): resets the
 * record's heart-rate detector (a rate of 0 or less leaves it off) */
void WINAPI BRKITInitHRTrendCondition(HRESPINFO info, int32_t slot, int32_t rate, int32_t valueA, int32_t shortestMs,
                                      int32_t longestMs, int32_t valueB, int32_t valueC);
/* (info, Resp Correlate slot, partner 0 or 1, int16 samples, count) -> the samples stored in the
 * partner's work block (at the main source's rate, at most the block's capacity) */
int32_t WINAPI BRKITSetTrendRespEffortData(HRESPINFO info, int32_t slot, int32_t source, const int16_t* samples,
                                           int32_t count);
/* (info, slot 0-18, start second 0 or above) -> 1, 0 refused: the Resp Correlate points of the
 * partners' work blocks */
int32_t WINAPI BRKITMakeTrendDivDataEx(HRESPINFO info, int32_t slot, int32_t startSecond);

/* ---- desaturation trend output text --------------------------------------------------------------- */
/* (info, stage column 0 off, separator 0 comma 1 space 2 TAB, SaO2 slot 0-18, HR slot or -1)
 * -> a new movable block holding the NUL-terminated text, which the caller frees; NULL refused */
HRESPBLOCK WINAPI BRKITCreateSaO2AnalyText(HRESPINFO info, int32_t stageColumn, int32_t separator, int32_t sao2Slot,
                                          int32_t hrSlot);

/* ---- event log texts ----------------------------------------------------------------------------- */
/* (info, separator 0 comma 1 space 2 TAB, other comma) -> a new movable block (the caller frees
 * it or gives it to the clipboard) of exactly the text and its NUL, NULL refused: the title, the
 * column header and one row per event of the family's list, each ended CR LF. The Stage column
 * of the respiration and PLM tables comes from the hypnogram of the last report run. */
HRESPBLOCK WINAPI BRKITCreateRespLogText(HRESPINFO info, int32_t separator);
HRESPBLOCK WINAPI BRKITCreateArousalLogText(HRESPINFO info, int32_t separator);
HRESPBLOCK WINAPI BRKITCreatePLMsLogText(HRESPINFO info, int32_t separator);
/* no rows while Pes is off */
HRESPBLOCK WINAPI BRKITCreatePesLogText(HRESPINFO info, int32_t separator);

/* ---- event lists --------------------------------------------------------------------------------- */
/* (info, capacity, 0 = the family's default) -> the capacity; 0 and no list for a refused
 * (negative or too large) capacity or without memory (a refused capacity keeps the old list) */
int32_t WINAPI BRKITCreateRespIndexData(HRESPINFO info, int32_t capacity);
int32_t WINAPI BRKITCreateArousalIndexData(HRESPINFO info, int32_t capacity);
int32_t WINAPI BRKITCreatePLMsIndexData(HRESPINFO info, int32_t capacity);
int32_t WINAPI BRKITCreatePesIndexData(HRESPINFO info, int32_t capacity);
/* (info, desaturation check, saturation channel or -1, per-second records or NULL, hypopnea
 * fall in tenths of a per cent, nadir delay s, physical span, digital span, physical minimum,
 * digital minimum, records) -> the new count of the respiration list */
int32_t WINAPI BRKITCalculateRespIndex(HRESPINFO info, int32_t checkSaO2, int32_t sao2Channel,
                                       const RespSecondRecord* seconds, int32_t hypoFall, int32_t nadirDelay,
                                       int32_t physSpan, int32_t digSpan, int32_t physMin, int32_t digMin,
                                       int32_t recordCount);
/* (info) -> the new count, rebuilt from the family's code buffer */
int32_t WINAPI BRKITCalculateArousalIndex(HRESPINFO info);
int32_t WINAPI BRKITCalculatePLMsIndex(HRESPINFO info);
int32_t WINAPI BRKITCalculatePesIndex(HRESPINFO info);
/* (info) -> entries in use, 0 without a list */
int32_t WINAPI BRKITGetRespIndexCount(HRESPINFO info);
int32_t WINAPI BRKITGetArousalIndexCount(HRESPINFO info);
int32_t WINAPI BRKITGetPLMsIndexCount(HRESPINFO info);
int32_t WINAPI BRKITGetPesIndexCount(HRESPINFO info);
/* (info, index, out start, out duration, out extra) -> the code; outputs 0 for an index out
 * of range */
int32_t WINAPI BRKITGetRespIndexData(HRESPINFO info, int32_t index, int32_t* start, int32_t* duration,
                                     int32_t* extra);
int32_t WINAPI BRKITGetArousalIndexData(HRESPINFO info, int32_t index, int32_t* start, int32_t* duration,
                                        int32_t* extra);
int32_t WINAPI BRKITGetPLMsIndexData(HRESPINFO info, int32_t index, int32_t* start, int32_t* duration,
                                     int32_t* extra);
/* (info, index, out start, out duration, out a[9], out b[8]) -> the code */
int32_t WINAPI BRKITGetPesIndexData(HRESPINFO info, int32_t index, int32_t* start, int32_t* duration, int32_t* a,
                                    float* b);
/* (info, index, code, start, duration, extra) -> the code, 0 for an index out of range */
int32_t WINAPI BRKITSetRespIndexData(HRESPINFO info, int32_t index, int32_t code, int32_t start, int32_t duration,
                                     int32_t extra);
int32_t WINAPI BRKITSetArousalIndexData(HRESPINFO info, int32_t index, int32_t code, int32_t start,
                                        int32_t duration, int32_t extra);
int32_t WINAPI BRKITSetPLMsIndexData(HRESPINFO info, int32_t index, int32_t code, int32_t start, int32_t duration,
                                     int32_t extra);
int32_t WINAPI BRKITSetPesIndexData(HRESPINFO info, int32_t index, int32_t code, int32_t start, int32_t duration,
                                    const int32_t* a, const float* b);
/* (info, point) -> the entry before the first one starting at or after the point (at least
 * 0); -1 when none starts there or later */
int32_t WINAPI BRKITFindRespIndexTime(HRESPINFO info, int32_t point);
int32_t WINAPI BRKITFindArousalIndexTime(HRESPINFO info, int32_t point);
int32_t WINAPI BRKITFindPLMsIndexTime(HRESPINFO info, int32_t point);
int32_t WINAPI BRKITFindPesIndexTime(HRESPINFO info, int32_t point);
/* (info, first, last) -> 0; removes entries first to last and zeroes their runs in the code
 * buffer; first < 0 empties the list and leaves the buffer */
int32_t WINAPI BRKITClearRespIndexData(HRESPINFO info, int32_t first, int32_t last);
int32_t WINAPI BRKITClearArousalIndexData(HRESPINFO info, int32_t first, int32_t last);
int32_t WINAPI BRKITClearPLMsIndexData(HRESPINFO info, int32_t first, int32_t last);
int32_t WINAPI BRKITClearPesIndexData(HRESPINFO info, int32_t first, int32_t last);
/* (info, kind 0 respiration, 1 arousal, 2 PLMs, 3 desaturations, 5 Pes) -> the list block for
 * direct access (the caller locks it and never frees it), NULL for another kind or no list */
HRESPBLOCK WINAPI BRKITGetIndexDataHandle(HRESPINFO info, int32_t kind);

/* ---- scoring rules -------------------------------------------------------------------------------- */
/* (info, hypnogram) -> 1 applied, 0 without a valid sleep onset and end */
int32_t WINAPI BRKITCheckAutoRespStageReject(HRESPINFO info, HHYPINFO hypnogram);
int32_t WINAPI BRKITCheckAutoArousalStageReject(HRESPINFO info, HHYPINFO hypnogram);
/* (info, minimum s, join gap s) -> 0 */
int32_t WINAPI BRKITCheckArousalDuration(HRESPINFO info, int32_t minimumSeconds, int32_t gapSeconds);
/* (info, keep, from second, to second) -> 0; the association of every arousal in the list */
int32_t WINAPI BRKITCheckAutoArousalPattern(HRESPINFO info, int32_t keep, int32_t fromSecond, int32_t toSecond);
/* (info, minimum ms, maximum ms, join gap ms) -> 0 */
int32_t WINAPI BRKITCheckAutoPLMsDuration(HRESPINFO info, int32_t minimumMs, int32_t maximumMs, int32_t gapMs);
/* (info, hypnogram, mode 0 after a run or 1 after an edit, from second, to second) -> 0 */
int32_t WINAPI BRKITCheckAutoPLMsPattern(HRESPINFO info, HHYPINFO hypnogram, int32_t mode, int32_t fromSecond,
                                         int32_t toSecond);
/* (info, minimum count, minimum interval s, maximum interval s) -> 0 */
int32_t WINAPI BRKITCalculatePLMsGroup(HRESPINFO info, int32_t minimumCount, int32_t minimumInterval,
                                       int32_t maximumInterval);
/* (info, hypnogram) -> 0; stage and respiratory context of every Pes event */
int32_t WINAPI BRKITCheckPesStageResp(HRESPINFO info, HHYPINFO hypnogram);

/* ---- body position, joining, write-back -------------------------------------------------------- */
/* (info, per-second records (RESPINFO_ANALYSISSECONDS of them) or NULL for the position trend) -> 0 */
int32_t WINAPI BRKITCalculateRespPosInfo(HRESPINFO info, const RespSecondRecord* seconds);
/* (info, join gap ms) -> the respiration list's count; rewrites the buffer from the list */
int32_t WINAPI BRKITCalculateRespIndexToDiv(HRESPINFO info, int32_t gapMs);
/* (info): the respiration and arousal lists, or the PLM list, written into their buffers */
void WINAPI BRKITRestructSectionResp(HRESPINFO info);
void WINAPI BRKITRestructSectionPLMs(HRESPINFO info);

/* ---- desaturation list ------------------------------------------------------------------------- */
/* (info, capacity 0 = 4000, desaturation level) -> the capacity, 0 refused */
int32_t WINAPI BRKITCreateSaO2IndexData(HRESPINFO info, int32_t capacity, int32_t level);
int32_t WINAPI BRKITGetSaO2IndexCount(HRESPINFO info);
/* (info, recovery second, nadir second, reference, at nadir) -> the count afterwards */
int32_t WINAPI BRKITSetSaO2Data(HRESPINFO info, int32_t recoverySecond, int32_t nadirSecond, int32_t reference,
                                int32_t atNadir);
int32_t WINAPI BRKITSetSaO2DataEx(HRESPINFO info, int32_t recoverySecond, int32_t nadirSecond, int32_t reference,
                                  int32_t atNadir);
/* (info, index, out four fields) -> the index, -1 out of range (outputs untouched) */
int32_t WINAPI BRKITGetSaO2Data(HRESPINFO info, int32_t index, int32_t* recoverySecond, int32_t* nadirSecond,
                                int32_t* reference, int32_t* atNadir);

/* ---- result files ------------------------------------------------------------------------- */
/* The event file (.RSP: the five event lists) and the trend file (.RTD: the slot table and the
 * points of every used slot) beside the recording. The record holds the event file open from
 * its read or write until BRKITCloseRespData. */
/* (info, event-file path, trend-file path or NULL) -> 1 read, 0 when the event file cannot be
 * opened (the record then keeps its lists and paths; RESPINFO_READONLY is 0),
 * RESPFILE_DAMAGEDEVENT or RESPFILE_DAMAGEDTREND when that file is a native file that is cut or
 * whose blocks do not hold together (the record is then as it was, RESPINFO_READONLY too).
 * Keeps both paths, sets RESPINFO_FILESTATE 2 and reads the trend file when there is one; a
 * file that is not a native file opens with empty lists (event file) or no trend (trend file). */
#define RESPFILE_DAMAGEDEVENT (-1)
#define RESPFILE_DAMAGEDTREND (-2)
int32_t WINAPI BRKITOpenRespData(HRESPINFO info, const char* eventPath, const char* trendPath);
/* (info, event-file path or NULL, trend-file path or NULL) -> 1 when everything the state asks
 * for was written, else 0. The event file by RESPINFO_FILESTATE: 1 to the given path (none:
 * not written), 2 to the given path or the kept one, 3 to the kept one; never while
 * RESPINFO_READONLY is 1. The trend file to the given path or the kept one, when a slot is
 * used. Each file is written whole to a temporary first and replaces the old one only when
 * both writes are complete; on failure both old files, the state and RESPINFO_MODIFIED stay as
 * they were. On success the state is 2 and RESPINFO_MODIFIED 0. */
int32_t WINAPI BRKITSaveRespData(HRESPINFO info, const char* eventPath, const char* trendPath);
/* (info) -> 1: lets the event file go, empties the six list blocks, state 0 */
int32_t WINAPI BRKITCloseRespData(HRESPINFO info);

/* ---- report figures ------------------------------------------------------------------------ */
/* (info, hypnogram, option not read) -> 0: the respiratory figures by body position, the
 * report time bases, the event stage marks, the arousal and Cheyne-Stokes figures and the
 * figures of the SaO2, HR and CPAP trend slots */
int32_t WINAPI BRKITCalculateRespReportInfo(HRESPINFO info, HHYPINFO hypnogram, int32_t option);
/* (info, hypnogram, histogram lower bound, upper bound) -> 0: the limb movement figures; the
 * onset and end seconds become the hypnogram's with its score start offset added */
int32_t WINAPI BRKITCalculatePLMsReportInfo(HRESPINFO info, HHYPINFO hypnogram, int32_t lowBound, int32_t highBound);
/* (info, hypnogram) -> 0: the desaturation figures and the heart-rate response of each */
int32_t WINAPI BRKITCalculateSaO2ReportInfo(HRESPINFO info, HHYPINFO hypnogram);
/* (info, hypnogram) -> 0: the EMG inhibition figures of RESPINFO_EMGTRENDSLOT */
int32_t WINAPI BRKITCalculateEMGTrendReportInfo(HRESPINFO info, HHYPINFO hypnogram);

/* ---- report item texts -------------------------------------------------------------------- */
/* (info, hypnogram not read, position 0-5, RESPVALUE_* item) -> the figure; 0.0 for a dead
 * record, a position beyond 5 or another item */
float WINAPI BRKITGetRespIndexValue(HRESPINFO info, HHYPINFO hypnogram, int32_t position, int32_t item);
/* (info, hypnogram not read, position 0-5, RESPITEM_* item, buffer of BRKIT_ITEMTEXT_CAP bytes)
 * -> length of the text written, 0 when nothing was formatted (the buffer then holds an empty
 * text, or "---" for item 401 without position times). Needs the respiration list; a single
 * position needs the position times of its head. */
int32_t WINAPI BRKITGetReportItemText(HRESPINFO info, HHYPINFO hypnogram, int32_t position, int32_t item,
                                      char* buffer);
/* (info, hypnogram not read, position, item 500-531 or 600-638, CPAP bin 0-40, buffer) */
int32_t WINAPI BRKITGetReportItemTextEx(HRESPINFO info, HHYPINFO hypnogram, int32_t position, int32_t item,
                                        int32_t bin, char* buffer);

/* ---- report summary tables ---------------------------------------------------------------- */
/* (info, hypnogram not read, option, language 0 English 1 Japanese, the caller's movable block,
 * separator[, position 0-5]) -> lines written (the title included), 0 when nothing was. The
 * lines end CR LF and a NUL follows the last; the table is written only when it and its NUL fit
 * the block (else the block's first byte becomes NUL). Layout cells starting ">" are drawn
 * right-aligned and "@" centred. Dead record, block that does not lock, language beyond 1, a
 * missing respiration list or (single positions) no position times: 0, block unchanged. */
int32_t WINAPI BRKITCreateRespReportText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                         HRESPBLOCK text, int32_t separator, int32_t position); /* 9 lines */
int32_t WINAPI BRKITCreateRespIndexText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                        HRESPBLOCK text, int32_t separator, int32_t position); /* 10, 12 */
int32_t WINAPI BRKITCreateRespOxygenText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                         HRESPBLOCK text, int32_t separator); /* 15, 13 joined */
int32_t WINAPI BRKITCreateRespArousalText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                          HRESPBLOCK text, int32_t separator); /* 6 */
int32_t WINAPI BRKITCreateRespSaO2Text(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                       HRESPBLOCK text, int32_t separator); /* 10, 9 above level 20 */
/* the leg movement table; the hypnogram is not read; 10 lines */
int32_t WINAPI BRKITCreateRespPLMsText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                       HRESPBLOCK text, int32_t separator);
/* the heart-rate summary; the hypnogram gives the scoring standard and the stage labels:
 * 7 lines and one per labelled stage (REM to Stage 1-REM, Alpha-Delta under R&K) */
int32_t WINAPI BRKITCreateHRTrendText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                      HRESPBLOCK text, int32_t separator);
/* the CPAP titration table of the first CPAP slot, selector 0 respiration, other stages; the
 * hypnogram is not read: 3 lines and one per pressure bin */
int32_t WINAPI BRKITCreateCPAPTrendText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t selector,
                                        int32_t language, HRESPBLOCK text, int32_t separator);
/* the EMG inhibition table, selector 0 with its title, other an empty title line; the
 * hypnogram is not read: 15 lines, 1 without an EMG trend slot */
int32_t WINAPI BRKITCreateEMGTrendText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t selector,
                                       int32_t language, HRESPBLOCK text, int32_t separator);
/* position must be 0: the summary is the whole night's */
int32_t WINAPI BRKITCreateRespCHSText(HRESPINFO info, HHYPINFO hypnogram, int32_t option, int32_t language,
                                      HRESPBLOCK text, int32_t separator, int32_t position); /* 5 */

/* ---- concordance of two scorings ------------------------------------------------------------ */
/* (scoring 1, scoring 2, family 0 respiration 1 arousal 2 PLMs, scoring index 1, scoring
 * index 2, parameter, separator, out length or NULL) -> a new movable block of 131,072 bytes
 * that the caller owns, holding the concordance report (lines ended CR LF, then a blank line
 * and a NUL), its length without the NUL written out; NULL (length 0) for a dead record or no
 * memory. The family's comparison runs first; the parameter is the overlap in per cent of the
 * reference event (respiration, arousal) or the PLM tolerance in steps of 40 ms. The working
 * marks of both records are clear again on return. */
HRESPBLOCK WINAPI BRKITCreateScoreCompareTextImage(HRESPINFO info1, HRESPINFO info2, int32_t family, int32_t index1,
                                                   int32_t index2, int32_t parameter, int32_t separator,
                                                   int32_t* length);

/* ---- Pes report ------------------------------------------------------------------------------ */
/* (info, hypnogram not read) -> 0: the Pes figures (PesReportFigures) of the Pes list by kind,
 * respiratory context and sleep class over the analysis window, on the report time bases of
 * the last respiratory report run and the contexts of BRKITCheckPesStageResp */
int32_t WINAPI BRKITCalculatePesReportInfo(HRESPINFO info, HHYPINFO hypnogram);
/* (info, option 0 plain / other layout, language 0 English 1 Japanese, the caller's movable
 * block, separator, table selector 0-2 overview, 10-12, 20-22, 30-32, 40-42 detail) -> lines
 * written with the closing empty line: 7, 17, or 15 without area lines (RESPINFO_PESAREAMODE
 * beyond 2); 0 when nothing was. An unknown selector, or a block too small for the table and
 * its NUL, leaves a NUL in the block's first byte. */
int32_t WINAPI BRKITCreateRespPesText(HRESPINFO info, int32_t option, int32_t language, HRESPBLOCK text,
                                      int32_t separator, int32_t selector);

#ifdef __cplusplus
}
#endif

#endif
