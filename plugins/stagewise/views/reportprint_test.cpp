// The stager's report page under Wine on the virtual printer, read back as metafile records:
// the forms of the factory layout, the header's masked texts, red flags, blank free forms, the
// preview's form list, Print and the copy, the warnings of a failed check, no printer, the GDI
// count; and pictures of the demo night's pages in English and Japanese
// (screenshots/stagewise-report-*.png).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winskel/onscreen.h"
#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/views/reportlayout.h"
#include "plugins/stagewise/views/reportpictures.h"
#include "plugins/stagewise/views/reportprint.h"
#include "plugins/stagewise/views/stagereport.h"
#include "sleepchart.h"

using namespace stagewise;

namespace {

std::string Here() {
  char path[MAX_PATH];
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The texts of a page in the process's code page, with the colours they were drawn in.
struct Page {
  EmfRecords records;
  std::vector<std::string> texts;
  std::vector<COLORREF> colours;
  COLORREF colour = 0;
  int lines = 0, rectangles = 0;
  std::vector<RECT> bounds;             // of each text, as the metafile bounds it
  std::vector<RECT> verticals;          // the vertical lines drawn (left == right)
  POINTL at{};
  RECT page{};                          // the page rectangle of the job
  bool Has(const std::string& t) const {
    for (const std::string& s : texts)
      if (s == t) return true;
    return false;
  }
  bool HasPart(const std::string& t) const {
    for (const std::string& s : texts)
      if (s.find(t) != std::string::npos) return true;
    return false;
  }
  COLORREF ColourOf(const std::string& t) const {
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == t) return colours[i];
    return 0xFFFFFFFF;
  }
};

int CALLBACK Collect(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  auto* p = reinterpret_cast<Page*>(data);
  if (rec->iType == EMR_SETTEXTCOLOR) p->colour = reinterpret_cast<const EMRSETTEXTCOLOR*>(rec)->crColor;
  if (rec->iType == EMR_MOVETOEX) p->at = reinterpret_cast<const EMRMOVETOEX*>(rec)->ptl;
  if (rec->iType == EMR_LINETO) {
    ++p->lines;
    const POINTL to = reinterpret_cast<const EMRLINETO*>(rec)->ptl;
    if (to.x == p->at.x) p->verticals.push_back(RECT{to.x, std::min(to.y, p->at.y), to.x, std::max(to.y, p->at.y)});
    p->at = to;
  }
  if (rec->iType == EMR_RECTANGLE) ++p->rectangles;
  if (rec->iType != EMR_EXTTEXTOUTA && rec->iType != EMR_EXTTEXTOUTW) return 1;
  const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
  const char* at = reinterpret_cast<const char*>(rec) + t->emrtext.offString;
  if (rec->iType == EMR_EXTTEXTOUTA) {
    p->texts.emplace_back(at, t->emrtext.nChars);
  } else {
    char bytes[1024] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(at), int(t->emrtext.nChars), bytes,
                                      sizeof bytes - 1, nullptr, nullptr);
    p->texts.emplace_back(bytes, n > 0 ? n : 0);
  }
  p->colours.push_back(p->colour);
  p->bounds.push_back(RECT{t->rclBounds.left, t->rclBounds.top, t->rclBounds.right, t->rclBounds.bottom});
  return 1;
}

Page PageOf(HENHMETAFILE emf) {
  Page p;
  p.records = ReadEmfRecords(emf);
  if (emf) EnumEnhMetaFile(nullptr, emf, Collect, &p, nullptr);
  return p;
}

int StageCode(const std::string& s) {
  static const char* const names[] = {"W", "REM", "S1", "S2", "S3", "S4", "MT"};
  for (int i = 0; i < 7; ++i)
    if (s == names[i]) return i + 1;
  return 0;
}

// The demo night's judged score (the native build writes it beside the tests), or a night of
// our own when it is not there.
std::vector<int> DemoStages() {
  std::vector<int> stages;
  std::ifstream in("demo-night.stages.csv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string epoch, start, stage;
    std::getline(row, epoch, ',');
    std::getline(row, start, ',');
    std::getline(row, stage, ',');
    stages.push_back(StageCode(stage));
  }
  if (stages.size() < 100) {
    stages.clear();
    for (int e = 0; e < 960; ++e) stages.push_back(e < 20 ? 1 : (e / 40) % 4 == 3 ? 2 : e % 90 < 30 ? 5 : 4);
  }
  return stages;
}

// Dialogs answered from a timer, as a user would.
enum class Answer { kCancel, kPrint, kCopy, kForm, kSaveCsv };
struct Script {
  std::deque<Answer> answers;
  std::string picture;
  std::vector<std::string> forms;  // the form list of the last preview
  int previews = 0;
  int formIndex = 0;
  // "Save CSV..": the file typed into the save dialog; the dialog's title and the file it
  // proposed, as the user saw them.
  std::string csvPath, csvTitle, csvProposed;
  int offScreen = -1;  // the preview's controls outside the work area, -1 not seen
} g_script;

using winskel::ControlsOffScreen;
using winskel::ScreenTag;

