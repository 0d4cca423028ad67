// The analysis slots: the channel search and binding, the FFT set-up, the edge frequency by
// age, the judgement defaults and the filter elements as the filter bank receives them.
#include "plugins/stagewise/engine/slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "plugins/stagewise/engine/analysis_testkit.h"
#include "plugins/stagewise/engine/fakebanks.h"

namespace {

using namespace stagewise;
using stagewise_test::LoggedSpectrum;
using stagewise_test::MemoryHypno;
using stagewise_test::SpyFilterBank;

// A type from SignalTypeCode (4 EEG, 5 EOG, 6 EMG) or another number such as 7 and 8, which no
// role slot takes in these cases. The defaults let a table row give just a label and a type.
struct Chan {
  const char* label;
  int16_t type;
  int16_t shown = 1;
  int32_t rate = 200;
};

// Builds an open record with 30-second pages and epochs and the given channels in order, so that a
// channel's place in the list is the index a slot is expected to bind. Slot labels, the search
// switch and the detection conditions keep the empty defaults of a new record; a test sets those
// it needs before it calls the engine.
std::unique_ptr<AUTOSTAGEINFO> Recording(const std::vector<Chan>& chans) {
  auto info = AllocAutoStageInfo(nullptr);
  info->recordOpen = 1;
  info->pageTime = 30;
  info->epochTime = 30;
  info->FFTPoint = 1024;
  info->channelCount = static_cast<int32_t>(chans.size());
  for (size_t i = 0; i < chans.size(); ++i)
    stagewise_test::SetChannel(info->channel[i], chans[i].label, chans[i].type, chans[i].rate, chans[i].shown, 200);
  return info;
}

// The fakes behind one engine call. get() hands out plain pointers to the members, so the object
// has to live as long as the handles it gave are read. A fresh one for each case keeps the call
// log and the count of deleted filters from running on into the next.
struct Libs {
  SpyFilterBank filters;
  LoggedSpectrum spectrum;
  MemoryHypno hypno;
  AnalysisLibraries get() { return {&filters, &spectrum, &hypno, nullptr}; }
};

// One row of the binding table. In bound, -1 means the slot reads no channel. An empty eogScale
// leaves the scales unchecked, and an empty labels list leaves the slot labels as the new record
// has them.
struct BindCase {
  std::string name;
  std::vector<Chan> chans;
  int16_t search;
  std::vector<const char*> labels;  // slot labels before the search (0-6), when not searching
  std::function<void(MemoryHypno&)> hypno;
  std::vector<int32_t> bound;  // channel index of slots 0-6
  std::vector<int32_t> eogScale;  // slots 4, 5 when bound
};

TEST(AutoSearchChannels, BindingTable) {
  // The channels stand in slot order, so the plain search over this list is expected to give 0 to
  // 6.
  const std::vector<Chan> night = {{"C3", 4}, {"C4", 4}, {"O1", 4}, {"O2", 4}, {"LOC", 5}, {"ROC", 5}, {"Chin", 6}};
  // The order differs from the slot order on purpose: the frontal lead comes first, and two leg
  // EMGs follow the chin. A search that took channels by position would put F4-M1 (0) in slot
  // EEG1, where C3-M2 (1) is expected.
  const std::vector<Chan> clinic = {{"F4-M1", 4}, {"C3-M2", 4}, {"C4-M1", 4}, {"O1-M2", 4}, {"O2-M1", 4},
                                    {"E1-M2", 5}, {"E2-M2", 5}, {"Chin EMG", 6}, {"ECG", 7},  {"Flow", 8},
                                    {"Nasal Pressure", 8}, {"Leg L", 6}, {"Leg R", 6}};
  // Without a frontal lead, fewer EEG channels are shared out: one feeds slots 0 to 3, two give 0,
  // 0, 1, 1, and three give 0, 1, 2, 2. When both EOG slots read the same channel the scales are 5
  // and -5, so the pair still differs in sign; two separate channels get 10 and 10.
  const std::vector<BindCase> cases = {
      {"one EEG", {{"C3", 4}, {"LOC", 5}, {"Chin", 6}}, 1, {}, nullptr, {0, 0, 0, 0, 1, 1, 2}, {5, -5}},
      {"two EEG", {{"C3", 4}, {"C4", 4}}, 1, {}, nullptr, {0, 0, 1, 1, -1, -1, -1}, {}},
      {"three EEG", {{"C3", 4}, {"C4", 4}, {"O1", 4}}, 1, {}, nullptr, {0, 1, 2, 2, -1, -1, -1}, {}},
      {"four EEG and two EOG", night, 1, {}, nullptr, {0, 1, 2, 3, 4, 5, 6}, {10, 10}},
      {"hidden channels are passed over", {{"C3", 4, 0}, {"C4", 4}, {"LOC", 5, 0}, {"ROC", 5}}, 1, {}, nullptr,
       {1, 1, 1, 1, 3, 3, -1}, {5, -5}},
      {"unmatched Alpha labels fall back", night, 0, {"C3", "C4", "Fz", "Pz", "LOC", "ROC", "Chin"}, nullptr,
       {0, 1, 0, 1, 4, 5, 6}, {10, 10}},
      {"Alpha-EEG2 falls back to EEG1", night, 0, {"C3", "", "Fz", "Pz", "", "", ""}, nullptr,
       {0, -1, 0, 0, -1, -1, -1}, {}},
      {"EOG labels naming one channel", night, 0, {"C3", "C4", "O1", "O2", "LOC", "LOC", "Chin"}, nullptr,
       {0, 1, 2, 3, 4, 4, 6}, {5, -5}},
      {"user data 0 binds nothing", night, 1, {}, [](MemoryHypno& h) { h.userInfo = 1; },
       {-1, -1, -1, -1, -1, -1, -1}, {}},
      {"user data out of range and valid", night, 1, {},
       [](MemoryHypno& h) {
         // The user data count channels from 1 and take precedence over the search. Here 2 binds
         // channel 1, while 99 leaves EEG2 unbound. The -1 and the 8 (index 7 of seven channels,
         // one too far) are not valid either, so both Alpha slots fall back to EEG1, because EEG2
         // has nothing to offer.
         h.userInfo = 1;
         const int32_t data[7] = {2, 99, -1, 8, 5, 6, 7};
         std::copy(data, data + 7, h.userData);
       },
       {1, -1, 1, 1, 4, 5, 6}, {10, 10}},
      {"OFF binds no channel, even one labelled OFF", {{"OFF", 4}, {"C4", 4}}, 0, {"OFF", "C4", "OFF", "", "", "", ""},
       nullptr, {-1, 1, -1, 1, -1, -1, -1}, {}},
      {"an EEG channel picked for EOG1 without the extension", night, 0, {"C3", "C4", "", "", "O1", "ROC", "C4"}, nullptr,
       {0, 1, 0, 1, -1, 5, -1}, {}},
      // Recorders' and the scoring manual's labels, typed as the EDF reader types them: E1 is
      // the left eye and comes first, E2 the right.
      // With a frontal derivation it carries slot EEG2 (slow waves, spindles and K-complexes are
      // judged on both EEG slots), a central one EEG1, the occipital ones the alpha slots.
      {"the scoring manual's derivations", clinic, 1, {}, nullptr, {1, 0, 3, 4, 5, 6, 7}, {10, 10}},
      {"F3 with one central and one occipital derivation",
       {{"C4-A1", 4}, {"O2-A1", 4}, {"F3-A2", 4}, {"LOC", 5}, {"ROC", 5}}, 1, {}, nullptr, {0, 2, 1, 1, 3, 4, -1}, {10, 10}},
      {"Fz without an occipital derivation", {{"Fz", 4}, {"Cz", 4}}, 1, {}, nullptr, {1, 0, 1, 1, -1, -1, -1}, {}},
      {"prefrontal leads are no frontal derivation", {{"Fp1-A2", 4}, {"C3-A2", 4}, {"O1-A2", 4}}, 1, {}, nullptr,
       {0, 1, 2, 2, -1, -1, -1}, {}},
      {"a frontal derivation without a central one", {{"F4-M1", 4}, {"O2-M1", 4}}, 1, {}, nullptr, {0, 0, 1, 1, -1, -1, -1}, {}},
      {"E1 and E2 without a reference",
       {{"C3-M2", 4}, {"C4-M1", 4}, {"E1", 5}, {"E2", 5}, {"Chin1-Chin2", 6}, {"Nasal Pressure", 8}}, 1, {}, nullptr,
       {0, 0, 1, 1, 2, 3, 4}, {10, 10}},
      {"E2-M1 as a recorder labels the right eye",
       {{"C4-M1", 4}, {"E1-M2", 5}, {"E2-M1", 5}, {"Chin EMG", 6}}, 1, {}, nullptr, {0, 0, 0, 0, 1, 2, 3}, {10, 10}},
      {"the user's picks among the derivations", clinic, 0,
       {"C3-M2", "C4-M1", "O1-M2", "O2-M1", "E1-M2", "E2-M2", "Chin EMG"}, nullptr, {1, 2, 3, 4, 5, 6, 7}, {10, 10}},
      {"mastoid references are EEG channels as A1 and A2 are", {{"C3-M2", 4}, {"M1", 4}, {"M2", 4}, {"E1-M2", 5}}, 1,
       {}, nullptr, {0, 1, 2, 2, 3, 3, -1}, {5, -5}},
  };
  // Each row gets its own record and fakes, and the labels and hypnogram data are put in place
  // before the search, which reads them.
  for (const BindCase& k : cases) {
    SCOPED_TRACE(k.name);
    auto info = Recording(k.chans);
    info->AutoChSearchSw = k.search;
    for (size_t s = 0; s < k.labels.size(); ++s) std::snprintf(info->slot[s].Label, kLabelSize, "%s", k.labels[s]);
    Libs libs;
    if (k.hypno) k.hypno(libs.hypno);
    AutoSearchChannels(*info, libs.get());
    for (int s = 0; s < kRoleSlots; ++s) EXPECT_EQ(info->slot[s].ChannelIndex, k.bound[static_cast<size_t>(s)]) << "slot " << s;
    // The slots after the seven roles are never bound by the search, whatever the recording holds.
    for (int s = kRoleSlots; s < kSlots; ++s) EXPECT_EQ(info->slot[s].ChannelIndex, -1);
    if (!k.eogScale.empty()) {
      EXPECT_EQ(info->slot[4].EOGScale, k.eogScale[0]);
      EXPECT_EQ(info->slot[5].EOGScale, k.eogScale[1]);
    }
    // A filter exists exactly when the slot has a channel, so code that walks the slots can test
    // either one. The rate and calibration of a bound slot are those of its channel.
    for (int s = 0; s < kSlots; ++s) {
      EXPECT_EQ(info->slot[s].Filter != nullptr, info->slot[s].ChannelIndex >= 0);
      if (info->slot[s].ChannelIndex >= 0) {
        EXPECT_EQ(info->slot[s].CalVU, 200);
        EXPECT_EQ(info->slot[s].Rate, 200);
      }
    }
  }
}

// The same record is built twice, with the extension switch off and then on, which also shows that
// a rebuild binds afresh from the labels. With the switch off, an EEG channel picked for EOG1 and
// an EOG channel picked for the EMG slot are refused; with it on, the label alone decides.
TEST(BuildAnalysisSlots, ChannelExtensionHonoursThePanelsPick) {
  auto info = Recording({{"C3", 4}, {"C4", 4}, {"ROC", 5}, {"Chin", 6}});
  std::snprintf(info->slot[4].Label, kLabelSize, "C4");    // EEG offered on the EOG list
  std::snprintf(info->slot[5].Label, kLabelSize, "Chin");  // EMG offered on the EOG list
  std::snprintf(info->slot[6].Label, kLabelSize, "ROC");   // EOG offered on the EMG list
  Libs libs;
  BuildAnalysisSlots(*info, libs.get());
  EXPECT_EQ(info->slot[4].ChannelIndex, -1);
  EXPECT_EQ(info->slot[6].ChannelIndex, -1);
  info->AutoChExtendSw = 1;
  BuildAnalysisSlots(*info, libs.get());
  EXPECT_EQ(info->slot[4].ChannelIndex, 1);
  EXPECT_EQ(info->slot[5].ChannelIndex, 3);
  EXPECT_EQ(info->slot[6].ChannelIndex, 2);
  // The scale follows from the two EOG slots reading different channels (1 and 3), not from the
  // signal type of those channels.
  EXPECT_EQ(info->slot[4].EOGScale, 10);
  EXPECT_EQ(info->slot[0].ChannelIndex, -1);  // no label: the EEG slots stay unbound
}

TEST(BuildAnalysisSlots, ClosedRecordingOnlyDeletesTheFilters) {
  auto info = Recording({{"C3", 4}});
  std::snprintf(info->slot[0].Label, kLabelSize, "C3");
  Libs libs;
  BuildAnalysisSlots(*info, libs.get());
  ASSERT_NE(info->slot[0].Filter, nullptr);
  // The label stays in the slot, so the closed recording is the sole reason that the second build
  // binds nothing.
  info->recordOpen = 0;
  BuildAnalysisSlots(*info, libs.get());
  EXPECT_EQ(info->slot[0].Filter, nullptr);
  EXPECT_EQ(info->slot[0].ChannelIndex, -1);
  EXPECT_EQ(libs.filters.deleted, 3);  // EEG1 and the two Alpha slots that fell back to it
}

// At 200 Hz the requested length is kept, and a power of two gives its exponent as the order: 1024
// gives 10. A length such as 300 is passed back unchanged with order 0, which means no FFT. At
// 128, 250 and 256 Hz the request is overridden by 512 points. The step is 250 for each 256
// points, so 1024 points give 4 * 250 = 1000.
TEST(ChooseFFT, Cases) {
  struct Case {
    int32_t rate, fftPoint, points, order, step;
  } cases[] = {
      {250, 1024, 512, 9, 500}, {128, 4096, 512, 9, 500}, {256, 256, 512, 9, 500}, {200, 1024, 1024, 10, 1000},
      {200, 256, 256, 8, 250},  {200, 2048, 2048, 11, 2000}, {200, 4096, 4096, 12, 4000}, {200, 300, 300, 0, 0},
      {200, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    int32_t points, order, step;
    ChooseFFT(k.rate, k.fftPoint, &points, &order, &step);
    EXPECT_EQ(points, k.points) << k.rate << " " << k.fftPoint;
    EXPECT_EQ(order, k.order) << k.rate << " " << k.fftPoint;
    EXPECT_EQ(step, k.step) << k.rate << " " << k.fftPoint;
  }
}

// Follows the chosen FFT length into the calls on the spectrum library. At 250 Hz the request for
// 1024 points becomes order 9; at 300 points no object is made, and the slot's Spectrum stays
// null.
TEST(BuildAnalysisSlots, FFTObjectsOfTheEEGSlots) {
  struct Case {
    int32_t rate, fftPoint;
    std::vector<std::string> calls;
  } cases[] = {
      {250, 1024, {"create 9", "window 2", "mode 1", "rate 250"}},
      {200, 1024, {"create 10", "window 2", "mode 1", "rate 200"}},
      {200, 300, {}},
  };
  for (const Case& k : cases) {
    // The trace number joins both inputs: 250 Hz with 1024 points reads 2501024.
    SCOPED_TRACE(k.rate * 10000 + k.fftPoint);
    auto info = Recording({{"C3", 4, 1, k.rate}, {"LOC", 5, 1, k.rate}});
    info->FFTPoint = k.fftPoint;
    info->WindowType = 2;
    std::snprintf(info->slot[0].Label, kLabelSize, "C3");
    std::snprintf(info->slot[4].Label, kLabelSize, "LOC");
    Libs libs;
    BuildAnalysisSlots(*info, libs.get());
    // Slots 0, 2 and 3 read C3 (the Alpha fallbacks): one object each; none for the EOG slot.
    std::vector<std::string> expected;
    // The log is compared in order, so each object must be created and fully set up before the
    // next slot's object is begun.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), k.calls.begin(), k.calls.end());
    EXPECT_EQ(libs.spectrum.calls, expected);
    EXPECT_EQ(info->slot[4].Spectrum, nullptr);
    EXPECT_EQ(info->slot[0].Spectrum != nullptr, !k.calls.empty());
  }
}

// The cases sit on both sides of the age limits: 4 years 11 months still gives 19.5 Hz, and 5
// years gives 20.5 Hz. An age of 0 years and 0 months gives the same 22.5 Hz as ages from 31,
// whereas 6 months gives the infant value.
TEST(EdgeFrequencyForAge, Table) {
  struct Case {
    int32_t years, months, hundredthsHz;
  } cases[] = {{0, 0, 2250}, {0, 6, 1950}, {4, 11, 1950}, {5, 0, 2050}, {10, 0, 2050}, {11, 0, 2150},
               {15, 0, 2150}, {16, 0, 2200}, {30, 0, 2200}, {31, 0, 2250}, {80, 3, 2250}};
  for (const Case& k : cases) EXPECT_EQ(EdgeFrequencyForAge(k.years, k.months), k.hundredthsHz) << k.years << "y " << k.months << "m";
  auto info = Recording({{"C3", 4}});
  // The years stay 0, so the months alone must lead to 1950.
  info->ageMonths = 6;
  info->judge.EEGEdgeFreq = 1234;  // read from the condition file; the age overrides it
  Libs libs;
  BuildAnalysisSlots(*info, libs.get());
  EXPECT_EQ(info->judge.EEGEdgeFreq, 1950);
}

// The sensitivities and the two wake checks depend on the type, and type 2 leaves them as they
// were. The thresholds depend on the epoch length and are written for type 2 as well: 20 seconds
// has its own set, while 30 and 60 share one.
TEST(SetDefaultJudgeLevels, ByTypeAndEpochLength) {
  struct Case {
    int32_t type, epoch;
    int32_t spindle, alphaTime, alphaCount;  // -1 = unchanged (left at 7)
    int32_t emg1, hi1, d1, d2, d3;
  } cases[] = {
      // Stage 3 from slow waves over 20 % of a 30-s epoch, as the published rules score it.
      {0, 30, 2, 15, 100, 15, 15, 15, 20, 50}, {1, 30, 2, 10, 10, 15, 15, 15, 20, 50},
      {0, 20, 2, 15, 100, 30, 25, 20, 35, 60}, {2, 20, -1, -1, -1, 30, 25, 20, 35, 60},
      {2, 60, -1, -1, -1, 15, 15, 15, 20, 50},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type * 100 + k.epoch);
    auto info = AllocAutoStageInfo(nullptr);
    info->epochTime = k.epoch;
    // 7 is none of the expected defaults, so a field that still holds it was not written.
    info->judge.SpindleSens = info->judge.AlphaTimeSens = info->judge.AlphaCountSens = 7;
    info->judge.WRWCheck = info->judge.W1WCheck = 7;
    SetDefaultJudgeLevels(*info, k.type);
    const AUTOSTAGEJUDGE& j = info->judge;
    EXPECT_EQ(j.SpindleSens, k.spindle < 0 ? 7 : k.spindle);
    EXPECT_EQ(j.AlphaTimeSens, k.alphaTime < 0 ? 7 : k.alphaTime);
    EXPECT_EQ(j.AlphaCountSens, k.alphaCount < 0 ? 7 : k.alphaCount);
    EXPECT_EQ(j.WRWCheck, k.spindle < 0 ? 7 : 1);
    EXPECT_EQ(j.W1WCheck, k.spindle < 0 ? 7 : 1);
    EXPECT_EQ(j.Threshold[TH_EMG][0], k.emg1);
    EXPECT_EQ(j.Threshold[TH_EMG][1], 50);
    EXPECT_EQ(j.Threshold[TH_HIEMG][0], k.hi1);
    EXPECT_EQ(j.Threshold[TH_HIEMG][1], 50);
    EXPECT_EQ(j.Threshold[TH_DELTA][0], k.d1);
    EXPECT_EQ(j.Threshold[TH_DELTA][1], k.d2);
    EXPECT_EQ(j.Threshold[TH_DELTA][2], k.d3);
  }
}

// A single call to AutoSearchChannels has to bind the slots, set up their filters and allocate the
// result buffers, since the test reads all three afterwards.
TEST(SetupSlotFilters, ElementSettingsThroughTheFilterBank) {
  auto info = Recording({{"C3", 4}, {"C4", 4}, {"O1", 4}, {"O2", 4}, {"LOC", 5}, {"ROC", 5}, {"Chin", 6}});
  info->AutoChSearchSw = 1;
  info->FFTMinFreq = 50;
  info->FFTMaxFreq = 4000;
  // Fills the condition of one component, with frequencies in hundredths of a hertz. Every
  // component set here starts out enabled; the K-complex is disabled afterwards to tell that
  // switch apart from a filter that is off.
  auto cond = [&](int c, int16_t sw, int32_t lo, int32_t hi, int32_t cont) {
    info->cond[c].Enable = 1;
    info->cond[c].FilterSw = sw;
    info->cond[c].MinFilter = lo;
    info->cond[c].MaxFilter = hi;
    info->cond[c].ContHFF = cont;
  };
  cond(COMP_ALPHA, 2, 800, 1300, 3000);
  cond(COMP_DELTA, 1, 50, 200, 0);
  cond(COMP_SPINDLE, 2, 1200, 1500, 3000);
  cond(COMP_THETA, 0, 400, 800, 0);  // filter off: no element, switch off
  cond(COMP_EMG, 2, 2000, 8000, 9000);
  cond(COMP_REMS, 1, 30, 500, 0);
  cond(COMP_KCOMPLEX, 1, 30, 300, 0);
  info->cond[COMP_KCOMPLEX].Enable = 0;  // disabled: switch off
  cond(COMP_EEGEMG, 1, 2500, 5000, 0);
  cond(COMP_EOGEMG, 2, 2500, 5000, 9000);
  Libs libs;
  AutoSearchChannels(*info, libs.get());
  using F = SpyFilterBank;
  const auto* s = info->slot;
  // Elements in use, and their rate.
  const int32_t inUse[7] = {18, 18, 17, 17, 18, 18, 16};
  // The number in use is the highest element plus one: 18 where the 25-Hz element 17 is set, 17
  // for the Alpha slots, which end at the FFT element 16, and 16 for the EMG slot, which has
  // neither. The rate goes to the elements below that number, and the next one still reads -1, the
  // spy's answer for a setting that was never made.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(F::Get(s[i].Filter, FILTER_ELEMENTS_IN_USE, 0), inUse[i]);
    EXPECT_EQ(F::Get(s[i].Filter, FILTER_RATE, inUse[i] - 1), 200);
    EXPECT_EQ(F::Get(s[i].Filter, FILTER_RATE, inUse[i]), -1);
    // One design and one clear for the whole filter, not one for each element.
    EXPECT_EQ(static_cast<SpyFilterBank::Filter*>(s[i].Filter)->designs, 1);
    EXPECT_EQ(static_cast<SpyFilterBank::Filter*>(s[i].Filter)->clears, 1);
  }
  // FilterSw 1: low- and high-frequency filters; 2: ContHFF and the band-pass.
  EXPECT_EQ(F::Get(s[0].Filter, FILTER_LFF, COMP_DELTA), 50);
  EXPECT_EQ(F::Get(s[0].Filter, FILTER_HFF, COMP_DELTA), 200);
  EXPECT_EQ(F::Get(s[1].Filter, FILTER_HFF, COMP_SPINDLE), 3000);
  // The band-pass is given as centre and width: (1200 + 1500) / 2 = 1350 and 1500 - 1200 = 300.
  EXPECT_EQ(F::Get(s[1].Filter, FILTER_BPF_CENTER, COMP_SPINDLE), 1350);
  EXPECT_EQ(F::Get(s[1].Filter, FILTER_BPF_WIDTH, COMP_SPINDLE), 300);
  EXPECT_EQ(F::Get(s[2].Filter, FILTER_BPF_CENTER, COMP_ALPHA), 1050);
  EXPECT_EQ(F::Get(s[0].Filter, FILTER_BPF_CENTER, COMP_ALPHA), -1);  // not EEG1's component
  EXPECT_EQ(F::Get(s[0].Filter, FILTER_LFF, COMP_THETA), -1);
  EXPECT_EQ(F::Get(s[0].Filter, FILTER_LFF, COMP_KCOMPLEX), -1);
  EXPECT_EQ(F::Get(s[6].Filter, FILTER_HFF, COMP_EMG), -1);  // the EMG slot keeps the default
  EXPECT_EQ(F::Get(s[6].Filter, FILTER_BPF_CENTER, COMP_EMG), 5000);
  // With the same FilterSw of 2, the EOG slot does take ContHFF as its high-frequency filter,
  // unlike the EMG slot above.
  EXPECT_EQ(F::Get(s[4].Filter, FILTER_HFF, COMP_EOGEMG), 9000);
  // The FFT pre-filter on slots 0-3 and the 25-Hz element on 0, 1, 4, 5.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(F::Get(s[i].Filter, FILTER_LFF, kFFTElement), i < 4 ? 50 : -1);
    EXPECT_EQ(F::Get(s[i].Filter, FILTER_HFF, kFFTElement), i < 4 ? 4000 : -1);
    EXPECT_EQ(F::Get(s[i].Filter, FILTER_HFF, kPeakFilterElement), (i < 2 || i == 4 || i == 5) ? 2500 : -1);
  }
  // The switches.
  EXPECT_EQ(s[0].CompSwitch[COMP_DELTA], 1);
  EXPECT_EQ(s[0].CompSwitch[COMP_THETA], 0);
  EXPECT_EQ(s[0].CompSwitch[COMP_KCOMPLEX], 0);
  // Alpha is enabled in the conditions, but its switch is set per slot and stays off where the
  // role does not run the component.
  EXPECT_EQ(s[0].CompSwitch[COMP_ALPHA], 0);
  EXPECT_EQ(s[2].CompSwitch[COMP_ALPHA], 1);
  EXPECT_EQ(s[4].CompSwitch[COMP_REMS], 1);
  EXPECT_EQ(s[6].CompSwitch[COMP_EMG], 1);
  // Result buffers, bound or not.
  EXPECT_EQ(s[0].CompCapacity[COMP_DELTA], 500);
  // Level components are sized by records per second over the 30-second page: 1 * 30 here and 5 *
  // 30 = 150 for the EMG level of the EOG slot. A detection component such as delta has 500 places
  // instead, and a component that is foreign to the slot has none.
  EXPECT_EQ(s[0].CompCapacity[COMP_EEGEMG], 30);
  EXPECT_EQ(s[4].CompCapacity[COMP_EOGEMG], 150);
  EXPECT_EQ(s[6].CompCapacity[COMP_EMG], 30);
  EXPECT_EQ(s[6].CompCapacity[COMP_DELTA], 0);
  EXPECT_EQ(s[7].CompCapacity[COMP_DELTA], 0);
}

// A null filter must not stop the set-up: the slot's elements are skipped, but its buffers are
// still allocated, so later code can rely on their capacity without asking for the filter first.
TEST(SetupSlotFilters, FailedFilterCreationSkipsTheSlot) {
  auto info = Recording({{"C3", 4}});
  std::snprintf(info->slot[0].Label, kLabelSize, "C3");
  Libs libs;
  libs.filters.failCreate = true;
  BuildAnalysisSlots(*info, libs.get());
  // Set-up comes after the build, because it writes into the filters that the build creates.
  SetupSlotFilters(*info, libs.get());
  EXPECT_EQ(info->slot[0].Filter, nullptr);
  EXPECT_EQ(info->slot[0].CompCapacity[COMP_DELTA], 500);  // the buffers are there all the same
}

}  // namespace
