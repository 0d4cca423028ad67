/* BRAINWATCH: the waveform monitor window library.
 *
 * One window class, BRAINWATCHCLASS, draws the channels of a page with their scales,
 * grids, marks and annotations; BRAINWATCHRESPPANEL is its event-panel class. Both are
 * registered while the library is loaded. The owner drives a monitor by the BWM_*
 * messages below, sets and reads display properties by number (BWP_*) and receives
 * WM_COMMAND(MAKEWPARAM(control id, BWN_* code), monitor window) notifications.
 *
 * Pointers passed in lParam are read only during the message; the monitor copies what
 * it keeps. Messages that carry two values pack them as MAKELONG(low, high). On this
 * 64-bit system a message whose payload has a length the monitor cannot see carries that
 * length in bits 32-63 of wParam ("avail" below): the monitor copies at most that many
 * values and zero-fills the rest of its copy, so a short buffer never overruns. */
#ifndef BRAINWATCH_H
#define BRAINWATCH_H

#include "sysabi.h"

#define BRAINWATCH_CLASS "BRAINWATCHCLASS"
#define BRAINWATCH_PANEL_CLASS "BRAINWATCHRESPPANEL"
#define BRAINWATCH_MAX_CHANNELS 512
#define BRAINWATCH_MAX_ANNOTATIONS 50
#define BRAINWATCH_EPOCH_LABELS 100

#ifdef __cplusplus
extern "C" {
#endif
/* @1 () -> 100. Loading the library registers both window classes. */
uint16_t WINAPI BRAINWATCHGetVersion(void);
#ifdef __cplusplus
}
#endif

/* Caller's record of BWM_ADDANNOTATION (10 bytes are read). */
#pragma pack(push, 1)
typedef struct BRAINWATCHANNOTATION {
  uint16_t kind;          /* 0 free; drawn when above 0xC000 or height is not 0 */
  uint16_t reserved;
  int32_t position;       /* page sample (base rate) */
  uint16_t heightPercent; /* 0: stacked from the bottom */
} BRAINWATCHANNOTATION;
#pragma pack(pop)

/* Caller's record of BWM_DRAWRECORD. Each handle is a movable global block of signed
 * 16-bit samples; its size is checked before the samples are read. */
typedef struct BRAINWATCHDRAWRECORD {
  int32_t start;          /* base-rate samples within the page */
  int32_t end;
  int32_t ignored;
  int32_t divisorRate;    /* refused unless positive */
  int32_t rates[128];
  void* blocks[128];      /* HGLOBAL */
} BRAINWATCHDRAWRECORD;

/* Caller's item of BWM_DRAWOVERLAYITEMS, 168 bytes each. Times are page positions in
 * base-rate samples; texts of kinds 1 to 3 hold lines separated by commas. */
#define BWOI_LEVELBAR 1    /* bar at the channel's level line */
#define BWOI_TRACEBOX 2    /* outline around the trace's swing between start and end */
#define BWOI_TRACEFILL 3   /* the same box filled */
#define BWOI_SPANBOX 10    /* outline over the full height */
#define BWOI_SPANFILL 11   /* filled span over the full height */
#define BWOI_TOPBAR 98     /* bar `channel` pixels under the top edge */
#define BWOI_BOTTOMBAR 99  /* bar `channel` pixels above the bottom edge */
#pragma pack(push, 1)
typedef struct BRAINWATCHOVERLAYITEM {
  uint16_t kind;
  uint16_t colour;        /* colour table entry 0..15; higher entries are skipped */
  uint16_t lineStyle;     /* 1 dashed, 2 dotted, other solid (outlined kinds) */
  uint16_t reserved;
  int32_t channel;        /* display channel (kinds 1-3); distance from the edge (98, 99) */
  int32_t rate;           /* samples per second of the channel's page copy (kinds 2, 3) */
  int32_t start;
  int32_t end;
  uint8_t reserved2[16];
  char text[128];         /* read within its 128 bytes, terminated or not */
} BRAINWATCHOVERLAYITEM;
#pragma pack(pop)

