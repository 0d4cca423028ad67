/*
 * Builds a report page from the layout file and the hypnogram's figures, and gives the same page
 * to the printer, the clipboard or a modal preview. DrawStageReportPage gathers a list of page
 * steps from the planners, and Play then draws that list in order on whatever context it is given.
 * PrintSleepReport is the way in: it computes the figures where the report kind needs them, makes
 * a preview job and runs the dialog on it. Only when the dialog ends with 1 does it go on to
 * PrintReportPage, which works on a separate job. g_report holds the report in progress and is
 * cleared on every return from PrintSleepReport.
 */
#include "plugins/stagewise/views/reportprint.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "paneutil.h"
#include "platform/filedialog.h"
#include "platform/inkpress/inkcalls.h"
#include "platform/inifile.h"
#include "platform/plugsupport/layoutkeys.h"
#include "platform/plugsupport/sleeptables.h"
#include "platform/seams.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/previewpage.h"
#include "platform/winskel/fonts.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/views/cellfit.h"
#include "plugins/stagewise/views/reportitems.h"
#include "plugins/stagewise/views/reportlayout.h"
#include "plugins/stagewise/views/reportpage.h"
#include "plugins/stagewise/views/reporttext.h"
#include "plugins/stagewise/views/stagereport.h"
#include "sleepchart.h"

namespace stagewise {

namespace {

constexpr char kAlertCaption[] = "Alert Message...";
constexpr size_t kTextBlockSize = 64 * 1024;
constexpr UINT kHypnoDraw = WM_USER + 160;  // a trend child (hypnogram or trend graph) draws itself

// The report in progress: one at a time, found by the preview through here.
struct ReportSlot {
  AUTOSTAGEINFO* info = nullptr;
  HINKJOB job = nullptr;
  HDC printerDC = nullptr;
  RECT pageRect{};
  const ReportHost* host = nullptr;
} g_report;

// Without a job every item reads 0, so a font asked for through here comes back as a null handle
// and a measure as zero.
intptr_t Item(HINKJOB job, int32_t item, int32_t index = 0) { return job ? INKPRESSGetJobItem(job, item, index) : 0; }

// The printable area in page units. The right and bottom edges are the page size less their
// margins: a page 2100 wide with margins of 100 on both sides runs from 100 to 2000.
RECT JobPage(HINKJOB job) {
  auto v = [&](int32_t i) { return static_cast<LONG>(Item(job, i)); };
  return RECT{v(INKJOB_MARGINLEFT), v(INKJOB_MARGINTOP), v(INKJOB_PAGEWIDTH) - v(INKJOB_MARGINRIGHT),
              v(INKJOB_PAGEHEIGHT) - v(INKJOB_MARGINBOTTOM)};
}

// The reader copies the page rectangle but keeps only the pointers to layout and section, so both
// buffers must outlive it. The result is the count the layout call returns, which callers compare
// with 2 to learn whether a position was given. The rectangle starts as the whole page, so a side
// the call leaves alone keeps the page's edge.
PageKeyReader KeyReader(const char* layout, const char* section, const RECT& page) {
  return [layout, section, page](const char* key, PageRect& out) {
    RECT r = page;
    const int n = INKPRESSReadLayoutRect(layout, section, key, &page, &r);
    out = PageRect{r.left, r.top, r.right, r.bottom};
    return n;
  };
}

std::string IniText(const char* section, const char* key, const char* path) {
  return plugsupport::LayoutText<kReportTitleSize>(section, key, path);
}
int IniInt(const char* section, const char* key, const char* path) { return plugsupport::LayoutNumber(section, key, path); }

// What a block selected into the context is given back, and the pens it made are deleted.
class DcKeeper {
 public:
  // Records the context's state before anything is selected, so it has to be made ahead of the
  // first SelectObject or colour change in the drawing routine.
  explicit DcKeeper(HDC dc)
      : dc_(dc), font_(GetCurrentObject(dc, OBJ_FONT)), pen_(GetCurrentObject(dc, OBJ_PEN)),
        brush_(GetCurrentObject(dc, OBJ_BRUSH)), mode_(GetBkMode(dc)), colour_(GetTextColor(dc)) {}
  // The old objects go back in before the deletes, because GDI does not delete a pen or brush
  // properly while it is still selected into a context.
  ~DcKeeper() {
    SelectObject(dc_, font_);
    SelectObject(dc_, pen_);
    SelectObject(dc_, brush_);
    SetBkMode(dc_, mode_);
    SetTextColor(dc_, colour_);
    DeleteObject(thin);
    DeleteObject(thick);
    DeleteObject(cream);
  }
  DcKeeper(const DcKeeper&) = delete;
  DcKeeper& operator=(const DcKeeper&) = delete;
  // The pen the context came with, which crosses are drawn with even after another step has
  // selected a different pen.
  HGDIOBJ OwnPen() const { return pen_; }
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN thick = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HBRUSH cream = CreateSolidBrush(kReportCream);

