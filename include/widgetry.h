/* WIDGETRY: the shared custom window classes, their messages and the exported helpers.
 * Every class is registered as a global class when the library loads, so dialog templates
 * and CreateWindow calls of any module can name it. Notifications of the custom classes
 * are WM_COMMAND, MAKEWPARAM(control id, code), lParam = the control, sent (the parent
 * handles each one before the control goes on); InPlaceEditProc posts its own. */
#ifndef WIDGETRY_H
#define WIDGETRY_H

#include "sysabi.h"

struct tagRECT;
struct tagPOINT;
struct tagDRAWITEMSTRUCT;
struct HPALETTE__;

/* A window procedure as the editors store and restore it (WNDPROC's shape). */
typedef intptr_t(WINAPI* WIDGETRYWNDPROC)(HWND, unsigned int, uintptr_t, intptr_t);

/* ---- Class names ---------------------------------------------------------------- */
#define WIDGETRY_BMAPBUTTON "NBMAPBUTTON32"
#define WIDGETRY_TEXTBTN "WIDGETRYTEXTBTN32"
#define WIDGETRY_STATIC "WIDGETRYSTATIC32"
#define WIDGETRY_COLOR "WIDGETRYCOLOR32"
#define WIDGETRY_HBORDER "WIDGETRYHBORDER32"
#define WIDGETRY_VBORDER "WIDGETRYVBORDER32"
#define WIDGETRY_SETUPTIP "WIDGETRYSETUPTIP32"
#define WIDGETRY_CRYSTALBTN "WIDGETRYCRYSTALBTN32"
#define WIDGETRY_SCALEEDIT "WIDGETRYSCALEEDIT32"
#define WIDGETRY_TIMEEDIT "WIDGETRYTIMEEDIT32"
#define WIDGETRY_TIMEWIDTH "WIDGETRYTIMEWIDTH32"
#define WIDGETRY_RNGSCALE "WIDGETRYRNGSCALE32"

/* ---- Window style bits (low word of the style) ------------------------------------ */
#define CWS_KINDMASK 0x0003    /* buttons: 0 push, 1 toggle, 2 and 3 ignore the mouse */
#define CWS_PUSH 0x0000
#define CWS_TOGGLE 0x0001
#define CWS_FRAMEMASK 0x000F   /* statics and colour swatches: frame kind */
#define CWS_HALIGNMASK 0x0030
#define CWS_LEFT 0x0010
#define CWS_CENTER 0x0020
#define CWS_RIGHT 0x0030
#define CWS_VALIGNMASK 0x00C0
#define CWS_TOP 0x0040
#define CWS_VCENTER 0x0080
#define CWS_BOTTOM 0x00C0
#define CWS_BORDERMASK 0x0F00  /* border width 0-15 pixels */
#define CWS_BORDERSHIFT 8
#define CWS_RCLICK 0x0100      /* text button reports right presses (the border's lowest bit) */
#define CWS_MULTILINE 0x1000
#define CWS_NOPREFIX 0x2000
#define CWS_NOTIFY 0x4000

/* NBMAPBUTTON32 kinds (style bits 0-1) */
#define BMS_PUSH 0
#define BMS_TOGGLE 1
#define BMS_CLICKTOGGLE 2 /* down while held, toggles on release; follows enable/disable */
#define BMS_INERT 3

/* ---- WIDGETRYCRYSTALBTN32 / WIDGETRYTEXTBTN32 ------------------------------------- */
/* Window data by byte offset (GetWindowWord/GetWindowLongPtr). */
#define CBTN_KIND 0       /* 16-bit: button kind, fixed at creation */
#define CBTN_STATE 2      /* 16-bit: 0 up, 1 down (BM_SETCHECK stores any value) */
#define CBTN_PRESSSTATE 4 /* 16-bit: state when the left button went down */
#define CBTN_TRACKSTATE 6 /* 16-bit: state shown while held inside */
#define CBTN_HIGHLIGHT 8  /* 16-bit: nonzero selects colour pair 4 */
#define CBTN_FONT 16      /* pointer-sized: font (0 = the DC's default) */
#define CBTN_COLORS 24    /* pointer-sized: the button's colour block */
#define CBTN_EXTRA 32

/* Colour states, the index of CBTN_SETFACECOLOR / CBTN_SETTEXTCOLOR */
#define CBTN_CS_NORMAL 0
#define CBTN_CS_PRESSED 1
#define CBTN_CS_DISABLED 2
#define CBTN_CS_DISABLEDPRESSED 3
#define CBTN_CS_HIGHLIGHT 4

