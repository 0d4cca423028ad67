// The whole demo night cut out into a new recording with every display channel, raw samples.
// Goal: under 30 s. Arguments: night, target, filtered (0 or 1), first second, seconds. The file it leaves is what bench/cutout-bench hands to the independent reader.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/somnara/recording/channels.h"
#include "app/somnara/export/cutout.h"
#include "app/somnara/recording/opening.h"
#include "bench/clock.h"
#include "recordhub.h"

namespace {

struct QuietUi : somnara::ExportUi {
  bool OpenNotice() override { return true; }
  void CloseNotice() override {}
  void Progress(const char*) override {}
  void Message(int) override {}
  bool ConfirmReplace(const char*) override { return true; }
};
struct QuietPlugins : somnara::CutOutPlugins {
  void Started(const char*, int32_t, int32_t) override {}
  void Done() override {}
};

}  // namespace

int main(int argc, char** argv) {
  const char* night = argc > 1 ? argv[1] : "build/bench/demo-night.DAT";
  const std::string out = argc > 2 ? argv[2] : "build/bench/demo-night-cut.DAT";
  const int32_t filtered = argc > 3 ? std::atoi(argv[3]) : 0;
  HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(hub, RHINFO_CHANNEL_SLOTS, 0, 128);
  RECORDHUBSetInfo(hub, RHINFO_EPOCH_SECONDS, 0, 30);
  RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, 30);
  RECORDHUBSetInfo(hub, RHINFO_DIGITAL_FILTER, 0, filtered);
  if (!RECORDHUBOpenPSGFile(hub, night)) {
    std::fprintf(stderr, "cannot open %s\n", night);
    return 1;
  }
  static somnara::RecordingView view{};
  somnara::ReadRecordItems(hub, view, 128);
  somnara::ReadSubject(hub, view.subject);
  view.openMode = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_OPEN_MODE, 0));
  std::snprintf(view.path, sizeof view.path, "%s", night);
  for (int j = 0; j < view.displayChannels; ++j) {
    somnara::FillViewChannel(hub, view.HubChannel(j), &view.Pattern()[j]);
    view.Pattern()[j].cutOut = somnara::CutOutPreset(view.Pattern()[j].type);
  }
  somnara::CutOutState s;
  s.filtered = static_cast<int16_t>(filtered);
  // Optional: a range of its own (first second, seconds) instead of the whole night.
  const int32_t from = argc > 4 ? std::atoi(argv[4]) : 0;
  const int32_t length = argc > 5 ? std::atoi(argv[5]) : view.totalSeconds - from;
  s.startPoint = from * view.baseRate;
  s.endPoint = (from + length) * view.baseRate - 1;
  QuietUi ui;
  QuietPlugins plugins;
  const double t0 = bench::Now();
  const int32_t r = somnara::WaveOutRun(hub, view, s, out.c_str(), ui, plugins);
  const double t = bench::Now() - t0;
  RECORDHUBDeleteInfo(hub);
  if (r != 1) {
    std::fprintf(stderr, "the cut-out failed\n");
    return 1;
  }
  std::printf("cut-out of %i s x %i channels: %i frames in %.2f s (goal < 30)\n", view.totalSeconds,
              s.channels + view.eventChannels, s.framesWritten, t);
  return t < 30.0 ? 0 : 2;
}