// The save dialog that "Save CSV.." opens over the preview, answered with the script's file.
bool AnswerCsvDialog() {
  for (const char* title : {"Sleep Report Text File Select", "Sleep Special Report1 Text File Select",
                            "Sleep Special Report2 Text File Select", "Sleep Special Report3 Text File Select"}) {
    HWND d = FindWindowA("#32770", title);
    if (!d || !IsWindowVisible(d)) continue;
    g_script.csvTitle = title;
    for (int edit : {0x47c, 0x480}) {
      char proposed[MAX_PATH] = {};
      GetDlgItemTextA(d, edit, proposed, sizeof proposed);
      if (proposed[0] && g_script.csvProposed.empty()) g_script.csvProposed = proposed;
      SetDlgItemTextA(d, edit, g_script.csvPath.c_str());
    }
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }
  return false;
}

int16_t WINAPI ShiftDown(int key) { return key == VK_SHIFT ? int16_t(0x8000) : 0; }

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND box = FindWindowA("#32770", "Alert Message...")) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return;
  }
  if (AnswerCsvDialog()) return;
  HWND dlg = FindWindowA("#32770", "Print Preview");
  if (!dlg || !IsWindowVisible(dlg)) return;
  if (!IsWindowEnabled(dlg)) return;  // a dialog of its own is up over it
  ++g_script.previews;
  HWND list = GetDlgItem(dlg, kPreviewForms);
  g_script.forms.clear();
  for (LRESULT i = 0, n = SendMessageA(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
    char text[256] = {};
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    g_script.forms.push_back(text);
  }
  g_script.offScreen = ControlsOffScreen(dlg);
  if (!g_script.picture.empty()) {
    UpdateWindow(dlg);
    CaptureWindowTree(dlg, g_script.picture);
    g_script.picture.clear();
  }
  Answer a = Answer::kCancel;
  if (!g_script.answers.empty()) a = g_script.answers.front(), g_script.answers.pop_front();
  switch (a) {
    case Answer::kCopy:
      plat::SetKeyStateSource(ShiftDown);
      SendMessageA(dlg, WM_COMMAND, kPreviewPrint, 0);
      plat::SetKeyStateSource(nullptr);
      --g_script.previews;  // the same preview stays open for the next answer
      break;
    case Answer::kPrint: PostMessageA(dlg, WM_COMMAND, kPreviewPrint, 0); break;
    case Answer::kSaveCsv:
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(1611, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, 1611)));
      --g_script.previews;  // the same preview stays open for the next answer
      break;
    case Answer::kForm:
      SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(g_script.formIndex), 0);
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(kPreviewForms, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      break;
    default: PostMessageA(dlg, WM_COMMAND, kPreviewCancel, 0); break;
  }
}

class Answering {
 public:
  Answering() : timer_(SetTimer(nullptr, 0, 30, AnswerDialogs)) {}
  ~Answering() { KillTimer(nullptr, timer_); }

 private:
  UINT_PTR timer_;
};

int g_formCommands = 0;
LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kReportFormCommandId) ++g_formCommands;
  return DefWindowProcA(w, msg, wp, lp);
}

class StageReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = Here() + "\\stagewise-report-test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    printerIni_ = dir_ + "\\SOMNARA.INI";
    DeleteFileA(printerIni_.c_str());
    Ini(printerIni_, "INKPRESS", "PrintFolder", (dir_ + "\\PRINTS").c_str());
    Ini(printerIni_, "INKPRESS", "Orientation", "1");
    Ini(printerIni_, "INKPRESS", "ColorKind", "2");
    ASSERT_EQ(INKPRESSStart(printerIni_.c_str()), 1);
    INKPRESSScript(-1, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "STAGEREPORTOWNER";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                             wc.hInstance, nullptr);
    g_script = Script{};
    g_formCommands = 0;
    Prepare(false);
  }
  void TearDown() override {
    plat::SetKeyStateSource(nullptr);
    PaneUtilQueueDialogAnswer(-1);
    Pump();
    EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left behind";
    if (info_->hypnogram) NSLEEPCHARTDeleteInfo(info_->hypnogram);
    info_->hypnogram = nullptr;
    if (owner_) DestroyWindow(owner_);
    UnregisterClassA("STAGEREPORTOWNER", GetModuleHandleA(nullptr));
  }
  static void Ini(const std::string& file, const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, file.c_str());
  }

  // The factory layout (Japanese texts swapped in for a Japanese page) and the demo night.
  void Prepare(bool japanese) {
    layout_ = dir_ + (japanese ? "\\ASTAGERPTX-JP.INF" : "\\ASTAGERPTX.INF");
    std::ifstream in("COND\\ASTAGERPTX.INF", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    ASSERT_GT(text.size(), 1000u) << "the factory layout is installed";
    if (japanese) text = stagewise_test::JapaneseLayout(text);
    std::ofstream(layout_, std::ios::binary) << text;
    if (info_->hypnogram) NSLEEPCHARTDeleteInfo(info_->hypnogram);
    info_ = AllocAutoStageInfo(nullptr);
    HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
    const std::vector<int> stages = DemoStages();
    NSLEEPCHARTCreateStageBuffer(h, int32_t(stages.size()));
    for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0);
    NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
    const int32_t start[6] = {2026, 12, 15, 22, 30, 0};
    for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, start[i]);
    for (const stagewise_test::Patient& p : stagewise_test::kPatient) NSLEEPCHARTSetPatientText(h, p.id, japanese ? p.ja : p.en);
    NSLEEPCHARTCalculateSleepReport(h, 0);
    info_->hypnogram = h;
    info_->window = owner_;
    info_->epochTime = 30;
    info_->sampleRate = 200;
    info_->totalPoints = int32_t(stages.size()) * 30 * 200;
    for (int i = 0; i < 6; ++i) info_->startClock[i] = start[i];
    info_->language = japanese ? 1 : 0;
    info_->reportLanguage = japanese ? 1 : 0;
    info_->reportKind = 1;
    info_->reportErrorColor = 1;
    std::snprintf(info_->reportLayoutFile, sizeof info_->reportLayoutFile, "%s", layout_.c_str());
    INKPRESSSetSettingsFile(info_->reportLayoutFile);
    SleepChartHypno chart(h);
    ComputeStageReport(*info_, &chart);
  }

  Page Form(int form) {
    info_->reportForm = static_cast<int16_t>(form);
    HENHMETAFILE emf = ReportToMetafile(owner_, *info_);
    Page p = PageOf(emf);
    if (emf) DeleteEnhMetaFile(emf);
    return p;
  }

  ReportHost Host() const { return ReportHost{GetModuleHandleA(nullptr), nullptr}; }

  std::string dir_, printerIni_, layout_;
  HWND owner_ = nullptr;
  std::unique_ptr<AUTOSTAGEINFO> info_ = AllocAutoStageInfo(nullptr);
};

