// What the report printers of the plug-ins share around the printing library: its calls as a
// table (tests give their own, to fail a page's end or a job), the page rectangle of a job, the
// drawing state a block gives back, the print error boxes and the page picture for the
// clipboard.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "inkpress.h"

namespace ink {

// The printing library's calls that the reports rely on, by ordinal.
struct InkCalls {
  HDC(WINAPI* printerDC)(HWND owner);                                                               // 10
  HINKJOB(WINAPI* previewJob)(HWND owner, HDC dc, int32_t, const char* layout, int32_t, int32_t);   // 23
  HINKJOB(WINAPI* metafileJob)(HWND owner, HDC dc, int32_t, const char* layout, int32_t, int32_t);  // 8
  HWND(WINAPI* printWindow)(HWND owner, HDC dc, int32_t kind);                                      // 3
  intptr_t(WINAPI* jobItem)(HINKJOB job, int32_t item, int32_t index);                              // 6
  int16_t(WINAPI* layoutRect)(const char* file, const char* section, const char* key, const RECT* page,
                              RECT* out);                                                           // 15
  int32_t(WINAPI* drawFreeSection)(HINKJOB job, const char* file, const char* section, const RECT* page);  // 13
  int32_t(WINAPI* setDrawDC)(HINKJOB job, HDC dc);                                                  // 14
  HBITMAP(WINAPI* pageBitmap)(HINKJOB job);                                                         // 20
  int32_t(WINAPI* freeJob)(HINKJOB job);                                                            // 5
  int32_t(WINAPI* setupPrinter)(HWND owner);                                                        // 2
  int32_t(WINAPI* setSettingsFile)(const char* path);                                               // 99
  int32_t(WINAPI* endPage)(HDC dc);  // 902: the page's end on the printer DC (null: the system's EndPage)
  HINKJOB(WINAPI* printJob)(HWND owner, HDC dc, int32_t kind, const char* layout);                  // 4
};

// The printing library of the installation.
const InkCalls& InstalledInkCalls();

// A value of a job (0 without a job or a call).
intptr_t JobValue(const InkCalls& ink, HINKJOB job, int32_t item, int32_t index = 0);
// The page rectangle of a job: its page less the four margins.
RECT JobPageRect(const InkCalls& ink, HINKJOB job);
// Font n of the job selected into dc (nothing when the job has none).
void SelectJobFont(const InkCalls& ink, HINKJOB job, HDC dc, int n);
// The end of a page on the printer DC through the library (or the system): its answer.
int32_t EndJobPage(const InkCalls& ink, HDC dc);

// What a block selected into a device context is given back when it ends.
class DcState {
 public:
  explicit DcState(HDC dc);
  ~DcState();
  DcState(const DcState&) = delete;
  DcState& operator=(const DcState&) = delete;

 private:
  HDC dc_;
  HGDIOBJ font_, pen_, brush_;
  int mode_;
  COLORREF colour_;
};

// The title of the report printers' error boxes.
inline constexpr char kPrintAlertCaption[] = "Alart Message...";

// How one report printer tells the failures of a print and what it answers for them. Each
// printer keeps its own box title and style and its own texts.
struct PrintRules {
  const char* caption;        // the title of its error boxes
  UINT boxStyle;              // their MessageBox style
  const char* noPrinterDC;    // the box when no printer DC could be had
  const char* noPrintWindow;  // the box when the print window did not open
  int32_t printWindowKind;    // the kind of print window it opens
  bool closeWhenCancelled;    // a print without a job (the user cancelled) ends its print window
  int32_t pageRefusedAnswer;  // the answer when the page's end fails, after its error box
};

// A print once opened: the printer DC, the print window over it and the job it runs.
struct PrintStart {
  HDC dc = nullptr;
  HWND window = nullptr;
  HINKJOB job = nullptr;
};

// A job for an open print window and printer DC (null: none, the print is cancelled).
using PrintJobTaker = std::function<HINKJOB(HWND printWindow, HDC dc)>;

// The box "<what> Error = <last error>" over the window with the focus, in the rules' title
// and style.
void PrintRulesPageError(const PrintRules& rules, const char* what);
// Opens a print for owner: the printer DC, the print window of the rules' kind over it, then
// the job takeJob gives (without one: the job the print window holds, INKM_GETJOB). A missing
// DC or window is told in the rules' box; a missing job ends the print window when the rules
// say so. True when all three are there.
bool OpenPrint(const InkCalls& ink, HWND owner, const PrintRules& rules, PrintStart& out,
               const PrintJobTaker& takeJob = nullptr);
// One page printed: the print opened, the page started (a failure boxed, the print window
// ended, 0), draw(dc, job), the page ended (a failure boxed: the rules' answer), the print
// window ended. 1 for a page printed.
int32_t PrintOnePage(const InkCalls& ink, HWND owner, const PrintRules& rules,
                     const std::function<void(HDC dc, HINKJOB job)>& draw, const PrintJobTaker& takeJob = nullptr);

// A page drawn into the metafile context meta (null: nothing made): while draw(meta) runs the
// job draws its own texts (the free section) there too. The closed picture, or null.
HENHMETAFILE JobMetafile(const InkCalls& ink, HINKJOB job, HDC meta, const std::function<void(HDC meta)>& draw);

// The picture put on the clipboard as CF_ENHMETAFILE; one the clipboard did not take is
// deleted. True when the clipboard holds it.
bool MetafileToClipboard(HWND owner, HENHMETAFILE emf);

// The print preview's shape: portrait 3:4 at 9/10 of the screen height, landscape 4:3 at 8/10,
// without moving it; placeArea(dlg, client width - 5, client height - 11) places the page area;
// then the dialog is scaled, keeping its proportions, to 19/20 of the screen height (portrait) or
// width (landscape) and centred on the screen.
void ShapePreviewDialog(HWND dlg, bool portrait, void (*placeArea)(HWND dlg, int width, int height), int areaId = 0);

}  // namespace ink
