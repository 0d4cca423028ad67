// The plug-in protocol of this system: the one catalogue of every message, request code,
// value item, text item and handle kind that passes between the viewer SOMNARA and an analysis
// plug-in. Every plug-in and the viewer's host include this header and nothing else for it.
//
// How the two sides meet
//   A plug-in is a DLL that registers one global window class when it is loaded and exports
//   NOptionGetVersion. The viewer creates one hidden child window of that class per slot (A slots
//   control ids 2000-2005, B slots 2010-2015) and then speaks only in window messages:
//   - viewer to plug-in: SendMessage(plugin, OPTM_*, wParam, lParam), synchronous;
//   - plug-in to viewer: SendMessage or PostMessage(host, WM_COMMAND,
//     MAKEWPARAM(controlId, OPTN_*), (LPARAM)pluginWindow). The viewer accepts a request only
//     when the window in lParam is the window of the slot that owns the control id, always
//     returns 0, and answers with further messages to the requester before the request returns.
//   Both words of wParam are 16-bit fields, MAKELONG(low, high); "item, index" means
//   MAKELONG(item, index). Values are signed 32-bit. Texts are zero-terminated code page 932
//   bytes. A pointer in lParam is valid during the call only: the receiver copies what it keeps.
//   A plug-in passes every message it does not handle to DefWindowProc, which answers 0; for a
//   query the viewer reads 0 as "none" (no handle, position 0, no label, nothing to relay,
//   success for OPTM_SAVERESULT).
//
// Notation in the comments: "-> x" is the answer the viewer reads; "(ignored)" means the viewer
// does not read it. "to every used slot" walks A slots 1..TrendOptionN, then B slots
// 1..AnalyOptionN; "to the others" skips the requester's slot.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OPT_WM_USER 0x0400  // WM_USER, so that portable code needs no windows.h

// ---------------------------------------------------------------------------------------------
// The library
// ---------------------------------------------------------------------------------------------

#define OPT_VERSION_EXPORT "NOptionGetVersion"
// uint16_t WINAPI NOptionGetVersion(void);
//   -> the plug-in's version; 0 refuses the plug-in. Plug-ins of this system answer 100.
#ifdef _WIN32
#define OPT_API __stdcall
#else
#define OPT_API
#endif
typedef uint16_t(OPT_API* OPTVERSIONPROC)(void);
#define OPT_VERSION 100

#define OPT_A_SLOTS 6             // TrendOptionN is clamped to 0..6
#define OPT_B_SLOTS 6             // AnalyOptionN is clamped to 0..6
#define OPT_A_CONTROL_ID 2000     // A slot n (1-based) has control id 2000 + n - 1
#define OPT_B_CONTROL_ID 2010     // B slot n has control id 2010 + n - 1
#define OPT_A_TAB_ID 1124         // tab button of A slot n: 1124 + n - 1
#define OPT_B_TAB_ID 2020         // tab button of B slot n: 2020 + n - 1
#define OPT_WINDOW_STYLE 0x40000200L  // WS_CHILD | class bit 0x0200, not visible
#define OPT_LABEL_SIZE 30         // DLLName, OptionLabel, ClassName: 29 characters used
#define OPT_EPOCHLABEL_SIZE 32    // OPTM_GETEPOCHLABEL buffer: 31 characters and the terminator
#define OPT_STATUSTEXT_SIZE 256   // OPTM_GETSTATUSTEXT buffer
#define OPT_GETTEXT_SIZE 256      // OPTM_GETTEXT buffer: the answer always ends inside it

// ---------------------------------------------------------------------------------------------
// Messages from the viewer to a plug-in window (OPTM_*)
// ---------------------------------------------------------------------------------------------

#define OPTM_ATTACH (OPT_WM_USER + 100)  // 1124
// wParam: the viewer's main window. lParam: the plug-in's control id. (ignored)
// Once, right after the window was created; followed by OPTM_SETVALUE OPTI_LANGUAGE. The plug-in
// keeps both and posts OPTN_ATTACHED.