/* ---- messages (WM_USER + n) ------------------------------------------------------- */
#define BWM_ATTACH 1124
/* wParam owner window; lParam -. Result 0. Stores the owner, posts BWN_MODECHANGED. */
#define BWM_SETPROPERTY 1126
/* wParam MAKELONG(BWP_* number, index); lParam value. Result 0. */
#define BWM_GETPROPERTY 1127
/* wParam MAKELONG(BWP_* number, index); lParam -. Result the value (16-bit ones zero-
 * extended); 0 for an unserved number, an index out of range or no state record. */
#define BWM_SETSTRING 1128
/* wParam MAKELONG(kind, index); lParam text. Result 0. Kind 1 channel label, 2 channel
 * unit (index < 512, 31 bytes kept), 10 annotation editor text (127), 20 area popup
 * text (index 0..7, 127). */
#define BWM_GETSTRING 1129
/* wParam MAKELONG(kind 1, 2 or 10, index); lParam buffer of at least 128 bytes.
 * Result the length copied (16 bits). */
#define BWM_REBUILD 1130
/* wParam level 0, 1, 5 or 10; lParam -. Result 0. Discards both layers and redraws. */
#define BWM_ALLOCSWEEP 1131
/* wParam -; lParam -. Result 1 allocated, 0 failed. A new zero-filled live ring of
 * (mark channels + channel count + 1) x page rate x 2400 + 256 bytes (refused above 1 GiB or
 * without a positive page rate); sweep position 0; decimation = rate / page rate, at least 1. */
#define BWM_NOTIFYOWNER 1132
/* wParam BWN_* code; lParam -. Result 0. Posts that code to the owner. */
#define BWM_SETSWEEPMODE 1134
/* wParam value; lParam -. Result 0. sweepMode := value. */
#define BWM_GETSWEEPMODE 1135
/* wParam -; lParam -. Result sweepMode. */
#define BWM_SETPAGESPAN 1136
/* wParam -; lParam page span in seconds (low word, 1..600, others refused). Result 0.
 * Resets the sweep and every channel's trace state; pageSamples = span x page rate. */
#define BWM_REBUILDBACK 1137
/* wParam -; lParam -. Result 0. New background layer, strip positions recomputed. */
#define BWM_RESETSWEEP 1138
/* wParam -; lParam -. Result 0. Sweep position, value counter and every channel's trace
 * and running-value state reset. */
#define BWM_REDRAWBACK 1139
/* wParam -; lParam -. Result 0. New background layer, calibration bar redrawn. */
#define BWM_SETDRAWWORD 1140
/* wParam scale mode (0 full scale, else sensitivity); lParam -. Result 0. As BWM_REDRAWBACK. */
#define BWM_BASELINE 1141
/* wParam low byte 0, 1, 10 or 20, second byte a channel; lParam -. Result 0. */
#define BWM_TAKECHVALUE 1142
/* wParam channel; lParam -. Result the channel's baseline, which is cleared. */
#define BWM_CENTERCHANNEL 1143
/* wParam channel; lParam -. Result 0. Moves the channel's strip. */
#define BWM_FEEDBLOCK 1144
/* wParam frame count (bits 0-31) | avail << 32 (16-bit words at lParam; 0: not given);
 * lParam interleaved frames of BWP_FRAMEBYTES bytes: a marker word first when there are mark
 * channels, then one signed 16-bit sample per display channel. Result the new sweep position;
 * -1 not sweeping (mode 0 or 2), no page, frames too short for the channels in use, a buffer
 * shorter than the block, or a block that does not fit the ring (nothing stored); -2 no ring.
 * Every rate / page rate-th frame is kept; marks of frames not kept move on to the next kept
 * frame. Posts BWN_SWEEP6 (stopped at the end), BWN_SWEEP5 (wrap), BWN_SWEEP (wrap, with
 * BWP_WRAPNOTIFY), BWN_SWEEP12 / BWN_SWEEP20 (baseline of all / one channel taken). */
#define BWM_CLEARTRACES 1145
/* wParam -; lParam -. Result 0. Trace layer := background, epoch grid and caption drawn,
 * panel data requested (BWN_*PANELDATA), sweep position 0. */
#define BWM_PAGEWAVE 1146
/* wParam MAKELONG(display channel, channel rate) | avail << 32; lParam signed 16-bit
 * samples. Result 0. Copies n = rate x pageSamples / page rate samples (at most avail,
 * the rest zero) and draws them over the whole width. */
