/*
 * Draws respiratory report pages into a device context and wraps that in a print, a print-all, a
 * metafile, a preview dialog and a CSV export. RespReportDrawPage is the common painter: each
 * block reads its positions from the layout file, has a planner turn them into ReportSteps, and
 * Play carries the steps out on the context. The callers differ in how they obtain the context and
 * the print job, and a job has to stay alive until its page is drawn. All of them work through
 * ReportSource, whose info record is shared and writable: the preview's page choice and the print
 * of all pages both change sleepReportPage there. The CSV and the user items on a page take their
 * texts from the same field lookups.
 */
#include "plugins/airscan/report/reportprint.h"

#include <cstring>
#include <string>
#include <vector>

#include "paneutil.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/previewpage.h"
#include "platform/winskel/fonts.h"
#include "platform/winskel/winskel.h"
#include "plugin.h"

// BREATHKIT's report painters (their prototypes live beside its windows).
extern "C" {
int32_t WINAPI BRKITDrawPLMsHistgram(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
void WINAPI BRKITDrawSaO2Histogram(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
void WINAPI BRKITDrawSaO2DevGraph(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
void WINAPI BRKITDrawHRDevGraph(HDC dc, HRESPINFO h, int32_t kind, const RECT* rc);
}

namespace airscan_plug {

namespace {

constexpr size_t kTextBlockSize = 64 * 1024;
// Used twice for one print, in the rules and in the request for the job, so both name the same
// kind.
constexpr int32_t kPrintKind = 1800;
constexpr char kCsvSaved[] = "レポート数値をCSVファイルに保存しました。";
constexpr char kCsvFailed[] = "レポート数値のCSV保存に失敗しました。";

// A source without its own call table falls back to the installed library. Single entries of the
// table may still be null, so callers test an entry before using it directly.
const ink::InkCalls& InkOf(const ReportSource& s) { return s.ink ? *s.ink : ink::InstalledInkCalls(); }
int32_t Value(const ReportSource& s, HINKJOB job, int32_t item, int32_t index = 0) {
  return static_cast<int32_t>(ink::JobValue(InkOf(s), job, item, index));
}
const char* Layout(const ReportSource& s) { return s.info->layoutFilePath; }

// A missing key gives an empty string, and a value longer than the buffer is cut to it.
std::string IniText(const char* section, const char* key, const char* path) {
  char buf[kReportTextSize] = {};
  plat::IniGetString(section, key, "", buf, sizeof buf, path);
  return buf;
}
int32_t IniNumber(const char* section, const char* key, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, 0, path));
}

// Keys of a section of the layout file, mapped by the printing library into the page area.
ReportKeyReader KeyReader(const ReportSource& s, const char* section, const RECT& page) {
  const ink::InkCalls* ink = &InkOf(s);
  const char* layout = Layout(s);
  std::string sec = section;
  return [ink, layout, sec, page](const char* key, ReportRect& out) {
    RECT r = page;
    const int n = ink->layoutRect ? ink->layoutRect(layout, sec.c_str(), key, &page, &r) : 0;
    out = ReportRect{r.left, r.top, r.right, r.bottom};
    return n;
  };
}
ReportTextReader TextReader(const ReportSource& s, const char* section) {
  std::string sec = section;
  const char* layout = Layout(s);
  return [sec, layout](const char* key) { return IniText(sec.c_str(), key, layout); };
}
ReportIntReader IntReader(const ReportSource& s, const char* section) {
  std::string sec = section;
  const char* layout = Layout(s);
  return [sec, layout](const char* key) { return IniNumber(sec.c_str(), key, layout); };
}

// A builder's text in a zeroed movable block of 64 KB: the builder is handed the block, whose
// size it writes within, and answers its lines.
struct TableText {
  std::string text;
  int32_t lines = 0;
};
template <class Build>
TableText BuildText(Build build) {
  TableText t;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTextBlockSize);
  // Without memory the result has no lines and no text, the same as for a table with nothing to
  // show.
  if (!block) return t;
  t.lines = build(block);
  if (t.lines > 0) {
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
      // The search for the terminator is bounded by the block's real size, so a text that fills
      // the block is not read past its end.
      t.text.assign(p, strnlen(p, GlobalSize(block)));
      GlobalUnlock(block);
    }
  }
  GlobalFree(block);
  return t;
}

// Picks the text builder for a table block. The six index blocks share one builder and differ only
// in the arg of their block info, while selector matters to the CPAP table alone. A block without
// a builder answers 0 lines, which leaves the text empty.
TableText TableTextOf(const ReportSource& s, ReportBlock b, int32_t selector) {
  HRESPINFO r = s.Resp();
  HHYPINFO h = s.Hypno();
  const int32_t lang = s.info->reportLanguage;
  const int32_t pos = BlockInfo(b).arg;
  return BuildText([&](HGLOBAL block) -> int32_t {
    switch (b) {
      case ReportBlock::RespReport: return BRKITCreateRespReportText(r, h, 1, lang, block, 2, 0);
      case ReportBlock::RespIndex: case ReportBlock::RespIndexX: case ReportBlock::RespIndexL:
      case ReportBlock::RespIndexR: case ReportBlock::RespIndexP: case ReportBlock::RespIndexY:
        return BRKITCreateRespIndexText(r, h, 1, lang, block, 2, pos);
      case ReportBlock::Oxygen: return BRKITCreateRespOxygenText(r, h, 1, lang, block, 2);
      case ReportBlock::OxygenX: return BRKITCreateRespSaO2Text(r, h, 1, lang, block, 2);
      case ReportBlock::Arousal: return BRKITCreateRespArousalText(r, h, 1, lang, block, 2);
      case ReportBlock::Chs: return BRKITCreateRespCHSText(r, h, 1, lang, block, 2, 0);
      case ReportBlock::PlmsIndex: return BRKITCreateRespPLMsText(r, h, 1, lang, block, 2);
      case ReportBlock::Hr: return BRKITCreateHRTrendText(r, h, 1, lang, block, 2);
      case ReportBlock::Emg: return BRKITCreateEMGTrendText(r, h, 1, 0, lang, block, 2);
      case ReportBlock::Cpap: return BRKITCreateCPAPTrendText(r, h, 1, selector, lang, block, 2);
      case ReportBlock::SleepReport: return NSLEEPCHARTCreateSleepReportText(h, lang, block, 2);
      case ReportBlock::SleepReportEx: return NSLEEPCHARTCreateSleepReportTextEx(h, lang, block, 2);
      case ReportBlock::SleepReportEx2: return NSLEEPCHARTCreateSleepReportTextType(h, 2, lang, block, 2);
      case ReportBlock::Topic: return NSLEEPCHARTCreateSleepTopicText(h, lang, block, 2);
      default: return 0;
    }
  });
}

// ---- playing the steps ----------------------------------------------------------------------

HWND TraceWindow(const ReportSource& s, int32_t trace) {
  HWND trend = static_cast<HWND>(s.info->trendWindow);
  return trend ? GetDlgItem(trend, kTraceWindowId + trace) : nullptr;
}

void DrawGraphStep(HDC dc, const ReportSource& s, const ReportStep& step) {
  RECT r{step.rect.left, step.rect.top, step.rect.right, step.rect.bottom};
  switch (step.block) {
    case ReportBlock::PlmsHistgram: BRKITDrawPLMsHistgram(dc, s.Resp(), step.arg, &r); break;
    case ReportBlock::SaO2Histgram: BRKITDrawSaO2Histogram(dc, s.Resp(), 0, &r); break;
    case ReportBlock::SaO2DevGraph: BRKITDrawSaO2DevGraph(dc, s.Resp(), 0, &r); break;
    case ReportBlock::HrDevGraph: BRKITDrawHRDevGraph(dc, s.Resp(), 0, &r); break;
    default:
      // Sent rather than posted, because the window draws from a rectangle on this stack frame and
      // its picture must be in place before the next step is played. A trace without a window is
      // left out.
      if (HWND w = TraceWindow(s, step.arg)) SendMessageA(w, RVW_DRAW, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&r));
  }
}

