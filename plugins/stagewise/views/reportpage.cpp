/*
 * Works out what a sleep report page shows and where, as an ordered list of drawing steps appended
 * to the caller's vector. A planner asks a position callback for its rectangle, leaves its block
 * out when the key holds too few numbers, and otherwise turns callback texts and epoch counts into
 * steps. Order in the list matters, since fills have to come before the lines and texts that lie
 * on them. Cell and band edges are scaled from the block's rectangle by multiplying in 64 bits
 * before dividing, so neighbours meet without accumulated rounding. No state is kept between
 * calls.
 */
#include "plugins/stagewise/views/reportpage.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "platform/plugsupport/headerrows.h"
#include "platform/plugsupport/tablecells.h"

namespace stagewise {

namespace {

PageStep Step(PageStep::Kind kind, int font, const PageRect& r, std::string text = {}, int32_t flag = 0,
              int32_t scale = 0) {
  return PageStep{kind, font, r, std::move(text), flag, scale};
}

// The end points are kept in the order given, so a caller gets a diagonal falling to the left by
// passing the larger x first.
void Line(PageSteps& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, PageStep::Kind kind = PageStep::kThinLine) {
  out.push_back(Step(kind, 4, PageRect{x0, y0, x1, y1}));
}

std::string Labelled(const std::string& label, const std::string& value) { return label + " " + value; }

}  // namespace

std::string MaskedPageText(const std::string& text) { return std::string(text.size(), '*'); }

namespace {

// Shared by the normal header and the special forms. The key must give two numbers, as only left
// and top place the text.
void Title(const PageHeaderInputs& in, PageSteps& out) {
  PageRect r{};
  if (in.position("PrgNamePos", r) >= 2) out.push_back(Step(PageStep::kText, 0, r, in.title.substr(0, 127)));
}

}  // namespace

void PlanPageHeader(const PageHeaderInputs& in, PageSteps& out) {
  Title(in, out);
  // Marks where the header lines begin, so that the height pass below leaves the title and any
  // steps of earlier blocks alone.
  const size_t first = out.size();
  for (const plugsupport::PageHeaderRow& item : plugsupport::kPageHeaderRows) {
    PageRect r{};
    if (in.position(item.posKey, r) < 2) continue;
    const std::string label = in.label(item.labelKey);
    if (label.size() < (item.textId == 11 ? 2u : 3u)) continue;
    std::string value;
    // A textId of 0 stands for the recording date, which comes from the inputs and not from
    // patientText.
    if (item.textId == 0) {
      char date[32];
      std::snprintf(date, sizeof date, "%04i/%02i/%02i", static_cast<int>(in.date[0]), static_cast<int>(in.date[1]),
                    static_cast<int>(in.date[2]));
      value = date;
    } else {
      value = in.patientText(item.textId);
      if (item.masked && in.privateMask) value = MaskedPageText(value);
    }
    // A bottom equal to top means "no height yet" to the loop below. Lines with tops 100, 130 and
    // 170 end up 30, 40 and 0 high: the last has nothing beneath it and keeps its zero height.
    // Lines that share a top do not limit each other.
    out.push_back(Step(PageStep::kText, 1, PageRect{r.left, r.top, r.right, r.top}, Labelled(label, value)));
  }
  // Each line of the header is as high as the distance to the next line below it: on the
  // shorter landscape page the lines are closer than the font is high, and their texts are
  // drawn smaller rather than into each other.
  for (size_t i = first; i < out.size(); ++i)
    for (size_t j = first; j < out.size(); ++j)
      if (out[j].rect.top > out[i].rect.top && (out[i].rect.bottom == out[i].rect.top || out[j].rect.top < out[i].rect.bottom))
        out[i].rect.bottom = out[j].rect.top;
}

std::vector<int32_t> PageTableColumns(const PageKeyReader& position) {
  std::vector<int32_t> columns;
  for (int i = 1; i <= 10; ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "TablePos%i", i);
    PageRect r{};
    // Stops at the first gap instead of skipping it, because a cell finds its column by its index
    // in this vector.
    if (position(key, r) < 2) break;
    columns.push_back(r.left);
  }
  return columns;
}

