// The hypnogram, stage panel and score log windows under Wine: their messages and
// notifications, the cached picture, clipboard copies, drawing into a device context, GDI
// objects, and pictures of the demo night (screenshots/).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paneutil.h"
#include "png.h"
#include "sleepchart.h"
#include "widgetry.h"

namespace {

constexpr int kId = 77;
std::vector<std::pair<HWND, int>> g_codes;  // (receiver, code)

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kId) g_codes.push_back({w, HIWORD(wp)});
  return DefWindowProcA(w, msg, wp, lp);
}

HWND Host(int w = 1200, int h = 800) {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HYPTESTHOST";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "HYPTESTHOST", "host", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

std::vector<std::pair<HWND, int>> Codes() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  std::vector<std::pair<HWND, int>> c;
  c.swap(g_codes);
  return c;
}
std::vector<int> CodesOnly() {
  std::vector<int> c;
  for (auto& p : Codes()) c.push_back(p.second);
  return c;
}

HWND Make(const char* cls, HWND parent, int w, int h, DWORD style = 0) {
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent,
                         reinterpret_cast<HMENU>(INT_PTR(kId)), nullptr, nullptr);
}

std::string Factory() { return "COND\\DEFAULT\\NHYPVIEW.INF"; }

// A record of n epochs: Wake, S2 and REM in turn by tens, 30-s epochs from 22:30.
HHYPINFO NewRecord(int n, const std::string& settings = Factory()) {
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, settings.c_str());
  NSLEEPCHARTCreateStageBuffer(h, n);
  for (int e = 0; e < n; ++e) NSLEEPCHARTSetStageInfo(h, e, (e / 10) % 3 == 0 ? 1 : (e / 10) % 3 == 1 ? 4 : 2, 0, 0);
  NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTSetInfo(h, HYPINFO_VIEWEPOCH, 0, 0);
  NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, 3, 22);
  NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, 4, 30);
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 0);
  return h;
}

void Attach(HWND w, HHYPINFO h, HWND owner, int view = 0) {
  SendMessageA(w, HYPM_SETINFO, view, reinterpret_cast<LPARAM>(h));
  SendMessageA(w, HYPM_SETOWNER, reinterpret_cast<WPARAM>(owner), 0);
  SendMessageA(w, HYPM_REFRESH, 0, 0);
}

// ---- pictures ----
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x] & 0xFFFFFF; }
  int count(uint32_t c) const {
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) == c;
    return n;
  }
  bool Save(const std::string& file) const {
    CreateDirectoryA("screenshots", nullptr);
    std::vector<uint8_t> rgb;
    for (uint32_t v : px) rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    return WritePng("screenshots/" + file, w, h, rgb);
  }
};

struct Canvas {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  int w, h;
  Canvas(int w_, int h_, uint32_t fill = 0xFFFFFF) : w(w_), h(h_) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, dib);
    for (int i = 0; i < w * h; ++i) static_cast<uint32_t*>(bits)[i] = fill;
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
  Picture Take() const {
    GdiFlush();
    Picture p{w, h, {}};
    p.px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + w * h);
    return p;
  }
};

// The window as it prints itself, with its visible children over it.
Picture Print(HWND w) {
  RECT cr;
  GetClientRect(w, &cr);
  Canvas c(cr.right, cr.bottom, 0xC0C0C0);
  SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc), PRF_CLIENT);
  for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) continue;  // the host itself is hidden
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    SetViewportOrgEx(c.dc, r.left, r.top, nullptr);
    SendMessageA(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc), PRF_CLIENT);
  }
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  return c.Take();
}

int GdiObjects() {
  int n = 0;
  for (uintptr_t i = 1; i < 0x10000; ++i) n += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) ? 1 : 0;
  return n;
}

class HypWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    host = Host();
    other = Host();
    Codes();
  }
  void TearDown() override {
    DestroyWindow(host);
    DestroyWindow(other);
    for (HHYPINFO h : records) NSLEEPCHARTDeleteInfo(h);
    PaneUtilQueueDialogAnswer(-1);
  }
  HHYPINFO Rec(int n) { return records.emplace_back(NewRecord(n)); }
  HWND host = nullptr, other = nullptr;
  std::vector<HHYPINFO> records;
};