#define BWM_PAGEMARKS 1147
/* wParam MAKELONG(-, mark channel rate (0 none)) | avail << 32; lParam 16-bit mark words
 * or NULL. Result 0. Draws the marks, then the annotations. */
#define BWM_PAGEDONE 1148
/* wParam -; lParam -. Result 0. Shows the trace layer and the calibration bar. */
#define BWM_SWEEPCALPULSE 1149
/* wParam pulse kind 1 square, 2 sine (others nothing); lParam -. Result 0. Over the ring:
 * every shown channel whose calibration method (BWP_CHCAL24) is the kind gets BWP_CHCALVU and
 * BWP_CHCALMEASURED (0 when no pulse was found). Posts BWN_VALUES; sweepMode 2 meanwhile. */
#define BWM_SWEEPCALSTEP 1150
/* wParam step 0, 1 or 2; lParam window in ms from the cursor. Result 0. Over the ring: means
 * into level1/level2 (method 3: calVU the full, 4: the half difference), step 2 offsetAD
 * (method 5); methods 5 and 7 also store the step levels or extremes (BWP_CHSTEPMIN/MAX). */
#define BWM_CALPULSE 1151
/* wParam pulse kind 1 or 2; lParam -. Result 0. As BWM_SWEEPCALPULSE over the page copies. */
#define BWM_CALMEASURE 1152
/* wParam step 0, 1 or 2; lParam window in ms. Result 0. As BWM_SWEEPCALSTEP over the page
 * copies, without the step levels and extremes. */
#define BWM_SWEEPMEAN 1153
/* wParam channel; lParam window in ms. Result the mean from the ring buffer, 0 without data. */
#define BWM_SETCURSORMODE 1154
/* wParam cursor mode 0 none, 1 time cursor, 2 zoom box, 3 area box, 4 %TIME marking;
 * lParam -. Result 0. Erases the cursor, sets the mode (placed unless 0), draws it with
 * its values and posts BWN_MODECHANGED. */
#define BWM_MEASURECHANNEL 1155
/* wParam channel; lParam window in ms. Result the mean from the page copy, 0 without data. */
#define BWM_DRAWRECORD 1156
/* wParam -; lParam BRAINWATCHDRAWRECORD*. Result -1 always. Draws the samples start..end
 * of every shown channel 0..127 whose block holds them. */
#define BWM_SETCURSORPOINT 1157
/* wParam position in page samples; lParam -. Result 0. Cursor mode 1 only: ends a drag
 * of the calibration scale and draws the time cursor there (without values). */
#define BWM_MEASUREVALUE 1158
/* wParam MAKELONG(channel, 0 level before / 1 level after / 2 step height); lParam window
 * in ms. Result the value from the page copy, 0 when the window holds no step. */
#define BWM_SETEVENTITEM 1159
/* wParam MAKELONG(item < 100, code); lParam name (31 bytes kept). Result 0. */
#define BWM_CLEARMARKS 1160
/* wParam -; lParam -. Result 0. Clears the %TIME marks: page span x 20 slots of 50 ms. */
#define BWM_SETCAPTION 1161
/* wParam low word < 1280: its high byte is the entry 0..4, the whole word its code (entry 0
 * is the drawn caption, its code the placement 1..6); lParam text (63 bytes kept). Result 0. */
#define BWM_EPOCHLABEL 1162
/* wParam MAKELONG(label index, shown word: 0 clears all labels); lParam label (31 bytes
 * kept, longer texts cut). Result 0. An index of 100 or more stores nothing. */
#define BWM_GETOFFSETPOINT 1163
/* wParam channel; lParam ms after the cursor. Result the ring-buffer sample (signed), 0 for a
 * channel not shown. Posts BWN_VALUES; traces "OnGetOffsetPntChData = %i  %i". */
#define BWM_SHOWPANEL 1164
/* wParam panel 0..4; lParam -. Result the panel window, NULL otherwise. */
#define BWM_HIDEPANEL 1165
/* wParam panel; lParam -. Result 0. */
#define BWM_SETPANELEVENTS 1166
/* wParam MAKELONG(panel 0..5, ms per element 1 or more) | avail << 32; lParam 16-bit codes
 * or NULL. Result the new element count (page span x 1000 / ms) when lParam is an array,
 * else 0. At most avail codes are read, the rest of the new array is 0. A step of 0 ms is
 * refused: nothing changes and the result is 0. The panel is not redrawn. */
