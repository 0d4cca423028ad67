/*
 * Plans respiration report pages as a flat list of drawing steps, and turns numbered report fields
 * into CSV text. A page kind selects a settings section and a list of blocks; a block's row in a
 * constant table then gives the settings key that holds its position. The planners read positions,
 * texts and numbers through callbacks and append steps to the caller's list, whose order they rely
 * on when they go back to adjust cells already added. Table text is first split into cells, then
 * fitted to its columns, then emitted. Texts are treated as code page 932, so lengths are counted
 * in characters where a two-byte character must not be split. No state is kept between calls: the
 * file-level data is constant.
 */
#include "plugins/airscan/report/reportlayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/mbcs.h"
#include "platform/plugsupport/tablecells.h"
#include "platform/textfmt.h"
#include "plugins/airscan/window/tables.h"

namespace airscan_plug {

namespace {

constexpr int kTitleFont = 0, kHeaderFont = 1, kSleepFont = 2, kTableFont = 4, kFreeFont = 6, kUserFont = 7;
// The high byte is blue and the low byte red, so 0xFF0000 is blue and not red.
constexpr uint32_t kBlack = 0x000000, kBlue = 0xFF0000, kRed = 0x0000FF;  // COLORREFs
// Counted in characters, not bytes: 254 two-byte characters take 508 bytes.
constexpr size_t kLongestCell = 254;
constexpr int kUserItems = 8, kUserColumns = 16, kFreeTexts = 8;

// Succeeds when the reader reports at least the needed number of values: callers ask for 2 when
// left and top are enough, and for 4 when the right and bottom edges matter. The rectangle is
// cleared first, so nothing is left over from an earlier key, and an unset reader counts as a
// missing key.
bool Place(const ReportKeyReader& position, const char* key, int need, ReportRect& out) {
  out = ReportRect{0, 0, 0, 0};
  return position && position(key, out) >= need;
}

// The rectangle is only a point here: right and bottom repeat left and top.
ReportStep Text(int font, int32_t x, int32_t y, std::string text, uint32_t colour = kBlack) {
  ReportStep s{ReportStep::kText, font, {x, y, x, y}, std::move(text)};
  s.colour = colour;
  return s;
}
ReportStep Area(ReportStep::Kind kind, int font, const ReportRect& r) { return ReportStep{kind, font, r, {}}; }
ReportStep Cell(int font, const ReportRect& r, std::string text, CellAlign align) {
  ReportStep s{ReportStep::kCell, font, r, std::move(text)};
  s.align = align;
  return s;
}

std::string Fmt(const char* format, std::initializer_list<plat::fmt::Arg> args) {
  return plat::fmt::Format(plat::fmt::Ties::ToEven, format, args);
}

// Heading band and frame of a table of row height rowHeight.
void Frame(const ReportRect& a, int32_t rowHeight, int font, ReportSteps& out) {
  // Rectangles include their bottom edge, hence the - 1: with top 100 and a row height of 20, both
  // the band and the line under it end at 119. The band goes into the list ahead of the frame and
  // the line that share its edges.
  out.push_back(Area(ReportStep::kGreyBand, font, {a.left, a.top, a.right, a.top + rowHeight - 1}));
  out.push_back(Area(ReportStep::kFrame, font, a));
  out.push_back(Area(ReportStep::kLine, font, {a.left, a.top + rowHeight - 1, a.right, a.top + rowHeight - 1}));
}

using B = ReportBlock;
using C = BlockClass;

// One row per block, with its class, its position key, a second key that is null for graphs, and
// an argument. For a graph that PlanGraph handles in its default case, the argument is the trace
// mode to look for; the graphs with 0 have a case of their own there. The first row is also what
// BlockInfo returns for an unknown block, so its place matters.
const ReportBlockInfo kBlocks[] = {
    {B::RespReport, C::Table, "RespReportPos", "RespTablePos", 0},
    {B::RespIndex, C::Table, "RespIndextReportPos", "RespIndexPos", 0},
    {B::RespIndexX, C::Table, "RespIndextReportPosX", "RespIndexPosX", 1},
    {B::RespIndexL, C::Table, "RespIndextReportPosL", "RespIndexPosL", 2},
    {B::RespIndexR, C::Table, "RespIndextReportPosR", "RespIndexPosR", 3},
    {B::RespIndexP, C::Table, "RespIndextReportPosP", "RespIndexPosP", 4},
    {B::RespIndexY, C::Table, "RespIndextReportPosY", "RespIndexPosY", 5},
    {B::Oxygen, C::Table, "RespOxygenReportPos", "RespOxygenPos", 0},
    {B::OxygenX, C::Table, "RespOxygenReportXPos", "RespOxygenPosX", 0},
    {B::Arousal, C::Table, "RespArousalReportPos", "RespArousalPos", 0},
    {B::Chs, C::Table, "RespCHSReportPos", "RespCHSPos", 0},
    {B::PlmsIndex, C::Table, "PLMsIndextReportPos", "PLMsIndexPos", 0},
    {B::Hr, C::Table, "RespHRReportPos", "RespHRPos", 0},
    {B::Cpap, C::Table, "RespCPAPReportPos", "RespCPAPPos", 0},
    {B::Emg, C::Table, "RespEMGReportPos", "RespEMGPosX", 0},
    {B::SleepReport, C::SleepTable, "SleepReportPos", "TablePos", 0},
    {B::SleepReportEx, C::SleepTable, "SleepReportPosEx", "TablePos", 1},
    {B::SleepReportEx2, C::SleepTable, "SleepReportPosEx2", "TablePos", 2},
    {B::Topic, C::SleepTable, "TopicReportPos", "TablePos", 3},
    {B::RespGraph, C::Graph, "RespGraphPos", nullptr, 3},
    {B::SaO2Graph, C::Graph, "SaO2GraphPos", nullptr, 4},
    {B::PosGraph, C::Graph, "PosGraphPos", nullptr, 5},
    {B::HypnoGraph, C::Graph, "HypnoGraphPos", nullptr, 2},
    {B::PlmsGraph, C::Graph, "PLMsGraphPos", nullptr, 6},
    {B::HrGraph, C::Graph, "HRGraphPos", nullptr, 8},
    {B::CpapGraph, C::Graph, "CPAPGraphPos", nullptr, 10},
    {B::EmgGraph, C::Graph, "EMGGraphPos", nullptr, 0},
    {B::TrendGraph, C::Graph, "TrendGraphPos", nullptr, 0},
    {B::PlmsHistgram, C::Graph, "PLMsHistgramPos1", nullptr, 0},
    {B::SaO2Histgram, C::Graph, "SaO2HistgramPos", nullptr, 0},
    {B::SaO2DevGraph, C::Graph, "SaO2DevGraphPos", nullptr, 0},
    {B::HrDevGraph, C::Graph, "HRDevGraphPos", nullptr, 0},
};

// Indexed by page kind 0 to 8, like kPageSections and kPageTitles: the three arrays must keep the
// same order and length.
const std::vector<ReportBlock> kPageBlocks[] = {
    {B::RespReport, B::RespIndex, B::Oxygen, B::Arousal, B::Chs, B::RespGraph, B::SaO2Graph},
    {B::SleepReport, B::SleepReportEx, B::SleepReportEx2, B::HypnoGraph, B::Topic},
    {B::RespIndex, B::RespIndexX, B::RespIndexY, B::HypnoGraph, B::RespGraph, B::PosGraph},
    {B::Oxygen, B::OxygenX, B::SaO2Histgram, B::SaO2DevGraph, B::HypnoGraph, B::RespGraph, B::SaO2Graph},
    {B::TrendGraph},
    {B::PlmsIndex, B::PlmsGraph, B::PlmsHistgram},
    {B::Hr, B::HrDevGraph, B::HypnoGraph, B::RespGraph, B::HrGraph, B::SaO2Graph},
    {B::Cpap, B::HypnoGraph, B::RespGraph, B::SaO2Graph, B::CpapGraph},
    {B::HypnoGraph, B::EmgGraph, B::Emg},
};
// A free page can place any block, so this list names each row of kBlocks once. A new block has to
// be added here and in kFreePreviewBlocks, or free pages will not show it and PageListsKey will
// not know its key.
const std::vector<ReportBlock> kFreeBlocks = {
    B::SleepReport, B::SleepReportEx, B::SleepReportEx2, B::RespReport, B::RespIndex, B::RespIndexX, B::RespIndexL,
    B::RespIndexR, B::RespIndexP, B::RespIndexY, B::Arousal, B::Chs, B::Oxygen, B::Hr, B::Cpap, B::Emg, B::OxygenX,
    B::SaO2Histgram, B::SaO2DevGraph, B::HypnoGraph, B::Topic, B::RespGraph, B::SaO2Graph, B::EmgGraph, B::HrDevGraph,
    B::HrGraph, B::CpapGraph, B::PosGraph, B::PlmsIndex, B::PlmsGraph, B::PlmsHistgram, B::TrendGraph};
// The preview draws the EMG graph after the desaturation table and the HR deviation graph after
// the SaO2 deviation graph.
const std::vector<ReportBlock> kFreePreviewBlocks = {
    B::SleepReport, B::SleepReportEx, B::SleepReportEx2, B::RespReport, B::RespIndex, B::RespIndexX, B::RespIndexL,
    B::RespIndexR, B::RespIndexP, B::RespIndexY, B::Arousal, B::Chs, B::Oxygen, B::Hr, B::Cpap, B::Emg, B::OxygenX,
    B::EmgGraph, B::SaO2Histgram, B::SaO2DevGraph, B::HrDevGraph, B::HypnoGraph, B::Topic, B::RespGraph, B::SaO2Graph,
    B::HrGraph, B::CpapGraph, B::PosGraph, B::PlmsIndex, B::PlmsGraph, B::PlmsHistgram, B::TrendGraph};
// PageBlocks returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<ReportBlock> kNoBlocks;

// Stems only: RespReportSection appends the orientation digit, so kind 3 becomes PRINTSAO2COND0 or
// PRINTSAO2COND1.
const char* const kPageSections[] = {"PRINTCOND", "PRINTSLEEPCOND", "PRINTPOSCOND", "PRINTSAO2COND", "PRINTTRENDCOND",
                                     "PRINTPLMSCOND", "PRINTHRCOND", "PRINTCPAPCOND", "PRINTEMGCOND"};

const char* const kPageTitles[] = {"Respiration Summary", "Sleep Report Summary", "Respiration(Position) Summary",
                                   "Desaturation Summary", "Trend Summary", "Periodic limb Movement Summary",
                                   "HR Summary", "CPAP Titration Summary", "EMG Inhibition Summary"};

// A fitted text keeps this margin from its cell's frame.
int32_t CellMargin(int32_t lineHeight) { return std::max<int32_t>(1, lineHeight / 6); }

}  // namespace

// ---- sections ------------------------------------------------------------------------------

char* RespReportSection(int32_t kind, int32_t orientation, char* out) {
  // Only orientation 1 gives digit 0; any other value, 0 included, gives 1.
  const int digit = orientation == 1 ? 0 : 1;
  // A kind outside both ranges leaves this empty string as the result. The buffer must hold
  // kReportSectionSize bytes, the limit passed to snprintf below.
  out[0] = 0;
  if (kind >= 0 && kind <= 8) std::snprintf(out, kReportSectionSize, "%s%d", kPageSections[kind], digit);
  else if (kind >= REPORTPAGE_FREE1 && kind <= REPORTPAGE_FREE6)
    std::snprintf(out, kReportSectionSize, "FREEFORM%d-%d", int(kind - 9), digit);
  return out;
}

// These are the names RespReportSection gives for kind 0, so header settings and the first page's
// settings share a section.
const char* RespReportHeaderSection(int32_t orientation) { return orientation == 1 ? "PRINTCOND0" : "PRINTCOND1"; }
const char* RespReportFreeSection(int32_t orientation) { return orientation == 1 ? "PRINTFREE0" : "PRINTFREE1"; }

// ---- blocks --------------------------------------------------------------------------------

const ReportBlockInfo& BlockInfo(ReportBlock b) {
  for (const ReportBlockInfo& i : kBlocks)
    if (i.block == b) return i;
  // An unknown block gets the first row rather than a null pointer, so callers can use the result
  // untested. That row is of class Table, which is why PlanGraph draws nothing for such a block.
  return kBlocks[0];
}

// The preview flag only changes the order of a free page's blocks; the set of blocks is the same,
// and pages 0 to 8 ignore the flag. An unknown kind yields an empty list.
const std::vector<ReportBlock>& PageBlocks(int32_t kind, bool preview) {
  if (kind >= 0 && kind <= 8) return kPageBlocks[kind];
  if (kind >= REPORTPAGE_FREE1 && kind <= REPORTPAGE_FREE6) return preview ? kFreePreviewBlocks : kFreeBlocks;
  return kNoBlocks;
}

// Tells whether a position key belongs to a block on this page. Most blocks have one key, found
// through BlockInfo; the CPAP block and the PLMs histogram own further keys that the table does
// not hold, so those are compared by hand.
bool PageListsKey(int32_t kind, const char* key) {
  if (!key) return false;
  for (ReportBlock b : PageBlocks(kind)) {
    // The first key is set in each row of kBlocks, so strcmp gets a valid string; the second one
    // is null for graphs and could not be used like this.
    const char* k = BlockInfo(b).key;
    if (std::strcmp(k, key) == 0) return true;
    // the second table of the CPAP block, the later histograms
    if (b == B::Cpap && std::strcmp(key, "SleepCPAPReportPos") == 0) return true;
    if (b == B::PlmsHistgram && (std::strcmp(key, "PLMsHistgramPos2") == 0 || std::strcmp(key, "PLMsHistgramPos3") == 0))
      return true;
  }
  return false;
}

// ---- page lists ----------------------------------------------------------------------------

std::vector<ReportPageEntry> ReportPageList(const ReportPageFlags& f) {
  std::vector<ReportPageEntry> list;
  // A free page counts as defined once its title has two characters; a blank or one-character
  // title hides it. The page number is formed by addition, so the six free page constants must be
  // consecutive.
  for (int i = 0; i < 6; ++i)
    if (ReportCharacters(f.freeTitle[i]) >= 2) list.push_back({REPORTPAGE_FREE1 + i, f.freeTitle[i]});
  // HR, CPAP and EMG come before trend and limb movement, so the list does not follow the page
  // numbers. Without HR data but with the other two, the order is 0, 1, 2, 3, 7, 8, 4, 5.
  const int32_t order[] = {0, 1, 2, 3, 6, 7, 8, 4, 5};
  for (int32_t kind : order) {
    if ((kind == 6 && !f.hrDone) || (kind == 7 && !f.cpapDone) || (kind == 8 && !f.emg)) continue;
    list.push_back({kind, kPageTitles[kind]});
  }
  return list;
}

// Holds neither the pages that ReportPageList shows on a condition (6, 7 and 8) nor the free
// pages.
std::vector<int32_t> PrintAllPages() { return {0, 1, 2, 3, 4, 5}; }

// Applies the two-character rule of ReportPageList, to the first free title alone.
int32_t FirstReportPage(const std::string& freeTitle1) {
  return ReportCharacters(freeTitle1) >= 2 ? REPORTPAGE_FREE1 : REPORTPAGE_RESP;
}

// ---- header, free texts, user items --------------------------------------------------------

const RespHeaderItem kRespHeaderItems[] = {
    {"DatePos", "DateItem", 0, false, " "},
    {"IDPos", "IDItem", 11, false, " "},
    {"Name1Pos", "Name1Item", 13, true, " "},
    {"Name2Pos", "Name2Item", 14, true, " "},
    {"SexPos", "SexItem", 21, false, " "},
    {"AgePos", "AgeItem", 23, false, " "},
    {"BirthPos", "BirthItem", 22, false, " "},
    {"AttachPos", "AttachItem", 104, false, " "},
    {"ReqDoctorPos", "ReqDoctorItem", 105, true, " "},
    {"TechnicianPos", "TechnicianItem", 106, true, " "},
    {"ReadDoctorPos", "ReadDoctorItem", 107, true, " "},
    {"BodyHeightPos", "BodyHeightItem", -1, false, "  "},
    {"BodyWeightPos", "BodyWeightItem", -2, false, "  "},
    {"BMIPos", "BMIItem", -3, false, "   "},
    {"Comment1Pos", "Comment1Item", 301, false, " "},
    {"Comment2Pos", "Comment2Item", 302, false, " "},
    {"Comment3Pos", "Comment3Item", 303, false, " "},
    {"Comment4Pos", "Comment4Item", 304, false, " "},
    {"Comment5Pos", "Comment5Item", 305, false, " "},
};
// Taken from the array itself, so a new row needs no change here.
const size_t kRespHeaderItemCount = std::size(kRespHeaderItems);

// Steps by character in code page 932, so a two-byte character counts once. Counting stops at the
// first zero byte, even if the string object is longer.
size_t ReportCharacters(const std::string& text) {
  size_t n = 0;
  for (const char* p = text.c_str(); *p; p = plat::NextChar932(p)) ++n;
  return n;
}

// Writes one asterisk per character, not per byte: a name of three two-byte characters gives three
// asterisks.
std::string MaskedReportText(const std::string& text) { return std::string(ReportCharacters(text), '*'); }

// A label of two characters or fewer suppresses the whole line, value included: the label "ID"
// gives nothing, while "ID:" gives the label, the separator and the value.
std::string RespHeaderLine(const std::string& label, const char* separator, const std::string& value) {
  if (ReportCharacters(label) <= 2) return {};
  return label + separator + value;
}

void PlanRespHeader(const RespHeaderInputs& in, ReportSteps& out) {
  ReportRect at;
  if (Place(in.pagePosition, "PrgNamePos", 2, at) && !in.title.empty())
    out.push_back(Text(kTitleFont, at.left, at.top, in.title));
  // The sign of textId selects the source: 0 is the recording date, a positive id is a patient
  // text, and -1, -2 and -3 are height, weight and BMI, which are worked out here.
  for (const RespHeaderItem& item : kRespHeaderItems) {
    uint32_t colour = kBlack;
    std::string value;
    if (item.textId == -3) {
      const IndexField bmi = BmiField(in.height, in.weight);
      if (bmi.text.empty()) continue;  // height under 50 or weight under 3000
      // Drops the padding after the figure. For a text of spaces alone, find_last_not_of returns
      // npos, npos + 1 wraps to 0, and the value becomes empty.
      value = bmi.text.substr(0, bmi.text.find_last_not_of(' ') + 1);
      // BMI is the one header item that is not black: blue when the field says so, otherwise red.
      colour = bmi.colour == IndexColour::Blue ? kBlue : kRed;
    }
    // an unknown height or weight (0) is left out rather than printed as 0.0
    if ((item.textId == -1 && in.height <= 0) || (item.textId == -2 && in.weight <= 0)) continue;
    if (!Place(in.headerPosition, item.posKey, 2, at)) continue;
    // Without a label reader the label is empty, and RespHeaderLine then drops the item.
    const std::string label = in.headerLabel ? in.headerLabel(item.labelKey) : std::string();
    if (item.textId == 0) {
      value = Fmt("%04i/%02i/%02i", {in.date[0], in.date[1], in.date[2]});
    } else if (item.textId == -1) {
      // The height is stored in tenths of a centimetre: 1725 prints as 172.5cm.
      value = Fmt("%3.1fcm", {double(in.height) * 0.1});
    } else if (item.textId == -2) {
      // The weight is stored in grams: 65400 prints as 65.4Kg.
      value = Fmt("%3.1fKg", {double(in.weight) * 0.001});
    } else if (item.textId > 0 && in.patientText) {
      value = in.patientText(item.textId);
      // Masking replaces the value only; the label before it stays readable.
      if (item.masked && in.privateMask) value = MaskedReportText(value);
    }
    std::string line = RespHeaderLine(label, item.separator, value);
    if (!line.empty()) out.push_back(Text(kHeaderFont, at.left, at.top, std::move(line), colour));
  }
  // The free section travels as a single step at the end, with its name in the text field and an
  // all-zero rectangle.
  if (!in.freeSection.empty()) {
    ReportStep free = Area(ReportStep::kFreeSection, kHeaderFont, {});
    free.text = in.freeSection;
    out.push_back(free);
  }
}

void PlanFreeTexts(const ReportKeyReader& position, const ReportTextReader& text, ReportSteps& out) {
  for (int i = 1; i <= kFreeTexts; ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "FreeTextPos%d", i);
    ReportRect at;
    // A missing position skips only this number, so FreeText3 can appear without FreeText2.
    // ReportColumns differs: there a gap ends the list.
    if (!Place(position, key, 2, at)) continue;
    std::snprintf(key, sizeof key, "FreeText%d", i);
    std::string t = text ? text(key) : std::string();
    if (!t.empty()) out.push_back(Text(kFreeFont, at.left, at.top, std::move(t)));
  }
}