#define OPTM_SETPATH (OPT_WM_USER + 102)  // 1126
// wParam: path kind: 2 the program folder (no trailing backslash), 1 the full path of
// SOMNARA.INI, 0 the settings folder (program folder + "\COND\"). lParam: const char* path.
// (ignored) To the requester on OPTN_ATTACHED, in the order 2, 1, 0; start-up ends on kind 0.

#define OPTM_REQUEST (OPT_WM_USER + 104)  // 1128
// wParam: 0. lParam: a request code. (ignored)
// To every used slot: the plug-in answers by sending that code back as a request (150, 151
// calibration changed; 160 subject data; 169, 170, 173 montage table; 171 time mode or wave
// drawing; 172 layout; 51 on OPTN_SHAREHANDLE1).

#define OPTM_SETHANDLE (OPT_WM_USER + 105)  // 1129
// wParam: handle kind OPTH_* 1-5. lParam: the handle. (ignored)
// To the requester on requests 48, 49, 51, 53, 55. The handle stays owned by its maker.

#define OPTM_GETHANDLE (OPT_WM_USER + 106)  // 1130
// wParam: handle kind 1-3. lParam: 0. -> the plug-in's handle of that kind, 0 = none.
// To the requester on requests 50, 52, 54, 60, 612.

#define OPTM_OPENRECORD (OPT_WM_USER + 107)  // 1131
// wParam: RHINFO_EPOCHS_AFTER_OFFSET + 1. lParam: const char* full path of the recording.
// (ignored) To every used slot after a recording was opened, before the monitor's channel set-up.

#define OPTM_CLOSERECORD (OPT_WM_USER + 108)  // 1132
// wParam: 0. lParam: 0. (ignored) To every used slot before the recording is closed.

#define OPTM_SAVERESULT (OPT_WM_USER + 109)  // 1133
// wParam: 0 (the plug-in's current files). lParam: 0. -> negative = failure, else success.
// To every used slot on the save-results command while a recording is open.

#define OPTM_RESERVED1 (OPT_WM_USER + 110)  // 1134, never sent by this viewer
#define OPTM_RESERVED2 (OPT_WM_USER + 111)  // 1135, never sent by this viewer

#define OPTM_SETVALUE (OPT_WM_USER + 112)  // 1136
// wParam: MAKELONG(item OPTI_*, index). lParam: the value (signed 32-bit). (ignored)

#define OPTM_GETVALUE (OPT_WM_USER + 113)  // 1137
// wParam: MAKELONG(item OPTI_*, index). lParam: 0. -> the value; 0 for an item not served.
// To the requester; items 16 (index 0-5), 20, 21, 22, 100, 101, 124, 152, 153, 172 (0, 1), 173.

#define OPTM_SETTEXT (OPT_WM_USER + 114)  // 1138
// wParam: MAKELONG(text item OPTT_*, index). lParam: const char* text. (ignored)

#define OPTM_GETTEXT (OPT_WM_USER + 115)  // 1139
// wParam: MAKELONG(text item, index). lParam: char* buffer of OPT_GETTEXT_SIZE (256) bytes, or
// NULL. -> the length of the text copied, without its terminator. The plug-in writes at most
// 255 characters and always a terminator; with NULL it writes nothing and answers 0.

#define OPTM_RESERVED3 (OPT_WM_USER + 120)  // 1144, never sent by this viewer
#define OPTM_RESERVED4 (OPT_WM_USER + 121)  // 1145, never sent; plug-ins answer 16-bit 0

#define OPTM_RELAY (OPT_WM_USER + 122)  // 1146
// wParam: low word of the relayed value. lParam: high word. (ignored) To the others on OPTN_RELAY.

#define OPTM_GETRELAY (OPT_WM_USER + 123)  // 1147
// wParam: 0. lParam: 0. -> a packed 32-bit value, 0 = nothing to relay. To the requester on 20.