#define CBTN_SETFACECOLOR 1124 /* (colour state 0-4, COLORREF) -> 0; other indexes ignored, no repaint */
#define CBTN_SETTEXTCOLOR 1125 /* (colour state 0-4, COLORREF) -> 0; no repaint */
#define CBTN_SETUSERDATA 1126  /* (0, value) -> 0 */
#define CBTN_GETUSERDATA 1127  /* (0, 0) -> the user value */
/* BM_GETCHECK -> state word; BM_SETCHECK (state, 0) stores it and repaints with erase. */

#define CBTNN_RCLICKED 32 /* text button: right press (with CWS_RCLICK); BN_CLICKED (0) on a click */

/* ---- NBMAPBUTTON32 ---------------------------------------------------------------- */
#define BMB_UPID 0      /* 16-bit window words: bitmap resource ids of the window's module */
#define BMB_DOWNID 2
#define BMB_DISUPID 4
#define BMB_DISDOWNID 6
#define BMB_STATE 8     /* 0 up, 1 down, 2 disabled up, 3 disabled down */
#define BMB_PRESSSTATE 10
#define BMB_TRACKSTATE 12
#define BMB_EXTRA 14

#define BMB_SETUPBITMAP 1034      /* (id, redraw) up; also disabled-up while that one is 0 */
#define BMB_SETDOWNBITMAP 1035    /* (id, redraw) down; also disabled-down while that one is 0 */
#define BMB_SETDISUPBITMAP 1036   /* (id, redraw) disabled up */
#define BMB_SETDISDOWNBITMAP 1037 /* (id, redraw) disabled down */
#define BMB_SETSTATE 1038         /* (state 0-3, redraw) */
/* Notifications with CWS_NOTIFY: BN_CLICKED (0), BN_DOUBLECLICKED (5). */

/* ---- WIDGETRYSTATIC32 ------------------------------------------------------------- */
#define CST_BKCOLOR 0  /* 32-bit COLORREF, white at creation */
#define CST_TEXTCOLOR 4 /* 32-bit COLORREF, COLOR_WINDOWTEXT at creation */
#define CST_FONT 8     /* pointer-sized font */
#define CST_EXTRA 16

#define CST_SETTEXTCOLOR 1034 /* (0, COLORREF) -> 0; repaints with erase */
#define CST_SETBKCOLOR 1035   /* (0, COLORREF) -> 0; repaints with erase */
#define CST_SETNOTIFY 1036    /* (on/off, 0) -> 0; sets or clears CWS_NOTIFY */
#define CST_SETFRAME 1037     /* (0, kind) -> 0; style bits 0-3 = low 4 bits of kind; no repaint */
#define CST_KEYCHAR 1124      /* (character, 0) -> 0; carriage return sends CSTN_ENTER always */

#define CSTN_RELEASED 1 /* left release, with CWS_NOTIFY */
#define CSTN_DBLCLK 2   /* double click, with CWS_NOTIFY */
#define CSTN_PRESSED 3  /* left press, with CWS_NOTIFY */
#define CSTN_CHANGED 4  /* sent for the static by UpdateCustomStaticCombo */
#define CSTN_ENTER 5    /* CST_KEYCHAR with a carriage return */

/* ---- WIDGETRYCOLOR32 -------------------------------------------------------------- */
#define CCL_COLOR 0    /* 32-bit COLORREF */
#define CCL_PALETTE 8  /* pointer-sized palette (0 = none) */
#define CCL_BRUSH 16   /* pointer-sized brush used with a palette */
#define CCL_SELECT 24  /* 16-bit selected flag */
#define CCL_EXTRA 32

#define CCL_SETCOLOR 1034   /* (0, COLORREF) -> 0; repaints without erasing */
#define CCL_GETCOLOR 1035   /* (0, 0) -> COLORREF */
#define CCL_SETSELECT 1036  /* (0, flag) -> 0; low 16 bits; repaints without erasing */
#define CCL_GETSELECT 1037  /* (0, 0) -> the selected flag */
#define CCL_SETPALETTE 1038 /* (0, HPALETTE) -> 0; selected and realised before each paint */
#define CCL_SETBRUSH 1039   /* (0, HBRUSH) -> 0; fills the swatch while a palette is set */

#define CCLN_TOGGLED 10 /* a click with CWS_NOTIFY inverted the selected flag */

