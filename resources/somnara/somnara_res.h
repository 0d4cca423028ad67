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

/* Commands without a menu item: the main window posts them to itself, the accelerators, the
   monitor's notices and the plug-ins send them */
#define CMD_STARTUP_DONE 1000
#define CMD_SUBJECT_SAVED 1001
#define CMD_OPEN_STARTUP_PATH 1002
#define CMD_AV_CLOSED 1003
#define CMD_CAL_CHANGED 1015
#define CMD_SETSTART 4312
#define CMD_SAVERESULTS 4315
#define CMD_KEY2 4340
#define CMD_KEY3 4341
#define CMD_PAGEUP 4342
#define CMD_PAGEDOWN 4343
#define CMD_KEYPAD_FIRST 4350
#define CMD_KEYPAD_LAST 4360
#define CMD_FKEY_FIRST 4500 /* F1-F12: 4500-4511 */
#define CMD_FKEY_LAST 4511
#define CMD_NEXT_SECOND 4515
#define CMD_PREV_SECOND 4516
#define CMD_HALF_NEXT 4517
#define CMD_HALF_PREV 4518
#define CMD_ALIGN_EPOCH 4519
#define CMD_FAST_FORWARD 4521
#define CMD_FAST_BACKWARD 4522

/* The main window's children; a button's or a list's id is also its command */
#define IDC_STATUSBAR 1011
#define IDC_STATUSMESSAGE 1012 /* the message field, a child of the status bar */
#define IDC_HSPLITTER 1020
#define IDC_VSPLITTER 1021
#define IDC_MONITOR 1022
#define IDC_LIST 1100
#define IDC_OPEN 1101
#define IDC_CLOSE 1102
#define IDC_RECORDNAME 1103
#define IDC_HEADER_DATE 1104
#define IDC_HEADER_NAME 1105
#define IDC_EXIT 1109
#define IDC_SIDETAB_FIRST 1121 /* Subject, Montage, Event Log, then the six A tabs: 1121-1129 */
#define IDC_SIDETAB_MONTAGE 1122
#define IDC_SIDETAB_EVENTS 1123
#define IDC_SIDETAB_A_FIRST 1124 /* the six A tabs: 1124-1129 */
#define IDC_SIDETAB_LAST 1129
#define IDC_SIDETABLE 1132
#define IDC_FILTER 1149
#define IDC_EPOCH 1150
#define IDC_PAGECLOCK 1151
#define IDC_CURSORTIME 1152
#define IDC_PREV 1153
#define IDC_NEXT 1154
#define IDC_STOP 1155
#define IDC_RUN 1156
#define IDC_FIRST 1157
#define IDC_FULL 1160
#define IDC_SCROLL 1161
#define IDC_MONTAGE_TOTAL 1162 /* Total, EEG, RESP: 1162-1164 */
#define IDC_MONTAGE_EEG 1163
#define IDC_MONTAGE_RESP 1164
#define IDC_PAGELENGTH 1165
#define IDC_MAGNIFY 1166
#define IDC_PLUGIN_A_FIRST 2000 /* the A slots' windows and requests: 2000-2005 */
#define IDC_PLUGIN_A_LAST 2005
#define IDC_PLUGIN_B_FIRST 2010 /* the B slots': 2010-2015 */
#define IDC_PLUGIN_B_LAST 2015
#define IDC_ANALYSISTAB_FIRST 2020 /* the B tabs: 2020-2025 */
#define IDC_ANALYSISTAB_LAST 2025

/* Texts of the start-up panels and About boxes */
#define IDT_VERSION 1001

#endif