#define OPTM_REFRESH (OPT_WM_USER + 125)  // 1149
// wParam: kind, 0. lParam: 0. (ignored) To the plug-in whose tab is shown when it is chosen and
// after a recording was opened or closed; to every used slot after the epoch start changed.

#define OPTM_RELOADINFO (OPT_WM_USER + 126)  // 1150
// wParam: 0. lParam: 0. (ignored) To the others on OPTN_INFOCHANGED.

#define OPTM_SETPOSITION (OPT_WM_USER + 132)  // 1156
// wParam: 0. lParam: position in seconds of the page now shown. (ignored)
// To every used slot after the viewer moved the page; to the others when a plug-in moved it.

#define OPTM_GETPOSITION (OPT_WM_USER + 133)  // 1157
// wParam: 0. lParam: 0. -> a position in seconds; negative = none. To the requester on 32, 510.

#define OPTM_RUNENDED (OPT_WM_USER + 134)  // 1158
// wParam: the page-control code that failed: 3 next page, 4 previous page, 8 first page.
// lParam: 0. (ignored) To every used slot.

#define OPTM_SETMONITOR (OPT_WM_USER + 140)  // 1164
// wParam: the monitor window (BRAINWATCHCLASS). lParam: 0. (ignored) To the requester on 602.

#define OPTM_FILLRESPPANEL (OPT_WM_USER + 142)  // 1166
// wParam: the monitor window. lParam: page start point. (ignored)
// To every used slot when the monitor asks for panels 0 and 1, and on request 600. The plug-in
// writes its events of the page with BWM_SETPANELEVENTS.
#define OPTM_TAKERESPPANEL (OPT_WM_USER + 143)  // 1167
// As OPTM_FILLRESPPANEL, after the user edited panel 0 or 1 (read with BWM_GETPANELEVENTS).
#define OPTM_FILLPLMPANEL (OPT_WM_USER + 144)  // 1168
// As OPTM_FILLRESPPANEL for panel 2 (limb movements); request 603.
#define OPTM_TAKEPLMPANEL (OPT_WM_USER + 145)  // 1169
// As OPTM_TAKERESPPANEL for panel 2.

#define OPTM_GETEPOCHLABEL (OPT_WM_USER + 146)  // 1170
// wParam: epoch number (page position / epoch length, from the recording start, from 0).
// lParam: char* buffer of OPT_EPOCHLABEL_SIZE (32) bytes. -> low word non-zero = a label was
// written (at most 31 characters and the terminator). In slot order once per epoch of a page
// being built; the first non-zero answer ends the query.

#define OPTM_PAGEDONE (OPT_WM_USER + 150)  // 1174
// wParam: 0. lParam: page start point. (ignored) Page-data subscribers, last of every page feed.

#define OPTM_PAGEMARKS (OPT_WM_USER + 151)  // 1175
// wParam: MAKELONG(0, sampling rate of the event channel). lParam: const int16_t* the event
// channel's page. (ignored) Page-data subscribers, once per page when there is an event channel.

#define OPTM_PAGEWAVE (OPT_WM_USER + 152)  // 1176
// wParam: MAKELONG(display channel index, channel rate). lParam: const int16_t* the channel's
// page (page seconds x rate samples, display-filtered). (ignored) Page-data subscribers, per
// display channel that is neither OFF nor EVENT, each right after OPTM_SETVALUE OPTI_PAGETIME.

#define OPTM_EVENTNAME (OPT_WM_USER + 155)  // 1179
// wParam: MAKELONG(sequence number from 0, event code). lParam: const char* the item's name.
// (ignored) To the requester after OPTI_EVENTCOUNT on 152; to every used slot after the event
// item names were edited (no OPTI_EVENTCOUNT first, the sequence counts from 0 per slot).

#define OPTM_GETEVENTREQ (OPT_WM_USER + 156)  // 1180
// wParam: 0 event code, 1 point, 2 search tolerance in points. lParam: 0. -> the asked value.
// To the requester on requests 180 and 181.

