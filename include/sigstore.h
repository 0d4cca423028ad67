/* SIGSTORE: the native recording file library (BIOFILE).
 *
 * Every export keeps the ordinal of libs/sigstore/sigstore.def; callers import by it.
 * All calls take the handle first; a NULL or dead handle answers 0 (or -1 where the
 * call's failure value is -1) and does nothing. Sections, channels and entries count
 * from 0. Texts are code page 932 byte strings. */
#ifndef SIGSTORE_H
#define SIGSTORE_H

#include "sysabi.h"

struct BIOFILE__;
typedef struct BIOFILE__* HBIOFILE;
/* A TEXTBUFFER is one memory block: a head (total size, capacity, used count) and
 * capacity entries of SIGSTORE_TEXTENTRY. SIGSTORECreateTextBuffer makes it; its creator
 * frees it with GlobalFree (Windows) or free (native builds). */
typedef void* HTEXTBUFFER;

typedef struct SIGSTORE_TEXTBUFFERHEAD {
  uint32_t totalSize; /* size of the whole block */
  uint16_t capacity;
  uint16_t used;
} SIGSTORE_TEXTBUFFERHEAD;

typedef struct SIGSTORE_TEXTENTRY {
  uint32_t storedLength; /* declared length rounded up to 4, or the text area read */
  uint32_t textId;       /* PATIENTTEXTID or any caller's number */
  char text[256];        /* always terminated */
} SIGSTORE_TEXTENTRY;

/* Open modes of SIGSTOREOpenBioFile */
#define BIOFILE_READ 1
#define BIOFILE_WRITE 2
#define BIOFILE_READWRITE 3
#define BIOFILE_CREATE 4 /* created or truncated, read and write */

/* BIOFILEINFO items of SIGSTOREGetInfo / SIGSTORESetInfo */
#define BIOINFO_ACCEPTED 1    /* 1 when the magic was read or the header written */
#define BIOINFO_VERSION 2     /* 110 or 200 when written, the header digits when read */
#define BIOINFO_SUBVERSION 3  /* 0 normal file, 1 element file */
#define BIOINFO_BYTEORDER 4   /* 0 'L', 1 'B' */
#define BIOINFO_CHARSET 5     /* 0 'S', 1 'J', 2 'E' */
#define BIOINFO_SECTIONS 6    /* section count */
#define BIOINFO_WRITEOFFSET 10 /* get only */

/* Error ids of the error ring (SIGSTOREGetErrorInfo) */
#define FILEERR_NOMEMORY 1001
#define FILEERR_NOLOCK 1002
#define FILEERR_NOBUFFER 1003
#define FILEERR_BADMAGIC 1010
#define FILEERR_BADVERSION 1011

/* Block ids */
#define PSGBLK_SECTION 10
#define PSGBLK_WAVEINFO 100
#define PSGBLK_CHLIST 120
#define PSGBLK_CH 125
#define PSGBLK_TEXTINFO 130
#define PSGBLK_FRAMEDATA 140
#define PSGBLK_FRAME 145
#define PSGBLK_EVENTTABLE 200
#define PSGBLK_ELELIST 320
#define PSGBLK_ELE 325
#define PSGBLK_MONTCHLIST 350
#define PSGBLK_MONTCH 355
#define PSGBLK_ELELIST_V1 2820
#define PSGBLK_ELE_V1 2825
#define PSGBLK_MONTCHLIST_V1 2850
#define PSGBLK_MONTCH_V1 2855
#define PSGBLK_USERTEXT 2000
#define PSGBLK_USERBYTE 2100
#define PSGBLK_USERWORD 2110
#define PSGBLK_USERSHORT 2120
#define PSGBLK_USERDWORD 2130
#define PSGBLK_USERLONG 2140
#define PSGBLK_USERFLOAT 2200
#define PSGBLK_NONLINEAR 2600
#define PSGBLK_USERCHLIST 2700
#define PSGBLK_USERCH 2705
#define PSGBLK_AVSELECT 2710
#define PSGBLK_SDPATTERN 2720
#define PSGBLK_MONTAGE 2900
#define PSGBLK_MONTAGECH 2905
#define PSGBLK_SCORE 3000
#define PSGBLK_HYPUSERINFO 3010

