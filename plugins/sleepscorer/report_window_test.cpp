// The sleep report page under Wine on the virtual printer: the four blocks in the metafile and
// the printed page, block suppression, the preview dialog, no printer and a cancelled print,
// the page image on the clipboard, the temporary score, and pictures of the demo night's
// report in English and Japanese (screenshots/sleep-report-*.png).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "paneutil.h"
#include "plugin.h"
#include "platform/seams.h"
#include "plugins/sleepscorer/reportprint.h"
#include "plugins/sleepscorer/scorer_testhost.h"
#include "sleepchart.h"

using namespace sleepscorer;

namespace {

std::string Here() {
  char path[MAX_PATH];
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

// ---- what the test reads back -------------------------------------------------------------

EmfRecords RecordsOf(HENHMETAFILE emf) { return ReadEmfRecords(emf); }

// The columns of the page played width pixels wide, from column from to its right edge, that
// hold ink (any pixel not white).
int InkedColumnsFrom(HENHMETAFILE emf, int width, int from) {
  ENHMETAHEADER head{};
  if (!emf || !GetEnhMetaFileHeader(emf, sizeof head, &head)) return -1;
  const long fw = head.rclFrame.right - head.rclFrame.left, fh = head.rclFrame.bottom - head.rclFrame.top;
  const int height = fw > 0 ? static_cast<int>(static_cast<long long>(width) * fh / fw) : 0;
  if (height <= 0 || height > 20000) return -1;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  int inked = -1;
  if (dc && bmp) {
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, emf, &r);
    GdiFlush();
    inked = 0;
    const auto* px = static_cast<const uint32_t*>(bits);
    for (int x = from; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if ((px[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != 0xFFFFFF) {
          ++inked;
          break;
        }
    SelectObject(dc, old);
  }
  if (bmp) DeleteObject(bmp);
  if (dc) DeleteDC(dc);
  return inked;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

int16_t WINAPI ShiftDown(int key) { return key == VK_SHIFT ? int16_t(0x8000) : 0; }

// ---- dialogs answered from a timer, as a user would ---------------------------------------

// The answers to the next previews; a preview without one is cancelled (and counted).
enum class PreviewAnswer { kCancel, kPrint, kSetup };
struct DialogScript {
  std::deque<PreviewAnswer> answers;
  std::string picture;  // a PNG of the preview before it is answered
  std::vector<std::string> alerts;
  int previews = 0;
  SIZE previewSize{};
  bool previewCsvEnabled = true;
} g_script;

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND box = FindWindowA("#32770", "Alart Message...")) {
    g_script.alerts.push_back(StaticTexts(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return;
  }
  HWND dlg = FindWindowA("#32770", "Print Preview");
  if (!dlg || !IsWindowVisible(dlg)) return;
  ++g_script.previews;
  RECT r;
  GetWindowRect(dlg, &r);
  g_script.previewSize = SIZE{r.right - r.left, r.bottom - r.top};
  g_script.previewCsvEnabled = IsWindowEnabled(GetDlgItem(dlg, kPreviewCsv)) != 0;
  if (!g_script.picture.empty()) {
    UpdateWindow(dlg);
    CaptureWindowTree(dlg, g_script.picture);
    g_script.picture.clear();
  }
  PreviewAnswer answer = PreviewAnswer::kCancel;
  if (!g_script.answers.empty()) answer = g_script.answers.front(), g_script.answers.pop_front();
  const int id = answer == PreviewAnswer::kPrint ? kPreviewPrint
                 : answer == PreviewAnswer::kSetup ? kPreviewSetup
                                                   : kPreviewCancel;
  PostMessageA(dlg, WM_COMMAND, id, 0);
}

class Answering {
 public:
  Answering() : timer_(SetTimer(nullptr, 0, 20, AnswerDialogs)) {}
  ~Answering() { KillTimer(nullptr, timer_); }

 private:
  UINT_PTR timer_;
};

// A top-level window of a class of the test's own.
HWND NewTestWindow(const char* cls, WNDPROC proc, int w, int h) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  return CreateWindowExA(0, cls, "", WS_OVERLAPPEDWINDOW, 0, 0, w, h, nullptr, nullptr, wc.hInstance, nullptr);
}

// ---- the plug-in window's stand-in: it counts the Report commands posted to it ------------

int g_reportCommands = 0;
LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kReportCommand) ++g_reportCommands;
  return DefWindowProcA(w, msg, wp, lp);
}

// ---- the demo night's score ---------------------------------------------------------------

int StageCode(const std::string& s) {
  static const char* const names[] = {"W", "REM", "S1", "S2", "S3", "S4", "MT"};
  for (int i = 0; i < 7; ++i)
    if (s == names[i]) return i + 1;
  return 0;
}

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
  if (stages.size() < 100) {  // without the demo night: a short night of its own
    stages.clear();
    for (int e = 0; e < 720; ++e) stages.push_back(e < 20 ? 1 : (e / 40) % 4 == 3 ? 2 : e % 90 < 30 ? 5 : 4);
  }
  return stages;
}

struct Patient {
  int32_t id;
  const char* en;
  const char* ja;
};
const Patient kPatient[] = {
    {11, "PSG-2026-0142", "PSG-2026-0142"}, {13, "Taro Yamada", "山田 太郎"}, {14, "YAMADA TARO", "ヤマダ タロウ"},
    {21, "Male", "男"}, {22, "1972/04/18", "1972/04/18"}, {23, "54", "54"}, {104, "Sleep Clinic", "睡眠外来"},
    {105, "Dr. Sato", "佐藤 医師"}, {106, "K. Ito", "伊藤 技師"}, {107, "Dr. Mori", "森 医師"},
    {301, "Snoring reported by partner; CPAP not in use.", "いびきの訴えあり。CPAP未使用。"},
};

struct Label {
  const char* key;
  const char* en;
  const char* ja;
};
const Label kLabels[] = {
    {"DateItem", "Date:", "検査日:"},        {"IDItem", "ID:", "ID番号:"},
    {"Name1Item", "Name:", "氏名:"},          {"Name2Item", "Name (kana):", "フリガナ:"},
    {"SexItem", "Sex:", "性別:"},             {"AgeItem", "Age:", "年齢:"},
    {"BirthItem", "Born:", "生年月日:"},      {"AttachItem", "Dept.:", "診療科:"},
    {"ReqDoctorItem", "Requested by:", "依頼医:"}, {"TechnicianItem", "Technician:", "検査技師:"},
    {"ReadDoctorItem", "Read by:", "判読医:"}, {"Comment1Item", "Comment:", "コメント:"},
};

class ReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = Here() + "\\report-test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    printerIni_ = dir_ + "\\SOMNARA.INI";
    layout_ = dir_ + "\\HYPNOLOG.INI";
    DeleteFileA(printerIni_.c_str());
    DeleteFileA(layout_.c_str());
    prints_ = dir_ + "\\PRINTS";
    Ini(printerIni_, "INKPRESS", "PrintFolder", prints_.c_str());
    Ini(printerIni_, "INKPRESS", "Orientation", "1");
    Ini(printerIni_, "PRINTFREE0", "Text0", "Somnara Sleep Laboratory");
    Ini(printerIni_, "PRINTFREE0", "Text1", "Page 1 / 1");
    Ini(printerIni_, "PRINTFREE1", "Text0", "Somnara Sleep Laboratory");
    Ini(printerIni_, "PRINTFREE1", "Text1", "Page 1 / 1");
    ASSERT_EQ(INKPRESSStart(printerIni_.c_str()), 1);
    INKPRESSScript(-1, 0);
    WriteLayout(false);
    owner_ = NewTestWindow("REPORTTESTOWNER", OwnerProc, 600, 400);
    record_ = NewRecord(false);
    g_script = DialogScript{};
    g_reportCommands = 0;
  }
  void TearDown() override {
    plat::SetKeyStateSource(nullptr);
    PaneUtilQueueDialogAnswer(-1);
    Pump();
    EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left behind";
    if (record_) NSLEEPCHARTDeleteInfo(record_);
    if (owner_) DestroyWindow(owner_);
    UnregisterClassA("REPORTTESTOWNER", GetModuleHandleA(nullptr));
  }

  static void Ini(const std::string& file, const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, file.c_str());
  }

  // The factory layout, with the labels of a language.
  void WriteLayout(bool japanese) {
    CopyFileA("COND\\DEFAULT\\HYPNOLOG.INI", layout_.c_str(), FALSE);
    for (const char* section : {"PRINTCOND0", "PRINTCOND1"}) {
      for (const Label& l : kLabels) Ini(layout_, section, l.key, japanese ? l.ja : l.en);
      Ini(layout_, section, "SleepReportTitle", japanese ? "睡眠ポリグラフ検査 報告書" : "Polysomnography Sleep Report");
    }
  }

  HHYPINFO NewRecord(bool japanese) {
    std::string settings = "COND\\DEFAULT\\NHYPVIEW.INF";
    if (japanese) {
      settings = dir_ + "\\NHYPVIEW-JP.INF";
      CopyFileA("COND\\DEFAULT\\NHYPVIEW.INF", settings.c_str(), FALSE);
      const char* labels[7] = {"覚醒", "レム", "段階1", "段階2", "段階3", "段階4", "体動"};
      for (int k = 0; k < 7; ++k)
        Ini(settings, "STAGEINFO", ("Label" + std::to_string(k + 1)).c_str(), labels[k]);
      Ini(settings, "STAGEINFO", "TopicLabel1", "覚醒反応");
      Ini(settings, "STAGEINFO", "TopicLabel2", "アーチファクト");
    }
    HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, settings.c_str());
    const std::vector<int> stages = DemoStages();
    NSLEEPCHARTCreateStageBuffer(h, static_cast<int32_t>(stages.size()));
    for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0);
    // A few arousals and artifacts, as a technician marks them.
    for (int e : {121, 122, 300, 301, 302, 540, 700}) NSLEEPCHARTSetStageInfo(h, e, stages[size_t(e)], 1, 0);
    for (int e : {10, 11, 650}) NSLEEPCHARTSetStageInfo(h, e, stages[size_t(e)], 2, 0);
    NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
    NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
    const int32_t start[6] = {2026, 12, 15, 22, 30, 0};
    for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, start[i]);
    for (const Patient& p : kPatient) NSLEEPCHARTSetPatientText(h, p.id, japanese ? p.ja : p.en);
    NSLEEPCHARTCalculateSleepReport(h, 0);
    return h;
  }

  ReportSource Source(int32_t language = 0) const {
    return ReportSource{owner_, GetModuleHandleA(nullptr), record_, 0, language, layout_.c_str(),
                        printerIni_.c_str(), "", nullptr, nullptr};
  }

  std::string dir_, printerIni_, layout_, prints_;
  HWND owner_ = nullptr;
  HHYPINFO record_ = nullptr;
};

