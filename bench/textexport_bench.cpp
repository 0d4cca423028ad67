// The whole demo night exported as text: every channel in one file at the base rate, with the
// clock column and the viewer's default scales (physical values for most channels), through
// RECORDHUB's display-filtered pages. Goal: at least 30 MB of text per second.
#include <cstdio>
#include <string>

#include "app/somnara/settings.h"
#include "app/somnara/export/textexport.h"
#include "bench/clock.h"
#include "platform/file.h"
#include "recordhub.h"

namespace {

struct QuietUi : somnara::ExportUi {
  bool OpenNotice() override { return true; }
  void CloseNotice() override {}
  void Progress(const char*) override {}
  void Message(int id) override { std::printf("message %i\n", id); }
  bool ConfirmReplace(const char*) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  const char* night = argc > 1 ? argv[1] : "build/bench/demo-night.DAT";
  const std::string out = argc > 2 ? argv[2] : "build/bench/demo-night.CSV";
  HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(hub, RHINFO_CHANNEL_SLOTS, 0, 128);
  RECORDHUBSetInfo(hub, RHINFO_EPOCH_SECONDS, 0, 30);
  RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, 30);
  RECORDHUBSetInfo(hub, RHINFO_DIGITAL_FILTER, 0, 1);
  if (!RECORDHUBOpenPSGFile(hub, night)) {
    std::fprintf(stderr, "cannot open %s\n", night);
    return 1;
  }
  RECORDHUBCreateWaveBuffer(hub, RECORDHUBGetInfo(hub, RHINFO_SECTION, 0), 1);
  somnara::ViewerSettings s{};
  somnara::SettingsDefaults(&s);
  static somnara::TextExportState state;
  somnara::FillExportEntries(hub, s.polarity, &state);
  const int32_t rate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  const int32_t seconds = RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0);
  state.pointType = somnara::kPointClock;
  state.startPoint = 0;
  state.endPoint = seconds * rate - 1;
  QuietUi ui;
  const double t0 = bench::Now();
  const int32_t r = somnara::TextExportAllChannels(hub, state, out.c_str(), true, ui);
  const double t = bench::Now() - t0;
  RECORDHUBDeleteInfo(hub);
  if (r != 1) {
    std::fprintf(stderr, "the export failed\n");
    return 1;
  }
  const double mb = static_cast<double>(state.bytes) / 1e6;
  std::printf("text export of %i s x %i channels: %.1f MB in %.2f s = %.1f MB/s (goal >= 30)\n", seconds,
              state.channels, mb, t, mb / t);
  return mb / t >= 30.0 ? 0 : 2;
}
