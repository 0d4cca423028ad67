// The bio trend graph and the distribution painters of BREATHKIT.dll under Wine: the trace, the
// limit correction and the scale drawn into a device context, the clipboard after each copy, GDI
// objects after redraws, the four painters in a report-sized metafile, and pictures of the demo
// night's analysed result with its trend traces.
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
#include "gdicanvas.h"
#include "wintest.h"
#include "paneutil.h"
#include "png.h"
#include "sleepchart.h"

namespace {

HFONT BioFont() { return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 14)); }

LRESULT CALLBACK BioHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }

// A top-level frame named as the respiration plug-in's window.
HWND BioHost(int w, int h) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = BioHostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "BRKITBIOHOST";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "BRKITBIOHOST", "AIRSCAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, w, h, nullptr,
                         nullptr, nullptr, nullptr);
}

HWND BioGraph(HWND parent, RECT at, int id, HRESPINFO info, int slot) {
  HWND w = CreateWindowExA(0, RESPWNDCLASS_BIOGRAPH, "", WS_CHILD | WS_VISIBLE | 0x201, at.left, at.top,
                           at.right - at.left, at.bottom - at.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                           nullptr, nullptr);
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(BioFont()), 0);
  SendMessageA(w, WM_SIZE, 0, MAKELPARAM(at.right - at.left, at.bottom - at.top));
  SendMessageA(w, RVW_SETOWNER, reinterpret_cast<WPARAM>(parent), id);
  SendMessageA(w, RVW_SETINFO, slot, reinterpret_cast<LPARAM>(info));
  SendMessageA(w, RVW_REFRESH, 0, 0);
  return w;
}

RESPINFO& Rec(HRESPINFO h) { return *reinterpret_cast<RESPINFO*>(h); }

struct Canvas32 : breathkit_wintest::Page {
  Canvas32(int w_, int h_) : breathkit_wintest::Page(w_, h_, BioFont()) {}
};

// Bits of a DIB are BGR: blue 0x0000FF reads as 0x0000FF, red as 0xFF0000.
constexpr uint32_t kDibRed = 0xFF0000, kDibBlue = 0x0000FF;

// A trend slot filled with the given raw points, in the system's movable memory as the
// library's own slots are.
void FillSlot(HRESPINFO h, int slot, int16_t mode, int32_t divTime, const std::vector<int16_t>& pts,
              int32_t physSpan, int32_t digSpan, int32_t minScale, int32_t maxScale, const char* label) {
  RespTrendSlot& s = Rec(h).slots[slot];
  if (s.data) GlobalFree(s.data);
  s.mode = mode, s.divTime = divTime, s.minScale = minScale, s.maxScale = maxScale, s.channel0 = slot;
  s.sources[0].physSpan = physSpan, s.sources[0].digSpan = digSpan, s.sources[0].physMin = 0, s.sources[0].digMin = 0;
  std::snprintf(s.label, sizeof s.label, "%s", label);
  const COLORREF colours[8] = {RGB(128, 128, 128), RGB(0, 128, 0), RGB(0, 0, 255), RGB(255, 0, 255),
                               RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)};
  for (int i = 0; i < 8; ++i) s.colors[i] = colours[i];
  s.data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pts.size() * 2 + 256);
  auto* p = static_cast<int16_t*>(GlobalLock(s.data));
  std::memcpy(p, pts.data(), pts.size() * 2);
  GlobalUnlock(s.data);
  s.capacity = s.pointsInUse = int32_t(pts.size());
}

std::string EmptyIni() {
  const char* path = "breathkit-bio-test.ini";
  if (FILE* f = std::fopen(path, "wb")) std::fclose(f);
  return path;
}

// One hour from 22:00, an SaO2 trend at 1 s a point: 96 % with a dip to 12 % at 30 minutes.
struct BioNight {
  HRESPINFO h;
  BioNight() : h(BRKITCreateInfo(nullptr, EmptyIni().c_str())) {
    BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, 30);
    BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, 3600);
    BRKITSetInfo(h, RESPINFO_STARTTIME, 3, 22);
    RESPINFO& r = Rec(h);
    r.viewMinutes = 60, r.viewStart = 0, r.trendEpochOffset = 0, r.showCursor = 0;
    r.onsetSecond = 0, r.sleepEndSecond = 3600;
    std::vector<int16_t> sao2(3600, 960);
    for (int i = 1800; i < 1805; ++i) sao2[i] = 120;
    FillSlot(h, 0, RESPTRACE_SAO2, 1000, sao2, 100, 1000, 0, 100, "SpO2");
  }
  ~BioNight() { BRKITDeleteInfo(h); }
};

int tmHeightOf(HDC dc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  return tm.tmHeight;
}

int GdiObjects() { return int(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)); }

std::string ClipboardText(HWND w) {
  std::string t;
  if (!OpenClipboard(w)) return t;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) t = p;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return t;
}

bool ClipboardHasPicture(HWND w) {
  if (!OpenClipboard(w)) return false;
  const bool has = IsClipboardFormatAvailable(CF_ENHMETAFILE) && GetClipboardData(CF_ENHMETAFILE) != nullptr;
  CloseClipboard();
  return has;
}