TEST_F(ReportPage, MetafileHoldsTheFourBlocksInTheirPlaces) {
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  HENHMETAFILE emf = HypnoLogReportMetafile(Source());
  ASSERT_NE(emf, nullptr);
  const EmfRecords r = RecordsOf(emf);
  EXPECT_TRUE(r.HasText("Polysomnography Sleep Report"));
  EXPECT_TRUE(r.HasText("Date: 2026/12/15"));
  EXPECT_TRUE(r.HasText("ID: PSG-2026-0142"));
  EXPECT_TRUE(r.HasText("Name: Taro Yamada")) << "no private mask";
  EXPECT_TRUE(r.HasText("Comment: Snoring reported by partner; CPAP not in use."));
  EXPECT_TRUE(r.HasText("Sleep Summary")) << "the sleep report table";
  EXPECT_TRUE(r.HasText("Score % Table"));
  EXPECT_TRUE(r.HasText("Topics % table")) << "the topic table";
  EXPECT_TRUE(r.HasText("Arousal mark")) << "the factory topic, the scorer's own marks";
  EXPECT_TRUE(r.HasText("Somnara Sleep Laboratory")) << "the free texts of the host's settings";
  EXPECT_GT(r.lines, 6) << "three edges of each table, and the hypnogram's lines";
  EXPECT_GT(r.polylines, 0) << "the hypnogram's frame";
  EXPECT_EQ(INKPRESSScript(4, 0), filed) << "a page image files nothing";
  DeleteEnhMetaFile(emf);
}

