// The respiratory report under Wine on the virtual printer, with the analysed demo night: every
// page kind in the metafile (the header, the table texts, one polyline per graph trace), the
// print of one page and of the standard pages, a printer whose EndPage fails, no printer, the
// preview dialog, the CSV command, GDI objects after a job, and pictures of every page kind in
// English and Japanese (screenshots/airscan-report-*.png).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winskel/onscreen.h"
#include "breathkit.h"
#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "paneutil.h"
#include "plugin.h"
#include "platform/seams.h"
#include "plugins/airscan/report/report_night.h"
#include "plugins/airscan/report/reportprint.h"
#include "sleepchart.h"

using namespace airscan_plug;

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

void Ini(const std::string& file, const char* section, const char* key, const char* value) {
  WritePrivateProfileStringA(section, key, value, file.c_str());
}

int GdiObjects() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return int(n);
  int n = 0;
  for (uintptr_t i = 1; i < 0x10000; ++i) n += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) ? 1 : 0;
  return n;
}

// ---- what the test reads back -------------------------------------------------------------

EmfRecords RecordsOf(HENHMETAFILE emf) { return ReadEmfRecords(emf); }

// ---- message boxes and the preview answered from a timer, as a user would -----------------

struct Script {
  std::vector<std::string> alerts;
  int previews = 0;
  bool csvShown = false, helpLandscape = false;
  std::string picture;
  int pick = -1;  // a page list item to choose instead of closing
  std::vector<int> presses;  // buttons to press, one a tick, before closing
  int offScreen = -1;        // the preview's controls that lie outside the work area, -1 not seen
} g_script;

using winskel::ControlsOffScreen;
using winskel::ScreenTag;

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND box = FindWindowA("#32770", "Alart Message...")) {
    g_script.alerts.push_back(StaticTexts(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return;
  }
  HWND dlg = FindWindowA("#32770", "Print Preview");
  if (!dlg || !IsWindowVisible(dlg)) return;
  ++g_script.previews;
  g_script.csvShown = IsWindowVisible(GetDlgItem(dlg, kPreviewCsv)) != 0;
  g_script.helpLandscape = GetDlgItem(dlg, kPreviewHelpLandscape) != nullptr;
  g_script.offScreen = ControlsOffScreen(dlg);
  if (!g_script.picture.empty()) {
    UpdateWindow(dlg);
    CaptureWindowTree(dlg, g_script.picture);
    g_script.picture.clear();
  }
  if (!g_script.presses.empty()) {
    const int id = g_script.presses.front();
    g_script.presses.erase(g_script.presses.begin());
    PostMessageA(dlg, WM_COMMAND, id, 0);
    return;
  }
  if (g_script.pick >= 0) {
    HWND list = GetDlgItem(dlg, kPreviewPages);
    SendMessageA(list, CB_SETCURSEL, g_script.pick, 0);
    g_script.pick = -1;
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(kPreviewPages, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return;
  }
  PostMessageA(dlg, WM_COMMAND, kPreviewClose, 0);
}

class Answering {
 public:
  Answering() : timer_(SetTimer(nullptr, 0, 20, AnswerDialogs)) {}
  ~Answering() { KillTimer(nullptr, timer_); }

 private:
  UINT_PTR timer_;
};

// The plug-in window's stand-in: it counts the report commands the preview posts to it.
int g_reportAgain = 0;
LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kReportCommand && HIWORD(wp) == kReportKeepPage) ++g_reportAgain;
  return DefWindowProcA(w, msg, wp, lp);
}

HWND NewWindow(const char* cls, WNDPROC proc, int w, int h) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  return CreateWindowExA(0, cls, "", WS_OVERLAPPEDWINDOW, 0, 0, w, h, nullptr, nullptr, wc.hInstance, nullptr);
}

// ---- the analysed demo night ----------------------------------------------------------------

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
  const char* ja;
};
const Label kLabels[] = {
    {"DateItem", "検査日:"}, {"IDItem", "ID番号:"}, {"Name1Item", "氏名:"}, {"Name2Item", "フリガナ:"},
    {"SexItem", "性別:"}, {"AgeItem", "年齢:"}, {"BirthItem", "生年月日:"}, {"AttachItem", "診療科:"},
    {"ReqDoctorItem", "依頼医:"}, {"TechnicianItem", "検査技師:"}, {"ReadDoctorItem", "判読医:"},
    {"BodyHeightItem", "身長:"}, {"BodyWeightItem", "体重:"}, {"BMIItem", "BMI:"}, {"Comment1Item", "コメント:"},
};
const char* const kTitlesJa[9] = {"呼吸サマリ", "睡眠レポートサマリ", "呼吸(体位)サマリ", "酸素飽和度低下サマリ",
                                  "トレンドサマリ", "周期性四肢運動サマリ", "心拍サマリ", "CPAPタイトレーションサマリ",
                                  "筋電抑制サマリ"};
const char* const kSections[9] = {"PRINTCOND", "PRINTSLEEPCOND", "PRINTPOSCOND", "PRINTSAO2COND", "PRINTTRENDCOND",
                                  "PRINTPLMSCOND", "PRINTHRCOND", "PRINTCPAPCOND", "PRINTEMGCOND"};