void WalkPageTable(const char* text, size_t size, const PageRect& area, int32_t rowDivisor,
                   const std::vector<int32_t>& columns, PageSteps& out) {
  // An empty column list has to be refused here: the clamp in the walk takes columns.size() - 1,
  // which would wrap around. The divisor check keeps the row arithmetic from dividing by zero.
  if (!text || rowDivisor <= 0 || columns.empty()) return;
  // Held in 64 bits because it is multiplied by the line number before the division.
  const int64_t height = int64_t(area.bottom) - area.top;
  // Only the texts added by this walk are fitted at the end; steps already in the list, such as
  // the grey row and the edges, lie before this index.
  const size_t first = out.size();
  plugsupport::WalkTableCells(text, size, 255, [&](size_t column, int64_t line, const std::string& cell) {
    // A row with more cells than the layout has columns prints its extra cells in the last
    // column rather than losing them.
    const int32_t x = columns[column < columns.size() ? column : columns.size() - 1];
    // Each text has its line's height: where the lines are closer than the font is high (the
    // shorter table of landscape paper), the text is drawn smaller rather than over the next.
    const int32_t y = static_cast<int32_t>(area.top + height * line / rowDivisor);
    const int32_t next = static_cast<int32_t>(area.top + height * (line + 1) / rowDivisor);
    // An empty cell adds no step but still counts as a column, so later cells stay in place. The
    // rectangle starts with no width; the call after the walk sets its right edge. The max keeps
    // the height from going negative if the area's bottom lies above its top.
    if (!cell.empty()) out.push_back(Step(PageStep::kText, 2, PageRect{x, y, x, std::max(y, next)}, cell));
  });
  // Has to run after the walk, since a text's room ends where the next text of its line begins,
  // and that is known only once the whole line has been planned.
  plugsupport::GiveTextsTheirRoom(out, first, area.left, area.right);
}

void PlanSleepTable(const PageKeyReader& position, const std::string& text, int32_t lines, PageSteps& out) {
  PageRect r{};
  if (position("SleepReportPos", r) < 2) return;
  // With no lines there is nothing to divide the height by, so the grey row and the cells are left
  // out, while the edges are still drawn.
  if (lines > 0) {
    // Comes first so that the header texts are drawn over the grey. From 100 to 300 with 2 lines
    // it covers 100 to 199, one unit short of the second line.
    out.push_back(Step(PageStep::kGreyRow, 2, PageRect{r.left, r.top, r.right, r.top + (r.bottom - r.top) / lines - 1}));
  }
  out.push_back(Step(PageStep::kEdges, 2, r));
  if (lines > 0) WalkPageTable(text.data(), text.size(), r, lines, PageTableColumns(position), out);
}

void PlanTopicTable(const PageKeyReader& position, bool topicsInUse, const std::string& text, int32_t lines,
                    PageSteps& out) {
  PageRect r{};
  if (!topicsInUse || lines <= 0 || position("TopicReportPos", r) < 2) return;
  out.push_back(Step(PageStep::kBox, 2, r));
  // The divisor is fixed at 5, so row height does not depend on `lines`, which only decides
  // whether the table is drawn at all.
  WalkPageTable(text.data(), text.size(), r, 5, PageTableColumns(position), out);
}

void PlanPageHypnogram(const PageKeyReader& position, int32_t colourMode, int32_t pageHeight, PageSteps& out) {
  PageRect r{};
  if (colourMode != 1 && colourMode != 2) return;
  if (position("HypnoPos", r) < 4) return;
  // Integer division: a page height of 3300 gives 4, and heights below 1536 give 1.
  const int32_t w = pageHeight / 768 > 1 ? pageHeight / 768 : 1;
  out.push_back(Step(PageStep::kHypnogram, 3, r, {}, colourMode == 1 ? 1 : 0, w));
}

