// The zoom plug-in the user's way, inside this test's process: the viewer with its factory
// slots (LOUPEPLOT in B slot 2) opens a copy of the demo night; the user brings the plug-in's
// tab up, chooses the area cursor in the monitor's menu and drags over an EEG channel; the area
// reaches the plug-in, which detects the waves of its bands and fills its panel and result table.
// Then the band set-up from the panel's button and both report kinds through the preview onto
// the virtual printer. The pictures (the viewer, FREQSETUP, the previews and the printed pages)
// are in Japanese and in English.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "brainwatch.h"
#include "emfplace.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "plugin.h"
#include "plugins/loupeplot/dialog_steps.h"
#include "plugins/loupeplot/loupeplot.h"
#include "resources/loupeplot/loupeplot_res.h"

namespace somnara {
namespace {

using testing::DemoNight;
using testing::ProgramFolder;
using testing::PumpAsViewer;

BOOL CALLBACK FindZoom(HWND c, LPARAM out) {
  char cls[40] = {};
  GetClassNameA(c, cls, sizeof cls);
  if (std::string(cls) != "NVIEWZOOMSCALEPLAY") return TRUE;
  *reinterpret_cast<HWND*>(out) = c;
  return FALSE;
}

std::string ItemText(HWND d, int id) {
  char t[128] = {};
  GetDlgItemTextA(d, id, t, sizeof t);
  return t;
}

// The texts of the band set-up that are not plain ASCII: the plug-in speaks English only.
std::vector<std::string> g_setupNonAscii{"not looked at"};
void LookAtSetup(HWND d) { g_setupNonAscii = testing::NonAsciiTexts(d); }

// The page waves of a printed report as the technician reads them: the channel labels of the
// wave block down its left side, one row each, and every trace in the row of its label. A
// trace is counted in the row where half of its points lie above and half below; every label's
// row must hold exactly one, and no trace may fall outside the rows.
std::string TraceRows(const std::string& page, const std::vector<std::string>& labels) {
  const PlacedPage placed = PlaceEmfFile(page, 1600);
  std::vector<PlacedText> rows;
  LONG labelX = -1;
  for (const PlacedText& t : placed.texts)
    if (t.text == labels.front()) labelX = t.at.x;
  if (labelX < 0) return "no label " + labels.front();
  for (const PlacedText& t : placed.texts)
    if (std::abs(t.at.x - labelX) <= 1 && std::find(labels.begin(), labels.end(), t.text) != labels.end()) rows.push_back(t);
  if (rows.size() != labels.size()) return "labels found: " + std::to_string(rows.size());
  std::sort(rows.begin(), rows.end(), [](const PlacedText& a, const PlacedText& b) { return a.at.y < b.at.y; });
  // A label is printed with its middle on the trace's baseline; its reference point is its top.
  const LONG half = (rows.back().at.y - rows.front().at.y) / LONG(2 * (rows.size() - 1));
  std::map<std::string, int> held;
  std::string out;
  for (const PlacedPolyline& line : placed.polylines) {
    if (line.points.size() < 20 || line.bounds.left <= labelX) continue;
    std::vector<LONG> ys;
    for (const POINT& p : line.points) ys.push_back(p.y);
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    const LONG y = ys[ys.size() / 2];
    bool found = false;
    for (const PlacedText& r : rows) {
      const LONG centre = r.at.y + half / 2;
      if (y >= centre - half && y < centre + half) ++held[r.text], found = true;
    }
    if (!found) out += "a trace at y " + std::to_string(y) + " outside every row; ";
  }
  for (const PlacedText& r : rows)
    if (held[r.text] != 1) out += r.text + " holds " + std::to_string(held[r.text]) + " traces; ";
  return out;
}

class ZoomInTheViewer : public ::testing::TestWithParam<int> {
 protected:
  ZoomInTheViewer() : folder_(std::string("zoomview") + std::to_string(GetParam()), true) {}
  // A failed step leaves no viewer behind for the next language.
  void TearDown() override {
    if (w_ && IsWindow(w_)) DestroyWindow(w_);
    testing::Pump(100);
  }
  ProgramFolder folder_;
  HWND w_ = nullptr;
};

TEST_P(ZoomInTheViewer, AnAreaOnTheMonitorFillsTheTable) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  const int language = GetParam();
  const std::string night = folder_.Path() + "\\NIGHT1.DAT";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(folder_.Cond("DEFAULT\\SOMNARA.INI").c_str(), folder_.Cond("SOMNARA.INI").c_str(), FALSE));
  const std::string prints = folder_.Path() + "\\PRINTS";
  WritePrivateProfileStringA("INKPRESS", "PrintFolder", prints.c_str(), folder_.Cond("SOMNARA.INI").c_str());
  HWND w = w_ = testing::OpenMainWindow(folder_.Path(), language);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_RESTORE);
  SetWindowPos(w, nullptr, 0, 0, 1680, 1050, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  auto* rec = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0));
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  PumpAsViewer(800);
  HWND zoom = nullptr;
  EnumChildWindows(w, FindZoom, reinterpret_cast<LPARAM>(&zoom));
  ASSERT_NE(zoom, nullptr) << "the factory settings load the zoom plug-in";
  EXPECT_EQ(GetDlgCtrlID(zoom), OPT_B_CONTROL_ID + 1);
  HWND panel = GetDlgItem(zoom, loupe::kIdPanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ItemText(panel, 2322), "---") << "no area yet";

  // The plug-in's tab in the analysis area.
  HWND tab = GetDlgItem(w, OPT_B_TAB_ID + 1);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(OPT_B_TAB_ID + 1, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
  PumpAsViewer(400);
  EXPECT_TRUE(IsWindowVisible(zoom));

  // The area cursor from the monitor's menu, then a drag over the third strip (O1-A2) from 12 s
  // back to 2 s of the page.
  HWND monitor = GetDlgItem(w, kMonitorId);
  ASSERT_NE(monitor, nullptr);
  SendMessageA(monitor, WM_COMMAND, 1012, 0);
  PumpAsViewer(200);
  ASSERT_EQ(SendMessageA(monitor, BWM_GETPROPERTY, BWP_CURSORMODE, 0), 2);
  RECT rc;
  GetClientRect(monitor, &rc);
  const int strips = static_cast<int>(SendMessageA(monitor, BWM_GETPROPERTY, BWP_CHCOUNT, 0));
  ASSERT_GT(strips, 3);
  const int y = 22 + (rc.bottom - 44) * 5 / (2 * strips);
  const int x0 = rc.right * 12 / 30, x1 = rc.right * 2 / 30;
  PostMessageA(monitor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y));
  PumpAsViewer(150);
  PostMessageA(monitor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x0 + x1) / 2, y));
  PumpAsViewer(50);
  PostMessageA(monitor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y));
  PumpAsViewer(50);
  PostMessageA(monitor, WM_LBUTTONUP, 0, MAKELPARAM(x1, y));
  PumpAsViewer(600);

  // The segment is the area the monitor holds, in the channel's 200 Hz samples (the base rate).
  const auto areaStart = static_cast<int32_t>(SendMessageA(monitor, BWM_GETPROPERTY, BWP_AREASTART, 0));
  const auto areaEnd = static_cast<int32_t>(SendMessageA(monitor, BWM_GETPROPERTY, BWP_AREAEND, 0));
  EXPECT_GT(areaEnd - areaStart, 200 * 5) << "more than five seconds were dragged";
  const LRESULT segment = SendDlgItemMessageA(zoom, loupe::kIdWave, ZWV_GETSEGMENT, 0, 0);
  EXPECT_EQ(segment, areaEnd - areaStart + 1);
  int32_t total = 0;
  for (int b = 0; b < loupe::kBands; ++b) total += int32_t(SendDlgItemMessageA(zoom, loupe::kIdWave, ZWV_GETCOUNT, b, 0));
  EXPECT_GT(total, 0) << "waves were found in the area";
  const std::string main = ItemText(panel, 2322);
  EXPECT_NE(main, "---");
  EXPECT_FALSE(ItemText(panel, 2323).empty());
  // Every wave of the main band lies inside its band's period limits.
  const char* labels[loupe::kBands] = {"Delta", "Theta", "Alpha", "Spindle", "Beta", "SlowWave"};
  const int32_t limits[loupe::kBands][2] = {{50, 200}, {400, 800}, {800, 1300}, {1200, 1500}, {1500, 3000}, {200, 400}};
  for (int b = 0; b < loupe::kBands; ++b) {
    if (main != labels[b]) continue;
    SendDlgItemMessageA(zoom, loupe::kIdWave, ZWV_SELECTBAND, b, 0);
    const LRESULT n = SendDlgItemMessageA(zoom, loupe::kIdWave, ZWV_GETCOUNT, b, 0);
    EXPECT_GT(n, 0);
    for (LRESULT i = 0; i < n; ++i) {
      loupe::ZoomWaveRecord r{};
      ASSERT_EQ(SendDlgItemMessageA(zoom, loupe::kIdWave, ZWV_GETWAVE, i, reinterpret_cast<LPARAM>(&r)), 1);
      const int32_t len = r.trough2 - r.trough1 + 1;
      EXPECT_GE(len, (100000 / limits[b][1]) * 200 / 1000) << i;
      EXPECT_LE(len, (100000 / limits[b][0]) * 200 / 1000) << i;
      EXPECT_LT(r.trough1, r.peak);
      EXPECT_LT(r.peak, r.trough2);
    }
  }

  PumpAsViewer(300);
  const std::string picture = std::string("screenshots/loupeplot-viewer-") + (language ? "JP" : "EG") + ".png";
  EXPECT_TRUE(WriteWindowPicture(w, picture, false)) << picture;

  // The graph in the viewer's small pane, copied as the user copies it ("Copy Image" of its
  // menu): every band of the legend is named whole, none cut to "D...".
  HWND graph = GetDlgItem(zoom, loupe::kIdGraph);
  ASSERT_NE(graph, nullptr);
  SendMessageA(graph, WM_COMMAND, 1000, 0);
  ASSERT_TRUE(OpenClipboard(w));
  const auto copied = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  const EmfRecords legend = ReadEmfRecords(copied);
  CloseClipboard();
  for (const char* label : labels) EXPECT_TRUE(legend.HasText(label)) << label << ": " << legend.AllTexts();
  EXPECT_EQ(legend.AllTexts().find("..."), std::string::npos) << legend.AllTexts();

  // The band set-up from the panel's button, confirmed; then "Report...": the component report's
  // preview, printed; again, the page wave report chosen in the preview's list, printed.
  const std::string tag = language ? "-JP.png" : "-EG.png";
  zoomtest::Steps& steps = zoomtest::TheSteps();
  steps.Clear();
  steps.pictureFolder = "screenshots\\";
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, zoomtest::AnswerDialogs);
  steps.steps.push_back({"Frequency Band Setup...", "loupeplot-freqsetup" + tag, {{IDOK, BN_CLICKED}}, false, LookAtSetup});
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2308)));
  PumpAsViewer(300);
  EXPECT_EQ(steps.dialogs, 1);
  EXPECT_TRUE(g_setupNonAscii.empty()) << g_setupNonAscii.front();
  EXPECT_EQ(ItemText(panel, 2322), main) << "the same bands find the same main component";

  const intptr_t filed = INKPRESSScript(4, 0);
  steps.steps.push_back({"Print Preview", "loupeplot-preview" + tag, {{IDOK, BN_CLICKED}}});
  SendMessageA(zoom, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
  PumpAsViewer(400);
  char page[MAX_PATH] = {};
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1);
  if (INKPRESSLastPage(page, sizeof page) > 0) {
    const std::string texts = ReadEmfFileRecords(page).AllTexts();
    EXPECT_NE(texts.find("Component Table"), std::string::npos) << texts;
    EXPECT_NE(texts.find(main), std::string::npos) << texts;
    EXPECT_TRUE(WriteEmfFilePng(page, "screenshots/loupeplot-report-component" + tag, 1600));
  }
  steps.steps.push_back({"Print Preview", "", {{IDC_PAGELIST, LBN_SELCHANGE}}});
  steps.steps.push_back({"Print Preview", "loupeplot-preview-pagewave" + tag, {{IDOK, BN_CLICKED}}});
  SendMessageA(zoom, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
  PumpAsViewer(700);
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 2);
  if (INKPRESSLastPage(page, sizeof page) > 0) {
    const EmfRecords r = ReadEmfFileRecords(page);
    EXPECT_NE(r.AllTexts().find("O1-A2"), std::string::npos) << r.AllTexts();
    EXPECT_GT(r.polylines, 10) << "the page's waves";
    // The demo night's channels, SpO2 and pulse with their levels far from zero among them.
    EXPECT_EQ(TraceRows(page, {"C3-A2", "C4-A1", "O1-A2", "O2-A1", "LOC-A2", "ROC-A1", "Chin EMG", "ECG", "Flow",
                               "Nasal Pressure", "Thorax", "Abdomen", "SpO2", "Pulse", "Position", "Leg L", "Leg R",
                               "Snore"}),
              "");
    EXPECT_TRUE(WriteEmfFilePng(page, "screenshots/loupeplot-report-pagewave" + tag, 1600));
  }
  KillTimer(nullptr, timer);
  EXPECT_EQ(steps.alerts, 0);
  EXPECT_TRUE(steps.steps.empty()) << "every dialog showed";

  ViewCloseRecord(w, rec);
  PumpAsViewer(200);
  EXPECT_EQ(ItemText(panel, 2322), "---");
}

INSTANTIATE_TEST_SUITE_P(Languages, ZoomInTheViewer, ::testing::Values(1, 0));

}  // namespace
}  // namespace somnara