void EmptyTheClipboard(HWND w) {
  if (!OpenClipboard(w)) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace

// However narrow the graph, its hour labels stand apart: the last one, pushed inside against the
// right edge, is left out where it would run into the one before it (its tick stays).
TEST(BioGraph, HourLabelsStandApartInANarrowGraph) {
  BioNight n;
  HWND host = BioHost(900, 300);
  for (int width : {260, 300, 340, 420, 880}) {
    SCOPED_TRACE(width);
    HWND g = BioGraph(host, {0, 0, width, 240}, 1106, n.h, 0);
    Canvas32 page(width, 240);
    TEXTMETRICA tm{};
    GetTextMetricsA(page.dc, &tm);
    const int lh = tm.tmHeight, G = lh * 3 / 2, B = 240 - lh - 1;
    ASSERT_GT(B, G);
    SIZE widest{}, space{};
    GetTextExtentPoint32A(page.dc, "22:50", 5, &widest);
    GetTextExtentPoint32A(page.dc, " ", 1, &space);
    RECT rc{0, 0, width, 240};
    SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
    // The label band's inked columns, in runs whose gaps are narrower than a space.
    std::vector<std::pair<int, int>> runs;
    int blank = 1 << 20;
    for (int x = 0; x < width; ++x) {
      bool inked = false;
      for (int y = B + 2; y < std::min(240, B + 2 + lh) && !inked; ++y) inked = page.At(x, y) != 0xFFFFFFu;
      if (!inked) {
        ++blank;
        continue;
      }
      if (blank < space.cx && !runs.empty()) runs.back().second = x;
      else runs.push_back({x, x});
      blank = 0;
    }
    EXPECT_GE(runs.size(), 3u) << "the hour labels are drawn";
    for (const auto& r : runs)
      EXPECT_LE(r.second - r.first + 1, widest.cx + 1) << "labels run together at x " << r.first;
    DestroyWindow(g);
  }
  DestroyWindow(host);
}

TEST(BioGraph, TraceScaleAndLimitCorrectionIntoADeviceContext) {
  BioNight n;
  HWND host = BioHost(900, 300);
  HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, n.h, 0);
  Canvas32 page(880, 240);
  TEXTMETRICA tm{};
  GetTextMetricsA(page.dc, &tm);
  const int a = tm.tmAveCharWidth, lh = tm.tmHeight;
  const int L = 7 * a, G = lh * 3 / 2, H = 240 - G - lh - 1, B = G + H, W = 880 - L;
  RECT rc{0, 0, 880, 240};
  RESPINFO& r = Rec(n.h);
  r.sao2Smooth = 0;
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
  // The line at 96 % in the first colour (blue), and down to 12 % at 30 minutes.
  const int x0 = L + W / 4, y96 = B - int(96.0 * H / 100);
  EXPECT_EQ(page.At(x0, y96), kDibBlue);
  const int xDip = L + int(1802.0 * W / 3600);
  const int dipped = page.CountInColumn(xDip - 1, kDibBlue) + page.CountInColumn(xDip, kDibBlue) +
                     page.CountInColumn(xDip + 1, kDibBlue);
  EXPECT_GT(dipped, H * 7 / 10);
  // The view ends on the hour (23:00): its label stands whole inside the graph, against its edge.
  {
    Canvas32 ref(40, 40);
    TextOutA(ref.dc, 5, 10, "23", 2);
    int whole = 0;
    for (int x = 0; x < 40; ++x) whole += 40 - ref.CountInColumn(x, 0xFFFFFF);
    int drawn = 0;
    for (int x = 880 - 4 * a; x < 880; ++x)
      for (int y = B + 2; y < std::min(240, B + 2 + lh); ++y) drawn += page.At(x, y) != 0xFFFFFFu;
    EXPECT_GT(whole, 0);
    std::string art;
    for (int y = B - 2; y < std::min(240, B + 2 + lh); ++y, art += '\n')
      for (int x = 880 - 4 * a; x < 880; ++x) art += page.At(x, y) != 0xFFFFFFu ? '#' : '.';
    EXPECT_EQ(drawn, whole) << "the last hour's label is cut at the graph's right edge\n" << art;
  }
  page.Save("breathkit-bio-print-sao2-EG.png");
  // The limit correction at 30 %: the dip leaves the line and marks the plot top in red.
  r.sao2Smooth = 1, r.sao2LimitLevel = 30;
  Canvas32 limited(880, 240);
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(limited.dc), reinterpret_cast<LPARAM>(&rc));
  EXPECT_LT(limited.CountInColumn(xDip - 1, kDibBlue) + limited.CountInColumn(xDip, kDibBlue) +
                limited.CountInColumn(xDip + 1, kDibBlue), 8);
  EXPECT_EQ(limited.At(xDip, G + 1), kDibRed);
  limited.Save("breathkit-bio-print-sao2-limit-EG.png");
  // The desaturation bars on: the title band names them in red, right of the title and its
  // unit; off, the band holds no red.
  auto redInTitleBand = [&](const Canvas32& c) {
    int n = 0;
    for (int y = 0; y < G; ++y)
      for (int x = 0; x < 880; ++x) {
        const uint32_t v = c.At(x, y);
        n += ((v >> 16) & 0xFF) > 160 && ((v >> 8) & 0xFF) < 110 && (v & 0xFF) < 110;
      }
    return n;
  };
  r.sao2Smooth = 0;
  for (int16_t marker : {0, 1}) {
    r.slots[0].detectMarker = marker;
    Canvas32 marked(880, 240);
    SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(marked.dc), reinterpret_cast<LPARAM>(&rc));
    if (marker) EXPECT_GT(redInTitleBand(marked), 20) << "the bars' caption";
    else EXPECT_EQ(redInTitleBand(marked), 0);
    if (marker) marked.Save("breathkit-bio-print-sao2-markers-EG.png");
  }
  r.slots[0].detectMarker = 0;
  // Quarter labels of 0-100: "%3.1f " (one decimal); no scale span draws flat, not a fault.
  r.slots[0].minScale = r.slots[0].maxScale = 50;
  Canvas32 flat(880, 240);
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(flat.dc), reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(flat.At(x0, B), kDibBlue);
  DestroyWindow(host);
}

// A flow amplitude trend ((P-P)/2, one point a second) over an 8-hour view 880 pixels wide,
// whose points swing between 15 and 71 with the breath's phase: the trace is a line at the
// breathing amplitude (43), not a band from 15 to 71 filling every pixel column.
TEST(BioGraph, AFlowAmplitudeTrendOverANightIsALineNotABand) {
  BioNight n;
  RESPINFO& r = Rec(n.h);
  BRKITSetInfo(n.h, RESPINFO_RECORDSECONDS, 0, 8 * 3600);
  r.viewMinutes = 480, r.sleepEndSecond = 8 * 3600;
  std::vector<int16_t> flow(8 * 3600);
  for (size_t k = 0; k < flow.size(); ++k) flow[k] = k % 2 ? 150 : 710;
  FillSlot(n.h, 0, RESPTRACE_BIOSIGNAL, 1000, flow, 1, 10, 0, 100, "Flow");
  r.slots[0].analyType = 3;
  std::snprintf(r.slots[0].sourceText1, sizeof r.slots[0].sourceText1, "%%");  // the channel's unit
  HWND host = BioHost(900, 300);
  HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, n.h, 0);
  Canvas32 page(880, 240);
  TEXTMETRICA tm{};
  GetTextMetricsA(page.dc, &tm);
  const int a = tm.tmAveCharWidth, lh = tm.tmHeight;
  const int L = 7 * a, G = lh * 3 / 2, H = 240 - G - lh - 1, B = G + H;
  RECT rc{0, 0, 880, 240};
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
  page.Save("breathkit-bio-print-flow-EG.png");
  int tallest = 0, onLine = 0, columns = 0;
  for (int x = L + 2; x < 880 - 2; ++x, ++columns) {
    tallest = std::max(tallest, page.CountInColumn(x, kDibBlue));
    const int y = B - int(43.0 * H / 100);
    onLine += page.At(x, y) == kDibBlue || page.At(x, y - 1) == kDibBlue || page.At(x, y + 1) == kDibBlue;
  }
  EXPECT_LE(tallest, 3) << "a column of the trace " << tallest << " of " << H << " pixels high";
  EXPECT_EQ(onLine, columns) << "the line at the breathing amplitude";
  DestroyWindow(host);
}

