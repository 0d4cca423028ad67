/* Resource numbers of the calibration and position setup windows. */
#ifndef SETUPWINDOWS_RES_H
#define SETUPWINDOWS_RES_H

/* Numbered confirmation dialogs (PANEUTIL's numbered dialog). */
#define IDD_CALUPDATE_JP 510
#define IDD_CALUPDATE_EG 530
#define IDD_CALLOADED_JP 511
#define IDD_CALLOADED_EG 522
#define IDD_REPLACE_JP 512
#define IDD_REPLACE_EG 532

/* Status strings. */
#define IDS_CALSAVED_JP 6
#define IDS_CALSAVEFAILED_JP 7
#define IDS_CALUPDATED_JP 8
#define IDS_CALSAVED_EG 14
#define IDS_CALSAVEFAILED_EG 15
#define IDS_CALUPDATED_EG 16
#define IDS_CALCONDSAVED_JP 39
#define IDS_READONLY_JP 40  // its text is in subject.rc
#define IDS_NOPOSITION_JP 42
#define IDS_CALCONDSAVED_EG 45
#define IDS_READONLY_EG 46
#define IDS_NOPOSITION_EG 48

/* Calibration setup (CALSETUP_1). */
#define IDC_CAL_PP 1551
#define IDC_CAL_TABLE 1552
#define IDC_CAL_LL1 1553
#define IDC_CAL_LL2 1554
#define IDC_CAL_OFFSET 1555
#define IDC_CAL_PERIOD 1289
#define IDC_SETUP_HELP 1273
#define IDC_CAL_UPDATEFILE 1482
#define IDC_CAL_UPDATE 1483
#define IDC_CAL_SAVECOND 1484
#define IDC_CAL_LOADCOND 1485

/* Position level setup (POSLEVELSETUP). */
#define IDC_POS_COUNT 1400
#define IDC_POS_NUMBER 1410 /* + row 0..7 */
#define IDC_POS_LABEL 1420
#define IDC_POS_CENTRE 1430
#define IDC_POS_WIDTH 1440
#define IDC_POS_SET 1806
#define IDC_POS_DEFLOAD 1371
#define IDC_POS_DEFSTORE 1372
#define IDC_POS_CENTRETITLE 1373
#define IDC_POS_WIDTHTITLE 1374
#define IDC_POS_MV 1962

#endif
