// Page printing in the main window inside this test's process, on the demo night: the virtual
// printer files each printed page as a metafile, which the test enumerates and pictures.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/somnara/printing/printing.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_testing.h"
#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "recordhub.h"

namespace somnara {
namespace {

using testing::ProgramFolder;
using testing::Pump;

using testing::DemoNight;

// What a metafile holds: its polylines, its texts (ASCII of the wide ones) and pen colours.

// The dialogs of this thread that the answerer meets: it reads each box, may picture it, and
// ends it with its answer, so that no test waits on a modal dialog.
struct Answerer {
  std::vector<std::string> captions, texts;
  std::string picture;  // where the next dialog's picture goes
  int answer = IDCANCEL;
  HWND last = nullptr;   // answered already: its answer is on its way
} gAnswerer;

BOOL CALLBACK TextsOf(HWND child, LPARAM data) {
  char text[256];
  GetWindowTextA(child, text, sizeof text);
  if (text[0]) *reinterpret_cast<std::string*>(data) += std::string(text) + "|";
  return TRUE;
}

BOOL CALLBACK AnswerDialog(HWND w, LPARAM) {
  char cls[32];
  GetClassNameA(w, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(w) || w == gAnswerer.last) return TRUE;
  char caption[128];
  GetWindowTextA(w, caption, sizeof caption);
  std::string texts;
  EnumChildWindows(w, TextsOf, reinterpret_cast<LPARAM>(&texts));
  // The preview's wait notice closes itself.
  if (texts.find("Making the print preview") != std::string::npos) return TRUE;
  gAnswerer.captions.push_back(caption);
  gAnswerer.texts.push_back(texts);
  if (!gAnswerer.picture.empty()) {
    CaptureWindowTree(w, gAnswerer.picture);
    gAnswerer.picture.clear();
  }
  gAnswerer.last = w;
  PostMessageA(w, WM_COMMAND, gAnswerer.answer, 0);
  return FALSE;
}

void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerDialog, 0);
}

class Printing : public ::testing::Test {
 protected:
  Printing() : folder_("printing", false) {}
  void SetUp() override {
    timer_ = SetTimer(nullptr, 0, 150, AnswerTimer);
    gAnswerer = Answerer{};
  }
  void TearDown() override { KillTimer(nullptr, timer_); }
  // The main window with the demo night open at a page, and a print layout of the test's own.
  HWND Open(int language, int orientation, int colour, int32_t seconds) {
    gAnswerer = Answerer{};
    HINSTANCE inst = GetModuleHandleA(nullptr);
    EXPECT_TRUE(PrepareFoldersAt(inst, folder_.Path().c_str()));
    ini_ = TheViewer().paths.ini;
    Set("INITIAL", "Language", std::to_string(language).c_str());
    Set("PLAYINFO", "EpochTime", "30");
    Set("PLAYINFO", "ShowGrid", "1");
    Set("PLAYINFO", "ShowEpochGrid", "1");
    Set("PLAYINFO", "ShowCalValue", "1");
    Set("PLAYINFO", "ShowMark", "1");
    Set("INITIAL", "PreviewPrint", "0");
    Set("INITIAL", "PrivateMask", "1");
    Set("INKPRESS", "Orientation", std::to_string(orientation).c_str());
    Set("INKPRESS", "ColorMode", std::to_string(colour).c_str());
    Set("INKPRESS", "Printer", "1");
    prints_ = folder_.Path() + "\\PRINTS";
    Set("INKPRESS", "PrintFolder", prints_.c_str());
    const char* section = orientation == 1 ? "PRINTCOND0" : "PRINTCOND1";
    const char* free = orientation == 1 ? "PRINTFREE0" : "PRINTFREE1";
    Set(section, "PrgNamePos", "0,0");
    Set(section, "PageWaveTitle", language ? "睡眠ポリグラフ 波形記録" : "Polysomnography Page Record");
    Set(section, "PageTimePos", "0,50");
    Set(section, "DatePos", "350,50");
    Set(section, "DateItem", language ? "検査日:" : "Date:");
    Set(section, "IDPos", "0,80");
    Set(section, "IDItem", "ID:");
    Set(section, "Name1Pos", "250,80");
    Set(section, "Name1Item", language ? "氏名:" : "Name:");
    Set(section, "Name2Pos", "450,80");
    Set(section, "Name2Item", language ? "名前:" : "Given:");
    Set(section, "SexPos", "650,80");
    Set(section, "SexItem", "Sx");  // two characters: the element is left out
    Set(section, "AgePos", "750,80");
    Set(section, "AgeItem", language ? "年齢:" : "Age:");
    Set(section, "BirthPos", "650,50");
    Set(section, "BirthItem", language ? "生年月日:" : "Birth:");
    Set(section, "WavePos", "0,120,960,960");
    Set(free, "Text0", language ? "睡眠検査室" : "Sleep laboratory");
    Set(free, "Text1", language ? "技師確認欄" : "Checked by");
    ReadStartupSwitches();
    UnregisterClassA(kPlateClass, inst);
    EXPECT_NE(PlateRegisterClass(inst), 0);
    StartLibraries();
    HWND w = PlateCreateWindow(inst, SW_SHOWMAXIMIZED);
    EXPECT_NE(w, nullptr);
    Pump(1200);
    if (!w || GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) return w;
    PlateRecord* rec = Rec(w);
    EXPECT_EQ(ViewOpenRecord(w, rec, DemoNight().c_str()), 1);
    RECORDHUBSetPatientText(rec->hub, RHPAT_ID, "PSG-0042");
    RECORDHUBSetPatientText(rec->hub, RHPAT_NAME1, "Yamada");
    RECORDHUBSetPatientText(rec->hub, RHPAT_NAME2, "Hanako");
    RECORDHUBSetPatientText(rec->hub, RHPAT_SEX, "F");
    RECORDHUBSetPatientText(rec->hub, RHPAT_AGE, "52");
    RECORDHUBJumpTimeControl(rec->hub, seconds);
    Pump(300);
    return w;
  }
  void Set(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini_.c_str());
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  // The channels that the page draws: shown display channels of a type.
  static int DrawnChannels(PlateRecord* rec) {
    int n = 0;
    for (int i = 0; i < rec->view.displayChannels; ++i) n += rec->view.Pattern()[i].type != 0 && rec->view.Pattern()[i].shown;
    return n;
  }
  static std::string LastPage() {
    char path[MAX_PATH] = "";
    INKPRESSLastPage(path, sizeof path);
    return path;
  }
  void Close(HWND w) {
    DestroyWindow(w);
    Pump(50);
  }
  ProgramFolder folder_;
  std::string ini_, prints_;
  UINT_PTR timer_ = 0;
};

