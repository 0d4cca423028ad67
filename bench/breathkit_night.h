// A deterministic 24-hour night for the BREATHKIT benches: about 14,000 respiration, 4,000
// arousal, 8,000 PLM and 4,000 desaturation events painted into a record at 200 ms per point,
// a per-second analysis record for every second and a hypnogram of the night.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "breathkit.h"
#include "platform/movable.h"
#include "sleepchart.h"

namespace bench {

class BreathkitNight {
 public:
  static constexpr int32_t kSeconds = 24 * 3600;
  static constexpr int32_t kEpochs = kSeconds / 20;
  static constexpr int32_t kPps = 5;

  // settingsPath: the BASEINFO file to write and read; hypnogramSettings: SLEEPCHART's.
  BreathkitNight(const std::string& settingsPath, const char* hypnogramSettings) {
    if (FILE* f = std::fopen(settingsPath.c_str(), "wb")) {
      std::fputs("[BASEINFO]\r\nDivTime=200\r\n", f);
      std::fclose(f);
    }
    info_ = BRKITCreateInfo(nullptr, settingsPath.c_str());
    BRKITCreateRespBuffer(info_, kEpochs);
    BRKITSetInfo(info_, RESPINFO_ANALYSISSECONDS, 0, kSeconds);
    // Four position levels whose labels name the four body positions.
    const char* names[] = {"Supine", "Right", "Prone", "Left"};
    BRKITSetInfo(info_, RESPINFO_POSLEVELCOUNT, 0, 4);
    for (int k = 0; k < 4; ++k) {
      BRKITSetTextInfo(info_, RESPTEXT_POSNAME, k + 1, names[k]);
      BRKITSetTextInfo(info_, RESPTEXT_POSLABEL, k, names[k]);
      BRKITSetInfo(info_, RESPINFO_POSLEVELLOW, k, k * 100 + 50);
      BRKITSetInfo(info_, RESPINFO_POSLEVELHIGH, k, 80);
    }
    hyp_ = NSLEEPCHARTCreateInfo(nullptr, hypnogramSettings);
    NSLEEPCHARTSetInfo(hyp_, HYPINFO_EPOCHTIME, 0, 20);
    NSLEEPCHARTCreateStageBuffer(hyp_, kEpochs);
    for (int32_t e = 0; e < kEpochs; ++e) {
      // Wake for the first 15 minutes and the last 30, brief awakenings every 50 epochs.
      const bool wake = e < 45 || e >= kEpochs - 90 || e % 50 == 7;
      NSLEEPCHARTSetStageInfo(hyp_, e, wake ? HYPSTAGE_WAKE : (e % 90 < 20 ? HYPSTAGE_REM : HYPSTAGE_S2), 0, 0);
    }
    NSLEEPCHARTCalculateSleepReport(hyp_, 0);
    BRKITSetOnsetTimeInfo(info_, hyp_);
    seconds_.assign(size_t(kSeconds), RespSecondRecord{});
    Paint();
  }
  ~BreathkitNight() {
    BRKITDeleteInfo(info_);
    NSLEEPCHARTDeleteInfo(hyp_);
  }
  BreathkitNight(const BreathkitNight&) = delete;
  BreathkitNight& operator=(const BreathkitNight&) = delete;

  HRESPINFO info() const { return info_; }
  HHYPINFO hypnogram() const { return hyp_; }
  const RespSecondRecord* seconds() const { return seconds_.data(); }

  // Paints every family's events again (the rules change the buffers).
  void Paint() {
    const RESPINFO& r = *reinterpret_cast<const RESPINFO*>(info_);
    uint32_t seed = 20261217;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int f = 0; f < 3; ++f) {
      plat::MovableLockGuard<uint16_t> p(r.codeBuffers[f]);
      std::fill(p.get(), p.get() + r.bufferPoints, uint16_t(0));
    }
    const int64_t points = int64_t(kSeconds) * kPps;
    plat::MovableLockGuard<uint16_t> resp(r.codeBuffers[0]), arousal(r.codeBuffers[1]), plm(r.codeBuffers[2]);
    const uint16_t respCodes[] = {0x0101, 0x0102, 0x0201, 0x0202, 0x0203, 0x0101, 0x0201};
    for (int i = 0; i < 14000; ++i) {
      const int64_t start = points * i / 14000;
      const int64_t length = i % 53 == 0 ? 4 : 25 + next() % 4;  // now and then a Cheyne-Stokes mark
      const uint16_t code = i % 53 == 0 ? 0x0300 : respCodes[next() % 7];
      for (int64_t k = start; k < start + length; ++k) resp.get()[k] = code;
    }
    for (int i = 0; i < 4000; ++i) {
      const int64_t start = points * i / 4000 + 20 + next() % 20;
      for (int64_t k = start, end = start + 15 + next() % 25; k < end; ++k) arousal.get()[k] = AROUSALCODE_AROUSAL;
    }
    for (int i = 0; i < 8000; ++i) {
      const int64_t start = points * i / 8000 + 5 + next() % 10;
      const uint16_t side = i % 3 == 0 ? PLMSIDE_RIGHT : PLMSIDE_LEFT;
      for (int64_t k = start, end = start + 3 + next() % 8; k < end; ++k) plm.get()[k] = side;
    }
    for (int32_t s = 0; s < kSeconds; ++s) {
      RespSecondRecord& rec = seconds_[size_t(s)];
      const int32_t wave = 960 - int32_t((s % 21) * 5) + int32_t(next() % 5);
      rec.sao2Low = wave - 2;
      rec.sao2High = wave + 2;
      rec.position = (s / 3600) % 4 * 100 + 50;
    }
  }