#define BWM_GETPANELEVENTS 1167
/* wParam MAKELONG(panel 0..4, capacity in elements) [| capacity << 32 for arrays of more
 * than 65535 elements]; lParam buffer. Result the element count when the panel copied its
 * array (only after a user edit and only for a capacity equal to the count), else 0. */
#define BWM_GETPANELAREA 1170
/* wParam panel 0..4; lParam item 0 area start / 1 area end (seconds). Result the shown
 * panel's answer, -1 without a panel. */
#define BWM_DRAWBLOCK 1172
/* wParam frame count; lParam interleaved block of frameBytes (BWP_FRAMEBYTES) per frame,
 * word c of a frame = display channel c. Result 0. Refused when a frame cannot hold the
 * channels in use. */
#define BWM_MARKBLOCK 1173
/* wParam count of mark words; lParam mark words. Result 0. */
#define BWM_GETMETAFILE 1174
/* wParam MAKELONG(1 enhanced / 0 Windows metafile, pen choice 0 screen / 1 black); lParam
 * MAKELONG(width, height), 0 = baseRate x 5 wide, the trace rectangle's proportions. Result
 * the HENHMETAFILE or HMETAFILE, owned by the caller; NULL for other kinds. The shown
 * channels fill the height in equal strips, each page copy drawn whole. */
#define BWM_NULL151 1175
/* wParam any; lParam any. Result 0 (1176 too). */
#define BWM_DRAWPAGETODC 1177
/* wParam device context; lParam MAKELONG(width, height) as BWM_GETMETAFILE. Result the
 * channels drawn; the vertical scale is the screen's. */
#define BWM_SETMEASUREWINDOW 1178
/* wParam length in ms; lParam offset from the cursor in ms. Result 0. */
#define BWM_COPYCHANNEL 1179
/* wParam channel | avail << 32; lParam 16-bit buffer. Result the samples copied: the
 * measurement window from the ring, wrapping at the page end, at most avail. */
#define BWM_SETLEVELTABLE 1184
/* wParam MAKELONG(item, channel < 512); lParam value. Result 0. Item 0 the band count (at
 * most 8 kept), 2 + 2j band j's centre, 3 + 2j its width (A/D counts); j below the count. */
#define BWM_SETLEVELLABEL 1185
/* wParam MAKELONG(band < count, channel < 512); lParam label (31 bytes kept). Result 0. */
#define BWM_CLEAROFFSETS 1204
/* wParam non-zero: rebuild and notify; lParam -. Result 0. */
#define BWM_SETSWEEPFLAG 1205
/* wParam 0 run the sweep (mode 1) and clear stop-at-end, 1 clear stop-at-end, 2 stop at the
 * end of this sweep, 3 reset the sweep and stop at its end; lParam -. Result 0. */
#define BWM_ADDANNOTATION 1206
/* wParam BRAINWATCHANNOTATION*; lParam text (100 bytes at most). Result -1 always; added
 * only while BWP_ANNOTATIONS is set and fewer than 50 are in use. */
#define BWM_CLEARANNOTATIONS 1207
/* wParam -; lParam -. Result 0. Removes all annotations. */
#define BWM_DRAWOVERLAYITEMS 1214
/* wParam MAKELONG(item count, bit 0: draw the item texts); lParam BRAINWATCHOVERLAYITEM
 * array. Result -1. Draws into the trace layer (shown with the next BWM_PAGEDONE or
 * paint); nothing without a trace layer or with a count of 0. */
#define BWM_SETCHWORDS 1215
/* wParam MAKELONG(150 value offset / 151 its divisor / 152 its scale, channel); lParam
 * value. Result 0. */

/* ---- event panel messages (BWPM_*, sent by the monitor to its BRAINWATCHRESPPANEL
 * windows; control id of panel n = 2000 + n; n 0 Resp, 1 Arousal, 2 PLM, 3 Snore, 4 Pes).
 * A panel without its monitor's state record answers 0 (-1 for BWPM_GETAREA). */
