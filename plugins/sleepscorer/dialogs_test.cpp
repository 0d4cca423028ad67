// The plug-in's dialogs under Wine, run modeless on score books of SLEEPCHART records and
// driven by their messages; each leaves its picture in screenshots/ (Japanese only).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "capture.h"
#include "plugins/sleepscorer/scoredialogs_win.h"
#include "resources/sleepscorer/scoredialogs_res.h"
#include "sleepchart.h"

using namespace sleepscorer;

namespace {

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadLibraryA("WIDGETRY.dll"), nullptr);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "scorerdlg-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string program = exe;
    program.resize(program.rfind('\\'));
    factory_ = program + "\\COND\\DEFAULT\\NHYPVIEW.INF";
    book_ = ScoreBook{};
    book_.multiScore = 1;
    book_.epochTime = 30, book_.rate = 200, book_.totalPoints = 28800 * 200;
    for (int t = 0; t < 4; ++t) {
      std::snprintf(book_.standardPaths[t], kPathSize, "%s", factory_.c_str());
      book_.standardFlags[t] = 1;
    }
    std::snprintf(book_.basePath, kPathSize, "%sNIGHT1", folder_.c_str());
    for (HHYPINFO& h : book_.slots) h = NSLEEPCHARTCreateInfo(nullptr, factory_.c_str());
  }
  void TearDown() override {
    if (dlg_) DestroyWindow(dlg_);
    for (HHYPINFO& h : book_.slots)
      if (h) h = NSLEEPCHARTDeleteInfo(h);
    for (const char* f : {"NIGHT1.HYP", "NIGHT1.HYP2", "NIGHT1.HYP3", "NIGHT1.HYP12", "SCORELOAD.INF", "IN.TXT"})
      DeleteFileA((folder_ + f).c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  // A slot that holds a score of n epochs of the given standard.
  void Fill(int slot, int mode, int epochs) {
    HHYPINFO h = book_.slots[slot];
    NSLEEPCHARTCreateStageBuffer(h, epochs);
    NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
    NSLEEPCHARTSetInfo(h, HYPINFO_SCOREMODE, 0, mode);
    for (int e = 0; e < epochs; ++e) NSLEEPCHARTSetStageInfo(h, e, 1 + (e / 7 + slot) % 5, HYPTOPIC_KEEP, 0);
    book_.slotStates[slot] = kScoreOpened;
  }
  HWND Open(const char* name, DLGPROC proc, DialogEnd& state) {
    dlg_ = CreateDialogParamA(GetModuleHandleA(nullptr), name, nullptr, proc, reinterpret_cast<LPARAM>(&state));
    return dlg_;
  }
  void Command(int id, int code = BN_CLICKED) {
    SendMessageA(dlg_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dlg_, id)));
  }
  void Choose(int id, int index) {
    SendDlgItemMessageA(dlg_, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(id, CBN_SELCHANGE);
  }
  LRESULT Count(int id) const { return SendDlgItemMessageA(dlg_, id, CB_GETCOUNT, 0, 0); }
  std::string Text(int id) const {
    char t[128] = {};
    GetDlgItemTextA(dlg_, id, t, sizeof t);
    return t;
  }
  void Picture(const char* name) {
    ShowWindow(dlg_, SW_SHOWNORMAL);
    UpdateWindow(dlg_);
    EXPECT_TRUE(CaptureWindowTree(dlg_, std::string("screenshots/sleepscorer-") + name + "-JP.png")) << name;
  }
  std::string folder_, factory_;
  ScoreBook book_{};
  HWND dlg_ = nullptr;
};

TEST_F(Dialogs, SetupTakesSlotOneAndOkWritesEverySlot) {
  Fill(0, 0, 100);
  Fill(4, 0, 100);
  book_.current = 4;
  book_.openState = kScoreOpened;
  NSLEEPCHARTSetInfo(book_.slots[0], HYPINFO_TOPICENABLE, 0, 2);
  NSLEEPCHARTSetTextInfo(book_.slots[0], HYPTEXT_TOPICLABEL, 0, "Snore");
  NSLEEPCHARTSetInfo(book_.slots[4], HYPINFO_MAXSTAGE, 0, 9);
  book_.standardFlags[2] = book_.standardFlags[3] = 0;
  ScorerSettings set{};
  ReadScorerSettings(set, "no-such-file.ini");
  SetupDialogState st{};
  st.book = &book_, st.set = &set;
  ASSERT_NE(Open("SETUPDLG", SetupDlgProc, st), nullptr);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_ALPHADELTA), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_TOPICCOUNT, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(IDC_TOPICLABEL1), "Snore");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg_, 1325)));
  EXPECT_EQ(Count(IDC_INITTYPE), 2);  // R&K and AASM2007(ADULT) have their files
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg_, IDC_INITTYPE)) || !IsWindowVisible(dlg_));
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(dlg_, IDC_INITTYPE), GWL_STYLE) & WS_VISIBLE);
  Picture("setup");
  Choose(IDC_TOPICCOUNT, 0);
  for (int id : {IDC_TOPICLABEL1, 1325, IDC_TOPICSHORT1, 1329}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg_, id))) << id;
  CheckDlgButton(dlg_, IDC_JUMPLAST, BST_CHECKED);
  Command(IDC_JUMPLAST);
  Command(IDOK);
  EXPECT_EQ(st.result, IDOK);
  EXPECT_EQ(set.lastChgEpoch, 1);
  for (int i = 0; i < kSlots; ++i) {
    EXPECT_EQ(NSLEEPCHARTGetInfo(book_.slots[i], HYPINFO_TOPICENABLE, 0), 0) << i;
    EXPECT_EQ(NSLEEPCHARTGetInfo(book_.slots[i], HYPINFO_MAXSTAGE, 0), 9) << i;
  }
}