TEST_F(StageReportPage, SleepSummaryHeaderTablesAndHypnogram) {
  const Page p = Form(0);
  EXPECT_TRUE(p.Has("Sleep Summary (automatic staging)"));
  EXPECT_TRUE(p.Has("Date: 2026/12/15"));
  EXPECT_TRUE(p.Has("ID: PSG-2026-0142"));
  EXPECT_TRUE(p.Has("Name: Taro Yamada"));
  EXPECT_GT(p.texts.size(), 40u) << "the sleep report table's cells";
  EXPECT_GT(p.records.polylines + p.records.lines, 10) << "the hypnogram";
  info_->privateMask = 1;
  const Page masked = Form(0);
  EXPECT_TRUE(masked.Has("Name: ***********"));  // 11 bytes
  EXPECT_TRUE(masked.Has("ID: PSG-2026-0142"));  // the ID is not masked
}

TEST_F(StageReportPage, SpecialFormsGridsFlagsAndBlankFreeForms) {
  const Page periods = Form(14);
  EXPECT_TRUE(periods.Has("Sleep period (min)")) << "an English report's multi-period table is in English";
  EXPECT_TRUE(periods.Has("NREM"));
  EXPECT_TRUE(periods.Has("After onset"));
  EXPECT_FALSE(periods.HasPart("睡眠"));
  EXPECT_TRUE(periods.Has("Somnara Sleep Laboratory")) << "the free section lands in the picture";
  const Page grid = Form(15);
  EXPECT_TRUE(grid.Has("Time in bed (min)"));
  EXPECT_TRUE(grid.Has("% SPT"));
  EXPECT_TRUE(grid.HasPart("Clinical note: No hypnotics"));
  EXPECT_GE(grid.rectangles, 2) << "the two frames";
  const Page multiple = Form(16);
  EXPECT_TRUE(multiple.Has("Sleep parameters"));
  for (int form : {10, 11, 12, 13}) EXPECT_TRUE(Form(form).texts.empty()) << form;
  // Forms 18 and 19 print though the list did not always offer them.
  EXPECT_TRUE(Form(18).Has("Sleep Report: Summary Grid"));
  EXPECT_TRUE(Form(19).Has("Sleep Report: Latencies"));
  for (size_t i = 0; i < grid.texts.size(); ++i) EXPECT_NE(grid.colours[i], RGB(255, 0, 0)) << grid.texts[i];
  // A flagged value is red: the sleep efficiency that only the full computation makes is N/A here.
  Ini(layout_, "SPECIALFORM2-0", "BaseSel1-0", "105");
  Ini(layout_, "SPECIALFORM2-0", "BaseForm1-0", "%3.1f");
  const Page flagged = Form(15);
  EXPECT_EQ(flagged.ColourOf("N/A"), RGB(255, 0, 0));
  EXPECT_EQ(flagged.ColourOf("Lights on"), RGB(0, 0, 0));
}

TEST_F(StageReportPage, TheJapaneseReportKeepsTheJapaneseTablesAndBreaksNothingThatFits) {
  Prepare(true);
  const Page periods = Form(14);
  for (const char* t : {"睡眠時間（分）", "睡眠後覚醒時間（分）", "離床潜時（分）", "ＮＲＥＭ", "St.Ｗ", "最終覚醒", "率（％）"})
    EXPECT_TRUE(periods.Has(t)) << t;
  EXPECT_FALSE(periods.Has("Sleep period (min)"));
  // Every label of the Japanese grid fits its cell: each is drawn whole, on one line.
  const Page grid = Form(15);
  for (const char* t : {"持続睡眠後覚醒（分）", "覚醒エピソード数", "臥床時間（分）"}) EXPECT_TRUE(grid.Has(t)) << t;
}

