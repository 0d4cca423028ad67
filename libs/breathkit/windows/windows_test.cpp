// The respiration graph, the PLM graph and the event table of BREATHKIT.dll under Wine: their
// drawing into a caller's device context (pixels at known places), the mouse and the popup
// commands with the notifications the owner gets, the editing commands and their
// confirmations, the read-only table, and pictures of the demo night's analysed result.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "breathkit.h"
#include "capture.h"
#include "emfrecords.h"
#include "wintest.h"
#include "png.h"
#include "paneutil.h"
#include "sleepchart.h"

namespace {

constexpr int kId = 1104;
std::vector<int> g_codes;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && lp) g_codes.push_back(HIWORD(wp));
  return DefWindowProcA(w, msg, wp, lp);
}

HWND Host(int w, int h) {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "BRKITTESTHOST";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "BRKITTESTHOST", "AIRSCAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                         nullptr, nullptr);
}

// The notifications posted so far, in order.
std::vector<int> Codes() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  std::vector<int> c;
  c.swap(g_codes);
  return c;
}

HFONT Font() { return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 14)); }

TEXTMETRICA Metrics(HFONT f) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, f);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

// A window made as the respiration plug-in makes them.
HWND Make(const char* cls, HWND parent, RECT at, int id, HRESPINFO info, int slot, DWORD style = 0) {
  HWND w = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                           at.bottom - at.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), 0);
  SendMessageA(w, WM_SIZE, 0, MAKELPARAM(at.right - at.left, at.bottom - at.top));
  SendMessageA(w, RVW_SETOWNER, reinterpret_cast<WPARAM>(parent), id);
  SendMessageA(w, RVW_SETINFO, slot, reinterpret_cast<LPARAM>(info));
  return w;
}

std::string EmptySettings() {
  const char* path = "breathkit-windows-test.ini";
  if (FILE* f = std::fopen(path, "wb")) std::fclose(f);
  return path;
}

RESPINFO& Fields(HRESPINFO h) { return *reinterpret_cast<RESPINFO*>(h); }

// Two hours from 22:00 at 5 points a second, asleep throughout, 2 h across the graphs.
struct Night {
  HRESPINFO h;
  Night() : h(BRKITCreateInfo(nullptr, EmptySettings().c_str())) {
    BRKITSetInfo(h, RESPINFO_DIVTIME, 0, 200);
    BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, 30);
    BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, 7200);
    BRKITSetInfo(h, RESPINFO_STARTTIME, 3, 22);
    BRKITCreateRespBuffer(h, 240);
    BRKITCreateRespIndexData(h, 0);
    BRKITCreateArousalIndexData(h, 0);
    BRKITCreatePLMsIndexData(h, 0);
    RESPINFO& r = Fields(h);
    r.onsetSecond = 0;
    r.sleepEndSecond = 7200;
    r.viewMinutes = 120;
    r.viewStart = 0;
    r.trendEpochOffset = 0;
    r.showCursor = 1;
    r.showArousal = r.showChs = r.showInvChs = r.showPes = 0;
    r.respTrendColor = 0;
    r.respTrendType = 0;
    r.slots[16].minScale = 0, r.slots[16].maxScale = 60;
    r.slots[17].minScale = 0, r.slots[17].maxScale = 10;
    Put(RESPFAMILY_RESP, {{0x1000 | 514, 1800 * 5, 150, 0}, {0x2000 | 257, 3600 * 5, 300, 0}, {512, 5400 * 5, 100, 0}});
    Put(RESPFAMILY_PLMS, {{514, 2000 * 5, 10, 1}, {0x301, 4000 * 5, 10, 0}});
  }
  ~Night() { BRKITDeleteInfo(h); }
  void Put(int family, std::initializer_list<RespIndexRecord> list) const {
    BRKITSetInfo(h, RESPINFO_INDEXCOUNT, family, int32_t(list.size()));
    int32_t i = 0;
    for (const RespIndexRecord& e : list) {
      if (family == RESPFAMILY_RESP) BRKITSetRespIndexData(h, i++, e.code, e.start, e.duration, e.extra);
      else BRKITSetPLMsIndexData(h, i++, e.code, e.start, e.duration, e.extra);
    }
  }
};