// A graph drawn into a report covers the whole night from its first second, whatever part the
// window shows, at 20- and 30-second epochs, for 8- and 24-hour nights: a dip in the night's
// last half hour is drawn where it lies, and the window keeps its view.
TEST(BioGraph, APrintedGraphCoversTheWholeNight) {
  struct Case {
    int32_t epochSeconds, hours, viewMinutes, viewStart;
  } cases[] = {{20, 8, 60, 0}, {30, 8, 333, 1800}, {20, 24, 480, 0}, {30, 24, 60, 7200}};
  for (const Case& c : cases) {
    const std::string night = std::to_string(c.epochSeconds) + " s, " + std::to_string(c.hours) + " h";
    HRESPINFO h = BRKITCreateInfo(nullptr, EmptyIni().c_str());
    const int32_t seconds = c.hours * 3600;
    BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, c.epochSeconds);
    BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, seconds);
    BRKITSetInfo(h, RESPINFO_STARTTIME, 3, 22);
    RESPINFO& r = Rec(h);
    r.viewMinutes = c.viewMinutes, r.viewStart = c.viewStart, r.trendEpochOffset = 0, r.showCursor = 0;
    r.onsetSecond = 0, r.sleepEndSecond = seconds, r.sao2Smooth = 0;
    std::vector<int16_t> sao2(size_t(seconds), 960);
    const int32_t dip = seconds - 1200;
    for (int32_t i = dip; i < dip + 5; ++i) sao2[size_t(i)] = 120;
    FillSlot(h, 0, RESPTRACE_SAO2, 1000, sao2, 100, 1000, 0, 100, "SpO2");
    HWND host = BioHost(900, 300);
    HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, h, 0);
    Canvas32 page(880, 240);
    const TEXTMETRICA tm = page.Tm();
    const int L = 7 * tm.tmAveCharWidth, G = tm.tmHeight * 3 / 2, H = 240 - G - tm.tmHeight - 1, W = 880 - L;
    page.Draw(g);
    const int xDip = L + int((dip + 2.0) * W / seconds);
    int dipped = 0;
    for (int x = xDip - 1; x <= xDip + 1; ++x) dipped += page.CountInColumn(x, kDibBlue);
    EXPECT_GT(dipped, H * 7 / 10) << night;
    // The line runs to the right edge of the plot.
    EXPECT_GT(page.CountInColumn(880 - 3, kDibBlue), 0) << night;
    EXPECT_EQ(r.viewMinutes, c.viewMinutes) << night;
    EXPECT_EQ(r.viewStart, c.viewStart) << night;
    if (c.hours == 24 && c.epochSeconds == 20) page.Save("breathkit-bio-print-sao2-24h-EG.png");
    DestroyWindow(host);
    BRKITDeleteInfo(h);
  }
}

TEST(BioGraph, CopiesPutOnePictureOrOneTextOnTheClipboard) {
  BioNight n;
  RESPINFO& r = Rec(n.h);
  BRKITCreateSaO2IndexData(n.h, 0, 3);
  BRKITSetSaO2Data(n.h, 1830, 1802, 9600, 1200);
  r.sao2DevTimeout = 40, r.sao2DevLowcut = 30;
  HWND host = BioHost(900, 300);
  HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, n.h, 0);
  for (int id : {1110, 1111, 1154}) {
    EmptyTheClipboard(host);
    SendMessageA(g, WM_COMMAND, id, 0);
    EXPECT_TRUE(ClipboardHasPicture(host)) << id;
  }
  EmptyTheClipboard(host);
  SendMessageA(g, WM_COMMAND, 1113, 0);
  const std::string desat = ClipboardText(host);
  EXPECT_EQ(desat.rfind("Desaturation Destribution Table\r\n", 0), 0u) << desat;
  EXPECT_NE(desat.find("1\t22:30:02\t84.0\t12.0\t28.0\t\r\n"), std::string::npos) << desat;
  SendMessageA(g, WM_COMMAND, 1155, 0);
  const std::string trend = ClipboardText(host);
  EXPECT_EQ(trend.rfind("SpO2\r\n\r\nEpoch\tTime\tValue\r\n1\t22:00:00\t96.00\r\n", 0), 0u) << trend.substr(0, 80);
  SendMessageA(g, WM_COMMAND, 1156, 0);  // no hypnogram: empty stage fields up to the sleep end
  EXPECT_EQ(ClipboardText(host).rfind("SpO2\r\n\r\nEpoch\tTime\tStage\tValue\r\n1\t22:00:00\t\t96.00\r\n", 0), 0u);
  // "SpO2 Delete Data" over a 10-second selection overwrites 11 points with 0 %.
  SendMessageA(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 120));
  Sleep(250);  // held: a short click moves nothing
  SendMessageA(g, WM_LBUTTONUP, 0, MAKELPARAM(203, 120));
  SendMessageA(g, WM_COMMAND, 1190, 0);
  SendMessageA(g, WM_COMMAND, 1155, 0);
  const std::string edited = ClipboardText(host);
  size_t zeros = 0;
  for (size_t at = edited.find("\t 0.00\r\n"); at != std::string::npos; at = edited.find("\t 0.00\r\n", at + 1)) ++zeros;
  EXPECT_GE(zeros, 11u);
  EXPECT_EQ(Rec(n.h).modified, 1);
  DestroyWindow(host);
}

std::vector<std::string> MetafileTexts(HENHMETAFILE emf) { return ReadEmfRecords(emf).texts; }

// Every value graph names its axis's unit after its title, on the screen (its picture copied as
// the user copies it) and on paper: SaO2, CPAP and the heart rate theirs, the chin EMG and the
// flow their channels' (which the plug-in hands the slot), the effort index that it is one.
TEST(BioGraph, EveryValueGraphNamesItsUnitOnTheScreenAndOnPaper) {
  BioNight n;
  const struct {
    int16_t mode, analyType;
    const char* channel;
    const char* label;
    const char* unit;
  } cases[] = {{RESPTRACE_SAO2, 1, "", "SpO2", "%"},          {RESPTRACE_HR, 1, "", "HR", "bpm"},
               {RESPTRACE_CPAP, 1, "", "CPAP", "cm"},         {RESPTRACE_BIOSIGNAL, 6, "uV", "Chin EMG", "uV"},
               {RESPTRACE_BIOSIGNAL, 3, "%", "Flow", "%"},    {RESPTRACE_RESPCORRELATE, 1, "%", "Resp Effort", "index"}};
  HWND host = BioHost(900, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<int16_t> pts(3600, 40);
    FillSlot(n.h, 1, c.mode, 1000, pts, 100, 1000, 0, 100, c.label);
    RespTrendSlot& s = Rec(n.h).slots[1];
    s.analyType = c.analyType;
    std::snprintf(s.sourceText1, sizeof s.sourceText1, "%s", c.channel);
    HWND g = BioGraph(host, {0, 0, 880, 240}, 1107, n.h, 1);
    EmptyTheClipboard(host);
    SendMessageA(g, WM_COMMAND, 1154, 0);
    ASSERT_TRUE(OpenClipboard(host));
    const std::vector<std::string> screen = MetafileTexts(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
    CloseClipboard();
    EXPECT_NE(std::find(screen.begin(), screen.end(), c.label), screen.end());
    EXPECT_NE(std::find(screen.begin(), screen.end(), c.unit), screen.end()) << "on the screen";
    HDC ref = GetDC(host);
    HDC meta = CreateEnhMetaFileA(ref, nullptr, nullptr, nullptr);
    ReleaseDC(host, ref);
    ASSERT_NE(meta, nullptr);
    SelectObject(meta, BioFont());
    RECT rc{0, 0, 880, 240};
    SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(meta), reinterpret_cast<LPARAM>(&rc));
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    const std::vector<std::string> paper = MetafileTexts(emf);
    DeleteEnhMetaFile(emf);
    EXPECT_NE(std::find(paper.begin(), paper.end(), c.unit), paper.end()) << "on paper";
    DestroyWindow(g);
  }
  DestroyWindow(host);
}