bool HasDemoNight() { return GetFileAttributesA(DemoNight().c_str()) != INVALID_FILE_ATTRIBUTES; }

// A printed page through the virtual printer: one polyline per printed channel, the header
// texts and the epoch grid; pictures in colour and monochrome, both languages.
TEST_F(Printing, PrintedPageOfTheDemoNight) {
  if (!HasDemoNight()) GTEST_SKIP() << "no demo night";
  struct Kind {
    int colour;
    const char* name;
  } kinds[] = {{2, "colour"}, {1, "mono"}};
  for (int language : {1, 0}) {
    for (const Kind& k : kinds) {
      HWND w = Open(language, 2, k.colour, 50 * 30 + 15);  // N2, half an epoch into the page
      ASSERT_NE(w, nullptr);
      PlateRecord* rec = Rec(w);
      const intptr_t filed = INKPRESSScript(4, 0);
      EXPECT_EQ(PrintPageWave(w, rec), 1);
      Pump(100);
      // A second job leaves the process's GDI objects where the first left them.
      const int gdi = testing::GdiObjects();
      EXPECT_EQ(PrintPageWave(w, rec), 1);
      Pump(100);
      EXPECT_LE(testing::GdiObjects(), gdi) << "GDI objects back after the job";
      EXPECT_EQ(INKPRESSScript(4, 0), filed + 2);
      EXPECT_EQ(INKPRESSScript(5, 0), 0) << "the job went with its print window";
      const std::string page = LastPage();
      const EmfRecords r = ReadEmfFileRecords(page);
      EXPECT_EQ(r.polylines, DrawnChannels(rec)) << page;
      const std::string all = r.AllTexts();
      EXPECT_NE(all.find("Epoch 51 [ "), std::string::npos) << all;
      EXPECT_NE(all.find("ID: PSG-0042"), std::string::npos) << all;
      EXPECT_NE(all.find(language ? ": ******" : "Name: ******"), std::string::npos) << "masked name: " << all;
      EXPECT_EQ(all.find(" F|"), std::string::npos) << "a 2-character caption leaves its element out";
      EXPECT_NE(all.find(" 1sec/div"), std::string::npos) << all;
      if (!language) EXPECT_NE(all.find("Sleep laboratory"), std::string::npos) << all;
      const bool epochPen = std::find(r.pens.begin(), r.pens.end(), 0xFFA080) != r.pens.end();
      EXPECT_EQ(epochPen, k.colour == 2) << "the epoch grid's colour on a colour page only";
      if (k.colour == 1)
        for (uint32_t pen : r.pens)
          EXPECT_TRUE((pen & 0xFF) == ((pen >> 8) & 0xFF) && (pen & 0xFF) == ((pen >> 16) & 0xFF))
              << std::hex << pen << ": a monochrome page draws no colour";
      const std::string png = std::string("screenshots/somnara-print-page-") + k.name + (language ? "-JP" : "-EG") + ".png";
      EXPECT_TRUE(WriteEmfFilePng(page, png, 1600)) << png;
      Close(w);
    }
  }
}