// A memory picture filled white, with the window-utility font selected, as a report page is.
struct Page : breathkit_wintest::Page {
  Page(int w_, int h_) : breathkit_wintest::Page(w_, h_, Font()) {}
};

constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kCyan = 0x00FFFF, kGrey = 0x808080;

// The popup texts through the shared watcher, the notifications it caused dropped.
std::vector<std::string> OpenMenu(HWND w, UINT msg, POINT at, std::vector<std::string>* checked = nullptr) {
  return breathkit_wintest::OpenMenu(w, msg, at, checked, [] { Codes(); });
}
using breathkit_wintest::Has;

}  // namespace

// ---- drawing into a device context ----------------------------------------------------------------

TEST(RespGraph, DrawsBothLayoutsIntoADeviceContext) {
  Night n;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, 600, 300}, kId, n.h, 16);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  Page page(600, 300);
  page.Draw(g);
  const TEXTMETRICA tm = page.Tm();
  const int h = tm.tmHeight, a = tm.tmAveCharWidth;
  // The label column: the widest strip label after its 3-px indent and 2 px clear of the frame,
  // at least seven average characters.
  int widest = 0;
  for (const char* label : {"Arousal", "C-Stokes", "Pes"}) widest = std::max(widest, page.TextWidth(label));
  const int x0 = std::max(7 * a, 3 + widest + 2), W = 600 - x0;
  EXPECT_GT(x0, 3 + page.TextWidth("Arousal"));
  const int G = h * 3 / 2, H = 300 - (h + 2) - G - 2, B = G + H;
  const int xA = x0 + 1800 * W / 7200, xH = x0 + 3600 * W / 7200, xU = x0 + 5400 * W / 7200;
  // The central apnoea: blue (class colour 2), half the height for 30 s on 0-60 s.
  EXPECT_EQ(page.At(xA, B - 2), kBlue);
  EXPECT_EQ(page.At(xA, B - H / 2 + 1), kBlue);
  EXPECT_NE(page.At(xA, B - H / 2 - 3), kBlue);
  // The hypopnoea: green (colour 1), the full height for 60 s.
  EXPECT_EQ(page.At(xH, G + 2), kGreen);
  EXPECT_EQ(page.At(xH, B - 2), kGreen);
  // The unclassified apnoea is a bar of the Complex layout.
  EXPECT_EQ(page.At(xU, B - 2), kBlue);
  // Nothing of the cursor in print.
  EXPECT_NE(page.At(x0, G + H / 2), kBlue);

  // With the arousal and Cheyne-Stokes strips, each label stands whole left of its strip's frame.
  Fields(n.h).showArousal = Fields(n.h).showChs = 1;
  Page strips(600, 300);
  strips.Draw(g);
  strips.Save("breathkit-respgraph-print-EG.png");
  for (int k = 0; k < 2; ++k) {
    const int top = 2 * h + k * h;
    EXPECT_EQ(strips.At(x0 - 1, top + h / 2), 0u) << "the frame of strip " << k;
    int ink = -1;
    for (int x = 0; x < x0 - 1; ++x)
      for (int y = top + 1; y < top + h - 1; ++y)
        if (strips.At(x, y) != 0xFFFFFFu) ink = x;
    EXPECT_GT(ink, 3) << "the label of strip " << k;
    EXPECT_LT(ink, x0 - 2) << "the label of strip " << k << " runs into its frame";
  }
  // A graph a few lines high leaves its strips out and keeps the bars in view.
  Fields(n.h).showPes = 1;
  Page low(600, 6 * h);
  low.Draw(g);
  int bars = 0;
  for (int y = 0; y < 6 * h; ++y) bars += low.At(xH, y) == kGreen;
  EXPECT_GE(bars, 2 * h - 2) << "the hypopnoea's bar in a short graph";
  EXPECT_EQ(low.At(x0 - 1, 2 * h + h / 2), 0u) << "the plot's axis where the first strip stood";
  // Its scale values would run together: only the top one is written.
  const int lowG = h * 3 / 2, lowH = 6 * h - (h + 2) - lowG - 2, lowB = lowG + lowH;
  for (int x = x0 - 5 - 2 * a; x < x0 - 4; ++x)
    EXPECT_EQ(low.At(x, lowB - lowH / 4), 0xFFFFFFu) << "a scale value at x " << x;
  Fields(n.h).showPes = 0;
  Fields(n.h).showArousal = Fields(n.h).showChs = 0;

  // Separate: the central apnoea fills row CA, the obstructive hypopnoea row OH, and the
  // unclassified apnoea is not shown.
  SendMessageA(g, WM_COMMAND, 1161, 0);
  EXPECT_EQ(GetWindowWord(g, RESPWND_WORDKIND), 1);
  EXPECT_EQ(Fields(n.h).respTrendType, 1);
  Page sep(600, 300);
  sep.Draw(g);
  EXPECT_EQ(sep.At(xA, G + H / 6 + H / 12), kBlue);
  EXPECT_NE(sep.At(xA, G + H / 12), kBlue);
  EXPECT_EQ(sep.At(xH, G + 3 * H / 6 + H / 12), kGreen);
  for (int y = G + 1; y < B; ++y) ASSERT_NE(sep.At(xU, y), kBlue) << y;
  // A layout that is neither draws nothing.
  SetWindowWord(g, RESPWND_WORDKIND, 2);
  Page none(600, 300);
  none.Draw(g);
  EXPECT_EQ(none.At(xA, B - 2), 0xFFFFFFu);
  DestroyWindow(host);
  Codes();
}

