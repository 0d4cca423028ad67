#include "epochtable.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/textfmt.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise_run {

namespace {

using stagewise::AUTOSTAGEEPOCH;

// One column: its header, whether it is a measure (two decimals) or a whole number, its value.
struct Column {
  const char* name;
  bool real;
  double (*value)(const AUTOSTAGEEPOCH&);
};

#define WHOLE(name, expr) Column{name, false, [](const AUTOSTAGEEPOCH& e) { return double(expr); }}
#define MEASURE(name, expr) Column{name, true, [](const AUTOSTAGEEPOCH& e) { return double(expr); }}

const Column kColumns[] = {
    WHOLE("epochstage", e.EpochStage), WHOLE("stage", e.Stage), WHOLE("stagescore", e.StageScore),
    WHOLE("W", e.Score[1]), WHOLE("R", e.Score[2]), WHOLE("S1", e.Score[4]), WHOLE("S2", e.Score[5]),
    WHOLE("S3", e.Score[6]), WHOLE("S4", e.Score[7]), WHOLE("MT", e.Score[8]),
    WHOLE("alpharank", e.AlphaRank), WHOLE("alphacount", e.AlphaCount), WHOLE("alphatime", e.AlphaTime),
    MEASURE("alphaamp", e.AlphaAmp), MEASURE("alphafreq", e.AlphaFreq),
    WHOLE("thetarank", e.ThetaRank), WHOLE("thetacount", e.ThetaCount), MEASURE("thetaamp", e.ThetaAmp),
    MEASURE("thetafreq", e.ThetaFreq),
    WHOLE("deltarank", e.DeltaRank), WHOLE("deltacount", e.DeltaCount), WHOLE("deltatime", e.DeltaTime),
    MEASURE("deltaamp", e.DeltaAmp),
    WHOLE("kcomprank", e.KCompRank), WHOLE("kcompcount", e.KCompCount), MEASURE("kcompamp", e.KCompAmp),
    WHOLE("spindlerank", e.SpindleRank), WHOLE("spindlecount", e.SpindleCount), MEASURE("spindleamp", e.SpindleAmp),
    MEASURE("spindlefreq", e.SpindleFreq),
    WHOLE("emgrank", e.EMGRank), WHOLE("emgtime", e.EMGTime), MEASURE("emgfactor", e.EMGFactor),
    MEASURE("emgamp", e.EMGAmp), MEASURE("emgamp1", e.EMGAmp1), MEASURE("emgamp2", e.EMGAmp2),
    MEASURE("emgpp", e.EMGPP), WHOLE("hiemgrank", e.HiEMGRank), WHOLE("eogemgrank", e.EOGEMGRank),
    WHOLE("eegemgrank", e.EEGEMGRank), WHOLE("eegemgtime", e.EEGEMGTime), MEASURE("eegemgamp", e.EEGEMGAmp),
    WHOLE("remsrank", e.REMsRank), WHOLE("remscount", e.REMsCount), MEASURE("remsamp", e.REMsAmp),
    MEASURE("slotpp0", e.SlotPP[0]), MEASURE("slotpp1", e.SlotPP[1]),
    WHOLE("eeglevelrank", e.EEGLevelRank), MEASURE("eeglevel", e.EEGLevel), MEASURE("band6ratio", e.FFTBand6Ratio),
    MEASURE("edgefreq", e.EdgeFreq), MEASURE("b0", e.BandRatio[0]), MEASURE("b1", e.BandRatio[1]),
    MEASURE("b2", e.BandRatio[2]), MEASURE("b3", e.BandRatio[3]), MEASURE("b4", e.BandRatio[4]),
    MEASURE("bsm3", e.BandShareMin[3]), MEASURE("bsm4", e.BandShareMin[4]),
    MEASURE("spec0", e.SpectrumTriple[0]), MEASURE("spec1", e.SpectrumTriple[1]),
    MEASURE("spec2", e.SpectrumTriple[2]),
};

#undef WHOLE
#undef MEASURE

constexpr plat::fmt::Ties kTies = plat::fmt::Ties::AwayFromZero;

}  // namespace

std::string EpochTableText(const stagewise::AUTOSTAGEINFO& info) {
  std::string text = "epoch";
  for (const Column& c : kColumns) (text += ',') += c.name;
  text += '\n';
  const size_t count = size_t(std::clamp<int64_t>(info.epochHighWater, 0, int64_t(info.epochResults.size())));
  for (size_t i = 0; i < count; ++i) {
    const AUTOSTAGEEPOCH& e = info.epochResults[i];
    text += plat::fmt::Format(kTies, "%u", {unsigned(i)});
    for (const Column& c : kColumns) {
      text += ',';
      const double v = c.value(e);
      text += c.real ? plat::fmt::Fixed(kTies, v, 2) : plat::fmt::Format(kTies, "%lli", {static_cast<long long>(v)});
    }
    text += '\n';
  }
  return text;
}

bool WriteEpochTable(const std::string& path, const stagewise::AUTOSTAGEINFO& info, std::string* error) {
  const std::string text = EpochTableText(info);
  plat::SaveTransaction save(path.c_str());
  if (!save.ok() || !save.Write(text.data(), text.size()) || !save.Commit())
    return *error = path + ": cannot be written", false;
  return true;
}

}  // namespace stagewise_run
