// Resource ids of the printing stand-in's dialogs.
#pragma once
#define IDD_INKSETUP_JP 100
#define IDD_INKSETUP_EG 101
#define IDC_INK_PORTRAIT 1001
#define IDC_INK_LANDSCAPE 1002
#define IDC_INK_MONO 1003
#define IDC_INK_COLOR 1004
#define IDC_INK_FOLDER 1005