TEST(BioGraph, RedrawsGiveBackTheirGdiObjects) {
  BioNight n;
  HWND host = BioHost(900, 300);
  HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, n.h, 0);
  UpdateWindow(host);
  const int before = GdiObjects();
  for (int i = 0; i < 20; ++i) {
    SendMessageA(g, RVW_REFRESH, 0, 0);
    UpdateWindow(g);
  }
  Canvas32 page(880, 240);
  RECT rc{0, 0, 880, 240};
  for (int i = 0; i < 10; ++i)
    SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
  EXPECT_LE(GdiObjects(), before + 1);  // the cached picture at most
  DestroyWindow(host);
}

// ---- the distribution painters in a report-sized metafile --------------------------------------

namespace {

// Heart rate hundredths and SaO2 tenths of a per cent for a night with a desaturation every
// few minutes; the heart rate rises before each nadir.
struct PainterNight {
  HHYPINFO hyp = nullptr;
  HRESPINFO h = nullptr;
  PainterNight() {
    h = BRKITCreateInfo(nullptr, EmptyIni().c_str());
    BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, 30);
    const int32_t seconds = 6 * 3600;
    BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, seconds);
    hyp = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
    NSLEEPCHARTSetInfo(hyp, HYPINFO_EPOCHTIME, 0, 30);
    NSLEEPCHARTCreateStageBuffer(hyp, seconds / 30);
    for (int e = 0; e < seconds / 30; ++e)
      NSLEEPCHARTSetStageInfo(hyp, e, e < 20 ? HYPSTAGE_WAKE : (e % 100 < 20 ? HYPSTAGE_REM : HYPSTAGE_S2), 0, 0);
    NSLEEPCHARTCalculateSleepReport(hyp, 0);
    BRKITSetOnsetTimeInfo(h, hyp);
    RESPINFO& r = Rec(h);
    std::vector<int16_t> sao2(size_t(seconds), 965), hr(size_t(seconds), 6200);
    BRKITCreateSaO2IndexData(h, 0, 3);
    int k = 0;
    for (int32_t t = 900; t + 120 < seconds; t += 170, ++k) {
      const int fall = 25 + (k * 37) % 90;  // tenths: 2.5-11.4 %
      const int recovery = 8 + (k * 13) % 30;
      for (int i = -10; i < recovery; ++i) sao2[size_t(t + i)] = int16_t(965 - fall * (i < 0 ? 10 + i : recovery - i) / (i < 0 ? 10 : recovery));
      for (int i = -12; i < 0; ++i) hr[size_t(t + i)] = int16_t(6200 + (400 + (k * 71) % 1400) * (12 + i) / 12);
      BRKITSetSaO2Data(h, t + recovery, t, 9650, 9650 - fall * 10);
    }
    FillSlot(h, 0, RESPTRACE_SAO2, 1000, sao2, 100, 1000, 0, 100, "SpO2");
    FillSlot(h, 1, RESPTRACE_HR, 1000, hr, 100, 100, 40, 120, "HR");
    r.trendSlotCount = 2;
    r.hrParaDetectLevel = 500, r.hrParaPreTime = 15, r.hrParaPostTime = 15;
    BRKITCalculateRespReportInfo(h, hyp, 0);
    BRKITCalculateSaO2ReportInfo(h, hyp);
    // PLM intervals: a series every 20-40 s.
    RespPlmReportFigures& f = r.report.plms;
    f.histogramLow = 0, f.histogramHigh = 120;
    for (int s = 10; s < 90; ++s) f.histogram[0][s] = f.histogram[1][s] = int32_t(40 * std::exp(-((s - 28) * (s - 28)) / 80.0));
    for (int s = 10; s < 90; ++s) f.histogram[2][s] = f.histogram[0][s] / 4, f.histogram[0][s] += f.histogram[2][s];
  }
  ~PainterNight() {
    BRKITDeleteInfo(h);
    NSLEEPCHARTDeleteInfo(hyp);
  }
};

}  // namespace

TEST(ReportPainters, TheFourPaintersInAReportSizedMetafile) {
  PainterNight n;
  ASSERT_GT(Rec(n.h).report.sao2.desaturations, 10);
  ASSERT_GT(Rec(n.h).report.sao2.hrResponses, 0);
  Rec(n.h).report.hr.means[0] = 62, Rec(n.h).report.hr.sds[0] = 4;  // a regular rhythm
  const int W = 800, H = 1100;
  HDC screen = GetDC(nullptr);
  HDC emf = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(emf, nullptr);
  SelectObject(emf, BioFont());
  const int before = GdiObjects();
  const RECT plm[3] = {{10, 10, 262, 250}, {272, 10, 524, 250}, {534, 10, 786, 250}};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(BRKITDrawPLMsHistgram(emf, n.h, k, &plm[k]), 0);
  const RECT hist{10, 280, 400, 580}, dev{410, 280, 790, 580}, hr{10, 600, 400, 900};
  BRKITDrawSaO2Histogram(emf, n.h, 0, &hist);
  BRKITDrawSaO2DevGraph(emf, n.h, 1, &dev);
  BRKITDrawHRDevGraph(emf, n.h, 0, &hr);
  BRKITDrawHRDevGraph(emf, nullptr, 0, &hr);  // no record: nothing
  EXPECT_EQ(GdiObjects(), before);
  HENHMETAFILE picture = CloseEnhMetaFile(emf);
  ASSERT_NE(picture, nullptr);
  Canvas32 page(W, H);
  const RECT all{0, 0, W, H};
  ENHMETAHEADER head{};
  GetEnhMetaFileHeader(picture, sizeof head, &head);
  // Played back at the size it was recorded.
  const RECT at{head.rclBounds.left, head.rclBounds.top, head.rclBounds.right + 1, head.rclBounds.bottom + 1};
  PlayEnhMetaFile(page.dc, picture, &at);
  (void)all;
  DeleteEnhMetaFile(picture);
  // Bars in blue inside the PLM and the desaturation histograms; the arrhythmia text absent.
  int blue = 0;
  for (int y = 20; y < 250; ++y) blue += page.At(80, y) == kDibBlue || page.At(90, y) == kDibBlue;
  EXPECT_GT(blue, 0);
  EXPECT_TRUE(page.Save("breathkit-report-painters-EG.png"));
  // A heart rate too irregular to analyse: the scatter says so.
  Rec(n.h).report.hr.sds[0] = 62 * 0.17f;
  Canvas32 irregular(400, 300);
  const RECT one{0, 0, 400, 300};
  BRKITDrawHRDevGraph(irregular.dc, n.h, 0, &one);
  int red = 0;
  for (int x = 0; x < 400; ++x) red += irregular.At(x, 150 - tmHeightOf(irregular.dc) / 2 + 4) == kDibRed;
  EXPECT_GT(red, 0);
  EXPECT_TRUE(irregular.Save("breathkit-report-hrdev-arrhythmia-EG.png"));
}

