// The live sweep on a monitor window under Wine: blocks fed through BWM_FEEDBLOCK with the
// state and notifications they leave, the sweep picture in the trace layer, and the
// blinking sweep cursor on the window itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brainwatch.h"
#include "monitor_testing.h"

namespace {

using namespace bwtest;

// A visible owner, so that what the monitor draws on its window can be read back; topmost, so
// that the windows of tests running beside this one never cover (and clip) it.
const bool kVisibleOwner = UseVisibleOwner(700, 400);

constexpr int kW = 600, kH = 300;

// A monitor of `channels` display channels with frames at `rate` kept at 200 per second on a
// one-second page: 3 pixels per kept frame over the 600-pixel trace area.
HWND Sweeper(int channels, bool marks, int32_t rate, bool alloc = true) {
  HWND m = Monitor(kW, kH);
  Set(m, BWP_CHCOUNT, 0, channels);
  Set(m, BWP_MARKCHANNELS, 0, marks ? 1 : 0);
  Set(m, BWP_RATE, 0, rate);
  Set(m, BWP_PAGERATE, 0, 200);
  Set(m, BWP_FRAMEBYTES, 0, 2 * (channels + (marks ? 1 : 0)));
  SendMessageA(m, BWM_SETPAGESPAN, 0, 1);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  if (alloc) {
    EXPECT_EQ(SendMessageA(m, BWM_ALLOCSWEEP, 0, 0), 1);
  }
  Codes();
  return m;
}

// n frames, every channel at `value`, marker word `marker` on the first frame.
std::vector<int16_t> Block(int channels, bool marks, int n, int16_t value, uint16_t marker = 0) {
  const int stride = channels + (marks ? 1 : 0);
  std::vector<int16_t> f(size_t(n) * stride, value);
  if (marks)
    for (int i = 0; i < n; ++i) f[size_t(i) * stride] = int16_t(i == 0 ? marker : 0);
  return f;
}

LRESULT Feed(HWND m, const std::vector<int16_t>& f, int frames) {
  const WPARAM wp = WPARAM(uint32_t(frames)) | (WPARAM(f.size()) << 32);
  return SendMessageA(m, BWM_FEEDBLOCK, wp, reinterpret_cast<LPARAM>(f.data()));
}

// The layers as the window paints them.
Picture Layers(HWND m) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP b = CreateCompatibleBitmap(screen, kW, kH);
  HGDIOBJ old = SelectObject(dc, b);
  SendMessageA(m, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  Picture p = Capture(dc, kW, kH);
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return p;
}

bool Dark(const Picture& p, int x, int y) { return p.at(x, y) == 0; }

// Strip centre of the only channel: half the height inside the 22-pixel margins.
constexpr int kCentre = (kH - 2 * 22) / 2 + 22;

TEST(SweepWindow, BlocksAdvanceWrapAndStop) {
  HWND m = Sweeper(2, true, 1000);  // decimation 5: a block of 250 frames keeps 50
  const auto block = Block(2, true, 250, 100);
  EXPECT_EQ(Feed(m, block, 250), -1);  // not sweeping yet
  SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
  EXPECT_EQ(SendMessageA(m, BWM_GETSWEEPMODE, 0, 0), 1);
  EXPECT_EQ(SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(BWP_SWEEPMODE, 0), 0), 1);
  EXPECT_EQ(Feed(m, block, 250), 50);
  EXPECT_EQ(Feed(m, block, 250), 100);
  EXPECT_EQ(Feed(m, block, 250), 150);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(Feed(m, block, 250), 0);
  EXPECT_EQ(Codes(), std::vector<int>{BWN_SWEEP5});
  Set(m, BWP_WRAPNOTIFY, 0, 1);
  for (int i = 0; i < 4; ++i) Feed(m, block, 250);
  EXPECT_EQ(Codes(), (std::vector<int>{BWN_SWEEP5, BWN_SWEEP}));
  // Stop at the end of this sweep: the block that completes it is taken, the next refused.
  SendMessageA(m, BWM_SETSWEEPFLAG, 2, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Feed(m, block, 250), 50 * (i + 1));
  EXPECT_EQ(Feed(m, block, 250), 0);
  EXPECT_EQ(Codes(), (std::vector<int>{BWN_SWEEP6, BWN_SWEEP5, BWN_SWEEP}));
  EXPECT_EQ(SendMessageA(m, BWM_GETSWEEPMODE, 0, 0), 0);
  EXPECT_EQ(Feed(m, block, 250), -1);
  // Flag 3 resets the sweep and stops at its end; flag 0 runs it again.
  SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
  EXPECT_EQ(Feed(m, block, 250), 50);
  SendMessageA(m, BWM_SETSWEEPFLAG, 3, 0);
  EXPECT_EQ(Feed(m, block, 250), 50);
  // Refused blocks change nothing: too short a buffer, too short a frame, past the ring.
  EXPECT_EQ(SendMessageA(m, BWM_FEEDBLOCK, WPARAM(250) | (WPARAM(749) << 32), LPARAM(block.data())), -1);
  EXPECT_EQ(SendMessageA(m, BWM_FEEDBLOCK, 250, 0), -1);
  Set(m, BWP_FRAMEBYTES, 0, 4);
  EXPECT_EQ(Feed(m, block, 250), -1);
  Set(m, BWP_FRAMEBYTES, 0, 6);
  // (1 + 2 + 1) x 200 x 2400 + 256 bytes hold 320,042 kept frames of 6 bytes; 50 are in use.
  std::vector<int16_t> huge(size_t(320042 - 50 + 1) * 5 * 3, 1);
  EXPECT_EQ(Feed(m, huge, (320042 - 50 + 1) * 5), -1);
  EXPECT_EQ(SendMessageA(m, BWM_SETSWEEPMODE, 1, 0), 0);
  EXPECT_EQ(Feed(m, block, 250), 100);
  // A new page span or a new ring starts the sweep again at the left edge.
  SendMessageA(m, BWM_SETPAGESPAN, 0, 2);
  EXPECT_EQ(Feed(m, block, 250), 50);
  EXPECT_EQ(SendMessageA(m, BWM_ALLOCSWEEP, 0, 0), 1);
  EXPECT_EQ(Feed(m, block, 250), 50);
  SendMessageA(m, BWM_RESETSWEEP, 0, 0);
  EXPECT_EQ(Feed(m, block, 250), 50);
  SendMessageA(m, BWM_CLEARTRACES, 0, 0);
  EXPECT_EQ(Feed(m, block, 250), 50);
  Codes();
  DestroyWindow(m);