#ifdef __cplusplus
extern "C" {
#endif

/* ---- handle, file information, error ring, text buffers ---------------------------- */

/* @1  (command 1 pop newest id | 2 clear, buffer or NULL) -> the id popped, 0 when none */
int32_t WINAPI SIGSTOREGetErrorInfo(int32_t command, char* buffer);
/* @5  (path, mode 1-4, frames per buffer; 0 = 1) -> handle, NULL on failure */
HBIOFILE WINAPI SIGSTOREOpenBioFile(const char* path, int32_t mode, int32_t frames);
/* @6  (handle) -> NULL; a dead handle is answered unchanged */
HBIOFILE WINAPI SIGSTORECloseBioFile(HBIOFILE handle);
/* @7  (handle) -> 1 after the file was closed and reopened for reading and writing, else 0 */
int32_t WINAPI SIGSTOREUpdateDirectory(HBIOFILE handle);
/* @8  (handle) -> the open file of the handle (opaque), 0 when none */
intptr_t WINAPI SIGSTOREGetFileHandle(HBIOFILE handle);
/* @9  (handle, section, block id, sub-id or 0, 64-byte out or NULL) -> file offset of the
 *     first matching block, 0 when none; out gets its first 16 words in host order */
int32_t WINAPI SIGSTOREFindIndexPtr(HBIOFILE handle, int32_t section, int32_t id, int32_t subId, uint32_t* head64);
/* @11 (handle, item) -> BIOINFO_* value, 0 for other items */
int32_t WINAPI SIGSTOREGetInfo(HBIOFILE handle, int32_t item);
/* @12 (handle, item 1-6, 16-bit value) -> 1, 0 for other items */
int32_t WINAPI SIGSTORESetInfo(HBIOFILE handle, int32_t item, int32_t value);
/* @13 (capacity) -> new text buffer, NULL for 0 or no memory */
HTEXTBUFFER WINAPI SIGSTORECreateTextBuffer(uint16_t capacity);
/* @14 (handle, text buffer or NULL = the handle's own, index, out or NULL) -> (stored length << 16) | id */
int32_t WINAPI SIGSTOREGetTextBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t index, char* out);
/* @15 (handle, text buffer or NULL, index or -1 = append, length < 256, text id, text) -> used count */
int32_t WINAPI SIGSTORESetTextBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t index, int32_t length,
                                     int32_t textId, const char* text);
/* @16 (handle, text buffer or NULL, text id, out or NULL) -> (stored length << 16) | id of the first match, 0 */
int32_t WINAPI SIGSTOREGetTextIDBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t textId, char* out);
/* @17 (handle, text buffer or NULL, text id, text) -> 0; replaces the text when it fits the entry */
int32_t WINAPI SIGSTORESetTextIDBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t textId, const char* text);
/* @20 (source, path, frames per buffer) -> new handle holding a copy of the source's set-up, ready for frames */
HBIOFILE WINAPI SIGSTORECopyNewBioFile(HBIOFILE source, const char* path, int32_t frames);
/* @140 (path, kind 0 normal | 1 element file, mode, frames) -> handle or NULL */
HBIOFILE WINAPI SIGSTOREOpenBioFileEx(const char* path, int32_t kind, int32_t mode, int32_t frames);
/* @141 (path, mode, frames) -> as @5, but mode 4 creates an element file */
HBIOFILE WINAPI SIGSTOREOpenBioExFile(const char* path, int32_t mode, int32_t frames);
/* @199 (kind, out or NULL) -> 1 for kind 1 (out gets the start of the format name), else 0 */
int32_t WINAPI SIGSTOREGetSupportType(int32_t kind, char* buffer);

/* ---- file layout ------------------------------------------------------------------- */

/* @30 (handle) -> 1 after the file header was written, else 0 */
int32_t WINAPI PSGFILECreateBaseHeader(HBIOFILE handle);
/* @31 (handle) -> index of the new section, -1 on failure */
int32_t WINAPI PSGFILEStartRecordWave(HBIOFILE handle);
/* @32 (handle) -> file offset just behind the ended section, 0 on failure */
int32_t WINAPI PSGFILEEndRecordWave(HBIOFILE handle);

/* ---- record and channel information ------------------------------------------------ */

int32_t WINAPI PSGFILESetWaveInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t value);   /* @33 */
int32_t WINAPI PSGFILEGetWaveInfo(HBIOFILE handle, int32_t section, int32_t item);                  /* @34 */
int32_t WINAPI PSGFILESetWaveText(HBIOFILE handle, int32_t section, int32_t item, const char* text); /* @35 */
int32_t WINAPI PSGFILEGetWaveText(HBIOFILE handle, int32_t section, int32_t item, char* out);        /* @36 */
int32_t WINAPI PSGFILESetFrameChInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel,
                                     int32_t value);                                                /* @37 */
