// Any bytes as one recording's analysis: the leading values become the conditions, the
// judgement thresholds, the channels' rates, calibrations and labels and the page length; the
// rest becomes the pages. One or two pages go through the slots, the detectors and the epoch
// measures with the real filters and FFT: every record and event must stay inside its buffer
// and its page.
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/stagewise/engine/epoch.h"
#include "plugins/stagewise/engine/fuzz_record.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/slots.h"
#include "platform/fuzzing/input.h"

namespace {

using namespace stagewise;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A small hypnogram: user data from the input.
class InputHypno : public Hypno {
 public:
  int32_t userInfo = 0, userData[8] = {};
  int32_t GetInfo(int32_t item, int32_t index) override {
    if (item == HYPNO_USERINFO) return userInfo;
    if (item == HYPNO_USERDATA && index >= 0 && index < 8) return userData[index];
    return 0;
  }
  int32_t SetPreStageInfo(int32_t, int32_t) override { return -1; }
  int32_t GetCmpStageInfo(int32_t) override { return 0; }
  int32_t CalculateErrorScore(int32_t*, int32_t*) override { return 0; }
};

// The highest channel rate given: above the detectors' bands, below a real EEG's 500 Hz.
constexpr int32_t kMostRate = 256;

int32_t Range(int32_t v, int32_t lo, int32_t hi) {
  const int64_t span = int64_t{hi} - lo + 1;
  int64_t r = (int64_t{v} - lo) % span;
  if (r < 0) r += span;
  return static_cast<int32_t>(lo + r);
}

void CheckPage(const AUTOSTAGEINFO& info) {
  for (int i = 0; i < kSlots; ++i) {
    const AUTOSTAGESLOT& s = info.slot[i];
    for (int c = 0; c < kComponentPlaces; ++c) {
      Check(s.CompCount[c] >= 0 && s.CompCount[c] <= s.CompCapacity[c]);
      Check(s.CompCount[c] <= static_cast<int32_t>(std::max(s.CompDetect[c].size(), s.CompLevel[c].size())));
    }
  }
  for (const AUTOSTAGEEVENTLIST& list : info.pageEvents.List) {
    Check(list.EventCount <= static_cast<uint32_t>(kEventCapacity));
    for (uint32_t k = 0; k < list.EventCount; ++k) {
      const AUTOSTAGEEVENT& e = list.Events[k];
      Check(e.Slot < kSlots);
      const AUTOSTAGESLOT& s = info.slot[e.Slot];
      Check(s.ChannelIndex >= 0);
      Check(e.Start >= 0 && e.Start <= e.End && e.End < static_cast<int32_t>(info.channel[s.ChannelIndex].Page.size()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Input in{data, size};
  const RunRecord info;
  WaveSieveBank filters;
  SpectraPlotSpectrum spectrum;
  InputHypno hypno;
  const AnalysisLibraries libs{&filters, &spectrum, &hypno, nullptr};

  info->recordOpen = 1;
  // Pages of 1 s, and of 2 s for an eighth of the inputs, at modest rates: the same paths of the
  // detectors and measures, and the filter and FFT work (which grows with the samples) small
  // enough for many runs a second.
  info->pageTime = (in.Next() & 7) == 7 ? 2 : 1;
  info->epochTime = info->pageTime;
  info->digitalFilterSw = static_cast<int16_t>(in.Next() & 1);
  info->AutoChSearchSw = static_cast<int16_t>(in.Next() & 1);
  info->AutoChExtendSw = static_cast<int16_t>(in.Next() & 1);
  info->FFTScoreSw = static_cast<int16_t>(in.Next() & 1);
  info->FFTPoint = in.Next();
  info->WindowType = static_cast<int16_t>(in.Next());
  info->FFTMinFreq = in.Next();
  info->FFTMaxFreq = in.Next();
  info->ageYears = in.Next();
  info->ageMonths = in.Next();
  const int32_t user = in.Next();
  hypno.userInfo = user & 1;
  const int pages = 1 + ((user & 6) == 6);  // a second page (what carries over) for a quarter of the inputs
  for (int32_t& u : hypno.userData) u = Range(in.Next(), -2, 10);
  // Every condition value straight from the input: a hostile or edited condition file.
  for (int c = 0; c < kComponents; ++c) {
    AUTOSTAGECOMPCOND& k = info->cond[c];
    k.Enable = static_cast<int16_t>(in.Next() & 1 ? 1 : 0);
    k.FilterSw = static_cast<int16_t>(Range(in.Next(), 0, 3));
    int32_t* fields[] = {&k.WaveN,       &k.Angle,        &k.PhaseDelay,   &k.MinDur,        &k.MaxDur,
                         &k.MinLevel,    &k.MinLevel1,    &k.MinLevel2,    &k.MaxLevel,      &k.MinFreq,
                         &k.MaxFreq,     &k.MinFilter,    &k.MaxFilter,    &k.ContHFF,       &k.RankMinLevel,
                         &k.RankMinLevel1, &k.RankMinLevel2, &k.RankMaxLevel, &k.RankMinFreq, &k.RankMaxFreq};
    for (int32_t* f : fields) *f = in.Next();
  }
  for (auto& row : info->judge.Threshold)
    for (int32_t& t : row) t = in.Next();
  info->judge.EEGEdgePercent = in.Next();
  info->judge.EdgeMinRangeFreq = in.Next();
  info->judge.EdgeMaxRangeFreq = in.Next();
  info->judge.EasyEEGLevel = static_cast<int16_t>(in.Next());
  info->judge.EasyEMGLevel = static_cast<int16_t>(in.Next());
  for (AUTOSTAGEFFTBAND& b : info->band) b.MinFreq = in.Next(), b.MaxFreq = in.Next();

  const int channels = Range(in.Next(), 0, 8);
  info->channelCount = channels;
  static const char* kLabels[] = {"C3", "C4", "O1", "LOC", "ROC", "Chin", "OFF", ""};
  for (int c = 0; c < channels; ++c) {
    AUTOSTAGECHANNEL& ch = info->channel[c];
    ch.Shown = static_cast<int16_t>(in.Next() & 1 ? 1 : 0);
    ch.SignalType = static_cast<int16_t>(Range(in.Next(), 3, 7));
    ch.Rate = Range(in.Next(), -10, kMostRate);
    ch.CalEU = Range(in.Next(), -5, 1000);
    ch.CalVU = Range(in.Next(), -5, 1000);
    ch.Sensitivity = Range(in.Next(), -5, 1000);
    std::strcpy(ch.Label, kLabels[Range(in.Next(), 0, 7)]);
    // A page buffer of any length up to the page at the highest rate: shorter ones are clamped to.
    ch.Page.assign(static_cast<size_t>(Range(in.Next(), 0, info->pageTime * kMostRate)), 0);
  }
  for (int s = 0; s < kRoleSlots; ++s) std::strcpy(info->slot[s].Label, kLabels[Range(in.Next(), 0, 7)]);
  // The rest of the input becomes the samples, repeated over every page buffer.
  std::vector<int16_t> samples(in.n / 2);
  if (!samples.empty()) std::memcpy(samples.data(), in.p, samples.size() * 2);
  for (int c = 0; c < channels; ++c) {
    std::vector<int16_t>& page = info->channel[c].Page;
    for (size_t i = 0; i < page.size() && !samples.empty(); ++i) page[i] = samples[(i + static_cast<size_t>(c) * 7) % samples.size()];
  }

  AutoSearchChannels(*info, libs);
  for (int page = 0; page < pages; ++page) {
    AnalyseEpoch(*info, libs);
    CheckPage(*info);
  }
  DeleteSlotObjects(*info, libs);
  return 0;
}
