/* EXCHANGER: the EDF / EDF+ library (also the *.REC files of Sandman systems).
 *
 * It answers the recording reader interface RECORDFILEAPI under the prefix EXCHANGER
 * and writes EDF+ (continuous) files with their time-keeping and event annotations.
 * Every export keeps the ordinal of libs/exchanger/exchanger.def. A NULL or dead handle
 * answers 0 (NULL for open and close, -1 for EXCHANGERReadFrameWave) and does nothing.
 * Sections and signals count from 0; EDF files have one section, 0. Texts are code page
 * 932 byte strings (ASCII in EDF headers). */
#ifndef EXCHANGER_H
#define EXCHANGER_H

#include "sysabi.h"

struct RECORDFILE__;
typedef struct RECORDFILE__* HRECORDFILE;

/* Open modes of EXCHANGEROpenFile */
#define RECFILE_READ 1      /* existing file, read */
#define RECFILE_WRITE 2     /* existing file, write */
#define RECFILE_READWRITE 3 /* existing file, read and write */
#define RECFILE_CREATE 4    /* created or replaced, for the EDF+ writer */

/* RECFILEINFO items (EXCHANGERGetInfo / EXCHANGERSetInfo), 16-bit values */
#define RECFILEINFO_SENSORMEDICS 1 /* 1 when the creator is SensorMedics */
#define RECFILEINFO_VERSION 2      /* the header's version field as a number */
#define RECFILEINFO_USER3 3        /* caller's value */
#define RECFILEINFO_BYTEORDER 4    /* 1: swap the two bytes of every sample word when reading */
#define RECFILEINFO_USER5 5        /* caller's value */
#define RECFILEINFO_SECTIONS 6     /* 1 after reading; the writer counts its sections */
#define RECFILEINFO_CREATOR 7      /* EDFCREATOR_*; get only */
#define RECFILEINFO_ANNOTATIONS 8  /* an "EDF Annotations" signal exists / the writer has an event table */

/* EDFCREATOR codes (RECFILEINFO_CREATOR), from the recording identification */
#define EDFCREATOR_NONE 0
#define EDFCREATOR_ALICE 10
#define EDFCREATOR_SENSORMEDICS 40
#define EDFCREATOR_SANDMAN 50

/* RECWAVEINFO items (EXCHANGERGetWaveInfo / EXCHANGERSetWaveInfo) */
#define RECWAVEINFO_USER1 1         /* caller's 16-bit value */
#define RECWAVEINFO_SIGNALS 2       /* signal count (at most 384) */
#define RECWAVEINFO_DURATION 3      /* record duration: index 0 whole seconds, 1 milliseconds; 0 reads as 1 */
#define RECWAVEINFO_RECORDS 4       /* data records (from the file size when read) */
#define RECWAVEINFO_YEAR 10         /* start year, four digits */
#define RECWAVEINFO_MONTH 11
#define RECWAVEINFO_DAY 12
#define RECWAVEINFO_HOUR 13
#define RECWAVEINFO_MINUTE 14
#define RECWAVEINFO_SECOND 15
#define RECWAVEINFO_FASTESTSAMPLES 20 /* samples of the fastest signal over the whole recording */
#define RECWAVEINFO_HIGHESTRATE 21    /* highest samples per second */
#define RECWAVEINFO_USER22 22         /* caller's value */
#define RECWAVEINFO_A1 25             /* A1 reference signal + 1, 0 none; get only */
#define RECWAVEINFO_A2 26             /* A2 reference signal + 1, 0 none; get only */
#define RECWAVEINFO_POSLABELS 30      /* number of position labels (0 or 5); get only */
#define RECWAVEINFO_POSSIGNAL 31      /* body-position signal + 1, 0 none; get only */
#define RECWAVEINFO_POSCODE 32        /* index 0-7: position code of a label; get only */
#define RECWAVEINFO_POSCLASS 33       /* index 0-7: position class of a label; get only */
#define RECWAVEINFO_GAIN 40           /* index 0-31: gain per SIGNALTYPE code; 0 reads as 1 */

/* EXCHANGERGetWaveText items */
#define RECWAVETEXT_PATIENT 1   /* the local patient identification (EDF+: code sex birthdate name) */
#define RECWAVETEXT_PATH 2      /* the file path */
#define RECWAVETEXT_POSLABEL 10 /* index 0-7: position label text */

/* RECCHINFO items (EXCHANGERGetChInfo / EXCHANGERSetChInfo); reader meaning / writer meaning */
#define RECCHINFO_USER1 1       /* caller's value */
#define RECCHINFO_NUMBER 2      /* signal number (index + 1) */
#define RECCHINFO_TYPE 3        /* SIGNALTYPE code; 1 EVENT for the annotation signal */
#define RECCHINFO_RATE 4        /* samples per second */
#define RECCHINFO_SOURCERATE 5  /* writer: source samples per second (decimation); reads 0 */
#define RECCHINFO_PHYSSPAN 6    /* physical span / writer: physical half-range */
#define RECCHINFO_DIGSPAN 7     /* digital span / writer: digital half-range */
#define RECCHINFO_PHYSOFFSET 8  /* physical value at digital 0 (0 for EEG, EOG, EMG, ECG) / physical centre */
#define RECCHINFO_DIGCENTRE 9   /* caller's value (0) / writer: digital centre */
#define RECCHINFO_USER11 11
#define RECCHINFO_USER12 12
#define RECCHINFO_USER13 13
#define RECCHINFO_SENSITIVITY 14 /* default sensitivity / caller's value */

