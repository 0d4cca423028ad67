/*
 * Draws the sleep report and takes it to the preview, the printer or the clipboard. Each block
 * reads its place from the layout file through KeyReader, has a planner turn it into a list of
 * steps, and lets Play carry those out on the device context. DrawReportPage runs the blocks in a
 * fixed order, and the preview, the print and the metafile share it, so a change to a block shows
 * in all three. HypnoLogReport is the way in: it settles a temporary score, computes the report
 * and then chooses the preview or the clipboard. The printing library is reached through a table
 * of calls, whose entries may be null and are tested before direct use.
 */
#include "plugins/sleepscorer/reportprint.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "paneutil.h"
#include "platform/inifile.h"
#include "platform/plugsupport/layoutkeys.h"
#include "platform/plugsupport/sleeptables.h"
#include "platform/seams.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/fonts.h"
#include "platform/winskel/previewpage.h"
#include "platform/winskel/winskel.h"

namespace sleepscorer {

namespace {

// The size handed to SleepTableTextOf for the text of one table.
constexpr size_t kTextBlockSize = 64 * 1024;

// A source without its own table of calls uses the installed library. The result is a reference
// that KeyReader goes on holding, so a table given in the source must live as long as the drawing.
const ReportInk& InkOf(const ReportSource& s) { return s.ink ? *s.ink : InstalledReportInk(); }

intptr_t Item(const ReportInk& ink, ReportJob job, int32_t item, int32_t index = 0) {
  return ink::JobValue(ink, job, item, index);
}

// The value 1 means portrait to the preview; it also selects the layout sections, so positions,
// labels and free texts come from the same pair.
int32_t Orientation(const ReportInk& ink, ReportJob job) { return static_cast<int32_t>(Item(ink, job, kJobOrientation)); }

// The layout keys of the page section, mapped by the printing library into the page. A key of
// two numbers keeps the page's right and bottom edge.
ReportKeyReader KeyReader(const ReportInk& ink, const char* layout, const char* section, const RECT& page) {
  // The page is copied, but the ink table is held by reference and layout and section as bare
  // pointers, so the reader must not outlive them. The callers here use it up before they return.
  return [&ink, layout, section, page](const char* key, ReportRect& out) {
    RECT r = page;
    // Without the library call or a layout file the answer is 0 numbers, which the planners take
    // as a missing key, so the block is left out. The rectangle starts as the page because a short
    // key may leave some edges unwritten.
    const int n = ink.layoutRect && layout ? ink.layoutRect(layout, section, key, &page, &r) : 0;
    out = ReportRect{r.left, r.top, r.right, r.bottom};
    return n;
  };
}

void SelectJobFont(HDC dc, const ReportInk& ink, ReportJob job, int font) { ink::SelectJobFont(ink, job, dc, font); }

// Carries out the steps in list order, so a later step paints over an earlier one. The font passed
// in is the one the block mostly uses; a step that names another switches to it.
void Play(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, int font, const ReportSteps& steps) {
  const ReportInk& ink = InkOf(source);
  // Has to stand before the first selection: each block promises to give back what it selected,
  // and nothing below restores the font, colours or pen by hand.
  ink::DcState keep(dc);
  SelectJobFont(dc, ink, job, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  int selected = font;
  for (const ReportStep& s : steps) {
    // Remembers the font in use, so a run of steps with the same font selects it once.
    if (s.font != selected) SelectJobFont(dc, ink, job, selected = s.font);
    switch (s.kind) {
      case ReportStep::kText: {
        // A text that would run past the page's right edge (a long comment the layout places
        // at the right) is drawn smaller, down to two thirds of its font, and cut at the edge
        // beyond that.
        const int n = static_cast<int>(s.text.size());
        SIZE size{};
        int percent = 100;
        // With the page edge at 2020, a text of width 300 at x 1800 has 220 left and is drawn at
        // 73 percent; one of width 500 would need 44, is held at 67 and gets clipped. The tests
        // also protect the division: a text that starts left of the edge and ends beyond it has a
        // width above zero. The product is taken in 64 bits so that large device coordinates
        // cannot overflow.
        if (s.x < page.right && GetTextExtentPoint32A(dc, s.text.data(), n, &size) && s.x + size.cx > page.right)
          percent = std::max(67, static_cast<int>(int64_t(page.right - s.x) * 100 / size.cx));
        // The variable selected still names the full-size font, so that font must be back in the
        // context when this scope ends, before the next step is drawn.
        winskel::ScaledFontScope smaller(dc, percent);
        ExtTextOutA(dc, s.x, s.y, ETO_CLIPPED, &page, s.text.data(), static_cast<UINT>(n), nullptr);
        break;
      }
      case ReportStep::kGreyRow: {
        // FillRect leaves out the bottom row of its rectangle, while the step's bottom is the last
        // row to fill: 1099 becomes 1100 here.
        const RECT r{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom + 1};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        break;
      }
      case ReportStep::kEdges:
      case ReportStep::kBox:
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // The outline starts one pixel above the block and runs down the left side, along the
        // bottom and up the right. For kEdges the top stays open, because the grey first row
        // closes it; kBox adds the top line.
        MoveToEx(dc, s.rect.left, s.rect.top - 1, nullptr);
        LineTo(dc, s.rect.left, s.rect.bottom);
        LineTo(dc, s.rect.right, s.rect.bottom);
        LineTo(dc, s.rect.right, s.rect.top - 1);
        if (s.kind == ReportStep::kBox) LineTo(dc, s.rect.left, s.rect.top - 1);
        break;
      case ReportStep::kHypnogram: {
        const RECT r{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
        NSLEEPCHARTDrawHypnoGraph(source.record, s.monochrome, dc, &r, s.scale);
        break;
      }
      case ReportStep::kFreeTexts:
        // The free texts come from the host's settings file and not from the layout file; the
        // step's text carries the name of the section.
        if (ink.drawFreeSection && source.hostIni) ink.drawFreeSection(job, source.hostIni, s.text.c_str(), &page);
        break;
    }
  }
}

// A table text of SLEEPCHART: its bytes and line count.
using TableText = plugsupport::SleepTableText;
TableText TableTextOf(const ReportSource& source, bool topics) {
  return plugsupport::SleepTableTextOf(source.record, source.reportTextMode, topics, kTextBlockSize);
}

std::string IniText(const char* section, const char* key, const char* path) {
  return plugsupport::LayoutText<128>(section, key, path);
}

}  // namespace

const ReportInk& InstalledReportInk() { return ink::InstalledInkCalls(); }

void ReportSetLayoutFile(const char* path) {
  // A null path, or a library without this call, leaves the setting as it was.
  if (InstalledReportInk().setSettingsFile && path) InstalledReportInk().setSettingsFile(path);
}

RECT ReportJobPage(const ReportInk& ink, ReportJob job) { return ink::JobPageRect(ink, job); }

// Gathers the position, label and patient readers for PlanReportHeader, which decides what is
// printed and where. The readers refer to locals of this function, which is sound because the plan
// is complete before it returns.
void DrawReportHeader(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout) {
  const ReportInk& ink = InkOf(source);
  const int32_t orientation = Orientation(ink, job);
  const char* section = ReportPageSection(orientation);
  ReportHeaderInputs in;
  in.position = KeyReader(ink, layout, section, page);
  in.label = [&](const char* key) { return IniText(section, key, layout); };
  in.patientText = [&](int32_t id) {
    // Zeroed first, so an id for which nothing is written reads as an empty text.
    char text[160] = {};
    NSLEEPCHARTGetPatientText(source.record, id, text);
    return std::string(text);
  };
  // Index 0, 1 and 2 give the year, month and day, in the order the planner prints them.
  for (int i = 0; i < 3; ++i) in.date[i] = NSLEEPCHARTGetInfo(source.record, HYPINFO_STARTTIME, i);
  in.privateMask = source.privateMask != 0;
  in.title = IniText(section, "SleepReportTitle", layout);
  in.freeSection = ReportFreeSection(orientation);
  ReportSteps steps;
  PlanReportHeader(in, steps);
  Play(dc, job, source, page, 0, steps);
}

namespace {

// Both tables: the text is made only when the block has its place on the page.
void DrawTable(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout, bool topics) {
  const ReportInk& ink = InkOf(source);
  const ReportKeyReader keys = KeyReader(ink, layout, ReportPageSection(Orientation(ink, job)), page);
  ReportSteps steps;
  ReportRect probe;
  // The probe's rectangle is not used, just its count: two numbers are enough for a table, and the
  // planner reads the key again for itself. Without them no text is made and Play gets an empty
  // list.
  if (keys(topics ? "TopicReportPos" : "SleepReportPos", probe) >= 2) {
    const TableText t = TableTextOf(source, topics);
    // The planner's enable flag can be a plain true because DrawTopicReportTable has already asked
    // the record.
    if (topics) PlanTopicReportTable(keys, true, t.text, t.lines, steps);
    else PlanSleepReportTable(keys, t.text, t.lines, steps);
  }
  Play(dc, job, source, page, 2, steps);
}

}  // namespace

void DrawSleepReportTable(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout) {
  DrawTable(dc, job, source, page, layout, false);
}

void DrawTopicReportTable(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout) {
  if (NSLEEPCHARTGetInfo(source.record, HYPINFO_TOPICENABLE, 0) != 0) DrawTable(dc, job, source, page, layout, true);
}

void DrawReportHypnogram(HDC dc, ReportJob job, const ReportSource& source, const RECT& page, const char* layout,
                         int32_t colourKind) {
  const ReportInk& ink = InkOf(source);
  ReportSteps steps;
  // The scale is taken from the height of the job's whole page, not from the printable rectangle
  // or the block.
  PlanReportHypnogram(KeyReader(ink, layout, ReportPageSection(Orientation(ink, job)), page), colourKind,
                      static_cast<int32_t>(Item(ink, job, kJobHeight)), steps);
  Play(dc, job, source, page, 3, steps);
}

void DrawReportPage(HDC dc, ReportJob job, const ReportSource& source) {
  const ReportInk& ink = InkOf(source);
  // Computed once and passed to all the blocks, so they agree on the edges used for mapping and
  // clipping.
  const RECT page = ReportJobPage(ink, job);
  const char* layout = source.hypnoLogIni;
  DrawReportHeader(dc, job, source, page, layout);
  DrawSleepReportTable(dc, job, source, page, layout);
  DrawReportHypnogram(dc, job, source, page, layout, static_cast<int32_t>(Item(ink, job, kJobColourKind)));
  DrawTopicReportTable(dc, job, source, page, layout);
}

// ---- the preview dialog ---------------------------------------------------------------------

namespace {

// Lives on the stack of HypnoLogPreviewReport for as long as the modal dialog runs. The fields
// memory and old stay null until MakePage fills them; old is the bitmap that the page picture
// displaced.
struct Preview {
  const ReportSource* source;
  ReportJob job;
  bool portrait;
  int32_t pageWidth, pageHeight;
  HDC memory;
  HGDIOBJ old;
};

int BelowPrintButton(HWND dlg) {
  RECT b{};
  GetWindowRect(GetDlgItem(dlg, kPreviewPrint), &b);
  // The RECT is passed as its two corner points, turning screen coordinates into those of the
  // dialog's client area.
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&b), 2);
  return b.bottom;
}

void PlaceFrame(HWND dlg, int width, int height) {
  const int b = BelowPrintButton(dlg);
  MoveWindow(GetDlgItem(dlg, kPreviewFrame), 3, b + 5, width, height, TRUE);
}

// Draws the whole page once into a bitmap of the printing library. If the bitmap or the memory
// context is missing, nothing is drawn, but the notice is still closed.
void MakePage(HWND dlg, Preview& p) {
  const ReportInk& ink = InkOf(*p.source);
  HWND notice = PaneUtilModelessDialog(dlg, p.source->module, kPreviewNotice);
  // Painted at once, since the drawing below keeps this thread from handling the notice's paint
  // message.
  if (notice) UpdateWindow(notice);
  HBITMAP page = ink.pageBitmap ? ink.pageBitmap(p.job) : nullptr;
  HDC screen = GetDC(nullptr);
  p.memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (p.memory && page) {
    p.old = SelectObject(p.memory, page);
    // The page has to be made white first: texts are drawn with a transparent background, so
    // whatever the bitmap held before would show through.
    PatBlt(p.memory, 0, 0, p.pageWidth, p.pageHeight, WHITENESS);
    DrawReportPage(p.memory, p.job, *p.source);
  }
  if (notice) PostMessageA(notice, WM_CLOSE, 0, 0);
}

// Works in two passes: a first size gives a client area from which the frame is laid out, and the
// resulting window size then goes into the final rectangle.
void SizePreview(HWND dlg, const Preview& p) {
  // The preview fits the work area of the screen it opens on.
  const RECT area = winskel::WorkAreaOf(GetParent(dlg) ? GetParent(dlg) : dlg);
  const SIZE first = winskel::PreviewFirstSize(p.portrait, area.right - area.left, area.bottom - area.top);
  SetWindowPos(dlg, nullptr, 0, 0, first.cx, first.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT c;
  GetClientRect(dlg, &c);
  // PlaceFrame puts the frame 3 from the left and 5 below the button, so these sizes leave 2 free
  // at the right and 6 at the bottom.
  PlaceFrame(dlg, c.right - 5, c.bottom - BelowPrintButton(dlg) - 11);
  RECT r;
  GetWindowRect(dlg, &r);
  const RECT n = winskel::PreviewKeepsItsControls(
      dlg, winskel::PreviewFinalRect(p.portrait, area, r.right - r.left + 1, r.bottom - r.top + 1), area, kPreviewFrame);
  SetWindowPos(dlg, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog ends with 1 for printing and 2 for leaving; HypnoLogPreviewReport prints on 1 alone.
INT_PTR PreviewCommand(HWND dlg, Preview& p, int id, int) {
  switch (id) {
    case kPreviewPrint: EndDialog(dlg, 1); return TRUE;
    case kPreviewCancel: EndDialog(dlg, 2); return TRUE;
    case kPreviewHelp:
      if (p.source->helpFile && *p.source->helpFile) WinHelpA(dlg, p.source->helpFile, HELP_CONTEXT, kHelpPreview);
      return TRUE;
    case kPreviewSetup: {
      const ReportInk& ink = InkOf(*p.source);
      if (ink.setupPrinter) ink.setupPrinter(dlg);
      // The job on show was made with the former set-up, so the preview ends as if cancelled and
      // the Report command starts it afresh. It is posted, not sent, so that this dialog can close
      // before the command is handled.
      PostMessageA(p.source->window, WM_COMMAND, kReportCommand, 0);
      EndDialog(dlg, 2);
      return TRUE;
    }
    case kPreviewCsv:
      // The preview stays open after saving.
      if (p.source->saveCsv) p.source->saveCsv(*p.source);
      return TRUE;
    default: return FALSE;
  }
}

// The page frame lies below the print button.
const winskel::PreviewFrameLayout kPreviewFrameLayout{kPreviewFrame, BelowPrintButton, PlaceFrame};

INT_PTR PreviewMessage(HWND dlg, Preview& p, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::PreviewPageMessage(dlg, msg, wp, lp, kPreviewFrameLayout, p.memory, p.old, p.pageWidth, p.pageHeight);
}

// The preview runs on its caller's page picture, freed when the dialog goes; the close box is
// Cancel.
const winskel::DialogClass<Preview> kPreviewDialog{
    .init =
        [](HWND dlg, Preview& p) {
          // The page is drawn before the dialog is sized and placed, with the notice up in the
          // meantime.
          MakePage(dlg, p);
          SizePreview(dlg, p);
          EnableWindow(GetDlgItem(dlg, kPreviewCsv), p.source->saveCsv != nullptr);
          PaneUtilPlaceDialog(dlg);
        },
    .command = PreviewCommand,
    .message = PreviewMessage,
};

INT_PTR CALLBACK PreviewProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPreviewDialog, dlg, msg, wp, lp);
}

}  // namespace

int32_t HypnoLogPreviewReport(const ReportSource& source) {
  const ReportInk& ink = InkOf(source);
  HDC dc = ink.printerDC ? ink.printerDC(source.window) : nullptr;
  if (!dc || !ink.previewJob) return 0;
  ReportJob job = ink.previewJob(source.window, dc, 0, source.hypnoLogIni, 0, 0);
  if (!job) return 0;
  // Portrait and the page size are read from the job once; they choose the dialog template and
  // stay fixed while the preview is open.
  Preview p{&source, job, Orientation(ink, job) == 1, static_cast<int32_t>(Item(ink, job, kJobWidth)),
            static_cast<int32_t>(Item(ink, job, kJobHeight)), nullptr, nullptr};
  // A dialog that cannot be created answers 0 or -1, which counts as not printing.
  const INT_PTR end = DialogBoxParamA(source.module, p.portrait ? "PRINTPREVIEW" : "PRINTPREVIEWH", source.window,
                                      PreviewProc, reinterpret_cast<LPARAM>(&p));
  // The preview's job is released before HypnoLogPrintReport starts, which gets a job of its own
  // from PrintOnePage.
  if (ink.freeJob) ink.freeJob(job);
  return end == 1 ? HypnoLogPrintReport(source) : 0;
}

// The log's print: a page the printer did not take is a failed print.
const ink::PrintRules kHypnoLogPrint{ink::kPrintAlertCaption, MB_OK | MB_ICONEXCLAMATION, "PrintError(No hPrintDC Craeted))",
                                     "PrintError (No Print Dialogue)", INKPRINT_WINDOW, true, 0};

int32_t HypnoLogPrintReport(const ReportSource& source) {
  return ink::PrintOnePage(InkOf(source), source.window, kHypnoLogPrint,
                           [&](HDC dc, ReportJob job) { DrawReportPage(dc, job, source); });
}

HENHMETAFILE HypnoLogReportMetafile(const ReportSource& source) {
  const ReportInk& ink = InkOf(source);
  HDC dc = ink.printerDC ? ink.printerDC(source.window) : nullptr;
  if (!dc || !ink.metafileJob) return nullptr;
  ReportJob job = ink.metafileJob(source.window, dc, 0, source.hypnoLogIni, 0, 0);
  if (!job) return nullptr;
  // The free texts go where the blocks go: into the metafile, not onto the printer's page.
  HENHMETAFILE emf = ink::JobMetafile(ink, job, CreateEnhMetaFileA(dc, nullptr, nullptr, nullptr),
                                      [&](HDC meta) { DrawReportPage(meta, job, source); });
  // Freed after the metafile is finished, because the drawing reads fonts and page size from the
  // job until then.
  if (ink.freeJob) ink.freeJob(job);
  return emf;
}

bool FixTemporaryScore(HWND owner, HINSTANCE module, HHYPINFO record, bool beep) {
  // A missing record counts as nothing to fix and gives true, so a caller that needs a record must
  // test for it separately, as HypnoLogReport does.
  if (!record || !NSLEEPCHARTGetInfo(record, HYPINFO_TEMPSCORE, 0)) return true;
  if (beep) MessageBeep(0);
  // Any answer but OK gives false and leaves the record as it was.
  if (PaneUtilNumberedDialog(owner, module, 102) != IDOK) return false;
  NSLEEPCHARTDeterminatePreStage(record);
  return true;
}

bool FixTemporaryScore(const ReportSource& source) {
  return FixTemporaryScore(source.window, source.module, source.record, true);
}

int32_t HypnoLogReport(const ReportSource& source) {
  if (!source.record || !FixTemporaryScore(source)) return 0;
  // Comes after the score is settled, so the figures are computed from the stages that were
  // accepted, and before either output, since both draw from this record.
  NSLEEPCHARTCalculateSleepReport(source.record, 0);
  // A negative key state means the key is down, so zero or more means Shift is up. It is read
  // after the question about a temporary score, so Shift must still be held once that is answered.
  if (plat::KeyState(VK_SHIFT) >= 0) return HypnoLogPreviewReport(source);
  return ink::MetafileToClipboard(source.window, HypnoLogReportMetafile(source)) ? 1 : 0;
}

}  // namespace sleepscorer