TEST_F(Dialogs, SetupListOfOneStandardStaysHidden) {
  book_.standardFlags[1] = book_.standardFlags[2] = book_.standardFlags[3] = 0;
  ScorerSettings set{};
  SetupDialogState st{};
  st.book = &book_, st.set = &set;
  ASSERT_NE(Open("SETUPDLG", SetupDlgProc, st), nullptr);
  EXPECT_EQ(Count(IDC_INITTYPE), 1);
  EXPECT_FALSE(GetWindowLongA(GetDlgItem(dlg_, IDC_INITTYPE), GWL_STYLE) & WS_VISIBLE);
  SendMessageA(dlg_, WM_CLOSE, 0, 0);
  EXPECT_EQ(st.result, IDCANCEL);
}

TEST_F(Dialogs, NewScoreTotalsAndTheSixtySecondChoice) {
  book_.multiScore = 0;
  NewScoreDialogState single{};
  single.book = &book_;
  ASSERT_NE(Open("NEWSCORESETUP", NewScoreDlgProc, single), nullptr);
  EXPECT_EQ(Text(IDC_TOTALEPOCH), "Total Epoch = 960");
  EXPECT_EQ(Count(IDC_EPOCHLIST), 3);
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EPOCHLIST, CB_GETCURSEL, 0, 0), 2);
  Picture("newscore");
  Choose(IDC_EPOCHLIST, 0);
  EXPECT_EQ(Text(IDC_TOTALEPOCH), "Total Epoch = 2880");
  Command(IDCANCEL);
  EXPECT_EQ(single.result, IDCANCEL);
  EXPECT_EQ(book_.epochTime, 30);  // cancelled: nothing changes
  EXPECT_EQ(single.v.epochTime, 10);  // but the working value is kept for the caller
  DestroyWindow(dlg_);

  book_.multiScore = 1;
  NewScoreDialogState multi{};
  multi.book = &book_;
  ASSERT_NE(Open("NEWSCOREXSETUP", NewScoreDlgProc, multi), nullptr);
  ASSERT_EQ(Count(IDC_SCORETYPE), 4);
  // The order: R&K, BABY, AASM2007(ADULT), AASM2007(BABY).
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_SCORETYPE, CB_GETITEMDATA, 1, 0), 3);
  Picture("newscorex");
  Choose(IDC_SCORETYPE, 3);  // AASM2007(BABY)
  EXPECT_EQ(multi.v.epochTime, 30);
  EXPECT_EQ(Count(IDC_EPOCHLIST), 4);
  Choose(IDC_SCORETYPE, 0);  // R&K
  EXPECT_EQ(multi.v.epochTime, 30);
  EXPECT_EQ(Count(IDC_EPOCHLIST), 3);
  Command(IDOK);
  EXPECT_EQ(multi.result, IDOK);
  EXPECT_EQ(book_.scoreType, 0);
}

TEST_F(Dialogs, SelectMarksTheCurrentSlotAndItsButtons) {
  Fill(0, 0, 100);
  Fill(11, 0, 100);
  book_.current = 11;
  SelectDialogState st{};
  st.book = &book_;
  ASSERT_NE(Open("SELECTSCORESETUP", SelectScoreDlgProc, st), nullptr);
  for (int k = 0; k < kSlots; ++k)
    EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_SLOTRADIO1 + k), k == 11 ? BST_CHECKED : BST_UNCHECKED) << k;
  EXPECT_EQ(Text(IDC_SLOTTEXT1 + 11), " Epoch 30  R&K Standard");
  EXPECT_EQ(Text(IDC_SLOTTEXT1 + 2), " No Data ");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg_, IDOK)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg_, IDC_SELECTNEW)));
  Picture("selectscore");
  Command(IDC_SLOTRADIO1 + 2);
  EXPECT_EQ(st.choice, 2);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg_, IDOK)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg_, IDC_SELECTNEW)));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_SLOTRADIO1 + 11), BST_UNCHECKED);
  Command(IDC_SELECTNEW);
  EXPECT_EQ(st.result, IDC_SELECTNEW);
}