// A cell drawn in a smaller font: selected for the call, its baseline on the table font's.
class SmallerCellFont {
 public:
  SmallerCellFont(HDC dc, int32_t percent) : dc_(dc) {
    if (percent >= 100) return;
    TEXTMETRICA full{};
    GetTextMetricsA(dc, &full);
    font_ = winskel::ScaledFont(dc, percent);
    if (!font_) return;
    old_ = SelectObject(dc, font_);
    TEXTMETRICA small{};
    GetTextMetricsA(dc, &small);
    // Text is placed by its top, so the smaller font must start lower to share the baseline. With
    // ascents of 20 and 14 the drop is 6, and both baselines lie 20 below the cell's top.
    drop_ = full.tmAscent - small.tmAscent;
  }
  ~SmallerCellFont() {
    // The old font goes back before the small one is deleted, since GDI does not delete an object
    // properly while it is selected.
    if (old_) SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
  }
  // A copy would restore and delete the same font a second time.
  SmallerCellFont(const SmallerCellFont&) = delete;
  SmallerCellFont& operator=(const SmallerCellFont&) = delete;
  int drop() const { return drop_; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int drop_ = 0;
};

// The share of the font's height at which text fits room (100 without room or when it fits;
// never below half, so that a label stays legible).
int32_t FitPercent(HDC dc, const std::string& text, int32_t room) {
  if (room <= 0 || text.empty()) return 100;
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  if (size.cx <= room) return 100;
  for (int32_t percent = int32_t(int64_t(room) * 100 / size.cx); percent > 50; percent -= 3) {
    const SmallerCellFont smaller(dc, percent);
    SIZE small{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &small);
    if (small.cx <= room) return percent;
  }
  return 50;
}

// Draws one table cell clipped to its rectangle; a cell without width is skipped.
void DrawCell(HDC dc, const ReportStep& s) {
  RECT clip{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
  if (clip.right <= clip.left) return;
  const SmallerCellFont smaller(dc, s.percent);
  const int n = static_cast<int>(s.text.size());
  SIZE size{};
  GetTextExtentPoint32A(dc, s.text.data(), n, &size);
  int x = clip.left;
  if (s.align == CellAlign::Right) {
    // A figure wider than its cell loses its padding first and is never cut at its front: a
    // clipped leading digit would print another number.
    if (size.cx > clip.right - clip.left) {
      int shown = n;
      while (shown > 0 && s.text[size_t(shown) - 1] == ' ') --shown;
      // Only the measured width leaves out the trailing spaces; the full text is still drawn. In a
      // cell from 100 to 150, a text 60 wide that measures 45 without padding starts at 105, and
      // its spaces fall beyond 150, where the clip removes them.
      GetTextExtentPoint32A(dc, s.text.data(), shown, &size);
    }
    // A figure too wide even without padding starts at the left edge and loses its end instead of
    // its front.
    x = size.cx > clip.right - clip.left ? clip.left : clip.right - size.cx;
  }
  else if (s.align == CellAlign::Centre && size.cx <= clip.right - clip.left)
    x = clip.left + (clip.right - clip.left - size.cx) / 2;  // wider: from its start, as a left cell
  ExtTextOutA(dc, x, clip.top + smaller.drop(), ETO_CLIPPED, &clip, s.text.data(), static_cast<UINT>(n), nullptr);
}

// Carries out planned steps in order, so a band planned before its text lies under it. Everything
// that changes the context happens after keep is set up, and the background is transparent so that
// text does not wipe out bands and lines.
void Play(HDC dc, HINKJOB job, const ReportSource& s, const RECT& page, const ReportSteps& steps) {
  if (steps.empty()) return;
  const ink::InkCalls& ink = InkOf(s);
  ink::DcState keep(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // No step's font has been selected yet; -1 makes the first step select its own.
  int selected = -1;
  for (const ReportStep& st : steps) {
    // The job font is selected only when the number changes. This relies on SmallerCellFont
    // putting the previous font back before the step ends.
    if (st.font != selected) ink::SelectJobFont(ink, job, dc, selected = st.font);
    const ReportRect& r = st.rect;
    switch (st.kind) {
      case ReportStep::kText: {
        SetTextColor(dc, st.colour);
        // Labels shrink to their rectangle's width. A rectangle without width gives 100 percent,
        // so a label with only a position is drawn at full size.
        const SmallerCellFont smaller(dc, FitPercent(dc, st.text, r.right - r.left));
        TextOutA(dc, r.left, r.top + smaller.drop(), st.text.data(), static_cast<int>(st.text.size()));
        // Cells set no colour of their own, so black has to be restored for the steps that follow.
        SetTextColor(dc, RGB(0, 0, 0));
        break;
      }
      case ReportStep::kCell: DrawCell(dc, st); break;
      case ReportStep::kGreyBand: {
        // FillRect leaves out the bottom row of its rectangle; the extra 1 makes the band include
        // r.bottom.
        const RECT f{r.left, r.top, r.right, r.bottom + 1};
        FillRect(dc, &f, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        break;
      }
      case ReportStep::kFrame: {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // The fifth point repeats the first to close the outline, because Polyline does not join
        // its ends. The top edge lies one unit above the rectangle.
        const POINT p[5] = {{r.left, r.top - 1}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top - 1},
                            {r.left, r.top - 1}};
        Polyline(dc, p, 5);
        break;
      }
      case ReportStep::kLine:
        SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        break;
      case ReportStep::kGraph: DrawGraphStep(dc, s, st); break;
      case ReportStep::kFreeSection: {
        // Free sections come from the report's layout file when it was found, otherwise from the
        // host's ini file. An empty path draws nothing.
        const char* file = s.info->layoutFileFound ? Layout(s) : s.info->hostIniPath;
        if (ink.drawFreeSection && file[0]) ink.drawFreeSection(job, file, st.text.c_str(), &page);
        break;
      }
    }
  }
}

// ---- the blocks -----------------------------------------------------------------------------

struct PageDraw {
  HDC dc;
  HINKJOB job;
  const ReportSource& s;
  RECT page;
  int32_t orientation;
  char section[kReportSectionSize];
};

// Without a hypnogram the text is empty, so header and field lookups need no check of their own.
std::string PatientText(HHYPINFO h, int32_t id) {
  char text[160] = {};
  if (h) NSLEEPCHARTGetPatientText(h, id, text);
  return text;
}

// Collects the header's inputs from two layout sections: positions and title from the page's own,
// header positions and labels from the one for the orientation. The planner gets readers rather
// than values and looks up the keys it needs itself.
void DrawHeader(PageDraw& d, int32_t kind) {
  RespAnalyInfo& r = *d.s.info;
  // Set ahead of the blocks, so the library has the report's language before the page's tables and
  // graphs are made.
  BRKITSetInfo(d.s.Resp(), RESPINFO_REPORTLANGUAGE, 0, r.reportLanguage);
  const char* cond = RespReportHeaderSection(d.orientation);
  RespHeaderInputs in;
  in.pagePosition = KeyReader(d.s, d.section, d.page);
  in.headerPosition = KeyReader(d.s, cond, d.page);
  in.headerLabel = TextReader(d.s, cond);
  // A page of kind REPORTPAGE_NONE has no title; the others take theirs from their own section,
  // and a missing key leaves it empty.
  in.title = kind == REPORTPAGE_NONE ? std::string() : IniText(d.section, "SleepReportTitle", Layout(d.s));
  HHYPINFO h = d.s.Hypno();
  in.patientText = [h](int32_t id) { return PatientText(h, id); };
  // The three parts of the recording's start are fetched by index; without a hypnogram they are 0.
  for (int i = 0; i < 3; ++i) in.date[i] = h ? NSLEEPCHARTGetInfo(h, HYPINFO_STARTTIME, i) : 0;
  in.privateMask = r.privateMask != 0;
  in.height = r.height;
  in.weight = r.weight;
  in.freeSection = RespReportFreeSection(d.orientation);
  ReportSteps steps;
  PlanRespHeader(in, steps);
  Play(d.dc, d.job, d.s, d.page, steps);
}

void DrawFreeAndUser(PageDraw& d) {
  ReportSteps steps;
  const ReportKeyReader keys = KeyReader(d.s, d.section, d.page);
  PlanFreeTexts(keys, TextReader(d.s, d.section), steps);
  const ReportSource& s = d.s;
  PlanUserItems(keys, TextReader(d.s, d.section), IntReader(d.s, d.section),
                [&s](int32_t id) {
                  char text[256] = {};
                  // User items go through the same lookup as the CSV fields, so an id gives the
                  // same text in both, apart from the cut to this buffer.
                  RespReportCsvItem(s, id, text, sizeof text);
                  return std::string(text);
                },
                steps);
  Play(d.dc, d.job, d.s, d.page, steps);
}

// Plans one table, or two for CPAP, into a single step list and plays it once at the end. Fonts
// selected while planning serve only for measuring; Play selects each step's font again by its
// number.
void DrawTable(PageDraw& d, ReportBlock b) {
  const ReportBlockInfo& info = BlockInfo(b);
  const ReportKeyReader keys = KeyReader(d.s, d.section, d.page);
  ReportSteps steps;
  auto one = [&](const char* key, const char* stem, int32_t selector) {
    ReportRect area;
    if (keys(key, area) < 4) return;  // no right or bottom edge: absent
    const std::vector<int32_t> columns = ReportColumns(keys, stem, 16);
    if (b == ReportBlock::Oxygen || b == ReportBlock::OxygenX)
      BRKITSetInfo(d.s.Resp(), RESPINFO_SAO2TABLEMODE, 0, IniNumber(d.section, "SaO2TableMode", Layout(d.s)));
    const TableText t = TableTextOf(d.s, b, selector);
    const bool cpap = b == ReportBlock::Cpap;
    // Only the CPAP table takes a fixed row height from the job; without a positive one it is left
    // out. Other tables pass 0.
    const int32_t fixed = cpap ? Value(d.s, d.job, INKJOB_ROWHEIGHT, 8) : 0;
    if (cpap && fixed <= 0) return;
    // The figures are measured in the table's own font.
    const int font = cpap ? 8 : 4;
    ink::DcState keep(d.dc);
    ink::SelectJobFont(InkOf(d.s), d.job, d.dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(d.dc, &tm);
    HDC dc = d.dc;
    const ReportTextWidth width = [dc](const std::string& text) {
      SIZE size{};
      GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
      return static_cast<int32_t>(size.cx);
    };
    // Measures as DrawCell will draw: the same SmallerCellFont at the same percentage, so planned
    // and printed widths agree. It refers to width, so both are usable only inside this call.
    const ReportScaledWidth scaled = [dc, &width](const std::string& text, int32_t percent) {
      if (percent >= 100) return width(text);
      const SmallerCellFont smaller(dc, percent);
      return width(text);
    };
    // Marks where this table's steps begin, so the caption is planned against them and not against
    // steps already in the list.
    const size_t first = steps.size();
    PlanReportTable(area, columns, t.text.data(), t.text.size(), t.lines, font, b == ReportBlock::RespReport, fixed,
                    steps, width, static_cast<int32_t>(tm.tmHeight) * 3 / 2, scaled, static_cast<int32_t>(tm.tmHeight));
    // Both spans of the SaO2 times are the layout's to choose: the heading says which one Total counts.
    if (b == ReportBlock::Oxygen && t.lines > 0 && d.s.Resp())
      PlanHeadingCaption(steps, first, area,
                         OxygenTotalCaption(BRKITGetInfo(d.s.Resp(), RESPINFO_REPORTSAO2INDEXMODE, 0),
                                            d.s.info->reportLanguage),
                         scaled, static_cast<int32_t>(tm.tmHeight));
  };
  one(info.key, info.columnKey, 0);
  // The second CPAP table has its own position and column keys and selector 1. Either table may be
  // absent without affecting the other, since the early returns leave only the lambda.
  if (b == ReportBlock::Cpap) one("SleepCPAPReportPos", "SleepCPAPPos", 1);
  Play(d.dc, d.job, d.s, d.page, steps);
}

void DrawSleepTable(PageDraw& d, ReportBlock b) {
  HHYPINFO h = d.s.Hypno();
  if (!h) return;
  // The topic table is drawn only when the hypnogram has topics enabled.
  if (b == ReportBlock::Topic && NSLEEPCHARTGetInfo(h, HYPINFO_TOPICENABLE, 0) == 0) return;
  const ReportKeyReader keys = KeyReader(d.s, d.section, d.page);
  ReportRect area;
  // Two edges are enough here, while DrawTable insists on all four.
  if (keys(BlockInfo(b).key, area) < 2) return;
  const std::vector<int32_t> columns = ReportColumns(keys, "TablePos", 10);
  const TableText t = TableTextOf(d.s, b, 0);
  ReportSteps steps;
  PlanSleepTable(area, columns, t.text.data(), t.text.size(), t.lines, b == ReportBlock::Topic,
                 b == ReportBlock::SleepReportEx2, steps);
  Play(d.dc, d.job, d.s, d.page, steps);
}

// Plans a graph block from the trend traces' modes and whether each has a window to draw it. A
// trace without a window is still listed, so the positions in the list keep matching the trace
// numbers.
void DrawGraph(PageDraw& d, ReportBlock b) {
  const RespAnalyInfo& r = *d.s.info;
  std::vector<TraceView> traces;
  // The count is capped at kTraces so that a larger setting cannot index past the trace slots.
  const int used = r.trend.useTrend > kTraces ? kTraces : r.trend.useTrend;
  for (int i = 0; i < used; ++i) traces.push_back({r.trend.traces[i].mode, TraceWindow(d.s, i) != nullptr});
  const int32_t emgSlot = d.s.Resp() ? BRKITGetInfo(d.s.Resp(), RESPINFO_EMGTRENDSLOT, 0) : 0;
  // The stage strip of the stacked trend graph gets the height its rows' labels need in the
  // graphs' font (an even tenth of the block labelled two to four of nine rows).
  StripNeed strip;
  if (HHYPINFO h = d.s.Hypno(); h && b == ReportBlock::TrendGraph) {
    // The graph font is selected only for this measurement, ahead of planning, because the strip's
    // height affects the plan.
    ink::DcState keep(d.dc);
    ink::SelectJobFont(InkOf(d.s), d.job, d.dc, 5);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(d.dc, &tm))
      strip = PrintedStripNeed(tm.tmHeight, NSLEEPCHARTGetInfo(h, HYPINFO_MAXSTAGE, 0),
                               NSLEEPCHARTGetInfo(h, HYPINFO_TOPICENABLE, 0));
  }
  ReportSteps steps;
  PlanGraph(b, KeyReader(d.s, d.section, d.page), traces, emgSlot, r.dsaSetupEnable != 0, steps, strip);
  Play(d.dc, d.job, d.s, d.page, steps);
}

}  // namespace

RECT RespReportPageArea(const ink::InkCalls& ink, HINKJOB job) { return ink::JobPageRect(ink, job); }

// Paints one page in a fixed order: header, free texts and user items, then the blocks in the
// order given by PageBlocks. It starts and ends no page itself, which is why printing, metafile
// and preview can share it. Nothing is drawn without a context, a job or an info record.
void RespReportDrawPage(HDC dc, HINKJOB job, const ReportSource& s, const RECT& page, int32_t kind, bool preview) {
  if (!dc || !job || !s.info) return;
  PageDraw d{dc, job, s, page, Value(s, job, INKJOB_ORIENTATION), {}};
  // Filled before DrawHeader, which already reads the page's positions and title from this
  // section.
  RespReportSection(kind, d.orientation, d.section);
  DrawHeader(d, kind);
  if (!d.section[0]) return;  // kind 9 and unknown kinds: only the header
  DrawFreeAndUser(d);
  for (ReportBlock b : PageBlocks(kind, preview)) {
    switch (BlockInfo(b).cls) {
      case BlockClass::Table: DrawTable(d, b); break;
      case BlockClass::SleepTable: DrawSleepTable(d, b); break;
      case BlockClass::Graph: DrawGraph(d, b); break;
    }
  }
}

// ---- field ids and the CSV --------------------------------------------------------------------

namespace {

// Bundles the sources of field texts. The lambdas hold the library handles by value, so the bundle
// may be used only while those handles are valid. A missing handle gives empty item texts and a
// zero date instead of a failure.
FieldLookups Lookups(const ReportSource& s) {
  FieldLookups look;
  HRESPINFO r = s.Resp();
  HHYPINFO h = s.Hypno();
  look.sleepItem = [h](int32_t item) {
    char text[64] = {};
    if (h) NSLEEPCHARTGetSleepReportItemText(h, item, text);
    return std::string(text);
  };
  look.breathItem = [r, h](int32_t block, int32_t item) {
    char text[BRKIT_ITEMTEXT_CAP] = {};
    if (r) BRKITGetReportItemText(r, h, block, item, text);
    // An item may fill the whole buffer, so the length is bounded by the buffer as well as by a
    // terminator.
    return std::string(text, strnlen(text, sizeof text));
  };
  look.patientText = [h](int32_t id) { return PatientText(h, id); };
  for (int i = 0; i < 3; ++i) look.date[i] = h ? NSLEEPCHARTGetInfo(h, HYPINFO_STARTTIME, i) : 0;
  look.height = s.info->height;
  look.weight = s.info->weight;
  look.recordPath = s.info->recordPath;
  return look;
}

}  // namespace

int32_t RespReportCsvItem(const ReportSource& s, int32_t id, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const std::string t = RespReportFieldText(id, Lookups(s));
  const size_t n = plat::CopyText932(buffer, size, t.c_str());
  return static_cast<int32_t>(n);
}

int32_t RespReportCsvExport(const ReportSource& s, int32_t type, const char* path) {
  // Relies on csvColumnCount, which InitPreview reads from the layout; an export before it is set
  // answers 0.
  if (!s.info || s.info->csvColumnCount == 0 || !path || !path[0]) return 0;
  const char* layout = Layout(s);
  const std::vector<CsvColumn> columns =
      CsvColumns(s.info->csvColumnCount, [layout](const char* k) { return IniNumber("CSVFORM", k, layout); },
                 [layout](const char* k) { return IniText("CSVFORM", k, layout); });
  // The clock is read once for the whole export, so the date and time columns cannot fall on
  // different sides of a second or of midnight.
  const plat::LocalTime now = plat::NowLocal();
  const CsvClock clock{now.year, now.month, now.day, now.hour, now.minute, now.second};
  const FieldLookups look = Lookups(s);
  const std::string text = RespReportCsvText(type, columns, clock, [&look](int32_t id) { return RespReportFieldText(id, look); });
  // Opened only after the whole text is built, so nothing is written while fields are still being
  // looked up.
  plat::SaveTransaction save(path);
  if (!save.ok()) return 0;
  save.Write(text.data(), text.size());
  return save.Commit() ? 1 : 0;
}

// ---- printing -----------------------------------------------------------------------------------

namespace {

// Both prints: a page the printer did not take is a failed print (the user is told, the caller
// sees 0); a cancelled print ends its print window, which does not outlive its print.
const ink::PrintRules kRespPrint{ink::kPrintAlertCaption, MB_OK | MB_ICONEXCLAMATION, "PrintError(No hPrintDC Craeted))",
                                 "PrintError (No Print Dialogue)", kPrintKind, true, 0};

// The print's job comes from the library, on the report's layout.
ink::PrintJobTaker RespPrintJob(HWND dialog, const ReportSource& s) {
  return [dialog, &s](HWND, HDC dc) {
    const ink::InkCalls& ink = InkOf(s);
    return ink.printJob ? ink.printJob(dialog, dc, kPrintKind, Layout(s)) : nullptr;
  };
}

}  // namespace

int32_t RespReportPrint(HWND dialog, const ReportSource& s) {
  const ink::InkCalls& ink = InkOf(s);
  return ink::PrintOnePage(
      ink, dialog, kRespPrint,
      [&](HDC dc, HINKJOB job) {
        // The page area is worked out inside the callback, since the job exists only once
        // PrintOnePage has obtained it.
        RespReportDrawPage(dc, job, s, RespReportPageArea(ink, job), s.info->sleepReportPage, false);
      },
      RespPrintJob(dialog, s));
}

// Prints the pages of PrintAllPages under one job. A page that cannot be started ends the run at
// once, while one that fails at its end is reported and the run goes on. If the second of three
// pages fails at EndPage, the third is still printed and the answer is 0.
int32_t RespReportPrintAll(HWND dialog, const ReportSource& s) {
  const ink::InkCalls& ink = InkOf(s);
  ink::PrintStart o;
  if (!ink::OpenPrint(ink, dialog, kRespPrint, o, RespPrintJob(dialog, s))) return 0;
  HDC dc = o.dc;
  HWND progress = o.window;
  HINKJOB job = o.job;
  // Kept so that both ways out of the loop can put it back; otherwise the next preview would open
  // on the last printed page.
  const uint16_t before = s.info->sleepReportPage;
  const RECT page = RespReportPageArea(ink, job);
  bool allTaken = true;
  for (int32_t kind : PrintAllPages()) {
    // The shared record follows the page being printed, in step with the kind passed to
    // RespReportDrawPage.
    s.info->sleepReportPage = uint16_t(kind);
    if (StartPage(dc) <= 0) {
      s.info->sleepReportPage = before;
      ink::PrintRulesPageError(kRespPrint, "StartPage");
      // The window is closed by a posted message, so it closes when messages are next handled and
      // not during this call.
      PostMessageA(progress, WM_CLOSE, 0, 0);
      return 0;
    }
    RespReportDrawPage(dc, job, s, page, kind, false);
    if (ink::EndJobPage(ink, dc) < 0) {
      ink::PrintRulesPageError(kRespPrint, "EndPage");  // reported; the next page follows
      allTaken = false;
    }
  }
  s.info->sleepReportPage = before;
  PostMessageA(progress, WM_CLOSE, 0, 0);
  return allTaken ? 1 : 0;
}

// Plays the current page into an enhanced metafile based on the printer's context. A missing
// printer, library entry or job gives null.
HENHMETAFILE RespReportMetafile(HWND dialog, const ReportSource& s) {
  const ink::InkCalls& ink = InkOf(s);
  HDC dc = ink.printerDC ? ink.printerDC(dialog) : nullptr;
  if (!dc || !ink.metafileJob) return nullptr;
  HINKJOB job = ink.metafileJob(dialog, dc, 0, Layout(s), 0, 0);
  if (!job) return nullptr;
  // The page decorations go where the blocks go: into the metafile.
  HENHMETAFILE emf = ink::JobMetafile(ink, job, CreateEnhMetaFileA(dc, nullptr, nullptr, nullptr), [&](HDC meta) {
    RespReportDrawPage(meta, job, s, RespReportPageArea(ink, job), s.info->sleepReportPage, false);
  });
  // The job is released only after the page is recorded, because the drawing callback uses it for
  // fonts and measures. The metafile does not depend on it and goes to the caller.
  if (ink.freeJob) ink.freeJob(job);
  return emf;
}

// ---- the preview --------------------------------------------------------------------------------

namespace {

// State of one open preview. It lives on the stack of RespReportPreview, which works because the
// dialog is modal. DrawPreviewPage fills memory and old, and PreviewMessage passes them on with
// each message.
struct Preview {
  const ReportSource* s;
  HINKJOB job;
  bool portrait;
  int32_t width, height;
  HDC memory;
  HGDIOBJ old;
  std::vector<ReportPageEntry> pages;
};

int CloseButtonHeight(HWND dlg) {
  RECT b{};
  GetWindowRect(GetDlgItem(dlg, kPreviewClose), &b);
  return b.bottom - b.top;
}

void PlaceArea(HWND dlg, int width, int height) {
  // With a close button 23 high, the area starts at y 28.
  MoveWindow(GetDlgItem(dlg, kPreviewArea), 3, CloseButtonHeight(dlg) + 5, width, height, TRUE);
}

// Gathers what decides the page list: finished heart rate and CPAP results, an enabled EMG trend
// that has a slot, and the titles of the six free-form pages. Without a respiratory handle the
// first three stay off.
std::vector<ReportPageEntry> PagesOf(const ReportSource& s) {
  ReportPageFlags f{};
  HRESPINFO r = s.Resp();
  f.hrDone = r && BRKITGetInfo(r, RESPINFO_REPORTDONE + 1, 0) > 0;
  f.cpapDone = r && BRKITGetInfo(r, RESPINFO_REPORTDONE + 2, 0) > 0;
  f.emg = s.info->emgTrendEnable && r && BRKITGetInfo(r, RESPINFO_EMGTRENDSLOT, 0) > 0;
  for (int i = 0; i < 6; ++i) {
    char section[kReportSectionSize];
    f.freeTitle[i] = IniText(RespReportSection(REPORTPAGE_FREE1 + i, 2, section), "SleepReportTitle", Layout(s));
  }
  return ReportPageList(f);
}

// Draws the page once into a memory context for the dialog to show. Without a page bitmap nothing
// is drawn, and the dialog still opens.
void DrawPreviewPage(HWND dlg, Preview& p) {
  const ink::InkCalls& ink = InkOf(*p.s);
  HWND notice = PaneUtilModelessDialog(dlg, p.s->module, kPreviewNotice);
  // Painted at once, because drawing the page keeps this thread from handling the notice's paint
  // message.
  if (notice) UpdateWindow(notice);
  HBITMAP page = ink.pageBitmap ? ink.pageBitmap(p.job) : nullptr;
  HDC screen = GetDC(nullptr);
  p.memory = CreateCompatibleDC(screen);
  // The memory context does not need the screen context after its creation, so that one goes back
  // immediately.
  ReleaseDC(nullptr, screen);
  if (p.memory && page) {
    // A new memory context holds only a 1 by 1 monochrome bitmap, so the page bitmap must be
    // selected before drawing. The previous object is kept for PreviewMessage.
    p.old = SelectObject(p.memory, page);
    RespReportDrawPage(p.memory, p.job, *p.s, RespReportPageArea(ink, p.job), p.s->info->sleepReportPage, true);
    // GDI may batch its calls; flushing finishes the picture before the bitmap is shown.
    GdiFlush();
  }
  if (notice) DestroyWindow(notice);
}

// Takes a height that includes the close button: 600 with a button 23 high leaves an area of 577.
void PlaceAreaBelowClose(HWND dlg, int width, int height) { PlaceArea(dlg, width, height - CloseButtonHeight(dlg)); }

void InitPreview(HWND dlg, Preview& p) {
  RespAnalyInfo& r = *p.s->info;
  // Read again at each opening; both the button's visibility on the next line and
  // RespReportCsvExport depend on it.
  r.csvColumnCount = uint16_t(plat::IniGetInt("CSVFORM", "Count", 0, Layout(*p.s)));
  ShowWindow(GetDlgItem(dlg, kPreviewCsv), r.csvColumnCount > 0 && r.readOnly == 0 ? SW_SHOW : SW_HIDE);
  p.pages = PagesOf(*p.s);
  HWND list = GetDlgItem(dlg, kPreviewPages);
  for (size_t i = 0; i < p.pages.size(); ++i) {
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.pages[i].title.c_str()));
    // The page kind travels with the entry as item data, so the command handler needs no mapping
    // from list position to kind. The index is the one the box answered, not the loop's.
    SendMessageA(list, CB_SETITEMDATA, at, p.pages[i].kind);
    if (p.pages[i].kind == r.sleepReportPage) SendMessageA(list, CB_SETCURSEL, at, 0);
  }
  DrawPreviewPage(dlg, p);
  ink::ShapePreviewDialog(dlg, p.portrait, PlaceAreaBelowClose, kPreviewArea);
}

INT_PTR PreviewCommand(HWND dlg, Preview& p, int id, int code) {
  const ReportSource& s = *p.s;
  RespAnalyInfo& r = *s.info;
  switch (id) {
    case kPreviewPages: {
      // The box sends other notifications under the same id; only a changed selection counts.
      if (code != CBN_SELCHANGE) return FALSE;
      HWND list = GetDlgItem(dlg, kPreviewPages);
      const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
      if (at == CB_ERR) return TRUE;
      r.sleepReportPage = uint16_t(SendMessageA(list, CB_GETITEMDATA, at, 0));
      // The report is computed again and the preview opens on the chosen page.
      HWND again = r.trendWindow ? static_cast<HWND>(r.trendWindow) : s.window;
      // Posted, so the command runs after this handler has returned and not within the dialog
      // being closed. The notification code tells its receiver to keep the page kind just stored.
      if (again) PostMessageA(again, WM_COMMAND, MAKEWPARAM(kReportCommand, kReportKeepPage), 0);
      EndDialog(dlg, 2);
      return TRUE;
    }
    case kPreviewClose: EndDialog(dlg, 2); return TRUE;
    case kPreviewHelpPortrait: case kPreviewHelpLandscape:
      if (s.help) s.help(dlg, s);
      return TRUE;
    case kPreviewPrint:
      // A negative key state means the key is held. With Shift or Ctrl down, the print button puts
      // the page on the clipboard as a metafile instead of printing it.
      if (plat::KeyState(VK_SHIFT) < 0 || plat::KeyState(VK_CONTROL) < 0) ink::MetafileToClipboard(dlg, RespReportMetafile(dlg, s));
      else RespReportPrint(dlg, s);
      return TRUE;
    case kPreviewPrintAll: RespReportPrintAll(dlg, s); return TRUE;
    case kPreviewCsv: {
      const bool ok = RespReportCsvExport(s, r.csvOutType, r.csvName) == 1;
      // The message is stored in the info record, so the pointer given to the status callback
      // stays valid after this command ends.
      plat::CopyText932(r.statusText, sizeof r.statusText, ok ? kCsvSaved : kCsvFailed);
      if (s.status) s.status(s, r.statusText, !ok);
      return TRUE;
    }
    default: return FALSE;
  }
}

// The page area lies below the close button.
const winskel::PreviewFrameLayout kPreviewFrameLayout{kPreviewArea, CloseButtonHeight, PlaceArea};

INT_PTR PreviewMessage(HWND dlg, Preview& p, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::PreviewPageMessage(dlg, msg, wp, lp, kPreviewFrameLayout, p.memory, p.old, p.width, p.height);
}

const winskel::DialogClass<Preview> kPreviewDialog{
    .init = [](HWND dlg, Preview& p) { InitPreview(dlg, p); },
    .command = PreviewCommand,
    .message = PreviewMessage,
};

INT_PTR CALLBACK PreviewProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPreviewDialog, dlg, msg, wp, lp);
}

}  // namespace