// ---- the setting dialogs ---------------------------------------------------------------------------

namespace {

// Works a modal dialog from a second thread: types into its edits, tells the dialog each edit
// lost the focus as the edit would, takes its picture, then presses a button.
struct DialogScript {
  const char* caption;
  std::vector<std::pair<int, const char*>> typed;
  std::string picture;
  std::vector<int> presses;  // buttons, in order
  std::vector<std::string> shown;  // the edits' texts after they were read
  bool found = false;
};

DWORD WINAPI WorkDialog(void* arg) {
  auto* s = static_cast<DialogScript*>(arg);
  HWND dlg = nullptr;
  // The dialog exists before the dialog manager shows it (once its queue first goes empty):
  // it is worked, and pictured, as shown.
  for (int tries = 0; tries < 300 && !dlg; ++tries) {
    Sleep(10);
    dlg = FindWindowA(nullptr, s->caption);
    if (dlg && !ShownToUser(dlg)) dlg = nullptr;
  }
  if (!dlg) return 0;
  s->found = true;
  for (const auto& [id, text] : s->typed) {
    SetDlgItemTextA(dlg, id, text);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
    char shown[64] = {};
    GetDlgItemTextA(dlg, id, shown, sizeof shown);
    s->shown.push_back(shown);
  }
  if (!s->picture.empty()) CaptureWindowTree(dlg, "screenshots/" + s->picture);
  for (int id : s->presses) {
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
    Sleep(20);
  }
  return 0;
}

void RunDialog(HWND graph, int command, DialogScript& script) {
  HANDLE t = CreateThread(nullptr, 0, WorkDialog, &script, 0, nullptr);
  SendMessageA(graph, WM_COMMAND, command, 0);
  WaitForSingleObject(t, 10000);
  CloseHandle(t);
}

}  // namespace

TEST(SettingDialogs, EmgLevelAndScaleAsTheUserEntersThem) {
  BioNight n;
  RESPINFO& r = Rec(n.h);
  r.emgLevel = 500;
  HWND host = BioHost(900, 300);
  HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, n.h, 0);
  DialogScript emg{"EMG Trend Level Setup..", {{4500, "150"}, {4500, "12.345"}}, "breathkit-emg-level-setup-EG.png", {IDOK}, {}, false};
  RunDialog(g, 1121, emg);
  ASSERT_TRUE(emg.found);
  ASSERT_EQ(emg.shown.size(), 2u);
  EXPECT_EQ(emg.shown[0], "5.00");  // 150 is out of range: the old level again
  EXPECT_EQ(emg.shown[1], "12.34");
  EXPECT_EQ(r.emgLevel, 1234);
  DialogScript cancelled{"EMG Trend Level Setup..", {{4500, "50"}}, "", {IDCANCEL}, {}, false};
  RunDialog(g, 1121, cancelled);
  EXPECT_EQ(r.emgLevel, 1234);
  // Min 80 and max 20 are stored ordered; equal values beep and keep the dialog open.
  r.modified = 0;
  DialogScript equal{"Trend Graph Scale Setup..", {{4001, "50"}, {4002, "50"}}, "", {IDOK, IDCANCEL}, {}, false};
  RunDialog(g, 3000, equal);
  EXPECT_EQ(r.slots[0].minScale, 0);
  EXPECT_EQ(r.slots[0].maxScale, 100);
  DialogScript scale{"Trend Graph Scale Setup..", {{4001, "80"}, {4002, "20.9"}}, "breathkit-graph-scale-setup-EG.png", {IDOK}, {}, false};
  RunDialog(g, 3200, scale);
  ASSERT_TRUE(scale.found);
  EXPECT_EQ(scale.shown[1], "20");
  EXPECT_EQ(r.slots[0].minScale, 20);
  EXPECT_EQ(r.slots[0].maxScale, 80);
  EXPECT_EQ(r.modified, 1);
  DestroyWindow(host);
}

// ---- the power-spectrum graph ------------------------------------------------------------------------

namespace {

const COLORREF kRamp[16] = {RGB(0, 0, 192),     RGB(0, 48, 160),    RGB(48, 76, 176),   RGB(80, 128, 192),
                            RGB(112, 160, 208), RGB(144, 176, 224), RGB(160, 224, 240), RGB(192, 255, 255),
                            RGB(255, 255, 112), RGB(255, 192, 0),   RGB(255, 144, 0),   RGB(240, 112, 0),
                            RGB(240, 80, 0),    RGB(208, 48, 0),    RGB(160, 0, 0),     RGB(255, 0, 0)};

// A spectrum slot of 30-s points; power(point, row) gives each of the 60 rows.
template <class F>
void FillSpectrum(HRESPINFO h, int slot, int32_t points, F power) {
  RespTrendSlot& s = Rec(h).slots[slot];
  if (s.data) GlobalFree(s.data);
  s.mode = RESPTRACE_DSA, s.divTime = 30000, s.minScale = 0, s.maxScale = 10, s.channel0 = 0;
  std::snprintf(s.label, sizeof s.label, "%s", "EEG DSA (C3-A2)");
  for (int j = 0; j < 16; ++j) s.colors[8 + j] = kRamp[j];
  s.data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(points) * 64 * sizeof(float));
  auto* p = static_cast<float*>(GlobalLock(s.data));
  for (int32_t i = 0; i < points; ++i)
    for (int row = 0; row < 60; ++row) p[size_t(i) * 64 + 1 + size_t(row)] = power(i, row);
  GlobalUnlock(s.data);
  s.capacity = s.pointsInUse = points;
}

uint32_t DibOf(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

}  // namespace

