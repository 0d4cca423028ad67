#include "pagefeed.h"

#include <algorithm>
#include <climits>
#include <cstring>

#ifndef _WIN32
#include "binding.h"
#include "exchanger.h"
#include "platform/library.h"
#endif
#include "platform/file.h"
#include "platform/inifile.h"
#include "libs/recordhub/viewersetup.h"
#include "platform/mbcs.h"

namespace stagewise_run {

namespace {

#ifndef _WIN32
// Natively there is no EXCHANGER.dll to load: the recording control core binds the EDF
// reader's own core, linked into this program, through the same loader it uses for the DLL.
#define E(f) PLAT_LINKED_ENTRY(f)
const plat::LinkedEntry kEdfEntries[] = {
    E(EXCHANGERGetVersion),  E(EXCHANGERGetErrorInfo),       E(EXCHANGEROpenFile),      E(EXCHANGERCloseFile),
    E(EXCHANGERGetFileHandle), E(EXCHANGERGetInfo),          E(EXCHANGERSetInfo),       E(EXCHANGERGetWaveInfo),
    E(EXCHANGERGetWaveText), E(EXCHANGERGetChInfo),          E(EXCHANGERGetChText),     E(EXCHANGERCreateReadFrameBuf),
    E(EXCHANGERReadFrameWave), E(EXCHANGERGetFrameWave),
};
#undef E

int g_linkedExchanger;

const recordhub::LibraryLoader kLinkedLoader = {
    [](const char* name) -> void* { return std::strcmp(name, "EXCHANGER.dll") == 0 ? &g_linkedExchanger : nullptr; },
    [](void*) { return true; },
    [](void*, const char* name) { return plat::FindLinkedEntry(kEdfEntries, name); },
};

void BindEdfReader() {
  static const bool bound = [] {
    recordhub::SetLibraryLoader(&kLinkedLoader);
    RECORDHUBGetVersion();
    return true;
  }();
  (void)bound;
}
#else
// The DLL binds EXCHANGER.dll from the program folder when it is first asked its version.
void BindEdfReader() { RECORDHUBGetVersion(); }
#endif

bool Listed(const std::vector<int32_t>& types, int32_t t) {
  return std::find(types.begin(), types.end(), t) != types.end();
}

constexpr int32_t kEdfReaderKind = 2;
// The signal types whose spectrum tells the mains line: EEG and EMG.
constexpr int32_t kTypePosition = 15;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

}  // namespace

PageFeeder::PageFeeder() = default;
PageFeeder::~PageFeeder() { Close(); }

void PageFeeder::Close() {
  if (!hub_) return;
  RECORDHUBClosePSGFile(hub_);
  RECORDHUBDeleteInfo(hub_);
  hub_ = nullptr;
  totalSeconds_ = eventChannels_ = displayChannels_ = readerKind_ = 0;
  mains_ = 0;
  mainsFrom_ = MainsSource::None;
}

std::string PageFeeder::MainsLine() const {
  if (mains_ <= 0) return "mains: none";
  static const char* const kFrom[] = {"", "the recording", "the settings", "the signal"};
  return "mains: " + std::to_string(mains_) + " Hz (from " + kFrom[int(mainsFrom_)] + ")";
}

std::string ViewerIniOf(const std::string& settingsFolder, const std::string& factoryIni) {
  if (settingsFolder.empty()) return factoryIni;
  std::string own = settingsFolder;
  if (plat::LastPathSeparator(own.c_str()) != own.c_str() + own.size() - 1) own += kSeparator;
  own += "SOMNARA.INI";
  return plat::FileExists(own.c_str()) ? own : factoryIni;
}

int32_t ViewerDefaultMains(const std::string& ini) {
  return int32_t(plat::IniGetInt("PLAYINFO", "DefaultHumFreq", 0, ini.c_str()));
}

bool PageFeeder::Open(const std::string& path, const FeedOptions& options, std::string* error) {
  Close();
  options_ = options;
  if (options.pageSeconds <= 0) {
    *error = "the page length must be at least one second";
    return false;
  }
  if (path.size() >= RECORDHUB_PATH_SIZE) {
    *error = path + ": the path is longer than " + std::to_string(RECORDHUB_PATH_SIZE - 1) + " characters";
    return false;
  }
  BindEdfReader();
  hub_ = RECORDHUBCreateInfo(options.baseFile.empty() ? nullptr : options.baseFile.c_str());
  if (!hub_) {
    *error = "the recording control library has no instance to spare";
    return false;
  }
  RECORDHUBSetInfo(hub_, RHINFO_CHANNEL_SLOTS, 0, kViewerMaxChannels);
  RECORDHUBSetInfo(hub_, RHINFO_EPOCH_SECONDS, 0, options.pageSeconds);
  RECORDHUBSetInfo(hub_, RHINFO_PAGE_SECONDS, 0, options.pageSeconds);
  RECORDHUBSetInfo(hub_, RHINFO_DEFAULT_MAINS, 0, options.defaultMains);
  if (RECORDHUBOpenPSGFile(hub_, path.c_str()) != 1) {
    RECORDHUBDeleteInfo(hub_);
    hub_ = nullptr;
    *error = path + ": not a recording that opens (neither a native recording nor an EDF/EDF+ file it can read)";
    return false;
  }
  readerKind_ = RECORDHUBGetInfo(hub_, RHINFO_READER_KIND, 0);
  const int32_t section = RECORDHUBGetInfo(hub_, RHINFO_SECTION, 0);
  eventChannels_ = RECORDHUBGetInfo(hub_, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0;
  const int32_t channels = RECORDHUBGetInfo(hub_, RHINFO_CHANNEL_COUNT, 0);
  totalSeconds_ = RECORDHUBGetInfo(hub_, RHINFO_TOTAL_SECONDS, 0);
  if (channels > kViewerMaxChannels) {
    *error = path + ": " + std::to_string(channels) + " channels, more than the viewer's " +
             std::to_string(kViewerMaxChannels);
    Close();
    return false;
  }
  displayChannels_ = std::max(0, channels - eventChannels_);
  if (displayChannels_ == 0 || totalSeconds_ <= 0) {
    *error = path + ": the recording holds no signal";
    Close();
    return false;
  }
  // The viewer's factory sensitivities where the recording stores none (every channel of an
  // EDF file): the channel table hands them to the plug-in as the viewer's does.
  viewersetup::ApplyDefaultSensitivities(hub_, eventChannels_, displayChannels_);
  // The mains frequency: the recording's own, else the settings' (the library applies it at
  // the opening), else the signal's line.
  std::vector<bool> notched(size_t(channels > 0 ? channels : 0), false);
  mains_ = RECORDHUBGetInfo(hub_, RHINFO_MAINS_FREQUENCY, 0);
  if (mains_ > 0) {
    const bool setting = options.defaultMains > 0 && (readerKind_ == kEdfReaderKind || mains_ == options.defaultMains);
    mainsFrom_ = setting ? MainsSource::Settings : MainsSource::Recording;
  } else {
    mains_ = 0;
    const int32_t line = viewersetup::LineFromSignal(hub_, path, &notched);
    if (line > 0) {
      viewersetup::TakeLine(hub_, line, notched);
      mains_ = line;
      mainsFrom_ = MainsSource::Signal;
    }
  }
  // The viewer's own set-up of a type's display filters, then the switch and the buffers.
  const bool mains = mains_ > 0;
  for (int32_t i = 0; i < displayChannels_; ++i) {
    const int32_t c = i + eventChannels_;
    const int32_t t = RECORDHUBGetChInfo(hub_, RHCH_SIGNAL_TYPE, c);
    if (mains && Listed(options.notchTypes, t) && RECORDHUBGetChInfo(hub_, RHCH_REC_NOTCH, c) == 0 &&
        !notched[size_t(c)])
      RECORDHUBSetChInfo(hub_, RHCH_DISP_NOTCH, c, 1);
    if (Listed(options.highCutLimitTypes, t) && RECORDHUBGetChInfo(hub_, RHCH_DISP_HIGHCUT, c) > 60000)
      RECORDHUBSetChInfo(hub_, RHCH_DISP_HIGHCUT, c, 60000);
  }
  if (options.displayFilters) RECORDHUBSetInfo(hub_, RHINFO_DIGITAL_FILTER, 0, 1);
  RECORDHUBCreateWaveBuffer(hub_, section, 1);
  return true;
}

int32_t PageFeeder::PageCount() const {
  if (!hub_ || totalSeconds_ <= 0) return 0;
  return (totalSeconds_ - 1) / options_.pageSeconds + 1;
}

bool PageFeeder::DisplayFilters() const { return hub_ && RECORDHUBGetInfo(hub_, RHINFO_DIGITAL_FILTER, 0) != 0; }

int32_t PageFeeder::SampleRate() const { return hub_ ? RECORDHUBGetInfo(hub_, RHINFO_SAMPLE_RATE, 0) : 0; }

int32_t PageFeeder::TotalPoints() const {
  const int64_t t = int64_t{totalSeconds_} * SampleRate();
  return t < 0 ? 0 : t > INT32_MAX ? INT32_MAX : int32_t(t);
}

std::vector<FeedChannelInfo> PageFeeder::ChannelTable() const {
  std::vector<FeedChannelInfo> table;
  if (!hub_) return table;
  const int32_t count = std::max(0, RECORDHUBGetInfo(hub_, RHINFO_CHANNEL_COUNT, 0));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = i + eventChannels_;
    FeedChannelInfo ch;
    // A low cut (display or recorder) removes the offset, so the viewer sends none.
    const bool offsetsOff =
        RECORDHUBGetChInfo(hub_, RHCH_DISP_LOWCUT, c) != 0 || RECORDHUBGetChInfo(hub_, RHCH_REC_LFF, c) != 0;
    ch.shown = RECORDHUBGetChInfo(hub_, RHCH_SHOW, c);
    ch.type = RECORDHUBGetChInfo(hub_, RHCH_SIGNAL_TYPE, c);
    ch.rate = RECORDHUBGetChInfo(hub_, RHCH_SAMPLE_RATE, c);
    ch.calEU = RECORDHUBGetChInfo(hub_, RHCH_CAL_EU, c);
    ch.calVU = RECORDHUBGetChInfo(hub_, RHCH_CAL_VU, c);
    ch.offsetCal = offsetsOff ? 0 : RECORDHUBGetChInfo(hub_, RHCH_EU_OFFSET, c);
    ch.offsetAD = offsetsOff ? 0 : RECORDHUBGetChInfo(hub_, RHCH_VU_OFFSET, c);
    ch.sensitivity = RECORDHUBGetChInfo(hub_, RHCH_SENSITIVITY, c);
    char text[RECORDHUB_PATH_SIZE] = {};
    RECORDHUBGetChText(hub_, RHCHTEXT_LABEL, c, text);
    text[sizeof text - 1] = 0;
    ch.label = text;
    std::memset(text, 0, sizeof text);
    RECORDHUBGetChText(hub_, RHCHTEXT_UNIT, c, text);
    text[sizeof text - 1] = 0;
    ch.unit = text;
    table.push_back(std::move(ch));
  }
  // The viewer's level channel: the first display channel whose value-label count is not 0.
  for (int32_t j = 0; j < displayChannels_ && size_t(j) < table.size(); ++j) {
    const int32_t c = j + eventChannels_;
    const int32_t count = RECORDHUBGetChInfo(hub_, RHCH_LABEL_COUNT, c);
    if (count == 0) continue;
    FeedChannelInfo& ch = table[size_t(j)];
    ch.levels = std::clamp(count, 0, kFeedLevels);
    for (int32_t b = 0; b < ch.levels; ++b) {
      ch.levelCentre[b] = RECORDHUBGetChInfoEx(hub_, RHCH_LABEL_A, c, b);
      ch.levelWidth[b] = RECORDHUBGetChInfoEx(hub_, RHCH_LABEL_B, c, b);
      char text[40] = {}, band[32] = {};
      RECORDHUBGetChTextEx(hub_, RHCHTEXT_VALUE_LABEL, c, b, text);
      plat::CopyText932(band, sizeof band, text);
      ch.levelLabel[b] = band;
    }
    return table;
  }
  // None: the first position channel takes the default table, when there is one.
  const FeedOptions::Levels& d = options_.defaultLevels;
  for (int32_t j = 0; d.count > 0 && j < displayChannels_ && size_t(j) < table.size(); ++j) {
    FeedChannelInfo& ch = table[size_t(j)];
    if (ch.type != kTypePosition) continue;
    ch.levels = std::min(d.count, kFeedLevels);
    for (int32_t b = 0; b < ch.levels; ++b) {
      ch.levelCentre[b] = d.centre[b];
      ch.levelWidth[b] = d.width[b];
      ch.levelLabel[b] = d.label[b];
    }
    break;
  }
  return table;
}

bool PageFeeder::RecordingHoldsLevels() const {
  for (int32_t j = 0; hub_ && j < displayChannels_; ++j)
    if (RECORDHUBGetChInfo(hub_, RHCH_LABEL_COUNT, j + eventChannels_) != 0) return true;
  return false;
}

int32_t PageFeeder::FeedAll(const std::function<bool(const FeedPage&)>& page) {
  if (!hub_) return 0;
  FeedPage p;
  p.seconds = options_.pageSeconds;
  int32_t fed = 0;
  bool more = RECORDHUBPageControl(hub_, RHPAGE_FIRST) == 1;
  while (more && fed < PageCount()) {
    p.index = fed;
    p.startSecond = RECORDHUBGetInfo(hub_, RHINFO_POSITION, 0);
    p.channels.clear();
    for (int32_t i = 0; i < displayChannels_; ++i) {
      const int32_t c = i + eventChannels_;
      FeedChannel ch;
      ch.display = i;
      ch.type = RECORDHUBGetChInfo(hub_, RHCH_SIGNAL_TYPE, c);
      if (ch.type == 0 || ch.type == 1) continue;  // unused and event channels reach no plug-in
      ch.samples = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(hub_, c, RHWAVE_PAGE));
      if (!ch.samples) continue;
      ch.rate = RECORDHUBGetChInfo(hub_, RHCH_SAMPLE_RATE, c);
      ch.count = std::max(0, RECORDHUBGetChInfo(hub_, RHCH_PAGE_SAMPLES, c));
      char label[RECORDHUB_PATH_SIZE] = {};
      RECORDHUBGetChText(hub_, RHCHTEXT_LABEL, c, label);
      label[sizeof label - 1] = 0;
      ch.label = label;
      p.channels.push_back(std::move(ch));
    }
    ++fed;
    if (!page(p)) break;
    more = RECORDHUBPageControl(hub_, RHPAGE_NEXT) == 1;
  }
  return fed;
}

}  // namespace stagewise_run
