/*
 * Runs a one-page print from printer DC to closing print window, and holds the helpers its draw
 * callbacks need for job values, fonts and DC state. The library is reached through the InkCalls
 * table the caller passes, and a null entry there ends in a zero, a failed open, a skipped step or
 * the system's call. PrintOnePage builds on OpenPrint, whose three handles must all exist before
 * StartPage. Metafile pictures and the preview dialog's shape are separate paths that need no open
 * print.
 */
#include "platform/inkpress/inkcalls.h"

#include <cstdio>

#include "platform/inkpress/inklayout.h"
#include "platform/winskel/winskel.h"

namespace ink {

const InkCalls& InstalledInkCalls() {
  // The order must follow the fields of InkCalls. previewJob and metafileJob have the same
  // signature, so swapping those two would still compile.
  static const InkCalls calls{INKPRESSGetPrinterDC, INKPRESSCreatePreviewJob, INKPRESSCreateJob,
                              INKPRESSOpenPrintWindow, INKPRESSGetJobItem, INKPRESSReadLayoutRect,
                              INKPRESSDrawFreeSection, INKPRESSSetDrawDC, INKPRESSGetPreviewBitmap,
                              INKPRESSFreeJob, INKPRESSSetupPrinter, INKPRESSSetSettingsFile,
                              INKPRESSEndPage, INKPRESSGetPrintJob};
  return calls;
}

intptr_t JobValue(const InkCalls& ink, HINKJOB job, int32_t item, int32_t index) {
  return ink.jobItem && job ? ink.jobItem(job, item, index) : 0;
}

RECT JobPageRect(const InkCalls& ink, HINKJOB job) {
  auto v = [&](int32_t item) { return static_cast<int32_t>(JobValue(ink, job, item)); };
  const Rect r = PageRectFromMargins(v(INKJOB_PAGEWIDTH), v(INKJOB_PAGEHEIGHT), v(INKJOB_MARGINLEFT),
                                     v(INKJOB_MARGINTOP), v(INKJOB_MARGINRIGHT), v(INKJOB_MARGINBOTTOM));
  return RECT{r.left, r.top, r.right, r.bottom};
}

// The font it replaces is not handed back; a DcState around the call restores it.
void SelectJobFont(const InkCalls& ink, HINKJOB job, HDC dc, int n) {
  if (HGDIOBJ f = reinterpret_cast<HGDIOBJ>(JobValue(ink, job, INKJOB_FONT, n))) SelectObject(dc, f);
}

int32_t EndJobPage(const InkCalls& ink, HDC dc) { return ink.endPage ? ink.endPage(dc) : EndPage(dc); }

DcState::DcState(HDC dc)
    : dc_(dc), font_(GetCurrentObject(dc, OBJ_FONT)), pen_(GetCurrentObject(dc, OBJ_PEN)),
      brush_(GetCurrentObject(dc, OBJ_BRUSH)), mode_(GetBkMode(dc)), colour_(GetTextColor(dc)) {}

// Selecting the old objects back also frees the block's own pens and brushes for deletion, since
// GDI won't delete one still selected. Delete them after this has run.
DcState::~DcState() {
  SelectObject(dc_, font_);
  SelectObject(dc_, pen_);
  SelectObject(dc_, brush_);
  SetBkMode(dc_, mode_);
  SetTextColor(dc_, colour_);
}

// Call it straight after the failed call, because any API call between may change the last error.
// Error 6 from "StartPage" reads "StartPage Error = 6".
void PrintRulesPageError(const PrintRules& rules, const char* what) {
  char text[64];
  std::snprintf(text, sizeof text, "%s Error = %i", what, static_cast<int>(GetLastError()));
  MessageBoxA(GetFocus(), text, rules.caption, rules.boxStyle);
}

bool OpenPrint(const InkCalls& ink, HWND owner, const PrintRules& rules, PrintStart& out, const PrintJobTaker& takeJob) {
  // Clears handles from an earlier print. After a false return, dc and window may still be set,
  // showing how far the open got.
  out = PrintStart{};
  out.dc = ink.printerDC ? ink.printerDC(owner) : nullptr;
  if (!out.dc) {
    MessageBoxA(owner, rules.noPrinterDC, rules.caption, rules.boxStyle);
    return false;
  }
  out.window = ink.printWindow ? ink.printWindow(owner, out.dc, rules.printWindowKind) : nullptr;
  if (!out.window) {
    MessageBoxA(owner, rules.noPrintWindow, rules.caption, rules.boxStyle);
    return false;
  }
  out.job = takeJob ? takeJob(out.window, out.dc)
                    : reinterpret_cast<HINKJOB>(SendMessageA(out.window, INKM_GETJOB, 0, 0));
  // Posted, not sent, so the window is still there on return and closes once messages are pumped.
  if (!out.job && rules.closeWhenCancelled) PostMessageA(out.window, WM_CLOSE, 0, 0);
  return out.job != nullptr;
}

int32_t PrintOnePage(const InkCalls& ink, HWND owner, const PrintRules& rules,
                     const std::function<void(HDC dc, HINKJOB job)>& draw, const PrintJobTaker& takeJob) {
  PrintStart print;
  if (!OpenPrint(ink, owner, rules, print, takeJob)) return 0;
  const int started = StartPage(print.dc);
  if (started <= 0) {  // 0 is a page not started too
    PrintRulesPageError(rules, "StartPage");
    PostMessageA(print.window, WM_CLOSE, 0, 0);
    return 0;
  }
  draw(print.dc, print.job);
  int32_t answer = 1;
  if (EndJobPage(ink, print.dc) < 0) {
    PrintRulesPageError(rules, "EndPage");
    // The rules decide whether a refused page counts: 1 reports it as printed, 0 as failed.
    answer = rules.pageRefusedAnswer;
  }
  PostMessageA(print.window, WM_CLOSE, 0, 0);
  return answer;
}

HENHMETAFILE JobMetafile(const InkCalls& ink, HINKJOB job, HDC meta, const std::function<void(HDC meta)>& draw) {
  if (!meta) return nullptr;
  if (ink.setDrawDC) ink.setDrawDC(job, meta);
  draw(meta);
  // The job must let go of meta before CloseEnhMetaFile ends that DC, or it would keep a dead
  // handle.
  if (ink.setDrawDC) ink.setDrawDC(job, nullptr);
  return CloseEnhMetaFile(meta);
}

bool MetafileToClipboard(HWND owner, HENHMETAFILE emf) { return winskel::PutOnClipboard(owner, CF_ENHMETAFILE, emf); }

// Sizes the dialog twice: placeArea needs a real client area to lay out in, and the final scaling
// then starts from the placed controls. Without a parent, the dialog's own screen counts.
void ShapePreviewDialog(HWND dlg, bool portrait, void (*placeArea)(HWND dlg, int width, int height), int areaId) {
  // The preview fits the work area of the screen it opens on.
  const RECT area = winskel::WorkAreaOf(GetParent(dlg) ? GetParent(dlg) : dlg);
  const SIZE first = winskel::PreviewFirstSize(portrait, area.right - area.left, area.bottom - area.top);
  SetWindowPos(dlg, nullptr, 0, 0, first.cx, first.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT c;
  GetClientRect(dlg, &c);
  // A client area of 600 by 800 gives placeArea 595 and 789.
  if (placeArea) placeArea(dlg, c.right - 5, c.bottom - 11);
  const RECT n =
      winskel::PreviewKeepsItsControls(dlg, winskel::PreviewFinalRect(portrait, area, first.cx, first.cy), area, areaId);
  // Unlike the first call this one lacks SWP_NOMOVE, so the dialog also moves to its final place.
  SetWindowPos(dlg, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ink