// The printed page: the page the virtual printer filed, as the clinic keeps it.
TEST_F(ReportPage, PrintedPagesOfTheDemoNight) {
  struct Case { bool japanese; const char* colourMode; const char* orientation; const char* picture; };
  const Case cases[] = {{false, "2", "1", "sleep-report-EG.png"}, {true, "2", "1", "sleep-report-JP.png"},
                        {false, "1", "1", "sleep-report-mono-EG.png"},
                        {false, "2", "2", "sleep-report-landscape-EG.png"}};
  for (const Case& c : cases) {
    NSLEEPCHARTDeleteInfo(record_);
    record_ = NewRecord(c.japanese);
    WriteLayout(c.japanese);
    Ini(printerIni_, "INKPRESS", "ColorMode", c.colourMode);
    Ini(printerIni_, "INKPRESS", "Orientation", c.orientation);
    const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
    ASSERT_EQ(HypnoLogPrintReport(Source(c.japanese ? 1 : 0)), 1) << c.picture;
    Pump();
    ASSERT_EQ(INKPRESSScript(4, 0), filed + 1) << c.picture;
    char last[MAX_PATH];
    ASSERT_GT(INKPRESSLastPage(last, sizeof last), 0);
    HENHMETAFILE emf = GetEnhMetaFileA(last);
    const EmfRecords r = RecordsOf(emf);
    // Nothing in the paper's right margin: the landscape layout puts the comment at the right,
    // where the factory comment ran up to the paper's edge.
    EXPECT_EQ(InkedColumnsFrom(emf, 1240, 1240 - 1240 / 40), 0) << c.picture;
    DeleteEnhMetaFile(emf);
    if (c.japanese) {
      EXPECT_TRUE(r.HasText("検査日: 2026/12/15"));
      EXPECT_TRUE(r.HasText("氏名: 山田 太郎"));
      EXPECT_TRUE(r.HasTextPart("覚醒")) << "the tables in Japanese";
    } else {
      EXPECT_TRUE(r.HasText("Sleep Summary"));
      EXPECT_TRUE(r.HasText("Page 1 / 1")) << "the free texts";
    }
    EXPECT_TRUE(WriteEmfFilePng(last, Here() + "\\screenshots\\" + c.picture, 1240)) << c.picture;
  }
  EXPECT_TRUE(g_script.alerts.empty());
}