TEST_F(HypWindows, ClassesAreRegisteredWithTheSharedAttributes) {
  HMODULE dll = GetModuleHandleA("SLEEPCHART.dll");
  ASSERT_NE(dll, nullptr);
  for (const char* name : {HYPCLASS_HYPNOGRAPH, HYPCLASS_STAGEPANEL, HYPCLASS_SCORELOG}) {
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(dll, name, &wc)) << name;
    EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) << name;
    EXPECT_GE(wc.cbWndExtra, 26) << name;
    HWND w = Make(name, host, 200, 100);
    EXPECT_EQ(SendMessageA(w, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS) << name;
    DestroyWindow(w);
  }
}

TEST_F(HypWindows, UnattachedOrDeletedRecordIsRefused) {
  HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 400, 200);
  HWND log = Make(HYPCLASS_SCORELOG, host, 300, 200);
  RECT rc{0, 0, 100, 100};
  EXPECT_EQ(SendMessageA(g, HYPM_GETEPOCH, 0, 0), -1);
  EXPECT_EQ(SendMessageA(g, HYPM_GETTIME, 0, 0), -1);
  EXPECT_EQ(SendMessageA(g, HYPM_DRAW, 0, reinterpret_cast<LPARAM>(&rc)), -1);
  EXPECT_EQ(SendMessageA(log, HYPM_GETEPOCH, 0, 0), 0);
  const Picture blank = Print(g);
  EXPECT_EQ(blank.count(0xC0C0C0), blank.w * blank.h);  // nothing but the background
  // A record deleted under the windows is never read again.
  HHYPINFO h = NewRecord(100);
  Attach(g, h, host);
  Attach(log, h, host);
  SendMessageA(g, HYPM_SETEPOCH, 0, 5);
  EXPECT_EQ(SendMessageA(g, HYPM_GETEPOCH, 0, 0), 5);
  NSLEEPCHARTDeleteInfo(h);
  EXPECT_EQ(SendMessageA(g, HYPM_GETEPOCH, 0, 0), -1);
  SendMessageA(g, HYPM_REFRESH, 0, 0);
  SendMessageA(log, HYPM_SETEPOCH, 0, 3);
  SendMessageA(g, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 100));
  Print(g);
  Print(log);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(HypWindows, HypnogramEpochTimeAndClicks) {
  HHYPINFO h = Rec(960);
  HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 1000, 240);
  Attach(g, h, other);
  SendMessageA(g, HYPM_SETEPOCH, 0, 100);
  EXPECT_EQ(SendMessageA(g, HYPM_GETEPOCH, 0, 0), 100);
  EXPECT_EQ(SendMessageA(g, HYPM_GETTIME, 0, 0), 3000);
  SendMessageA(g, HYPM_SETTIME, 0, 3660);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 122);
  // A click held 200 ms moves the cursor; past the last epoch it stops at the last one.
  SendMessageA(g, WM_LBUTTONDOWN, 0, MAKELPARAM(990, 150));
  Sleep(200);
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(2000, 150));
  EXPECT_EQ(SendMessageA(g, HYPM_GETEPOCH, 0, 0), 959);
  auto codes = Codes();
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].first, other);  // to the owner, not the parent
  EXPECT_EQ(codes[0].second, HYPN_CURSORSET);
  // A drag of the cursor: grab, drag, set.
  SendMessageA(g, HYPM_SETEPOCH, 0, 480);
  const Picture shown = Print(g);
  int x = 0;  // the blue cursor line
  while (x < shown.w && shown.at(x, 120) != 0x0000FF) ++x;
  ASSERT_LT(x, shown.w);
  SendMessageA(g, WM_LBUTTONDOWN, 0, MAKELPARAM(x, 120));
  SendMessageA(g, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 100, 120));
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(x + 100, 120));
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_CURSORGRAB, HYPN_CURSORDRAG, HYPN_CURSORSET}));
  EXPECT_GT(SendMessageA(g, HYPM_GETEPOCH, 0, 0), 480);
}