 private:
  HDC dc_;
  HGDIOBJ font_, pen_, brush_;
  int mode_;
  COLORREF colour_;
};

// The font selected in a context and smaller copies of it, made as a text asks for them and
// deleted with this; the context is left with the font it had.
class ScaledFonts {
 public:
  // If the font's description can't be read, logfont_ stays zeroed. Its zero height then makes At
  // answer the original font at every percentage, so text is still drawn, only never smaller.
  explicit ScaledFonts(HDC dc) : dc_(dc), base_(static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT))) {
    if (!base_ || GetObjectA(base_, sizeof logfont_, &logfont_) != sizeof logfont_) logfont_ = LOGFONTA{};
  }
  // The original font is selected first, so none of the copies is in use when it is deleted. Slots
  // never asked for are still null and are skipped.
  ~ScaledFonts() {
    SelectObject(dc_, base_);
    for (HFONT f : made_)
      if (f) DeleteObject(f);
  }
  ScaledFonts(const ScaledFonts&) = delete;
  ScaledFonts& operator=(const ScaledFonts&) = delete;
  void Use(int32_t percent) { SelectObject(dc_, At(percent)); }
  // Measures on one line without drawing, with "&" counted as an ordinary character. The context
  // is back at full size afterwards, so a caller must call Use again with the chosen percentage
  // before it draws.
  TextExtent Measure(const std::string& text, int32_t percent) {
    Use(percent);
    RECT m{0, 0, 0, 0};
    DrawTextA(dc_, text.data(), static_cast<int>(text.size()), &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    Use(100);
    return TextExtent{m.right, m.bottom};
  }

 private:
  // Copies are kept one slot per 5 percent: 95 goes to slot 1, 90 to slot 2. Full size, a
  // percentage below the smallest allowed, and a copy that could not be created all give the
  // original font.
  HFONT At(int32_t percent) {
    if (percent >= 100 || percent < kSmallestTextPercent || logfont_.lfHeight == 0) return base_;
    HFONT& f = made_[static_cast<size_t>((100 - percent) / 5)];
    if (!f) {
      const LOGFONTA small = winskel::ScaledLogFont(logfont_, percent);
      f = CreateFontIndirectA(&small);
    }
    return f ? f : base_;
  }
  HDC dc_;
  HFONT base_;
  LOGFONTA logfont_{};
  HFONT made_[(100 - kSmallestTextPercent) / 5 + 1] = {};
};

// Draws the steps strictly in list order, so a later step lies over an earlier one. Pens, brushes
// and the font may stay selected between steps; keep puts the context's own back at the end.
void Play(HDC dc, HINKJOB job, AUTOSTAGEINFO& info, const RECT& page, const char* layout, const PageSteps& steps) {
  DcKeeper keep(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // Starts at a number no ordinary font index has, so the first step selects its font. A font the
  // job does not have leaves the previous one selected, and is not asked for again until the
  // number changes.
  int font = -1;
  for (const PageStep& s : steps) {
    if (s.font != font) {
      font = s.font;
      if (HGDIOBJ f = reinterpret_cast<HGDIOBJ>(Item(job, INKJOB_FONT, font))) SelectObject(dc, f);
    }
    RECT r{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
    switch (s.kind) {
      case PageStep::kText: {
        // With room (a table's text), a text wider than it, or higher than its line, is drawn
        // smaller, on the same top line.
        const int32_t room = r.right - r.left, line = r.bottom - r.top;
        if (room <= 0 && line <= 0) {
          TextOutA(dc, r.left, r.top, s.text.data(), static_cast<int>(s.text.size()));
          break;
        }
        // Made after the step's font was selected, since that is the font it takes as full size.
        // It lives for this one text, and its copies go with it.
        ScaledFonts fonts(dc);
        // Goes down 5 percent at a time until the text fits or the smallest size is reached, and
        // at that size it is drawn whether it fits or not. Where width follows size, a text 110
        // wide in a room of 100 fails at 100 and 95 percent (104.5) and fits at 90 (99).
        // kSmallestTextPercent has to be a multiple of 5, or the loop would step below it, where
        // At returns the full-size font.
        int32_t percent = 100;
        // A width or height of zero or less sets no limit in that direction.
        auto fits = [&](int32_t p) {
          const TextExtent e = fonts.Measure(s.text, p);
          return (room <= 0 || e.width <= room) && (line <= 0 || e.height <= line);
        };
        while (percent > kSmallestTextPercent && !fits(percent)) percent -= 5;
        fonts.Use(percent);
        TextOutA(dc, r.left, r.top, s.text.data(), static_cast<int>(s.text.size()));
        fonts.Use(100);
        break;
      }
      case PageStep::kCentred: {
        ScaledFonts fonts(dc);
        const FittedCellText fit = FitCellText(
            s.text, s.rect, [&](const std::string& t, int32_t percent) { return fonts.Measure(t, percent); },
            s.scale == 1);
        // The flag marks a cell to be drawn in red. Black has to come back after it, because the
        // other text steps rely on the colour set once at the top.
        if (s.flag) SetTextColor(dc, RGB(255, 0, 0));
        fonts.Use(fit.percent);
        for (const PlacedLine& line : fit.lines)
          TextOutA(dc, line.x, line.y, line.text.data(), static_cast<int>(line.text.size()));
        fonts.Use(100);
        if (s.flag) SetTextColor(dc, RGB(0, 0, 0));
        break;
      }
      case PageStep::kCream: FillRect(dc, &r, keep.cream); break;
      case PageStep::kGreyRow:
        // FillRect leaves out the bottom edge, so one more unit closes the row down to and
        // including its bottom line.
        r.bottom += 1;
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        break;
      case PageStep::kThinLine:
      case PageStep::kCross:
        SelectObject(dc, s.kind == PageStep::kThinLine ? static_cast<HGDIOBJ>(keep.thin) : keep.OwnPen());
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        break;
      case PageStep::kFrame:
        SelectObject(dc, keep.thick);
        // Rectangle fills its inside with the current brush; the null brush leaves what earlier
        // steps drew there visible.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        break;
      case PageStep::kEdges:
      case PageStep::kBox:
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // The outline starts one unit above the rectangle. LineTo does not draw its end point, so
        // with kEdges the right side stops at the top edge itself, while kBox carries on from
        // there along the top and closes the outline.
        MoveToEx(dc, r.left, r.top - 1, nullptr);
        LineTo(dc, r.left, r.bottom);
        LineTo(dc, r.right, r.bottom);
        LineTo(dc, r.right, r.top - 1);
        if (s.kind == PageStep::kBox) LineTo(dc, r.left, r.top - 1);
        break;
      case PageStep::kHypnogram:
        NSLEEPCHARTDrawHypnoGraph(info.hypnogram, static_cast<int16_t>(s.flag), dc, &r, s.scale);
        break;
      case PageStep::kTrendBand:
        // The flag is the trend's index, checked before it is used on the array. The message is
        // sent, not posted, because r is a local: the child must finish drawing before this call
        // returns, which also keeps the band in its place in the order.
        if (s.flag >= 0 && s.flag < kTrends && info.trend[s.flag].Window)
          SendMessageA(info.trend[s.flag].Window, kHypnoDraw, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&r));
        break;
      case PageStep::kFreeSection: INKPRESSDrawFreeSection(job, layout, s.text.c_str(), &page); break;
    }
  }
}

// Without a hypnogram the text is empty. The last byte is set to zero after the call, so the
// conversion to a string ends inside the buffer even when the text fills it.
std::string PatientText(AUTOSTAGEINFO& info, int32_t id) {
  char text[kPatientTextBuffer] = {};
  if (info.hypnogram) NSLEEPCHARTGetPatientText(info.hypnogram, id, text);
  text[sizeof text - 1] = 0;
  return text;
}

// The label and patient readers hold on to section, layout and info without copying them, so the
// result is for use while the caller's buffers are alive. Without a hypnogram the three date parts
// are 0.
PageHeaderInputs HeaderInputs(AUTOSTAGEINFO& info, const PageKeyReader& keys, const char* section,
                              const char* layout) {
  PageHeaderInputs in;
  in.position = keys;
  in.label = [section, layout](const char* key) { return IniText(section, key, layout); };
  in.patientText = [&info](int32_t id) { return PatientText(info, id); };
  for (int i = 0; i < 3; ++i) in.date[i] = info.hypnogram ? NSLEEPCHARTGetInfo(info.hypnogram, HYPINFO_STARTTIME, i) : 0;
  in.privateMask = info.privateMask != 0;
  in.title = IniText(section, "SleepReportTitle", layout);
  return in;
}

using TableText = plugsupport::SleepTableText;
TableText TableTextOf(AUTOSTAGEINFO& info, bool topics) {
  return plugsupport::SleepTableTextOf(info.hypnogram, info.reportLanguage, topics, kTextBlockSize);
}

// One grid's keys: prefix "Base" or "Stage", index -1 for the single grids of form 15.
PageGrid GridOf(const PageKeyReader& keys, const char* section, const char* layout, const char* prefix, int index) {
  // An index of -1 leaves the number out of every key. With "Base" and index 2 the keys are
  // BaseReportPos2, BaseColumn2 and BaseRow2, and the cell at column 1, row 0 reads
  // BaseTitle2-1-0; with -1 they are BaseReportPos and BaseTitle1-0.
  char pos[48], col[48], row[48];
  const std::string k = index < 0 ? std::string() : std::to_string(index);
  std::snprintf(pos, sizeof pos, "%sReportPos%s", prefix, k.c_str());
  std::snprintf(col, sizeof col, "%sColumn%s", prefix, k.c_str());
  std::snprintf(row, sizeof row, "%sRow%s", prefix, k.c_str());
  PageGrid g{};
  g.numbers = keys(pos, g.rect);
  g.columns = IniInt(section, col, layout);
  g.rows = IniInt(section, row, layout);
  const std::string p = prefix, head = index < 0 ? std::string() : k + "-";
  // The cell reader takes copies of these strings, so unlike the position reader it does not
  // depend on the caller's section buffer.
  std::string sec = section, lay = layout;
  g.cell = [p, head, sec, lay](int32_t c, int32_t r) {
    const std::string tail = head + std::to_string(c) + "-" + std::to_string(r);
    return PageGridCell{IniText(sec.c_str(), (p + "Title" + tail).c_str(), lay.c_str()),
                        IniInt(sec.c_str(), (p + "Sel" + tail).c_str(), lay.c_str()),
                        IniText(sec.c_str(), (p + "Form" + tail).c_str(), lay.c_str())};
  };
  return g;
}

// Gathers the night's figures for form 14. The two readers stored in the result ask the hypnogram
// only when they are called, so it must stay open until the table is planned.
MultiPeriodFigures PeriodFigures(AUTOSTAGEINFO& info) {
  HHYPINFO h = info.hypnogram;
  MultiPeriodFigures f{};
  f.epochSeconds = info.epochTime;
  auto rep = [h](int32_t index, int32_t item) { return NSLEEPCHARTGetStageReport(h, index, item); };
  f.spt = rep(0, HYPREPORT_SPT);
  f.tst = rep(0, HYPREPORT_TST);
  f.latency = rep(0, HYPREPORT_SLEEPONSET);
  f.tib = rep(0, HYPREPORT_TIB);
  f.wasoSeconds = rep(0, HYPREPORT_WASOSECONDS);
  f.awakenings = rep(0, HYPREPORT_AWAKENINGS);
  f.outOfBedEpochs = rep(0, 33) - rep(0, HYPREPORT_SLEEPOFFSET);
  f.nightEpochs = [h](int32_t stage) { return NSLEEPCHARTGetStageReport(h, stage, 22); };
  // The offset and the first scored epoch are the same at every index; the hypnogram library
  // answers them at index 0.
  PeriodArea areas[4];
  const bool any = MultiPeriodAreas(
      info.epochTime, rep(1, HYPREPORT_SLEEPONSET), rep(0, HYPREPORT_SLEEPOFFSET), rep(0, HYPREPORT_FIRSTEPOCH),
      info.nonScoredSPT != 0, [h](int32_t start, int32_t n) { return NSLEEPCHARTGetEnableEpochCount(h, 0, start, n); },
      areas);
  // The areas are used only if MultiPeriodAreas reported some; otherwise all four counts are 0.
  // The calculation runs here, ahead of areaEpochs being handed out to read figures by area.
  for (int k = 0; k < 4; ++k)
    f.areaCount[k] = any ? NSLEEPCHARTCalculateAreaSleepReport(h, 0, k, areas[k].first, areas[k].last) : 0;
  f.areaEpochs = [h](int32_t area, int32_t stage) {
    return NSLEEPCHARTGetAreaStageReport(h, HYPAREA_STAGEEPOCHS, area, stage);
  };
  return f;
}

}  // namespace

// Draws nothing without a job or a hypnogram, or for a form other than 0, 1 and 14 to 19. The
// steps are complete before Play touches the context, and the readers made here point at the local
// section buffer, so none of them may be kept past the return.
void DrawStageReportPage(HDC dc, HINKJOB job, AUTOSTAGEINFO& info) {
  const int form = info.reportForm;
  if (!job || !info.hypnogram || (form != 0 && form != 1 && (form < 14 || form > 19))) return;
  const RECT page = JobPage(job);
  const char* layout = info.reportLayoutFile;
  const int32_t orientation = static_cast<int32_t>(Item(job, INKJOB_ORIENTATION));
  char section[kSectionNameSize];
  ReportSectionName(form, orientation, section);
  const PageKeyReader keys = KeyReader(layout, section, page);
  const PageHeaderInputs header = HeaderInputs(info, keys, section, layout);
  const int32_t colour = static_cast<int32_t>(Item(job, INKJOB_COLORKIND));
  const int32_t height = static_cast<int32_t>(Item(job, INKJOB_PAGEHEIGHT));
  PageSteps s;
  PlanPageHeader(header, s);
  if (form == 0) {
    PageRect probe{};
    // Two numbers are enough for a position. The check comes first so that the table's text is not
    // built for a layout that does not place it.
    if (keys("SleepReportPos", probe) >= 2) {
      const TableText t = TableTextOf(info, false);
      PlanSleepTable(keys, t.text, t.lines, s);
    }
    PlanPageHypnogram(keys, colour, height, s);
    // The topics need both the hypnogram's switch and a position in the layout.
    if (NSLEEPCHARTGetInfo(info.hypnogram, HYPINFO_TOPICENABLE, 0) != 0 && keys("TopicReportPos", probe) >= 2) {
      const TableText t = TableTextOf(info, true);
      PlanTopicTable(keys, true, t.text, t.lines, s);
    }
  } else if (form == 1) {
    int32_t records = 0;
    // Counts up to the last trend in use, gaps included: with only trends 0 and 3 in use, records
    // is 4. The test passed to PlanTrendBands then tells which of them have a live window and a
    // mode from 1 to 9.
    for (int i = 0; i < kTrends; ++i)
      if (info.trend[i].Mode != 0 || info.trend[i].Window) records = i + 1;
    PlanTrendBands(keys, records, [&info](int32_t i) {
      return info.trend[i].Window && IsWindow(info.trend[i].Window) && info.trend[i].Mode >= 1 && info.trend[i].Mode <= 9;
    }, s);
  } else {
    PlanSpecialHead(form, orientation == 1, header, s);
    // Adapts the fixed-size cell buffer to the string the grid planner wants. The buffer starts
    // zeroed, so an item that writes nothing gives an empty text, and the formatter's own result
    // is passed on.
    const PageItemFormatter format = [&info](int32_t sel, const std::string& f, std::string& text) {
      char cell[kCellTextSize] = {};
      const int32_t n = FormatReportItem(info, 0, sel, 0, f.c_str(), cell);
      text = cell;
      return n;
    };
    if (form == 14) {
      PlanMultiPeriodTable(keys, PeriodFigures(info), info.reportLanguage, s);
    } else if (form == 15) {
      // Form 15 has one grid of each prefix with unnumbered keys. Forms 16 to 19 look for up to 4
      // "Base" and 16 "Stage" grids, numbered from 0.
      PlanPageGrid(GridOf(keys, section, layout, "Base", -1), false, format, s);
      PlanPageGrid(GridOf(keys, section, layout, "Stage", -1), false, format, s);
    } else {
      for (int k = 0; k < 4; ++k) PlanPageGrid(GridOf(keys, section, layout, "Base", k), true, format, s);
      for (int k = 0; k < 16; ++k) PlanPageGrid(GridOf(keys, section, layout, "Stage", k), true, format, s);
    }
    PlanPageHypnogram(keys, colour, height, s);
  }
  Play(dc, job, info, page, layout, s);
}

// Null when there is no printer context or no job. The picture is made while the job is open,
// because the drawing takes its fonts and page measures from it.
HENHMETAFILE ReportToMetafile(HWND window, AUTOSTAGEINFO& info) {
  // A copy from an open preview works on a job and printer DC of its own.
  HDC printer = INKPRESSGetPrinterDC(window);
  if (!printer) return nullptr;
  // An open preview may have its own report registered here, so the old pointer is kept and put
  // back on the way out, also when no job could be made.
  AUTOSTAGEINFO* const before = g_report.info;
  g_report.info = &info;
  HINKJOB job = INKPRESSCreateJob(window, printer, 0, info.reportLayoutFile, 0, 0);
  HENHMETAFILE emf = nullptr;
  if (job) {
    g_report.pageRect = JobPage(job);
    // The free section goes where the blocks go: into the metafile.
    emf = ink::JobMetafile(ink::InstalledInkCalls(), job,
                           winskel::CreatePageMetafile(printer, static_cast<int>(Item(job, INKJOB_PAGEWIDTH)),
                                                       static_cast<int>(Item(job, INKJOB_PAGEHEIGHT))),
                           [&](HDC meta) { DrawStageReportPage(meta, job, info); });
    INKPRESSFreeJob(job);
  }
  g_report.info = before;
  return emf;
}

bool ReportToClipboard(HWND window, AUTOSTAGEINFO& info) {
  return winskel::PutOnClipboard(window, CF_ENHMETAFILE, ReportToMetafile(window, info));
}

namespace {

// The report's print: a page the printer did not take is told, the print still counts.
const ink::PrintRules kReportPrint{kAlertCaption, MB_OK | MB_ICONEXCLAMATION, "PrintError(No hPrintDC Created))",
                                  "PrintError (No Print Dialogue)", INKPRINT_WINDOW, true, 1};

}  // namespace

// Draws the page anew at print time on the job PrintOnePage supplies, so it follows
// info.reportForm as it stands now and takes nothing from the preview's bitmap.
int32_t PrintReportPage(HWND window, AUTOSTAGEINFO& info) {
  return ink::PrintOnePage(ink::InstalledInkCalls(), window, kReportPrint,
                           [&](HDC dc, HINKJOB job) { DrawStageReportPage(dc, job, info); });
}

// ---- the preview ----------------------------------------------------------------------------

namespace {

// State of one open preview, owned by PrintSleepReport's stack frame for as long as the modal
// dialog runs. memory and old stay null until OnInit has a page to show; old is both the bitmap to
// select back and the sign that memory holds a picture.
struct Preview {
  AUTOSTAGEINFO* info;
  const ReportHost* host;
  HINKJOB job;
  bool portrait;
  int32_t pageWidth, pageHeight;
  HDC memory = nullptr;
  HGDIOBJ old = nullptr;
};

// The button's top in dialog coordinates plus the height of its client area: a button starting at
// 10 with a client height of 24 gives 34. The two-point mapping converts both corners of the
// rectangle at once.
int ButtonBottom(HWND dlg) {
  RECT b{};
  GetClientRect(GetDlgItem(dlg, kPreviewPrint), &b);
  RECT w{};
  GetWindowRect(GetDlgItem(dlg, kPreviewPrint), &w);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&w), 2);
  return w.top + b.bottom;
}