TEST(PlmGraph, DrawsRowsAndColoursIntoADeviceContext) {
  Night n;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_PLMSGRAPH, host, {0, 0, 600, 300}, 1105, n.h, 17);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  Page page(600, 300);
  page.Draw(g);
  const TEXTMETRICA tm = page.Tm();
  const int h = tm.tmHeight, a = tm.tmAveCharWidth;
  const int x0 = 8 * a, W = 600 - x0;
  const int G = 2 * h, A = 300 - 2 * h - h * 3 / 2;
  auto baseline = [&](int r) { return G + (r + 1) * A / 3 - 3; };
  // "PLM-Right-awaking" in a series: colour 4 in the middle row.
  const int xR = x0 + 2000 * W / 7200, xB = x0 + 4000 * W / 7200;
  EXPECT_EQ(page.At(xR, baseline(1) - 1), kCyan);
  EXPECT_NE(page.At(xR, baseline(0) - 1), kCyan);
  // Outside a series: grey, in the "Both" row.
  EXPECT_EQ(page.At(xB, baseline(2) - 1), kGrey);
  // " 16sec" sets the slot's scale and tells the owner.
  Codes();
  SendMessageA(g, WM_COMMAND, 1275, 0);
  EXPECT_EQ(Fields(n.h).slots[17].maxScale, 16);
  EXPECT_EQ(Codes(), std::vector<int>{RVWN_SCALE});
  // ... and checks it the next time the menu opens; the update line shows once a PLM edit is stamped.
  std::vector<std::string> checked;
  auto texts = OpenMenu(g, WM_RBUTTONDOWN, {100, 100}, &checked);
  EXPECT_TRUE(Has(checked, "*1275"));
  ASSERT_EQ(texts.size(), 4u);
  BRKITSetScoreUpdateInfo(n.h, RESPFAMILY_PLMS, 600);
  texts = OpenMenu(g, WM_RBUTTONDOWN, {100, 100});
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[5].rfind("1102:PLM Update Time -- ", 0), 0u) << texts[5];
  DestroyWindow(host);
}

// In the plug-in's panel the graph is a few lines high: its three rows still show the movements.
TEST(PlmGraph, AShortGraphKeepsItsRowsAndTheirMarks) {
  Night n;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_PLMSGRAPH, host, {0, 0, 600, 62}, 1105, n.h, 17);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  Page page(600, 62);
  page.Draw(g);
  const TEXTMETRICA tm = page.Tm();
  const int h = tm.tmHeight, a = tm.tmAveCharWidth;
  // No title, legend or hour numbers: the rows from 2 pixels under the top to 2 above the bottom.
  ASSERT_LT((62 - 2 - (h + 2)) / 3, h);
  const int x0 = 8 * a, W = 600 - x0;
  const int G = 2, A = 62 - 4;
  auto baseline = [&](int r) { return G + (r + 1) * A / 3 - 3; };
  ASSERT_GE(A / 3 - 3, 8);
  const int xR = x0 + 2000 * W / 7200, xB = x0 + 4000 * W / 7200;
  EXPECT_EQ(page.At(xR, baseline(1) - 1), kCyan);
  EXPECT_NE(page.At(xR, baseline(0) - 1), kCyan);
  EXPECT_EQ(page.At(xB, baseline(2) - 1), kGrey);
  DestroyWindow(host);
}

