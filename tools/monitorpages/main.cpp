// monitorpages --in NIGHT.DAT --out PREFIX [--stages STAGES.csv] [--size WxH] [--cursors PNG] SECONDS...
// Opens a recording through the recording control library, sets a monitor window up as the
// viewer does after opening a recording, feeds each page that starts at one of the given seconds
// (rounded down to its epoch) and writes PREFIX-<second>.png of the window; --cursors also writes
// the cursors and overlays over the last page, each placed with the mouse, and that page's
// picture with its clicked time cursor (the run fails when a cursor is not drawn).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brainwatch.h"
#include "cursors_demo.h"
#include "feed_page.h"
#include "paneutil.h"
#include "recordhub.h"
#include "tools/screenshot/capture.h"

namespace {

constexpr int kPageSpan = 30, kEpoch = 30, kPageRate = 200;

struct Recording {
  HRECORDHUB hub = nullptr;
  int channels = 0, seconds = 0, eventChannel = -1;
  std::vector<int32_t> rate, type, calEU, calVU;
  std::vector<std::string> label;
  std::vector<std::vector<int16_t>> page;  // one page of every channel
  std::vector<std::pair<int32_t, std::string>> eventTypes;
};

// Opens the recording as the viewer does: one recording control instance, its channel
// records and event types, and page buffers for pages of kPageSpan seconds.
bool Open(Recording& r, const char* path) {
  r.hub = RECORDHUBCreateInfo(nullptr);
  if (!r.hub || !RECORDHUBOpenPSGFile(r.hub, path)) return false;
  HRECORDHUB h = r.hub;
  RECORDHUBSetInfo(h, RHINFO_PAGE_SECONDS, 0, kPageSpan);
  RECORDHUBSetInfo(h, RHINFO_EPOCH_SECONDS, 0, kEpoch);
  r.channels = RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0);
  r.seconds = RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0);
  if (r.channels <= 0 || r.channels > 128 || r.seconds <= 0) return false;
  if (RECORDHUBGetInfo(h, RHINFO_EVENT_CHANNEL, 0)) r.eventChannel = 0;
  for (int c = 0; c < r.channels; ++c) {
    r.rate.push_back(RECORDHUBGetChInfo(h, RHCH_SAMPLE_RATE, c));
    r.type.push_back(RECORDHUBGetChInfo(h, RHCH_SIGNAL_TYPE, c));
    r.calEU.push_back(RECORDHUBGetChInfo(h, RHCH_CAL_EU, c));
    r.calVU.push_back(RECORDHUBGetChInfo(h, RHCH_CAL_VU, c));
    char text[260] = {};
    RECORDHUBGetChText(h, 1, c, text);
    r.label.emplace_back(text);
    if (r.rate.back() < 0 || r.rate.back() > 10000) return false;
  }
  r.page.resize(size_t(r.channels));
  const int types = RECORDHUBGetInfo(h, RHINFO_EVENT_TYPE_COUNT, 0);
  for (int i = 0; i < types && i < 100; ++i) {
    int32_t code = 0;
    char text[128] = {};
    if (RECORDHUBGetEventInfo(h, i, &code, text)) r.eventTypes.push_back({code, text});
  }
  return RECORDHUBCreateWaveBuffer(h, RECORDHUBGetInfo(h, RHINFO_SECTION, 0), 1) == 1;
}

// Moves to the page and takes each channel's page buffer as the viewer feeds it: display-
// filtered samples, raw codes for the event channel.
bool ReadPage(Recording& r, int second) {
  if (!RECORDHUBJumpTimeControl(r.hub, second)) return false;
  for (int c = 0; c < r.channels; ++c) {
    const auto* samples = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(r.hub, c, RHWAVE_PAGE));
    const int32_t n = RECORDHUBGetChInfo(r.hub, RHCH_PAGE_SAMPLES, c);
    if (samples && n > 0) r.page[size_t(c)].assign(samples, samples + n);
    else r.page[size_t(c)].assign(size_t(r.rate[size_t(c)]) * kPageSpan, 0);
  }
  return true;
}

// How a technician's montage shows each signal type: sensitivity in thousandths of a
// unit per millimetre, trace colour entry, and the value held at the strip centre.
struct Look {
  int type;
  int32_t sens;
  int colour;
  int32_t level;
};
const Look kLooks[] = {{4, 15000, 1, 0},  {5, 50000, 2, 0},  {6, 20000, 24, 0}, {7, 150000, 31, 0},
                       {8, 15000, 25, 0},  {10, 15000, 25, 0}, {11, 700, 4, 95},  {13, 4000, 29, 65},
                       {12, 20000, 26, 0}, {15, 800, 16, 2}};

void SetProp(HWND m, int id, int index, int32_t value) {
  SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(id, index), value);
}