int32_t WINAPI PSGFILEGetFrameChInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel); /* @38 */
int32_t WINAPI PSGFILESetFrameChText(HBIOFILE handle, int32_t section, int32_t item, int32_t channel,
                                     const char* text);                                             /* @39 */
int32_t WINAPI PSGFILEGetFrameChText(HBIOFILE handle, int32_t section, int32_t item, int32_t channel,
                                     char* out);                                                    /* @40 */
int32_t WINAPI PSGFILECreateWaveInfo(HBIOFILE handle);                                              /* @41 */
int32_t WINAPI PSGFILECreateFrameChInfo(HBIOFILE handle);                                           /* @42 */
int32_t WINAPI PSGFILEReadRecordInfo(HBIOFILE handle, int32_t section);                             /* @50 */
int32_t WINAPI PSGFILEReadChannelInfo(HBIOFILE handle, int32_t section);                            /* @51 */
int32_t WINAPI PSGFILEGetSignalTypeName(int32_t code, char* out);                                   /* @70 */
int32_t WINAPI PSGFILEUpdateWaveInfo(HBIOFILE handle, int32_t totalSamples);                        /* @72 */
int32_t WINAPI PSGFILEUpdateFrameChInfo(HBIOFILE handle, int32_t section);                          /* @74 */
int32_t WINAPI PSGFILEGetSignalTypeNameEx(int32_t flags, int32_t code, char* out);                  /* @76 */
int32_t WINAPI PSGFILESetNonLinearInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel,
                                       int32_t entry, int32_t a, int32_t b, const char* text);      /* @110 */
int32_t WINAPI PSGFILEGetNonLinearInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t channel,
                                       int32_t entry, int32_t* a, int32_t* b, char* text);          /* @111 */
int32_t WINAPI PSGFILECreateNonLineaInfo(HBIOFILE handle, int32_t channel);                         /* @112 */
int32_t WINAPI PSGFILECreateUserChInfo(HBIOFILE handle);                                            /* @113 */
int32_t WINAPI PSGFILEReadUserChannelInfo(HBIOFILE handle, int32_t section);                        /* @114 */
int32_t WINAPI PSGFILEReadNonLinearInfo(HBIOFILE handle, int32_t section, int32_t subId);           /* @115 */
int32_t WINAPI PSGFILEReadUpdateTotalFrame(HBIOFILE handle, int32_t section);                       /* @116 */

/* ---- frame data ---------------------------------------------------------------------- */

int32_t WINAPI PSGFILECreateFrameBuf(HBIOFILE handle, int32_t frames);                             /* @43 */
int32_t WINAPI PSGFILESetFramePointWave(HBIOFILE handle, int32_t slot, int32_t frames, int32_t channel,
                                        int32_t stride, const int16_t* samples);                    /* @44 */
int32_t WINAPI PSGFILESaveFrameWave(HBIOFILE handle, int32_t frames);                               /* @46 */
/* (handle, section) -> 1 when block 140 was found and its frame length is positive and, once the channels
 * were read, its record size is 24 plus their frame sizes; else 0 */
int32_t WINAPI PSGFILEReadFrameInfo(HBIOFILE handle, int32_t section);                              /* @52 */
int32_t WINAPI PSGFILEReadFrameWave(HBIOFILE handle, int32_t section, int32_t seconds);             /* @53 */
int32_t WINAPI PSGFILEGetFrameWave(HBIOFILE handle, int32_t section, int32_t channel, int16_t* out); /* @54 */
int32_t WINAPI PSGFILECreateReadFrameBuf(HBIOFILE handle, int32_t section, int32_t seconds);        /* @55 */
int32_t WINAPI PSGFILESetFramePointEvent(HBIOFILE handle, int32_t slot, int32_t frames, int32_t channel,
                                         int32_t stride, int32_t step, const int16_t* samples);     /* @73 */
int32_t WINAPI PSGFILESetFramePointWaveEx(HBIOFILE handle, int32_t kind, int32_t slot, int32_t frames,
                                          int32_t channel, int32_t stride, const int16_t* samples); /* @75 */