TEST(RespGraph, TheCursorIsDrawnOverTheCachedPictureWhichOnlyLowRefreshLevelsRebuild) {
  Night n;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, 600, 300}, kId, n.h, 16);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  const TEXTMETRICA tm = Metrics(Font());
  const int h = tm.tmHeight, L = 8 * tm.tmAveCharWidth + 2, W = 600 - L;
  const int G = h * 3 / 2, H = 300 - (h + 1) - G - 2, B = G + H;
  const int xA = L + 1800 * W / 7200, xC = L + 900 * W / 7200;
  auto shot = [&](Page& p) { SendMessageA(g, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(p.dc), PRF_CLIENT); };
  SendMessageA(g, RVW_SETCURSOR, 0, 900);
  Page one(600, 300);
  shot(one);
  EXPECT_EQ(one.At(xA, B - 2), kBlue);        // the apnoea
  EXPECT_EQ(one.At(xC, G + H / 2), kBlue);    // the cursor line
  EXPECT_EQ(one.At(xC + 3, G + H / 2), 0xFFF2E9u);  // the cream duration area beside it
  // The alarm line at 15 s of 0-60 s (bit 1 of RESPINFO_SHOWCURSOR).
  Fields(n.h).apneaAlarm = 15;
  Fields(n.h).showCursor = 3;
  SendMessageA(g, RVW_REFRESH, 3, 0);
  Page two(600, 300);
  shot(two);
  EXPECT_EQ(two.At(L + 10, B - H / 4), 0xFF0000u);
  // Without the cursor switch neither line is drawn.
  Fields(n.h).showCursor = 0;
  SendMessageA(g, RVW_REFRESH, 3, 0);
  Page three(600, 300);
  shot(three);
  EXPECT_NE(three.At(xC, G + H / 2), kBlue);
  EXPECT_NE(three.At(L + 10, B - H / 4), 0xFF0000u);
  // An edit elsewhere shows after a refresh of level 0-2, not of level 3.
  BRKITClearRespIndexData(n.h, 0, 0);
  SendMessageA(g, RVW_REFRESH, 3, 0);
  Page kept(600, 300);
  shot(kept);
  EXPECT_EQ(kept.At(xA, B - 2), kBlue);
  SendMessageA(g, RVW_REFRESH, 2, 0);
  Page rebuilt(600, 300);
  shot(rebuilt);
  EXPECT_NE(rebuilt.At(xA, B - 2), kBlue);
  DestroyWindow(host);
  Codes();
}

// With strips above the duration area the unit " (sec)" has a line of its own just above the
// plot, beside the top scale value: the two stand clear of each other.
TEST(RespGraph, TheUnitStandsClearOfTheTopScaleValue) {
  Night n;
  Fields(n.h).showArousal = Fields(n.h).showChs = 1;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, 600, 300}, kId, n.h, 16);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  const TEXTMETRICA tm = Metrics(Font());
  const int h = tm.tmHeight, L = 8 * tm.tmAveCharWidth + 2;
  const int G = h * 3 / 2 + 3 * h;
  Page shot(600, 300);
  SendMessageA(g, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.dc), PRF_CLIENT);
  auto ink = [&](int x, int y) { return shot.At(x, y) == 0u; };
  // The unit's ink: the rows above the top value's text; the value's: the rows below G.
  int unitRight = -1, valueLeft = L;
  for (int y = G - h; y < G - h / 2; ++y)
    for (int x = 0; x < L - 3; ++x)
      if (ink(x, y)) unitRight = std::max(unitRight, x);
  for (int y = G + 1; y < G + h / 2; ++y)
    for (int x = 0; x < L - 3; ++x)
      if (ink(x, y)) valueLeft = std::min(valueLeft, x);
  EXPECT_GT(unitRight, 0) << "the unit is written";
  EXPECT_LT(valueLeft, L - 3) << "the top value is written";
  EXPECT_LT(unitRight + 1, valueLeft) << "the unit runs into the top scale value";
  DestroyWindow(host);
  Codes();
}

