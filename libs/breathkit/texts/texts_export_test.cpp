// The heart-rate table and the event logs through the exports, on a SLEEPCHART hypnogram: the
// stage labels of its settings, and the Stage column of the hypnogram the last report run kept.
// Under Wine the log blocks are movable global memory, as the clipboard takes them.
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "libs/breathkit/events/lists_fixture.h"
#include "trend_fixture.h"

using namespace breathkit_test;

namespace {

std::string TakeLog(HRESPBLOCK b) {
  if (!b) return "(null)";
#ifdef _WIN32
  // A movable block: its handle is not its address, and it frees as a global block.
  void* p = GlobalLock(b);
  EXPECT_NE(p, static_cast<void*>(b));
  std::string text = static_cast<const char*>(p);
  GlobalUnlock(b);
  EXPECT_EQ(GlobalFree(b), nullptr);
#else
  std::string text;
  {
    plat::MovableLockGuard<char> p(b);
    text = p.get();
  }
  plat::MovableFree(b);
#endif
  return text;
}

std::string Row(const std::string& text, int k) { return TextLine(text, k); }

// Ten epochs of 30 s, sleep (stage 2) in epochs 2-7; a central apnea awake at 10 s and an
// obstructive one asleep at 70 s, a leg movement at 100 s.
struct StagedNight : Night {
  Hypnogram hyp{10, 30, 2, 8};
  StagedNight() {
    BRKITSetInfo(*this, RESPINFO_EPOCHTIME, 0, 30);
    BRKITSetInfo(*this, RESPINFO_SAMPLERATE, 0, 200);
    Paint(0, 5 * 10, 5 * 25, 514);
    Paint(0, 5 * 70, 5 * 90, 513 | RESPPOS_SUPINE << RESPPOS_SHIFT);
    BuildResp();
    Paint(2, 5 * 100, 5 * 102, PLMSIDE_LEFT);
    BRKITCalculatePLMsIndex(*this);
  }
};

TEST(LogExports, TheStageColumnFollowsTheLastReportRun) {
  StagedNight n;
  ASSERT_EQ(BRKITGetRespIndexCount(n), 2);
  // Before any report run there is no hypnogram to take stages from.
  std::string resp = TakeLog(BRKITCreateRespLogText(n, 0));
  EXPECT_EQ(Row(resp, 1), "No,Time,Type(code),Type,Duration(sec),Position,Min-SaO2,Max-SaO2,C-Stokes Interval");
  BRKITCalculateRespReportInfo(n, n.hyp, 0);
  resp = TakeLog(BRKITCreateRespLogText(n, 2));
  EXPECT_EQ(Row(resp, 1), "No\tTime\tStage\tType(code)\tType\tDuration(sec)\tPosition\tMin-SaO2\tMax-SaO2\tC-Stokes Interval");
  EXPECT_EQ(Row(resp, 2), "1\t00:00:10\tW\t3\tApnea(C)\t 15.0\t---\t");
  EXPECT_EQ(Row(resp, 3), "2\t00:01:10\t2\t2\tApnea(O)\t 20.0\tSupine\t");
  EXPECT_EQ(Row(TakeLog(BRKITCreatePLMsLogText(n, 0)), 2), "1,00:01:40,2,1,PLM-Left         ,  2.0,0,0");
  EXPECT_EQ(TakeLog(BRKITCreateArousalLogText(n, 0)), "Arousal Event Table\r\nNo,Time,Type(code),Type,Duration(sec)\r\n");
  EXPECT_EQ(TakeLog(BRKITCreatePesLogText(n, 0)).substr(0, 17), "Pes Event Table\r\n");
  EXPECT_EQ(BRKITCreateRespLogText(nullptr, 0), nullptr);
}

TEST(TableExports, HeartRateStageLinesFromTheHypnogramSettings) {
  StagedNight n;
  HRESPBLOCK block = plat::MovableAlloc(64 * 1024);
  auto text = [&] {
    plat::MovableLockGuard<char> p(block);
    return std::string(p.get());
  };
  // The factory settings label every stage: REM to Alpha-Delta under R&K but MT, which the
  // heart-rate figures do not count.
  EXPECT_EQ(BRKITCreateHRTrendText(n, n.hyp, 0, 0, block, 0), 14);
  EXPECT_EQ(Row(text(), 7), "REM,0.0,>---     ,>---      ,");
  EXPECT_EQ(Row(text(), 8), "Stage 1,0.0,>---     ,>---      ,");
  EXPECT_EQ(Row(text(), 13), "Alpha-Delta,0.0,>---     ,>---      ,");
  EXPECT_EQ(BRKITCreateHRTrendText(n, nullptr, 0, 0, block, 0), 7);
  EXPECT_EQ(BRKITCreateHRTrendText(nullptr, n.hyp, 0, 0, block, 0), 0);
  EXPECT_EQ(BRKITCreateRespPLMsText(n, nullptr, 1, 1, block, 2), 10);
  EXPECT_EQ(BRKITCreateCPAPTrendText(n, nullptr, 1, 0, 0, block, 2), 4);  // no CPAP: one line says so
  EXPECT_EQ(BRKITCreateEMGTrendText(n, nullptr, 1, 0, 0, block, 2), 1);
  plat::MovableFree(block);
}

}  // namespace