// Plans up to eight user-defined tables. Each has a row count, a frame, a run of column positions
// with a mode per column, and then a title and cell contents for each column. One key buffer
// serves for every lookup, so a key must be used before the next one is formatted.
void PlanUserItems(const ReportKeyReader& position, const ReportTextReader& text, const ReportIntReader& number,
                   const std::function<std::string(int32_t id)>& value, ReportSteps& out) {
  char key[48];
  // A missing reader acts like a missing setting: 0 for numbers, empty for texts. Without a number
  // reader the row count is 0 and no table is planned.
  auto num = [&](const char* k) { return number ? number(k) : 0; };
  auto str = [&](const char* k) { return text ? text(k) : std::string(); };
  for (int i = 1; i <= kUserItems; ++i) {
    std::snprintf(key, sizeof key, "UserItem%dRowN", i);
    const int32_t rows = num(key);
    if (rows <= 0) continue;
    std::snprintf(key, sizeof key, "UserItem%dPos", i);
    ReportRect area;
    // a frame needs its right and bottom edge: a point-only key draws no table
    if (!Place(position, key, 4, area)) continue;
    std::vector<int32_t> x;
    std::vector<int32_t> mode;
    for (int j = 1; j <= kUserColumns; ++j) {
      std::snprintf(key, sizeof key, "UserItem%dTablePos%d", i, j);
      ReportRect at;
      // The first gap ends the columns. Since a mode is read only after its position was found, x
      // and mode have the same length.
      if (!Place(position, key, 2, at)) break;
      x.push_back(at.left);
      std::snprintf(key, sizeof key, "UserItem%dTableMode%d", i, j);
      mode.push_back(num(key));
    }
    // The title row is included, so rows = 2 gives n = 3. The test comes before the + 1, so even
    // the largest row count cannot overflow.
    const int32_t n = rows > 1000 ? 1001 : rows + 1;  // a row count beyond any page is held
    // The heading height is taken from band 0, so the grey band matches the cells under it. An
    // area from 100 to 400 with n = 3 gives band 0 as 100 to 199, a height of 100.
    Frame(area, ReportRowBand(area.top, area.bottom, n, 0).bottom - area.top + 1, kUserFont, out);
    // The last position is only the right edge of the column before it, so sixteen positions make
    // at most fifteen columns.
    for (size_t j = 0; j + 1 < x.size(); ++j) {
      auto cell = [&](int32_t r) {
        const ReportRect band = ReportRowBand(area.top, area.bottom, n, r);
        // One unit is left free on both sides, so a text does not touch the column lines.
        return ReportRect{x[j] + 1, band.top, x[j + 1] - 1, band.bottom};
      };
      std::snprintf(key, sizeof key, "UserItem%dTitle%zu", i, j + 1);
      std::string title = str(key);
      if (!title.empty()) out.push_back(Cell(kUserFont, cell(0), std::move(title), CellAlign::Left));
      for (int32_t r = 1; r < n; ++r) {
        std::string t;
        CellAlign align = CellAlign::Left;
        // Modes 1 and 2 print a text from the settings, 3 and 4 a value looked up by id. With any
        // other mode the column keeps its title but has empty cells.
        if (mode[j] == 1 || mode[j] == 2) {
          std::snprintf(key, sizeof key, "UserItem%dText%zu-%d", i, j + 1, int(r));
          t = str(key);
          if (mode[j] == 2) align = CellAlign::Centre;
        } else if (mode[j] == 3 || mode[j] == 4) {
          std::snprintf(key, sizeof key, "UserItem%dPara%zu-%d", i, j + 1, int(r));
          const int32_t id = num(key);
          // Ids from 500 up, where RespReportFieldSource keeps the patient, date, body size and
          // file fields, leave the cell empty here.
          if (id < 500 && value) t = value(id);
        }
        if (!t.empty()) out.push_back(Cell(kUserFont, cell(r), std::move(t), align));
      }
    }
  }
}

