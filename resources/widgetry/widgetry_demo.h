/* Control ids and resource ids of the demonstration dialogs (resource script and code). */
#ifndef WIDGETRY_DEMO_H
#define WIDGETRY_DEMO_H

#define IDB_DEMO_UP 101
#define IDB_DEMO_DOWN 102
#define IDB_DEMO_ODD 103

#define IDC_DEMO_STATIC0 200 /* one static per frame kind 0-5 */
#define IDC_DEMO_STATICML 206
#define IDC_DEMO_STATICOFF 207
#define IDC_DEMO_TEXTPUSH 210
#define IDC_DEMO_TEXTTOGGLE 211
#define IDC_DEMO_TEXTCOLOUR 212
#define IDC_DEMO_TEXTOFF 213
#define IDC_DEMO_CRYSTALPUSH 220
#define IDC_DEMO_CRYSTALTOGGLE 221
#define IDC_DEMO_CRYSTALOFF 222
#define IDC_DEMO_BMAP 230
#define IDC_DEMO_BMAPDOWN 231
#define IDC_DEMO_BMAPSTRETCH 232
#define IDC_DEMO_COLOR 240
#define IDC_DEMO_COLORSEL 241
#define IDC_DEMO_COLORFRAME 242
#define IDC_DEMO_TIP 250
#define IDC_DEMO_COLOURLIST 260
#define IDC_DEMO_EDITSTATIC 270

#endif