// The first trace of the trend condition that shows mode, -1 when none does.
int TraceOfMode(const RespAnalyInfo& r, int16_t mode) {
  for (int k = 0; k < std::min<int>(r.trend.useTrend, kUserTraces); ++k)
    if (r.trend.traces[k].mode == mode) return k;
  return -1;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = Here() + "\\airscan-report-test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    printerIni_ = dir_ + "\\SOMNARA.INI";
    DeleteFileA(printerIni_.c_str());
    prints_ = dir_ + "\\PRINTS";
    Ini(printerIni_, "INKPRESS", "PrintFolder", prints_.c_str());
    Ini(printerIni_, "INKPRESS", "Orientation", "2");
    ASSERT_EQ(INKPRESSStart(printerIni_.c_str()), 1);
    INKPRESSScript(-1, 0);
    layout_ = dir_ + "\\RESPREPT.INF";
    WriteLayout(false);
    owner_ = NewWindow("AIRSCANREPORTOWNER", OwnerProc, 900, 700);
    OpenNight();
    g_script = Script{};
    g_reportAgain = 0;
  }
  void TearDown() override {
    plat::SetKeyStateSource(nullptr);
    Pump();
    if (owner_) DestroyWindow(owner_);
    night_.reset();
    EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left behind";
    UnregisterClassA("AIRSCANREPORTOWNER", GetModuleHandleA(nullptr));
    UnregisterClassA("AIRSCANREPORTTREND", GetModuleHandleA(nullptr));
  }

  // The factory layout, with Japanese labels and titles for ReportLanguage 1.
  void WriteLayout(bool japanese) {
    ASSERT_TRUE(CopyFileA(AIRSCAN_FACTORY_REPORT, layout_.c_str(), FALSE));
    Ini(layout_, "INITIAL", "ReportLanguage", japanese ? "1" : "0");
    for (const char* section : {"PRINTCOND0", "PRINTCOND1"})
      for (const Label& l : kLabels)
        if (japanese) Ini(layout_, section, l.key, l.ja);
    if (japanese) {
      for (int k = 0; k < 9; ++k)
        for (const char* d : {"0", "1"})
          Ini(layout_, (std::string(kSections[k]) + d).c_str(), "SleepReportTitle", kTitlesJa[k]);
      // The key figures table of the trend summary, on portrait (0) and landscape (1) paper.
      const char* texts[6] = {"無呼吸低呼吸指数", "SaO2 平均(%)", "覚醒反応指数", "SaO2 最低(%)", "PLM指数", "酸素飽和度低下回数"};
      for (const char* section : {"PRINTTRENDCOND0", "PRINTTRENDCOND1"}) {
        Ini(layout_, section, "UserItem1Title1", "主な指標");
        Ini(layout_, section, "UserItem1Title2", "値");
        Ini(layout_, section, "UserItem1Title3", "主な指標");
        Ini(layout_, section, "UserItem1Title4", "値");
        for (int r = 0; r < 3; ++r) {
          Ini(layout_, section, ("UserItem1Text1-" + std::to_string(r + 1)).c_str(), texts[r * 2]);
          Ini(layout_, section, ("UserItem1Text3-" + std::to_string(r + 1)).c_str(), texts[r * 2 + 1]);
        }
      }
      for (const char* d : {"0", "1"}) {
        Ini(layout_, (std::string("PRINTFREE") + d).c_str(), "Text0", "睡眠検査室  -  呼吸レポート");
      }
    }
    info_.reportLanguage = japanese ? 1 : 0;
  }

  void OpenNight() {
    night_ = std::make_unique<ReportNight>(dir_, AIRSCAN_DEMO_RSP, AIRSCAN_DEMO_HYP, AIRSCAN_DEMO_RTD, AIRSCAN_DEMO_DAT,
                                           AIRSCAN_VIEWER_INF);
    ASSERT_TRUE(night_->ok()) << "the native build writes the demo night's result: " << AIRSCAN_DEMO_RSP;
    hyp_ = night_->hyp();
    // The plug-in's factory span of the SaO2 figures (ReportSaO2IndexMode 1: the sleep period).
    night_->SetSaO2IndexMode(1);
    ASSERT_TRUE(night_->Lend(info_));
    trend_ = night_->trendWindow();
    Patients(false);
    info_.height = 1700;
    info_.weight = 65000;
    info_.layoutFileFound = 1;
    std::snprintf(info_.layoutFilePath, sizeof info_.layoutFilePath, "%s", layout_.c_str());
    std::snprintf(info_.hostIniPath, sizeof info_.hostIniPath, "%s", printerIni_.c_str());
    std::snprintf(info_.recordPath, sizeof info_.recordPath, "%s", "C:\\DATA\\demo-night.DAT");
    std::snprintf(info_.csvName, sizeof info_.csvName, "%s\\demo-night.CSV", dir_.c_str());
  }

  void Patients(bool japanese) {
    for (const Patient& p : kPatient) NSLEEPCHARTSetPatientText(hyp_, p.id, japanese ? p.ja : p.en);
  }

  // The technician chose the chin EMG trend for the inhibition page, with a level of 10 uV.
  void ChooseTheClinicsEmgTrend() {
    const int emg = TraceOfMode(night_->plugin(), TRACE_BIOSIGNAL);
    ASSERT_GE(emg, 0);
    ASSERT_EQ(night_->plugin().trend.traces[emg].selSignal, 6) << "the first bio signal trace is the chin EMG";
    ASSERT_TRUE(night_->ChooseEmgTrend(emg, 1000));
    info_.emgTrendEnable = 1;
  }

  // The factory layout in a language, with the patient and a free form of the clinic's own.
  void WriteClinicLayout(bool japanese) {
    WriteLayout(japanese);
    Patients(japanese);
    Ini(layout_, "FREEFORM1-1", "SleepReportTitle", japanese ? "フリーフォーム 1" : "Free form 1");
    Ini(layout_, "FREEFORM1-1", "PrgNamePos", "0,0");
    Ini(layout_, "FREEFORM1-1", "RespIndextReportPos", "0,190,480,450");
    for (int i = 1; i <= 6; ++i) {
      const int xs[6] = {0, 430, 565, 725, 865, 1000};
      char x[16];
      std::snprintf(x, sizeof x, "%d,0", xs[i - 1] * 480 / 1000);
      Ini(layout_, "FREEFORM1-1", ("RespIndexPos" + std::to_string(i)).c_str(), x);
    }
    Ini(layout_, "FREEFORM1-1", "HypnoGraphPos", "520,190,1000,450");
    Ini(layout_, "FREEFORM1-1", "SaO2HistgramPos", "0,470,480,985");
    Ini(layout_, "FREEFORM1-1", "PLMsHistgramPos1", "520,470,1000,985");
  }

  ReportSource Source(const ink::InkCalls* ink = nullptr) {
    return ReportSource{&info_, owner_, GetModuleHandleA(nullptr), ink, nullptr, nullptr};
  }

  HENHMETAFILE Page(int32_t kind) {
    info_.sleepReportPage = uint16_t(kind);
    return RespReportMetafile(owner_, Source());
  }

  std::string dir_, printerIni_, layout_, prints_, settings_;
  HWND owner_ = nullptr, trend_ = nullptr;
  std::unique_ptr<ReportNight> night_;
  HHYPINFO hyp_ = nullptr;
  RespAnalyInfo info_;
};

TEST_F(ReportTest, EveryPageKindRendersItsBlocks) {
  struct Case {
    int32_t kind;
    std::vector<std::string> texts;  // texts the page holds (whole)
    int traces;                      // graph traces drawn by trace windows
  };
  const Case cases[] = {
      {0, {"Respiration Summary", "Respiratory Event", "Respiratory indexes (total) %TST", "Oxygenation Summary",
           "Sleep Disruption Event (%TST)", "Cheyne-Stokes Respiration Event", "ID: PSG-2026-0142",
           "Name: Taro Yamada", "Height:  170.0cm", "Weight:  65.0Kg", "BMI:   22.49"}, 1},
      {1, {"Sleep Report Summary"}, 1},
      {2, {"Respiration(Position) Summary", "Respiratory indexes (total) %TST", "Respiratory indexes (supine) %TST",
           "Respiratory indexes (other) %TST"}, 2},
      {3, {"Desaturation Summary", "Oxygenation Summary"}, 2},
      {4, {"Trend Summary", "Key figures", "Apnea+Hypopnea index"}, 3},
      {5, {"Periodic limb Movement Summary", "Leg Movement"}, 1},
      {6, {"HR Summary", "bpm"}, 2},
      {7, {"CPAP Titration Summary"}, 0},
      {8, {"EMG Inhibition Summary"}, 1},
      {9, {"ID: PSG-2026-0142"}, 0},
  };
  auto strokes = [](const EmfRecords& r) { return r.polylines + r.lines; };
  for (const Case& c : cases) {
    HENHMETAFILE emf = Page(c.kind);
    ASSERT_NE(emf, nullptr) << c.kind;
    const EmfRecords r = RecordsOf(emf);
    DeleteEnhMetaFile(emf);
    for (const std::string& t : c.texts) EXPECT_TRUE(r.HasText(t)) << "kind " << c.kind << ": " << t;
    EXPECT_TRUE(r.HasText("Sleep Laboratory  -  Respiratory Report")) << "the page decorations, kind " << c.kind;
    // The same page without the trend window: what the trace windows drew is gone.
    info_.trendWindow = nullptr;
    HENHMETAFILE bare = Page(c.kind);
    const EmfRecords b = RecordsOf(bare);
    DeleteEnhMetaFile(bare);
    info_.trendWindow = trend_;
    if (c.traces == 0) EXPECT_EQ(strokes(r), strokes(b)) << "kind " << c.kind;
    else EXPECT_GE(strokes(r) - strokes(b), c.traces) << "kind " << c.kind << ": one trace at least each";
    EXPECT_EQ(r.localTexts.size() >= b.localTexts.size(), true) << "kind " << c.kind;
  }
  // Kind 9 has no blocks of its own: no title, no tables.
  HENHMETAFILE none = Page(9);
  EXPECT_FALSE(RecordsOf(none).HasText("Respiratory Event"));
  DeleteEnhMetaFile(none);
}