// Gives the frame the space under the buttons. With the buttons ending at 34 and a height of 600,
// it starts at 39 and is 554 high, which leaves 7 below it; at the sides 3 are left.
void OnSize(HWND dlg, int cx, int cy) {
  const int b = ButtonBottom(dlg);
  MoveWindow(GetDlgItem(dlg, kPreviewFrame), 3, b + 5, cx - 6, cy - b - 12, TRUE);
  InvalidateRect(dlg, nullptr, TRUE);
}

// Every titled form 10-19 (special forms 5 and 6 included), then the summaries.
void FillForms(HWND dlg, Preview& p) {
  HWND list = GetDlgItem(dlg, kPreviewForms);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  AUTOSTAGEINFO& info = *p.info;
  // The form number travels as the entry's item data, because the position in the list says
  // nothing about the form. An entry the list refused gets no data.
  auto add = [list](const char* text, int form) {
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), form);
  };
  // Kind 0 lists only the summaries, kind 1 the titled forms and the summaries, kind 2 only the
  // titled forms. A form without a title in the layout is left out.
  if (info.reportKind != 0) {
    const int32_t orientation = static_cast<int32_t>(Item(p.job, INKJOB_ORIENTATION));
    for (int form = 10; form <= 19; ++form) {
      char section[kSectionNameSize], title[kReportTitleSize];
      ReportSectionName(form, orientation, section);
      if (ReadReportTitle(section, info.reportLayoutFile, title)) add(title, form);
    }
  }
  if (info.reportKind < 2) {
    add("Sleep Summary", 0);
    // Without a trend window its summary is not offered, so a current form of 1 falls back to 0.
    // This must come before the search below, which looks for the current form among the entries.
    if (info.trendWindow) add("Trend Summary", 1);
    else if (info.reportForm == 1) info.reportForm = 0;
  }
  const LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    if (SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == info.reportForm) {
      SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
}