// In the proportional face the strip labels are wider than the label column the graphs share:
// each is drawn in the largest smaller size that fits ("Arousal" at more than five sixths of
// the window's font, "C-Stokes" at more than two thirds, where the steps of five sixths and two
// thirds drew them at those) and ends left of its strip's frame.
TEST(RespGraph, AStripLabelTooWideForItsColumnKeepsAsMuchOfTheFontAsFits) {
  Night n;
  Fields(n.h).showArousal = Fields(n.h).showChs = 1;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, 600, 300}, kId, n.h, 16);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  SendMessageA(g, WM_COMMAND, 1154, 0);  // the image copy: the screen's drawing as a metafile
  ASSERT_TRUE(OpenClipboard(host));
  const EmfRecords r = ReadEmfRecords(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
  CloseClipboard();
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(Font(), sizeof lf, &lf), int(sizeof lf));
  const int font = std::abs(int(lf.lfHeight));
  const TEXTMETRICA tm = Metrics(Font());
  const int L = 8 * tm.tmAveCharWidth + 2;
  struct Label {
    const char* text;
    int least;  // percent of the window's font, exclusive
    int height = 0;
    LONG right = 0;
  } labels[] = {{"Arousal", 83}, {"C-Stokes", 67}};
  for (Label& l : labels) {
    for (size_t i = 0; i < r.texts.size(); ++i)
      if (r.texts[i] == l.text) l.height = r.textFontHeights[i], l.right = r.textBounds[i].right;
    EXPECT_GT(100 * l.height, l.least * font) << l.text << ": " << l.height << " of " << font;
    EXPECT_LE(l.right, L) << l.text << " runs into its strip's frame";
  }
  DestroyWindow(host);
  Codes();
}

TEST(RespGraph, ImageCopyAndTableTextCopyGoToTheClipboard) {
  Night n;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, 600, 300}, kId, n.h, 16);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  SendMessageA(g, WM_COMMAND, 1154, 0);
  ASSERT_TRUE(OpenClipboard(host));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  HENHMETAFILE emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  EXPECT_GT(emf ? GetEnhMetaFileBits(emf, 0, nullptr) : 0u, 200u);
  CloseClipboard();
  HWND t = Make(RESPWNDCLASS_RESPLOG, host, {0, 0, 600, 300}, 1103, n.h, 0);
  SendMessageA(t, RVW_SETKIND, RESPFAMILY_RESP, 0);
  SendMessageA(t, WM_COMMAND, 1191, 0);
  ASSERT_TRUE(OpenClipboard(host));
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
    GlobalUnlock(data);
  }
  CloseClipboard();
  EXPECT_NE(text.find('\t'), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  DestroyWindow(host);
  Codes();
}

// ---- the mouse and the commands -------------------------------------------------------------------