// The night reopened with its trend file: the oxygenation figures are the oximeter's (a baseline
// in the mid 90s, 3-6 % dips, none far below 90 %), and the page shows them.
TEST_F(ReportTest, TheOxygenationSummaryIsTheNights) {
  HRESPINFO resp = night_->resp();
  auto item = [&](int32_t it) {
    char text[BRKIT_ITEMTEXT_CAP] = {};
    BRKITGetReportItemText(resp, hyp_, 0, it, text);
    return std::string(text);
  };
  auto number = [&](int32_t it) { return std::atof(item(it).c_str()); };
  const double mean = number(RESPITEM_SAO2MEAN), lowest = number(RESPITEM_SAO2LOWEST);
  EXPECT_GT(mean, 94.0) << item(RESPITEM_SAO2MEAN);
  EXPECT_LT(mean, 98.0) << item(RESPITEM_SAO2MEAN);
  EXPECT_GT(lowest, 85.0) << item(RESPITEM_SAO2LOWEST);
  EXPECT_LT(lowest, mean - 3.0) << "the deepest dip lies below the baseline";
  EXPECT_GT(number(RESPITEM_SAO2PREONSET), 94.0) << item(RESPITEM_SAO2PREONSET);
  // Nearly all the sleep at or above 90 %, the rest of it (if any) only just below.
  EXPECT_GT(number(RESPITEM_SAO2BANDSHARE + 0), 99.0) << item(RESPITEM_SAO2BANDSHARE + 0);
  EXPECT_GT(number(RESPITEM_SAO2BANDTIME + 0), 6.0 * 60) << "minutes: " << item(RESPITEM_SAO2BANDTIME + 0);
  EXPECT_LT(number(RESPITEM_SAO2BELOWSHARE + 0), 1.0) << item(RESPITEM_SAO2BELOWSHARE + 0);
  EXPECT_EQ(number(RESPITEM_SAO2BELOWSHARE + 1), 0.0) << item(RESPITEM_SAO2BELOWSHARE + 1);
  HENHMETAFILE emf = Page(3);
  const EmfRecords r = RecordsOf(emf);
  DeleteEnhMetaFile(emf);
  EXPECT_TRUE(r.HasTextPart(item(RESPITEM_SAO2MEAN))) << "the mean on the desaturation page: " << item(RESPITEM_SAO2MEAN);
}

// The runner's figures of the demo night, written beside its result file.
std::string RunnerFigures() {
  std::string path = AIRSCAN_DEMO_RSP;
  path.replace(path.rfind("demo-night.RSP"), 14, "figures.json");
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
double RunnerNumber(const std::string& figures, const std::string& key) {
  const size_t at = figures.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::atof(figures.c_str() + at + key.size() + 4);
}
// The channel the runner gave a role ("Chest=Thorax, ...").
std::string RunnerRole(const std::string& figures, const std::string& role) {
  const size_t at = figures.find(role + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + role.size() + 1;
  return figures.substr(from, figures.find_first_of(",\"", from) - from);
}

// The strokes one trace window draws on a page of its own.
int TraceStrokes(HWND trace) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  RECT r{0, 0, 1600, 200};
  SendMessageA(trace, RVW_DRAW, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&r));
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  const EmfRecords rec = ReadEmfRecords(emf);
  DeleteEnhMetaFile(emf);
  return rec.polylines + rec.lines;
}

// The limb-movement figures of the reopened night are the runner's: the PLM index on the
// trend summary's key figures and in the periodic limb movement summary's table.
TEST_F(ReportTest, TheLimbMovementFiguresAreTheRunners) {
  const double runner = RunnerNumber(RunnerFigures(), "plmi");
  ASSERT_GT(runner, 5.0) << "the demo night has limb movements in series";
  char text[256] = {};
  RespReportCsvItem(Source(), 440, text, sizeof text);  // the key figures' "PLM index"
  EXPECT_NEAR(std::atof(text), runner, 0.3) << text;
  char index[BRKIT_ITEMTEXT_CAP] = {};
  BRKITGetReportItemText(night_->resp(), hyp_, 0, RESPITEM_PLMINDEXPERTST, index);
  EXPECT_NEAR(std::atof(index), runner, 0.3) << index;
  HENHMETAFILE trend = Page(4);
  EXPECT_TRUE(RecordsOf(trend).HasText(text)) << "the trend summary's PLM index: " << text;
  DeleteEnhMetaFile(trend);
  HENHMETAFILE plm = Page(5);
  const EmfRecords r = RecordsOf(plm);
  DeleteEnhMetaFile(plm);
  char total[BRKIT_ITEMTEXT_CAP] = {};
  BRKITGetReportItemText(night_->resp(), hyp_, 0, RESPITEM_PLMSELECTED, total);
  EXPECT_GT(std::atoi(total), 40) << "limb movements in series: " << total;
  EXPECT_TRUE(r.HasTextPart(index)) << "the PLM summary's index: " << index << "\n" << r.AllTexts();
}