// A label too wide for its cell is broken onto two lines in the grid's tall cells, or drawn
// smaller in the table's low ones: no text of a special form crosses a line of its table or
// leaves the page, in either language, on portrait and on landscape paper.
TEST_F(StageReportPage, EveryTextStaysInsideItsCellAndThePageInBothLanguages) {
  for (int combination = 0; combination < 4; ++combination) {
    const bool japanese = combination % 2 == 1;
    const int orientation = combination < 2 ? 1 : 2;
    SCOPED_TRACE(orientation == 1 ? "portrait" : "landscape");
    Ini(printerIni_, "INKPRESS", "Orientation", orientation == 1 ? "1" : "2");
    Prepare(japanese);
    HDC printer = INKPRESSGetPrinterDC(owner_);
    ASSERT_NE(printer, nullptr);
    HINKJOB job = INKPRESSCreateJob(owner_, printer, 0, info_->reportLayoutFile, 0, 0);
    ASSERT_NE(job, nullptr);
    auto item = [job](int32_t i) { return static_cast<LONG>(INKPRESSGetJobItem(job, i, 0)); };
    const RECT page{item(INKJOB_MARGINLEFT), item(INKJOB_MARGINTOP), item(INKJOB_PAGEWIDTH) - item(INKJOB_MARGINRIGHT),
                    item(INKJOB_PAGEHEIGHT) - item(INKJOB_MARGINBOTTOM)};
    INKPRESSFreeJob(job);
    EXPECT_EQ(orientation == 2, page.right - page.left > page.bottom - page.top) << "the paper as set";
    for (int form = 14; form <= 19; ++form) {
      SCOPED_TRACE(form);
      char section[kSectionNameSize];
      ReportSectionName(form, orientation, section);
      // The hypnogram's axis ticks and labels are the hypnogram library's, not cells.
      Ini(layout_, section, "HypnoPos", nullptr);
      const Page p = Form(form);
      ASSERT_FALSE(p.texts.empty());
      ASSERT_EQ(p.bounds.size(), p.texts.size());
      if (form == 15 && !japanese && orientation == 1) {
        EXPECT_TRUE(p.Has("Wake after sustained"));
        EXPECT_TRUE(p.Has("sleep (min)"));
        EXPECT_FALSE(p.Has("Wake after sustained sleep (min)"));
      }
      int crossings = 0;
      for (size_t i = 0; i < p.texts.size(); ++i) {
        const RECT& b = p.bounds[i];
        if (b.right <= b.left) continue;  // blank
        EXPECT_GE(b.left, page.left) << p.texts[i];
        // The metafile's bounds of a text run one unit past its last column (a text set flush
        // right at the page's edge ends at page.right + 1).
        EXPECT_LE(b.right, page.right + 1) << p.texts[i];
        for (const RECT& v : p.verticals) {
          if (v.left > b.left && v.left < b.right && v.top < b.bottom && v.bottom > b.top) {
            ++crossings;
            ADD_FAILURE() << "\"" << p.texts[i] << "\" crosses the line at x " << v.left;
          }
        }
      }
      EXPECT_EQ(crossings, 0);
      EXPECT_GT(p.verticals.size(), 1u) << "the tables' lines were read";
    }
  }
}

// Under the basic computation (the factory's report kind) the latency and wake-by-hour forms
// have no figures: N/A, in red. Under the full computation they print the night's own, and the
// stage latencies agree with the hypnogram library's sleep summary of the same night.
TEST_F(StageReportPage, TheLatencyFormPrintsNotAvailableUnderTheBasicComputationAndTheNightsFiguresUnderTheFull) {
  const Page basic = Form(19);
  EXPECT_EQ(basic.ColourOf("N/A"), RGB(255, 0, 0));
  info_->reportKind = 2;
  info_->reports.ReportCheckOff = 1;
  SleepChartHypno chart(info_->hypnogram);
  ASSERT_EQ(ComputeStageReport(*info_, &chart), 0);
  const Page full = Form(19);
  EXPECT_FALSE(full.Has("N/A"));
  const Page summary = Form(0);
  // The summary's stage latencies (minutes:seconds) beside the form's minutes.
  struct Latency {
    const char* summary;
    const char* form;
  };
  for (const Latency& l : {Latency{"0:00", " 0.0"}, Latency{"5:30", " 5.5"}, Latency{"31:00", "31.0"},
                           Latency{"37:00", "37.0"}}) {
    EXPECT_TRUE(summary.HasPart(l.summary)) << l.summary;
    EXPECT_TRUE(full.Has(l.form)) << l.form;
  }
  // The two forms of the full computation's figures, as a clinic that turns it on prints them.
  CreateDirectoryA((Here() + "\\screenshots").c_str(), nullptr);
  for (int form : {17, 19}) {
    info_->reportForm = static_cast<int16_t>(form);
    HENHMETAFILE emf = ReportToMetafile(owner_, *info_);
    ASSERT_NE(emf, nullptr);
    const std::string png =
        Here() + "\\screenshots\\stagewise-report-special" + std::to_string(form - 13) + "-full-EG.png";
    EXPECT_TRUE(WriteEmfPng(emf, png, 1240)) << png;
    DeleteEnhMetaFile(emf);
  }
}