/* EXCHANGERGetChText / EXCHANGERSetChText items */
#define RECCHTEXT_LABEL 1      /* label text (after the first word, or the first word), at most 30 */
#define RECCHTEXT_UNIT 2       /* physical dimension */
#define RECCHTEXT_TRANSDUCER 3 /* get: transducer word (or the whole label), at most 30 */
#define RECCHTEXT_WHOLELABEL 4 /* get: whole label, at most 30 */
#define RECCHTEXT_TRANSDUCERTYPE 5 /* set: transducer type */
#define RECCHTEXT_PREFILTER 6  /* set: prefiltering */

/* Error ids of the error ring (EXCHANGERGetErrorInfo command 1 pops, 2 empties) */
#define FILEERR_NOMEMORY 1001
#define FILEERR_NOLOCK 1002
#define FILEERR_NOBUFFER 1003
#define FILEERR_BADMAGIC 1010 /* a file of a kind the reader does not read (24-bit BDF) */

/* Limits */
#define RECFILE_SECTIONS 4
#define RECFILE_SIGNALS 384
#define EDFEVENT_TEXTMAX 331 /* characters of an event text */

#ifdef __cplusplus
extern "C" {
#endif

/* Reader interface (RECORDFILEAPI). Out texts: path and texts up to 260 bytes with the terminator. */
int32_t WINAPI EXCHANGERGetVersion(void); /* @99 -> 110 */
int32_t WINAPI EXCHANGERGetErrorInfo(int32_t command, char* text); /* @1 */
HRECORDFILE WINAPI EXCHANGEROpenFile(const char* path, int32_t mode, int32_t frames); /* @5 */
HRECORDFILE WINAPI EXCHANGERCloseFile(HRECORDFILE file); /* @6 -> NULL */
intptr_t WINAPI EXCHANGERGetFileHandle(HRECORDFILE file); /* @7 the system's file handle */
int32_t WINAPI EXCHANGERGetInfo(HRECORDFILE file, int32_t item); /* @11 */
int32_t WINAPI EXCHANGERSetInfo(HRECORDFILE file, int32_t item, int32_t value); /* @12 */
int32_t WINAPI EXCHANGERGetWaveInfo(HRECORDFILE file, int32_t section, int32_t item, int32_t index); /* @20 */
int32_t WINAPI EXCHANGERGetWaveText(HRECORDFILE file, int32_t section, int32_t item, int32_t index, char* text); /* @21 */
int32_t WINAPI EXCHANGERGetChInfo(HRECORDFILE file, int32_t section, int32_t item, int32_t signal); /* @22 */
int32_t WINAPI EXCHANGERGetChText(HRECORDFILE file, int32_t section, int32_t item, int32_t signal, char* text); /* @23 */
int32_t WINAPI EXCHANGERSetWaveInfo(HRECORDFILE file, int32_t section, int32_t item, int32_t index, int32_t value); /* @24 */
int32_t WINAPI EXCHANGERSetChInfo(HRECORDFILE file, int32_t section, int32_t item, int32_t signal, int32_t value); /* @25 */
int32_t WINAPI EXCHANGERSetChText(HRECORDFILE file, int32_t section, int32_t item, int32_t signal, const char* text); /* @26 */
/* @30 (window seconds) -> 0. Sizes the read window: trunc(max(window, 2 x duration) / duration) + 2 records. */
int32_t WINAPI EXCHANGERCreateReadFrameBuf(HRECORDFILE file, int32_t section, int32_t window);
/* @31 (position in seconds) -> 16-bit words read, -1 on failure. Records past the end read as zeros. */
int32_t WINAPI EXCHANGERReadFrameWave(HRECORDFILE file, int32_t section, int32_t position);
/* @32 -> samples written to out: rate x window length, from the last position read.
 * EEG, EOG, EMG and ECG samples are centred on the digital offset and multiplied by the type's gain. */
int32_t WINAPI EXCHANGERGetFrameWave(HRECORDFILE file, int32_t section, int32_t signal, int16_t* out);

/* EDF+ writer (open with RECFILE_CREATE). Event times are samples at the highest rate. */
int32_t WINAPI EXCHANGERCreateBaseHeader(HRECORDFILE file, const char* patient, const char* recording); /* @33 */
/* @34 (ratio kind 0 highest/rate, 2 source/rate, else 1; record slot; records; signal;
 *      source stride in bytes; samples) -> records, 0 when the slots do not fit the buffers */
int32_t WINAPI EXCHANGERSetFramePointWave(HRECORDFILE file, int32_t kind, int32_t slot, int32_t records,
                                          int32_t signal, int32_t stride, const int16_t* samples);
int32_t WINAPI EXCHANGERSaveFrameWave(HRECORDFILE file, int32_t records); /* @35 -> records written */
int32_t WINAPI EXCHANGREndRecordWave(HRECORDFILE file); /* @36 -> 0 */
int32_t WINAPI EXCHANGERCreateEventTable(HRECORDFILE file, int32_t capacity); /* @40 -> 1 or 0 */
int32_t WINAPI EXCHANGERSetEventItem(HRECORDFILE file, int32_t code, int32_t time, const char* text); /* @41 -> count or 0 */
/* @42 -> the item's code (16-bit) or 0; text receives up to 332 bytes */
int32_t WINAPI EXCHANGERGetEventItem(HRECORDFILE file, int32_t index, int32_t* time, char* text);
/* @43 (record number, annotation signal) -> 1 when the record's annotations were filled */
int32_t WINAPI EXCHANGERSetFrameAnnotation(HRECORDFILE file, int32_t record, int32_t signal);

#ifdef __cplusplus
}
#endif

#endif