#define OPTM_GETSTATUSTEXT (OPT_WM_USER + 162)  // 1186
// wParam: 0. lParam: char* buffer of OPT_STATUSTEXT_SIZE (256) bytes. -> the length of the text;
// low word 0 = nothing to show. To the requester on 541 and 542.

#define OPTM_KEYCOMMAND (OPT_WM_USER + 170)  // 1194
// wParam: MAKELONG(kind, n): kind 0 n 0-9 keypad digits, n 10 keypad point; kind 1 n 2 or 3;
// kind 2 n = function key 1-12 without a viewer action. lParam: 0. -> returned only from the
// key-capture window. To the key-capture window alone when there is one, else every used slot.

#define OPTM_DISPLAYTOGGLE (OPT_WM_USER + 171)  // 1195
// wParam: MAKELONG(1, 1 or 2). lParam: 0. (ignored) Every used slot, function-key actions 80, 81.

#define OPTM_DELRESPAREA (OPT_WM_USER + 180)  // 1204
// wParam: the monitor window. lParam: page start point. (ignored) Every used slot when the user
// deletes the events of panel 0 in the selected area.
#define OPTM_DELAROUSALAREA (OPT_WM_USER + 181)  // 1205, as OPTM_DELRESPAREA for panel 1
#define OPTM_DELPLMAREA (OPT_WM_USER + 182)      // 1206, panel 2
#define OPTM_DELSNOREAREA (OPT_WM_USER + 183)    // 1207, panel 3
#define OPTM_DELPESAREA (OPT_WM_USER + 184)      // 1208, panel 4

#define OPTM_FILLSNOREPANEL (OPT_WM_USER + 190)  // 1214, as OPTM_FILLRESPPANEL for panel 3; 605
#define OPTM_TAKESNOREPANEL (OPT_WM_USER + 191)  // 1215, as OPTM_TAKERESPPANEL for panel 3
#define OPTM_FILLPESPANEL (OPT_WM_USER + 192)    // 1216, as OPTM_FILLRESPPANEL for panel 4; 607
#define OPTM_TAKEPESPANEL (OPT_WM_USER + 193)    // 1217, as OPTM_TAKERESPPANEL for panel 4

#define OPTM_VIDEO (OPT_WM_USER + 200)  // 1224
// wParam: 2. lParam: 0. (ignored) Every used slot on the command "Show Video ON/OFF" (4554).

// ---------------------------------------------------------------------------------------------
// Requests from a plug-in to the viewer (OPTN_*): the high word of WM_COMMAND's wParam
// ---------------------------------------------------------------------------------------------
// WM_COMMAND(MAKEWPARAM(controlId, code), (LPARAM)pluginWindow) -> 0 always. "ask" means the
// viewer sends a query (OPTM_GET*) back to the requester first: set the value, then request.

