/* Resource numbers of the viewer: menus, icons, page-button bitmaps, panels and texts. */
#ifndef SOMNARA_RES_H
#define SOMNARA_RES_H

#define IDI_SOMNARA 101
#define IDI_KELDASCOPE 102
#define IDM_SOMNARA_JP 103
#define IDM_SOMNARA_EG 104

#define IDB_STOP_UP 103
#define IDB_STOP_DOWN 104
#define IDB_NEXT_UP 105
#define IDB_NEXT_DOWN 106
#define IDB_PREV_UP 107
#define IDB_PREV_DOWN 108
#define IDB_RUN_UP 109
#define IDB_RUN_DOWN 110

/* About boxes and start-up panels of the three editions */
#define IDD_ABOUT_MARLIX 500
#define IDD_ABOUT_KELDASCOPE 517
#define IDD_ABOUT_DROVALIS 518
#define IDD_START_MARLIX 504
#define IDD_START_KELDASCOPE 515
#define IDD_START_DROVALIS 516

/* Status strings: Japanese n, English n + 8 (41 and 47 for the electrode data format) */
#define IDS_LOADED_JP 1
#define IDS_LOADFAILED_JP 2
#define IDS_LOADED_EG 9
#define IDS_LOADFAILED_EG 10
#define IDS_FORMAT_JP 41
#define IDS_FORMAT_EG 47
#define IDS_STARTPATH_JP 52
#define IDS_STARTPATH_EG 53
#define IDS_NOHELP_JP 54
#define IDS_NOHELP_EG 55

/* Menu commands */
#define CMD_EXIT 4002
#define CMD_HELP 4040
#define CMD_ABOUT 4041
#define CMD_FONT_LARGE 4201
#define CMD_FONT_MIDDLE 4202
#define CMD_FONT_SMALL 4203
#define CMD_FONT_SMALLEX 4204
#define CMD_WAVEDISPLAY 4230
#define CMD_OPEN 4301
#define CMD_CLOSE 4302
#define CMD_PRINTSETUP 4303
#define CMD_PRINTPAGE 4305
#define CMD_OPTIONS 4306
#define CMD_TEXTCHANNEL 4307
#define CMD_TEXTALL 4308
#define CMD_NEXT 4310
#define CMD_PREV 4311
#define CMD_CLEARSTART 4313
#define CMD_CALSETUP 4314
#define CMD_WAVEIMAGE 4316
#define CMD_WAVEDATA 4317
#define CMD_EVENTSETUP 4318
#define CMD_DELAY0 4319
#define CMD_DELAY2 4320
#define CMD_DELAY5 4321
#define CMD_DELAY10 4322
#define CMD_DELAY20 4323
#define CMD_DELAY40 4324
#define CMD_DELAY50 4325
#define CMD_STACK 4326
#define CMD_SPLIT 4327
#define CMD_POSSETUP 4328
#define CMD_WAVEEXPORT 4329
#define CMD_FILELIST 4330
#define CMD_BASELINE 4514
#define CMD_VIDEO 4554

/* Texts of the start-up panels and About boxes */
#define IDT_VERSION 1001

#endif
