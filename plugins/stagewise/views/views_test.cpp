// The stager's view windows under Wine, created from STAGEWISE.dll as the plug-in window
// creates them and spoken to by their messages: the information graphs (items, metafiles,
// pictures), the trend window and its graphs, the trend graph setup dialog and the measure window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "paneutil.h"
#include "platform/winskel/canvas.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewstest.h"
#include "plugins/stagewise/window/graphmsgs.h"
#include "sleepchart.h"

namespace stagewise {
namespace {

using namespace views_testing;

struct MetaCount {
  int records = 0, texts = 0, fills = 0, lines = 0;
};
int CALLBACK CountRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
  auto* c = reinterpret_cast<MetaCount*>(p);
  ++c->records;
  if (r->iType == EMR_EXTTEXTOUTA || r->iType == EMR_EXTTEXTOUTW) ++c->texts;
  if (r->iType == EMR_BITBLT || r->iType == EMR_STRETCHBLT || r->iType == EMR_FILLRGN) ++c->fills;
  if (r->iType == EMR_LINETO || r->iType == EMR_POLYLINE || r->iType == EMR_POLYLINE16) ++c->lines;
  return 1;
}
MetaCount CountMetafile(HENHMETAFILE mf) {
  MetaCount c;
  EnumEnhMetaFile(nullptr, mf, CountRecord, &c, nullptr);
  return c;
}

class InfoGraphs : public ViewsFixture {};

TEST_F(InfoGraphs, ItemsThroughTheMessages) {
  HWND page = MakeGraph(kPageGraphClass, 1001);
  HWND fft = MakeGraph(kFftGraphClass, 1004);
  SendMessageA(page, SGM_SETITEM, MAKEWPARAM(SGI_SHOWCOMP, 40), 1);
  EXPECT_EQ(SendMessageA(page, SGM_GETITEM, MAKEWPARAM(SGI_SHOWCOMP, 40), 0), 0);
  EXPECT_EQ(SendMessageA(page, SGM_GETITEM, MAKEWPARAM(SGI_SHOWCOMP, 2), 0), 1);  // the plug-in window's items
  SendMessageA(fft, SGM_SETITEM, MAKEWPARAM(SGI_XMIN, 0), 9);
  EXPECT_EQ(SendMessageA(fft, SGM_GETITEM, MAKEWPARAM(SGI_XMIN, 0), 0), 0);
  EXPECT_EQ(SendMessageA(fft, SGM_GETITEM, MAKEWPARAM(SGI_POPUP, 0), 0), 1);
  SendMessageA(page, SGM_SETOWNER, reinterpret_cast<WPARAM>(parent_), MAKELPARAM(5, 18));
  EXPECT_EQ(GetWindowLongPtrA(page, 24), 5);
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(page, 8)), parent_);
  EXPECT_EQ(SendMessageA(page, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(InfoGraphs, MetafilesHoldTheFrameAndNoData) {
  FillEpoch(*info_, kDemoWake);
  for (const char* cls : {kPageGraphClass, kRemsGraphClass, kEmgGraphClass}) {
    HWND g = MakeGraph(cls, 1000);
    EXPECT_EQ(SendMessageA(g, SGM_GETMETAFILE, 2, 0), 0);
    auto mf = reinterpret_cast<HENHMETAFILE>(SendMessageA(g, SGM_GETMETAFILE, 1, 0));
    ASSERT_NE(mf, nullptr) << cls;
    const MetaCount with = CountMetafile(mf);
    DeleteEnhMetaFile(mf);
    EXPECT_GE(with.texts, 5) << cls;  // title, axis title and labels
    EXPECT_GE(with.lines, 4) << cls;  // the frame
    // The epoch's values are not in it: the same picture without them.
    ClearEpoch(*info_);
    mf = reinterpret_cast<HENHMETAFILE>(SendMessageA(g, SGM_GETMETAFILE, 1, 0));
    const MetaCount without = CountMetafile(mf);
    DeleteEnhMetaFile(mf);
    EXPECT_EQ(with.records, without.records) << cls;
    FillEpoch(*info_, kDemoWake);
    auto wmf = reinterpret_cast<HMETAFILE>(SendMessageA(g, SGM_GETMETAFILE, 0, 0));
    EXPECT_NE(wmf, nullptr);
    if (wmf) DeleteMetaFile(wmf);
  }
  EXPECT_EQ(SendMessageA(MakeGraph(kFftGraphClass, 1004), SGM_GETMETAFILE, 1, 0), 0);
  auto mf = reinterpret_cast<HENHMETAFILE>(SendMessageA(MakeGraph(kScoreGraphClass, 1005), SGM_GETMETAFILE, 1, 0));
  ASSERT_NE(mf, nullptr);
  const MetaCount score = CountMetafile(mf);
  DeleteEnhMetaFile(mf);
  EXPECT_EQ(score.texts + score.lines + score.fills, 0);
}

TEST_F(InfoGraphs, TheFftMarkAndThePageInfoColours) {
  HWND fft = MakeGraph(kFftGraphClass, 1004);
  info_->FFTScoreSw = 1;
  info_->epoch.BandRatio[0] = 1.2f;
  SendMessageA(fft, SGM_UPDATE, 0, 0);
  std::vector<uint32_t> px = Print(fft);
  // The first band's mark (red) lies across the column's middle height.
  const Plot p = PlotOf(fft);
  const int mid = p.B - p.H / 2, x = p.L + p.W / 10;
  EXPECT_EQ(Pixel(px, fft, x, mid), 0xFF0000u);
  info_->FFTScoreSw = 0;
  SendMessageA(fft, SGM_UPDATE, 1, 0);
  px = Print(fft);
  EXPECT_NE(Pixel(px, fft, x, mid), 0xFF0000u);
  // PageInfo: a Delta wave is red; with Delta hidden, the Spindle wave takes red.
  HWND page = MakeGraph(kPageGraphClass, 1001);
  ClearEpoch(*info_);
  AddEvent(*info_, COMP_DELTA, 2.0f, 60.0f);
  AddEvent(*info_, COMP_SPINDLE, 13.0f, 30.0f);
  SendMessageA(page, SGM_UPDATE, 0, 0);
  const Plot q = PlotOf(page);
  const auto at = [&](double hz, double uv) {
    return std::pair<int, int>{int(q.L + hz * q.W / 20), int(q.B - uv * q.H / 100)};
  };
  px = Print(page);
  EXPECT_EQ(Pixel(px, page, at(2, 60).first, at(2, 60).second), 0xFF0000u);
  EXPECT_EQ(Pixel(px, page, at(13, 30).first, at(13, 30).second), 0xFF00FFu);
  SendMessageA(page, SGM_SETITEM, MAKEWPARAM(SGI_SHOWCOMP, COMP_DELTA), 0);
  SendMessageA(page, SGM_UPDATE, 0, 0);
  px = Print(page);
  EXPECT_EQ(Pixel(px, page, at(13, 30).first, at(13, 30).second), 0xFF0000u);
}

// ---- the trend window ------------------------------------------------------------------------

// The owner of the trend window: it counts the notifications it hears.
struct OwnerLog {
  int cursorSet = 0, spanChanged = 0, startChanged = 0, closed = 0;
} g_owner;
LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 1006) {
    if (HIWORD(wp) == TGN_CURSORSET) ++g_owner.cursorSet;
    if (HIWORD(wp) == TGN_SPANCHANGED) ++g_owner.spanChanged;
    if (HIWORD(wp) == TGN_STARTCHANGED) ++g_owner.startChanged;
    if (HIWORD(wp) == TGN_CLOSED) ++g_owner.closed;
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

class TrendWindow : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VIEWSTESTOWNER";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, "VIEWSTESTOWNER", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
    g_owner = OwnerLog{};
    hyp_ = NSLEEPCHARTCreateInfo(nullptr, (ProgramFolder() + "\\COND\\DEFAULT\\NHYPVIEW.INF").c_str());
    ASSERT_NE(hyp_, nullptr);
    NSLEEPCHARTSetInfo(hyp_, HYPINFO_EPOCHTIME, 0, 30);
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(hyp_, 960), 1);
    info_->hypnogram = hyp_;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    ini_ = std::string(temp) + "sv-trend-" + std::to_string(GetCurrentProcessId()) + ".INI";
    std::snprintf(info_->stagewiseIni, kPathSize, "%s", ini_.c_str());
    Night(*info_, hyp_);
  }
  void TearDown() override {
    if (trend_ && IsWindow(trend_)) DestroyWindow(trend_);
    if (owner_) DestroyWindow(owner_);
    if (hyp_) NSLEEPCHARTDeleteInfo(hyp_);
    info_->hypnogram = nullptr;
    DeleteFileA(ini_.c_str());
    UnregisterClassA("VIEWSTESTOWNER", GetModuleHandleA(nullptr));
    ViewsFixture::TearDown();
  }
  void Kinds(std::initializer_list<int16_t> kinds) {
    info_->UseTrend = int16_t(kinds.size());
    int i = 0;
    for (int16_t k : kinds) {
      AUTOSTAGETREND& t = info_->trend[i++];
      t.Mode = k;
      if (k == TREND_BIOSIGNAL) {
        t.ChannelIndex = 6, t.AnalyType = 1, t.MinScale[1] = 0, t.MaxScale[1] = 40, t.DivTime = 1000;
        t.Points = info_->trend[17].Points, t.PointCount = info_->trend[17].PointCount;
        std::snprintf(t.Label, kLabelSize, "Chin EMG");
      }
      if (k == TREND_REMS) std::snprintf(t.Label, kLabelSize, "REMs Trend");
    }
  }
  HWND Open(int cx = 700, int cy = 760) {
    trend_ = CreateWindowExA(0, kTrendWndClass, "Trend Graph Report", 0x10CC0000, 100, 50, cx, cy, owner_, nullptr, lib_,
                             nullptr);
    EXPECT_NE(trend_, nullptr);
    SendMessageA(trend_, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, 0), 0);
    SendMessageA(trend_, TGM_SETOWNER, reinterpret_cast<WPARAM>(owner_), 1006);
    SendMessageA(trend_, TGM_SETINFO, 0, reinterpret_cast<LPARAM>(info_.get()));
    return trend_;
  }
  RECT Band(int i) {
    RECT r;
    GetWindowRect(info_->trend[i].Window, &r);
    MapWindowPoints(nullptr, trend_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  HWND owner_ = nullptr, trend_ = nullptr;
  HHYPINFO hyp_ = nullptr;
  std::string ini_;
};

TEST_F(TrendWindow, SixRecordsSixEqualBandsAndTheUnusedLabel) {
  Kinds({TREND_HYPNOGRAM, TREND_BIOSIGNAL, TREND_ALPHA, TREND_NONE, TREND_DELTA, TREND_KCOMPLEX});
  Open();
  char cls[40];
  const char* expected[6] = {"NHYPHYPNOGRAPH", "NAUTOTBIOGRAPH", "NAUTOTBIOGRAPH", "WIDGETRYSTATIC32", "NAUTOTBIOGRAPH",
                             "NAUTOTBIOGRAPH"};
  int height = -1;
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(info_->trend[i].Window, nullptr) << i;
    GetClassNameA(info_->trend[i].Window, cls, sizeof cls);
    EXPECT_STREQ(cls, expected[i]);
    EXPECT_EQ(GetDlgCtrlID(info_->trend[i].Window), 1450 + i);
    const RECT r = Band(i);
    if (height < 0) height = r.bottom - r.top;
    EXPECT_EQ(r.bottom - r.top, height) << i;
    if (i > 0) {
      EXPECT_GT(r.top, Band(i - 1).top);
    }
  }
  char text[16] = {};
  GetWindowTextA(info_->trend[3].Window, text, sizeof text);
  EXPECT_STREQ(text, "Trend");
  EXPECT_EQ(GetWindowLongPtrA(info_->trend[1].Window, GWLP_ID), 1451);
}

