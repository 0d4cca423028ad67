// GRAPHSETUP and its grid under Wine, driven the way the user drives them: the trace count from
// the combo, a kind chosen from the grid's popup for a selected row, a minimum typed over the
// maximum in the in-place edit, Insert Trace from the number column (and its refusal at 16),
// OK keeping the edits, and Cancel after a load restoring the condition in the record and in
// BREATHKIT's slots. Pictures in Japanese and English.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "breathkit.h"
#include "capture.h"
#include "paneutil.h"
#include "plugins/airscan/trends/trendconds.h"
#include "plugins/airscan/trends/trendgrid.h"
#include "plugins/airscan/trends/trendgridwin.h"
#include "resources/airscan/airscan_res.h"

namespace airscan_plug {
namespace {

std::function<void(HWND)> g_drive;
bool g_driven = false;

HWND FindSetup() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        // Visible: the modal dialog shows itself only once its loop is first idle.
        if (GetDlgItem(w, IDC_GRAPHSETUP_GRID) && IsWindowVisible(w)) return *reinterpret_cast<HWND*>(lp) = w, FALSE;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindSetup();
  if (!d || g_driven) return;
  KillTimer(nullptr, id);
  g_driven = true;
  g_drive(d);
}

// The point at the middle of a cell, from the grid's own font metrics.
LPARAM CellPoint(HWND grid, int row, int column) {
  HDC dc = GetDC(grid);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(grid, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(grid, dc);
  RECT rc;
  GetClientRect(grid, &rc);
  const GridSpan s = GridColumnSpan(column, tm.tmAveCharWidth + 1, rc.right);
  const int rowH = tm.tmHeight + 3;
  return MAKELPARAM((s.left + s.right) / 2, row * rowH + rowH / 2);
}

void Click(HWND grid, int row, int column) {
  const LPARAM at = CellPoint(grid, row, column);
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(grid, WM_LBUTTONUP, 0, at);
}

class GraphSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTrendGrid(GetModuleHandleA(nullptr));
    r_ = std::make_unique<RespAnalyInfo>();
    info_ = BRKITCreateInfo(nullptr, nullptr);
    ASSERT_NE(info_, nullptr);
    r_->respInfo = info_;
    r_->engine.channelCount = 2;
    r_->engine.channels[0].signalType = 11, std::strcpy(r_->engine.channels[0].label, "SpO2");
    r_->engine.channels[1].signalType = 15, std::strcpy(r_->engine.channels[1].label, "POS");
    RespTrendReadCondition(*r_, info_, AIRSCAN_FACTORY_COND "\\NRESPTRD1.INF");
    RespTrendAutoChannels(*r_);
    parent_ = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    BRKITDeleteInfo(info_);
    UnregisterTrendGrid(GetModuleHandleA(nullptr));
  }
  INT_PTR Run(std::function<void(HWND)> drive) {
    g_drive = std::move(drive);
    g_driven = false;
    SetTimer(nullptr, 0, 50, Drive);
    const INT_PTR answer = RespGraphSetupDialog(parent_, r_.get());
    EXPECT_TRUE(g_driven);
    return answer;
  }
  std::unique_ptr<RespAnalyInfo> r_;
  HRESPINFO info_ = nullptr;
  HWND parent_ = nullptr;
};