// The sleep summary with the report times in minutes and in seconds (the hypnogram's
// ReportTimeMode 1 and 2): every label keeps clear of its value and inside the frame.
TEST_F(StageReportPage, PicturesOfTheSleepSummaryInMinutesAndSeconds) {
  CreateDirectoryA((Here() + "\\screenshots").c_str(), nullptr);
  for (int32_t mode : {1, 2}) {
    NSLEEPCHARTSetInfo(info_->hypnogram, HYPINFO_REPORTTIMEMODE, 0, mode);
    info_->reportForm = 0;
    HENHMETAFILE emf = ReportToMetafile(owner_, *info_);
    ASSERT_NE(emf, nullptr);
    const std::string png = Here() + "\\screenshots\\stagewise-report-sleep-summary-timemode" + std::to_string(mode) + "-EG.png";
    EXPECT_TRUE(WriteEmfPng(emf, png, 1240)) << png;
    DeleteEnhMetaFile(emf);
  }
  NSLEEPCHARTSetInfo(info_->hypnogram, HYPINFO_REPORTTIMEMODE, 0, 0);
}

TEST_F(StageReportPage, PicturesOfThePrintedPagesInBothLanguages) {
  CreateDirectoryA((Here() + "\\screenshots").c_str(), nullptr);
  for (bool japanese : {false, true}) {
    Prepare(japanese);
    for (int form : {0, 14, 15, 16, 17, 18, 19}) {
      info_->reportForm = static_cast<int16_t>(form);
      HENHMETAFILE emf = ReportToMetafile(owner_, *info_);
      ASSERT_NE(emf, nullptr);
      const std::string name = form == 0 ? std::string("sleep-summary") : "special" + std::to_string(form - 13);
      const std::string png = Here() + "\\screenshots\\stagewise-report-" + name + (japanese ? "-JP.png" : "-EG.png");
      EXPECT_TRUE(WriteEmfPng(emf, png, 1240)) << png;
      DeleteEnhMetaFile(emf);
    }
  }
  // The sleep summary and the night periods' form on landscape paper, the factory printer setting.
  Ini(printerIni_, "INKPRESS", "Orientation", "2");
  for (bool japanese : {false, true}) {
    Prepare(japanese);
    for (int form : {0, 14}) {
      info_->reportForm = static_cast<int16_t>(form);
      HENHMETAFILE emf = ReportToMetafile(owner_, *info_);
      ASSERT_NE(emf, nullptr);
      const std::string png = Here() + "\\screenshots\\stagewise-report-" +
                              (form == 0 ? "sleep-summary" : "special1") + "-landscape" +
                              (japanese ? "-JP.png" : "-EG.png");
      EXPECT_TRUE(WriteEmfPng(emf, png, 1240)) << png;
      DeleteEnhMetaFile(emf);
    }
  }
  Ini(printerIni_, "INKPRESS", "Orientation", "1");
  // The preview as the Japanese user sees it (the last language prepared).
  Answering answering;
  info_->reportForm = 15;
  g_script.picture = Here() + "\\screenshots\\stagewise-report-preview-JP.png";
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 0);
  EXPECT_EQ(g_script.previews, 1);
}

// The preview of every form, in English and Japanese, as the screen shows it: the dialog, its
// buttons and its form list lie inside the work area of the screen whatever its size (pictures
// stagewise-report-preview-<form>-<screen>-EG/JP.png).
TEST_F(StageReportPage, PreviewsOfEveryFormFitTheScreen) {
  for (bool japanese : {false, true}) {
    Prepare(japanese);
    for (int form : {0, 14, 15, 16, 17, 18, 19}) {
      info_->reportForm = static_cast<int16_t>(form);
      const std::string name = form == 0 ? std::string("sleep-summary") : "special" + std::to_string(form - 13);
      g_script.offScreen = -1;
      g_script.picture =
          Here() + "\\screenshots\\stagewise-report-preview-" + name + ScreenTag() + (japanese ? "-JP.png" : "-EG.png");
      Answering answering;
      PrintSleepReport(owner_, *info_, Host());
      EXPECT_EQ(g_script.offScreen, 0) << name << (japanese ? " JP" : " EG") << ScreenTag();
    }
  }
}