/* (handle, section, 16-bit code, channel, frame, sample) -> file offset written; -1 for a bad handle, section or
 * channel, a frame or sample outside the section's recorded frames, a read-only file or a failed write */
int32_t WINAPI PSGFILEChangeEventData(HBIOFILE handle, int32_t section, int32_t code, int32_t channel,
                                      int32_t frame, int32_t sample);                               /* @77 */
/* (handle, section, position in seconds (may be negative), span) -> 16-bit words read, -1 when the frame data
 * is not readable; frames before the start or past the end read as silence */
int32_t WINAPI PSGFILEReadFrameWaveEx(HBIOFILE handle, int32_t section, int32_t seconds, int32_t span); /* @120 */
int32_t WINAPI PSGFILEGetFrameWaveEx(HBIOFILE handle, int32_t section, int32_t channel, int16_t* out,
                                     int32_t offset, int32_t seconds);                              /* @121 */

/* ---- event table, score table, texts, user blocks ------------------------------------ */

int32_t WINAPI PSGFILECreateEventInfo(HBIOFILE handle);                                             /* @47 */
int32_t WINAPI PSGFILECreateTextInfo(HBIOFILE handle, HTEXTBUFFER buffer, int32_t id, int32_t count); /* @48 */
int32_t WINAPI PSGFILECreateScoreInfo(HBIOFILE handle, int32_t closeFlag);                          /* @49 */
int32_t WINAPI PSGFILEReadTextInfo(HBIOFILE handle, HTEXTBUFFER buffer, int32_t section, int32_t id); /* @56 */
int32_t WINAPI PSGFILEReadScoreInfo(HBIOFILE handle, int32_t section, int32_t subId);               /* @58 */
int32_t WINAPI PSGFILEReadEventInfo(HBIOFILE handle, int32_t section);                              /* @59 */
int32_t WINAPI PSGFILECreateEventTable(HBIOFILE handle, int32_t section, int32_t subId, int32_t entries,
                                       int32_t labelSize);                                          /* @60 */
int32_t WINAPI PSGFILECreateScoreTable(HBIOFILE handle, int32_t subId, int32_t epochs);             /* @61 */
int32_t WINAPI PSGFILESetEventTableInfo(HBIOFILE handle, int32_t section, int32_t entry, int32_t code,
                                        const char* label);                                         /* @62 */
int32_t WINAPI PSGFILEGetEventTableInfo(HBIOFILE handle, int32_t section, int32_t entry, int32_t* code,
                                        char* label);                                               /* @63 */
int32_t WINAPI PSGFILESetScoreTableInfo(HBIOFILE handle, int32_t item, int32_t index, int32_t value); /* @64 */
int32_t WINAPI PSGFILEGetScoreTableInfo(HBIOFILE handle, int32_t item, int32_t index, int32_t* out); /* @65 */
int32_t WINAPI PSGFILESetScoreTableText(HBIOFILE handle, int32_t item, int32_t value, const char* title); /* @66 */
int32_t WINAPI PSGFILEGetScoreTableText(HBIOFILE handle, int32_t item, int32_t value, char* out);    /* @67 */
int32_t WINAPI PSGFILEGetUserDataNum(HBIOFILE handle, int32_t section, int32_t id, int32_t subId);  /* @71 */
int32_t WINAPI PSGFILECreateUserText(HBIOFILE handle, HTEXTBUFFER buffer, int32_t subId, int32_t count); /* @80 */
int32_t WINAPI PSGFILECreateUserByte(HBIOFILE handle, int32_t subId, int32_t count, const uint8_t* values); /* @81 */
int32_t WINAPI PSGFILECreateUserWord(HBIOFILE handle, int32_t subId, int32_t count, const uint16_t* values); /* @82 */
int32_t WINAPI PSGFILECreateUserShort(HBIOFILE handle, int32_t subId, int32_t count, const int16_t* values); /* @83 */
int32_t WINAPI PSGFILECreateUserDword(HBIOFILE handle, int32_t subId, int32_t count, const uint32_t* values); /* @84 */
int32_t WINAPI PSGFILECreateUserLong(HBIOFILE handle, int32_t subId, int32_t count, const int32_t* values); /* @85 */
int32_t WINAPI PSGFILECreateUserFloat(HBIOFILE handle, int32_t subId, int32_t count, const float* values); /* @86 */
int32_t WINAPI PSGFILEReadUserText(HBIOFILE handle, HTEXTBUFFER buffer, int32_t section, int32_t subId); /* @90 */
int32_t WINAPI PSGFILEReadUserByte(HBIOFILE handle, int32_t section, int32_t subId, uint8_t* out, int32_t capacity); /* @91 */
int32_t WINAPI PSGFILEReadUserWord(HBIOFILE handle, int32_t section, int32_t subId, uint16_t* out, int32_t capacity); /* @92 */
int32_t WINAPI PSGFILEReadUserShort(HBIOFILE handle, int32_t section, int32_t subId, int16_t* out, int32_t capacity); /* @93 */
int32_t WINAPI PSGFILEReadUserDword(HBIOFILE handle, int32_t section, int32_t subId, uint32_t* out, int32_t capacity); /* @94 */
int32_t WINAPI PSGFILEReadUserLong(HBIOFILE handle, int32_t section, int32_t subId, int32_t* out, int32_t capacity); /* @95 */
int32_t WINAPI PSGFILEReadUserFloat(HBIOFILE handle, int32_t section, int32_t subId, float* out, int32_t capacity); /* @96 */
int32_t WINAPI PSGFILEUpdateEventInfo(HBIOFILE handle, int32_t section);                            /* @101 */
int32_t WINAPI PSGFILEUpdateTextInfo(HBIOFILE handle, int32_t section, int32_t id, int32_t textId,
                                     const char* text);                                             /* @102 */
