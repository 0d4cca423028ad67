// The run set-up and the release of what it made.
#include <algorithm>
#include <new>

#include "libs/airscan_engine/detect.h"
#include "libs/airscan_engine/engine.h"

namespace airscan {

namespace {
constexpr int32_t kSparePageSamples = 512;
constexpr int32_t kSpareWindowSamples = 512;
constexpr int32_t kHRTrace = 8;  // RespTraceKind "HR"
constexpr int32_t kDetectedSecondsItem = 26;
}  // namespace

// Seconds the blocks must cover: the longer of the hypnogram and the recording, plus one spare.
// Ten epochs of 30 s give 300; 60100 points at 200 a second round up to 301, so the result is 302.
// Negative epoch values count as zero, which keeps the result at 1 or more.
int32_t Engine::SecondsFor(const RespEngineState& s) {
  int64_t seconds = int64_t(std::max(s.epochCount, 0)) * std::max(s.epochTime, 0);
  // The recording may run past its hypnogram: the blocks cover the whole recording.
  if (s.totalPoints > 0 && s.sampleRate > 0)
    seconds = std::max<int64_t>(seconds, (int64_t(s.totalPoints) + s.sampleRate - 1) / s.sampleRate);
  // The cap comes before the extra second, so the largest result is kMaxSeconds + 1.
  return int32_t(std::min<int64_t>(seconds, kMaxSeconds) + 1);
}

// Runs both at set-up and at release. The handle is cleared once deleted, so a second call deletes
// nothing twice, and the swap gives the window's memory back where clear() would keep its
// capacity.
void Engine::ReleaseSpectra() {
  for (EEGSpectrum& e : s_.eegSpectrum) {
    if (e.fft) ports_.spectra->Delete(e.fft);
    e.fft = nullptr;
    std::vector<int16_t>().swap(e.window);
    e.length = e.order = e.windowSamples = 0;
  }
}

void Engine::ResetHeartRate() {
  HRReset(s_.hrDetector, s_.hr, s_.RateOf(ROLE_ECG), s_.heartRate);
}

void Engine::ConfigureFilters() {
  const RespAutoCondition& k = s_.cond;
  FilterPort& w = *ports_.filters;
  for (int32_t role = 0; role < ROLE_COUNT; ++role) {
    const int32_t slot = FilterSlotOf(role);
    const RespAnalyChannel* c = s_.ChannelOf(role);
    // The slot is tested first because it indexes roleFilter. A role without a slot, a channel or
    // a filter keeps its settings untouched.
    if (slot < 0 || !c || !s_.roleFilter[slot]) continue;
    FilterHandle f = s_.roleFilter[slot];
    const int32_t rate = c->rate;
    switch (role) {
      case ROLE_FLOW: case ROLE_CHEST: case ROLE_ABDOMEN:
        w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 2);
        for (int32_t e = 0; e < 2; ++e) {
          w.Set(f, FILTER_RATE, e, rate);
          w.Set(f, FILTER_HFF, e, k.respHFF);
          w.Set(f, FILTER_LFF, e, k.respLFF);
        }
        break;
      case ROLE_EEG1: case ROLE_EEG2:
        w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 6);
        for (int32_t e = 0; e < 6; ++e) w.Set(f, FILTER_RATE, e, rate);
        w.Set(f, FILTER_LFF, 0, k.eegPassEMG);
        w.Set(f, FILTER_HFF, 1, 3000);
        // Centre and width are derived from the band's two limits in whole numbers: limits of 8
        // and 13 give a centre of 10, the half dropped, and a width of 5.
        w.Set(f, FILTER_BPF_CENTER, 1, (k.eegAlphaMin + k.eegAlphaMax) / 2);
        w.Set(f, FILTER_BPF_WIDTH, 1, k.eegAlphaMax - k.eegAlphaMin);
        w.Set(f, FILTER_HFF, 2, 3000);
        w.Set(f, FILTER_BPF_CENTER, 2, (k.eegHighAlphaMin + k.eegHighAlphaMax) / 2);
        w.Set(f, FILTER_BPF_WIDTH, 2, k.eegHighAlphaMax - k.eegHighAlphaMin);
        w.Set(f, FILTER_LFF, 3, k.eegBetaMin);
        w.Set(f, FILTER_HFF, 3, k.eegBetaMax);
        w.Set(f, FILTER_LFF, 4, k.eegThetaMin);
        w.Set(f, FILTER_HFF, 4, k.eegThetaMax);
        w.Set(f, FILTER_LFF, 5, k.fftFilterMin);
        w.Set(f, FILTER_HFF, 5, k.fftFilterMax);
        break;
      case ROLE_EMG:
        w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 2);
        w.Set(f, FILTER_RATE, 0, rate);
        w.Set(f, FILTER_LFF, 0, k.eegPassEMG);
        break;
      case ROLE_ECG:
        w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 1);
        w.Set(f, FILTER_RATE, 0, rate);
        w.Set(f, FILTER_LFF, 0, 250);
        break;
      default:  // legs
        w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 2);
        w.Set(f, FILTER_RATE, 0, rate);
        w.Set(f, FILTER_LFF, 0, k.legPassEMG);
        break;
    }
    // Comes after the switch, once all of this filter's settings have been written.
    w.Design(f);
    if (role == ROLE_ECG) ResetHeartRate();
  }
}