TEST_F(HypWindows, HypnogramScrollAndRange) {
  HHYPINFO h = Rec(960);
  HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 800, 200, WS_HSCROLL);
  NSLEEPCHARTSetInfo(h, HYPINFO_VIEWEPOCH, 0, 120);
  Attach(g, h, host);
  SendMessageA(g, WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_TRUE(CodesOnly().empty());
  SendMessageA(g, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_VIEWSTART, 0), 30);
  SendMessageA(g, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_VIEWSTART, 0), 30);
  SendMessageA(g, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_VIEWSTART, 0), 300);
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_SCROLLED, HYPN_THUMBTRACK, HYPN_SCROLLED}));
  SendMessageA(g, WM_COMMAND, 1204, 0);  // "  1hour"
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_VIEWEPOCH, 0), 120);
  SendMessageA(g, WM_COMMAND, 1206, 0);  // "  3hour"
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_VIEWEPOCH, 0), 360);
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_RANGE, HYPN_RANGE}));
}

TEST_F(HypWindows, CursorMovesRepaintFromTheCachedPicture) {
  HHYPINFO h = Rec(960);
  HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 960 + 64, 240);
  Attach(g, h, host);
  const Picture before = Print(g);
  // Stages changed without a refresh: a cursor move and a repaint still show the old picture.
  for (int e = 0; e < 960; ++e) NSLEEPCHARTSetStageInfo(h, e, 6, 0, 0);
  SendMessageA(g, HYPM_SETEPOCH, 0, 300);
  const Picture moved = Print(g);
  int differing = 0;
  for (size_t i = 0; i < before.px.size(); ++i) differing += (before.px[i] & 0xFFFFFF) != (moved.px[i] & 0xFFFFFF);
  EXPECT_GT(differing, 0);     // the cursor line moved
  EXPECT_LT(differing, 2 * 240);  // and nothing else: two pixel columns at most
  SendMessageA(g, HYPM_REFRESH, 1, 0);
  const Picture rebuilt = Print(g);
  differing = 0;
  for (size_t i = 0; i < before.px.size(); ++i) differing += (before.px[i] & 0xFFFFFF) != (rebuilt.px[i] & 0xFFFFFF);
  EXPECT_GT(differing, 2000);  // now every epoch sits in the Stage 4 row
}

TEST_F(HypWindows, ClipboardTakesTheScoreTextAndThePicture) {
  HHYPINFO h = Rec(50);
  HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 600, 200);
  Attach(g, h, host);
  SendMessageA(g, WM_COMMAND, 1358, 0);
  ASSERT_TRUE(OpenClipboard(host));
  HANDLE text = GetClipboardData(CF_TEXT);
  ASSERT_NE(text, nullptr);
  const std::string s(static_cast<const char*>(GlobalLock(text)));
  GlobalUnlock(text);
  CloseClipboard();
  EXPECT_NE(s.find("\r\n"), std::string::npos);
  EXPECT_GT(s.size(), 50u);
  SendMessageA(g, WM_COMMAND, 1357, 0);
  ASSERT_TRUE(OpenClipboard(host));
  auto picture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(GetEnhMetaFileBits(picture, 0, nullptr), 1000u);
  CloseClipboard();
}