int32_t WINAPI PSGFILEUpdateScoreInfo(HBIOFILE handle, int32_t subId);                              /* @103 */
int32_t WINAPI PSGFILECreateUserInfo(HBIOFILE handle, int32_t section, int32_t id, int32_t subId,
                                     const uint32_t* words, int32_t count);                         /* @104 */
/* (handle, section, id, sub-id or 0, out or NULL) -> the stored word count, bounded by the block's own length;
 * callers ask with NULL first and size their buffer; with out, the words in host order (0 on a short read) */
int32_t WINAPI PSGFILEReadUserInfo(HBIOFILE handle, int32_t section, int32_t id, int32_t subId,
                                   uint32_t* out);                                                  /* @105 */

/* ---- element files, montages, average-reference selection, source derivations -------- */

int32_t WINAPI PSGFILESetFrameEleInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t element,
                                      int32_t value);                                               /* @142 */
int32_t WINAPI PSGFILEGetFrameEleInfo(HBIOFILE handle, int32_t section, int32_t item, int32_t element); /* @143 */
int32_t WINAPI PSGFILESetFrameEleText(HBIOFILE handle, int32_t section, int32_t item, int32_t element,
                                      const char* text);                                            /* @144 */
int32_t WINAPI PSGFILEGetFrameEleText(HBIOFILE handle, int32_t section, int32_t item, int32_t element,
                                      char* out);                                                   /* @145 */
int32_t WINAPI PSGFILECreateFrameEleInfo(HBIOFILE handle);                                          /* @146 */
int32_t WINAPI PSGFILECreateFrameMontInfo(HBIOFILE handle, int32_t montage);                        /* @147 */
int32_t WINAPI PSGFILEReadMontageInfo(HBIOFILE handle, int32_t section, int32_t montage);           /* @148 */
int32_t WINAPI PSGFILESetAVSelect(HBIOFILE handle, int32_t section, int32_t count, const int32_t* values); /* @150 */
int32_t WINAPI PSGFILEGetAVSelect(HBIOFILE handle, int32_t section, int32_t* out);                  /* @151 */
int32_t WINAPI PSGFILECreateAVSelect(HBIOFILE handle);                                              /* @152 */
int32_t WINAPI PSGFILEReadAVSelect(HBIOFILE handle, int32_t section);                               /* @153 */
int32_t WINAPI PSGFILESetSDPattern(HBIOFILE handle, int32_t section, int32_t item, int32_t pattern,
                                   int32_t index, int32_t value);                                   /* @154 */
int32_t WINAPI PSGFILEGetSDPattern(HBIOFILE handle, int32_t section, int32_t item, int32_t pattern,
                                   int32_t index);                                                  /* @155 */
int32_t WINAPI PSGFILECreateSDPattern(HBIOFILE handle);                                             /* @156 */
int32_t WINAPI PSGFILEReadSDPattern(HBIOFILE handle, int32_t section);                              /* @157 */

#ifdef __cplusplus
}
#endif

#endif