// One night, one figure: every page of the report gives the night's time in bed, sleep period,
// total sleep, sleep latency, REM latency, stage times and awakenings alike, read off the page
// beside their labels. The two awakening counts are two definitions: every return to wake
// after the onset (the final awakening too) and the stager's, a wake of two epochs or more
// that ends in sleep; each page names the one it gives.
TEST_F(StageReportPage, EveryPageGivesTheNightsFiguresAlike) {
  HHYPINFO h = info_->hypnogram;
  const int32_t et = 30;
  auto rep = [&](int32_t item, int32_t index = 0) { return NSLEEPCHARTGetStageReport(h, index, item); };
  auto minutes = [&](int32_t epochs) {
    char t[32];
    std::snprintf(t, sizeof t, "%.1f", epochs * et / 60.0);
    return std::string(t);
  };
  auto clock = [&](int32_t epochs, bool hours) {
    const int32_t s = epochs * et;
    char t[32];
    if (hours) std::snprintf(t, sizeof t, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(t, sizeof t, "%d:%02d", s / 60, s % 60);
    return std::string(t);
  };
  const AUTOSTAGEREPORT& own = info_->reports.record[0];
  ASSERT_GT(own.TibSec, 0);
  // The stager's figures and the hypnogram library's, one night: the same where they share a
  // definition.
  EXPECT_EQ(own.TibSec, rep(HYPREPORT_TIB) * et);
  EXPECT_EQ(own.SptSec, rep(HYPREPORT_SPT) * et);
  EXPECT_EQ(own.TstSptSec, rep(HYPREPORT_TST) * et);
  EXPECT_EQ(own.SleepLatencySec, rep(HYPREPORT_SLEEPONSET, 0) * et);
  const std::string awakeningsAll = std::to_string(rep(HYPREPORT_AWAKENINGS));
  const std::string awakeningsBack = std::to_string(own.Awakenings);
  ASSERT_NE(awakeningsAll, awakeningsBack) << "the night tells the two definitions apart";
  struct Figure {
    const char* label;  // as the page writes it
    std::string value;  // the text of its cell (blanks around it aside)
  };
  const std::vector<Figure> minutesPages = {
      {"Time in bed (min)", minutes(rep(HYPREPORT_TIB))},
      {"Sleep period (min)", minutes(rep(HYPREPORT_SPT))},
      {"Total sleep time (min)", minutes(rep(HYPREPORT_TST))},
      {"Sleep latency (min)", minutes(rep(HYPREPORT_SLEEPONSET, 0))},
      {"REM latency (min)", minutes(rep(HYPREPORT_REMLATENCY))},
      {"WASO (min)", minutes(rep(HYPREPORT_WASO))},
      {"Awakenings after onset", awakeningsAll},
      {"Awakenings back to sleep", awakeningsBack},
      {"Wake episodes", std::to_string(own.WakeEpisodes)},
  };
  const std::vector<Figure> summaryPage = {
      {"Time in bed (TIB)", clock(rep(HYPREPORT_TIB), true)},
      {"Sleep period time (SPT)", clock(rep(HYPREPORT_SPT), true)},
      {"Total sleep time (TST)", clock(rep(HYPREPORT_TST), true)},
      {"Sleep latency", clock(rep(HYPREPORT_SLEEPONSET, 0), false)},
      {"REM latency", clock(rep(HYPREPORT_REMLATENCY), true)},
      {"Wake time after sleep onset", clock(rep(HYPREPORT_WASO), false)},
      {"Number of awakening", awakeningsAll},
  };
  // Stage times in the sleep period, in minutes on the forms and as m:ss on the summary.
  std::vector<std::string> stageMinutes, stageClocks;
  for (int k = 0; k < 6; ++k) {
    stageMinutes.push_back(minutes(rep(HYPREPORT_STAGEEPOCHS, k)));
    stageClocks.push_back(clock(rep(HYPREPORT_STAGEEPOCHS, k), false));
  }
  auto trimmed = [](std::string t) {
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  auto shows = [&](const Page& p, const std::string& v) {
    for (const std::string& t : p.texts)
      if (trimmed(t) == v) return true;
    return false;
  };
  std::map<std::string, int> pagesShowing;
  for (int form : {0, 14, 15, 16, 17, 18, 19}) {
    const Page p = Form(form);
    ASSERT_FALSE(p.texts.empty()) << form;
    const std::vector<Figure>& figures = form == 0 ? summaryPage : minutesPages;
    // A label too long for its cell's line goes on in the next line.
    std::string all;
    for (const std::string& t : p.texts) all += trimmed(t) + " ";
    auto labelled = [&](const char* label) { return all.find(label) != std::string::npos; };
    for (const Figure& f : figures) {
      if (!labelled(f.label)) continue;
      ++pagesShowing[f.label];
      EXPECT_TRUE(shows(p, f.value)) << "form " << form << ": " << f.label << " should read " << f.value;
    }
    if (p.HasPart("% SPT") || form == 0) {
      const std::vector<std::string>& stages = form == 0 ? stageClocks : stageMinutes;
      // W and REM as every stage table gives them; S1-S4 where the table lists them.
      for (int k : {0, 1}) EXPECT_TRUE(shows(p, stages[k])) << "form " << form << ": stage " << k + 1 << " " << stages[k];
    }
    // The awakening count on a page is the one its label names, never the other one beside it.
    if (labelled("Awakenings back to sleep")) EXPECT_FALSE(labelled("Awakenings after onset")) << form;
  }
  // Every figure is read off two pages at least (the summary's own labels off one).
  for (const Figure& f : minutesPages)
    if (std::string(f.label) != "WASO (min)" && std::string(f.label) != "Awakenings after onset")
      EXPECT_GE(pagesShowing[f.label], 2) << f.label;
  for (const Figure& f : summaryPage) EXPECT_EQ(pagesShowing[f.label], 1) << f.label;
}

// Every form in both languages, on portrait and on landscape paper (the factory printer
// setting) and in the three report time modes (h:mm:ss, minutes, seconds, whose labels are the
// longest): no text runs into another one. Two texts meet when their boxes share more than a
// third of the lower one's height over more than two device units of width, or, on the sleep
// summary, one above the other in a column, any of it (the hypnogram's two-letter axis labels
// stand a capital's height apart by design); a text drawn over itself a unit aside (the title
// made bold so) is one text.
TEST_F(StageReportPage, NoTextMeetsAnotherOnAnyFormInEitherLanguage) {
  for (int orientation : {1, 2})
  for (bool japanese : {false, true})
  for (int32_t mode : {0, 1, 2}) {
    Ini(printerIni_, "INKPRESS", "Orientation", orientation == 1 ? "1" : "2");
    Prepare(japanese);
    NSLEEPCHARTSetInfo(info_->hypnogram, HYPINFO_REPORTTIMEMODE, 0, mode);
    for (int form : {0, 14, 15, 16, 17, 18, 19}) {
      const Page p = Form(form);
      const std::string where = std::string(orientation == 1 ? "portrait " : "landscape ") + (japanese ? "JP" : "EG") +
                                " time mode " + std::to_string(mode) + " form " + std::to_string(form);
      ASSERT_GT(p.texts.size(), 10u) << where;
      int met = 0;
      for (size_t i = 0; i < p.texts.size(); ++i) {
        const RECT& a = p.bounds[i];
        if (a.right <= a.left || a.bottom <= a.top) continue;
        for (size_t j = i + 1; j < p.texts.size(); ++j) {
          const RECT& b = p.bounds[j];
          if (b.right <= b.left || b.bottom <= b.top) continue;
          if (p.texts[i] == p.texts[j] && std::abs(a.left - b.left) <= 3 && std::abs(a.top - b.top) <= 3) continue;
          const LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
          const LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
          const LONG lower = std::min(a.bottom - a.top, b.bottom - b.top);
          // On the sleep summary two lines of one column (the same left edge) do not share a
          // row of units at all: where the lines are close, their texts are drawn smaller.
          const bool column = form == 0 && a.left == b.left && a.top != b.top && p.texts[i].size() > 2 && p.texts[j].size() > 2;
          if (w > 2 && (3 * h > lower || (column && h > 1)) && met++ < 3)
            ADD_FAILURE() << where << ": \"" << p.texts[i] << "\" meets \"" << p.texts[j] << "\"";
        }
      }
      EXPECT_EQ(met, 0) << where;
    }
  }
}

// The night periods' form heads its table with the patient's name, the comment in the title's
// font and the clinical note with the medication: on either paper and in either language each
// of these lines stands clear of the one above it by a quarter of its height or more, as the
// header's lines and the blocks below do (on landscape paper the comment sat on the clinical
// note's line).
TEST_F(StageReportPage, TheNightPeriodsHeadKeepsItsLinesApart) {
  for (int orientation : {1, 2})
    for (bool japanese : {false, true}) {
      Ini(printerIni_, "INKPRESS", "Orientation", orientation == 1 ? "1" : "2");
      Prepare(japanese);
      const Page p = Form(14);
      const std::string where = std::string(orientation == 1 ? "portrait " : "landscape ") + (japanese ? "JP" : "EG");
      auto line = [&](const std::string& part) {
        for (size_t i = 0; i < p.texts.size(); ++i)
          if (p.texts[i].find(part) != std::string::npos) return p.bounds[i];
        ADD_FAILURE() << where << ": no \"" << part << "\"";
        return RECT{};
      };
      const RECT lines[] = {line(japanese ? "山田 太郎" : "Taro Yamada"),
                            line(japanese ? "いびきの訴えあり" : "Snoring reported by partner"),
                            line(japanese ? "当夜の睡眠薬なし" : "No hypnotics on the night")};
      for (int k = 1; k < 3; ++k) {
        const LONG height = lines[k].bottom - lines[k].top;
        EXPECT_GE(lines[k].top - lines[k - 1].bottom, height / 4) << where << ": line " << k << " of the head";
      }
      // The table's head of three lines in two rows ("after onset, 300 min -, final
      // awakening"): each line keeps clear of the next.
      const RECT middle = line(japanese ? "300分-" : "300 min -");
      const RECT last = line(japanese ? "最終覚醒" : "final awakening");
      RECT first{};
      for (size_t i = 0; i < p.texts.size(); ++i)
        if (p.texts[i] == (japanese ? "入眠後" : "After onset") && p.bounds[i].left < middle.right &&
            p.bounds[i].right > middle.left)
          first = p.bounds[i];
      EXPECT_LT(first.top, middle.top) << where << ": no first line over \"300\"";
      EXPECT_GE(middle.top, first.bottom) << where << ": the head's first two lines run into each other";
      EXPECT_GE(last.top, middle.bottom) << where << ": the head's last two lines run into each other";
    }
  Ini(printerIni_, "INKPRESS", "Orientation", "1");
}

TEST_F(StageReportPage, PreviewListsTitledFormsAndPrintsAndCopies) {
  Answering answering;
  info_->reportForm = 14;
  g_script.picture = Here() + "\\screenshots\\stagewise-report-preview-EG.png";
  g_script.answers = {Answer::kCopy, Answer::kPrint};
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 1);
  Pump();
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1) << "a later Print still prints";
  ASSERT_TRUE(OpenClipboard(owner_));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  CloseClipboard();
  // Every titled form 10-19, special forms 5 and 6 included, then the sleep summary (no
  // trend window: no trend summary).
  const std::vector<std::string> expected = {"Sleep Report: Night Periods", "Sleep Report: Parameters",
                                             "Sleep Report: Parameters and Stages", "Sleep Report: Wake by Hour",
                                             "Sleep Report: Summary Grid", "Sleep Report: Latencies", "Sleep Summary"};
  EXPECT_EQ(g_script.forms, expected);
  // Choosing a form closes the preview and asks the plug-in window for a new one.
  g_script.formIndex = 1;
  g_script.answers = {Answer::kForm};
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 0);
  Pump();
  EXPECT_EQ(info_->reportForm, 15);
  EXPECT_EQ(g_formCommands, 1);
}

