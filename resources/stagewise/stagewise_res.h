// The stager's named dialogs come as NAME_JP and NAME_EG; its numbered dialogs and its string table. Each dialog exists in Japanese and in
// English (the English one 20 above); each string in Japanese and English (100 above).
#pragma once

#define IDD_PRESCORE_REPORT_JP 102  // a report asked for while the pre-stages are shown
#define IDD_PAGE_NOT_EPOCH_JP 103   // page length differs from the epoch length
#define IDD_DETERMINATE_JP 104      // accept or clear the pre-stages
#define IDD_RUN_START_JP 508        // where the automatic run starts
#define IDD_ENGLISH_OFFSET 20
#define IDD_PRESCORE_REPORT_EG 122
#define IDD_PAGE_NOT_EPOCH_EG 123
#define IDD_DETERMINATE_EG 124
#define IDD_RUN_START_EG 528

#define IDD_EVENTS_WRITE_JP 511     // add the current stages to the wave data as stage events
#define IDD_EVENTS_CLEAR_JP 512     // clear every stage event of the wave data
#define IDD_EVENTS_WRITE_EG 531
#define IDD_EVENTS_CLEAR_EG 532

// The third button of a numbered dialog answers 7.
#define IDC_THIRD 7

#define IDS_RUN_STARTED 1
#define IDS_RUN_ENDED 2
#define IDS_EASY_MEASURING 3
#define IDS_EASY_RESULT 4
#define IDS_EASY_STARTED 5
#define IDS_EASY_ENDED 6
#define IDS_ELECTRODE_DATA 8
#define IDS_STAGE_EVENTS_DONE 9
#define IDS_EPOCH_PARAMS_SAVED 10
#define IDS_SAVE_FAILED 11
#define IDS_STAGE_EVENTS_STOPPED 12
#define IDS_RUN_CLOSED 13
#define IDS_STANDARD_SET 14
#define IDS_NO_HELP 40
#define IDS_ENGLISH_OFFSET 100