TEST_F(ReportPage, BlocksAreLeftOutByTheirKeysAndTheMask) {
  Ini(layout_, "PRINTCOND0", "DateItem", "Dt");         // two characters: no date
  Ini(layout_, "PRINTCOND0", "HypnoPos", "0,700,1000"); // three numbers: no hypnogram
  Ini(layout_, "PRINTCOND0", "SleepReportPos", nullptr);
  NSLEEPCHARTSetPatientText(record_, 14, "");
  NSLEEPCHARTSetInfo(record_, HYPINFO_TOPICENABLE, 0, 0);
  ReportSource s = Source();
  s.privateMask = 1;
  HENHMETAFILE emf = HypnoLogReportMetafile(s);
  ASSERT_NE(emf, nullptr);
  const EmfRecords r = RecordsOf(emf);
  EXPECT_FALSE(r.HasTextPart("2026/12/15"));
  EXPECT_TRUE(r.HasText("Name: ***********")) << "eleven characters, eleven stars";
  EXPECT_TRUE(r.HasText("Name (kana): ")) << "an empty name: the label alone";
  EXPECT_TRUE(r.HasText("Read by: ********"));
  EXPECT_TRUE(r.HasText("ID: PSG-2026-0142")) << "the ID is not masked";
  EXPECT_FALSE(r.HasText("Sleep Summary")) << "no table without its position";
  EXPECT_FALSE(r.HasText("Topics % table")) << "topics not enabled: no topic table";
  EXPECT_EQ(r.lines, 0) << "no table edges and no hypnogram";
  EXPECT_TRUE(r.HasText("Polysomnography Sleep Report")) << "the rest of the page is drawn";
  DeleteEnhMetaFile(emf);
}