TEST(RespGraph, AClickADragAndTheCommandsNotifyTheOwnerInOrder) {
  Night n;
  HWND host = Host(700, 400);
  HWND g = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, 600, 300}, kId, n.h, 16);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  UpdateWindow(g);
  Codes();
  const TEXTMETRICA tm = Metrics(Font());
  const int L = 8 * tm.tmAveCharWidth + 2, W = 600 - L;
  auto secondAt = [&](int x) { return int(std::trunc(7200.0 * (x - L) / W)); };
  // A short click away from the line changes nothing.
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(L + 100, 150));
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(L + 100, 150));
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(SendMessageA(g, RVW_GETCURSOR, 0, 0), 0);
  // Held for 180 ms or more: the cursor goes there and the owner is told once.
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(L + 100, 150));
  Sleep(220);
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(L + 100, 150));
  EXPECT_EQ(SendMessageA(g, RVW_GETCURSOR, 0, 0), secondAt(L + 100));
  // A drag from the line: it follows the mouse and is told once, at the release.
  SendMessageA(g, RVW_SETCURSOR, 0, 3600);
  const int x = L + int(std::trunc(3600.0 * W / 7200));
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 2, 150));
  SendMessageA(g, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(L + W / 4, 150));
  EXPECT_EQ(SendMessageA(g, RVW_GETCURSOR, 0, 0), secondAt(L + W / 4));
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(L + W / 4 + 10, 150));
  EXPECT_EQ(SendMessageA(g, RVW_GETCURSOR, 0, 0), secondAt(L + W / 4 + 10));
  // The popup commands.
  const int16_t arousal = Fields(n.h).showArousal;
  SendMessageA(g, WM_COMMAND, 1228, 0);  // " 96hour"
  EXPECT_EQ(Fields(n.h).viewMinutes, 5760);
  SendMessageA(g, WM_COMMAND, 1255, 0);  // " 60sec"
  SendMessageA(g, WM_COMMAND, 1186, 0);  // " Classfication Type"
  SendMessageA(g, WM_COMMAND, 1150, 0);  // the arousal strip: no notification
  SendMessageA(g, WM_COMMAND, 1155, 0);  // no action
  EXPECT_EQ(Fields(n.h).showArousal, arousal == 0 ? 1 : 0);
  EXPECT_EQ(Codes(), (std::vector<int>{RVWN_CURSOR, RVWN_CURSOR, RVWN_VIEWTIME, RVWN_SCALE, RVWN_SETTING}));
  // The popup shows the choices with their check marks: " 96hour", " 60sec", the colour by type.
  std::vector<std::string> checked;
  const auto texts = OpenMenu(g, WM_RBUTTONDOWN, {L + 50, 100}, &checked);
  ASSERT_GE(texts.size(), 10u);
  EXPECT_EQ(texts[0], "-1:Trend Type");
  EXPECT_EQ(texts[3], "1150:Show Arousal Event Trend");
  EXPECT_FALSE(Has(texts, "1151:Show Pes Event Trend"));  // Pes analysis is off
  for (const char* id : {"*1228", "*1255", "*1186", "*1160"}) EXPECT_TRUE(Has(checked, id)) << id;
  EXPECT_FALSE(Has(checked, "*1211"));
  DestroyWindow(host);
}

// ---- the event table --------------------------------------------------------------------------------

