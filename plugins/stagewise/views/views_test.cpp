// The stager's view windows under Wine, created from STAGEWISE.dll as the plug-in window
// creates them and spoken to by their messages: the information graphs (items, metafiles,
// pictures), the trend window and its graphs, the trend graph setup dialog and the measure window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "paneutil.h"
#include "platform/winskel/canvas.h"
#include "plugins/stagewise/views/reportpictures.h"
#include "plugins/stagewise/views/reportprint.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewstest.h"
#include "plugins/stagewise/window/graphmsgs.h"
#include "sleepchart.h"
#include "wavesieve.h"
#include "plugins/stagewise/views/graphtable.h"
#include "plugins/stagewise/views/trendview.h"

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

// Waves that land on the two fit values (here one on each line, and a run over the top of
// the scale that stands on its top edge) leave the values readable: no pixel of the
// wave colour inside the texts, and the texts still drawn there.
TEST_F(InfoGraphs, TheFitValuesStayReadableOverThePoints) {
  for (const SIZE size : {SIZE{300, 236}, SIZE{330, 90}}) {
    HWND page = MakeGraph(kPageGraphClass, 1001, size.cx, size.cy);
    ClearEpoch(*info_);
    info_->epoch.SpectrumTriple[0] = 1.118f, info_->epoch.SpectrumTriple[1] = 125.356f;
    RECT rc;
    GetClientRect(page, &rc);
    const InfoRect g = InfoGraphRect(rc.right, rc.bottom, uint32_t(GetWindowLongA(page, GWL_STYLE)));
    const Plot q = PlotOf(page);
    HDC dc = GetDC(page);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(page, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(page, dc);
    const int x0 = (q.L + q.R) / 2 + g.left, ch = tm.tmHeight, cw = tm.tmAveCharWidth;
    const auto hz = [&](int x) { return float(x - q.L) * 20.0f / float(q.W); };
    const auto uv = [&](int y) { return float(q.B - y) * 100.0f / float(q.H); };
    // Line 0 from its start, line 1 after its nine leading spaces.
    const RECT line[2] = {{x0, q.T + 1, x0 + 16 * cw, q.T + 1 + ch}, {x0 + 10 * cw, q.T + 1 + ch, x0 + 18 * cw, q.T + 1 + 2 * ch}};
    for (const RECT& r : line) AddEvent(*info_, COMP_DELTA, hz((r.left + r.right) / 2), uv((r.top + r.bottom) / 2));
    for (int i = 0; i < 6; ++i) AddEvent(*info_, COMP_DELTA, hz(x0 + (2 + 2 * i) * cw), 160.0f);
    SendMessageA(page, SGM_UPDATE, 0, 0);
    const std::vector<uint32_t> px = Print(page);
    for (int k = 0; k < 2; ++k) {
      if (line[k].bottom > q.B) continue;  // not room for the line: not drawn
      int wave = 0, inked = 0;  // the wave's red, and the dark of the text
      for (int y = line[k].top; y < line[k].bottom; ++y)
        for (int x = line[k].left; x < line[k].right; ++x) {
          const uint32_t p = Pixel(px, page, x, y);
          wave += p == 0xFF0000u;
          inked += (p & 0xFFu) + (p >> 8 & 0xFFu) + (p >> 16 & 0xFFu) < 384u;
        }
      EXPECT_EQ(wave, 0) << "line " << k << " at " << size.cx << "x" << size.cy;
      EXPECT_GT(inked, 10) << "line " << k << " at " << size.cx << "x" << size.cy;
    }
  }
}

// The score graph on a low window: the eight rows keep a legible height (the table scrolls, a
// vertical bar appears) instead of shrinking to specks; the bar's end shows the last rows, the
// judged stage's row comes into view with its epoch, and a window tall enough has no bar.
TEST_F(InfoGraphs, TheScoreTableScrollsInALowWindow) {
  FillEpoch(*info_, kDemoS2);
  HWND low = MakeGraph(kScoreGraphClass, 1005, 660, 64);
  HDC dc = GetDC(low);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(low, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(low, dc);
  EXPECT_NE(GetWindowLongA(low, GWL_STYLE) & WS_VSCROLL, 0) << "the bar is shown";
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(low, SB_VERT, &si));
  RECT rc;
  GetClientRect(low, &rc);
  EXPECT_EQ(int(si.nPage), rc.bottom);
  EXPECT_GE(si.nMax + 1, 8 * (std::max<int>(int(tm.tmHeight) * 2 / 3, 10) + 2));
  // The row lines down the comparison column's left side, one pixel in: their pitch.
  const auto pitches = [&](HWND g) {
    const std::vector<uint32_t> px = Print(g);
    RECT c;
    GetClientRect(g, &c);
    const int x = 2 + 3 + (c.right - 10) * 94 / 100 + 2;
    std::vector<int> tops;
    bool was = false;
    for (int y = 2; y < c.bottom - 2; ++y) {  // inside the border
      const bool black = Pixel(px, g, x, y) == 0;
      if (black && !was) tops.push_back(y);
      was = black;
    }
    std::vector<int> gaps;
    for (size_t i = 1; i < tops.size(); ++i) gaps.push_back(tops[i] - tops[i - 1]);
    return gaps;
  };
  const std::vector<int> top = pitches(low);
  ASSERT_GE(top.size(), 2u) << "rows seen";
  const int legible = std::max<int>(int(tm.tmHeight) * 2 / 3, 10) + 1;
  for (int gap : top) EXPECT_GE(gap, legible) << ::testing::PrintToString(top);
  SendMessageA(low, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(GetScrollPos(low, SB_VERT), int(si.nMax + 1 - int(si.nPage)));
  const std::vector<int> bottom = pitches(low);
  ASSERT_GE(bottom.size(), 2u);
  for (int gap : bottom) EXPECT_GE(gap, legible) << ::testing::PrintToString(bottom);
  SendMessageA(low, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_LT(GetScrollPos(low, SB_VERT), int(si.nMax + 1 - int(si.nPage)));
  // A judged stage out of view brings its row into view with the next epoch (ST4, green).
  SendMessageA(low, WM_VSCROLL, SB_TOP, 0);
  FillEpoch(*info_, kDemoS4);
  SendMessageA(low, SGM_UPDATE, 0, 0);
  EXPECT_GT(GetScrollPos(low, SB_VERT), 0);
  {
    const std::vector<uint32_t> px = Print(low);
    RECT c;
    GetClientRect(low, &c);
    const int x = 2 + 3 + (c.right - 10) * 81 / 100 + 3;
    int green = 0;
    for (int y = 0; y < c.bottom; ++y) green += Pixel(px, low, x, y) == 0x00FF00u;
    EXPECT_GT(green, 4) << "the ST4 row highlighted in view";
  }
  HWND tall = MakeGraph(kScoreGraphClass, 1005, 596, 236);
  EXPECT_EQ(GetWindowLongA(tall, GWL_STYLE) & WS_VSCROLL, 0) << "no bar where the rows fit";
  // A low window grown tall again loses its bar.
  MoveWindow(low, 1, 30, 660, 236, TRUE);
  EXPECT_EQ(GetWindowLongA(low, GWL_STYLE) & WS_VSCROLL, 0);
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
      GraphTableApply(*info_, GT_TYPE, i, i, kChoiceBase + k);  // the kind's title, signal and type
      t.Mode = k;
      if (k == TREND_BIOSIGNAL) {
        t.ChannelIndex = 6, t.AnalyType = 1, t.MinScale[1] = 0, t.MaxScale[1] = 40, t.DivTime = 1000, t.SelSignal = 6;
        std::snprintf(t.SelLabel, kLabelSize, "Chin");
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

// A child of the trend window printed as the user sees it, 32-bit pixels (0x00RRGGBB), top
// row first.
std::vector<uint32_t> PrintChild(HWND w, int* cx, int* cy) {
  RECT r;
  GetClientRect(w, &r);
  *cx = r.right, *cy = r.bottom;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), *cx, -*cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  PrintTree(w, dc, POINT{0, 0});
  GdiFlush();
  std::vector<uint32_t> px(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + *cx * *cy);
  for (uint32_t& p : px) p &= 0xFFFFFF;
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return px;
}

// One epoch is one x in every graph: the blue cursor line stands in the same column of the
// trend window in the hypnogram and in every trend graph, and the hour ticks (clock time for
// both, as the viewer's time mode says) fall on the same columns.
TEST_F(TrendWindow, TheHypnogramAndTheTrendGraphsShareTheirTimeAxis) {
  Kinds({TREND_HYPNOGRAM, TREND_ALPHA, TREND_KCOMPLEX});
  for (int i = 1; i < 3; ++i) info_->trend[i].Colour[2] = RGB(0, 160, 0);  // only the cursor is blue
  info_->trend[2].AnalyType = 5;  // the K-complex FFT power: a legend and no marks over the ticks
  Open(900, 600);
  for (int32_t t : {3600, 3 * 3600, 7 * 3600 + 1800}) {
    SendMessageA(trend_, TGM_SETCURSOR, 0, t);
    std::vector<int> columns;
    for (int i = 0; i < 3; ++i) {
      int cx = 0, cy = 0;
      const std::vector<uint32_t> px = PrintChild(info_->trend[i].Window, &cx, &cy);
      int best = -1, most = 0;
      for (int x = 0; x < cx; ++x) {
        int n = 0;
        for (int y = 0; y < cy; ++y) n += px[size_t(y) * cx + x] == 0x0000FF;
        if (n > most) most = n, best = x;
      }
      EXPECT_GT(most, cy / 3) << "band " << i << " at " << t;
      columns.push_back(best + Band(i).left);
    }
    EXPECT_EQ(columns[0], columns[1]) << "the hypnogram's cursor at " << t;
    EXPECT_EQ(columns[2], columns[1]) << t;
  }
  // The hour ticks: short black lines standing on each graph's time axis (its longest black row).
  std::vector<std::vector<int>> ticks;
  for (int i : {0, 2}) {
    int cx = 0, cy = 0;
    const std::vector<uint32_t> px = PrintChild(info_->trend[i].Window, &cx, &cy);
    int axis = -1, longest = 0;
    for (int y = 2; y < cy - 2; ++y) {  // inside the frame
      int n = 0;
      for (int x = 2; x < cx - 2; ++x) n += px[size_t(y) * cx + x] == 0;
      if (n > longest) longest = n, axis = y;
    }
    ASSERT_GE(axis, 4) << i;
    std::vector<int> at;
    for (int x = 80; x < cx - 2; ++x)  // right of the value axes
      if (px[size_t(axis - 3) * cx + x] == 0 && px[size_t(axis - 2) * cx + x] == 0 && px[size_t(axis - 3) * cx + x - 1] != 0)
        at.push_back(x + Band(i).left);
    ticks.push_back(at);
  }
  EXPECT_GE(ticks[1].size(), 6u);
  EXPECT_EQ(ticks[0], ticks[1]) << "hypnogram and trend graph hour ticks";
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

TEST_F(TrendWindow, TheCursorIsDraggedAndAQuickClickAwayDoesNothing) {
  Kinds({TREND_ALPHA});
  info_->trendPosition = 4 * 3600;
  Open();
  HWND g = info_->trend[0].Window;
  UpdateWindow(g);  // the cursor column is where it was drawn
  RECT rc;
  GetClientRect(g, &rc);
  // The plot as the graph lays it out from its font.
  HDC dc = GetDC(g);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(g, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(g, dc);
  const int b = 1, LM = tm.tmAveCharWidth * 8 + 2, TM = tm.tmHeight * 3 / 2, BM = tm.tmHeight + 1;
  const TrendAxes a = TrendScreenAxes(b, b, rc.right + b, rc.bottom + b, LM, TM, BM);
  int32_t column = 0;
  ASSERT_TRUE(TrendCursorX(a, *info_, &column));
  const int y = (b + TM + rc.bottom - BM) / 2;
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(column, y));
  SendMessageA(g, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(column + 40, y));
  const int32_t moved = TrendXToTime(a, *info_, column + 40);
  EXPECT_EQ(info_->trendPosition, moved);
  Pump();
  EXPECT_EQ(g_owner.cursorSet, 0);  // no notice while dragging
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(column + 40, y));
  Pump();
  EXPECT_EQ(g_owner.cursorSet, 1);
  // A quick click away from the cursor leaves it.
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(LM + 10, y));
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(LM + 10, y));
  Pump();
  EXPECT_EQ(info_->trendPosition, moved);
  EXPECT_EQ(g_owner.cursorSet, 1);
  // A longer one moves it and tells the owner.
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(LM + 10, y));
  Sleep(220);
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(LM + 10, y));
  Pump();
  EXPECT_EQ(info_->trendPosition, TrendXToTime(a, *info_, LM + 10));
  EXPECT_EQ(g_owner.cursorSet, 2);
}