void PlanTrendBands(const PageKeyReader& position, int32_t records, const std::function<bool(int32_t)>& drawable,
                    PageSteps& out) {
  PageRect r{};
  if (records <= 0 || position("TrendGraphPos", r) < 4) return;
  const int64_t h = r.bottom - r.top;
  for (int32_t i = 0; i < records; ++i) {
    if (!drawable(i)) continue;
    // Computed from the record number and not from the count of bands drawn, so a skipped record
    // leaves its gap. With 3 records in 0 to 300 the bands are 0 to 98, 100 to 198 and 200 to 298.
    const int32_t top = r.top + static_cast<int32_t>(h * i / records);
    const int32_t bottom = r.top + static_cast<int32_t>(h * (i + 1) / records) - 2;
    out.push_back(Step(PageStep::kTrendBand, 3, PageRect{r.left, top, r.right, bottom}, {}, i));
  }
}

void PlanSpecialHead(int32_t form, bool portrait, const PageHeaderInputs& in, PageSteps& out) {
  Title(in, out);
  const bool first = form == 14;
  const int comments = first ? 5 : 4;
  for (int i = 1; i <= comments; ++i) {
    char pos[24], label[24];
    std::snprintf(pos, sizeof pos, "CommentPos%i", i);
    PageRect r{};
    // Unlike the table columns, a missing key skips this comment only; those after it are still
    // tried.
    if (in.position(pos, r) < 2) continue;
    // Comment i has the text id 300 + i, so the ids run from 301 to 305 at most.
    const std::string value = in.patientText(300 + i);
    if (first && i == 1) {
      out.push_back(Step(PageStep::kText, 0, r, value));
      continue;
    }
    std::snprintf(label, sizeof label, "Comment%iItem", i);
    const std::string l = in.label(label);
    // A label that is too short is dropped but its value is still printed, whereas PlanPageHeader
    // drops the whole line.
    out.push_back(Step(PageStep::kText, 4, r, l.size() >= 3 ? Labelled(l, value) : value));
  }
  // Added whether or not a comment was found. The rectangle is empty because the step names its
  // section in `text`.
  out.push_back(Step(PageStep::kFreeSection, 4, PageRect{}, portrait ? "PRINTFREE0" : "PRINTFREE1"));
}

// Columns and rows must be at least 1; PlanPageGrid checks this before it calls. Right and bottom
// stop one unit before the next cell: in a 2 by 2 grid over 100,200 to 500,400, cell (0, 1) is
// 100,300 to 299,399.
PageRect PageGridCellRect(const PageGrid& g, int32_t c, int32_t r) {
  const int64_t w = g.rect.right - g.rect.left, h = g.rect.bottom - g.rect.top;
  return PageRect{g.rect.left + static_cast<int32_t>(w * c / g.columns), g.rect.top + static_cast<int32_t>(h * r / g.rows),
                  g.rect.left + static_cast<int32_t>(w * (c + 1) / g.columns) - 1,
                  g.rect.top + static_cast<int32_t>(h * (r + 1) / g.rows) - 1};
}

void PlanPageGrid(const PageGrid& g, bool multiple, const PageItemFormatter& format, PageSteps& out) {
  if (g.numbers < 2) return;
  // Without columns or rows no cell callback is made and nothing is divided, but the frame at the
  // end may still be drawn.
  const bool cells = g.columns >= 1 && g.rows >= 1;
  const bool textOnly = multiple && g.rows == 1;
  if (cells) {
    for (int32_t r = 0; r < g.rows; ++r) {
      for (int32_t c = 0; c < g.columns; ++c) {
        const PageRect cr = PageGridCellRect(g, c, r);
        const PageGridCell cell = g.cell(c, r);
        // A title takes precedence over the cell's item, and its cream fill goes in before the
        // text so as not to cover it.
        if (!cell.title.empty()) {
          if (!textOnly) out.push_back(Step(PageStep::kCream, 4, cr));
          out.push_back(Step(PageStep::kCentred, 4, cr, cell.title));
          continue;
        }
        // A blank cell leaves before the formatter and the cross, so nothing is drawn in it.
        if (cell.sel == 10) continue;
        if (cell.sel > 0 && !cell.format.empty()) {
          std::string text;
          const int32_t n = format(cell.sel, cell.format, text);
          // A result of 0 or an empty text falls through to the cross, as does a cell with no item
          // or no format. A negative result still prints its text, flagged red.
          if (n != 0 && !text.empty()) {
            out.push_back(Step(PageStep::kCentred, 4, cr, text, n < 0 ? 1 : 0));
            continue;
          }
        }
        if (!textOnly) Line(out, cr.right, cr.top, cr.left, cr.bottom);
      }
    }
    if (!textOnly) {
      const int64_t w = g.rect.right - g.rect.left, h = g.rect.bottom - g.rect.top;
      // Starts at 1 because the outer edges belong to the frame. Each line lies at the top of row
      // r, one unit below the bottom of the cells above it.
      for (int32_t r = 1; r < g.rows; ++r) {
        const int32_t y = g.rect.top + static_cast<int32_t>(h * r / g.rows);
        Line(out, g.rect.left, y, g.rect.right, y);
      }
      for (int32_t c = 1; c < g.columns; ++c) {
        const int32_t x = g.rect.left + static_cast<int32_t>(w * c / g.columns);
        Line(out, x, g.rect.top, x, g.rect.bottom);
      }
    }
  }
  if (multiple ? g.rows >= 2 : true) out.push_back(Step(PageStep::kFrame, 4, g.rect));
}