TEST_F(HypWindows, DrawingIntoADeviceContextMonochromeIsBlackOnly) {
  HHYPINFO h = Rec(960);
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 1);  // the stages are drawn all the same
  for (int mono : {1, 0}) {
    Canvas c(900, 300);
    SelectObject(c.dc, reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 2)));
    RECT rc{10, 10, 890, 290};
    EXPECT_EQ(NSLEEPCHARTDrawHypnoGraph(h, int16_t(mono), c.dc, &rc, 1), 0);
    const Picture p = c.Take();
    int black = 0, other = 0;
    for (uint32_t v : p.px) {
      v &= 0xFFFFFF;
      black += v == 0;
      other += v != 0 && v != 0xFFFFFF;
    }
    EXPECT_GT(black, 1000) << mono;
    if (mono) {
      EXPECT_EQ(other, 0);
      p.Save("hypnogram-print-mono-EG.png");
    } else {
      EXPECT_GT(p.count(0x00FF00), 100);  // Stage 2 in green (palette colour 2)
      EXPECT_GT(p.count(0xFF0000), 100);  // REM in red (1)
    }
  }
  EXPECT_EQ(NSLEEPCHARTDrawHypnoGraph(nullptr, 0, nullptr, nullptr, 1), 0);
}

// The texts a drawing left in an enhanced metafile, with the height of the font each was drawn in
// (its logical font's lfHeight, and that made positive) and the point where each begins.
struct DrawnText {
  std::string text;
  int height;
  int x, y;
  int lfHeight;
};
int CALLBACK CollectTexts(HDC, HANDLETABLE* table, const ENHMETARECORD* rec, int objects, LPARAM data) {
  auto* out = reinterpret_cast<std::pair<std::vector<DrawnText>, std::vector<int>>*>(data);
  std::vector<int>& fonts = out->second;  // font lfHeight by object index
  if (fonts.size() < size_t(objects)) fonts.resize(size_t(objects), 0);
  static int current = 0;
  if (rec->iType == EMR_EXTCREATEFONTINDIRECTW) {
    const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(rec);
    if (f->ihFont < fonts.size()) fonts[f->ihFont] = int(f->elfw.elfLogFont.lfHeight);
  } else if (rec->iType == EMR_SELECTOBJECT) {
    const DWORD i = reinterpret_cast<const EMRSELECTOBJECT*>(rec)->ihObject;
    if (i < fonts.size() && fonts[i]) current = fonts[i];
  } else if (rec->iType == EMR_EXTTEXTOUTW || rec->iType == EMR_EXTTEXTOUTA) {
    const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
    const char* at = reinterpret_cast<const char*>(rec) + t->emrtext.offString;
    std::string text;
    if (rec->iType == EMR_EXTTEXTOUTA) {
      text.assign(at, t->emrtext.nChars);
    } else {
      for (DWORD k = 0; k < t->emrtext.nChars; ++k) text += char(reinterpret_cast<const wchar_t*>(at)[k]);
    }
    out->first.push_back(
        {text, std::abs(current), int(t->emrtext.ptlReference.x), int(t->emrtext.ptlReference.y), current});
  }
  (void)table;
  return 1;
}

// A short hypnogram strip keeps a label for every stage and topic row, in a font no higher than
// the rows stand apart, and never smaller than 9/16 of the caller's line (6 pixels at the least):
// on paper the page's font is sized for the paper, and a label smaller than that does not
// read. A tall strip keeps the caller's font. The lowest strips leave out a label that would
// run into the one above it, never two neighbouring stages' labels.
TEST_F(HypWindows, EveryStageRowIsLabelledOnAShortStrip) {
  HHYPINFO h = Rec(960);
  const char* const kLabels[] = {"MT", "W", "R", "1", "2", "3", "4", "Ar", "Af"};  // top to bottom
  HFONT font = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 2));
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
  int line = 0, column = 0;  // the caller's line, and the label column's width
  {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    line = tm.tmHeight;
    column = 8 * tm.tmAveCharWidth;  // the factory's LeftSpaceChrN
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
  }
  const int floor = std::max(6, line * 9 / 16);
  for (int height : {90, 120, 160, 240, 400}) {
    HDC ref = GetDC(nullptr);
    HDC dc = CreateEnhMetaFileA(ref, nullptr, nullptr, nullptr);
    ReleaseDC(nullptr, ref);
    ASSERT_NE(dc, nullptr);
    SelectObject(dc, font);
    RECT rc{10, 10, 890, 10 + height};
    EXPECT_EQ(NSLEEPCHARTDrawHypnoGraph(h, 0, dc, &rc, 1), 0);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ASSERT_NE(emf, nullptr);
    std::pair<std::vector<DrawnText>, std::vector<int>> drawn;
    EnumEnhMetaFile(nullptr, emf, CollectTexts, &drawn, nullptr);
    DeleteEnhMetaFile(emf);
    int smallest = 1000;
    bool missed = false;
    std::string shown;
    for (const char* label : kLabels) {
      bool found = false;
      for (const DrawnText& t : drawn.first)
        if (t.text == label && t.x < rc.left + column * 3 / 4) {  // not an hour of the time axis
          found = true;
          if (t.height) smallest = std::min(smallest, t.height);
        }
      shown += found ? std::string(label) + " " : "- ";
      if (height >= 160) EXPECT_TRUE(found) << "label " << label << " on a strip of " << height;
      if (label[0] != 'A') EXPECT_FALSE(missed && !found) << "two stages unlabelled on a strip of " << height;
      missed = !found;
    }
    EXPECT_GE(smallest, floor) << height << ": " << shown;
    if (height >= 400) EXPECT_EQ(smallest, std::abs(int(lf.lfHeight))) << "a tall strip keeps the font";
  }
}

