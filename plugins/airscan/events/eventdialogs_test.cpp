// The event import under Wine as the user runs it: the format dialog on a chosen file (its
// head in the preview, another format chosen, a text edited, "読み出し"), the confirmation
// of each family, and the events applied to a BREATHKIT record; the score-set selection and
// the new set's carry-over choices.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture.h"
#include "plugins/airscan/events/eventapply.h"
#include "plugins/airscan/events/eventdialogs.h"
#include "plugins/airscan/events/scoresetdialogs.h"
#include "plugins/airscan/window/testdialogs.h"
#include "resources/airscan/eventimport_res.h"
#include "resources/airscan/scoresets_res.h"

namespace fs = std::filesystem;
using namespace airscan_plug;

namespace {

// What the scripted user does once the dialog is up.
struct Script {
  const char* caption;  // the dialog looked for
  std::string picture;
  void (*act)(HWND d);
  int button;
  bool done = false;
  std::string seen;  // a text read from the dialog
} g_script;
std::string g_dropped;  // the confirmation's line of the events left out

using airscan_testing::FindShownDialog;

void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindShownDialog(g_script.caption);
  if (!d || g_script.done) return;
  KillTimer(nullptr, id);
  g_script.done = true;
  if (g_script.act) g_script.act(d);
  UpdateWindow(d);
  if (!g_script.picture.empty()) {
    EXPECT_TRUE(CaptureWindowTree(d, g_script.picture));
  }
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(g_script.button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, g_script.button)));
}

void Scripted(const char* caption, std::string picture, void (*act)(HWND), int button) {
  g_script = Script{caption, std::move(picture), act, button, false, ""};
  SetTimer(nullptr, 0, 50, Drive);
}

class EventImportDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("airscan-evdlg-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir_);
    fs::copy_file(AIRSCAN_FACTORY_SCORELOAD, dir_ / "SCORELOAD.INF", fs::copy_options::overwrite_existing);
    s_.module = GetModuleHandleA(nullptr);
    s_.inf = (dir_ / "SCORELOAD.INF").string();
    s_.filePath = (dir_ / "events.csv").string();
    // Events of the night in the factory comma format: a header, then kind, start, duration.
    std::ofstream f(s_.filePath, std::ios::binary);
    f << "No,Event,Start,Duration\r\n"
         "1,OA,23:10:05,12.5\r\n"
         "2,ARO-N,23:12:00,4.0\r\n"
         "3,OH,23:20:30,21.0\r\n"
         "4,PLM-B,23:31:10,1.5\r\n"
         "5,Desat,23:31:20,15\r\n"
         "6,CA,23:40:00,11\r\n"
         "7,OA,22:59:00,10\r\n"  // before the start: the next day, past the end of the night
         "8,PLM-L,23:45:00,2";  // the last line without a line feed
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  EventImportSession s_;
};

}  // namespace