TEST_F(GraphSetupTest, DeleteTraceAsksConfirmation111First) {
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    r_->language = uint16_t(language);
    RespTrendReadCondition(*r_, info_, AIRSCAN_FACTORY_COND "\\NRESPTRD1.INF");
    const int16_t fourth = r_->trend.traces[3].mode;
    ASSERT_EQ(r_->trend.useTrend, 6);
    Run([&](HWND d) {
      HWND grid = GetDlgItem(d, IDC_GRAPHSETUP_GRID);
      Click(grid, 3, GC_NO);
      PaneUtilQueueDialogAnswer(2);  // "ｷｬﾝｾﾙ"
      SendMessageA(grid, WM_COMMAND, kDeleteTraceCommand, 0);
      EXPECT_EQ(r_->trend.useTrend, 6) << "cancelled: nothing deleted";
      PaneUtilQueueDialogAnswer(1);  // OK
      SendMessageA(grid, WM_COMMAND, kDeleteTraceCommand, 0);
      EXPECT_EQ(r_->trend.useTrend, 5);
      EXPECT_EQ(r_->trend.traces[2].mode, fourth) << "the traces below moved up";
      EXPECT_EQ(PaneUtilQueueDialogAnswer(-1), 0) << "each delete asked once";
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
  }
}

TEST_F(GraphSetupTest, OkKeepsTheEditsMadeThroughTheControls) {
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    r_->language = uint16_t(language);
    RespTrendReadCondition(*r_, info_, AIRSCAN_FACTORY_COND "\\NRESPTRD1.INF");
    RespTrendAutoChannels(*r_);
    int comboAfterInsert = -1;
    const INT_PTR answer = Run([&](HWND d) {
      HWND grid = GetDlgItem(d, IDC_GRAPHSETUP_GRID);
      HWND combo = GetDlgItem(d, IDC_GRAPHSETUP_COUNT);
      EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 5);
      EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 16);
      // Seven traces; the seventh becomes SaO2 from the Graph Type popup.
      SendMessageA(combo, CB_SETCURSEL, 6, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GRAPHSETUP_COUNT, CBN_SELCHANGE), LPARAM(combo));
      Click(grid, 7, GC_TYPE);
      SendMessageA(grid, WM_COMMAND, kGridCommandBase + TRACE_SAO2, 0);
      // A minimum of 50 typed over a maximum of 40 on the HR trace (5th).
      r_->trend.traces[4].maxScale = 40, r_->trend.traces[4].minScale = 0;
      SendMessageA(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, CellPoint(grid, 5, GC_MIN));
      HWND edit = GetDlgItem(grid, kGridEditId);
      EXPECT_TRUE(IsWindowVisible(edit));
      // While the cell is edited the grid's filter takes every key, Return and Tab too.
      EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
      SetWindowTextA(edit, "50");
      SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
      EXPECT_FALSE(IsWindowVisible(edit));
      // The EDIT has its own procedure back: its own answer, not the filter's.
      EXPECT_NE(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
      // The minimum above the maximum swapped them: 40 to 50.
      EXPECT_EQ(r_->trend.traces[4].minScale, 40);
      EXPECT_EQ(r_->trend.traces[4].maxScale, 50);
      // Then the technician types the maximum he meant, 120 (the factory's HR scale).
      SendMessageA(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, CellPoint(grid, 5, GC_MAX));
      EXPECT_TRUE(IsWindowVisible(edit));
      SetWindowTextA(edit, "120");
      SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
      EXPECT_EQ(r_->trend.traces[4].maxScale, 120);
      // Insert Trace at row 2 from the number column: eight traces, the combo follows.
      Click(grid, 2, GC_NO);
      SendMessageA(grid, WM_COMMAND, kInsertTraceCommand, 0);
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      comboAfterInsert = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
      // The picture: a kind with its fields, back from the insert.
      SetDlgItemTextA(d, IDC_GRAPHSETUP_TITLE, "Standard 6 Trends");
      CaptureWindowTree(d, std::string("screenshots/airscan-graph-setup-") + (language ? "JP" : "EG") + ".png");
      // The rows past the eight traces are painted as the dialog's face, not left black.
      {
        int w = 0, h = 0;
        const std::vector<uint8_t> rgb = PrintClientRGB(grid, &w, &h);
        const LPARAM at = CellPoint(grid, 12, GC_TITLE);
        const int x = GET_X_LPARAM(at), y = GET_Y_LPARAM(at);
        ASSERT_TRUE(x > 0 && x < w && y > 0 && y < h);
        const uint8_t* px = &rgb[(size_t(y) * w + x) * 3];
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(RGB(px[0], px[1], px[2]), face) << "row 12 of 8 traces";
      }
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(r_->trend.useTrend, 8);
    EXPECT_EQ(comboAfterInsert, 7);
    EXPECT_EQ(r_->trend.traces[1].mode, TRACE_NOTUSED);  // the inserted, empty trace
    EXPECT_EQ(r_->trend.traces[5].mode, TRACE_HR);       // the HR trace moved down by one
    EXPECT_EQ(r_->trend.traces[5].minScale, 40);
    EXPECT_EQ(r_->trend.traces[5].maxScale, 120);
    EXPECT_EQ(r_->trend.traces[7].mode, TRACE_SAO2);
    EXPECT_EQ(r_->trend.traces[7].minScale, 60);
    EXPECT_STREQ(r_->trend.trendTitle, "Standard 6 Trends");
  }
}