#define OPTN_CLOSEAPP 5           // the viewer posts WM_CLOSE to its main window
#define OPTN_PAGEDATAON 10        // set the requester's page-data flag: the page feed follows
#define OPTN_PAGEDATAOFF 11       // clear it
#define OPTN_AREAON 12            // set the area flag: OPTI_AREACHANNEL, _AREASTART, _AREAEND
#define OPTN_AREAOFF 13           // clear it
#define OPTN_CURSORSETON 14       // set the cursor-set flag: OPTI_CURSORSET, OPTI_CURSORPOINT
#define OPTN_CURSORSETOFF 15      // clear it
#define OPTN_CURSORMOVEON 18      // set the cursor-move flag: OPTI_CURSORMOVE
#define OPTN_CURSORMOVEOFF 19     // clear it
//   10-19 change the first used A slot and the first used B slot whose window is the requester.
#define OPTN_RELAY 20             // asks OPTM_GETRELAY; non-zero v to the others as OPTM_RELAY
#define OPTN_JUMPTOME 32          // asks OPTM_GETPOSITION, shows that second, position to others
#define OPTN_CURSORTOME 33        // asks OPTI_CURSORPOINT, places the monitor's time cursor
#define OPTN_EPOCHTIME 36         // asks OPTI_EPOCHTIME: epoch and page length, to the others
#define OPTN_WANTEVENTLOG 48      // OPTM_SETHANDLE OPTH_EVENTLOG
#define OPTN_WANTRECORDHUB 49     // OPTM_SETHANDLE OPTH_RECORDCTRL
#define OPTN_OFFERHANDLE1 50      // asks OPTM_GETHANDLE 1, stores a non-zero answer
#define OPTN_WANTHANDLE1 51       // OPTM_SETHANDLE 1 with the stored handle; nothing when none
#define OPTN_OFFERHANDLE2 52      // as 50 for kind 2
#define OPTN_WANTHANDLE2 53       // as 51 for kind 2
#define OPTN_OFFERHANDLE3 54      // as 50 for kind 3
#define OPTN_WANTHANDLE3 55       // as 51 for kind 3
#define OPTN_SHAREHANDLE1 60      // asks handle 1; when non-zero OPTM_REQUEST 51 to every used slot
#define OPTN_SKELETON100 100      // posted by the bare skeleton on attach; no viewer handler
#define OPTN_ATTACHED 101         // OPTM_SETPATH 2, 1, 0 to the requester
#define OPTN_SKELETON150 150      // posted by the bare skeleton on attach; no viewer handler
#define OPTN_WANTCHANNELS 151     // the channel table (OPTI_CHANNELS ... OPTI_CHTABLEEND)
#define OPTN_WANTEVENTNAMES 152   // OPTI_EVENTCOUNT, then one OPTM_EVENTNAME per event item
#define OPTN_WANTSETTINGS 160     // settings and subject data (OPTI_STARTCLOCK ... OPTT_PATIENT)
#define OPTN_TIMESET 161          // OPTI_TIMEMODE; asks OPTI_EPOCHOFFSET (OPTI_RECSTART), relays
#define OPTN_WANTPOSITION 162     // OPTI_CURPOSITION, OPTI_CURCLOCK 0-2
#define OPTN_VIEWSPAN 165         // asks OPTI_VIEWSPAN, to the others
#define OPTN_VIEWSTART 166        // asks OPTI_VIEWSTART, to the others
#define OPTN_WANTSTARTCLOCK 167   // OPTI_RECSTART 0-5
#define OPTN_WANTFONT 168         // the page values, then OPTI_FONTSIZE
#define OPTN_WANTCHSENS 170       // OPTI_CHSENS per channel, then OPTI_CHSENSEND
#define OPTN_WANTTIMEMODE 171     // OPTI_TIMEMODE, then OPTI_TIMEMODESET
#define OPTN_WANTLAYOUT 172       // OPTI_LAYOUT
#define OPTN_WANTCHSHOW 173       // OPTI_CHSHOW per channel, then OPTI_CHSHOWEND
#define OPTN_PAGESET 174          // asks OPTI_PAGETIME, OPTI_MAG1, OPTI_MAG2; positive ones applied
#define OPTN_MONITOR83 175        // monitor notification 83: no action
#define OPTN_MONITOR84 176        // monitor notification 84: no action
#define OPTN_ADDEVENT 180         // asks OPTM_GETEVENTREQ 0, 1; adds a manual event
#define OPTN_DELEVENT 181         // asks OPTM_GETEVENTREQ 1, 2; deletes the manual event found
#define OPTN_WANTVALUE(item) (200 + (item))  // OPTM_SETVALUE with that item; for items
//   OPTI_RECSTATE (202), OPTI_MAXCHANNELS (205), OPTI_CHANNELS (206), OPTI_MARKCHANNELS (210),
//   OPTI_SAMPLERATE (211, then OPTI_HUBITEM16), OPTI_TOTALPOINTS (215), OPTI_RECSTART (216, 0-5)
#define OPTN_DNOTCHON 300         // 300-303: display notch on for signal type 4 + (code - 300)
#define OPTN_HFFLIMIT 310         // 310-313: display high-cut limited to 60 Hz
#define OPTN_TCLIMIT 320          // 320-324: display low-cut raised to a minimum
#define OPTN_AUTOBASE 336         // 336 SaO2, 337 external: auto baseline on
#define OPTN_TYPEWORD 340         // 340-344: the viewer's display word of one signal type
#define OPTN_HFFOFF 350           // 350-353: display high-cut off
#define OPTN_FILTEROFF 360        // 360-363: display low-cut and high-cut off
#define OPTN_STOPRUN 500          // posts command 1155
#define OPTN_NEXTPAGE 502         // posts command 1154
#define OPTN_PREVPAGE 503         // posts command 1153
#define OPTN_STEPFORWARD 504      // one second forward, page feed, position to every used slot
#define OPTN_STEPBACK 505         // one second back, as 504
#define OPTN_STARTRUN 506         // posts command 1156
#define OPTN_RUNPAGES 508         // posts command 1157 (first page; OPTM_RUNENDED 8 on failure)
#define OPTN_JUMPTOTIME 510       // asks OPTM_GETPOSITION; unless negative jumps, position to others
#define OPTN_REFRESHPAGE 511      // reloads and feeds the current page, no OPTM_SETPOSITION
#define OPTN_INFOCHANGED 540      // OPTM_RELOADINFO to the others
#define OPTN_STATUSTEXT 541       // asks OPTM_GETSTATUSTEXT, shows it as a note
#define OPTN_STATUSERROR 542      // as 541, shown as an error
#define OPTN_SHOWRESPPANEL 600    // monitor panels 0 and 1, then OPTM_FILLRESPPANEL to every slot
#define OPTN_HIDERESPPANEL 601    // hides panels 0 and 1
#define OPTN_WANTMONITOR 602      // OPTM_SETMONITOR
#define OPTN_SHOWPLMPANEL 603     // panels 2 and 1, then OPTM_FILLPLMPANEL
#define OPTN_HIDEPLMPANEL 604
#define OPTN_SHOWSNOREPANEL 605   // panels 3 and 1, then OPTM_FILLSNOREPANEL
#define OPTN_HIDESNOREPANEL 606
#define OPTN_SHOWPESPANEL 607     // panels 4 and 1, then OPTM_FILLPESPANEL
#define OPTN_HIDEPESPANEL 608
#define OPTN_HYPNOCHANGED 610     // OPTI_HYPNOCHANGED 0 to the others
#define OPTN_HYPNORANGE 611       // asks OPTI_HYPNORANGE 0, 1; to the others, then index 10 = 0
#define OPTN_SCORESELECT 612      // asks handle 1 (kept when 0) and OPTI_SCOREINDEX, to the others
#define OPTN_MONITORANNOTATE 620  // the monitor's BWP_ANNOTATIONS from the viewer's setting
#define OPTN_SETHOSTFLAG 621      // page gestures available
#define OPTN_SETDBFLAG 622        // ARCHIVIST's DBI_IMAGEDELETE = 1
#define OPTN_CAPTUREKEYS 630      // OPTM_KEYCOMMAND goes only to the requester
#define OPTN_RELEASEKEYS 631      // OPTM_KEYCOMMAND to every used slot again
#define OPTN_SETFLAG640 640       // enables "Show Video ON/OFF"
#define OPTN_CLEARFLAG641 641     // greys it again
//   Every other code is ignored (among them 22, 23, 35, 38, 100, 150, 169, 650, 652, 653).