TEST_F(ReportPage, NoPrinterOrACancelledPrintEndsWithNothingFiled) {
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  INKPRESSScript(2, 0);  // the user cancels the print dialog
  const int windows = ThreadWindows();
  {
    Answering answers;
    EXPECT_EQ(HypnoLogPrintReport(Source()), 0);
    Pump();
  }
  EXPECT_TRUE(g_script.alerts.empty()) << "a cancelled print says nothing";
  EXPECT_EQ(ThreadWindows(), windows) << "the print window of a cancelled print is closed";
  Ini(printerIni_, "INKPRESS", "Printer", "0");
  {
    Answering answers;
    EXPECT_EQ(HypnoLogPrintReport(Source()), 0);
    EXPECT_EQ(HypnoLogPreviewReport(Source()), 0);
    EXPECT_EQ(HypnoLogReportMetafile(Source()), nullptr);
  }
  EXPECT_EQ(g_script.alerts, std::vector<std::string>{"PrintError(No hPrintDC Craeted))"});
  EXPECT_EQ(g_script.previews, 0) << "the preview reports nothing";
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
  WIN32_FIND_DATAA f;
  HANDLE find = FindFirstFileA((prints_ + "\\*.tmp").c_str(), &f);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "nothing half-written in the print folder";
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// A printing library without a print window: its own message, and the page is not started.
HWND WINAPI NoPrintWindow(HWND, HDC, int32_t) { return nullptr; }

TEST_F(ReportPage, NoPrintWindowIsReported) {
  ReportInk ink = InstalledReportInk();
  ink.printWindow = NoPrintWindow;
  ReportSource s = Source();
  s.ink = &ink;
  Answering answers;
  EXPECT_EQ(HypnoLogPrintReport(s), 0);
  EXPECT_EQ(g_script.alerts, std::vector<std::string>{"PrintError (No Print Dialogue)"});
}

// A printing library whose printer DC is gone by the time the page starts: StartPage fails,
// which the print reports with the system's error and ends by closing its print window.
HDC g_memoryPrinter;
HINKJOB g_printJob;
bool g_printWindowClosed;
LRESULT CALLBACK FakePrintWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == INKM_GETJOB) return reinterpret_cast<LRESULT>(g_printJob);
  if (msg == WM_CLOSE) g_printWindowClosed = true;
  return DefWindowProcA(w, msg, wp, lp);
}
HDC WINAPI MemoryPrinter(HWND) { return g_memoryPrinter; }
HWND WINAPI FakePrintWindow(HWND, HDC, int32_t) {
  return NewTestWindow("REPORTTESTPRINTWINDOW", FakePrintWindowProc, 100, 100);
}

TEST_F(ReportPage, StartPageFailureIsReported) {
  g_memoryPrinter = CreateCompatibleDC(nullptr);
  DeleteDC(g_memoryPrinter);
  g_printJob = INKPRESSCreateJob(owner_, INKPRESSGetPrinterDC(nullptr), 0, layout_.c_str(), 0, 0);
  ASSERT_NE(g_printJob, nullptr);
  g_printWindowClosed = false;
  ReportInk ink = InstalledReportInk();
  ink.printerDC = MemoryPrinter;
  ink.printWindow = FakePrintWindow;
  ReportSource s = Source();
  s.ink = &ink;
  {
    Answering answers;
    EXPECT_EQ(HypnoLogPrintReport(s), 0);
    Pump();
  }
  ASSERT_EQ(g_script.alerts.size(), 1u);
  EXPECT_EQ(g_script.alerts[0].rfind("StartPage Error = ", 0), 0u) << g_script.alerts[0];
  EXPECT_TRUE(g_printWindowClosed);
  DestroyWindow(FindWindowA("REPORTTESTPRINTWINDOW", nullptr));
  UnregisterClassA("REPORTTESTPRINTWINDOW", GetModuleHandleA(nullptr));
  EXPECT_EQ(INKPRESSFreeJob(g_printJob), 1);
}

