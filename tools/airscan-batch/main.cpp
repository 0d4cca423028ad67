// airscan-batch: the respiration analysis of one recording as the plug-in runs it in the viewer.
//
//   airscan-batch RECORDING --hyp FILE.HYP [--conds RESPLOG.INI] [--cal START,SECONDS]
//                 [--truth EVENTS.csv] [--positions CENTRE:WIDTH:LABEL,...] [--seconds] [--dsa]
//                 --out FOLDER
//
// Reads the recording (native or EDF/EDF+) through the recording control library, pages it as
// the viewer feeds its plug-ins, calibrates over START..START+SECONDS (default 0,300), analyses
// every page, writes into FOLDER (made when missing, with the folders above it) NAME.RSP and
// NAME.RTD (the trend traces of the conditions file's [GRAPHINFO], reduced page by page; --dsa
// also feeds its spectrum traces, as the report layout's DSASetupEnable does in the viewer; no
// .RTD when no trace is in use),
// NAME.found.csv (the events found, in the truth's kind,start,duration,detail layout), with --seconds
// NAME.seconds.csv (the arousal detection's word, score and values of every second), and prints one
// JSON object: AHI, obstructive, central and mixed apnoeas and hypopnoeas, ODI3, ODI4, T90, the
// arousal index and the PLMI over the hypnogram's sleep. With a truth, each kind's matches
// (onset within 3 s; an arousal also found while it lasts, with its onsets within 3 s beside),
// sensitivity and precision, and each index beside the truth's. Bad input:
// one line on stderr and exit code 1 (2 for a usage error).
#include <cmath>
#include <cstdio>
#include <string>

#include "batch.h"
#include "platform/textfmt.h"
#include "tools/runnerargs.h"
#include "truth.h"

namespace {

using namespace airscan_batch;

int Usage(FILE* to) {
  std::fputs("usage: airscan-batch RECORDING --hyp FILE.HYP [--conds RESPLOG.INI] [--cal START,SECONDS]\n"
             "                     [--truth EVENTS.csv] [--positions CENTRE:WIDTH:LABEL,...] [--seconds] [--dsa]\n"
             "                     --out FOLDER\n",
             to);
  return to == stdout ? 0 : 2;
}

int Fail(const std::string& message) { return runner_args::Fail("airscan-batch", message); }

std::string Num(double v, int places) { return plat::fmt::Fixed(plat::fmt::Ties::ToEven, v, places); }

// A JSON string of a path or label (bytes as they are; quotes, backslashes and controls escaped).
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c < 0x20) out += plat::fmt::Format(plat::fmt::Ties::ToEven, "\\u%04x", {int(c)});
    else out += char(c);
  }
  return out + "\"";
}

bool ParseCal(const std::string& text, BatchOptions* o) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  auto whole = [](const std::string& t, int32_t* v) {
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    *v = int32_t(std::stol(t));
    return true;
  };
  return whole(text.substr(0, comma), &o->calStart) && whole(text.substr(comma + 1), &o->calSeconds);
}

