// The event log texts: the rows of each family cell by cell, the Stage column from the
// hypnogram of the last report run, the block made to the text's size (rows of any length),
// and the logs of the known-answer night against their goldens (the same bytes in both builds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "libs/breathkit/figures/known_night.h"
#include "logtexts.h"
#include "platform/movable.h"
#include "trend_fixture.h"

using namespace breathkit_test;
using breathkit::LogFamily;

namespace {

// The text of a block the log export made; the block's size must be the text and its NUL.
std::string Take(HRESPBLOCK b) {
  if (!b) return "(null)";
  std::string text;
  {
    plat::MovableLockGuard<char> p(b);
    const size_t size = plat::MovableSize(b);
    text.assign(p.get(), strnlen(p.get(), size));
    EXPECT_LT(text.size(), size) << "no NUL in the block";
#ifndef _WIN32
    EXPECT_EQ(size, text.size() + 1);  // GlobalSize may round a Windows block up
#endif
  }
  EXPECT_EQ(plat::MovableLockCount(b), 0);
  plat::MovableFree(b);
  return text;
}
std::string Log(HRESPINFO h, LogFamily f, int32_t sep = 0, const breathkit::HypnogramPort* hyp = nullptr) {
  std::string text = "(refused)";
  breathkit::EventLogText(h, f, hyp, sep, &text);
  return text;
}
std::string Row(const std::string& text, int k) { return TextLine(text, k); }

// DivTime 200, recorded from 22:30:00, clock time.
struct LogNight : ReportNight {
  LogNight() : ReportNight(100, 30) {
    fields().startTime[3] = 22, fields().startTime[4] = 30, fields().startTime[5] = 0;
    fields().timeMode = 0;
  }
  void Pes(const std::vector<PesIndexRecord>& records) {
    fields().pesEnable = 1;
    BRKITCreatePesIndexData(*this, 0);
    breathkit::PesList l(fields().lists[RESPLIST_PES]);
    l.SetCount(0);
    for (const PesIndexRecord& e : records) {
      l.records()[l.count()] = e;
      l.SetCount(l.count() + 1);
    }
  }
};

const char kRespHeader[] = "Respiration Event Table\r\nNo,Time,Type(code),Type,Duration(sec),Position,Min-SaO2,Max-SaO2,C-Stokes Interval\r\n";

TEST(EventLogs, RespirationRows) {
  LogNight n;
  const struct {
    int32_t code, extra;
    const char* row;
  } cases[] = {
      {4609, 0, "1,22:30:20,2,Apnea(O), 12.0,Supine,"},
      {4609, 900 * 65536 + 800, "1,22:30:20,2,Apnea(O), 12.0,Supine,80.0,90.0,"},
      {4609, 800, "1,22:30:20,2,Apnea(O), 12.0,Supine,"},  // no highest: no SaO2 cells
      {257 | RESPPOS_LEFT << RESPPOS_SHIFT, 955 * 65536 + 871, "1,22:30:20,6,Hypopnea(O), 12.0,Left,87.1,95.5,"},
      {768, 1000, "1,22:30:20,9,C-Stokes, 12.0,---,,,200.0,"},
      {768, 0, "1,22:30:20,9,C-Stokes, 12.0,---,,,"},
      {769 | RESPPOS_PRONE << RESPPOS_SHIFT, 51, "1,22:30:20,0,---, 12.0,Prone,,, 10.2,"},
      {1024, 5, "1,22:30:20,0,---, 12.0,---,"},
  };
  for (const auto& c : cases) {
    n.SetList(RESPLIST_RESP, {Event(c.code, 100, 60, c.extra)});
    const std::string text = Log(n, LogFamily::kResp);
    EXPECT_EQ(text, std::string(kRespHeader) + c.row + "\r\n") << c.code;
  }
  // TAB separators everywhere, also after the last cells.
  n.SetList(RESPLIST_RESP, {Event(4609, 100, 60, 900 * 65536 + 800)});
  EXPECT_EQ(Row(Log(n, LogFamily::kResp, 2), 2), "1\t22:30:20\t2\tApnea(O)\t 12.0\tSupine\t80.0\t90.0\t");
  EXPECT_EQ(Row(Log(n, LogFamily::kResp, 1), 2), "1 22:30:20 2 Apnea(O)  12.0 Supine 80.0 90.0 ");
  EXPECT_EQ(Log(n, LogFamily::kResp, 9), Log(n, LogFamily::kResp, 0));
  // Elapsed time from the recording start.
  n.fields().timeMode = 1;
  EXPECT_EQ(Row(Log(n, LogFamily::kResp), 2).substr(0, 11), "1,00:00:20,");
}

TEST(EventLogs, ArousalAndPlmRows) {
  LogNight n;
  n.SetList(RESPLIST_AROUSAL, {Event(257, 100, 60), Event(271, 200, 15), Event(0x0104, 300, 5)});
  EXPECT_EQ(Log(n, LogFamily::kArousal),
            "Arousal Event Table\r\nNo,Time,Type(code),Type,Duration(sec)\r\n"
            "1,22:30:20,1,Independ, 12.0\r\n2,22:30:40,15,---,  3.0\r\n3,22:31:00,4,CSR,  1.0\r\n");
  n.SetList(RESPLIST_PLMS, {Event(PLMSIDE_LEFT | PLMASSOC_AROUSAL, 100, 10, 7 * 65536 + 1),
                            Event(PLMSIDE_BOTH, 150, 10, 21 * 65536), Event(0x0400, 200, 3, 2)});
  EXPECT_EQ(Log(n, LogFamily::kPlms),
            "PLM Event Table\r\nNo,Time,Type(code),Type,Duration(sec),Group,Interval(sec)\r\n"
            "1,22:30:20,2,PLM-Left -arousal,  2.0,1,0.7\r\n2,22:30:30,9,PLM-Both         ,  2.0,0,0\r\n"
            "3,22:30:40,0,---,  0.6,2,0.0\r\n");
}

TEST(EventLogs, TheStageColumnComesFromTheHypnogram) {
  LogNight n;
  ScriptedHypnogram hyp;
  hyp.Block(0, 2, HYPSTAGE_WAKE).Block(2, 3, HYPSTAGE_S1REM).Block(3, 4, HYPSTAGE_MT).Block(4, 5, 12);
  // Seconds 20 (Wake), 65 (1-REM), 95 (MT), 125 (stage 12) and 200 (past the scored epochs).
  n.SetList(RESPLIST_RESP, {Event(513, 100, 5), Event(513, 325, 5), Event(513, 475, 5), Event(513, 625, 5),
                            Event(513, 1000, 5)});
  n.SetList(RESPLIST_PLMS, {Event(PLMSIDE_RIGHT, 475, 5)});
  const std::string resp = Log(n, LogFamily::kResp, 0, &hyp);
  EXPECT_EQ(Row(resp, 1), "No,Time,Stage,Type(code),Type,Duration(sec),Position,Min-SaO2,Max-SaO2,C-Stokes Interval");
  EXPECT_EQ(Row(resp, 2), "1,22:30:20,W,2,Apnea(O),  1.0,---,");
  EXPECT_EQ(Row(resp, 3), "2,22:31:05,1R,2,Apnea(O),  1.0,---,");
  EXPECT_EQ(Row(resp, 4), "3,22:31:35,M,2,Apnea(O),  1.0,---,");
  EXPECT_EQ(Row(resp, 5), "4,22:32:05,  ,2,Apnea(O),  1.0,---,");
  EXPECT_EQ(Row(resp, 6), "5,22:33:20, ,2,Apnea(O),  1.0,---,");
  const std::string plm = Log(n, LogFamily::kPlms, 2, &hyp);
  EXPECT_EQ(Row(plm, 1), "No\tTime\tStage\tType(code)\tType\tDuration(sec)\tGroup\tInterval(sec)");
  EXPECT_EQ(Row(plm, 2), "1\t22:31:35\tM\t5\tPLM-Right        \t  1.0\t0\t0");
  // No scored epoch: no Stage column.
  ScriptedHypnogram empty;
  EXPECT_EQ(Row(Log(n, LogFamily::kResp, 0, &empty), 2), "1,22:30:20,2,Apnea(O),  1.0,---,");
  // Through the export: the hypnogram the record kept at its last report run, none here.
  EXPECT_EQ(Row(Take(BRKITCreateRespLogText(n, 0)), 2), "1,22:30:20,2,Apnea(O),  1.0,---,");
}

PesIndexRecord PesEvent(int32_t code, int32_t a0, int32_t a1, int32_t a3, std::initializer_list<float> b) {
  PesIndexRecord e{};
  e.code = code, e.start = 100, e.duration = 60;
  e.a[0] = a0, e.a[1] = a1, e.a[3] = a3;
  int k = 0;
  for (float v : b) e.b[k++] = v;
  return e;
}

TEST(EventLogs, PesRowsAndTheirDashes) {
  LogNight n;
  const std::string header =
      "Pes Event Table\r\nNo,Time,Type(code),Type,Stage,Resp Event,Duration(sec),Count,Nadir Point,Nadir Amp,"
      "Nadir P-P,Ratio(cm/sec),Cycle(sec),Base Level(cm),Area(total),Area(base-),Area(base+)\r\n";
  // Pes off: the two header rows only.
  EXPECT_EQ(Log(n, LogFamily::kPes), header);
  const float b[8] = {-12.5f, 8.25f, 1.2345f, 3500.0f, -4.0f, 6.5f, 0.0f, 2.5f};
  n.Pes({PesEvent(257, 3, 40, HYPSTAGE_S2 << 16 | 513, {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}),
         PesEvent(256, 0, 40, HYPSTAGE_MT << 16 | 260, {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}),
         PesEvent(300, 2, 0, 11 << 16, {0, 0, 1, 1000, 2.0f, -2.0f, 0, 0})});
  const std::string text = Log(n, LogFamily::kPes);
  EXPECT_EQ(Row(text, 2), "1,22:30:20,2,Pes-arousal,2,OA, 12.0,3,40,-15.00,8.25,1.235,3.50,2.50,2.50,-4.00,6.50");
  EXPECT_EQ(Row(text, 3), "2,22:30:20,1,Pes(-)     ,MT,  , 12.0,---,40,-15.00,8.25,---,---,---,---,---,---");
  EXPECT_EQ(Row(text, 4), "3,22:30:20,0,---,-,  , 12.0,2,---,---,---,1.000,1.00,0.00,---,2.00,-2.00");
}

TEST(EventLogs, BlocksAreMadeToTheText) {
  LogNight n;
  // Empty lists end after the header row.
  EXPECT_EQ(Take(BRKITCreateArousalLogText(n, 0)), "Arousal Event Table\r\nNo,Time,Type(code),Type,Duration(sec)\r\n");
  EXPECT_EQ(Take(BRKITCreatePLMsLogText(n, 2)),
            "PLM Event Table\r\nNo\tTime\tType(code)\tType\tDuration(sec)\tGroup\tInterval(sec)\r\n");
  EXPECT_EQ(Take(BRKITCreateRespLogText(n, 1)).substr(0, 25), "Respiration Event Table\r\n");
  // A Pes row of huge reals is far longer than the 256 bytes a row was once given.
  std::vector<PesIndexRecord> huge(3, PesEvent(256, 1, 1, 0, {1e30f, -1e30f, 1e30f, 1e30f, 1e30f, 1e30f, 1e30f, -1e30f}));
  n.Pes(huge);
  const std::string pes = Take(BRKITCreatePesLogText(n, 0));
  EXPECT_EQ(pes, Log(n, LogFamily::kPes));
  EXPECT_GT(Row(pes, 2).size(), size_t(256));
  EXPECT_EQ(pes.substr(pes.size() - 2), "\r\n");
  EXPECT_EQ(Row(pes, 2).substr(0, 36), "1,22:30:20,1,Pes(-)     ,-,  , 12.0,");
  // A dead record gives no block.
  EXPECT_EQ(BRKITCreateRespLogText(nullptr, 0), nullptr);
  EXPECT_EQ(BRKITCreatePesLogText(nullptr, 0), nullptr);
  std::string untouched = "kept";
  EXPECT_FALSE(breathkit::EventLogText(nullptr, LogFamily::kResp, nullptr, 0, &untouched));
  EXPECT_EQ(untouched, "kept");
}

// ---- the known-answer night against its goldens --------------------------------------------------

std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(BREATHKIT_TEXT_GOLDENS) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The four logs of the known night with separators 0, 1 and 2: the Stage column from its
// hypnogram, a few Pes events besides. BREATHKIT_TEXT_GOLDEN_OUT names a folder to write them to.
TEST(EventLogs, TheKnownNightMatchesItsGoldens) {
  KnownNight night;
  night.Run();
  RESPINFO& r = night.night.fields();
  r.startTime[3] = 21, r.startTime[4] = 45, r.startTime[5] = 30;
  r.pesEnable = 1;
  BRKITCreatePesIndexData(night.night, 0);
  {
    breathkit::PesList l(r.lists[RESPLIST_PES]);
    const int32_t stage[4] = {HYPSTAGE_S2, HYPSTAGE_REM, HYPSTAGE_S2, HYPSTAGE_S3};
    for (int k = 0; k < 4; ++k) {
      PesIndexRecord e{};
      e.code = 256 + k, e.start = night.night.At((25 + 14 * k) * 30 + 5), e.duration = night.night.At(20);
      e.a[0] = k == 1 ? 0 : 6 + k, e.a[1] = k == 2 ? 0 : 40 + k, e.a[3] = stage[k] << 16 | (k % 2 ? 257 : 513);
      const float b[8] = {-18.0f + k, 11.5f, 0.75f * float(k + 1), 3800.0f, -6.25f, 4.0f, 0.0f, -2.0f};
      std::memcpy(e.b, b, sizeof b);
      l.records()[k] = e;
    }
    l.SetCount(4);
  }
  const char* out = std::getenv("BREATHKIT_TEXT_GOLDEN_OUT");
  const struct {
    const char* name;
    LogFamily family;
  } logs[] = {{"resp", LogFamily::kResp}, {"arousal", LogFamily::kArousal}, {"plms", LogFamily::kPlms},
              {"pes", LogFamily::kPes}};
  const char* seps[3] = {"comma", "blank", "tab"};
  for (const auto& log : logs) {
    for (int32_t sep = 0; sep < 3; ++sep) {
      const std::string name = std::string("log-") + log.name + "-" + seps[sep] + ".txt";
      const std::string text = Log(night.night, log.family, sep, &night.hyp);
      if (out) std::ofstream(std::string(out) + "/" + name, std::ios::binary) << text;
      const std::string golden = ReadGolden(name);
      if (text == golden) continue;
      size_t at = 0;
      while (at < text.size() && at < golden.size() && text[at] == golden[at]) ++at;
      ADD_FAILURE() << name << " differs from its golden at byte " << at;
    }
  }
}

}  // namespace