bool MultiPeriodAreas(int32_t epochSeconds, int32_t onset, int32_t offset, int32_t firstEpoch, bool scoredOnly,
                      const std::function<int32_t(int32_t start, int32_t n)>& enableCount, PeriodArea (&out)[4]) {
  if (epochSeconds <= 0) return false;
  // Epochs in 150 minutes, rounded down: 300 for epochs of 30 s.
  const int32_t n = 9000 / epochSeconds;
  int32_t e1, e2, e3;
  if (scoredOnly && enableCount) {
    e1 = enableCount(onset, n);
    // Counts on from e1, so the second period begins where the first one ended, even when unscored
    // epochs have stretched it.
    e2 = enableCount(e1, n);
    e3 = enableCount(firstEpoch, n);
  } else {
    e1 = onset + n;
    e2 = onset + 2 * n;
    e3 = firstEpoch + n;
  }
  // Ends are inclusive, hence the - 1 throughout. Nothing is clamped to the offset: with onset 20,
  // 30 s epochs and offset 500, area 2 comes out as 620 to 499, its last below its first.
  out[0] = {onset, e1 - 1};
  out[1] = {e1, e2 - 1};
  out[2] = {e2, offset - 1};
  out[3] = {firstEpoch, e3 - 1};
  return true;
}

std::string PeriodMinutes(int32_t epochs, int32_t epochSeconds) {
  char t[32];
  // The width of 4 pads short values on the left: 10 epochs of 30 s give " 5.0" with a leading
  // blank.
  std::snprintf(t, sizeof t, "%4.1f",
                static_cast<double>(static_cast<float>(epochs) * static_cast<float>(epochSeconds) * (1.0f / 60.0f)));
  return t;
}

namespace {

// The caller must make sure that `whole` is not 0. 800 of 960 gives "83.3".
std::string Rate(int64_t part, int64_t whole) {
  char t[32];
  std::snprintf(t, sizeof t, "%3.1f", static_cast<double>(static_cast<float>(part * 100) / static_cast<float>(whole)));
  return t;
}

// The count is needed because unused entries of `stages` are filled with 0, which is itself a
// valid stage index.
struct Stage8 {
  const char* name[2];  // English, Japanese
  int32_t stages[4];
  int count;
};
// The order here is the order of the row pairs in the table. Stage index 1 is REM and 2 to 5 are
// stages 1 to 4, so the groups for 3+4 and NREM repeat epochs already counted in single rows.
const Stage8 kGroups[8] = {
    {{"St.W", "St.Ｗ"}, {0}, 1},          {{"St.1", "St.１"}, {2}, 1},
    {{"St.2", "St.２"}, {3}, 1},          {{"St.3", "St.３"}, {4}, 1},
    {{"St.4", "St.４"}, {5}, 1},          {{"St.3+4", "St.3+4"}, {4, 5}, 2},
    {{"NREM", "ＮＲＥＭ"}, {2, 3, 4, 5}, 4}, {{"REM", "ＲＥＭ"}, {1}, 1},
};

// The table's labels in the report language: English, Japanese.
struct PeriodTexts {
  const char* spt;
  const char* waso;
  const char* tst;
  const char* awakenings;
  const char* latency;
  const char* outOfBed;
  const char* efficiency;
  const char* night;
  const char* heads[4][2];  // the period columns' heads, two lines (period 2: see `late`)
  const char* late[3];      // the head of period 2 in three lines
  const char* time;
  const char* rate;
};
// The rows are filled by position, so both must follow the field order of PeriodTexts. The null
// heads belong to period 2, which is drawn from `late`; they must never reach a std::string.
const PeriodTexts kPeriodTexts[2] = {
    {"Sleep period (min)", "WASO (min)", "Total sleep time (min)", "Awakenings after onset", "Sleep latency (min)",
     "Bed out latency (min)", "Sleep efficiency (%)", "Whole night",
     {{"After onset", "0-150 min"}, {"After onset", "150-300 min"}, {nullptr, nullptr}, {"After medication", "150 min"}},
     {"After onset", "300 min -", "final awakening"}, "Time (min)", "Rate (%)"},
    {"睡眠時間（分）", "睡眠後覚醒時間（分）", "総睡眠時間（分）", "睡眠後覚醒回数（回）", "睡眠潜時（分）",
     "離床潜時（分）", "睡眠効率（％）", "終夜",
     {{"入眠後", "0-150分"}, {"入眠後", "150-300分"}, {nullptr, nullptr}, {"服薬後", "150分"}},
     {"入眠後", "300分-", "最終覚醒"}, "時間（分）", "率（％）"},
};

}  // namespace