TEST_F(ReportPage, PreviewShowsThePageAndPrintsFromIt) {
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  Answering answers;
  g_script.answers = {PreviewAnswer::kCancel};
  g_script.picture = Here() + "\\screenshots\\sleep-report-preview-EG.png";
  EXPECT_EQ(HypnoLogPreviewReport(Source()), 0);
  EXPECT_EQ(g_script.previews, 1);
  EXPECT_FALSE(g_script.previewCsvEnabled) << "no text export given";
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(g_script.previewSize.cy + 1, sh * 19 / 20 + 1) << "portrait: 19/20 of the screen high";
  const int w0 = sh * 9 / 10 * 3 / 4 + 1, h0 = sh * 9 / 10 + 1;
  EXPECT_NEAR(g_script.previewSize.cx, w0 * (sh * 19 / 20) / h0, 1) << "in the first size's proportions";
  (void)sw;
  EXPECT_EQ(INKPRESSScript(4, 0), filed);

  g_script.answers = {PreviewAnswer::kPrint};
  EXPECT_EQ(HypnoLogPreviewReport(Source()), 1);
  Pump();
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1);

  INKPRESSScript(1, 1);  // the set-up dialog answers OK
  g_script.answers = {PreviewAnswer::kSetup};
  EXPECT_EQ(HypnoLogPreviewReport(Source()), 0);
  Pump();
  EXPECT_EQ(g_reportCommands, 1) << "a new preview is asked for with the new set-up";
}

TEST_F(ReportPage, ShiftPutsThePageImageOnTheClipboard) {
  plat::SetKeyStateSource(ShiftDown);
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(HypnoLogReport(Source()), 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  ASSERT_TRUE(OpenClipboard(owner_));
  HENHMETAFILE emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  EXPECT_TRUE(RecordsOf(emf).HasText("Sleep Summary"));
  EmptyClipboard();
  CloseClipboard();
}

TEST_F(ReportPage, TemporaryScoreMustBeFixedFirst) {
  plat::SetKeyStateSource(ShiftDown);
  NSLEEPCHARTSetPreStageInfo(record_, 0, 1, 0, 0);
  NSLEEPCHARTSetInfo(record_, HYPINFO_TEMPSCORE, 0, 1);
  ASSERT_NE(NSLEEPCHARTGetInfo(record_, HYPINFO_TEMPSCORE, 0), 0);
  PaneUtilQueueDialogAnswer(2);
  EXPECT_EQ(HypnoLogReport(Source()), 0) << "not fixed: no report";
  PaneUtilQueueDialogAnswer(1);
  EXPECT_EQ(HypnoLogReport(Source()), 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(record_, HYPINFO_TEMPSCORE, 0), 0) << "fixed";
}

// Drawing gives back what it selected and leaves no GDI object behind.
TEST_F(ReportPage, GdiObjectsAreBackAfterAJob) {
  HENHMETAFILE first = HypnoLogReportMetafile(Source());
  DeleteEnhMetaFile(first);
  const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 3; ++i) {
    HENHMETAFILE emf = HypnoLogReportMetafile(Source());
    ASSERT_NE(emf, nullptr);
    DeleteEnhMetaFile(emf);
  }
  EXPECT_EQ(HypnoLogPrintReport(Source()), 1);
  Pump();
  // Wine counts no GDI objects (0); Windows does, and the count must be back.
  if (before == 0) RecordProperty("gdi_objects", "not counted by this system");
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);

  HDC dc = INKPRESSGetPrinterDC(nullptr);
  HINKJOB job = INKPRESSCreateJob(owner_, dc, 0, layout_.c_str(), 0, 0);
  ASSERT_NE(job, nullptr);
  HDC meta = CreateEnhMetaFileA(dc, nullptr, nullptr, nullptr);
  const HGDIOBJ font = GetCurrentObject(meta, OBJ_FONT), pen = GetCurrentObject(meta, OBJ_PEN);
  DrawReportPage(meta, job, Source());
  EXPECT_EQ(GetCurrentObject(meta, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(meta, OBJ_PEN), pen);
  EXPECT_EQ(GetBkMode(meta), OPAQUE);
  DeleteEnhMetaFile(CloseEnhMetaFile(meta));
  EXPECT_EQ(INKPRESSFreeJob(job), 1);
}

// ---- the Report button of the plug-in window ----------------------------------------------

