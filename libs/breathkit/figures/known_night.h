// The known-answer night of the report tests: a night whose clinical indices are computed by
// hand from the published (AASM) definitions, with every family of events and every trend the
// report reads. The figure and the text tests share it.
#pragma once
#include <algorithm>
#include <vector>

#include "report_fixture.h"

namespace breathkit_test {

// 20 epochs of Wake, a sleep period of 840 epochs (stage 2, 40 of REM, 60 of stage 3, 10 of
// Wake and 4 of MT inside it) and 20 epochs of Wake; events, arousals, limb movements,
// desaturations, and SaO2, position, heart-rate and EMG trends of 1-s points.
struct KnownNight {
  static constexpr int32_t kEpochs = 880, kEpoch = 30;
  static constexpr int32_t kOA = 513, kCA = 514, kMA = 515, kOH = 257, kCH = 258;
  ReportNight night{kEpochs, kEpoch};
  ScriptedHypnogram hyp;
  struct Placed {
    int32_t code;
    int32_t second;
  };
  std::vector<Placed> events;
  std::vector<int32_t> depths;  // desaturation falls, hundredths of a per cent, by nadir epoch
  std::vector<int32_t> desatEpochs;

  KnownNight() {
    hyp.epochSeconds = kEpoch;
    hyp.Block(0, 20, HYPSTAGE_WAKE).Block(20, 860, HYPSTAGE_S2).Block(860, 880, HYPSTAGE_WAKE);
    hyp.Block(100, 140, HYPSTAGE_REM).Block(600, 660, HYPSTAGE_S3).Block(300, 310, HYPSTAGE_WAKE);
    hyp.Block(500, 504, HYPSTAGE_MT);
    hyp.onset = 20, hyp.after = 860;
    RESPINFO& r = night.fields();
    // Respiratory events of 20 s, each inside one epoch, rotating through the six types.
    static constexpr int32_t kTypes[6] = {kOA, kOA, kCA, kMA, kOH, kCH};
    std::vector<RespIndexRecord> resp;
    for (int k = 0; k < 60; ++k) {
      const int32_t e = 25 + 14 * k;
      const int32_t pos = e < 430 ? RESPPOS_SUPINE : RESPPOS_LEFT;
      events.push_back({kTypes[k % 6], e * kEpoch + 5});
      resp.push_back(Event(kTypes[k % 6] | pos << RESPPOS_SHIFT, night.At(e * kEpoch + 5), night.At(20)));
    }
    // The kept cases: an unclassified apnea in stage 2, an apnea 20 s in MT and 5 s in stage 2.
    resp.push_back(Event(RESPCLASS_APNEA, night.At(26 * kEpoch + 5), night.At(15)));
    resp.push_back(Event(kOA, night.At(503 * kEpoch + 10), night.At(25)));
    std::sort(resp.begin(), resp.end(), [](const RespIndexRecord& a, const RespIndexRecord& b) { return a.start < b.start; });
    night.SetList(RESPLIST_RESP, resp);
    // Arousals of 5 s, every 20 epochs; every fourth one after a respiratory event.
    std::vector<RespIndexRecord> arousals;
    for (int k = 0; k < 40; ++k)
      arousals.push_back(Event(AROUSALCODE_AROUSAL | (k % 4 ? AROUSALASSOC_INDEPENDENT : AROUSALASSOC_RESP),
                               night.At((30 + 20 * k) * kEpoch + 12), night.At(5)));
    night.SetList(RESPLIST_AROUSAL, arousals);
    // Limb movements of 2 s: five series of six at 20 s, one of four at 60 s, three alone.
    std::vector<RespIndexRecord> plms;
    for (int32_t e : {40, 160, 360, 620, 700})
      for (int i = 0; i < 6; ++i) plms.push_back(Event(PLMSIDE_LEFT, night.At(e * kEpoch + 20 * i), night.At(2)));
    for (int i = 0; i < 4; ++i) plms.push_back(Event(PLMSIDE_RIGHT, night.At(750 * kEpoch + 60 * i), night.At(2)));
    for (int32_t e : {800, 820, 840}) plms.push_back(Event(PLMSIDE_BOTH, night.At(e * kEpoch), night.At(2)));
    night.SetList(RESPLIST_PLMS, plms);
    // Desaturations from 96 %, the nadir 10 s into every 20th epoch, recovered 12 s later.
    static constexpr int32_t kFalls[8] = {350, 450, 250, 300, 350, 450, 350, 199};
    for (int k = 0; k < 42; ++k) {
      const int32_t e = 24 + 20 * k, nadir = e * kEpoch + 10;
      depths.push_back(kFalls[k % 8]);
      desatEpochs.push_back(e);
      BRKITSetSaO2Data(night, nadir + 12, nadir, 9600, 9600 - kFalls[k % 8]);
    }
    // SaO2 in tenths of a per cent: 97.0 awake before sleep, 96.0 asleep, 87.5 for 900 s of
    // stage 2, 85.0 in the Wake epochs and 88.0 in the MT epochs of the sleep period.
    std::vector<int16_t> sao2(size_t(kEpochs * kEpoch), 960);
    auto fill = [](std::vector<int16_t>& v, int32_t from, int32_t to, int16_t x) {
      std::fill(v.begin() + from, v.begin() + to, x);
    };
    fill(sao2, 0, 600, 970);
    fill(sao2, 700 * kEpoch, 730 * kEpoch, 875);
    fill(sao2, 300 * kEpoch, 310 * kEpoch, 850);
    fill(sao2, 500 * kEpoch, 504 * kEpoch, 880);
    night.Slot(0, RESPTRACE_SAO2, 1000, sao2, 100, 1000);
    // Position: supine up to second 13,000, then right.
    std::vector<int16_t> pos(size_t(kEpochs * kEpoch), 200);
    fill(pos, 0, 13000, 100);
    night.Slot(1, RESPTRACE_POSITION, 1000, pos);
    const char* names[] = {"", "Supine", "Right", "Prone", "Left"};
    for (int k = 1; k <= 4; ++k) BRKITSetTextInfo(night, RESPTEXT_POSNAME, k, names[k]);
    BRKITSetInfo(night, RESPINFO_POSLEVELCOUNT, 0, 4);
    for (int i = 0; i < 4; ++i) {
      BRKITSetTextInfo(night, RESPTEXT_POSLABEL, i, names[i + 1]);
      BRKITSetInfo(night, RESPINFO_POSLEVELLOW, i, 100 * (i + 1));
      BRKITSetInfo(night, RESPINFO_POSLEVELHIGH, i, 20);
    }
    // Heart rate: 60 bpm, 70 in REM, 75 for 3 s before each nadir.
    std::vector<int16_t> hr(size_t(kEpochs * kEpoch), 6000);
    fill(hr, 100 * kEpoch, 140 * kEpoch, 7000);
    for (int32_t e : desatEpochs) fill(hr, e * kEpoch + 5, e * kEpoch + 8, 7500);
    night.Slot(2, RESPTRACE_HR, 1000, hr);
    // EMG in hundredths of a microvolt: 25 uV, 5 uV in REM.
    std::vector<int16_t> emg(size_t(kEpochs * kEpoch), 2500);
    fill(emg, 100 * kEpoch, 140 * kEpoch, 500);
    night.Slot(3, RESPTRACE_BIOSIGNAL, 1000, emg, 1, 100);
    r.emgTrendEnable = 1;
    r.emgTrendSlot = 4;
    r.emgLevel = 1000;
    BRKITCalculatePLMsGroup(night, 4, 5, 90);
  }
  uint32_t StageOfSecond(int32_t s) const { return hyp.StageInfo(s / kEpoch); }
  // The report runs in the order the respiration plug-in calls them.
  void Run() {
    RESPINFO& r = night.fields();
    breathkit::RespReport(r, hyp);
    breathkit::PlmReport(r, hyp, 0, 90);
    breathkit::SaO2Report(r, hyp);
    breathkit::EmgReport(r, hyp);
  }
};

}  // namespace breathkit_test
