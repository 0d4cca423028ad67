// The respiratory report on the printing library: the blocks of a page drawn into a printer,
// preview or metafile context, the print preview with its page list, the print of one page and
// of the standard pages, the page picture for the clipboard, and the report values CSV.
#pragma once
#include <windows.h>

#include <cstdint>

#include "breathkit.h"
#include "platform/inkpress/inkcalls.h"
#include "plugins/airscan/report/reportlayout.h"
#include "plugins/airscan/window/respanaly.h"
#include "sleepchart.h"

namespace airscan_plug {

// What the report reads besides the instance record.
struct ReportSource {
  RespAnalyInfo* info;
  HWND window;                  // the plug-in window: owner of the preview, target of its page choice
  HINSTANCE module;             // the preview's dialogs and the wait notice
  const ink::InkCalls* ink;     // null: the installed library
  void (*help)(HWND dialog, const ReportSource& source);  // "Help..." (null: nothing)
  // The CSV command's outcome for the host's status line: string 10 or (error) 11.
  void (*status)(const ReportSource& source, const char* text, bool error);
  HRESPINFO Resp() const { return static_cast<HRESPINFO>(info->respInfo); }
  HHYPINFO Hypno() const { return static_cast<HHYPINFO>(info->hypnoHandle); }
};

// The trend window's trace k (0-based) is its child with this id + k.
constexpr int kTraceWindowId = 1300;

// The page area of a job: its page less its four margins.
RECT RespReportPageArea(const ink::InkCalls& ink, HINKJOB job);
// The header, free texts, user items and the blocks of the page kind; preview: the preview's
// order of a free-form page.
void RespReportDrawPage(HDC dc, HINKJOB job, const ReportSource& source, const RECT& page, int32_t kind, bool preview);

// The preview of the current page kind: 0 (nothing shown without a printer or a job).
int32_t RespReportPreview(HWND owner, const ReportSource& source);
// 1 printed, 0 failed (an error box says why).
int32_t RespReportPrint(HWND dialog, const ReportSource& source);
int32_t RespReportPrintAll(HWND dialog, const ReportSource& source);
// The current page as an enhanced metafile the caller owns, or null.
HENHMETAFILE RespReportMetafile(HWND dialog, const ReportSource& source);

// The text of one report field id into buffer (size bytes, cut inside it): its length.
int32_t RespReportCsvItem(const ReportSource& source, int32_t id, char* buffer, size_t size);
// The report values CSV of layout type into path, saved whole: 1 written, 0 when the column count
// is 0 or the file cannot be written (the old file then stays as it was).
int32_t RespReportCsvExport(const ReportSource& source, int32_t type, const char* path);

// Command 1115: the report figures, then the preview. fromMainWindow resets the page kind (0, or
// 10 with a titled free-form page 1).
void RespReportCommand(const ReportSource& source, bool fromMainWindow);

// The preview's controls.
enum ReportPreviewId : int {
  kPreviewClose = 2, kPreviewHelpPortrait = 1400, kPreviewHelpLandscape = 1000, kPreviewPages = 1502,
  kPreviewPrint = 1503, kPreviewPrintAll = 1504, kPreviewCsv = 1537, kPreviewArea = 1370
};
constexpr int kPreviewNotice = 106;
constexpr int kReportCommand = 1115;
// The notification code of command 1115 when the preview asks for another page: the page kind
// then stays.
constexpr int kReportKeepPage = 1;
constexpr int kHelpPreview = 10018;

}  // namespace airscan_plug