#define BWPM_ATTACH 1124
/* wParam owner window; lParam control id (2000..2005 set the panel index). Result 0. */
#define BWPM_SETRECORD 1125
/* wParam the monitor's state handle; lParam 0. Result 0. */
#define BWPM_REDRAW 1130
/* wParam 0; lParam 0. Result 0. Invalidates without erasing. */
#define BWPM_NOTIFY 1132
/* wParam notification code; lParam 0. Result 0. Posts the code to the owner. */
#define BWPM_GETEVENTS 1167
/* wParam MAKELONG(panel, count n) [| n << 32]; lParam buffer. Result the element count
 * when the array was edited and n <= the count (the first n codes copied), else 0. */
#define BWPM_CLEAREVENT 1168
/* wParam -; lParam -. Result 0. Deletes the event holding element selStart (0 included). */
#define BWPM_GETSELECTION 1169
/* wParam panel; lParam 0 or 1. Result MAKELONG(selStart or selEnd, element count), else 0. */
#define BWPM_GETAREA 1170
/* wParam panel; lParam 0 or 1. Result areaStartSec or areaEndSec, -1 otherwise. */
#define BWPM_EDITSTART 1194
/* wParam MAKELONG(0, channel); lParam x in panel pixels. Result 0. Starts a selection. */
#define BWPM_EDITDRAG 1195
/* wParam MAKELONG(0, channel); lParam x. Result 0. Extends the selection. */
#define BWPM_EDITEND 1196
/* wParam MAKELONG(0 popup menu / 1 quick scoring, channel); lParam x. Result 0. */
#define BWPM_SETBOUND 1199
/* wParam MAKELONG(0 selStart / 1 selEnd, channel); lParam x. Result 0. */

/* Panel commands (WM_COMMAND to a panel, code = class x 256 + subtype): 2500/2600/2700/
 * 2780 clear the selection; 2510-2513, 2520-2523 hypopnoea/apnoea + subtype; 2530 Cheyne-
 * Stokes; 2601 arousal; 2710-2713/2720-2723/2730-2733 left/right/both legs + subtype;
 * 2781-2784 Pes subtype 0-3; 2501 the preset code; 2800/2801/2802/2804 delete request.
 * Notifications a panel posts to the monitor: 21 press, 22 drag, 23 selection finished;
 * 51/53/55/57/59 edited (panels 0-1/2/3/4/5); 60 + n delete requested (area by BWPM_GETAREA). */