// The epoch lines fall on epoch boundaries: none on a page that starts on one (the first is an
// epoch after its start), one on a page that starts half an epoch in, in both colour kinds.
TEST_F(Printing, EpochGridFollowsThePagePhase) {
  if (!HasDemoNight()) GTEST_SKIP() << "no demo night";
  struct Case {
    int colour;
    int32_t seconds;
    int lines;
  } cases[] = {{2, 50 * 30, 0}, {2, 50 * 30 + 15, 1}, {1, 50 * 30, 0}, {1, 50 * 30 + 15, 1}};
  for (const Case& c : cases) {
    HWND w = Open(0, 2, c.colour, c.seconds);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Rec(w);
    rec->s.showGrid = 0;  // only the epoch grid draws lines
    rec->s.showMark = 0;
    EXPECT_EQ(PrintPageWave(w, rec), 1);
    Pump(100);
    EXPECT_EQ(ReadEmfFileRecords(LastPage()).lines, c.lines) << c.colour << " " << c.seconds;
    Close(w);
  }
}

// The preview of a portrait page: cancelled it prints nothing; "Print..." prints one page.
TEST_F(Printing, PreviewThenPrint) {
  if (!HasDemoNight()) GTEST_SKIP() << "no demo night";
  for (int language : {1, 0}) {
    HWND w = Open(language, 1, 2, 120 * 30);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Rec(w);
    const intptr_t filed = INKPRESSScript(4, 0);
    gAnswerer.picture = std::string("screenshots/somnara-print-preview-") + (language ? "JP" : "EG") + ".png";
    gAnswerer.answer = IDCANCEL;
    EXPECT_EQ(PreviewPageWave(w, rec), 0);
    EXPECT_EQ(gAnswerer.captions.size(), 1u);
    // One text in both languages: the Japanese template differs only in its face.
    if (!gAnswerer.captions.empty()) EXPECT_EQ(gAnswerer.captions[0], "Print Preview");
    if (!gAnswerer.texts.empty()) EXPECT_EQ(gAnswerer.texts[0].rfind("Print...|Cancel|Help...|", 0), 0u) << gAnswerer.texts[0];
    EXPECT_EQ(INKPRESSScript(4, 0), filed);
    EXPECT_EQ(rec->printJob, nullptr);
    EXPECT_EQ(rec->printerDC, nullptr);
    EXPECT_EQ(INKPRESSScript(5, 0), 0);
    gAnswerer.answer = IDOK;
    Set("INITIAL", "PreviewPrint", "1");
    rec->s.previewPrint = 1;
    SendMessageA(w, WM_COMMAND, 4305, 0);  // the menu command goes through the preview
    Pump(100);
    EXPECT_EQ(gAnswerer.captions.size(), 2u);
    EXPECT_EQ(INKPRESSScript(4, 0), filed + 1);
    const EmfRecords r = ReadEmfFileRecords(LastPage());
    EXPECT_EQ(r.polylines, DrawnChannels(rec));
    if (!language) EXPECT_TRUE(WriteEmfFilePng(LastPage(), "screenshots/somnara-print-page-portrait-EG.png", 1000));
    Close(w);
  }
}

// The rightmost point of the texts of a metafile (0 without texts).
LONG TextsRight(HENHMETAFILE emf) {
  LONG right = 0;
  EnumEnhMetaFile(
      nullptr, emf,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM out) -> int {
        if (r->iType == EMR_EXTTEXTOUTW || r->iType == EMR_EXTTEXTOUTA) {
          LONG& right = *reinterpret_cast<LONG*>(out);
          right = std::max(right, reinterpret_cast<const EMREXTTEXTOUTW*>(r)->rclBounds.right);
        }
        return 1;
      },
      &right, nullptr);
  return right;
}