// The capital height of `font` made lfHeight high (the height a row label's letters stand).
int CapitalOf(HFONT font, int lfHeight) {
  LOGFONTA lf{};
  if (GetObjectA(font, sizeof lf, &lf) != int(sizeof lf)) return 0;
  lf.lfHeight = lfHeight;
  HFONT f = CreateFontIndirectA(&lf);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, f);
  TEXTMETRICA tm{};
  GetTextMetricsA(screen, &tm);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  DeleteObject(f);
  return tm.tmAscent - tm.tmInternalLeading;
}

// The trend windows' stage strips on the screen, in the graphs' font: on a strip too low for a
// line between its rows the stage and topic rows stand alike apart, so that the two topic
// rows are not squeezed under the stages and every label takes the rows' spacing less a pixel
// of gap (three quarters of it at the least, 7 pixels or more where the rows stand 8 or more
// apart). A strip
// with a line between its rows keeps the window's font and the topic rows a line apart. The
// picture is read as the user copies it (the menu's picture copy).
TEST_F(HypWindows, AShortWindowStripSpacesStageAndTopicRowsAlike) {
  HHYPINFO h = Rec(960);
  const char* const kLabels[] = {"MT", "W", "R", "1", "2", "3", "4", "Ar", "Af"};  // top to bottom
  HFONT font = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 14));
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
  const int capital = CapitalOf(font, lf.lfHeight);
  int column = 0;
  {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    column = 8 * tm.tmAveCharWidth;  // the factory's LeftSpaceChrN
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
  }
  for (int height : {117, 125, 140, 160, 200, 260, 400}) {
    HWND g = CreateWindowExA(0, HYPCLASS_HYPNOGRAPH, "", WS_CHILD | WS_VISIBLE | 0x101, 0, 0, 500, height, host,
                             reinterpret_cast<HMENU>(INT_PTR(kId)), nullptr, nullptr);
    ASSERT_NE(g, nullptr);
    SendMessageA(g, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    Attach(g, h, host);
    const Picture shown = Print(g);  // painted first, as the window on the screen is
    if (height == 117) EXPECT_TRUE(shown.Save("hypnogram-strip-117-EG.png"));
    SendMessageA(g, WM_COMMAND, 1357, 0);
    std::pair<std::vector<DrawnText>, std::vector<int>> drawn;
    ASSERT_TRUE(OpenClipboard(host));
    if (auto emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)))
      EnumEnhMetaFile(nullptr, emf, CollectTexts, &drawn, nullptr);
    CloseClipboard();
    DestroyWindow(g);
    std::vector<const DrawnText*> rows;
    for (const char* label : kLabels)
      for (const DrawnText& t : drawn.first)
        if (t.text == label && t.x < column * 3 / 4) {  // not an hour of the time axis
          rows.push_back(&t);
          break;
        }
    std::string at = "a strip " + std::to_string(height) + " high:";
    for (const DrawnText* t : rows) at += " " + t->text + "@" + std::to_string(t->y) + "/" + std::to_string(t->lfHeight);
    ASSERT_EQ(rows.size(), 9u) << at << ": every stage and topic row labelled";
    // The rows' spacing, off the labels' tops (one font for all of them): the closest two
    // stages, the lowest stage to the first topic and the two topics.
    int stages = 1 << 20;
    for (size_t i = 1; i < 7; ++i) stages = std::min(stages, rows[i]->y - rows[i - 1]->y);
    const int topics = std::min(rows[7]->y - rows[6]->y, rows[8]->y - rows[7]->y);
    const int spacing = std::min(stages, topics);
    const int drawnCapital = CapitalOf(font, rows[0]->lfHeight ? rows[0]->lfHeight : lf.lfHeight);
    if (spacing >= capital && rows[0]->height == std::abs(int(lf.lfHeight))) {
      // A line between the rows: the window's font, the topic rows a line apart.
      EXPECT_GE(topics, capital) << at;
      continue;
    }
    EXPECT_LE(std::abs(topics - stages), 2) << at << ": the topic rows " << topics << " apart, the stages " << stages;
    for (const DrawnText* t : rows) EXPECT_EQ(t->lfHeight, rows[0]->lfHeight) << at << ": " << t->text;
    EXPECT_GE(drawnCapital, spacing * 3 / 4) << at << ": rows " << spacing << " apart";
    EXPECT_LT(drawnCapital, spacing) << at << ": labels that touch, rows " << spacing << " apart";
    if (spacing >= 8) EXPECT_GE(drawnCapital, 7) << at << ": rows " << spacing << " apart";
  }
  EXPECT_GT(capital, 7);
}

