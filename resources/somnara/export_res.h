/* Resource ids of the text export and cut-out export setups. */
#ifndef SOMNARA_EXPORT_RES_H
#define SOMNARA_EXPORT_RES_H

/* Controls of TEXTCNVSETUP and WAVEOUTSETUP */
#define IDC_EXP_START_TEXT 1400
#define IDC_EXP_END_TEXT 1401
#define IDC_TX_POINTTYPE 1402
#define IDC_EXP_PROGRESS 1403
#define IDC_TX_DIVIDTYPE 1404
#define IDC_TX_OUTFREQ 1405
#define IDC_TX_OUTMODE 1406
#define IDC_EXP_RUN 1408
#define IDC_TX_START 1409
#define IDC_TX_END 1410
#define IDC_TX_FREQ_CAPTION 1412
#define IDC_TX_MODE_CAPTION 1413
#define IDC_TX_POLARITY 1480
#define IDC_WO_START 1383
#define IDC_WO_END 1384
#define IDC_EXP_ALLPERIOD 1385
#define IDC_WO_FILTERED 1386
#define IDC_EXP_MESSAGE 1391
#define IDC_EXP_HELP 1273
#define IDC_EXP_TABLE 1420

/* Numbered notices and messages (English, Japanese) */
#define IDD_TX_NOTICE_EG 523
#define IDD_TX_NOTICE_JP 505
#define IDD_TX_NOMEMORY_EG 539
#define IDD_TX_NOMEMORY_JP 538
#define IDD_TX_2GB_EG 535
#define IDD_TX_2GB_JP 534
#define IDD_WO_NOTICE_EG 536
#define IDD_WO_NOTICE_JP 537
#define IDD_REPLACE_EG 532
#define IDD_REPLACE_JP 512

/* Status and message-line strings (English, Japanese) */
#define IDS_TX_DONE_EG 43
#define IDS_TX_DONE_JP 37
#define IDS_TX_FAILED_EG 44
#define IDS_TX_FAILED_JP 38
#define IDS_WO_DONE_EG 57
#define IDS_WO_DONE_JP 49
#define IDS_WO_FAILED_EG 58
#define IDS_WO_FAILED_JP 50
#define IDS_NOPOINT_EG 60
#define IDS_NOPOINT_JP 59
#define IDS_CONVERTED 73

#endif
