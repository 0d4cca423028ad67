// The stager's view windows' resources: the trend window's menu (101, one for both languages)
// and the trend graph setup dialog GRAPHSETUP_JP / GRAPHSETUP_EG.
#pragma once

#define IDR_TRENDMENU_EG 101

#define IDM_TREND_CLOSE 4001
#define IDM_TREND_PRINTSETUP 4002
#define IDM_TREND_HELP 4005
#define IDM_TREND_REPORTTEXT 4007
#define IDM_TREND_ENGLISH 4010
#define IDM_TREND_JAPANESE 4011
#define IDM_TREND_PRINT 1015

#define IDC_GRAPHSETUP_COUNT 1500
#define IDC_GRAPHSETUP_HELP 1501
#define IDC_GRAPHSETUP_TABLE 1510
