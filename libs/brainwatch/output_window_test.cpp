// The monitor window under Wine: its page as an enhanced and a Windows metafile and drawn into
// a caller's device context, the measurement messages over page copies, and the tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brainwatch.h"
#include "feed_page.h"
#include "monitor_testing.h"

namespace {

using namespace bwtest;

// A monitor of 800 x 400 client pixels (the trace rectangle) at 200 frames per second, its
// 10-s page fed with the given channels (all at the page rate unless a rate is given).
struct Page {
  std::vector<std::vector<int16_t>> samples;
  std::vector<int32_t> rates;
  HWND m = nullptr;
  // Rate, channel count and page span are set before BWM_REBUILD, and the samples are fed last. 10
  // s at 200 frames per second make 2000 samples for a channel at the page rate, the length of
  // kFlat.
  explicit Page(std::vector<std::vector<int16_t>> x, std::vector<int32_t> r = {}) : samples(std::move(x)), rates(r) {
    m = Monitor(800, 400);
    Set(m, BWP_RATE, 0, 200);
    Set(m, BWP_CHCOUNT, 0, int32_t(samples.size()));
    SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
    SendMessageA(m, BWM_REBUILD, 0, 0);
    feed();
  }
  // Hands over the current samples as one page starting at second 0. Tests call it again after
  // hiding a channel or replacing the samples, so that what is drawn or measured next reflects the
  // change.
  void feed() {
    PageData page;
    page.epochSec = 0;
    page.pageSpanSec = 10;
    // A channel beyond the end of rates gets 200 per second, so an empty list puts all at the page
    // rate.
    for (size_t i = 0; i < samples.size(); ++i)
      page.channels.push_back({samples[i].data(), samples[i].size(), i < rates.size() ? rates[i] : 200});
    FeedPage(m, page);
  }
  ~Page() { DestroyWindow(m); }
};

struct Polyline {
  std::vector<POINT> pts;
  int32_t maxX() const {
    int32_t x = INT32_MIN;
    for (const POINT& p : pts) x = std::max<int32_t>(x, p.x);
    return x;
  }
};

// The line strokes of a metafile: each MoveTo starts a stroke that the LineTos continue.
std::vector<std::vector<POINT>> g_strokes;

// Both polyline forms, with 16-bit and 32-bit points, go to the vector behind lp. MoveTo and
// LineTo records build up g_strokes instead, as lp carries just the one vector. A LineTo ahead of
// any MoveTo has no stroke to join and is dropped. Returning 0 would end the enumeration early.
int CALLBACK OnEmfRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM lp) {
  auto* out = reinterpret_cast<std::vector<Polyline>*>(lp);
  if (r->iType == EMR_MOVETOEX) {
    const auto* p = reinterpret_cast<const EMRMOVETOEX*>(r);
    g_strokes.push_back({POINT{p->ptl.x, p->ptl.y}});
  } else if (r->iType == EMR_LINETO && !g_strokes.empty()) {
    const auto* p = reinterpret_cast<const EMRLINETO*>(r);
    g_strokes.back().push_back({p->ptl.x, p->ptl.y});
  } else if (r->iType == EMR_POLYLINE16) {
    const auto* p = reinterpret_cast<const EMRPOLYLINE16*>(r);
    Polyline line;
    for (DWORD i = 0; i < p->cpts; ++i) line.pts.push_back({p->apts[i].x, p->apts[i].y});
    out->push_back(line);
  } else if (r->iType == EMR_POLYLINE) {
    const auto* p = reinterpret_cast<const EMRPOLYLINE*>(r);
    Polyline line;
    for (DWORD i = 0; i < p->cptl; ++i) line.pts.push_back({p->aptl[i].x, p->aptl[i].y});
    out->push_back(line);
  }
  return 1;
}

// Clears g_strokes first, so the strokes belong to the metafile read last; a test that needs them
// must look before reading another.
std::vector<Polyline> EmfPolylines(HENHMETAFILE emf) {
  g_strokes.clear();
  std::vector<Polyline> lines;
  EnumEnhMetaFile(nullptr, emf, OnEmfRecord, &lines, nullptr);
  return lines;
}

