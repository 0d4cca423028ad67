// Controls of the score-set dialogs.
#pragma once
#define IDC_SCORESET_FIRST 1420
#define IDC_SCORESTATUS_FIRST 1440
#define IDC_SCORENEW 6
#define IDC_CARRYRESP 1591
#define IDC_CARRYAROUSAL 1592
#define IDC_CARRYPLM 1593