TEST_F(HypWindows, StagePanelEntersStagesAndNotifies) {
  HHYPINFO h = Rec(200);
  HWND p = Make(HYPCLASS_STAGEPANEL, host, 420, 220);
  Attach(p, h, other);
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 100);
  HWND button = GetDlgItem(p, 1100 + 3);  // Btn4 = stage 4
  ASSERT_NE(button, nullptr);
  char label[32];
  GetWindowTextA(button, label, sizeof label);
  EXPECT_STREQ(label, "Stage 2");
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(1103, 0), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 100) & 0xFFFF, 4);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 101);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_MODIFIED, 0), 1);
  auto codes = Codes();
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], std::make_pair(other, int(HYPN_STAGE + 4)));
  EXPECT_EQ(codes[1], std::make_pair(host, int(HYPN_WAVELINK)));  // WaveLink goes to the parent
  // While a temporary score is shown, the keys edit it and leave the stages alone.
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 1);
  SendMessageA(p, HYPM_STAGEKEY, 1, 0);
  EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(h, 101), (1 << 16) | 4);  // pre-stage Wake, the stage as before
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 102);
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 0);
  SendMessageA(p, HYPM_STAGEKEY, 2, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 102) & 0xFFFF, 2);
  SendMessageA(p, HYPM_STAGEKEY, 0, 0);
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_STAGE + 1, HYPN_STAGE + 2}));
  // Strip cells: two right of the last epoch is out of range, two left moves the cursor.
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 199);
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(1452, 3), 0);
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(1448, 3), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 197);
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_OUTOFRANGE, HYPN_CURSORSET}));
  // Light Off, confirmed: the scores before the current epoch are void.
  PaneUtilQueueDialogAnswer(1);
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 50);
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(1140, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 49) & 0xFFFF, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 50) & 0xFFFF, 2);
  EXPECT_EQ(Codes(), (std::vector<std::pair<HWND, int>>{{host, HYPN_LIGHTS}}));
  // Topic button 2 toggles topic bit 1 and steps on.
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 60);
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(1501, BN_CLICKED), 0);
  EXPECT_EQ(uint32_t(NSLEEPCHARTGetStageInfo(h, 60)) >> 16, 2u);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 61);
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_TOPICS, HYPN_WAVELINK}));
}