// ---------------------------------------------------------------------------------------------
// Value items of OPTM_SETVALUE / OPTM_GETVALUE (OPTI_*): MAKELONG(item, index), value in lParam
// ---------------------------------------------------------------------------------------------

#define OPTI_RECSTATE 2          // 0: open state 0 closed, 1 read/write, 2 read-only (202)
#define OPTI_DATAKIND 3          // 0: kind of recording data, 2 = electrode data (never sent here)
#define OPTI_MAXCHANNELS 5       // 0: the viewer's channel limit, PLAYINFO MaxCh (205)
#define OPTI_CHANNELS 6          // 0: channels of the recording, event channel included (151, 206)
#define OPTI_MARKCHANNELS 10     // 0: leading event channels, 0 or 1 (210)
#define OPTI_SAMPLERATE 11       // 0: base sampling rate (211)
#define OPTI_TOTALPOINTS 15      // 0: recording length in points (215)
#define OPTI_RECSTART 16         // 0-5: year, month, day, hour, minute, second of the start
                                 //   (167, 216; 3-5 after the epoch start changed; asked on 161)
#define OPTI_STARTCLOCK 17       // 0-5: the viewer's copy of the recording start (160)
#define OPTI_PRIVATEMASK 18      // 0: non-zero hides the subject's identity (160, subject data)
#define OPTI_LANGUAGE 19         // 0: 1 Japanese, 0 English (after OPTM_ATTACH; 160)
#define OPTI_EPOCHTIME 20        // 0: epoch length in seconds (151, 168; asked on 36)
#define OPTI_PAGETIME 21         // 0: page length in seconds (before each OPTM_PAGEWAVE; asked 174)
#define OPTI_EPOCHOFFSET 22      // 0: seconds from the start to epoch 1 (asked on 161)
#define OPTI_CURPOSITION 23      // 0: page position in seconds (162)
#define OPTI_CURCLOCK 24         // 0-2: clock hour, minute, second of the page start (162)
#define OPTI_DIGITALFILTER 25    // 0: display filters on (151, 168)
#define OPTI_NOTCHFREQ 26        // 0: mains frequency in Hz of the display notch (151)
#define OPTI_HUBITEM16 27        // 0: 1 when the low-cut is shown as a time constant (211)
#define OPTI_CHSHOW 30           // channel: shown 1, hidden 0 (151, 173)
#define OPTI_CHCALEU 31          // channel: calibration value in physical units (151)
#define OPTI_CHCALVU 32          // channel: calibration value in converter units (151)
#define OPTI_CHSENS 35           // channel: display sensitivity (151, 170)
#define OPTI_CHOFFSETCAL 36      // channel: physical offset, 0 with a low-cut (151)
#define OPTI_CHOFFSETAD 37       // channel: converter offset, 0 with a low-cut (151)
#define OPTI_CHTYPE 38           // channel: SIGNALTYPE code (151)
#define OPTI_CHRATE 39           // channel: sampling rate (151)
#define OPTI_CHTABLEEND 41       // 0: value 0, the channel table is complete (151, last)
#define OPTI_CHLEVELS 42         // channel: bands of the level table, 0 for other channels
#define OPTI_CHTC 43             // channel: display low-cut in 0.001 Hz, 0 = off (151)
#define OPTI_CHHFF 44            // channel: display high-cut in Hz (151)
#define OPTI_CHINFO32 48         // channel: colour index of the trace (151)
#define OPTI_LEVELCENTER 50      // 50-57, channel: centre of band (item - 50)
#define OPTI_LEVELWIDTH 60       // 60-67, channel: width of band (item - 60)
#define OPTI_CHSENSEND 83        // 0: value 0, end of the OPTI_CHSENS list (170)
#define OPTI_CHSHOWEND 87        // 0: value 0, end of the OPTI_CHSHOW list (173)
#define OPTI_CHHFFRAW 89         // channel: display high-cut in 0.001 Hz (151)
#define OPTI_VIEWSPAN 100        // 0: seconds a trend or hypnogram view shows (asked, relayed 165)
#define OPTI_VIEWSTART 101       // 0: first second of that view (asked, relayed 166)
#define OPTI_TIMEMODE 102        // 0: 0 clock time, 1 elapsed time (160, 161, 171)
#define OPTI_TIMEMODESET 105     // 0: value 0, apply the time mode (171)
#define OPTI_HEIGHT 112          // 0: subject height in 0.1 cm (160)
#define OPTI_WEIGHT 113          // 0: subject weight in grams (160)
#define OPTI_AGE 114             // 0 years, 1 months (160)
#define OPTI_READONLY 116        // 0: non-zero = the viewer runs as a reader (160)
#define OPTI_AREACHANNEL 120     // 0: display channel of the selected area (area subscribers)
#define OPTI_AREASTART 121       // 0: area start in points from the page start
#define OPTI_AREAEND 122         // 0: area end in points from the page start
#define OPTI_CURSORSET 123       // 0: released cursor in points from the page start
#define OPTI_CURSORPOINT 124     // 0: the same, right after 123 (asked on 33)
#define OPTI_CURSORMOVE 125      // 0: pressed or dragged cursor in points (cursor-move subscribers)
#define OPTI_FONTSIZE 150        // 0: INITIAL FontSize 0-3 (168, last)
#define OPTI_MAG1 152            // 0: magnification numerator (151, 168; asked on 174)
#define OPTI_MAG2 153            // 0: magnification denominator (as 152)
#define OPTI_CRTHEIGHT 154       // 0: screen height in mm (151, 168)
#define OPTI_CALSIZE 155         // 0: PLAYINFO CALSize (151, 168)
#define OPTI_VIEWERTYPE 156      // 0: INITIAL ViewerType 0-2 (160)
#define OPTI_LAYOUT 157          // 0: 0 STACK, 1 SPLIT (160, 172)
#define OPTI_EVENTCOUNT 165      // 0: event items; the OPTM_EVENTNAME messages follow (152)
#define OPTI_HYPNOCHANGED 170    // 0: value 0, results or subject data changed (610)
#define OPTI_HYPNORANGE 172      // 0, 1: the requester's two values; 10 (value 0) ends (611)
#define OPTI_SCOREINDEX 173      // 0: current score of the hypnogram plug-in (asked, relayed 612)
#define OPTI_CUTSTART 180        // 0: start in seconds of a wave cut-out being written
#define OPTI_CUTEND 181          // 0: its end in seconds
#define OPTI_CUTDONE 182         // 0: value 0, the cut-out file has been written

