/* Resource numbers of the subject panel, the event file maker and the event item setup. */
#ifndef SUBJECT_RES_H
#define SUBJECT_RES_H

/* Confirmations of "Update File" (numbered dialogs) */
#define IDD_SUBJECT_UPDATE_JP 514
#define IDD_SUBJECT_UPDATE_EG 533
#define IDD_EVENTS_UPDATE_JP 513
#define IDD_EVENTS_UPDATE_EG 531

/* Status texts: the recording is write-protected; the event file maker's results */
#define IDS_READONLY_JP 40
#define IDS_READONLY_EG 46
#define IDS_EVMADE_JP 151
#define IDS_EVABORTED_JP 152
#define IDS_EVNONE_JP 153
#define IDS_EVMADE_EG 154
#define IDS_EVABORTED_EG 155
#define IDS_EVNONE_EG 156
#define IDS_SUBJECTFAILED_JP 157
#define IDS_SUBJECTFAILED_EG 158
// The event file maker's note and button in English (its template is Japanese).
#define IDS_EVMAKE_NOTE_EG 164
#define IDS_EVMAKE_BUTTON_EG 165

/* Subject panel controls */
#define IDC_SUBJECT_ID 1200
#define IDC_SUBJECT_NAME1 1201
#define IDC_SUBJECT_NAME2 1202
#define IDC_SUBJECT_HEIGHT 1206
#define IDC_SUBJECT_WEIGHT 1207
#define IDC_SUBJECT_SEX 1208
#define IDC_SUBJECT_DEPARTMENT 1210
#define IDC_SUBJECT_REQDOCTOR 1211
#define IDC_SUBJECT_TECHNICIAN 1212
#define IDC_SUBJECT_READER 1213
#define IDC_SUBJECT_MEDICATION 1214
#define IDC_SUBJECT_COMMENT1 1220
#define IDC_SUBJECT_BIRTHYEAR 1251
#define IDC_SUBJECT_BIRTHMONTH 1252
#define IDC_SUBJECT_BIRTHDAY 1253
#define IDC_SUBJECT_AGEYEARS 1258
#define IDC_SUBJECT_AGEMONTHS 1259
#define IDC_SUBJECT_UPDATE 1352
// The scroll bar that the panel adds while it is lower than its rows.
#define IDC_SUBJECT_SCROLL 1353

/* Event file maker panel and event item setup */
#define IDD_EVENTSETUP_NAME "EVENTSETUP"
#define IDC_EVMAKE_NOTE 1396
#define IDC_EVMAKE_BUTTON 1397
#define IDC_EVSETUP_TABLE 1275
#define IDC_EVSETUP_UPDATE 1351
#define IDC_EVSETUP_HELP 1273

#endif