// The display set-up that the viewer sends after opening a recording: every channel but the
// event channel is a display channel, in file order.
std::vector<int> SetUpMonitor(HWND m, const Recording& r) {
  std::vector<int> display;
  for (int c = 0; c < r.channels; ++c)
    if (c != r.eventChannel) display.push_back(c);
  SetProp(m, BWP_CHCOUNT, 0, int32_t(display.size()));
  SetProp(m, BWP_MARKCHANNELS, 0, r.eventChannel >= 0 ? 1 : 0);
  SetProp(m, BWP_RATE, 0, kPageRate);
  SetProp(m, BWP_PAGERATE, 0, kPageRate);
  SetProp(m, BWP_SHOWGRID, 0, 1);
  SetProp(m, BWP_SHOWEPOCHGRID, 0, 1);
  SetProp(m, BWP_SHOWCALVALUE, 0, 0);
  SetProp(m, BWP_TRACEMARGIN, 0, 14);
  SetProp(m, BWP_CALSIZE, 0, 10);
  for (size_t i = 0; i < display.size(); ++i) {
    const int c = display[i], idx = int(i);
    SetProp(m, BWP_CHTYPE, idx, r.type[size_t(c)]);
    SetProp(m, BWP_CHCALEU, idx, r.calEU[size_t(c)]);
    SetProp(m, BWP_CHCALVU, idx, r.calVU[size_t(c)]);
    for (const Look& l : kLooks)
      if (l.type == r.type[size_t(c)]) {
        SetProp(m, BWP_CHSENS, idx, l.sens);
        SetProp(m, BWP_CHINFO32, idx, l.colour);
        SetProp(m, BWP_CHLEVELVALUE, idx, l.level);
      }
    SendMessageA(m, BWM_SETSTRING, MAKEWPARAM(1, idx), reinterpret_cast<LPARAM>(r.label[size_t(c)].c_str()));
  }
  // The event-type table names the marks.
  for (size_t i = 0; i < r.eventTypes.size() && i < 100; ++i)
    SendMessageA(m, BWM_SETEVENTITEM, MAKEWPARAM(int(i), r.eventTypes[i].first),
                 reinterpret_cast<LPARAM>(r.eventTypes[i].second.c_str()));
  SetProp(m, BWP_CALCFACTORS, 0, 0);
  SendMessageA(m, BWM_SETPAGESPAN, 0, kPageSpan);
  SendMessageA(m, BWM_SETDRAWWORD, 1, 0);  // sensitivity scaling
  SendMessageA(m, BWM_REBUILD, 0, 0);
  return display;
}

std::vector<std::string> ReadStages(const char* path) {
  std::vector<std::string> stages;
  std::ifstream in(path ? path : "");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t last = line.rfind(',');
    if (last != std::string::npos) stages.push_back(line.substr(last + 1));
  }
  return stages;
}

}  // namespace

int main(int argc, char** argv) {
  const char *in = nullptr, *out = nullptr, *stagesPath = nullptr, *cursors = nullptr;
  int width = 1400, height = 900;
  std::vector<int> starts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--in" && i + 1 < argc) in = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--stages" && i + 1 < argc) stagesPath = argv[++i];
    else if (a == "--cursors" && i + 1 < argc) cursors = argv[++i];
    else if (a == "--size" && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &width, &height);
    else starts.push_back(std::atoi(argv[i]));
  }
  if (!in || !out || starts.empty()) {
    std::fprintf(stderr, "usage: monitorpages --in NIGHT.DAT --out PREFIX [--stages CSV] [--size WxH] SECONDS...\n");
    return 2;
  }
  BRAINWATCHGetVersion();
  RECORDHUBGetVersion();  // binds the EDF library, as at the viewer's start-up
  Recording rec;
  if (!Open(rec, in)) {
    std::fprintf(stderr, "monitorpages: %s is not a readable recording (%d channels, %d s)\n", in, rec.channels,
                 rec.seconds);
    return 1;
  }
  const auto stages = ReadStages(stagesPath);
  HWND top = CreateWindowExA(0, "STATIC", "Somnara", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                             nullptr, nullptr);
  HWND mon = CreateWindowExA(0, BRAINWATCH_CLASS, "EEG Monitor", WS_CHILD | WS_VISIBLE, 0, 0, width, height, top,
                             reinterpret_cast<HMENU>(1022), nullptr, nullptr);
  if (!mon) return 1;
  SendMessageA(mon, WM_SETFONT, WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, 1)), 0);
  SendMessageA(mon, BWM_ATTACH, reinterpret_cast<WPARAM>(top), 0);
  const std::vector<int> display = SetUpMonitor(mon, rec);
  int failures = 0;
  std::string lastPage;
  for (int start : starts) {
    const int second = std::max(0, std::min(start, rec.seconds - kPageSpan)) / kEpoch * kEpoch;
    if (!ReadPage(rec, second)) {
      ++failures;
      continue;
    }
    PageData page;
    page.pageStart = second * kPageRate;
    page.epochSec = kEpoch;
    page.pageSpanSec = kPageSpan;
    for (int n = 0; n <= kPageSpan / kEpoch; ++n) {
      const size_t epoch = size_t(second / kEpoch + n);
      page.epochLabels.push_back(epoch < stages.size() ? stages[epoch] : "");
    }
    for (int c : display) {
      const auto& x = rec.page[size_t(c)];
      page.channels.push_back({x.data(), x.size(), rec.rate[size_t(c)]});
    }
    if (rec.eventChannel >= 0) {
      const auto& x = rec.page[size_t(rec.eventChannel)];
      page.hasEventChannel = true;
      page.events = {x.data(), x.size(), rec.rate[size_t(rec.eventChannel)]};
    }
    FeedPage(mon, page);
    const std::string path = std::string(out) + "-" + std::to_string(second) + ".png";
    // With --cursors the last page's picture shows the time cursor the cursor demo clicks.
    if (cursors && start == starts.back()) {
      lastPage = path;
      continue;
    }
    if (!CaptureClient(mon, path)) {
      std::fprintf(stderr, "monitorpages: cannot write %s\n", path.c_str());
      ++failures;
    }
    else std::printf("monitorpages: %s\n", path.c_str());
  }
  if (cursors) {
    MakeFolders(cursors);
    if (WriteCursorDemo(mon, kPageRate, cursors, lastPage)) std::printf("monitorpages: %s %s\n", lastPage.c_str(), cursors);
    else ++failures;
  }
  DestroyWindow(mon);
  DestroyWindow(top);
  RECORDHUBClosePSGFile(rec.hub);
  RECORDHUBDeleteInfo(rec.hub);
  return failures ? 1 : 0;
}