// The night reopened with its trend file binds the effort trace to the chest and abdomen
// channels the run used (the channel roles are matched before the traces are bound), and its
// window draws the stored points; the HR trace keeps the ECG channel.
TEST_F(ReportTest, TheReopenedTracesAreBoundToTheRunsChannels) {
  const std::string figures = RunnerFigures();
  const RespAnalyInfo& plug = night_->plugin();
  auto channelOf = [&](const std::string& label) {
    for (int c = 0; c < plug.engine.channelCount; ++c)
      if (label == plug.engine.channels[size_t(c)].label) return c;
    return -1;
  };
  const int chest = channelOf(RunnerRole(figures, "Chest")), abdomen = channelOf(RunnerRole(figures, "Abdomen"));
  ASSERT_GE(chest, 0) << figures;
  ASSERT_GE(abdomen, 0) << figures;
  ASSERT_NE(chest, abdomen);
  HRESPINFO resp = night_->resp();
  const int effort = TraceOfMode(plug, TRACE_RESPCORRELATE);
  ASSERT_GE(effort, 0) << "the factory trends hold a Resp Effort trace";
  EXPECT_EQ(BRKITGetTrendInfo(resp, RESPTREND_CHANNEL, effort, 0), chest);
  EXPECT_EQ(BRKITGetTrendInfo(resp, RESPTREND_CHANNEL, effort, 1), chest);
  EXPECT_EQ(BRKITGetTrendInfo(resp, RESPTREND_CHANNEL, effort, 2), abdomen);
  const int hr = TraceOfMode(plug, TRACE_HR);
  ASSERT_GE(hr, 0);
  EXPECT_EQ(BRKITGetTrendInfo(resp, RESPTREND_CHANNEL, hr, 0), channelOf(RunnerRole(figures, "ECG")));
  // The effort trace's window draws its points; unbound, as the reopen left it, only its frame.
  HWND w = GetDlgItem(trend_, kTraceWindowId + effort);
  ASSERT_NE(w, nullptr);
  const int drawn = TraceStrokes(w);
  BRKITSetTrendInfo(resp, RESPTREND_CHANNEL, effort, 0, -1);
  const int unbound = TraceStrokes(w);
  BRKITSetTrendInfo(resp, RESPTREND_CHANNEL, effort, 0, chest);
  EXPECT_GT(drawn, unbound) << "the Resp Effort trace draws nothing";
}

// The by-position tables of the reopened night: the recording's position channel gives the
// record its level table when the roles are matched, and the supine sleep is the truth's (its
// three supine stretches hold 200 min of the night, 11.5 min of them before sleep onset).
TEST_F(ReportTest, TheByPositionTablesAreTheNights) {
  HENHMETAFILE emf = Page(2);
  const EmfRecords r = RecordsOf(emf);
  DeleteEnhMetaFile(emf);
  EXPECT_TRUE(r.HasText("Respiratory indexes (supine) %TST")) << r.AllTexts();
  EXPECT_TRUE(r.HasText("Respiratory indexes (other) %TST"));
  const std::string all = r.AllTexts();
  const size_t supine = all.find("Respiratory indexes (supine) %TST|");
  ASSERT_NE(supine, std::string::npos);
  const size_t time = all.find("Position Time(min)|", supine);
  ASSERT_NE(time, std::string::npos);
  const double minutes = std::atof(all.c_str() + time + std::strlen("Position Time(min)|"));
  EXPECT_NEAR(minutes, 200.05 - 11.5, 3.0) << all.substr(time, 40);
}

// Every page with a hypnogram block labels each of its rows (the factory's seven stages and two
// topics) in letters that read on paper: at 150 dpi 10 pixels high or more, 1.7 mm. The labels
// stand in the label column under the graph's title, left of the hour labels. The trend
// summary (page 4) stacks the trend window's graphs: its hypnogram band takes the height its
// nine labels need from the other graphs.
TEST_F(ReportTest, EveryHypnogramRowIsLabelledReadablyOnEveryPage) {
  ChooseTheClinicsEmgTrend();
  WriteClinicLayout(false);
  const char* const kRows[] = {"MT", "W", "R", "1", "2", "3", "4", "Ar", "Af"};
  int strips = 0;
  for (bool portrait : {false, true}) {
    Ini(printerIni_, "INKPRESS", "Orientation", portrait ? "1" : "2");
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
      HENHMETAFILE emf = Page(kind);
      ASSERT_NE(emf, nullptr) << kind;
      const EmfRecords r = RecordsOf(emf);
      DeleteEnhMetaFile(emf);
      for (size_t title = 0; title < r.texts.size(); ++title) {
        if (r.texts[title] != "Hypnogram") continue;
        ++strips;
        // The label column is eight average characters wide, the title nine.
        const RECTL& t = r.textBounds[title];
        const LONG column = (t.right - t.left) * 8 / 9;
        std::string missing, small;
        for (const char* row : kRows) {
          int found = 0, height = 0;
          for (size_t i = 0; i < r.texts.size(); ++i) {
            const RECTL& b = r.textBounds[i];
            if (r.texts[i] != row || b.left < t.left - 1 || b.right > t.left + column || b.top < t.bottom - 2 ||
                b.top > t.bottom + 600)
              continue;
            ++found;
            height = r.textFontHeights[i];
          }
          if (found != 1) missing += std::string(row) + " ";
          else if (height < 10) small += std::string(row) + "(" + std::to_string(height) + ") ";
        }
        const std::string page = (portrait ? "portrait page " : "landscape page ") + std::to_string(kind);
        EXPECT_EQ(missing, "") << page << ": rows without their one label";
        EXPECT_EQ(small, "") << page << ": labels under 10 pixels";
      }
    }
  }
  EXPECT_GE(strips, 10) << "the pages with a hypnogram";
  Ini(printerIni_, "INKPRESS", "Orientation", "2");
}

// The EMG inhibition page of a night whose chin EMG trend the user chose, with a level: the
// graph of that trend and the inhibition figures by stage.
TEST_F(ReportTest, TheEmgInhibitionPageShowsTheChosenTrend) {
  HENHMETAFILE before = Page(8);
  const EmfRecords none = RecordsOf(before);
  DeleteEnhMetaFile(before);
  const int emg = [&] {
    const RespAnalyInfo& plug = night_->plugin();
    for (int k = 0; k < std::min<int>(plug.trend.useTrend, kUserTraces); ++k)
      if (plug.trend.traces[k].mode == TRACE_BIOSIGNAL && plug.trend.traces[k].selSignal == 6) return k;
    return -1;
  }();
  ASSERT_GE(emg, 0) << "the factory trends hold the chin EMG";
  ASSERT_TRUE(night_->ChooseEmgTrend(emg, 1000));
  info_.emgTrendEnable = 1;
  HENHMETAFILE after = Page(8);
  const EmfRecords r = RecordsOf(after);
  DeleteEnhMetaFile(after);
  EXPECT_GT(r.polylines + r.lines, none.polylines + none.lines) << "the EMG trend's graph";
  // REM atonia: the chin EMG lies lower in REM than in NREM sleep, and more of REM below 10 uV.
  auto item = [&](int32_t it) {
    char text[BRKIT_ITEMTEXT_CAP] = {};
    BRKITGetReportItemText(night_->resp(), hyp_, 0, it, text);
    return std::string(text);
  };
  const std::string remShare = item(RESPITEM_EMGINHIBITEDSHARE + 1), nremShare = item(RESPITEM_EMGINHIBITEDSHARE);
  EXPECT_LT(std::atof(item(RESPITEM_EMGMEAN + 1).c_str()), std::atof(item(RESPITEM_EMGMEAN).c_str()) / 2)
      << "REM " << item(RESPITEM_EMGMEAN + 1) << " NREM " << item(RESPITEM_EMGMEAN);
  EXPECT_GT(std::atof(remShare.c_str()), std::atof(nremShare.c_str()) + 10.0) << remShare << " " << nremShare;
  EXPECT_TRUE(r.HasTextPart(remShare)) << "the REM inhibition on the page: " << remShare << "\n" << r.AllTexts();
}