int CALLBACK OnWmfRecord(HDC, HANDLETABLE*, METARECORD* r, int, LPARAM lp) {
  auto* out = reinterpret_cast<std::vector<Polyline>*>(lp);
  if (r->rdFunction == META_POLYLINE) {
    // The parameter words are the point count and then x, y pairs: {2, 0, 124, 999, 124} gives the
    // points (0, 124) and (999, 124).
    const auto* w = reinterpret_cast<const int16_t*>(r->rdParm);
    Polyline line;
    for (int i = 0; i < w[0]; ++i) line.pts.push_back({w[1 + 2 * i], w[2 + 2 * i]});
    out->push_back(line);
  }
  return 1;
}

const std::vector<int16_t> kFlat(2000, 0);

TEST(MonitorOutput, EnhancedMetafileHasOnePolylinePerShownChannelAtTheDefaultSize) {
  Page page({kFlat, kFlat, kFlat});
  Set(page.m, BWP_CHSHOW, 1, 0);
  page.feed();
  const std::vector<uint32_t> before = Print(page.m).px;
  auto emf = reinterpret_cast<HENHMETAFILE>(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(1, 0), 0));
  ASSERT_NE(emf, nullptr);
  const std::vector<Polyline> lines = EmfPolylines(emf);
  // 1000 x 499 (1000 x 399 / 799): two strips over the whole height, centres 499/4 and 3 x 499/4;
  // every trace ends one pixel inside the right edge.
  ASSERT_EQ(lines.size(), 2u);
  const int32_t centres[2] = {124, 374};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_GE(lines[i].pts.size(), 2u);
    EXPECT_EQ(lines[i].pts.front().x, 0);
    EXPECT_EQ(lines[i].pts.back().x, 999);
    for (const POINT& p : lines[i].pts) EXPECT_EQ(p.y, centres[i]) << i;
  }
  // The printed page's calibration bar: one second (1001 / 10 pixels) wide at the lower right,
  // 5 mm of the 220-mm screen high in the page's proportion to the screen's trace height.
  const int bar = int(double(GetSystemMetrics(SM_CYSCREEN)) * 500 * double(5.0f / 220.0f) / 400);
  const std::vector<POINT> want = {{890, 489}, {990, 489}, {990, 489 - bar}};
  bool found = false;
  // The bar may be any of the strokes, hence the search. The size is tested first because
  // std::equal reads as many points from want as the stroke has.
  for (const auto& stroke : g_strokes)
    found |= stroke.size() == 3 && std::equal(stroke.begin(), stroke.end(), want.begin(), [](POINT a, POINT b) {
               return a.x == b.x && a.y == b.y;
             });
  EXPECT_TRUE(found) << g_strokes.size() << " strokes";
  DeleteEnhMetaFile(emf);
  EXPECT_EQ(Print(page.m).px, before);  // the screen's geometry came back
  const size_t w = 300, h = 200;  // an explicit size
  // The 1 in the high word makes the size in lParam count: the last column is 299 and the second
  // centre 200 x 3 / 4 = 150.
  emf = reinterpret_cast<HENHMETAFILE>(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(1, 1), MAKELPARAM(w, h)));
  ASSERT_NE(emf, nullptr);
  const std::vector<Polyline> small = EmfPolylines(emf);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[0].pts.back().x, int(w) - 1);
  EXPECT_EQ(small[1].pts.back().y, int(h) * 3 / 4);
  DeleteEnhMetaFile(emf);
}

TEST(MonitorOutput, OtherKindsGiveNoMetafileAndLeaveThePage) {
  Page page({kFlat});
  const std::vector<uint32_t> before = Print(page.m).px;
  // Kind 1 asks for an enhanced and kind 0 for a Windows metafile; 2 is neither and must give
  // null.
  EXPECT_EQ(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(2, 0), 0), 0);
  EXPECT_EQ(Print(page.m).px, before);
}