// Menu 4316: the page image goes to the clipboard as an enhanced metafile; the printing
// library's page callback (VWM_PRINTPAGE) draws the same image into a rectangle it gives.
TEST_F(Printing, PageImageOnTheClipboardAndThroughTheCallback) {
  if (!HasDemoNight()) GTEST_SKIP() << "no demo night";
  HWND w = Open(0, 2, 2, 195 * 30);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  const int gdi = testing::GdiObjects();
  SendMessageA(w, WM_COMMAND, 4316, 0);
  EXPECT_EQ(rec->printJob, nullptr);
  ASSERT_TRUE(OpenClipboard(w));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  HENHMETAFILE emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(emf, nullptr);
  const EmfRecords r = ReadEmfRecords(emf);
  EXPECT_EQ(r.polylines, DrawnChannels(rec));
  EXPECT_NE(r.AllTexts().find(" 1sec/div"), std::string::npos);
  EXPECT_EQ(r.AllTexts().find("Epoch"), std::string::npos) << "no header on the page image";
  // The image is 4000 units wide: the sensitivities at the traces' right ends stay inside it.
  ASSERT_NE(r.AllTexts().find("2000.0"), std::string::npos) << "the ECG's sensitivity is drawn";
  EXPECT_LE(TextsRight(emf), 4000);
  EXPECT_TRUE(WriteEmfPng(emf, "screenshots/somnara-page-image-EG.png", 1600));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_LE(testing::GdiObjects(), gdi + 2);

  // The callback: a free section asks the main window for the page image. (Its own free texts
  // are left out: only what the page image draws is measured.)
  Set("PRINTFREE1", "WaveImagePos", "0,500,1000,1000");
  Set("PRINTFREE1", "Text0", "");
  Set("PRINTFREE1", "Text1", "");
  HDC printer = INKPRESSGetPrinterDC(w);
  HINKJOB job = INKPRESSCreateJob(w, printer, 0, ini_.c_str(), 0, 0);
  ASSERT_NE(job, nullptr);
  HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  INKPRESSSetDrawDC(job, meta);
  const RECT page{0, 0, 1600, 1100};
  EXPECT_EQ(INKPRESSDrawFreeSection(job, ini_.c_str(), "PRINTFREE1", &page), 1);
  HENHMETAFILE cb = CloseEnhMetaFile(meta);
  EXPECT_EQ(ReadEmfRecords(cb).polylines, DrawnChannels(rec));
  EXPECT_LE(TextsRight(cb), page.right) << "nothing runs past the rectangle the library gave";
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_PRINTRECT, 1), 550);
  DeleteEnhMetaFile(cb);
  INKPRESSFreeJob(job);
  EXPECT_EQ(SendMessageA(w, VWM_PRINTPAGE, 0, 0), 0) << "no DC, no job: nothing drawn";
  Close(w);
}

// No printer installed: printing says so and files nothing; the page image beeps; a layout
// without WavePos prints the header and free texts only.
TEST_F(Printing, NoPrinterAndNoWaveArea) {
  if (!HasDemoNight()) GTEST_SKIP() << "no demo night";
  HWND w = Open(0, 2, 2, 300);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  const intptr_t filed = INKPRESSScript(4, 0);
  Set("INKPRESS", "Printer", "0");
  gAnswerer.answer = IDOK;
  EXPECT_EQ(PrintPageWave(w, rec), 0);
  ASSERT_EQ(gAnswerer.captions.size(), 1u);
  EXPECT_EQ(gAnswerer.captions[0], "Alart Message...");
  if (gAnswerer.texts.size() == 1) EXPECT_NE(gAnswerer.texts[0].find("PrintError(No hPrintDC Craeted))"), std::string::npos) << gAnswerer.texts[0];
  EXPECT_EQ(PreviewPageWave(w, rec), 0);
  EXPECT_EQ(CopyPageImage(w, rec), 0);
  EXPECT_EQ(gAnswerer.captions.size(), 1u) << "preview and page image say nothing";
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
  // The user cancels the print dialog: nothing is printed, nothing said.
  Set("INKPRESS", "Printer", "1");
  INKPRESSScript(2, 0);
  EXPECT_EQ(PrintPageWave(w, rec), 0);
  Pump(100);
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
  Set("PRINTCOND1", "WavePos", "0,120");
  EXPECT_EQ(PrintPageWave(w, rec), 1);
  Pump(100);
  const EmfRecords r = ReadEmfFileRecords(LastPage());
  EXPECT_EQ(r.polylines, 0);
  EXPECT_NE(r.AllTexts().find("Sleep laboratory"), std::string::npos);
  EXPECT_NE(r.AllTexts().find("Epoch 11 [ "), std::string::npos) << r.AllTexts();
  Close(w);
}

}  // namespace
}  // namespace somnara