// ---- tables --------------------------------------------------------------------------------

std::vector<ReportTableCell> TokenizeReportTable(const char* text, size_t size) {
  std::vector<ReportTableCell> cells;
  if (!text) return cells;
  int32_t row = 0, column = 0;
  std::string cell;
  size_t chars = 0;
  // Ends the current cell. A leading @ centres it and a leading > aligns it right; text loses that
  // mark while raw keeps it, and PlanSleepTable draws raw. Empty cells are recorded too, so the
  // column numbers behind them stay right.
  auto close = [&] {
    ReportTableCell c{row, column, cell, CellAlign::Left, cell};
    if (!cell.empty() && (cell[0] == '@' || cell[0] == '>')) {
      c.align = cell[0] == '@' ? CellAlign::Centre : CellAlign::Right;
      c.text.erase(0, 1);
    }
    cells.push_back(std::move(c));
    ++column;
    cell.clear();
    chars = 0;
  };
  size_t i = 0;
  // The text ends at size or at a zero byte, whichever comes first.
  while (i < size && text[i]) {
    const char c = text[i];
    // A carriage return closes a cell just as a tab does, even an empty one. For a line ending in
    // CR LF the line feed then finds nothing open and only starts the next row.
    if (c == '\t' || c == '\r') {
      close();
      ++i;
    } else if (c == '\n') {
      // With a bare line feed, a cell that is still open is closed here; an empty last cell is not
      // recorded.
      if (!cell.empty()) close();
      ++row;
      column = 0;
      ++i;
    } else {
      // a lead byte takes its trail with it, but never a cell or line end
      const char t = i + 1 < size ? text[i + 1] : 0;
      const size_t step = plat::IsLeadByte932(uint8_t(c)) && t && t != '\t' && t != '\r' && t != '\n' ? 2 : 1;
      if (chars == kLongestCell) {  // a cell that reaches 255 characters ends the table
        close();
        return cells;
      }
      cell.append(text + i, step);
      ++chars;
      i += step;
    }
  }
  // The last line may lack a line end; its open cell would be lost without this.
  if (!cell.empty()) close();
  return cells;
}

