// The debug window in the viewer after a run over the demo night: the viewer paged (its
// keys) to the page of the night's first arousal, "Analysis" pressed with Shift held, "Arousal"
// chosen; the list and fields checked and pictured, in Japanese and in English.
#include "plugins/airscan/debug/debugwnd_viewer.h"

#include <gtest/gtest.h>

#include <string>

#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "plugin.h"
#include "plugins/airscan/window/airscan.h"

namespace airscan_plug {

namespace {

RespAnalyInfo* Info(HWND resp) {
  auto* r = reinterpret_cast<AirscanRecord*>(GetWindowLongPtrA(resp, 0));
  return r && r->plugin ? &r->plugin->info : nullptr;
}

void ShiftAnalysis(HWND resp) {
  PressShiftAnalysis(resp);
  somnara::testing::Pump(200);
}

// Pages the viewer with its Page Up / Page Down keys until the plug-in was fed the page that
// starts at `second`.
bool PageTo(HWND viewer, const RespAnalyInfo& r, int32_t second) {
  const int32_t rate = r.engine.sampleRate;
  if (rate <= 0) return false;
  for (int k = 0; k < 2000; ++k) {
    const int32_t at = r.pageStartPoint / rate;
    if (at == second) return true;
    const int32_t was = r.pageStartPoint;
    PostMessageA(viewer, WM_KEYDOWN, at < second ? VK_NEXT : VK_PRIOR, 0);
    PostMessageA(viewer, WM_KEYUP, at < second ? VK_NEXT : VK_PRIOR, 0xC0000001);
    for (int wait = 0; wait < 100 && r.pageStartPoint == was; ++wait) somnara::testing::PumpAsViewer(20);
    if (r.pageStartPoint == was) return false;
  }
  return false;
}

void Picture(HWND viewer, HWND resp, RespAnalyInfo& r, const char* png) {
  ShiftAnalysis(resp);
  HWND d = static_cast<HWND>(r.debugWindow);
  ASSERT_NE(d, nullptr) << png;
  SendMessageA(GetDlgItem(d, 1544), BM_CLICK, 0, 0);
  somnara::testing::Pump(100);
  // A page fed outside a run lists it again: the next page and back.
  ASSERT_TRUE(PageTo(viewer, r, 720));
  ASSERT_TRUE(PageTo(viewer, r, 690));
  HWND list = GetDlgItem(d, 1546);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), r.pageTime) << "one line per second of the page";
  char line[512] = {};
  ASSERT_LT(SendMessageA(list, LB_GETTEXTLEN, 0, 0), LRESULT(sizeof line));
  SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line).substr(0, 4), "  0 ") << line;
  SendMessageA(list, LB_GETTEXT, r.pageTime - 1, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line).substr(0, 4), " 29 ") << line;
  for (int id = 1547; id <= 1550; ++id) {
    char field[32] = {};
    GetDlgItemTextA(d, id, field, sizeof field);
    EXPECT_NE(std::string(field), "") << id;
  }
  somnara::testing::Pump(300);
  EXPECT_TRUE(somnara::WriteWindowPicture(d, png, false)) << png;
  ShiftAnalysis(resp);
  EXPECT_FALSE(IsWindow(d)) << "closed by Shift + Analysis";
}

}  // namespace

void DebugWindowPictures(HWND viewer, HWND resp) {
  RespAnalyInfo* r = Info(resp);
  ASSERT_NE(r, nullptr);
  ASSERT_GT(r->engine.secondCount, 0) << "no per-second records after the run";
  // The first arousal of the night is at 705.9 s: the page of 690 s.
  ASSERT_TRUE(PageTo(viewer, *r, 690)) << "the viewer did not page to 690 s";
  const uint16_t language = r->language;
  Picture(viewer, resp, *r, "screenshots/airscan-debugwnd-JP.png");
  SendMessageA(resp, OPTM_SETVALUE, OPTI_LANGUAGE, 0);
  Picture(viewer, resp, *r, "screenshots/airscan-debugwnd-EG.png");
  SendMessageA(resp, OPTM_SETVALUE, OPTI_LANGUAGE, language);
}

}  // namespace airscan_plug