TEST_F(EventImportDialogs, FormatDialogPreviewAndReadThenConfirmAndApply) {
  ASSERT_TRUE(ReadImportHead(s_));
  s_.loadType = 1;  // the tab format is current; the user chooses the comma one
  Scripted("スコアイベント読み出し条件設定", "screenshots/airscan-event-import-setup-JP.png",
      [](HWND d) {
        HWND list = GetDlgItem(d, IDC_EVFORMATLIST);
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_EVFORMATLIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        HWND na = GetDlgItem(d, IDC_EVID_RESP + 4);  // NH
        SetWindowTextA(na, "HYP");
        char line[128] = {};
        SendDlgItemMessageA(d, IDC_EVPREVIEW, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
        g_script.seen = line;
        SendDlgItemMessageA(d, IDC_EVPREVIEW, LB_SETCURSEL, 1, 0);
      },
      IDOK);
  ASSERT_EQ(RespScoreLoadShowSetup(nullptr, s_), 1);
  EXPECT_TRUE(g_script.done);
  EXPECT_EQ(g_script.seen, "1,OA,23:10:05,12.5");
  EXPECT_EQ(s_.loadType, 0);
  EXPECT_EQ(s_.format.delimitChar, 0);
  // The format as "読み出し" wrote it.
  RespEventImportFormat written;
  ReadEventFormat(written, 0, s_.inf.c_str());
  EXPECT_STREQ(written.id[0][4], "HYP");

  std::ifstream in(s_.filePath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const EventImport im = ParseEvents(bytes.data(), bytes.size(), s_.format, EventTarget{8 * 3600, {23, 0, 0}});
  EXPECT_EQ(im.count[0], 3);
  EXPECT_EQ(im.count[1], 1);
  EXPECT_EQ(im.count[2], 2);
  EXPECT_EQ(im.dropped[0], 1);

  const std::string settings = (dir_ / "RESPLOG.INI").string();
  std::ofstream(settings).close();
  HRESPINFO info = BRKITCreateInfo(nullptr, settings.c_str());
  BRKITSetInfo(info, RESPINFO_DIVTIME, 0, 10);
  BRKITCreateRespBuffer(info, 8 * 120);
  BRKITCreateRespIndexData(info, 8 * 3600 / 5);
  BRKITCreateArousalIndexData(info, 8 * 3600 / 5);
  BRKITCreatePLMsIndexData(info, 8 * 3600 / 5);
  const char* const kAsk[kEventFamilies] = {"3個の呼吸イベントを読み出しました。", "1個のArousalイベントを読み出しました。",
                                            "2個のPLMイベントを読み出しました。"};
  for (int family = 0; family < kEventFamilies; ++family) {
    // The arousals are declined: their list stays as it was.
    const int button = family == 1 ? IDCANCEL : IDOK;
    Scripted("更新の確認", family == 0 ? "screenshots/airscan-event-import-confirm-JP.png" : "",
        [](HWND d) {
          char text[128] = {};
          GetDlgItemTextA(d, IDC_EVCONFIRMCOUNT, text, sizeof text);
          g_script.seen = text;
          GetDlgItemTextA(d, IDC_EVCONFIRMDROPPED, text, sizeof text);
          g_dropped = text;
        },
        button);
    const int answer = RespScoreLoadConfirm(nullptr, s_.module, family, im.count[family], im.dropped[family]);
    EXPECT_TRUE(g_script.done);
    EXPECT_EQ(g_script.seen, kAsk[family]);
    EXPECT_EQ(g_dropped, family == 0 ? "記録の範囲外の1個は除外しました。" : "");
    EXPECT_EQ(answer, family == 1 ? 2 : 1);
    if (answer == 1) {
      EXPECT_EQ(ApplyEventFamily(info, im, family, PlmGrouping{4, 5, 90}), im.count[family]);
    }
  }
  EXPECT_EQ(BRKITGetInfo(info, RESPINFO_INDEXCOUNT, 0), 3);
  EXPECT_EQ(BRKITGetInfo(info, RESPINFO_INDEXCOUNT, 1), 0);
  EXPECT_EQ(BRKITGetInfo(info, RESPINFO_INDEXCOUNT, 2), 2);
  int32_t start = 0, duration = 0, extra = 0;
  EXPECT_EQ(BRKITGetRespIndexData(info, 0, &start, &duration, &extra) & 0xFFFF, 513);
  EXPECT_EQ(start, 605 * 100);
  EXPECT_EQ(duration, 1250);
  BRKITDeleteInfo(info);
}

TEST_F(EventImportDialogs, CancelLeavesTheFileOfFormatsAsItWas) {
  ASSERT_TRUE(ReadImportHead(s_));
  std::ifstream before(s_.inf, std::ios::binary);
  const std::string was((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
  Scripted("スコアイベント読み出し条件設定", "",
      [](HWND d) {
        HWND box = GetDlgItem(d, IDC_EVPLMSW);
        SendMessageA(box, BM_CLICK, 0, 0);
      },
      IDCANCEL);
  EXPECT_EQ(RespScoreLoadShowSetup(nullptr, s_), 2);
  EXPECT_TRUE(g_script.done);
  EXPECT_EQ(s_.format.familySw[2], 0);  // the click stays in memory
  std::ifstream after(s_.inf, std::ios::binary);
  const std::string is((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
  EXPECT_EQ(is, was);
}

TEST(ScoreSetDialogs, SelectEnablesOnlySetsWithDataAndAnswersTheChoice) {
  const HINSTANCE module = GetModuleHandleA(nullptr);
  int32_t exists[kScoreSets] = {};
  exists[0] = 1, exists[2] = 1;
  struct Seen {
    bool enabledOnEmpty = true, enabledOnThree = false;
  } static seen;
  Scripted("解析スコア選択..", "screenshots/airscan-score-select-JP.png",
           [](HWND d) {
             // Score2 has no data: "選択" is disabled; Score3 has.
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_SCORESET_FIRST + 1, BN_CLICKED), 0);
             seen.enabledOnEmpty = IsWindowEnabled(GetDlgItem(d, IDOK));
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_SCORESET_FIRST + 2, BN_CLICKED), 0);
             seen.enabledOnThree = IsWindowEnabled(GetDlgItem(d, IDOK));
             char status[32] = {};
             GetDlgItemTextA(d, IDC_SCORESTATUS_FIRST + 1, status, sizeof status);
             g_script.seen = status;
           },
           IDOK);
  int chosen = -1;
  EXPECT_EQ(RunSelectScoreDialog(nullptr, module, exists, 0, &chosen), 1);
  EXPECT_TRUE(g_script.done);
  EXPECT_FALSE(seen.enabledOnEmpty);
  EXPECT_TRUE(seen.enabledOnThree);
  EXPECT_EQ(g_script.seen, " No Data ");
  EXPECT_EQ(chosen, 2);
  // "新規作成.." on a set without data, then the carry-over choices.
  Scripted("解析スコア選択..", "",
           [](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_SCORESET_FIRST + 4, BN_CLICKED), 0); }, IDC_SCORENEW);
  EXPECT_EQ(RunSelectScoreDialog(nullptr, module, exists, 0, &chosen), 6);
  EXPECT_EQ(chosen, 4);
  uint16_t carry[3] = {0, 1, 0};
  Scripted("解析スコアの移行選択..", "screenshots/airscan-score-new-JP.png",
           [](HWND d) { SendDlgItemMessageA(d, IDC_CARRYPLM, BM_CLICK, 0, 0); }, IDOK);
  EXPECT_EQ(RunNewScoreDialog(nullptr, module, carry), 1);
  EXPECT_EQ(carry[0], 0);
  EXPECT_EQ(carry[1], 1);
  EXPECT_EQ(carry[2], 1);
  // Cancel keeps the choices.
  Scripted("解析スコアの移行選択..", "", [](HWND d) { SendDlgItemMessageA(d, IDC_CARRYRESP, BM_CLICK, 0, 0); },
           IDCANCEL);
  EXPECT_EQ(RunNewScoreDialog(nullptr, module, carry), 2);
  EXPECT_EQ(carry[0], 0);
  // Closing the selection answers 2.
  Scripted("解析スコア選択..", "", nullptr, IDCANCEL);
  EXPECT_EQ(RunSelectScoreDialog(nullptr, module, exists, 2, &chosen), 2);
}

