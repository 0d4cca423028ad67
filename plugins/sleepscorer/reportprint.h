// The sleep report page of the hypnogram plug-in: its four blocks drawn into a printer, preview
// or metafile device context, the preview dialog, the print and the page image for the
// clipboard. The printer, its jobs, fonts and page geometry belong to the printing library,
// reached through the table of its calls below (tests give their own).
#pragma once
#include <windows.h>

#include <cstdint>

#include "inkpress.h"
#include "platform/inkpress/inkcalls.h"
#include "plugins/sleepscorer/reportlayout.h"
#include "sleepchart.h"

namespace sleepscorer {

using ReportJob = HINKJOB;

// The printing library's calls that the report relies on, by ordinal (tests give their own).
using ReportInk = ink::InkCalls;

// The printing library of the installation.
const ReportInk& InstalledReportInk();

// Tells the installed printing library where the report's layout keys live.
void ReportSetLayoutFile(const char* path);

// Job items read by the report.
enum ReportJobItem : int32_t {
  kJobFont = INKJOB_FONT, kJobWidth = INKJOB_PAGEWIDTH, kJobHeight = INKJOB_PAGEHEIGHT,
  kJobOrientation = INKJOB_ORIENTATION, kJobColourKind = INKJOB_COLORKIND, kJobMarginLeft = INKJOB_MARGINLEFT,
  kJobMarginTop = INKJOB_MARGINTOP, kJobMarginRight = INKJOB_MARGINRIGHT, kJobMarginBottom = INKJOB_MARGINBOTTOM
};

// What the report reads of the plug-in window's record.
struct ReportSource {
  HWND window;          // the plug-in window: owner of the dialogs, target of command 1014
  HINSTANCE module;     // the plug-in's resources
  HHYPINFO record;      // the current score
  int16_t privateMask;  // names and doctors as asterisks
  int32_t reportTextMode;  // language of the tables: 0 English, 1 Japanese
  const char* hypnoLogIni; // the layout keys
  const char* hostIni;     // the host's settings file: the free texts
  const char* helpFile;    // WinHelp file of the plug-in, may be empty
  const ReportInk* ink;    // null: the installed library
  // "Save CSV File.." of the preview; null leaves the button grey.
  void (*saveCsv)(const ReportSource& source);
};

// The page rectangle of a job.
RECT ReportJobPage(const ReportInk& ink, ReportJob job);

// The four blocks; each selects its job font and gives back what it selected.
void DrawReportHeader(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout);
void DrawSleepReportTable(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout);
void DrawReportHypnogram(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout,
                         int32_t colourKind);
void DrawTopicReportTable(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout);
// All four, in their order, with the job's page rectangle and colour kind.
void DrawReportPage(HDC dc, ReportJob job, const ReportSource& source);

// The preview dialog, then the print when it ended with "Print...": 1 when the page was printed.
int32_t HypnoLogPreviewReport(const ReportSource& source);
// 1 when the page was sent to the printer.
int32_t HypnoLogPrintReport(const ReportSource& source);
// The page as an enhanced metafile the caller owns, or null.
HENHMETAFILE HypnoLogReportMetafile(const ReportSource& source);

// A temporary score shown in place of the manual one must be fixed first (numbered dialog 102
// of module over owner, after a beep when asked): true when the command may go on. The report
// and the plug-in's exports both go through here.
bool FixTemporaryScore(HWND owner, HINSTANCE module, HHYPINFO record, bool beep);
bool FixTemporaryScore(const ReportSource& source);
// The Report button: compute the report, then the preview, or with Shift held the page image
// on the clipboard. Answers 1 when the page was printed or put on the clipboard.
int32_t HypnoLogReport(const ReportSource& source);

// Dialog ids of the preview.
enum ReportPreviewId : int {
  kPreviewPrint = 1, kPreviewCancel = 2, kPreviewHelp = 1600, kPreviewFrame = 1601, kPreviewSetup = 1610,
  kPreviewCsv = 1611
};
constexpr int kReportCommand = 1014;  // the Report button; the preview posts it after a new set-up
constexpr int kPreviewNotice = 106;   // "the preview is being made"
constexpr int kHelpPreview = 10010;

}  // namespace sleepscorer