TEST_F(ReportTest, BlocksFollowTheirKeysAndThePageKind) {
  Ini(layout_, "PRINTCOND1", "TrendGraphPos", "0,190,1000,400");  // not a block of page 0
  Ini(layout_, "PRINTCOND1", "RespGraphPos", "520,785");          // two values: no graph
  Ini(layout_, "PRINTCOND1", "SaO2GraphPos", nullptr);
  Ini(layout_, "PRINTCOND1", "FreeTextPos2", "0,990");
  Ini(layout_, "PRINTCOND1", "FreeText2", "Second free text");
  Ini(layout_, "PRINTCOND1", "DateItem", "Dt");  // two characters: no date line
  HENHMETAFILE emf = Page(0);
  const EmfRecords r = RecordsOf(emf);
  DeleteEnhMetaFile(emf);
  EXPECT_TRUE(r.HasText("Second free text"));
  EXPECT_FALSE(r.HasTextPart("Dt "));
  // the tables' frames only: no trace drew on the page
  HENHMETAFILE tablesOnly = Page(0);
  Ini(layout_, "PRINTCOND1", "RespReportPos", nullptr);
  HENHMETAFILE fewer = Page(0);
  EXPECT_LT(RecordsOf(fewer).polylines, RecordsOf(tablesOnly).polylines) << "the table's frame went";
  EXPECT_FALSE(RecordsOf(fewer).HasText("Respiratory Event")) << "an edit shows at the next page";
  DeleteEnhMetaFile(tablesOnly);
  DeleteEnhMetaFile(fewer);
  // masking by characters: four double-byte characters, four stars
  Patients(true);
  info_.privateMask = 1;
  HENHMETAFILE masked = Page(0);
  EXPECT_TRUE(RecordsOf(masked).HasText("Name: *****")) << "山田 太郎: five characters";
  EXPECT_TRUE(RecordsOf(masked).HasText("ID: PSG-2026-0142"));
  DeleteEnhMetaFile(masked);
}

TEST_F(ReportTest, PrintAllPrintsTheSixStandardPagesAndKeepsThePage) {
  info_.sleepReportPage = 6;
  {
    Answering a;  // the graph windows' first drawing makes what they keep
    ASSERT_EQ(RespReportPrintAll(owner_, Source()), 1);
    Pump();
  }
  const int32_t filed = int32_t(INKPRESSScript(4, 0));
  const int objects = GdiObjects();
  {
    Answering a;
    EXPECT_EQ(RespReportPrintAll(owner_, Source()), 1);
    Pump();
  }
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 6);
  EXPECT_EQ(info_.sleepReportPage, 6);
  EXPECT_TRUE(g_script.alerts.empty());
  Pump();
  EXPECT_EQ(GdiObjects(), objects) << "GDI objects back after the job";
}

int32_t WINAPI FailingEndPage(HDC dc) {
  INKPRESSEndPage(dc);
  SetLastError(1234);
  return -1;
}

TEST_F(ReportTest, AFailedEndPageIsAFailedPrint) {
  ink::InkCalls failing = ink::InstalledInkCalls();
  failing.endPage = FailingEndPage;
  {
    Answering a;
    EXPECT_EQ(RespReportPrint(owner_, Source(&failing)), 0);
    Pump();
  }
  ASSERT_EQ(g_script.alerts.size(), 1u);
  EXPECT_EQ(g_script.alerts[0], "EndPage Error = 1234");
  g_script.alerts.clear();
  info_.sleepReportPage = 3;
  {
    Answering a;
    EXPECT_EQ(RespReportPrintAll(owner_, Source(&failing)), 0);
    Pump();
  }
  EXPECT_EQ(g_script.alerts.size(), 6u) << "each page's error, the next page follows";
  EXPECT_EQ(info_.sleepReportPage, 3);
}

TEST_F(ReportTest, NoPrinterOpensNoPreview) {
  Ini(printerIni_, "INKPRESS", "Printer", "0");
  {
    Answering a;
    EXPECT_EQ(RespReportPreview(owner_, Source()), 0);
    EXPECT_EQ(RespReportPrint(owner_, Source()), 0);
    EXPECT_EQ(RespReportMetafile(owner_, Source()), nullptr);
    Pump();
  }
  EXPECT_EQ(g_script.previews, 0);
  EXPECT_EQ(g_script.alerts, std::vector<std::string>{"PrintError(No hPrintDC Craeted))"});
}

TEST_F(ReportTest, PreviewListsPagesShowsCsvAndAsksForAnotherPage) {
  info_.sleepReportPage = 0;
  g_script.picture = "screenshots/airscan-report-preview-EG.png";
  {
    Answering a;  // the first previews make what the dialogs and graph windows keep
    RespReportPreview(owner_, Source());
    Pump();
    RespReportPreview(owner_, Source());
    Pump();
  }
  g_script.previews = 0;
  const int objects = GdiObjects();
  {
    Answering a;
    EXPECT_EQ(RespReportPreview(owner_, Source()), 0);
  }
  EXPECT_EQ(g_script.previews, 1);
  EXPECT_TRUE(g_script.csvShown) << "the factory layout has CSV columns";
  EXPECT_TRUE(g_script.helpLandscape) << "a landscape job opens PRINTPREVIEWH";
  EXPECT_EQ(info_.csvColumnCount, 11);
  Pump();
  EXPECT_EQ(GdiObjects(), objects) << "GDI objects back after the preview";
  info_.readOnly = 1;
  info_.trendWindow = nullptr;  // without a trend window the plug-in window opens it again
  g_script.pick = 2;  // "Respiration(Position) Summary"
  {
    Answering a;
    RespReportPreview(owner_, Source());
    Pump();
  }
  EXPECT_FALSE(g_script.csvShown) << "a read-only host";
  EXPECT_EQ(info_.sleepReportPage, 2);
  EXPECT_EQ(g_reportAgain, 1) << "the report is asked for again on the chosen page";
}

// The preview of every page kind, in English and Japanese, as the screen shows it: the dialog,
// its buttons and its page list lie inside the work area of the screen whatever its size
// (pictures airscan-report-preview-page<kind>-<screen>-EG/JP.png).
TEST_F(ReportTest, PreviewsOfEveryPageFitTheScreen) {
  ChooseTheClinicsEmgTrend();
  for (bool japanese : {false, true}) {
    WriteClinicLayout(japanese);
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
      info_.sleepReportPage = uint16_t(kind);
      g_script.offScreen = -1;
      g_script.picture = "screenshots/airscan-report-preview-page" + std::to_string(kind) + ScreenTag() +
                         (japanese ? "-JP.png" : "-EG.png");
      {
        Answering a;
        RespReportPreview(owner_, Source());
        Pump();
      }
      EXPECT_EQ(g_script.offScreen, 0) << "page kind " << kind << (japanese ? " JP" : " EG") << ScreenTag();
    }
  }
  EXPECT_TRUE(g_script.alerts.empty());
}

