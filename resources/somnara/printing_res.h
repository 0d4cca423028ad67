/* Resource numbers of the page printing: the preview dialogs, the wait notice and its texts. */
#ifndef PRINTING_RES_H
#define PRINTING_RES_H

#define IDD_PRINTNOTICE 910
#define IDC_PREVIEW_FRAME 1300
#define IDC_PREVIEW_HELP 1273
/* Status strings of the page image on the clipboard */
#define IDS_IMAGECOPIED_JP 5
#define IDS_IMAGECOPIED_EG 13

#endif