// Gives the top and bottom of row r, both inclusive; left and right are 0 for the caller to fill
// in. It multiplies before dividing, so the remainder is spread and the bands leave no gap: 0 to
// 100 in three rows gives 0 to 32, 33 to 65 and 66 to 99.
ReportRect ReportRowBand(int32_t top, int32_t bottom, int32_t rows, int32_t r, int32_t fixedHeight) {
  // A fixed height ignores both bottom and rows, so rows may run past the bottom of the area.
  if (fixedHeight > 0) {
    const int64_t t = int64_t(top) + int64_t(r) * fixedHeight;
    return ReportRect{0, int32_t(t), 0, int32_t(t + fixedHeight - 1)};
  }
  // Avoids a division by zero and answers with a band one unit high at the top.
  if (rows <= 0) return ReportRect{0, top, 0, top};
  // 64-bit arithmetic keeps h * r from overflowing for large coordinates.
  const int64_t h = int64_t(bottom) - top;
  return ReportRect{0, int32_t(top + h * r / rows), 0, int32_t(top + h * (r + 1) / rows - 1)};
}

// Reads stem1, stem2 and so on, and keeps the left value of each. The first missing number ends
// the list, since a column's index must match its place in the sequence.
std::vector<int32_t> ReportColumns(const ReportKeyReader& position, const char* stem, int max) {
  std::vector<int32_t> columns;
  for (int i = 1; i <= max; ++i) {
    char key[40];
    std::snprintf(key, sizeof key, "%s%d", stem, i);
    ReportRect at;
    if (!Place(position, key, 2, at)) break;
    columns.push_back(at.left);
  }
  return columns;
}

