// The stand-in's inner objects: jobs, the virtual printer and its settings.
#pragma once
#include <windows.h>

#include <string>

#include "inkpress.h"
#include "platform/inkpress/inklayout.h"

namespace ink {

enum class JobKind { Print, Preview, Metafile };

struct Job {
  JobKind kind;
  HWND owner;
  HDC printerDC;
  PageGeometry page;
  HFONT fonts[kJobFonts];
  int32_t printRect[4];
  std::string layout;
  // Preview jobs: the page bitmap handed out, and a second view of the same pixels that the
  // job draws its free sections on while the caller has the bitmap selected in its own DC.
  HANDLE pixels;
  HBITMAP bitmap, shadow;
  HDC shadowDC;
  HGDIOBJ shadowOld;
  HDC drawDC;  // set by the caller (@14)
};

// A new job of the current printer set-up (width and height: a picture page when both are
// positive); nullptr when its fonts or bitmap cannot be made. Live until FreeJob.
Job* NewJob(JobKind kind, HWND owner, HDC printerDC, const char* layout, int32_t width, int32_t height);
bool IsLiveJob(const Job* job);
void FreeJob(Job* job);
int LiveJobs();
// The DC that free sections of the job are drawn on, nullptr when it has none.
HDC JobDrawDC(Job* job);

// Printer settings of the settings file of @1.
struct Settings {
  bool printer;
  PrinterSetup setup;
  std::string folder;  // where pages are filed
  int16_t language;    // 1 Japanese
};
Settings ReadPrinterSettings();
void WritePrinterSetup(const PrinterSetup& setup);
void SetSettingsPath(const char* path);
const std::string& SettingsPath();

// The virtual printer's page: an enhanced metafile DC in memory, made at @10 when none is
// open, closed when its document ends or is dropped.
HDC PrinterDC(bool make);
// Ends the document on the printer DC: when file is true each of its pages goes into the
// printer folder as the next PAGEnnnn.EMF (written whole, then put in place); the DC is closed
// either way. Answers true when the pages were filed.
bool EndPrinterDocument(bool file);
// Ends a page of the document on the printer DC as the system's EndPage does (its answer),
// and marks the page's end there: the document is filed one PAGEnnnn.EMF per page.
int32_t EndPrinterPage(HDC dc);
// The folder of pages that tests may set; empty: the settings' folder.
void SetFolderOverride(const char* folder);
int32_t PagesFiled();
const std::string& LastPageFiled();

// The print window of @3.
HWND OpenPrintWindow(HWND owner, HDC printerDC);
Job* PrintJobOf(HDC printerDC);
// Scripted answers of @900.
void ScriptPrintCancel();
void ScriptSetupAnswer(int32_t answer);
int ScriptedAnswers();
void ClearScripts();
bool TakeSetupAnswer(int32_t* answer);
bool TakePrintCancel();

HINSTANCE ModuleInstance();
// The printer set-up dialog: true when OK wrote the choice back.
bool RunSetupDialog(HWND owner, const Settings& s);

}  // namespace ink