TEST(DsaGraph, RowsColoursAndTheTextCopy) {
  BioNight n;
  RESPINFO& r = Rec(n.h);
  FillSpectrum(n.h, 4, 120, [](int32_t, int row) { return row < 10 ? 155.0f : 25.0f; });  // 0-5 Hz strong
  r.fftScaleFreq = 10;
  HWND host = BioHost(900, 300);
  HWND g = CreateWindowExA(0, RESPWNDCLASS_DSAGRAPH, "", WS_CHILD | WS_VISIBLE, 0, 0, 880, 240, host, nullptr,
                           nullptr, nullptr);
  SendMessageA(g, WM_SETFONT, reinterpret_cast<WPARAM>(BioFont()), 0);
  SendMessageA(g, WM_SIZE, 0, MAKELPARAM(880, 240));
  SendMessageA(g, RVW_SETOWNER, reinterpret_cast<WPARAM>(host), 1120);
  SendMessageA(g, RVW_SETINFO, 4, reinterpret_cast<LPARAM>(n.h));
  Canvas32 page(880, 240);
  RECT rc{0, 0, 880, 240};
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
  const int lh = tmHeightOf(page.dc);
  const int G = lh * 3 / 2, H = 240 - G - lh - 1, B = G + H, x = 300;
  // 10 Hz over the plot: 20 rows of 0.5 Hz; the lowest ten the last colour, the others the third.
  EXPECT_EQ(page.At(x, B - 2), DibOf(kRamp[15]));
  EXPECT_EQ(page.At(x, B - H * 3 / 4), DibOf(kRamp[2]));
  page.Save("breathkit-dsa-print-EG.png");
  // A power range without span colours every cell with the first colour, nothing divided.
  r.slots[4].maxScale = 0;
  Canvas32 flat(880, 240);
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(flat.dc), reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(flat.At(x, B - 2), DibOf(kRamp[0]));
  r.slots[4].maxScale = 10;
  SendMessageA(g, WM_COMMAND, 1155, 0);
  const std::string t = ClipboardText(host);
  EXPECT_EQ(t.rfind("EEG DSA (C3-A2)\r\n\r\nEpoch\tTime\tValue\r\n1\t22:00:00\t2800.00\r\n2\t22:00:30\t2800.00\r\n", 0), 0u)
      << t.substr(0, 120);
  EmptyTheClipboard(host);
  SendMessageA(g, WM_COMMAND, 1154, 0);
  EXPECT_TRUE(ClipboardHasPicture(host));
  // The frequency rows' unit after the title.
  ASSERT_TRUE(OpenClipboard(host));
  const std::vector<std::string> texts = MetafileTexts(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
  CloseClipboard();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hz"), texts.end());
  SendMessageA(g, WM_COMMAND, 3402, 0);  // Freq Scale 20
  EXPECT_EQ(r.fftScaleFreq, 20);
  DestroyWindow(host);
}

// ---- pictures of the demo night ------------------------------------------------------------------

TEST(Pictures, TheDemoNightsTrendGraphsInAHostFrame) {
  HHYPINFO hyp = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
  ASSERT_TRUE(hyp && NSLEEPCHARTOpenHypnoData(hyp, BREATHKIT_DEMO_HYP));
  NSLEEPCHARTCalculateSleepReport(hyp, 0);
  const int32_t epochs = NSLEEPCHARTGetInfo(hyp, HYPINFO_EPOCHCOUNT, 0);
  const int32_t epochTime = NSLEEPCHARTGetInfo(hyp, HYPINFO_EPOCHTIME, 0);
  const int32_t seconds = epochs * epochTime;
  HRESPINFO h = BRKITCreateInfo(nullptr, EmptyIni().c_str());
  BRKITSetInfo(h, RESPINFO_DIVTIME, 0, 200);
  BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, epochTime);
  BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, seconds);
  for (int i = 0; i < 6; ++i) BRKITSetInfo(h, RESPINFO_STARTTIME, i, NSLEEPCHARTGetInfo(hyp, HYPINFO_STARTTIME, i));
  BRKITCreateRespBuffer(h, epochs);
  BRKITCreateRespIndexData(h, 0);
  BRKITCreateArousalIndexData(h, 0);
  BRKITCreatePLMsIndexData(h, 0);
  BRKITSetStageTrendHandle(h, hyp);
  BRKITSetOnsetTimeInfo(h, hyp);
  // The night as the respiration runner analysed it: its events and the trend traces of the
  // factory condition, reduced page by page and read back from the trend file.
  ASSERT_EQ(BRKITOpenRespData(h, BREATHKIT_DEMO_RSP, BREATHKIT_DEMO_RTD), 1);
  RESPINFO& r = Rec(h);
  enum { SAO2 = 2, POSITION = 3, HR = 4, CHIN = 6, FLOW = 7, EFFORT = 8, DSA = 9 };
  const int16_t kinds[][2] = {{SAO2, RESPTRACE_SAO2},   {POSITION, RESPTRACE_POSITION}, {HR, RESPTRACE_HR},
                              {CHIN, RESPTRACE_BIOSIGNAL}, {FLOW, RESPTRACE_BIOSIGNAL}, {EFFORT, RESPTRACE_RESPCORRELATE},
                              {DSA, RESPTRACE_DSA}};
  ASSERT_GE(BRKITGetTrendInfo(h, RESPTREND_SLOTCOUNT, 0, 0), DSA + 1);
  for (const auto& k : kinds) {
    EXPECT_EQ(r.slots[k[0]].mode, k[1]) << "slot " << k[0];
    EXPECT_GE(r.slots[k[0]].pointsInUse, k[0] == DSA ? seconds / 30 : seconds) << "slot " << k[0];
  }
  // The trend file keeps no channel calibration: after an open the plug-in hands each trace's
  // channel again from the recording's table (physical and A/D span; the effort index in
  // thousandths of its unit). These are the demo night's.
  const int32_t spans[][3] = {{SAO2, 100, 1000}, {POSITION, 1, 1}, {HR, 1000, 1000}, {CHIN, 100, 1000},
                              {FLOW, 100, 1000},  {EFFORT, 10, 1000}, {DSA, 100, 1000}};
  for (const auto& c : spans) {
    r.slots[c[0]].sources[0].physSpan = c[1];
    r.slots[c[0]].sources[0].digSpan = c[2];
    r.slots[c[0]].channel0 = c[0];
  }
  // and each channel's unit.
  std::snprintf(r.slots[CHIN].sourceText1, sizeof r.slots[CHIN].sourceText1, "uV");
  std::snprintf(r.slots[FLOW].sourceText1, sizeof r.slots[FLOW].sourceText1, "%%");
  RespTrendSlot& p = r.slots[POSITION];
  r.emgTrendEnable = 1, r.emgTrendSlot = CHIN + 1, r.emgLevel = 800;
  r.slots[SAO2].detectMarker = 1;
  r.viewMinutes = 480, r.viewStart = 0, r.trendEpochOffset = 0, r.showCursor = 1;
  r.fftScaleFreq = 30;
  HWND host = BioHost(1000, 1400);
  RECT client;
  GetClientRect(host, &client);
  constexpr int kBio = 6;
  const int w = client.right, each = client.bottom / (kBio + 1);
  HWND graphs[kBio];
  for (int i = 0; i < kBio; ++i) graphs[i] = BioGraph(host, {0, i * each, w, (i + 1) * each - 2}, 1106 + i, h, kinds[i][0]);
  HWND dsa = CreateWindowExA(0, RESPWNDCLASS_DSAGRAPH, "", WS_CHILD | WS_VISIBLE | 0x201, 0, kBio * each, w, each - 2,
                             host, nullptr, nullptr, nullptr);
  SendMessageA(dsa, WM_SETFONT, reinterpret_cast<WPARAM>(BioFont()), 0);
  SendMessageA(dsa, WM_SIZE, 0, MAKELPARAM(w, each - 2));
  SendMessageA(dsa, RVW_SETOWNER, reinterpret_cast<WPARAM>(host), 1120);
  SendMessageA(dsa, RVW_SETINFO, DSA, reinterpret_cast<LPARAM>(h));
  SendMessageA(dsa, RVW_REFRESH, 0, 0);
  for (HWND g : graphs) SendMessageA(g, RVW_SETCURSOR, 0, 3 * 3600 + 1200);
  SendMessageA(dsa, RVW_SETCURSOR, 0, 3 * 3600 + 1200);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-bio-graphs-EG.png"));
  // The four vital traces alone, each a quarter of the frame: the position rows apart.
  auto place = [&](HWND g, int top, int height, bool shown) {
    MoveWindow(g, 0, top, w, height, FALSE);
    SendMessageA(g, WM_SIZE, 0, MAKELPARAM(w, height));
    SendMessageA(g, RVW_REFRESH, 0, 0);
    ShowWindow(g, shown ? SW_SHOWNA : SW_HIDE);
  };
  const int quarter = client.bottom / 4;
  for (int i = 0; i < kBio; ++i) place(graphs[i], i < 4 ? i * quarter : 0, quarter - 2, i < 4);
  ShowWindow(dsa, SW_HIDE);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-bio-graphs-vitals-EG.png"));
  for (int i = 0; i < kBio; ++i) place(graphs[i], i * each, each - 2, true);
  ShowWindow(dsa, SW_SHOWNA);
  // The Position scale follows the level rows of the recording's position channel: from the
  // lowest row less the widest margin to the highest row plus it.
  ASSERT_GT(p.levelCount, 0);
  int32_t lowMin = 32767, lowMax = -32767, highMax = 0;
  for (int i = 0; i < p.levelCount; ++i)
    lowMin = std::min(lowMin, p.levelLow[i]), lowMax = std::max(lowMax, p.levelLow[i]),
    highMax = std::max(highMax, p.levelHigh[i]);
  EXPECT_EQ(p.minScale, lowMin - highMax);
  EXPECT_EQ(p.maxScale, lowMax + highMax);
  // One hour across, for the desaturation bars' width.
  r.viewMinutes = 60, r.viewStart = 3 * 3600;
  for (HWND g : graphs) SendMessageA(g, RVW_REFRESH, 0, 0);
  SendMessageA(dsa, RVW_REFRESH, 0, 0);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-bio-graphs-1h-EG.png"));
  // The print layout of each into a page.
  Canvas32 page(1000, (kBio + 1) * 200);
  for (int i = 0; i <= kBio; ++i) {
    RECT rc{0, i * 200, 1000, i * 200 + 190};
    SendMessageA(i < kBio ? graphs[i] : dsa, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
  }
  EXPECT_TRUE(page.Save("breathkit-bio-graphs-print-EG.png"));
  DestroyWindow(host);
  BRKITDeleteInfo(h);
  NSLEEPCHARTDeleteInfo(hyp);
}