// Runs in a fixed order: FillForms may change info.reportForm, which the drawing reads, so the
// list is filled before the page is drawn.
void OnInit(HWND dlg, Preview& p) {
  const int english = p.info->language == 0 ? kReportEnglishOffset : 0;
  HWND notice = PaneUtilModelessDialog(dlg, p.host->module, kReportNoticeJp + english);
  // Paints the notice at once; drawing the page keeps this thread busy, and a normal paint message
  // would wait until it was over.
  if (notice) UpdateWindow(notice);
  FillForms(dlg, p);
  // The preview fits the work area of the screen it opens on.
  const RECT area = winskel::WorkAreaOf(GetParent(dlg) ? GetParent(dlg) : dlg);
  const SIZE first = winskel::PreviewFirstSize(p.portrait, area.right - area.left, area.bottom - area.top);
  SetWindowPos(dlg, nullptr, 0, 0, first.cx, first.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The page is drawn once into the job's bitmap, and later repaints show that picture instead of
  // planning the page again. Without a bitmap or a memory context old stays null and the frame is
  // told there is no page.
  HBITMAP page = INKPRESSGetPreviewBitmap(p.job);
  HDC screen = GetDC(nullptr);
  p.memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (p.memory && page) {
    p.old = SelectObject(p.memory, page);
    DrawStageReportPage(p.memory, p.job, *p.info);
  }
  if (notice) PostMessageA(notice, WM_CLOSE, 0, 0);
  RECT c;
  GetClientRect(dlg, &c);
  // Places the frame for the first size before the final rectangle is worked out from the window's
  // real size. If the last SetWindowPos changes the size, WM_SIZE places it again.
  OnSize(dlg, c.right, c.bottom);
  RECT r;
  GetWindowRect(dlg, &r);
  const RECT n = winskel::PreviewKeepsItsControls(
      dlg, winskel::PreviewFinalRect(p.portrait, area, r.right - r.left + 1, r.bottom - r.top + 1), area, kPreviewFrame);
  SetWindowPos(dlg, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// "Save CSV..": the text of the report being previewed, saved where the user says, the dialog
// started from the last path saved; that path is kept (STAGEWISE.INI INITIAL CSVFile).
// 1 when a file was written.
int32_t SaveReportTextDialog(HWND owner, AUTOSTAGEINFO& info) {
  // Static, so the record outlives one call and is shared by all of them.
  static plat::FileDialogRecord record(".\\", "CSV");
  plat::InitOpenFileNameDefaults(record, owner, 0);
  char title[64];
  const int16_t form = info.reportForm;
  // Special forms are numbered from 1 in the title: REPORTFORM_SPECIAL1 gives "Report1".
  if (form >= REPORTFORM_SPECIAL1 && form <= REPORTFORM_SPECIAL6)
    std::snprintf(title, sizeof title, "Sleep Special Report%d Text File Select", form - (REPORTFORM_SPECIAL1 - 1));
  else
    std::snprintf(title, sizeof title, "Sleep Report Text File Select");
  plat::ProposeRememberedFile(record, owner, title, "CSV File(*.CSV)|*.CSV|All Files(*.*)|*.*|", info.CSVFile, kPathSize);
  record.ofn.Flags |= OFN_OVERWRITEPROMPT;
  // A cancelled dialog returns 0 here, before the report text or the INI file is written.
  if (!GetSaveFileNameA(&record.ofn)) return 0;
  SleepChartHypno chart(info.hypnogram);
  const bool written = SaveReportText(info, chart, record.file);
  if (info.stagewiseIni[0]) WritePrivateProfileStringA("INITIAL", "CSVFile", info.CSVFile, info.stagewiseIni);
  return written ? 1 : 0;
}

// Ends the dialog with 1 to have PrintSleepReport print, and with 2 to close without printing.
void OnCommand(HWND dlg, Preview& p, int id, int code) {
  AUTOSTAGEINFO& info = *p.info;
  HWND plugin = info.window;
  switch (id) {
    case kPreviewPrint:
      // With Shift held down, the page goes to the clipboard and the preview stays open.
      if (plat::KeyState(VK_SHIFT) < 0) ReportToClipboard(plugin ? plugin : dlg, info);
      else EndDialog(dlg, 1);
      break;
    case kPreviewCancel: EndDialog(dlg, 2); break;
    case kPreviewHelp:
      if (p.host->help) p.host->help(dlg, info);
      break;
    case kPreviewForms:
      if (code == CBN_SELCHANGE) {
        HWND list = GetDlgItem(dlg, kPreviewForms);
        const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
        if (at < 0) break;
        // The choice is stored before the preview closes, and the command is posted, not sent, so
        // the plug-in window does not act on it from inside this handler.
        info.reportForm = static_cast<int16_t>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        PostMessageA(plugin, WM_COMMAND, kReportFormCommandId, 0);
        EndDialog(dlg, 2);
      }
      break;
    case kPreviewSetup:
      INKPRESSSetupPrinter(dlg);
      PostMessageA(plugin, WM_COMMAND, kReportSetupCommandId, 0);
      EndDialog(dlg, 2);
      break;
    case kPreviewCsv:
      if (info.hypnogram) SaveReportTextDialog(dlg, info);
      break;
    default: break;
  }
}

INT_PTR PreviewCommand(HWND dlg, Preview& p, int id, int code) {
  OnCommand(dlg, p, id, code);
  return TRUE;
}

INT_PTR PreviewMessage(HWND dlg, Preview& p, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      OnSize(dlg, LOWORD(lp), HIWORD(lp));
      return TRUE;
    case WM_DRAWITEM:
      return winskel::DrawPreviewFrame(wp, lp, kPreviewFrame, p.old ? p.memory : nullptr, p.pageWidth, p.pageHeight);
    // Gives up the memory context with the bitmap that was selected before the page, while the job
    // is still open; PrintSleepReport frees the job after the dialog has returned.
    case WM_DESTROY: return winskel::FreePreviewPage(p.memory, p.old);
    default: return FALSE;
  }
}

// The preview runs on its caller's page picture; the close box is Cancel (2).
const winskel::DialogClass<Preview> kPreviewDialog{.init = OnInit, .command = PreviewCommand, .message = PreviewMessage};

INT_PTR CALLBACK PreviewProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPreviewDialog, dlg, msg, wp, lp);
}

}  // namespace