// "Save CSV.." of the preview: the save dialog titled for the form, started from the last path
// saved; the report's text is written where the user says and that path is kept.
TEST_F(StageReportPage, SaveCsvWritesThePreviewedReportsTextAndKeepsThePath) {
  Answering answering;
  // The save dialog makes the chosen folder the current one, as the system's dialog does: the
  // tests after this one read the program folder's files by relative paths.
  struct KeepFolder {
    char here[MAX_PATH] = {};
    KeepFolder() { GetCurrentDirectoryA(sizeof here, here); }
    ~KeepFolder() { SetCurrentDirectoryA(here); }
  } keep;
  const std::string ini = dir_ + "\\STAGEWISE.INI";
  DeleteFileA(ini.c_str());
  std::snprintf(info_->stagewiseIni, sizeof info_->stagewiseIni, "%s", ini.c_str());
  info_->CSVFile[0] = 0;
  struct Case {
    int form;
    const char* file;
    const char* title;
  };
  const Case cases[] = {
      {14, "\\SPECIAL1.CSV", "Sleep Special Report1 Text File Select"},
      {0, "\\SUMMARY.CSV", "Sleep Report Text File Select"},
  };
  std::string last;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    info_->reportForm = static_cast<int16_t>(c.form);
    const std::string path = dir_ + c.file;
    DeleteFileA(path.c_str());
    g_script.csvPath = path, g_script.csvTitle.clear(), g_script.csvProposed.clear();
    g_script.answers = {Answer::kSaveCsv, Answer::kCancel};
    PrintSleepReport(owner_, *info_, Host());
    Pump();
    EXPECT_EQ(g_script.csvTitle, c.title);
    // The dialog opens in the last path's folder with its file name proposed.
    EXPECT_EQ(g_script.csvProposed, last.empty() ? "" : last.substr(last.rfind('\\') + 1))
        << "the dialog starts from the last path saved";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no text file written";
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_GT(text.str().size(), 100u);
    EXPECT_NE(text.str().find("\r\n"), std::string::npos);
    EXPECT_STREQ(info_->CSVFile, path.c_str());
    char kept[MAX_PATH] = {};
    GetPrivateProfileStringA("INITIAL", "CSVFile", "", kept, sizeof kept, ini.c_str());
    EXPECT_EQ(std::string(kept), path) << "STAGEWISE.INI keeps the path";
    last = path;
    DeleteFileA(path.c_str());
  }
  DeleteFileA(ini.c_str());
}