namespace {

// A record of an 8-hour night holding the events of a text in the factory comma format.
HRESPINFO NightWith(const std::string& settings, const char* text) {
  HRESPINFO info = BRKITCreateInfo(nullptr, settings.c_str());
  BRKITSetInfo(info, RESPINFO_DIVTIME, 0, 200);
  BRKITCreateRespBuffer(info, 960);
  BRKITCreateRespIndexData(info, 0);
  BRKITCreateArousalIndexData(info, 0);
  BRKITCreatePLMsIndexData(info, 0);
  RespEventImportFormat f;
  ReadEventFormat(f, 0, AIRSCAN_FACTORY_SCORELOAD);
  f.dataStartLine = 0;
  const EventImport im = ParseEvents(text, std::strlen(text), f, EventTarget{8 * 3600, {23, 0, 0}});
  for (int family = 0; family < kEventFamilies; ++family) ApplyEventFamily(info, im, family, PlmGrouping{4, 5, 90});
  return info;
}

struct CompareSeen {
  std::string plmOverlap, firstLine, clipboard;
  int lines = 0;
  bool agreed = false;  // the kind agreement counted by hand
} g_compare;

}  // namespace

TEST_F(EventImportDialogs, CompareShowsTheReportOfTwoSetsAndCopiesIt) {
  const std::string settings = (dir_ / "RESPLOG.INI").string();
  std::ofstream(settings).close();
  HRESPINFO one = NightWith(settings, "1,OA,23:10:00,12\n2,OH,23:20:00,20\n3,CA,23:30:00,11\n4,PLM-B,23:40:00,1.5\n");
  HRESPINFO two = NightWith(settings, "1,OA,23:10:02,12\n2,CH,23:20:00,20\n3,PLM-B,23:40:01,1.5\n");
  int32_t exists[kScoreSets] = {};
  exists[0] = 1, exists[2] = 1;
  int32_t overlap[3] = {50, 50, 20};
  CompareSession s;
  s.module = GetModuleHandleA(nullptr);
  s.exists = exists;
  s.set1 = 0, s.set2 = 2;
  for (int f = 0; f < 3; ++f) s.overlap[f] = &overlap[f];
  s.info1 = one, s.info2 = two;
  // The night asleep (stage 2) from its first epoch to its last: the report's window.
  HHYPINFO hyp = NSLEEPCHARTCreateInfo(nullptr, AIRSCAN_HYPNOGRAM_INF);
  NSLEEPCHARTSetInfo(hyp, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTCreateStageBuffer(hyp, 960);
  for (int32_t e = 0; e < 960; ++e) NSLEEPCHARTSetStageInfo(hyp, e, e >= 2 && e < 950 ? HYPSTAGE_S2 : HYPSTAGE_WAKE, 0, 0);
  NSLEEPCHARTCalculateSleepReport(hyp, 0);
  s.hypnogram = hyp;
  int opened = 0;
  s.context = &opened;
  s.open = [](void* c, int, int) { return ++*static_cast<int*>(c) > 0; };
  Scripted("スコア一致率の計算", "screenshots/airscan-score-compare-JP.png",
           [](HWND d) {
             char first[1024] = {};
             SendDlgItemMessageA(d, 1323, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
             g_compare.firstLine = first;
             g_compare.lines = static_cast<int>(SendDlgItemMessageA(d, 1323, LB_GETCOUNT, 0, 0));
             for (int i = 0; i < g_compare.lines; ++i) {
               char line[1024] = {};
               SendDlgItemMessageA(d, 1323, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
               // By hand: apnea with apnea (OA, OA 2 s later), hypopnea with hypopnea (OH, CH), and
               // set 1's CA alone: two of three events agree in kind.
               if (std::strstr(line, "Event Type1 Matrix") && std::strstr(line, "66.67%")) g_compare.agreed = true;
             }
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(1322, BN_CLICKED), 0);
             if (OpenClipboard(d)) {
               if (HANDLE h = GetClipboardData(CF_TEXT)) {
                 g_compare.clipboard = static_cast<const char*>(GlobalLock(h));
                 GlobalUnlock(h);
               }
               CloseClipboard();
             }
             // The PLM family: its tolerance of 2.0 s is selected.
             SendDlgItemMessageA(d, 1324, CB_SETCURSEL, 2, 0);
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(1324, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1324)));
             const LRESULT sel = SendDlgItemMessageA(d, 1590, CB_GETCURSEL, 0, 0);
             char text[32] = {};
             if (sel >= 0) SendDlgItemMessageA(d, 1590, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
             g_compare.plmOverlap = text;
             // Back to the respiratory report for the picture.
             SendDlgItemMessageA(d, 1324, CB_SETCURSEL, 0, 0);
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(1324, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1324)));
           },
           IDOK);
  RunCompareDialog(nullptr, s);
  EXPECT_TRUE(g_script.done);
  EXPECT_GT(g_compare.lines, 5);
  EXPECT_TRUE(g_compare.agreed);
  EXPECT_FALSE(g_compare.firstLine.empty());
  EXPECT_EQ(g_compare.clipboard.substr(0, g_compare.firstLine.size()), g_compare.firstLine);
  EXPECT_EQ(g_compare.plmOverlap, "2.0sec");
  EXPECT_EQ(s.family, 0);
  EXPECT_GE(opened, 2);
  BRKITDeleteInfo(one);
  BRKITDeleteInfo(two);
  NSLEEPCHARTDeleteInfo(hyp);
}