// Returns 1 once the user has chosen Print, whatever PrintReportPage answers, and 0 for a
// cancelled preview or a step that failed before it.
int32_t PrintSleepReport(HWND window, AUTOSTAGEINFO& info, const ReportHost& host) {
  g_report.info = &info;
  g_report.host = &host;
  g_report.printerDC = INKPRESSGetPrinterDC(window);
  // Every return goes through here, so g_report keeps no pointer to the caller's info or host
  // after the call.
  auto done = [](int32_t result) {
    g_report = ReportSlot{};
    return result;
  };
  if (!g_report.printerDC) return done(0);
  const int english = info.language == 0 ? kReportEnglishOffset : 0;
  if (info.reportKind != 0 && info.hypnogram) {
    SleepChartHypno chart(info.hypnogram);
    const int32_t result = ComputeStageReport(info, &chart);
    if (result == REPORT_SHORTNIGHT) PaneUtilNumberedDialog(window, host.module, kReportShortNightJp + english);
    if (result == REPORT_SUMMISMATCH) PaneUtilNumberedDialog(window, host.module, kReportSumMismatchJp + english);
    // The two notices do not end the report by themselves; a negative result does, before any
    // preview job is made.
    if (result < 0) return done(0);
  }
  g_report.job = INKPRESSCreatePreviewJob(window, g_report.printerDC, 0, info.reportLayoutFile, 0, 0);
  if (!g_report.job) return done(0);
  Preview p{&info, &host, g_report.job, Item(g_report.job, INKJOB_ORIENTATION) == 1,
            static_cast<int32_t>(Item(g_report.job, INKJOB_PAGEWIDTH)),
            static_cast<int32_t>(Item(g_report.job, INKJOB_PAGEHEIGHT))};
  // english is an offset that also serves as a yes or no here, which requires kReportEnglishOffset
  // to be other than 0.
  const char* name = p.portrait ? (english ? "PRINTPREVIEW_EG" : "PRINTPREVIEW_JP")
                                : (english ? "PRINTPREVIEWH_EG" : "PRINTPREVIEWH_JP");
  const INT_PTR end = winskel::DialogBoxByName(host.module, name, window, PreviewProc, reinterpret_cast<LPARAM>(&p));
  // The preview's job is finished with before printing starts, as PrintReportPage draws on a job
  // of its own.
  INKPRESSFreeJob(g_report.job);
  g_report.job = nullptr;
  g_report.printerDC = nullptr;
  if (end != 1) return done(0);
  PrintReportPage(window, info);
  return done(1);
}

}  // namespace stagewise