/* ---- properties (BWM_SETPROPERTY / BWM_GETPROPERTY); bits, index, access ---------- */
#define BWP_CHANGED 1          /* 16, -, a write stores 1 whatever the value */
#define BWP_CHCOUNTA 2         /* 16, -, rw: display channels announced (512) */
#define BWP_CHCOUNT 3          /* 16, -, rw: channel strips in use (8), at most 512 are used */
#define BWP_SWEEPMODE 4        /* 16, -, rw: 1 sweeping, 2 measuring, 0 stopped */
#define BWP_MARKCHANNELS 5     /* 16, -, rw: leading mark channels */
#define BWP_RATE 6             /* 32, -, rw: frame rate (1000) */
#define BWP_PAGERATE 7         /* 32, -, rw: page samples per second (200) */
#define BWP_FRAMEBYTES 8       /* 32, -, rw: bytes of one interleaved frame */
#define BWP_ADBITS 9           /* 16, -, rw: 12, 14, else 16 */
#define BWP_COLORINDEX 10      /* 16, table < 32, rw: kept for the owner */
#define BWP_COLOR 11           /* 32, table < 32, rw: COLORREF; its pen follows at the next resize */
#define BWP_CRTHEIGHT 12       /* 32, -, rw: screen height in mm (220) */
#define BWP_CALSIZE 13         /* 32, -, rw: calibration mark height in mm (5) */
#define BWP_OWNERVALUE14 14    /* 32, 0/1, rw: a write stores the low 16 bits */
#define BWP_MAG 15             /* 32, 0 num / 1 den, rw: 0 ignored */
#define BWP_PAGESPAN 16        /* 32, -, read only (BWM_SETPAGESPAN) */
#define BWP_CALCFACTORS 17     /* -, -, write only: unitsPerCount := calEU / calVU of shown channels */
#define BWP_EPOCHTIME 18       /* 32, -, rw: epoch length in seconds */
#define BWP_PAGESTART 19       /* 32, -, rw: page start in samples */
#define BWP_CHSHOW 20          /* 16, channel, rw (1) */
#define BWP_CHTYPE 21          /* 16, channel, rw: SIGNALTYPE */
#define BWP_CHCALEU 22         /* 32, channel, rw (50) */
#define BWP_CHCALVU 23         /* 32, channel, rw (409) */
#define BWP_CHCAL24 24         /* 16, channel, rw: calibration method */
#define BWP_CHCALMEASURED 25   /* 16, channel, rw */
#define BWP_CHSENS 26          /* 32, channel, rw: thousandths of a unit per mm; a write sets the copy too */
#define BWP_CHOFFSETCAL 27     /* 32, channel, rw */
#define BWP_CHOFFSETAD 28      /* 32, channel, rw */
#define BWP_CHINFO32 29        /* 16, channel, rw: colour entry of the trace (1) */
#define BWP_CHVALUEMODE 30     /* 16, channel, rw: bits 4-7 the segment mode */
#define BWP_CHMARK 31          /* 16, channel, rw */
#define BWP_CURSORMODE 32      /* 16, -, rw: a write erases the cursor and posts BWN_MODECHANGED (2) */
#define BWP_CURSORPLACED 33    /* 16, -, read only */
#define BWP_SELCHANNEL 34      /* 32, 0 clicked / 1 menu channel, read only (-1) */
#define BWP_AREASTART 35       /* 32, -, read only; 0 while no cursor is placed */
#define BWP_AREAEND 36         /* 32, -, read only; 0 while no cursor is placed */
#define BWP_CURSORPOS 37       /* 32, -, rw; reads 0 while no cursor is placed */
#define BWP_FIXSCALETIME 38    /* 32, -, rw (500 ms) */
#define BWP_FIXSCALEAMP 39     /* 32, -, rw (75 uV) */
#define BWP_SHOWLABEL 40       /* 16, -, rw (1) */
#define BWP_OWNERWORD41 41     /* 16, -, rw */
#define BWP_OWNERWORD42 42     /* 16, -, rw (1) */
#define BWP_MARKMODE 43        /* 16, -, rw: bit 0 lines, 1 texts, 4 texts decide (3) */
#define BWP_SHOWGRID 44        /* 16, -, rw: 1 seconds, 2 with fifths */
#define BWP_SHOWCALVALUE 45    /* 16, -, rw */
#define BWP_SHOWFIXSCALE 46    /* 16, -, rw */
#define BWP_MENUCURSORS 47     /* 16, -, rw (1) */
#define BWP_CURSORBRACKET 48   /* 16, -, rw */
#define BWP_SHOWEPOCHGRID 49   /* 16, -, rw */
#define BWP_P50 50             /* 16, -, rw: "Cursor Value" offered */
#define BWP_CURSORVALUE 51     /* 16, -, rw */
#define BWP_SWEEPMARKERS 52    /* 16, -, rw */
#define BWP_P53 53             /* 16, -, rw: calibration menu items offered */
#define BWP_CLIP 54            /* 16, -, rw (1) */
#define BWP_LABELCHCOLOR 55    /* 16, -, rw */
#define BWP_CHLABELALARM 56    /* 16, channel, rw */
#define BWP_BRACKETLENGTH 57   /* 32, -, rw */
#define BWP_MARKTEXTMSG 58     /* 16, -, write only: message sent for mark texts */
#define BWP_CHLEVELVALUE 59    /* 32, channel, rw */
#define BWP_PANELP60 60        /* 32, panel < 6, rw: position % */
#define BWP_PANELP61 61        /* 32, panel < 6, rw: height % */
#define BWP_PANELP62 62        /* 16, panel < 6, rw: panel kind */
#define BWP_PANELP63 63        /* 32, panel < 6, rw: default event ms */
#define BWP_PANELP64 64        /* 32, panel < 6, rw: minimum event ms */
#define BWP_PANELP65 65        /* 16, panel < 6, rw: preset code */
#define BWP_CHLABELBACK 66     /* 16, channel, rw */
#define BWP_LANGUAGE 70        /* 16, -, rw (1 Japanese) */
#define BWP_SWEEPLINE 71       /* 16, -, rw */
#define BWP_FULLSCALE 72       /* 32, -, rw (5) */
#define BWP_MENUVIEWMAG 73     /* 16, -, rw */
#define BWP_POSLINE 74         /* 32, -, rw */
#define BWP_WRAPNOTIFY 75      /* write 16 -: wrap notification; read 32 channel: its level1 */
#define BWP_CHLEVEL2 76        /* 32, channel, read only */
#define BWP_CHSTEPMIN 77       /* 32, channel, read only */
#define BWP_CHSTEPMAX 78       /* 32, channel, read only */
#define BWP_CHAUTOBASE 80      /* 16, channel, rw: 1 first sample, 2 baseline */
#define BWP_HGRID 81           /* 16, -, rw: 1 centre lines, 2..16 divisions */
#define BWP_MENUCLIPCOPY 82    /* 16, -, rw */
#define BWP_SHOWSELDURATION 83 /* 16, -, rw */
#define BWP_BACKEPOCHGRID 84   /* 16, -, rw */
#define BWP_MENUPAGETIME 85    /* 16, -, write only */
#define BWP_REQPAGESPAN 86     /* 32, -, read only */
#define BWP_VALUEDIVISION 87   /* 32, -, rw (5) */
#define BWP_P88 88             /* 16, -, rw: value-division segments on */
#define BWP_MENUSENS 89        /* 16, -, rw */
#define BWP_MENUVALUEMODE 90   /* 16, -, rw */
#define BWP_MENUBASELINE 91    /* 16, -, rw */
#define BWP_CHBASELINEMENU 92  /* 16, channel, rw */
#define BWP_CHAMPGRID 93       /* 32, channel, rw */
#define BWP_SHOWAMPGRID 94     /* 16, -, rw */
#define BWP_AREAMENU 95        /* 16, -, rw */
#define BWP_CHPANELLINK 96     /* 32, channel, rw */
#define BWP_COLORBYSUBTYPE 97  /* 16, -, rw */
#define BWP_PANELSYNC 98       /* 16, -, rw */
#define BWP_CAPTIONCOLOR 100   /* 32, caption < 5, write only */
#define BWP_CAPTIONBACK 101    /* 32, caption < 5, write only */
#define BWP_CHOVERLAY1 110     /* 32, channel, rw */
#define BWP_CHOVERLAY2 111     /* 32, channel, rw */
#define BWP_CHOVERLAY3 112     /* 32, channel, rw */
#define BWP_CHOVERLAY4 114     /* 32, channel, rw */
#define BWP_CHCLEARBASELINE 120 /* 32, channel, write only: clears the baseline */
#define BWP_AUTOSENSSPAN 121   /* 16, channel, rw: automatic-sensitivity limit in seconds */
#define BWP_AUTOGAIN 122       /* 16, -, rw */
#define BWP_WAVEPOS 123        /* 16, -, rw */
#define BWP_TRACEMARGIN 124    /* 32, -, write only (22) */
#define BWP_P125 125           /* 16, -, rw: gestures */
#define BWP_LEGCHANNELS 126    /* 32, index < 4, rw */
#define BWP_P127 127           /* 16, -, write only: wheel notifies */
#define BWP_ANNOTATIONS 130    /* 16, -, rw */
#define BWP_ANNOTPOS 131       /* 32, -, read only: + page start */
#define BWP_ANNOTHEIGHT 132    /* 32, -, read only */
#define BWP_ANNOTINDEX 133     /* 32, -, read only: index + 1 */
#define BWP_OWNERWORD134 134   /* 16, -, rw: annotation lines */
#define BWP_MENUMANUALEVENT 140 /* 16, -, rw */
#define BWP_CLIPTYPE 141       /* 16, type < 32, rw (1) */
#define BWP_MENULEVEL 142      /* 16, -, rw */
#define BWP_CHLEVELMODE 143    /* 16, channel, rw */
#define BWP_CHOWNERVALUE144 144 /* 32, channel, rw */
#define BWP_VALUEFONT 145      /* 32, -, write only: height 4 or more makes an "Arial" font */
#define BWP_CHVALUEOFFSET 150  /* 32, channel, read only (BWM_SETCHWORDS 150) */
#define BWP_CHVALUEDIVISOR 151 /* 32, channel, read only (BWM_SETCHWORDS 151) */
#define BWP_AREAMENUCOUNT 160  /* 16, -, write only: 0..8 */
#define BWP_AREAMENUID 161     /* 16, -, write only */
#define BWP_AREAMENUTARGET 162 /* 32, -, write only: window of the area popup commands */

