/* The viewer's link with outside applications (a video player beside the recording, for one):
 * the messages an application sends to the viewer's main window and the codes they carry.
 * Times of day are whole seconds since the midnight before the recording start; a night
 * recording's times after midnight count on past 86400 (an application may also wrap them). */
#ifndef VIEWERLINK_H
#define VIEWERLINK_H

#define LINK_SLOTS 4

#define LINKM_REGISTER 1824
/* (application window, low word: a 16-bit value kept with it) -> slot number 1..4;
 * 0 while linking is off or when four other live windows hold the slots. Registering again
 * answers the same slot. */
#define LINKM_UNREGISTER 1825
/* (application window, 0) -> 0. Frees the window's slot; works also while linking is off. */
#define LINKM_SYNC 1834
/* (MAKELONG(low, code | slot index << 8), seconds) -> 0. Both directions: the viewer posts it to
 * every linked window with slot index 0; an application names its own slot index (0..3).
 * low: milliseconds, a mode word or a character index (see the codes). Ignored while linking is
 * off and when the slot named holds no live window. */
#define LINKM_QUERY 1835
/* (MAKELONG(0, query | slot index << 8), 0) -> 0. Query LINKQ_PATH or LINKQ_DATE; the answers
 * are sent (not posted) to the slot's window as LINKM_SYNC messages before this returns. */
#define LINKM_RESERVED1 1836 /* (any, any) -> 0, no action */
#define LINKM_RESERVED2 1837 /* (any, any) -> 0, no action */

/* LINKM_SYNC codes (bits 0..7 of wParam's high word). */
#define LINKC_PATHCHAR 2 /* viewer -> application: low = index, lParam = the character (signed);
                            closing message: low = the path's length, lParam 0 */
#define LINKC_DATE 3     /* viewer -> application: low 0 year, 1 month, 2 day; lParam the value */
#define LINKC_START 10   /* both: low 0, lParam the recording's start time of day */
#define LINKC_GOTO 11    /* both: low 0, lParam the page start's time of day */
#define LINKC_CURSOR 12  /* both: low the milliseconds 0..999, lParam the cursor's time of day */
#define LINKC_MODE 20    /* application -> viewer: low the application's mode word, lParam 0 */

/* LINKC_MODE words that let a cursor turn the page: forwards 1, 2 and 4, backwards 3. */
#define LINKMODE_BACKWARDS 3

/* LINKM_QUERY queries. */
#define LINKQ_PATH 2
#define LINKQ_DATE 3

/* The high word of a LINKM_SYNC or LINKM_QUERY wParam: a code and a slot index. */
#define LINK_HIWORD(code, slotIndex) ((((slotIndex) & 3) << 8) | ((code) & 0xFF))
#define LINK_CODE(wParam) ((int)(((wParam) >> 16) & 0xFF))
#define LINK_SLOTINDEX(wParam) ((int)(((wParam) >> 24) & 3))
#define LINK_LOW(wParam) ((int)((wParam) & 0xFFFF))

/* The viewer's link-delay setting: milliseconds subtracted from what it sends and added to what
 * it receives. */
#define LINK_DELAY_MIN (-300000)
#define LINK_DELAY_MAX 300000

#endif