TEST_F(GraphSetupTest, InsertIsRefusedAtSixteenTraces) {
  const INT_PTR answer = Run([&](HWND d) {
    HWND grid = GetDlgItem(d, IDC_GRAPHSETUP_GRID);
    HWND combo = GetDlgItem(d, IDC_GRAPHSETUP_COUNT);
    SendMessageA(combo, CB_SETCURSEL, 15, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GRAPHSETUP_COUNT, CBN_SELCHANGE), LPARAM(combo));
    Click(grid, 1, GC_NO);
    SendMessageA(grid, WM_COMMAND, kInsertTraceCommand, 0);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(r_->trend.useTrend, 16);
  EXPECT_EQ(r_->trend.traces[0].mode, TRACE_HYPNOGRAM);
}

TEST_F(GraphSetupTest, CancelAfterALoadRestoresTheRecordAndTheSlots) {
  const INT_PTR answer = Run([&](HWND d) {
    // What Load.. does once a slot is chosen: the file into the record and the slots.
    RespTrendReadCondition(*r_, info_, AIRSCAN_FACTORY_COND "\\NRESPTRD2.INF");
    EXPECT_EQ(BRKITGetTrendInfo(info_, RESPTREND_SLOTCOUNT, 0, 0), 4);
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(r_->trend.useTrend, 6);
  EXPECT_EQ(r_->trend.traces[0].mode, TRACE_HYPNOGRAM);
  EXPECT_EQ(BRKITGetTrendInfo(info_, RESPTREND_SLOTCOUNT, 0, 0), 6);
  EXPECT_EQ(BRKITGetTrendInfo(info_, RESPTREND_MODE, 0, 0), TRACE_HYPNOGRAM);
  char title[80] = {};
  BRKITGetTextInfo(info_, RESPTEXT_TRENDTITLE, 0, title);
  EXPECT_STREQ(title, "Standard 6 Trends");
}


// ---- TRENDLOADSETUP / TRENDSAVESETUP ----------------------------------------------------------

HWND FindSlots() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        if (GetDlgItem(w, IDC_TRENDSLOT1 + 7) && !GetDlgItem(w, IDC_GRAPHSETUP_GRID))
          return *reinterpret_cast<HWND*>(lp) = w, FALSE;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void CALLBACK DriveSlots(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindSlots();
  if (!d || g_driven || !ShownToUser(d)) return;
  KillTimer(nullptr, id);
  g_driven = true;
  g_drive(d);
}

class SlotDialogs : public GraphSetupTest {
 protected:
  void SetUp() override {
    GraphSetupTest::SetUp();
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    folder_ = std::string(base) + "airscan-trendslots\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "COND").c_str(), nullptr);
    CopyFileA(AIRSCAN_FACTORY_COND "\\NRESPTRD2.INF", (folder_ + "COND\\NRESPTRD1.INF").c_str(), FALSE);
    // A condition file without a title.
    WritePrivateProfileStringA("GRAPHINFO", "UseTrend", "3", (folder_ + "COND\\NRESPTRD3.INF").c_str());
    DeleteFileA((folder_ + "COND\\NRESPTRD5.INF").c_str());
    std::strcpy(r_->programFolder, folder_.c_str());
  }
  void TearDown() override {
    for (int n = 1; n <= 8; ++n) DeleteFileA((folder_ + "COND\\NRESPTRD" + std::to_string(n) + ".INF").c_str());
    RemoveDirectoryA((folder_ + "COND").c_str());
    RemoveDirectoryA(folder_.c_str());
    GraphSetupTest::TearDown();
  }
  INT_PTR RunSlots(bool save, std::function<void(HWND)> drive) {
    g_drive = std::move(drive);
    g_driven = false;
    SetTimer(nullptr, 0, 50, DriveSlots);
    const INT_PTR answer = save ? RespTrendSaveDialog(parent_, r_.get()) : RespTrendLoadDialog(parent_, r_.get());
    EXPECT_TRUE(g_driven);
    return answer;
  }
  std::string folder_;
};

std::string Text(HWND d, int id) {
  char b[80] = {};
  GetDlgItemTextA(d, id, b, sizeof b);
  return b;
}

TEST_F(SlotDialogs, LoadOffersOnlyTitledSlotsAndReadsTheChosenOne) {
  for (int language : {1, 0}) {
    r_->language = uint16_t(language);
    RespTrendReadCondition(*r_, info_, AIRSCAN_FACTORY_COND "\\NRESPTRD1.INF");
    const INT_PTR answer = RunSlots(false, [&](HWND d) {
      EXPECT_EQ(Text(d, IDC_TRENDSLOT1), "SaO2 HR Position");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_TRENDSLOT1)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_TRENDSLOT1 + 2)));  // no title
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_TRENDSLOT1 + 4)));  // no file
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
      SendMessageA(GetDlgItem(d, IDC_TRENDSLOT1), BM_CLICK, 0, 0);
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
      CaptureWindowTree(d, std::string("screenshots/airscan-trend-load-") + (language ? "JP" : "EG") + ".png");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(r_->trend.useTrend, 4);
    EXPECT_EQ(r_->trend.traces[0].mode, TRACE_SAO2);
    EXPECT_EQ(BRKITGetTrendInfo(info_, RESPTREND_SLOTCOUNT, 0, 0), 4);
  }
}

