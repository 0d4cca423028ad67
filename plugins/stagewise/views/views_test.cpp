// The stager's view windows under Wine, created from STAGEWISE.dll as the plug-in window
// creates them and spoken to by their messages: the information graphs (items, metafiles,
// pictures), the trend window and its graphs, the trend graph setup dialog and the measure window.
#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace stagewise