TEST_F(ReportTest, CsvOutWritesTheValuesWithoutZeroBytes) {
  info_.csvColumnCount = 11;
  const std::string path = dir_ + "\\values.CSV";
  ASSERT_EQ(RespReportCsvExport(Source(), 1, path.c_str()), 1);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string csv = s.str();
  EXPECT_EQ(csv.find('\0'), std::string::npos);
  EXPECT_EQ(csv.rfind("Export Date,Export Time,Date,ID,Name,Height(cm),Weight(kg),", 0), 0u) << csv;
  EXPECT_NE(csv.find(",PSG-2026-0142,Taro Yamada,170.0,65.0,"), std::string::npos) << csv;
  info_.csvColumnCount = 0;
  EXPECT_EQ(RespReportCsvExport(Source(), 1, path.c_str()), 0);
}

// The pages as the clinic gets them: every page kind printed on the virtual printer, in
// English and in Japanese.
TEST_F(ReportTest, PicturesOfEveryPageKind) {
  ChooseTheClinicsEmgTrend();
  for (bool japanese : {false, true}) {
    WriteClinicLayout(japanese);
    // Landscape, the printer's factory orientation, then the portrait designs of the standard
    // pages (the printer's orientation is read for each new print).
    for (bool portrait : {false, true}) {
      Ini(printerIni_, "INKPRESS", "Orientation", portrait ? "1" : "2");
      const std::vector<int32_t> kinds = portrait ? std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                                  : std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
      for (int32_t kind : kinds) {
        info_.sleepReportPage = uint16_t(kind);
        const int32_t filed = int32_t(INKPRESSScript(4, 0));
        {
          Answering a;
          ASSERT_EQ(RespReportPrint(owner_, Source()), 1) << kind;
          Pump();
        }
        ASSERT_EQ(INKPRESSScript(4, 0), filed + 1) << kind;
        char last[MAX_PATH];
        ASSERT_GT(INKPRESSLastPage(last, sizeof last), 0);
        HENHMETAFILE emf = GetEnhMetaFileA(last);
        const EmfRecords r = RecordsOf(emf);
        DeleteEnhMetaFile(emf);
        EXPECT_TRUE(r.HasTextPart(japanese ? "ID番号: PSG-2026-0142" : "ID: PSG-2026-0142")) << kind;
        if (kind == 0) {
          EXPECT_TRUE(r.HasText(japanese ? "呼吸イベントサマリ" : "Respiratory Event"));
        }
        const std::string name = std::string("screenshots/airscan-report-") + (portrait ? "portrait-" : "") + "page" +
                                 std::to_string(kind) + (japanese ? "-JP.png" : "-EG.png");
        EXPECT_TRUE(WriteEmfFilePng(last, Here() + "\\" + name, portrait ? 1239 : 1754)) << name;
      }
    }
    Ini(printerIni_, "INKPRESS", "Orientation", "2");
    EXPECT_TRUE(g_script.alerts.empty());
  }
}

