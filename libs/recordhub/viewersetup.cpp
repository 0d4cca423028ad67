#include "viewersetup.h"

#include <cstring>

#include <algorithm>

#include "platform/mainsline.h"

namespace viewersetup {

namespace {

constexpr int32_t kTypeEeg = 4, kTypeEmg = 6;
constexpr int32_t kSignalTypes = 21;
constexpr int32_t kEdfReaderKind = 2;
// The parts of the night a stretch is read from for the line, and the stretch's length.
constexpr int32_t kMainsParts = 10;
constexpr int32_t kProbeSeconds = 20;
// A rate above this is no channel the line is looked for in.
constexpr int32_t kMainsMaxRate = 20000;

}  // namespace

int32_t LineFromSignal(HRECORDHUB hub, const std::string& path, std::vector<bool>* notched) {
  const int32_t pageSeconds = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  const int32_t channels = std::max(0, RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0));
  const int32_t eventChannels = RECORDHUBGetInfo(hub, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0;
  const int32_t totalSeconds = RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0);
  notched->assign(size_t(channels), false);
  if (pageSeconds <= 0 || totalSeconds <= 0) return 0;
  // The prefiltering texts of an EDF file's signals: a signal its recorder notched needs none.
  std::vector<std::string> prefilters;
  if (RECORDHUBGetInfo(hub, RHINFO_READER_KIND, 0) == kEdfReaderKind && !mainsline::ReadEdfPrefilters(path, &prefilters))
    prefilters.clear();
  std::vector<mainsline::Sample> samples;
  std::vector<int32_t> sampled;  // the hub channel of each sample
  for (int32_t c = eventChannels; c < channels; ++c) {
    const int32_t t = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c);
    const int32_t source = RECORDHUBGetChInfo(hub, RHCH_SOURCE, c);
    const std::string text = source >= 0 && size_t(source) < prefilters.size() ? prefilters[size_t(source)] : "";
    if (mainsline::PrefilterNotch(text) != 0) (*notched)[size_t(c)] = true;
    const int32_t rate = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, c);
    if ((t != kTypeEeg && t != kTypeEmg) || rate <= 0 || rate > kMainsMaxRate) continue;
    mainsline::Sample s;
    s.rate = rate;
    s.prefiltering = text;
    samples.push_back(std::move(s));
    sampled.push_back(c);
  }
  if (samples.empty()) return 0;
  const int32_t section = RECORDHUBGetInfo(hub, RHINFO_SECTION, 0);
  const int32_t position = RECORDHUBGetInfo(hub, RHINFO_POSITION, 0);
  // The middle kProbeSeconds of each of ten equal parts of the night (fewer on a short one), as
  // far as the hub's page holds them: the same seconds whatever the page length from 20 s up.
  const int32_t parts = std::max(1, std::min(kMainsParts, totalSeconds / kProbeSeconds));
  for (int32_t k = 0; k < parts; ++k) {
    const int64_t middle = (int64_t{2} * k + 1) * totalSeconds / (int64_t{2} * parts);
    const int64_t start = std::max<int64_t>(0, middle - kProbeSeconds / 2);
    // Each stretch is read as the page that comes with new wave buffers: that page is none the
    // recording's user was shown, so that the state a close compares with (whether the EDF side
    // file has anything to keep) is still taken after the caller's own set-up.
    if (start >= totalSeconds) continue;
    RECORDHUBSetInfo(hub, RHINFO_POSITION, 0, int32_t(start));
    if (RECORDHUBCreateWaveBuffer(hub, section, 1) != 1) continue;
    const int64_t seconds = std::min<int64_t>({kProbeSeconds, pageSeconds, totalSeconds - start});
    for (size_t j = 0; j < samples.size(); ++j) {
      const int32_t c = sampled[j];
      const auto* raw = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(hub, c, RHWAVE_RAW));
      const int64_t held = RECORDHUBGetChInfo(hub, RHCH_PAGE_SAMPLES, c);
      const int64_t n = std::min<int64_t>(seconds * samples[j].rate, held);
      if (!raw || n <= 0) continue;
      samples[j].samples.insert(samples[j].samples.end(), raw, raw + n);
    }
  }
  // The page the opening left, read again with the buffers.
  RECORDHUBSetInfo(hub, RHINFO_POSITION, 0, position);
  RECORDHUBCreateWaveBuffer(hub, section, 1);
  return mainsline::DetectMains(samples);
}