TEST_F(Dialogs, CompareListsScoresOfOneStandardAndTheTable) {
  Fill(0, 0, 120);
  Fill(1, 1, 120);  // AASM2007(ADULT)
  Fill(2, 0, 120);
  CompareDialogState st{};
  st.book = &book_;
  ASSERT_NE(Open("CMPSCORESETUP", CompareScoreDlgProc, st), nullptr);
  EXPECT_EQ(Count(IDC_CMPFIRST), 3);
  EXPECT_EQ(Count(IDC_CMPSECOND), 2);  // Score1 and Score3
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_CMPTABLE, LB_GETCOUNT, 0, 0) > 0, true);
  Choose(IDC_CMPSECOND, 1);
  EXPECT_EQ(st.second, 2);
  EXPECT_GT(SendDlgItemMessageA(dlg_, IDC_CMPTABLE, LB_GETCOUNT, 0, 0), 3);
  Picture("comparescores");
  Choose(IDC_CMPFIRST, 1);
  EXPECT_EQ(st.first, 1);
  EXPECT_EQ(Count(IDC_CMPSECOND), 1);
  Command(IDC_CMPCOPY);
  Command(IDOK);
  EXPECT_EQ(st.result, IDOK);
}

TEST_F(Dialogs, ScoreLoadShowsTheHeadAndStoresTheFormat) {
  const std::string inf = folder_ + "SCORELOAD.INF", in = folder_ + "IN.TXT";
  scoreload::StageImportFormat f;
  scoreload::DefaultFormat(f);
  std::strcpy(f.title, "Epoch CSV");
  f.checkEpochNo = 1, f.dataLineBias = 1;
  ASSERT_TRUE(scoreload::WriteFormat(f, 2, inf.c_str()));
  std::strcpy(f.title, "Plain");
  ASSERT_TRUE(scoreload::WriteFormat(f, 5, inf.c_str()));
  std::string text = "Epoch,Stage\r\n";
  for (int i = 1; i <= 40; ++i) text += std::to_string(i) + "," + (i % 3 ? "W" : "2") + "\r\n";
  FILE* out = std::fopen(in.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  scoreload::ScoreImport im;
  ASSERT_TRUE(scoreload::OpenImportFile(im, in.c_str()));
  int32_t type = 2;
  ScoreLoadDialogState st{};
  st.import = &im, st.inf = inf.c_str(), st.path = in.c_str(), st.loadType = &type;
  ASSERT_NE(Open("SCORELOADSETUPEX", ScoreLoadSetupDlgProc, st), nullptr);
  EXPECT_EQ(Count(IDC_LOADFORMAT), 2);
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_LOADPREVIEW, LB_GETCOUNT, 0, 0), 41);
  EXPECT_EQ(Text(IDC_LOADFILE), in);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_LOADEPOCHNO), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg_, IDC_LOADTIMECOL)));
  EXPECT_EQ(Text(IDC_LOADSCORE0 + 8), "1R");
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_LOADDATACOL, CB_GETCURSEL, 0, 0), 1);
  Picture("scoreload");
  // A start epoch outside 0-1000 is refused.
  SetDlgItemTextA(dlg_, IDC_LOADSTARTEPOCH, "2000");
  Command(IDC_LOADSTARTEPOCH, EN_KILLFOCUS);
  EXPECT_EQ(im.startEpoch, 0);
  EXPECT_EQ(Text(IDC_LOADSTARTEPOCH), "0");
  SetDlgItemTextA(dlg_, IDC_LOADSTARTEPOCH, "12");
  Command(IDC_LOADSTARTEPOCH, EN_KILLFOCUS);
  EXPECT_EQ(im.startEpoch, 12);
  CheckDlgButton(dlg_, IDC_LOADTIMECHECK, BST_CHECKED);
  Command(IDC_LOADTIMECHECK);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg_, IDC_LOADTIMECOL)));
  Choose(IDC_LOADSTARTLINE, 1);
  Choose(IDC_LOADSTEP, 2);  // "  2  "
  SetDlgItemTextA(dlg_, IDC_LOADSCORE0 + 1, "Wk");
  Command(IDOK);
  EXPECT_EQ(st.result, IDOK);
  scoreload::StageImportFormat back;
  ASSERT_TRUE(scoreload::ReadFormat(back, 2, inf.c_str()));
  EXPECT_EQ(back.checkTimeSw, 1);
  EXPECT_EQ(back.dataStartLine, 1);
  EXPECT_EQ(back.epochStep, 2);
  EXPECT_STREQ(back.score[1], "Wk");
  // Choosing the other format reads it.
  DestroyWindow(dlg_);
  ASSERT_NE(Open("SCORELOADSETUPEX", ScoreLoadSetupDlgProc, st), nullptr);
  Choose(IDC_LOADFORMAT, 1);
  EXPECT_EQ(type, 5);
  EXPECT_STREQ(im.format.title, "Plain");
  SendMessageA(dlg_, WM_CLOSE, 0, 0);
  EXPECT_EQ(st.result, IDCANCEL);
  scoreload::CloseImportFile(im);
}

INT_PTR CALLBACK Plain(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(Dialogs, TemporaryScoreConfirmation) {
  dlg_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TEMPSCORE), nullptr, Plain, 0);
  ASSERT_NE(dlg_, nullptr);
  for (int id : {IDC_TEMPFIX, IDC_TEMPPREVIOUS, IDCANCEL}) EXPECT_NE(GetDlgItem(dlg_, id), nullptr) << id;
  Picture("tempscore");
}

}  // namespace