namespace {
struct TableGeometry {
  int c, rowHeight, rows, top;
  int d;
  TableGeometry(int height) {
    const TEXTMETRICA tm = Metrics(Font());
    c = tm.tmAveCharWidth + 1;
    rowHeight = tm.tmHeight + 3;
    rows = (height + 1) / rowHeight;
    top = rowHeight;
    d = height - rowHeight;
  }
  int RowY(int slot) const { return top + slot * d / rows + 2; }
  int TypeX() const { return 4 * c + 8 * c; }
  int ColumnX(int column, int width) const {  // the middle of a further column
    const int rest = 20 * c, each = (width - rest) / 4;
    return rest + (column - 2) * each + each / 2;
  }
};
void Click(HWND w, int x, int y) {
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
}  // namespace

TEST(RespLog, AClickAndTheEditsNotifyTheOwnerInOrder) {
  Night n;
  HWND host = Host(700, 400);
  HWND t = Make(RESPWNDCLASS_RESPLOG, host, {0, 0, 600, 300}, 1103, n.h, 0);
  SendMessageA(t, RVW_SETKIND, RESPFAMILY_RESP, 0);
  SendMessageA(t, RVW_REFRESH, 0, 0);
  UpdateWindow(t);
  Codes();
  const TableGeometry geo(300);
  // The second event's type cell: its start is the cursor.
  Click(t, geo.TypeX(), geo.RowY(1));
  EXPECT_EQ(SendMessageA(t, RVW_GETCURSOR, 0, 0), 3600);
  SendMessageA(t, WM_COMMAND, 2003, 0);  // "Hypopnea(C)": the position stays
  int32_t s, d, x;
  EXPECT_EQ(BRKITGetRespIndexData(n.h, 1, &s, &d, &x), 0x2000 | 258);
  // Its position cell, then "Supine".
  Click(t, geo.ColumnX(4, 600), geo.RowY(1));
  SendMessageA(t, WM_COMMAND, 2001, 0);
  EXPECT_EQ(BRKITGetRespIndexData(n.h, 1, &s, &d, &x), 0x1000 | 258);
  // Delete the first event: cancelled, then confirmed.
  Click(t, geo.TypeX(), geo.RowY(0));
  PaneUtilQueueDialogAnswer(IDCANCEL);
  SendMessageA(t, WM_COMMAND, 2000, 0);
  EXPECT_EQ(BRKITGetRespIndexCount(n.h), 3);
  PaneUtilQueueDialogAnswer(IDOK);
  SendMessageA(t, WM_COMMAND, 2000, 0);
  EXPECT_EQ(BRKITGetRespIndexCount(n.h), 2);
  EXPECT_EQ(BRKITGetRespIndexData(n.h, 0, &s, &d, &x), 0x1000 | 258);
  EXPECT_EQ(SendMessageA(t, RVW_GETCURSOR, 0, 0), 0);  // nothing is selected after a delete
  EXPECT_EQ(Codes(), (std::vector<int>{RVWN_CURSOR, RVWN_EVENTEDIT, RVWN_CURSOR, RVWN_POSITIONEDIT, RVWN_CURSOR,
                                       RVWN_EVENTEDIT}));
  // The cursor from the owner selects the event at that time.
  SendMessageA(t, RVW_SETCURSOR, 0, 3000);
  EXPECT_EQ(SendMessageA(t, RVW_GETCURSOR, 0, 0), 3600);
  EXPECT_TRUE(Codes().empty());
  DestroyWindow(host);
}

TEST(RespLog, ReadOnlyOpensNoMenu) {
  Night n;
  HWND host = Host(700, 400);
  HWND t = Make(RESPWNDCLASS_RESPLOG, host, {0, 0, 600, 300}, 1103, n.h, 0);
  SendMessageA(t, RVW_SETKIND, RESPFAMILY_RESP, 0);
  SendMessageA(t, RVW_REFRESH, 0, 0);
  const TableGeometry geo(300);
  auto texts = OpenMenu(t, WM_RBUTTONUP, {geo.TypeX(), geo.RowY(0)});
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "2000:Delete");
  EXPECT_EQ(texts.back(), "1191:Resp Event Text Copy");
  Fields(n.h).readOnly = 1;
  texts = OpenMenu(t, WM_RBUTTONUP, {geo.TypeX(), geo.RowY(0)});
  EXPECT_TRUE(texts.empty());
  // The right click still selected the cell under it.
  EXPECT_EQ(SendMessageA(t, RVW_GETCURSOR, 0, 0), 1800);
  DestroyWindow(host);
}

// ---- pictures of the demo night ----------------------------------------------------------------------

namespace {
struct DemoNight {
  HHYPINFO hyp = nullptr;
  HRESPINFO info = nullptr;
  bool opened = false;
  DemoNight() {
    hyp = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
    if (!hyp || !NSLEEPCHARTOpenHypnoData(hyp, BREATHKIT_DEMO_HYP)) return;
    NSLEEPCHARTCalculateSleepReport(hyp, 0);
    const int32_t epochs = NSLEEPCHARTGetInfo(hyp, HYPINFO_EPOCHCOUNT, 0);
    const int32_t epochTime = NSLEEPCHARTGetInfo(hyp, HYPINFO_EPOCHTIME, 0);
    info = BRKITCreateInfo(nullptr, EmptySettings().c_str());
    BRKITSetInfo(info, RESPINFO_DIVTIME, 0, 200);
    BRKITSetInfo(info, RESPINFO_EPOCHTIME, 0, epochTime);
    BRKITSetInfo(info, RESPINFO_RECORDSECONDS, 0, epochs * epochTime);
    for (int i = 0; i < 6; ++i) BRKITSetInfo(info, RESPINFO_STARTTIME, i, NSLEEPCHARTGetInfo(hyp, HYPINFO_STARTTIME, i));
    BRKITCreateRespBuffer(info, epochs);
    BRKITCreateRespIndexData(info, 0);
    BRKITCreateArousalIndexData(info, 0);
    BRKITCreatePLMsIndexData(info, 0);
    BRKITSetStageTrendHandle(info, hyp);
    BRKITSetOnsetTimeInfo(info, hyp);
    opened = BRKITOpenRespData(info, BREATHKIT_DEMO_RSP, nullptr) == 1;
    RESPINFO& r = Fields(info);
    r.trendEpochOffset = 0;
    r.viewStart = 0;
    r.viewMinutes = 480;
    r.showArousal = 1;
    r.showChs = 1;
    r.showCursor = 3;
  }
  ~DemoNight() {
    BRKITDeleteInfo(info);
    if (hyp) NSLEEPCHARTDeleteInfo(hyp);
  }
};
}  // namespace