void TakeLine(HRECORDHUB hub, int32_t line, const std::vector<bool>& notched) {
  if (line <= 0) return;
  RECORDHUBSetInfo(hub, RHINFO_MAINS_FREQUENCY, 0, line);
  const int32_t channels = std::max(0, RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0));
  for (int32_t c = 0; c < channels; ++c)
    if (const int32_t on = RECORDHUBGetChInfo(hub, RHCH_DISP_NOTCH, c); on != 0 && !(size_t(c) < notched.size() && notched[size_t(c)]))
      RECORDHUBSetChInfo(hub, RHCH_DISP_NOTCH, c, on);
}

int32_t DefaultSensitivity(int32_t type) {
  // EEG 20 uV/mm, EOG and snore 30, EMG 40, ECG 400, the respiratory and pressure channels
  // 30 %/mm, SpO2 1 %/mm, pulse 4 bpm/mm, position 4 steps/mm (the codes 0 to 12 stay within
  // half a strip), EXT 30 (an EDF label that names no type is mostly an EOG or a respiratory
  // channel), the other types 15 units/mm.
  static const int32_t kSens[kSignalTypes] = {0,     0,     0,     0,     20000, 30000, 40000, 400000, 30000, 15000, 30000,
                                              1000,  30000, 4000,  15000, 4000,  15000, 15000, 15000,  15000, 30000};
  return type >= 0 && type < kSignalTypes ? kSens[type] : 0;
}

int32_t DefaultSensitivity(int32_t type, const char* unit) {
  // RIP belts and thermistors about 0.5 mV, nasal pressure about 0.5 cmH2O, both at 0.1 unit/mm;
  // SpO2 50 to 100 % at 8 %/mm, pulse 30 to 150 bpm at 20 bpm/mm, the position codes 0 to 12 at
  // 2 steps/mm: a typical signal of each fits a strip or two, and a DC channel's useful range
  // its own strip (6 to 8 mm).
  if (type == 8 || type == 10) {
    if (UnitIs(unit, {"uV", "mV", "cmH2O", "hPa", "mbar", "cmH20"})) return UnitIs(unit, {"uV"}) ? 100000 : 100;
    return DefaultSensitivity(type);
  }
  switch (type) {
    case 11: return 8000;
    case 13: return 20000;
    case 15: return 2000;
    default: return DefaultSensitivity(type);
  }
}

void ApplyDefaultSensitivities(HRECORDHUB hub, int32_t firstChannel, int32_t count) {
  const bool edf = RECORDHUBGetInfo(hub, RHINFO_READER_KIND, 0) == kEdfReaderKind;
  for (int32_t c = firstChannel; c < firstChannel + count; ++c) {
    if (!edf && RECORDHUBGetChInfo(hub, RHCH_SENSITIVITY, c) != 0) continue;
    const int32_t type = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c);
    char unit[40] = {};
    RECORDHUBGetChText(hub, RHCHTEXT_UNIT, c, unit);
    unit[sizeof unit - 1] = 0;
    const int32_t sens = edf ? DefaultSensitivity(type, unit) : DefaultSensitivity(type);
    if (sens > 0) RECORDHUBSetChInfo(hub, RHCH_SENSITIVITY, c, sens);
  }
}

bool UnitIs(const char* unit, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (std::strcmp(unit, n) == 0) return true;
  return false;
}

}  // namespace viewersetup