// In a panel as low as the scorer's on a screen of about a thousand lines (some 110 pixels) the
// buttons of the right half are lower than shared font 0 with their borders: they take the small
// label font, and go back to font 0 when the panel grows; the stage buttons keep theirs.
TEST_F(HypWindows, StagePanelTextButtonsTakeAFontThatFits) {
  HHYPINFO h = Rec(200);
  HWND p = Make(HYPCLASS_STAGEPANEL, host, 460, 113);
  Attach(p, h, other);
  auto fontOf = [&](int id) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(GetDlgItem(p, id), CBTN_FONT)); };
  const HFONT large = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 0));
  const HFONT small = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 13));
  const int largeHeight = int(PaneUtilSharedFont(PANEFONT_HEIGHT, 0));
  for (int id : {1140, 1141, 1150, 1151, 1020, 1500}) {
    RECT rc;
    GetClientRect(GetDlgItem(p, id), &rc);
    ASSERT_LT(rc.bottom, largeHeight + 4) << "the low panel's buttons " << id;
    EXPECT_EQ(fontOf(id), small) << id;
  }
  EXPECT_EQ(fontOf(1100), reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 7)));
  SetWindowPos(p, nullptr, 0, 0, 460, 240, SWP_NOMOVE | SWP_NOZORDER);
  for (int id : {1140, 1141, 1150, 1151, 1020, 1500}) EXPECT_EQ(fontOf(id), large) << id;
}

TEST_F(HypWindows, ScoreLogSelectsScrollsAndRescores) {
  HHYPINFO h = Rec(300);
  HWND log = Make(HYPCLASS_SCORELOG, host, 360, 400);
  SendMessageA(log, WM_SETFONT, WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, 0)), 0);
  Attach(log, h, other);
  SendMessageA(log, HYPM_SETEPOCH, 0, 150);
  EXPECT_EQ(SendMessageA(log, HYPM_GETEPOCH, 0, 0), 150);
  // The first visible row is now epoch number 150 - rows + 1; a drag upwards over the Score column.
  SendMessageA(log, HYPM_SETEPOCH, 0, 1);  // back to the top
  // Rows and columns as the log lays them out for its font.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 0)));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int rowH = tm.tmHeight + 3, rows = (400 + 1) / rowH, a = 400 - rowH;
  auto yOf = [&](int number) { return rowH + (number - 1) * a / rows + 2; };
  const int xScore = 5 * tm.tmAveCharWidth + 2 + 10 * tm.tmAveCharWidth + 3 * tm.tmAveCharWidth;
  SendMessageA(log, WM_LBUTTONDOWN, 0, MAKELPARAM(xScore, yOf(20)));
  SendMessageA(log, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(xScore, yOf(15)));
  SendMessageA(log, WM_LBUTTONUP, 0, MAKELPARAM(xScore, yOf(15)));
  EXPECT_EQ(SendMessageA(log, HYPM_GETEPOCH, 0, 0), 20);
  EXPECT_EQ(Codes(), (std::vector<std::pair<HWND, int>>{{other, HYPN_LOGSELECT}}));
  SendMessageA(log, WM_COMMAND, 1080 + 3, 0);  // Stage 1 for epochs 15-20
  for (int e = 14; e < 20; ++e) EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF, 3) << e;
  EXPECT_NE(NSLEEPCHARTGetStageInfo(h, 20) & 0xFFFF, 3);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_MODIFIED, 0), 1);
  EXPECT_EQ(CodesOnly(), (std::vector<int>{HYPN_LOGEDIT}));
}