// One night, one figure: every page of the respiratory report gives the night's figures alike,
// read off the page beside their labels (the key figures' table by its rows), and the indices
// are their counts over the total sleep time of the sleep summary. Two counts of arousals are
// two definitions: the analysis's arousals, and the scorer's own arousal marks in the
// hypnogram's topics table, whose label names them as marks so that its count is never read as
// the analysis's; the EMG inhibition page counts its stage times without the arousals and says
// so in its title.
TEST_F(ReportTest, EveryPageGivesTheNightsFiguresAlike) {
  ChooseTheClinicsEmgTrend();
  WriteClinicLayout(false);
  // Both spans of the SaO2 figures: the total sleep time, and the sleep period (the factory's).
  for (int32_t sao2Mode : {0, 1}) {
    SCOPED_TRACE(sao2Mode == 0 ? "SaO2 figures over the total sleep time" : "SaO2 figures over the sleep period");
    night_->SetSaO2IndexMode(sao2Mode);
    std::map<int32_t, std::vector<std::string>> pages;
    auto trimmed = [](std::string t) {
      while (!t.empty() && t.front() == ' ') t.erase(t.begin());
      while (!t.empty() && t.back() == ' ') t.pop_back();
      return t;
    };
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
      HENHMETAFILE emf = Page(kind);
      ASSERT_NE(emf, nullptr) << kind;
      for (const std::string& t : RecordsOf(emf).texts)
        if (!trimmed(t).empty()) pages[kind].push_back(trimmed(t));
      DeleteEnhMetaFile(emf);
    }
    // The n-th text after a label on a page (occurrence -1: its last one); empty when missing.
    auto after = [&](int32_t kind, const std::string& label, int n = 1, int occurrence = 0) {
      const std::vector<std::string>& t = pages[kind];
      std::vector<size_t> at;
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == label) at.push_back(i);
      const int k = occurrence < 0 ? int(at.size()) - 1 : occurrence;
      if (k < 0 || k >= int(at.size()) || at[size_t(k)] + size_t(n) >= t.size()) return std::string();
      return t[at[size_t(k)] + size_t(n)];
    };
    // The trend page's key figures are a table of columns: the labels under their title, then
    // "Value" and the values in the same rows.
    auto keyFigure = [&](const std::string& label) {
      const std::vector<std::string>& t = pages[4];
      const auto p = std::find(t.begin(), t.end(), label);
      if (p == t.end()) return std::string();
      const auto title = std::find(std::make_reverse_iterator(p), t.rend(), std::string("Key figures"));
      const auto value = std::find(p, t.end(), std::string("Value"));
      if (title == t.rend() || value == t.end()) return std::string();
      const long row = long(p - title.base());
      return value + 1 + row < t.end() ? *(value + 1 + row) : std::string();
    };
    auto low = [](const std::string& range) { return range.substr(0, range.find('-')); };
    // m:ss (or h:mm:ss) as minutes to a tenth, the EMG page's form.
    auto minutesOf = [](const std::string& clock) {
      int a = 0, b = 0, c = 0;
      const int n = std::sscanf(clock.c_str(), "%d:%d:%d", &a, &b, &c);
      const double m = n == 3 ? a * 60 + b + c / 60.0 : n == 2 ? a + b / 60.0 : -1;
      char t[32];
      std::snprintf(t, sizeof t, "%.1f", m);
      return std::string(t);
    };
    const double tst = std::strtod(minutesOf(after(1, "Total sleep time (TST)")).c_str(), nullptr);
    ASSERT_GT(tst, 60) << "the sleep summary's total sleep time";
    const double spt = std::strtod(minutesOf(after(1, "Sleep period time (SPT)")).c_str(), nullptr);
    ASSERT_GE(spt, tst) << "the sleep summary's sleep period";
    struct Same {
      const char* what;
      std::vector<std::string> values;  // one figure read off each page that gives it
    };
    const Same same[] = {
        {"apnea+hypopnea index",
         {after(0, "Apnea+Hypopnea index(%TST)"), after(2, "Apnea+Hypopnea index(%TST)"),
          after(10, "Apnea+Hypopnea index(%TST)"), keyFigure("Apnea+Hypopnea index")}},
        {"arousal index", {after(0, "Arousals Count/Index(Total)", 2), keyFigure("Arousal index")}},
        {"PLM index", {after(5, "Total", 2, -1), keyFigure("PLM index")}},
        {"SaO2 mean in sleep", {after(0, "SaO2 Mean(Sleep)"), after(3, "SaO2 Mean(Sleep)"), keyFigure("SaO2 mean (%)")}},
        {"SaO2 lowest in sleep",
         {low(after(0, "SaO2 Range(Sleep)")), low(after(3, "SaO2 Range(Sleep)")), keyFigure("SaO2 lowest (%)")}},
        {"desaturations", {after(3, "Total Desaturation Count [3.0%]"), keyFigure("Desaturations")}},
        {"REM % SPT", {after(1, "REM", 3), after(6, "REM"), after(6, "REM", 1, 1)}},
        {"stage 1 % SPT", {after(1, "Stage 1", 3), after(6, "Stage 1")}},
        {"stage 2 % SPT", {after(1, "Stage 2", 3), after(6, "Stage 2")}},
        {"stage 3 % SPT", {after(1, "Stage 3", 3), after(6, "Stage 3")}},
        {"stage 4 % SPT", {after(1, "Stage 4", 3), after(6, "Stage 4")}},
        {"wake in the sleep period (min)", {minutesOf(after(1, "Wake")), after(8, "WAKE")}},
        // The EMG page's hypnogram labels its MT row too: the stage table's is the last "MT".
        {"MT (min)", {minutesOf(after(1, "MT")), after(8, "MT", 1, -1)}},
    };
    for (const Same& f : same) {
      ASSERT_GE(f.values.size(), 2u) << f.what;
      for (size_t k = 0; k < f.values.size(); ++k) {
        EXPECT_FALSE(f.values[k].empty()) << f.what << ": page reading " << k << " found";
        EXPECT_EQ(f.values[k], f.values[0]) << f.what << ": reading " << k;
      }
    }
    // The indices are their counts per hour of the summary's total sleep time.
    auto count = [&](int32_t kind, const char* label, int n) { return std::strtod(after(kind, label, n).c_str(), nullptr); };
    struct PerHour {
      const char* what;
      double events, index;
    } const perHour[] = {
        {"apnea+hypopnea",
         count(0, "Apneas(Total)", 1) + count(0, "Apneas(Total)", 4) + count(0, "Apneas(Total)", 7) +
             count(0, "Hypopneas(Total)", 1) + count(0, "Hypopneas(Total)", 4) + count(0, "Hypopneas(Total)", 7),
         count(0, "Apnea+Hypopnea index(%TST)", 1)},
        {"arousal", count(0, "Arousals Count/Index(Total)", 1), count(0, "Arousals Count/Index(Total)", 2)},
        {"PLM", std::strtod(after(5, "Total", 1, -1).c_str(), nullptr), std::strtod(after(5, "Total", 2, -1).c_str(), nullptr)},
        {"desaturation (3 %)", count(3, "Total Desaturation Count [3.0%]", 1), count(3, "Desaturation Index (3%)", 1)},
    };
    for (const PerHour& f : perHour) {
      // The desaturation index counts per hour of the span the SaO2 figures are given over.
      const double hours = std::string(f.what).rfind("desaturation", 0) == 0 && sao2Mode != 0 ? spt : tst;
      EXPECT_GT(f.events, 0) << f.what;
      EXPECT_NEAR(f.events * 60 / hours, f.index, 0.051) << f.what << ": " << f.events << " in " << hours << " min";
    }
    EXPECT_FALSE(after(3, sao2Mode == 0 ? "Desaturation Summary(TST)" : "Desaturation Summary(SPT)", 0).empty());
    // The SaO2 times: both pages with the oxygenation table name the span its Total counts, and
    // the Total is that span's time: the total sleep time, NREM and REM together; or the sleep
    // period, its wake and MT beside NREM and REM. Each band's minutes are cut down to whole
    // ones, so a sum of the eight bands may lie up to 8 minutes short.
    const char* const bands[8] = {"90-100 %", "80-89.9%", "70-79.9%", "60-69.9%",
                                  "50-59.9%", "40-49.9%", "30-39.9%", "<30 %"};
    const std::string caption = sao2Mode == 0 ? "(SaO2 Times Total: within the total sleep time)"
                                              : "(SaO2 Times Total: within the sleep period, wake and MT included)";
    for (int32_t kind : {0, 3}) {
      EXPECT_FALSE(after(kind, caption, 0).empty()) << "page " << kind << " names the span of its SaO2 times";
      double total = 0, nrem = 0, rem = 0;
      for (const char* band : bands) {
        ASSERT_FALSE(after(kind, band).empty()) << "page " << kind << ": " << band;
        total += std::strtod(after(kind, band, 1).c_str(), nullptr);
        nrem += std::strtod(after(kind, band, 3).c_str(), nullptr);
        rem += std::strtod(after(kind, band, 5).c_str(), nullptr);
      }
      const double span = sao2Mode == 0 ? tst : spt;
      EXPECT_LE(total, span + 0.05) << "page " << kind;
      EXPECT_GE(total, span - 8) << "page " << kind << ": Total " << total << " over a span of " << span;
      const double awake = sao2Mode == 0 ? 0.0
                                         : std::strtod(minutesOf(after(1, "Wake")).c_str(), nullptr) +
                                               std::strtod(minutesOf(after(1, "MT")).c_str(), nullptr);
      EXPECT_NEAR(total - nrem - rem, awake, 8) << "page " << kind << ": Total " << total << ", NREM " << nrem
                                                 << ", REM " << rem;
      if (sao2Mode != 0) EXPECT_GT(total, nrem + rem) << "page " << kind << ": the wake in the sleep period counts";
    }
    // The two position tables share the total sleep time between them.
    EXPECT_NEAR(count(2, "Position Time(min)", 1) + std::strtod(after(2, "Position Time(min)", 1, 1).c_str(), nullptr), tst, 0.2);
    // "Arousal" alone never heads a count: the topics table names its marks as marks.
    for (const auto& [kind, texts] : pages)
      for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i] == "Arousal") {
          const char c = texts[i + 1][0];
          EXPECT_FALSE(c >= '0' && c <= '9') << "page " << kind << ": \"Arousal\" beside " << texts[i + 1];
        }
    EXPECT_FALSE(after(1, "Arousal mark").empty()) << "the topics table's arousal marks";
    // The EMG page's stage times leave the arousals out, and its title says so.
    EXPECT_FALSE(after(8, "EMG Inhibitation Report (Arousal Event Reject)", 0).empty());
    for (const char* stage : {"REM", "Stage 1", "Stage 2", "Stage 3", "Stage 4"}) {
      const std::string emg = std::string(stage) == "REM" ? "REM" : std::string("ST") + stage[6];
      EXPECT_LE(std::strtod(after(8, emg).c_str(), nullptr), std::strtod(minutesOf(after(1, stage)).c_str(), nullptr) + 0.05)
          << stage;
    }

  }
}