// ---------------------------------------------------------------------------------------------
// Text items of OPTM_SETTEXT / OPTM_GETTEXT (OPTT_*): MAKELONG(item, index), text in lParam
// ---------------------------------------------------------------------------------------------

#define OPTT_PATIENT 10          // PATIENTTEXTID 11, 13, 14, 21, 23, 22, 24, 25, 104-107, 201,
                                 //   301-305 in this order: subject and recording texts
#define OPTT_RECORDPATH 15       // 0: full path of the open recording (160)
#define OPTT_CUTFILE 16          // 0: full path of the wave cut-out file being written
#define OPTT_CHLABEL 20          // channel: label, up to 32 characters (151)
#define OPTT_CHUNIT 21           // channel: unit, up to 32 characters (151)
#define OPTT_LEVELLABEL 50       // 50-57, channel: label of band (item - 50), up to 32 characters

// ---------------------------------------------------------------------------------------------
// Handle kinds of OPTM_SETHANDLE / OPTM_GETHANDLE (OPTH_*): never freed by the viewer
// ---------------------------------------------------------------------------------------------

#define OPTH_HYPNOGRAM 1   // the hypnogram plug-in's SLEEPCHART info handle (offered 50, 60, 612)
#define OPTH_RESPDATA 2    // the respiration plug-in's info handle (offered 52)
#define OPTH_SPARE3 3      // any plug-in (offered 54)
#define OPTH_RECORDCTRL 4  // the viewer's HRECORDHUB (handed out on 49)
#define OPTH_EVENTLOG 5    // RECORDHUB's HMARKLEDGER of the open recording (handed out on 48)

#ifdef __cplusplus
}
#endif