/* ---- WIDGETRYSETUPTIP32 ----------------------------------------------------------- */
#define CTIP_FONT 0
#define CTIP_EXTRA 8

/* ---- WIDGETRYHBORDER32 / WIDGETRYVBORDER32 --------------------------------------- */
/* Splitter bars; "position" is y for the horizontal bar, x for the vertical bar. Window
 * data: five 32-bit values (GetWindowLong) by byte offset. */
#define CBD_POS 0       /* current position, the bar's own client coordinates */
#define CBD_MIN 4       /* minimum as set, parent client coordinates */
#define CBD_MAX 8       /* maximum as set, parent client coordinates */
#define CBD_OWNMIN 12   /* minimum in the bar's own client coordinates */
#define CBD_OWNMAX 16   /* maximum in the bar's own client coordinates */
#define CBD_EXTRA 20

#define CBD_SETLIMITS 1524 /* (0, MAKELONG(min, max)) -> 0; 16-bit signed, parent client
                            * coordinates; also stores both converted into the bar's own */
#define CBD_GETLIMITS 1525 /* (0, 0) -> MAKELONG(min, max) as set */
#define CBD_GETPOS 1526    /* (0, 0) -> the current position in parent client coordinates */

#define CBDN_DROPPED 10 /* the left button was released after a press on the bar */

/* ---- Value scales and time scales ------------------------------------------------- */
/* WIDGETRYSCALEEDIT32 (vertical lower/upper scale), WIDGETRYRNGSCALE32 (range scale with
 * value rows, "Max Scale" menu and in-place editing), WIDGETRYTIMEEDIT32 (horizontal
 * lower/upper scale) and WIDGETRYTIMEWIDTH32 (centre and width). Values cross the messages
 * as signed hundredths: a set stores lParam x 0.01, a get answers trunc(value x 100 + 0.49).
 * Setters do not repaint; the caller invalidates. Border width: style bits 8-11. */
#define CSE_FONT 0   /* scale edit, time edit, time width: pointer-sized font */
#define CSE_VALUES 8 /* pointer-sized value block (0 when it could not be made) */
#define CSE_EXTRA 16
#define CRS_VALUES 0 /* range scale: pointer-sized value block */
#define CRS_FONT 8   /* pointer-sized font */
#define CRS_EXTRA 16

#define CSC_SETMIN 1134   /* (0, hundredths) -> 0: minimum */
#define CSC_SETMAX 1135   /* (0, hundredths) -> 0: maximum */
#define CSC_SETLOW 1136   /* (0, hundredths) -> 0: lower value; not the time width */
#define CSC_GETLOW 1137   /* (0, 0) -> the smaller of the two values, hundredths */
#define CSC_SETHIGH 1138  /* (0, hundredths) -> 0: upper value; not the time width */
#define CSC_GETHIGH 1139  /* (0, 0) -> the larger of the two values, hundredths */
#define CSC_SETSTEP 1140  /* (0, hundredths) -> 0: click step and drag snap (0: no snap) */
#define CSC_SETLABEL 1144 /* (0, text) -> 0: unit label, copied, at most 15 characters */
/* Range scale only: */
#define CSC_SETFORMAT 1145   /* (0 field width / 1 decimals, number) -> 0; other indexes ignored */
#define CSC_GETFORMAT 1146   /* (0 / 1, 0) -> field width or decimals; 0 for other indexes */
#define CSC_SETFACTOR 1149   /* (factor, 0) -> 0: values are multiplied by it when shown */
#define CSC_SETEDITABLE 1150 /* (switch, 0) -> 0: double-click editing while above 0 */
/* Time width only (the same numbers as the range scale's format pair): */
#define CSC_SETCENTER 1145 /* (0, hundredths) -> 0: centre */
#define CSC_GETCENTER 1146 /* (0, 0) -> the centre, hundredths */
#define CSC_SETWIDTH 1147  /* (0, hundredths) -> 0: width */
#define CSC_GETWIDTH 1148  /* (0, 0) -> the width, hundredths */

#define CSCN_TRACKING 10 /* range scale: after every accepted drag move */
#define CSCN_CHANGED 20  /* after a click step, at the end of a drag, after in-place editing */

/* The range scale's right-click menu: submenu "Max Scale", items 1000-1009 labelled
 * " 0.5 " to " 5.0 "; the command n sets the maximum to 50 x n - 49950 (50 to 500). */