TEST(MonitorOutput, ACopyFasterThanThePageIsDrawnWhole) {
  // Channel 1 at twice the page rate: 4000 samples where the page has 2000.
  Page page({kFlat, std::vector<int16_t>(4000, 0)}, {200, 400});
  for (int kind : {1, 0}) {
    std::vector<Polyline> lines;
    HANDLE h = reinterpret_cast<HANDLE>(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(kind, 0), 0));
    ASSERT_NE(h, nullptr) << kind;
    if (kind == 1) {
      lines = EmfPolylines(static_cast<HENHMETAFILE>(h));
      DeleteEnhMetaFile(static_cast<HENHMETAFILE>(h));
    } else {
      EnumMetaFile(nullptr, static_cast<HMETAFILE>(h), OnWmfRecord, reinterpret_cast<LPARAM>(&lines));
      DeleteMetaFile(static_cast<HMETAFILE>(h));
    }
    ASSERT_EQ(lines.size(), 2u) << kind;
    // The last sample stands at 1001 x 3999 / 4000: the copy reaches the right edge.
    EXPECT_EQ(lines[1].maxX(), 1000) << kind;
    EXPECT_EQ(lines[1].pts.back().y, 374) << kind;
  }
}

TEST(MonitorOutput, WindowsMetafileLikewise) {
  Page page({kFlat, kFlat});
  auto wmf = reinterpret_cast<HMETAFILE>(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(0, 0), 0));
  ASSERT_NE(wmf, nullptr);
  std::vector<Polyline> lines;
  EnumMetaFile(nullptr, wmf, OnWmfRecord, reinterpret_cast<LPARAM>(&lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pts.back().x, 999);
  EXPECT_EQ(lines[0].pts.back().y, 124);
  EXPECT_EQ(lines[1].pts.back().y, 374);
  DeleteMetaFile(wmf);
}

TEST(MonitorOutput, DrawPageToACallersContext) {
  Page page({kFlat, kFlat, kFlat});
  Set(page.m, BWP_CHSHOW, 2, 0);
  page.feed();
  const int w = 600, h = 300;
  const std::vector<uint32_t> before = Print(page.m).px;
  {
    Canvas canvas(w, h);
    RECT all{0, 0, w, h};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The answer counts the channels drawn: three are fed, but channel 2 is hidden.
    EXPECT_EQ(SendMessageA(page.m, BWM_DRAWPAGETODC, reinterpret_cast<WPARAM>(canvas.dc()), MAKELPARAM(w, h)), 2);
    const Picture drawn = canvas.Take();
    for (int x : {10, 300, 590}) {
      EXPECT_EQ(drawn.at(x, 75), 0u) << x;   // channel 0 in black at 300 / 4
      EXPECT_EQ(drawn.at(x, 225), 0u) << x;  // channel 1 at 3 x 300 / 4
      EXPECT_EQ(drawn.at(x, 150), 0xFFFFFFu) << x;
    }
  }
  EXPECT_EQ(Print(page.m).px, before);
  EXPECT_EQ(SendMessageA(page.m, BWM_DRAWPAGETODC, 0, 0), 0);
}

TEST(MonitorOutput, OutputLeavesNoObjectsBehind) {
  Page page({kFlat, kFlat});
  Set(page.m, BWP_P88, 0, 1);
  Set(page.m, BWP_CHVALUEMODE, 0, 1 << 4);  // segment values too
  page.feed();
  // Made before the first count and deleted after the second, so it stands in both and cancels
  // out.
  HDC dc = CreateCompatibleDC(nullptr);
  const int before = GdiObjects();
  for (int round = 0; round < 4; ++round) {
    // The rounds alternate between the default size and an explicit one, which with lParam 0 is 0
    // x 0. The test deletes each handle it gets, so a higher count at the end would mean objects
    // the window kept.
    DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(1, round & 1), 0)));
    DeleteMetaFile(reinterpret_cast<HMETAFILE>(SendMessageA(page.m, BWM_GETMETAFILE, MAKEWPARAM(0, round & 1), 0)));
    EXPECT_EQ(SendMessageA(page.m, BWM_DRAWPAGETODC, reinterpret_cast<WPARAM>(dc), MAKELPARAM(200, 100)), 2);
  }
  EXPECT_EQ(GdiObjects(), before);
  DeleteDC(dc);
}