TEST_F(TrendWindow, TheScrollBarAtEqualLengthAndPageRight) {
  Kinds({TREND_HYPNOGRAM, TREND_ALPHA});
  info_->trendViewTime = 480;  // as long as the recording
  Open();
  HWND bar = GetDlgItem(trend_, kTrendScrollId);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(IsWindowEnabled(bar));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
  info_->trendViewTime = 500;  // longer than the recording
  SendMessageA(trend_, TGM_REFRESH, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(bar));
  info_->trendViewTime = 60;
  SendMessageA(trend_, TGM_REFRESH, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(bar));
  SetScrollPos(bar, SB_CTL, 990, FALSE);
  SendMessageA(trend_, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1000);
  EXPECT_EQ(info_->trendViewStart, 28800 - 3600 + 1);
  SendMessageA(trend_, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 200), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 200);
  EXPECT_EQ(info_->trendViewStart, 28800 - 3600 + 1);  // the view follows on release only
  Pump();
  EXPECT_EQ(g_owner.startChanged, 1);
}

TEST_F(TrendWindow, AnEpochPickMovesEveryCursorAndTellsTheOwnerOnce) {
  Kinds({TREND_HYPNOGRAM, TREND_BIOSIGNAL, TREND_ALPHA, TREND_REMS});
  info_->epochOffsetSeconds = 12;
  Open();
  HWND hyp = info_->trend[0].Window;
  SendMessageA(hyp, HYPM_SETEPOCH, 0, 100);
  SendMessageA(trend_, WM_COMMAND, MAKEWPARAM(1450, HYPN_CURSORSET), reinterpret_cast<LPARAM>(hyp));
  Pump();
  for (int i = 1; i < 4; ++i) EXPECT_EQ(SendMessageA(info_->trend[i].Window, TGM_GETCURSOR, 0, 0), 100 * 30 + 12) << i;
  EXPECT_EQ(SendMessageA(trend_, TGM_GETCURSOR, 0, 0), 3012);
  EXPECT_EQ(g_owner.cursorSet, 1);
  // A span chosen in one graph reaches the others and the owner.
  SendMessageA(info_->trend[2].Window, WM_COMMAND, 1632, 0);
  Pump();
  EXPECT_EQ(info_->trendViewTime, 60);
  EXPECT_EQ(g_owner.spanChanged, 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(trend_, kTrendScrollId)));
}