#define CSC_MAXSCALE_FIRST 1000
#define CSC_MAXSCALE_LAST 1009

#define CSC_TEXTMAX 64 /* FormatScaleValue writes at most this many bytes, NUL included */

/* ---- In-place editors ------------------------------------------------------------- */
#define IDC_INPLACEEDIT 1030 /* the id in InPlaceEditProc's notifications */
#define IPEN_ENTER 10        /* posted: Enter pressed */
#define IPEN_TAB 11          /* posted: Tab pressed */
#define IPEN_KILLFOCUS 12    /* posted: the EDIT lost the focus */

#define CUSTOMLISTEDIT_ID 10  /* id of the list and static EDIT editors */
#define CUSTOMLISTCOMBO_ID 11 /* id of the list and static COMBOBOX editors */

/* ---- Control group tables --------------------------------------------------------- */
struct CustomGroupTable;
typedef struct CustomGroupTable* HCUSTOMGROUP;

typedef struct CustomGroupItem {
  int32_t visible;     /* shown by a resize when nonzero */
  HWND window;         /* set by CreateCustomGroupControl; 0 when its creation failed */
  char className[16];  /* NUL-terminated */
  char text[32];       /* NUL-terminated */
  uint32_t style;
  int16_t x, y;        /* negative: counted from the parent's right / bottom edge */
  int16_t width, height;
  int32_t id;
  int32_t bitmaps[4];  /* NBMAPBUTTON32: up, down, disabled up, disabled down (first nonzero) */
  HFONT font;          /* 0 leaves the control's own font */
  uint8_t reserved[12];
} CustomGroupItem;

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Library frame ---------------------------------------------------------------- */
/* -> 100 */
uint16_t WINAPI GetCustomVersion(void);
/* (window, dc, kind 0 sunken / 1 raised / 2 black, width) -> 0 when nothing was drawn
 * (width 0 or another kind), else nonzero. Frames the window's client rectangle. */
int32_t WINAPI DrawCustomRectBorder(HWND window, HDC dc, int32_t kind, int32_t width);

/* ---- Static and combo in-place editors -------------------------------------------- */
/* (instance, list box, rows, maxchars, out own procedure) -> the hidden EDIT or NULL */
HWND WINAPI CreateCustomListEdit(HINSTANCE instance, HWND list, int32_t rows, int32_t maxchars, WIDGETRYWNDPROC* oldproc);
/* (edit, own procedure, row) -> -1; commits the EDIT's text into row when row >= 0 and it is visible */
int32_t WINAPI UpdateCustomListEdit(HWND edit, WIDGETRYWNDPROC oldproc, int32_t row);
/* (edit, own procedure, previous row, row) -> row; commits prevrow, then edits row */
int32_t WINAPI SelectCustomListEdit(HWND edit, WIDGETRYWNDPROC oldproc, int32_t prevrow, int32_t row);
HWND WINAPI CreateCustomListCombo(HINSTANCE instance, HWND list, int32_t rows, int32_t droprows, WIDGETRYWNDPROC* oldproc);
int32_t WINAPI UpdateCustomListCombo(HWND combo, WIDGETRYWNDPROC oldproc, int32_t row);
/* (combo, own procedure, previous row, row, drop 1 opens the list) -> row */
int32_t WINAPI SelectCustomListCombo(HWND combo, WIDGETRYWNDPROC oldproc, int32_t prevrow, int32_t row, int32_t drop);
HWND WINAPI CreateCustomStaticEdit(HINSTANCE instance, HWND stat, int32_t maxchars, WIDGETRYWNDPROC* oldproc);
/* -> -1; copies a visible EDIT's text into the static, no notification */
int32_t WINAPI UpdateCustomStaticEdit(HWND edit, WIDGETRYWNDPROC oldproc);
/* -> 0 */
int32_t WINAPI SelectCustomStaticEdit(HWND edit, WIDGETRYWNDPROC oldproc);
HWND WINAPI CreateCustomStaticCombo(HINSTANCE instance, HWND stat, int32_t droprows, WIDGETRYWNDPROC* oldproc);
/* -> -1; a visible combo's selection becomes the static's text and CSTN_CHANGED is sent */
int32_t WINAPI UpdateCustomStaticCombo(HWND combo, WIDGETRYWNDPROC oldproc);
/* -> 0 */
int32_t WINAPI SelectCustomStaticCombo(HWND combo, WIDGETRYWNDPROC oldproc, int32_t drop);
/* The subclass procedure of an owner-managed in-place EDIT (posts IPEN_* with IDC_INPLACEEDIT). */
intptr_t WINAPI InPlaceEditProc(HWND edit, unsigned int msg, uintptr_t wParam, intptr_t lParam);
/* Owners of InPlaceEditProc set its own procedure and editing flag when they show the EDIT. */
void WINAPI SetInPlaceEditState(WIDGETRYWNDPROC ownproc, int32_t editing);
/* -> the editing flag of InPlaceEditProc */
int32_t WINAPI GetInPlaceEditState(void);