  // The desaturation list: one fall every 21.6 s, appended. Through the inserting call most of
  // them would merge, as falls less than 25 s apart are one desaturation there.
  int32_t AddDesaturations(bool inserting) const {
    BRKITCreateSaO2IndexData(info_, 0, 3);
    int32_t n = 0;
    for (int i = 0; i < 4000; ++i) {
      const int32_t nadir = int32_t(int64_t(kSeconds) * i / 4000) + i % 5;
      const int32_t atNadir = 9200 - (i % 7) * 40;
      n = inserting ? BRKITSetSaO2DataEx(info_, nadir + 8, nadir, 9600, atNadir)
                    : BRKITSetSaO2Data(info_, nadir + 8, nadir, 9600, atNadir);
    }
    return n;
  }

  // The respiration, arousal and PLM lists built from the painted codes, with their indices.
  void BuildLists() const {
    BRKITCreateRespIndexData(info_, 0);
    BRKITCreateArousalIndexData(info_, 0);
    BRKITCreatePLMsIndexData(info_, 0);
    BRKITCalculateRespIndex(info_, 1, 0, seconds(), 30, 40, 100, 1000, 0, 0, kSeconds);
    BRKITCalculateArousalIndex(info_);
    BRKITCalculatePLMsIndex(info_);
  }

  // The night as a report run finds it: the lists, the arousal patterns, the PLM series, the
  // desaturations, the report's trend slots and the rate the limb movement figures need.
  void PrepareReport() const {
    BuildLists();
    BRKITCheckAutoArousalPattern(info_, 0, 0, kSeconds);
    BRKITCalculatePLMsGroup(info_, 4, 5, 90);
    AddDesaturations(false);
    AddReportSlots();
    BRKITSetInfo(info_, RESPINFO_SAMPLERATE, 0, 200);
  }

  // Trend slots of 1-s points for the report figures: SaO2 (tenths of a per cent, from the
  // per-second records), position, heart rate (hundredths of a bpm) and EMG (hundredths of a
  // microvolt), with the position levels above and the EMG slot chosen.
  void AddReportSlots() const {
    RESPINFO& r = *reinterpret_cast<RESPINFO*>(info_);
    uint32_t seed = 17;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const int16_t modes[4] = {RESPTRACE_SAO2, RESPTRACE_POSITION, RESPTRACE_HR, RESPTRACE_BIOSIGNAL};
    r.trendSlotCount = 4;
    for (int i = 0; i < 4; ++i) {
      RespTrendSlot& slot = r.slots[i];
      if (slot.data) plat::MovableFree(slot.data);
      slot.mode = modes[i];
      slot.divTime = 1000;
      slot.channel0 = i;
      slot.sources[0].physSpan = i == 0 ? 100 : 1;
      slot.sources[0].digSpan = i == 0 ? 1000 : i == 3 ? 100 : 1;
      slot.data = plat::MovableAlloc(size_t(kSeconds) * 2);
      slot.capacity = slot.pointsInUse = kSeconds;
      plat::MovableLockGuard<int16_t> p(slot.data);
      for (int32_t t = 0; t < kSeconds; ++t) {
        const RespSecondRecord& rec = seconds_[size_t(t)];
        switch (i) {
          case 0: p.get()[t] = int16_t((rec.sao2Low + rec.sao2High) / 2); break;
          case 1: p.get()[t] = int16_t(rec.position); break;
          case 2: p.get()[t] = int16_t(5500 + next() % 2000); break;
          default: p.get()[t] = int16_t(500 + next() % 3000); break;
        }
      }
    }
    r.emgTrendEnable = 1;
    r.emgTrendSlot = 4;
    r.emgLevel = 1000;
  }

 private:
  HRESPINFO info_ = nullptr;
  HHYPINFO hyp_ = nullptr;
  std::vector<RespSecondRecord> seconds_;
};

}  // namespace bench