void PrintFigures(const char* indent, const Figures& f) {
  std::printf("%s\"ahi\": %s, \"obstructive\": %d, \"central\": %d, \"mixed\": %d, \"hypopneas\": %d,\n", indent,
              Num(f.ahi, 2).c_str(), f.obstructive, f.central, f.mixed, f.hypopneas);
  std::printf("%s\"odi3\": %s, \"odi4\": %s, \"arousal_index\": %s, \"plmi\": %s", indent, Num(f.odi3, 2).c_str(),
              Num(f.odi4, 2).c_str(), Num(f.arousalIndex, 2).c_str(), Num(f.plmi, 2).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  BatchOptions o;
  std::string truthPath, cal;
  const runner_args::Read read = runner_args::ReadArguments(
      argc, argv,
      {{"--hyp", &o.hypnogram}, {"--conds", &o.conds}, {"--cal", &cal}, {"--truth", &truthPath}, {"--out", &o.out},
       {"--positions", &o.positions}},
      {{"--seconds", &o.secondTable, false}, {"--dsa", &o.dsa, false}}, &o.recording);
  if (read != runner_args::Read::Ok) return Usage(read == runner_args::Read::Help ? stdout : stderr);
  if (o.recording.empty() || o.hypnogram.empty() || o.out.empty()) return Usage(stderr);
  if (!cal.empty() && !ParseCal(cal, &o)) return Fail("--cal " + cal + ": not START,SECONDS in whole seconds");
  std::vector<Found> truth;
  std::string error;
  if (!truthPath.empty() && !ReadTruth(truthPath, &truth, &error)) return Fail(error);
  BatchResult r;
  if (!RunBatch(o, &r, &error)) return Fail(error);
  // On stderr, so that the JSON on the standard output stays as it was.
  std::fprintf(stderr, "%s\n%s\n", r.mains.c_str(), r.positionLevels.c_str());

  const Figures& f = r.figures;
  std::printf("{\n  \"recording\": %s, \"seconds\": %d, \"pages\": %d, \"epochs\": %d,\n", Quote(o.recording).c_str(),
              r.seconds, r.pages, r.epochs);
  std::printf("  \"roles\": %s, \"positioned\": %d,\n  \"rsp\": %s, \"rtd\": %s, \"found\": %s,\n", Quote(r.roles).c_str(), r.positioned,
              Quote(r.rspPath).c_str(), r.rtdPath.empty() ? "null" : Quote(r.rtdPath).c_str(),
              r.foundPath.empty() ? "null" : Quote(r.foundPath).c_str());
  if (o.secondTable) std::printf("  \"second_table\": %s,\n", r.secondsPath.empty() ? "null" : Quote(r.secondsPath).c_str());
  std::printf("  \"tst_hours\": %s, ", Num(f.tstHours, 3).c_str());
  PrintFigures("", f);
  std::printf(", \"t90\": %s", Num(f.t90, 2).c_str());
  if (!truthPath.empty()) {
    MarkSleep(truth, r.stages, r.epochTime);
    const Figures t = FiguresOf(truth, f.tstHours);
    std::printf(",\n  \"truth\": {\n");
    PrintFigures("    ", t);
    std::printf("\n  },\n  \"index_error_pct\": {");
    const struct {
      const char* name;
      double found, truth;
    } indices[] = {{"ahi", f.ahi, t.ahi},         {"odi3", f.odi3, t.odi3},
                   {"odi4", f.odi4, t.odi4},      {"arousal_index", f.arousalIndex, t.arousalIndex},
                   {"plmi", f.plmi, t.plmi}};
    bool first = true;
    for (const auto& x : indices) {
      // An index whose truth is 0 has no relative error: null, or 0 when both are 0.
      const std::string e = x.truth != 0 ? Num(100.0 * (x.found - x.truth) / x.truth, 1) : x.found == 0 ? "0.0" : "null";
      std::printf("%s\"%s\": %s", first ? "" : ", ", x.name, e.c_str());
      first = false;
    }
    std::printf("},\n  \"events\": {\n");
    const std::vector<KindScore> scores = Score(truth, r.events);
    for (size_t i = 0; i < scores.size(); ++i) {
      const KindScore& k = scores[i];
      // Arousals pair also when found late; how many of them began within 3 s is told beside.
      const std::string onsets = k.kind == "arousal" ? ", \"onset_matched\": " + std::to_string(k.onsetMatched) : "";
      std::printf("    \"%s\": {\"truth\": %d, \"found\": %d, \"matched\": %d%s, \"sensitivity\": %s, \"precision\": %s}%s\n",
                  k.kind.c_str(), k.truth, k.found, k.matched, onsets.c_str(), Num(k.sensitivity, 3).c_str(),
                  Num(k.precision, 3).c_str(), i + 1 < scores.size() ? "," : "");
    }
    std::printf("  }");
  }
  std::printf("\n}\n");
  return 0;
}