  HWND bare = Sweeper(1, false, 200, false);  // no ring
  SendMessageA(bare, BWM_SETSWEEPFLAG, 0, 0);
  EXPECT_EQ(Feed(bare, Block(1, false, 10, 0), 10), -2);
  DestroyWindow(bare);
}

bool DarkIn(const Picture& p, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (Dark(p, x, y)) return true;
  return false;
}

TEST(SweepWindow, SweepPictureErasesOnlyAheadOfTheNewTrace) {
  HWND m = Sweeper(1, false, 200);
  SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
  // First sweep high above the centre, then half a sweep low below it.
  for (int i = 0; i < 10; ++i) Feed(m, Block(1, false, 20, 2000), 20);
  for (int i = 0; i < 5; ++i) Feed(m, Block(1, false, 20, -2000), 20);
  const Picture layers = Layers(m), window = OnScreen(m);
  EXPECT_TRUE(window.Save("sweep-picture.png"));
  for (const Picture* p : {&layers, &window}) {
    SCOPED_TRACE(p == &layers ? "layers" : "window");
    // Behind the sweep position (300 pixels): only the new trace.
    for (int x : {30, 150, 280}) {
      EXPECT_TRUE(DarkIn(*p, x, kCentre + 5, kH - 2)) << x;
      EXPECT_FALSE(DarkIn(*p, x, 1, kCentre - 5)) << x;
    }
    // Ahead of it, past the erased columns: the old sweep is still there.
    for (int x : {320, 450, 590}) {
      EXPECT_TRUE(DarkIn(*p, x, 1, kCentre - 5)) << x;
      EXPECT_FALSE(DarkIn(*p, x, kCentre + 5, kH - 2)) << x;
    }
  }
  // Traces are held inside an eighth of the trace height around the centre.
  EXPECT_FALSE(DarkIn(layers, 150, kCentre + kH / 8 + 1, kH - 2));
  EXPECT_FALSE(DarkIn(layers, 450, 1, kCentre - kH / 8 - 2));
  DestroyWindow(m);
}