// Starts high: Square(2000, 100, 500) has samples 0 to 99 at 500 and 100 to 199 at -500, which is
// one cycle per second at the page rate. half must not be 0, as it divides.
std::vector<int16_t> Square(int n, int half, int amp) {
  std::vector<int16_t> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = int16_t((i / half) % 2 ? -amp : amp);
  return x;
}

TEST(MonitorMeasure, CalibrationOverThePageCopies) {
  Page page({Square(2000, 100, 500), kFlat});
  Set(page.m, BWP_CHCAL24, 0, 1);
  Set(page.m, BWP_CHCAL24, 1, 2);
  SendMessageA(page.m, BWM_CALPULSE, 1, 0);
  // The square runs from -500 to 500, so its peak-to-peak height is 1000.
  EXPECT_EQ(Get(page.m, BWP_CHCALVU, 0), 1000);
  EXPECT_EQ(Get(page.m, BWP_CHCALMEASURED, 0), 1);
  SendMessageA(page.m, BWM_CALPULSE, 2, 0);
  // A flat channel has no pulse to find, so it is not marked as measured and its value reads 409.
  EXPECT_EQ(Get(page.m, BWP_CHCALMEASURED, 1), 0);
  EXPECT_EQ(Get(page.m, BWP_CHCALVU, 1), 409);

  // Two-level calibration: step 0 at 800, step 1 at 200.
  for (int method : {3, 4}) {
    Set(page.m, BWP_CHCAL24, 1, method);
    // Each measurement works on the samples fed at that moment, so the page is replaced between
    // step 0 and step 1.
    page.samples[1].assign(2000, 800);
    page.feed();
    Set(page.m, BWP_CURSORPOS, 0, 400);
    SendMessageA(page.m, BWM_CALMEASURE, 0, 100);
    page.samples[1].assign(2000, 200);
    page.feed();
    SendMessageA(page.m, BWM_CALMEASURE, 1, 100);
    // Method 4 takes the whole difference of the levels, 800 - 200 = 600, and method 3 half of it,
    // 300.
    EXPECT_EQ(Get(page.m, BWP_CHCALVU, 1), method == 4 ? 600 : 300);
    EXPECT_EQ(Get(page.m, BWP_WRAPNOTIFY, 1), 800);  // level1
    EXPECT_EQ(Get(page.m, BWP_CHLEVEL2, 1), 200);
  }
  EXPECT_EQ(SendMessageA(page.m, BWM_MEASURECHANNEL, 1, 10), 200);
  EXPECT_EQ(SendMessageA(page.m, BWM_MEASURECHANNEL, 7, 10), 0);  // not fed
}

TEST(MonitorMeasure, LevelsAroundAStep) {
  std::vector<int16_t> x(2000, -300);
  // The step at sample 700 lies between the two cursor positions used: 300 samples after 400 and
  // 300 before 1000.
  std::fill(x.begin() + 700, x.end(), 450);
  Page page({x});
  Set(page.m, BWP_CURSORPOS, 0, 400);
  // Kind 0 gives the level before the step, kind 1 the level after it and kind 2 the rise, 450 -
  // (-300) = 750.
  EXPECT_EQ(SendMessageA(page.m, BWM_MEASUREVALUE, MAKEWPARAM(0, 0), 3000), -300);
  EXPECT_EQ(SendMessageA(page.m, BWM_MEASUREVALUE, MAKEWPARAM(0, 1), 3000), 450);
  EXPECT_EQ(SendMessageA(page.m, BWM_MEASUREVALUE, MAKEWPARAM(0, 2), 3000), 750);
  Set(page.m, BWP_CURSORPOS, 0, 1000);  // no step after the cursor
  // Without a step the answer is 0 for each kind, not the 450 at which the signal stands there.
  for (int kind : {0, 1, 2}) EXPECT_EQ(SendMessageA(page.m, BWM_MEASUREVALUE, MAKEWPARAM(0, kind), 3000), 0);
}