// Right-aligned figures may carry trailing spaces as padding, which can push them out of a narrow
// column. This finds the smallest number of spaces to cut that makes the figures fit, and applies
// that one number to the whole table. If one column needs 1 and another needs 3, each
// right-aligned cell loses up to 3, and a cell with only two trailing spaces loses two.
void FitRightAlignedColumns(std::vector<ReportTableCell>& cells, const std::vector<int32_t>& columns,
                            const ReportTextWidth& width) {
  if (!width) return;
  auto trailing = [](const std::string& t) {
    const size_t last = t.find_last_not_of(' ');
    return last == std::string::npos ? size_t(0) : t.size() - last - 1;
  };
  // The cut of the table: the largest that one of its columns needs, so that the figures of
  // every column sit as far in from their right edge as those of the others.
  size_t tableCut = 0;
  for (size_t c = 0; c + 1 < columns.size(); ++c) {
    // Uses the same one-unit inset as the cells in PlanReportTable: columns at 100 and 200 leave
    // 199 - 101 = 98.
    const int64_t room = int64_t(columns[c + 1]) - 1 - (int64_t(columns[c]) + 1);
    std::vector<ReportTableCell*> right;
    size_t most = 0;
    for (ReportTableCell& cell : cells) {
      if (size_t(cell.column) != c || cell.align != CellAlign::Right || cell.text.empty()) continue;
      // A figure too wide for its column even without padding is drawn from the column's left
      // whatever is cut: it does not take the padding of the others.
      const std::string& t = cell.text;
      if (width(t.substr(0, t.size() - trailing(t))) > room) continue;
      right.push_back(&cell);
      most = std::max(most, trailing(cell.text));
    }
    // A cell never gives up more than its own trailing spaces, so no cut reaches the digits.
    auto fits = [&](size_t cut) {
      for (const ReportTableCell* cell : right) {
        const std::string& t = cell->text;
        if (width(t.substr(0, t.size() - std::min(cut, trailing(t)))) > room) return false;
      }
      return true;
    };
    // The search ends at most at all the padding, and that fits, because cells too wide without
    // padding were left out above.
    size_t cut = 0;
    while (cut < most && !fits(cut)) ++cut;
    tableCut = std::max(tableCut, cut);
  }
  if (tableCut == 0) return;
  for (ReportTableCell& cell : cells)
    if (size_t(cell.column) + 1 < columns.size() && cell.align == CellAlign::Right)
      cell.text.resize(cell.text.size() - std::min(tableCut, trailing(cell.text)));
}

// Lets a left-aligned text run on over empty cells to its right. It stops one unit before the next
// cell of the row that has text: with columns at 10, 60 and 110 and an empty middle cell, a text
// in the first column may reach 109. Cells must be in reading order, as TokenizeReportTable
// delivers them, because the search ends at the first cell of another row.
int32_t LeftCellRight(const std::vector<ReportTableCell>& cells, size_t at, const std::vector<int32_t>& columns,
                      int32_t tableRight) {
  const ReportTableCell& c = cells[at];
  for (size_t k = at + 1; k < cells.size() && cells[k].row == c.row; ++k) {
    if (cells[k].text.empty()) continue;
    const size_t next = size_t(cells[k].column);
    return next < columns.size() ? columns[next] - 1 : tableRight;
  }
  return tableRight;
}

// Tries the mildest change first: the text as it is, then two lines at full size, then one smaller
// line. Without a measuring function, room or text, the text comes back unchanged at 100 percent.
CellFit FitTextCell(const std::string& text, int32_t room, int32_t bandHeight, int32_t lineHeight,
                    const ReportScaledWidth& width) {
  CellFit fit{{text}, 100};
  if (!width || room <= 0 || text.empty()) return fit;
  const int32_t whole = width(text, 100);
  if (whole <= room) return fit;
  // Two lines are tried only when the band is high enough for both at full size.
  if (lineHeight > 0 && bandHeight >= 2 * lineHeight) {
    std::string first, second;
    if (plat::EvenTwoLines(text, room, [&](const std::string& l) { return width(l, 100); }, &first, &second)) {
      fit.lines = {std::move(first), std::move(second)};
      return fit;
    }
  }
  // Starts from the proportional size: 250 wide in a room of 200 gives 80 percent. Measured widths
  // need not shrink in exact proportion, so the loop then goes down until the text fits. At
  // kSmallestCellPercent it stops, even if the text is still too wide.
  int32_t percent = int32_t(std::clamp<int64_t>(int64_t(room) * 100 / whole, kSmallestCellPercent, 99));
  while (percent > kSmallestCellPercent && width(text, percent) > room) --percent;
  fit.percent = percent;
  return fit;
}