// ---- the trend graph setup dialog -----------------------------------------------------------

struct SetupDrive {
  AUTOSTAGEINFO* info = nullptr;
  bool ok = true;
  std::string picture;
  int16_t countSeen = 0;
  bool done = false;
  // The cancelled pass types a title in place: what the EDIT answered and what was stored.
  bool editShown = false;
  LRESULT editCode = 0;
  std::string labelSeen{};
  bool captured = false;
} g_setup;

HWND FindDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (std::string(cls) != "#32770" || !GetDlgItem(w, 1510)) return TRUE;
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Clicks the middle of a table cell (record row, column) as the user would.
LPARAM CellAt(HWND table, int row, int column) {
  RECT rc;
  GetClientRect(table, &rc);
  const int unit = int(PaneUtilSharedFont(PANEFONT_WIDTH, 0)) + 1;
  HDC dc = GetDC(table);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(PaneUtilSharedFont(PANEFONT_HANDLE, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(table, dc);
  const int rowH = tm.tmHeight + 8, b = 1;
  const CellSpan span = GraphTableColumnSpan(column, tm.tmAveCharWidth + 1, rc.right - 2 * b);
  (void)unit;
  return MAKELPARAM(b + (span.left + span.right) / 2, b + row * rowH + rowH / 2);
}

void ClickCell(HWND table, int row, int column) {
  const LPARAM at = CellAt(table, row, column);
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(table, WM_LBUTTONUP, 0, at);
}

void CALLBACK DriveSetup(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindDialog();
  // The dialog is found as soon as it exists; it is worked as the user works it once shown.
  if (!d || g_setup.done || !ShownToUser(d)) return;
  KillTimer(nullptr, id);
  g_setup.done = true;
  HWND table = GetDlgItem(d, 1510);
  HWND combo = GetDlgItem(d, 1500);
  SendMessageA(combo, CB_SETCURSEL, 7, 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(1500, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  g_setup.countSeen = g_setup.info->UseTrend;
  ClickCell(table, 8, GT_TYPE);
  SendMessageA(table, WM_COMMAND, kChoiceBase + TREND_THETA, 0);  // the menu's " Theta "
  if (!g_setup.ok) {
    // The Theta trend's title typed in place: the EDIT takes every key while it is open, and
    // Return stores the text at once.
    SendMessageA(table, WM_LBUTTONDBLCLK, MK_LBUTTON, CellAt(table, 8, GT_TITLE));
    HWND edit = GetDlgItem(table, kTitleEditId);
    g_setup.editShown = IsWindowVisible(edit);
    g_setup.editCode = SendMessageA(edit, WM_GETDLGCODE, 0, 0);
    SetWindowTextA(edit, "Theta Band");
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);  // the posted end of the edit
    const char* label = g_setup.info->trend[7].Label;
    g_setup.labelSeen.assign(label, strnlen(label, sizeof g_setup.info->trend[7].Label));
  }
  if (!g_setup.picture.empty()) g_setup.captured = CaptureWindowTree(d, g_setup.picture);
  SendMessageA(d, WM_COMMAND, g_setup.ok ? IDOK : IDCANCEL, 0);
}

class GraphSetup : public TrendWindow {};

TEST_F(GraphSetup, OkKeepsTheEditsAndCancelRestoresThem) {
  for (int language : {1, 0}) {
    info_->language = int16_t(language);
    Kinds({TREND_HYPNOGRAM, TREND_BIOSIGNAL, TREND_ALPHA, TREND_DELTA, TREND_EMG, TREND_REMS, TREND_KCOMPLEX});
    for (int i = 7; i < 16; ++i) info_->trend[i].Mode = TREND_NONE;
    g_setup = SetupDrive{info_.get(), true, std::string("screenshots/stagewise-graph-setup-") + (language ? "JP" : "EG") + ".png"};
    SetTimer(nullptr, 0, 50, DriveSetup);
    EXPECT_EQ(GraphSetupDialog(parent_, info_.get()), 1);
    EXPECT_TRUE(g_setup.done);
    EXPECT_TRUE(g_setup.captured);
    EXPECT_EQ(g_setup.countSeen, 8);
    EXPECT_EQ(info_->UseTrend, 8);
    EXPECT_EQ(info_->trend[7].Mode, TREND_THETA);
    EXPECT_STREQ(info_->trend[7].Label, "Theta Trend");
    EXPECT_EQ(info_->trend[7].DivTime, 30000);
    // Cancel: the count and the records as they were, the title typed in place too.
    info_->UseTrend = 7;
    info_->trend[7].Mode = TREND_NONE;
    const std::string labelBefore = info_->trend[7].Label;
    g_setup = SetupDrive{info_.get(), false, ""};
    SetTimer(nullptr, 0, 50, DriveSetup);
    EXPECT_EQ(GraphSetupDialog(parent_, info_.get()), 2);
    EXPECT_TRUE(g_setup.editShown);
    EXPECT_EQ(g_setup.editCode, DLGC_WANTALLKEYS);
    EXPECT_EQ(g_setup.labelSeen, "Theta Band");
    EXPECT_EQ(info_->UseTrend, 7);
    EXPECT_EQ(info_->trend[7].Mode, TREND_NONE);
    EXPECT_EQ(std::string(info_->trend[7].Label), labelBefore);
  }
}

// ---- the measure window ---------------------------------------------------------------------

class MeasureWindow : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    MeasWndSettings& m = info_->meas;
    m = MeasWndSettings{1, 1, 1, 1, 2, 1, 15, 35, 75, 500, 2500, 25, 1, 1, 75};
    info_->measFilter = WAVESIEVECreateInfo(2);
    info_->slot[0].ChannelIndex = 0;
    AUTOSTAGECHANNEL& c = info_->channel[0];
    c.Rate = 200, c.CalEU = 1, c.CalVU = 1, c.Sensitivity = 10000, c.SignalType = 4;  // 10 uV a unit of CALSize
    c.Page.assign(6000, 0);
    c.PageSamples = 6000;
    // Bursts of slow waves of 0.6 to 0.9 Hz and 50 to 170 uV from peak to peak, over a little
    // alpha and theta.
    const double pi = 3.14159265358979;
    for (int i = 0; i < 6000; ++i) {
      const double t = i / 200.0;
      const double burst = (std::fmod(t, 10.0) < 6.0) ? 1.0 : 0.1;
      const double f = 0.6 + 0.1 * (int(t / 10) % 4);
      c.Page[size_t(i)] = int16_t(std::lround(burst * (55 + 30 * std::sin(0.7 * t)) * std::sin(2 * pi * f * t) +
                                             6 * std::sin(2 * pi * 10 * t) + 5 * std::sin(2 * pi * 5.5 * t)));
    }
    info_->screenHeight = 300, info_->calSize = 10, info_->magNumerator = 1, info_->magDenominator = 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VIEWSTESTMONITOR";
    RegisterClassA(&wc);
    monitor_ = CreateWindowExA(0, "VIEWSTESTMONITOR", "", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 760, nullptr, nullptr,
                               wc.hInstance, nullptr);
    info_->monitorWindow = monitor_;
  }
  void TearDown() override {
    if (info_->measWindow) DestroyWindow(info_->measWindow);
    if (info_->measFilter) WAVESIEVEDeleteInfo(static_cast<FilterInfoHandle>(info_->measFilter));
    info_->measFilter = nullptr;
    DestroyWindow(monitor_);
    UnregisterClassA("VIEWSTESTMONITOR", GetModuleHandleA(nullptr));
    ViewsFixture::TearDown();
  }
  HWND monitor_ = nullptr;
};

TEST_F(MeasureWindow, OverTheMonitorItsCommandsAndCopies) {
  for (int language : {1, 0}) {
    info_->language = int16_t(language);
    MeasWndToggle(parent_, *info_);
    HWND m = info_->measWindow;
    ASSERT_NE(m, nullptr);
    RECT r;
    GetWindowRect(m, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_EQ(r.top, 760 - 760 * 25 / 100 - 1);
    EXPECT_EQ(SendMessageA(m, MWM_GETMETAFILE, 2, 0), 0);
    EXPECT_EQ(SendMessageA(m, MWM_REFRESH, 7, 0), 0);
    SendMessageA(m, WM_COMMAND, 1208, 0);
    EXPECT_EQ(info_->meas.MonMag1, 5);
    EXPECT_EQ(info_->meas.MonMag2, 2);
    SendMessageA(m, WM_COMMAND, 1205, 0);
    SendMessageA(m, WM_COMMAND, 2001, 0);
    ASSERT_TRUE(OpenClipboard(parent_));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    const std::string text(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    CloseClipboard();
    EXPECT_EQ(text.rfind("%TIME\t", 0), 0u);
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 4) << text;  // header lines and the waves
    auto mf = reinterpret_cast<HENHMETAFILE>(SendMessageA(m, MWM_GETMETAFILE, 1, 0));
    EXPECT_NE(mf, nullptr);
    if (mf) DeleteEnhMetaFile(mf);
    EXPECT_TRUE(CaptureWindowTree(m, std::string("screenshots/stagewise-measure-window-") + (language ? "JP" : "EG") + ".png"));
    // A zero sensitivity or screen height draws the page flat instead of dividing.
    info_->channel[0].Sensitivity = 0;
    SendMessageA(m, MWM_REFRESH, 0, 0);
    UpdateWindow(m);
    info_->channel[0].Sensitivity = 10000;
    MeasWndToggle(parent_, *info_);
    EXPECT_EQ(info_->measWindow, nullptr);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_FALSE(IsWindow(m));
  }
}

// ---- pictures ---------------------------------------------------------------------------------

TEST_F(InfoGraphs, PicturesOfTheFiveGraphsOnFourEpochs) {
  struct Shot { DemoEpoch kind; const char* name; };
  RECT area{0, 0, 900, 480};
  SetWindowPos(parent_, nullptr, 0, 0, area.right + 16, area.bottom + 40, SWP_NOZORDER | SWP_NOMOVE);
  SetWindowTextA(parent_, "STAGEWISE");  // the graphs' window stands in for the plug-in's
  const struct { const char* cls; int id; int x, y, cx, cy; } place[5] = {
      {kPageGraphClass, 1001, 2, 2, 300, 236},  {kRemsGraphClass, 1002, 302, 2, 300, 236},
      {kEmgGraphClass, 1003, 602, 2, 296, 236}, {kFftGraphClass, 1004, 2, 240, 300, 236},
      {kScoreGraphClass, 1005, 302, 240, 596, 236}};
  ShowWindow(parent_, SW_SHOWNA);
  EXPECT_STREQ(info_->band[0].Label, "Delta");  // the factory conditions' band labels
  std::vector<HWND> graphs;
  for (const auto& p : place) {
    HWND g = MakeGraph(p.cls, p.id, p.cx, p.cy);
    MoveWindow(g, p.x, p.y, p.cx, p.cy, TRUE);
    graphs.push_back(g);
  }
  for (const Shot& s : {Shot{kDemoWake, "W"}, Shot{kDemoS2, "S2"}, Shot{kDemoS4, "S4"}, Shot{kDemoREM, "REM"}}) {
    FillEpoch(*info_, s.kind);
    for (HWND g : graphs) SendMessageA(g, SGM_UPDATE, 0, 0);
    for (const char* lang : {"JP", "EG"})
      EXPECT_TRUE(CaptureWindowTree(parent_, std::string("screenshots/stagewise-info-graphs-") + s.name + "-" + lang + ".png"));
  }
}

// The pictures show the demo night, the night of the report pages beside them.
TEST_F(TrendWindow, PictureOfTheWholeNight) {
  const std::vector<int16_t> demo = DemoNightStages();
  if (!demo.empty()) Night(*info_, hyp_, demo);
  for (int language : {1, 0}) {
    info_->language = int16_t(language);
    Kinds({TREND_HYPNOGRAM, TREND_BIOSIGNAL, TREND_ALPHA, TREND_DELTA, TREND_EMG, TREND_REMS, TREND_KCOMPLEX});
    info_->trend[2].AnalyType = 7, info_->trend[2].MaxScale[7] = 100;
    info_->trend[3].AnalyType = 7, info_->trend[3].MaxScale[7] = 100;
    info_->trend[4].AnalyType = 8, info_->trend[4].MaxScale[8] = 40;
    info_->trend[5].AnalyType = 6, info_->trend[5].MaxScale[6] = 20;
    info_->trend[6].AnalyType = 6, info_->trend[6].MaxScale[6] = 10;
    info_->trendPosition = 3 * 3600;
    Open(900, 860);
    SendMessageA(trend_, TGM_SETCURSOR, 0, 3 * 3600);
    UpdateWindow(trend_);
    EXPECT_TRUE(CaptureWindowTree(trend_, std::string("screenshots/stagewise-trend-window-") + (language ? "JP" : "EG") + ".png"));
    DestroyWindow(trend_);
    trend_ = nullptr;
  }
}

// "Print Setup..." of the trend window's menu opens the printing library's printer set-up.
TEST_F(TrendWindow, PrintSetupOpensThePrinterSetUp) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string printer = std::string(temp) + "sv-trend-setup-" + std::to_string(GetCurrentProcessId()) + ".INI";
  WritePrivateProfileStringA("INKPRESS", "Orientation", "1", printer.c_str());
  ASSERT_EQ(INKPRESSStart(printer.c_str()), 1);
  Kinds({TREND_HYPNOGRAM, TREND_ALPHA});
  Open();
  HMENU menu = GetMenu(trend_);
  ASSERT_NE(menu, nullptr);
  const UINT state = GetMenuState(menu, 4002, MF_BYCOMMAND);
  ASSERT_NE(state, UINT(-1)) << "the menu holds Print Setup...";
  EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0u);
  INKPRESSScript(-1, 0);
  ASSERT_EQ(INKPRESSScript(1, 1), 1) << "the set-up's answer, OK, waits";
  SendMessageA(trend_, WM_COMMAND, MAKEWPARAM(4002, 0), 0);  // the menu item chosen
  EXPECT_EQ(INKPRESSScript(0, 0), 0) << "the printer set-up was not asked";
  EXPECT_TRUE(IsWindow(trend_));
  INKPRESSScript(-1, 0);
  DeleteFileA(printer.c_str());
}