TEST(MonitorMeasure, RingMeasurementsWithoutARing) {
  Page page({kFlat});
  // Notifications from setting up the window are run through and dropped, so g_codes ends with
  // just those of the two measurements.
  Pump();
  g_codes.clear();
  SendMessageA(page.m, BWM_SETSWEEPMODE, 1, 0);
  EXPECT_EQ(SendMessageA(page.m, BWM_SWEEPMEAN, 0, 100), 0);
  EXPECT_EQ(SendMessageA(page.m, BWM_GETOFFSETPOINT, 0, 100), 0);
  EXPECT_EQ(SendMessageA(page.m, BWM_GETSWEEPMODE, 0, 0), 1);  // restored after each
  Pump();
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_VALUES, BWN_VALUES}));
  SendMessageA(page.m, BWM_SETMEASUREWINDOW, 100, 0);
  int16_t out[64] = {};
  // The channel is in the low half of wParam and the room in out, 64 samples, in the upper 32
  // bits, which needs a 64-bit WPARAM.
  EXPECT_EQ(SendMessageA(page.m, BWM_COPYCHANNEL, WPARAM(0) | (WPARAM(64) << 32), reinterpret_cast<LPARAM>(out)), 0);
}

TEST(MonitorTables, OnlyCaptionEntryZeroIsDrawn) {
  Page page({kFlat});
  // Rebuilds and feeds before each picture, so that all of them go through the same steps and
  // differ by the caption table alone.
  auto rebuilt = [&] {
    SendMessageA(page.m, BWM_REBUILD, 0, 0);
    page.feed();
    return Print(page.m).px;
  };
  const std::vector<uint32_t> none = rebuilt();
  // The high byte of wParam is the entry and the low byte its place: 0x0102 sets entry 1, which
  // changes nothing, while 0x0002 puts the same text of entry 0 elsewhere.
  SendMessageA(page.m, BWM_SETCAPTION, 0x0001, reinterpret_cast<LPARAM>("Night one"));
  const std::vector<uint32_t> topLeft = rebuilt();
  EXPECT_NE(topLeft, none);
  SendMessageA(page.m, BWM_SETCAPTION, 0x0102, reinterpret_cast<LPARAM>("Other"));
  EXPECT_EQ(rebuilt(), topLeft);
  SendMessageA(page.m, BWM_SETCAPTION, 0x0002, reinterpret_cast<LPARAM>("Night one"));
  EXPECT_NE(rebuilt(), topLeft);
}

TEST(MonitorTables, RemainingMessages) {
  Page page({kFlat});
  EXPECT_EQ(SendMessageA(page.m, BWM_GETPANELAREA, 0, 0), -1);  // no panel window
  EXPECT_EQ(SendMessageA(page.m, BWM_GETPANELAREA, 9, 1), -1);
  EXPECT_EQ(SendMessageA(page.m, BWM_NULL151, 1, 2), 0);
  EXPECT_EQ(SendMessageA(page.m, BWM_NULL151 + 1, 1, 2), 0);
  SendMessageA(page.m, BWM_SETLEVELTABLE, MAKEWPARAM(0, 600), 4);  // channel 600: ignored
  SendMessageA(page.m, BWM_SETLEVELLABEL, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>("Supine"));
  SendMessageA(page.m, BWM_SETEVENTITEM, MAKEWPARAM(120, 5), reinterpret_cast<LPARAM>("beyond"));
  // The table messages above return nothing that is checked; the window must take the out-of-range
  // ones and keep its channel count.
  EXPECT_EQ(Get(page.m, BWP_CHCOUNT), 1);
}

}  // namespace