void PlanReportTable(const ReportRect& area, const std::vector<int32_t>& columns, const char* text, size_t size,
                     int32_t lines, int font, bool clipToColumn, int32_t fixedRowHeight, ReportSteps& out,
                     const ReportTextWidth& width, int32_t maxRowHeight, const ReportScaledWidth& scaled,
                     int32_t lineHeight) {
  if (lines <= 0) return;
  ReportRect a = area;
  // A fixed height wins; otherwise the area is divided evenly. This figure sizes the heading band,
  // while the cells get their bands from ReportRowBand.
  int32_t rowHeight = fixedRowHeight > 0 ? fixedRowHeight : int32_t((int64_t(a.bottom) - a.top) / lines);
  // Setting fixedRowHeight as well makes ReportRowBand below use the capped height. An area from 0
  // to 1000 with 10 lines and a cap of 40 goes from rows of 100 to rows of 40, and the frame then
  // closes at 400.
  if (fixedRowHeight <= 0 && maxRowHeight > 0 && rowHeight > maxRowHeight) {
    // Rows of a line's height from the top, and the frame closed under the last of them.
    rowHeight = fixedRowHeight = maxRowHeight;
    a.bottom = int32_t(std::min<int64_t>(a.bottom, int64_t(a.top) + int64_t(lines) * rowHeight));
  }
  Frame(a, rowHeight, font, out);
  std::vector<ReportTableCell> cells = TokenizeReportTable(text, size);
  // Must come before the loop, which moves the texts out of the cells.
  FitRightAlignedColumns(cells, columns, width);
  // A fitted text keeps a margin from the cell's frame on the side it could reach: both sides
  // of a centred text, the right of a left-aligned one (its left is the column's own).
  const int32_t margin = CellMargin(lineHeight);
  std::vector<size_t> fitted;  // single-line fitted cells: their rows share one size
  for (size_t i = 0; i < cells.size(); ++i) {
    ReportTableCell& c = cells[i];
    // The last column position is only a right edge, so a cell there or beyond is not drawn.
    if (size_t(c.column) + 1 >= columns.size() || c.text.empty()) continue;  // no right boundary
    const ReportRect band = ReportRowBand(a.top, a.bottom, lines, c.row, fixedRowHeight);
    ReportRect r{columns[c.column] + 1, band.top + 1, columns[c.column + 1] - 1, band.bottom};
    // LeftCellRight looks only at cells after this one, whose texts have not been moved out yet.
    // Without clipping, a left-aligned text may run to the edge of the table over its neighbours.
    if (c.align == CellAlign::Left) r.right = clipToColumn ? LeftCellRight(cells, i, columns, a.right) : a.right;
    // Right-aligned figures are not scaled: FitRightAlignedColumns has already dealt with their
    // width.
    if (scaled && c.align != CellAlign::Right) {
      const int32_t room = r.right - r.left - (c.align == CellAlign::Centre ? 2 * margin : margin);
      CellFit fit = FitTextCell(c.text, room, r.bottom - r.top + 1, lineHeight, scaled);
      // Text in two lines stays at full size and is not listed in fitted, so it neither shrinks
      // with its row nor makes the row shrink.
      if (fit.lines.size() == 2) {
        out.push_back(Cell(font, {r.left, r.top, r.right, r.top + lineHeight}, std::move(fit.lines[0]), c.align));
        out.push_back(Cell(font, {r.left, r.top + lineHeight, r.right, r.bottom}, std::move(fit.lines[1]), c.align));
        continue;
      }
      ReportStep s = Cell(font, r, std::move(c.text), c.align);
      s.percent = fit.percent;
      // Stores an index and not a pointer, because out may reallocate as more steps are added.
      fitted.push_back(out.size());
      out.push_back(std::move(s));
      continue;
    }
    out.push_back(Cell(font, r, std::move(c.text), c.align));
  }
  // The texts of a row with a smaller cell all take the smallest size of the row: one heading
  // row, one size (a heading that fits is drawn as small as its neighbour that had to shrink).
  std::map<int32_t, int32_t> least;
  for (size_t i : fitted)
    if (out[i].percent < 100) {
      auto [at, fresh] = least.emplace(out[i].rect.top, out[i].percent);
      if (!fresh) at->second = std::min(at->second, out[i].percent);
    }
  // Needs a second pass, since a cell may stand before the neighbour that had to shrink. Sizes of
  // 100, 85 and 90 in one row all become 85.
  for (size_t i : fitted) {
    const auto at = least.find(out[i].rect.top);
    if (at != least.end()) out[i].percent = at->second;
  }
}

// Language 1 selects Japanese and any other value English; mode 0 refers to total sleep time and
// any other mode to the whole sleep period.
std::string OxygenTotalCaption(int32_t sao2IndexMode, int32_t language) {
  if (language == 1)
    return sao2IndexMode == 0 ? "(酸素飽和度時間の全体: 総睡眠時間内)"
                              : "(酸素飽和度時間の全体: 睡眠期間内、覚醒とMTを含む)";
  return sao2IndexMode == 0 ? "(SaO2 Times Total: within the total sleep time)"
                            : "(SaO2 Times Total: within the sleep period, wake and MT included)";
}

// Puts a right-aligned caption into the heading row, in the space left beside the title. It has to
// run after the table is planned, because it needs the title's final size; first is the index in
// out where that table's steps begin, and the first cell step from there on is taken as the title.
void PlanHeadingCaption(ReportSteps& out, size_t first, const ReportRect& area, const std::string& caption,
                        const ReportScaledWidth& scaled, int32_t lineHeight) {
  if (caption.empty() || !scaled) return;
  size_t title = first;
  while (title < out.size() && out[title].kind != ReportStep::kCell) ++title;
  if (title >= out.size()) return;
  // A reference into out: the push_back at the end may move the steps, so t must not be used after
  // it.
  const ReportStep& t = out[title];
  const int32_t margin = CellMargin(lineHeight);
  // Leaves a margin behind the title and another before the caption. A title at 100 that is 80
  // wide, with a line height of 12 and so a margin of 2, lets the caption start at 184.
  const int32_t left = t.rect.left + scaled(t.text, t.percent) + 2 * margin, right = area.right - margin;
  if (right <= left) return;
  int32_t percent = 100;
  while (percent > kSmallestCellPercent && scaled(caption, percent) > right - left) --percent;
  ReportStep c = Cell(t.font, {left, t.rect.top, right, t.rect.bottom}, caption, CellAlign::Right);
  c.percent = percent;
  out.push_back(std::move(c));
}

void PlanSleepTable(const ReportRect& a, const std::vector<int32_t>& columns, const char* text, size_t size,
                    int32_t lines, bool topics, bool ex2, ReportSteps& out) {
  if (lines <= 0) return;
  const int64_t h = int64_t(a.bottom) - a.top;
  // Topic rows are always a fifth of the area high, whatever the line count; lines still has to be
  // positive for anything to be planned.
  const int32_t divisor = topics ? 5 : lines;
  if (topics) {
    // No grey row closes the topic table's top: it is framed on all four sides.
    out.push_back(Area(ReportStep::kFrame, kSleepFont, a));
  } else {
    Frame(a, int32_t(h / lines), kSleepFont, out);
  }
  int32_t row = -1, column = 0;
  // Taken after the frame steps, so that only the texts added below are handed to
  // GiveTextsTheirRoom.
  const size_t first = out.size();
  for (const ReportTableCell& c : TokenizeReportTable(text, size)) {
    // Counts columns itself instead of using the cell's own number, because the ex2 layout skips
    // positions.
    if (c.row != row) row = c.row, column = 0;
    const int32_t at = column;
    ++column;
    // In the first six rows of the ex2 table, the cells go to positions 0, 1, 3, 5, 6 and so on:
    // position 2 is skipped after the second cell and position 4 after the third. Later rows use
    // the positions one by one.
    if (ex2 && c.row <= 5 && (column == 2 || column == 4)) ++column;
    // The column has already advanced, so an empty cell still takes up its position.
    if (size_t(at) >= columns.size() || c.raw.empty()) continue;  // a column without a position
    const int32_t y = int32_t(a.top + h * c.row / divisor);
    out.push_back(Text(kSleepFont, columns[at], y, c.raw));
  }
  plugsupport::GiveTextsTheirRoom(out, first, a.left, a.right);
}