TEST_F(SlotDialogs, SaveWritesTheChosenSlotAndWithDefaultAlsoTheSettings) {
  const std::string settings = folder_ + "RESPLOG.INI";
  std::strcpy(r_->respLogIniPath, settings.c_str());
  for (int language : {1, 0}) {
    r_->language = uint16_t(language);
    DeleteFileA(settings.c_str());
    const INT_PTR answer = RunSlots(true, [&](HWND d) {
      EXPECT_EQ(Text(d, IDC_TRENDSLOT1 + 2), "Trend Condition 3");  // no title: the caption, usable
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_TRENDSLOT1 + 2)));
      EXPECT_FALSE(IsDlgButtonChecked(d, IDC_TRENDSAVEDEFAULT));
      SendMessageA(GetDlgItem(d, IDC_TRENDSLOT1 + 5), BM_CLICK, 0, 0);
      if (language == 0) SendMessageA(GetDlgItem(d, IDC_TRENDSAVEDEFAULT), BM_CLICK, 0, 0);
      CaptureWindowTree(d, std::string("screenshots/airscan-trend-save-") + (language ? "JP" : "EG") + ".png");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(answer, 1);
    char title[80];
    TrendConditionTitle((folder_ + "COND\\NRESPTRD6.INF").c_str(), title, sizeof title);
    EXPECT_STREQ(title, "Standard 6 Trends");
    EXPECT_EQ(GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES, language == 0);
  }
  DeleteFileA(settings.c_str());
}

}  // namespace
}  // namespace airscan_plug
