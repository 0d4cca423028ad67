// The report preview's page picture under Wine: a page of one-pixel lines and colour fills goes
// through the preview dialog's page messages into a frame a quarter (or a third) of its size,
// and every line is still seen, the gaps between lines stay white, fills keep their colour and
// the frame keeps its black border; pages of every picture kind come out the right way up, and
// the shrink itself keeps a share's colour, stretches a line's share by the share's size, keeps
// the weight of small figures and a frame bigger than the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winskel/dib.h"
#include "platform/winskel/previewpage.h"

namespace {

constexpr int kFrameId = 300;

// A 32-bit top-down picture in a memory context, white at the start.
struct Picture {
  Picture(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    void* b = nullptr;
    bitmap = winskel::CreateTopDown32(dc, w, h, &b);
    bits = static_cast<uint32_t*>(b);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Picture() {
    if (old) SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  COLORREF At(int x, int y) const {
    GdiFlush();
    const uint32_t v = bits[static_cast<size_t>(y) * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  void Fill(const RECT& r, COLORREF c) const {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

int Luma(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }

int NoSize(HWND) { return 0; }
void NoPlace(HWND, int, int) {}
const winskel::PreviewFrameLayout kLayout{kFrameId, NoSize, NoPlace};

// The page drawn into the frame rectangle frame of preview through the dialog's page messages,
// as the dialog manager sends WM_DRAWITEM for the owner-drawn frame.
void ShowInPreview(Picture& page, Picture& preview, const RECT& frame) {
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_STATIC;
  d.CtlID = kFrameId;
  d.itemAction = ODA_DRAWENTIRE;
  d.hDC = preview.dc;
  d.rcItem = frame;
  HDC memory = page.dc;
  ASSERT_EQ(winskel::PreviewPageMessage(nullptr, WM_DRAWITEM, kFrameId, reinterpret_cast<LPARAM>(&d), kLayout, memory,
                                        nullptr, page.width, page.height),
            TRUE);
  EXPECT_EQ(memory, page.dc);
}

// Frame pixel i of n over a page of m pixels has the page's pixels from Share(i) to Share(i + 1).
int Share(int i, int m, int n) { return static_cast<int>(static_cast<int64_t>(i) * m / n); }
// Where a page row (or column) lands in such a frame: the frame pixel whose share holds it.
int Landing(int at, int m, int n) {
  int i = 0;
  while (i < n - 1 && Share(i + 1, m, n) <= at) ++i;
  return i;
}

struct LineCase {
  const char* name;
  int pageW, pageH;
  int frameW, frameH;  // the frame's rectangle, its black border included
  bool horizontal;
  COLORREF ink, paper;
  int minContrast;  // how much darker than the paper a line's pixel is at least
};

// 40 lines one pixel wide at a pitch of 5 pixels.
const LineCase kLines[] = {
    {"black rules, a quarter", 400, 220, 100, 55, true, RGB(0, 0, 0), RGB(255, 255, 255), 96},
    {"black columns, a quarter", 220, 400, 55, 100, false, RGB(0, 0, 0), RGB(255, 255, 255), 96},
    {"black rules, a third", 400, 220, 133, 73, true, RGB(0, 0, 0), RGB(255, 255, 255), 96},
    {"grey rules on a heading fill", 400, 220, 100, 55, true, RGB(96, 96, 96), RGB(255, 228, 206), 60},
    {"blue columns on a green fill", 220, 400, 55, 100, false, RGB(0, 0, 200), RGB(200, 255, 200), 60},
};

class PreviewLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(PreviewLines, EveryLineIsSeenAndTheGapsStayPaper) {
  const LineCase& c = GetParam();
  Picture page(c.pageW, c.pageH);
  const int length = c.horizontal ? c.pageW : c.pageH;
  const int across = c.horizontal ? c.pageH : c.pageW;
  page.Fill(RECT{0, 0, c.pageW, c.pageH}, c.paper);
  std::vector<int> lines;
  for (int k = 0; k < 40; ++k) lines.push_back(8 + 5 * k);
  ASSERT_LT(lines.back(), across);
  for (int at : lines) {
    page.Fill(c.horizontal ? RECT{0, at, length, at + 1} : RECT{at, 0, at + 1, length}, c.ink);
  }
  Picture preview(c.frameW, c.frameH);
  ShowInPreview(page, preview, RECT{0, 0, c.frameW, c.frameH});
  const int frameAcross = c.horizontal ? c.frameH : c.frameW;
  const int frameLength = c.horizontal ? c.frameW : c.frameH;
  auto pixel = [&](int along, int at) {
    return c.horizontal ? preview.At(along, at) : preview.At(at, along);
  };
  std::vector<bool> inked(static_cast<size_t>(frameAcross), false);
  int missing = 0;
  for (int at : lines) {
    const int to = Landing(at, across, frameAcross);
    ASSERT_GT(to, 0);
    ASSERT_LT(to, frameAcross - 1);  // clear of the border
    inked[static_cast<size_t>(to)] = true;
    // Along the whole line but its ends, every pixel shows it.
    for (int along = 2; along < frameLength - 2; ++along) {
      const COLORREF p = pixel(along, to);
      if (Luma(c.paper) - Luma(p) < c.minContrast) {
        ++missing;
        ADD_FAILURE() << c.name << ": line at page " << at << " faint at frame " << to << "," << along << " (luma "
                      << Luma(p) << ")";
        break;
      }
    }
  }
  EXPECT_EQ(missing, 0);
  // A frame pixel with no line in its share of the page keeps the paper's colour, so that two
  // lines near each other stay two.
  int gaps = 0;
  for (int to = 1; to < frameAcross - 1; ++to) {
    if (inked[static_cast<size_t>(to)]) continue;
    ++gaps;
    EXPECT_EQ(pixel(frameLength / 2, to), c.paper) << c.name << ": gap at frame " << to;
  }
  EXPECT_GT(gaps, 0) << c.name;
  // The border is the frame's black one.
  for (int x = 0; x < preview.width; ++x) {
    EXPECT_EQ(preview.At(x, 0), RGB(0, 0, 0));
    EXPECT_EQ(preview.At(x, preview.height - 1), RGB(0, 0, 0));
  }
  for (int y = 0; y < preview.height; ++y) {
    EXPECT_EQ(preview.At(0, y), RGB(0, 0, 0));
    EXPECT_EQ(preview.At(preview.width - 1, y), RGB(0, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PreviewLines, ::testing::ValuesIn(kLines), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += (*p >= 'a' && *p <= 'z') ? *p : '_';
  return n;
});

// A coloured trace keeps its colour, the fills keep theirs inside, and the page goes where the
// frame is in a bigger window.
TEST(PreviewColours, TracesAndFillsKeepTheirColours) {
  Picture page(400, 400);
  const COLORREF heading = RGB(255, 228, 206), stage = RGB(0, 160, 0);
  page.Fill(RECT{40, 40, 200, 200}, heading);
  page.Fill(RECT{200, 40, 360, 200}, stage);
  for (int y = 241; y < 360; y += 13) page.Fill(RECT{40, y, 360, y + 1}, RGB(255, 0, 0));
  for (int x = 41; x < 360; x += 13) page.Fill(RECT{x, 240, x + 1, 360}, RGB(0, 0, 255));
  Picture preview(140, 130);
  const RECT frame{20, 15, 120, 115};  // a quarter of the page, its border included
  ShowInPreview(page, preview, frame);
  EXPECT_EQ(preview.At(20 + 30, 15 + 30), heading);
  EXPECT_EQ(preview.At(20 + 70, 15 + 30), stage);
  EXPECT_EQ(preview.At(20 + 5, 15 + 5), RGB(255, 255, 255));
  // Outside the frame the preview is untouched.
  EXPECT_EQ(preview.At(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(preview.At(130, 120), RGB(255, 255, 255));
  EXPECT_EQ(preview.At(20, 60), RGB(0, 0, 0));
  EXPECT_EQ(preview.At(119, 60), RGB(0, 0, 0));
  // Every red rule shows red (not grey, not black) away from the blue columns.
  for (int y = 241; y < 360; y += 13) {
    const int to = 15 + Landing(y, 400, 100);
    int red = 0;
    for (int x = 20 + 11; x < 20 + 89; ++x) {
      const COLORREF p = preview.At(x, to);
      if (GetRValue(p) >= 200 && GetRValue(p) - GetGValue(p) >= 96 && GetBValue(p) <= GetRValue(p) - 96) ++red;
    }
    EXPECT_GE(red, 40) << "red rule at page " << y;
  }
  // And every blue column blue.
  for (int x = 41; x < 360; x += 13) {
    const int to = 20 + Landing(x, 400, 100);
    int blue = 0;
    for (int y = 15 + 61; y < 15 + 89; ++y) {
      const COLORREF p = preview.At(to, y);
      if (GetBValue(p) >= 200 && GetBValue(p) - GetRValue(p) >= 96) ++blue;
    }
    EXPECT_GE(blue, 14) << "blue column at page " << x;
  }
}

// No page: the frame shows white paper in its border.
TEST(PreviewColours, NoPageIsABlankSheet) {
  Picture preview(30, 30);
  preview.Fill(RECT{0, 0, 30, 30}, RGB(10, 20, 30));
  DRAWITEMSTRUCT d{};
  d.CtlID = kFrameId;
  d.hDC = preview.dc;
  d.rcItem = RECT{0, 0, 30, 30};
  HDC memory = nullptr;
  EXPECT_EQ(winskel::PreviewPageMessage(nullptr, WM_DRAWITEM, kFrameId, reinterpret_cast<LPARAM>(&d), kLayout, memory,
                                        nullptr, 100, 100),
            TRUE);
  EXPECT_EQ(preview.At(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(preview.At(0, 15), RGB(0, 0, 0));
  // Another control's WM_DRAWITEM is not the page's.
  d.CtlID = kFrameId + 1;
  EXPECT_EQ(winskel::PreviewPageMessage(nullptr, WM_DRAWITEM, kFrameId + 1, reinterpret_cast<LPARAM>(&d), kLayout,
                                        memory, nullptr, 100, 100),
            FALSE);
}

// Pages of every picture kind a memory context may hold come out the right way up: a black rule
// on the page's top row lands on the top row of the rectangle, a red one on the bottom row on
// its bottom row, and a blue one down the left column on its left column.
struct KindCase {
  const char* name;
  int bits;
  bool topDown;  // for a device-independent picture; bits 0: one the screen's way
};
const KindCase kKinds[] = {{"top down 32", 32, true}, {"bottom up 32", 32, false}, {"bottom up 24", 24, false},
                           {"top down 24", 24, true}, {"the screen's", 0, false}};

class PreviewPageKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(PreviewPageKinds, ComeOutTheRightWayUp) {
  const KindCase& c = GetParam();
  constexpr int kW = 240, kH = 160;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = nullptr;
  if (c.bits == 0) {
    bitmap = CreateCompatibleBitmap(screen, kW, kH);
  } else {
    BITMAPINFO bi = winskel::TopDown32(kW, kH);
    if (!c.topDown) bi.bmiHeader.biHeight = kH;
    bi.bmiHeader.biBitCount = static_cast<WORD>(c.bits);
    void* bits = nullptr;
    bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(bitmap) << c.name;
  HDC page = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(page, bitmap);
  PatBlt(page, 0, 0, kW, kH, WHITENESS);
  auto fill = [&](RECT r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(page, &r, b);
    DeleteObject(b);
  };
  fill(RECT{0, 0, kW, 1}, RGB(0, 0, 0));
  fill(RECT{0, kH - 1, kW, kH}, RGB(255, 0, 0));
  fill(RECT{0, 10, 1, kH - 10}, RGB(0, 0, 255));
  Picture preview(100, 70);
  const RECT to{10, 10, 70, 50};  // a quarter of the page
  winskel::ShrinkPageOnto(preview.dc, to, page, kW, kH);
  SelectObject(page, old);
  DeleteDC(page);
  DeleteObject(bitmap);
  for (int x = 12; x < 68; ++x) {
    EXPECT_LT(Luma(preview.At(x, 10)), 160) << c.name << " top " << x;
    const COLORREF bottom = preview.At(x, 49);
    EXPECT_TRUE(GetRValue(bottom) >= 200 && GetGValue(bottom) <= 128 && GetBValue(bottom) <= 128)
        << c.name << " bottom " << x;
    EXPECT_EQ(preview.At(x, 30), RGB(255, 255, 255)) << c.name << " middle " << x;
  }
  for (int y = 14; y < 46; ++y) {
    const COLORREF left = preview.At(10, y);
    EXPECT_TRUE(GetBValue(left) >= 200 && GetRValue(left) <= 128 && GetGValue(left) <= 128) << c.name << " left " << y;
    EXPECT_EQ(preview.At(69, y), RGB(255, 255, 255)) << c.name << " right " << y;
  }
  // Nothing outside the rectangle.
  for (int x = 0; x < 100; ++x) {
    EXPECT_EQ(preview.At(x, 9), RGB(255, 255, 255));
    EXPECT_EQ(preview.At(x, 50), RGB(255, 255, 255));
  }
  EXPECT_EQ(preview.At(9, 30), RGB(255, 255, 255));
  EXPECT_EQ(preview.At(70, 30), RGB(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PreviewPageKinds, ::testing::ValuesIn(kKinds), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ? *p : '_';
  return n;
});

// The shrink on its own: a 4 by 2 page into 2 by 1 (shares of 2 by 2: the plain average), 8 by
// 4 into 2 by 1 (shares of 4 by 4: the average twice as far from the lightest pixel, never past
// the darkest), 2 by 1 into 5 by 1, and a bottom-up page walked with a negative stride.
TEST(ShrinkKeepingLines, SharesAverageStretchedByTheirSize) {
  const uint32_t grey = 0x808080, paper = 0xFFFFFF, peach = 0xFFE4CE, black = 0;
  {
    const uint32_t page[] = {peach, peach, paper, black, peach, peach, paper, paper};
    uint32_t frame[2] = {1, 1};
    winskel::ShrinkKeepingLines(page, 4, 2, 4, frame, 2, 1);
    EXPECT_EQ(frame[0], peach);  // one colour keeps it exactly
    // average 191 (3 of paper, 1 of black): a page made half its size is its plain average
    EXPECT_EQ(frame[1], 0xBFBFBFu);
  }
  {
    // A black row over the first share and a lone black pixel in the second of a page a quarter
    // its size: 255 - (255 - 191) x 2 = 127 for the row, 255 - (255 - 239) x 2 = 223 for the pixel.
    std::vector<uint32_t> page(8 * 4, paper);
    for (int x = 0; x < 4; ++x) page[size_t(8 + x)] = black;
    page[size_t(2 * 8 + 6)] = black;
    uint32_t frame[2] = {1, 1};
    winskel::ShrinkKeepingLines(page.data(), 8, 4, 8, frame, 2, 1);
    EXPECT_EQ(frame[0], 0x7F7F7Fu);
    EXPECT_EQ(frame[1], 0xDFDFDFu);
    // Three quarters black: stretched past the darkest pixel it would be below black, so it is black.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) page[size_t(y * 8 + x)] = black;
    winskel::ShrinkKeepingLines(page.data(), 8, 4, 8, frame, 2, 1);
    EXPECT_EQ(frame[0], black);
  }
  {
    const uint32_t page[] = {grey, paper};
    uint32_t frame[5] = {};
    winskel::ShrinkKeepingLines(page, 2, 1, 2, frame, 5, 1);
    const uint32_t expected[5] = {grey, grey, grey, paper, paper};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame[i], expected[i]) << i;
  }
  {
    // Stored bottom row first: row 0 of the page is the black one.
    const uint32_t stored[] = {paper, paper, black, black};
    uint32_t frame[2] = {1, 1};
    winskel::ShrinkKeepingLines(stored + 2, 2, 2, -2, frame, 1, 2);
    EXPECT_EQ(frame[0], black);
    EXPECT_EQ(frame[1], paper);
  }
}

// Small figures in a page made a little over half its size, as the 1024x768 preview makes a
// landscape page (1753 pixels into 960): the figures keep their weight, so that they are not
// drawn bold and a 0 does not fill up into an 8. The ink of the frame (its darkness summed)
// over the text is the page's ink in the smaller area, within a fifth; the page's table text
// is 20 pixels high.
TEST(ShrinkKeepingLines, SmallFiguresKeepTheirWeight) {
  constexpr int kW = 1753, kH = 60, kFrameW = 960, kFrameH = kH * kFrameW / kW;
  Picture page(kW, kH);
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, FIXED_PITCH,
                           "Courier New");
  ASSERT_NE(font, nullptr);
  HGDIOBJ before = SelectObject(page.dc, font);
  SetBkMode(page.dc, TRANSPARENT);
  const char text[] = "0.0   100.0   460   348   106   Time(min)   90.3-96.9";
  TextOutA(page.dc, 40, 20, text, int(sizeof text - 1));
  SelectObject(page.dc, before);
  DeleteObject(font);
  GdiFlush();
  std::vector<uint32_t> frame(size_t(kFrameW) * kFrameH, 1);
  winskel::ShrinkKeepingLines(page.bits, kW, kH, kW, frame.data(), kFrameW, kFrameH);
  auto darkness = [](uint32_t p) {
    return 255.0 - ((p >> 16 & 0xFF) * 0.299 + (p >> 8 & 0xFF) * 0.587 + (p & 0xFF) * 0.114);
  };
  double onPage = 0, inFrame = 0;
  for (size_t i = 0; i < size_t(kW) * kH; ++i) onPage += darkness(page.bits[i]);
  for (uint32_t p : frame) inFrame += darkness(p);
  ASSERT_GT(onPage, 255.0 * 500) << "the text was drawn";
  const double scale = double(kW) * kH / (double(kFrameW) * kFrameH);
  EXPECT_NEAR(inFrame * scale / onPage, 1.0, 0.2) << "the frame's ink against the page's";
}

}  // namespace

// A preview fits the work area of the screen it opens on, from 1024x768 up and on a second
// screen right of the first: at 1680x1050 a landscape preview 19/20 of the width wide would be
// taller than the screen, its buttons above the top.
TEST(PreviewPlacement, FitsTheWorkAreaOfItsScreen) {
  struct Case {
    RECT area;
  } cases[] = {{{0, 0, 1024, 738}},    {{0, 0, 1280, 984}},     {{0, 0, 1680, 1010}}, {{0, 0, 1920, 1040}},
               {{0, 30, 1366, 768}},   {{1680, 0, 3600, 1200}}, {{0, 0, 1024, 768}}};
  for (const Case& c : cases) {
    const int aw = c.area.right - c.area.left, ah = c.area.bottom - c.area.top;
    for (bool portrait : {false, true}) {
      const SIZE first = winskel::PreviewFirstSize(portrait, aw, ah);
      // The measured outer size is the first size plus the frame's pixel.
      const RECT n = winskel::PreviewFinalRect(portrait, c.area, first.cx + 1, first.cy + 1);
      const std::string what = std::to_string(aw) + "x" + std::to_string(ah) + (portrait ? " portrait" : " landscape");
      EXPECT_GE(n.left, c.area.left) << what;
      EXPECT_GE(n.top, c.area.top) << what;
      EXPECT_LE(n.right, c.area.right) << what;
      EXPECT_LE(n.bottom, c.area.bottom) << what;
      // It keeps the page's proportions and takes most of the area.
      const double want = double(first.cx + 1) / (first.cy + 1), got = double(n.right - n.left) / (n.bottom - n.top);
      EXPECT_NEAR(got, want, 0.01) << what;
      EXPECT_TRUE(n.right - n.left >= aw * 9 / 10 || n.bottom - n.top >= ah * 9 / 10) << what;
    }
  }
}