ReportRect TrendBand(const ReportRect& rect, int32_t n, int32_t i) {
  const ReportRect b = ReportRowBand(rect.top, rect.bottom, n, i);
  return ReportRect{rect.left, b.top, rect.right, b.bottom};
}

// Works out the height a hypnogram strip needs in print, from the line height. For a line height
// of 20, five stages and no topics, the title takes 22, the time labels 30 and the six rows 15
// each, 142 in all; three topics add four more rows, giving 202. The second figure is four line
// heights, here 80. Clamping keeps odd input from giving absurd or overflowing sizes.
StripNeed PrintedStripNeed(int32_t lineHeight, int32_t stages, int32_t topics) {
  const int32_t th = std::clamp<int32_t>(lineHeight, 1, 4096);
  // The title above the graph (a line and 2), the time labels below (a line and a half); the
  // stage rows stand like the factory's, one (stages + 1)th of the graph apart, the topic rows
  // in a band of their own under them.
  const int32_t rows = std::clamp<int32_t>(stages, 1, 9) + 1 + (topics > 0 ? std::min<int32_t>(topics, 16) + 1 : 0);
  return {th + 2 + 3 * th / 2 + rows * (3 * th / 4), 4 * th};
}

namespace {
// The bands of the stacked trend graph over rect: even, or the stage strip's want first.
std::vector<ReportRect> TrendBands(const ReportRect& rect, const std::vector<TraceView>& traces, StripNeed strip) {
  const int32_t n = int32_t(traces.size());
  std::vector<ReportRect> bands;
  for (int32_t i = 0; i < n; ++i) bands.push_back(TrendBand(rect, n, i));
  int32_t hyp = -1;
  // Only the first hypnogram trace with a window gets the larger band; others are treated like any
  // trace.
  for (int32_t i = 0; i < n && hyp < 0; ++i)
    if (traces[size_t(i)].mode == TRACE_HYPNOGRAM && traces[size_t(i)].window) hyp = i;
  const int64_t h = int64_t(rect.bottom) - rect.top;
  // Even bands stay when there is no strip, nothing to share with, no wanted height, or no area to
  // divide.
  if (hyp < 0 || n < 2 || strip.want <= 0 || h <= 0) return bands;
  const int64_t even = h / n;
  // The strip may take only what leaves the others their least height: with a height of 600, four
  // traces and a least of 120, it gets at most 600 - 360 = 240.
  const int64_t want = std::min<int64_t>(strip.want, h - int64_t(n - 1) * std::max(strip.least, 0));
  // The even share is already enough, so the strip never ends up smaller than an even band.
  if (want <= even) return bands;
  // The strip's band, then the others evenly over the rest, each band a unit above the next.
  int64_t top = rect.top;
  const int64_t rest = h - want;
  for (int32_t i = 0, j = 0; i < n; ++i) {
    int64_t next;
    if (i == hyp) {
      next = top + want;
    } else {
      // The difference of two running shares spreads the remainder, so the bands fill the area
      // exactly: a rest of 100 for three traces gives 33, 33 and 34.
      next = top + (j + 1) * rest / (n - 1) - j * rest / (n - 1);
      ++j;
    }
    bands[size_t(i)] = ReportRect{rect.left, int32_t(top), rect.right, int32_t(next - 1)};
    top = next;
  }
  return bands;
}
}  // namespace

// Adds a graph step for each graph the block can show, and none when its position lacks four
// values or the trace it needs is missing. The step's arg is the index of the trace, or for the
// PLMs histograms the number of the histogram, from 0.
void PlanGraph(ReportBlock block, const ReportKeyReader& position, const std::vector<TraceView>& traces,
               int32_t emgSlot, bool dsaEnable, ReportSteps& out, StripNeed strip) {
  constexpr int kGraphFont = 5;
  auto graph = [&](const ReportRect& r, int32_t arg) {
    ReportStep s = Area(ReportStep::kGraph, kGraphFont, r);
    s.block = block;
    s.arg = arg;
    out.push_back(s);
  };
  const int32_t n = int32_t(traces.size());
  ReportRect r;
  // Handled before the table lookup because it has three positions of its own; each is optional,
  // and a missing one does not stop the others.
  if (block == B::PlmsHistgram) {
    const char* keys[3] = {"PLMsHistgramPos1", "PLMsHistgramPos2", "PLMsHistgramPos3"};
    for (int32_t k = 0; k < 3; ++k)
      if (Place(position, keys[k], 4, r)) graph(r, k);
    return;
  }
  const ReportBlockInfo& info = BlockInfo(block);
  if (info.cls != C::Graph || !Place(position, info.key, 4, r)) return;
  switch (block) {
    case B::SaO2Histgram: case B::SaO2DevGraph: case B::HrDevGraph: graph(r, 0); return;
    case B::EmgGraph:
      // emgSlot counts from 1, so 0 means no EMG trace, and slot 3 draws traces[2].
      if (emgSlot - 1 >= 0 && emgSlot - 1 < n && traces[size_t(emgSlot - 1)].window) graph(r, emgSlot - 1);
      return;
    case B::TrendGraph: {
      // The bands are made for all traces, including those skipped below. A skipped trace leaves
      // its band empty, and the index still matches the trace.
      const std::vector<ReportRect> bands = TrendBands(r, traces, strip);
      for (int32_t i = 0; i < n; ++i) {
        const TraceView& t = traces[size_t(i)];
        if (!t.window || t.mode < 1 || t.mode > 10 || (t.mode == 9 && !dsaEnable)) continue;
        graph(bands[size_t(i)], i);
      }
      return;
    }
    default:
      // The first trace with a window and the mode from kBlocks is drawn, and only that one: the
      // hypnogram block, for example, looks for mode 2.
      for (int32_t i = 0; i < n; ++i)
        if (traces[size_t(i)].mode == info.arg && traces[size_t(i)].window) {
          graph(r, i);
          return;
        }
  }
}

// ---- field ids and the CSV ------------------------------------------------------------------