// ---- the Pes graph ----------------------------------------------------------------------------------

TEST(PesGraph, KindsItemsAndBarsOnAPesNight) {
  HRESPINFO h = BRKITCreateInfo(nullptr, EmptyIni().c_str());
  BRKITSetInfo(h, RESPINFO_DIVTIME, 0, 200);
  BRKITSetInfo(h, RESPINFO_EPOCHTIME, 0, 30);
  BRKITSetInfo(h, RESPINFO_RECORDSECONDS, 0, 4 * 3600);
  BRKITSetInfo(h, RESPINFO_STARTTIME, 3, 23);
  BRKITCreateRespBuffer(h, 4 * 120);
  RESPINFO& r = Rec(h);
  r.pesEnable = 1;
  BRKITCreatePesIndexData(h, 0);
  r.onsetSecond = 600, r.sleepEndSecond = 4 * 3600, r.viewMinutes = 240, r.viewStart = 0, r.trendEpochOffset = 0;
  r.showCursor = 1;
  // A Pes fixture: an event every 40 s, codes 256-261 in turn, nadir amplitudes from -10 to -70.
  std::vector<int32_t> starts;
  int32_t n = 0;
  for (int32_t t = 300; t < 4 * 3600 - 60; t += 40, ++n) {
    const int32_t a[9] = {3 + n % 9, 1 + n % 3, 0, 0, 0, 0, 0, 0, 0};
    const float amp = -10.0f - float((n * 7) % 60);
    const float b[8] = {amp + 2.0f, -amp * 0.8f, -0.2f - float(n % 15) * 0.1f, 2500.0f + float(n % 9) * 400.0f,
                        float(n % 50) * 0.2f, float(100 + n % 400), float(50 + n % 300), 2.0f};
    BRKITSetInfo(h, RESPINFO_INDEXCOUNT, RESPFAMILY_PES, n + 1);
    BRKITSetPesIndexData(h, n, 256 + n % 6, t * 5, 60 + (n % 20) * 5, a, b);
    starts.push_back(t);
  }
  ASSERT_GT(BRKITGetPesIndexCount(h), 100);
  HWND host = BioHost(1000, 600);
  RECT client;
  GetClientRect(host, &client);
  HWND g = CreateWindowExA(0, RESPWNDCLASS_PESGRAPH, "", WS_CHILD | WS_VISIBLE | 0x201, 0, 0, client.right,
                           client.bottom / 2 - 2, host, nullptr, nullptr, nullptr);
  HWND g2 = CreateWindowExA(0, RESPWNDCLASS_PESGRAPH, "", WS_CHILD | WS_VISIBLE | 0x201, 0, client.bottom / 2,
                            client.right, client.bottom / 2 - 2, host, nullptr, nullptr, nullptr);
  for (HWND w : {g, g2}) {
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(BioFont()), 0);
    SendMessageA(w, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom / 2 - 2));
    SendMessageA(w, RVW_SETOWNER, reinterpret_cast<WPARAM>(host), 1130);
  }
  EXPECT_EQ(SendMessageA(g, RVW_SETINFO, 18, reinterpret_cast<LPARAM>(h)), 18);
  EXPECT_EQ(SendMessageA(g, RVW_SETINFO, 3, 0), 18);  // no record: nothing changes
  SendMessageA(g2, RVW_SETINFO, 18, reinterpret_cast<LPARAM>(h));
  SendMessageA(g, RVW_SETITEM, 11, 2);  // nadir amplitude
  SendMessageA(g2, RVW_SETITEM, 11, 1);  // breath count with the nadir breath
  EXPECT_EQ(SendMessageA(g, RVW_GETITEM, 11, 0), 2);
  EXPECT_EQ(SendMessageA(g, RVW_GETITEM, 10, 0), 18);
  EXPECT_EQ(SendMessageA(g, RVW_GETITEM, 12, 0), 0);
  // Print: kind 2 hangs from zero at the plot top; code 261 and events before the onset absent.
  Canvas32 page(1000, 300);
  RECT rc{0, 0, 1000, 300};
  SendMessageA(g, RVW_DRAW, reinterpret_cast<WPARAM>(page.dc), reinterpret_cast<LPARAM>(&rc));
  const int lh = tmHeightOf(page.dc), a = [&] {
    TEXTMETRICA tm{};
    GetTextMetricsA(page.dc, &tm);
    return int(tm.tmAveCharWidth);
  }();
  const int L = 7 * a, G = 2 * (lh * 3 / 2), W = 1000 - L;
  auto xOf = [&](int32_t t) { return L + int(double(t) * W / (240 * 60.0)); };
  const COLORREF pesColour = r.slots[18].colors[1];
  const uint32_t dibPes = uint32_t(GetRValue(pesColour)) << 16 | uint32_t(GetGValue(pesColour)) << 8 | GetBValue(pesColour);
  const int first = 8;  // 300 + 8 x 40 = 620 s: after the onset, code 256 + 8 % 6 = 258
  (void)first;
  const int i256 = 12;   // 780 s, code 256: Pes(-) in colour 1
  EXPECT_EQ(page.At(xOf(starts[i256]), G + 2), dibPes);
  const int i261 = 17;   // code 261: not drawn
  EXPECT_EQ(page.At(xOf(starts[i261]), G + 2), 0xFFFFFFu);
  EXPECT_EQ(page.At(xOf(starts[0]), G + 2), 0xFFFFFFu);  // before the onset
  page.Save("breathkit-pes-print-EG.png");
  // The Trend Type and a scale command through the popup's ids.
  SendMessageA(g, WM_COMMAND, 1482, 0);
  EXPECT_EQ(r.slots[18].itemMin[5], -150);
  SendMessageA(g, RVW_REFRESH, 0, 0);
  SendMessageA(g, RVW_SETCURSOR, 0, 2 * 3600);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-pes-graphs-EG.png"));
  SendMessageA(g, WM_COMMAND, 1168, 0);  // Pes Area
  SendMessageA(g2, WM_COMMAND, 1165, 0); // Pes Ratio
  EXPECT_EQ(SendMessageA(g, RVW_GETITEM, 11, 0), 8);
  UpdateWindow(host);
  EXPECT_TRUE(CaptureWindowTree(host, "screenshots/breathkit-pes-graphs-area-ratio-EG.png"));
  DestroyWindow(host);
  BRKITDeleteInfo(h);
}