LRESULT CALLBACK ViewerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 2000) {
    AnswerScorerRequest(reinterpret_cast<HWND>(lp), HIWORD(wp), 200, 200 * 3600);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// The plug-in in its DLL, with the factory settings in a folder of the test's own, a recording
// opened and a few epochs scored from the keypad.
class ReportButton : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryA("SLEEPSCORER.dll");
    ASSERT_NE(lib_, nullptr);
    folder_ = Here() + "\\report-button-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "DEFAULT").c_str(), nullptr);
    for (const char* f : {"NHYPVIEW.INF", "HYPNOLOG.INI"})
      CopyFileA((std::string("COND\\DEFAULT\\") + f).c_str(), (folder_ + "DEFAULT\\" + f).c_str(), FALSE);
    const std::string printer = folder_ + "PRINTER.INI";
    WritePrivateProfileStringA("INKPRESS", "Orientation", "1", printer.c_str());
    WritePrivateProfileStringA("INKPRESS", "PrintFolder", (folder_ + "PRINTS").c_str(), printer.c_str());
    ASSERT_EQ(INKPRESSStart(printer.c_str()), 1);
    INKPRESSScript(-1, 0);
    host_ = NewTestWindow("REPORTTESTVIEWER", ViewerProc, 900, 500);
    w_ = CreateWindowExA(0, "NVIEWHYPNOLOG", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 400, host_,
                         reinterpret_cast<HMENU>(2000), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(w_, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), 2000);
    SendMessageA(w_, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>(printer.c_str()));
    SendMessageA(w_, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(folder_.c_str()));
    SendMessageA(w_, OPTM_SETVALUE, OPTI_EPOCHTIME, 30);
    const std::string recording = folder_ + "NIGHT1.DAT";
    SendMessageA(w_, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>(recording.c_str()));
    for (int e = 0; e < 12; ++e) {
      SendMessageA(w_, OPTM_SETPOSITION, 0, e * 30);
      SendMessageA(w_, OPTM_KEYCOMMAND, MAKEWPARAM(0, e < 3 ? 0 : 2), 0);
    }
    Pump();
    g_script = DialogScript{};
  }
  void TearDown() override {
    if (w_) SendMessageA(w_, OPTM_CLOSERECORD, 0, 0);
    if (host_) DestroyWindow(host_);
    Pump();
    UnregisterClassA("REPORTTESTVIEWER", GetModuleHandleA(nullptr));
    EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left behind";
    if (lib_) FreeLibrary(lib_);
  }
  HMODULE lib_ = nullptr;
  HWND host_ = nullptr, w_ = nullptr;
  std::string folder_;
};

TEST_F(ReportButton, ReportOpensThePreviewAndPrintSetupOpensANewOne) {
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(w_, kReportCommand))) << "a score is open";
  Answering answers;
  g_script.answers = {PreviewAnswer::kSetup, PreviewAnswer::kCancel};
  INKPRESSScript(1, 1);  // the printer set-up answers OK
  SendMessageA(w_, WM_COMMAND, kReportCommand, 0);
  EXPECT_EQ(g_script.previews, 1);
  Pump();  // the Report command that the set-up posted
  EXPECT_EQ(g_script.previews, 2) << "a new preview with the new set-up";
  EXPECT_TRUE(g_script.answers.empty());
  EXPECT_TRUE(g_script.alerts.empty());
}

TEST_F(ReportButton, PrintFromThePreviewFilesThePage) {
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  Answering answers;
  g_script.answers = {PreviewAnswer::kPrint};
  SendMessageA(w_, WM_COMMAND, kReportCommand, 0);
  Pump();
  EXPECT_EQ(g_script.previews, 1);
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1);
  char last[MAX_PATH];
  ASSERT_GT(INKPRESSLastPage(last, sizeof last), 0);
  HENHMETAFILE emf = GetEnhMetaFileA(last);
  const EmfRecords r = RecordsOf(emf);
  DeleteEnhMetaFile(emf);
  EXPECT_TRUE(r.HasText("Polysomnography Sleep Report")) << "the factory layout's title";
  EXPECT_TRUE(r.HasText("Sleep Summary"));
}

}  // namespace