FieldSource RespReportFieldSource(int32_t id) {
  // Maps the field numbers used in settings to a source and that source's own item number. The
  // ranges are tested in order and the first match wins. The helpers fill s and return it, so a
  // single expression both sets and returns the result.
  FieldSource s;
  auto in = [id](int32_t lo, int32_t hi) { return id >= lo && id <= hi; };
  auto breath = [&](int32_t item, int32_t block) {
    s.kind = FieldSource::Breath, s.item = item, s.block = block;
    return s;
  };
  auto patient = [&](int32_t text) {
    s.kind = FieldSource::Patient, s.item = text;
    return s;
  };
  if (id == 5) return s.kind = FieldSource::Fixed, s.text = "Somnara", s;
  if (id == 6) return s.kind = FieldSource::Fixed, s.text = "Brevane", s;
  if (id == 7) return s.kind = FieldSource::Fixed, s.text = "PSG", s;
  if (id == 8) return s.kind = FieldSource::Fixed, s.text = "Clinical", s;
  if (in(10, 18) || in(20, 28) || in(30, 37) || in(40, 47) || in(50, 57) || id == 70 || id == 71)
    return s.kind = FieldSource::Sleep, s.item = id, s;
  // Only last digits 0 to 7 count: 100 to 107 become 10 to 17 and 150 to 157 become 60 to 67,
  // while 108 has no source.
  if (id >= 100 && id <= 157 && id % 10 <= 7) return breath(id - 90, 0);
  if (in(160, 168)) return breath(id - 60, 0);
  if (in(170, 178)) return breath(id - 50, 0);
  // One item for five blocks: 200 is block 1 and 204 is block 5.
  if (in(200, 204)) return breath(400, id - 199);
  if (in(210, 234)) {
    static const int32_t kItems[5] = {10, 16, 17, 11, 12};
    // Five items per block: 217 is 7 past the start, so it takes the third item, 17, of block 2.
    return breath(kItems[(id - 210) % 5], (id - 210) / 5 + 1);
  }
  if (in(250, 257)) return breath(id - 100, 0);
  if (in(260, 268) || in(270, 277)) return breath(id - 60, 0);
  if (in(300, 302) || in(310, 318) || in(320, 326) || in(330, 336) || id == 340 || in(350, 358)) return breath(id, 0);
  if (in(400, 408) || in(410, 418) || in(420, 428) || in(430, 438)) return breath(id - 240, 0);
  if (in(440, 447)) return breath(id - 220, 0);
  if (in(450, 473)) return breath(id, 0);
  // The patient text ids are the ones the header table uses, for example 13 and 14 for the two
  // names.
  switch (id) {
    case 500: return patient(101);
    case 501: return s.kind = FieldSource::Date, s;
    case 502: return patient(13);
    case 503: return patient(14);
    case 504: return patient(11);
    case 505: return patient(21);
    case 506: return patient(23);
    case 507: return patient(22);
    case 508: return s.kind = FieldSource::Height, s;
    case 509: return s.kind = FieldSource::Weight, s;
    case 514: return patient(201);
    case 515: return s.kind = FieldSource::FileName, s;
    default: break;
  }
  // 510 to 513 become patient texts 104 to 107; 514 has already returned from the switch.
  if (in(510, 513)) return patient(104 + id - 510);
  if (in(520, 529)) return patient(301 + id - 520);
  // An id that no rule above takes returns s untouched.
  return s;
}

// Resolves the source and asks the matching lookup; a lookup that is not set gives an empty text,
// not an error.
std::string RespReportFieldText(int32_t id, const FieldLookups& look) {
  const FieldSource s = RespReportFieldSource(id);
  switch (s.kind) {
    case FieldSource::Fixed: return s.text;
    case FieldSource::Sleep: return look.sleepItem ? look.sleepItem(s.item) : std::string();
    case FieldSource::Breath: return look.breathItem ? look.breathItem(s.block, s.item) : std::string();
    case FieldSource::Patient: return look.patientText ? look.patientText(s.item) : std::string();
    case FieldSource::Date: return Fmt("%04i/%02i/%02i", {look.date[0], look.date[1], look.date[2]});
    // Unlike the page header, there is no unit here, and a height or weight of 0 prints as 0.0
    // instead of being left out.
    case FieldSource::Height: return Fmt("%3.1f", {double(look.height) * 0.1});
    case FieldSource::Weight: return Fmt("%3.1f", {double(look.weight) * 0.001});
    case FieldSource::FileName: {
      // In code page 932 the second byte of a character can equal a backslash, so a plain byte
      // search could cut the name inside a character.
      const char* sep = plat::LastPathSeparator(look.recordPath.c_str());
      return sep ? std::string(sep + 1) : look.recordPath;
    }
    case FieldSource::None: break;
  }
  return {};
}

// Each column has two settings, n-1 for the field id and n-2 for the title. A number without a
// positive id is skipped and the search goes on, so gaps in the numbering are allowed.
std::vector<CsvColumn> CsvColumns(int32_t count, const ReportIntReader& number, const ReportTextReader& text) {
  std::vector<CsvColumn> columns;
  if (count > 9999) count = 9999;
  for (int32_t n = 1; n <= count; ++n) {
    char key[24];
    std::snprintf(key, sizeof key, "%d-1", int(n));
    const int32_t id = number ? number(key) : 0;
    if (id <= 0) continue;
    std::snprintf(key, sizeof key, "%d-2", int(n));
    std::string title = text ? text(key) : std::string();
    // Cuts to at most 119 bytes through BoundedLength932, so that a two-byte character is not
    // split at the end.
    if (title.size() > 119) title.resize(plat::BoundedLength932(title.c_str(), 119));
    columns.push_back({id, std::move(title)});
  }
  return columns;
}

// Quotes a value only when it holds a comma, a quote or a line break, and doubles the quotes
// inside. The text 5" wide becomes "5"" wide".
std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string q = "\"";
  for (char c : value) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Type 0 writes one title and value per line, type 1 a heading line followed by a line of values,
// and type 2 the values alone, which line up with type 1's heading. Any other type gives an empty
// text.
std::string RespReportCsvText(int32_t type, const std::vector<CsvColumn>& columns, const CsvClock& t,
                              const std::function<std::string(int32_t id)>& value) {
  std::string out;
  auto valueOf = [&](const CsvColumn& c) { return CsvField(value ? value(c.id) : std::string()); };
  auto valuesLine = [&] {
    // Date and time form the first two columns, matching the two fixed headings of type 1. The
    // line ends with a comma and without a line break.
    out += Fmt("%04i/%02i/%02i, %02i:%02i:%02i,", {t.year, t.month, t.day, t.hour, t.minute, t.second});
    // Id 1 stands for a blank column. The heading line writes the same filler, so the columns stay
    // aligned.
    for (const CsvColumn& c : columns) out += c.id == 1 ? std::string(" ,") : valueOf(c) + ",";
  };
  switch (type) {
    case 0:
      out += Fmt("Export Time, %4i/%02i/%02i, %02i:%02i:%02i\r\n", {t.year, t.month, t.day, t.hour, t.minute, t.second});
      // In this layout id 1 gives an empty line between the entries.
      for (const CsvColumn& c : columns) out += c.id == 1 ? std::string("\r\n") : CsvField(c.title) + "," + valueOf(c) + "\r\n";
      break;
    case 1:
      out += "Export Date,Export Time,";
      for (const CsvColumn& c : columns) out += c.id == 1 ? std::string(" ,") : CsvField(c.title) + ",";
      out += "\r\n";
      valuesLine();
      break;
    case 2: valuesLine(); break;
    default: break;
  }
  return out;
}

}  // namespace airscan_plug