void PlanMultiPeriodTable(const PageKeyReader& position, const MultiPeriodFigures& f, int32_t language,
                          PageSteps& out) {
  const PeriodTexts& l = kPeriodTexts[language == 1 ? 1 : 0];
  PageRect r{};
  if (position("SleepMultiReportPos", r) < 4) return;
  const int64_t W = r.right - r.left, H = r.bottom - r.top;
  // Horizontal places are percentages of the width and vertical ones are rows of 22. In a 1000 by
  // 2200 block, x(25) is 250 and y(6) is 600 from its corner.
  auto x = [&](int32_t p) { return r.left + static_cast<int32_t>(W * p / 100); };
  auto y = [&](int32_t row) { return r.top + static_cast<int32_t>(H * row / 22); };
  auto fill = [&](int32_t p0, int32_t p1, int32_t r0, int32_t r1) {
    out.push_back(Step(PageStep::kCream, 4, PageRect{x(p0), y(r0), x(p1), y(r1)}));
  };
  // An empty text adds no step. The figures rely on this: `time` returns an empty string when the
  // epoch length is unusable, and the cell simply stays blank.
  auto text = [&](int32_t p0, int32_t p1, int32_t top, int32_t bottom, std::string t) {
    if (!t.empty()) out.push_back(Step(PageStep::kCentred, 4, PageRect{x(p0), top, x(p1), bottom}, std::move(t)));
  };
  auto cell = [&](int32_t p0, int32_t p1, int32_t r0, std::string t) { text(p0, p1, y(r0), y(r0 + 1), std::move(t)); };
  const int32_t s = f.epochSeconds;
  auto time = [&](int32_t epochs) { return s > 0 ? PeriodMinutes(epochs, s) : std::string(); };
  // 1. fills
  fill(0, 25, 0, 22);
  fill(0, 100, 4, 6);
  fill(50, 75, 0, 3);
  // 2. thin lines
  Line(out, x(25), y(0), x(25), y(22));
  // These lines cross the full width and separate the summary rows and stage groups; the odd rows
  // below start at 12 percent, so that a group's name spans both of its rows.
  for (int32_t row : {1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20}) Line(out, x(0), y(row), x(100), y(row));
  Line(out, x(12), y(6), x(12), y(22));
  for (int32_t row : {7, 9, 11, 13, 15, 17, 19, 21}) Line(out, x(12), y(row), x(100), y(row));
  Line(out, x(50), y(0), x(50), y(4));
  Line(out, x(75), y(0), x(75), y(3));
  for (int32_t p : {40, 55, 70, 85}) Line(out, x(p), y(4), x(p), y(22));
  // 3. crosses, with the context's own pen
  Line(out, x(0), y(4), x(25), y(6), PageStep::kCross);
  Line(out, x(50), y(4), x(100), y(3), PageStep::kCross);
  // 4. the summary
  char t[32];
  cell(0, 25, 0, l.spt);
  cell(25, 50, 0, time(f.spt));
  cell(50, 75, 0, l.waso);
  // This figure is already in seconds, so it is printed even when the epoch length is 0.
  std::snprintf(t, sizeof t, "%4.1f", static_cast<double>(static_cast<float>(f.wasoSeconds) * (1.0f / 60.0f)));
  cell(75, 99, 0, t);
  cell(0, 25, 1, l.tst);
  cell(25, 50, 1, time(f.tst));
  cell(50, 75, 1, l.awakenings);
  std::snprintf(t, sizeof t, "%i", static_cast<int>(f.awakenings));
  cell(75, 99, 1, t);
  cell(0, 25, 2, l.latency);
  cell(25, 50, 2, time(f.latency));
  cell(50, 75, 2, l.outOfBed);
  cell(75, 99, 2, time(f.outOfBedEpochs));
  cell(0, 25, 3, l.efficiency);
  // Share of the tib epochs spent asleep; left blank when tib is 0, which would otherwise be the
  // divisor.
  if (f.tib > 0) cell(25, 50, 3, Rate(f.tst, f.tib));
  // 5. column heads
  text(25, 40, y(4), y(6), l.night);
  for (int k = 0; k < 4; ++k) {
    const int32_t p0 = 40 + 15 * k, p1 = k == 3 ? 99 : 55 + 15 * k;
    if (k == 2) {
      // Three lines in the two rows of the heads: each keeps within its third of them.
      for (int j = 0; j < 3; ++j) {
        // The 22 rows times three make 66 parts, and rows 4 and 5 are parts 12 to 18, two for each
        // line. A height of 2200 puts the edges at 400, 466, 533 and 600.
        const PageRect line{x(p0), r.top + static_cast<int32_t>(H * (12 + 2 * j) / 66), x(p1),
                            r.top + static_cast<int32_t>(H * (14 + 2 * j) / 66)};
        out.push_back(Step(PageStep::kCentred, 4, line, l.late[j], 0, 1));
      }
      continue;
    }
    cell(p0, p1, 4, l.heads[k][0]);
    cell(p0, p1, 5, l.heads[k][1]);
  }
  // 6-8. stage groups
  for (int g = 0; g < 8; ++g) {
    const Stage8& group = kGroups[g];
    // Each group takes two rows, time above rate; the eighth starts at row 20 and ends at the
    // bottom, row 22.
    const int32_t row = 6 + 2 * g;
    text(0, 12, y(row), y(row + 2), group.name[language == 1 ? 1 : 0]);
    cell(12, 25, row, l.time);
    cell(12, 25, row + 1, l.rate);
    int64_t e = 0;
    for (int i = 0; i < group.count; ++i) e += f.nightEpochs ? f.nightEpochs(group.stages[i]) : 0;
    cell(25, 40, row, time(static_cast<int32_t>(e)));
    if (f.spt > 0 && s > 0) cell(25, 40, row + 1, Rate(e, f.spt));
    for (int k = 0; k < 4; ++k) {
      // An area needs at least 600 seconds' worth of epochs to be printed: 20 epochs of 30 s pass,
      // 19 do not. Testing s first keeps the division from running with 0.
      if (s <= 0 || f.areaCount[k] < 600 / s) continue;
      const int32_t p0 = 40 + 15 * k, p1 = k == 3 ? 99 : 55 + 15 * k;
      int64_t a = 0;
      for (int i = 0; i < group.count; ++i) a += f.areaEpochs ? f.areaEpochs(k, group.stages[i]) : 0;
      cell(p0, p1, row, time(static_cast<int32_t>(a)));
      // The area count is checked again because 600 / s is 0 for epochs longer than 600 s, and an
      // empty area then passes the test above.
      if (f.spt > 0 && f.areaCount[k] > 0) cell(p0, p1, row + 1, Rate(a, f.areaCount[k]));
    }
  }
  // 9. frame
  out.push_back(Step(PageStep::kFrame, 4, r));
}

}  // namespace stagewise