TEST(SweepWindow, BlockThatEndsAStoppingSweepIsStillDrawn) {
  HWND m = Sweeper(1, false, 200);
  SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
  SendMessageA(m, BWM_SETSWEEPFLAG, 2, 0);
  EXPECT_EQ(Feed(m, Block(1, false, 150, 0), 150), 150);
  EXPECT_EQ(Feed(m, Block(1, false, 50, 2000), 50), 0);  // frames 150..199, above the centre
  EXPECT_EQ(Feed(m, Block(1, false, 50, -2000), 50), -1);
  const Picture l = Layers(m), w = OnScreen(m);
  for (int x : {460, 590}) {
    EXPECT_TRUE(DarkIn(l, x, 1, kCentre - 5)) << x;
    EXPECT_TRUE(DarkIn(w, x, 1, kCentre - 5)) << x;
  }
  EXPECT_FALSE(DarkIn(l, 30, kCentre + 5, kH - 2));  // the refused block left nothing
  Codes();
  DestroyWindow(m);
}

TEST(SweepWindow, SweepCursorBlinksAndChangesAfterEachValueRefresh) {
  HWND m = Sweeper(1, false, 200);
  Set(m, BWP_SWEEPMARKERS, 0, 1);
  Set(m, BWP_CHVALUEMODE, 0, 1);  // text mode 1: the running mean
  SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
  // Value division 5 refreshes every 40 kept frames: every fourth block of 10. The block of a
  // refresh and the two after it show the second pair; the image alternates every block.
  const int expected[8] = {0, 1, 0, 3, 2, 3, 0, 3};
  const int16_t value = 0;
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(Feed(m, Block(1, false, 10, value), 10), 10 * (k + 1));
    const int x1 = 2 + 3 * 10 * (k + 1), top = kCentre - 8;
    const Picture w = OnScreen(m);
    // Glyph rows 0 and 7, column 5: the second pair has a frame on top, the solid images a
    // filled body.
    const bool secondPair = Dark(w, x1 + 5, top), solid = Dark(w, x1 + 5, top + 7);
    EXPECT_EQ(secondPair, expected[k] >= 2);
    EXPECT_EQ(solid, expected[k] % 2 == 0);
    EXPECT_TRUE(Dark(w, x1, top + 7));  // the caret's point is always at the sweep position
    // The glyph lives on the window only: the layers hold the trace and no cursor.
    const Picture l = Layers(m);
    EXPECT_FALSE(Dark(l, x1 + 5, top + 7));
  }
  // The running value stands left of the sweep position in blue.
  const Picture w = OnScreen(m);
  EXPECT_TRUE(w.Save("sweep-cursor.png"));
  bool blue = false;
  for (int x = 0; x < 2 + 3 * 80; ++x)
    for (int y = kCentre - 20; y < kCentre + 20; ++y) {
      const uint32_t c = w.at(x, y);
      blue |= (c & 0xFF) >= 0xC0 && (c >> 8 & 0xFF) < 0x40 && (c >> 16) < 0x40;
    }
  EXPECT_TRUE(blue);
  DestroyWindow(m);
}

TEST(SweepWindow, MarksOfTheSweepOnTheWindow) {
  HWND m = Sweeper(1, true, 1000);  // decimation 5
  Set(m, BWP_MARKMODE, 0, 1);       // lines only
  SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
  // A mark on the third incoming frame lands on the first kept frame: x = 0.
  Feed(m, Block(1, true, 50, 0), 50);
  std::vector<int16_t> marked = Block(1, true, 50, 0);
  marked[2 * 2] = 7;
  Feed(m, marked, 50);  // kept frames 10..19: the mark on frame 10, x = 30
  const Picture w = OnScreen(m);
  int lineX = -1;
  for (int x = 0; x < 60; ++x)  // the mark pen is colour entry 13, red
    if (w.at(x, 20) == 0xFF0000 && w.at(x, kH - 20) == 0xFF0000) lineX = x;
  EXPECT_EQ(lineX, 30);
  DestroyWindow(m);
}

TEST(SweepWindow, SweepingLeavesNoObjects) {
  auto round = [] {
    HWND m = Sweeper(2, true, 1000);
    Set(m, BWP_SWEEPMARKERS, 0, 1);
    Set(m, BWP_CHVALUEMODE, 0, 1);
    SendMessageA(m, BWM_SETSWEEPFLAG, 0, 0);
    for (int i = 0; i < 30; ++i) Feed(m, Block(2, true, 100, int16_t(i * 10), uint16_t(i % 3)), 100);
    DestroyWindow(m);
    Codes();
  };
  round();  // the cursor glyphs are made once per process
  const int gdi = GdiObjects();
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(GdiObjects(), gdi);
}

}  // namespace