// The order matters: the host is asked for the channels before their rates are used, old spectra
// go before new ones are made, and the leg detection starts last because it depends on the slice
// block having been allocated.
void Engine::setup() {
  ports_.host->Send(HOST_WANTCHANNELCOUNT);
  ports_.host->Send(HOST_WANTCHANNELS);
  if (s_.channelCount < 0 || s_.channelCount > kMaxChannels) s_.channelCount = kMaxChannels;
  ReleaseSpectra();
  ConfigureFilters();
  // The ECG detector starts afresh with every run, filter or not.
  ResetHeartRate();
  s_.sao2LastMin = s_.sao2LastMax = 0;
  // The page time sizes the spectrum windows, so one that is zero, negative or above the limit
  // means no spectra, even with the arousal switch on.
  const bool pageOk = s_.pageTime > 0 && s_.pageTime <= kMaxPageTime;
  if (s_.cond.fftArousalSw > 0 && pageOk) {
    for (int i = 0; i < 2; ++i) {
      const RespAnalyChannel* c = s_.ChannelOf(i == 0 ? ROLE_EEG1 : ROLE_EEG2);
      if (!c) continue;
      EEGSpectrum& e = s_.eegSpectrum[i];
      // The length is 2 to the power of the order, and the two choices must stay in step: a rate
      // of 200 gives 256 and 8, 500 gives 512 and 9, anything above 512 gives 1024 and 10.
      e.length = c->rate <= 256 ? 256 : c->rate <= 512 ? 512 : 1024;
      e.order = c->rate <= 256 ? 8 : c->rate <= 512 ? 9 : 10;
      e.fft = ports_.spectra->Create(e.order);
      if (e.fft) {
        ports_.spectra->SetWindow(e.fft, 0);
        ports_.spectra->SetMode(e.fft, 1);
        ports_.spectra->SetRate(e.fft, c->rate);
      }
      // Room for two pages: 30 s at 200 a second make 12000 samples, and nextStart below points at
      // the second page, sample 6000.
      e.windowSamples = s_.pageTime * c->rate * 2;
      try {
        e.window.assign(size_t(e.windowSamples) + kSpareWindowSamples, 0);
      } catch (const std::bad_alloc&) {
        // The window is left empty but windowSamples keeps its value, so the count alone does not
        // show that the window exists.
        e.window.clear();
      }
      e.nextStart = s_.pageTime * c->rate;
      e.secondOffset = -s_.pageTime;
    }
  }
  // Emptied before the new sizes are assigned, so that the old and new blocks are not in memory
  // together.
  std::vector<RespSecondRecord>().swap(s_.secondBlock);
  std::vector<LegSliceRecord>().swap(s_.sliceBlock);
  // With the factor at 100 per cent, events recover at the very level that opens them.
  s_.cond.apneaRecoverLevel = s_.cond.apneaLevel * 100 / 100;
  s_.cond.hypopneaRecoverLevel = s_.cond.hypopneaLevel * 100 / 100;
  s_.secondCount = SecondsFor(s_);
  s_.secondCursor = 0;
  s_.sliceCount = 5 * s_.secondCount;
  s_.sliceCursor = 0;
  s_.sliceCodes.Release();
  // Kept slices cover the recording; else the block holds one page of them.
  const int64_t held = s_.keepSlices ? s_.sliceCount : std::min<int64_t>(5 * int64_t(std::max(s_.pageTime, 0)), s_.sliceCount);
  try {
    s_.secondBlock.assign(size_t(s_.secondCount), RespSecondRecord{});
    s_.sliceBlock.assign(size_t(held), LegSliceRecord{});
    // The codes span the whole run even when the slice block holds a single page: with 30 s pages
    // the block has at most 150 slices.
    s_.sliceCodes.Assign(size_t(s_.sliceCount));
  } catch (const std::bad_alloc&) {
    // Every user tests the blocks and skips its work without them.
    std::vector<RespSecondRecord>().swap(s_.secondBlock);
    // All three are dropped together, whichever allocation failed, while secondCount and
    // sliceCount keep their values.
    std::vector<LegSliceRecord>().swap(s_.sliceBlock);
    s_.sliceCodes.Release();
  }
  // Without kept slices the leg detection follows the pages, with the conditions and leg levels
  // the run starts with.
  for (int32_t side = 0; side < 2; ++side) {
    LegDetect& d = s_.legDetect[side];
    // Cleared for both sides first, so a leg that is not started below carries nothing over from
    // an earlier run.
    d = LegDetect{};
    const int32_t role = side == 0 ? ROLE_LEGLEFT : ROLE_LEGRIGHT;
    if (!s_.keepSlices && s_.cond.legEventEnable && !s_.sliceBlock.empty() && s_.ChannelOf(role))
      LegDetectStart(d, s_, side, s_.roleChannel[role]);
  }
  for (int32_t t = 0; t < kTrendTraces; ++t) {
    const TrendTraceUse& trace = s_.traces[size_t(t)];
    // The channel is checked because it indexes s_.channels directly, without going through a
    // role.
    if (trace.kind != kHRTrace || trace.channel < 0 || trace.channel >= s_.channelCount) continue;
    ports_.resp->InitHRTrendCondition(t, s_.channels[size_t(trace.channel)].rate, 1, 300, 2000, 200, 120);
  }
}

void Engine::rolePages() { s_.SizeRolePages(s_.rolePage, kSparePageSamples, true); }

void Engine::release() {
  for (auto& page : s_.rolePage) std::vector<int16_t>().swap(page);
  ReleaseSpectra();
  std::vector<RespSecondRecord>().swap(s_.secondBlock);
  // Counts and cursors go to zero along with the blocks they describe.
  s_.secondCount = s_.secondCursor = 0;
  std::vector<LegSliceRecord>().swap(s_.sliceBlock);
  s_.sliceCodes.Release();
  for (LegDetect& d : s_.legDetect) d = LegDetect{};
  s_.sliceCount = s_.sliceCursor = 0;
  // The run end reports this item with the number of seconds; zero takes that back.
  ports_.resp->SetInfo(kDetectedSecondsItem, 0, 0);
}

}  // namespace airscan