// ---- the bio graph's popup by trace kind ----------------------------------------------------------

TEST(BioGraph, ThePopupFollowsTheTraceKind) {
  using breathkit_wintest::Has;
  using breathkit_wintest::OpenMenu;
  BioNight n;
  RESPINFO& r = Rec(n.h);
  HWND host = BioHost(900, 300);
  HWND g = BioGraph(host, {0, 0, 880, 240}, 1106, n.h, 0);
  r.slots[0].detectMarker = 1;
  std::vector<std::string> checked;
  auto texts = OpenMenu(g, WM_RBUTTONDOWN, {300, 100}, &checked);
  for (const char* t : {"1157:Show Detect Marker", "1190:SpO2 Delete Data", "1110:SaO2 Histgram Image Copy",
                        "1111:SaO2 Deviation Graph Copy", "1113:SaO2 Deviation Text Copy", "1154:Trend Image Copy",
                        "1155:Trend Data Text Copy", "1156:Trend Data (on Stage) Text Copy"})
    EXPECT_TRUE(Has(texts, t)) << t;
  EXPECT_TRUE(Has(checked, "*1157"));
  // The scale entries equal to the slot's 0-100 and the view time of 60 minutes are checked.
  EXPECT_TRUE(Has(checked, "*3032"));  // min 0 (ids 3001-3060)
  EXPECT_TRUE(Has(checked, "*3239"));  // max 100 (ids 3201-3260)
  EXPECT_TRUE(Has(checked, "*1204"));  // 1 hour
  // Position with three rows: one change entry per row label.
  RespTrendSlot& s = r.slots[0];
  s.mode = RESPTRACE_POSITION, s.levelCount = 3;
  const char* names[3] = {"Supine", "Left", "Right"};
  for (int i = 0; i < 3; ++i) std::snprintf(s.levelLabel[i], sizeof s.levelLabel[i], "%s", names[i]);
  texts = OpenMenu(g, WM_RBUTTONDOWN, {300, 100});
  EXPECT_TRUE(Has(texts, "1180:Position Change [Supine]"));
  EXPECT_TRUE(Has(texts, "1182:Position Change [Right]"));
  EXPECT_FALSE(Has(texts, "1183:Position Change []"));
  EXPECT_FALSE(Has(texts, "1190:SpO2 Delete Data"));
  // The chin EMG: the inhibition switches once the trend is enabled for this slot.
  s.mode = RESPTRACE_BIOSIGNAL, s.selSignal = 6, r.emgTrendEnable = 1, r.emgTrendSlot = 0;
  texts = OpenMenu(g, WM_RBUTTONDOWN, {300, 100});
  EXPECT_TRUE(Has(texts, "1120:EMG Trend Enable"));
  EXPECT_FALSE(Has(texts, "1121:EMG Trend Level Setup.."));
  SendMessageA(g, WM_COMMAND, 1120, 0);
  EXPECT_EQ(r.emgTrendSlot, 1);
  texts = OpenMenu(g, WM_RBUTTONDOWN, {300, 100}, &checked);
  EXPECT_TRUE(Has(texts, "1122:EMG Trend Arousal Reject"));
  EXPECT_TRUE(Has(texts, "1121:EMG Trend Level Setup.."));
  EXPECT_TRUE(Has(checked, "*1120"));
  // HR: its marker switch and its two copies.
  s.mode = RESPTRACE_HR;
  texts = OpenMenu(g, WM_RBUTTONDOWN, {300, 100});
  EXPECT_TRUE(Has(texts, "1112:HR Deviation Graph Copy"));
  EXPECT_TRUE(Has(texts, "1114:HR Deviation Text Copy"));
  EXPECT_FALSE(Has(texts, "1110:SaO2 Histgram Image Copy"));
  DestroyWindow(host);
}