/* ---- Control group tables --------------------------------------------------------- */
/* (count, instance, parent, offset or NULL) -> table or NULL (count 0, no memory) */
HCUSTOMGROUP WINAPI CreateCustomGroupTable(int32_t count, HINSTANCE instance, HWND parent, const struct tagRECT* offset);
void WINAPI DeleteCustomGroupTable(HCUSTOMGROUP table);
/* -> the first item, NULL for a dead handle */
CustomGroupItem* WINAPI LockCustomGroupTable(HCUSTOMGROUP table);
/* -> nonzero while locks remain, 0 when the table is unlocked */
int32_t WINAPI UnlockCustomGroupTable(HCUSTOMGROUP table);
/* -> number of controls created */
int32_t WINAPI CreateCustomGroupControl(HCUSTOMGROUP table, const struct tagRECT* offset);
/* -> 1, 0 for a dead handle */
int32_t WINAPI ResizeCustomGroupControl(HCUSTOMGROUP table, const struct tagRECT* offset);
HWND WINAPI GetCustomGroupControl(HCUSTOMGROUP table, int32_t n);
/* -> the window of item n; fills its stored rectangle (right and bottom inclusive) */
HWND WINAPI GetCustomGroupRect(HCUSTOMGROUP table, int32_t n, struct tagRECT* out);
/* -> 1, 0 for a NULL argument or dead handle */
int32_t WINAPI GetCustomGroupUnionRect(HCUSTOMGROUP table, struct tagRECT* out);

/* ---- Tip, placement and colour items ---------------------------------------------- */
/* (parent, text, x, y) -> the one tip window, ending at x; NULL when it cannot be created */
HWND WINAPI ShowCustomTipControl(HWND parent, const char* text, int32_t x, int32_t y);
/* -> 1 */
int32_t WINAPI HideCustomTipControl(void);
/* (control, window, out point): control's top-left in window's client coordinates */
void WINAPI GetCustomControlPos(HWND control, HWND window, struct tagPOINT* point);
/* (window unused, draw-item record, palette or NULL, number width, number) -> 0 */
int32_t WINAPI CustomDrawSelectColorItem(HWND window, const struct tagDRAWITEMSTRUCT* item, struct HPALETTE__* palette,
                                         int32_t numberWidth, int32_t number);

/* ---- Scale numbers ---------------------------------------------------------------- */
/* (text out of CSC_TEXTMAX bytes, value, field width 0-7, decimals 0-4, unit or NULL):
 * decimals 0 with width 1-7 prints the value truncated as an integer ("%li"); decimals
 * 1-4 with width 0-7 print "%<w>.<d>f"; any other pair prints no number. The unit (at most
 * 15 characters) follows. Width and decimals are read as 16-bit unsigned. */
void WINAPI FormatScaleValue(char* text, float value, int32_t width, int32_t decimals, const char* unit);

/* Tests only: the next n allocations of the library's window data fail (n < 0 clears). */
int32_t WINAPI WidgetryTestFailAllocations(int32_t n);
/* Tests only: the editing flag of an editor family (0 list edit, 1 list combo, 2 static edit,
 * 3 static combo, 4 InPlaceEditProc); -1 for another number. */
int32_t WINAPI WidgetryTestEditingFlag(int32_t family);
/* Tests only: ghost lines of the splitter bars now on the screen (0 after every drag). */
int32_t WINAPI WidgetryTestGhostLines(void);
/* Tests only: the bars draw their ghost lines into dc (screen coordinates) in place of the
 * screen, so that a test can read the pixels back; NULL returns to the screen. */
void WINAPI WidgetryTestGhostSurface(HDC dc);
/* Tests only: class row i's registration slot (0 registered, else the error); -1 out of range. */
int32_t WINAPI WidgetryTestRegistration(int32_t i);

#ifdef __cplusplus
}
#endif

#endif