// The trend window's menu is one menu in both languages, its texts as they stand.
TEST_F(TrendWindow, MenuIsTheSameInBothLanguages) {
  Kinds({TREND_HYPNOGRAM, TREND_ALPHA});
  for (int language : {1, 0}) {
    info_->language = int16_t(language);
    Open();
    HMENU menu = GetMenu(trend_);
    ASSERT_NE(menu, nullptr) << language;
    std::string texts;
    for (int top = 0; top < GetMenuItemCount(menu); ++top) {
      char t[64] = {};
      GetMenuStringA(menu, top, t, sizeof t, MF_BYPOSITION);
      texts += std::string(t) + "|";
    }
    char t[64] = {};
    for (UINT id : {4007u, 4010u, 4011u}) {
      GetMenuStringA(menu, id, t, sizeof t, MF_BYCOMMAND);
      texts += std::string(t) + "|";
    }
    GetMenuStringA(GetSubMenu(menu, 1), 0, t, sizeof t, MF_BYPOSITION);
    texts += t;
    EXPECT_EQ(texts, "&File|&Edit|Setup(&S)|&Help|Report Information (Text)...|Engulish|Japanese|Clipborad Copy") << language;
    DestroyWindow(trend_);
    trend_ = nullptr;
  }
}

// The Trend Summary page: the header over the trend window's hypnogram and trend graphs, each
// drawn into its band of the page as the virtual printer files it, in both languages.
TEST_F(TrendWindow, PictureOfTheTrendSummaryPage) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string stem = std::string(temp) + "sv-trend-report-" + std::to_string(GetCurrentProcessId());
  const std::string printer = stem + ".INI", layout = stem + ".INF";
  WritePrivateProfileStringA("INKPRESS", "PrintFolder", (stem + "-prints").c_str(), printer.c_str());
  WritePrivateProfileStringA("INKPRESS", "Orientation", "1", printer.c_str());
  WritePrivateProfileStringA("INKPRESS", "ColorKind", "2", printer.c_str());
  ASSERT_EQ(INKPRESSStart(printer.c_str()), 1);
  CreateDirectoryA("screenshots", nullptr);
  std::ifstream in(ProgramFolder() + "\\COND\\ASTAGERPTX.INF", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  ASSERT_GT(all.str().size(), 1000u) << "the factory layout is installed";
  const std::vector<int16_t> demo = DemoNightStages();
  if (!demo.empty()) Night(*info_, hyp_, demo);
  const int32_t start[3] = {2026, 12, 15};
  for (int i = 0; i < 3; ++i) NSLEEPCHARTSetInfo(hyp_, HYPINFO_STARTTIME, i, start[i]);
  NSLEEPCHARTCalculateSleepReport(hyp_, 0);
  for (int language : {1, 0}) {
    std::ofstream(layout, std::ios::binary) << (language ? stagewise_test::JapaneseLayout(all.str()) : all.str());
    for (const stagewise_test::Patient& p : stagewise_test::kPatient) NSLEEPCHARTSetPatientText(hyp_, p.id, language ? p.ja : p.en);
    info_->language = int16_t(language);
    std::snprintf(info_->reportLayoutFile, kPathSize, "%s", layout.c_str());
    INKPRESSSetSettingsFile(info_->reportLayoutFile);
    Kinds({TREND_HYPNOGRAM, TREND_BIOSIGNAL, TREND_ALPHA, TREND_DELTA, TREND_EMG, TREND_REMS});
    info_->trend[2].AnalyType = 7, info_->trend[2].MaxScale[7] = 100;
    info_->trend[3].AnalyType = 7, info_->trend[3].MaxScale[7] = 100;
    info_->trend[4].AnalyType = 8, info_->trend[4].MaxScale[8] = 40;
    info_->trend[5].AnalyType = 6, info_->trend[5].MaxScale[6] = 20;
    Open(900, 860);
    info_->trendWindow = trend_;
    info_->reportKind = 1;
    info_->reportForm = 1;
    HENHMETAFILE emf = ReportToMetafile(owner_, *info_);
    ASSERT_NE(emf, nullptr);
    const EmfRecords records = ReadEmfRecords(emf);
    EXPECT_GT(records.polylines + records.lines, 20) << "the graphs drew into their bands";
    const std::string lang = language ? "JP" : "EG";
    EXPECT_TRUE(WriteEmfPng(emf, "screenshots/stagewise-report-trend-summary-" + lang + ".png", 1240));
    DeleteEnhMetaFile(emf);
    info_->trendWindow = nullptr;
    DestroyWindow(trend_);
    trend_ = nullptr;
  }
  EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left behind";
  DeleteFileA(printer.c_str());
  DeleteFileA(layout.c_str());
}

}  // namespace
}  // namespace stagewise