TEST(Pictures, TheDemoNightInAHostFrame) {
  DemoNight night;
  ASSERT_TRUE(night.opened) << "the native build writes the demo night's result: " << BREATHKIT_DEMO_RSP;
  ASSERT_GT(BRKITGetRespIndexCount(night.info), 0);
  // A frame laid out as the respiration plug-in's window: the two graphs above the event table.
  HWND host = Host(1000, 780);
  RECT client;
  GetClientRect(host, &client);
  const int w = client.right;
  HWND resp = Make(RESPWNDCLASS_RESPGRAPH, host, {0, 0, w, 250}, 1104, night.info, 16, 0x201);
  HWND plm = Make(RESPWNDCLASS_PLMSGRAPH, host, {0, 252, w, 452}, 1105, night.info, 17, 0x201);
  HWND log = Make(RESPWNDCLASS_RESPLOG, host, {0, 454, w, client.bottom}, 1103, night.info, 0, 0x201 | WS_VSCROLL);
  const int32_t cursor = 3 * 3600 + 1200;
  for (HWND g : {resp, plm}) {
    SendMessageA(g, RVW_REFRESH, 0, 0);
    SendMessageA(g, RVW_SETCURSOR, 0, cursor);
  }
  struct Family {
    int family;
    const char* name;
  } families[] = {{RESPFAMILY_RESP, "resp"}, {RESPFAMILY_AROUSAL, "arousal"}, {RESPFAMILY_PLMS, "plms"},
                  {RESPFAMILY_PES, "pes"}};
  for (const Family& f : families) {
    SendMessageA(log, RVW_SETKIND, f.family, 0);
    SendMessageA(log, RVW_SETCURSOR, 0, cursor);
    SendMessageA(log, RVW_REFRESH, 0, 0);
    // A selection of rows in the type column, dragged with the mouse.
    const TableGeometry geo(780 - 454 - 4);
    SendMessageA(log, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(geo.TypeX(), geo.RowY(2) + 2));
    SendMessageA(log, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(geo.TypeX(), geo.RowY(4) + 2));
    SendMessageA(log, WM_LBUTTONUP, 0, MAKELPARAM(geo.TypeX(), geo.RowY(4) + 2));
    UpdateWindow(host);
    EXPECT_TRUE(CaptureWindowTree(host, std::string("screenshots/breathkit-graphs-log-") + f.name + "-EG.png"))
        << f.name;
  }
  SendMessageA(log, RVW_SETKIND, RESPFAMILY_RESP, 0);
  SendMessageA(log, RVW_REFRESH, 0, 0);
  SendMessageA(resp, WM_COMMAND, 1161, 0);  // Separate
  SendMessageA(resp, RVW_SETCURSOR, 0, cursor);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-graphs-separate-EG.png"));
  SendMessageA(resp, WM_COMMAND, 1160, 0);
  SendMessageA(resp, WM_COMMAND, 1186, 0);  // coloured by type
  SendMessageA(resp, RVW_SETCURSOR, 0, cursor);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-graphs-complex-EG.png"));
  Codes();
  DestroyWindow(host);
}

TEST(Pictures, TheDeleteConfirmationIsJapanese) {
  HMODULE lib = GetModuleHandleA("BREATHKIT.dll");
  ASSERT_NE(lib, nullptr);
  HWND dlg = CreateDialogParamA(lib, MAKEINTRESOURCEA(104), nullptr,
                                [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; }, 0);
  ASSERT_NE(dlg, nullptr);
  char caption[32] = {};
  GetWindowTextA(dlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "確認");
  ShowWindow(dlg, SW_SHOWNA);
  UpdateWindow(dlg);
  EXPECT_TRUE(CaptureWindowTree(dlg, "screenshots/breathkit-confirm-delete-JP.png"));
  DestroyWindow(dlg);
}