// Runs the modal preview and answers 0 in every case, so the result does not tell whether anything
// was shown. The orientation reported by the job picks the dialog template, with 1 meaning
// portrait.
int32_t RespReportPreview(HWND owner, const ReportSource& s) {
  const ink::InkCalls& ink = InkOf(s);
  HDC dc = ink.printerDC ? ink.printerDC(owner) : nullptr;
  if (!dc || !ink.previewJob) return 0;
  HINKJOB job = ink.previewJob(owner, dc, 0, Layout(s), 0, 0);
  if (!job) return 0;
  Preview p{&s, job, Value(s, job, INKJOB_ORIENTATION) == 1, Value(s, job, INKJOB_PAGEWIDTH),
            Value(s, job, INKJOB_PAGEHEIGHT), nullptr, nullptr, {}};
  DialogBoxParamA(s.module, p.portrait ? "PRINTPREVIEW" : "PRINTPREVIEWH", owner, PreviewProc,
                  reinterpret_cast<LPARAM>(&p));
  // Freed only after the dialog has ended, since the page is drawn with this job while the dialog
  // is open.
  if (ink.freeJob) ink.freeJob(job);
  return 0;
}

void RespReportCommand(const ReportSource& s, bool fromMainWindow) {
  RespAnalyInfo& r = *s.info;
  // From the main window the page kind is chosen anew, depending on whether the first free-form
  // page has a title. Otherwise sleepReportPage stays, which lets a page picked in the preview's
  // list survive the recomputation.
  if (fromMainWindow) {
    char section[kReportSectionSize];
    r.sleepReportPage = uint16_t(FirstReportPage(IniText(RespReportSection(REPORTPAGE_FREE1, 2, section),
                                                         "SleepReportTitle", Layout(s))));
  }
  RespReportPreview(s.window, s);
}

}  // namespace airscan_plug