/* ---- notifications (high word of the owner's WM_COMMAND wParam) ------------------- */
#define BWN_VALUES 1             /* a ring-buffer measurement starts */
#define BWN_SWEEP5 5             /* live-sweep event */
#define BWN_SWEEP6 6             /* live-sweep event */
#define BWN_SWEEP 7              /* sweep wrap; BWM_BASELINE 20 */
#define BWN_SWEEP12 12           /* live-sweep event */
#define BWN_SWEEP20 20           /* live-sweep event */
#define BWN_MODECHANGED 10       /* BWM_ATTACH, BWP_CURSORMODE, BWM_SETCURSORMODE, cursor menu */
#define BWN_MAGCHANGED 11        /* magnification changed by menu or drag */
#define BWN_REDRAW 13            /* display settings changed by the monitor's menus */
#define BWN_SENSCHANGED 14       /* sensitivity chosen on the menu; auto gain off */
#define BWN_RESIZED 15           /* WM_SIZE */
#define BWN_MENU 16              /* "Clipcopy Image" */
#define BWN_CHANNELSCHANGED 17   /* channel value mode chosen */
#define BWN_MENUSETBASELINE 18   /* "Set Baseline - " */
#define BWN_PAGEREQUEST 19       /* amplitude grid chosen */
#define BWN_TIMECURSORDOWN 21    /* point cursor pressed */
#define BWN_TIMECURSORMOVE 22    /* point cursor dragged */
#define BWN_TIMECURSORUP 23      /* point cursor released */
#define BWN_ZOOMCURSOR 31        /* zoom cursor pressed */
#define BWN_ZOOMCURSORMOVE 32    /* zoom cursor dragged */
#define BWN_ZOOMCURSORUP 33      /* zoom cursor released */
#define BWN_AREACURSOR 41        /* area cursor pressed */
#define BWN_AREACURSORMOVE 42    /* area cursor dragged */
#define BWN_AREACURSORUP 43      /* area cursor released */
#define BWN_RESPPANELDATA 50     /* BWM_CLEARTRACES: panels 0/1 need the page's events */
#define BWN_RESPPANELEDIT 51     /* panel 0 or 1 edited */
#define BWN_PLMPANELDATA 52      /* BWM_CLEARTRACES: panel 2 */
#define BWN_PLMPANELEDIT 53      /* panel 2 edited */
#define BWN_SNOREPANELDATA 54    /* BWM_CLEARTRACES: panel 3 */
#define BWN_SNOREPANELEDIT 55    /* panel 3 edited */
#define BWN_PESPANELDATA 56      /* BWM_CLEARTRACES: panel 4 */
#define BWN_PESPANELEDIT 57      /* panel 4 edited */
#define BWN_DELRESPAREA 60       /* 60..64: delete-in-area of panel 0..4 */
#define BWN_WHEELBACK 70         /* wheel away from the user */
#define BWN_WHEELFORWARD 71      /* wheel towards the user */
#define BWN_HIDECHANNEL 80       /* "OFF" on the sensitivity menu */
#define BWN_MENUCLEARBASELINE 81 /* "Clear Baseline - " */
#define BWN_MENULEVELSETUP 82    /* "Channel Level Setup.." */
#define BWN_MENUSETBASELINEALL 83   /* "Set Baseline (ALL)" */
#define BWN_MENUCLEARBASELINEALL 84 /* "Clear Baseline (ALL)" */
#define BWN_ANNOTADDED 90        /* annotation added in the editor */
#define BWN_ANNOTDELETED 91      /* annotation deleted in the editor */
#define BWN_ANNOTCHANGED 92      /* annotation changed in the editor */
#define BWN_ANNOTNOMARK 93       /* double click with annotations on but no mark channel */
#define BWN_ANNOTFULL 94         /* annotation table full */
#define BWN_SETMANUALEVENT 95    /* "Set Manual Event" */
#define BWN_PREVPAGE 100         /* page flick to the right */
#define BWN_NEXTPAGE 101         /* page flick to the left */
#define BWN_STEPBACK 102         /* one second back */
#define BWN_STEPFORWARD 103      /* one second forward */
#define BWN_HALFPAGEBACK 104     /* half a page back */
#define BWN_HALFPAGEFORWARD 105  /* half a page forward */

#endif