TEST_F(StageReportPage, KindZeroListsOnlyTheSleepSummaryAndKindThreeComputesNothing) {
  Answering answering;
  info_->reportKind = 0;
  info_->reportForm = 1;
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 0);
  EXPECT_EQ(g_script.forms, std::vector<std::string>{"Sleep Summary"});
  EXPECT_EQ(info_->reportForm, 0);
  info_->reportKind = 3;
  info_->reports.record[0].TibSec = -77;
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 0);
  EXPECT_EQ(info_->reports.record[0].TibSec, -77) << "kind 3 computes nothing";
  EXPECT_EQ(g_script.previews, 2);
}

TEST_F(StageReportPage, AFailedCheckWarnsAndPrintsNothing) {
  Answering answering;
  // A night short of 6 hours in bed under the full computation: warning 509, no preview.
  NSLEEPCHARTCreateStageBuffer(info_->hypnogram, 300);
  for (int e = 0; e < 300; ++e) NSLEEPCHARTSetStageInfo(info_->hypnogram, e, e < 10 ? 1 : 4, 0, 0);
  NSLEEPCHARTCalculateSleepReport(info_->hypnogram, 0);
  info_->totalPoints = 300 * 30 * 200;
  info_->reportKind = 2;
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  PaneUtilQueueDialogAnswer(IDOK);
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 0);
  EXPECT_EQ(g_script.previews, 0);
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
}

TEST_F(StageReportPage, WithoutAPrinterNothingHappensAndPrintSaysSo) {
  Answering answering;
  Ini(printerIni_, "INKPRESS", "Printer", "0");
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 0);
  EXPECT_EQ(ReportToMetafile(owner_, *info_), nullptr);
  EXPECT_FALSE(ReportToClipboard(owner_, *info_));
  EXPECT_EQ(PrintReportPage(owner_, *info_), 0);
  EXPECT_EQ(g_script.previews, 0);
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
}

TEST_F(StageReportPage, GdiObjectsAreBackAfterPrintPreviewAndCopy) {
  Answering answering;
  info_->reportForm = 16;
  Form(16);
  const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  g_script.answers = {Answer::kPrint};
  EXPECT_EQ(PrintSleepReport(owner_, *info_, Host()), 1);
  EXPECT_TRUE(ReportToClipboard(owner_, *info_));
  Pump();
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

}  // namespace