TEST_F(TrendWindow, NoPositionSavedWhileMaximisedAndTheRecordsForgetTheChildren) {
  Kinds({TREND_HYPNOGRAM, TREND_ALPHA});
  Open();
  ShowWindow(trend_, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(trend_));
  info_->trendWindow = trend_;
  DestroyWindow(trend_);
  trend_ = nullptr;
  EXPECT_EQ(GetPrivateProfileIntA("TRENDGRAPH", "Width", -1, ini_.c_str()), -1);
  EXPECT_EQ(info_->trendWindow, nullptr);
  EXPECT_EQ(info_->trend[0].Window, nullptr);
  EXPECT_EQ(g_owner.closed, 1);
  Open();
  DestroyWindow(trend_);
  trend_ = nullptr;
  EXPECT_EQ(GetPrivateProfileIntA("TRENDGRAPH", "Width", -1, ini_.c_str()), 700);
}

TEST_F(TrendWindow, TheTrendGraphCopiesAndItsMetafile) {
  Kinds({TREND_REMS});
  Open();
  HWND g = info_->trend[0].Window;
  SendMessageA(g, WM_COMMAND, 1371, 0);
  ASSERT_TRUE(OpenClipboard(owner_));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  const std::string text(static_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "REMs (REMs Trend)");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 960);
  SendMessageA(g, WM_COMMAND, 1370, 0);
  ASSERT_TRUE(OpenClipboard(owner_));
  EXPECT_NE(GetClipboardData(CF_ENHMETAFILE), nullptr);
  CloseClipboard();
}

}  // namespace
}  // namespace stagewise
