// The respiration plug-in's resources: string ids, dialog and control ids.
#pragma once

#define IDS_RUNNING 1
#define IDS_RUNENDED 2
#define IDS_REANALYSED 8
#define IDS_ELECTRODEDATA 9

#define IDD_NOCALIBRATION 508
#define IDM_TREND 101

#define IDC_RESPEVENT 1516
#define IDC_AROUSALEVENT 1517
#define IDC_LEGEVENT 1518
#define IDC_STAGECORRECT 1519
#define IDC_SAO2CORRECT 1520
#define IDC_CHEYNESTOKES 1521
#define IDC_MAXLIMITMAG 1522
#define IDC_REANALYSIS 6

#define IDC_CHPANELLIST 1601