// The graph labels read as what they name: on the position page the level labels of rows a
// line apart keep a quarter of a line between them (they read as one block at a bare line);
// on the limb movement page each lane's top value stays inside its lane, nearer its own lane's
// name than the name of the lane above (it read as that lane's zero, on its baseline).
TEST_F(ReportTest, GraphLabelsKeepToTheirRowsAndLanes) {
  WriteClinicLayout(false);
  // The place and height of each text of a page.
  struct Placed {
    std::string text;
    POINT at;
    int height;
  };
  auto placed = [&](int32_t kind) {
    HENHMETAFILE emf = Page(kind);
    const EmfRecords r = RecordsOf(emf);
    DeleteEnhMetaFile(emf);
    std::vector<Placed> out;
    for (size_t i = 0; i < r.localTexts.size() && i < r.textAt.size(); ++i)
      out.push_back({r.localTexts[i], r.textAt[i], r.textFontHeights[i]});
    return out;
  };
  auto all = [](const std::vector<Placed>& texts, const std::string& t) {
    std::vector<Placed> out;
    for (const Placed& p : texts)
      if (p.text == t) out.push_back(p);
    return out;
  };
  const std::vector<Placed> position = placed(2);
  std::vector<Placed> levels;
  for (const char* name : {"Up", "Right", "Supine", "Prone", "Left"})
    for (const Placed& p : all(position, name)) levels.push_back(p);
  ASSERT_EQ(levels.size(), 5u) << "the five level labels of the position graph";
  std::sort(levels.begin(), levels.end(), [](const Placed& a, const Placed& b) { return a.at.y < b.at.y; });
  for (size_t i = 1; i < levels.size(); ++i) {
    ASSERT_GT(levels[i].height, 0) << levels[i].text << " at " << levels[i].at.y;
    EXPECT_GE(levels[i].at.y - levels[i - 1].at.y, levels[i].height * 5 / 4)
        << levels[i - 1].text << " and " << levels[i].text << " read as one block";
  }
  const std::vector<Placed> plm = placed(5);
  const std::vector<Placed> names = {all(plm, "Left").at(0), all(plm, "Right").at(0), all(plm, "Both").at(0)};
  std::vector<Placed> tops = all(plm, "10");
  std::sort(tops.begin(), tops.end(), [](const Placed& a, const Placed& b) { return a.at.y < b.at.y; });
  ASSERT_GE(tops.size(), 3u) << "each lane's top value";
  for (size_t lane = 1; lane < 3; ++lane) {
    const int own = std::abs(int(tops[lane].at.y - names[lane].at.y));
    const int above = std::abs(int(tops[lane].at.y - names[lane - 1].at.y));
    EXPECT_LT(own + tops[lane].height / 4, above) << names[lane].text << " lane's top value (at " << tops[lane].at.y
                                                  << ") beside its own name (" << names[lane].at.y
                                                  << ") rather than the one above (" << names[lane - 1].at.y << ")";
  }
}

// The sleep summary with the report times in minutes and in seconds (the hypnogram's
// ReportTimeMode 1 and 2), as a clinic that reads durations so prints it.
TEST_F(ReportTest, PicturesOfTheSleepSummaryInMinutesAndSeconds) {
  for (int32_t mode : {1, 2}) {
    NSLEEPCHARTSetInfo(hyp_, HYPINFO_REPORTTIMEMODE, 0, mode);
    info_.sleepReportPage = 1;
    const int32_t filed = int32_t(INKPRESSScript(4, 0));
    {
      Answering a;
      ASSERT_EQ(RespReportPrint(owner_, Source()), 1) << mode;
      Pump();
    }
    ASSERT_EQ(INKPRESSScript(4, 0), filed + 1) << mode;
    char last[MAX_PATH];
    ASSERT_GT(INKPRESSLastPage(last, sizeof last), 0);
    const std::string name = "screenshots/airscan-report-page1-timemode" + std::to_string(mode) + "-EG.png";
    EXPECT_TRUE(WriteEmfFilePng(last, Here() + "\\" + name, 1754)) << name;
  }
  NSLEEPCHARTSetInfo(hyp_, HYPINFO_REPORTTIMEMODE, 0, 0);
}

// The plug-in window's command 1115 (its Report button) on a hypnogram: the report figures and
// the preview of the page it starts on, from the plug-in's own layout file and dialogs.
TEST_F(ReportTest, ThePluginWindowsReportCommandOpensThePreview) {
  HMODULE module = LoadLibraryA("AIRSCAN.dll");
  ASSERT_NE(module, nullptr);
  HWND plugin = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD, 0, 0, 880, 420, owner_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
  ASSERT_NE(plugin, nullptr);
  SendMessageA(plugin, OPTM_ATTACH, reinterpret_cast<WPARAM>(owner_), OPT_B_CONTROL_ID + 2);
  const std::string settings = dir_ + "\\plugin-settings\\";
  CreateDirectoryA(settings.c_str(), nullptr);
  SendMessageA(plugin, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(Here().c_str()));
  SendMessageA(plugin, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>(printerIni_.c_str()));
  SendMessageA(plugin, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(settings.c_str()));
  {
    Answering a;
    SendMessageA(plugin, WM_COMMAND, MAKEWPARAM(kReportCommand, 0), 0);  // no hypnogram: nothing
    Pump();
  }
  EXPECT_EQ(g_script.previews, 0);
  // No night is open in this window, so the respiratory blocks stay empty: the report as the
  // user opens it, over an analysed night, is pictured by the viewer test.
  SendMessageA(plugin, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(hyp_));
  {
    Answering a;
    SendMessageA(plugin, WM_COMMAND, MAKEWPARAM(kReportCommand, 0), 0);
    Pump();
  }
  EXPECT_EQ(g_script.previews, 1);
  EXPECT_TRUE(g_script.helpLandscape);
  EXPECT_TRUE(g_script.alerts.empty());
  DestroyWindow(plugin);
  Pump();
}

int16_t WINAPI ShiftDown(int key) { return key == VK_SHIFT ? int16_t(0x8000) : 0; }

// Shift+"Print..." puts the page on the clipboard and the preview stays; "CSV Out" writes the
// values into the score set's CSV and says so on the status line.
TEST_F(ReportTest, ShiftPrintCopiesThePageAndCsvOutSavesTheValues) {
  const std::string csv = info_.csvName;
  DeleteFileA(csv.c_str());
  info_.csvOutType = 1;
  if (OpenClipboard(owner_)) {
    EmptyClipboard();
    CloseClipboard();
  }
  const int32_t filed = int32_t(INKPRESSScript(4, 0));
  plat::SetKeyStateSource(ShiftDown);
  g_script.presses = {kPreviewPrint, kPreviewCsv};
  {
    Answering a;
    RespReportPreview(owner_, Source());
    Pump();
  }
  plat::SetKeyStateSource(nullptr);
  EXPECT_EQ(g_script.previews, 3) << "two presses, then Close: the preview stayed open";
  EXPECT_EQ(INKPRESSScript(4, 0), filed) << "nothing printed";
  ASSERT_TRUE(OpenClipboard(owner_));
  HENHMETAFILE emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(emf, nullptr);
  EXPECT_TRUE(RecordsOf(emf).HasText("Respiratory Event"));
  CloseClipboard();
  EXPECT_EQ(GetFileAttributesA(csv.c_str()) != INVALID_FILE_ATTRIBUTES, true) << csv;
  EXPECT_STREQ(info_.statusText, "レポート数値をCSVファイルに保存しました。");
}

}  // namespace