TEST_F(HypWindows, GdiObjectsComeBackAfterTheWindowsGo) {
  HHYPINFO h = Rec(960);
  auto cycle = [&] {
    HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 800, 200, WS_HSCROLL);
    HWND p = Make(HYPCLASS_STAGEPANEL, host, 420, 220);
    HWND log = Make(HYPCLASS_SCORELOG, host, 360, 300);
    for (HWND w : {g, p, log}) Attach(w, h, host);
    for (HWND w : {g, p, log}) Print(w);
    SendMessageA(g, HYPM_SETEPOCH, 0, 40);
    for (HWND w : {g, p, log}) DestroyWindow(w);
  };
  cycle();  // shared fonts and the classes' first objects
  const int before = GdiObjects();
  cycle();
  cycle();
  EXPECT_EQ(GdiObjects(), before);
  Codes();
}

// ---- pictures of the demo night ----

int StageCode(const std::string& s) {
  static const char* const names[] = {"W", "REM", "S1", "S2", "S3", "S4", "MT"};
  for (int i = 0; i < 7; ++i)
    if (s == names[i]) return i + 1;
  return 0;
}

// The demo night's ground-truth stages, into a record of the given settings.
HHYPINFO DemoNight(const std::string& settings) {
  std::ifstream in("demo-night.stages.csv");
  if (!in) return nullptr;
  std::vector<int> stages;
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
  HHYPINFO h = NewRecord(int(stages.size()), settings);
  for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int(e), stages[e], 0, 0);
  // A few arousals and artifacts, as a technician marks them.
  for (int e : {121, 122, 300, 301, 302, 540, 700}) NSLEEPCHARTSetStageInfo(h, e, stages[e], 1, 0);
  for (int e : {10, 11, 850}) NSLEEPCHARTSetStageInfo(h, e, stages[e], 2, 0);
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 400);
  NSLEEPCHARTCalculateSleepReport(h, 0);
  return h;
}

// The factory settings with Japanese stage and topic labels.
std::string JapaneseSettings() {
  const std::string path = "hypview-jp.inf";
  CopyFileA(Factory().c_str(), path.c_str(), FALSE);
  const char* labels[7][2] = {{"覚醒", "W"}, {"レム", "R"}, {"段階1", "1"}, {"段階2", "2"},
                              {"段階3", "3"}, {"段階4", "4"}, {"体動", "MT"}};
  char key[16];
  for (int k = 0; k < 7; ++k) {
    std::snprintf(key, sizeof key, "Label%i", k + 1);
    WritePrivateProfileStringA("STAGEINFO", key, labels[k][0], (".\\" + path).c_str());
  }
  WritePrivateProfileStringA("STAGEINFO", "TopicLabel1", "覚醒反応", (".\\" + path).c_str());
  WritePrivateProfileStringA("STAGEINFO", "TopicLabel2", "ｱｰﾁﾌｧｸﾄ", (".\\" + path).c_str());
  return ".\\" + path;
}

TEST_F(HypWindows, PicturesOfTheDemoNight) {
  for (const char* lang : {"EG", "JP"}) {
    HHYPINFO h = DemoNight(std::string(lang) == "JP" ? JapaneseSettings() : Factory());
    ASSERT_NE(h, nullptr) << "demo-night.stages.csv beside the tests";
    records.push_back(h);
    HWND g = Make(HYPCLASS_HYPNOGRAPH, host, 1000, 260, WS_HSCROLL);
    HWND p = Make(HYPCLASS_STAGEPANEL, host, 460, 240);
    HWND log = Make(HYPCLASS_SCORELOG, host, 380, 420);
    SendMessageA(log, WM_SETFONT, WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, 0)), 0);
    for (HWND w : {g, p, log}) Attach(w, h, host);
    SendMessageA(log, HYPM_SETEPOCH, 0, 401);
    const Picture graph = Print(g);
    EXPECT_GT(graph.count(0x00FF00), 500);  // the Stage 2 bars
    EXPECT_TRUE(graph.Save(std::string("hypnogram-") + lang + ".png"));
    EXPECT_TRUE(Print(p).Save(std::string("stage-panel-") + lang + ".png"));
    EXPECT_TRUE(Print(log).Save(std::string("score-log-") + lang + ".png"));
    for (HWND w : {g, p, log}) DestroyWindow(w);
  }
}

}  // namespace
