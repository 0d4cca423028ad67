// The stager's sleep report page on the printing library: the page drawn block by block into
// a printer, preview or metafile context, the print preview with its form list, the print and
// the page image for the clipboard.
#pragma once
#include <windows.h>

#include <cstdint>

#include "inkpress.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// What the report needs of the plug-in window besides its record.
struct ReportHost {
  HINSTANCE module;                                // the dialog templates
  void (*help)(HWND dialog, AUTOSTAGEINFO& info);  // "Help..." (null: nothing)
};

// The page of form info.reportForm on a job's page rectangle and colour mode. Forms 10-13 and
// unknown forms leave the page empty.
void DrawStageReportPage(HDC dc, HINKJOB job, AUTOSTAGEINFO& info);

// The page as an enhanced metafile the caller owns (with the printing library's free section in
// it), or null without a printer or a job.
HENHMETAFILE ReportToMetafile(HWND window, AUTOSTAGEINFO& info);

// The page put on the clipboard as CF_ENHMETAFILE; a picture the clipboard did not take is
// deleted. True when the clipboard holds it.
bool ReportToClipboard(HWND window, AUTOSTAGEINFO& info);

// The print loop: 1 when the page went to the printer.
int32_t PrintReportPage(HWND window, AUTOSTAGEINFO& info);

// The report kind's computation, the preview and, when it ended with "Print...", the print:
// 1 when the user chose Print.
int32_t PrintSleepReport(HWND window, AUTOSTAGEINFO& info, const ReportHost& host);

// The preview's controls and dialogs.
enum ReportPreviewControl : int {
  kPreviewPrint = 1, kPreviewCancel = 2, kPreviewHelp = 1400, kPreviewFrame = 1401, kPreviewForms = 1502,
  kPreviewSetup = 1610, kPreviewCsv = 1611
};
constexpr int kReportNoticeJp = 106, kReportShortNightJp = 509, kReportSumMismatchJp = 510;
constexpr int kReportEnglishOffset = 20;
constexpr int kReportCommandId = 1015, kReportSetupCommandId = 1016, kReportFormCommandId = 1080;

}  // namespace stagewise
