// Resource ids of the event log panel, the AV window and the event sound messages.
#pragma once

#define IDC_EVENTLOG_LIST 1133
#define IDC_EVENTLOG_HELP 1273
#define IDC_EVENTLOG_AUDIO 1377
#define IDC_EVENTLOG_VIDEO 1378
#define IDC_EVENTLOG_LENGTH 1380
#define IDC_EVENTLOG_VOLUME 1381
#define IDC_EVENTLOG_VOLUMEBAR 1382
#define IDC_EVENTLOG_INSERT 1393
#define IDC_EVENTLOG_DELETE 1394
#define IDC_EVENTLOG_CHANGE 1395

#define IDS_NOSOUNDDEVICE_JP 160
#define IDS_NOSOUNDDEVICE_EG 161
#define IDS_NOSOUNDFILE_JP 162
#define IDS_NOSOUNDFILE_EG 163
#define IDS_AVTITLE_EG 166  // the AV window's title in English (its template is Japanese)
